/*
 * Adds tempo fields to the table-driven panel and ties the delay range to the bound effect.
 * FinishCreate lets the base build the sliders, then makes the fields and keeps each with its row
 * in mFields. Binding sets the field limits before the base shows the values. Every delay shown
 * passes through ControlShown to its field, and a typed tempo is turned into a delay and sent as
 * if the delay control had moved.
 */
#include "CXEfxDelayControlsGUI.h"

#include <cmath>

#include "CAppError.h"
#include "CAudioEffect.h"
#include "CEfxDelay.h"
#include "CXFloatEditCntrl.h"
#include "CXStandardSlider.h"
#include "CXViewCreator.h"
#include "LException.h"
#include "StReceivingOff.h"
#include "StatusCodes.h"

CXEfxDelayControlsGUI::CXEfxDelayControlsGUI(QWidget* inParent) : CXEfxControlsGUI(inParent) {}

double CXEfxDelayControlsGUI::TempoOfDelay(double inMSec)
{
    // The negated test also catches NaN. Above 0 the cap matters only below 1 ms: 500 ms gives
    // 120, while 0.5 ms would give 120000 and is held at 60000.
    if (!(inMSec > 0.0))
        return kMaxTempo;
    return std::fmin(kMaxTempo, kMaxTempo / inMSec);
}

float CXEfxDelayControlsGUI::DelayOfTempo(double inTempo)
{
    // NaN and infinity give 0 as well, which the caller takes as nothing to send.
    if (!(inTempo > 0.0) || !std::isfinite(inTempo))
        return 0.0f;
    return static_cast<float>(kMaxTempo / inTempo);
}

OSStatus CXEfxDelayControlsGUI::FinishCreate(QWidget* inView)
{
    const OSStatus status = CXEfxControlsGUI::FinishCreate(inView);
    if (status != kStatusNoErr)
        return status;
    // Emptied first, so that creating the panel again does not leave duplicate or stale entries.
    mFields.clear();
    try {
        for (const TempoField& field : GetTempoFields()) {
            QWidget* placeholder = FindHIViewByID(this, {CXFloatEditCntrl::kKind, field.id});
            if (placeholder == nullptr)
                continue;
            // A placeholder that already has a field control keeps it; otherwise one is created in
            // its place.
            auto* made = dynamic_cast<CXFloatEditCntrl*>(GetXViewRef(placeholder));
            if (made == nullptr)
                made = LException::ThrowIfNil(CXViewCreator::Create<CXFloatEditCntrl>(placeholder));
            made->Initialize(1, 1, false, false, 200, true, 0.02);
            // The field reports under its own id, which is how ListenToMessageFromController finds
            // it in mFields.
            made->SetValueMessage(field.id);
            made->AddReceiver(this);
            mFields.push_back({field, made});
        }
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return kStatusNoErr;
}

CXFloatEditCntrl* CXEfxDelayControlsGUI::GetTempoField(std::int32_t inID) const
{
    for (const MadeField& made : mFields)
        if (made.field.id == inID)
            return made.control;
    return nullptr;
}

bool CXEfxDelayControlsGUI::HasTempoField() const
{
    return !mFields.empty();
}

const CXEfxDelayControlsGUI::MadeField* CXEfxDelayControlsGUI::FieldOfDelay(std::int32_t inDelayControl) const
{
    for (const MadeField& made : mFields)
        if (made.field.delayControl == inDelayControl)
            return &made;
    return nullptr;
}

std::uint32_t CXEfxDelayControlsGUI::LongestDelay() const
{
    if (const auto* delay = dynamic_cast<const CEfxDelay*>(GetEffect()))
        return delay->GetMaxDelayMSecTime();
    // Sliders are scaled in FinishCreate, when no effect may be bound yet; binding scales them
    // again with the real limit.
    return static_cast<std::uint32_t>(CEfxDelay::kDefaultMaxDelayMSec);
}

void CXEfxDelayControlsGUI::SetDelayScale(CXStandardSlider* ioSlider) const
{
    ioSlider->SetTableMinValue(0.0);
    ioSlider->SetTableMaxValue(static_cast<double>(LongestDelay()));
}

OSStatus CXEfxDelayControlsGUI::NoLongestDelayStatus() const
{
    // A longest delay of 0 leaves no finite lowest tempo, which matters only if there is a field
    // to limit.
    return HasTempoField() ? kErrNilPointer : kStatusNoErr;
}

OSStatus CXEfxDelayControlsGUI::SetManagerSelf()
{
    if (GetEffect() != nullptr && EditsEffect()) {
        const std::uint32_t longest = LongestDelay();
        if (longest == 0) {
            if (const OSStatus refused = NoLongestDelayStatus(); refused != kStatusNoErr) {
                DoErrorDebug(BindingName(), refused);
                return refused;
            }
        } else {
            // Changing the limits may alter a field's value, and that must not reach the effect as
            // a typed tempo. The guard ends before the base binding, which reads the receiving
            // state itself.
            const StReceivingOff deaf(*this);
            for (const MadeField& made : mFields) {
                // The highest first, so that a lowest above the old highest
                // is kept.
                made.control->SetMaxValue(kMaxTempo);
                // The longest delay gives the lowest tempo: 2000 ms gives 30.
                made.control->SetMinValue(kMaxTempo / static_cast<double>(longest));
            }
        }
    }
    return CXEfxControlsGUI::SetManagerSelf();
}

void CXEfxDelayControlsGUI::ShowTempo(CXFloatEditCntrl* inField, double inMSec)
{
    // A tempo worked out from a delay must not be handled as typed, or the delay would be sent
    // again.
    const StReceivingOff deaf(*this);
    inField->SetValue(TempoOfDelay(inMSec), false);
}

void CXEfxDelayControlsGUI::ControlShown(const Control& inControl, float inValue)
{
    if (const MadeField* made = FieldOfDelay(inControl.id))
        ShowTempo(made->control, static_cast<double>(inValue));
}

OSStatus CXEfxDelayControlsGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    for (const MadeField& made : mFields) {
        if (made.field.id != inMessage)
            continue;
        if (GetEffect() == nullptr || !EditsEffect() || !IsReceiving() || inParam == nullptr)
            return kStatusNoErr;
        const float delay = DelayOfTempo(static_cast<double>(*static_cast<const float*>(inParam)));
        if (delay <= 0.0f)
            return kStatusNoErr;
        // Sending through the row and then calling ControlSent treats a typed tempo like a slider
        // move, so a subclass that reacts to sent delays also reacts here. A tempo of 120 is sent
        // as 500 ms.
        for (const Control& control : GetControls()) {
            if (control.id == made.field.delayControl) {
                SendValue(control, delay);
                ControlSent(control, delay);
            }
        }
        return kStatusNoErr;
    }
    return CXEfxControlsGUI::ListenToMessageFromController(inMessage, inParam);
}
