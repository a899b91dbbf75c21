/*
 * Moves a sample data description between a parameter record and the panel's controls. The
 * constructor sets the defaults, Start overwrites them from the record, ControlChanged keeps the
 * number fields to digits, and Accepting writes the controls back. With a null record the controls
 * keep their defaults and nothing is written.
 */
#include "CXRawDataArea.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "CAudioFilePrms.h"
#include "CXAudioPutArea.h"

CXRawDataArea::CXRawDataArea(CAudioFilePrms* ioPrms, bool inOpening, std::uint8_t inOption)
    : mPrms(ioPrms), mOpening(inOpening)
{
    AddControl(kSampleFormatPopup, FileDialogAreaControl::Kind::kPopup, CXAudioPutArea::kSample16);
    AddControl(kChannelsPopup, FileDialogAreaControl::Kind::kPopup, CXAudioPutArea::kChannelsStereo);
    AddControl(kSampleRateEdit, FileDialogAreaControl::Kind::kNumberEdit, 0, "44100");
    // Added in the save form too, because Accepting reads it in both forms.
    AddControl(kSampleOffsetEdit, FileDialogAreaControl::Kind::kNumberEdit, 0, "0");
    AddControl(kByteOrderPopup, FileDialogAreaControl::Kind::kPopup, kBigEndian);
    if (mOpening)
        AddControl(kOptionCheckbox, FileDialogAreaControl::Kind::kCheckbox, inOption != 0 ? 1 : 0);
}

void CXRawDataArea::Start(FileDialogHost&)
{
    if (mPrms == nullptr)
        return;
    SetValue(kSampleFormatPopup, CXAudioPutArea::SampleFormatItemOf(*mPrms));
    // Other channel counts leave the pop-up at stereo, so accepting it unchanged writes 2.
    if (mPrms->GetNumOfChannels() == 1)
        SetValue(kChannelsPopup, CXAudioPutArea::kChannelsMono);
    else if (mPrms->GetNumOfChannels() == 2)
        SetValue(kChannelsPopup, CXAudioPutArea::kChannelsStereo);
    const double rate = mPrms->GetSamplingFreq();
    // Drops the fraction (44100.5 shows 44100) and clamps before the cast, which is undefined for
    // a double out of the integer's range; NaN and infinity show 0.
    const double whole = std::isfinite(rate) ? std::clamp(std::floor(rate), 0.0, 2147483647.0) : 0.0;
    SetText(kSampleRateEdit, std::to_string(static_cast<std::int64_t>(whole)));
    if (mPrms->GetByteOrder() == kByteOrderBigEndian)
        SetValue(kByteOrderPopup, kBigEndian);
    else if (mPrms->GetByteOrder() == kByteOrderLittleEndian)
        SetValue(kByteOrderPopup, kLittleEndian);
    // The save panel keeps its own offset: raw data is written from its start.
    if (mOpening)
        SetText(kSampleOffsetEdit, std::to_string(mPrms->GetSampleOffset()));
}

void CXRawDataArea::ControlChanged(FileDialogHost&, std::int32_t inID)
{
    if (inID == kSampleRateEdit || inID == kSampleOffsetEdit)
        SetText(inID, CXAudioPutArea::DigitsOf(TextOf(inID)));
}

void CXRawDataArea::Accepting(FileDialogHost&)
{
    if (mPrms == nullptr)
        return;
    CXAudioPutArea::ApplySampleFormatItem(ValueOf(kSampleFormatPopup), *mPrms);
    if (ValueOf(kChannelsPopup) == CXAudioPutArea::kChannelsStereo)
        mPrms->SetNumOfChannels(2);
    else if (ValueOf(kChannelsPopup) == CXAudioPutArea::kChannelsMono)
        mPrms->SetNumOfChannels(1);
    // Float holds whole numbers exactly up to 16777216, so no rate within the limits is rounded.
    mPrms->SetSamplingFreq(static_cast<float>(CXAudioPutArea::ReadSampleRate(TextOf(kSampleRateEdit))));
    const std::int32_t order = ValueOf(kByteOrderPopup);
    // ByteOrderOfItem takes any unknown item as little-endian; this check leaves the record's
    // order alone instead.
    if (order == kBigEndian || order == kLittleEndian)
        mPrms->SetByteOrder(ByteOrderOfItem(order));
    mPrms->SetSampleOffset(ReadSampleOffset(TextOf(kSampleOffsetEdit)));
}

std::int32_t CXRawDataArea::ByteOrderOfItem(std::int32_t inItem)
{
    return inItem == kBigEndian ? kByteOrderBigEndian : kByteOrderLittleEndian;
}

// Skips leading spaces and stops at the first non-digit: " 12x4" gives 12, and empty text 0.
std::uint32_t CXRawDataArea::ReadSampleOffset(const std::string& inText)
{
    std::size_t at = 0;
    while (at < inText.size() && inText[at] == ' ')
        ++at;
    if (at < inText.size() && inText[at] == '-')
        return 0;
    std::uint64_t bytes = 0;
    // Capping at every digit keeps the 64-bit product from overflowing however long the text is;
    // "5000000000" gives 4294967295.
    for (; at < inText.size() && CXAudioPutArea::KeyFilter(inText[at]); ++at)
        bytes = std::min<std::uint64_t>(bytes * 10 + static_cast<std::uint64_t>(inText[at] - '0'),
                                        std::numeric_limits<std::uint32_t>::max());
    return static_cast<std::uint32_t>(bytes);
}
