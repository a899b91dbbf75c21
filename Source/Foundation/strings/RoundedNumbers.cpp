#include "RoundedNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Fraction digits rounded; beyond them a double has no decimal digit of its own.
constexpr int kMaxRoundedDigits = 15;
// Fraction digits written; the text holds at most this many.
constexpr int kMaxWrittenDigits = 30;
// Fraction digits a fixed text holds at most (the widest field layout).
constexpr int kMaxFixedDigits = 40;
// The longest fixed text: sign, 309 integer digits, point and the fraction.
constexpr std::size_t kMaxFixedLength = 1 + 309 + 1 + kMaxFixedDigits + 8;
// From 2^52 on every double is a whole number.
constexpr double kWholeFrom = 4503599627370496.0;
// How far a scaled value is moved away from zero before rounding (relative):
// far less than any digit shown, more than the error of a decimal in binary.
constexpr double kDecimalHalfSlack = 1.0e-12;

} // namespace

double RoundToFractionDigits(double inValue, int inFractionDigits)
{
    if (!std::isfinite(inValue) || inFractionDigits > kMaxRoundedDigits)
        return inValue;
    const double scale = std::pow(10.0, std::max(inFractionDigits, 0));
    const double scaled = inValue * scale;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= kWholeFrom)
        return inValue;
    const double rounded = std::round(scaled * (1.0 + kDecimalHalfSlack)) / scale;
    return rounded == 0.0 ? 0.0 : rounded; // no negative zero
}

std::string FormatRounded(double inValue, int inFractionDigits)
{
    const int digits = std::clamp(inFractionDigits, 0, kMaxWrittenDigits);
    const double value = std::isnan(inValue) ? 0.0 : RoundToFractionDigits(inValue, digits);
    return FormatFixed(value, digits);
}

std::string FormatSampleRate(double inRate)
{
    if (!(inRate > 0.0))
        return "0";
    std::string text = FormatRounded(inRate, 3);
    if (text.find('.') == std::string::npos)
        return text;
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}

std::string FormatFixed(double inValue, int inFractionDigits)
{
    // snprintf would write the decimal separator of LC_NUMERIC, which Qt
    // takes from the user's environment: "1,50" under de_DE. to_chars
    // writes the same digits with a point in every locale.
    const int digits = std::clamp(inFractionDigits, 0, kMaxFixedDigits);
    char text[kMaxFixedLength];
    const auto [end, error] =
        std::to_chars(std::begin(text), std::end(text), inValue, std::chars_format::fixed, digits);
    if (error != std::errc())
        return {};
    return std::string(text, end);
}
