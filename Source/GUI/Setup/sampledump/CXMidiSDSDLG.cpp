/*
 * Moves the values of a sample-dump record into a dialog's controls and back. Execute sets the
 * order: FinishCreate finds the controls, Fill shows the record and binds the port selectors, the
 * modal loop runs, and Collect writes back only after a result other than 0. Fill and Collect are
 * virtual, so a derived dialog adds its own controls to the same sequence.
 */
#include "CXMidiSDSDLG.h"

#include <QComboBox>
#include <QMenu>

#include "CMIDIInPort.h"
#include "CMIDIOutPort.h"
#include "CMidiSDSRxTxPrms.h"
#include "CXEditNumCntrl.h"
#include "CXLittleArrows.h"
#include "CXMIDIPortGUI.h"
#include "CXMenuController.h"
#include "CXTextControl.h"
#include "CXView.h"
#include "CXViewCreator.h"
#include "StatusCodes.h"

CXMidiSDSDLG::CXMidiSDSDLG(const std::string& inWindowName, OSType inSignature)
    : CXDialog(inWindowName, "Setup"), mSignature(inSignature)
{
}

CXMidiSDSDLG::~CXMidiSDSDLG()
{
    mInputPort.reset();
    mOutputPort.reset();
    mDeviceMenu.reset();
}

OSStatus CXMidiSDSDLG::FinishCreate()
{
    if (!IsLoaded())
        return GetLoadStatus() != kStatusNoErr ? GetLoadStatus() : kStatusNilPointer;
    if (const OSStatus status = CXDialog::FinishCreate(); status != kStatusNoErr)
        return status;
    QWidget* root = GetRootControl();
    auto* device = qobject_cast<QComboBox*>(CXView::FindHIViewByID(root, {mSignature, kDeviceMenu}));
    if (device == nullptr)
        return kStatusNilPointer;
    mDeviceMenu = std::make_unique<CXPopupMenuController>(device);
    // The sample number field is optional: without its place in the window mSampleNumber stays
    // null, which Fill and Collect check, and the record's number is left alone.
    if (QWidget* place = CXView::FindHIViewByID(root, {CXTextControl::kKind, kSampleNumberField})) {
        mSampleNumber = CXViewCreator::Create<CXEditNumCntrl>(place);
        if (mSampleNumber != nullptr) {
            mSampleNumber->SetMinMax(0, kMaxSampleNumber);
            if (auto* arrows = dynamic_cast<CXLittleArrows*>(
                    CXView::FindHIViewByID(root, {TypeCode("larr"), kSampleNumberField})))
                mSampleNumber->SetLittleArrowsControl(arrows);
        }
    }
    mOutputPort = std::make_unique<CXMIDIPortGUI>();
    mInputPort = std::make_unique<CXMIDIPortGUI>();
    // Fill and Execute use both port selectors without a null check, so a failure here must keep
    // the dialog from running.
    if (mOutputPort->FinishCreate(root, kOutputPortMenu) != kStatusNoErr ||
        mInputPort->FinishCreate(root, kInputPortMenu) != kStatusNoErr)
        return kStatusNilPointer;
    return kStatusNoErr;
}

void CXMidiSDSDLG::Fill(CMidiSDSRxTxPrms& ioPrms)
{
    mInputPort->SetManager(ioPrms.mInPort);
    mOutputPort->SetManager(ioPrms.mOutPort);
    if (mSampleNumber != nullptr)
        mSampleNumber->SetValue(static_cast<std::int32_t>(ioPrms.mSampleNumber), true);
    // Menu items count from 1 and device IDs from 0: ID 16 selects item 17.
    mDeviceMenu->SetCurrentMenuItem(static_cast<std::uint16_t>(ioPrms.mDeviceID + 1));
}

void CXMidiSDSDLG::Collect(CMidiSDSRxTxPrms& ioPrms)
{
    const std::uint16_t item = mDeviceMenu->GetCurrentMenuItem();
    // Item 17 gives ID 16 again; item 0, which stands for no ID, gives 0 instead of wrapping round
    // to 255.
    ioPrms.mDeviceID = static_cast<std::uint8_t>(item >= 1 ? item - 1 : 0);
    if (mSampleNumber != nullptr)
        ioPrms.mSampleNumber = static_cast<std::uint32_t>(mSampleNumber->GetValue());
}

std::uint8_t CXMidiSDSDLG::Execute(CXMidiSDSDLG& ioDialog, CMidiSDSRxTxPrms* ioPrms)
{
    if (ioPrms == nullptr || ioDialog.FinishCreate() != kStatusNoErr)
        return 0;
    ioDialog.Fill(*ioPrms);
    const std::uint8_t result = ioDialog.RunModal();
    if (result != 0)
        ioDialog.Collect(*ioPrms);
    // The selectors let go of the record's ports after OK and Cancel alike. The early return above
    // needs no such step, since Fill has not bound anything yet.
    ioDialog.mInputPort->SetManager(nullptr);
    ioDialog.mOutputPort->SetManager(nullptr);
    return result;
}
