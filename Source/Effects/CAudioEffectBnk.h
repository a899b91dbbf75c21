#pragma once
// CAudioEffectBnk: all programs of an effect at once, either as program rows
// or as one chunk. It fills itself from an effect and is written in the
// fxBank layout ('CcnK', kind 'FxBk' or 'FBCh', big-endian); reading also
// accepts our older layout. Counts and lengths are checked against the bytes
// left before anything is allocated for them.

#include <cstdint>
#include <memory>
#include <vector>

#include "CAudioEffectPrg.h"

class CAudioEffectBnk {
public:
    static constexpr std::size_t kHeaderSize = 156;
    static constexpr std::size_t kReservedSize = 128;

    CAudioEffectBnk() = default;
    virtual ~CAudioEffectBnk() = default;

    virtual OSStatus Initialize(CAudioEffect* inEffect);
    // The program at a 1-based position; -10888 beyond the list.
    virtual OSStatus GetAudioEffectPrgAt(std::int32_t inPosition, CAudioEffectPrg** outProgram) const;
    std::int32_t GetNumOfPrograms() const { return mNumPrograms; }
    OSType GetEffUniqueID() const { return mEffectID; }
    bool IsUsingChunk() const { return mChunkFlag != 0; }
    const void* GetChunk() const { return mChunk.empty() ? nullptr : mChunk.data(); }
    std::int32_t GetChunkLength() const { return mChunkLength; }
    float GetVersion() const { return mVersion; }

    virtual OSStatus Save(CXStream* inStream) const;
    virtual OSStatus Load(CXStream* inStream);
    virtual OSStatus LoadVST(CXStream* inStream);

    // For tests and callers that build a bank by hand.
    void SetEffUniqueID(OSType inID) { mEffectID = inID; }
    void AppendProgram(std::unique_ptr<CAudioEffectPrg> inProgram);
    void SetNumOfPrograms(std::int32_t inCount) { mNumPrograms = inCount; }

private:
    void ReadOldLayout(CXStream* inStream);

    std::vector<std::unique_ptr<CAudioEffectPrg>> mPrograms;
    std::int32_t mNumPrograms = 0;
    OSType mEffectID = TypeCode("xxxx");
    std::uint8_t mChunkFlag = 0;
    std::vector<std::uint8_t> mChunk;
    std::int32_t mChunkLength = 0;
    float mVersion = 1.0f;
};
