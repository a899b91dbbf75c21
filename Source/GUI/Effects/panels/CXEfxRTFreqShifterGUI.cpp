/*
 * Extends the pitch panel with a grain size slider and narrows its ratio to one octave either way.
 * The base class builds and serves the ratio and semitone controls using the overrides given here,
 * while this class handles the grain messages and passes the rest down. SetManagerSelf loads the
 * current ratio, grain size and grain range from the effect.
 */
#include "CXEfxRTFreqShifterGUI.h"

#include "CAppError.h"
#include "CEfxRTFreqShifter.h"
#include "CXStandardSlider.h"
#include "LException.h"
#include "StatusCodes.h"

CXEfxRTFreqShifterGUI::CXEfxRTFreqShifterGUI(QWidget* inParent) : CXEfxPitchChangerGUI(inParent) {}

CEfxRTFreqShifter* CXEfxRTFreqShifterGUI::GetShifter() const
{
    return dynamic_cast<CEfxRTFreqShifter*>(GetManager());
}

void CXEfxRTFreqShifterGUI::SetUpRatio(CXStandardSlider& ioSlider)
{
    static const double kRatios[] = {0.5, 1.0, 2.0};
    ioSlider.SetTable(kRatios, 3);
    ioSlider.SetNumOfDecDigit(2);
}

OSStatus CXEfxRTFreqShifterGUI::FinishCreate(QWidget* inView)
{
    // The base class goes first because it takes over the subviews, among which the grain slider
    // is then looked up.
    if (const OSStatus built = CXEfxPitchChangerGUI::FinishCreate(inView); built != kStatusNoErr)
        return built;
    try {
        if (CXStandardSlider* grain = MakeSlider(kGrainSlider, CXSlider::kDisplayInteger, 2011); grain != nullptr) {
            // 1 to 20 with 10 selected holds only until SetManagerSelf puts in the effect's own
            // limits and value.
            grain->SetTableMinValue(1.0);
            grain->SetTableMaxValue(20.0);
            grain->SetSliderTableValue(10.0);
        }
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return kStatusNoErr;
}

OSStatus CXEfxRTFreqShifterGUI::SetManagerSelf()
{
    // The base version is not called: it would put the ratio at 1.0, while here the slider takes
    // the ratio the effect already has.
    CEfxRTFreqShifter* shifter = GetShifter();
    if (shifter == nullptr) {
        DoErrorDebug("CXEfxRTFreqShifterGUI::SetManagerSelf", kErrNilPointer);
        return kErrNilPointer;
    }
    // Keeps the values loaded below from being sent back to the effect as if the user had set
    // them.
    StopReceiving();
    if (CXStandardSlider* ratio = GetSlider(kRatioSlider); ratio != nullptr)
        ratio->SetSliderTableValue(shifter->GetPitchChangeRatio());
    if (CXStandardSlider* grain = GetSlider(kGrainSlider); grain != nullptr) {
        // Limits come before the value, so the grain size is placed in the effect's range and not
        // in the provisional one.
        grain->SetTableMinValue(shifter->GetMinGrainSize());
        grain->SetTableMaxValue(shifter->GetMaxGrainSize());
        grain->SetSliderTableValue(shifter->GetGrainSize());
    }
    StartReceiving();
    return kStatusNoErr;
}

OSStatus CXEfxRTFreqShifterGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    // Ratio and semitone messages go to the base class, which acts on them only if the manager is
    // also a CEfxPitchChanger.
    if (inMessage != kGrainSlider || GetShifter() == nullptr)
        return CXEfxPitchChangerGUI::ListenToMessageFromController(inMessage, inParam);
    if (inParam != nullptr) {
        // The grain size travels as a double, and ListenFromManager reads it back as one.
        double grain = static_cast<const SliderValueMsg*>(inParam)->tableValue;
        SendEffectCommand(kEfxShifterCmdSetGrainSize, &grain, true);
    }
    return kStatusNoErr;
}

void CXEfxRTFreqShifterGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    if (inMessage == kEfxShifterCmdSetGrainSize && GetShifter() != nullptr) {
        if (CXStandardSlider* grain = GetSlider(kGrainSlider); grain != nullptr && inParam != nullptr)
            grain->SetSliderTableValue(*static_cast<const double*>(inParam));
        return;
    }
    CXEfxPitchChangerGUI::ListenFromManager(inMessage, inParam);
}
