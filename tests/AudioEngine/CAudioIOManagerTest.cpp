/*
 * Runs the input and output managers by hand, with planar float buffers in place of a device, and
 * checks status codes, frame counts and samples. On the input side a cycle is FillInAudioBuffers
 * followed by FillOutAudioBuffers. On the output side a generator feeds a mix, and the manager
 * adds that mix into the device channels its routing names. The last group writes routing records
 * to a memory stream and reads them into a second manager, counting the alerts raised on the way.
 */
#include <gtest/gtest.h>

#include <vector>

#include "AlertPresenter.h"
#include "AudioEngineStatus.h"
#include "CAudioInputManager.h"
#include "CAudioOutputManager.h"
#include "EngineTestDoubles.h"
#include "ScriptedAlertPresenter.h"

namespace {

// Planar device buffers of a channel count and length.
struct DeviceBuffers {
    // Each channel holds inFirstValue plus its own index, so a sample tells which channel it came
    // from: a first value of 20 puts 23 on channel 3. With the default of 0, channel 1 already
    // holds 1.0, which matters to tests that add into it. The table points into the inner vectors,
    // so these must keep their size.
    DeviceBuffers(std::uint32_t inChannels, std::uint32_t inFrames, float inFirstValue = 0.0f)
        : data(inChannels, std::vector<float>(inFrames))
    {
        for (std::uint32_t c = 0; c < inChannels; ++c) {
            std::fill(data[c].begin(), data[c].end(), inFirstValue + static_cast<float>(c));
            table.push_back(data[c].data());
        }
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> table;
};

TEST(InputManager, DeliversTheLastCompleteInputThroughItsRouting)
{
    CAudioInputManager input;
    ASSERT_EQ(input.Initialize(4, 512), 0);
    DeviceBuffers out(2, 512, -9.0f);
    std::uint32_t produced = 99;
    ASSERT_EQ(input.FillOutAudioBuffers(out.table.data(), 2, 512, &produced), 0);
    EXPECT_EQ(produced, 0u); // no input yet

    DeviceBuffers first(4, 512, 10.0f);
    EXPECT_EQ(input.FillInAudioBuffers(first.table.data(), 4, 512), 0);
    // The ID reads 2 after the first fill and 1 after the second, so each completed input switches
    // buffers.
    EXPECT_EQ(input.GetCurrInputBufferID(), 2u);
    DeviceBuffers second(4, 512, 20.0f);
    EXPECT_EQ(input.FillInAudioBuffers(second.table.data(), 4, 512), 0);
    EXPECT_EQ(input.GetCurrInputBufferID(), 1u);

    // Output channel 0 now takes input channel 3. The newer input holds 20 + 3 = 23 there and the
    // older one 13, so the expected 23 proves both the routing and the choice of buffer.
    ASSERT_EQ(input.DoRedirectInputTo(0, 3), 0);
    // A source of -1 means no input. This output channel started at -9 + 1 = -8, so the zero
    // expected below shows that it is silenced rather than left as it was.
    ASSERT_EQ(input.DoRedirectInputTo(1, -1), 0);
    ASSERT_EQ(input.FillOutAudioBuffers(out.table.data(), 2, 512, &produced), 0);
    EXPECT_EQ(produced, 512u);
    EXPECT_EQ(out.data[0][100], 23.0f);
    EXPECT_EQ(out.data[1][100], 0.0f);
}

TEST(InputManager, OffersBeyondItsSizeAreCutAndReported)
{
    struct Case {
        std::uint32_t channels;
        std::uint32_t frames;
        OSStatus expected;
    };
    // The manager has 2 channels of 512 frames. When both limits are exceeded, as in 4x1024, the
    // frame status is the one reported, and an exact fit of 2x512 gives 0.
    for (const Case c : {Case{4, 512, kStatusFewerChannelsCopied}, Case{2, 1024, kStatusFewerFramesCopied},
                         Case{4, 1024, kStatusFewerFramesCopied}, Case{2, 512, 0}}) {
        CAudioInputManager input;
        ASSERT_EQ(input.Initialize(2, 512), 0);
        DeviceBuffers device(c.channels, c.frames, 1.0f);
        EXPECT_EQ(input.FillInAudioBuffers(device.table.data(), c.channels, c.frames), c.expected)
            << c.channels << "x" << c.frames;
    }
}

TEST(InputManager, LockedOrUnallocatedManagersRefuseTheCycle)
{
    CAudioInputManager input;
    DeviceBuffers device(2, 64);
    // Filling before Initialize counts as success, not as an error.
    EXPECT_EQ(input.FillInAudioBuffers(device.table.data(), 2, 64), 0); // no channels
    ASSERT_EQ(input.Initialize(2, 64), 0);
    input.Lock();
    EXPECT_EQ(input.FillInAudioBuffers(device.table.data(), 2, 64), kStatusLocked);
    std::uint32_t produced = 0;
    EXPECT_EQ(input.FillOutAudioBuffers(device.table.data(), 2, 64, &produced), kStatusLocked);
    // Unlocked again, so that the status of the next call comes from the null table and not from
    // the lock.
    input.Unlock();
    EXPECT_EQ(input.FillOutAudioBuffers(nullptr, 2, 64, &produced), ToShortStatus(kErrNilPointer));
}

// With two channels the valid indices are 0 and 1, so an index of 2 is refused on either side of a
// route.
TEST(IOManagers, RoutingOutsideTheChannelsIsRefused)
{
    CAudioInputManager input;
    CAudioOutputManager output;
    ASSERT_EQ(input.Initialize(2, 64), 0);
    ASSERT_EQ(output.Initialize(2, 64), 0);
    EXPECT_EQ(input.DoRedirectInputTo(2, 0), kStatusBadInputRouting);
    EXPECT_EQ(input.DoRedirectInputTo(0, 2), kStatusBadInputRouting);
    EXPECT_EQ(output.DoRedirectOutputTo(0, 2), kStatusBadOutputRouting);
    // As a destination -1 is legal and means none, but here it stands in the place of the channel,
    // where it is refused.
    std::int32_t command[2] = {-1, 0};
    EXPECT_EQ(output.DoCommand(kIOMgrCmdRedirect, command), kStatusBadOutputRouting);
    // Starts at 0 so that the -1 expected below proves the getter writes its result even when it
    // fails.
    std::int32_t destination = 0;
    EXPECT_EQ(output.GetOutputRedirection(5, &destination), kStatusBadOutputRouting);
    EXPECT_EQ(destination, -1);
    EXPECT_EQ(output.GetOutputRedirection(0, nullptr), kStatusBadArgument);
}

// Binds the output manager to a mix for each test and unbinds it in the destructor body, which
// runs while all members still exist. Tests call Initialize themselves, since the channel count
// differs and one of them needs a manager without buffers.
class OutputManagerTest : public ::testing::Test {
protected:
    OutputManagerTest() { output.SetAudioManager(mix.mix); }
    ~OutputManagerTest() override { output.SetAudioManager(nullptr); }

    // Declared first and so destroyed last, after the generator and the manager that use it.
    MixHolder mix{1024};
    ConstantGenerator generator{0.5f};
    CAudioOutputManager output;
};

TEST_F(OutputManagerTest, DefaultRoutingOfAnEightChannelManager)
{
    // The defaults are static and thus shared by every output manager, so they are set before this
    // one is initialized.
    CAudioOutputManager::SetDefaultAssignedOutputL(6);
    CAudioOutputManager::SetDefaultAssignedOutputR(7);
    ASSERT_EQ(output.Initialize(8, 256), 0);
    // Only the first two channels take the defaults, 6 and 7. The others map to themselves, so
    // destinations 6 and 7 each appear twice.
    const std::int32_t expected[8] = {6, 7, 2, 3, 4, 5, 6, 7};
    for (std::uint32_t c = 0; c < 8; ++c) {
        // A value that is neither a channel nor -1, so a getter that wrote nothing would be
        // noticed.
        std::int32_t destination = -5;
        ASSERT_EQ(output.GetOutputRedirection(c, &destination), 0);
        EXPECT_EQ(destination, expected[c]) << c;
    }
    // Put back for the tests that follow: one of them expects mix channel 1 on device channel 1.
    CAudioOutputManager::SetDefaultAssignedOutputL(0);
    CAudioOutputManager::SetDefaultAssignedOutputR(1);
}

TEST_F(OutputManagerTest, MixAddsIntoTheRoutedDeviceChannels)
{
    ASSERT_EQ(output.Initialize(4, 256), 0);
    generator.SetAudioManager(mix.mix, 0);
    output.DoRedirectOutputTo(0, 3);
    output.DoRedirectOutputTo(1, -1); // to the scratch buffer
    DeviceBuffers device(4, 256, 0.0f);
    // Replaces the rising values of the constructor with one level. Channel 3 then ends at 0.25 +
    // 0.5 = 0.75, while the others must stay at 0.25, which also shows that the scratch buffer
    // does not leak into the device.
    for (auto& channel : device.data)
        std::fill(channel.begin(), channel.end(), 0.25f);
    std::uint32_t produced = 0;
    ASSERT_EQ(output.FillOutAudioBuffers(device.table.data(), 4, 256, &produced, 44100.0f), 0);
    EXPECT_EQ(produced, 256u);
    EXPECT_FLOAT_EQ(device.data[3][200], 0.75f);
    for (std::uint32_t c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(device.data[c][200], 0.25f) << c;
    generator.SetAudioManager(nullptr, 0);
}

TEST_F(OutputManagerTest, RoutingBeyondTheDeviceOfThisCycleGoesToScratch)
{
    ASSERT_EQ(output.Initialize(4, 256), 0);
    generator.SetAudioManager(mix.mix, 0);
    // Legal for a manager of four channels, although the device below offers only two in this
    // cycle. The route is accepted here and diverted only when the buffers are filled.
    output.DoRedirectOutputTo(0, 3);
    DeviceBuffers device(2, 256);
    std::uint32_t produced = 0;
    ASSERT_EQ(output.FillOutAudioBuffers(device.table.data(), 2, 256, &produced, 44100.0f), 0);
    EXPECT_EQ(device.data[0][0], 0.0f);        // mix channel 0 went to scratch
    EXPECT_FLOAT_EQ(device.data[1][0], 1.5f);  // 1.0 already there plus mix channel 1
    generator.SetAudioManager(nullptr, 0);
}

TEST_F(OutputManagerTest, RefusedCycles)
{
    DeviceBuffers device(2, 64);
    std::uint32_t produced = 0;
    EXPECT_EQ(output.FillOutAudioBuffers(device.table.data(), 2, 64, &produced, 44100.0f), kStatusBuffersNotReady);
    ASSERT_EQ(output.Initialize(2, 64), 0);
    generator.SetAudioManager(mix.mix, 0);
    output.Lock();
    // A locked output manager reports success and adds nothing, whereas a locked input manager
    // returns kStatusLocked. The generator is attached, so a mix that did run would leave 0.5 in
    // the buffer.
    EXPECT_EQ(output.FillOutAudioBuffers(device.table.data(), 2, 64, &produced, 44100.0f), 0);
    EXPECT_EQ(device.data[0][0], 0.0f);
    output.Unlock();
    // Has buffers but no mix, so this status differs from the one for missing buffers above.
    CAudioOutputManager withoutMix;
    withoutMix.Initialize(2, 64);
    EXPECT_EQ(withoutMix.FillOutAudioBuffers(device.table.data(), 2, 64, &produced, 44100.0f), kStatusMissingObject);
    generator.SetAudioManager(nullptr, 0);
}

TEST_F(OutputManagerTest, ManagerHoldsOneReferenceOnItsMix)
{
    // This count includes the reference taken by the fixture's constructor, so moving the manager
    // to another mix must lower it by one. The other mix then has two: its holder's and the
    // manager's.
    const std::int32_t before = mix->GetNumOfReferences();
    MixHolder other(64);
    output.SetAudioManager(other.mix);
    EXPECT_EQ(mix->GetNumOfReferences(), before - 1);
    EXPECT_EQ(other->GetNumOfReferences(), 2);
    // Returns to the fixture's mix while the other one still exists, so the manager lets go of it
    // before its holder is destroyed.
    output.SetAudioManager(mix.mix);
}

class RoutingDataTest : public ::testing::Test {
protected:
    ScriptedAlertPresenter alerts;
    // Declared after the presenter it refers to, so it is destroyed before it.
    AlertPresenter::Installer installer{alerts};
};

TEST_F(RoutingDataTest, RoundTripKeepsTheRouting)
{
    CAudioOutputManager source;
    source.Initialize(4, 64);
    source.DoRedirectOutputTo(2, 0);
    source.DoRedirectOutputTo(3, -1);
    MemoryStream stream;
    std::uint32_t written = 0;
    ASSERT_EQ(source.WriteProjectData(&stream, &written), 0);
    // The header takes 12 bytes, for the ID, the version and the channel count. Four channels then
    // follow with 4 bytes each.
    EXPECT_EQ(written, 12u + 16u);

    CAudioOutputManager target;
    target.Initialize(4, 64);
    // Attached before the read so that it can count the change notice, which must come exactly
    // once and not once per channel.
    RecordingView view;
    view.SetManager(&target);
    stream.Rewind();
    ASSERT_EQ(target.ReadProjectData(&stream, nullptr), 0);
    std::int32_t destination = 0;
    target.GetOutputRedirection(2, &destination);
    EXPECT_EQ(destination, 0);
    target.GetOutputRedirection(3, &destination);
    EXPECT_EQ(destination, -1);
    EXPECT_EQ(view.Count(kIOMgrCmdDeviceChanged), 1);
    EXPECT_EQ(alerts.GetCount(), 0u);
    view.SetManager(nullptr);
}

TEST_F(RoutingDataTest, ARecordOfAnotherChannelCountAlertsAndResetsTheRouting)
{
    CAudioInputManager source;
    source.Initialize(2, 64);
    source.DoRedirectInputTo(0, 1);
    MemoryStream stream;
    ASSERT_EQ(source.WriteProjectData(&stream, nullptr), 0);
    stream << 123; // what follows the record stays in place

    CAudioInputManager target;
    target.Initialize(8, 64);
    // The stored route is 1, the present one 5 and the identity 0, so the 0 expected below can
    // only come from a reset.
    target.DoRedirectInputTo(0, 5);
    stream.Rewind();
    // A differing channel count is not a failure: the read returns 0 and raises one alert. It must
    // still consume both stored entries, or the number after the record would be misread.
    ASSERT_EQ(target.ReadProjectData(&stream, nullptr), 0);
    EXPECT_EQ(alerts.GetCount(), 1u);
    std::int32_t source0 = -1;
    target.GetInputRedirection(0, &source0);
    EXPECT_EQ(source0, 0);
    int next = 0;
    stream >> next;
    EXPECT_EQ(next, 123);
}

TEST_F(RoutingDataTest, StoredEntriesOutsideTheChannelsKeepTheIdentity)
{
    MemoryStream stream;
    // The fields are ID, version, channel count and one destination per channel. The 7 is outside
    // 0 to 1, so channel 0 keeps its identity route, while -1 is a valid destination and is taken
    // over.
    stream << static_cast<int>(CProjectClient::kUnknownIDCode) << 1.1f << 2u << 7 << -1;
    stream.Rewind();
    CAudioOutputManager target;
    target.Initialize(2, 64);
    ASSERT_EQ(target.ReadProjectData(&stream, nullptr), 0);
    std::int32_t destination = 0;
    target.GetOutputRedirection(0, &destination);
    EXPECT_EQ(destination, 0);
    target.GetOutputRedirection(1, &destination);
    EXPECT_EQ(destination, -1);
}

TEST_F(RoutingDataTest, ForeignOtherVersionAndTruncatedRecordsFail)
{
    CAudioOutputManager target;
    target.Initialize(2, 64);
    MemoryStream foreign;
    foreign << static_cast<int>(TypeCode("aMgr")) << 1.1f;
    foreign.Rewind();
    EXPECT_EQ(target.ReadProjectData(&foreign, nullptr), kStatusProjectDataForeign);
    MemoryStream version;
    version << static_cast<int>(CProjectClient::kUnknownIDCode) << 1.2f << 2u;
    version.Rewind();
    EXPECT_EQ(target.ReadProjectData(&version, nullptr), kStatusProjectVersionUnreadable);
    MemoryStream truncated;
    // Announces two channels but holds one entry. ID and version pass, so the failure comes from
    // running out of data.
    truncated << static_cast<int>(CProjectClient::kUnknownIDCode) << 1.1f << 2u << 1;
    truncated.Rewind();
    EXPECT_EQ(target.ReadProjectData(&truncated, nullptr), kStatusEndOfFile);
}

} // namespace
