/*
 * Builds, stores and tears down the document of one live audio input. Both Initialize forms lead
 * to Build, which wires the input to the window, the undo manager and the time poller; reading a
 * project reaches the same path through a callback. DropInput undoes the wiring, after a failed
 * build or from the destructor. The shared state is mInput, null until Build makes it and again
 * after DropInput.
 */
#include "CAudioInputDoc.h"

#include "AppResources.h"
#include "CAudioGeneratorManager.h"
#include "CAudioInput.h"
#include "CGeneratorDocRecord.h"
#include "CTimePoller.h"
#include "CUndoRedoManager.h"
#include "CXAudioInputWnd.h"
#include "GeneratorDocFiles.h"
#include "LException.h"
#include "StatusCodes.h"

CAudioInputDoc::CAudioInputDoc()
{
    mIDCode = kDocTypeLiveInput;
    mProjectVersion = CGeneratorDocRecord::kVersion;
}

CAudioInputDoc::~CAudioInputDoc()
{
    try {
        if (mInput != nullptr) {
            std::uint32_t off = 0;
            mInput->DoCommand(kAGCmdTurnOn, &off);
        }
        StopReceiving();
        // DropInput takes only the input off the poller, so the document's own registration ends
        // here, also after a failed Build.
        CTimePoller::RemoveReceiverToTimePoller(this);
        DropInput();
    } catch (...) {
    }
}

// Unhooks the input from the poller, the undo manager and the mix while it still exists, then
// deletes it. A second call finds null and does nothing, as when the destructor follows a failed
// Initialize.
void CAudioInputDoc::DropInput()
{
    if (mInput == nullptr)
        return;
    CTimePoller::RemoveReceiverToTimePoller(mInput.get());
    if (CUndoRedoManager* undo = GetUndoRedoManager(); undo != nullptr)
        undo->RemoveAllUndoRedoClients();
    mInput->SetAudioManager(nullptr, 0);
    mInput.reset();
}

CXString CAudioInputDoc::GetTypeDescriptor()
{
    return CXString(AppResources::CopyLocalizedString("Localizable", "Audio Input"));
}

CAudioGenerator* CAudioInputDoc::GetAudioGeneratorRef()
{
    return mInput.get();
}

OSStatus CAudioInputDoc::Initialize(std::uint32_t inSlots)
{
    CAudioGeneratorManager* manager = CAudioGeneratorManager::GetAudioGeneratorManager();
    if (manager == nullptr || manager->GetAudioManager() == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    return Initialize(manager->GetAudioManager(), inSlots);
}

void CAudioInputDoc::Build(CAudioManager* inMix, std::uint32_t inSlots)
{
    InitUndoRedoManager();
    auto* window = new CXAudioInputWnd(kWindowName, CXAudioGeneratorDocWnd::kInterfaceFile, this);
    SetDocWindow(window);
    NameDocWindow(DocWindowName(3, "Audio Input"));
    mInput = std::make_unique<CAudioInput>();
    // mInput is already set here, so when this or a later step throws, DropInput finds the
    // half-built input.
    LException::ThrowIfError(mInput->Initialize(inMix, inSlots, kBufferFrames, 0));
    LException::ThrowIfError(window->Initialize(mInput.get()));
    if (CUndoRedoManager* undo = GetUndoRedoManager(); undo != nullptr)
        undo->AddUndoRedoClient(mInput.get());
    if (mInput->GetAudioSendsManager() != nullptr)
        LException::ThrowIfNil(MakeEffectsButton());
    CTimePoller::AddReceiverToTimePoller(mInput.get());
    CTimePoller::AddReceiverToTimePoller(this);
    AddToProjectManager();
    Show();
    // Switched on last, so no step above can fail with the input already on. The command takes a
    // pointer to the flag: 1 here, 0 in the destructor.
    std::uint32_t on = 1;
    mInput->DoCommand(kAGCmdTurnOn, &on);
}

OSStatus CAudioInputDoc::Initialize(CAudioManager* inMix, std::uint32_t inSlots)
{
    try {
        Build(inMix, inSlots);
        return kStatusNoErr;
    } catch (const LException& e) {
        const auto code = static_cast<OSStatus>(e.GetErrorCode());
        DropInput();
        AlertGeneratorDocFailure(code);
        return code;
    }
}

bool CAudioInputDoc::AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark,
                                         std::string& outText)
{
    // The base answers first and its result stands, except for file commands, which are disabled
    // whatever it said.
    const bool answered = CAudioGeneratorDoc::AskForCommandStatus(inCommand, outEnabled, outMark, outText);
    if (IsDocumentFileCommand(inCommand)) {
        outEnabled = false;
        return true;
    }
    return answered;
}

OSStatus CAudioInputDoc::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    return CGeneratorDocRecord::Write(*this, inStream, kDocTypeLiveInput, outLength);
}

OSStatus CAudioInputDoc::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    return CGeneratorDocRecord::Read(
        *this, inStream, kDocTypeLiveInput, [this](std::uint32_t inSlots) { return Initialize(inSlots); }, outLength);
}
