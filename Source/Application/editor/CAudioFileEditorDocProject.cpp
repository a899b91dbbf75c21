// The editor document's record in project files: the file by reference, the
// window's bounds, the number of insert slots, the sample's own data
// (selection, loop, markers, regions, effect chain), the insert effects
// window and the window's visibility. Reading rebuilds the document on the
// file, asking what to do when the file is gone.
#include <filesystem>

#include <QWidget>

#include "AppResources.h"
#include "CAudioExtSendsMgr.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioFileFactory.h"
#include "CAudioSample.h"
#include "CFile.h"
#include "CGeneratorDocRecord.h"
#include "CWindowBounds.h"
#include "CXAlert.h"
#include "CXAudioFileEditorWnd.h"
#include "CXAudioFileFactoryUtilities.h"
#include "CXAudioSampleScrollingGUI.h"
#include "CXStream.h"
#include "CXWaveEditorView.h"
#include "FileSystem.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

constexpr OSStatus kStatusWrongDocumentType = 5923;
constexpr std::int32_t kGeneratorCmdRefreshViews = 114;
constexpr OSStatus kStatusFileSkipped = 22944;
constexpr OSType kAssertFailure = TypeCode("asrt");

std::string EditorText(const char* inKey)
{
    return AppResources::CopyLocalizedString("AudioEditor", inKey);
}

} // namespace

OSStatus CAudioFileEditorDoc::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    try {
        const std::int64_t start = inStream->GetMarker();
        LException::ThrowIfNil(mSample);
        *inStream << static_cast<std::int32_t>(GetType());
        *inStream << kProjectVersion;
        FSRef file;
        LException::ThrowIfError(GetFileSpecifier(&file));
        LException::ThrowIfError(CFile::SaveFSRefToStream(inStream, &file));
        const CXAudioFileEditorWnd* window = GetEditorWindow();
        CWindowBounds::Write(*inStream, window != nullptr ? window->GetBoundsToStore() : Rect{});
        *inStream << static_cast<std::uint32_t>(mSample->GetNumOfInsertEffects());
        LException::ThrowIfError(mSample->WriteProjectData(inStream, nullptr));
        CGeneratorDocRecord::WriteMixer(*inStream, *this);
        // The loop window's placement, when it was made.
        *inStream << static_cast<std::int32_t>(mLoopWindow ? 1 : 0);
        if (mLoopWindow) {
            CWindowBounds::Write(*inStream, CWindowBounds::GetGlobalBounds(mLoopWindow.data()));
            *inStream << static_cast<std::int32_t>(mLoopWindow->isVisible() ? 1 : 0);
        }
        CGeneratorDocRecord::WriteVisibility(*inStream, GetEditorWindow());
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}

void CAudioFileEditorDoc::PlaceWindowAt(const Rect& inBounds)
{
    CXAudioFileEditorWnd* window = GetEditorWindow();
    if (window == nullptr)
        return;
    window->KeepPlacement();
    CWindowBounds::RestoreBounds(window, inBounds);
    const QSize size(inBounds.right - inBounds.left, inBounds.bottom - inBounds.top);
    if (size.width() > 0 && size.height() > 0)
        window->PlaceInArea(QRect(window->frameGeometry().topLeft(), size));
}

OSStatus CAudioFileEditorDoc::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    try {
        const std::int64_t start = inStream->GetMarker();
        std::int32_t type = 0;
        *inStream >> type;
        if (type != 0 && type != static_cast<std::int32_t>(GetType()))
            LException::Throw(kStatusWrongDocumentType);
        float version = 0.0f;
        *inStream >> version;
        FSRef file;
        CXString storedPath;
        const OSStatus located = CFile::LoadFSRefFromStream(inStream, &file, &storedPath);
        // A record that ends early, or a path no file can have, is damaged:
        // not a missing file.
        if (located == kStatusEndOfFile)
            LException::Throw(located);
        if (located == CFile::kStatusBadStoredPath)
            LException::Throw(kStatusProjectDataUnusable);
        if (located != kStatusNoErr) {
            const std::string message = EditorText(
                "ERROR: the application was not able to locate an audio file which should be included into this "
                "project.");
            const std::string explanation = EditorText("Source file: ") + storedPath.GetUTF8();
            const std::int16_t answer =
                CXAlert::DoWarning(message.c_str(), explanation.c_str(), kAssertFailure, "Replace", "Cancel", "Skip");
            if (answer == 3)
                LException::Throw(kStatusFileSkipped);
            if (answer != 1)
                LException::Throw(kStatusUserCanceled);
            CXAudioFileFactoryUtilities dialogs;
            std::uint8_t option = 0;
            const OSStatus chosen = dialogs.ModalAskChooseOneFile(
                CXAudioFileFactoryUtilities::kKindStandard, &option, &file,
                &CXFileNavigationClient::NavNavSupportFileByOSTypeCallback,
                &CXFileNavigationClient::NavNavSupportFileByDotExtCallback, this, nullptr);
            if (chosen != kStatusNoErr)
                LException::Throw(kStatusUserCanceled);
            if (std::error_code ignored; file.IsEmpty() || !std::filesystem::exists(file.path, ignored))
                LException::Throw(kAssertFailure);
        }
        // A file another document of the project opens already stays with that
        // one document: two editors on one file would each save over the
        // other's audio.
        if (FindAudioGeneratorDocByFSRef(&file) != nullptr)
            LException::Throw(kStatusFileSkipped);
        const Rect bounds = CWindowBounds::Read(*inStream);
        std::uint32_t slotCount = 0;
        *inStream >> slotCount;
        Initialize(&file, slotCount, 0, nullptr);
        if (CXAudioFileEditorWnd* window = GetEditorWindow(); window != nullptr) {
            window->KeepPlacement();
            CWindowBounds::RestoreBounds(window, bounds);
        }
        LException::ThrowIfNil(mSample);
        {
            const CAudioExtSendsMgr::StReadOrigin origin("of \u201C" + FileSystem::GetName(file.path) + "\u201D");
            LException::ThrowIfError(mSample->ReadProjectData(inStream, nullptr));
        }
        mSample->DoCommand(kGeneratorCmdRefreshViews, nullptr);

        CGeneratorDocRecord::ReadMixer(*inStream, *this);
        std::int32_t hasLoopWindow = 0;
        *inStream >> hasLoopWindow;
        if (hasLoopWindow != 0) {
            const Rect loopBounds = CWindowBounds::Read(*inStream);
            std::uint32_t visible = 0;
            *inStream >> visible;
            if (CreateLoopWindow() == kStatusNoErr) {
                CWindowBounds::RestoreBounds(mLoopWindow.data(), loopBounds);
                mLoopWindow->setVisible(visible != 0);
            }
        }
        CGeneratorDocRecord::ReadVisibility(*inStream, *this, version);
        // A record from before the stored visibility: its editor was shown.
        if (version < CGeneratorDocRecord::kVersion - 0.0001f)
            Show();
        // The stored size may be below the interface's own, as the window's
        // first placement on a small screen allows.
        if (CXAudioFileEditorWnd* window = GetEditorWindow(); window != nullptr) {
            const QSize size(bounds.right - bounds.left, bounds.bottom - bounds.top);
            if (size.width() > 0 && size.height() > 0)
                window->PlaceInArea(QRect(window->frameGeometry().topLeft(), size));
            if (!window->isVisible())
                window->SetReadBounds(bounds);
            else if (CXAudioSampleScrollingGUI* view = window->GetWaveEditorView()->GetScrollingView())
                view->DoHFullZoomOut(); // the whole file in the width it was given
        }
        SetAudioGeneratorDirty(0);
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}
