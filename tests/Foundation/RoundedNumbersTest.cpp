// The rounding of every number shown: halves away from zero, a half written
// in decimal counting as one even where its binary value lies just below.

#include <gtest/gtest.h>

#include <limits>

#include "RoundedNumbers.h"
#include "StLocale.h"

TEST(RoundedNumbers, HalvesRoundAwayFromZeroAtTheDigitsShown)
{
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    const Case cases[] = {
        {0.5, 0, "1"},         {-2.5, 0, "-3"},     {0.25, 1, "0.3"},       {0.75, 1, "0.8"},
        {0.125, 2, "0.13"},    {1.005, 2, "1.01"},  {-6.0205, 1, "-6.0"},   {-6.0205, 3, "-6.021"},
        {99.95, 1, "100.0"},   {99.949, 1, "99.9"}, {-0.04, 1, "0.0"},      {44100.5, 0, "44101"},
        {1e20, 1, "100000000000000000000.0"},       {std::numeric_limits<double>::quiet_NaN(), 2, "0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatRounded(c.value, c.digits), c.text) << c.value << " to " << c.digits;
}

// A rate is shown as it is: a fractional AIFF rate keeps its decimals (as
// many as a float holds at audio rates), a whole one has none.
TEST(RoundedNumbers, SampleRatesShowTheirDecimalsAndNoTrailingZeros)
{
    struct Case {
        double rate;
        const char* text;
    };
    const Case cases[] = {
        {44100.0, "44100"},         {22254.545f, "22254.545"},  {11127.27f, "11127.27"},
        {22050.5, "22050.5"},       {48000.0004, "48000"},      {7999.9996, "8000"},
        {0.0, "0"},                 {-44100.0, "0"},            {std::numeric_limits<double>::quiet_NaN(), "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatSampleRate(c.rate), c.text) << c.rate;
}

// Rulers, tables and fields show the same text for a user whose locale
// writes a decimal comma: the point stays, as printf writes it in C.
TEST(RoundedNumbers, TextsKeepThePointInACommaLocale)
{
    const StLocale locale = StLocale::DecimalComma();
    if (!locale.IsSet())
        GTEST_SKIP() << "no locale with a decimal comma is generated on this machine";
    struct Case {
        double value;
        int digits;
        const char* rounded;
        const char* fixed;
    };
    const Case cases[] = {
        {0.5, 1, "0.5", "0.5"},        {-0.5, 1, "-0.5", "-0.5"},  {0.125, 2, "0.13", "0.12"},
        {44100.0, 0, "44100", "44100"}, {-6.0205, 3, "-6.021", "-6.021"}, {2.75, 6, "2.750000", "2.750000"},
        {std::numeric_limits<double>::infinity(), 2, "inf", "inf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatRounded(c.value, c.digits), c.rounded) << c.value << " to " << c.digits;
        EXPECT_EQ(FormatFixed(c.value, c.digits), c.fixed) << c.value << " to " << c.digits;
    }
}
