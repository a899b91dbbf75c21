// The PlayList's render path never allocates, locks or touches a file on the
// audio thread, at the file's rate and through the rate conversion, and a
// lock taken while another thread renders waits for the block in flight.

#include <atomic>
#include <thread>

#include "PlayListTestSupport.h"
#include "RealTimeCounters.h"
#include "StatusCodes.h"

namespace {

using namespace pltest;

// Puts the render call FillAudioBuffers under two kinds of load. One test reads the counters just
// before and just after each block on its own thread, so that only the render's allocations, locks
// and file calls are added up. The other keeps a second thread rendering while the main thread
// moves and trims regions, and sorts each answer into rendered, skipped or other. Both start
// playback first, because a stopped PlayList also answers 0 and would pass without rendering.
class PlayListRealTimeTest : public PlayListTest {};

TEST_F(PlayListRealTimeTest, TheRenderNeitherAllocatesNorLocks)
{
    const std::string a = Path("a.aif"), b = Path("b.aif"), c = Path("c.aif");
    edtest::WriteFile(a, edtest::Noise(2 * 200000, 1), 2);
    edtest::WriteFile(b, edtest::Noise(2 * 200000, 2), 2);
    edtest::WriteFile(c, edtest::Noise(200000, 3), 1);
    const std::int32_t idA = Add(a);
    const std::int32_t idB = Add(b);
    Add(c);
    CPlayList::TrackValueParams move{idB, -20000.0, 0.0};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdMoveRegionBy, &move), 0);
    ASSERT_EQ(mPlayList->GetRegionFadeLength(1, idA), 20000u);
    mPlayList->DoCommand(kTransportCmdPlay, nullptr);
    std::vector<float> left(512), right(512);
    float* out[2] = {left.data(), right.data()};
    RealTimeCounters::Counts used;
    for (float rate : {44100.0f, 48000.0f}) {
        // Region b was pulled 20000 frames over the end of a, so the cross-fade covers frames
        // 180000 to 200000. From 170000, 200 blocks of 512 frames reach 272400 at 44.1 kHz, past
        // the whole cross-fade.
        std::uint32_t position = 170000;
        mPlayList->DoCommand(kTransportCmdGoTo, &position);
        for (int block = 0; block < 200; ++block) {
            WaitForReads();
            RealTimeCounters::CountOnThisThread(true);
            const RealTimeCounters::Counts before = RealTimeCounters::Get();
            std::uint32_t produced = 0;
            const OSStatus status = mPlayList->FillAudioBuffers(out, 2, 512, &produced, 0, rate, 1);
            const RealTimeCounters::Counts after = RealTimeCounters::Get() - before;
            // Counting ends before the assertion, so nothing the test framework allocates is
            // charged to the render.
            RealTimeCounters::CountOnThisThread(false);
            ASSERT_EQ(status, 0);
            used.allocations += after.allocations;
            used.locks += after.locks;
            used.fileCalls += after.fileCalls;
        }
    }
    EXPECT_EQ(used.allocations, 0);
    EXPECT_EQ(used.locks, 0);
    EXPECT_EQ(used.fileCalls, 0);
}

// Edits on the main thread while another thread renders: every block either
// renders or answers 3290, and no edit runs while a block is inside.
TEST_F(PlayListRealTimeTest, EditsWaitForTheBlockInFlight)
{
    const std::string a = Path("a.aif");
    edtest::WriteFile(a, edtest::Noise(100000, 4), 1);
    const std::int32_t idA = Add(a);
    Add(a);
    // With the cycle on, playback wraps at the end of the range instead of stopping, so the edits
    // keep meeting blocks that really render.
    mPlayList->DoSetCycleON();
    mPlayList->DoCommand(kTransportCmdPlay, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<int> rendered{0}, skipped{0}, other{0};
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        float* out[2] = {left.data(), right.data()};
        while (!stop.load()) {
            std::uint32_t produced = 0;
            const OSStatus status = mPlayList->FillAudioBuffers(out, 2, 256, &produced, 0, 44100.0f, 0);
            (status == 0 ? rendered : status == kStatusLocked ? skipped : other)++;
        }
    });
    while (rendered.load() == 0)
        std::this_thread::yield();
    for (int i = 0; i < 300; ++i) {
        CPlayList::TrackValueParams move{mPlayList->PlayOrderToRegionID(2), i % 2 == 0 ? -500.0 : 500.0, 1.0};
        mPlayList->DoCommand(kPLCmdMoveRegionBy, &move);
        CPlayList::TrackValueParams trim{idA, i % 2 == 0 ? -10.0 : 10.0, 0.0};
        mPlayList->DoCommand(kPLCmdTrimRegionEnd, &trim);
    }
    // One more block must render after the last edit; a lock left held would keep this loop
    // waiting.
    const int before = rendered.load();
    while (rendered.load() == before)
        std::this_thread::yield();
    stop.store(true);
    // The thread uses these locals by reference, so it has to end before the last counts are read
    // and the locals go.
    audio.join();
    EXPECT_EQ(other.load(), 0);
    ExpectRules();
}

} // namespace
