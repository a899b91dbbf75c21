// The processing call of every built-in effect neither allocates nor locks
// nor touches files, whatever its settings, once the effect is made.
#include <gtest/gtest.h>

#include "BuiltInTestSupport.h"
#include "CVelmoEffect.h"
#include "RealTimeCounters.h"

TEST(BuiltInRealTime, ProcessingAllocatesLocksAndOpensNothing)
{
    for (std::int32_t id : {6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}) {
        auto effect = MakeBuiltIn<CVelmoEffect>(id, 48000);
        ASSERT_NE(effect, nullptr);
        const Stereo input = Sine(997.0, 48000.0, 8192);
        Stereo output(8192);
        float* in[2] = {const_cast<float*>(input.left.data()), const_cast<float*>(input.right.data())};
        float* out[2] = {output.left.data(), output.right.data()};
        RealTimeCounters::CountOnThisThread(true);
        const RealTimeCounters::Counts before = RealTimeCounters::Get();
        for (std::uint32_t frames : {1u, 256u, 8192u}) {
            for (std::uint16_t channels : {1, 2}) {
                std::uint32_t produced = 0;
                EXPECT_EQ(effect->ProcessAudioBuffers(0, in, out, channels, frames, &produced, 1, 44100.0f, 0), 0);
            }
        }
        const RealTimeCounters::Counts used = RealTimeCounters::Get() - before;
        RealTimeCounters::CountOnThisThread(false);
        EXPECT_EQ(used.allocations, 0) << id;
        EXPECT_EQ(used.locks, 0) << id;
        EXPECT_EQ(used.fileCalls, 0) << id;
    }
}
