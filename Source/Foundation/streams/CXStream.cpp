/*
 * Turns typed values, strings and chunks into byte transfers at one marker. Multi-byte values pass
 * through WriteBigEndian and ReadBigEndian to WriteBlock and ReadBlock, which throw on a failed or
 * short transfer and rest on the virtual PutBytes and GetBytes. The plain-text routines work with
 * byte counts instead of exceptions. The chunk routines read a header, then use its length to
 * reach the next one, so they must start with the marker on a chunk header.
 */
#include "CXStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#include "BigEndian.h"
#include "CAppError.h"
#include "LException.h"
#include "StatusCodes.h"

// ---- Positioning ------------------------------------------------------------

OSStatus CXStream::SetMarker(std::int64_t inOffset, std::uint16_t inMode)
{
    // The stay mode and unknown modes keep this value, which still goes through the clamp below.
    std::int64_t position = mMarker;
    switch (inMode) {
    case kFromStart:
        position = inOffset;
        break;
    case kFromEnd:
        // A negative offset points past the end, and the sum could overflow, so it is held at the
        // maximum and then clamped. With a length of 100, offset 8 gives 92, while offset -5 gives
        // 105 and ends as 100.
        position = (inOffset < 0 && mLength > std::numeric_limits<std::int64_t>::max() + inOffset)
                       ? std::numeric_limits<std::int64_t>::max()
                       : mLength - inOffset;
        break;
    case kFromMarker:
        // Only a forward move can overflow, because the marker is not negative.
        position = (inOffset > 0 && mMarker > std::numeric_limits<std::int64_t>::max() - inOffset)
                       ? std::numeric_limits<std::int64_t>::max()
                       : mMarker + inOffset;
        break;
    default:
        break;
    }
    // The clamp needs mLength to be at least 0, which SetLength keeps by turning a negative length
    // into 0.
    mMarker = std::clamp<std::int64_t>(position, 0, mLength);
    return kStatusNoErr;
}

std::int64_t CXStream::GetMarker() const
{
    return mMarker;
}

OSStatus CXStream::SetLength(std::int64_t inLength)
{
    // Stored before the marker is checked, because both the comparison and the clamp in SetMarker
    // use the new length.
    mLength = std::max<std::int64_t>(inLength, 0);
    if (GetMarker() > mLength)
        SetMarker(mLength, kFromStart);
    return kStatusNoErr;
}

std::int64_t CXStream::GetLength() const
{
    return mLength;
}

CXString CXStream::GetDescriptor() const
{
    return CXString("Untitled");
}

// ---- Transfers --------------------------------------------------------------

OSStatus CXStream::PutBytes(const void*, std::int64_t& ioCount)
{
    DoErrorDebug(" PutBytes() not overridden", kStatusPutBytesMissing);
    // Clearing the count makes WriteSome answer 0 rather than the number of bytes asked for.
    ioCount = 0;
    return kStatusPutBytesMissing;
}

OSStatus CXStream::GetBytes(void*, std::int64_t& ioCount)
{
    DoErrorDebug(" GetBytes() not overridden", kStatusGetBytesMissing);
    ioCount = 0;
    return kStatusGetBytesMissing;
}

std::int64_t CXStream::WriteSome(const void* inBuffer, std::int64_t inCount)
{
    std::int64_t count = inCount;
    PutBytes(inBuffer, count);
    return count;
}

std::int64_t CXStream::ReadSome(void* outBuffer, std::int64_t inCount)
{
    std::int64_t count = inCount;
    GetBytes(outBuffer, count);
    return count;
}

void CXStream::WriteBlock(const void* inBuffer, std::int64_t inCount)
{
    // A null buffer throws even for a count of 0, so callers with an optional body test for it
    // first.
    LException::ThrowIfNil(inBuffer);
    std::int64_t count = inCount;
    const OSStatus status = PutBytes(inBuffer, count);
    // The transfer's own error takes precedence; the count test then catches a short write that
    // reported success.
    LException::ThrowIfError(status);
    if (count != inCount)
        LException::Throw(kStatusIOErr);
}

void CXStream::ReadBlock(void* outBuffer, std::int64_t inCount)
{
    LException::ThrowIfNil(outBuffer);
    std::int64_t count = inCount;
    const OSStatus status = GetBytes(outBuffer, count);
    LException::ThrowIfError(status);
    // A short read that reported success becomes end of file, where WriteBlock gives an I/O error.
    // Bytes that did arrive stay in the caller's buffer.
    if (count != inCount)
        LException::Throw(kStatusEndOfFile);
}

void CXStream::WriteBigEndian(std::uint64_t inValue, int inBytes)
{
    // Eight bytes is the widest value, so inBytes must not exceed 8.
    std::uint8_t bytes[8];
    BigEndian::Put(bytes, inValue, inBytes);
    WriteBlock(bytes, inBytes);
}

std::uint64_t CXStream::ReadBigEndian(int inBytes)
{
    std::uint8_t bytes[8] = {};
    ReadBlock(bytes, inBytes);
    return BigEndian::Get(bytes, inBytes);
}

// ---- Strings ----------------------------------------------------------------

std::int32_t CXStream::WritePString(ConstStringPtr inString)
{
    LException::ThrowIfNil(inString);
    // The length byte counts only the characters, so "abc" is stored as 3, 'a', 'b', 'c' and
    // answers 4; the largest string takes 256 bytes.
    WriteBlock(inString, 1 + inString[0]);
    return 1 + inString[0];
}

std::int32_t CXStream::ReadPString(StringPtr outString)
{
    LException::ThrowIfNil(outString);
    unsigned char length = 0;
    ReadBlock(&length, 1);
    // The string stays empty until its characters have arrived, so a throw in the second read does
    // not leave a length over missing text. A throw on the length byte itself leaves the buffer
    // untouched.
    outString[0] = 0;
    if (length > 0)
        ReadBlock(outString + 1, length);
    outString[0] = length;
    return 1 + length;
}

std::int32_t CXStream::WriteCString(const char* inString)
{
    // The bounded scan reads at most 255 characters even without a zero byte. A text of 300 is cut
    // to 255 and answers 259.
    const std::size_t length = inString == nullptr ? 0 : ::strnlen(inString, kMaxCStringLength);
    WriteBigEndian(length, 4);
    if (length > 0)
        WriteBlock(inString, static_cast<std::int64_t>(length));
    return static_cast<std::int32_t>(length) + 4;
}

std::int32_t CXStream::ReadCString(char* outString)
{
    LException::ThrowIfNil(outString);
    outString[0] = 0;
    // The signed cast makes stored values from 0x80000000 up negative, so that 0xFFFFFFFF becomes
    // -1 and is then clamped to an empty string.
    const auto stored = static_cast<std::int32_t>(ReadBigEndian(4));
    const std::int32_t length = std::clamp<std::int32_t>(stored, 0, kMaxCStringLength);
    if (length > 0)
        ReadBlock(outString, length);
    outString[length] = 0;
    return length + 4;
}

std::string CXStream::ReadLongCString(std::uint32_t inMaxLength)
{
    const std::uint32_t length = static_cast<std::uint32_t>(ReadBigEndian(4));
    // Checked before the string is allocated: a damaged length of 1000 with 20 bytes left throws
    // without reserving memory. The marker then stands just after the length field.
    const std::int64_t remaining = GetLength() - GetMarker();
    if (length > inMaxLength || static_cast<std::int64_t>(length) > remaining)
        LException::Throw(kStatusEndOfFile);
    std::string text(length, '\0');
    if (length > 0)
        ReadBlock(text.data(), length);
    return text;
}

std::int64_t CXStream::WriteLongCString(const std::string& inString)
{
    // Tested before the length goes out, so a string too long for the field writes nothing.
    if (inString.size() > std::numeric_limits<std::uint32_t>::max())
        LException::Throw(kStatusBadArgument);
    WriteBigEndian(inString.size(), 4);
    if (!inString.empty())
        WriteBlock(inString.data(), static_cast<std::int64_t>(inString.size()));
    return static_cast<std::int64_t>(inString.size()) + 4;
}

std::int32_t CXStream::WriteCStringToFile(const char* inString, std::uint8_t inWithTerminator, std::int32_t inMaxLength)
{
    std::int32_t written = 0;
    if (inString != nullptr && inMaxLength > 0) {
        // The maximum does not include the terminator: "abcdef" with a maximum of 4 and the flag
        // set writes "abcd" and a zero byte, and answers 5. WriteSome reports the bytes moved, so
        // a failed write shows only in a smaller total.
        const std::size_t length = ::strnlen(inString, static_cast<std::size_t>(inMaxLength));
        written += static_cast<std::int32_t>(WriteSome(inString, static_cast<std::int64_t>(length)));
    }
    if (inWithTerminator != 0) {
        // Always a zero byte, also when the text was cut at the maximum.
        const char terminator = 0;
        written += static_cast<std::int32_t>(WriteSome(&terminator, 1));
    }
    return written;
}

std::int32_t CXStream::WritePStringToFile(ConstStringPtr inString, std::uint8_t inWithTerminator)
{
    // Holds the longest Pascal string, 255 characters, with its zero byte, so the limit of 256
    // below cuts nothing. A null string leaves the array empty, and a zero byte inside the text
    // ends it early.
    char text[257] = {};
    if (inString != nullptr) {
        std::memcpy(text, inString + 1, inString[0]);
        text[inString[0]] = 0;
    }
    return WriteCStringToFile(text, inWithTerminator, 256);
}

std::int32_t CXStream::ReadCStringFromFile(char* outString)
{
    constexpr std::int32_t kMaxStored = 254;
    std::int32_t stored = 0;
    if (outString == nullptr)
        return 0;
    // The answer is the number of buffer bytes filled. "ab" and its zero byte give 3; after 254
    // characters the loop stops with the next byte still unread, and the answer is 255.
    while (stored < kMaxStored) {
        char character = 0;
        std::int64_t count = 1;
        if (GetBytes(&character, count) != kStatusNoErr || count != 1 || character == 0)
            break;
        outString[stored++] = character;
    }
    outString[stored] = 0;
    return stored + 1;
}

// ---- Chunks -----------------------------------------------------------------

OSStatus CXStream::SaveChunk(std::uint32_t inChunkID, const void* inBody, std::uint32_t inSize, std::int32_t inPosition)
{
    try {
        if (inPosition >= 0)
            LException::ThrowIfError(SetMarker(inPosition, kFromStart));
        unsigned char header[kChunkHeaderSize];
        for (int index = 0; index < 4; ++index) {
            // The shift falls from 24 to 0, so the highest byte comes first: 0x41424344 is stored
            // as 41 42 43 44.
            header[index] = static_cast<unsigned char>(inChunkID >> (24 - 8 * index));
            header[4 + index] = static_cast<unsigned char>(inSize >> (24 - 8 * index));
        }
        // A write that fails or stops short is answered: the chunk on disk is incomplete.
        WriteBlock(header, kChunkHeaderSize);
        // With a null body the header still carries inSize, and the marker is left where the body
        // begins.
        if (inBody != nullptr && inSize != 0)
            WriteBlock(inBody, inSize);
    } catch (const LException& inException) {
        DoErrorDebug("CFile::SaveChunk() FAILED", inException.GetErrorCode());
        return ToShortStatus(inException.GetErrorCode());
    }
    return kStatusNoErr;
}

OSStatus CXStream::LoadChunk(std::uint32_t inChunkID, void* outBuffer, std::uint32_t inSize)
{
    std::int64_t position = 0;
    // The search begins at offset 0, so the stream must open with a chunk header. It moves the
    // marker even when it fails.
    const OSStatus status = FindChunk(inChunkID, 0, &position);
    if (status != kStatusNoErr) {
        DoErrorDebug("CFile::LoadChunk failed", status);
        return status;
    }
    SetMarker(position + static_cast<std::int64_t>(kChunkHeaderSize), kFromStart);
    // The answer covers the search only; the count from ReadSome is not looked at.
    if (outBuffer != nullptr && inSize != 0)
        ReadSome(outBuffer, inSize);
    return kStatusNoErr;
}

OSStatus CXStream::UpdateChunkLength(std::int64_t inPosition, std::uint8_t inPad)
{
    try {
        const std::int64_t end = GetMarker();
        // The 4 is the length field itself. With the field at 4 and the marker at 15, the body
        // fills 8 to 14, which is 7 bytes.
        std::int64_t length = end - inPosition - 4;
        if (inPad != 0 && length > 0 && (length & 1) != 0) {
            const unsigned char pad = 0;
            // The pad has to go out before the marker returns to the length field. In that example
            // it lands at 15, and since end still excludes it, the length is 15 - 4 - 3 = 8.
            WriteBlock(&pad, 1);
            length = end - inPosition - 3;
        }
        LException::ThrowIfError(SetMarker(inPosition, kFromStart));
        if (length < 0 || length > std::numeric_limits<std::uint32_t>::max())
            LException::Throw(kStatusBadArgument);
        WriteBigEndian(static_cast<std::uint64_t>(length), 4);
        // Writing the field left the marker at the start of the body, so moving by the length
        // reaches its end: 8 + 8 = 16 in the example. An empty body needs no move.
        if (length != 0)
            LException::ThrowIfError(SetMarker(length, kFromMarker));
    } catch (const LException& inException) {
        DoErrorDebug("CFile::UpdateChunkLength FAILED.", inException.GetErrorCode());
        return ToShortStatus(inException.GetErrorCode());
    }
    return kStatusNoErr;
}

OSStatus CXStream::SkipChunkBody(std::uint32_t inLength)
{
    // Compared in 64 bits, so that a stored length above the signed 32-bit range does not turn
    // negative.
    const std::int64_t remaining = GetLength() - GetMarker();
    if (static_cast<std::int64_t>(inLength) > remaining) {
        // The marker is left at the end, so a header read after this finds no stray bytes of the
        // broken chunk.
        SetMarker(0, kFromEnd);
        return kStatusEndOfFile;
    }
    std::int64_t skip = inLength;
    // The pad byte of an odd body; an unpadded last chunk may lack it.
    if ((inLength & 1) != 0 && skip < remaining)
        ++skip;
    if (skip != 0)
        return ToShortStatus(SetMarker(skip, kFromMarker));
    return kStatusNoErr;
}

OSStatus CXStream::GoToNextChunk(std::int64_t* outPosition)
{
    ChunkHeader header;
    if (const OSStatus status = GetCurrentChunkHeader(&header); status != kStatusNoErr) {
        DoErrorDebug("CFile::GoToNextChunk() FAILED", status);
        return status;
    }
    if (const OSStatus status = SkipChunkBody(header.chunkLength); status != kStatusNoErr) {
        DoErrorDebug("CFile::GoToNextChunk() FAILED", status);
        return status;
    }
    // Written on success only. After the last chunk this is the end of the stream, and the failure
    // comes with the next header read.
    if (outPosition != nullptr)
        *outPosition = GetMarker();
    return kStatusNoErr;
}

OSStatus CXStream::GetCurrentChunkHeader(ChunkHeader* outHeader)
{
    try {
        LException::ThrowIfNil(outHeader);
        // Starts as zeros because the fields are filled in even after a failed read; bytes that
        // did not arrive then count as 0.
        std::uint8_t bytes[kChunkHeaderSize] = {};
        std::int64_t count = kChunkHeaderSize;
        OSStatus status = GetBytes(bytes, count);
        // A partial header is no header, even when the transfer reported success.
        if (status == kStatusNoErr && count != static_cast<std::int64_t>(kChunkHeaderSize))
            status = kStatusEndOfFile;
        outHeader->chunkID = BigEndian::Get32(bytes);
        outHeader->chunkLength = BigEndian::Get32(bytes + 4);
        return ToShortStatus(status);
    } catch (const LException& inException) {
        DoErrorDebug("CFile::LoadChunk() FAILED", inException.GetErrorCode());
        return ToShortStatus(inException.GetErrorCode());
    }
}

OSStatus CXStream::FindChunk(std::uint32_t inChunkID, std::int64_t inFrom, std::int64_t* outPosition)
{
    if (outPosition == nullptr)
        return kStatusBadArgument;
    // Chunks are walked header by header and the bytes between are not scanned, so inFrom must be
    // the position of a header.
    if (const OSStatus status = SetMarker(inFrom, kFromStart); status != kStatusNoErr)
        return ToShortStatus(status);
    // Each round consumes at least the 8 header bytes, so the loop ends at a match or at a failed
    // read. A chunk at 12 with a length of 5 has its body at 20 to 24 and a pad at 25, and the
    // next header is read at 26.
    for (;;) {
        ChunkHeader header;
        if (const OSStatus status = GetCurrentChunkHeader(&header); status != kStatusNoErr)
            return status;
        // Tested before the body is skipped, so a chunk is found even if its stored length runs
        // past the end.
        if (header.chunkID == inChunkID) {
            *outPosition = GetMarker() - static_cast<std::int64_t>(kChunkHeaderSize);
            return kStatusNoErr;
        }
        if (const OSStatus status = SkipChunkBody(header.chunkLength); status != kStatusNoErr)
            return status;
    }
}

// ---- Values -----------------------------------------------------------------

CXStream& CXStream::operator<<(unsigned char inValue)
{
    WriteBlock(&inValue, 1);
    return *this;
}
CXStream& CXStream::operator<<(short inValue)
{
    // The unsigned cast keeps the bit pattern without sign extension, so -2 is stored as FF FE.
    WriteBigEndian(static_cast<std::uint16_t>(inValue), 2);
    return *this;
}
CXStream& CXStream::operator<<(unsigned short inValue)
{
    WriteBigEndian(inValue, 2);
    return *this;
}
CXStream& CXStream::operator<<(int inValue)
{
    WriteBigEndian(static_cast<std::uint32_t>(inValue), 4);
    return *this;
}
CXStream& CXStream::operator<<(unsigned int inValue)
{
    WriteBigEndian(inValue, 4);
    return *this;
}
CXStream& CXStream::operator<<(long long inValue)
{
    WriteBigEndian(static_cast<std::uint64_t>(inValue), 8);
    return *this;
}
CXStream& CXStream::operator<<(unsigned long long inValue)
{
    WriteBigEndian(inValue, 8);
    return *this;
}
CXStream& CXStream::operator<<(bool inValue)
{
    // A bool takes four bytes in the stream, not one.
    WriteBigEndian(inValue ? 1 : 0, 4);
    return *this;
}
CXStream& CXStream::operator<<(float inValue)
{
    // Stores the bit pattern, not a converted number: 1.0f goes out as 3F 80 00 00.
    WriteBigEndian(std::bit_cast<std::uint32_t>(inValue), 4);
    return *this;
}
CXStream& CXStream::operator<<(double inValue)
{
    WriteBigEndian(std::bit_cast<std::uint64_t>(inValue), 8);
    return *this;
}
CXStream& CXStream::operator<<(const Rect& inValue)
{
    // The order top, left, bottom, right is part of the stored layout, and the reading operator
    // must match it.
    return *this << inValue.top << inValue.left << inValue.bottom << inValue.right;
}
CXStream& CXStream::operator<<(ConstStringPtr inString)
{
    // The pointer type picks the layout: this overload writes a one-byte length, the const char*
    // one a four-byte length.
    WritePString(inString);
    return *this;
}
CXStream& CXStream::operator<<(const char* inString)
{
    WriteCString(inString);
    return *this;
}

CXStream& CXStream::operator>>(unsigned char& outValue)
{
    ReadBlock(&outValue, 1);
    return *this;
}
CXStream& CXStream::operator>>(short& outValue)
{
    // Narrowing to 16 bits before the signed cast restores the sign, so FF FE reads back as -2.
    outValue = static_cast<short>(static_cast<std::uint16_t>(ReadBigEndian(2)));
    return *this;
}
CXStream& CXStream::operator>>(unsigned short& outValue)
{
    outValue = static_cast<unsigned short>(ReadBigEndian(2));
    return *this;
}
CXStream& CXStream::operator>>(int& outValue)
{
    outValue = static_cast<int>(static_cast<std::uint32_t>(ReadBigEndian(4)));
    return *this;
}
CXStream& CXStream::operator>>(unsigned int& outValue)
{
    outValue = static_cast<unsigned int>(ReadBigEndian(4));
    return *this;
}
CXStream& CXStream::operator>>(long long& outValue)
{
    outValue = static_cast<long long>(ReadBigEndian(8));
    return *this;
}
CXStream& CXStream::operator>>(unsigned long long& outValue)
{
    outValue = ReadBigEndian(8);
    return *this;
}
CXStream& CXStream::operator>>(bool& outValue)
{
    // Any nonzero pattern in the four bytes reads as true.
    outValue = ReadBigEndian(4) != 0;
    return *this;
}
CXStream& CXStream::operator>>(float& outValue)
{
    // bit_cast needs operands of equal size, so the 64-bit result is narrowed first.
    outValue = std::bit_cast<float>(static_cast<std::uint32_t>(ReadBigEndian(4)));
    return *this;
}
CXStream& CXStream::operator>>(double& outValue)
{
    outValue = std::bit_cast<double>(ReadBigEndian(8));
    return *this;
}
CXStream& CXStream::operator>>(Rect& outValue)
{
    // A throw partway leaves the fields already read changed.
    return *this >> outValue.top >> outValue.left >> outValue.bottom >> outValue.right;
}
CXStream& CXStream::operator>>(StringPtr outString)
{
    // The operator cannot learn the buffer's size; the caller must provide 256 bytes.
    ReadPString(outString);
    return *this;
}
CXStream& CXStream::operator>>(char* outString)
{
    // Needs 256 bytes as well: up to 255 characters and the zero byte.
    ReadCString(outString);
    return *this;
}
