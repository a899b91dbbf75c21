/*
 * Answers the CAudioEffect calls from one row of floats per program, with mCurrent choosing the
 * row that parameter reads and writes go to. Setting a parameter or a program name therefore
 * changes the current program alone, and callers must switch programs first to reach another.
 * Chunks join rows in program order without a header, so data only fits an effect with the same
 * numbers of programs and parameters. Out-of-range indexes leave the state alone and return
 * kStatusBadArgument, or 0 when a value is read.
 */
#pragma once
// A small effect for the tests: a number of programs of a number of
// parameters, held in plain arrays, or (with the chunk flag) state exchanged
// as chunks that hold the parameters of every program.

#include <cstring>
#include <string>
#include <vector>

#include "CAudioEffect.h"

class TestEffect : public CAudioEffect {
public:
    // At least one program is needed, because mCurrent starts at 0 and the parameter calls use
    // that row without checking it. Values start at 0, and names count from 1: row 0 is "Program
    // 1".
    TestEffect(OSType inID, std::uint32_t inPrograms, std::uint32_t inParameters, bool inChunks = false)
        : mID(inID), mParameters(inParameters), mChunks(inChunks), mValues(inPrograms, std::vector<float>(inParameters)),
          mNames(inPrograms)
    {
        for (std::uint32_t p = 0; p < inPrograms; ++p)
            mNames[p] = "Program " + std::to_string(p + 1);
    }

    OSType GetEffUniqueID() const override { return mID; }
    std::uint32_t GetNumOfPrograms() const override { return static_cast<std::uint32_t>(mValues.size()); }
    std::uint32_t GetNumOfParameters() const override { return mParameters; }
    std::uint32_t GetCurrentProgram() const override { return mCurrent; }
    float GetParameterValue(std::uint32_t inIndex) const override
    {
        return inIndex < mParameters ? mValues[mCurrent][inIndex] : 0.0f;
    }
    OSStatus GetProgramName(std::uint32_t inIndex, StringPtr outName) override
    {
        if (inIndex >= mNames.size())
            return kStatusBadArgument;
        const std::string& name = mNames[inIndex];
        // The name goes out as a Pascal string without a terminator: "Program 1" becomes the
        // length byte 9 and nine characters. The caller's buffer must have room for both.
        outName[0] = static_cast<unsigned char>(name.size());
        std::memcpy(outName + 1, name.data(), name.size());
        return 0;
    }
    OSStatus GetProgramName(StringPtr outName) override { return GetProgramName(mCurrent, outName); }

    OSStatus DoSetCurrentProgram(std::uint32_t inIndex) override
    {
        if (inIndex >= mValues.size())
            return kStatusBadArgument;
        mCurrent = inIndex;
        return 0;
    }
    OSStatus DoSetParameterValue(std::int32_t inIndex, float inValue) override
    {
        // The sign is tested before the cast, which would otherwise turn -1 into a huge unsigned
        // index.
        if (inIndex < 0 || static_cast<std::uint32_t>(inIndex) >= mParameters)
            return kStatusBadArgument;
        mValues[mCurrent][static_cast<std::size_t>(inIndex)] = inValue;
        return 0;
    }
    OSStatus DoSetProgramName(ConstStringPtr inName) override
    {
        // The first byte gives the length, so the text starts one byte later and may be empty.
        mNames[mCurrent].assign(reinterpret_cast<const char*>(inName + 1), inName[0]);
        return 0;
    }

    bool AcceptsProgramChunks() const override { return mChunks; }
    // A program chunk is the current program's values; a bank chunk all values.
    OSStatus GetChunk(void** outData, std::uint8_t inPreset, std::int32_t* outLength) override
    {
        mChunk.clear();
        for (std::size_t p = 0; p < mValues.size(); ++p)
            if (inPreset == 0 || p == mCurrent)
                mChunk.insert(mChunk.end(), mValues[p].begin(), mValues[p].end());
        *outData = mChunk.data();
        *outLength = static_cast<std::int32_t>(mChunk.size() * sizeof(float));
        return 0;
    }
    OSStatus SetChunk(const void* inData, std::uint8_t inPreset, std::int32_t inLength) override
    {
        const auto* values = static_cast<const float*>(inData);
        // The length is in bytes, and an incomplete float at the end is dropped: 10 bytes give 2
        // values.
        const std::size_t count = static_cast<std::size_t>(inLength) / sizeof(float);
        std::size_t k = 0;
        for (std::size_t p = 0; p < mValues.size(); ++p) {
            if (inPreset != 0 && p != mCurrent)
                continue;
            // One running index k spans all the rows. When the data ends early the remaining
            // parameters keep their values, and surplus data is ignored.
            for (float& value : mValues[p])
                if (k < count)
                    value = values[k++];
        }
        return 0;
    }

    // Gives tests direct access to every program without switching to it. Rows must keep their
    // length, as the parameter calls check indexes against mParameters and not against the row.
    std::vector<std::vector<float>>& Values() { return mValues; }
    std::vector<std::string>& Names() { return mNames; }

private:
    OSType mID;
    std::uint32_t mParameters;
    bool mChunks;
    std::uint32_t mCurrent = 0;
    std::vector<std::vector<float>> mValues;
    std::vector<std::string> mNames;
    std::vector<float> mChunk;
};
