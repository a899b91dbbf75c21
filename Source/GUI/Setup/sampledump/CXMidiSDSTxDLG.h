#pragma once
// The MIDI sample-dump dialog before sending a sample: besides the ports,
// device and sample number, the bits per sample (8, 12, 14 or 16) and the
// handshaking switch.

#include "CXMidiSDSDLG.h"

class CXControlWrapper;

class CXMidiSDSTxDLG : public CXMidiSDSDLG {
public:
    static constexpr OSType kSignature = TypeCode("sdtD");
    static constexpr std::int32_t kBitsMenu = 4201;
    static constexpr std::int32_t kHandshakeBox = 4300;

    CXMidiSDSTxDLG();
    ~CXMidiSDSTxDLG() override;

    OSStatus FinishCreate() override;
    CXPopupMenuController* GetBitsMenu() const { return mBits.get(); }
    CXControlWrapper* GetHandshakeBox() const { return mHandshake.get(); }
    // Runs the dialog on the record; not 0 after OK (the record then holds
    // the values shown), 0 after Cancel or a failure.
    static std::uint8_t ExecuteDialog(CMidiSDSRxTxPrms* ioPrms);

    // The bits menu item of a depth, and back (any other item: 16).
    static std::uint16_t ItemOfBits(std::uint8_t inBits);
    static std::uint8_t BitsOfItem(std::uint16_t inItem);

protected:
    void Fill(CMidiSDSRxTxPrms& ioPrms) override;
    void Collect(CMidiSDSRxTxPrms& ioPrms) override;

private:
    std::unique_ptr<CXPopupMenuController> mBits;
    std::unique_ptr<CXControlWrapper> mHandshake;
};
