// The recorder display, the record transport and the on/off view over the
// recorder windows' interface files, bound to a recorder whose file facts
// the test sets: the format line, the times and their edge cases, the
// free-space throttle, the commands the controls send.
#include <gtest/gtest.h>

#include <vector>

#include "CAudioMarker.h"
#include "CAudioRecorder.h"
#include "CTransportUser.h"
#include "CXAudioGeneratorRecCtrlGUI.h"
#include "CXAudioInputGUI.h"
#include "CXAudioRecorderGUI.h"
#include "CXButton.h"
#include "CXMultiEditNumCntrl.h"
#include "CXTextControl.h"
#include "CXToggleButton.h"
#include "CXWindow.h"
#include "StatusCodes.h"
#include "Ticks.h"

namespace {

// Time moves when a test adds to this counter, so the throttle can be checked to the tick without
// waiting.
std::uint32_t gTicks = 1000;
std::uint32_t Ticks()
{
    return gTicks;
}

// A recorder without a file whose answers the test sets; it records the
// commands it is given.
class FakeRecorder : public CAudioRecorder {
public:
    // The defaults describe a stereo 16-bit file at 44100 Hz, which takes 4 bytes a frame or
    // 176400 bytes a second. The expected disk times below are worked out from that figure.
    float rate = 44100.0f;
    std::uint16_t channels = 2;
    std::uint16_t bits = 16;
    std::uint8_t floats = 0;
    std::int16_t format = 1;
    std::uint32_t frames = 0;
    std::uint32_t writing = 0;
    std::uint64_t freeBytes = 0;
    OSStatus freeStatus = 0;
    int freeQueries = 0;
    std::vector<std::int32_t> commands;

    float GetSamplingFreq() override { return rate; }
    std::uint16_t GetNumOfChannels() override { return channels; }
    std::uint16_t GetNumOfBitsPerSample() override { return bits; }
    std::uint16_t GetNumOfBytesPerSample() override { return static_cast<std::uint16_t>(bits / 8); }
    std::uint8_t GetAre32BitsFloats() override { return floats; }
    std::int16_t GetAudioFormatID() override { return format; }
    std::uint32_t GetNumOfFrames() override { return frames; }
    std::uint32_t GetCurrentWritingPosition() override { return writing; }
    CXString GetFullPathName() override { return CXString("/music/Velmora/New Recording.aif"); }
    // The amounts are filled in even when the status reports an error, so a display that ignored
    // the status would show a wrong time and be caught.
    OSStatus GetCurrentHDFreeSpace(std::uint64_t* outFree, std::uint64_t* outTotal) override
    {
        ++freeQueries;
        *outFree = freeBytes;
        *outTotal = freeBytes;
        return freeStatus;
    }
    OSStatus DoCommandSelf(std::int32_t inCommand, void* inParam) override
    {
        // The command is recorded before it is handled, so commands passed on to the base class
        // are listed as well.
        commands.push_back(inCommand);
        if (inCommand == kCmdAddPositionMarker && inParam != nullptr) {
            // The recorder answers a marker request through its parameter: the caller passes the
            // structure and reads the writing position back from it.
            static_cast<MarkerPositionParams*>(inParam)->position = writing;
            return kStatusNoErr;
        }
        // These commands are answered here without touching a file or the audio. Others go to the
        // real base class, which keeps its own state, such as the monitor and generator switches
        // that the tests read back.
        if (inCommand == kTransportCmdRecord || inCommand == kTransportCmdStop || inCommand == kTransportCmdPause ||
            inCommand == CXAudioRecorderGUI::kCmdNextFile)
            return kStatusNoErr;
        return CAudioRecorder::DoCommandSelf(inCommand, inParam);
    }
};

class RecorderViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is replaced before the views are set up, so they never compare a real tick
        // count with the test's.
        TickClock::SetSource(&Ticks);
        gTicks = 1000;
        ASSERT_NE(mWindow.GetRootControl(), nullptr);
        ASSERT_EQ(mDisplay.FinishCreate(mWindow.GetRootControl()), 0);
        ASSERT_EQ(mTransport.FinishCreate(mWindow.GetRootControl()), 0);
        ASSERT_EQ(mOnOff.FinishCreate(mWindow.GetRootControl()), 0);
        // 44100 frames of 4 bytes for 60 seconds are 10584000 bytes, which the display shows as
        // 60000 ms.
        mRecorder->freeBytes = 44100ull * 4 * 60; // one minute
    }
    void TearDown() override
    {
        // The views let go of the recorder before it is released, so that none of them is left
        // with a pointer to a recorder that no longer exists.
        mDisplay.SetManager(nullptr);
        mTransport.SetManager(nullptr);
        mOnOff.SetManager(nullptr);
        mRecorder->Release(nullptr);
        TickClock::SetSource(nullptr);
    }

    // The three helpers read the time fields in milliseconds.
    std::int32_t Total() const { return mDisplay.GetTotalTimeField()->GetValue(); }
    std::int32_t SinceMarker() const { return mDisplay.GetPartialTimeField()->GetValue(); }
    std::int32_t Disk() const { return mDisplay.GetDiskTimeField()->GetValue(); }

    // The window is declared before the views, so it is destroyed after them and the controls they
    // refer to last long enough.
    CXWindow mWindow{"CAudioMasterOutRecDoc", "AudioInputOutput"};
    // The recorder is created on the heap and given up through Release in TearDown instead of
    // being destroyed as a member.
    FakeRecorder* mRecorder = new FakeRecorder();
    CXAudioRecorderGUI mDisplay;
    CXAudioGeneratorRecCtrlGUI mTransport;
    CXAudioInputGUI mOnOff;
};

TEST(RecorderDisplayFormat, TheFormatLineNamesFormatChannelsBitsAndRate)
{
    struct Case {
        std::int16_t format;
        std::uint16_t channels;
        std::int16_t mono;
        std::uint16_t bits;
        bool floats;
        double rate;
        const char* text;
    };
    // The mono value matters just for a single channel, where 2, 3 and 4 give "Mono", "Mono L" and
    // "Mono R". Two channels read "Stereo" and four give the bare count. The rate is cut and not
    // rounded, so 44100.9 reads 44100. "(float)" separates the two kinds of 32 bits, and an
    // unknown format has its own prefix without a space after the dash.
    const Case cases[] = {
        {1, 2, 1, 16, false, 44100.0, "AIFF - Stereo - 16 Bits - 44100 Hz"},
        {2, 1, 3, 24, false, 48000.0, "WAVE - Mono L - 24 Bits - 48000 Hz"},
        {3, 1, 4, 16, false, 22050.0, "SDII - Mono R - 16 Bits - 22050 Hz"},
        {1, 1, 2, 8, false, 8000.0, "AIFF - Mono - 8 Bits - 8000 Hz"},
        {2, 4, 1, 32, true, 96000.0, "WAVE - 4channels - 32 Bits (float) - 96000 Hz"},
        {2, 2, 1, 32, false, 44100.9, "WAVE - Stereo - 32 Bits - 44100 Hz"},
        {0, 2, 1, 16, false, 44100.0, "Unknown Format -Stereo - 16 Bits - 44100 Hz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CXAudioRecorderGUI::FormatDescription(c.format, c.channels, c.mono, c.bits, c.floats, c.rate),
                  c.text);
}

TEST_F(RecorderViewsTest, BindingShowsTheFileAndItsTimes)
{
    // 88200 frames at 44100 Hz are two seconds, shown as 2000.
    mRecorder->frames = 88200;
    ASSERT_EQ(mDisplay.SetManager(mRecorder), 0);
    EXPECT_EQ(mDisplay.GetPathText()->GetDescriptor(), "/music/Velmora/New Recording.aif");
    EXPECT_EQ(mDisplay.GetFormatText()->GetDescriptor(), "AIFF - Stereo - 16 Bits - 44100 Hz");
    EXPECT_EQ(Total(), 2000);
    EXPECT_EQ(Disk(), 60000);
    // Recording reports: the frames written so far, and the time since the
    // last marker from the writing position.
    std::uint32_t written = 44100 * 3 + 441;
    // The message carries the frame count itself: 132741 frames are 3.01 seconds, shown as 3010.
    // The recorder's own count still stands at 88200, so the field must have used the number in
    // the message.
    mDisplay.ListenFromManager(CXAudioRecorderGUI::kMsgTotalTime, &written);
    EXPECT_EQ(Total(), 3010);
    // No marker has been set, so the time counts from frame 0 and 44100 frames give 1000 ms.
    mRecorder->writing = 44100;
    mDisplay.ListenFromManager(CXAudioRecorderGUI::kMsgPartialTime, nullptr);
    EXPECT_EQ(SinceMarker(), 1000);
}

TEST_F(RecorderViewsTest, TheTimeSinceTheMarkerCountsFromTheLastMarkerUntilAStop)
{
    ASSERT_EQ(mDisplay.SetManager(mRecorder), 0);
    // The transport and the display share one recorder. The marker goes in through the transport,
    // and the display learns its origin from the recorder, without a direct link between the
    // views.
    ASSERT_EQ(mTransport.SetManager(mRecorder), 0);
    mRecorder->writing = 44100;
    // The marker button's message: the recorder fills in the position.
    mTransport.ListenToMessageFromController(kMsgRecordMarker, nullptr);
    EXPECT_EQ(mDisplay.GetMarkerOrigin(), 44100u);
    // Measured from the marker at 44100, position 66150 is 22050 frames on, or 500 ms. A position
    // at the marker gives 0, and so does one before it: the positions are unsigned, so a plain
    // subtraction would wrap to a huge time.
    for (const auto& [writing, shown] : std::vector<std::pair<std::uint32_t, std::int32_t>>{
             {44100 + 22050, 500}, {44100, 0}, {22050, 0}}) {
        mRecorder->writing = writing;
        mDisplay.ListenFromManager(CXAudioRecorderGUI::kMsgPartialTime, nullptr);
        EXPECT_EQ(SinceMarker(), shown) << writing;
    }
    // A stop puts the origin back to 0, so the next recording counts from its start.
    mDisplay.ListenFromManager(kTransportCmdStop, nullptr);
    EXPECT_EQ(mDisplay.GetMarkerOrigin(), 0u);
}

TEST_F(RecorderViewsTest, ARateOfZeroLeavesTheTimesAndShowsNoDiskTime)
{
    ASSERT_EQ(mDisplay.SetManager(mRecorder), 0);
    const std::int32_t total = Total();
    // The rate drops to 0 after binding, when the fields already hold values. Frames cannot be
    // turned into time without a rate, so the total must stay as it was although 5000 frames are
    // reported.
    mRecorder->rate = 0.0f;
    mRecorder->writing = 1000;
    std::uint32_t written = 5000;
    mDisplay.ListenFromManager(CXAudioRecorderGUI::kMsgTotalTime, &written);
    mDisplay.ListenFromManager(CXAudioRecorderGUI::kMsgPartialTime, nullptr);
    EXPECT_EQ(Total(), total);
    // The query itself succeeds and returns 0, but the disk time becomes 0 instead of keeping the
    // earlier minute.
    EXPECT_EQ(mDisplay.DoUpdateFreeHDSpace(true), 0);
    EXPECT_EQ(Disk(), 0);
}

TEST_F(RecorderViewsTest, TheFreeSpaceIsAskedAtMostEveryTwoSecondsUnlessForced)
{
    ASSERT_EQ(mDisplay.SetManager(mRecorder), 0);
    // Binding asks for the free space too, so the later counts are taken relative to this one.
    const int afterBinding = mRecorder->freeQueries;
    // The amount is halved before any time passes, so a query made too early would show up as
    // 30000 in the field as well as in the count.
    mRecorder->freeBytes = 44100ull * 4 * 30;
    // A tick is a sixtieth of a second, so 119 ticks fall just short of two seconds and the one
    // added below reaches the limit of 120.
    gTicks += 119;
    mDisplay.ListenFromManager(CXAudioRecorderGUI::kMsgFreeSpace, nullptr);
    EXPECT_EQ(mRecorder->freeQueries, afterBinding);
    EXPECT_EQ(Disk(), 60000);
    gTicks += 1;
    mDisplay.ListenFromManager(CXAudioRecorderGUI::kMsgFreeSpace, nullptr);
    EXPECT_EQ(Disk(), 30000);
    // No tick has passed since the last query, so this message is ignored and the count stays one
    // above the baseline.
    mDisplay.ListenFromManager(CXAudioRecorderGUI::kMsgFreeSpace, nullptr);
    EXPECT_EQ(mRecorder->freeQueries, afterBinding + 1);
    // The file's details always ask again; a failed query leaves the field.
    mRecorder->freeBytes = 44100ull * 4 * 10;
    // The recorder now offers ten seconds together with an error. The query is counted, but the
    // field must keep 30000 and not show 10000.
    mRecorder->freeStatus = -43;
    mDisplay.ListenFromManager(CXAudioRecorderGUI::kMsgFileInfo, nullptr);
    EXPECT_EQ(mRecorder->freeQueries, afterBinding + 2);
    EXPECT_EQ(Disk(), 30000);
    // A disk larger than the field can count shows its largest value.
    mRecorder->freeStatus = 0;
    // 2 to the power of 50 bytes at 176400 bytes a second come to over 6 million million
    // milliseconds, far beyond a signed 32-bit field, so the value is held at 2147483647.
    mRecorder->freeBytes = 1ull << 50;
    EXPECT_EQ(mDisplay.DoUpdateFreeHDSpace(true), 0);
    EXPECT_EQ(Disk(), 2147483647);
}

TEST_F(RecorderViewsTest, TheDisplaysButtonsSendTheirCommands)
{
    ASSERT_EQ(mDisplay.SetManager(mRecorder), 0);
    std::int32_t on = 1;
    // The toggle's message carries its new value by pointer, and the test reads the effect from
    // the recorder's own state.
    mDisplay.ListenToMessageFromController(CXAudioRecorderGUI::kMonitorID, &on);
    EXPECT_TRUE(mRecorder->IsAudioMonitorOn());
    // The recorder's monitor state is shown on the toggle.
    std::int32_t off = 0;
    mDisplay.ListenFromManager(kRecorderCmdSetMonitor, &off);
    EXPECT_EQ(mDisplay.GetMonitorButton()->GetValue(), 0);
    mRecorder->commands.clear();
    mDisplay.ListenToMessageFromController(CXAudioRecorderGUI::kStopToNextFileID, nullptr);
    // The order matters: the running recording has to stop before the recorder moves on to the
    // next file.
    EXPECT_EQ(mRecorder->commands, (std::vector<std::int32_t>{kTransportCmdStop, CXAudioRecorderGUI::kCmdNextFile}));
    // Without a recorder nothing is sent.
    mDisplay.SetManager(nullptr);
    // A button pressed with no recorder bound is not an error and answers 0, while asking for the
    // file details without one is reported as a nil pointer.
    EXPECT_EQ(mDisplay.ListenToMessageFromController(CXAudioRecorderGUI::kStopToNextFileID, nullptr), 0);
    EXPECT_EQ(mDisplay.DoUpdateFileInfo(), kErrNilPointer);
}

// While pause is lit, the record button acts differently: switching it on sends nothing, and
// switching it off sends Record again instead of Stop. Without pause it sends Record and Stop as
// usual.
TEST_F(RecorderViewsTest, TheRecordButtonFollowsThePauseButton)
{
    ASSERT_EQ(mTransport.SetManager(mRecorder), 0);
    struct Case {
        bool paused;
        std::int32_t value;
        std::vector<std::int32_t> sent;
    };
    const Case cases[] = {
        {false, 1, {kTransportCmdRecord}},
        {false, 0, {kTransportCmdStop}},
        {true, 1, {}},
        {true, 0, {kTransportCmdRecord}},
    };
    for (const Case& c : cases) {
        mTransport.GetPauseButton()->SetValue(c.paused ? 1 : 0, false);
        // The list is cleared after the pause button is set, so that it holds just what the record
        // button's message causes.
        mRecorder->commands.clear();
        // The listener takes a pointer to a value it may change, so it is given a copy and not the
        // constant table entry.
        std::int32_t value = c.value;
        mTransport.ListenToMessageFromController(kTransportCmdRecord, &value);
        EXPECT_EQ(mRecorder->commands, c.sent) << c.paused << " " << c.value;
    }
    // A pause reported by the recorder lights pause and record, silently.
    mTransport.GetPauseButton()->SetValue(0, false);
    mTransport.GetRecordButton()->SetValue(0, false);
    mRecorder->commands.clear();
    mTransport.ListenFromManager(kTransportCmdPause, nullptr);
    EXPECT_EQ(mTransport.GetRecordButton()->GetValue(), 1);
    EXPECT_EQ(mTransport.GetPauseButton()->GetValue(), 1);
    EXPECT_TRUE(mRecorder->commands.empty());
    EXPECT_TRUE(mTransport.IsReceiving());
}

TEST_F(RecorderViewsTest, TheOnOffViewSwitchesItsGeneratorAndNeedsItsButton)
{
    ASSERT_EQ(mOnOff.SetManager(mRecorder), 0);
    // The switch goes on and then off again, so the second pass shows that the generator follows
    // the value and does not merely start.
    for (std::int32_t value : {1, 0}) {
        mOnOff.GetOnOffButton()->SetValue(value, false);
        mOnOff.ListenToMessageFromController(kMsgOnOffButton, &value);
        EXPECT_EQ(mRecorder->IsAudioGeneratorOn(), value == 1);
    }
    // A view without its button could not switch anything, so setup fails both when the parent
    // lacks the button and when there is no parent.
    QWidget empty;
    CXAudioInputGUI lonely;
    EXPECT_EQ(lonely.FinishCreate(&empty), kErrNilPointer);
    EXPECT_EQ(lonely.FinishCreate(nullptr), kErrNilPointer);
}

} // namespace
