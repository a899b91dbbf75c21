/*
 * Holds one effect program, either as a row of float values or as a chunk of bytes, and moves it
 * between an effect, plain memory and a stream. Both Initialize overloads and Load start by
 * clearing the old data; the chunk flag then tells Save which of the two stores to write. Load
 * peeks at the first four bytes to choose between LoadVST and ReadOldLayout. The static readers
 * check counts against the bytes left and report trouble by throwing LException, which Save, Load
 * and LoadVST catch and turn into a status.
 */
#include "CAudioEffectPrg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "CAudioEffect.h"
#include "CXStream.h"
#include "LException.h"
#include "StatusCodes.h"
#include "TextEncoding.h"

namespace {

// Used by the catch blocks, so that callers of Save, Load and LoadVST get the exception's code as
// a plain status.
OSStatus StatusOf(const LException& inException)
{
    return static_cast<OSStatus>(inException.GetErrorCode());
}

// How many bytes of a length-byte UTF-8 name fit in inMaxBytes without
// cutting a character in two.
std::size_t NameBytesWithin(ConstStringPtr inName, std::size_t inMaxBytes)
{
    // The text starts after the length byte and needs no terminator; the view's length comes from
    // inName[0] alone.
    return CutUTF8(std::string_view(reinterpret_cast<const char*>(inName + 1), inName[0]), inMaxBytes).size();
}

} // namespace

void CAudioEffectPrg::RequireBytes(CXStream* inStream, std::int64_t inCount, std::int64_t inSize)
{
    if (inCount < 0)
        LException::Throw(kStatusFxBadRecord);
    const std::int64_t left = inStream->GetLength() - inStream->GetMarker();
    // Dividing the bytes left avoids the overflow that inCount * inSize could run into. With 10
    // bytes left and a size of 4 the limit is 10 / 4 = 2, so a count of 3 throws. The max keeps a
    // size of 0 from dividing by zero.
    if (left < 0 || inCount > left / std::max<std::int64_t>(inSize, 1))
        LException::Throw(kStatusEndOfFile);
}

bool CAudioEffectPrg::IsVSTRecordAt(CXStream* inStream)
{
    const std::int64_t start = inStream->GetMarker();
    unsigned int magic = 0;
    *inStream >> magic;
    // Putting the marker back lets LoadVST read the magic again and ReadOldLayout take the same
    // four bytes as its version.
    inStream->SetMarker(start, CXStream::kFromStart);
    return magic == kFxChunkMagic;
}

void CAudioEffectPrg::ReadCheckedBytes(CXStream* inStream, std::int32_t inLength, std::vector<std::uint8_t>& outBytes)
{
    outBytes.clear();
    if (inLength <= 0)
        return;
    // Must come before the resize, or a corrupt length could ask for up to 2 GB of memory.
    RequireBytes(inStream, inLength, 1);
    outBytes.resize(static_cast<std::size_t>(inLength));
    inStream->ReadBlock(outBytes.data(), inLength);
}

void CAudioEffectPrg::ReadParameterValues(CXStream* inStream, std::int64_t inCount, std::vector<float>& outValues)
{
    RequireBytes(inStream, inCount, sizeof(float));
    // Values are gathered in a local vector and moved out at the end, so a throw halfway leaves
    // outValues as it was.
    std::vector<float> values(static_cast<std::size_t>(inCount));
    for (float& value : values) {
        *inStream >> value;
        if (!std::isfinite(value))
            LException::Throw(kStatusFxBadRecord);
    }
    outValues = std::move(values);
}

std::int32_t CAudioEffectPrg::VersionField(float inVersion)
{
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(inVersion))
        return 0;
    // 2^31 is exact as a float while INT32_MAX is not, so the test is made against 2^31 with >=.
    // Casting a float outside the integer's range is undefined; inside it the cast drops the
    // fraction, 1.9 giving 1.
    if (inVersion >= 2147483648.0f)
        return INT32_MAX;
    if (inVersion <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<std::int32_t>(inVersion);
}

void CAudioEffectPrg::WriteNameField(CXStream* inStream, ConstStringPtr inName)
{
    // Zero filling supplies both the terminator and the padding, so the record holds no stray
    // memory. The copy takes at most 27 bytes, which leaves the last one 0.
    char field[kFileNameField] = {0};
    const std::size_t length = NameBytesWithin(inName, kFileNameField - 1);
    std::memcpy(field, inName + 1, length);
    inStream->WriteBlock(field, kFileNameField);
}

// outName needs room for 29 bytes: the length byte and up to 28 characters when the field has no
// terminator.
void CAudioEffectPrg::ReadNameField(CXStream* inStream, StringPtr outName)
{
    char field[kFileNameField] = {0};
    inStream->ReadBlock(field, kFileNameField);
    std::size_t length = 0;
    while (length < kFileNameField && field[length] != 0)
        ++length;
    outName[0] = static_cast<unsigned char>(length);
    std::memcpy(outName + 1, field, length);
}

// Clears only the data and its two counts. Name, effect id, version and chunk flag stay, and
// LoadVST relies on that.
void CAudioEffectPrg::FreeData()
{
    mParameters.clear();
    mChunk.clear();
    mParameterCount = 0;
    mChunkLength = 0;
}

void CAudioEffectPrg::GetProgramName(StringPtr outName) const
{
    // outName must hold up to 33 bytes, the length byte and 32 characters.
    const std::size_t length = std::min<std::size_t>(mName[0], kMaxNameLength);
    outName[0] = static_cast<unsigned char>(length);
    std::memcpy(outName + 1, mName + 1, length);
}

float CAudioEffectPrg::GetParameter(std::int32_t inIndex) const
{
    if (inIndex < 0 || inIndex >= mParameterCount || static_cast<std::size_t>(inIndex) >= mParameters.size())
        return 0.0f;
    return mParameters[static_cast<std::size_t>(inIndex)];
}

// Takes a snapshot: the effect is switched to inIndex if needed, its name and data are copied, and
// it is switched back. The old data is gone even when the call is refused for a null effect or a
// bad index.
OSStatus CAudioEffectPrg::Initialize(CAudioEffect* inEffect, std::uint32_t inIndex)
{
    FreeData();
    if (inEffect == nullptr)
        return kStatusNilPointer;
    // An effect without programs (many plug-ins keep their whole state in a
    // chunk) still has its current settings, which are its program 0.
    if (inIndex >= std::max<std::uint32_t>(inEffect->GetNumOfPrograms(), 1))
        return kStatusFxNoSuchProgram;
    const std::uint32_t current = inEffect->GetCurrentProgram();
    const bool switched = current != inIndex;
    if (switched) {
        std::uint32_t index = inIndex;
        inEffect->DoCommand(kEffCmdSetCurrentProgram, &index);
    }
    OSStatus status = 0;
    Str255 name = {0};
    if (inEffect->GetProgramName(name) != 0)
        name[0] = 0;
    // A longer name is cut to 32 bytes at a character boundary, so it fits mName behind its length
    // byte.
    mName[0] = static_cast<unsigned char>(NameBytesWithin(name, kMaxNameLength));
    std::memcpy(mName + 1, name + 1, mName[0]);
    if (!inEffect->AcceptsProgramChunks()) {
        mParameterCount = static_cast<std::int32_t>(inEffect->GetNumOfParameters());
        mParameters.resize(static_cast<std::size_t>(mParameterCount));
        for (std::int32_t i = 0; i < mParameterCount; ++i)
            mParameters[static_cast<std::size_t>(i)] = inEffect->GetParameterValue(static_cast<std::uint32_t>(i));
        mChunkFlag = 0;
    } else {
        void* data = nullptr;
        std::int32_t length = 0;
        status = inEffect->GetChunk(&data, 1, &length);
        // The bytes are copied while the wanted program is still selected. A successful call
        // without data leaves the chunk empty, and Save then answers kStatusFxNoChunkData.
        if (status == 0 && data != nullptr && length > 0) {
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            mChunk.assign(bytes, bytes + length);
            mChunkLength = length;
        }
        mChunkFlag = 1;
    }
    // Reached on a failed GetChunk too, since the status is only returned at the end; an early
    // return above would leave the effect on the wrong program.
    if (switched) {
        std::uint32_t index = current;
        inEffect->DoCommand(kEffCmdSetCurrentProgram, &index);
    }
    mEffectID = inEffect->GetEffUniqueID();
    return status;
}

OSStatus CAudioEffectPrg::Initialize(OSType inEffectID, ConstStringPtr inName, std::uint8_t inChunk,
                                     std::int32_t inCount, const void* inData)
{
    FreeData();
    mName[0] = 0;
    if (inName != nullptr) {
        mName[0] = static_cast<unsigned char>(NameBytesWithin(inName, kMaxNameLength));
        std::memcpy(mName + 1, inName + 1, mName[0]);
    }
    // By now the old data is cleared and the new name is set, so a refused count or missing data
    // still changes the object.
    if (inCount < 0)
        return kStatusBadArgument;
    if (inChunk == 0) {
        // Filling with zeros first gives inCount valid values even when inData is null.
        mParameters.assign(static_cast<std::size_t>(inCount), 0.0f);
        if (inData != nullptr && inCount > 0)
            std::memcpy(mParameters.data(), inData, static_cast<std::size_t>(inCount) * sizeof(float));
        mParameterCount = inCount;
    } else {
        if (inData == nullptr && inCount > 0)
            return kStatusNilPointer;
        const auto* bytes = static_cast<const std::uint8_t*>(inData);
        if (inCount > 0)
            mChunk.assign(bytes, bytes + inCount);
        mChunkLength = inCount;
    }
    mChunkFlag = inChunk != 0 ? 1 : 0;
    mEffectID = inEffectID;
    return 0;
}

OSStatus CAudioEffectPrg::Save(CXStream* inStream) const
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    if (IsUsingChunk() && (mChunk.empty() || mChunkLength < 1))
        return kStatusFxNoChunkData;
    // Guards the indexing in the loop below, which runs to mParameterCount and not to the vector's
    // size.
    if (!IsUsingChunk() && static_cast<std::int64_t>(mParameters.size()) < mParameterCount)
        return kStatusNilPointer;
    // Seven four-byte fields and the 28-byte name make the 56 bytes of kHeaderSize; a chunk adds
    // its length and bytes. The size field is written as 0, and LoadVST reads it without using it.
    try {
        *inStream << static_cast<unsigned int>(kFxChunkMagic) << 0 << static_cast<unsigned int>(IsUsingChunk() ? kFxProgramChunkKind : kFxProgramKind)
                  << 1 << static_cast<unsigned int>(mEffectID) << VersionField(mVersion) << mParameterCount;
        WriteNameField(inStream, mName);
        if (IsUsingChunk()) {
            *inStream << mChunkLength;
            inStream->WriteBlock(mChunk.data(), mChunkLength);
        } else {
            for (std::int32_t i = 0; i < mParameterCount; ++i)
                *inStream << mParameters[static_cast<std::size_t>(i)];
        }
    } catch (const LException& e) {
        return StatusOf(e);
    }
    return 0;
}

OSStatus CAudioEffectPrg::Load(CXStream* inStream)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    FreeData();
    try {
        // The peek stands inside the try, so an exception from it becomes a status as well.
        if (IsVSTRecordAt(inStream))
            return LoadVST(inStream);
        ReadOldLayout(inStream);
    } catch (const LException& e) {
        return StatusOf(e);
    }
    return 0;
}

// Reads version, id, a 33-byte name with its length byte in front, a flag byte, a count and then
// the data. Exceptions pass through to Load, which catches them.
void CAudioEffectPrg::ReadOldLayout(CXStream* inStream)
{
    float version = 0.0f;
    *inStream >> version;
    if (version != mVersion)
        LException::Throw(kStatusFxOldVersion);
    unsigned int id = 0;
    *inStream >> id;
    mEffectID = id;
    unsigned char name[kMaxNameLength + 1] = {0};
    inStream->ReadBlock(name, sizeof name);
    // The length byte comes from the file and is capped before the name reaches mName; 200 becomes
    // 32.
    name[0] = static_cast<unsigned char>(std::min<std::size_t>(name[0], kMaxNameLength));
    std::memcpy(mName, name, sizeof mName);
    unsigned char chunk = 0;
    *inStream >> chunk;
    std::int32_t count = 0;
    *inStream >> count;
    if (chunk == 0) {
        mChunkFlag = 0;
        if (count > 0)
            ReadParameterValues(inStream, count, mParameters);
        // Set after the read, so a throw leaves the count at 0. A negative count is taken as no
        // values here, whereas LoadVST refuses it.
        mParameterCount = std::max(count, 0);
    } else {
        mChunkFlag = 1;
        ReadCheckedBytes(inStream, count, mChunk);
        mChunkLength = std::max(count, 0);
    }
}

OSStatus CAudioEffectPrg::LoadVST(CXStream* inStream)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    try {
        unsigned int magic = 0, kind = 0, id = 0;
        std::int32_t size = 0, formatVersion = 0, effectVersion = 0;
        *inStream >> magic;
        if (magic != kFxChunkMagic)
            return kStatusFxBadRecord;
        *inStream >> size >> kind >> formatVersion >> id >> effectVersion;
        mEffectID = id;
        if (kind != kFxProgramKind && kind != kFxProgramChunkKind)
            return kStatusFxBadRecord;
        mChunkFlag = kind == kFxProgramChunkKind ? 1 : 0;
        mVersion = static_cast<float>(formatVersion);
        // Needed because LoadVST can be called without Load. The flag, id and version set just
        // above survive it.
        FreeData();
        std::int32_t count = 0;
        *inStream >> count;
        if (mChunkFlag == 0) {
            ReadNameField(inStream, mName);
            if (count < 0)
                return kStatusFxBadRecord;
            if (count > 0)
                ReadParameterValues(inStream, count, mParameters);
            mParameterCount = count;
        } else {
            unsigned char ignored[kMaxNameLength + 1];
            // Read only to move the marker past the 28 bytes to the chunk length; the count before
            // it is not used for a chunk either.
            ReadNameField(inStream, ignored);
            std::int32_t length = 0;
            *inStream >> length;
            if (length < 0)
                return kStatusFxBadRecord;
            ReadCheckedBytes(inStream, length, mChunk);
            mChunkLength = length;
        }
    } catch (const LException& e) {
        return StatusOf(e);
    }
    return 0;
}
