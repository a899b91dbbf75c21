/*
 * Turns batch settings, list positions and progress into what the view's controls show, and back
 * again. The functions keep no state: each result depends only on the arguments and on constant
 * tables. Slider travels from 0 to 1 pass through a table of values, with one function for each
 * direction, so both read the same table. Output settings go to menu items and back through a
 * matching pair of functions, whose numbering has to be changed together.
 */
#include "BatchViewRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "RoundedNumbers.h"

namespace BatchViewRules {

namespace {

// The tables must rise strictly: Invert searches upwards and divides by the difference of
// neighbours. Uneven steps give the range near 0 dB more of the travel.
constexpr double kNormalizeLevels[] = {-96.0, -48.0, -24.0, -12.0, -6.0, -3.0, 0.0, 6.0};
constexpr double kPitchSemitones[] = {-48.0, -24.0, -12.0, -4.0, 0.0, 5.0, 12.0};

// A table of n values over the travel 0..1 in n - 1 equal segments.
template <std::size_t N>
double Interpolate(const double (&inTable)[N], double inTravel)
{
    // For the normalize table, travel 0.5 gives t = 3.5, so i = 3 and the value lies halfway
    // between -12 and -6, at -9.
    const double t = std::clamp(inTravel, 0.0, 1.0) * static_cast<double>(N - 1);
    // At travel 1 the index would be the last entry, which has no right neighbour. Limited to N -
    // 2, the last segment is used with weight 1 and yields the last entry exactly.
    const auto i = std::min<std::size_t>(static_cast<std::size_t>(t), N - 2);
    return inTable[i] + (inTable[i + 1] - inTable[i]) * (t - static_cast<double>(i));
}

template <std::size_t N>
double Invert(const double (&inTable)[N], double inValue)
{
    // Values at or below the first entry, and NaN, give 0; those above the last give 1. Between
    // them the segment is found first: -9 lies halfway in segment 3 of the normalize table, and
    // 3.5 / 7 = 0.5 undoes Interpolate.
    if (!(inValue > inTable[0]))
        return 0.0;
    for (std::size_t i = 0; i + 1 < N; ++i)
        if (inValue <= inTable[i + 1])
            return (static_cast<double>(i) + (inValue - inTable[i]) / (inTable[i + 1] - inTable[i])) /
                   static_cast<double>(N - 1);
    return 1.0;
}

} // namespace

const int kListedRates[11] = {8000, 11025, 15000, 16000, 22050, 30000, 32000, 44100, 48000, 96000, 192000};

std::string ItemNumberText(std::int32_t inNumber)
{
    // Padded to three digits below 100, as in "007"; from 100 on the number has its digits
    // already.
    char text[16];
    std::snprintf(text, sizeof text, inNumber < 100 ? "%03d" : "%d", inNumber);
    return text;
}

std::string TimeText(std::uint32_t inFrames, float inRate, int inMode)
{
    // A rate of zero, below zero or NaN gives an empty text, which also keeps the divisions below
    // valid.
    if (!(inRate > 0.0f))
        return {};
    char text[48];
    // Rounded to the digits shown, as every display of a position is.
    const auto ms = static_cast<std::uint64_t>(std::llround(static_cast<double>(inFrames) * 1000.0 / static_cast<double>(inRate)));
    switch (inMode) {
    case 0:
        // At 44100 Hz, 66150 frames are 1500 ms and show as 00:00:01:500. Rounding before the
        // split lets 999.6 ms carry into the next second.
        std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu:%03llu",
                      static_cast<unsigned long long>(ms / 3600000), static_cast<unsigned long long>(ms / 60000 % 60),
                      static_cast<unsigned long long>(ms / 1000 % 60), static_cast<unsigned long long>(ms % 1000));
        break;
    case 2:
        return FormatRounded(static_cast<double>(inFrames) / static_cast<double>(inRate), 2);
    case 3:
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(ms));
        break;
    default:
        std::snprintf(text, sizeof text, "%u", inFrames);
        break;
    }
    return text;
}

std::int32_t DropLine(int inY, std::int32_t inRowCount)
{
    // The result is a line from 1 up to the row count, or 1 for an empty list, wherever the drop
    // lands.
    std::int32_t line = std::max(0, inY - 1) / kRowHeight;
    if (line == 0)
        line = 1;
    return std::min(line, std::max<std::int32_t>(inRowCount, 1));
}

std::vector<std::int32_t> ShiftRange(std::int32_t inAnchor, std::int32_t inClicked)
{
    // Both ends are included and the order is rising, whichever of the two was clicked first.
    std::vector<std::int32_t> items;
    for (std::int32_t n = std::min(inAnchor, inClicked); n <= std::max(inAnchor, inClicked); ++n)
        items.push_back(n);
    return items;
}

void MoveSelection(Move inMove, std::int32_t inFirst, std::int32_t inLast, std::int32_t inCount, std::int32_t* outFirst,
                   std::int32_t* outLast)
{
    std::int32_t first = inFirst;
    std::int32_t last = inLast;
    // Without a selection, any move selects the first item.
    if (first <= 0 || last <= 0) {
        first = last = 1;
    } else {
        switch (inMove) {
        case Move::kExtendUp:
            first = std::max(1, first - 1);
            break;
        case Move::kExtendDown:
            last = std::min(inCount, last + 1);
            break;
        case Move::kUp:
            first = last = std::max(1, first - 1);
            break;
        case Move::kDown:
            first = last = std::min(inCount, last + 1);
            break;
        }
    }
    *outFirst = first;
    *outLast = last;
}

int ProgressThousandths(float inFraction)
{
    // NaN counts as no progress. The product is cut, not rounded, so 0.9996 gives 999 and the full
    // 1000 waits for the end.
    if (!(inFraction > 0.0f))
        return 0;
    return std::min(1000, static_cast<int>(inFraction * 1000.0f));
}

OutFileItems ItemsOfOutFile(const BatchOutFilePrms& inPrms)
{
    OutFileItems items;
    items.format = inPrms.fileFormat >= 1 && inPrms.fileFormat <= 3 ? inPrms.fileFormat : 5;
    switch (inPrms.bits) {
    case 8:
        items.bits = 1;
        break;
    case 16:
        items.bits = 2;
        // Items 4 and 5 are both 32 bits, integer and float; OutFileOfItems tells them apart again
        // by the float flag.
        break;
    case 24:
        items.bits = 3;
        break;
    case 32:
        items.bits = inPrms.float32 != 0 ? 5 : 4;
        break;
    default:
        items.bits = 7;
        break;
    }
    // Mono takes items 2 to 4, one for each mono source, so source 3 becomes item 4 and the way
    // back subtracts 1.
    if (inPrms.channels == 2)
        items.channels = 1;
    else if (inPrms.channels == 1)
        items.channels = 1 + std::clamp(inPrms.monoSource, 1, 3);
    else
        items.channels = 6;
    // A listed rate becomes its place counted from 1: 44100 stands at index 7 and is item 8, which
    // OutFileOfItems reads back from index 7.
    const int* listed = std::find(std::begin(kListedRates), std::end(kListedRates), inPrms.sampleRate);
    if (inPrms.sampleRate <= 0) {
        items.rate = kKeepRateItem;
    } else if (listed != std::end(kListedRates)) {
        items.rate = static_cast<int>(listed - std::begin(kListedRates)) + 1;
    } else {
        // An unlisted rate shows in the custom field.
        items.customRate = true;
        items.customValue = std::clamp(inPrms.sampleRate, 8000, 192000);
    }
    items.quality = std::clamp(inPrms.quality, 1, 5);
    return items;
}

BatchOutFilePrms OutFileOfItems(const OutFileItems& inItems)
{
    BatchOutFilePrms out;
    out.fileFormat = inItems.format >= 1 && inItems.format <= 3 ? inItems.format : BatchOutFilePrms::kKeep;
    out.float32 = 0;
    switch (inItems.bits) {
    case 1:
        out.bits = 8;
        break;
    case 2:
        out.bits = 16;
        break;
    case 3:
        out.bits = 24;
        break;
    case 4:
        out.bits = 32;
        break;
    case 5:
        out.bits = 32;
        out.float32 = 1;
        break;
    default:
        out.bits = BatchOutFilePrms::kKeep;
        break;
    }
    out.monoSource = BatchOutFilePrms::kMonoMix;
    if (inItems.channels == 1) {
        out.channels = 2;
    } else if (inItems.channels >= 2 && inItems.channels <= 4) {
        out.channels = 1;
        out.monoSource = inItems.channels - 1;
    } else {
        out.channels = BatchOutFilePrms::kKeep;
    }
    // The custom value is limited to the range of the list: 4000 becomes 8000, which
    // ItemsOfOutFile then shows as the listed item 1. An item outside 1 to 11 gives -1, which it
    // shows as the kept rate.
    if (inItems.customRate)
        out.sampleRate = std::clamp(inItems.customValue, 8000, 192000);
    else
        out.sampleRate = inItems.rate >= 1 && inItems.rate <= 11 ? kListedRates[inItems.rate - 1] : -1;
    out.quality = inItems.quality;
    return out;
}

double CurveExponentOfItem(int inItem)
{
    return inItem == 2 ? 0.5 : inItem == 3 ? 0.25 : 0.75;
}

int CurveItemOfExponent(double inExponent)
{
    // The limits lie midway between the three exponents, so a value from elsewhere gets the
    // nearest item: 0.6 shows as item 2.
    return inExponent <= 0.375 ? 3 : inExponent <= 0.625 ? 2 : 1;
}

double NormalizeLevelOfTravel(double inTravel) { return Interpolate(kNormalizeLevels, inTravel); }
double NormalizeTravelOfLevel(double inLevel) { return Invert(kNormalizeLevels, inLevel); }

std::string NormalizeText(double inLevel)
{
    // The bottom of the table stands for silence in the text, so -96 and anything below it show no
    // number.
    if (!(inLevel > kNormalizeLevels[0]))
        return "-INF";
    return FormatRounded(inLevel, 1);
}

// Twelve semitones double the ratio, and -12 halve it. The inverse below gives 0 for a ratio that
// is not positive, which has no logarithm.
double RatioOfSemitones(double inSemitones) { return std::pow(2.0, inSemitones / 12.0); }
double SemitonesOfRatio(double inRatio) { return inRatio > 0.0 ? 12.0 * std::log2(inRatio) : 0.0; }
double PitchRatioOfTravel(double inTravel) { return RatioOfSemitones(Interpolate(kPitchSemitones, inTravel)); }
// A ratio of 1 is 0 semitones, the fifth of seven entries, so the slider stands at 4 / 6 and not
// in the middle.
double PitchTravelOfRatio(double inRatio) { return Invert(kPitchSemitones, SemitonesOfRatio(inRatio)); }

} // namespace BatchViewRules
