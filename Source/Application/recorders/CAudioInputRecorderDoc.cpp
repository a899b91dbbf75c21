/*
 * Sets up the document that records the live input, on top of CAudioRecorderDoc, which holds the
 * recorder and the shared clean-up. Both Initialize forms and ReadProjectData lead to Build, run
 * inside BuildOrFail so that a thrown LException becomes a status once the recorder is dropped.
 * When the recorder-done message arrives, the base finishes the take and only then is the document
 * closed.
 */
#include "CAudioInputRecorderDoc.h"

#include "AppResources.h"
#include "CAudioGeneratorManager.h"
#include "CAudioInput.h"
#include "CAudioInputRecorder.h"
#include "CGeneratorDocRecord.h"
#include "CTimePoller.h"
#include "CUndoRedoManager.h"
#include "CXAudioInputRecDocWnd.h"
#include "GeneratorDocFiles.h"
#include "LException.h"
#include "StatusCodes.h"

CAudioInputRecorderDoc::CAudioInputRecorderDoc()
{
    mIDCode = kDocTypeInputRecorder;
}

CAudioInputRecorderDoc::~CAudioInputRecorderDoc() = default;

CXString CAudioInputRecorderDoc::GetTypeDescriptor()
{
    return CXString(AppResources::CopyLocalizedString("Localizable", "Input Recorder"));
}

// Null before Build, after the recorder was dropped, or when the base holds another kind of
// recorder.
CAudioInputRecorder* CAudioInputRecorderDoc::GetInputRecorder() const
{
    return dynamic_cast<CAudioInputRecorder*>(GetRecorder());
}

OSStatus CAudioInputRecorderDoc::Initialize(std::uint32_t inSlots)
{
    CAudioGeneratorManager* manager = CAudioGeneratorManager::GetAudioGeneratorManager();
    if (manager == nullptr || manager->GetAudioManager() == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    return Initialize(manager->GetAudioManager(), inSlots);
}

void CAudioInputRecorderDoc::Build(CAudioManager* inMix, std::uint32_t inSlots)
{
    InitUndoRedoManager();
    // OK and the close box end the take, let go of the file and close the
    // document.
    auto* window = new CXAudioInputRecDocWnd(kWindowName, CXAudioInputRecDocWnd::kInterfaceFile, this);
    SetDocWindow(window);
    NameDocWindow(DocWindowName(4, "Input Recorder"));
    auto* recorder = new CAudioInputRecorder();
    // The base holds the recorder before its Initialize can fail, so DropRecorder can release it
    // when a later step throws.
    SetRecorder(recorder);
    LException::ThrowIfError(recorder->Initialize(inMix, inSlots, kBufferFrames, 0));
    LException::ThrowIfError(window->Initialize(recorder));
    if (CUndoRedoManager* undo = GetUndoRedoManager(); undo != nullptr)
        undo->AddUndoRedoClient(recorder);
    // Asked for once the recorder is initialized; a missing input fails the build before the
    // recorder or the document joins the poller.
    CAudioInput* input = LException::ThrowIfNil(recorder->GetAudioInput());
    if (recorder->GetAudioSendsManager() != nullptr)
        MakeEffectsButton();
    CTimePoller::AddReceiverToTimePoller(recorder);
    CTimePoller::AddReceiverToTimePoller(this);
    AddToProjectManager();
    Show();
    std::uint32_t on = 1;
    // The recorder's input goes on before the recorder itself, and both come last, so no step that
    // throws above leaves either of them on.
    input->DoCommand(kAGCmdTurnOn, &on);
    recorder->DoCommand(kAGCmdTurnOn, &on);
}

OSStatus CAudioInputRecorderDoc::Initialize(CAudioManager* inMix, std::uint32_t inSlots)
{
    return BuildOrFail([this, inMix, inSlots] { Build(inMix, inSlots); });
}

OSStatus CAudioInputRecorderDoc::ListenToMessageFromController(std::int32_t inMessage, void* ioParam)
{
    if (inMessage == kMsgRecorderDone) {
        // The base stops the take, ends the recording and releases the file before the close is
        // asked for.
        CAudioRecorderDoc::ListenToMessageFromController(inMessage, ioParam);
        // The document goes once the window's handler has returned.
        CloseGeneratorDoc(0);
        return kStatusNoErr;
    }
    return CAudioRecorderDoc::ListenToMessageFromController(inMessage, ioParam);
}

OSStatus CAudioInputRecorderDoc::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    return CGeneratorDocRecord::Write(*this, inStream, kDocTypeInputRecorder, outLength);
}

OSStatus CAudioInputRecorderDoc::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    // The callback builds the recorder in the manager's mix with the slot count the reader passes
    // in.
    return CGeneratorDocRecord::Read(
        *this, inStream, kDocTypeInputRecorder, [this](std::uint32_t inSlots) { return Initialize(inSlots); }, outLength);
}
