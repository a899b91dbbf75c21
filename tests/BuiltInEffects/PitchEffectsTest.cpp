// The pitch changer: the pitch of a sine after the change, the anti-image
// filter's range, refused ratios and blocks past the work buffers.
#include <gtest/gtest.h>

#include "BuiltInTestSupport.h"
#include "CEfxPitchChanger.h"
#include "CEfxRTFreqShifter.h"

namespace {

template <class T>
EffectPtr<T> SwitchedOn(T* inEffect)
{
    std::uint32_t on = 1;
    inEffect->DoCommand(kAGCmdTurnOn, &on);
    return EffectPtr<T>(inEffect);
}

// The frequency of the strongest component between two bounds, in 0.5 Hz
// steps (Goertzel magnitude).
double PeakFrequency(const std::vector<float>& inSamples, double inRate, double inFrom, double inTo)
{
    double best = inFrom;
    double bestPower = -1.0;
    for (double hz = inFrom; hz <= inTo; hz += 0.5) {
        const double w = 2.0 * std::numbers::pi * hz / inRate;
        double re = 0.0;
        double im = 0.0;
        for (std::size_t i = 0; i < inSamples.size(); ++i) {
            re += inSamples[i] * std::cos(w * static_cast<double>(i));
            im += inSamples[i] * std::sin(w * static_cast<double>(i));
        }
        if (re * re + im * im > bestPower) {
            bestPower = re * re + im * im;
            best = hz;
        }
    }
    return best;
}

} // namespace

TEST(PitchChanger, RatioOneAndAHalfRaisesA440SineTo660)
{
    auto pitch = SwitchedOn(new CEfxPitchChanger());
    ASSERT_EQ(pitch->Initialize(), 0);
    CEfxPitchChanger::PitchRatioMsg ratio{1.5, 0.0};
    ASSERT_EQ(pitch->DoCommand(kEfxPitchCmdSetRatio, &ratio), 0);
    EXPECT_DOUBLE_EQ(pitch->GetIORatio(), 1.0 / 1.5);
    constexpr std::size_t kInput = 44100;
    const Stereo input = Sine(440.0, 44100.0, kInput);
    std::vector<float> output;
    std::vector<float> left(512);
    std::vector<float> right(512);
    for (std::size_t start = 0; start + 768 <= kInput; start += 768) {
        float* in[2] = {const_cast<float*>(input.left.data() + start), const_cast<float*>(input.right.data() + start)};
        float* out[2] = {left.data(), right.data()};
        std::uint32_t produced = 0;
        ASSERT_EQ(pitch->ProcessAudioBuffers(0, in, out, 2, 768, 512, &produced, 0, 44100.0f, 0), 0);
        ASSERT_EQ(produced, 512u);
        output.insert(output.end(), left.begin(), left.end());
    }
    EXPECT_NEAR(static_cast<double>(output.size()), kInput / 1.5, 512.0);
    EXPECT_NEAR(PeakFrequency(output, 44100.0, 600.0, 720.0), 660.0, 6.6);
}

TEST(PitchChanger, RefusedRatiosAndBlocksPastTheBuffers)
{
    auto pitch = SwitchedOn(new CEfxPitchChanger());
    ASSERT_EQ(pitch->Initialize(), 0);
    for (double bad : {0.0, -1.0, std::nan("")}) {
        CEfxPitchChanger::PitchRatioMsg ratio{bad, 0.0};
        EXPECT_EQ(pitch->DoCommand(kEfxPitchCmdSetRatio, &ratio), 2398) << bad;
        EXPECT_EQ(ratio.ratio, 1.0);
        EXPECT_EQ(ratio.semitones, 0.0);
    }
    EXPECT_EQ(pitch->DoSetParameterValue(1, 2.0f), kStatusBuiltInIndexPastEnd);
    EXPECT_EQ(pitch->GetParameterValue(1), 0.0f);

    // A ratio of 64: 8192 frames in give 128 out; a longer input block is
    // refused rather than read past the work buffers.
    CEfxPitchChanger::PitchRatioMsg high{64.0, 0.0};
    ASSERT_EQ(pitch->DoCommand(kEfxPitchCmdSetRatio, &high), 0);
    const Stereo input = Sine(440.0, 44100.0, 16384);
    Stereo output(16384);
    float* in[2] = {const_cast<float*>(input.left.data()), const_cast<float*>(input.right.data())};
    float* out[2] = {output.left.data(), output.right.data()};
    std::uint32_t produced = 0;
    EXPECT_EQ(pitch->ProcessAudioBuffers(0, in, out, 2, 8192, 128, &produced, 0, 44100.0f, 0), 0);
    EXPECT_EQ(produced, 128u);
    EXPECT_EQ(pitch->ProcessAudioBuffers(0, in, out, 2, 16384, 256, &produced, 0, 44100.0f, 0), 2405);
    EXPECT_EQ(produced, 0u);
    // A stretched block with a dry share reads the input only where it has
    // frames, and never more than 8192 output frames come out.
    ASSERT_EQ(pitch->DoSetExfBalance(0.5f), 0);
    CEfxPitchChanger::PitchRatioMsg low{0.25, 0.0};
    ASSERT_EQ(pitch->DoCommand(kEfxPitchCmdSetRatio, &low), 0);
    EXPECT_EQ(pitch->ProcessAudioBuffers(0, in, out, 2, 4096, 16384, &produced, 0, 44100.0f, 0), 0);
    EXPECT_LE(produced, 8192u);
    EXPECT_GE(produced, 8190u);
}

TEST(FrequencyShifter, RatioOneAndAHalfShiftsA440SineTo660AndKeepsTheLength)
{
    auto shifter = SwitchedOn(new CEfxRTFreqShifter());
    ASSERT_EQ(shifter->Initialize(44100u), 0);
    EXPECT_EQ(shifter->GetGrainSize(), 8.0);
    EXPECT_EQ(shifter->GetMaxGrainSize(), 17.0);
    CEfxPitchChanger::PitchRatioMsg ratio{1.5, 0.0};
    ASSERT_EQ(shifter->DoCommand(kEfxPitchCmdSetRatio, &ratio), 0);
    EXPECT_EQ(shifter->GetIORatio(), 1.0);
    constexpr std::size_t kInput = 2 * 44100;
    const Stereo input = Sine(440.0, 44100.0, kInput);
    std::vector<float> output;
    std::vector<float> left(512);
    std::vector<float> right(512);
    for (std::size_t start = 0; start + 512 <= kInput; start += 512) {
        float* in[2] = {const_cast<float*>(input.left.data() + start), const_cast<float*>(input.right.data() + start)};
        float* out[2] = {left.data(), right.data()};
        std::uint32_t produced = 0;
        ASSERT_EQ(shifter->ProcessAudioBuffers(0, in, out, 2, 512, 512, &produced, 0, 44100.0f, 0), 0);
        ASSERT_EQ(produced, 512u);
        output.insert(output.end(), left.begin(), left.end());
    }
    EXPECT_EQ(output.size(), kInput / 512 * 512);
    const std::vector<float> settled(output.begin() + 22050, output.end());
    // The splices line the copies up in phase and the resampled count keeps
    // its fraction, so the peak stays on 660 Hz (it was 666 Hz: every grain
    // jumped half a cycle, and each block's count was cut to whole frames).
    const double peak = PeakFrequency(settled, 44100.0, 600.0, 720.0);
    RecordProperty("peak_hz", std::to_string(peak));
    EXPECT_NEAR(peak, 660.0, 2.0);

    // Refused settings: a negative or zero ratio, a grain of 0; a grain above
    // the maximum is held to it; a block longer than a driver buffer is refused.
    EXPECT_EQ(shifter->DoSetPitchChangeRatio(-0.5), kStatusBadArgument);
    EXPECT_EQ(shifter->DoSetGrainSize(0), kStatusBadArgument);
    EXPECT_EQ(shifter->DoSetGrainSize(1000), 0);
    EXPECT_EQ(shifter->GetGrainSize(), 17.0);
    Stereo big = Sine(440.0, 44100.0, 8192);
    float* in[2] = {big.left.data(), big.right.data()};
    Stereo out(8192);
    float* outs[2] = {out.left.data(), out.right.data()};
    std::uint32_t produced = 0;
    EXPECT_EQ(shifter->ProcessAudioBuffers(0, in, outs, 2, 8192, 8192, &produced, 0, 44100.0f, 0), 2405);
    EXPECT_EQ(produced, 0u);
}
