/*
 * Runs the PlayList document: it owns the PlayList object, shares the CD burner, makes the window
 * on demand, and turns commands into edits, file operations, dialogs, exports and burning.
 * Initialize has to succeed before the rest is of use, and many methods test mPlayList because it
 * is null until then. Saving and opening both go through one record, written by WriteProjectData
 * and read by ReadProjectData, whose field order must stay the same on both sides. The file path,
 * the modified mark and the window title are updated together, and only after a read or write has
 * succeeded. ObeyCommand carries out commands, while AskForCommandStatus decides which of them the
 * menus offer.
 */
#include "CPlayListDoc.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "WriteFileBeside.h"
#include "AppCommands.h"
#include "AudioEngineStatus.h"
#include "CAppError.h"
#include "CAudioCDROMBurner.h"
#include "CAudioExtSendsMgr.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioInsertChain.h"
#include "CAudioManager.h"
#include "CFile.h"
#include "CGeneratorDocRecord.h"
#include "CPlayList.h"
#include "CPlayListCDTrackPrms.h"
#include "CPlayListRegionPrms.h"
#include "CNumericalUtilities.h"
#include "CUndoRedoManager.h"
#include "CXPLSetAllPauseToDLG.h"
#include "CTimePoller.h"
#include "CXSheetChoices.h"
#include "CXAlert.h"
#include "CXApplication.h"
#include "CWindowBounds.h"
#include "CWindowPlacement.h"
#include "CXAudioSendsMixerWnd.h"
#include "CXBurnDialogs.h"
#include "CXPlayListCDTrackPrmsDLG.h"
#include "CXPlayListDocWnd.h"
#include "CXPlayListRegionPrmsDLG.h"
#include "CXPlayListRegionGUI.h"
#include "FileForks.h"
#include "FileSystem.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

constexpr const char* kTable = "PlayList";
constexpr const char* kLoadError =
    "Sorry, an error happened loading this PlayList. This file is not compatible, corrupted or uncomplete.";
constexpr const char* kVersionError = "Sorry, the version of this PlayList file  is not compatible. ";
constexpr const char* kClearQuestion = "This will clear the PlayList without saving. Do you really want to proceed?";
// The title of the window while the PlayList has no file.
constexpr const char* kUntitledName = "PlayList";

// The save dialog asked about the name the user typed; ".pls" added to it
// can name a file that is there already. That one is replaced only when the
// user agrees, as the dialog asks: 0, or -128 for Cancel.
OSStatus AgreeToReplace(const std::string& inPath)
{
    // Only the file name is shown, not the whole path, because it is the name with the added
    // extension that the user has not seen yet.
    const std::string question = "\u201C" + FileSystem::GetName(inPath) + "\u201D already exists. Do you want to replace it?";
    // Button 1 is Replace. Any other answer becomes kStatusUserCanceled, which the save methods
    // return before anything is written and without an error alert.
    return CXAlert::DoWarning(question.c_str(), nullptr, 0, "Replace", kAlertDefaultText, nullptr) == 1
               ? kStatusNoErr
               : kStatusUserCanceled;
}

bool EndsWith(const std::string& inText, const std::string& inEnd)
{
    // The length test must come first: for "ab" and ".pls" the unsigned 2 - 4 would wrap to a huge
    // position and compare would throw. For "Mix.pls" the comparison starts at 7 - 4 = 3.
    return inText.size() >= inEnd.size() && inText.compare(inText.size() - inEnd.size(), inEnd.size(), inEnd) == 0;
}

// A window's fields as the record keeps them: present (4), then bounds and
// the visible flag.
struct WindowFields {
    bool present = false;
    Rect bounds{};
    bool visible = false;
};

// Reads what WriteWindowFields wrote. For an absent window the record ends after the first number,
// so reading bounds regardless would eat into the data that follows.
WindowFields ReadWindowFields(CXStream& ioStream)
{
    WindowFields fields;
    std::int32_t present = 0;
    ioStream >> present;
    if (present != 0) {
        fields.present = true;
        fields.bounds = CWindowBounds::Read(ioStream);
        std::uint32_t visible = 0;
        ioStream >> visible;
        fields.visible = visible != 0;
    }
    return fields;
}

// A null window is still recorded, as a single 0, so that the reader finds the following fields at
// the right place.
void WriteWindowFields(CXStream& ioStream, const QWidget* inWindow)
{
    ioStream << static_cast<std::int32_t>(inWindow != nullptr ? 1 : 0);
    if (inWindow != nullptr) {
        CWindowBounds::Write(ioStream, CWindowBounds::GetGlobalBounds(inWindow));
        ioStream << static_cast<std::uint32_t>(inWindow->isVisible() ? 1 : 0);
    }
}

// The burner's dialogs on the PlayList window. The disc's code and texts are
// saved with the PlayList: a change to them in the disc information dialog
// is a change of the PlayList, to be saved.
std::unique_ptr<CXBurnDialogs> MakeBurnDialogs(const CPlayListDoc& inDocument)
{
    auto dialogs = std::make_unique<CXBurnDialogs>();
    // The handler holds a reference to the document, so the dialogs must not outlive it; the
    // document keeps them in mBurnDialogs. The PlayList is looked up at each call, as the dialogs
    // are made before it exists.
    dialogs->SetDiscInfoChangedHandler([&inDocument] {
        if (CPlayList* playList = inDocument.GetPlayList(); playList != nullptr)
            playList->DoSetDirty(1);
    });
    return dialogs;
}

} // namespace

CPlayListDoc::CPlayListDoc()
{
    mProjectVersion = kProjectVersion;
    SetFileNameExt(kExtension);
}

CPlayListDoc::~CPlayListDoc()
{
    // The window's views leave the PlayList before it goes.
    if (CXWindow* window = GetDocWindow()) {
        // Detached from the document before it is deleted, so that nothing can reach a
        // half-destroyed window through GetDocWindow.
        SetDocWindow(nullptr);
        delete window;
    }
    if (mPlayList != nullptr) {
        // The PlayList is taken out of everything that may still call it, first the time poll,
        // then the undo manager and the audio manager, and only then released.
        CTimePoller::RemoveReceiverToTimePoller(mPlayList);
        if (GetUndoRedoManager() != nullptr)
            GetUndoRedoManager()->RemoveAllUndoRedoClients();
        mPlayList->SetAudioManager(nullptr, 0);
        mPlayList->Release(nullptr);
    }
    if (mBurner != nullptr) {
        // The burner is shared and may live on after this document, so it must drop its pointer to
        // the dialogs before they are destroyed with the document's members.
        mBurner->SetDialogs(nullptr);
        mBurner->Release(this);
    }
}

// Sets up burner, factories, PlayList, audio, undo and time poll, in that order. A burner is
// optional, an audio manager is not.
OSStatus CPlayListDoc::Initialize(CAudioManager* inMix, CAudioCDROMBurner* inBurner, std::uint32_t inEffectSlots)
{
    if (inMix == nullptr)
        return kStatusNilPointer;
    // The burner is kept only if it accepts the reference. If it refuses, mBurner is left unset
    // and the document carries on without it.
    if (inBurner != nullptr && inBurner->AddRef(this)) {
        mBurner = inBurner;
        mBurnDialogs = MakeBurnDialogs(*this);
        mBurner->SetDialogs(mBurnDialogs.get());
    }
    // Every region gets its view, which owns the region's effects window.
    CPlayList::InstallRegionViewFactory(&CXPlayListRegionGUI::MakeForRegion);
    // The cast gives null when the generator's sends manager is not a CAudioExtSendsMgr, and that
    // null is what CreateWindow then receives.
    CXPlayListRegionGUI::InstallMixerWindowMaker([](CCommandHandler* inHandler, CAudioGenerator* inGenerator) -> QWidget* {
        return static_cast<QWidget*>(CXAudioSendsMixerWnd::CreateWindow(
            inHandler, dynamic_cast<CAudioExtSendsMgr*>(inGenerator->GetAudioSendsManager())));
    });
    // The set-all-pauses sheet first offers the PlayList's default pause.
    CXSheetChoices::Get().pauseMilliseconds = CPlayList::GetPLDefaultPauseValue();
    auto* playList = new (std::nothrow) CPlayList();
    if (playList == nullptr)
        return kStatusMemFull;
    // The new object reaches mPlayList only after this succeeds. On failure it is released here,
    // and the other methods go on seeing no PlayList.
    if (const OSStatus status = playList->Initialize(mBurner, inEffectSlots, CPlayList::kDefaultBufferFrames, 0);
        status != kStatusNoErr) {
        playList->Release(nullptr);
        return status;
    }
    mPlayList = playList;
    mPlayList->SetOwnerUniqueID(GetUniqueID());
    // From here on a failure needs no clean-up of its own: mPlayList is set, so the destructor
    // detaches and releases it.
    if (const OSStatus status = mPlayList->SetAudioManager(inMix, 0); status != kStatusNoErr)
        return status;
    // A failing undo manager does not stop the set-up; the PlayList then simply is not registered
    // as an undo client.
    if (InitUndoRedoManager() == kStatusNoErr && GetUndoRedoManager() != nullptr)
        GetUndoRedoManager()->AddUndoRedoClient(mPlayList);
    std::uint32_t on = 1;
    mPlayList->DoCommand(kAGCmdTurnOn, &on);
    // The time poll publishes the position the audio thread reached, which
    // the views follow while the PlayList plays.
    CTimePoller::AddReceiverToTimePoller(mPlayList);
    return kStatusNoErr;
}

// Gives the existing window or builds it, without showing it. OpenWindow and RestoreWindows both
// come through here, so neither can create a second one.
CXWindow* CPlayListDoc::MakeWindow()
{
    if (mPlayList == nullptr)
        return nullptr;
    // Made once; a window that could not be built has told the user, and the
    // document goes on with what it holds.
    if (GetDocWindow() == nullptr) {
        auto* window = new (std::nothrow) CXPlayListDocWnd(this);
        if (window == nullptr)
            return nullptr;
        // The window is handed to the document before Initialize runs, so the destructor deletes
        // it even if building its contents fails.
        SetDocWindow(window);
        window->Initialize(mPlayList);
        // The undo history drawer of the window (its Undo button).
        CreateUndoRedoWindow();
    }
    return GetDocWindow();
}

OSStatus CPlayListDoc::OpenWindow()
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    CXWindow* window = MakeWindow();
    if (window == nullptr)
        return kStatusMemFull;
    window->show();
    // Its frame is known once shown: a window wider or lower than the room
    // left from its place is moved in.
    CWindowPlacement::KeepOnScreen(window);
    return kStatusNoErr;
}

void CPlayListDoc::RestoreWindows(bool inWindow, const Rect& inBounds, bool inVisible, bool inMixer,
                                  const Rect& inMixerBounds, bool inMixerVisible)
{
    // A record without a window leaves the present window untouched; it is neither hidden nor
    // closed.
    if (inWindow) {
        if (CXWindow* window = MakeWindow()) {
            CWindowBounds::RestoreBounds(window, inBounds);
            window->setVisible(inVisible);
            // Its frame is known once it is shown: the stored frame again.
            if (inVisible)
                CWindowBounds::RestoreBounds(window, inBounds);
        }
    }
    // Called in either case, as the mixer's own present flag travels in inMixer and does not
    // depend on the document window.
    CGeneratorDocRecord::RestoreMixer(*this, inMixer, inMixerBounds, inMixerVisible);
}

OSStatus CPlayListDoc::SetAudioCDROMBurner(CAudioCDROMBurner* inBurner)
{
    if (inBurner == nullptr)
        return kStatusBadArgument;
    // The new reference is taken before the old one is given back. If the same burner is passed
    // again, releasing first could drop its last reference and leave inBurner dangling.
    inBurner->AddRef(this);
    if (mBurner != nullptr) {
        mBurner->SetDialogs(nullptr);
        mBurner->Release(this);
    }
    mBurner = inBurner;
    if (!mBurnDialogs)
        mBurnDialogs = MakeBurnDialogs(*this);
    mBurner->SetDialogs(mBurnDialogs.get());
    // The PlayList keeps its own link to the burner, so it must be told too. Without a PlayList
    // the change stops at the document.
    return mPlayList != nullptr ? mPlayList->SetAudioCDROMBurner(inBurner) : kStatusNoErr;
}

CAudioGenerator* CPlayListDoc::GetAudioGeneratorRef() { return mPlayList; }

std::uint32_t CPlayListDoc::GetRegionsCount() const { return mPlayList != nullptr ? mPlayList->GetRegionsCount() : 0; }

std::uint32_t CPlayListDoc::GetCDTracksCount() const
{
    return mPlayList != nullptr ? mPlayList->GetCDTracksCount() : 0;
}

OSStatus CPlayListDoc::GetFileSpecifier(FSRef* outFile)
{
    if (outFile == nullptr)
        return kStatusBadArgument;
    // A PlayList that was neither opened nor saved has no path; the caller gets an error code and
    // outFile is left as it was.
    if (mFilePath.empty())
        return 2404;
    outFile->path = mFilePath;
    return kStatusNoErr;
}

bool CPlayListDoc::IsModified() const { return mPlayList != nullptr && mPlayList->IsDirty(); }

bool CPlayListDoc::SupportFileIdentifiedByDotExtension(const CXString& inFileName)
{
    return EndsWith(inFileName.GetUTF8(), kExtension);
}

std::string CPlayListDoc::PlayListFilePath(const std::string& inURL)
{
    const std::string name = FileSystem::GetName(inURL);
    // Any dot in the name counts as an extension: "Mix" becomes "Mix.pls", but "Mix.v2" is kept as
    // typed. Only the file name is searched, so a dot in a folder name does not matter.
    return name.find('.') == std::string::npos ? inURL + kExtension : inURL;
}

// ---- Files --------------------------------------------------------------------------------------------------

OSStatus CPlayListDoc::DoOpen(const std::string& inURL)
{
    if (mPlayList == nullptr) {
        DoErrorDebug("CPlayListDoc::DoOpen without a PlayList", kStatusNilPointer);
        return kStatusNoErr;
    }
    // The checks run in a chain: the file exists, opens and is read whole. The first failure skips
    // the rest and reaches the single report below, while the data fork is closed only if it was
    // opened.
    OSStatus status = FileSystem::CheckExists(inURL);
    if (status == kStatusNoErr) {
        auto* file = new CFile(FSRef{inURL});
        status = file->OpenDataFork(FileForks::kReadPermission);
        if (status == kStatusNoErr) {
            status = ReadProjectData(file, nullptr);
            file->CloseDataFork();
        }
        file->Release(nullptr);
    }
    if (status != kStatusNoErr) {
        ShowOpenFailure(status);
        return status;
    }
    // Past this point the read has succeeded. A failed open therefore keeps the former path and
    // title, and a later Save still goes to the former file.
    mFilePath = inURL;
    mPlayList->ClearDirty();
    std::string name = FileSystem::GetName(inURL);
    // The title leaves the extension out: "Mix.pls" is cut to 7 - 4 = 3 characters, "Mix". A name
    // ending in anything else is shown in full.
    if (EndsWith(name, kExtension))
        name.resize(name.size() - std::string(kExtension).size());
    NameDocWindow(name);
    // The file goes to the front of the recent PlayLists. The window stays
    // as the file has it, shown or hidden.
    CXApplication::ProcessCommandByApp(AppCmd::kPlayListFileToRecent, this);
    return kStatusNoErr;
}

void CPlayListDoc::ShowOpenFailure(OSStatus inCode)
{
    // Cancelling is the user's own choice, so it raises no alert.
    if (inCode == kStatusUserCanceled)
        return;
    DoErrorByID(kTable, inCode == kStatusProjectVersionUnreadable ? kVersionError : kLoadError, inCode);
}

OSStatus CPlayListDoc::WriteFile(const std::string& inPath)
{
    // The file holds exactly the record that WriteProjectData produces, so whatever is added there
    // also changes the file format that DoOpen reads.
    return WriteFileBeside(inPath, true, kFileType, [this](CXStream& ioFile) { return WriteProjectData(&ioFile, nullptr); });
}

OSStatus CPlayListDoc::DoSave()
{
    // With no path yet, Save turns into Save As. The qualified call picks the base class version
    // without arguments, not the one here that takes a path.
    if (mFilePath.empty())
        return CAudioGeneratorDoc::DoSaveAs();
    const OSStatus status = WriteFile(mFilePath);
    if (status != kStatusNoErr) {
        DoErrorByID(kTable, "Sorry, it was not possible to save the PlayList.", status);
        return status;
    }
    mPlayList->ClearDirty();
    TellTextsNotKeptAsTyped("The PlayList", mPlayList->FindTextsNotKeptAsTyped());
    return kStatusNoErr;
}

// Writes to the chosen path and makes it the document's file. Path, modified mark and title change
// only after the write succeeds, so a failed Save As leaves the document tied to its old file.
OSStatus CPlayListDoc::DoSaveAs(const std::string& inURL, bool inReplacing)
{
    const std::string path = PlayListFilePath(inURL);
    // The dialog's consent covers only the name it was given. If the user agreed to replace "Mix"
    // and the path became "Mix.pls", an existing "Mix.pls" is asked about separately; if the path
    // is unchanged, there is no second question.
    if (FileSystem::Exists(path) && !(inReplacing && path == inURL)) {
        if (const OSStatus asked = AgreeToReplace(path); asked != kStatusNoErr)
            return asked;
    }
    const OSStatus status = WriteFile(path);
    if (status != kStatusNoErr) {
        DoErrorByID(kTable, "Sorry, it was not possible to save the PlayList.", status);
        return status;
    }
    mFilePath = path;
    mPlayList->ClearDirty();
    std::string name = FileSystem::GetName(path);
    if (EndsWith(name, kExtension))
        name.resize(name.size() - std::string(kExtension).size());
    NameDocWindow(name);
    TellTextsNotKeptAsTyped("The PlayList", mPlayList->FindTextsNotKeptAsTyped());
    return kStatusNoErr;
}

OSStatus CPlayListDoc::DoSaveACopyAs(const std::string& inURL, bool inReplacing)
{
    const std::string path = PlayListFilePath(inURL);
    if (FileSystem::Exists(path) && !(inReplacing && path == inURL)) {
        if (const OSStatus asked = AgreeToReplace(path); asked != kStatusNoErr)
            return asked;
    }
    // Unlike DoSaveAs, a copy leaves mFilePath, the modified mark and the title alone: later saves
    // still go to the original file, and unsaved changes still count as unsaved.
    const OSStatus status = WriteFile(path);
    if (status != kStatusNoErr)
        DoErrorByID(kTable, "Sorry, it was not possible to save the PlayList.", status);
    else
        TellTextsNotKeptAsTyped("The copy of the PlayList", mPlayList->FindTextsNotKeptAsTyped());
    return status;
}

void CPlayListDoc::TellTextsNotKeptAsTyped(const std::string& inSaved, const std::vector<std::string>& inTexts)
{
    // An empty list means every text was stored as typed, and then nothing is shown.
    if (inTexts.empty())
        return;
    // The file is written: a caution, not the stop alert of a failure.
    std::string text = inSaved + " was saved, but these PlayList texts were not kept as typed: the file stores "
                                 "texts in the Mac Roman character set, at most 255 characters each, so other "
                                 "characters read back as \"?\" and longer texts are cut.";
    for (const std::string& line : inTexts)
        text += "\n" + line;
    DoWarningConfirmByID(kTable, text.c_str(), 0, nullptr, kAlertDefaultText, nullptr, nullptr);
}

// Reverting is a normal open of the current file. The path is passed as a copy because DoOpen
// assigns its argument to mFilePath, and a reference would make both the same string.
OSStatus CPlayListDoc::DoRevert() { return mFilePath.empty() ? kStatusNoErr : DoOpen(std::string(mFilePath)); }

OSStatus CPlayListDoc::AskToReplacePlayList()
{
    // The question appears only if something could be lost: an unchanged PlayList, or one without
    // regions, is replaced without asking.
    if (!IsModified() || GetRegionsCount() == 0)
        return kStatusNoErr;
    const std::int16_t button =
        DoWarningConfirmByID(kTable, kClearQuestion, 0, nullptr, kAlertDefaultText, kAlertDefaultText, nullptr);
    return button == kAlertStdAlertOKButton ? kStatusNoErr : kStatusUserCanceled;
}

OSStatus CPlayListDoc::DoClearPlayList(bool inAsk)
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    if (inAsk && AskToReplacePlayList() != kStatusNoErr)
        return kStatusUserCanceled;
    // Only the contents go. The file path stays, so a Save after this writes the emptied PlayList
    // to the same file; DoNewPlayList is what forgets the path.
    const OSStatus status = mPlayList->DoClearPlayList();
    mPlayList->ClearDirty();
    return status;
}

OSStatus CPlayListDoc::DoNewPlayList(bool inAsk)
{
    const OSStatus status = DoClearPlayList(inAsk);
    if (status != kStatusNoErr)
        return status;
    // Reached only after a successful clear, so a declined question leaves path and title as they
    // were. With the path gone, the next Save asks for a name.
    mFilePath.clear();
    NameDocWindow(kUntitledName);
    // A new disc: the code and the texts of the last one are not its own.
    CAudioCDROMBurner::SetEAN_UPCCode(std::string(), false);
    const CDTextRecord noTexts;
    CAudioCDROMBurner::SetDiscCDTextRecord(&noTexts);
    return kStatusNoErr;
}

// ---- Project data ---------------------------------------------------------------------------------------------

OSStatus CPlayListDoc::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    try {
        // The length is counted from here, since the record may start anywhere in a larger stream.
        // It is reported only when the whole record was written.
        const std::int64_t start = inStream->GetMarker();
        *inStream << static_cast<int>(kDocTypePlayList) << kProjectVersion;
        LException::ThrowIfError(mPlayList->WriteProjectData(inStream, nullptr));
        WriteWindowFields(*inStream, dynamic_cast<const QWidget*>(GetDocWindow()));
        WriteWindowFields(*inStream, GetMixerWindow());
        *inStream << static_cast<std::uint32_t>(mPlayList->GetFirstCDTrackPause());
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CPlayListDoc::WriteProjectData", e.GetErrorCode());
        return e.GetErrorCode();
    }
}

// Reads the record in the order WriteProjectData wrote it. Errors thrown on the way end in the
// catch block and come back as a status.
OSStatus CPlayListDoc::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    const std::int64_t start = inStream->GetMarker();
    OSStatus status = kStatusNoErr;
    try {
        int code = 0;
        float version = 0.0f;
        *inStream >> code >> version;
        // A record of another document type is refused before the PlayList is touched.
        if (code != static_cast<int>(kDocTypePlayList))
            LException::Throw(kStatusProjectDataForeign);
        LException::ThrowIfNil(mPlayList);
        // Must be set before the PlayList reads its data, and it is put back to 0 after the read
        // whether or not that worked.
        mPlayList->SetReadOldPPCProjectFlag(mReadOldLayout);
        // The window records after the PlayList's are checked before the
        // PlayList changes: a file cut short is refused whole.
        const bool withWindows = version >= kWindowsVersion;
        // The pause belongs to files of at least the version now written. If kProjectVersion is
        // raised, this test needs a constant of its own holding the present value, or files saved
        // today would lose their pause on reading.
        const bool withFirstPause = version >= kProjectVersion;
        LException::ThrowIfError(
            mPlayList->ReadProjectData(inStream, nullptr, [withWindows, withFirstPause](CXStream& ioRest) {
                // A trial read whose values are thrown away. It must consume the same fields under
                // the same conditions as the two blocks below, or a damaged ending could go
                // unnoticed until the PlayList has been replaced.
                if (withWindows) {
                    ReadWindowFields(ioRest);
                    ReadWindowFields(ioRest);
                }
                if (withFirstPause) {
                    std::uint32_t pause = 0;
                    ioRest >> pause;
                }
            }));
        if (withWindows) {
            const WindowFields window = ReadWindowFields(*inStream);
            const WindowFields mixer = ReadWindowFields(*inStream);
            RestoreWindows(window.present, window.bounds, window.visible, mixer.present, mixer.bounds,
                           mixer.visible);
        }
        if (withFirstPause) {
            std::uint32_t pause = 0;
            *inStream >> pause;
            // Track indices start at 1. With no tracks there is nothing to carry the pause, so the
            // value is read to keep the stream in step and then dropped.
            if (mPlayList->GetCDTracksCount() != 0)
                LException::ThrowIfError(
                    mPlayList->DoSetCDTrackPause(mPlayList->CDIndexToCDTrackID(1), pause, false));
        }
    } catch (const LException& e) {
        DoErrorDebug("Error into CPlayListDoc::ReadProjectData", e.GetErrorCode());
        status = e.GetErrorCode();
    }
    // The old layout holds for one read only. Left set, it would make the next ordinary file be
    // read in the wrong layout.
    mReadOldLayout = 0;
    if (mPlayList != nullptr) {
        mPlayList->SetReadOldPPCProjectFlag(0);
        // A refused file leaves the PlayList's modified mark as it was.
        if (status == kStatusNoErr)
            SetAudioGeneratorDirty(0);
    }
    // Set after a failure as well, giving the bytes consumed up to that point.
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
    return status;
}

// ---- Commands --------------------------------------------------------------------------------------------------

bool CPlayListDoc::ObeyCommand(std::int32_t inCommand, void* ioParam)
{
    // Editing commands get the first chance, and only while there is a PlayList. Whatever they
    // decline goes on to the switch and finally to the base class.
    if (mPlayList != nullptr && ObeyEditCommand(inCommand))
        return true;
    switch (inCommand) {
    case TypeCode("save"):
        DoSave();
        return true;
    case TypeCode("svas"):
        CAudioGeneratorDoc::DoSaveAs();
        return true;
    case kCmdSaveACopy:
        CAudioGeneratorDoc::DoSaveACopyAs();
        return true;
    case TypeCode("rvrt"):
        // Changes are thrown away only once the user agrees; an unchanged
        // PlayList is simply read again.
        if (IsModified())
            AskConfirmRevert();
        else
            DoRevert();
        return true;
    case kCmdClearPlayList:
        if (GetRegionsCount() > 0)
            DoClearPlayList(false);
        return true;
    case kCmdNewPlayList:
        DoNewPlayList(true);
        return true;
    case kCmdOpenOldLayout:
        // Set before the open because ReadProjectData picks it up from the member. If the user
        // declines to replace the PlayList, the branch below clears it again.
        mReadOldLayout = 1;
        [[fallthrough]];
    case kCmdOpenPlayList:
    case kCmdOpenPlayListNoAsk:
        // The PlayList is replaced only by a file read whole: the open clears
        // it then, and a cancelled dialog or a damaged file leaves it as it is.
        if (inCommand == kCmdOpenPlayListNoAsk || AskToReplacePlayList() == kStatusNoErr)
            CAudioGeneratorDoc::DoOpen();
        else
            mReadOldLayout = 0;
        return true;
    // Closing only hides the window, in line with the "Hide PlayList" menu text; the document and
    // its PlayList stay alive.
    case TypeCode("clos"):
        Hide();
        return true;
    case kCmdSetAllPausesDialog:
        if (GetRegionsCount() > 0)
            DoSetAllPausesDialog();
        else
            ShowEmptyPlayList();
        return true;
    case kCmdSetAllPauses:
        // The parameter must point to a PlayListSetAllPauseMsg, as the cast cannot check it.
        // Without one the command counts as handled and does nothing.
        if (ioParam != nullptr)
            DoSetAllPauses(*static_cast<const CPlayList::PlayListSetAllPauseMsg*>(ioParam));
        return true;
    // With no regions this command, the other exports and the burn do nothing and show nothing,
    // whereas the pause and parameter dialogs tell the user that the PlayList is empty.
    case kCmdExportCDImage:
        if (GetRegionsCount() > 0)
            DoExportPlayList();
        return true;
    case kCmdExportSDIIImage:
    case kCmdExportAIFFImage:
        if (GetRegionsCount() > 0)
            DoExportPlayList(inCommand == kCmdExportSDIIImage ? kExportSDIIImage : kExportAIFFImage);
        return true;
    case kCmdExportDDP:
        if (GetRegionsCount() > 0)
            DoExportPlayListAsDDP();
        return true;
    case kCmdExportTrackList:
        if (GetRegionsCount() > 0)
            DoExportTracksAsTextFile();
        return true;
    case EditorCmd::kExportOtherFormat:
        // File > Export > Export to Other Formats: the PlayList into an audio
        // file of the format, rate and resolution the user chooses.
        if (GetRegionsCount() > 0)
            DoExportPlayList(kExportAudioFile);
        return true;
    case kCmdImportDDP:
        DoImportPlayListAsDDP();
        return true;
    case kCmdBurnCD:
        if (GetRegionsCount() > 0) {
            MakeCurrent();
            DoBurnAudioCDROM(BurnImagePath());
        }
        return true;
    case kCmdEditRegionPrms:
    case kCmdEditCDTrackPrms: {
        // The menu item and the window's button name no item: the sheet
        // opens on the first selected one.
        std::int32_t id = ioParam != nullptr ? *static_cast<const std::int32_t*>(ioParam) : 0;
        if (ioParam == nullptr && mPlayList != nullptr)
            id = inCommand == kCmdEditRegionPrms ? FirstSelectedRegionID() : FirstSelectedCDTrackID();
        if (GetRegionsCount() == 0) {
            ShowEmptyPlayList();
            return true;
        }
        if (inCommand == kCmdEditRegionPrms)
            DoEditRegionPrms(id);
        else
            DoEditCDTrackPrms(id);
        return true;
    }
    default:
        return CAudioGeneratorDoc::ObeyCommand(inCommand, ioParam);
    }
}

bool CPlayListDoc::AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark, std::string& outText)
{
    if (AskForEditCommandStatus(inCommand, outEnabled))
        return true;
    // The insert-effects command borrows its state and text from the base class's show/hide
    // command, so both read alike in the menus.
    if (inCommand == kCmdInsertEffx) {
        // The texts of the insert-effects window's state.
        CAudioGeneratorDoc::AskForCommandStatus(kCmdShowHideInsertEffx, outEnabled, outMark, outText);
        return true;
    }
    switch (inCommand) {
    case TypeCode("save"):
        // Save is offered only while there are unsaved changes, while Save As and Save a Copy do
        // not depend on them.
        outEnabled = SetOutEnableTrue() && IsModified();
        outText = "Save PlayList";
        return true;
    case TypeCode("svas"):
        outEnabled = SetOutEnableTrue();
        outText = "Save PlayList As...";
        return true;
    case kCmdSaveACopy:
        outEnabled = SetOutEnableTrue();
        outText = "Save a PlayList Copy As...";
        return true;
    case TypeCode("rvrt"):
        // Only a PlayList read from or saved to a file has a saved state.
        outEnabled = SetOutEnableTrue() && !mFilePath.empty();
        outText = "Revert PlayList to Saved";
        return true;
    case TypeCode("clos"):
        outEnabled = SetOutEnableTrue();
        outText = "Hide PlayList";
        return true;
    case kCmdOpenPlayList:
    case kCmdNewPlayList:
    case kCmdImportDDP:
        // These replace or fill the PlayList, so it may be empty but has to exist; the exports
        // below need at least one region.
        outEnabled = SetOutEnableTrue() && mPlayList != nullptr;
        return true;
    case kCmdEditRegionPrms:
        outEnabled = SetOutEnableTrue() && GetRegionsCount() > 0;
        return true;
    case kCmdEditCDTrackPrms:
        outEnabled = SetOutEnableTrue() && GetCDTracksCount() > 0;
        return true;
    case kCmdExportCDImage:
    case kCmdExportSDIIImage:
    case kCmdExportAIFFImage:
    case kCmdExportDDP:
    case kCmdExportTrackList:
    case EditorCmd::kExportOtherFormat:
    case kCmdBurnCD:
        outEnabled = SetOutEnableTrue() && GetRegionsCount() > 0;
        return true;
    default:
        return CAudioGeneratorDoc::AskForCommandStatus(inCommand, outEnabled, outMark, outText);
    }
}

// ---- Pauses ---------------------------------------------------------------------------------------------------

void CPlayListDoc::DoSetAllPausesDialog()
{
    // Written as "not greater than zero" so that a rate that is not a number is turned away along
    // with zero and negative ones.
    if (mPlayList == nullptr || GetRegionsCount() == 0 || !(mPlayList->GetCurrentSampleRate() > 0.0f))
        return;
    const CXSheetChoices& choices = CXSheetChoices::Get();
    // Clamped before the cast, because converting a double outside the 32-bit range is undefined.
    // -5 becomes 0, 5000000000 becomes 4294967295, and a fraction is cut off.
    const double pause = std::clamp(choices.pauseMilliseconds, 0.0, 4294967295.0);
    CXPLSetAllPauseToDLG::ExecuteDialog(GetDocWindow(), this, mPlayList->GetCurrentSampleRate(),
                                        static_cast<std::uint32_t>(pause), choices.pauseOnFirstTrack,
                                        choices.pauseShiftTracks);
}

OSStatus CPlayListDoc::DoSetAllPauses(const CPlayList::PlayListSetAllPauseMsg& inRecord)
{
    if (mPlayList == nullptr || GetRegionsCount() == 0)
        return kStatusNoErr;
    // DoCommand takes a pointer it could write through, so it gets a copy; the choices remembered
    // below come from the untouched original.
    CPlayList::PlayListSetAllPauseMsg record = inRecord;
    const OSStatus status = mPlayList->DoCommand(kPLCmdSetAllPauses, &record);
    // The next sheet opens on these choices.
    CXSheetChoices& choices = CXSheetChoices::Get();
    choices.pauseOnFirstTrack = inRecord.includeFirst;
    choices.pauseShiftTracks = inRecord.byMovingRegions;
    // The message counts the pause in frames, the sheet in milliseconds: 88200 frames at 44100 Hz
    // are remembered as 2000. Kept this way, the choice still means the same length at another
    // sample rate.
    choices.pauseMilliseconds = CNumericalUtilities::FramesToMSec(inRecord.pause, mPlayList->GetCurrentSampleRate());
    return status;
}

void CPlayListDoc::ShowEmptyPlayList()
{
    static constexpr const char* kEmpty = "Sorry, the PlayList is empty.";
    // A sheet needs a visible window to hang on. If the window is hidden or was never made, a
    // separate error alert is used instead.
    if (QWidget* window = dynamic_cast<QWidget*>(GetDocWindow()); window != nullptr && window->isVisible())
        CXAlert::DoAlertSheet(0, kEmpty, nullptr, window, this, nullptr, nullptr, nullptr, kAlertDefaultText, nullptr,
                              nullptr);
    else
        CXAlert::DoError(kEmpty, nullptr, 0);
}

OSStatus CPlayListDoc::DoEditRegionPrms(std::int32_t inRegionID)
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    // The sheet works by play order, not by ID. An ID that gives no order above 0, as when nothing
    // is selected, opens it on the first region.
    const std::int32_t order = mPlayList->RegionIDToPlayOrder(inRegionID);
    return CXPlayListRegionPrmsDLG::ExecuteDialog(dynamic_cast<QWidget*>(GetDocWindow()), this, mPlayList,
                                                  static_cast<std::uint32_t>(order > 0 ? order : 1));
}

std::int32_t CPlayListDoc::FirstSelectedRegionID() const
{
    // The counter runs over selected regions and starts at 1. mPlayList is not tested here, so
    // callers must have done it, as ObeyCommand does.
    const CPlayListRegionPrms* region = mPlayList->GetSelectedRegionPrmsByCounter(1);
    return region != nullptr ? region->GetTrackID() : 0;
}

std::int32_t CPlayListDoc::FirstSelectedCDTrackID() const
{
    // CD indices run from 1 up to and including the track count, so the lowest selected track is
    // found first.
    for (std::uint32_t index = 1; index <= mPlayList->GetCDTracksCount(); ++index)
        if (const CPlayListCDTrackPrms* track = mPlayList->GetCDTrackPrmsByCDIndex(static_cast<std::int32_t>(index));
            track != nullptr && track->IsItemSelected() != 0)
            return track->GetCDTrackItemID();
    return 0;
}

OSStatus CPlayListDoc::DoEditCDTrackPrms(std::int32_t inCDTrackID)
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    // Same rule as for regions: the 0 returned for an empty selection, or an ID without a valid
    // index, leads to the first CD track.
    const std::int32_t index = mPlayList->CDTrackIDToCDIndex(inCDTrackID);
    return CXPlayListCDTrackPrmsDLG::ExecuteDialog(dynamic_cast<QWidget*>(GetDocWindow()), this, mPlayList,
                                                   static_cast<std::uint32_t>(index > 0 ? index : 1));
}
