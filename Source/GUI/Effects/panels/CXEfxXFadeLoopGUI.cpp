/*
 * Shows and edits the length and curve of a loop's cross-fade. SetManagerSelf loads both controls
 * from the effect, so FinishCreate has to make them first. A control's message is turned into an
 * effect command in ListenToMessageFromController, and a length command coming back through
 * ListenFromManager moves the slider. The slider works in positions from 0 to 1 and the effect in
 * frames; the effect's current maximum converts between them in both directions.
 */
#include "CXEfxXFadeLoopGUI.h"

#include <cmath>

#include <QMenu>

#include "CAppError.h"
#include "CEfxXFadeLoop.h"
#include "CX_XFadePopupMenu.h"
#include "CXMenuController.h"
#include "CXStandardSlider.h"
#include "LException.h"
#include "StatusCodes.h"

CXEfxXFadeLoopGUI::CXEfxXFadeLoopGUI(QWidget* inParent) : CXDSPEffectGUI(inParent) {}

CEfxXFadeLoop* CXEfxXFadeLoopGUI::GetLoop() const
{
    return dynamic_cast<CEfxXFadeLoop*>(GetManager());
}

OSStatus CXEfxXFadeLoopGUI::FinishCreate(QWidget* inView)
{
    try {
        LException::ThrowIfError(TakeSubviews(inView));
        MakeSlider(kLengthSlider, CXSlider::kDisplayInteger, 5000);
        MakeCurveMenu(kCurveMenu, &CX_XFadePopupMenu::SetMenuItemIconByResID, 2);
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return kStatusNoErr;
}

OSStatus CXEfxXFadeLoopGUI::SetManagerSelf()
{
    CEfxXFadeLoop* loop = GetLoop();
    if (loop == nullptr) {
        DoErrorDebug("CXEfxXFadeLoopGUI::SetManagerSelf", kErrNilPointer);
        return kErrNilPointer;
    }
    const double maximum = loop->GetMaxXFadeLength();
    if (CXStandardSlider* slider = GetSlider(kLengthSlider); slider != nullptr) {
        slider->SetTableMinValue(0.0);
        // The table range is what the field shows, in whole milliseconds: a maximum of 22050
        // frames at 44100 Hz gives 500.
        slider->SetTableMaxValue(std::trunc(MillisecondsOf(maximum, loop->GetSampleRate())));
        // A fade of 11025 frames out of 22050 puts the slider at 0.5. A loop that allows no
        // cross-fade has a maximum of 0, which must not become a divisor.
        slider->SetSliderNormValue(maximum > 0.0 ? loop->GetXFadeLength() / maximum : 0.0);
    }
    if (CXPopupMenuController* menu = GetMenu(kCurveMenu); menu != nullptr) {
        const float exponent = loop->GetXFadeCoefficient();
        // Comparing floats exactly works here because 0.5 and 0.25 have exact binary forms. Any
        // other exponent selects item 1.
        menu->SetCurrentMenuItem(exponent == 0.5f ? 2 : exponent == 0.25f ? 3 : 1);
    }
    return kStatusNoErr;
}

OSStatus CXEfxXFadeLoopGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    CEfxXFadeLoop* loop = GetLoop();
    // From here on both loop and inParam can be dereferenced; a message lacking either goes to the
    // base class.
    if (loop == nullptr || inParam == nullptr)
        return CXAudioEffectGUI::ListenToMessageFromController(inMessage, inParam);
    if (inMessage == kLengthSlider) {
        if (GetSlider(kLengthSlider) != nullptr) {
            const double position = static_cast<const SliderValueMsg*>(inParam)->normValue;
            // The cast drops the fraction, so the length never exceeds the maximum: position 0.5
            // of 1001 frames sends 500.
            auto frames = static_cast<std::uint32_t>(position * loop->GetMaxXFadeLength());
            SendEffectCommand(kEfxXFadeLoopCmdSetLength, &frames, true);
        }
        return kStatusNoErr;
    }
    if (inMessage == kCurveMenu) {
        if (GetMenu(kCurveMenu) != nullptr) {
            float exponent = CurveExponentOfItem(*static_cast<std::int32_t*>(inParam));
            SendEffectCommand(kEfxXFadeLoopCmdSetCurve, &exponent, false);
        }
        return kStatusNoErr;
    }
    return CXAudioEffectGUI::ListenToMessageFromController(inMessage, inParam);
}

void CXEfxXFadeLoopGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    CEfxXFadeLoop* loop = GetLoop();
    if (loop == nullptr)
        return;
    if (inMessage == kEfxXFadeLoopCmdSetLength) {
        CXStandardSlider* slider = GetSlider(kLengthSlider);
        const double maximum = loop->GetMaxXFadeLength();
        // The inverse of the conversion on sending. The maximum is a double, so the frame count is
        // not cut by an integer division.
        if (slider != nullptr && inParam != nullptr)
            slider->SetSliderNormValue(maximum > 0.0 ? *static_cast<const std::uint32_t*>(inParam) / maximum : 0.0);
        return;
    }
    CXAudioEffectGUI::ListenFromManager(inMessage, inParam);
}
