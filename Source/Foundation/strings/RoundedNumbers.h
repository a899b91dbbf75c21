#pragma once
// The one rounding rule of every number shown to the user: levels, dB,
// percentages, times and rates round to the digits shown, halves away from
// zero, a half written in decimal counting as a half although its binary
// value may lie just below it (0.125 to two digits reads 0.13, 1.005 reads
// 1.01, 99.95 to one digit 100.0, -2.5 to none -3).

#include <string>

// The value so rounded to inFractionDigits digits after the point. Beyond 15
// digits, and for not-a-number and infinities, the value comes back as it is.
double RoundToFractionDigits(double inValue, int inFractionDigits);

// The value so rounded, written with that many fraction digits (0 to 30); a
// value that rounds to zero has no minus sign and not-a-number reads as zero.
std::string FormatRounded(double inValue, int inFractionDigits);

// A sample rate as it is, in hertz without the unit: rounded to three
// decimals, which is more than a file's single-precision rate holds at audio
// rates, and without trailing zeros (44100, 22254.545, 11127.27). A rate that
// is not above 0 reads "0".
std::string FormatSampleRate(double inRate);

// The value written as printf's "%.*f" writes it in the C locale: always a
// point before the fraction digits (0 to 40), whatever the user's locale.
std::string FormatFixed(double inValue, int inFractionDigits);
