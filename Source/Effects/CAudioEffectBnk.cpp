/*
 * Holds a snapshot of an effect's whole bank and moves it to and from a stream. Initialize
 * captures a live effect, program by program or as one chunk, and Save writes the result. Load
 * looks at the start of a record and passes it to LoadVST or ReadOldLayout. mChunkFlag tells which
 * state counts, the chunk or the program list. Stream errors arrive as LException and become
 * status codes in Save, Load and LoadVST, so ReadOldLayout can simply throw.
 */
#include "CAudioEffectBnk.h"

#include <algorithm>
#include <cstring>

#include "CAudioEffect.h"
#include "CXStream.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// The least a program takes in each layout: the fxProgram header, or an
// older name, count and no values.
constexpr std::int64_t kMinVSTProgramBytes = 56;
constexpr std::int64_t kMinOldProgramBytes = 33 + 4;

} // namespace

// Takes ownership but leaves mNumPrograms alone. Whoever builds a bank by hand must also set the
// matching count, or Save answers kStatusFxNoSuchPosition.
void CAudioEffectBnk::AppendProgram(std::unique_ptr<CAudioEffectPrg> inProgram)
{
    mPrograms.push_back(std::move(inProgram));
}

// The bank keeps ownership, so the pointer is good only until the list is refilled or the bank
// goes away. Position 1 is mPrograms[0], and the bound is the list itself, not mNumPrograms. On
// failure *outProgram stays untouched.
OSStatus CAudioEffectBnk::GetAudioEffectPrgAt(std::int32_t inPosition, CAudioEffectPrg** outProgram) const
{
    if (outProgram == nullptr)
        return kStatusNilPointer;
    if (inPosition < 1 || static_cast<std::size_t>(inPosition) > mPrograms.size())
        return kStatusFxNoSuchPosition;
    *outProgram = mPrograms[static_cast<std::size_t>(inPosition - 1)].get();
    return 0;
}

OSStatus CAudioEffectBnk::Initialize(CAudioEffect* inEffect)
{
    mChunk.clear();
    mChunkLength = 0;
    mNumPrograms = 0;
    if (inEffect == nullptr)
        return kStatusNilPointer;
    mNumPrograms = static_cast<std::int32_t>(inEffect->GetNumOfPrograms());
    mVersion = inEffect->GetEffVersion();
    mEffectID = inEffect->GetEffUniqueID();
    // An effect that keeps its state in a chunk has a bank even without
    // programs (many plug-ins declare none): its chunk would be lost.
    if (mNumPrograms == 0 && !inEffect->AcceptsProgramChunks())
        return 0;
    if (!inEffect->AcceptsProgramChunks()) {
        mPrograms.clear();
        // The effect's parameter getters take no program index, so each program is made current
        // before it is captured. The selection found here is restored after the loop, even when a
        // failing program ends it early.
        const std::uint32_t current = inEffect->GetCurrentProgram();
        OSStatus status = 0;
        for (std::int32_t i = 0; i < mNumPrograms && status == 0; ++i) {
            std::uint32_t index = static_cast<std::uint32_t>(i);
            inEffect->DoCommand(kEffCmdSetCurrentProgram, &index);
            auto program = std::make_unique<CAudioEffectPrg>();
            status = program->Initialize(inEffect, index);
            mPrograms.push_back(std::move(program));
        }
        std::uint32_t index = current;
        inEffect->DoCommand(kEffCmdSetCurrentProgram, &index);
        mChunkFlag = 0;
        return status;
    }
    void* data = nullptr;
    std::int32_t length = 0;
    // The buffer stays the effect's own and may change with its next GetChunk, hence the copy
    // below.
    const OSStatus status = inEffect->GetChunk(&data, 0, &length);
    if (status == 0 && data != nullptr && length > 0) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        mChunk.assign(bytes, bytes + length);
        mChunkLength = length;
    }
    // Set even when no data came back; Save then finds mChunk empty and answers
    // kStatusFxNoChunkData.
    mChunkFlag = 1;
    return status;
}

OSStatus CAudioEffectBnk::Save(CXStream* inStream) const
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    if (IsUsingChunk() && (mChunk.empty() || mChunkLength < 1))
        return kStatusFxNoChunkData;
    // The 0 fills the size field, which LoadVST reads but does not use. Seven 4-byte words make 28
    // bytes, and the 128 reserved ones bring that to the 156 of kHeaderSize.
    try {
        *inStream << static_cast<unsigned int>(kFxChunkMagic) << 0
                  << static_cast<unsigned int>(IsUsingChunk() ? kFxBankChunkKind : kFxBankKind) << 1
                  << static_cast<unsigned int>(mEffectID) << CAudioEffectPrg::VersionField(mVersion) << mNumPrograms;
        const std::uint8_t reserved[kReservedSize] = {0};
        inStream->WriteBlock(reserved, kReservedSize);
        if (IsUsingChunk()) {
            *inStream << mChunkLength;
            inStream->WriteBlock(mChunk.data(), mChunkLength);
            return 0;
        }
        // max keeps a negative count from turning into a huge size_t. The header is already in the
        // stream here, so a failed Save leaves an incomplete record.
        if (static_cast<std::size_t>(std::max(mNumPrograms, 0)) != mPrograms.size())
            return kStatusFxNoSuchPosition;
        for (const auto& program : mPrograms) {
            const OSStatus status = program->Save(inStream);
            if (status != 0)
                return status;
        }
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
    return 0;
}

OSStatus CAudioEffectBnk::Load(CXStream* inStream)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    mNumPrograms = 0;
    try {
        // This test has to leave the stream position as it was, since LoadVST reads the magic
        // itself and ReadOldLayout starts with the version.
        if (CAudioEffectPrg::IsVSTRecordAt(inStream))
            return LoadVST(inStream);
        ReadOldLayout(inStream);
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
    return 0;
}

void CAudioEffectBnk::ReadOldLayout(CXStream* inStream)
{
    float version = 0.0f;
    *inStream >> version;
    // mVersion is the effect's version after Initialize, or 1.0 in a fresh bank, so Initialize has
    // to come before loading an old record of another version.
    if (version != mVersion)
        LException::Throw(kStatusFxOldVersion);
    unsigned int id = 0;
    *inStream >> id;
    mEffectID = id;
    unsigned char chunk = 0;
    *inStream >> chunk;
    std::int32_t count = 0;
    *inStream >> count;
    if (chunk != 0) {
        mChunkFlag = 1;
        // For a chunk, count is a length in bytes, and mNumPrograms keeps the 0 set by Load.
        CAudioEffectPrg::ReadCheckedBytes(inStream, count, mChunk);
        mChunkLength = std::max(count, 0);
        return;
    }
    mChunkFlag = 0;
    mPrograms.clear();
    // Checked before the loop relies on count: 10 programs need at least 10 × 37 = 370 bytes.
    CAudioEffectPrg::RequireBytes(inStream, count, kMinOldProgramBytes);
    mNumPrograms = count;
    for (std::int32_t i = 0; i < count; ++i) {
        unsigned char name[CAudioEffectPrg::kMaxNameLength + 1] = {0};
        inStream->ReadBlock(name, sizeof name);
        // The first byte is the name's length and comes from the stream; capping it keeps readers
        // of the name inside the array.
        name[0] = static_cast<unsigned char>(std::min<std::size_t>(name[0], CAudioEffectPrg::kMaxNameLength));
        unsigned int parameters = 0;
        *inStream >> parameters;
        std::vector<float> values;
        CAudioEffectPrg::ReadParameterValues(inStream, parameters, values);
        auto program = std::make_unique<CAudioEffectPrg>();
        program->Initialize(mEffectID, name, 0, static_cast<std::int32_t>(parameters), values.data());
        mPrograms.push_back(std::move(program));
    }
}

OSStatus CAudioEffectBnk::LoadVST(CXStream* inStream)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    mNumPrograms = 0;
    try {
        unsigned int magic = 0, kind = 0, id = 0;
        std::int32_t size = 0, formatVersion = 0, effectVersion = 0, count = 0;
        *inStream >> magic;
        if (magic != kFxChunkMagic)
            return kStatusFxBadRecord;
        *inStream >> size >> kind >> formatVersion >> id >> effectVersion >> count;
        std::uint8_t reserved[kReservedSize];
        inStream->ReadBlock(reserved, kReservedSize);
        mEffectID = id;
        if (kind != kFxBankKind && kind != kFxBankChunkKind)
            return kStatusFxBadRecord;
        mChunkFlag = kind == kFxBankChunkKind ? 1 : 0;
        mVersion = static_cast<float>(formatVersion);
        if (mChunkFlag != 0) {
            std::int32_t length = 0;
            *inStream >> length;
            // Emptied before the length check, so a negative length leaves no earlier chunk
            // behind.
            mChunk.clear();
            mChunkLength = 0;
            if (length < 0)
                return kStatusFxBadRecord;
            CAudioEffectPrg::ReadCheckedBytes(inStream, length, mChunk);
            mChunkLength = length;
            return 0;
        }
        mPrograms.clear();
        CAudioEffectPrg::RequireBytes(inStream, count, kMinVSTProgramBytes);
        mNumPrograms = count;
        for (std::int32_t i = 0; i < count; ++i) {
            // These 28 bytes and the name field make up the 56 of kMinVSTProgramBytes. Only
            // header[6], the parameter count, is used; the program gets the bank's mEffectID, not
            // the id in its own record.
            std::int32_t header[7] = {0};
            for (std::int32_t& word : header)
                *inStream >> word;
            const std::int32_t parameters = header[6];
            unsigned char name[CAudioEffectPrg::kMaxNameLength + 1] = {0};
            CAudioEffectPrg::ReadNameField(inStream, name);
            std::vector<float> values;
            CAudioEffectPrg::ReadParameterValues(inStream, parameters, values);
            auto program = std::make_unique<CAudioEffectPrg>();
            program->Initialize(mEffectID, name, 0, parameters, values.data());
            mPrograms.push_back(std::move(program));
        }
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
    return 0;
}
