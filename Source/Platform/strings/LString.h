#pragma once
// The class library's length-byte strings: a length byte (0 to the maximum)
// followed by that many bytes, Mac Roman unless a caller stores UTF-8 bytes on
// purpose. LString works on storage that its subclass owns; LStr255 holds 255
// bytes. Older interfaces that take a Str255, the stored formats' short
// strings and the alerts' length-byte texts use them.
//
// C strings and std::string arguments are the program's own UTF-8 text and
// are converted to Mac Roman (see TextEncoding.h); raw bytes go through
// AssignBytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "MacTypes.h"

class LString {
public:
    LString(const LString&) = delete;
    LString& operator=(const LString&) = delete;

    std::uint8_t Length() const { return mStringPtr[0]; }
    std::uint8_t GetMaxLength() const { return mMaxLength; }
    bool IsEmpty() const { return Length() == 0; }

    // The length byte and the characters.
    StringPtr GetStringPtr() { return mStringPtr; }
    ConstStringPtr GetStringPtr() const { return mStringPtr; }
    operator StringPtr() { return mStringPtr; }
    operator ConstStringPtr() const { return mStringPtr; }

    // The characters after the length byte.
    unsigned char* TextPtr() { return mStringPtr + 1; }
    const unsigned char* ConstTextPtr() const { return mStringPtr + 1; }

    // The character at a 1-based index (index 0 is the length byte).
    unsigned char& operator[](std::uint8_t inIndex) { return mStringPtr[inIndex]; }
    unsigned char operator[](std::uint8_t inIndex) const { return mStringPtr[inIndex]; }

    // Assignment; texts longer than the maximum are cut to it. A null pointer
    // assigns the empty string.
    LString& Assign(ConstStringPtr inString);           // length-byte string, bytes as they are
    LString& Assign(const char* inUTF8);                 // C string, converted to Mac Roman
    LString& Assign(const LString& inString);
    LString& AssignBytes(const void* inBytes, std::size_t inCount);
    LString& AssignUTF8(std::string_view inUTF8);        // converted to Mac Roman
    // Stores UTF-8 bytes unconverted, cut on a code-point boundary.
    LString& AssignUTF8Bytes(std::string_view inUTF8);

    LString& Append(ConstStringPtr inString);
    LString& Append(const char* inUTF8);
    LString& Append(const LString& inString);
    LString& AppendBytes(const void* inBytes, std::size_t inCount);
    LString& Append(unsigned char inChar);

    LString& operator=(ConstStringPtr inString) { return Assign(inString); }
    LString& operator=(const char* inUTF8) { return Assign(inUTF8); }
    LString& operator+=(ConstStringPtr inString) { return Append(inString); }
    LString& operator+=(const char* inUTF8) { return Append(inUTF8); }
    LString& operator+=(const LString& inString) { return Append(inString); }
    LString& operator+=(unsigned char inChar) { return Append(inChar); }

    // Exact comparison of length and bytes.
    bool operator==(const LString& inOther) const;
    bool operator==(ConstStringPtr inOther) const;

    // The bytes as they are, and the text decoded from Mac Roman.
    std::string GetBytes() const;
    std::string ToUTF8() const;

protected:
    LString(StringPtr inStorage, std::uint8_t inMaxLength);
    ~LString() = default;

private:
    StringPtr mStringPtr;
    std::uint8_t mMaxLength;
};

class LStr255 : public LString {
public:
    LStr255();
    LStr255(const LStr255& inOther);
    explicit LStr255(ConstStringPtr inString);
    LStr255(const char* inUTF8);
    explicit LStr255(std::string_view inUTF8);
    LStr255(const void* inBytes, std::size_t inCount);

    LStr255& operator=(const LStr255& inOther);
    using LString::operator=;

    // The text as UTF-8 bytes of a stored length-byte string, cut on a
    // code-point boundary at 255 bytes.
    static LStr255 FromUTF8Bytes(std::string_view inUTF8);

private:
    Str255 mString;
};
