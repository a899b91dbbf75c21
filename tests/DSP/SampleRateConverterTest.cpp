// The polyphase sample-rate converter: design, push and pull modes, the end
// of the stream, exact lengths, and its signal-to-noise ratio on a 1 kHz sine
// beside libsoxr (very high quality) and libsamplerate (best sinc).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <samplerate.h>
#include <soxr.h>

#include "CDSPUtilities.h"
#include "CSampleRateConverter.h"
#include "DSPTestSignals.h"

namespace {

constexpr float kAttenuation = 140.0f;
constexpr float kTransition = 2000.0f;

// Pushes the whole input through in blocks, then drains the tail.
std::vector<float> ConvertAll(CSampleRateConverter& ioConverter, const std::vector<float>& inInput,
                              std::uint32_t inBlock = 4096)
{
    std::vector<float> out;
    std::vector<float> block(8192);
    float* o[1] = {block.data()};
    std::size_t position = 0;
    while (position < inInput.size()) {
        const auto frames = static_cast<std::uint32_t>(std::min<std::size_t>(inBlock, inInput.size() - position));
        float* in[1] = {const_cast<float*>(inInput.data() + position)};
        std::uint32_t made = 0;
        const OSStatus status = ioConverter.Process(in, 1, frames, o, 8192, &made, 0, nullptr);
        // Input left over is a normal result here: the output block filled up first, and the loop
        // offers the rest again.
        EXPECT_TRUE(status == 0 || status == kStatusInputLeftOver) << status;
        out.insert(out.end(), block.begin(), block.begin() + made);
        // Moves on by what was taken, not by what was offered: with 4096 offered and 100 left
        // unprocessed, position grows by 3996 and the next call starts with those 100.
        position += frames - ioConverter.GetUnprocessedFrames();
    }
    // The last outputs have windows that reach beyond the input, so they come out once the
    // converter knows that no more will follow.
    ioConverter.SetEOF();
    for (int guard = 0; guard < 1000; ++guard) {
        std::uint32_t made = 0;
        float* none[1] = {block.data()};
        const OSStatus status = ioConverter.Process(none, 1, 0, o, 8192, &made, 0, nullptr);
        // Appended before the status is looked at, because the call that reports the end can
        // deliver frames too.
        out.insert(out.end(), block.begin(), block.begin() + made);
        if (status == kStatusEndOfFile)
            break;
        EXPECT_EQ(status, 0);
    }
    return out;
}

// Cuts inEdge samples from both ends. The signal must hold at least twice that many, or the two
// iterators cross.
std::vector<float> Trim(const std::vector<float>& inSignal, std::size_t inEdge)
{
    return std::vector<float>(inSignal.begin() + static_cast<long>(inEdge),
                              inSignal.end() - static_cast<long>(inEdge));
}

std::vector<float> Soxr(const std::vector<float>& inInput, double inFrom, double inTo)
{
    // The 16 spare frames absorb the rounding of the length: 88200 samples taken from 44100 to
    // 48000 Hz get 96016 places, and the vector is then cut to the number really made.
    std::vector<float> out(static_cast<std::size_t>(inInput.size() * inTo / inFrom) + 16);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    std::size_t done = 0, made = 0;
    // With one channel, interleaved and split layouts are the same. The null runtime spec asks for
    // soxr's defaults, and a null error means success.
    const soxr_error_t error =
        soxr_oneshot(inFrom, inTo, 1, inInput.data(), inInput.size(), &done, out.data(), out.size(), &made, &io,
                     &quality, nullptr);
    EXPECT_EQ(error, nullptr);
    out.resize(made);
    return out;
}

std::vector<float> Samplerate(const std::vector<float>& inInput, double inFrom, double inTo)
{
    std::vector<float> out(static_cast<std::size_t>(inInput.size() * inTo / inFrom) + 16);
    // Zeroed first, so that the fields not set below hold zero. The ratio is output rate over
    // input rate, 48000 / 44100 = 1.088 on the way up.
    SRC_DATA data{};
    data.data_in = inInput.data();
    data.input_frames = static_cast<long>(inInput.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    data.src_ratio = inTo / inFrom;
    EXPECT_EQ(src_simple(&data, SRC_SINC_BEST_QUALITY, 1), 0);
    out.resize(static_cast<std::size_t>(data.output_frames_gen));
    return out;
}

} // namespace

TEST(CSampleRateConverterTest, KaiserDesignOfTheWorkedExample)
{
    std::vector<float> h;
    ASSERT_EQ(CSampleRateConverter::KaiserFilter(1, 2, 90.0f, 2000.0f, 44100.0f, &h), 0);
    ASSERT_EQ(h.size(), 127u);
    double sum = 0;
    for (std::size_t i = 0; i < h.size(); ++i) {
        EXPECT_EQ(h[i], h[h.size() - 1 - i]);
        sum += h[i];
    }
    EXPECT_NEAR(sum, 1.0, 1e-5);
    auto converter = CSampleRateConverter::MakeSampleRateConverter(1, 1, 2, 90.0f, 2000.0f, 44100.0f, nullptr);
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(converter->GetTapsPerPhase(), 128u);
    EXPECT_EQ(converter->GetIOLatency(), 63u);
}

TEST(CSampleRateConverterTest, FactoryRefusesZeroArguments)
{
    // The zero stands in turn for the rate, the transition, the channel count and the upsampling
    // factor.
    EXPECT_EQ(CSampleRateConverter::MakeSampleRateConverter(1, 1, 2, 90.0f, 2000.0f, 0.0f, nullptr), nullptr);
    EXPECT_EQ(CSampleRateConverter::MakeSampleRateConverter(1, 1, 2, 90.0f, 0.0f, 44100.0f, nullptr), nullptr);
    EXPECT_EQ(CSampleRateConverter::MakeSampleRateConverter(0, 1, 2, 90.0f, 2000.0f, 44100.0f, nullptr), nullptr);
    EXPECT_EQ(CSampleRateConverter::MakeSampleRateConverter(1, 0, 2, 90.0f, 2000.0f, 44100.0f, nullptr), nullptr);
    CSampleRateConverter converter;
    const float tap = 1.0f;
    EXPECT_EQ(converter.Initialize(1, 1, 1, nullptr, 1, nullptr), kStatusBadArgument);
    EXPECT_EQ(converter.Initialize(1, 1, 1, &tap, 0, nullptr), kStatusBadArgument);
}

TEST(CSampleRateConverterTest, OneTapIdentityPassesInputUnchanged)
{
    CSampleRateConverter converter;
    const float tap = 1.0f;
    ASSERT_EQ(converter.Initialize(1, 1, 1, &tap, 1, nullptr), 0);
    EXPECT_EQ(converter.GetIOLatency(), 0u);
    std::vector<float> input(5000);
    // Whole numbers from -48 to 48 are exact in float, so equality can be demanded. The period of
    // 97 does not divide the block of 1000, so a repeated or dropped block would show.
    for (std::size_t n = 0; n < input.size(); ++n)
        input[n] = static_cast<float>(n % 97) - 48.0f;
    const std::vector<float> out = ConvertAll(converter, input, 1000);
    EXPECT_EQ(out, input);
}

TEST(CSampleRateConverterTest, CapacityReachedReportsLeftOverInput)
{
    auto converter = CSampleRateConverter::MakeSampleRateConverter(1, 1, 2, 90.0f, 2000.0f, 44100.0f, nullptr);
    ASSERT_NE(converter, nullptr);
    std::vector<float> input(6000, 0.25f), out(100);
    float* in[1] = {input.data()};
    float* o[1] = {out.data()};
    std::uint32_t made = 0;
    EXPECT_EQ(converter->Process(in, 1, 6000, o, 100, &made, 0, nullptr), kStatusInputLeftOver);
    EXPECT_EQ(made, 100u);
    EXPECT_GT(converter->GetUnprocessedFrames(), 0u);
    EXPECT_LT(converter->GetUnprocessedFrames(), 6000u);
    EXPECT_EQ(converter->GetRequiredFrames(1), 0u); // the buffer holds more than the next output needs
    // The channel count of a call must match the one given at creation, here 1.
    EXPECT_EQ(converter->Process(in, 2, 6000, o, 100, &made, 0, nullptr), kStatusBadArgument);
}

TEST(CSampleRateConverterTest, EndOfStreamDeliversTailThenStops)
{
    auto converter = CSampleRateConverter::MakeSampleRateConverter(1, 1, 2, 90.0f, 2000.0f, 44100.0f, nullptr);
    ASSERT_NE(converter, nullptr);
    std::vector<float> input(1000, 0.5f), out(4096);
    float* in[1] = {input.data()};
    float* o[1] = {out.data()};
    std::uint32_t made = 0;
    ASSERT_EQ(converter->Process(in, 1, 1000, o, 4096, &made, 0, nullptr), 0);
    const std::uint32_t before = made;
    converter->SetEOF();
    ASSERT_EQ(converter->Process(in, 1, 0, o, 4096, &made, 0, nullptr), kStatusEndOfFile);
    // These are the outputs at input times 0, 2 and so on up to 998. Those near the end had to
    // wait for SetEOF, as their windows reach up to 63 frames ahead, past the last input.
    EXPECT_EQ(before + made, 500u); // every output whose time lies inside the input
    // Asking again after the end repeats the status and makes no frames, rather than starting
    // over.
    EXPECT_EQ(converter->Process(in, 1, 0, o, 4096, &made, 0, nullptr), kStatusEndOfFile);
    EXPECT_EQ(made, 0u);
}

TEST(CSampleRateConverterTest, RequiredFramesNeverNegative)
{
    auto converter = CSampleRateConverter::MakeSampleRateConverter(1, 160, 147, 100.0f, 2000.0f, 44100.0f, nullptr);
    ASSERT_NE(converter, nullptr);
    // No output needs no input. The result is unsigned, so a need below zero would turn into a
    // huge count.
    EXPECT_EQ(converter->GetRequiredFrames(0), 0u);
    // 4800 outputs span 4800 * 147 / 160 = 4410 input frames, and the window's reach past the last
    // output comes on top. The figure must be exact, neither short nor too large, which the two
    // conversions below check.
    const std::uint32_t needed = converter->GetRequiredFrames(4800);
    std::vector<float> input(needed, 0.1f), out(4800);
    float* in[1] = {input.data()};
    float* o[1] = {out.data()};
    std::uint32_t made = 0;
    ASSERT_EQ(converter->Process(in, 1, needed, o, 4800, &made, 0, nullptr), 0);
    EXPECT_EQ(made, 4800u);
    // One frame less makes one output less.
    auto fresh = CSampleRateConverter::MakeSampleRateConverter(1, 160, 147, 100.0f, 2000.0f, 44100.0f, nullptr);
    ASSERT_EQ(fresh->Process(in, 1, needed - 1, o, 4800, &made, 0, nullptr), 0);
    EXPECT_EQ(made, 4799u);
}

TEST(CSampleRateConverterTest, PullModeReadsFromItsSource)
{
    // Hands out the constant 0.25 for 3000 frames. The end is reported along with the last frames,
    // not by a later empty call, so the converter has to use the frames that arrive with the end
    // status.
    struct Ramp : CSampleGiver {
        std::uint32_t next = 0;
        std::uint32_t total = 3000;
        OSStatus Give(float** outOutput, std::uint16_t, std::uint32_t inFrames, std::uint32_t* outGiven,
                      std::uint32_t inOffset) override
        {
            const std::uint32_t frames = std::min(inFrames, total - next);
            for (std::uint32_t n = 0; n < frames; ++n)
                outOutput[0][inOffset + n] = 0.25f;
            next += frames;
            *outGiven = frames;
            return next == total ? kStatusEndOfFile : kStatusNoErr;
        }
    } source;
    auto converter = CSampleRateConverter::MakeSampleRateConverter(1, 1, 2, 90.0f, 2000.0f, 44100.0f, &source);
    ASSERT_NE(converter, nullptr);
    std::vector<float> out(4000, 9.0f);
    float* o[1] = {out.data()};
    std::uint32_t given = 0;
    // 4000 frames are asked for, but 3000 input frames at 1/2 make 1500, so the request ends
    // short. The offset of 10 puts the first output at index 10 and leaves the marker values
    // before it alone.
    EXPECT_EQ(converter->Give(o, 1, 4000, &given, 10), kStatusEndOfFile);
    EXPECT_EQ(given, 1500u);
    EXPECT_EQ(out[0], 9.0f);
    // The middle output lies far from both ends, so its whole window sees 0.25, and a filter of
    // unit gain returns just that.
    EXPECT_NEAR(out[10 + 750], 0.25f, 1e-4f);
}

TEST(CSampleRateConverterTest, ScalarAndVectorDotProductsAgree)
{
    for (std::uint32_t n : {4u, 8u, 128u, 204u, 1000u}) {
        std::vector<float> a(n + 3), b0(n + 3), b1(n + 3);
        for (std::uint32_t k = 0; k < n + 3; ++k) {
            a[k] = std::sin(0.1f * static_cast<float>(k));
            b0[k] = std::cos(0.37f * static_cast<float>(k));
            b1[k] = 1.0f / static_cast<float>(k + 1);
        }
        float s0, s1, v0, v1, d;
        // These forms get n + 3 but are checked against sums over n: they must cut the count to a
        // multiple of 4, 7 to 4 for instance, and leave the last three products out. Each n in the
        // list is such a multiple.
        DotProduct2Scalar(a.data(), b0.data(), b1.data(), &s0, &s1, n + 3);
        DotProduct2Altivec(a.data(), b0.data(), b1.data(), &v0, &v1, n + 3);
        CDSPUtilities::DotProduct(a.data(), b0.data(), &d, n);
        double e0 = 0, e1 = 0;
        for (std::uint32_t k = 0; k < n; ++k) {
            e0 += static_cast<double>(a[k]) * b0[k];
            e1 += static_cast<double>(a[k]) * b1[k];
        }
        EXPECT_NEAR(s0, v0, 1e-4f);
        EXPECT_NEAR(s1, v1, 1e-4f);
        EXPECT_NEAR(v0, e0, 1e-4);
        EXPECT_NEAR(v1, e1, 1e-4);
        EXPECT_NEAR(d, e0, 1e-4);
        // The converter's forms: within a rounding of the exact sums.
        float p0, p1, q0, q1;
        PreciseDot2Portable(a.data(), b0.data(), b1.data(), &p0, &p1, n + 3);
        CDSPUtilities::GetPreciseDot2()(a.data(), b0.data(), b1.data(), &q0, &q1, n + 3);
        // The tolerance is relative for sums above 1 and absolute below, so that a sum near zero
        // does not demand more than float can give. It is a hundred times tighter than the 1e-4 of
        // the plain forms.
        for (const double got : {static_cast<double>(p0), static_cast<double>(q0),
                                 static_cast<double>(PreciseDotPortable(a.data(), b0.data(), n + 3)),
                                 static_cast<double>(CDSPUtilities::GetPreciseDot()(a.data(), b0.data(), n + 3))})
            EXPECT_NEAR(got, e0, 1e-6 * std::max(1.0, std::abs(e0))) << n;
        for (const double got : {static_cast<double>(p1), static_cast<double>(q1)})
            EXPECT_NEAR(got, e1, 1e-6 * std::max(1.0, std::abs(e1))) << n;
        // One row against four or six windows: each sum as if taken alone.
        const float* windows[6] = {b0.data(), b1.data(), b0.data() + 1, b1.data() + 2, b0.data() + 3, b1.data() + 1};
        // The windows start at offsets from 0 to 3 samples, so the forms must cope with unaligned
        // data. The farthest, b0 + 3, is read up to index n + 2, the last of its n + 3 samples.
        const struct {
            CDSPUtilities::PreciseDotMany dot;
            int windows;
        } forms[] = {{CDSPUtilities::GetPreciseDot4(), 4}, {&PreciseDot4Portable, 4},
                     {CDSPUtilities::GetPreciseDot6(), 6}, {&PreciseDot6Portable, 6}};
        for (const auto& form : forms) {
            float many[6];
            form.dot(a.data(), windows, many, n);
            for (int j = 0; j < form.windows; ++j) {
                double exact = 0;
                for (std::uint32_t k = 0; k < n; ++k)
                    exact += static_cast<double>(a[k]) * windows[j][k];
                EXPECT_NEAR(many[j], exact, 1e-6 * std::max(1.0, std::abs(exact)))
                    << n << " taps, window " << j << " of " << form.windows;
            }
        }
    }
}

namespace {

// Pushes every channel through in blocks of inBlock input frames, taking at
// most inCapacity output frames per call, then drains the tail.
std::vector<std::vector<float>> ConvertChannels(CSampleRateConverter& ioConverter,
                                                const std::vector<std::vector<float>>& inInput,
                                                std::uint32_t inBlock, std::uint32_t inCapacity)
{
    // The length of the first channel is used for all of them, so the channels must be equally
    // long.
    const auto channels = static_cast<std::uint16_t>(inInput.size());
    std::vector<std::vector<float>> out(channels), block(channels, std::vector<float>(inCapacity));
    std::vector<float*> in(channels), o(channels);
    for (std::uint16_t c = 0; c < channels; ++c)
        o[c] = block[c].data();
    const auto keep = [&](std::uint32_t inMade) {
        for (std::uint16_t c = 0; c < channels; ++c)
            out[c].insert(out[c].end(), block[c].begin(), block[c].begin() + inMade);
    };
    std::size_t position = 0;
    while (position < inInput[0].size()) {
        const auto frames =
            static_cast<std::uint32_t>(std::min<std::size_t>(inBlock, inInput[0].size() - position));
        for (std::uint16_t c = 0; c < channels; ++c)
            in[c] = const_cast<float*>(inInput[c].data() + position);
        std::uint32_t made = 0;
        const OSStatus status =
            ioConverter.Process(in.data(), channels, frames, o.data(), inCapacity, &made, 0, nullptr);
        EXPECT_TRUE(status == 0 || status == kStatusInputLeftOver) << status;
        keep(made);
        // With a capacity of 1, a call can fill its output before it takes any input. The position
        // then stays where it is and the same frames are offered again; the loop still advances
        // through the outputs made.
        position += frames - ioConverter.GetUnprocessedFrames();
    }
    ioConverter.SetEOF();
    // The bound is higher than in ConvertAll because at a capacity of 1 each call drains at most a
    // single frame.
    for (int guard = 0; guard < 100000; ++guard) {
        std::uint32_t made = 0;
        const OSStatus status = ioConverter.Process(o.data(), channels, 0, o.data(), inCapacity, &made, 0, nullptr);
        keep(made);
        if (status == kStatusEndOfFile)
            break;
        EXPECT_EQ(status, 0);
    }
    return out;
}

} // namespace

// Runs of outputs are computed phase by phase, several windows per row; one
// output per call goes through the single-window path. Both must give the
// same stream, tail included, whatever the ratio, channels and block sizes.
TEST(CSampleRateConverterTest, RunsOfOutputsMatchOutputsOneByOne)
{
    struct Case {
        std::uint32_t l, m;
        std::uint16_t channels;
        std::uint32_t block;
    };
    // The ratios go up and down, with from 1 phase (1/3) to 1009 (1009/1000). A block of 37 frames
    // is shorter than the filter's window, so a single output then draws on several blocks.
    const Case cases[] = {
        {160, 147, 1, 4096}, {160, 147, 1, 1001}, {160, 147, 2, 4096}, {160, 147, 2, 37},
        {147, 160, 1, 999},  {147, 160, 3, 4096}, {2, 1, 1, 333},     {2, 1, 2, 4097},
        {1, 3, 1, 1000},     {3, 2, 5, 511},      {320, 147, 1, 4096}, {1009, 1000, 1, 2048},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.l << "/" << test.m << " x" << test.channels << " blocks of "
                                        << test.block);
        std::vector<std::vector<float>> input(test.channels);
        for (std::uint16_t c = 0; c < test.channels; ++c) {
            input[c].resize(12345);
            // The slow tone and the phase of the fast one depend on the channel, so a path that
            // mixed up its channels would give a different stream.
            for (std::size_t n = 0; n < input[c].size(); ++n)
                input[c][n] = 0.4f * std::sin(0.013f * static_cast<float>(n * (c + 1))) +
                              0.3f * std::sin(0.71f * static_cast<float>(n) + static_cast<float>(c));
        }
        // Two converters, because each carries the position and history of its own stream.
        auto runs = CSampleRateConverter::MakeSampleRateConverter(test.channels, test.l, test.m, 120.0f, kTransition,
                                                                  44100.0f, nullptr);
        auto single = CSampleRateConverter::MakeSampleRateConverter(test.channels, test.l, test.m, 120.0f,
                                                                    kTransition, 44100.0f, nullptr);
        ASSERT_NE(runs, nullptr);
        ASSERT_NE(single, nullptr);
        const auto fast = ConvertChannels(*runs, input, test.block, 8192);
        const auto slow = ConvertChannels(*single, input, test.block, 1);
        // Rounds input * l / m up: 12345 * 160 / 147 is 13436.7, so 13437 outputs have a time
        // inside the input, while 12345 / 3 is exactly 4115 and stays so.
        const auto expected = static_cast<std::size_t>(
            (static_cast<std::uint64_t>(input[0].size()) * test.l + test.m - 1) / test.m);
        for (std::uint16_t c = 0; c < test.channels; ++c) {
            ASSERT_EQ(fast[c].size(), expected) << "channel " << c;
            ASSERT_EQ(slow[c].size(), expected) << "channel " << c;
            std::size_t worst = 0;
            double worstError = 0.0;
            // Finds the largest error first, so that a bad channel gives one message with its
            // worst frame instead of thousands.
            for (std::size_t n = 0; n < expected; ++n) {
                const double error = std::abs(static_cast<double>(fast[c][n]) - slow[c][n]);
                if (error > worstError) {
                    worstError = error;
                    worst = n;
                }
            }
            EXPECT_LE(worstError, 1e-6) << "channel " << c << " frame " << worst;
        }
    }
}

// Pull mode: a reader asking for large pieces gets the stream that one
// asking frame by frame gets, up to the end of the source.
TEST(CSampleRateConverterTest, PulledRunsMatchFramesPulledOneByOne)
{
    struct Source : CSampleGiver {
        std::uint32_t next = 0;
        std::uint32_t total = 9001;
        OSStatus Give(float** outOutput, std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t* outGiven,
                      std::uint32_t inOffset) override
        {
            // The sine below is computed from the absolute frame next + n, so the signal is the
            // same however the requests cut it up.
            const std::uint32_t frames = std::min(inFrames, total - next);
            for (std::uint16_t c = 0; c < inChannels; ++c)
                for (std::uint32_t n = 0; n < frames; ++n)
                    outOutput[c][inOffset + n] = 0.5f * std::sin(0.05f * static_cast<float>((next + n) * (c + 1)));
            next += frames;
            *outGiven = frames;
            return next == total ? kStatusEndOfFile : kStatusNoErr;
        }
    };
    for (const std::uint16_t channels : {1, 2}) {
        SCOPED_TRACE(testing::Message() << channels << " channels");
        // Builds a new source and converter for each run, so both runs start at frame zero. The
        // source is declared before the converter that reads from it, and so outlives it.
        const auto pull = [&](std::uint32_t inPiece) {
            Source source;
            auto converter = CSampleRateConverter::MakeSampleRateConverter(channels, 160, 147, 120.0f, kTransition,
                                                                           44100.0f, &source);
            EXPECT_NE(converter, nullptr);
            std::vector<std::vector<float>> out(channels, std::vector<float>(20000, 0.0f));
            std::vector<float*> pointers(channels);
            for (std::uint16_t c = 0; c < channels; ++c)
                pointers[c] = out[c].data();
            std::uint32_t total = 0;
            // Ends on the first status other than no error, or when another piece would not fit in
            // the 20000 frames. With pieces of 4000, the third request meets the end, at 9798
            // frames in total.
            for (OSStatus status = kStatusNoErr; status == kStatusNoErr && total + inPiece <= 20000;) {
                std::uint32_t given = 0;
                status = converter->Give(pointers.data(), channels, inPiece, &given, total);
                total += given;
            }
            for (auto& channel : out)
                channel.resize(total);
            return out;
        };
        const auto large = pull(4000);
        const auto single = pull(1);
        for (std::uint16_t c = 0; c < channels; ++c) {
            ASSERT_EQ(large[c].size(), single[c].size());
            // 9001 * 160 / 147 is just above 9797. The last output, number 9797 counted from zero,
            // falls at input time 9000.99, still inside the input, which makes 9798 in all.
            EXPECT_EQ(large[c].size(), (9001u * 160 + 146) / 147);
            for (std::size_t n = 0; n < large[c].size(); ++n)
                ASSERT_NEAR(large[c][n], single[c][n], 1e-6) << "channel " << c << " frame " << n;
        }
    }
}

// 44100 * 160 / 147 is exactly 48000, and 48000 * 147 / 160 is 44100 again. The run of three
// seconds shows that no frame is gained or lost as the seconds add up.
TEST(CSampleRateConverterTest, LengthIsExactForWholeSeconds)
{
    for (int seconds : {1, 3}) {
        auto up = CSampleRateConverter::MakeSampleRateConverter(1, 160, 147, 100.0f, kTransition, 44100.0f, nullptr);
        // The rate argument is that of the input, hence 48000 on the way down.
        auto down = CSampleRateConverter::MakeSampleRateConverter(1, 147, 160, 100.0f, kTransition, 48000.0f, nullptr);
        ASSERT_NE(up, nullptr);
        ASSERT_NE(down, nullptr);
        const std::vector<float> input(44100u * seconds, 0.1f);
        const std::vector<float> at48 = ConvertAll(*up, input);
        EXPECT_EQ(at48.size(), 48000u * seconds);
        const std::vector<float> back = ConvertAll(*down, at48);
        EXPECT_EQ(back.size(), 44100u * seconds);
    }
}

// The factor for a conversion to 44.1 kHz. Whole rates by their quotient in
// lowest terms; the rates of old Macs with their fraction (22254.545 Hz is
// 244800/11) and the video pull-down 44055.944 Hz (44100000/1001) exactly,
// not cut to whole hertz; a rate whose exact factor would need a prototype
// too long to design takes the nearest factor that can be designed.
TEST(CSampleRateConverterTest, FindRatioKeepsTheFractionOfARate)
{
    struct Case {
        const char* what;
        float rate;
        float transition;
        bool found;
        std::uint32_t l, m;
    };
    const float nan = std::nanf("");
    // 44100 / 48000 reduces to 147/160, and 44100 / 22254 to 7350/3709 after dividing by 6. With
    // the fraction kept, 44100 * 11 / 244800 is 539/272. For 32000.7 Hz the exact factor would be
    // 147000/106669; the table expects 11299/8199 instead, and the smaller 3284/2383 when the
    // transition is ten times narrower, since a narrower transition needs more taps per phase.
    const Case cases[] = {
        {"44.1 kHz", 44100.0f, 500.0f, true, 1, 1},
        {"48 kHz", 48000.0f, 500.0f, true, 147, 160},
        {"22254 Hz, whole", 22254.0f, 500.0f, true, 7350, 3709},
        {"22254.545 Hz", 22254.545454f, 500.0f, true, 539, 272},
        {"11127.27 Hz", 11127.272727f, 500.0f, true, 539, 136},
        {"44055.944 Hz", 44055.944056f, 500.0f, true, 1001, 1000},
        {"32000.7 Hz", 32000.7f, 500.0f, true, 11299, 8199},
        {"32000.7 Hz, narrow transition", 32000.7f, 50.0f, true, 3284, 2383},
        {"no rate", 0.0f, 500.0f, false, 0, 0},
        {"below 1 Hz", 0.5f, 500.0f, false, 0, 0},
        {"not a number", nan, 500.0f, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint32_t l = 0, m = 0;
        ASSERT_EQ(CSampleRateConverter::FindRatio(c.rate, 44100, 90.0f, c.transition, &l, &m), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(l, c.l);
        EXPECT_EQ(m, c.m);
        // A factor is of use only if its filter can be designed with the same attenuation and
        // transition, so the two functions must agree.
        EXPECT_TRUE(CSampleRateConverter::CanDesignFilter(l, 90.0f, c.transition, c.rate));
    }
}

TEST(CSampleRateConverterTest, RoundTripSignalToNoiseBesideSoxrAndLibsamplerate)
{
    const std::vector<float> sine = dsptest::Sine(44100 * 2, 1000.0, 44100.0);
    auto up = CSampleRateConverter::MakeSampleRateConverter(1, 160, 147, kAttenuation, kTransition, 44100.0f, nullptr);
    auto down =
        CSampleRateConverter::MakeSampleRateConverter(1, 147, 160, kAttenuation, kTransition, 48000.0f, nullptr);
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    const std::vector<float> ours48 = ConvertAll(*up, sine);
    const std::vector<float> ours = ConvertAll(*down, ours48);
    const std::vector<float> soxr48 = Soxr(sine, 44100, 48000);
    const std::vector<float> soxr = Soxr(soxr48, 48000, 44100);
    const std::vector<float> src48 = Samplerate(sine, 44100, 48000);
    const std::vector<float> src = Samplerate(src48, 48000, 44100);

    // Drops 4000 samples at both ends before measuring, because there the filters see the start
    // and stop of the sine and the transients would count as noise. inRate must be the rate of the
    // signal passed: 48000 after one conversion, 44100 after two.
    auto snr = [](const std::vector<float>& inSignal, double inRate) {
        const std::vector<float> middle = Trim(inSignal, 4000);
        return dsptest::SineSNR(middle.data(), middle.size(), 1000.0, inRate);
    };
    const double oursUp = snr(ours48, 48000), oursRound = snr(ours, 44100);
    const double soxrUp = snr(soxr48, 48000), soxrRound = snr(soxr, 44100);
    const double srcUp = snr(src48, 48000), srcRound = snr(src, 44100);
    std::printf("SNR 1 kHz 44.1->48 kHz: ours %.1f dB, soxr VHQ %.1f dB, libsamplerate best %.1f dB\n", oursUp,
                soxrUp, srcUp);
    std::printf("SNR 1 kHz 44.1->48->44.1 kHz: ours %.1f dB, soxr VHQ %.1f dB, libsamplerate best %.1f dB\n",
                oursRound, soxrRound, srcRound);
    // The limits apply to this converter alone; the figures of the two libraries are printed for
    // comparison and cannot fail the test.
    EXPECT_GT(oursUp, 140.0);
    EXPECT_GT(oursRound, 140.0);
    // The sine keeps its level and position: no gain error, no lost frames.
    EXPECT_EQ(ours.size(), sine.size());
}
