/*
 * Describes the four taps to the inherited delay panel as tables of controls and tempo fields, and
 * translates between control IDs and tap messages in both directions. A slider value goes out as a
 * TapValueMsg whose tap number is worked out from the ID, and an announced value is accepted by a
 * control when both command and tap match. The balance lies outside the tap numbering, so each
 * method that decodes an ID deals with it first.
 */
#include "CXEfxMultiTapDelayWFbkGUI.h"

#include "CEfxMultiTapDelayWFbk.h"
#include "CXEfxParametricFilterGUI.h"
#include "CXStandardSlider.h"
#include "StatusCodes.h"

namespace {

// ID 3220 gives (3220 - 3100) / 100 = 1, the second tap, and WhichOf gives 20, its cut-off. IDs
// below 3100 must not come here.
std::uint32_t TapOf(std::int32_t inID)
{
    return static_cast<std::uint32_t>((inID - 3100) / 100);
}

std::int32_t WhichOf(std::int32_t inID)
{
    return (inID - 3100) % 100;
}

} // namespace

CXEfxMultiTapDelayWFbkGUI::CXEfxMultiTapDelayWFbkGUI(QWidget* inParent) : CXEfxDelayControlsGUI(inParent) {}

const std::vector<CXEfxControlsGUI::Control>& CXEfxMultiTapDelayWFbkGUI::GetControls() const
{
    // Built on the first call and shared by all panels of this class, so the returned reference
    // stays valid.
    static const std::vector<Control> controls = [] {
        std::vector<Control> list;
        for (std::int32_t t = 0; t < kTaps; ++t) {
            const auto tap = static_cast<std::uint32_t>(t);
            list.push_back({ControlID(t, kDelay), kEfxTapCmdSetDelayTime, 14 + tap, false, CXSlider::kDisplayFloat, 1});
            list.push_back({ControlID(t, kFeedback), kEfxTapCmdSetFeedback, 6 + tap, true, CXSlider::kDisplayFloat, 2});
            list.push_back({ControlID(t, kCutOff), kEfxTapCmdSetCutOff, 10 + tap, false, CXSlider::kDisplayInteger, 0});
            list.push_back({ControlID(t, kLevel), kEfxTapCmdSetLevel, 22 + tap, true, CXSlider::kDisplayFloat, 1});
            list.push_back({ControlID(t, kPan), kEfxTapCmdSetPan, 18 + tap, true, CXSlider::kDisplayInteger, 0});
        }
        list.push_back({kBalance, kEfxDelayCmdSetBalance, 1, true, CXSlider::kDisplayFloat, 2});
        return list;
    }();
    return controls;
}

const std::vector<CXEfxDelayControlsGUI::TempoField>& CXEfxMultiTapDelayWFbkGUI::GetTempoFields() const
{
    static const std::vector<TempoField> fields = [] {
        std::vector<TempoField> list;
        for (std::int32_t t = 0; t < kTaps; ++t)
            list.push_back({ControlID(t, kTempo), ControlID(t, kDelay)});
        return list;
    }();
    return fields;
}

OSStatus CXEfxMultiTapDelayWFbkGUI::NoLongestDelayStatus() const
{
    return kStatusAssertion;
}

bool CXEfxMultiTapDelayWFbkGUI::EditsEffect() const
{
    return dynamic_cast<CEfxMultiTapDelayWFbk*>(GetEffect()) != nullptr;
}

void CXEfxMultiTapDelayWFbkGUI::SetScale(const Control& inControl, CXStandardSlider* ioSlider)
{
    // Needed before the switch: 3000 would decode to -100 % 100 = 0, which is kDelay, and the
    // balance would get the delay scale.
    if (inControl.id == kBalance)
        return;
    switch (WhichOf(inControl.id)) {
    case kDelay:
        SetDelayScale(ioSlider);
        break;
    case kCutOff:
        ioSlider->SetTable(CXEfxParametricFilterGUI::kFrequencyTable, 7);
        break;
    case kPan:
        ioSlider->SetTableMinValue(-64.0);
        ioSlider->SetTableMaxValue(64.0);
        break;
    // Feedback and level keep the scale their slider already has.
    default:
        break;
    }
}

OSStatus CXEfxMultiTapDelayWFbkGUI::SendValue(const Control& inControl, float inValue)
{
    if (inControl.id == kBalance)
        return CXEfxControlsGUI::SendValue(inControl, inValue);
    CEfxMultiTapDelayWFbk::TapValueMsg message;
    message.value = inValue;
    message.tap = TapOf(inControl.id);
    return SendEffectCommand(inControl.command, &message, true);
}

bool CXEfxMultiTapDelayWFbkGUI::ValueOfAnnouncement(const Control& inControl, std::int32_t inMessage,
                                                    const void* inParam, float* outValue) const
{
    if (inControl.id == kBalance)
        return CXEfxControlsGUI::ValueOfAnnouncement(inControl, inMessage, inParam, outValue);
    if (inControl.command != inMessage || inParam == nullptr)
        return false;
    const auto* message = static_cast<const CEfxMultiTapDelayWFbk::TapValueMsg*>(inParam);
    // The four taps share one command per kind of value, so the command alone would move the same
    // slider of every tap.
    if (message->tap != TapOf(inControl.id))
        return false;
    *outValue = message->value;
    return true;
}
