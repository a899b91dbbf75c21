/*
 * Builds the gain section's controls over the placeholders of a container and turns slider moves
 * into generator commands. FinishCreate has to run first, since SetManagerSelf and the message
 * handler use the pointers it stores. SetManagerSelf then hands the generator to the readouts and
 * peak lights and puts the sliders at the current channel gains. From there a slider message goes
 * out as an amplitude, with a second command when the channels are linked.
 */
#include "CXAudioGeneratorGainCtrlGUI.h"

#include "CAudioGenerator.h"
#include "CMacKeyboardUtilities.h"
#include "CNumericalUtilities.h"
#include "CXPictureSlider.h"
#include "CXVMeter.h"
#include "CXVMeterPeak.h"
#include "CXVMeterPeakValue.h"
#include "CXViewCreator.h"
#include "KeyModifiers.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {
// Gives null both for a missing placeholder and for one that already carries a view, so no second
// control is built over the first.
template <typename T> T* MakeIn(QWidget* inContainer, const ControlID& inID)
{
    QWidget* placeholder = CXView::FindHIViewByID(inContainer, inID);
    if (placeholder == nullptr || CXView::GetXViewRef(placeholder) != nullptr)
        return nullptr;
    return CXViewCreator::Create<T>(placeholder);
}
} // namespace

OSStatus CXAudioGeneratorGainCtrlGUI::FinishCreate(QWidget* inContainer)
{
    constexpr std::uint32_t kTableCount = 8;
    CXPictureSlider* sliders[2] = {nullptr, nullptr};
    for (int side = 0; side < 2; ++side) {
        CXPictureSlider* slider = MakeIn<CXPictureSlider>(inContainer, kPlaceholders[side]);
        sliders[side] = slider;
        if (slider == nullptr)
            continue;
        // Entries 2 and 3 are the numeric fields, in the order of the sliders, so slider 10153
        // gets field 10155.
        const ControlID field = kPlaceholders[2 + side];
        if (CXView::FindHIViewByID(inContainer, field) != nullptr)
            slider->SetValueDisplay(1, field.id);
        slider->AddListener(this);
        slider->SetTable(kGainTable, kTableCount);
        slider->SetDefaultTableValue(0.0);
        // The bottom stop means silence, not -96 dB: the message handler sends amplitude 0 there,
        // and the text agrees with that.
        slider->UseMinValueSpecialStr(true, "-INF");
    }
    SetGainSliderGUIs(sliders[0], sliders[1]);
    SetVMeterGUIs(MakeIn<CXVMeter>(inContainer, kPlaceholders[4]), MakeIn<CXVMeter>(inContainer, kPlaceholders[5]));
    CXVMeterPeakValue* leftReadout = MakeIn<CXVMeterPeakValue>(inContainer, kPlaceholders[6]);
    CXVMeterPeakValue* rightReadout = MakeIn<CXVMeterPeakValue>(inContainer, kPlaceholders[7]);
    // The readouts are attached before the table is set, because a meter passes its scale on only
    // to a readout it already has.
    if (mLeftMeter != nullptr && leftReadout != nullptr)
        mLeftMeter->SetPeakTextCntrl(leftReadout);
    if (mRightMeter != nullptr && rightReadout != nullptr)
        mRightMeter->SetPeakTextCntrl(rightReadout);
    SetVMeterPeakValueGUIs(leftReadout, rightReadout);
    SetVMeterGUIsTable(kGainTable, kTableCount);
    SetVMeterPeakGUIs(MakeIn<CXVMeterPeak>(inContainer, kPlaceholders[8]),
                      MakeIn<CXVMeterPeak>(inContainer, kPlaceholders[9]));
    // Level 0 sends the new meter's position 0 on to its readout. Setting the table left the
    // readout's remembered value at 0.0, which would read as 0 dB; this turns it into the bottom
    // of the scale.
    if (mLeftMeter != nullptr)
        mLeftMeter->SetVMeterValue(0.0f, false);
    if (mRightMeter != nullptr)
        mRightMeter->SetVMeterValue(0.0f, false);
    return kStatusNoErr;
}

OSStatus CXAudioGeneratorGainCtrlGUI::SetManagerSelf()
{
    CAudioGenerator* generator = GetGenerator();
    if (generator == nullptr)
        return kErrNilPointer;
    CManagerGUI* views[4] = {mLeftReadout, mRightReadout, mLeftPeak, mRightPeak};
    for (CManagerGUI* view : views)
        if (view != nullptr)
            view->SetManager(generator);
    CXMessageSlider* sliders[2] = {mLeftSlider, mRightSlider};
    for (std::uint16_t channel = 0; channel < 2; ++channel)
        if (sliders[channel] != nullptr)
            sliders[channel]->SetSliderTableValue(CNumericalUtilities::AmpTodB(generator->GetChannelGain(channel)));
    return kStatusNoErr;
}

OSStatus CXAudioGeneratorGainCtrlGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    CAudioGenerator* generator = GetGenerator();
    if (generator == nullptr)
        return kStatusNoErr;
    switch (inMessage) {
    case 104:
    case 105: {
        if (inParam == nullptr)
            return kStatusNoErr;
        const SliderMsg& moved = *static_cast<const SliderMsg*>(inParam);
        const bool left = inMessage == 104;
        CXMessageSlider* master = left ? mLeftSlider : mRightSlider;
        CXMessageSlider* other = left ? mRightSlider : mLeftSlider;
        // Taken before the command goes out, because the generator's answer moves the slider and
        // the old position would be lost.
        const double oldMaster = master != nullptr ? master->GetSliderNormValue() : 0.0;
        // The table ends at -96 dB, which is still an amplitude of about 0.000016, so position 0
        // is sent as a true 0.
        float amplitude = moved.normValue > 0.0 ? CNumericalUtilities::dBToAmp(static_cast<float>(moved.tableValue)) : 0.0f;
        OSStatus status = generator->DoCommand(GetViewID(), inMessage, &amplitude, 1, 1);
        if (MustSetAlsoOtherChannelGain() && other != nullptr) {
            // With Alt held the other channel gets the very amplitude just sent. Otherwise its
            // position is worked out from its own place and the old and new positions of the moved
            // slider.
            if (!CMacKeyboardUtilities::IsKeyModifiersPressed(kModifierAlt)) {
                const double position =
                    GetSlaveSliderValue(moved.normValue, oldMaster, other->GetSliderNormValue());
                // A slider at the bottom silences its channel, the other
                // one as well as the moved one.
                amplitude = position > 0.0
                                ? CNumericalUtilities::dBToAmp(static_cast<float>(other->Norm2TableValue(position)))
                                : 0.0f;
            }
            status = generator->DoCommand(GetViewID(), left ? 105 : 104, &amplitude, 1, 1);
        }
        return status;
    }
    case 102:
    case 103:
    case 106:
    case 107:
        return generator->DoCommand(inMessage, nullptr);
    default:
        return CAudioGeneratorGUI::ListenToMessageFromController(inMessage, inParam);
    }
}
