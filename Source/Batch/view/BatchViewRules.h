#pragma once
// The arithmetic of the batch window that needs no widget: the table's row
// and time texts, its drop line and Shift-click ranges, the keyboard moves of
// the selection, the progress bar's thousandths, and the sheets' mappings
// between their controls and the model's values.

#include <cstdint>
#include <string>
#include <vector>

#include "BatchSettings.h"

namespace BatchViewRules {

// ---- Table -----------------------------------------------------------------------
constexpr int kRowHeight = 16;
// "007", "042", "123".
std::string ItemNumberText(std::int32_t inNumber);
// Time display modes: 0 h:m:s:ms, 1 frames, 2 seconds with two decimals,
// 3 milliseconds. Empty for a rate of 0 or below.
std::string TimeText(std::uint32_t inFrames, float inRate, int inMode);
// The item position a drop at y (in the table's image, header row included)
// puts an item at: 1 for the header and first row, the row count (items + 1)
// below the last row.
std::int32_t DropLine(int inY, std::int32_t inRowCount);
// Items to select after a Shift-click: anchor to clicked, both included.
std::vector<std::int32_t> ShiftRange(std::int32_t inAnchor, std::int32_t inClicked);

// ---- Keyboard moves of the selection ---------------------------------------------
enum class Move { kUp, kDown, kExtendUp, kExtendDown };
// The range to select after a move, from the selected first and last (0 when
// nothing is selected: item 1).
void MoveSelection(Move inMove, std::int32_t inFirst, std::int32_t inLast, std::int32_t inCount, std::int32_t* outFirst,
                   std::int32_t* outLast);

// ---- Control panel ----------------------------------------------------------------
// The progress bar's value (0 to 1000) of a fraction, truncated.
int ProgressThousandths(float inFraction);

// ---- Sheets ------------------------------------------------------------------------
// The output parameters sheet: popup items (1-based) of a record and back.
// The rate popup lists kListedRates, a separator, then "As Source"
// (kKeepRateItem): a kept rate shows as that item, not as a custom rate.
constexpr int kKeepRateItem = 13;
struct OutFileItems {
    int format = 5;
    int bits = 7;
    int channels = 6;
    bool customRate = false;    // rate choice 2
    int rate = kKeepRateItem;   // listed rate item when not custom
    int customValue = 44100;    // custom rate field
    int quality = 4;
};
OutFileItems ItemsOfOutFile(const BatchOutFilePrms& inPrms);
BatchOutFilePrms OutFileOfItems(const OutFileItems& inItems);
extern const int kListedRates[11];

// The fade sheet's curve items: 1 is 0.75, 2 is 0.5, 3 is 0.25.
double CurveExponentOfItem(int inItem);
int CurveItemOfExponent(double inExponent);

// The normalise sheet: the slider's travel (0 to 1) over -96, -48, -24,
// -12, -6, -3, 0 and +6 dB, interpolated; the text shows "-INF" at the
// minimum.
double NormalizeLevelOfTravel(double inTravel);
double NormalizeTravelOfLevel(double inLevel);
std::string NormalizeText(double inLevel);

// The pitch sheet: ratio and semitones (-48 to +12).
double RatioOfSemitones(double inSemitones);
double SemitonesOfRatio(double inRatio);
double PitchRatioOfTravel(double inTravel);
double PitchTravelOfRatio(double inRatio);

} // namespace BatchViewRules
