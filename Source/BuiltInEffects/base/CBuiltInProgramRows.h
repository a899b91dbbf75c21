#pragma once
// The program rows of a built-in effect: a number of programs, each a row of
// float fields, all started from one default row. Fields are read by the
// audio thread (balances, tap levels) while the main thread stores them, so
// each is an atomic float read and written relaxed.

#include <atomic>
#include <cstdint>
#include <memory>

#include "MacTypes.h"

class CBuiltInProgramRows {
public:
    // inPrograms rows of the inFields values of inDefaults; 'nilP' when the
    // rows cannot be made (the old rows are kept then).
    OSStatus Initialize(std::uint32_t inPrograms, const float* inDefaults, std::uint32_t inFields);
    bool IsReady() const { return mValues != nullptr; }
    std::uint32_t GetNumOfPrograms() const { return mPrograms; }
    std::uint32_t GetNumOfFields() const { return mFields; }

    // 0.0 outside the rows.
    float Get(std::uint32_t inProgram, std::uint32_t inField) const
    {
        if (inProgram >= mPrograms || inField >= mFields)
            return 0.0f;
        return mValues[static_cast<std::size_t>(inProgram) * mFields + inField].load(std::memory_order_relaxed);
    }
    // Nothing outside the rows.
    void Set(std::uint32_t inProgram, std::uint32_t inField, float inValue)
    {
        if (inProgram >= mPrograms || inField >= mFields)
            return;
        mValues[static_cast<std::size_t>(inProgram) * mFields + inField].store(inValue, std::memory_order_relaxed);
    }

private:
    std::unique_ptr<std::atomic<float>[]> mValues;
    std::uint32_t mPrograms = 0;
    std::uint32_t mFields = 0;
};
