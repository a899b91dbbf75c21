#include "RoundedNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Fraction digits rounded; beyond them a double has no decimal digit of its own.
constexpr int kMaxRoundedDigits = 15;
// Fraction digits written; the text holds at most this many.
constexpr int kMaxWrittenDigits = 30;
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
    const int length = std::snprintf(nullptr, 0, "%.*f", digits, value);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", digits, value);
    text.resize(static_cast<std::size_t>(length));
    return text;
}
