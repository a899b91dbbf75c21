/*
 * Brings a generator's state to its controls and keeps the rules for linked gain sliders. The
 * setters take in the controls, any of which may be null, and the Do methods skip those that are.
 * SetManagerSelf copies the generator's on/off state and gains to the controls once; after that
 * ListenFromManager sends each message it knows to the same Do methods. Gains arrive as linear
 * amplitudes and become dB for the sliders. The link flag is shared by all instances.
 */
#include "CAudioGeneratorGUI.h"

#include <algorithm>

#include "CAppError.h"
#include "CAudioGenerator.h"
#include "CMacKeyboardUtilities.h"
#include "CNumericalUtilities.h"
#include "CXMessageSlider.h"
#include "CXVMeter.h"
#include "CXVMeterPeak.h"
#include "KeyModifiers.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {
bool sLinkLRSliders = true;
}

void CAudioGeneratorGUI::SetLinkLRSlidersCntrlsFlag(bool inLinked)
{
    sLinkLRSliders = inLinked;
}

bool CAudioGeneratorGUI::GetLinkLRSlidersCntrlsFlag()
{
    return sLinkLRSliders;
}

CAudioGenerator* CAudioGeneratorGUI::GetGenerator() const
{
    // The cast gives null when no manager is bound or when it is of another type, so callers must
    // test the result.
    return dynamic_cast<CAudioGenerator*>(GetManager());
}

OSStatus CAudioGeneratorGUI::SetVMeterGUIs(CXVMeter* inLeft, CXVMeter* inRight)
{
    mLeftMeter = inLeft;
    mRightMeter = inRight;
    return kStatusNoErr;
}

OSStatus CAudioGeneratorGUI::SetVMeterPeakGUIs(CXVMeterPeak* inLeft, CXVMeterPeak* inRight)
{
    mLeftPeak = inLeft;
    mRightPeak = inRight;
    return kStatusNoErr;
}

OSStatus CAudioGeneratorGUI::SetVMeterPeakValueGUIs(CXVMeterPeakValue* inLeft, CXVMeterPeakValue* inRight)
{
    mLeftReadout = inLeft;
    mRightReadout = inRight;
    return kStatusNoErr;
}

OSStatus CAudioGeneratorGUI::SetGainSliderGUIs(CXMessageSlider* inLeft, CXMessageSlider* inRight)
{
    mLeftSlider = inLeft;
    mRightSlider = inRight;
    CAudioGenerator* generator = GetGenerator();
    // The array is in channel order, so the index picks both the gain and the messages: channel 1
    // gets 103 for drag start, 105 for value and 107 for drag end.
    CXMessageSlider* sliders[2] = {inLeft, inRight};
    for (std::uint16_t channel = 0; channel < 2; ++channel) {
        CXMessageSlider* slider = sliders[channel];
        if (slider == nullptr)
            continue;
        slider->SetValueMessage(channel == 0 ? 104 : 105);
        slider->SetStartDragValueMessage(channel == 0 ? 102 : 103);
        slider->SetEndDragValueMessage(channel == 0 ? 106 : 107);
        // Without a generator the slider only gets its messages; SetManagerSelf sets its position
        // later through SetSlidersFromGains.
        if (generator != nullptr)
            slider->SetSliderTableValue(CNumericalUtilities::AmpTodB(generator->GetChannelGain(channel)));
    }
    return kStatusNoErr;
}

OSStatus CAudioGeneratorGUI::SetOnOffBtnGUI(CXControl* inButton)
{
    mOnOffButton = inButton;
    if (inButton != nullptr)
        inButton->SetValueMessage(kMsgOnOffButton);
    return kStatusNoErr;
}

OSStatus CAudioGeneratorGUI::SetVMeterGUIsTable(const double* inTable, std::uint32_t inCount)
{
    // The table goes only to meters already handed in, and no copy is kept here, so SetVMeterGUIs
    // has to run first.
    if (mLeftMeter != nullptr)
        mLeftMeter->SetTable(inTable, inCount);
    if (mRightMeter != nullptr)
        mRightMeter->SetTable(inTable, inCount);
    return kStatusNoErr;
}

bool CAudioGeneratorGUI::IsTurnedON() const
{
    // Reads the button and not the generator, so the answer is false while there is no button.
    return mOnOffButton != nullptr && mOnOffButton->GetValue() > 0;
}

OSStatus CAudioGeneratorGUI::DoSetVMeterValue(const VMeterLevelsMsg* inLevels)
{
    if (inLevels == nullptr)
        return kStatusBadArgument;
    if (mLeftMeter != nullptr)
        mLeftMeter->SetVMeterValue(inLevels->peakLeft, inLevels->resetLeft != 0);
    if (mRightMeter != nullptr)
        mRightMeter->SetVMeterValue(inLevels->peakRight, inLevels->resetRight != 0);
    // A peak light is only ever switched on here: a clip run of 0 leaves a lit one alone, and it
    // stays lit until DoTurnOFFVMeterPeak.
    if (mLeftPeak != nullptr && inLevels->clipRunLeft >= kMinNumOfContValuesForPeak)
        mLeftPeak->SetVMeterPeakOnOff(true);
    if (mRightPeak != nullptr && inLevels->clipRunRight >= kMinNumOfContValuesForPeak)
        mRightPeak->SetVMeterPeakOnOff(true);
    return kStatusNoErr;
}

OSStatus CAudioGeneratorGUI::DoTurnOFFVMeterPeak()
{
    if (mLeftMeter != nullptr)
        mLeftMeter->TurnOFFVMeterPeak();
    if (mRightMeter != nullptr)
        mRightMeter->TurnOFFVMeterPeak();
    if (mLeftPeak != nullptr)
        mLeftPeak->SetVMeterPeakOnOff(false);
    if (mRightPeak != nullptr)
        mRightPeak->SetVMeterPeakOnOff(false);
    return kStatusNoErr;
}

OSStatus CAudioGeneratorGUI::DoSetGainSliderNormValue(double inPosition, std::int16_t inChannel)
{
    if ((inChannel == 0 || inChannel == 2) && mLeftSlider != nullptr)
        mLeftSlider->SetSliderNormValue(inPosition);
    if ((inChannel == 1 || inChannel == 2) && mRightSlider != nullptr)
        mRightSlider->SetSliderNormValue(inPosition);
    return kStatusNoErr;
}

OSStatus CAudioGeneratorGUI::DoSetGainSliderdBValue(double inLevel, std::int16_t inChannel)
{
    if ((inChannel == 0 || inChannel == 2) && mLeftSlider != nullptr)
        mLeftSlider->SetSliderTableValue(inLevel);
    if ((inChannel == 1 || inChannel == 2) && mRightSlider != nullptr)
        mRightSlider->SetSliderTableValue(inLevel);
    return kStatusNoErr;
}

OSStatus CAudioGeneratorGUI::DoTurnOn(bool inOn)
{
    if (mOnOffButton == nullptr)
        return kStatusNoErr;
    // The button is silenced while it is set, so that showing the generator's state does not send
    // out a value message as a click would. Broadcasting resumes only if StopBroadcasting returned
    // true.
    const bool was = mOnOffButton->StopBroadcasting();
    mOnOffButton->SetValue(inOn ? 1 : 0, false);
    if (was)
        mOnOffButton->StartBroadcasting();
    return kStatusNoErr;
}

void CAudioGeneratorGUI::SetSlidersFromGains()
{
    CAudioGenerator* generator = GetGenerator();
    if (generator == nullptr)
        return;
    for (std::int16_t channel = 0; channel < 2; ++channel) {
        const float gain = generator->GetChannelGain(static_cast<std::uint16_t>(channel));
        // A gain of 0 has no finite dB value, so a silent channel goes straight to the bottom
        // position.
        if (gain > 0.0f)
            DoSetGainSliderdBValue(CNumericalUtilities::AmpTodB(gain), channel);
        else
            DoSetGainSliderNormValue(0.0, channel);
    }
}

OSStatus CAudioGeneratorGUI::SetManagerSelf()
{
    CAudioGenerator* generator = GetGenerator();
    if (generator == nullptr) {
        // A Pascal string: \x2A is the length byte, 42, and counts the leading space. That space
        // also ends the hex escape, which would otherwise swallow the C and A that follow; change
        // the text and the length must change too.
        DoError(reinterpret_cast<ConstStringPtr>("\x2A CAudioGeneratorGUI::SetManagerSelf FAILED"), kErrNilPointer);
        return kErrNilPointer;
    }
    DoTurnOn(generator->IsAudioGeneratorOn());
    SetSlidersFromGains();
    return kStatusNoErr;
}

void CAudioGeneratorGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    // The message number alone decides what inParam is cast to, so the sender must pass the
    // matching type.
    switch (inMessage) {
    case kAGMsgVMeterLevels:
        if (inParam != nullptr) {
            const VMeterLevelsMsg levels = *static_cast<const VMeterLevelsMsg*>(inParam);
            DoSetVMeterValue(&levels);
        }
        break;
    case 104:
    case 105: {
        CXMessageSlider* slider = inMessage == 104 ? mLeftSlider : mRightSlider;
        if (slider == nullptr || inParam == nullptr)
            break;
        // The parameter is a linear gain, not a slider position, though 104 and 105 are also the
        // sliders' value messages.
        const float gain = *static_cast<const float*>(inParam);
        const std::int16_t channel = inMessage == 104 ? 0 : 1;
        if (gain > 0.0f)
            DoSetGainSliderdBValue(CNumericalUtilities::AmpTodB(gain), channel);
        else
            DoSetGainSliderNormValue(0.0, channel);
        break;
    }
    case kMsgOnOffButton:
        // Only the low byte counts: 0x101 means on, 0x100 means off.
        if (inParam != nullptr)
            DoTurnOn((*static_cast<const std::uint32_t*>(inParam) & 0xFF) != 0);
        break;
    case 113:
    case 114:
    case 115:
        // These messages need no parameter; the on/off state and both gains are read afresh from
        // the generator.
        if (CAudioGenerator* generator = GetGenerator()) {
            DoTurnOn(generator->IsAudioGeneratorOn());
            SetSlidersFromGains();
        }
        break;
    case kAGCmdResetPeaks:
        DoTurnOFFVMeterPeak();
        break;
    default:
        break;
    }
}

double CAudioGeneratorGUI::GetSlaveSliderValue(double inNewMaster, double inOldMaster, double inOldSlave)
{
    double result = 0.0;
    // Scales the other slider by the same ratio: a move from 0.5 to 0.25 takes 0.8 to 0.4. From an
    // old position of 0 there is no ratio, so a slider also at 0 takes the new position, and one
    // at 0.4 goes to 0.6 when the moved one reaches 0.5.
    if (inOldMaster != 0.0)
        result = inOldSlave * (1.0 + (inNewMaster - inOldMaster) / inOldMaster);
    else if (inOldSlave == 0.0)
        result = inNewMaster;
    else
        result = inOldSlave * (1.0 + inNewMaster);
    // Once the limit cuts in, the ratio is lost: 0.5 to 1.0 would take 0.8 to 1.6, which becomes
    // 1.0, and moving back to 0.5 gives 0.5.
    return std::clamp(result, 0.0, 1.0);
}

bool CAudioGeneratorGUI::MustSetAlsoOtherChannelGain()
{
    const bool shift = CMacKeyboardUtilities::IsKeyModifiersPressed(kModifierShift);
    // Unequal bools act as an exclusive or, so Shift reverses the link while held and leaves the
    // stored flag as it is.
    return sLinkLRSliders != shift;
}
