#pragma once
// CAudioEffectPrg: one program of an effect, either a row of parameter values
// with a name or an opaque chunk of state that the effect produces and takes
// back itself. It fills itself from an effect and is written in the fxProgram
// layout that other hosts exchange ('CcnK', kind 'FxCk' for parameters or
// 'FPCh' for a chunk, big-endian); reading also accepts our older layout,
// told apart by the first four bytes.
//
// Every count and length read from a file is checked against the bytes left
// in the stream before anything is allocated for it.

#include <cstdint>
#include <vector>

#include "MacTypes.h"

class CAudioEffect;
class CXStream;

constexpr OSType kFxChunkMagic = TypeCode("CcnK");
constexpr OSType kFxProgramKind = TypeCode("FxCk");
constexpr OSType kFxProgramChunkKind = TypeCode("FPCh");
constexpr OSType kFxBankKind = TypeCode("FxBk");
constexpr OSType kFxBankChunkKind = TypeCode("FBCh");

constexpr OSStatus kStatusFxBadRecord = 2402;         // no 'CcnK', an unknown kind or a count that cannot be
constexpr OSStatus kStatusFxOldVersion = -10889;      // older layout of another version
constexpr OSStatus kStatusFxNoSuchPosition = -10888;  // program position beyond the bank, or a count mismatch
constexpr OSStatus kStatusFxNoSuchProgram = -9378;    // program index beyond the effect's programs
constexpr OSStatus kStatusFxForeignEffect = -9377;    // program or bank of another effect
constexpr OSStatus kStatusFxChunkMissing = -9376;     // chunk program or bank without a chunk
constexpr OSStatus kStatusFxNoChunkData = 8;          // chunk record without chunk data on writing

class CAudioEffectPrg {
public:
    static constexpr std::size_t kMaxNameLength = 32;
    static constexpr std::size_t kFileNameField = 28;
    static constexpr std::size_t kHeaderSize = 56;

    CAudioEffectPrg() = default;
    virtual ~CAudioEffectPrg() = default;

    // From the effect's program inIndex (switching to it and back when it is
    // not current): its parameter values, or its program chunk.
    virtual OSStatus Initialize(CAudioEffect* inEffect, std::uint32_t inIndex);
    // From values: inCount floats (zeros without data) or, with the chunk
    // flag, inCount bytes (data required).
    virtual OSStatus Initialize(OSType inEffectID, ConstStringPtr inName, std::uint8_t inChunk, std::int32_t inCount,
                                const void* inData);

    const float* GetPrmsBuffer() const { return mParameters.empty() ? nullptr : mParameters.data(); }
    std::int32_t GetNumOfPrms() const { return mParameterCount; }
    OSType GetEffUniqueID() const { return mEffectID; }
    // Copies the name (at most 32 characters) as a length-byte string.
    void GetProgramName(StringPtr outName) const;
    // 0.0 without data or for an index not below the parameter count.
    float GetParameter(std::int32_t inIndex) const;
    bool IsUsingChunk() const { return mChunkFlag != 0; }
    const void* GetChunk() const { return mChunk.empty() ? nullptr : mChunk.data(); }
    std::int32_t GetChunkLength() const { return mChunkLength; }
    float GetVersion() const { return mVersion; }

    // Writes the fxProgram record.
    virtual OSStatus Save(CXStream* inStream) const;
    // Reads either layout.
    virtual OSStatus Load(CXStream* inStream);
    // Reads the fxProgram record.
    virtual OSStatus LoadVST(CXStream* inStream);

    // The 28-byte name field of the fxProgram layout: at most 27 characters
    // and a terminator when written; read up to a terminator or the 28th byte.
    static void WriteNameField(CXStream* inStream, ConstStringPtr inName);
    static void ReadNameField(CXStream* inStream, StringPtr outName);
    // A version as the record's integer version field: truncated, held to
    // the field's range (a format version of 2147483647 read back as a float
    // is 2^31, one past it).
    static std::int32_t VersionField(float inVersion);
    // Throws the end-of-file status when fewer than inCount × inSize bytes
    // are left in the stream, or kStatusFxBadRecord for a negative count.
    static void RequireBytes(CXStream* inStream, std::int64_t inCount, std::int64_t inSize);
    // Whether the record at the marker begins with 'CcnK'; the marker stays.
    static bool IsVSTRecordAt(CXStream* inStream);
    // inLength bytes (none for 0) into outBytes, checked against what is left.
    static void ReadCheckedBytes(CXStream* inStream, std::int32_t inLength, std::vector<std::uint8_t>& outBytes);
    // inCount parameter values (none for 0) into outValues, checked against
    // what is left; a value that is not a finite number throws
    // kStatusFxBadRecord (an effect given it would spoil the audio).
    static void ReadParameterValues(CXStream* inStream, std::int64_t inCount, std::vector<float>& outValues);

private:
    void FreeData();
    void ReadOldLayout(CXStream* inStream);

    unsigned char mName[kMaxNameLength + 1] = {0};
    std::int32_t mParameterCount = 0;
    OSType mEffectID = 0;
    std::uint8_t mChunkFlag = 0;
    std::vector<float> mParameters;
    std::vector<std::uint8_t> mChunk;
    std::int32_t mChunkLength = 0;
    float mVersion = 1.0f;
};
