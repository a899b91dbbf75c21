/*
 * Edits a length-prefixed string in storage handed to the object: byte 0 is the length and the
 * text follows, so the storage needs inMaxLength + 1 bytes. Assignments clear the length and then
 * append, and AppendBytes keeps them all within mMaxLength. UTF-8 input is stored as MacRoman,
 * except through AssignUTF8Bytes, which keeps the UTF-8 bytes.
 */
#include "LString.h"

#include <algorithm>
#include <cstring>

#include "TextEncoding.h"

LString::LString(StringPtr inStorage, std::uint8_t inMaxLength) : mStringPtr(inStorage), mMaxLength(inMaxLength)
{
    mStringPtr[0] = 0;
}

LString& LString::Assign(ConstStringPtr inString)
{
    if (inString == nullptr)
        return AssignBytes(nullptr, 0);
    // The length is read before AssignBytes clears it, so a string can be assigned from its own
    // storage.
    return AssignBytes(inString + 1, inString[0]);
}

LString& LString::Assign(const char* inUTF8)
{
    return AssignUTF8(inUTF8 == nullptr ? std::string_view() : std::string_view(inUTF8));
}

LString& LString::Assign(const LString& inString)
{
    if (&inString == this)
        return *this;
    return Assign(inString.GetStringPtr());
}

LString& LString::AssignBytes(const void* inBytes, std::size_t inCount)
{
    mStringPtr[0] = 0;
    return AppendBytes(inBytes, inCount);
}

LString& LString::AssignUTF8(std::string_view inUTF8)
{
    // Converted first, so the limit counts MacRoman bytes: an accented letter of two UTF-8 bytes
    // takes one.
    const std::string bytes = UTF8ToMacRoman(inUTF8);
    return AssignBytes(bytes.data(), bytes.size());
}

LString& LString::AssignUTF8Bytes(std::string_view inUTF8)
{
    // The byte limit in AppendBytes could split a multi-byte character, so the text is shortened
    // beforehand.
    const std::string_view cut = CutUTF8(inUTF8, mMaxLength);
    return AssignBytes(cut.data(), cut.size());
}

LString& LString::Append(ConstStringPtr inString)
{
    if (inString == nullptr)
        return *this;
    if (inString == mStringPtr) {
        // Holds the length byte and up to 255 bytes of text.
        Str255 copy;
        std::memcpy(copy, inString, static_cast<std::size_t>(inString[0]) + 1);
        return AppendBytes(copy + 1, copy[0]);
    }
    return AppendBytes(inString + 1, inString[0]);
}

LString& LString::Append(const char* inUTF8)
{
    if (inUTF8 == nullptr)
        return *this;
    const std::string bytes = UTF8ToMacRoman(inUTF8);
    return AppendBytes(bytes.data(), bytes.size());
}

LString& LString::Append(const LString& inString)
{
    return Append(inString.GetStringPtr());
}

LString& LString::AppendBytes(const void* inBytes, std::size_t inCount)
{
    const std::size_t length = mStringPtr[0];
    // With a limit of 255 and a length of 250, 10 more bytes are cut to 5. The test keeps the
    // unsigned subtraction from wrapping.
    const std::size_t room = mMaxLength > length ? mMaxLength - length : 0;
    const std::size_t count = inBytes == nullptr ? 0 : std::min(inCount, room);
    if (count > 0)
        std::memmove(mStringPtr + 1 + length, inBytes, count);
    mStringPtr[0] = static_cast<unsigned char>(length + count);
    return *this;
}

LString& LString::Append(unsigned char inChar)
{
    // The byte is stored as it stands, without the conversion the char* overload makes.
    return AppendBytes(&inChar, 1);
}

bool LString::operator==(const LString& inOther) const
{
    return *this == inOther.GetStringPtr();
}

bool LString::operator==(ConstStringPtr inOther) const
{
    if (inOther == nullptr)
        return Length() == 0;
    // Lengths are compared first, so memcmp reads no further than both texts reach.
    return inOther[0] == mStringPtr[0] && std::memcmp(inOther + 1, mStringPtr + 1, mStringPtr[0]) == 0;
}

std::string LString::GetBytes() const
{
    return std::string(reinterpret_cast<const char*>(mStringPtr + 1), mStringPtr[0]);
}

std::string LString::ToUTF8() const
{
    return MacRomanToUTF8(GetBytes());
}

LStr255::LStr255() : LString(mString, 255) {}

LStr255::LStr255(const LStr255& inOther) : LString(mString, 255)
{
    Assign(inOther);
}

LStr255::LStr255(ConstStringPtr inString) : LString(mString, 255)
{
    Assign(inString);
}

LStr255::LStr255(const char* inUTF8) : LString(mString, 255)
{
    Assign(inUTF8);
}

LStr255::LStr255(std::string_view inUTF8) : LString(mString, 255)
{
    AssignUTF8(inUTF8);
}

LStr255::LStr255(const void* inBytes, std::size_t inCount) : LString(mString, 255)
{
    AssignBytes(inBytes, inCount);
}

LStr255& LStr255::operator=(const LStr255& inOther)
{
    Assign(inOther);
    return *this;
}

LStr255 LStr255::FromUTF8Bytes(std::string_view inUTF8)
{
    LStr255 result;
    // The result holds UTF-8: GetBytes gives it back as it is, while ToUTF8 would take it for
    // MacRoman.
    result.AssignUTF8Bytes(inUTF8);
    return result;
}
