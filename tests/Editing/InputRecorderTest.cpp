// The input recorder on a synchronous duplex Null device: what it writes of
// the live input, what it lets through to the device, its record markers and
// its stored record; and the master-output recorder playing its recording.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../AudioEngine/EngineTestDoubles.h"
#include "../AudioEngine/NullAudioTestSupport.h"
#include "CAudioInput.h"
#include "CAudioInputRecorder.h"
#include "CAudioMarker.h"
#include "CAudioMasterOutRec.h"
#include "CAudioOutputManager.h"
#include "CTempFileNames.h"
#include "EditingTestSupport.h"
#include "ScriptedAlertPresenter.h"
#include "ScriptedFileDialogs.h"
#include "StEnvironmentVariable.h"

namespace {

constexpr std::uint32_t kFrames = 256;

NullAudioDeviceConfig SlowDevice()
{
    NullAudioDeviceConfig config = DuplexNullDevice(kFrames, 44100.0);
    config.uid = "Slow";
    config.name = "Slow";
    return config;
}

// Interleaved stereo noise, different on each channel.
std::vector<float> StereoSignal(std::size_t inFrames)
{
    const std::vector<float> left = edtest::Noise(inFrames, 3);
    const std::vector<float> right = edtest::Noise(inFrames, 17);
    std::vector<float> out(inFrames * 2);
    for (std::size_t f = 0; f < inFrames; ++f) {
        out[2 * f] = 0.5f * left[f];
        out[2 * f + 1] = 0.5f * right[f];
    }
    return out;
}

class InputRecording : public edtest::EditingTest {
protected:
    // A second device at another rate, for a take whose input changes rate.
    InputRecording() : mAudio({DuplexNullDevice(kFrames, 48000.0), SlowDevice()})
    {
        CAudioRecorder::SetNewRecSampleResolution(5); // floats: read back exactly
        CAudioRecorder::SetNewRecAudioFileFormat(2);
        CAudioRecorder::SetNewRecStereoMonoID(1);
        EXPECT_EQ(mAudio.Open(), 0);
        CAudioDriver::SetPlayUsingIRQFlag(true);
        EXPECT_EQ(mOutput.SignToAudioDriverRouter(), 0);
        EXPECT_EQ(mOutput.DoCommand(kIOMgrCmdDriverChanged, mAudio.Driver()), 0);
        mOutput.SetAudioManager(mMaster.mix);
    }
    ~InputRecording() override
    {
        if (mRecorder != nullptr)
            mRecorder->Release(nullptr);
        CAudioDriverRouter::GetAudioDriverRouter()->RemoveAudioOutputManager(&mOutput);
    }

    CAudioInputRecorder* MakeRecorder(std::uint32_t inFormat, std::uint32_t inMonitor)
    {
        mRecorder = new CAudioInputRecorder();
        EXPECT_EQ(mRecorder->Initialize(mMaster.mix, 0, 8192, 0), 0);
        std::uint32_t on = 1;
        mRecorder->DoCommand(kAGCmdTurnOn, &on);
        mRecorder->DoCommand(kRecorderCmdSetMonoStereo, &inFormat);
        mRecorder->DoCommand(kRecorderCmdSetMonitor, &inMonitor);
        return mRecorder;
    }

    // Runs one cycle at the pace of a real device; the device feeds the
    // next kFrames frames of the interleaved signal.
    void Cycle(const std::vector<float>& inSignal, std::vector<float>* outKept)
    {
        ASSERT_EQ(mAudio.Device().RunCycles(1, &inSignal, outKept), 1u);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uint64_t{kFrames} * 1000000 / 48000));
    }

    // A stereo take running, four cycles of StereoSignal in: the signal.
    std::vector<float> RecordFourCycles()
    {
        MakeRecorder(1, 0);
        std::vector<float> signal = StereoSignal(8 * kFrames);
        EXPECT_EQ(mRecorder->DoCommand(kTransportCmdRecord, nullptr), 0);
        for (std::size_t cycle = 0; cycle < 4; ++cycle)
            Cycle(signal, nullptr);
        return signal;
    }

    NullAudioSetup mAudio;
    MixHolder mMaster{8192};
    CAudioOutputManager mOutput;
    CAudioInputRecorder* mRecorder = nullptr;
};

TEST_F(InputRecording, MonoMixIsWrittenTheDeviceHearsTheInputUnchangedAndMarkersLand)
{
    MakeRecorder(2, 1);
    constexpr std::size_t kCycles = 188; // a little over one second
    const std::vector<float> signal = StereoSignal(kCycles * kFrames);
    ASSERT_EQ(mRecorder->DoCommand(kTransportCmdRecord, nullptr), 0);
    std::vector<float> heard;
    std::vector<std::uint32_t> markerPositions;
    for (std::size_t cycle = 0; cycle < kCycles; ++cycle) {
        Cycle(signal, &heard);
        if (cycle == 40 || cycle == 90 || cycle == 150) {
            MarkerPositionParams params;
            ASSERT_EQ(mRecorder->DoCommand(kCmdAddPositionMarker, &params), 0);
            markerPositions.push_back(params.position);
        }
    }
    mRecorder->DoCommand(kTransportCmdStop, nullptr);
    mRecorder->DoTimePoll(nullptr);
    EXPECT_EQ(mRecorder->GetLostFrames(), 0u);

    // The live input hands over the block of the cycle it runs in; the
    // device hears each input frame at the same place, both channels as they
    // came in.
    ASSERT_EQ(heard.size(), signal.size());
    for (std::size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], signal[i]) << i;

    int channels = 0;
    int rate = 0;
    const std::vector<float> file = edtest::ReadFile(mRecorder->GetAudioFile()->GetFullPathName().c_str(), &channels, &rate);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(rate, 48000);
    ASSERT_EQ(file.size(), kCycles * kFrames);
    for (std::size_t f = 0; f < file.size(); ++f)
        ASSERT_EQ(file[f], (signal[2 * f] + signal[2 * f + 1]) * 0.5f) << f;

    EXPECT_EQ(markerPositions, (std::vector<std::uint32_t>{41 * kFrames, 91 * kFrames, 151 * kFrames}));
    ASSERT_EQ(mRecorder->GetNumOfGenericMarkers(), 3u);
    for (std::uint32_t i = 1; i <= 3; ++i) {
        const CAudioMarker* marker = mRecorder->GetGenericMarkerAtIndex(static_cast<std::int32_t>(i));
        ConstStringPtr name = marker->GetMarkerName();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "GenericMarker - " + std::to_string(i));
        EXPECT_EQ(marker->GetPosition(), markerPositions[i - 1]);
    }
}

TEST_F(InputRecording, MonitorOffDeliversNothingButStillWritesAndPlaybackStateRendersNothing)
{
    MakeRecorder(1, 0);
    const std::vector<float> signal = StereoSignal(8 * kFrames);
    ASSERT_EQ(mRecorder->DoCommand(kTransportCmdRecord, nullptr), 0);
    std::vector<float> heard;
    for (std::size_t cycle = 0; cycle < 4; ++cycle)
        Cycle(signal, &heard);
    mRecorder->DoCommand(kTransportCmdStop, nullptr);
    mRecorder->DoTimePoll(nullptr);
    EXPECT_EQ(heard, std::vector<float>(heard.size(), 0.0f));
    const std::vector<float> file = edtest::ReadFile(mRecorder->GetAudioFile()->GetFullPathName().c_str());
    ASSERT_EQ(file.size(), 4 * kFrames * 2);
    for (std::size_t i = 0; i < file.size(); ++i)
        ASSERT_EQ(file[i], signal[i]) << i;

    // Playing the recording: the input recorder renders and writes nothing.
    std::uint32_t monitor = 1;
    mRecorder->DoCommand(kRecorderCmdSetMonitor, &monitor);
    ASSERT_EQ(mRecorder->DoCommand(kTransportCmdPlay, nullptr), 0);
    std::vector<std::vector<float>> out(2, std::vector<float>(kFrames, 3.0f));
    float* buffers[2] = {out[0].data(), out[1].data()};
    std::uint32_t produced = 9;
    EXPECT_EQ(mRecorder->FillAudioBuffers(0, buffers, 2, kFrames, &produced, 0, 48000.0f), 0);
    EXPECT_EQ(produced, 0u);
    EXPECT_EQ(out[0][0], 3.0f);
    EXPECT_EQ(mRecorder->FillAudioBuffers(0, buffers, 2, 0, &produced, 0, 48000.0f), -9380);
}

TEST_F(InputRecording, ProjectRecordKeepsTheLiveInputAndRefusesAnotherID)
{
    MakeRecorder(1, 1);
    MemoryStream stream;
    std::uint32_t length = 0;
    ASSERT_EQ(mRecorder->WriteProjectData(&stream, &length), 0);
    EXPECT_EQ(length, stream.Bytes().size());
    stream.Rewind();
    std::uint32_t readLength = 0;
    EXPECT_EQ(mRecorder->ReadProjectData(&stream, &readLength), 0);
    EXPECT_EQ(readLength, length);
    EXPECT_TRUE(mRecorder->IsAudioMonitorOn());

    // 'iRec' replaced: refused.
    std::vector<unsigned char>& bytes = stream.Bytes();
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], "iRec", 4) == 0) {
            bytes[i] = 'x';
            break;
        }
    stream.Rewind();
    EXPECT_EQ(mRecorder->ReadProjectData(&stream, nullptr), 5923);
    EXPECT_EQ(mRecorder->ReadProjectData(nullptr, nullptr), kStatusNilPointer);
}

// A new recording file through the save dialog: the dialog opens in the
// recording's folder and offers a name not taken there, the recording file
// is made where the user chose, and a cancel keeps the recording file.
TEST_F(InputRecording, ANewRecordingFileIsMadeWhereTheSaveDialogSays)
{
    ScriptedFileDialogs dialogs;
    FileDialogs* previous = FileDialogs::Install(&dialogs);
    MakeRecorder(1, 0);
    CAudioFile* before = mRecorder->GetAudioFile();
    ASSERT_NE(before, nullptr);
    const std::filesystem::path current(before->GetFullPathName().GetUTF8());
    const std::string chosen = Path("Take 1.wav");
    dialogs.QueuePutFile(PutFileAnswer{true, chosen, false});
    EXPECT_EQ(mRecorder->DoCommand(kRecorderCmdNewFile, nullptr), 0);
    ASSERT_EQ(dialogs.GetAsked().size(), 1u);
    EXPECT_EQ(dialogs.GetAsked()[0].kind, ScriptedFileDialogs::Kind::kPutFile);
    EXPECT_EQ(dialogs.GetAsked()[0].fileType, TypeCode("WAVE"));
    // The dialog opens in the recording's folder, with a name free there:
    // not the recording's own, and with the extension the file gets.
    EXPECT_EQ(std::filesystem::path(dialogs.GetAsked()[0].startFolder), current.parent_path());
    const std::string proposed = dialogs.GetAsked()[0].defaultName;
    EXPECT_EQ(proposed.rfind("New Recording", 0), 0u) << proposed;
    EXPECT_NE(proposed, current.filename().string());
    EXPECT_EQ(std::filesystem::path(proposed).extension(), current.extension()) << proposed;
    EXPECT_FALSE(std::filesystem::exists(current.parent_path() / proposed)) << proposed;
    EXPECT_EQ(std::string(mRecorder->GetAudioFile()->GetFullPathName().c_str()), chosen);
    EXPECT_TRUE(std::filesystem::exists(chosen));

    // Cancelled: -128, the file stays.
    dialogs.QueuePutFile(PutFileAnswer{false, "", false});
    EXPECT_EQ(mRecorder->DoNewFile(nullptr), -128);
    EXPECT_EQ(std::string(mRecorder->GetAudioFile()->GetFullPathName().c_str()), chosen);
    FileDialogs::Install(previous);
}

// The recordings folder is named in bytes that are not UTF-8 (a home folder
// named so): the recorder handles its empty file by that folder's own path.
// It notes the file for a killed run's cleanup and deletes it when another
// file takes its place.
TEST_F(InputRecording, AnEmptyRecordingFileInAFolderNamedInBytesThatAreNotUTF8IsNotedAndDeleted)
{
    const std::string record = CTempFileNames::GetLockFolder() + "/" + CTempFileNames::GetRunTag() +
                               CTempFileNames::kSaveRecordExtension;
    const std::filesystem::path home(Path("h\xe9me"));
    std::filesystem::create_directories(home);
    StEnvironmentVariable variable("VELMORA_HOME", home.c_str());
    ScriptedFileDialogs dialogs;
    FileDialogs* previous = FileDialogs::Install(&dialogs);
    MakeRecorder(1, 0);
    FSRef made;
    ASSERT_EQ(mRecorder->GetAudioFile()->GetSpecifier(&made), 0);
    ASSERT_TRUE(std::filesystem::exists(made.path));
    std::ifstream in(record, std::ios::binary);
    const std::string noted{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(noted.find(made.path + '\0'), std::string::npos);

    const std::string chosen = Path("Take 1.wav");
    dialogs.QueuePutFile(PutFileAnswer{true, chosen, false});
    EXPECT_EQ(mRecorder->DoCommand(kRecorderCmdNewFile, nullptr), 0);
    ASSERT_EQ(dialogs.GetAsked().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(made.path));
    FileDialogs::Install(previous);
}

// The input the recorder takes its frames from comes to run at another rate
// during a take: the device's own rate changes, or another device is opened
// at another rate. What would come next plays back at the wrong speed in the
// file: the take ends where it is, kept at its rate, and the user is told;
// the next take goes into a fresh file at the new rate.
class InputRateChanges : public InputRecording, public ::testing::WithParamInterface<bool> {};

TEST_P(InputRateChanges, ATakeEndsAtTheRateChangeAndTheNextGoesIntoAFreshFile)
{
    const bool otherDevice = GetParam();
    ScriptedAlertPresenter alerts;
    AlertPresenter* previous = AlertPresenter::SetCurrent(&alerts);
    const std::vector<float> signal = RecordFourCycles();

    if (otherDevice) {
        CCoreAudioDriver::SetDefaults(0, "Slow", "Slow");
        ASSERT_EQ(CAudioDriverRouter::GetAudioDriverRouter()->OpenAudioDriver(kCoreAudioDriverID, 0), 0);
    } else {
        mAudio.Device().SimulateRateChange(44100.0);
        mAudio.Driver()->DoTimePoll(nullptr);
    }
    mRecorder->DoTimePoll(nullptr);
    EXPECT_NE(mRecorder->GetPlayingState(), kPlayStateRecording);
    EXPECT_FALSE(mRecorder->IsEndOfRecordingPending());
    const auto& shown = alerts.GetRecords();
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const ScriptedAlertPresenter::Record& r) {
                                return r.request.message.find("recording stopped") != std::string::npos &&
                                       r.request.message.find("44100 Hz") != std::string::npos;
                            }),
              1);
    const std::string first = mRecorder->GetAudioFile()->GetFullPathName().c_str();
    int channels = 0;
    int rate = 0;
    const std::vector<float> take = edtest::ReadFile(first, &channels, &rate);
    EXPECT_EQ(rate, 48000);
    ASSERT_EQ(take.size(), 4 * kFrames * 2);
    for (std::size_t i = 0; i < take.size(); ++i)
        ASSERT_EQ(take[i], signal[i]) << i;

    ASSERT_EQ(mRecorder->DoCommand(kTransportCmdRecord, nullptr), 0);
    const std::string second = mRecorder->GetAudioFile()->GetFullPathName().c_str();
    EXPECT_NE(second, first);
    EXPECT_EQ(mRecorder->GetAudioFile()->GetSamplingFreq(), 44100.0f);
    mRecorder->DoCommand(kTransportCmdStop, nullptr);
    mRecorder->DoTimePoll(nullptr);
    EXPECT_EQ(edtest::ReadFile(first).size(), take.size()) << "the earlier take stays as it was";
    AlertPresenter::SetCurrent(previous);
}

INSTANTIATE_TEST_SUITE_P(InputRecording, InputRateChanges, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& inInfo) {
                             return std::string(inInfo.param ? "AnotherDeviceOpened" : "TheDevicesOwnRate");
                         });

// A device goes away during a take (a card unplugged, the JACK server
// stopped). When it is the device the take comes from, nothing comes any
// more: the take ends on the next ticks, its file finished with what was
// recorded, and the user is told once why and which file keeps it, in one
// alert. Another device going away leaves the take running.
struct DeviceGoneCase {
    const char* name;
    const char* removed;
    bool ends;
};

class InputDeviceGone : public InputRecording, public ::testing::WithParamInterface<DeviceGoneCase> {};

TEST_P(InputDeviceGone, ATakeEndsWhenItsDeviceGoesAway)
{
    const DeviceGoneCase c = GetParam();
    ScriptedAlertPresenter alerts;
    AlertPresenter* previous = AlertPresenter::SetCurrent(&alerts);
    const std::vector<float> signal = RecordFourCycles();

    mAudio.Backend().RemoveDevice(c.removed);
    mAudio.Driver()->DoTimePoll(nullptr);
    mRecorder->DoTimePoll(nullptr);
    mRecorder->DoTimePoll(nullptr);
    AlertPresenter::SetCurrent(previous);

    const std::string path = mRecorder->GetAudioFile()->GetFullPathName().c_str();
    const std::string name = std::filesystem::path(path).filename().string();
    const auto& shown = alerts.GetRecords();
    const auto told = std::count_if(shown.begin(), shown.end(), [&](const ScriptedAlertPresenter::Record& r) {
        return r.request.message.find("device went away: the recording stopped") != std::string::npos &&
               r.request.message.find(name) != std::string::npos;
    });
    // The take's own alert says it all: the general one is for a loss that
    // ended nothing.
    const auto general = std::count_if(shown.begin(), shown.end(), [](const ScriptedAlertPresenter::Record& r) {
        return r.request.message.find("list of audio devices has changed") != std::string::npos;
    });
    EXPECT_EQ(general, c.ends ? 0 : 1);
    if (!c.ends) {
        EXPECT_EQ(mRecorder->GetPlayingState(), kPlayStateRecording);
        EXPECT_EQ(told, 0);
        mRecorder->DoCommand(kTransportCmdStop, nullptr);
        mRecorder->DoTimePoll(nullptr);
        return;
    }
    EXPECT_NE(mRecorder->GetPlayingState(), kPlayStateRecording);
    EXPECT_FALSE(mRecorder->IsEndOfRecordingPending());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(mRecorder->GetAudioFile()->GetNumOfFrames(), 4 * kFrames);
    int channels = 0;
    const std::vector<float> take = edtest::ReadFile(path, &channels);
    ASSERT_EQ(take.size(), 4 * kFrames * 2);
    for (std::size_t i = 0; i < take.size(); ++i)
        ASSERT_EQ(take[i], signal[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(InputRecording, InputDeviceGone,
                         ::testing::Values(DeviceGoneCase{"TheTakesDevice", "Duplex", true},
                                           DeviceGoneCase{"AnotherDevice", "Slow", false}),
                         [](const ::testing::TestParamInfo<DeviceGoneCase>& inInfo) {
                             return std::string(inInfo.param.name);
                         });

// The master-output recorder plays its recording back at the output rate and
// stops at the end of its range where it is.
TEST_F(InputRecording, MasterOutputRecorderPlaysItsRecordingBack)
{
    auto* recorder = new CAudioMasterOutRec();
    ASSERT_EQ(recorder->CAudioRecorder::Initialize(0, 8192, 0), 0);
    std::uint32_t on = 1;
    recorder->DoCommand(kAGCmdTurnOn, &on);
    const std::vector<float> left = edtest::Noise(3000, 5);
    const std::vector<float> right = edtest::Noise(3000, 6);
    ASSERT_EQ(recorder->DoCommand(kTransportCmdRecord, nullptr), 0);
    for (std::size_t at = 0; at < 3000; at += 500) {
        float* buffers[2] = {const_cast<float*>(left.data() + at), const_cast<float*>(right.data() + at)};
        std::uint32_t written = 0;
        ASSERT_EQ(recorder->FillAudioBuffToWrite(buffers, 2, 500, &written, 48000.0f), 0);
    }
    std::vector<std::vector<float>> out(2, std::vector<float>(1024, 0.0f));
    float* buffers[2] = {out[0].data(), out[1].data()};
    std::uint32_t produced = 9;
    // Recording: nothing is rendered.
    EXPECT_EQ(recorder->FillAudioBuffers(0, buffers, 2, 1024, &produced, 0, 48000.0f), 0);
    EXPECT_EQ(produced, 0u);
    recorder->DoCommand(kTransportCmdStop, nullptr);
    recorder->DoTimePoll(nullptr);
    ASSERT_EQ(recorder->GetAudioFile()->GetNumOfFrames(), 3000u);

    recorder->GetAudioFile()->PreLoadSync(0);
    ASSERT_EQ(recorder->DoCommand(kTransportCmdPlay, nullptr), 0);
    std::vector<float> playedLeft;
    std::vector<float> playedRight;
    for (int pass = 0; pass < 20 && recorder->GetRequestedPlayingState() != kPlayStateStopped; ++pass) {
        recorder->GetAudioFile()->WaitForIOASyncCompletition(60);
        ASSERT_EQ(recorder->FillAudioBuffers(0, buffers, 2, 512, &produced, 0, 48000.0f), 0);
        ASSERT_EQ(produced, 512u);
        playedLeft.insert(playedLeft.end(), out[0].begin(), out[0].begin() + 512);
        playedRight.insert(playedRight.end(), out[1].begin(), out[1].begin() + 512);
    }
    EXPECT_EQ(recorder->GetRequestedPlayingState(), kPlayStateStopped);
    EXPECT_EQ(recorder->GetCurrentRelativePosition(), 3000u) << "the end of the range does not rewind";
    ASSERT_GE(playedLeft.size(), 3000u);
    EXPECT_EQ(std::vector<float>(playedLeft.begin(), playedLeft.begin() + 3000), left);
    EXPECT_EQ(std::vector<float>(playedRight.begin(), playedRight.begin() + 3000), right);
    recorder->Release(nullptr);
}

} // namespace
