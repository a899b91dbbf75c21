/*
 * Adds a gain slider to the fade panel, shown in decibels while the effect keeps a linear factor.
 * Building and binding run the fades first and stop on their error. Slider moves and gain messages
 * are converted here, one in each direction, and the rest goes to the base class.
 */
#include "CXEfxInOutGainGUI.h"

#include <cmath>

#include "CAppError.h"
#include "CEfxInOutGain.h"
#include "CXStandardSlider.h"
#include "StatusCodes.h"

const double CXEfxInOutGainGUI::kGainTable[8] = {-96.0, -48.0, -24.0, -12.0, -6.0, -3.0, 0.0, 6.0};

namespace {

// Turns a factor into decibels: 1.0 gives 0, 0.5 about -6.02. Zero has no logarithm, so it and
// negatives give -400, far below the table's lowest -96.
double DecibelsOf(double inAmplitude)
{
    return inAmplitude > 0.0 ? 20.0 * std::log10(inAmplitude) : -400.0;
}

} // namespace

CXEfxInOutGainGUI::CXEfxInOutGainGUI(QWidget* inParent) : CXEfxFadeInOutGUI(inParent) {}

OSStatus CXEfxInOutGainGUI::FinishCreate(QWidget* inView)
{
    if (const OSStatus built = BuildFades(inView, 2, 3); built != kStatusNoErr)
        return built;
    try {
        if (CXStandardSlider* gain = MakeSlider(kGainSlider, CXSlider::kDisplayFloat, 5002); gain != nullptr) {
            gain->SetTable(kGainTable, 8);
            gain->UseMinValueSpecialStr(true, "-INF");
            gain->SetNumOfDecDigit(2);
            gain->SetSliderTableValue(0.0);
        }
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return kStatusNoErr;
}

OSStatus CXEfxInOutGainGUI::SetManagerSelf()
{
    if (const OSStatus bound = CXEfxFadeInOutGUI::SetManagerSelf(); bound != kStatusNoErr)
        return bound;
    if (CXStandardSlider* gain = GetSlider(kGainSlider); gain != nullptr)
        gain->SetSliderTableValue(DecibelsOf(GetInOutGain()->GetGain(0)));
    return kStatusNoErr;
}

OSStatus CXEfxInOutGainGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    CEfxInOutGain* effect = GetInOutGain();
    if (inMessage != kGainSlider || effect == nullptr)
        return CXEfxFadeInOutGUI::ListenToMessageFromController(inMessage, inParam);
    if (GetSlider(kGainSlider) == nullptr || inParam == nullptr)
        return kStatusNoErr;
    const auto* value = static_cast<const SliderValueMsg*>(inParam);
    // The lowest position must mean silence: its table value of -96 would give about 0.000016, so
    // it is sent as 0. At -6 the factor is about 0.501.
    const double gain = value->normValue <= 0.0 ? 0.0 : std::pow(10.0, value->tableValue / 20.0);
    CEfxInOutGain::SetEfxInOutGainMsg message{effect->GetInitChannelID(), static_cast<float>(gain)};
    SendEffectCommand(kEfxInOutCmdSetGain, &message, true);
    return kStatusNoErr;
}

void CXEfxInOutGainGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    // Without a bound effect the gain message goes to the base as well.
    if (inMessage != kEfxInOutCmdSetGain || GetInOutGain() == nullptr) {
        CXEfxFadeInOutGUI::ListenFromManager(inMessage, inParam);
        return;
    }
    if (CXStandardSlider* gain = GetSlider(kGainSlider); gain != nullptr && inParam != nullptr)
        gain->SetSliderTableValue(DecibelsOf(static_cast<const CEfxInOutGain::SetEfxInOutGainMsg*>(inParam)->gain));
}
