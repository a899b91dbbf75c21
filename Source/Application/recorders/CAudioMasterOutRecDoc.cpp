/*
 * Runs the master output recorder apart from its window: Build makes and starts the recorder
 * alone, and MakeWindow adds the window when Show, a project write or a project read asks for it.
 * GetDocWindow can therefore be null while recording goes on, and the methods here check for that.
 * The project record is written and read in one order, which both sides must keep: header, slot
 * count, the recorder's data, visible flag.
 */
#include "CAudioMasterOutRecDoc.h"

#include "AppResources.h"
#include "CAudioGeneratorManager.h"
#include "CAudioMasterOutRec.h"
#include "CAppError.h"
#include "CGeneratorDocRecord.h"
#include "CTimePoller.h"
#include "CUndoRedoManager.h"
#include "CWindowBounds.h"
#include "CXApplication.h"
#include "CXAudioMasterOutRecDocWnd.h"
#include "CXStream.h"
#include "GeneratorDocFiles.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

constexpr std::int32_t kGeneratorCmdRefreshViews = 114;

} // namespace

CAudioMasterOutRecDoc::CAudioMasterOutRecDoc()
{
    mIDCode = kDocTypeMasterOutRecorder;
}

CAudioMasterOutRecDoc::~CAudioMasterOutRecDoc() = default;

CXString CAudioMasterOutRecDoc::GetTypeDescriptor()
{
    return CXString(AppResources::CopyLocalizedString("Localizable", "Output Recorder"));
}

OSStatus CAudioMasterOutRecDoc::Initialize(std::uint32_t inSlots)
{
    CAudioGeneratorManager* manager = CAudioGeneratorManager::GetAudioGeneratorManager();
    if (manager == nullptr || manager->GetAudioManager() == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    return Initialize(manager->GetAudioManager(), inSlots);
}

void CAudioMasterOutRecDoc::Build(std::uint32_t inSlots)
{
    auto* recorder = new CAudioMasterOutRec();
    // Stored before Initialize is called, so that BuildOrFail can drop the recorder when the next
    // line throws.
    SetRecorder(recorder);
    LException::ThrowIfError(recorder->Initialize(inSlots, kBufferFrames, 1));
    InitUndoRedoManager();
    if (CUndoRedoManager* undo = GetUndoRedoManager(); undo != nullptr)
        undo->AddUndoRedoClient(recorder);
    CTimePoller::AddReceiverToTimePoller(recorder);
    CTimePoller::AddReceiverToTimePoller(this);
    // The recorder is switched on last, with no window involved. A caller that wants one on screen
    // calls Show afterwards.
    std::uint32_t on = 1;
    recorder->DoCommand(kAGCmdTurnOn, &on);
}

CXWindow* CAudioMasterOutRecDoc::MakeWindow()
{
    // A later call gets the first window back, as it stands, shown or hidden. Without a recorder
    // there is nothing for a window to work on, and the answer is null.
    if (CXWindow* window = GetDocWindow(); window != nullptr || GetRecorder() == nullptr)
        return window;
    // OK asks for the next file and puts the window away; the close box
    // asks for the next file and only hides the window.
    CXAudioMasterOutRecDocWnd* window = nullptr;
    OSStatus status = kStatusNoErr;
    try {
        window = new CXAudioMasterOutRecDocWnd(kWindowName, CXAudioMasterOutRecDocWnd::kInterfaceFile, this);
        SetDocWindow(window);
        NameDocWindow(kTitle);
        // The cast relies on Build, which hands SetRecorder a CAudioMasterOutRec. Another kind of
        // recorder in the base would make it invalid.
        status = window->Initialize(static_cast<CAudioMasterOutRec*>(GetRecorder()));
    } catch (const LException& e) {
        // A thrown error and a returned status end in the same clean-up below.
        status = static_cast<OSStatus>(e.GetErrorCode());
    }
    if (status != kStatusNoErr) {
        // The document lets go of the window before it is deleted, so GetDocWindow does not return
        // a dead pointer and a later call can try again. If the constructor threw, window is still
        // null and the delete does nothing.
        SetDocWindow(nullptr);
        delete window;
        CAppError::DoErrorDebug("The master output recorder's window cannot be made", status);
        return nullptr;
    }
    Hide();
    return window;
}

// Gives the fixed title while there is no window, so asking for the name does not make one.
CXString CAudioMasterOutRecDoc::GetDescriptor()
{
    return GetDocWindow() != nullptr ? CAudioRecorderDoc::GetDescriptor() : CXString(std::string(kTitle));
}

void CAudioMasterOutRecDoc::Show()
{
    // When the window cannot be made, MakeWindow has reported it and nothing is shown; the
    // recorder is not touched.
    if (MakeWindow() != nullptr)
        CAudioRecorderDoc::Show();
}

OSStatus CAudioMasterOutRecDoc::Initialize(CAudioManager*, std::uint32_t inSlots)
{
    return BuildOrFail([this, inSlots] { Build(inSlots); });
}

bool CAudioMasterOutRecDoc::ObeyCommand(std::int32_t inCommand, void* ioParam)
{
    switch (inCommand) {
    case kCmdMasterOutRecWindow:
        CXApplication::ProcessCommandByApp(kAppCmdShowMasterOutRecorder, nullptr);
        return true;
    case kCmdMasterOutRecNextFile:
        if (GetRecorder() != nullptr)
            GetRecorder()->DoCommand(kRecorderCmdNewFile, nullptr);
        return true;
    case static_cast<std::int32_t>(TypeCode("clos")):
        // The document stays for the whole run: File > Close does what the
        // window's close box does (the next file, then the window away).
        if (CXWindow* window = GetDocWindow(); window != nullptr)
            window->Close();
        return true;
    default:
        return CAudioRecorderDoc::ObeyCommand(inCommand, ioParam);
    }
}

OSStatus CAudioMasterOutRecDoc::ListenToMessageFromController(std::int32_t inMessage, void* ioParam)
{
    if (inMessage == kMsgRecorderDone) {
        // The base would release the file here. This recorder goes on instead: the running take is
        // stopped first, then a new file is asked for, and the document stays open.
        if (GetRecorder() != nullptr) {
            GetRecorder()->DoCommand(kTransportCmdStop, nullptr);
            GetRecorder()->DoCommand(kRecorderCmdNewFile, nullptr);
        }
        if (CXWindow* window = GetDocWindow(); window != nullptr)
            window->activateWindow();
        ObeyCommand(kCmdMasterOutRecWindow, nullptr);
        return kStatusNoErr;
    }
    return CAudioRecorderDoc::ListenToMessageFromController(inMessage, ioParam);
}

OSStatus CAudioMasterOutRecDoc::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    if (GetRecorder() == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    try {
        const std::int64_t start = inStream->GetMarker();
        // MakeWindow comes first because the header is written from the window. One made just for
        // this call is hidden, so the visible flag further down is stored as 0.
        CGeneratorDocRecord::WriteHeader(*inStream, kDocTypeMasterOutRecorder, MakeWindow());
        *inStream << static_cast<std::uint32_t>(GetRecorder()->GetNumOfInsertEffects());
        // The slot count goes out ahead of this data because reading must build the recorder with
        // that many slots before it can take the data in.
        LException::ThrowIfError(GetRecorder()->WriteProjectData(inStream, nullptr));
        const CXWindow* window = GetDocWindow();
        *inStream << static_cast<std::int32_t>(window != nullptr && window->isVisible() ? 1 : 0);
        // The length runs from the marker on entry, header included: a marker of 100 then and 340
        // now gives 240. After a failure outLength is left unset.
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}

OSStatus CAudioMasterOutRecDoc::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    try {
        const std::int64_t start = inStream->GetMarker();
        const CGeneratorDocRecord::Header header =
            CGeneratorDocRecord::ReadHeader(*inStream, kDocTypeMasterOutRecorder);
        std::uint32_t slotCount = 0;
        *inStream >> slotCount;
        // A failed build throws here, so GetRecorder is not null in the lines below.
        LException::ThrowIfError(Initialize(slotCount));
        LException::ThrowIfError(GetRecorder()->ReadProjectData(inStream, nullptr));
        GetRecorder()->DoCommand(kGeneratorCmdRefreshViews, nullptr);
        std::int32_t visible = 0;
        *inStream >> visible;
        // The visible flag has been read by now, so the whole record is consumed even when no
        // window can be made. That case is not an error: the recorder is loaded and the length is
        // still right.
        if (CXWindow* window = MakeWindow(); window != nullptr) {
            CWindowBounds::RestoreBounds(window, header.bounds);
            if (visible != 0) {
                Show();
                // Its frame is known once it is shown: the stored frame again.
                CWindowBounds::RestoreBounds(window, header.bounds);
            } else {
                // MakeWindow hides only a window it has just made; this also puts away one that
                // was already on screen.
                Hide();
            }
        }
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}
