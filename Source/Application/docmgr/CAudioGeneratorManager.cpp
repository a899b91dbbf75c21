/*
 * Builds the master mix with its main output, keeps both running while the manager lives, and
 * turns command codes into work on documents and busses. Commands pass through the model base
 * class and are sorted in DoCommandSelf, whose status goes back to the caller. Audio files,
 * whether from command 501 or the open dialog, meet in OpenAudioFileEditorDoc, which finds, hands
 * over or creates the document. Teardown runs roughly backwards from construction, because the
 * output and the time poller both refer to the mix.
 */
#include "CAudioGeneratorManager.h"

#include <memory>

#include "CAGMgrNewFileMaker.h"
#include "CAppError.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioFileFactory.h"
#include "CAudioDriver.h"
#include "CAudioDriverRouter.h"
#include "CAudioManager.h"
#include "CAudioOutputManager.h"
#include "CAudioInsertChain.h"
#include "CTimePoller.h"
#include "CXWindowedApplication.h"
#include "CXAudioSendsMixerWnd.h"
#include "CXAudioFileFactoryUtilities.h"
#include "FileKind.h"
#include "LException.h"
#include "StartupTrace.h"
#include "StatusCodes.h"

namespace {

// Set by the first manager constructed and cleared only by that same instance, so a second manager
// made meanwhile leaves it alone.
CAudioGeneratorManager* gManager = nullptr;

} // namespace

// The open dialog's client: the files it shows and the manager that opens them.
class CAudioGeneratorManager::OpenClient : public CXFileNavigationClient {
public:
    explicit OpenClient(CAudioGeneratorManager& inManager) : mManager(inManager) {}
    // The files the program reads and those it converts on opening.
    bool SupportFileIdentifiedByDotExtension(const CXString& inFileName) override
    {
        // The import test takes a file reference rather than a name, so the bare name is wrapped
        // in one.
        const FSRef named{inFileName.GetUTF8()};
        return CAudioFileFactory::IsAudioFileNameExtSupported(&inFileName) ||
               CAudioFileFactory::IsAudioFileFormatSupportedByImport(&named);
    }
    bool SupportFileIdentifiedByOSType(OSType inFileType) override
    {
        return CAudioFileFactory::IsAudioFileOSTypeSupported(inFileType);
    }
    // The panel's option is the show flag: cleared, the document opens
    // without showing its window.
    static OSStatus Open(const std::string& inURL, std::uint8_t inShow, CXFileNavigationClient* inClient,
                         std::int32_t*)
    {
        // The dialog hands the client back as its base type. A null pointer or a client of another
        // class fails the cast and is answered with kNoClient.
        auto* client = dynamic_cast<OpenClient*>(inClient);
        if (client == nullptr)
            return CXFileNavigationClient::kNoClient;
        OSStatus status = kStatusNoErr;
        // Both conditions matter: a file passed on to the application yields no document and
        // kStatusAlreadyReported, so it is not told here. A file that was already open yields its
        // document and no error, so it is told again.
        if (client->mManager.OpenAudioFileEditorDoc(FSRef{inURL}, 0, nullptr, &status, inShow != 0) != nullptr &&
            status == kStatusNoErr)
            client->mManager.TellUserOpened(inURL);
        return status;
    }

private:
    CAudioGeneratorManager& mManager;
};

// The flag and window vectors start with one element, for bus 0. The open client only stores the
// reference to this manager, so it may be made before construction is complete.
CAudioGeneratorManager::CAudioGeneratorManager()
    : mMasterMix(new CAudioManager), mMainOutput(std::make_unique<CAudioOutputManager>()), mBusFlags(1),
      mBusWindows(1), mOpenClient(std::make_unique<OpenClient>(*this))
{
    mMasterMix->Initialize(kMixBufferFrames, kDefaultNumOfEffectSlots, nullptr);
    std::uint32_t on = 1;
    mMasterMix->DoCommand(kAGCmdTurnOn, &on);
    mMainOutput->SetAudioManager(mMasterMix);
    // Without a router (tools and tests that play nothing) the master mix
    // reaches no output; with one whose driver is open already, the output
    // manager takes the driver's channels now, else when the driver opens.
    if (mMainOutput->SignToAudioDriverRouter() == kStatusNoErr)
        if (CAudioDriver* driver = CAudioDriverRouter::sGetAudioDriver())
            mMainOutput->DoCommand(kIOMgrCmdDriverChanged, driver);
    PollMix(mMasterMix, true);
    if (gManager == nullptr) {
        gManager = this;
        mPreviousManager = CAudioGeneratorManagerBase::SetAudioGeneratorManager(this);
    }
}

// The effects chain joins the poller only if it is a CTimePollReceiver; otherwise the mix goes
// alone. Since the chain is fetched from the mix, the mix must still be alive when polling is
// switched off.
void CAudioGeneratorManager::PollMix(CAudioManager* inMix, bool inPolled)
{
    auto* chain = dynamic_cast<CTimePollReceiver*>(inMix->GetAudioSendsManager());
    if (inPolled) {
        CTimePoller::AddReceiverToTimePoller(inMix);
        if (chain != nullptr)
            CTimePoller::AddReceiverToTimePoller(chain);
    } else {
        if (chain != nullptr)
            CTimePoller::RemoveReceiverToTimePoller(chain);
        CTimePoller::RemoveReceiverToTimePoller(inMix);
    }
}

CAudioGeneratorManager::~CAudioGeneratorManager()
{
    // Only the instance that installed itself puts the earlier manager back. Any other holds a
    // null mPreviousManager and would wipe out the installed one.
    if (gManager == this) {
        CAudioGeneratorManagerBase::SetAudioGeneratorManager(mPreviousManager);
        gManager = nullptr;
    }
    for (auto& window : mBusWindows)
        if (window)
            window->hide();
    mBusWindows.clear();
    // The main output was given the master mix as a plain pointer, so it goes before the mix is
    // released.
    mMainOutput.reset();
    RemoveAuxBusses();
    // Must come before Release: the poller would otherwise keep a pointer to a mix this manager
    // has let go.
    PollMix(mMasterMix, false);
    mMasterMix->Release(nullptr);
}

// Null before the first manager is made and again after that one is destroyed.
CAudioGeneratorManager* CAudioGeneratorManager::GetAudioGeneratorManager()
{
    return gManager;
}

OSStatus CAudioGeneratorManager::DoCommand(std::int32_t inCommand, void* inParam)
{
    return CManager::DoCommand(inCommand, inParam);
}

OSStatus CAudioGeneratorManager::DoCommandSelf(std::int32_t inCommand, void* inParam)
{
    switch (inCommand) {
    case kAGMgrCmdOpenAudioFileEditor: {
        if (inParam == nullptr)
            return static_cast<OSStatus>(kErrNilPointer);
        auto* request = static_cast<OpenAudioFileParams*>(inParam);
        if (request->file == nullptr)
            return static_cast<OSStatus>(kErrNilPointer);
        OSStatus status = kStatusNoErr;
        // The record's document is overwritten on failure too, so it never keeps a stale pointer:
        // it is null whenever no document was opened here.
        request->document =
            OpenAudioFileEditorDoc(*request->file, request->rawData, request->rawPrms, &status, request->show);
        return status;
    }
    case kAGMgrCmdCloseDocument:
        return CloseDocument(static_cast<const CloseDocumentParams*>(inParam));
    case kAGMgrCmdRevertDocument:
        return DoRevertAudioFileEditorDoc(static_cast<const CloseDocumentParams*>(inParam));
    case kAGMgrCmdLRToStereo: {
        CAGMgrNewFileMaker maker;
        return maker.DoLRToStereo();
    }
    case kAGMgrCmdNewFileFromClipboard: {
        CAGMgrNewFileMaker maker;
        return maker.DoNewAudioFileFromClip();
    }
    case kAGMgrCmdMidiSDSRxNewFile:
        return DoMidiSDSRxIntoNewFile(static_cast<FSRef*>(inParam));
    case kAGMgrCmdSetDocumentModified:
    case kAGMgrCmdSetDocumentSaved: {
        // Unlike command 501, a missing parameter counts as success here, and so does an ID that
        // matches no open document.
        if (inParam == nullptr)
            return kStatusNoErr;
        const std::int32_t id = *static_cast<const std::int32_t*>(inParam);
        for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
            if (document->GetUniqueID() == id)
                document->SetModified(inCommand == kAGMgrCmdSetDocumentModified, false);
        return kStatusNoErr;
    }
    case kAGMgrCmdBusToggleMute:
    case kAGMgrCmdBusToggleSolo:
    case kAGMgrCmdBusToggleMono:
    case kAGMgrCmdBusShowHideEffx:
    case kAGMgrCmdResetAllBusEffx:
    case kAGMgrCmdCloseAllBusEffxWnds:
        return BusCommand(inCommand, inParam);
    // Without this case the code would fall through to DocumentsCommand.
    case kAGCmdTurnOn:
        // A bus strip's on/off button: the manager's other views follow.
        return kStatusNoErr;
    case kAGMgrCmdOpenVSTInstrument:
    case kAGMgrCmdOpenLV2Instrument:
        return OpenInstrumentDocument(inCommand, static_cast<OpenInstrumentParams*>(inParam));
    case kAGMgrCmdOpenLiveInput:
    case kAGMgrCmdOpenInputRecorder:
    case kAGMgrCmdOpenMasterOutRecorder:
        return OpenGeneratorDocument(inCommand, static_cast<CAudioGeneratorDoc**>(inParam));
    default:
        return DocumentsCommand(inCommand, inParam);
    }
}

// Has three outcomes: the document already open, null after handing the file to the application,
// or a new document. The caller gets a plain pointer and ends the document through CloseDocument,
// not by deleting it.
CAudioFileEditorDoc* CAudioGeneratorManager::OpenAudioFileEditorDoc(const FSRef& inFile, std::uint8_t inRaw,
                                                                    CAudioFilePrms* inRawPrms, OSStatus* outStatus,
                                                                    bool inShow)
{
    if (outStatus != nullptr)
        *outStatus = kStatusNoErr;
    // A file already open comes to the front.
    if (auto* open = dynamic_cast<CAudioFileEditorDoc*>(CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(&inFile));
        open != nullptr && !open->IsClosed()) {
        if (inShow)
            open->Show();
        // The raw arguments have no effect on this path; the document keeps the format it was
        // opened with. One that is found but already closed is passed over, and a new document is
        // made instead.
        return open;
    }
    // A format the program does not read itself, a PlayList or a project
    // goes to the application, which converts or opens it and reports for
    // itself (a damaged PlayList is never opened as sample data).
    const auto isDocument = [&inFile] {
        const FileKind kind = SniffFileKind(inFile.path);
        return kind == FileKind::kPlayList || kind == FileKind::kProject;
    };
    // The tests run from left to right and stop early: a raw request skips them all, a natively
    // supported file ends at the second, and the file kind is sniffed only when the import test
    // also says no.
    if (inRaw == 0 && !CAudioFileFactory::IsAudioFileFormatSupported(&inFile) &&
        (CAudioFileFactory::IsAudioFileFormatSupportedByImport(&inFile) || isDocument())) {
        if (auto* application = dynamic_cast<CXWindowedApplication*>(CXApplication::GetApplication()))
            application->OpenDocument(inFile.path);
        if (outStatus != nullptr)
            *outStatus = kStatusAlreadyReported;
        return nullptr;
    }
    // Owned here until Initialize succeeds, so any exception, even one not caught below, destroys
    // the half-made document.
    auto document = std::make_unique<CAudioFileEditorDoc>();
    try {
        document->Initialize(&inFile, mMasterMix, kDefaultNumOfEffectSlots, inRaw, inRawPrms);
    } catch (const LException& e) {
        const auto status = static_cast<OSStatus>(e.GetErrorCode());
        // Read before the reset, since the flag lives in the document. If it is set no second
        // alert appears; otherwise the fallback text is used only when DoErrorByCode answers
        // false.
        const bool reported = document->WasOpenFailureReported();
        document.reset();
        if (!reported && !DoErrorByCode(status, 0))
            DoErrorByID(kAppErrorStringList, kAppErrorFallbackIndex, status);
        if (outStatus != nullptr)
            *outStatus = status;
        return nullptr;
    }
    if (inShow)
        document->Show();
    StartupTrace::Mark("open: editor shown with its overview");
    return document.release();
}

OSStatus CAudioGeneratorManager::AskOpenAudioFiles()
{
    CXAudioFileFactoryUtilities dialogs;
    // The dialog gets a plain pointer while the manager keeps ownership. It must be an OpenClient,
    // because Open casts it back to reach the manager.
    return dialogs.AskGetFileList(CXAudioFileFactoryUtilities::kKindStandard, 1, &OpenClient::Open,
                                  &CXFileNavigationClient::NavNavSupportFileByOSTypeCallback,
                                  &CXFileNavigationClient::NavNavSupportFileByDotExtCallback, nullptr,
                                  mOpenClient.get());
}

void CAudioGeneratorManager::TellUserOpened(const std::string& inPath) const
{
    // Calling an empty std::function would throw, so without a hook nothing happens.
    if (mUserOpenHook)
        mUserOpenHook(inPath);
}

OSStatus CAudioGeneratorManager::CloseDocument(const CloseDocumentParams* inParams)
{
    if (inParams == nullptr || inParams->document == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    CAudioGeneratorDoc* document = inParams->document;
    // A repeated close request succeeds without asking the user again.
    if (document->IsClosed())
        return kStatusNoErr;
    // A nonzero flag2 is passed as true, zero as false. A refusal returns before DoClose, leaving
    // the document open.
    if (!document->AskPermissionToClose(inParams->flag2 != 0))
        return kStatusUserCanceled;
    // The request may come from the document's own window or command: the
    // document goes once the event loop is back.
    return document->DoClose();
}
