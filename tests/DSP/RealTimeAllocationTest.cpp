// Every algorithm processes without touching the heap once it is prepared.
// The global allocation functions of the DSP test binary are replaced by
// counting ones (RealTimeCounters); the count is read only around processing
// calls.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "CAllPassFilter.h"
#include "CAmplifier.h"
#include "CDigitalDelay.h"
#include "CDither.h"
#include "CFDNReverb.h"
#include "CIIR2OrderFilter.h"
#include "CLinearResampler.h"
#include "CPAllPassReverb.h"
#include "CRTFreqShifter.h"
#include "CRTTimeStretcher.h"
#include "CSampleRateConverter.h"
#include "CStateVariableFilter.h"
#include "CTestGenerator.h"
#include "RealTimeCounters.h"

namespace {

long Allocations()
{
    return RealTimeCounters::Get().allocations;
}

// Counts on the test's thread for the lifetime of a scope.
struct CountingScope {
    CountingScope() { RealTimeCounters::CountOnThisThread(true); }
    ~CountingScope() { RealTimeCounters::CountOnThisThread(false); }
};

} // namespace

namespace {

constexpr std::uint32_t kFrames = 512;

struct Stereo {
    std::vector<float> left = std::vector<float>(8192, 0.1f);
    std::vector<float> right = std::vector<float>(8192, -0.1f);
    // The pointers refer to this object's own vectors, so left and right must be declared before
    // them. A copied Stereo would still point at the samples of the one it was copied from.
    float* buffers[2] = {left.data(), right.data()};
};

// A prepared algorithm and one processing call of it.
struct Case {
    std::string name;
    // std::function needs a copyable target, so the closures hold their algorithms through
    // shared_ptr; this also carries an algorithm's state from one call to the next.
    std::function<void()> process;
};

// Prepares the algorithms here, outside the measured calls, so that what their setup allocates is
// not charged to them. The closures hold io by reference, hence io must outlive the returned
// vector. Many of them work in place, so a case starts from whatever samples the earlier ones left
// behind.
std::vector<Case> MakeCases(Stereo& io)
{
    std::vector<Case> cases;
    for (std::int16_t type : {std::int16_t{0}, std::int16_t{1}, std::int16_t{2}}) {
        auto amp = std::make_shared<CAmplifier>();
        amp->Initialize(type, 0.01f);
        auto target = std::make_shared<float>(0.5f);
        // The target flips on each call, from 0.5 to 0.9 and back, so each block asks for a gain
        // other than the last one. The exact comparison works because the value comes from these
        // two literals alone.
        cases.push_back({"amplifier type " + std::to_string(type), [amp, target, &io] {
                             *target = *target == 0.5f ? 0.9f : 0.5f;
                             amp->Process(io.left.data(), kFrames, target.get());
                         }});
    }
    auto resonator = std::make_shared<CIIR2OrderFilter>();
    resonator->Initialize();
    cases.push_back({"resonator", [resonator, &io] { resonator->ProcessInPlace(io.left.data(), kFrames, nullptr); }});
    auto svf = std::make_shared<CStateVariableFilter>();
    svf->SetFilterType(CStateVariableFilter::kBandPass);
    cases.push_back({"state-variable", [svf, &io] { svf->ProcessInPlace(io.left.data(), kFrames, nullptr); }});
    auto allPass = std::make_shared<CAllPassFilter>();
    allPass->Initialize(0.6f, 17.5f, 100.0f);
    cases.push_back({"all-pass", [allPass, &io] {
                         allPass->ProcessInPlace(io.left.data(), kFrames, nullptr);
                         io.right[0] = allPass->Process(io.right[0]);
                     }});
    auto delay = std::make_shared<CDigitalDelay>();
    delay->Initialize(100.5, 1000, 0.5, 0.2);
    cases.push_back({"delay line", [delay, &io] {
                         delay->DelayWFeedback(io.left.data(), static_cast<std::int32_t>(kFrames));
                         delay->DelayWFeedback2(io.right.data(), static_cast<std::int32_t>(kFrames));
                         io.left[1] = delay->InterpolatedDelayWFeedback2(io.left[1]) + delay->Delay(io.left[2]);
                     }});
    auto fdn = std::make_shared<CFDNReverb>();
    fdn->Initialize(44100.0f, 30.0f, 60.0f);
    cases.push_back({"network reverb", [fdn, &io] { fdn->Process(io.buffers, io.buffers, 2, kFrames, 0, nullptr); }});
    auto comb = std::make_shared<CPAllPassReverb>();
    comb->Initialize(44100.0f, 30.0f, 60.0f);
    cases.push_back({"comb reverb", [comb, &io] { comb->Process(io.buffers, io.buffers, 2, kFrames, 1, nullptr); }});
    auto dither = std::make_shared<CDither>();
    dither->Initialize(1, 16);
    cases.push_back({"dither", [dither, &io] { dither->ProcessInPlace(io.left.data(), kFrames, nullptr); }});
    auto linear = std::make_shared<CLinearResampler>();
    auto scratch = std::make_shared<Stereo>();
    cases.push_back({"linear resampler", [linear, scratch, &io] {
                         linear->Process(io.buffers, 2, kFrames, scratch->buffers, 700, 0);
                     }});
    auto stretcher = std::make_shared<CRTTimeStretcher>();
    stretcher->Initialize(8, 4, 2.0, 2, kFrames);
    stretcher->SetNextTStretchingRatio(0.7);
    cases.push_back({"time stretcher", [stretcher, scratch, &io] {
                         std::uint32_t made = 0;
                         // At the ratio 0.7, 512 output frames correspond to 512 * 0.7 = 358.4
                         // input frames, hence 358 in and room for 512 out.
                         stretcher->Process(io.buffers, 2, 358, scratch->buffers, kFrames, &made, 0, nullptr);
                     }});
    auto shifter = std::make_shared<CRTFreqShifter>();
    shifter->Initialize(8, 4, 2.0, 2, kFrames);
    shifter->SetNextFreqShiftingRatio(1.3);
    cases.push_back({"frequency shifter", [shifter, scratch, &io] {
                         std::uint32_t made = 0;
                         shifter->Process(io.buffers, 2, kFrames, scratch->buffers, kFrames, &made, 0, nullptr);
                     }});
    std::shared_ptr<CSampleRateConverter> converter =
        CSampleRateConverter::MakeSampleRateConverter(2, 160, 147, 120.0f, 2000.0f, 44100.0f, nullptr);
    cases.push_back({"sample-rate converter", [converter, scratch, &io] {
                         std::uint32_t made = 0;
                         // At 160/147, 512 input frames are worth about 557 outputs, more than the
                         // 300 allowed here, so a call can stop with input left over. The rest is
                         // not offered again, since a gap in the stream does not matter for the
                         // count.
                         converter->Process(io.buffers, 2, kFrames, scratch->buffers, 300, &made, 0, nullptr);
                     }});
    auto generator = std::make_shared<CTestGenerator>();
    cases.push_back({"test generator", [generator, &io] {
                         generator->Process(io.buffers, 2, kFrames, 0, nullptr);
                     }});
    return cases;
}

} // namespace

TEST(RealTimeAllocationTest, ProcessingAllocatesNothingAfterPreparation)
{
    // Declared before cases, so that it is destroyed after the closures that refer to it.
    Stereo io;
    std::vector<Case> cases = MakeCases(io);
    std::vector<long> counts(cases.size(), 0);
    CountingScope counting;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const long before = Allocations();
        // Forty blocks of 512 make 20480 frames, so an allocation that comes with a later block is
        // caught too. There is no warm-up: the first call counts like the others.
        for (int call = 0; call < 40; ++call)
            cases[i].process();
        counts[i] = Allocations() - before;
    }
    // Checked once all differences are taken, so that whatever a failure message allocates cannot
    // enter a count.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(counts[i], 0) << cases[i].name;
}

// Backs up the test above: if the counting functions were not in place or not switched on, its
// differences would be zero and it would pass without proving anything.
TEST(RealTimeAllocationTest, TheHookCountsAllocations)
{
    CountingScope counting;
    const long before = Allocations();
    auto* p = new std::vector<float>(10);
    delete p;
    // The vector object is one allocation and the storage of its ten floats another, so 2 is the
    // least to expect.
    EXPECT_GE(Allocations() - before, 2);
}
