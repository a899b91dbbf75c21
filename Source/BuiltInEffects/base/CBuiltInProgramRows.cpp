/*
 * Builds the new table apart and moves it in with its dimensions only once allocation has
 * succeeded, so a refused call leaves the old rows in place.
 */
#include "CBuiltInProgramRows.h"

#include <new>

#include "StatusCodes.h"

OSStatus CBuiltInProgramRows::Initialize(std::uint32_t inPrograms, const float* inDefaults, std::uint32_t inFields)
{
    if (inPrograms == 0 || inFields == 0 || inDefaults == nullptr)
        return kStatusNilPointer;
    const std::size_t count = static_cast<std::size_t>(inPrograms) * inFields;
    std::unique_ptr<std::atomic<float>[]> values(new (std::nothrow) std::atomic<float>[count]);
    if (!values)
        return kStatusNilPointer;
    // With 3 fields, i = 7 is field 1 of program 2 and takes inDefaults[1].
    for (std::size_t i = 0; i < count; ++i)
        values[i].store(inDefaults[i % inFields], std::memory_order_relaxed);
    mValues = std::move(values);
    mPrograms = inPrograms;
    mFields = inFields;
    return 0;
}
