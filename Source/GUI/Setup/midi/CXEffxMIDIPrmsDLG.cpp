/*
 * Puts up a sheet tied to one MIDI input port. ExecuteDialog checks its pointers, makes the sheet
 * and passes Initialize to SheetOpening::Open as a callback; Initialize has FinishCreate build the
 * selector and then binds it to the port. The sheet owns the selector, while its channel field
 * pointer is only borrowed from it.
 */
#include "CXEffxMIDIPrmsDLG.h"

#include "CAppError.h"
#include "CMIDIInPort.h"
#include "CXMIDIPortGUI.h"
#include "CXMidiChannelEditCntrl.h"
#include "SheetOpening.h"
#include "StatusCodes.h"

CXEffxMIDIPrmsDLG::CXEffxMIDIPrmsDLG(QWidget* inParentWindow, CCommandHandler* inOwner)
    : CXSheetDLG("CXEffxMIDIPrmsDLG", "Effx", inParentWindow, inOwner)
{
}

// The selector lets go of the port and of the channel field before the
// sheet's controls go.
CXEffxMIDIPrmsDLG::~CXEffxMIDIPrmsDLG() { mPortSelector.reset(); }

OSStatus CXEffxMIDIPrmsDLG::ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner, CMIDIInPort* inPort,
                                          CXEffxMIDIPrmsDLG** outSheet)
{
    constexpr const char* kFailure = "CXEffxMIDIPrmsDLG::ExecuteDialog failed";
    if (inParentWindow == nullptr || inOwner == nullptr || inPort == nullptr) {
        DoErrorDebug(kFailure, kErrNilPointer);
        return kErrNilPointer;
    }
    return SheetOpening::Open(
        new CXEffxMIDIPrmsDLG(inParentWindow, inOwner), kFailure,
        [inPort](CXEffxMIDIPrmsDLG& ioSheet) { return ioSheet.Initialize(inPort); }, outSheet);
}

OSStatus CXEffxMIDIPrmsDLG::Initialize(CMIDIInPort* inPort)
{
    // The controls must exist before SetManager, because the selector's SetManagerSelf fills the
    // menu and the channel field from the port.
    OSStatus status = inPort != nullptr ? FinishCreate() : kErrNilPointer;
    if (status == kStatusNoErr && mPortSelector != nullptr)
        status = mPortSelector->SetManager(inPort);
    if (status != kStatusNoErr)
        DoErrorDebug("CXEffxMIDIPrmsDLG::Initialize failed", status);
    return status;
}

OSStatus CXEffxMIDIPrmsDLG::FinishCreate()
{
    // A sheet that is not loaded but reports no error still fails here, with kErrNilPointer.
    if (!IsLoaded())
        return GetLoadStatus() != kStatusNoErr ? GetLoadStatus() : kErrNilPointer;
    if (const OSStatus status = CXSheetDLG::FinishCreate(); status != kStatusNoErr)
        return status;
    // The selector stays local until every check has passed, so a failure destroys it and leaves
    // both members as they were. The 0 asks for no name text.
    auto selector = std::make_unique<CXMIDIPortGUI>();
    // The selector makes the channel field with its arrows and takes it.
    OSStatus status = selector->FinishCreate(GetRootControl(), kPortMenuID, 0, kChannelFieldID);
    // The selector's FinishCreate succeeds without a channel field, but this sheet requires one.
    if (status == kStatusNoErr && selector->GetChannelField() == nullptr)
        status = kErrNilPointer;
    if (status != kStatusNoErr)
        return status;
    // Read the field before the move, which leaves the local pointer null.
    mChannelField = selector->GetChannelField();
    mPortSelector = std::move(selector);
    return kStatusNoErr;
}

OSStatus CXEffxMIDIPrmsDLG::DoClose()
{
    // The sheet is already hidden if the close then fails; the error is logged and returned.
    Hide();
    const OSStatus status = CXSheetDLG::DoClose();
    if (status != kStatusNoErr)
        DoErrorDebug("CXEffxMIDIPrmsDLG::DoClose FAILED", status);
    return status;
}
