#pragma once
// CStrUtilities: length-byte string handling and small number and time
// formats shared by the whole program. Length-byte buffers are 256 bytes
// (Str255) unless a maximum says less; null pointers do nothing.

#include <cstdint>
#include <string>

#include "CXString.h"
#include "MacTypes.h"

class CStrUtilities {
public:
    // Copies a C string into a length-byte string, up to the maximum (at most
    // 255) or the terminating zero.
    static void C2PStrCpy(const char* inCString, StringPtr outPString, std::int16_t inMax = 255);
    // Copies the smaller of the length and the maximum and adds the
    // terminating zero: the buffer holds inMax + 1 bytes. Answers the C string.
    static char* P2CStrCpy(ConstStringPtr inPString, char* outCString, std::int16_t inMax = 255);
    // Copies length byte and characters; a maximum below 255 cuts the copy.
    static void Pstrcpy(ConstStringPtr inSource, StringPtr outDestination, std::int16_t inMax = 255);
    // Appends; the result is cut to the maximum (a destination already longer
    // is cut to it).
    static void Pstrcat(StringPtr ioDestination, ConstStringPtr inSource, std::int16_t inMax = 255);
    // True when length and every character are equal.
    static bool Pstrcompare(ConstStringPtr inA, ConstStringPtr inB);
    // Negative, 0 or positive as the first UTF-8 text sorts before, with or
    // after the second, ASCII letters compared without regard to case.
    static int CompareIgnoringCase(const std::string& inFirst, const std::string& inSecond);
    // The last inCount characters (all of them when the source is shorter).
    static void GetLastNChars(ConstStringPtr inSource, StringPtr outText, std::uint8_t inCount);
    // "%02ld:%02ld:%02ld:%03ld": hours (not wrapped), minutes, seconds, ms.
    static void MSec2Clock(std::uint32_t inMilliseconds, StringPtr outText);
    // The six characters 'ABCD' with both quote marks.
    static void OSType2Str(OSType inType, StringPtr outText);
    // "%1.2f".
    static void Float2String(float inValue, StringPtr outText);
    // Replaces every "(" and ")" by a blank.
    static void CheckMenuName(StringPtr ioText);
    // "%d" and "%f" (the point whatever the locale).
    static CXString Num2String(std::int32_t inValue);
    static CXString Double2String(double inValue);
    // The value at the start of the text (leading blanks and a sign allowed);
    // 0 when there is none. Integers beyond 32 bits give the nearest limit.
    // Decimals read the same in every locale; a comma reads as the point.
    static std::int32_t String2Num(const CXString& inText);
    static double String2Double(const CXString& inText);
};
