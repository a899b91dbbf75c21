/*
 * Lets the user set a time stretch as a ratio, a new length in frames or milliseconds, or a new
 * tempo. Every one of these inputs is turned into a ratio and sent by SendRatio; when the effect
 * answers, ListenFromManager reads its ratio and ShowRatio recalculates the other fields from it.
 * The source length and tempo taken in SetManagerSelf are the base of all these sums. A ratio
 * above 1 means faster: length is divided by it and tempo multiplied.
 */
#include "CXEfxRTTimeStretcherGUI.h"

#include <cmath>

#include "CAppError.h"
#include "CEfxRTTimeStretcher.h"
#include "CXControlWrapper.h"
#include "CXFloatEditCntrl.h"
#include "CXStandardSlider.h"
#include "CXViewCreator.h"
#include "LException.h"
#include "StatusCodes.h"

// Used for material whose effect reports no tempo. It is static, so a tempo counted in one panel
// becomes the default for panels bound later in the same run.
float CXEfxRTTimeStretcherGUI::sDefaultTempo = 120.0f;
// Asks the user for the tempo and returns 0 when there is no result to take. While it is null the
// tempo button does nothing.
CXEfxRTTimeStretcherGUI::BpmDialog CXEfxRTTimeStretcherGUI::sBpmDialog = nullptr;

namespace {

constexpr OSType kTextKind = TypeCode("TxCT");
// Because lengths are divided by the ratio, the lowest ratio gives the longest result and the
// highest the shortest.
constexpr double kLowestRatio = 0.5;
constexpr double kHighestRatio = 1.5;
// The fields in the order of mFields; the tempo fields take decimals.
constexpr std::int32_t kFieldIDs[] = {2200, 2201, 2202, 2102, 2100, 2101};

// FinishCreate makes these two fields CXFloatEditCntrl; the dynamic_casts to that type elsewhere
// in the panel depend on it.
bool IsTempo(std::int32_t inID)
{
    return inID == CXEfxRTTimeStretcherGUI::kNewTempo || inID == CXEfxRTTimeStretcherGUI::kSourceTempo;
}

} // namespace

CXEfxRTTimeStretcherGUI::CXEfxRTTimeStretcherGUI(QWidget* inParent) : CXDSPEffectGUI(inParent) {}

CXEfxRTTimeStretcherGUI::~CXEfxRTTimeStretcherGUI() = default;

CEfxRTTimeStretcher* CXEfxRTTimeStretcherGUI::GetStretcher() const
{
    return dynamic_cast<CEfxRTTimeStretcher*>(GetManager());
}

// kFieldIDs and mFields are matched by index, so a new field must take the same place in both. IDs
// outside the table give null, which lets ListenToMessageFromController call this with any message
// number.
CXEditNumCntrl* CXEfxRTTimeStretcherGUI::GetField(std::int32_t inID) const
{
    for (std::size_t i = 0; i < std::size(kFieldIDs); ++i)
        if (kFieldIDs[i] == inID)
            return mFields[i];
    return nullptr;
}

OSStatus CXEfxRTTimeStretcherGUI::FinishCreate(QWidget* inView)
{
    try {
        LException::ThrowIfError(TakeSubviews(inView));
        if (CXStandardSlider* ratio = MakeSlider(kRatioSlider, CXSlider::kDisplayFloat, 2001); ratio != nullptr) {
            // Provides the same limits that ShowRatio applies to the fields, with 1.0, no change,
            // in the middle.
            ratio->SetTableMinValue(kLowestRatio);
            ratio->SetTableMaxValue(kHighestRatio);
            ratio->SetNumOfDecDigit(2);
            ratio->SetSliderTableValue(1.0);
        }
        if (CXStandardSlider* grain = MakeSlider(kGrainSlider, CXSlider::kDisplayInteger, 2011); grain != nullptr) {
            grain->SetTableMinValue(1.0);
            grain->SetTableMaxValue(20.0);
            grain->SetSliderTableValue(10.0);
        }
        for (std::size_t i = 0; i < std::size(kFieldIDs); ++i) {
            // The layout holds text views as placeholders, on which the edit controls are created.
            // A placeholder that is absent is skipped and its field does not take part.
            QWidget* placeholder = FindHIViewByID(this, {kTextKind, kFieldIDs[i]});
            if (placeholder == nullptr)
                continue;
            if (IsTempo(kFieldIDs[i])) {
                auto* tempo = LException::ThrowIfNil(CXViewCreator::Create<CXFloatEditCntrl>(placeholder));
                tempo->Initialize(1, 2, false, false, 1000, false, 15.0);
                mFields[i] = tempo;
            } else {
                mFields[i] = LException::ThrowIfNil(CXViewCreator::Create<CXEditNumCntrl>(placeholder));
            }
            // The message number is the field's own ID, which is how the listener finds the
            // sending field again.
            mFields[i]->SetValueMessage(kFieldIDs[i]);
            mFields[i]->AddReceiver(this);
        }
        if (QWidget* button = FindHIViewByID(this, {TypeCode("ctrW"), kBpmButton}); button != nullptr) {
            mBpmButton = std::make_unique<CXControlWrapper>(button);
            mBpmButton->SetControlCommandID(kBpmButton);
            mBpmButton->AddReceiver(this);
        }
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return kStatusNoErr;
}

// Recalculates the three result fields for a ratio. With 88200 source frames, 2000 ms and 120 BPM,
// a ratio of 1.25 shows 70560 frames, 1600 ms and 150 BPM; the frames may then range from 58800 to
// 176400 and the tempo from 60 to 180.
void CXEfxRTTimeStretcherGUI::ShowRatio(double inRatio)
{
    // Written as a negation so that NaN is turned away along with zero and negative ratios, before
    // any division.
    if (!(inRatio > 0.0))
        return;
    // The fields send their value when changed; without the pause, showing a ratio could send new
    // ratios computed from rounded fields.
    StopReceiving();
    if (CXEditNumCntrl* frames = GetField(kNewFrames); frames != nullptr) {
        // The limits are renewed before each value, since they follow the source length. The casts
        // cut off the fraction, so 66666.67 frames become 66666.
        frames->SetMinMax(static_cast<std::int32_t>(mSourceFrames / kHighestRatio),
                          static_cast<std::int32_t>(mSourceFrames / kLowestRatio));
        frames->SetValue(static_cast<std::int32_t>(mSourceFrames / inRatio));
    }
    if (CXEditNumCntrl* time = GetField(kNewMilliseconds); time != nullptr) {
        time->SetMinMax(static_cast<std::int32_t>(mSourceMilliseconds / kHighestRatio),
                        static_cast<std::int32_t>(mSourceMilliseconds / kLowestRatio));
        time->SetValue(static_cast<std::int32_t>(mSourceMilliseconds / inRatio));
    }
    auto* tempo = dynamic_cast<CXFloatEditCntrl*>(GetField(kNewTempo));
    auto* source = dynamic_cast<CXFloatEditCntrl*>(GetField(kSourceTempo));
    if (tempo != nullptr && source != nullptr) {
        // Read from the field and not from the effect, so a source tempo the user typed counts at
        // once.
        const double bpm = source->GetDoubleValue();
        tempo->SetMinMax(bpm * kLowestRatio, bpm * kHighestRatio);
        tempo->SetValue(bpm * inRatio, true);
    }
    StartReceiving();
}

OSStatus CXEfxRTTimeStretcherGUI::SetManagerSelf()
{
    CEfxRTTimeStretcher* stretcher = GetStretcher();
    if (stretcher == nullptr) {
        DoErrorDebug("CXEfxRTTimeStretcherGUI::SetManagerSelf", kErrNilPointer);
        return kErrNilPointer;
    }
    StopReceiving();
    const double ratio = stretcher->GetTimeStretchingRatio();
    if (CXStandardSlider* slider = GetSlider(kRatioSlider); slider != nullptr)
        slider->SetSliderTableValue(ratio);
    if (CXStandardSlider* grain = GetSlider(kGrainSlider); grain != nullptr) {
        grain->SetTableMinValue(stretcher->GetMinGrainSize());
        grain->SetTableMaxValue(stretcher->GetMaxGrainSize());
        grain->SetSliderTableValue(stretcher->GetGrainSize());
    }
    mSourceFrames = stretcher->GetNumOfFrames();
    const double rate = stretcher->GetSampleRate();
    // Cut to whole milliseconds, as the field shows them: 100000 frames at 44100 Hz are 2267.57 ms
    // and count as 2267. A rate of zero gives 0, which later keeps the millisecond field from
    // sending a ratio.
    mSourceMilliseconds = rate > 0.0 ? std::trunc(mSourceFrames * 1000.0 / rate) : 0.0;
    if (CXEditNumCntrl* frames = GetField(kSourceFrames); frames != nullptr) {
        // Equal limits and the disabled state make the source length a display only; the same is
        // done for the milliseconds below.
        frames->SetMinMax(static_cast<std::int32_t>(mSourceFrames), static_cast<std::int32_t>(mSourceFrames));
        frames->SetValue(static_cast<std::int32_t>(mSourceFrames));
        frames->setEnabled(false);
    }
    if (CXEditNumCntrl* time = GetField(kSourceMilliseconds); time != nullptr) {
        time->SetMinMax(static_cast<std::int32_t>(mSourceMilliseconds),
                        static_cast<std::int32_t>(mSourceMilliseconds));
        time->SetValue(static_cast<std::int32_t>(mSourceMilliseconds));
        time->setEnabled(false);
    }
    // A tempo of zero or less counts as unknown and is replaced by the default.
    const double tempo = stretcher->GetBPMTempo() > 0.0f ? stretcher->GetBPMTempo() : sDefaultTempo;
    if (auto* source = dynamic_cast<CXFloatEditCntrl*>(GetField(kSourceTempo)); source != nullptr) {
        source->SetMinMax(0.0, 3000.0);
        source->SetValue(tempo, true);
    }
    // Receiving is resumed first because ShowRatio pauses and resumes it on its own. It also has
    // to run after the source tempo is set, which it reads, and it gets 1.0 for an unusable ratio,
    // since it would otherwise leave the fields unfilled.
    StartReceiving();
    ShowRatio(ratio > 0.0 ? ratio : 1.0);
    return kStatusNoErr;
}

void CXEfxRTTimeStretcherGUI::DoCountTempo()
{
    CEfxRTTimeStretcher* stretcher = GetStretcher();
    if (stretcher == nullptr || sBpmDialog == nullptr)
        return;
    std::uint32_t bars = 0;
    float tempo = 0.0f;
    // The dialog gets the rate and length of the audio and fills in bars and tempo; only the tempo
    // is used here.
    if (sBpmDialog(&bars, &tempo, static_cast<std::uint32_t>(stretcher->GetSampleRate()),
                   static_cast<std::uint32_t>(stretcher->GetNumOfFrames())) == 0)
        return;
    StopReceiving();
    // Kept even if the panel has no tempo fields, so the next binding without a tempo of its own
    // starts from it.
    sDefaultTempo = tempo;
    const bool withSlider = GetSlider(kRatioSlider) != nullptr;
    if (auto* source = dynamic_cast<CXFloatEditCntrl*>(GetField(kSourceTempo));
        withSlider && source != nullptr && GetField(kNewTempo) != nullptr)
        source->SetValue(tempo, true);
    StartReceiving();
    // No command: only the tempo the ratio is shown against changes.
    if (withSlider)
        ShowRatio(stretcher->GetTimeStretchingRatio());
}

// Only the command is sent here; the fields follow when the effect's answer arrives in
// ListenFromManager.
void CXEfxRTTimeStretcherGUI::SendRatio(double inRatio)
{
    // A ratio that is not a positive finite number is never sent.
    if (!std::isfinite(inRatio) || !(inRatio > 0.0))
        return;
    SendEffectCommand(kEfxStretchCmdSetRatio, &inRatio, true);
}

OSStatus CXEfxRTTimeStretcherGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (GetStretcher() == nullptr)
        return kStatusNoErr;
    // Null for the sliders and the button, whose numbers are not field IDs; only the field cases
    // use it.
    CXEditNumCntrl* field = GetField(inMessage);
    switch (inMessage) {
    case kRatioSlider:
        if (inParam != nullptr)
            SendRatio(static_cast<const SliderValueMsg*>(inParam)->tableValue);
        return kStatusNoErr;
    case kGrainSlider:
        if (inParam != nullptr) {
            double grain = static_cast<const SliderValueMsg*>(inParam)->tableValue;
            SendEffectCommand(kEfxStretchCmdSetGrainSize, &grain, true);
        }
        return kStatusNoErr;
    case kNewFrames:
        // Source over new length: 88200 frames typed down to 70560 give 1.25. Both must be above
        // zero, which also avoids dividing by an empty field.
        if (field != nullptr && mSourceFrames > 0.0 && field->GetDoubleValue() > 0.0)
            SendRatio(mSourceFrames / field->GetDoubleValue());
        return kStatusNoErr;
    case kNewMilliseconds:
        if (field != nullptr && mSourceMilliseconds > 0.0 && field->GetDoubleValue() > 0.0)
            SendRatio(mSourceMilliseconds / field->GetDoubleValue());
        return kStatusNoErr;
    case kNewTempo:
        // Here the order is reversed, new over source, since tempo rises with the ratio: 150
        // against 120 BPM is 1.25. A source tempo of 0, which its range allows, sends nothing.
        if (CXEditNumCntrl* source = GetField(kSourceTempo); field != nullptr && source != nullptr &&
                                                             source->GetDoubleValue() > 0.0)
            SendRatio(field->GetDoubleValue() / source->GetDoubleValue());
        return kStatusNoErr;
    case kSourceTempo:
        // Only the tempo the ratio is shown against changes.
        ShowRatio(GetStretcher()->GetTimeStretchingRatio());
        return kStatusNoErr;
    case kBpmButton:
        DoCountTempo();
        return kStatusNoErr;
    default:
        return CXAudioEffectGUI::ListenToMessageFromController(inMessage, inParam);
    }
}

void CXEfxRTTimeStretcherGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    CEfxRTTimeStretcher* stretcher = GetStretcher();
    if (stretcher == nullptr)
        return;
    if (inMessage == kEfxStretchCmdSetRatio) {
        // The ratio is asked of the effect and not taken from inParam, so the panel shows what the
        // effect holds and a null parameter does no harm.
        const double ratio = stretcher->GetTimeStretchingRatio();
        if (CXStandardSlider* slider = GetSlider(kRatioSlider); slider != nullptr)
            slider->SetSliderTableValue(ratio);
        ShowRatio(ratio);
        return;
    }
    if (inMessage == kEfxStretchCmdSetGrainSize) {
        // Unlike the ratio, the grain size is taken from the message, as the double that the grain
        // case sends.
        if (CXStandardSlider* grain = GetSlider(kGrainSlider); grain != nullptr && inParam != nullptr)
            grain->SetSliderTableValue(*static_cast<const double*>(inParam));
        return;
    }
    CXAudioEffectGUI::ListenFromManager(inMessage, inParam);
}
