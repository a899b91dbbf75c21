/*
 * Computes a tempo from three number fields and a frame range, and shows it as text. MakeControls
 * must succeed before DoDetectBpm can count; the range comes from SetRange. The tempo is kept as a
 * double for callers, while the text is normally built from whole numbers.
 */
#include "CXBpmFields.h"

#include <cmath>
#include <cstdio>

#include "CXEditNumCntrl.h"
#include "CXStaticTextWrapper.h"
#include "CXView.h"
#include "SheetControls.h"
#include "StatusCodes.h"

CXBpmFields::CXBpmFields() = default;

CXBpmFields::~CXBpmFields() = default;

std::string CXBpmFields::TempoText(double inTempo)
{
    // The negated comparison also turns a value that is not a number into 0, and the upper limit
    // keeps the conversion to long long in range.
    if (!(inTempo >= 0.0) || inTempo > 1e15)
        inTempo = 0.0;
    const double whole = std::trunc(inTempo);
    const auto thousandths = static_cast<long long>(std::trunc((inTempo - whole) * 1000.0));
    char text[64];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(whole), thousandths);
    return text;
}

std::string CXBpmFields::TempoText(std::uint32_t inRate, std::uint32_t inBeats, std::uint32_t inLength)
{
    if (inLength == 0)
        return TempoText(0.0);
    // Counted in whole numbers: a tempo of exactly 235.2 beats a minute is
    // just below it as a double and would lose a thousandth when truncated.
    const std::uint64_t count = std::uint64_t{inRate} * 60u * inBeats;
    const std::uint64_t whole = count / inLength;
    // For 4 beats over 45000 frames at 44100 Hz the count is 10584000: the whole part is 235, the
    // remainder 9000, and 9000 x 1000 / 45000 gives 200, so "235.200".
    const std::uint64_t thousandths = count % inLength * 1000u / inLength;
    char text[64];
    std::snprintf(text, sizeof text, "%llu.%03llu", static_cast<unsigned long long>(whole),
                  static_cast<unsigned long long>(thousandths));
    return text;
}

OSStatus CXBpmFields::MakeControls(QWidget* inRoot, CReceiver* inListener)
{
    mBars = SheetControls::MakeNumField(inRoot, kBarsID, 1, 999, 1, nullptr);
    mBeatsPerBar = SheetControls::MakeNumField(inRoot, kBeatsPerBarID, 1, 99, 4, nullptr);
    mExtraBeats = SheetControls::MakeNumField(inRoot, kExtraBeatsID, 0, 999, 0, nullptr);
    if (mBars == nullptr || mBeatsPerBar == nullptr || mExtraBeats == nullptr)
        return kErrNilPointer;
    QWidget* label = CXView::FindHIViewByID(inRoot, {TypeCode("bpmD"), 3002});
    if (label == nullptr)
        return kErrNilPointer;
    mTempoText = std::make_unique<CXStaticTextWrapper>(label);
    if (inListener != nullptr) {
        // The listener is attached only after all controls were found, so a failed call leaves no
        // receiver behind.
        mBars->AddReceiver(inListener);
        mExtraBeats->AddReceiver(inListener);
        mBeatsPerBar->AddReceiver(inListener);
    }
    return kStatusNoErr;
}

OSStatus CXBpmFields::DoDetectBpm()
{
    if (mBars == nullptr || mBeatsPerBar == nullptr || mExtraBeats == nullptr)
        return kStatusMissingObject;
    // 2 bars of 4 beats and 1 extra beat count as 9.
    const double beats = static_cast<double>(mExtraBeats->GetValue()) +
                         static_cast<double>(mBeatsPerBar->GetValue()) * mBars->GetValue();
    mTempo = mLength == 0 ? 0.0 : static_cast<double>(mRate) * 60.0 * beats / mLength;
    if (mTempoText != nullptr) {
        // The fields hold at most 999 + 99 x 999 beats; a count outside that
        // is shown from the double.
        const bool counted = beats >= 0.0 && beats <= 1.0e6;
        // The largest count, 99900, lies well below the limit of a million, which also keeps the
        // cast to 32 bits valid.
        mTempoText->SetDescriptor(counted ? TempoText(mRate, static_cast<std::uint32_t>(beats), mLength)
                                          : TempoText(mTempo));
    }
    return kStatusNoErr;
}

std::string CXBpmFields::GetTempoText() const
{
    return mTempoText != nullptr ? mTempoText->GetDescriptor() : std::string();
}
