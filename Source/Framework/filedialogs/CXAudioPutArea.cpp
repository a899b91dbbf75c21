/*
 * Lets the user pick format, sample size, channels and rate in a save dialog and writes them into
 * the caller's parameter record. Start loads the pop-ups and the rate from that record,
 * ControlChanged keeps them consistent with each other and with the file name, and Accepting
 * stores the result. The record is changed only in Accepting, and without a record Start and
 * Accepting do nothing.
 */
#include "CXAudioPutArea.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "CAudioFilePrms.h"
#include "CXNavFileUtilities.h"
#include "SampleRateLimits.h"
#include "TextEncoding.h"

namespace {

constexpr OSType kTypeAIFF = TypeCode("AIFF");
constexpr OSType kTypeSD2 = TypeCode("Sd2f");
constexpr OSType kTypeWAVE = TypeCode("WAVE");

} // namespace

CXAudioPutArea::CXAudioPutArea(std::string inWindowName, CAudioFilePrms* ioPrms, OSType inFileType,
                               std::vector<std::string> inExtensions)
    : mWindowName(std::move(inWindowName)), mPrms(ioPrms), mFileType(inFileType), mExtensions(std::move(inExtensions))
{
    // Starting values until Start replaces them; the channel pop-up keeps stereo when the record
    // has neither one nor two channels.
    AddControl(kFormatPopup, FileDialogAreaControl::Kind::kPopup, kFormatAIFF);
    AddControl(kSampleFormatPopup, FileDialogAreaControl::Kind::kPopup, kSample16);
    AddControl(kChannelsPopup, FileDialogAreaControl::Kind::kPopup, kChannelsStereo);
    AddControl(kSampleRateEdit, FileDialogAreaControl::Kind::kNumberEdit, 0, "44100");
}

void CXAudioPutArea::Start(FileDialogHost& ioHost)
{
    if (mPrms == nullptr)
        return;
    // Any type other than the SD2 and WAVE codes falls back to AIFF. The pop-up has to be set
    // before SwapExtension, which reads the format from it.
    SetValue(kFormatPopup, mFileType == kTypeSD2 ? kFormatSD2 : mFileType == kTypeWAVE ? kFormatWAVE : kFormatAIFF);
    SwapExtension(ioHost);
    SetValue(kSampleFormatPopup, SampleFormatItemOf(*mPrms));
    // Other channel counts leave the pop-up as it is: the file written
    // then has what it shows.
    if (mPrms->GetNumOfChannels() == 1)
        SetValue(kChannelsPopup, kChannelsMono);
    else if (mPrms->GetNumOfChannels() == 2)
        SetValue(kChannelsPopup, kChannelsStereo);
    const double rate = mPrms->GetSamplingFreq();
    // The clamp keeps the cast below in range, and a rate that is not finite shows as 0. A rate of
    // 44100.7 shows as 44100.
    const double whole = std::isfinite(rate) ? std::clamp(std::floor(rate), 0.0, 2147483647.0) : 0.0;
    // Remembered so that Accepting can tell an untouched rate from an edited one.
    mStartRateText = std::to_string(static_cast<std::int64_t>(whole));
    SetText(kSampleRateEdit, mStartRateText);
}

void CXAudioPutArea::ControlChanged(FileDialogHost& ioHost, std::int32_t inID)
{
    switch (inID) {
    case kFormatPopup:
        // The name follows the new format first; then a float sample size that does not go with
        // SD2 is replaced.
        SwapExtension(ioHost);
        KeepSD2FromFloats();
        break;
    case kSampleFormatPopup:
        KeepSD2FromFloats();
        break;
    case kSampleRateEdit:
        // Typed text is cut down to its digits, so "44.1k" becomes "441".
        SetText(kSampleRateEdit, DigitsOf(TextOf(kSampleRateEdit)));
        break;
    default:
        break;
    }
}

void CXAudioPutArea::Accepting(FileDialogHost& ioHost)
{
    if (mPrms == nullptr)
        return;
    // A name typed with the extension of another of the formats writes that
    // format: a ".aif" file never holds a WAVE file.
    if (const std::int32_t named = FormatItemOfName(ioHost.GetSaveFileName());
        named != 0 && named != ValueOf(kFormatPopup)) {
        // The name wins over the pop-up. Changing the format here may bring in SD2, so the float
        // rule has to run again before the sample format is read.
        SetValue(kFormatPopup, named);
        KeepSD2FromFloats();
    }
    const std::int32_t format = ValueOf(kFormatPopup);
    mPrms->SetFileType(format == kFormatSD2 ? kTypeSD2 : format == kFormatWAVE ? kTypeWAVE : kTypeAIFF);
    ApplySampleFormatItem(ValueOf(kSampleFormatPopup), *mPrms);
    if (ValueOf(kChannelsPopup) == kChannelsStereo)
        mPrms->SetNumOfChannels(2);
    else if (ValueOf(kChannelsPopup) == kChannelsMono)
        mPrms->SetNumOfChannels(1);
    const std::string rate = TextOf(kSampleRateEdit);
    // An untouched field keeps the record's exact rate: 44100.5 shows as "44100" and is still
    // stored as 44100.5. The text is read when it was edited, when Start set no text, or when the
    // record's rate is not usable.
    if (mStartRateText.empty() || rate != mStartRateText || !SampleRateLimits::IsUsable(mPrms->GetSamplingFreq()))
        mPrms->SetSamplingFreq(static_cast<float>(ReadSampleRate(rate)));
}

std::int32_t CXAudioPutArea::FormatItemOfName(const std::string& inName)
{
    const std::size_t dot = inName.find_last_of('.');
    // A name without a dot, or whose only dot comes first, such as ".aif", has no extension and
    // names no format. "take.WAVE" gives kFormatWAVE, because the extension is lowered first.
    if (dot == std::string::npos || dot == 0)
        return 0;
    const std::string extension = ASCIILower(std::string_view(inName).substr(dot + 1));
    if (extension == "aif" || extension == "aiff" || extension == "aifc")
        return kFormatAIFF;
    if (extension == "sd2" || extension == "sd2f")
        return kFormatSD2;
    if (extension == "wav" || extension == "wave")
        return kFormatWAVE;
    return 0;
}

// Goes by bytes per sample; sizes other than 1, 3 and 4 show as 16 bits.
std::int32_t CXAudioPutArea::SampleFormatItemOf(const CAudioFilePrms& inPrms)
{
    switch (inPrms.GetNumOfBytesPerSample()) {
    case 1:
        return kSample8;
    case 3:
        return kSample24;
    case 4:
        return inPrms.GetAre32BitsFloats() != 0 ? kSample32Float : kSample32;
    default:
        return kSample16;
    }
}

// The float flag is set only for the two 32-bit items, where it tells them apart. An unknown item
// leaves the record as it is.
void CXAudioPutArea::ApplySampleFormatItem(std::int32_t inItem, CAudioFilePrms& ioPrms)
{
    switch (inItem) {
    case kSample8:
        ioPrms.SetBitPerSample(8);
        break;
    case kSample16:
        ioPrms.SetBitPerSample(16);
        break;
    case kSample24:
        ioPrms.SetBitPerSample(24);
        break;
    case kSample32:
        ioPrms.SetBitPerSample(32);
        ioPrms.Set32BitsAreFloats(0);
        break;
    case kSample32Float:
        ioPrms.SetBitPerSample(32);
        ioPrms.Set32BitsAreFloats(1);
        break;
    default:
        break;
    }
}

std::string CXAudioPutArea::DigitsOf(std::string inText)
{
    inText.erase(std::remove_if(inText.begin(), inText.end(), [](char inCharacter) { return !KeyFilter(inCharacter); }),
                 inText.end());
    return inText;
}

bool CXAudioPutArea::KeyFilter(char inCharacter)
{
    // The cast is needed because isdigit is undefined for negative values, which a plain char can
    // have in non-ASCII text.
    return std::isdigit(static_cast<unsigned char>(inCharacter)) != 0;
}

std::int32_t CXAudioPutArea::ReadSampleRate(const std::string& inText)
{
    std::int64_t hertz = 0;
    for (char character : inText) {
        if (!KeyFilter(character))
            break;
        // Capping at each step keeps a long run of digits from overflowing: the product starts
        // from at most 2147483647, which fits 64 bits easily.
        hertz = std::min<std::int64_t>(hertz * 10 + (character - '0'), std::numeric_limits<std::int32_t>::max());
    }
    // Text without a leading digit, the empty text included, reads as 0 and so becomes
    // kMinSampleRate.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(hertz, kMinSampleRate, kMaxSampleRate));
}

void CXAudioPutArea::SwapExtension(FileDialogHost& ioHost)
{
    const std::int32_t index = ValueOf(kFormatPopup) - 1;
    // Pop-up values count from 1. A value with no matching extension leaves the file name alone.
    if (index < 0 || static_cast<std::size_t>(index) >= mExtensions.size())
        return;
    ioHost.SetSaveFileName(
        CXNavFileUtilities::SwapExtension(ioHost.GetSaveFileName(), mExtensions, static_cast<std::size_t>(index)));
}

void CXAudioPutArea::KeepSD2FromFloats()
{
    // Only the number type changes, from 32-bit floats to 32-bit integers; the sample size stays.
    if (ValueOf(kFormatPopup) == kFormatSD2 && ValueOf(kSampleFormatPopup) == kSample32Float)
        SetValue(kSampleFormatPopup, kSample32);
}
