// A region's own effect chain: it processes what the region reads, and a
// chain that delays its input is fed that far ahead (primed before the run),
// so that the region sounds in its place.

#include <array>

#include "CAudioIOProcessor.h"
#include "CAudioInsertChain.h"
#include "PlayListTestSupport.h"

namespace {

using namespace pltest;

// A chain that doubles its input and delays it by kLatency frames.
class DelayingChain : public CAudioInsertChain {
public:
    static constexpr std::uint32_t kLatency = 100;

    static CAudioInsertChain* Make(std::uint32_t, std::uint32_t) { return new DelayingChain(); }

    std::uint32_t GetNumOfEffectSlots() const override { return 1; }
    OSStatus DoCommand(std::int32_t inCommand, void*) override
    {
        // Empties both delay lines and rewinds the index, so that a new run does not begin with up
        // to 100 frames left over from the last one.
        if (inCommand == kAIOPCmdResetBeforeOffLine) {
            for (auto& channel : mLine)
                channel.fill(0.0f);
            mAt = 0;
        }
        return 0;
    }
    OSStatus ReadProjectData(CXStream*, std::uint32_t*) override { return 0; }
    OSStatus WriteProjectData(CXStream*, std::uint32_t*) override { return 0; }
    bool WillProcessAudioBuffers() override { return true; }
    std::uint32_t GetChainLatency() const override { return kLatency; }
    OSStatus ProcessAudioBuffersASync(std::uint32_t, float** inInput, float** outOutput, std::uint16_t inChannels,
                                      std::uint32_t inFrames, std::uint32_t, std::uint32_t* ioProduced, std::uint8_t,
                                      float) override
    {
        // Each slot is read before it is overwritten, which makes the delay exactly kLatency
        // frames: input frame 0 goes into slot 0 and comes out, doubled, at frame 100, when mAt
        // has wrapped back to 0. The index and the lines outlive the call, so the delay carries
        // across blocks of whatever size.
        for (std::uint32_t f = 0; f < inFrames; ++f) {
            for (std::uint16_t c = 0; c < inChannels && c < 2; ++c) {
                outOutput[c][f] = 2.0f * mLine[c][mAt];
                mLine[c][mAt] = inInput[c][f];
            }
            // Moves on only after both channels are done, since they share one index.
            mAt = (mAt + 1) % kLatency;
        }
        *ioProduced = inFrames;
        return 0;
    }

private:
    std::array<std::array<float, kLatency>, 2> mLine{};
    std::uint32_t mAt = 0;
};

class PlayListRegionChainTest : public PlayListTest {
protected:
    // SetFactory hands back the factory it replaces; the destructor reinstalls that one, so later
    // tests do not get delaying chains.
    PlayListRegionChainTest() : mPrevious(CAudioInsertChain::SetFactory(&DelayingChain::Make)) {}
    ~PlayListRegionChainTest() override { CAudioInsertChain::SetFactory(mPrevious); }

    CAudioInsertChain::Factory mPrevious;
};

TEST_F(PlayListRegionChainTest, ADelayingChainIsFedAheadSoTheRegionStaysInPlace)
{
    // Exact 16-bit values, different at every frame of a block.
    std::vector<float> source(5000);
    // Whole steps of 1/32768 from -500 to 499 survive the 16-bit file and the doubling without
    // rounding, so the comparison below can be exact. The pattern repeats only after 1000 frames,
    // so a shift of 100 cannot go unnoticed.
    for (std::size_t n = 0; n < source.size(); ++n)
        source[n] = static_cast<float>(static_cast<int>(n % 1000) - 500) / 32768.0f;
    const std::string path = Path("ramp.aif");
    edtest::WriteFile(path, source, 1);
    ASSERT_GT(Add(path), 0);
    ASSERT_NE(mPlayList->GetRegionPrmsByPlayOrder(1)->GetPlayListRegionRef()->GetAudioSendsManager(), nullptr);
    // Has to come before play: this feeds the chain ahead, so its first 100 frames of delay are
    // over when the run starts.
    ASSERT_EQ(mPlayList->DoPrepareIOLatencyBuffers(), 0);
    ASSERT_EQ(mPlayList->DoCommand(kTransportCmdPlay, nullptr), 0);
    std::vector<float> rendered;
    // Ten blocks of 512 give 5120 frames, enough to cover the 5000 of the source.
    for (int block = 0; block < 10; ++block) {
        const std::vector<float> frames = Block(512, 44100.0f, 0);
        // The block is interleaved stereo; every second sample is the left channel.
        for (std::size_t f = 0; f < frames.size(); f += 2)
            rendered.push_back(frames[f]);
    }
    // No offset between the two indices: without the feeding ahead, the first 100 frames would be
    // silent and frame n would hold 2 * source[n - 100].
    for (std::size_t n = 0; n < source.size(); ++n)
        ASSERT_EQ(rendered[n], 2.0f * source[n]) << n;
}

TEST_F(PlayListRegionChainTest, ThePlayListsOwnChainRunsOverTheSumOfItsRegions)
{
    // A PlayList made while chains can be made has one of its own.
    CPlayList* playList = new CPlayList();
    ASSERT_EQ(playList->Initialize(nullptr, 0, CPlayList::kDefaultBufferFrames, 0), 0);
    ASSERT_NE(playList->GetAudioSendsManager(), nullptr);
    std::vector<float> source(3000);
    for (std::size_t n = 0; n < source.size(); ++n)
        source[n] = static_cast<float>(static_cast<int>(n % 700) - 350) / 32768.0f;
    const std::string path = Path("tone.aif");
    edtest::WriteFile(path, source, 1);
    CAudioSample* sample = Open(path);
    ASSERT_NE(sample, nullptr);
    CPLNewTrackPrms request(sample, -1, 1, 0, 0, 0, 1, 0);
    // The test gives up its own reference here, although the request is used afterwards; the
    // sample must live on through the request.
    sample->Release(nullptr);
    ASSERT_EQ(playList->DoCommand(kPLCmdAddRegion, &request), 0);
    ASSERT_EQ(playList->DoPrepareIOLatencyBuffers(), 0);
    ASSERT_EQ(playList->DoCommand(kTransportCmdPlay, nullptr), 0);
    std::vector<float> left(512), right(512), rendered;
    for (int block = 0; block < 6; ++block) {
        float* out[2] = {left.data(), right.data()};
        std::uint32_t produced = 0;
        ASSERT_EQ(playList->FillAudioBuffers(out, 2, 512, &produced, 0, 44100.0f, 0), 0);
        // Takes only the frames reported as produced, since a block that reaches the end can be
        // shorter than 512.
        rendered.insert(rendered.end(), left.begin(), left.begin() + produced);
    }
    // The region's chain is compensated; the PlayList's doubles and delays the sum.
    for (std::uint32_t n = 0; n < DelayingChain::kLatency; ++n)
        ASSERT_EQ(rendered[n], 0.0f) << n;
    // Two chains double the signal, hence 4, but only one delay remains: frame 100 holds 4 *
    // source[0]. An uncompensated region chain would push that to frame 200. The last 100 source
    // frames are not compared, as they would sound after the range checked.
    for (std::size_t n = DelayingChain::kLatency; n < source.size(); ++n)
        ASSERT_EQ(rendered[n], 4.0f * source[n - DelayingChain::kLatency]) << n;
    // This PlayList was made by the test itself, not by the fixture, so the test releases it.
    playList->Release(nullptr);
}

} // namespace
