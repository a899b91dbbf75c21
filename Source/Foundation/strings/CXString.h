#pragma once
// CXString: the string the whole program uses, a mutable Unicode text kept as
// UTF-8, with assignment and appending from every text form the program meets
// (other strings, length-byte strings, C strings, integers) and the program's
// number, time ("%02ld:%02ld:%02ld:%03ld") and hex formats.
//
// Text forms:
// - length-byte strings (ConstStringPtr, LString) are Mac Roman unless an
//   encoding is given;
// - C strings (const char*) are the program's own UTF-8 text; a byte that is
//   not valid UTF-8 is read as Mac Roman, so any bytes give a valid string.
// A C-string argument may be null where the operation says what null does.
// The maximum length, when not 0, limits the text to that many characters
// (code points); longer texts are cut on a character boundary.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "LString.h"
#include "MacTypes.h"
#include "TextEncoding.h"

// Compare options of FindAndReplace.
using CFStringCompareFlags = std::uint32_t;
constexpr CFStringCompareFlags kCFCompareCaseInsensitive = 1;

class CXString {
public:
    explicit CXString(std::size_t inMaxLength = 0);
    explicit CXString(ConstStringPtr inString, std::size_t inMaxLength = 0,
                      CFStringEncoding inEncoding = kCFStringEncodingMacRoman);
    CXString(const char* inString, std::size_t inMaxLength = 0, CFStringEncoding inEncoding = kCFStringEncodingUTF8);
    CXString(const std::string& inUTF8);
    CXString(const CXString& inOther) = default;
    CXString(CXString&& inOther) noexcept = default;
    ~CXString() = default;

    CXString& operator=(const CXString& inOther) = default;
    CXString& operator=(CXString&& inOther) noexcept = default;

    // The text.
    const std::string& GetUTF8() const { return mText; }
    const char* c_str() const { return mText.c_str(); }
    std::size_t GetByteLength() const { return mText.size(); }
    // The number of characters (code points).
    std::size_t GetLength() const;
bool IsEmpty() const;
    std::size_t GetMaxLength() const { return mMaxLength; }

    // The text as a Mac Roman length-byte string, cut at 255 characters.
    LStr255 ToStr255() const;
    // The same into a caller's 256-byte buffer; a null buffer does nothing.
    void GetPString(StringPtr outString) const;

    void Clear();

    // Replace the text; a null string clears.
CXString& Assign(const CXString* inString);
    CXString& Assign(const CXString& inString);
CXString& Assign(ConstStringPtr inString);
CXString& Assign(const char* inString);
    CXString& AssignUTF8(std::string_view inUTF8);

    // Number formats; every Assign and AssignTime clears first.
    // digits 1: "%ld"; otherwise zero-padded to that many digits ("%0<n>ld").
CXString& Assign(long inValue, long inDigits);
CXString& Assign(short inValue, long inDigits);
    CXString& Assign(int inValue, long inDigits) { return Assign(static_cast<long>(inValue), inDigits); }
    // decimals 0: truncated toward zero; 1 to 4: "%0.<n>lf"; otherwise "%lf".
CXString& Assign(double inValue, long inDecimals);
    // The fixed-layout number: sign, integer digits filled with "0" or blanks,
    // fraction digits truncated, never rounded.
CXString& Assign(double inValue, unsigned long inIntegerDigits, unsigned long inFractionDigits,
                             unsigned char inPlusSign, unsigned char inBlankFill);
    // "%02ld:%02ld:%02ld:%03ld"; any negative argument gives 00:00:00:000.
CXString& AssignTime(long inHours, long inMinutes, long inSeconds, long inMilliseconds);
    // Hours (not wrapped at 24), minutes, seconds and milliseconds of a time.
CXString& AssignTime(long inMilliseconds);
    // Each byte as two lower-case hex digits, at most the first 256 bytes.
CXString& AssignHex(const void* inBytes, std::size_t inCount);
    // Appends the value with "%ld".
CXString& AppendSInt32(std::int32_t inValue);

    CXString& Append(const CXString& inString);
    CXString& Append(ConstStringPtr inString);
    CXString& Append(const char* inString);
    CXString& AppendUTF8(std::string_view inUTF8);

    CXString& operator=(ConstStringPtr inString) { return Assign(inString); }
    CXString& operator=(const char* inString) { return Assign(inString); }
    CXString& operator=(const std::string& inUTF8) { return AssignUTF8(inUTF8); }
    CXString& operator=(long inValue) { return Assign(inValue, 1L); }
    CXString& operator=(int inValue) { return Assign(static_cast<long>(inValue), 1L); }

    CXString& operator+=(const char* inString) { return Append(inString); }
    CXString& operator+=(ConstStringPtr inString) { return Append(inString); }
    CXString& operator+=(const CXString& inString) { return Append(inString); }
    CXString& operator+=(const std::string& inUTF8) { return AppendUTF8(inUTF8); }
    CXString& operator+=(long inValue) { return AppendSInt32(static_cast<std::int32_t>(inValue)); }
    CXString& operator+=(int inValue) { return AppendSInt32(inValue); }
    CXString& operator+=(short inValue) { return AppendSInt32(inValue); }

    // Replaces every occurrence of the find text within the character range
    // [start, start + length) by the replace text and answers the number of
    // replacements. A null or empty find text, or a null replace text, does
    // nothing and answers 0.
long FindAndReplace(const char* inFind, const char* inReplace, std::size_t inRangeStart,
                                std::size_t inRangeLength, CFStringCompareFlags inOptions = 0);
    // True when the text is not empty and begins with the prefix (exact
    // comparison); a null or empty prefix matches any non-empty text.
bool StartsWith(const char* inPrefix) const;

    friend bool operator==(const CXString& inA, const CXString& inB) { return inA.mText == inB.mText; }
    friend bool operator==(const CXString& inA, std::string_view inB) { return inA.mText == inB; }
    friend bool operator==(const CXString& inA, const char* inB) { return inB != nullptr && inA.mText == inB; }

private:
    void SetText(std::string inUTF8);
    void AppendText(std::string_view inUTF8);

    std::string mText;
    std::size_t mMaxLength = 0;
};

// The digits of the fixed-layout number, shared with CDoubleStr255.
std::string FormatFixedLayoutNumber(double inValue, unsigned long inIntegerDigits, unsigned long inFractionDigits,
                                    bool inPlusSign, bool inBlankFill);

// Hours, minutes, seconds and milliseconds of a non-negative time in ms.
struct ClockParts {
    long hours = 0;
    long minutes = 0;
    long seconds = 0;
    long milliseconds = 0;
};
ClockParts SplitMilliseconds(long long inMilliseconds);
