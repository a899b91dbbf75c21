#pragma once
// Text encodings at the boundary between the program's UTF-8 text and the
// Mac Roman bytes of length-byte strings and stored formats. Used by LString,
// CXString and every reader or writer of a stored text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using CFStringEncoding = std::uint32_t;

// The encodings the program names.
constexpr CFStringEncoding kCFStringEncodingMacRoman = 0;
constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;
constexpr CFStringEncoding kCFStringEncodingISOLatin1 = 0x0201;

// The character written for a code point that Mac Roman cannot hold.
constexpr unsigned char kMacRomanSubstitute = '?';

// Mac Roman bytes as UTF-8 (every byte has a character).
std::string MacRomanToUTF8(std::string_view inMacRoman);

// UTF-8 as Mac Roman bytes: characters that Mac Roman lacks become '?'; a byte
// that does not start a valid UTF-8 sequence is taken as a Mac Roman byte.
std::string UTF8ToMacRoman(std::string_view inText);

// ISO-8859-1 bytes as UTF-8 (every byte is the code point of its value).
std::string Latin1ToUTF8(std::string_view inLatin1);

// UTF-8 as ISO-8859-1 bytes: code points above U+00FF become '?'; a byte that
// does not start a valid UTF-8 sequence is taken as an ISO-8859-1 byte.
std::string UTF8ToLatin1(std::string_view inText);

// Text in a given encoding as UTF-8. UTF-8 input keeps its valid sequences and
// reads each invalid byte as Mac Roman, so that the result is always valid.
std::string DecodeToUTF8(std::string_view inBytes, CFStringEncoding inEncoding);

// UTF-8 text in a given encoding (UTF-8, Mac Roman or ISO-8859-1).
std::string EncodeFromUTF8(std::string_view inText, CFStringEncoding inEncoding);

// True when the bytes are well-formed UTF-8.
bool IsValidUTF8(std::string_view inText);

// The longest prefix of at most inMaxBytes bytes that ends on a code-point
// boundary.
std::string_view CutUTF8(std::string_view inText, std::size_t inMaxBytes);

// The number of code points of well-formed UTF-8 text.
std::size_t CountCodePoints(std::string_view inText);

// The longest prefix that holds at most inMaxCodePoints code points.
std::string_view PrefixCodePoints(std::string_view inText, std::size_t inMaxCodePoints);

// A character or text with its ASCII letters in lower (upper) case and every
// other byte as it is: extensions, chunk names and codes compare the same in
// every locale (tolower and toupper follow LC_CTYPE, and under tr_TR keep
// "I" apart from "i").
char ASCIILower(char inChar);
char ASCIIUpper(char inChar);
std::string ASCIILower(std::string_view inText);
std::string ASCIIUpper(std::string_view inText);
