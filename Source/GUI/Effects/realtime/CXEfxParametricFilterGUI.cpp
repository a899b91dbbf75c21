/*
 * Keeps four bands of frequency, Q and gain sliders in step with a parametric filter. User moves
 * arrive in ListenToMessageFromController, which decodes band and kind from the control ID and
 * sends a band command; announcements from the filter return through ListenFromManager and set the
 * matching slider. FinishCreate has to run first, since the sliders and the bypass button are made
 * there, and binding then copies the filter's values into them. Q travels as a slider position,
 * frequency and gain as table values.
 */
#include "CXEfxParametricFilterGUI.h"

#include <QAbstractButton>
#include <QSignalBlocker>

#include "CAppError.h"
#include "CEfxParametricFilter.h"
#include "CXStandardSlider.h"
#include "LException.h"
#include "StatusCodes.h"

CXEfxParametricFilterGUI::CXEfxParametricFilterGUI(QWidget* inParent) : CXDSPEffectGUI(inParent) {}

// Null when no effect is bound or when it is of another kind; the callers test for this before
// using it.
CEfxParametricFilter* CXEfxParametricFilterGUI::GetFilter() const
{
    return dynamic_cast<CEfxParametricFilter*>(GetEffect());
}

OSStatus CXEfxParametricFilterGUI::FinishCreate(QWidget* inView)
{
    if (const OSStatus taken = TakeSubviews(inView); taken != kStatusNoErr)
        return taken;
    // An LException raised while the sliders are made ends here and becomes the returned status.
    try {
        for (std::int32_t band = 0; band < kBands; ++band) {
            // Band 2 has its frequency at 4020, Q at 4021 and gain at 4022; the ID passed along
            // with each is 1000 higher, so 5020 to 5022.
            const std::int32_t frequencyID = ControlID(band, 0);
            if (CXStandardSlider* frequency = MakeSlider(frequencyID, CXSlider::kDisplayInteger, frequencyID + 1000))
                frequency->SetTable(kFrequencyTable, 7);
            const struct {
                std::int32_t which;
                double minimum;
                double maximum;
            } linear[] = {{1, 0.0, 5.0}, {2, -18.0, 18.0}};
            for (const auto& l : linear) {
                const std::int32_t id = ControlID(band, l.which);
                if (CXStandardSlider* control = MakeSlider(id, CXSlider::kDisplayFloat, id + 1000)) {
                    control->SetTableMinValue(l.minimum);
                    control->SetTableMaxValue(l.maximum);
                    control->SetNumOfDecDigit(1);
                }
            }
        }
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    ConnectButton("cBtn_4400", kMsgReset);
    mBypass = ConnectButton("tBtn_4300", kMsgEfxBypassButton);
    return kStatusNoErr;
}

// A band number of 4 or more is ignored, and so is a slider that could not be found.
void CXEfxParametricFilterGUI::ShowBand(std::uint32_t inBand, float inFrequency, float inQ, float inGain)
{
    if (inBand >= static_cast<std::uint32_t>(kBands))
        return;
    const auto band = static_cast<std::int32_t>(inBand);
    if (CXStandardSlider* frequency = GetSlider(ControlID(band, 0)))
        frequency->SetSliderTableValue(inFrequency);
    // Q is set by position although its scale runs from 0 to 5: a position of 0.5 stands at 2.5 on
    // that scale.
    if (CXStandardSlider* q = GetSlider(ControlID(band, 1)))
        q->SetSliderNormValue(inQ);
    if (CXStandardSlider* gain = GetSlider(ControlID(band, 2)))
        gain->SetSliderTableValue(inGain);
}

void CXEfxParametricFilterGUI::DoUpdateAllParameters()
{
    CEfxParametricFilter* filter = GetFilter();
    if (filter == nullptr)
        return;
    // While receiving is off, ListenToMessageFromController drops slider messages, so values shown
    // here are not sent back to the filter. The former state is restored at the end, and a panel
    // that was not receiving stays that way.
    const bool receiving = IsReceiving();
    StopReceiving();
    // The filter keeps three values per band in a row: band 2 reads parameters 6, 7 and 8.
    for (std::uint32_t band = 0; band < static_cast<std::uint32_t>(kBands); ++band)
        ShowBand(band, filter->GetParameterValue(3 * band), filter->GetParameterValue(3 * band + 1),
                 filter->GetParameterValue(3 * band + 2));
    if (mBypass != nullptr) {
        // setChecked would otherwise emit Qt signals as if the user had pressed the button.
        const QSignalBlocker blocker(mBypass);
        mBypass->setChecked(filter->IsEffectBypassON());
    }
    if (receiving)
        StartReceiving();
    update();
}

OSStatus CXEfxParametricFilterGUI::SetManagerSelf()
{
    if (GetFilter() == nullptr) {
        DoErrorDebug("CXEfxParametricFilterGUI::SetManagerSelf", kErrNilPointer);
        return kErrNilPointer;
    }
    DoUpdateAllParameters();
    return kStatusNoErr;
}

OSStatus CXEfxParametricFilterGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (GetFilter() == nullptr || !IsReceiving())
        return kStatusNoErr;
    if (inMessage == kMsgReset)
        return SendEffectCommand(kEfxAnnounceReset, nullptr, true);
    if (inMessage == kMsgEfxBypassButton)
        return SendBypass(inParam);
    // 4012 gives offset 12, so band 1 and kind 2, its gain. The reset and bypass IDs lie above the
    // bands and are handled before this. The test for a negative offset is needed because a small
    // negative one would divide to band 0.
    const std::int32_t offset = inMessage - kFirstControl;
    const std::int32_t band = offset / 10;
    const std::int32_t which = offset % 10;
    if (offset < 0 || band >= kBands || which > 2)
        return CXDSPEffectGUI::ListenToMessageFromController(inMessage, inParam);
    if (inParam == nullptr)
        return kStatusNoErr;
    const auto* value = static_cast<const SliderValueMsg*>(inParam);
    CEfxParametricFilter::EQPrmMsg message;
    message.band = static_cast<std::uint32_t>(band);
    message.value = static_cast<float>(which == 1 ? value->normValue : value->tableValue);
    const std::int32_t commands[3] = {kEfxPEQCmdSetFreq, kEfxPEQCmdSetQ, kEfxPEQCmdSetGain};
    SendEffectCommand(commands[which], &message, true);
    return kStatusNoErr;
}

void CXEfxParametricFilterGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    CEfxParametricFilter* filter = GetFilter();
    if (filter == nullptr) {
        CXDSPEffectGUI::ListenFromManager(inMessage, inParam);
        return;
    }
    switch (inMessage) {
    case kEfxPEQCmdSetFreq:
    case kEfxPEQCmdSetQ:
    case kEfxPEQCmdSetGain:
        if (inParam != nullptr) {
            const auto* message = static_cast<const CEfxParametricFilter::EQPrmMsg*>(inParam);
            if (message->band < static_cast<std::uint32_t>(kBands)) {
                // Relies on the three commands being consecutive in the order frequency, Q, gain,
                // the same order as the last digit of the control IDs.
                const std::int32_t which = inMessage - kEfxPEQCmdSetFreq;
                if (CXStandardSlider* control = GetSlider(ControlID(static_cast<std::int32_t>(message->band), which))) {
                    if (which == 1)
                        control->SetSliderNormValue(message->value);
                    else
                        control->SetSliderTableValue(message->value);
                }
            }
        }
        break;
    // One message brings all three values of a band, and ShowBand checks its band number.
    case kEfxPEQCmdSetBand:
        if (inParam != nullptr) {
            const auto* band = static_cast<const CEfxParametricFilter::EQPrmsMsg*>(inParam);
            ShowBand(band->band, band->frequency, band->q, band->gain);
        }
        break;
    default:
        if (!ListenToBypassOrReset(inMessage, inParam, mBypass))
            CXDSPEffectGUI::ListenFromManager(inMessage, inParam);
        break;
    }
}
