/*
 * Shows the measured levels of a selection and lets the user pick the level to normalize it to.
 * FinishCreate sets up the option box and the slider, and SetManagerSelf then fills the text
 * read-outs from the effect's NormalizeToPrms and moves the slider to the measured peak. User
 * changes arrive in ListenToMessageFromController and go to the effect as commands; a level the
 * effect reports comes back through ListenFromManager. The controls are optional, so each use
 * checks for null.
 */
#include "CXEfxNormalizeToGUI.h"

#include <cmath>
#include <cstdio>

#include <QLabel>
#include <QLineEdit>

#include "CAppError.h"
#include "CEfxNormalizeTo.h"
#include "CXControlWrapper.h"
#include "CXEfxInOutGainGUI.h"
#include "CXStandardSlider.h"
#include "RoundedNumbers.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

constexpr OSType kTextKind = TypeCode("TxCT");

// Amplitude to dB: 0.5 gives about -6.02, and the sign is ignored, so -0.5 gives the same. Silence
// gets -400 because log10(0) is minus infinity, which could be neither formatted nor put on the
// slider usefully.
double LevelOf(double inAmplitude)
{
    const double magnitude = std::fabs(inAmplitude);
    return magnitude > 0.0 ? 20.0 * std::log10(magnitude) : -400.0;
}

} // namespace

CXEfxNormalizeToGUI::CXEfxNormalizeToGUI(QWidget* inParent) : CXDSPEffectGUI(inParent) {}

CXEfxNormalizeToGUI::~CXEfxNormalizeToGUI() = default;

// Null when there is no manager or it is of another type; each caller checks for that.
CEfxNormalizeTo* CXEfxNormalizeToGUI::GetNormalizer() const
{
    return dynamic_cast<CEfxNormalizeTo*>(GetManager());
}

// 3723004 ms becomes "01:02:03:004". Minutes and seconds wrap at 60 but hours do not, so from 100
// hours on the text grows wider instead of starting again; the buffer has room for the largest
// 64-bit input.
std::string CXEfxNormalizeToGUI::TimeText(std::uint64_t inMilliseconds)
{
    char text[64];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu:%03llu",
                  static_cast<unsigned long long>(inMilliseconds / 3600000),
                  static_cast<unsigned long long>(inMilliseconds / 60000 % 60),
                  static_cast<unsigned long long>(inMilliseconds / 1000 % 60),
                  static_cast<unsigned long long>(inMilliseconds % 1000));
    return text;
}

OSStatus CXEfxNormalizeToGUI::FinishCreate(QWidget* inView)
{
    try {
        // Turned into an exception so that a failure here and one thrown while the controls are
        // built leave by the same catch, as a status.
        LException::ThrowIfError(TakeSubviews(inView));
        if (QWidget* box = FindHIViewByID(this, {TypeCode("ctrW"), kOptionBox}); box != nullptr) {
            mOption = std::make_unique<CXControlWrapper>(box);
            // Set before the panel becomes a receiver, so the starting value does not reach it as
            // a user's choice.
            mOption->SetValue(0);
            mOption->SetControlCommandID(kOptionBox);
            mOption->AddReceiver(this);
        }
        if (CXStandardSlider* level = MakeSlider(kLevelSlider, CXSlider::kDisplayFloat, 5002); level != nullptr) {
            // The same eight levels as the gain panel's slider, so the count must stay in step
            // with kGainTable.
            level->SetTable(CXEfxInOutGainGUI::kGainTable, 8);
            level->UseMinValueSpecialStr(true, "-INF");
            level->SetNumOfDecDigit(2);
            level->SetSliderTableValue(0.0);
        }
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return kStatusNoErr;
}

std::string CXEfxNormalizeToGUI::GetReadOut(std::int32_t inID) const
{
    // The lookup takes a non-const view; the const_cast only serves to read the text, nothing is
    // changed.
    QWidget* text = FindHIViewByID(const_cast<CXEfxNormalizeToGUI*>(this), {kTextKind, inID});
    if (auto* label = qobject_cast<QLabel*>(text); label != nullptr)
        return label->text().toStdString();
    if (auto* field = qobject_cast<QLineEdit*>(text); field != nullptr)
        return field->text().toStdString();
    return {};
}

OSStatus CXEfxNormalizeToGUI::SetManagerSelf()
{
    CEfxNormalizeTo* normalizer = GetNormalizer();
    CEfxNormalizeTo::NormalizeToPrms prms;
    // A missing normalizer and a failed measurement query share one error path below; normalizer
    // is used again only after this status is known to be good.
    OSStatus status = normalizer == nullptr ? kErrNilPointer : normalizer->GetNormalizeToPrms(&prms);
    if (status == kStatusNoErr) {
        const double rate = normalizer->GetSampleRate();
        // A peak at frame 66150 with a rate of 44100 Hz gives 1500 ms. A rate of zero gives 0
        // instead of a division by zero.
        const auto milliseconds =
            rate > 0.0 ? static_cast<std::uint64_t>(std::llround(static_cast<double>(prms.peakPosition) * 1000.0 / rate))
                       : 0;
        // Each pair is a view ID and its text. The RMS level appears twice: 0.25 is 25 percent in
        // 2104 and about -12.04 dB in 2106. ID 2105 is left out because it is the option box.
        const std::pair<std::int32_t, std::string> readOut[] = {
            {2100, std::to_string(prms.peakPosition)},
            {2101, TimeText(milliseconds)},
            {2102, FormatRounded(prms.peakValue, 2)},
            {2103, FormatRounded(LevelOf(prms.peakValue), 2)},
            {2104, FormatRounded(prms.rmsLevel * 100.0, 2)},
            {2106, FormatRounded(LevelOf(prms.rmsLevel), 2)},
            {2107, std::to_string(prms.clippedSamples)},
            {2108, FormatRounded(prms.clipRatio, 6)},
        };
        // A read-out may be a label or an edit field. One that is missing or of another type sets
        // the error but does not stop the loop, so the others are still filled.
        for (const auto& [id, text] : readOut) {
            QWidget* control = FindHIViewByID(this, {kTextKind, id});
            if (auto* label = qobject_cast<QLabel*>(control); label != nullptr)
                label->setText(QString::fromStdString(text));
            else if (auto* field = qobject_cast<QLineEdit*>(control); field != nullptr)
                field->setText(QString::fromStdString(text));
            else
                status = kErrNilPointer;
        }
    }
    if (status != kStatusNoErr) {
        DoErrorDebug("CXEfxNormalizeToGUI::SetManagerSelf", status);
        return status;
    }
    // The slider starts at the peak's own level: the selection as it is.
    if (CXStandardSlider* level = GetSlider(kLevelSlider); level != nullptr)
        level->SetSliderTableValue(LevelOf(prms.peakValue));
    return kStatusNoErr;
}

OSStatus CXEfxNormalizeToGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    // Messages without a parameter end here and do not reach the base class either; the branches
    // below rely on this when they dereference inParam.
    if (inParam == nullptr)
        return kStatusNoErr;
    CEfxNormalizeTo* normalizer = GetNormalizer();
    if (inMessage == kLevelSlider) {
        if (normalizer != nullptr && GetSlider(kLevelSlider) != nullptr) {
            // The slider reports a double, but the level travels as a float in both directions:
            // ListenFromManager reads it back through a float pointer, so the two must change
            // together.
            float level = static_cast<float>(static_cast<const SliderValueMsg*>(inParam)->tableValue);
            normalizer->DoCommand(kEfxNormalizeCmdSetLevel, &level);
        }
        return kStatusNoErr;
    }
    if (inMessage == kOptionBox) {
        if (normalizer != nullptr && mOption != nullptr) {
            // Copied to a local because the command gets a non-const pointer and the incoming
            // value is read as const.
            std::int32_t option = *static_cast<const std::int32_t*>(inParam);
            normalizer->DoCommand(kEfxNormalizeCmdSetOption, &option);
        }
        return kStatusNoErr;
    }
    return CXAudioEffectGUI::ListenToMessageFromController(inMessage, inParam);
}

void CXEfxNormalizeToGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    if (GetNormalizer() == nullptr)
        return;
    // Moves the slider to the level the effect reports; the message is consumed even when the
    // slider or the value is missing.
    if (inMessage == kEfxNormalizeCmdSetLevel) {
        if (CXStandardSlider* level = GetSlider(kLevelSlider); level != nullptr && inParam != nullptr)
            level->SetSliderTableValue(*static_cast<const float*>(inParam));
        return;
    }
    CXAudioEffectGUI::ListenFromManager(inMessage, inParam);
}
