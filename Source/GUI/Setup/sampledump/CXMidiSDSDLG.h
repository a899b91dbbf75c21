#pragma once
// The common part of the MIDI sample-dump dialogs: the input and output port
// selectors ('omsG' 4400 and 4000, bound to the record's ports, acting on
// them at once), the device ID menu (item = ID + 1) and the sample number
// field (0 to 16383). OK writes the values back into the record; Cancel
// leaves the record as it was (a device chosen in a port selector stays).

#include <cstdint>
#include <memory>

#include "CXDialog.h"

class CMidiSDSRxTxPrms;
class CXEditNumCntrl;
class CXMIDIPortGUI;
class CXPopupMenuController;

class CXMidiSDSDLG : public CXDialog {
public:
    static constexpr std::int32_t kOutputPortMenu = 4000;
    static constexpr std::int32_t kInputPortMenu = 4400;
    static constexpr std::int32_t kDeviceMenu = 4200;
    static constexpr std::int32_t kSampleNumberField = 4500;
    static constexpr std::int32_t kMaxSampleNumber = 16383;

    ~CXMidiSDSDLG() override;

    OSStatus FinishCreate() override;

    CXMIDIPortGUI* GetInputPortGUI() const { return mInputPort.get(); }
    CXMIDIPortGUI* GetOutputPortGUI() const { return mOutputPort.get(); }
    CXPopupMenuController* GetDeviceMenu() const { return mDeviceMenu.get(); }
    CXEditNumCntrl* GetSampleNumberField() const { return mSampleNumber; }

protected:
    CXMidiSDSDLG(const std::string& inWindowName, OSType inSignature);

    // Shows the record; binds the port selectors.
    virtual void Fill(CMidiSDSRxTxPrms& ioPrms);
    // Writes the controls into the record.
    virtual void Collect(CMidiSDSRxTxPrms& ioPrms);
    // Runs a made dialog on the record: its result (0 after any failure).
    static std::uint8_t Execute(CXMidiSDSDLG& ioDialog, CMidiSDSRxTxPrms* ioPrms);

    OSType mSignature;

private:
    std::unique_ptr<CXMIDIPortGUI> mInputPort;
    std::unique_ptr<CXMIDIPortGUI> mOutputPort;
    std::unique_ptr<CXPopupMenuController> mDeviceMenu;
    CXEditNumCntrl* mSampleNumber = nullptr;
};
