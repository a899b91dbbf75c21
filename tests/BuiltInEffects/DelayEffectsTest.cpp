// The delay family: delay times and their limits, the echoes of the
// feedback delays, the chorus taps (kept inside the line), the stereoizer,
// the dual and multi-tap delays.
#include <gtest/gtest.h>

#include "BuiltInTestSupport.h"
#include "CEfxChorus.h"
#include "CEfxDualDelayWFbk.h"
#include "CEfxMultiTapDelayWFbk.h"
#include "CEfxStereoizer.h"

namespace {

// The command receives the address of this function's own copy of the value, so the helper fits
// only commands whose message is a single float. The status is dropped, and callers check the
// outcome through the effect's state.
template <class T>
void Send(T& ioEffect, std::int32_t inCommand, float inValue)
{
    ioEffect.DoCommand(inCommand, &inValue);
}

// A tap command needs the value and the tap number in one message, the value first. The status is
// dropped here as well.
void SendTap(CEfxMultiTapDelayWFbk& ioEffect, std::int32_t inCommand, std::uint32_t inTap, float inValue)
{
    CEfxMultiTapDelayWFbk::TapValueMsg message{inValue, inTap};
    ioEffect.DoCommand(inCommand, &message);
}

} // namespace

TEST(DelayEffects, DelayTimesWithinAndBeyondTheLines)
{
    // The owner takes the pointer before the first ASSERT, because a failed ASSERT returns from
    // the test at once.
    CEfxDelay* delay = new CEfxDelay();
    EffectPtr<CEfxDelay> owner(delay);
    ASSERT_EQ(delay->Initialize(44100, -1), 0);
    // With -1 as the maximum the line spans two seconds: 2000 ms at 44100 Hz is 88200 samples.
    EXPECT_EQ(delay->GetMaxDelaySampleTime(), 88200u);
    EXPECT_EQ(delay->GetMaxDelayMSecTime(), 2000u);
    // The limit itself is allowed; 2000.1 ms would be 88204.41 samples and is refused.
    EXPECT_EQ(delay->DoSetDelayTime(2000.0f), 0);
    EXPECT_DOUBLE_EQ(delay->GetLeftLine()->GetCurrentDelay(), 88200.0);
    EXPECT_EQ(delay->DoSetDelayTime(2000.1f), kStatusBadArgument);
    EXPECT_DOUBLE_EQ(delay->GetRightLine()->GetCurrentDelay(), 88200.0);
    // Parameter 0 records the time as asked even though it was refused, so it can differ from the
    // delay the line is using.
    EXPECT_FLOAT_EQ(delay->GetParameterValue(0), 2000.1f);
    EXPECT_EQ(delay->DoSetDelayTimeInSamples(88200 + 3), kStatusBadArgument);
    // A stored program's negative or not-a-number time cannot move the read
    // position out of the line.
    EXPECT_EQ(delay->DoSetDelayTime(-5.0f), kStatusBadArgument);
    // A NaN compares false with both limits, so a range check must be phrased in a way that fails
    // on it.
    EXPECT_EQ(delay->DoSetDelayTime(std::nanf("")), kStatusBadArgument);
    EXPECT_DOUBLE_EQ(delay->GetLeftLine()->GetCurrentDelay(), 88200.0);
    EXPECT_EQ(delay->DoSetDelayTimeInSamples(441), 0);
    EXPECT_DOUBLE_EQ(delay->GetLeftLine()->GetCurrentDelay(), 441.0);
    // A time set in samples is recorded in milliseconds: 441 / 44.1 = 10.
    EXPECT_FLOAT_EQ(delay->GetParameterValue(0), 10.0f);
    EXPECT_EQ(delay->DoSetIntEfxBalance(1.5f), kStatusBadArgument);
    // Index 4 is past the end for the plain delay, while the feedback delay reads its feedback at
    // 4 and its cut-off at 5.
    EXPECT_EQ(delay->DoSetParameterValue(4, 1.0f), kStatusBuiltInIndexPastEnd);

    // 0 ms passes the input through.
    std::uint32_t on = 1;
    // An effect built with new is turned on by hand here; those from MakeBuiltIn are run without
    // this command.
    delay->DoCommand(kAGCmdTurnOn, &on);
    delay->DoSetDelayTimeInSamples(0);
    const Stereo input = Sine(300.0, 44100.0, 1000);
    Stereo output;
    ASSERT_EQ(ProcessInBlocks(*delay, input, output, 2, 100), 0);
    EXPECT_EQ(output.left, input.left);
    EXPECT_EQ(output.right, input.right);

    // A rate of 0 fails before any line exists, so the getter returns null.
    CEfxDelay unready;
    EXPECT_EQ(unready.Initialize(0, -1), kStatusNilPointer);
    EXPECT_EQ(unready.GetLeftLine(), nullptr);
}

TEST(DelayEffects, FeedbackDelayRepeatsAnImpulseHalvingEachTime)
{
    auto delay = MakeBuiltIn<CEfxDelayWFbk>(CBuiltInEffectTable::kIDDelayWFbk);
    ASSERT_NE(delay, nullptr);
    Send(*delay, kEfxDelayCmdSetDelayTime, 500.0f);
    Send(*delay, kEfxFbkCmdSetFeedback, 0.5f);
    // The line keeps its cut-off as a fraction of the sampling rate: 22050 / 44100 = 0.5.
    Send(*delay, kEfxFbkCmdSetCutOff, 22050.0f);
    Send(*delay, kEfxDelayCmdSetBalance, 1.0f);
    EXPECT_FLOAT_EQ(delay->GetLeftLine()->GetLPCutOff(), 0.5f);

    // 500 ms at 44100 Hz is 22050 samples. The extra 1000 frames leave room for the fifth window,
    // which ends 200 frames past its repeat.
    const std::size_t spacing = 22050;
    Stereo input(5 * spacing + 1000);
    input.left[0] = 1.0f;
    input.right[0] = 1.0f;
    Stereo output;
    ASSERT_EQ(ProcessInBlocks(*delay, input, output, 2, 256), 0);
    // Each repeat is measured by the sum of a 400-frame window around its expected place. The
    // filter in the loop can spread an echo over several frames, which lowers its peak but is
    // still caught by the sum.
    std::vector<double> sums;
    std::vector<std::size_t> peaks;
    for (std::size_t k = 1; k <= 5; ++k) {
        const std::size_t from = k * spacing - 200;
        double sum = 0.0;
        std::size_t peak = from;
        for (std::size_t i = from; i < from + 400; ++i) {
            sum += output.left[i];
            if (std::fabs(output.left[i]) > std::fabs(output.left[peak]))
                peak = i;
        }
        sums.push_back(sum);
        peaks.push_back(peak);
    }
    for (std::size_t k = 0; k < sums.size(); ++k)
        RecordProperty("repeat" + std::to_string(k + 1), std::to_string(peaks[k]) + " " + std::to_string(sums[k]));
    // The expected sums are 1, 0.5, 0.25, 0.125 and 0.0625. Checking ratios keeps the tolerance
    // relative as the echoes shrink.
    EXPECT_NEAR(sums[0], 1.0, 0.01);
    for (std::size_t k = 1; k < sums.size(); ++k) {
        EXPECT_NEAR(sums[k] / sums[k - 1], 0.5, 0.005) << k;
        // The windows do not overlap, so each peak lies after the one before and the unsigned
        // subtraction cannot wrap.
        EXPECT_NEAR(static_cast<double>(peaks[k] - peaks[k - 1]), static_cast<double>(spacing), 3.0) << k;
    }
    EXPECT_NEAR(static_cast<double>(peaks[0]), static_cast<double>(spacing), 2.0);
    // Nothing between the repeats.
    EXPECT_LT(Peak(std::vector<float>(output.left.begin() + 1000, output.left.begin() + spacing - 200), 0), 1e-6f);
    EXPECT_EQ(output.left, output.right);
}

TEST(DelayEffects, FeedbackSettersAndTheirLimits)
{
    auto delay = MakeBuiltIn<CEfxDelayWFbk>(CBuiltInEffectTable::kIDDelayWFbk);
    ASSERT_NE(delay, nullptr);
    // After a negative cut-off the line stands at 8000 Hz, which is about 0.1814 of the rate.
    Send(*delay, kEfxFbkCmdSetCutOff, -100.0f);
    EXPECT_FLOAT_EQ(delay->GetLeftLine()->GetLPCutOff(), 8000.0f / 44100.0f);
    // 30000 Hz would be 0.68 of the rate; the line is held at 0.5 while parameter 5 keeps the
    // value asked for.
    Send(*delay, kEfxFbkCmdSetCutOff, 30000.0f);
    EXPECT_FLOAT_EQ(delay->GetLeftLine()->GetLPCutOff(), 0.5f);
    EXPECT_FLOAT_EQ(delay->GetParameterValue(5), 30000.0f);
    Send(*delay, kEfxFbkCmdSetFeedback, 0.3f);
    // A depth above 1 returns 0 yet changes neither the line nor the parameter, so the status
    // alone does not tell whether it was taken.
    EXPECT_EQ(delay->DoSetFeedbackDepth(1.2f), 0);
    // The literal must be 0.3f: the float widened to double is not equal to the double 0.3.
    EXPECT_DOUBLE_EQ(delay->GetRightLine()->GetDelayFeedback(), 0.3f);
    EXPECT_FLOAT_EQ(delay->GetParameterValue(4), 0.3f);

    auto dual = MakeBuiltIn<CEfxDualDelayWFbk>(CBuiltInEffectTable::kIDDualDelayWFbk);
    ASSERT_NE(dual, nullptr);
    // 250 ms is 11025 samples. The right line stays at its 500 ms, or 22050 samples.
    Send(*dual, kEfxDualCmdSetLeftDelayTime, 250.0f);
    EXPECT_DOUBLE_EQ(dual->GetLeftLine()->GetCurrentDelay(), 11025.0);
    EXPECT_DOUBLE_EQ(dual->GetRightLine()->GetCurrentDelay(), 22050.0);
    EXPECT_FLOAT_EQ(dual->GetParameterValue(8), 250.0f);
    // The channels' times live at 8 and 11, and index 0, the time in the plain delay, reads 0.
    EXPECT_EQ(dual->GetParameterValue(0), 0.0f);
    // Unlike in the plain delay, a refused time is not recorded: the right channel still reads 500
    // ms.
    EXPECT_EQ(dual->DoSetDelayTime(2100.0f, CEfxDualDelayWFbk::kRight), kStatusBadArgument);
    EXPECT_FLOAT_EQ(dual->GetParameterValue(11), 500.0f);
    // The family's common delay command sets both channels at once.
    Send(*dual, kEfxDelayCmdSetDelayTime, 100.0f);
    EXPECT_FLOAT_EQ(dual->GetParameterValue(8), 100.0f);
    EXPECT_FLOAT_EQ(dual->GetParameterValue(11), 100.0f);
    Send(*dual, kEfxDualCmdSetRightFeedback, 0.25f);
    EXPECT_DOUBLE_EQ(dual->GetRightLine()->GetDelayFeedback(), 0.25);
    EXPECT_DOUBLE_EQ(dual->GetLeftLine()->GetDelayFeedback(), 0.0);

    // A program change restores each channel's values.
    std::uint32_t program = 2;
    dual->DoCommand(kEffCmdSetCurrentProgram, &program);
    EXPECT_DOUBLE_EQ(dual->GetLeftLine()->GetCurrentDelay(), 22050.0);
    // Program 0 was current during the edits, so its row brings back 100 ms, which is 4410
    // samples, and the right feedback of 0.25.
    program = 0;
    dual->DoCommand(kEffCmdSetCurrentProgram, &program);
    EXPECT_DOUBLE_EQ(dual->GetLeftLine()->GetCurrentDelay(), 4410.0);
    EXPECT_DOUBLE_EQ(dual->GetRightLine()->GetDelayFeedback(), 0.25);
}

TEST(DelayEffects, ChorusTapsFollowTheSweepAndStayInsideTheLine)
{
    // A short line, a full-depth fast sweep and a ramp: each tap reads the
    // ramp at D·(1 ± m), held within the line's longest delay.
    auto* chorus = new CEfxChorus();
    EffectPtr<CEfxChorus> owner(chorus);
    const std::int32_t maximum = 1000;
    ASSERT_EQ(chorus->Initialize(44100, maximum), 0);
    std::uint32_t on = 1;
    chorus->DoCommand(kAGCmdTurnOn, &on);
    // This command takes an integer, so it cannot go through Send, which passes a float.
    std::uint32_t samples = 1000;
    ASSERT_EQ(chorus->DoCommand(kEfxDelayCmdSetDelayTimeInSamples, &samples), 0);
    Send(*chorus, kEfxChorusCmdSetDepth, 1.0f);
    Send(*chorus, kEfxChorusCmdSetRate, 50.0f);
    Send(*chorus, kEfxDelayCmdSetBalance, 1.0f);

    const std::size_t frames = 6000;
    // Frame i holds i + 1 and a tap reads one sample further back than its delay, so a delay of d
    // gives n - d at frame n.
    Stereo ramp(frames);
    for (std::size_t i = 0; i < frames; ++i)
        ramp.left[i] = ramp.right[i] = static_cast<float>(i + 1);
    Stereo output;
    ASSERT_EQ(ProcessInBlocks(*chorus, ramp, output, 2, 512), 0);
    // The sweep advances about 0.00712 radians a frame, so one cycle takes 882 frames; its phase
    // is 0 at the first frame.
    const double increment = 50.0 * 2.0 * std::numbers::pi / 44100.0;
    // The deepest tap reads 1001 frames back, so from here on both taps read the ramp and not the
    // silence before it.
    for (std::size_t n = 2100; n < frames; ++n) {
        const double m = std::sin(increment * static_cast<double>(n));
        // The base delay equals the line's maximum, so one tap is held for half of each cycle. At
        // m = 1 the left tap would need 2000 samples and stays at 1000, while the right tap
        // reaches 0.
        const double left = std::clamp(1000.0 * (1.0 + m), 0.0, static_cast<double>(maximum));
        const double right = std::clamp(1000.0 * (1.0 - m), 0.0, static_cast<double>(maximum));
        ASSERT_NEAR(output.left[n], static_cast<double>(n) - left, 0.02) << n;
        ASSERT_NEAR(output.right[n], static_cast<double>(n) - right, 0.02) << n;
    }

    // Too large a depth returns 0 and the depth reads 1.0, whereas a negative or infinite rate is
    // refused with a status.
    EXPECT_EQ(chorus->DoSetChorusLFODepth(1.5f), 0);
    EXPECT_DOUBLE_EQ(chorus->GetDepth(), 1.0);
    EXPECT_EQ(chorus->DoSetChorusLFORate(-1.0f), kStatusBadArgument);
    EXPECT_EQ(chorus->DoSetChorusLFORate(INFINITY), kStatusBadArgument);
}

TEST(DelayEffects, ChorusOfDepthZeroCarriesTheMonoSumOnBothChannels)
{
    auto chorus = MakeBuiltIn<CEfxChorus>(CBuiltInEffectTable::kIDChorus);
    ASSERT_NE(chorus, nullptr);
    // At depth 0 the sweep moves neither tap, so both read the same place and the channels must
    // match exactly.
    Send(*chorus, kEfxChorusCmdSetDepth, 0.0f);
    Send(*chorus, kEfxDelayCmdSetBalance, 1.0f);
    Stereo input = Sine(500.0, 44100.0, 2048);
    // The two channels are made different so that equal outputs can only come from the sum; the
    // constant right side adds 0.125 to it.
    for (float& v : input.right)
        v = 0.25f;
    Stereo output;
    ASSERT_EQ(ProcessInBlocks(*chorus, input, output, 2, 256), 0);
    EXPECT_EQ(output.left, output.right);
    // 5 ms: the sum read 220.5 + 1 samples back.
    EXPECT_NEAR(output.left[1000], 0.5 * (0.5 * (input.left[778] + input.left[779]) + 0.25), 1e-5);
}

TEST(DelayEffects, StereoizerDelaysOnlyTheRightChannel)
{
    auto stereoizer = MakeBuiltIn<CEfxStereoizer>(CBuiltInEffectTable::kIDStereoizer);
    ASSERT_NE(stereoizer, nullptr);
    // 5 ms at 44100 Hz is 220.5 samples, which falls between two samples.
    EXPECT_DOUBLE_EQ(stereoizer->GetLeftLine()->GetCurrentDelay(), 220.5);
    const Stereo input = Sine(700.0, 44100.0, 3000);
    Stereo output;
    ASSERT_EQ(ProcessInBlocks(*stereoizer, input, output, 2, 300), 0);
    EXPECT_EQ(output.left, input.left);
    // The tap reads 220.5 + 1 samples back, midway between n - 221 and n - 222, hence their mean.
    // Starting at 300 keeps both indices inside the input.
    for (std::size_t n = 300; n < 3000; ++n)
        ASSERT_NEAR(output.right[n], 0.5f * (input.right[n - 221] + input.right[n - 222]), 1e-6f) << n;
    ASSERT_EQ(ProcessInBlocks(*stereoizer, input, output, 1, 300), 0);
    EXPECT_EQ(output.left, input.left);
}

TEST(DelayEffects, MultiTapMixesEachTapByLevelAndPan)
{
    auto multi = MakeBuiltIn<CEfxMultiTapDelayWFbk>(CBuiltInEffectTable::kIDMultiTapDelayWFbk);
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->GetLeftLine(), nullptr);
    Send(*multi, kEfxDelayCmdSetBalance, 1.0f);
    Stereo impulse(2000);
    impulse.left[0] = impulse.right[0] = 1.0f;
    Stereo output;
    ASSERT_EQ(ProcessInBlocks(*multi, impulse, output, 2, 256), 0);
    EXPECT_EQ(Peak(output.left, 0), 0.0f); // all levels 0: silent

    // Taps are counted from 0, so this is the third one, and the last valid number is 3.
    SendTap(*multi, kEfxTapCmdSetDelayTime, 2, 10.0f);
    SendTap(*multi, kEfxTapCmdSetLevel, 2, 1.0f);
    // Pan 0 sends the tap wholly to the left, which leaves the right channel exactly silent.
    SendTap(*multi, kEfxTapCmdSetPan, 2, 0.0f);
    SendTap(*multi, kEfxTapCmdSetCutOff, 2, 22050.0f);
    // The second run starts from an empty line, so the first run's impulse has no part in it.
    multi->DoCommand(kAIOPCmdClearHistory, nullptr);
    ASSERT_EQ(ProcessInBlocks(*multi, impulse, output, 2, 256), 0);
    EXPECT_EQ(Peak(output.right, 0), 0.0f);
    EXPECT_NEAR(output.left[442], 1.0f, 1e-6f); // 441 samples, read one further back

    EXPECT_EQ(multi->DoSetTapLevel(0.5f, 4), kStatusBadArgument);
    EXPECT_EQ(multi->DoSetTapPanpot(1.5f, 1), kStatusBadArgument);
    EXPECT_EQ(multi->GetParameterValue(0), 0.0f);
    // Setting by index already stops at 4, yet reading goes further: index 16 returns the 10 ms
    // given to tap 2.
    EXPECT_EQ(multi->DoSetParameterValue(4, 1.0f), kStatusBuiltInIndexPastEnd);
    EXPECT_FLOAT_EQ(multi->GetParameterValue(24), 1.0f);
    EXPECT_FLOAT_EQ(multi->GetParameterValue(16), 10.0f);
}
