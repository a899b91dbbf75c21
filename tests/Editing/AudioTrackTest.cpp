// The work buffers of a buffer user and the insertion point of a track.

#include <gtest/gtest.h>

#include "CAudioTrack.h"
#include "StatusCodes.h"

namespace {

// Reports three items without adding real ones, which is all the insertion point's limits need.
class ThreeItemTrack : public CAudioTrack {
public:
    std::uint32_t GetTracksCount() const override { return 3; }
};

TEST(AudioBufferUser, BuffersAreMadeClearedAndFreed)
{
    ThreeItemTrack track;
    // A zero in the last argument is refused with 2395 and leaves no buffers, so even index 0 is
    // out of range afterwards.
    EXPECT_EQ(track.AllocateAudioBuffers(2, 64, 0), 2395);
    EXPECT_EQ(track.GetNumOfAudioBuffers(), 0u);
    EXPECT_EQ(track.GetAudioBuffer(0), nullptr);
    EXPECT_EQ(track.ClearAudioBuffer(0), kStatusBadArgument);

    ASSERT_EQ(track.AllocateAudioBuffers(2, 64, 2), 0);
    // Buffer indexes start at 0, so 1 is the last of two. Element [1][63] is the last one of its
    // buffer, where a clear that stopped early would show.
    float** buffer = track.GetAudioBuffer(1);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[1][63], 0.0f);
    buffer[1][63] = 1.0f;
    EXPECT_EQ(track.ClearAudioBuffer(1), 0);
    EXPECT_EQ(buffer[1][63], 0.0f);
    EXPECT_EQ(track.ClearAudioBuffer(2), kStatusBadArgument);
    track.DeallocateAudioBuffers();
    // A second call must do no harm.
    track.DeallocateAudioBuffers();
    EXPECT_EQ(track.GetNumOfAudioBuffers(), 0u);
    ASSERT_EQ(track.AllocateAudioBuffers(1, 16, 1), 0); // freed by the destructor
}

TEST(AudioTrack, InsertionPointStaysWithinTheItems)
{
    ThreeItemTrack track;
    // With three items the point runs from 0 to 4.
    std::int32_t id = 3;
    track.DoCommand(kTrackCmdSetInsertionID, &id);
    track.DoCommand(kTrackCmdInsertionIDUp, nullptr);
    EXPECT_EQ(track.GetInsertionID(), 4);
    track.DoCommand(kTrackCmdInsertionIDUp, nullptr);
    EXPECT_EQ(track.GetInsertionID(), 4);
    // Six steps are two more than the way from 4 to 0.
    for (int i = 0; i < 6; ++i)
        track.DoCommand(kTrackCmdInsertionIDDown, nullptr);
    EXPECT_EQ(track.GetInsertionID(), 0);
}

} // namespace
