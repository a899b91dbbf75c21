#pragma once
// The view side of one audio generator: bound to it as a CManagerGUI, it sets
// the generator's meters, peak lights and readouts, gain sliders and on/off
// button from the generator's messages, and holds the rules by which a move
// of one gain slider also moves the other. It draws nothing itself; the
// controls belong to a window or to the gain control view.

#include <cstdint>

#include "CManagerGUI.h"
#include "MacTypes.h"

class CAudioGenerator;
class CXControl;
class CXMessageSlider;
class CXVMeter;
class CXVMeterPeak;
class CXVMeterPeakValue;
struct VMeterLevelsMsg;

// Generator command: reset the peak displays of all its views.
constexpr std::int32_t kAGCmdResetPeaks = 123;
// Value messages the generator view gives its controls.
constexpr std::int32_t kMsgGainSliderLeft = 104;
constexpr std::int32_t kMsgGainSliderRight = 105;
constexpr std::int32_t kMsgOnOffButton = 108;

class CAudioGeneratorGUI : public CManagerGUI {
public:
    CAudioGeneratorGUI() = default;

    virtual OSStatus SetVMeterGUIs(CXVMeter* inLeft, CXVMeter* inRight);
    virtual OSStatus SetVMeterPeakGUIs(CXVMeterPeak* inLeft, CXVMeterPeak* inRight);
    virtual OSStatus SetVMeterPeakValueGUIs(CXVMeterPeakValue* inLeft, CXVMeterPeakValue* inRight);
    virtual OSStatus SetGainSliderGUIs(CXMessageSlider* inLeft, CXMessageSlider* inRight);
    virtual OSStatus SetOnOffBtnGUI(CXControl* inButton);
    virtual OSStatus SetVMeterGUIsTable(const double* inTable, std::uint32_t inCount);
    virtual bool IsTurnedON() const;
    virtual OSStatus DoSetVMeterValue(const VMeterLevelsMsg* inLevels);
    virtual OSStatus DoTurnOFFVMeterPeak();
    // Channel 0 left, 1 right, 2 both; other values move nothing.
    virtual OSStatus DoSetGainSliderNormValue(double inPosition, std::int16_t inChannel);
    virtual OSStatus DoSetGainSliderdBValue(double inLevel, std::int16_t inChannel);
    virtual OSStatus DoTurnOn(bool inOn);

    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

    // The other slider's new position when one moves from inOldMaster to
    // inNewMaster: it keeps its ratio to the moved one, limited to 0 to 1.
    static double GetSlaveSliderValue(double inNewMaster, double inOldMaster, double inOldSlave);
    // Linked and shift up, or not linked and shift held.
    static bool MustSetAlsoOtherChannelGain();
    static void SetLinkLRSlidersCntrlsFlag(bool inLinked);
    static bool GetLinkLRSlidersCntrlsFlag();
    // The smallest clip count that lights a peak light.
    static constexpr std::uint32_t kMinNumOfContValuesForPeak = 1;

    CAudioGenerator* GetGenerator() const;

protected:
    OSStatus SetManagerSelf() override;
    // Sets each slider from its channel's gain (dB above 0, position 0 else).
    void SetSlidersFromGains();

    CXVMeter* mLeftMeter = nullptr;
    CXVMeter* mRightMeter = nullptr;
    CXVMeterPeak* mLeftPeak = nullptr;
    CXVMeterPeak* mRightPeak = nullptr;
    CXVMeterPeakValue* mLeftReadout = nullptr;
    CXVMeterPeakValue* mRightReadout = nullptr;
    CXMessageSlider* mLeftSlider = nullptr;
    CXMessageSlider* mRightSlider = nullptr;
    CXControl* mOnOffButton = nullptr;
};
