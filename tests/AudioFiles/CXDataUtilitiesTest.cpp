/*
 * Checks the conversion between stored audio bytes and floats, and the minimum/maximum and
 * sign-change searches over the same bytes. Tables of worked byte patterns fix the exact results.
 * Bulk tests then run generated floats or random bytes through all layouts in one call and compare
 * with the source values, a frame-by-frame run, a plain reference loop or libsndfile. Many outputs
 * are prefilled with marker values, so that missing or stray writes show up. The tests share only
 * constants and helpers, and their random generators start from fixed seeds, so each can run
 * alone.
 */
#include "CXDataUtilities.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#if __has_include(<sndfile.h>)
#include <sndfile.h>
// The comparison with libsndfile is built only where its header is found; the build must then link
// the library as well.
#define VELMORA_TEST_HAVE_SNDFILE 1
#endif

namespace {

using Bytes = std::vector<unsigned char>;

constexpr long kLE = CXDataUtilities::kLittleEndian;
constexpr long kBE = CXDataUtilities::kBigEndian;

const char* AsChars(const Bytes& inBytes)
{
    return reinterpret_cast<const char*>(inBytes.data());
}

std::string Describe(long inFormat, long inEndian)
{
    return "format " + std::to_string(inFormat) + (inEndian == kLE ? " LE" : " BE");
}

// ---- Reading one stored sample ------------------------------------------------

struct ReadCase {
    long format;
    long endian;
    Bytes bytes;
    float expected;
};

// Integers are divided by 2 to the power of (bits - 1), so the lowest code gives exactly -1.0 and
// the highest stays one step below 1.0, for example 127/128. For 8 bits the byte order selects the
// encoding instead: big-endian is signed, little-endian is unsigned with 0x80 as zero. Up to 24
// bits fit a float exactly, which allows the equality check.
TEST(CXDataUtilities, ReadsEachFormatAndByteOrderToItsFullScaleValue)
{
    const std::vector<ReadCase> cases = {
        {1, kBE, {0x80}, -1.0f},
        {1, kBE, {0x7F}, 127.0f / 128.0f},
        {1, kBE, {0x00}, 0.0f},
        {1, kLE, {0x80}, 0.0f},
        {1, kLE, {0x00}, -1.0f},
        {1, kLE, {0xFF}, 127.0f / 128.0f},
        {2, kBE, {0x80, 0x00}, -1.0f},
        {2, kBE, {0x40, 0x00}, 0.5f},
        {2, kLE, {0x00, 0x40}, 0.5f},
        {2, kLE, {0xFF, 0xFF}, -1.0f / 32768.0f},
        {3, kBE, {0x80, 0x00, 0x00}, -1.0f},
        {3, kBE, {0x7F, 0xFF, 0xFF}, 8388607.0f / 8388608.0f},
        {3, kLE, {0xFF, 0xFF, 0x7F}, 8388607.0f / 8388608.0f},
        {3, kLE, {0x01, 0x00, 0x00}, 1.0f / 8388608.0f},
        {3, kBE, {0xFF, 0xFF, 0xFF}, -1.0f / 8388608.0f},
        {4, kBE, {0x80, 0x00, 0x00, 0x00}, -1.0f},
        {4, kBE, {0x40, 0x00, 0x00, 0x00}, 0.5f},
        {4, kLE, {0x00, 0x00, 0x00, 0xC0}, -0.5f},
        {5, kBE, {0x3F, 0x80, 0x00, 0x00}, 1.0f},
        {5, kLE, {0x00, 0x00, 0x20, 0x40}, 2.5f},   // beyond full scale, kept
        {5, kBE, {0xC0, 0x40, 0x00, 0x00}, -3.0f},
        {7, kBE, {0x12, 0x34}, 42.0f},              // unknown code: untouched
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Describe(c.format, c.endian));
        // The value 42 shows whether anything was written: an unknown format must leave it, and a
        // known one must replace it rather than add to it, as the last argument is 0.
        float mono = 42.0f;
        float* buffers[1] = {&mono};
        CXDataUtilities::GetData(AsChars(c.bytes), 1, 1, buffers, 0, c.format, c.endian, 0);
        EXPECT_EQ(mono, c.expected);
    }
}

// ---- Writing one float ----------------------------------------------------------

struct WriteCase {
    long format;
    long endian;
    float value;
    Bytes expected;
};

// A value is scaled, clipped to the integer range and truncated. In 16 bits 1.0 becomes 32768 and
// is clipped to 32767, 0.99999 becomes about 32767.67 and is cut to 32767, and 0.9 of a step
// becomes 0 on both sides of zero. NaN is expected as 0 in the integer cases. Format 5 is not
// clipped, so 2.5 and -3.0 keep their value.
TEST(CXDataUtilities, WritesClippedAndTruncatedTowardZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<WriteCase> cases = {
        {1, kBE, 0.0f, {0x00}},
        {1, kLE, 0.0f, {0x80}},
        {1, kBE, 1.0f, {0x7F}},
        {1, kLE, 1.0f, {0xFF}},
        {1, kLE, -1.0f, {0x00}},
        {1, kBE, -1.5f, {0x80}},
        {2, kBE, 1.0f, {0x7F, 0xFF}},
        {2, kBE, -1.0f, {0x80, 0x00}},
        {2, kBE, 0.99999f, {0x7F, 0xFF}},
        {2, kBE, 0.9f / 32768.0f, {0x00, 0x00}},
        {2, kBE, -0.9f / 32768.0f, {0x00, 0x00}},
        {2, kBE, -1.9f / 32768.0f, {0xFF, 0xFF}},   // -1.9 truncates to -1
        {2, kLE, 0.5f, {0x00, 0x40}},
        {2, kLE, 7.0f, {0xFF, 0x7F}},
        {2, kLE, nan, {0x00, 0x00}},
        {3, kBE, 1.0f, {0x7F, 0xFF, 0xFF}},
        {3, kBE, -1.0f, {0x80, 0x00, 0x00}},
        {3, kLE, 1.0f / 8388608.0f, {0x01, 0x00, 0x00}},
        {3, kLE, -2.0f, {0x00, 0x00, 0x80}},
        {4, kBE, 1.0f, {0x7F, 0xFF, 0xFF, 0xFF}},
        {4, kBE, 3.0f, {0x7F, 0xFF, 0xFF, 0xFF}},
        {4, kBE, -1.0f, {0x80, 0x00, 0x00, 0x00}},
        {4, kLE, 0.5f, {0x00, 0x00, 0x00, 0x40}},
        {4, kLE, nan, {0x00, 0x00, 0x00, 0x00}},
        {5, kBE, 2.5f, {0x40, 0x20, 0x00, 0x00}},
        {5, kLE, -3.0f, {0x00, 0x00, 0x40, 0xC0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Describe(c.format, c.endian) + " value " + std::to_string(c.value));
        // As long as the format's sample, and filled so that a byte left unwritten shows up.
        Bytes out(c.expected.size(), 0xEE);
        const float* buffers[1] = {&c.value};
        CXDataUtilities::PutData(buffers, 1, 1, 0, reinterpret_cast<char*>(out.data()), c.format, c.endian);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(CXDataUtilities, UnknownFormatCodeWritesNothing)
{
    const float value = 0.5f;
    const float* buffers[2] = {&value, &value};
    for (long format : {0L, 6L, -1L}) {
        // Room for two float samples, the widest case, so even a wrong write would stay inside the
        // buffer and be seen.
        Bytes out(8, 0xEE);
        CXDataUtilities::PutData(buffers, 2, 1, 0, reinterpret_cast<char*>(out.data()), format, kBE);
        EXPECT_EQ(out, Bytes(8, 0xEE)) << format;
    }
}

// ---- Blocks: layout, offsets, add flag, round trips ----------------------------------

struct Layout {
    long format;
    long endian;
};

std::vector<Layout> AllLayouts()
{
    std::vector<Layout> layouts;
    for (long format = 1; format <= 5; ++format)
        for (long endian : {kLE, kBE})
            layouts.push_back({format, endian});
    return layouts;
}

// A count that is not a multiple of the converters' block, so that the main
// loop and the remainder both run.
constexpr unsigned long kFrames = 53;

// Needs at least 2 frames, since the divisor is inFrames - 1: the first frame gets inFrom and the
// last inTo.
std::vector<float> Ramp(unsigned long inFrames, float inFrom, float inTo)
{
    std::vector<float> ramp(inFrames);
    for (unsigned long i = 0; i < inFrames; ++i)
        ramp[i] = inFrom + (inTo - inFrom) * float(i) / float(inFrames - 1);
    return ramp;
}

// The largest error a write and read back may have, one integer step. It is 0 for floats, which
// must come back unchanged.
float StepOf(long inFormat)
{
    switch (inFormat) {
    case 1: return 1.0f / 128.0f;
    case 2: return 1.0f / 32768.0f;
    case 3: return 1.0f / 8388608.0f;
    case 4: return 1.0f / 2147483648.0f;
    default: return 0.0f;
    }
}

// The ramps run in opposite directions, so that exchanged channels differ by far more than a step.
TEST(CXDataUtilities, StereoRoundTripKeepsChannelsApartWithinOneStep)
{
    const std::vector<float> left = Ramp(kFrames, -1.0f, 0.999f);
    const std::vector<float> right = Ramp(kFrames, 0.75f, -0.6f);
    for (const auto& layout : AllLayouts()) {
        SCOPED_TRACE(Describe(layout.format, layout.endian));
        const unsigned long bytesPerFrame = 2 * CXDataUtilities::BytesPerSample(layout.format);
        // One byte more than the frames need; it must still hold 0xEE after the write.
        Bytes stored(kFrames * bytesPerFrame + 1, 0xEE);
        const float* sources[2] = {left.data(), right.data()};
        CXDataUtilities::PutData(sources, 2, kFrames, 0, reinterpret_cast<char*>(stored.data()), layout.format,
                                 layout.endian);
        EXPECT_EQ(stored.back(), 0xEE) << "wrote past the frames";

        // Read back into buffers at an offset of 3 frames.
        std::vector<float> gotL(kFrames + 3, -9.0f);
        std::vector<float> gotR(kFrames + 3, -9.0f);
        float* dest[2] = {gotL.data(), gotR.data()};
        CXDataUtilities::GetData(AsChars(stored), 2, kFrames, dest, 3, layout.format, layout.endian, 0);
        // The last float before the offset: reading must start at index 3, not earlier.
        EXPECT_EQ(gotL[2], -9.0f);
        const float step = StepOf(layout.format);
        for (unsigned long i = 0; i < kFrames; ++i) {
            ASSERT_LE(std::fabs(gotL[i + 3] - left[i]), step) << i;
            ASSERT_LE(std::fabs(gotR[i + 3] - right[i]), step) << i;
        }
    }
}

TEST(CXDataUtilities, MonoWriteFromSourceOffsetAndAddFlagDoublesTheBlock)
{
    // Five frames longer than the block, because the write starts at source frame 5 and still
    // takes kFrames.
    const std::vector<float> source = Ramp(kFrames + 5, -0.5f, 0.5f);
    for (const auto& layout : AllLayouts()) {
        SCOPED_TRACE(Describe(layout.format, layout.endian));
        Bytes stored(kFrames * CXDataUtilities::BytesPerSample(layout.format));
        const float* sources[1] = {source.data()};
        CXDataUtilities::PutData(sources, 1, kFrames, 5, reinterpret_cast<char*>(stored.data()), layout.format,
                                 layout.endian);

        std::vector<float> once(kFrames);
        float* dest[1] = {once.data()};
        CXDataUtilities::GetData(AsChars(stored), 1, kFrames, dest, 0, layout.format, layout.endian, 0);
        // Starting from the first result, an adding read must give exactly twice the value:
        // doubling a float is exact here, so no tolerance is needed.
        std::vector<float> twice = once;
        dest[0] = twice.data();
        CXDataUtilities::GetData(AsChars(stored), 1, kFrames, dest, 0, layout.format, layout.endian, 1);
        for (unsigned long i = 0; i < kFrames; ++i) {
            ASSERT_LE(std::fabs(once[i] - source[i + 5]), StepOf(layout.format)) << i;
            ASSERT_EQ(twice[i], 2.0f * once[i]) << i;
        }
    }
}

TEST(CXDataUtilities, ChannelDataStridesOverTheFileChannels)
{
    const std::vector<float> left = Ramp(kFrames, -0.25f, 0.25f);
    const std::vector<float> right = Ramp(kFrames, 0.9f, -0.9f);
    for (const auto& layout : AllLayouts()) {
        SCOPED_TRACE(Describe(layout.format, layout.endian));
        Bytes stored(kFrames * 2 * CXDataUtilities::BytesPerSample(layout.format));
        const float* sources[2] = {left.data(), right.data()};
        CXDataUtilities::PutData(sources, 2, kFrames, 0, reinterpret_cast<char*>(stored.data()), layout.format,
                                 layout.endian);
        // The reference is the two-channel read, not the source ramps, so both sides carry the
        // same truncation and can be compared for equality.
        std::vector<float> gotL(kFrames);
        std::vector<float> gotR(kFrames);
        float* both[2] = {gotL.data(), gotR.data()};
        CXDataUtilities::GetData(AsChars(stored), 2, kFrames, both, 0, layout.format, layout.endian, 0);

        std::vector<float> one(kFrames);
        // Channel indexes start at 0, so 1 is the right channel. The same buffer is reused below
        // for the left one, which works because the add flag is 0.
        CXDataUtilities::GetChannelData(AsChars(stored), 2, 1, kFrames, one.data(), layout.format, layout.endian, 0);
        EXPECT_EQ(one, gotR);
        CXDataUtilities::GetChannelData(AsChars(stored), 2, 0, kFrames, one.data(), layout.format, layout.endian, 0);
        EXPECT_EQ(one, gotL);
    }
}

// ---- Block converters against the one-by-one loop ----------------------------------
// A call for a single frame never fills a vector block, so it converts through
// the scalar loop; a block call of the same data must give the same bits. The
// buffers are sized exactly, so that a sanitizer build also catches a vector
// load or store past either end. The lengths straddle the block sizes.

const std::vector<unsigned long> kOddLengths = {0, 1, 2, 7, 8, 9, 10, 15, 16, 17, 23, 31, 33, 47, 63, 65, 129, 1001};

// Random values in and around full scale mixed with the values where a
// conversion to inBits-bit integers goes wrong first: NaN of either sign,
// infinities, full scale and one float step either side of it, the top and
// bottom codes and half a step inside them, half steps near zero, -0 and
// subnormals.
std::vector<float> AwkwardFloats(std::mt19937& ioRandom, unsigned long inCount, int inBits = 24)
{
    // One integer step: 1/32768 for 16 bits. For 32 bits it is smaller than the spacing of floats
    // near 1.0, so 1.0f - step rounds back to 1.0f, and the nextafter entries supply the values
    // just inside full scale.
    const float step = std::ldexp(1.0f, 1 - inBits);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float special[] = {nan,
                             -nan,
                             inf,
                             -inf,
                             1.0f,
                             -1.0f,
                             std::nextafter(1.0f, 0.0f),
                             std::nextafter(1.0f, 2.0f),
                             std::nextafter(-1.0f, 0.0f),
                             std::nextafter(-1.0f, -2.0f),
                             1.0f - step,
                             1.0f - 1.5f * step,
                             -1.0f + step,
                             -1.0f + 0.5f * step,
                             -0.0f,
                             1e-40f,
                             -1e-40f,
                             0.5f * step,
                             -0.5f * step,
                             -3.5f * step,
                             2.5f * step,
                             1e10f,
                             -1e10f};
    std::uniform_real_distribution<float> uniform(-1.2f, 1.2f);
    // The upper bound is inclusive: with 23 special values k runs from 0 to 69, so about one value
    // in three is a special one.
    std::uniform_int_distribution<int> pick(0, 3 * int(std::size(special)));
    std::vector<float> values(inCount);
    for (auto& v : values) {
        const int k = pick(ioRandom);
        v = k < int(std::size(special)) ? special[k] : uniform(ioRandom);
    }
    return values;
}

// Comparing the bit patterns is stricter than comparing floats: it tells -0 from 0 and lets a NaN
// match an identical NaN, which operator== does not.
std::vector<std::uint32_t> Bits(const std::vector<float>& inValues)
{
    std::vector<std::uint32_t> bits(inValues.size());
    for (size_t i = 0; i < inValues.size(); ++i)
        bits[i] = std::bit_cast<std::uint32_t>(inValues[i]);
    return bits;
}

TEST(CXDataUtilities, BlocksMatchFrameByFrameConversion)
{
    std::mt19937 random(2024);
    for (const auto& layout : AllLayouts())
        for (unsigned long channels : {1ul, 2ul})
            for (unsigned long frames : kOddLengths) {
                const long format = layout.format;
                const long endian = layout.endian;
                SCOPED_TRACE(Describe(format, endian) + " channels " + std::to_string(channels) + " frames " +
                             std::to_string(frames));
                // Floats have no integer step, so their special values are placed with the step of
                // 24 bits.
                const int bits = format == 5 ? 24 : 8 * int(CXDataUtilities::BytesPerSample(format));
                const unsigned long frameBytes = CXDataUtilities::BytesPerSample(format) * channels;

                // Reading, plain and adding to what is there.
                Bytes stored(frames * frameBytes);
                // Any byte pattern is a valid integer sample; read as floats, some can be NaN or
                // infinite, and these must match too.
                for (auto& b : stored)
                    b = static_cast<unsigned char>(random());
                for (unsigned char add : {0, 1}) {
                    const std::vector<float> start = AwkwardFloats(random, frames);
                    // Both paths begin with the same destination values. Without adding they are
                    // to be overwritten; with adding they enter the sum, so the awkward values are
                    // tested as operands too.
                    std::vector<float> blockL = start, blockR = start, oneL = start, oneR = start;
                    float* block[2] = {blockL.data(), blockR.data()};
                    CXDataUtilities::GetData(AsChars(stored), channels, frames, block, 0, format, endian, add);
                    for (unsigned long i = 0; i < frames; ++i) {
                        float* one[2] = {oneL.data() + i, oneR.data() + i};
                        CXDataUtilities::GetData(AsChars(stored) + i * frameBytes, channels, 1, one, 0, format, endian,
                                                 add);
                    }
                    EXPECT_EQ(Bits(blockL), Bits(oneL)) << "add " << int(add);
                    EXPECT_EQ(Bits(blockR), Bits(oneR)) << "add " << int(add);
                }

                // Writing, NaN, infinities and out-of-range values included.
                const std::vector<float> left = AwkwardFloats(random, frames, bits);
                const std::vector<float> right = AwkwardFloats(random, frames, bits);
                Bytes block(frames * frameBytes, 0xEE);
                Bytes one(frames * frameBytes, 0xEE);
                const float* sources[2] = {left.data(), right.data()};
                CXDataUtilities::PutData(sources, channels, frames, 0, reinterpret_cast<char*>(block.data()),
                                         format, endian);
                // Here the source offset picks the frame while the output pointer is moved by
                // hand, since PutData's offset applies to the source only.
                for (unsigned long i = 0; i < frames; ++i)
                    CXDataUtilities::PutData(sources, channels, 1, i,
                                             reinterpret_cast<char*>(one.data()) + i * frameBytes, format, endian);
                EXPECT_EQ(block, one);
            }
}

// ---- Against an independent reader ------------------------------------------------

#ifdef VELMORA_TEST_HAVE_SNDFILE
struct MemoryFile {
    // Not owned: the bytes must outlive the handle that reads them.
    const Bytes* bytes;
    sf_count_t position = 0;
};

sf_count_t MemLength(void* inUser)
{
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(inUser)->bytes->size());
}
// Any whence other than SEEK_SET and SEEK_CUR counts from the end. The new position is held
// between 0 and the size, which keeps the remaining count in MemRead from going negative.
sf_count_t MemSeek(sf_count_t inOffset, int inWhence, void* inUser)
{
    auto* file = static_cast<MemoryFile*>(inUser);
    const auto size = static_cast<sf_count_t>(file->bytes->size());
    sf_count_t base = inWhence == SEEK_SET ? 0 : inWhence == SEEK_CUR ? file->position : size;
    file->position = std::min(std::max<sf_count_t>(base + inOffset, 0), size);
    return file->position;
}
// Gives fewer bytes than asked near the end and 0 at the end; libsndfile takes the returned number
// as the count actually read.
sf_count_t MemRead(void* outPtr, sf_count_t inCount, void* inUser)
{
    auto* file = static_cast<MemoryFile*>(inUser);
    const auto size = static_cast<sf_count_t>(file->bytes->size());
    const sf_count_t count = std::min(inCount, size - file->position);
    std::memcpy(outPtr, file->bytes->data() + file->position, static_cast<size_t>(count));
    file->position += count;
    return count;
}
// Fills the write slot of the I/O table; the file is opened for reading only, so it reports 0
// bytes written.
sf_count_t MemWrite(const void*, sf_count_t, void*)
{
    return 0;
}
sf_count_t MemTell(void* inUser)
{
    return static_cast<MemoryFile*>(inUser)->position;
}

// For 8 bits the byte order decides between unsigned and signed samples; for the wider formats it
// is left to the endian flag that the caller adds.
int SndfileSubtype(long inFormat, long inEndian)
{
    switch (inFormat) {
    case 1: return inEndian == kLE ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8;
    case 2: return SF_FORMAT_PCM_16;
    case 3: return SF_FORMAT_PCM_24;
    case 4: return SF_FORMAT_PCM_32;
    default: return SF_FORMAT_FLOAT;
    }
}

TEST(CXDataUtilities, ReadsRandomBytesAsLibsndfileReadsTheSameRawData)
{
    std::mt19937 random(1234);
    for (const auto& layout : AllLayouts()) {
        for (unsigned long channels : {1ul, 2ul}) {
            SCOPED_TRACE(Describe(layout.format, layout.endian) + " channels " + std::to_string(channels));
            Bytes stored(kFrames * channels * CXDataUtilities::BytesPerSample(layout.format));
            for (auto& b : stored)
                b = static_cast<unsigned char>(random());
            // The mask on the most significant byte clears the sign and the top exponent bit. The
            // exponent field is then at most 127, so every value is at least 0 and less than 2,
            // with no NaN or infinity.
            if (layout.format == 5) // keep the floats finite and moderate
                for (size_t i = 0; i < stored.size(); i += 4)
                    stored[layout.endian == kLE ? i + 3 : i] &= 0x3F;

            std::vector<float> gotL(kFrames);
            std::vector<float> gotR(kFrames);
            float* dest[2] = {gotL.data(), gotR.data()};
            CXDataUtilities::GetData(AsChars(stored), channels, kFrames, dest, 0, layout.format, layout.endian, 0);

            MemoryFile file{&stored};
            SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
            SF_INFO info{};
            // Raw data has no header, so rate, channels and format must be given before opening.
            // The rate does not affect the sample values.
            info.samplerate = 44100;
            info.channels = static_cast<int>(channels);
            info.format = SF_FORMAT_RAW | SndfileSubtype(layout.format, layout.endian) |
                          (layout.endian == kLE ? SF_ENDIAN_LITTLE : SF_ENDIAN_BIG);
            SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
            ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
            std::vector<float> interleaved(kFrames * channels);
            ASSERT_EQ(sf_readf_float(sf, interleaved.data(), kFrames), static_cast<sf_count_t>(kFrames));
            sf_close(sf);

            for (unsigned long i = 0; i < kFrames; ++i) {
                // Allows for about one float rounding in proportion to the value, which 32-bit
                // samples can need; the small constant covers values near zero.
                ASSERT_NEAR(gotL[i], interleaved[i * channels], 1e-7f * std::fabs(gotL[i]) + 1e-9f) << i;
                if (channels == 2) {
                    ASSERT_NEAR(gotR[i], interleaved[i * 2 + 1], 1e-7f * std::fabs(gotR[i]) + 1e-9f) << i;
                }
            }
        }
    }
}
#endif

// ---- Minimum/maximum records ----------------------------------------------------------

struct MinMaxCase {
    long format;
    long endian;
    unsigned long channels;
    Bytes bytes;
    std::vector<short> expected;
};

TEST(CXDataUtilities, ReducesStoredFramesToSixteenBitMinMaxRecords)
{
    // Wider integers are reduced to their top 16 bits, rounding down: in the 24-bit stereo case
    // the right channel's FF FE FF is -257, and dropping the low byte gives -2, not -1. 8-bit
    // samples are multiplied by 256, so 127 gives 32512. For the floats 1.0, -0.5 and -2.0,
    // scaling gives 32768, -16384 and -65536, and clipping leaves 32767 and -32768 as the
    // extremes.
    const std::vector<MinMaxCase> cases = {
        // One frame: its value is both minimum and maximum.
        {2, kBE, 1, {0x12, 0x34}, {0x1234, 0x1234}},
        {3, kBE, 1, {0xFF, 0xFF, 0xFF}, {-1, -1}},
        {4, kLE, 1, {0xFF, 0xFF, 0xFF, 0xFF}, {-1, -1}},
        {1, kBE, 1, {0x80, 0x7F, 0x00}, {-32768, 127 * 256}},
        {1, kLE, 1, {0x80, 0x00, 0xFF}, {-32768, 127 * 256}},
        {2, kLE, 2, {0x00, 0x80, 0x10, 0x00, 0xFF, 0x7F, 0xF0, 0xFF}, {-32768, 32767, -16, 16}},
        {3, kLE, 2, {0x00, 0x01, 0x00, 0xFF, 0xFE, 0xFF, 0x00, 0x02, 0x00, 0x00, 0x00, 0x80},
         {1, 2, -32768, -2}},
        {4, kBE, 2, {0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x00, 0x80, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF},
         {-32768, 1, -2, 32767}},
        // Floats: x 32768, clipped, truncated toward zero.
        {5, kBE, 1, {0x3F, 0x80, 0, 0, 0xBF, 0x00, 0, 0, 0xC0, 0, 0, 0}, {-32768, 32767}},
        {5, kLE, 1, {0, 0, 0x80, 0x3E, 0, 0, 0x80, 0xBE}, {-8192, 8192}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Describe(c.format, c.endian) + " channels " + std::to_string(c.channels));
        const unsigned long frames =
            c.bytes.size() / (c.channels * CXDataUtilities::BytesPerSample(c.format));
        // 99 is no expected value, so an entry that is not written fails the comparison.
        std::vector<short> record(c.expected.size(), 99);
        CXDataUtilities::GetMinMaxData(AsChars(c.bytes), frames, c.channels, record.data(), c.format, c.endian);
        EXPECT_EQ(record, c.expected);
    }
}

// Stored bytes placed so that they end where an unreadable page begins: a
// load past the last frame faults in every build, not only under a sanitizer.
class GuardedBytes {
public:
    explicit GuardedBytes(const Bytes& inBytes)
    {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        // Rounds up to whole pages: with pages of 4096 bytes, 5000 bytes take 8192. Despite the
        // name this is a length in bytes, and also the offset of the unreadable page.
        mDataPages = (inBytes.size() + page - 1) / page * page;
        mSize = mDataPages + page;
        void* base = mmap(nullptr, mSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED)
            throw std::runtime_error("mmap failed");
        mBase = static_cast<unsigned char*>(base);
        // Protection works on whole pages, so the barrier starts on a page boundary and the data
        // is moved up against it instead. In the same example the bytes begin at offset 3192;
        // their alignment depends on their length.
        mprotect(mBase + mDataPages, page, PROT_NONE);
        mData = mBase + mDataPages - inBytes.size();
        std::copy(inBytes.begin(), inBytes.end(), mData);
    }
    // Unmaps the data and the unreadable page together, as they are one mapping.
    ~GuardedBytes() { munmap(mBase, mSize); }
    // A copy would hold the same mapping and unmap it a second time.
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    const char* Get() const { return reinterpret_cast<const char*>(mData); }

private:
    unsigned char* mBase = nullptr;
    unsigned char* mData = nullptr;
    std::size_t mDataPages = 0;
    std::size_t mSize = 0;
};

// The record of many frames against the frames' own one-frame records (a
// single frame always goes through the scalar loop). A float NaN is passed
// over, except as a channel's first sample: the record then reads 0, 0.
std::vector<short> MinMaxFrameByFrame(const char* inBytes, unsigned long inFrames, unsigned long inChannels,
                                      long inFormat, long inEndian)
{
    const unsigned long frameBytes = inChannels * CXDataUtilities::BytesPerSample(inFormat);
    std::vector<short> expected(2 * inChannels);
    for (unsigned long c = 0; c < inChannels; ++c) {
        // Reversed limits, so that the first sample counted replaces both.
        short lo = std::numeric_limits<short>::max();
        short hi = std::numeric_limits<short>::min();
        bool firstIsNaN = false;
        for (unsigned long i = 0; i < inFrames; ++i) {
            const char* frame = inBytes + i * frameBytes;
            // Only floats can hold a NaN. The frame is decoded first to find one, separately for
            // each channel, because a NaN in one channel must not drop the other channel's sample.
            if (inFormat == CXDataUtilities::kFormatFloat32) {
                float values[2] = {};
                float* buffers[2] = {values, values + 1};
                CXDataUtilities::GetData(frame, inChannels, 1, buffers, 0, inFormat, inEndian, 0);
                if (std::isnan(values[c])) {
                    firstIsNaN = firstIsNaN || i == 0;
                    continue;
                }
            }
            // Room for the pairs of two channels; inChannels must not exceed 2, here or in the
            // decoding above.
            short one[4] = {};
            CXDataUtilities::GetMinMaxData(frame, 1, inChannels, one, inFormat, inEndian);
            lo = std::min(lo, one[2 * c]);
            hi = std::max(hi, one[2 * c + 1]);
        }
        // When the first sample is not NaN it has been counted, so lo and hi never keep their
        // starting limits for one or more frames.
        expected[2 * c] = firstIsNaN ? short(0) : lo;
        expected[2 * c + 1] = firstIsNaN ? short(0) : hi;
    }
    return expected;
}

// The contents a trial gives the frames.
enum class Fill { kRandomBytes, kAwkwardValues, kExtremesInLastFrame, kNaNFirst };

TEST(CXDataUtilities, MinMaxOfManyFramesMatchesTheFramesOneByOne)
{
    // Running through every length up to 70 leaves each possible remainder for smaller blocks;
    // most of the longer ones sit at or next to a multiple of 32.
    std::vector<unsigned long> lengths;
    for (unsigned long n = 1; n <= 70; ++n)
        lengths.push_back(n);
    for (unsigned long n : {95ul, 96ul, 127ul, 128ul, 129ul, 255ul, 256ul, 383ul, 1001ul})
        lengths.push_back(n);
    std::mt19937 random(1234);
    for (const auto& layout : AllLayouts())
        for (unsigned long channels : {1ul, 2ul})
            for (Fill fill : {Fill::kRandomBytes, Fill::kAwkwardValues, Fill::kExtremesInLastFrame, Fill::kNaNFirst})
                for (unsigned long frames : lengths) {
                    SCOPED_TRACE(Describe(layout.format, layout.endian) + " channels " + std::to_string(channels) +
                                 " fill " + std::to_string(int(fill)) + " frames " + std::to_string(frames));
                    const unsigned long frameBytes = channels * CXDataUtilities::BytesPerSample(layout.format);
                    Bytes stored(frames * frameBytes);
                    if (fill == Fill::kRandomBytes) {
                        for (auto& b : stored)
                            b = static_cast<unsigned char>(random());
                    } else {
                        std::vector<float> left = AwkwardFloats(random, frames);
                        std::vector<float> right = AwkwardFloats(random, frames);
                        if (fill == Fill::kExtremesInLastFrame) {
                            // Quiet frames, full scale only at the end (written clipped to the
                            // integer range: -32768 and 32767 in 16 bits).
                            for (unsigned long i = 0; i < frames; ++i)
                                left[i] = right[i] = 0.25f * float(i % 3) - 0.25f;
                            // The left channel ends with the minimum and the right with the
                            // maximum, so a last frame left out changes the record of either
                            // channel; in mono only the left is stored.
                            left.back() = -1.0f;
                            right.back() = 1.0f;
                        } else if (fill == Fill::kNaNFirst) {
                            // Only the float layouts keep the NaN; the integer ones store it as 0
                            // and give an ordinary record.
                            left.front() = std::numeric_limits<float>::quiet_NaN();
                        }
                        const float* sources[2] = {left.data(), right.data()};
                        CXDataUtilities::PutData(sources, channels, frames, 0, reinterpret_cast<char*>(stored.data()),
                                                 layout.format, layout.endian);
                    }
                    const GuardedBytes guarded(stored);
                    std::vector<short> record(2 * channels, 99);
                    CXDataUtilities::GetMinMaxData(guarded.Get(), frames, channels, record.data(), layout.format,
                                                   layout.endian);
                    ASSERT_EQ(record,
                              MinMaxFrameByFrame(guarded.Get(), frames, channels, layout.format, layout.endian));
                }
}

TEST(CXDataUtilities, MinMaxLeavesTheRecordAloneForNoFramesOrAnUnknownFormat)
{
    const Bytes bytes = {0x10, 0x20, 0x30, 0x40};
    std::vector<short> record = {7, 8, 9, 10};
    CXDataUtilities::GetMinMaxData(AsChars(bytes), 0, 2, record.data(), 2, kBE);
    CXDataUtilities::GetMinMaxData(AsChars(bytes), 1, 2, record.data(), 9, kBE);
    // With a count of 0 the reduction of records must return before it reads the null pointer.
    const short* records = nullptr;
    CXDataUtilities::GetMinMaxData(records, 0, 2, record.data());
    EXPECT_EQ(record, (std::vector<short>{7, 8, 9, 10}));
}

TEST(CXDataUtilities, ReducesRecordsChannelByChannel)
{
    const std::vector<short> mono = {-5, 3, -9, -1, 0, 12};
    std::vector<short> record(2, 99);
    CXDataUtilities::GetMinMaxData(mono.data(), 3, 1, record.data());
    EXPECT_EQ(record, (std::vector<short>{-9, 12}));

    // Each record holds the pair of the left channel followed by the right one's, and the count 3
    // means records, not shorts. The right pairs 100 and 200, 50 and 300, 150 and 160 give 50 and
    // 300.
    const std::vector<short> stereo = {-5, 3, 100, 200, -9, -1, 50, 300, 0, 12, 150, 160};
    record.assign(4, 99);
    CXDataUtilities::GetMinMaxData(stereo.data(), 3, 2, record.data());
    EXPECT_EQ(record, (std::vector<short>{-9, 12, 50, 300}));
}

// ---- 24-bit helpers ---------------------------------------------------------------------

TEST(CXDataUtilities, TwentyFourBitHelpersAreLeftJustifiedAndStoreTheLowBits)
{
    const Bytes be = {0x80, 0x00, 0x01};
    const Bytes le = {0x01, 0x00, 0x80};
    // The three bytes land in the upper 24 bits and the lowest byte is 0, which puts the sample's
    // sign bit in the sign bit of the integer.
    EXPECT_EQ(CXDataUtilities::Int24BigEndianToInt32(AsChars(be)), std::int32_t(0x80000100));
    EXPECT_EQ(CXDataUtilities::Int24LittleEndianToInt32(AsChars(le)), std::int32_t(0x80000100));
    EXPECT_EQ(CXDataUtilities::Int24BigEndianToFloat(AsChars(be)), -1.0f + 1.0f / 8388608.0f);
    EXPECT_EQ(CXDataUtilities::Int24LittleEndianToFloat(AsChars(le)), -1.0f + 1.0f / 8388608.0f);

    char out[3];
    // The reverse helpers take the low 24 bits, so the 0x12 on top is dropped. They therefore do
    // not undo the conversions above: a left-justified value must be shifted right by 8 first.
    CXDataUtilities::Int32ToInt24BigEndian(0x12345678, out);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{0x34, 0x56, 0x78}));
    CXDataUtilities::Int32ToInt24LittleEndian(-2, out);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{0xFE, 0xFF, 0xFF}));
}

// ---- Sign changes ------------------------------------------------------------------

// The reference: the samples converted to floats, reversed for a backward
// search, each channel searched for its first sample on the other side of
// zero than its first.
unsigned long SignChangeOfConverted(const Bytes& inStored, unsigned long inChannels, unsigned long inFrames,
                                    long inFormat, long inEndian, bool inBackward)
{
    std::vector<float> left(inFrames), right(inFrames);
    float* buffers[2] = {left.data(), right.data()};
    CXDataUtilities::GetData(AsChars(inStored), inChannels, inFrames, buffers, 0, inFormat, inEndian, 0);
    // The frame count stands for no change found, and being larger than any index it also works as
    // the start value for the minimum.
    unsigned long first = inFrames;
    for (unsigned long c = 0; c < inChannels; ++c) {
        std::vector<float>& channel = c == 0 ? left : right;
        if (inBackward)
            std::reverse(channel.begin(), channel.end());
        // The comparison with 0.0f puts 0 and -0.0 on the upper side and, since it is false for
        // NaN, a NaN on the lower one. The index counts from the start of the search, so for a
        // backward search 1 is the last frame but one.
        for (unsigned long i = 1; i < inFrames; ++i)
            if ((channel[i] >= 0.0f) != (channel[0] >= 0.0f)) {
                first = std::min(first, i);
                break;
            }
    }
    return first;
}

TEST(CXDataUtilities, FirstSignChangeOfStoredSamplesIsTheOneOfTheirFloats)
{
    // Long runs on one side of zero, then one channel of one frame crosses.
    // -0.0 stays at zero (a float's sign bit set without being below), a
    // NaN is below zero for floats though its sign bit is clear.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Two pools above zero: this one contains -0.0, whose sign bit is set, so a scan of sign bits
    // alone would stop too early in the float layouts.
    const std::vector<float> aboveWithSignBits = {0.0f, -0.0f, 0.25f, 1e-40f, 0.99f, 1.0f};
    const std::vector<float> aboveWithout = {0.0f, 0.25f, 1e-40f, 0.99f};
    const std::vector<float> below = {-0.25f, -0.99f, -1.0f, -1e-3f};
    // For the float layouts only: as integers NaN and -1e-30 would be stored as 0 and so lie above
    // zero.
    const std::vector<float> belowForFloats = {-0.25f, nan, -1e-30f, -0.0001f};
    constexpr unsigned long kFrameCount = 1000;
    // Positions in search order: around the first runs of 24-byte groups,
    // deep inside, the last frame, and none.
    const unsigned long positions[] = {1, 2, 3, 5, 7, 11, 23, 24, 25, 47, 48, 49, 95, 96, 97, 191, 192, 193, 500,
                                       kFrameCount - 2, kFrameCount - 1, kFrameCount};
    std::mt19937 random(77);
    for (const auto& layout : AllLayouts())
        for (unsigned long channels : {1ul, 2ul})
            for (bool backward : {false, true})
                for (bool startsBelow : {false, true})
                    for (const std::vector<float>* above : {&aboveWithSignBits, &aboveWithout})
                        for (unsigned long position : positions) {
                        const long format = layout.format;
                        SCOPED_TRACE(Describe(format, layout.endian) + " channels " + std::to_string(channels) +
                                     (backward ? " backward" : " forward") + (startsBelow ? " below" : " above") +
                                     " at " + std::to_string(position));
                        const std::vector<float>& low = format == 5 ? belowForFloats : below;
                        const std::vector<float>& same = startsBelow ? low : *above;
                        const std::vector<float>& other = startsBelow ? *above : low;
                        const auto pick = [&](const std::vector<float>& inPool) {
                            return inPool[std::uniform_int_distribution<std::size_t>(0, inPool.size() - 1)(random)];
                        };
                        std::vector<float> left(kFrameCount), right(kFrameCount);
                        for (unsigned long i = 0; i < kFrameCount; ++i) {
                            left[i] = pick(same);
                            right[i] = pick(same);
                        }
                        // Each value of the other side in turn crosses.
                        if (position < kFrameCount) {
                            // A backward search starts at the last frame, so position 1 is frame
                            // 998 of 1000.
                            const unsigned long frame = backward ? kFrameCount - 1 - position : position;
                            (channels == 2 && (random() & 1) ? right : left)[frame] =
                                other[position % other.size()];
                        }
                        Bytes stored(kFrameCount * channels * CXDataUtilities::BytesPerSample(format));
                        const float* sources[2] = {left.data(), right.data()};
                        CXDataUtilities::PutData(sources, channels, kFrameCount, 0,
                                                 reinterpret_cast<char*>(stored.data()), format, layout.endian);
                        // Every count from one frame up to the whole block.
                        for (unsigned long frames : {1ul, 2ul, 24ul, 97ul, 193ul, kFrameCount}) {
                            // The part must hold the start of the search: a backward one drops
                            // leading frames, a forward one drops trailing frames. With 97 frames
                            // that is 903 dropped at the front or at the end.
                            const unsigned long skip = backward ? (kFrameCount - frames) : 0;
                            Bytes part(stored.begin() + long(skip * channels * CXDataUtilities::BytesPerSample(format)),
                                       stored.end() - long((backward ? 0 : kFrameCount - frames) * channels *
                                                           CXDataUtilities::BytesPerSample(format)));
                            // Computed from the stored bytes, not taken from position, because
                            // storing can move a sample across: -1e-3 truncates to 0 in 8 bits and
                            // then lies above zero.
                            const unsigned long expected =
                                SignChangeOfConverted(part, channels, frames, format, layout.endian, backward);
                            EXPECT_EQ(CXDataUtilities::FirstSignChange(AsChars(part), channels, frames, format,
                                                                       layout.endian, backward),
                                      expected)
                                << frames << " frames";
                        }
                    }
}

TEST(CXDataUtilities, FirstSignChangeFindsNothingWithoutFramesOrForAnUnknownFormat)
{
    // Two 16-bit samples, 1 and -32768, with a change at index 1. The last check finds it, which
    // shows that the first two results come from the missing frames and the unknown format, and
    // both are the frame count passed in.
    const Bytes stored = {0x00, 0x01, 0x80, 0x00};
    EXPECT_EQ(CXDataUtilities::FirstSignChange(AsChars(stored), 1, 0, CXDataUtilities::kFormatInt16, kBE, false), 0u);
    EXPECT_EQ(CXDataUtilities::FirstSignChange(AsChars(stored), 1, 2, 0, kBE, false), 2u);
    EXPECT_EQ(CXDataUtilities::FirstSignChange(AsChars(stored), 1, 2, CXDataUtilities::kFormatInt16, kBE, false), 1u);
}

} // namespace
