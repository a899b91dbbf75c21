// CBuffer and COverviewBuffer: owned blocks, ranges and allocation failures.

#include "CBuffer.h"
#include "COverviewBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CMemoryAllocator.h"
#include "StatusCodes.h"

namespace {

// Per-array storage handed to the transfers as a T** in buffer-array order.
template <typename T>
struct Arrays {
    // The arrays own the values and pointers holds their data addresses, so an array must not be
    // resized after construction. A copied Arrays would still point into the storage of its
    // source.
    std::vector<std::vector<T>> arrays;
    std::vector<T*> pointers;
    Arrays(std::size_t inCount, std::size_t inLength, T inFill = T{})
        : arrays(inCount, std::vector<T>(inLength, inFill))
    {
        for (auto& array : arrays)
            pointers.push_back(array.data());
    }
    T** Get() { return pointers.data(); }
};

// Copies one stored array out, so the result stays valid after a later resize or dispose. The
// index is used unchecked: call it only while GetBufferArray() is not null and inArray is below
// twice the channel count.
std::vector<std::int16_t> Values(const COverviewBuffer& inBuffer, std::uint32_t inArray)
{
    const std::int16_t* values = inBuffer.GetBufferArray()[inArray];
    return {values, values + inBuffer.GetBufferLength()};
}

} // namespace

TEST(CBuffer, InitializeGivesZeroBytesOrNothing)
{
    // Made with new because the object is reference counted: the Release calls at the end destroy
    // it, so there is no delete.
    CBuffer* buffer = new CBuffer;
    EXPECT_EQ(buffer->GetBuffer(), nullptr);
    ASSERT_EQ(buffer->Initialize(16), 0);
    ASSERT_NE(buffer->GetBuffer(), nullptr);
    EXPECT_EQ(buffer->GetBufferLength(), 16u);
    const auto* bytes = static_cast<const unsigned char*>(buffer->GetBuffer());
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 16), std::vector<unsigned char>(16, 0));

    // The buffer still holds 16 bytes here. A length of 0 succeeds, but it must drop that block
    // instead of keeping it.
    ASSERT_EQ(buffer->Initialize(0), 0);
    EXPECT_EQ(buffer->GetBuffer(), nullptr);
    EXPECT_EQ(buffer->GetBufferLength(), 0u);

    // The shared block goes with its last reference.
    EXPECT_TRUE(buffer->AddRef(nullptr));
    // The object starts with one reference and AddRef makes two, so the first Release leaves one
    // and the second ends the object. The pointer must not be used after that.
    EXPECT_TRUE(buffer->Release(nullptr));
    EXPECT_TRUE(buffer->Release(nullptr));
}

TEST(CBuffer, FailedAllocationLeavesNoBlock)
{
    CBuffer buffer;
    // An existing block is needed first: the failure below must also drop these 8 bytes and reset
    // the length, not fall back to them.
    ASSERT_EQ(buffer.Initialize(8), 0);
    // The argument is the number of allocations that still succeed, so 0 makes the very next one
    // fail.
    StAllocationFailure failing(0);
    EXPECT_EQ(buffer.Initialize(32), kStatusBufferNoMemory);
    EXPECT_EQ(buffer.GetBuffer(), nullptr);
    EXPECT_EQ(buffer.GetBufferLength(), 0u);
}

TEST(COverviewBuffer, InitializeMakesTwoZeroedArraysPerChannel)
{
    COverviewBuffer overview;
    ASSERT_EQ(overview.Initialize(2, 100, 44100, 128), 0);
    EXPECT_EQ(overview.GetNumOfChannels(), 2u);
    EXPECT_EQ(overview.GetBufferLength(), 100u);
    EXPECT_EQ(overview.GetFrom(), 44100u);
    EXPECT_EQ(overview.GetFramesPerPixel(), 128);
    // Two arrays per channel give 2 x 2 = 4 arrays, each with the full length of 100 values.
    for (std::uint32_t b = 0; b < 4; ++b)
        EXPECT_EQ(Values(overview, b), std::vector<std::int16_t>(100, 0));

    // A second Initialize replaces everything; nothing for 0 channels or length.
    ASSERT_EQ(overview.Initialize(1, 0, 5, 5), 0);
    // The arguments 5 and 5 are not kept when the length is 0: the channel count and the start
    // position read 0 as well, so no field describes arrays that do not exist.
    EXPECT_EQ(overview.GetBufferArray(), nullptr);
    EXPECT_EQ(overview.GetNumOfChannels(), 0u);
    EXPECT_EQ(overview.GetFrom(), 0u);
    ASSERT_EQ(overview.Initialize(0, 10, 5, 5), 0);
    EXPECT_EQ(overview.GetBufferArray(), nullptr);
}

TEST(COverviewBuffer, ResizeKeepsTheLeadingValuesAndZeroesTheRest)
{
    struct Case {
        std::uint32_t newLength;
        std::uint32_t kept;
    };
    // Growing to 150 keeps 100 values and adds 50 zeros, shrinking to 60 keeps the first 60, and
    // an equal length keeps all 100.
    for (const Case& c : {Case{150, 100}, Case{60, 60}, Case{100, 100}}) {
        COverviewBuffer overview;
        ASSERT_EQ(overview.Initialize(1, 100, 0, 64), 0);
        Arrays<std::int16_t> ramp(2, 100);
        for (std::int16_t i = 0; i < 100; ++i) {
            // The ramps run from 1 to 100 and from -1 to -100. No value is 0, so a lost value
            // cannot pass for a zeroed one, and the signs show up swapped arrays.
            ramp.arrays[0][i] = static_cast<std::int16_t>(i + 1);
            ramp.arrays[1][i] = static_cast<std::int16_t>(-i - 1);
        }
        ASSERT_EQ(overview.FillBuffers(ramp.Get(), 100, 0), 0);

        ASSERT_EQ(overview.ResizeBuffer(c.newLength), 0);
        ASSERT_EQ(overview.GetBufferLength(), c.newLength);
        for (std::uint32_t b = 0; b < 2; ++b) {
            const std::vector<std::int16_t> values = Values(overview, b);
            // For a new length of 150, index 99 must still hold 100 or -100 and index 100 must be
            // 0.
            for (std::uint32_t i = 0; i < c.newLength; ++i)
                EXPECT_EQ(values[i], i < c.kept ? ramp.arrays[b][i] : 0) << "array " << b << " value " << i;
        }
    }
}

TEST(COverviewBuffer, ResizeOfNothingChangesNothing)
{
    COverviewBuffer empty;
    EXPECT_EQ(empty.ResizeBuffer(50), 0);
    EXPECT_EQ(empty.GetBufferLength(), 0u);

    COverviewBuffer overview;
    ASSERT_EQ(overview.Initialize(1, 10, 0, 1), 0);
    // A resize to 0 leaves the 10 values in place, unlike Initialize with length 0, which empties
    // the buffer.
    EXPECT_EQ(overview.ResizeBuffer(0), 0);
    EXPECT_EQ(overview.GetBufferLength(), 10u);
}

TEST(COverviewBuffer, AllocationFailuresEmptyTheBuffer)
{
    // Fail the pointer array, then each value array in turn: a partial set is
    // never kept, and every failure is -108.
    for (std::int32_t successes = 0; successes < 4; ++successes) {
        COverviewBuffer overview;
        {
            // With 0 the pointer array fails; with 2 the pointer array and the first value array
            // succeed and the second value array fails. The inner block limits the forced failure
            // to this one call.
            StAllocationFailure failing(successes);
            EXPECT_EQ(overview.Initialize(2, 100, 7, 128), kStatusMemFull) << successes;
        }
        EXPECT_EQ(overview.GetBufferArray(), nullptr);
        EXPECT_EQ(overview.GetNumOfChannels(), 0u);
        EXPECT_EQ(overview.GetBufferLength(), 0u);
        EXPECT_EQ(overview.GetFrom(), 0u);
    }
    for (std::int32_t successes = 0; successes < 2; ++successes) {
        COverviewBuffer overview;
        ASSERT_EQ(overview.Initialize(1, 100, 7, 128), 0);
        {
            StAllocationFailure failing(successes);
            // A failed resize does not fall back to the old arrays: the 100 values are gone and
            // the fields are cleared, so a caller has to initialize the buffer again.
            EXPECT_EQ(overview.ResizeBuffer(200), kStatusMemFull) << successes;
        }
        EXPECT_EQ(overview.GetBufferArray(), nullptr);
        EXPECT_EQ(overview.GetBufferLength(), 0u);
        EXPECT_EQ(overview.GetFramesPerPixel(), 0);
    }
}

TEST(COverviewBuffer, TransfersOutsideTheArraysAreRefused)
{
    COverviewBuffer overview;
    Arrays<float> floats(4, 10, 0.5f);
    Arrays<std::int16_t> shorts(4, 10, 7);
    EXPECT_EQ(overview.FillBuffers(floats.Get(), 10, 0), kStatusMissingObject) << "before Initialize";
    // Even a transfer of 0 values is refused here, because missing arrays are reported before the
    // range matters.
    EXPECT_EQ(overview.ReadBuffers(shorts.Get(), 0, 0), kStatusMissingObject) << "before Initialize";

    ASSERT_EQ(overview.Initialize(2, 100, 0, 128), 0);
    struct Case {
        std::uint32_t count, at;
        OSStatus expected;
    };
    // The end of the range may equal the length: 90 + 10 = 100 passes and 95 + 10 = 105 does not.
    // An empty transfer at 100 is still accepted. In the last case the 32-bit sum would wrap to 9
    // and look valid.
    const Case cases[] = {
        {10, 95, kStatusOverviewOutOfRange}, {10, 90, 0}, {0, 100, 0}, {1, 100, kStatusOverviewOutOfRange},
        {10, 4294967295u, kStatusOverviewOutOfRange}, // at + count wraps in 32 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(overview.FillBuffers(floats.Get(), c.count, c.at), c.expected) << c.count << " at " << c.at;
        // This has to follow the float fill: both write the same range, and the final check
        // expects the 7 from the shorts, not the 16383 that 0.5 gives.
        EXPECT_EQ(overview.FillBuffers(shorts.Get(), c.count, c.at), c.expected) << c.count << " at " << c.at;
        EXPECT_EQ(overview.ReadBuffers(floats.Get(), c.count, c.at), c.expected) << c.count << " at " << c.at;
        EXPECT_EQ(overview.ReadBuffers(shorts.Get(), c.count, c.at), c.expected) << c.count << " at " << c.at;
    }
    // The refused transfers changed nothing; the one at 90 filled 90 to 99.
    for (std::uint32_t b = 0; b < 4; ++b) {
        const std::vector<std::int16_t> values = Values(overview, b);
        for (std::uint32_t i = 0; i < 100; ++i)
            EXPECT_EQ(values[i], i >= 90 ? 7 : 0) << "array " << b << " value " << i;
    }

    // The cast picks the float overload; a bare nullptr would fit both pointer types and be
    // ambiguous.
    EXPECT_EQ(overview.FillBuffers(static_cast<float**>(nullptr), 1, 0), kStatusMissingObject);
    // Index 3 is the last array of the second channel. One missing source is enough to refuse the
    // transfer.
    floats.pointers[3] = nullptr;
    EXPECT_EQ(overview.FillBuffers(floats.Get(), 1, 0), kStatusMissingObject) << "a missing source array";
}

TEST(COverviewBuffer, FloatsConvertWithTheFactor32767)
{
    struct Case {
        float sample;
        std::int16_t stored;
    };
    // The product is cut toward zero: 0.5 x 32767 = 16383.5 gives 16383, and -0.5 gives -16383.
    // Full scale is symmetric, so -1.0 gives -32767, while -1.5 is held at -32768.
    const Case cases[] = {
        {0.5f, 16383}, {-0.5f, -16383}, {1.0f, 32767}, {-1.0f, -32767}, {0.0f, 0},
        {1.5f, 32767}, {-1.5f, -32768}, {NAN, 0}, // held at the 16-bit range, never wrapped
    };
    COverviewBuffer overview;
    ASSERT_EQ(overview.Initialize(1, 1, 0, 1), 0);
    for (const Case& c : cases) {
        Arrays<float> source(2, 1, c.sample);
        ASSERT_EQ(overview.FillBuffers(source.Get(), 1, 0), 0);
        EXPECT_EQ(Values(overview, 0)[0], c.stored) << c.sample;
        EXPECT_EQ(Values(overview, 1)[0], c.stored) << c.sample;
    }

    // Arrays are filled and read in buffer-array order: 2c maxima, 2c + 1 minima.
    Arrays<std::int16_t> stored(2, 1);
    stored.arrays[0][0] = 16383;
    stored.arrays[1][0] = -32767;
    ASSERT_EQ(overview.FillBuffers(stored.Get(), 1, 0), 0);
    // The filler 9.0 lies outside the expected results, so a destination that was not written
    // fails the checks.
    Arrays<float> back(2, 1, 9.0f);
    ASSERT_EQ(overview.ReadBuffers(back.Get(), 1, 0), 0);
    // The way back divides by the same 32767, so a sample of 0.5 stored as 16383 returns as about
    // 0.49998, not as 0.5.
    EXPECT_EQ(back.arrays[0][0], 16383.0f / 32767.0f);
    EXPECT_EQ(back.arrays[1][0], -1.0f);
}

TEST(COverviewBuffer, DisposeClearsTheFields)
{
    COverviewBuffer overview;
    ASSERT_EQ(overview.Initialize(2, 10, 300, 64), 0);
    // The lock is taken before the dispose to show that it neither prevents the dispose nor is
    // reset by it.
    overview.Lock();
    overview.DisposeBufferArray();
    EXPECT_EQ(overview.GetBufferArray(), nullptr);
    EXPECT_EQ(overview.GetNumOfChannels(), 0u);
    EXPECT_EQ(overview.GetBufferLength(), 0u);
    EXPECT_EQ(overview.GetFrom(), 0u);
    EXPECT_EQ(overview.GetFramesPerPixel(), 0);
    EXPECT_TRUE(overview.IsLocked()) << "the lock count belongs to the user, not to the arrays";
}
