// The time stretcher effect: grain sizes from the selection and rate, the
// ratio held to the stretcher's maximum, refused ratios, a stretched sine
// keeping its pitch.
#include <gtest/gtest.h>

#include "BuiltInTestSupport.h"
#include "CEfxRTTimeStretcher.h"

namespace {

template <class T>
EffectPtr<T> SwitchedOn(T* inEffect)
{
    std::uint32_t on = 1;
    inEffect->DoCommand(kAGCmdTurnOn, &on);
    return EffectPtr<T>(inEffect);
}

} // namespace

TEST(TimeStretcher, GrainSizesAndRefusedSettings)
{
    struct Case {
        std::uint32_t frames;
        OSStatus status;
        std::uint32_t grain;
        std::uint32_t maxGrain;
    };
    for (const Case& c : {Case{100000, 0, 8, 17}, Case{6000, 0, 8, 11}, Case{400, kStatusSelectionTooShort, 0, 1}}) {
        auto stretcher = SwitchedOn(new CEfxRTTimeStretcher());
        EXPECT_EQ(stretcher->Initialize(c.frames, 44100, 120.0f), c.status) << c.frames;
        EXPECT_EQ(stretcher->GetGrainSize(), c.grain) << c.frames;
        EXPECT_EQ(stretcher->GetMaxGrainSize(), c.maxGrain) << c.frames;
    }
    auto stretcher = SwitchedOn(new CEfxRTTimeStretcher());
    EXPECT_EQ(stretcher->Initialize(0, 44100, 0.0f), kStatusAssertion);
    ASSERT_EQ(stretcher->Initialize(100000, 44100, 0.0f), 0);
    EXPECT_EQ(stretcher->GetIORatio(), 1.0);
    EXPECT_EQ(stretcher->DoSetTimeStretchingRatio(0.0), kStatusBadArgument);
    EXPECT_EQ(stretcher->GetTimeStretchingRatio(), 1.0);
    // Above the maximum: held to it, with a status that says so.
    EXPECT_EQ(stretcher->DoSetTimeStretchingRatio(3.0), kStatusBadArgument);
    EXPECT_EQ(stretcher->GetTimeStretchingRatio(), 2.0);
    double ratio = 0.5;
    EXPECT_EQ(stretcher->DoCommand(kEfxStretchCmdSetRatio, &ratio), 0);
    EXPECT_EQ(stretcher->GetTimeStretchingRatio(), 0.5);
    EXPECT_EQ(stretcher->DoSetGrainSize(0), kStatusBadArgument);
    EXPECT_EQ(stretcher->DoSetGrainSize(100), 0);
    EXPECT_EQ(stretcher->GetGrainSize(), 17u);
    // No output room answers 0 at once.
    float* none[2] = {nullptr, nullptr};
    std::uint32_t produced = 7;
    EXPECT_EQ(stretcher->ProcessAudioBuffers(0, none, none, 2, 512, 0, &produced, 0, 44100.0f, 0), 0);
    EXPECT_EQ(produced, 0u);
}

TEST(TimeStretcher, HalfRatioDoublesTheLengthAndKeepsThePitch)
{
    constexpr std::size_t kInput = 44100;
    auto stretcher = SwitchedOn(new CEfxRTTimeStretcher());
    ASSERT_EQ(stretcher->Initialize(kInput, 44100, 0.0f), 0);
    ASSERT_EQ(stretcher->DoSetTimeStretchingRatio(0.5), 0);
    ASSERT_EQ(stretcher->DoClearProcessorHistorySelf(), 0);
    const Stereo input = Sine(440.0, 44100.0, kInput + 8 * 8192);
    std::vector<float> output;
    Stereo block(8192);
    float* out[2] = {block.left.data(), block.right.data()};
    // Each call takes ratio x one driver buffer of input.
    for (std::size_t start = 0; output.size() < 2 * kInput; start += 256) {
        ASSERT_LT(start + 256, input.left.size());
        float* in[2] = {const_cast<float*>(input.left.data() + start), const_cast<float*>(input.right.data() + start)};
        std::uint32_t produced = 0;
        ASSERT_EQ(stretcher->ProcessAudioBuffers(0, in, out, 2, 256, 8192, &produced, 0, 44100.0f, 0), 0);
        ASSERT_LE(produced, 8192u);
        output.insert(output.end(), block.left.begin(), block.left.begin() + produced);
    }
    // The sine keeps its pitch: count the upward zero crossings past the first grain.
    std::size_t crossings = 0;
    const std::size_t from = 8820;
    const std::size_t to = from + 44100;
    ASSERT_LE(to, output.size());
    for (std::size_t i = from + 1; i < to; ++i)
        if (output[i - 1] < 0.0f && output[i] >= 0.0f)
            ++crossings;
    EXPECT_NEAR(static_cast<double>(crossings), 440.0, 4.4);
}
