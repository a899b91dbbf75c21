/*
 * Checks how the sample codecs of the AIFF, Sound Designer II, raw and WAVE formats turn
 * interleaved file bytes into float buffers and back. Parameters given to Initialize fix the
 * channels, width and byte order; after that, GetData reports how many frames it converted, and
 * PutData may add dither to the caller's buffers before it stores them. The tests work on memory
 * blocks only, and preset values in buffers and counters show what a call wrote. The dither
 * setting is shared by the whole program, so the test that changes it puts it back.
 */
#include "CAudioFileAIFFSampleData.h"
#include "CAudioFilePrms.h"
#include "CAudioFileRawSampleData.h"
#include "CAudioFileSDIISampleData.h"
#include "CAudioFileWAVESampleData.h"
#include "CXDataUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Sets just what the codecs are configured from here. The frame count keeps its default, since the
// number of frames to convert is passed with each call.
CAudioFilePrms MakePrms(std::uint16_t inChannels, std::uint16_t inBits, std::int32_t inByteOrder,
                        std::uint8_t inFloats = 0)
{
    CAudioFilePrms prms;
    prms.SetNumOfChannels(inChannels);
    prms.SetBitPerSample(inBits);
    prms.SetByteOrder(inByteOrder);
    prms.Set32BitsAreFloats(inFloats);
    return prms;
}

// Restores the program-wide dither setting after a test changes it.
class DitherSettingGuard {
public:
    // Saving in the constructor and restoring in the destructor also covers a test that leaves
    // early through a failed assertion.
    DitherSettingGuard() : mSaved(CAudioFileSampleData::GetDitherDoNotApplyOn24BitFiles()) {}
    ~DitherSettingGuard() { CAudioFileSampleData::SetDitherDoNotApplyOn24BitFiles(mSaved); }

private:
    bool mSaved;
};

TEST(CAudioFileSampleData, EachFormatKeepsItsByteOrderUntilInitialized)
{
    EXPECT_EQ(CAudioFileAIFFSampleData().GetByteOrder(), kByteOrderBigEndian);
    EXPECT_EQ(CAudioFileSDIISampleData().GetByteOrder(), kByteOrderBigEndian);
    EXPECT_EQ(CAudioFileRawSampleData().GetByteOrder(), kByteOrderBigEndian);
    EXPECT_EQ(CAudioFileWAVESampleData().GetByteOrder(), kByteOrderLittleEndian);

    // The little-endian order of WAVE is only a starting value; the order in the parameters
    // replaces it.
    CAudioFileWAVESampleData wave;
    const CAudioFilePrms prms = MakePrms(2, 16, kByteOrderBigEndian);
    ASSERT_EQ(wave.Initialize(&prms), 0);
    EXPECT_EQ(wave.GetByteOrder(), kByteOrderBigEndian);
}

TEST(CAudioFileSampleData, InitializeWithoutParametersAnswersNilPointer)
{
    CAudioFileAIFFSampleData codec;
    EXPECT_EQ(codec.Initialize(nullptr), ToShortStatus(kErrNilPointer));
}

TEST(CAudioFileSampleData, BitsAndFloatFlagChooseTheSampleFormat)
{
    struct Case {
        std::uint16_t bits;
        std::uint8_t floats;
        long format;
        std::uint16_t bytes;
    };
    // The float flag matters for 32 bits alone: with 16 bits the format stays 2, though the flag
    // is still reported as set. A width of 12 has no format and gives 0, yet Initialize succeeds,
    // and the bytes per sample are rounded up to 2.
    const std::vector<Case> cases = {
        {8, 0, 1, 1}, {16, 0, 2, 2}, {24, 0, 3, 3}, {32, 0, 4, 4}, {32, 1, 5, 4}, {16, 1, 2, 2}, {12, 0, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, floats " + std::to_string(c.floats));
        CAudioFileAIFFSampleData codec;
        const CAudioFilePrms prms = MakePrms(2, c.bits, kByteOrderBigEndian, c.floats);
        EXPECT_EQ(codec.Initialize(&prms), 0);
        EXPECT_EQ(codec.GetSampleFormat(), c.format);
        EXPECT_EQ(codec.GetNumOfBytesPerSample(), c.bytes);
        EXPECT_EQ(codec.Are32BitsFloats(), c.floats);
    }
}

TEST(CAudioFileSampleData, ByteOrderOfTheParametersChoosesTheStoredBytes)
{
    struct Case {
        std::int32_t byteOrder;
        Bytes expected;
    };
    // Byte order 1 is big-endian, 2 little-endian; anything else is taken
    // as big-endian.
    const std::vector<Case> cases = {{1, {0x40, 0x00}}, {2, {0x00, 0x40}}, {3, {0x40, 0x00}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byteOrder);
        CAudioFileRawSampleData codec;
        const CAudioFilePrms prms = MakePrms(1, 16, c.byteOrder);
        ASSERT_EQ(codec.Initialize(&prms), 0);
        float half = 0.5f;
        float* buffers[1] = {&half};
        // Half of full scale is 0.5 * 32768 = 16384, or 0x4000. The sample is written at byte
        // offset 1, so the first of the three bytes must keep its 0xEE.
        Bytes out(3, 0xEE);
        codec.PutData(buffers, 1, 1, 0, reinterpret_cast<char*>(out.data()), 1, 0);
        EXPECT_EQ(out, (Bytes{0xEE, c.expected[0], c.expected[1]}));

        float back = 0.0f;
        float* dest[1] = {&back};
        // Preset to a wrong number, so the 1 expected below can only come from GetData. Length 3
        // less offset 1 leaves 2 bytes, one mono frame.
        unsigned long frames = 9;
        codec.GetData(dest, 1, 1, 0, reinterpret_cast<const char*>(out.data()), 3, 1, &frames, 0);
        EXPECT_EQ(frames, 1u);
        EXPECT_EQ(back, 0.5f);
    }
}

// ---- Reading: how many frames arrive -------------------------------------------------

struct ReadCountCase {
    const char* name;
    std::uint16_t fileChannels;
    std::uint16_t bits;
    unsigned long channels;
    unsigned long wanted;
    // The length is counted from the start of the block and includes the offset. The bytes to
    // convert are the difference of the two.
    unsigned long length;
    unsigned long offset;
    unsigned long expected;
};

TEST(CAudioFileSampleData, FramesReadAreBoundedByTheBytesAfterTheOffset)
{
    // The result is the smaller of the frames wanted and the whole frames after the offset: (1040
    // - 40) / 4 = 250. With 1043 bytes, the 3 left over are no frame. An offset of 41 in 40 bytes
    // must give 0 and not a huge unsigned difference. Reading one channel of two still divides by
    // the 4 bytes of a full frame.
    const std::vector<ReadCountCase> cases = {
        {"fewer available than wanted", 2, 16, 2, 300, 1040, 40, 250},
        {"fewer wanted than available", 2, 16, 2, 100, 1040, 40, 100},
        {"partial last frame is left out", 2, 16, 2, 300, 1043, 40, 250},
        {"length equal to the offset", 2, 16, 2, 10, 40, 40, 0},
        {"offset beyond the length", 2, 16, 2, 10, 40, 41, 0},
        {"no frames wanted", 2, 16, 2, 0, 1000, 0, 0},
        {"no channels asked", 2, 16, 0, 10, 1000, 0, 0},
        {"more channels than the file has", 1, 16, 2, 10, 1000, 0, 0},
        {"width without a sample format", 2, 12, 2, 10, 1000, 0, 0},
        {"one channel of two counts whole frames", 2, 16, 1, 300, 1000, 0, 250},
        {"24-bit mono", 1, 24, 1, 1000, 30, 0, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAudioFileAIFFSampleData codec;
        const CAudioFilePrms prms = MakePrms(c.fileChannels, c.bits, kByteOrderBigEndian);
        ASSERT_EQ(codec.Initialize(&prms), 0);
        const Bytes stored(c.length, 0);
        // Filled with 1.0 while the stored bytes are zeros, so each converted sample shows. 400 is
        // more than the largest count expected, 250, which keeps the sample just past the last one
        // readable.
        std::vector<float> left(400, 1.0f);
        std::vector<float> right(400, 1.0f);
        float* dest[2] = {left.data(), right.data()};
        unsigned long frames = 77;
        codec.GetData(dest, c.channels, c.wanted, 0, reinterpret_cast<const char*>(stored.data()), c.length, c.offset,
                      &frames, 0);
        EXPECT_EQ(frames, c.expected);
        // Exactly the frames read were converted (stored zeros), no more.
        EXPECT_EQ(left[c.expected], 1.0f);
        // The index is unsigned, so with no frames there is no previous sample to look at.
        if (c.expected > 0) {
            EXPECT_EQ(left[c.expected - 1], 0.0f);
        }
    }
}

// A stereo 16-bit big-endian block: left i/100, right -i/100.
Bytes StereoBlock(unsigned long inFrames)
{
    Bytes stored(inFrames * 4);
    for (unsigned long i = 0; i < inFrames; ++i) {
        const auto l = static_cast<std::uint16_t>(static_cast<std::int16_t>(i * 100));
        // The index is made signed before it is negated. The values fit 16 bits up to frame 327;
        // the test uses 20 frames.
        const auto r = static_cast<std::uint16_t>(static_cast<std::int16_t>(-static_cast<long>(i) * 100));
        stored[4 * i] = static_cast<unsigned char>(l >> 8);
        stored[4 * i + 1] = static_cast<unsigned char>(l);
        stored[4 * i + 2] = static_cast<unsigned char>(r >> 8);
        stored[4 * i + 3] = static_cast<unsigned char>(r);
    }
    return stored;
}

TEST(CAudioFileSampleData, OneChannelOfAStereoFileStridesOverTheOtherChannel)
{
    CAudioFileAIFFSampleData codec;
    const CAudioFilePrms prms = MakePrms(2, 16, kByteOrderBigEndian);
    ASSERT_EQ(codec.Initialize(&prms), 0);
    const Bytes stored = StereoBlock(20);
    const char* bytes = reinterpret_cast<const char*>(stored.data());

    // The planar form asked for one channel gives the left channel.
    std::vector<float> mono(25, 9.0f);
    float* dest[1] = {mono.data()};
    unsigned long frames = 0;
    // The 20 frames go to the buffer from index 5 on, so sample i is found at i + 5.
    codec.GetData(dest, 1, 20, 5, bytes, stored.size(), 0, &frames, 0);
    ASSERT_EQ(frames, 20u);
    for (unsigned long i = 0; i < 20; ++i)
        EXPECT_EQ(mono[i + 5], float(i * 100) / 32768.0f) << i;

    // The one-buffer form: channel 1 is the right one, any other the left.
    struct Case {
        short channel;
        float sign;
    };
    for (const Case c : {Case{1, -1.0f}, Case{0, 1.0f}, Case{7, 1.0f}, Case{-1, 1.0f}}) {
        std::vector<float> one(20);
        frames = 0;
        // The offset of 4 bytes skips one stereo frame, so of the 30 frames wanted (80 - 4) / 4 =
        // 19 arrive, and the first of them is frame 1 of the block.
        codec.GetData(one.data(), 30, bytes, stored.size(), &frames, 4, c.channel, 0);
        ASSERT_EQ(frames, 19u) << c.channel;
        for (unsigned long i = 0; i < 19; ++i)
            EXPECT_EQ(one[i], c.sign * float((i + 1) * 100) / 32768.0f) << c.channel << " " << i;
    }
}

// ---- Writing and dither --------------------------------------------------------------

struct DitherCase {
    const char* name;
    std::uint16_t bits;
    // Value given to the program-wide setting. When it is on, 24-bit files and 32-bit floats get
    // no dither even if the call asks for it; 16-bit files still do.
    bool spare24;
    unsigned char ditherFlag;
    bool expectDither;
};

TEST(CAudioFileSampleData, DitherIsAddedInPlaceOnlyWhenAskedAndNotSpared)
{
    DitherSettingGuard guard;
    const std::vector<DitherCase> cases = {
        {"16 bits, dither asked", 16, true, 1, true},
        {"16 bits, dither not asked", 16, true, 0, false},
        {"24 bits spared by the setting", 24, true, 1, false},
        {"24 bits while the setting is off", 24, false, 1, true},
        {"32-bit floats spared by the setting", 32, true, 1, false},
        {"8 bits, setting off", 8, false, 1, true},
    };
    constexpr unsigned long kFrames = 512;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAudioFileSampleData::SetDitherDoNotApplyOn24BitFiles(c.spare24);
        CAudioFileAIFFSampleData codec;
        const CAudioFilePrms prms = MakePrms(2, c.bits, kByteOrderBigEndian, c.bits == 32);
        ASSERT_EQ(codec.Initialize(&prms), 0);

        // Three samples more than are written, because PutData starts at source offset 3. They
        // show whether the dither keeps to the range written.
        const std::vector<float> original(kFrames + 3, 0.25f);
        std::vector<float> left = original;
        std::vector<float> right = original;
        float* buffers[2] = {left.data(), right.data()};
        Bytes out(kFrames * 2 * codec.GetNumOfBytesPerSample());
        codec.PutData(buffers, 2, kFrames, 3, reinterpret_cast<char*>(out.data()), 0, c.ditherFlag);

        // Frames before the source offset are never touched.
        EXPECT_EQ(left[2], 0.25f);
        // One step of the file's width: 1/32768 for 16 bits, 1/128 for 8. The noise may move a
        // sample by at most two steps, and the small constant allows for float rounding.
        const double step = std::ldexp(1.0, -(c.bits - 1));
        unsigned long changed = 0;
        for (unsigned long i = 3; i < kFrames + 3; ++i) {
            for (const auto* channel : {&left, &right}) {
                const double delta = std::fabs(double((*channel)[i]) - 0.25);
                ASSERT_LE(delta, 2.0 * step + 1e-9) << i;
                changed += delta > 0.0 ? 1 : 0;
            }
        }
        if (c.expectDither) {
            // Both channels are counted, 1024 samples in all, so more than half of them must have
            // moved.
            EXPECT_GT(changed, kFrames);
            EXPECT_NE(std::vector<float>(left.begin() + 3, left.end()),
                      std::vector<float>(right.begin() + 3, right.end()))
                << "both channels got the same noise";
        } else {
            EXPECT_EQ(changed, 0u);
        }

        // What was written is what the buffers hold after dither.
        std::vector<float> back(kFrames);
        std::vector<float> backR(kFrames);
        float* dest[2] = {back.data(), backR.data()};
        unsigned long frames = 0;
        codec.GetData(dest, 2, kFrames, 0, reinterpret_cast<const char*>(out.data()), out.size(), 0, &frames, 0);
        ASSERT_EQ(frames, kFrames);
        // The bytes are compared with the buffers as they are after the call, not with the
        // original 0.25. They may differ by one step, from the conversion to the file's width.
        for (unsigned long i = 0; i < kFrames; ++i)
            ASSERT_LE(std::fabs(back[i] - left[i + 3]), step) << i;
    }
}

TEST(CAudioFileSampleData, ReinitialisedFromStereoToMonoDithersOneChannel)
{
    CAudioFileWAVESampleData codec;
    const CAudioFilePrms stereo = MakePrms(2, 16, kByteOrderLittleEndian);
    const CAudioFilePrms mono = MakePrms(1, 16, kByteOrderLittleEndian);
    ASSERT_EQ(codec.Initialize(&stereo), 0);
    // The second Initialize must fully replace the channel count of the first. Otherwise the call
    // below, which passes two buffers, would dither the right one too.
    ASSERT_EQ(codec.Initialize(&mono), 0);
    EXPECT_EQ(codec.GetNumOfChannels(), 1);

    std::vector<float> left(64, 0.0f);
    std::vector<float> right(64, 0.0f);
    float* buffers[2] = {left.data(), right.data()};
    Bytes out(64 * 4);
    codec.PutData(buffers, 2, 64, 0, reinterpret_cast<char*>(out.data()), 0, 1);
    // The buffers start as silence, so a value other than zero can only be noise.
    EXPECT_NE(left, std::vector<float>(64, 0.0f));
    EXPECT_EQ(right, std::vector<float>(64, 0.0f));
}

TEST(CAudioFileSampleData, UnusableWritesLeaveBytesAndBuffersAlone)
{
    CAudioFileAIFFSampleData codec;
    // A width without a sample format: Initialize accepts it, but PutData has nothing to convert
    // to. Dither is asked for, so unchanged samples show that it is skipped along with the
    // writing.
    const CAudioFilePrms twelve = MakePrms(1, 12, kByteOrderBigEndian);
    ASSERT_EQ(codec.Initialize(&twelve), 0);
    std::vector<float> samples(8, 0.5f);
    float* buffers[1] = {samples.data()};
    Bytes out(16, 0xEE);
    codec.PutData(buffers, 1, 8, 0, reinterpret_cast<char*>(out.data()), 0, 1);
    EXPECT_EQ(out, Bytes(16, 0xEE));
    EXPECT_EQ(samples, std::vector<float>(8, 0.5f));

    const CAudioFilePrms sixteen = MakePrms(1, 16, kByteOrderBigEndian);
    ASSERT_EQ(codec.Initialize(&sixteen), 0);
    // The codec is usable now, and each of the three calls lacks one thing: the source buffers,
    // the destination or the channels. Each must return before dither changes the samples.
    codec.PutData(nullptr, 1, 8, 0, reinterpret_cast<char*>(out.data()), 0, 1);
    codec.PutData(buffers, 1, 8, 0, nullptr, 0, 1);
    codec.PutData(buffers, 0, 8, 0, reinterpret_cast<char*>(out.data()), 0, 1);
    EXPECT_EQ(out, Bytes(16, 0xEE));
    EXPECT_EQ(samples, std::vector<float>(8, 0.5f));
}

} // namespace
