#pragma once
// The sampler transfer preferences pane: the system-exclusive MIDI ports,
// Sample Dump handshaking and the time-out of sampler messages, the SCSI
// bus and target of the sampler, the SMDI packet length and highest sample
// number, the loop-offset rules and whether a received sample is opened.
// Values go to the network group as its commands; the port selectors edit
// the group's port copies, which only a confirmed dialog applies.
//
// The SCSI bus menu lists the system's buses ("0", "1", ...; disabled with
// one or none). Transfers reach the sampler as the N-th processor device of
// the system (counted in host:channel:target:LUN order), so the stored SCSI
// ID is that place: the target menu lists "None" and each place whose
// device answers an INQUIRY. A stored place that is not found shows "None",
// and choosing "None" changes nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CXPrefPaneGUI.h"

class CVELMONetworkPref;
class CXEditNumCntrl;
class CXMIDIPortGUI;
class CXPopupMenuController;

class CXVELMONetworkPrefGUI : public CXPrefPaneGUI {
public:
    static constexpr OSType kSignature = TypeCode("ntpG");
    static constexpr std::int32_t kPaneID = 6003;
    static constexpr std::int32_t kSysExOutPort = 4000, kSysExInPort = 4400, kHandshake = 4300, kMidiWait = 4303,
                                  kBusMenu = 4201, kTargetMenu = 4202, kPacketMenu = 4208, kMaxSample = 4203,
                                  kOpenAfterRx = 5200, kFlags4209 = 4209, kKnownLoops = 5100, kUnknownLoops = 5101,
                                  kLoopLength = 5102;
    // The highest place looked for.
    static constexpr std::uint8_t kMaxScsiID = 15;

    struct Target {
        std::uint8_t id = 0; // the place, stored as the SCSI ID
        std::string name;    // vendor and product of the INQUIRY answer
    };

    CXVELMONetworkPrefGUI();
    ~CXVELMONetworkPrefGUI() override;

    // Finds and makes the pane's controls; 'nilP' for a missing one.
    OSStatus FinishCreate(QWidget* inPane);
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;

    // The bus menu's items "0" to inCount - 1; disabled for one bus or none.
    // -10245 without the menu.
    OSStatus InitSCSIBusCntrl(std::uint16_t inCount);
    // The target menu: "None", then the targets found; shows inShownID when
    // it is one of them, else "None". -10245 without the menu.
    OSStatus InitSCSITargetCntrl(std::int32_t inShownID);
    // The processor devices that answer an INQUIRY, by their place.
    static std::vector<Target> FindTargets();

    // The packet menu's item of a length (4 for one it does not list) and
    // back (0 for an item it does not list).
    static std::int32_t ItemOfPacketLength(std::uint32_t inBytes);
    static std::uint32_t PacketLengthOfItem(std::int32_t inItem);

    CXMIDIPortGUI* GetPortSelector(std::int32_t inID) const;
    CXEditNumCntrl* GetNumberField(std::int32_t inID) const;
    CXPopupMenuController* GetBusMenu() const { return mBusMenu.get(); }
    CXPopupMenuController* GetTargetMenu() const { return mTargetMenu.get(); }

protected:
    OSStatus SetManagerSelf() override;

private:
    CVELMONetworkPref* Group() const;
    OSStatus Send(std::int32_t inCommand, std::int32_t inValue);

    std::unique_ptr<CXMIDIPortGUI> mOutPort;
    std::unique_ptr<CXMIDIPortGUI> mInPort;
    std::unique_ptr<CXPopupMenuController> mBusMenu;
    std::unique_ptr<CXPopupMenuController> mTargetMenu;
    CXEditNumCntrl* mMidiWait = nullptr;
    CXEditNumCntrl* mMaxSample = nullptr;
    CXEditNumCntrl* mLoopLength = nullptr;
    // The SCSI IDs of the target menu's items from item 2 on.
    std::vector<std::uint8_t> mTargetIDs;
};
