/*
 * Builds a playable instrument around one effect slot and moves it in and out of project streams.
 * Build makes the slot, window, plug-in and MIDI input in that order; an LException on the way
 * ends in DropAll, which the destructor uses too. Later effect changes come back through the
 * window's callback to FollowSlotPort, which keeps mPort and the port view in step with the slot.
 * Writing and reading visit the same fields in the same order, so a field added to one must be
 * added to the other at the same place.
 */
#include "CPlugInInstrumentDoc.h"

#include "CAudioEffectControl.h"
#include "CAudioGeneratorManager.h"
#include "CGeneratorDocRecord.h"
#include "CMIDIClient.h"
#include "CMIDIInOutPortMngr.h"
#include "CMIDIInPort.h"
#include "CMIDIPort.h"
#include "CMIDI_IRQController.h"
#include "CSlotPlugInManager.h"
#include "CTimePoller.h"
#include "CWindowBounds.h"
#include "CXInstrumentWnd.h"
#include "CXMIDIPortGUI.h"
#include "CXView.h"
#include "CXStream.h"
#include "GeneratorDocFiles.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

constexpr std::int32_t kPortMenuID = 4000;
constexpr std::int32_t kChannelFieldID = 4001;
constexpr std::int32_t kSlotCmdRefreshViews = 114;

} // namespace

CPlugInInstrumentDoc::CPlugInInstrumentDoc()
{
    mIDCode = kDocTypePlugInInstrument;
    mProjectVersion = kVersion;
}

CPlugInInstrumentDoc::~CPlugInInstrumentDoc()
{
    // An exception must not leave a destructor, so whatever the teardown throws ends here. The
    // effect is disposed while the slot and the window both still exist, so the window's watcher
    // can hear of it and let the gain view go.
    try {
        StopReceiving();
        if (mSlot != nullptr)
            mSlot->DoCommand(kSlotCmdDisposeEffect, nullptr);
        HideDocumentWindow();
        CTimePoller::RemoveReceiverToTimePoller(this);
        DropAll();
    } catch (...) {
    }
}

// Lets go in order of dependence: port view, MIDI feed, port reference, then the slot. Each step
// tests for null, so this works on a document that Build left half made and may run again from the
// destructor.
void CPlugInInstrumentDoc::DropAll()
{
    if (mPortGUI != nullptr)
        mPortGUI->SetManager(nullptr);
    if (mIRQ != nullptr) {
        // Returns once the MIDI thread can no longer reach the slot.
        if (mSlot != nullptr)
            mIRQ->RemoveIRQReceiver(mSlot.get());
        mIRQ.reset();
    }
    if (mPort != nullptr) {
        // mPort is cleared before the release, so nothing that runs during Release can reach the
        // port through the document.
        CMIDIInPort* port = mPort;
        mPort = nullptr;
        port->Release(nullptr);
    }
    if (mSlot != nullptr) {
        // Build gave the poller a plain pointer to the slot and joined the slot to the mix; both
        // ties must end before the slot is destroyed.
        CTimePoller::RemoveReceiverToTimePoller(mSlot.get());
        mSlot->SetAudioManager(nullptr, 0);
        mSlot.reset();
    }
}

// Null before Build has made the slot and after DropAll.
CAudioGenerator* CPlugInInstrumentDoc::GetAudioGeneratorRef()
{
    return mSlot.get();
}

CXInstrumentWnd* CPlugInInstrumentDoc::GetInstrumentWindow() const
{
    // Null when there is no window or when it is of another class.
    return dynamic_cast<CXInstrumentWnd*>(GetDocWindow());
}

OSStatus CPlugInInstrumentDoc::Initialize(std::int32_t inKind, std::int32_t inIndex, std::uint32_t inSlots)
{
    CAudioGeneratorManager* manager = CAudioGeneratorManager::GetAudioGeneratorManager();
    if (manager == nullptr || manager->GetAudioManager() == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    return Initialize(inKind, inIndex, manager->GetAudioManager(), inSlots);
}

OSStatus CPlugInInstrumentDoc::Initialize(std::int32_t inKind, std::int32_t inIndex, CAudioManager* inMix,
                                          std::uint32_t inSlots)
{
    try {
        Build(inKind, inIndex, inMix, inSlots);
        return kStatusNoErr;
    } catch (const LException& e) {
        const auto code = static_cast<OSStatus>(e.GetErrorCode());
        // The pieces are dropped before the alert is raised, so a half-built instrument is neither
        // polled nor fed while the user is told.
        DropAll();
        AlertGeneratorDocFailure(code);
        return code;
    }
}

// The order matters: the window needs an initialized slot, the gain view needs the plug-in, and
// the choice of MIDI port depends on what the plug-in brought. The slot joins the mix only after
// all of these. A step that fails throws and leaves the cleanup to Initialize.
void CPlugInInstrumentDoc::Build(std::int32_t inKind, std::int32_t inIndex, CAudioManager* inMix,
                                 std::uint32_t inSlots)
{
    mSlot = std::make_unique<CAudioEffectControl>();
    LException::ThrowIfError(mSlot->Initialize(inSlots, kBufferFrames));
    auto* window = new CXInstrumentWnd(kWindowName, CXInstrumentWnd::kInterfaceFile, this);
    // The document takes the window before the window's own Initialize can fail, so a throw there
    // does not lose it.
    SetDocWindow(window);
    LException::ThrowIfError(window->Initialize(mSlot.get()));

    CAudioEffectControl::NewEffectMsg message{inKind, inIndex};
    LException::ThrowIfError(mSlot->DoCommand(kSlotCmdNewEffect, &message));
    // Set only once the slot has accepted the plug-in; until then the index is -1 and
    // InstrumentName answers an empty name.
    mIndex = inIndex;
    LException::ThrowIfError(window->SetEffGainControlGUI(mSlot.get()));

    MakeMIDIViews();
    MakeMIDIPort();
    if (mPort != nullptr && mPortGUI != nullptr)
        mPortGUI->SetManager(mPort);
    // Set after MakeMIDIPort on purpose. Were it set before the plug-in is made, FollowSlotPort
    // could take a reference to the slot's port and MakeMIDIPort a second one, while DropAll
    // releases only one.
    window->SetEffectChangedAction([this] { FollowSlotPort(); });

    // A slot without a sends manager gets no effects button; with one, a missing button counts as
    // a failure.
    if (mSlot->GetAudioSendsManager() != nullptr)
        LException::ThrowIfNil(MakeEffectsButton());
    CTimePoller::AddReceiverToTimePoller(mSlot.get());
    CTimePoller::AddReceiverToTimePoller(this);
    mSlot->SetAudioManager(inMix, 0);
    AddToProjectManager();
    std::uint32_t on = 1;
    mSlot->DoCommand(kAGCmdTurnOn, &on);
    // The call is virtual: a subclass can put the plug-in's name here, which works because mIndex
    // is set by now.
    NameDocWindow(kDefaultName);
    Show();
}

void CPlugInInstrumentDoc::MakeMIDIViews()
{
    QWidget* root = GetDocWindow()->GetRootControl();
    // A window without the port menu is allowed: mPortGUI stays null and its users test for that.
    if (root == nullptr || CXView::FindHIViewByID(root, ControlID{CXMIDIPortGUI::kKind, kPortMenuID}) == nullptr)
        return;
    auto view = std::make_unique<CXMIDIPortGUI>();
    // The channel field and its arrows are made where the window has them.
    LException::ThrowIfError(view->FinishCreate(root, kPortMenuID, 0, kChannelFieldID));
    mPortGUI = std::move(view);
}

void CPlugInInstrumentDoc::MakeMIDIPort()
{
    if (CMIDIInPort* port = mSlot->GetMIDIInPort(); port != nullptr) {
        // This reference is the document's own; FollowSlotPort or DropAll gives it back.
        port->AddRef(nullptr);
        mPort = port;
        return;
    }
    CMIDIClient* client = CMIDIClient::GetCurrentMIDIClient();
    if (client == nullptr)
        return;
    CMIDIInPort* port = LException::ThrowIfNil(CMIDIInOutPortMngr::CreateMIDIInPort());
    if (const OSStatus status = port->Initialize(client, 0, 0, CMIDIInOutPortMngr::GetMIDIDefaultInPortID());
        status != kStatusNoErr) {
        // The port is not in mPort yet, so DropAll would not find it; its reference has to be
        // given back here before the throw.
        port->Release(nullptr);
        LException::Throw(status);
    }
    mPort = port;
    // The controller exists only for a port the document made itself, and FollowSlotPort takes its
    // presence as the sign of that.
    mIRQ = std::make_unique<CMIDI_IRQController>(port);
    mIRQ->AddIRQReceiver(mSlot.get());
}

void CPlugInInstrumentDoc::FollowSlotPort()
{
    if (mSlot == nullptr || mIRQ != nullptr)
        return; // a port of the document's own keeps feeding the slot
    CMIDIInPort* current = mSlot->GetMIDIInPort();
    // Both null counts as equal too, and no reference changes hands.
    if (current == mPort)
        return;
    if (current != nullptr) {
        current->AddRef(nullptr);
        if (mPort != nullptr) {
            // The user's device and channel stay with the new plug-in.
            std::int32_t device = mPort->MIDIPortGetSelectedDevice();
            std::int32_t channel = mPort->GetMidiInputChannel();
            current->DoCommand(kMIDIPortCmdSelectDevice, &device);
            current->DoCommand(kMIDIPortCmdSetInputChannel, &channel);
        }
    }
    // The old port is released last, when neither mPort nor the port view refers to it. If the new
    // plug-in has no port, the view is left unbound.
    CMIDIInPort* old = mPort;
    mPort = current;
    if (mPortGUI != nullptr)
        mPortGUI->SetManager(mPort);
    if (old != nullptr)
        old->Release(nullptr);
}

bool CPlugInInstrumentDoc::AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark,
                                               std::string& outText)
{
    const bool answered = CAudioGeneratorDoc::AskForCommandStatus(inCommand, outEnabled, outMark, outText);
    // The base class is asked first, so its mark and text stand; document file commands are then
    // claimed as answered but disabled, whatever it said.
    if (IsDocumentFileCommand(inCommand)) {
        outEnabled = false;
        return true;
    }
    return answered;
}

void CPlugInInstrumentDoc::Hide()
{
    if (mSlot != nullptr)
        mSlot->DoCommand(kSlotCmdCloseEditWnd, nullptr);
    CAudioGeneratorDoc::Hide();
}

std::string CPlugInInstrumentDoc::InstrumentName(bool inVST) const
{
    if (mSlot == nullptr || mIndex < 0)
        return {};
    Str255 name = {0};
    const auto index = static_cast<std::uint32_t>(mIndex);
    const OSStatus status = inVST ? mSlot->GetVSTSynthName(index, name) : mSlot->GetAUSynthName(index, name);
    if (status != kStatusNoErr)
        return {};
    // The first byte holds the length and the characters follow it: 5, P, i, a, n, o gives
    // "Piano".
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// ---- Project record ----------------------------------------------------------------------------

OSStatus CPlugInInstrumentDoc::WriteInstrumentRecord(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    if (mSlot == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    try {
        const std::int64_t start = inStream->GetMarker();
        CGeneratorDocRecord::WriteHeader(*inStream, static_cast<std::int32_t>(GetType()), GetDocWindow(),
                                         RecordVersion());
        *inStream << static_cast<std::int32_t>(mSlot->GetAudioEffectType());
        WriteIdentity(*inStream);
        LException::ThrowIfError(mSlot->WriteProjectData(inStream, nullptr));
        CGeneratorDocRecord::WriteMixer(*inStream, *this);
        *inStream << static_cast<std::int32_t>(mPort != nullptr ? 1 : 0);
        // Port data follows only a flag of 1, which is how the reader knows whether to expect any.
        if (mPort != nullptr)
            LException::ThrowIfError(mPort->WriteProjectData(inStream, nullptr));
        CGeneratorDocRecord::WriteVisibility(*inStream, GetDocWindow());
        WriteTrailer(*inStream);
        // Measured by the stream's marker, so the trailer counts too: a start at 100 and an end at
        // 350 give 250. On failure outLength is left as it was.
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}

OSStatus CPlugInInstrumentDoc::ReadInstrumentRecord(CXStream* inStream, std::int32_t inOtherType,
                                                    std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    try {
        const std::int64_t start = inStream->GetMarker();
        const CGeneratorDocRecord::Header header =
            CGeneratorDocRecord::ReadHeader(*inStream, static_cast<std::int32_t>(GetType()), inOtherType);
        // Read to step past the field; the value is not used, as InitializeFromRecord settles the
        // kind.
        std::int32_t kind = 0; // the slot's record names the kind again
        *inStream >> kind;
        std::int32_t index = -1;
        std::uint32_t slotCount = 0;
        ReadIdentity(*inStream, index, slotCount);
        LException::ThrowIfError(InitializeFromRecord(index, slotCount));
        // Bounds and slot data can be applied only now, because the window and the slot did not
        // exist until the document was built from the identity.
        CWindowBounds::RestoreBounds(GetDocWindow(), header.bounds);
        LException::ThrowIfNil(mSlot.get());
        LException::ThrowIfError(mSlot->ReadProjectData(inStream, nullptr));
        // Reading may have given the slot a new port of its own.
        FollowSlotPort();
        // The gain view is bound to an effect, not to the slot, so it is bound again in case
        // reading has replaced the effect.
        LException::ThrowIfError(GetInstrumentWindow()->SetEffGainControlGUI(mSlot.get()));
        mSlot->DoCommand(kSlotCmdRefreshViews, nullptr);
        CGeneratorDocRecord::ReadMixer(*inStream, *this);
        std::int32_t hasPort = 0;
        *inStream >> hasPort;
        if (hasPort != 0) {
            // The record stores no length for the port data, so without a port to read it the
            // fields behind it could not be found.
            if (mPort == nullptr)
                LException::Throw(kStatusNoMIDIPort);
            LException::ThrowIfError(mPort->ReadProjectData(inStream, nullptr));
            if (mPortGUI != nullptr)
                mPortGUI->SetManager(mPort);
        }
        CGeneratorDocRecord::ReadVisibility(*inStream, *this, header.version);
        // The version is the one found in the record, not RecordVersion(), so a subclass can tell
        // an older record that ends without a trailer.
        ReadTrailer(*inStream, header.version);
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}
