/*
 * Keeps a group's settings as raw bytes in mRecord and moves them between that vector and a chunk
 * of a stream. SaveDataToFile writes the vector out; ReadRecord finds the chunk, checks version
 * and length, and replaces the bytes only after a complete read. The typed accessors, on which
 * derived groups build their settings, test their range against the vector's size. Stream failures
 * raised as LException inside the two stream methods leave them as status codes.
 */
#include "CAppPreference.h"

#include <algorithm>
#include <cstring>

#include "CXStream.h"
#include "LException.h"
#include "StatusCodes.h"
#include "TextEncoding.h"

CAppPreference::CAppPreference(OSType inChunkID, float inVersion, std::uint32_t inRecordSize)
    : mRecord(inRecordSize, 0), mChunkID(inChunkID), mVersion(inVersion)
{
}

OSStatus CAppPreference::CollectData() { return kStatusUnsupported; }
OSStatus CAppPreference::BroadcastData() { return kStatusUnsupported; }
OSStatus CAppPreference::CollectDataToBroadcast() { return kStatusUnsupported; }

OSStatus CAppPreference::SaveDataToFile(CXStream* inFile)
{
    if (inFile == nullptr)
        return kStatusNilPointer;
    // The length counts the four version bytes but not the ID and length words: a record of 2184
    // bytes is stored as 2188, and ReadRecord takes the 4 off again.
    try {
        *inFile << static_cast<unsigned int>(mChunkID) << static_cast<unsigned int>(4 + mRecord.size()) << mVersion;
        std::int64_t count = static_cast<std::int64_t>(mRecord.size());
        LException::ThrowIfError(inFile->PutBytes(mRecord.data(), count));
    } catch (const LException& inException) {
        return inException.GetErrorCode();
    }
    return kStatusNoErr;
}

OSStatus CAppPreference::LoadDataFromFile(CXStream* inFile)
{
    float stored = 0.0f;
    // The stored version is dropped here, so a group that must fill fields missing from older
    // versions overrides this method and calls ReadRecord itself.
    return ReadRecord(inFile, mVersion, stored);
}

std::uint32_t CAppPreference::LayoutBytesFor(float) const { return GetRecordSize(); }

OSStatus CAppPreference::ReadRecord(CXStream* inFile, float inMaxVersion, float& outStoredVersion)
{
    if (inFile == nullptr)
        return kStatusNilPointer;
    try {
        std::int64_t position = 0;
        LException::ThrowIfError(inFile->FindChunk(mChunkID, 0, &position));
        LException::ThrowIfError(inFile->SetMarker(position, CXStream::kFromStart));
        CXStream::ChunkHeader header;
        LException::ThrowIfError(inFile->GetCurrentChunkHeader(&header));
        float stored = 0.0f;
        *inFile >> stored;
        // The negated comparison refuses a NaN version as well. A length of at least 4 keeps the
        // subtraction below from dropping under zero.
        if (!(stored <= inMaxVersion) || header.chunkLength < 4)
            LException::Throw(kStatusAssertion);
        // The cap at the record size matters because an override of LayoutBytesFor could answer
        // more than mRecord can take in the copy below.
        const std::uint32_t layout = std::min(LayoutBytesFor(stored), GetRecordSize());
        // A chunk may claim more than the stream still holds after the version, so both lengths
        // are tested before anything is allocated or read.
        const std::int64_t remaining = inFile->GetLength() - inFile->GetMarker();
        if (header.chunkLength - 4 < layout || remaining < static_cast<std::int64_t>(layout))
            LException::Throw(kStatusAssertion);
        // A separate buffer takes the bytes, so a failed or short read leaves mRecord and
        // outStoredVersion unchanged. With a shortened layout, the record bytes past it keep their
        // earlier values.
        std::vector<std::uint8_t> bytes(layout);
        std::int64_t count = layout;
        LException::ThrowIfError(inFile->GetBytes(bytes.data(), count));
        if (count != layout)
            LException::Throw(kStatusEndOfFile);
        std::copy(bytes.begin(), bytes.end(), mRecord.begin());
        outStoredVersion = stored;
    } catch (const LException& inException) {
        return inException.GetErrorCode();
    }
    return kStatusNoErr;
}

std::uint8_t CAppPreference::Get8(std::uint32_t inOffset) const
{
    return inOffset < mRecord.size() ? mRecord[inOffset] : 0;
}

std::uint16_t CAppPreference::Get16(std::uint32_t inOffset) const
{
    // The sum is taken in 64 bits: offset 0xFFFFFFFF plus 2 would wrap to 1 in 32 bits and pass
    // the test.
    if (std::uint64_t{inOffset} + 2 > mRecord.size())
        return 0;
    return static_cast<std::uint16_t>((mRecord[inOffset] << 8) | mRecord[inOffset + 1]);
}

std::uint32_t CAppPreference::Get32(std::uint32_t inOffset) const
{
    if (std::uint64_t{inOffset} + 4 > mRecord.size())
        return 0;
    return (std::uint32_t{mRecord[inOffset]} << 24) | (std::uint32_t{mRecord[inOffset + 1]} << 16) |
           (std::uint32_t{mRecord[inOffset + 2]} << 8) | mRecord[inOffset + 3];
}

void CAppPreference::Set8(std::uint32_t inOffset, std::uint8_t inValue)
{
    if (inOffset < mRecord.size())
        mRecord[inOffset] = inValue;
}

void CAppPreference::Set16(std::uint32_t inOffset, std::uint16_t inValue)
{
    if (std::uint64_t{inOffset} + 2 > mRecord.size())
        return;
    mRecord[inOffset] = static_cast<std::uint8_t>(inValue >> 8);
    mRecord[inOffset + 1] = static_cast<std::uint8_t>(inValue);
}

void CAppPreference::Set32(std::uint32_t inOffset, std::uint32_t inValue)
{
    if (std::uint64_t{inOffset} + 4 > mRecord.size())
        return;
    for (int i = 0; i < 4; ++i)
        mRecord[inOffset + i] = static_cast<std::uint8_t>(inValue >> (24 - 8 * i));
}

std::string CAppPreference::GetText(std::uint32_t inOffset, std::uint32_t inSize) const
{
    if (std::uint64_t{inOffset} + inSize > mRecord.size())
        return {};
    const auto begin = mRecord.begin() + inOffset;
    const auto end = std::find(begin, begin + inSize, std::uint8_t{0});
    return std::string(begin, end);
}

void CAppPreference::SetText(std::uint32_t inOffset, std::uint32_t inSize, const std::string& inText)
{
    if (inSize == 0 || std::uint64_t{inOffset} + inSize > mRecord.size())
        return;
    // Clearing the field first removes the tail of a longer earlier text and supplies the ending
    // zero, for which inSize - 1 leaves room: a 472-byte field takes 471 bytes.
    std::fill_n(mRecord.begin() + inOffset, inSize, std::uint8_t{0});
    const std::size_t length = CutUTF8(inText, inSize - 1).size();
    std::memcpy(mRecord.data() + inOffset, inText.data(), length);
}

std::string CAppPreference::GetLengthText(std::uint32_t inOffset, std::uint32_t inSize) const
{
    if (inSize == 0 || std::uint64_t{inOffset} + inSize > mRecord.size())
        return {};
    // The stored length byte is capped by the field, so a 200 in a 64-byte field reads 63 bytes
    // and not the neighbouring fields.
    const std::size_t length = std::min<std::size_t>(mRecord[inOffset], inSize - 1);
    const auto* begin = reinterpret_cast<const char*>(mRecord.data() + inOffset + 1);
    return std::string(begin, length);
}

void CAppPreference::SetLengthText(std::uint32_t inOffset, std::uint32_t inSize, std::string_view inText)
{
    if (inSize == 0 || inSize > 256 || std::uint64_t{inOffset} + inSize > mRecord.size())
        return;
    std::fill_n(mRecord.begin() + inOffset, inSize, std::uint8_t{0});
    const std::size_t length = CutUTF8(inText, inSize - 1).size();
    mRecord[inOffset] = static_cast<std::uint8_t>(length);
    std::memcpy(mRecord.data() + inOffset + 1, inText.data(), length);
}

void CAppPreference::SetFolderName(std::uint32_t inOffset, const std::string& inPath)
{
    constexpr std::uint32_t kFSSpecSize = 70;
    if (std::uint64_t{inOffset} + kFSSpecSize > mRecord.size())
        return;
    std::fill_n(mRecord.begin() + inOffset, kFSSpecSize, std::uint8_t{0});
    std::string path = inPath;
    // A path /Music/Takes/ gives Takes; a lone slash survives the trimming and gives an empty
    // name.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t length = CutUTF8(name, 63).size();
    // Bytes 0 to 5, the volume and folder ID, stay zero; the length is at 6 and the name fills at
    // most 7 to 69.
    mRecord[inOffset + 6] = static_cast<std::uint8_t>(length);
    std::memcpy(mRecord.data() + inOffset + 7, name.data(), length);
}

bool CAppPreference::StoreCommandValue(std::span<const CommandField> inFields, std::int32_t inMessage,
                                       const void* inParam, OSStatus inNullAnswer, OSStatus& outStatus)
{
    for (const CommandField& field : inFields) {
        if (field.command != inMessage)
            continue;
        if (inParam == nullptr) {
            outStatus = inNullAnswer;
            return true;
        }
        // inParam must point to a full 32-bit value even for a narrow field; 0x12345 sent to a
        // 2-byte field stores 0x2345.
        const auto value = static_cast<std::uint32_t>(*static_cast<const std::int32_t*>(inParam));
        if (field.size == 1)
            Set8(field.offset, static_cast<std::uint8_t>(value));
        else if (field.size == 2)
            Set16(field.offset, static_cast<std::uint16_t>(value));
        else
            Set32(field.offset, value);
        outStatus = 0;
        return true;
    }
    return false;
}
