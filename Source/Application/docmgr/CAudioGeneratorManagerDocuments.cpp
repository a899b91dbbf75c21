// The document manager's documents beside the editor's: the live input and
// the recorders opened on its commands, and the revert of an editor
// document: the document is closed without asking (the user has already
// agreed to lose the changes) and its file is opened again once the closed
// document is gone, so the new document reads the file as it is on disk.
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QTimer>

#include "CAudioFileEditorDoc.h"
#include "CAudioInputDoc.h"
#include "CAudioInputRecorderDoc.h"
#include "CAUiDoc.h"
#include "CVSTiDoc.h"
#include "CAudioMasterOutRecDoc.h"
#include "CXAudioFileEditorWnd.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioGeneratorManager.h"
#include "CMemoryStream.h"
#include "CPlayList.h"
#include "CPlayListDoc.h"
#include "CVelmoraApp.h"
#include "StatusCodes.h"

namespace {

constexpr std::int32_t C(const char (&inCode)[5])
{
    return static_cast<std::int32_t>(TypeCode(inCode));
}

// The program's PlayList, when there is one.
CPlayList* ProgramPlayList()
{
    const CVelmoraApp* app = CVelmoraApp::GetVelmoraApp();
    return app != nullptr && app->GetPlayListDoc() != nullptr ? app->GetPlayListDoc()->GetPlayList() : nullptr;
}

} // namespace

OSStatus CAudioGeneratorManager::DoRevertAudioFileEditorDoc(const CloseDocumentParams* inParams)
{
    if (inParams == nullptr || inParams->document == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    CAudioGeneratorDoc* document = inParams->document;
    if (inParams->flag1 != 0) {
        document->ObeyCommand(C("rvrt"), nullptr);
        return kStatusNoErr;
    }
    if (document->IsClosed() || !document->IsModified())
        return kStatusNoErr;
    FSRef file;
    if (const OSStatus status = document->GetFileSpecifier(&file); status != kStatusNoErr)
        return status;
    // The file's new window comes up where the user had the old one.
    std::optional<Rect> bounds;
    if (const auto* editor = dynamic_cast<CAudioFileEditorDoc*>(document); editor != nullptr)
        if (const CXAudioFileEditorWnd* window = editor->GetEditorWindow(); window != nullptr && window->isVisible())
            bounds = window->GetBoundsToStore();
    // Closing the document takes the file's regions out of the PlayList:
    // the PlayList is kept as it is and read back once the file is open
    // again, so its regions stay and play the file as it was saved.
    std::shared_ptr<CMemoryStream> playListRecord;
    if (CPlayList* playList = ProgramPlayList(); playList != nullptr) {
        const auto* editor = dynamic_cast<const CAudioFileEditorDoc*>(document);
        if (editor != nullptr && playList->IsFileOwnerInUse(editor->GetAudioSample())) {
            playListRecord = std::make_shared<CMemoryStream>();
            if (playList->WriteProjectData(playListRecord.get(), nullptr) != kStatusNoErr)
                playListRecord.reset();
        }
        playList->DisableUndoRedo();
    }
    const bool playListDirty = ProgramPlayList() != nullptr && ProgramPlayList()->IsDirty();
    const CloseDocumentParams close{1, 1, document};
    const OSStatus closed = CloseDocument(&close);
    if (CPlayList* playList = ProgramPlayList(); playList != nullptr)
        playList->EnableUndoRedo();
    if (closed != kStatusNoErr)
        return closed;
    // The closed document is deleted by a zero timer queued before this one.
    QTimer::singleShot(0, QCoreApplication::instance(), [file, bounds, playListRecord, playListDirty] {
        CAudioGeneratorManager* manager = GetAudioGeneratorManager();
        if (manager == nullptr)
            return;
        CAudioFileEditorDoc* reopened = manager->OpenAudioFileEditorDoc(file, 0, nullptr, nullptr, false);
        if (reopened == nullptr)
            return;
        if (bounds)
            reopened->PlaceWindowAt(*bounds);
        reopened->Show();
        if (CPlayList* playList = ProgramPlayList(); playList != nullptr && playListRecord != nullptr) {
            playListRecord->Rewind();
            playList->ReadProjectData(playListRecord.get(), nullptr);
            if (!playListDirty)
                playList->DoSetDirty(0);
        }
    });
    return kStatusNoErr;
}

namespace {

template <typename Document>
CAudioGeneratorDoc* OpenGenerator(CAudioManager* inMix, std::uint32_t inSlots, OSStatus* outStatus)
{
    auto* document = new Document();
    *outStatus = document->Initialize(inMix, inSlots);
    if (*outStatus != kStatusNoErr) {
        delete document;
        return nullptr;
    }
    return document;
}

template <typename Document>
OSStatus OpenInstrument(CAudioManager* inMix, OpenInstrumentParams* ioParams)
{
    if (ioParams == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    ioParams->document = nullptr;
    auto* document = new Document();
    const OSStatus status = document->Initialize(ioParams->index, inMix, CAudioGeneratorManager::kDefaultNumOfEffectSlots);
    if (status != kStatusNoErr) {
        delete document;
        return status;
    }
    ioParams->document = document;
    return kStatusNoErr;
}

} // namespace

OSStatus CAudioGeneratorManager::OpenGeneratorDocument(std::int32_t inCommand, CAudioGeneratorDoc** outDocument)
{
    OSStatus status = kStatusNoErr;
    CAudioGeneratorDoc* document = nullptr;
    switch (inCommand) {
    case kAGMgrCmdOpenLiveInput:
        document = OpenGenerator<CAudioInputDoc>(mMasterMix, kDefaultNumOfEffectSlots, &status);
        break;
    case kAGMgrCmdOpenInputRecorder:
        document = OpenGenerator<CAudioInputRecorderDoc>(mMasterMix, kDefaultNumOfEffectSlots, &status);
        break;
    case kAGMgrCmdOpenMasterOutRecorder: {
        // Opened on request: its window comes with it (hidden).
        auto* recorder = OpenGenerator<CAudioMasterOutRecDoc>(mMasterMix, kDefaultNumOfEffectSlots, &status);
        if (recorder != nullptr)
            static_cast<CAudioMasterOutRecDoc*>(recorder)->MakeWindow();
        document = recorder;
        break;
    }
    default:
        return kStatusCommandNotTaken;
    }
    if (outDocument != nullptr)
        *outDocument = document;
    return status;
}

OSStatus CAudioGeneratorManager::OpenInstrumentDocument(std::int32_t inCommand, OpenInstrumentParams* ioParams)
{
    if (inCommand == kAGMgrCmdOpenVSTInstrument)
        return OpenInstrument<CVSTiDoc>(mMasterMix, ioParams);
    return OpenInstrument<CAUiDoc>(mMasterMix, ioParams);
}
