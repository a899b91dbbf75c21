// The recorder: what it writes of the buffers it is handed (mono/stereo
// formats, the buffers left as they were), the end of a recording on the next
// tick, record markers, the shared-file guard and its project record.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../AudioEngine/EngineTestDoubles.h"
#include "CAudioFileFactory.h"
#include "CAudioMasterOutRec.h"
#include "CAudioMarker.h"
#include "CAudioFilePrms.h"
#include "CPhysicalFileSaver.h"
#include "CTempFileNames.h"
#include "CUndoRedoManager.h"
#include "EditingTestSupport.h"
#include "FileFaults.h"
#include "ScriptedAlertPresenter.h"

namespace {

using edtest::EditingTest;

class AudioRecorderTest : public EditingTest {
protected:
    AudioRecorderTest()
    {
        CAudioRecorder::SetNewRecSampleResolution(5); // 32-bit floats: samples read back exactly
        CAudioRecorder::SetNewRecAudioFileFormat(1);
        CAudioRecorder::SetNewRecStereoMonoID(1);
    }
    ~AudioRecorderTest() override
    {
        if (mRecorder != nullptr)
            mRecorder->Release(nullptr);
    }

    CAudioRecorder* MakeRecorder(std::int32_t inFormat)
    {
        mRecorder = new CAudioMasterOutRec();
        EXPECT_EQ(mRecorder->CAudioRecorder::Initialize(0, 1024, 0), 0);
        std::uint32_t on = 1;
        mRecorder->DoCommand(kAGCmdTurnOn, &on);
        std::uint32_t format = static_cast<std::uint32_t>(inFormat);
        mRecorder->DoCommand(kRecorderCmdSetMonoStereo, &format);
        return mRecorder;
    }

    // Hands inFrames frames of the stereo signal from inFrom over as one
    // block: the recorder's answer, the frames it took in outWritten.
    OSStatus Hand(const std::vector<float>& inLeft, const std::vector<float>& inRight, std::size_t inFrom,
                  std::uint32_t inFrames, std::uint32_t* outWritten)
    {
        std::vector<float> l(inLeft.begin() + static_cast<std::ptrdiff_t>(inFrom),
                             inLeft.begin() + static_cast<std::ptrdiff_t>(inFrom + inFrames));
        std::vector<float> r(inRight.begin() + static_cast<std::ptrdiff_t>(inFrom),
                             inRight.begin() + static_cast<std::ptrdiff_t>(inFrom + inFrames));
        float* buffers[2] = {l.data(), r.data()};
        return mRecorder->FillAudioBuffToWrite(buffers, 2, inFrames, outWritten, 48000.0f);
    }

    // Hands the stereo signal over in blocks of inBlock frames while recording.
    void Record(const std::vector<float>& inLeft, const std::vector<float>& inRight, std::uint32_t inBlock)
    {
        ASSERT_EQ(mRecorder->DoCommand(kTransportCmdRecord, nullptr), 0);
        for (std::size_t at = 0; at < inLeft.size(); at += inBlock) {
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(inBlock, inLeft.size() - at));
            std::vector<float> left(inLeft.begin() + static_cast<std::ptrdiff_t>(at),
                                    inLeft.begin() + static_cast<std::ptrdiff_t>(at + n));
            std::vector<float> right(inRight.begin() + static_cast<std::ptrdiff_t>(at),
                                     inRight.begin() + static_cast<std::ptrdiff_t>(at + n));
            const std::vector<float> keptLeft = left;
            const std::vector<float> keptRight = right;
            float* buffers[2] = {left.data(), right.data()};
            std::uint32_t written = 0;
            ASSERT_EQ(mRecorder->FillAudioBuffToWrite(buffers, 2, n, &written, 48000.0f), 0);
            ASSERT_EQ(written, n);
            ASSERT_EQ(left, keptLeft) << "the handed buffers must stay as they were";
            ASSERT_EQ(right, keptRight);
        }
        mRecorder->DoCommand(kTransportCmdStop, nullptr);
        EXPECT_TRUE(mRecorder->IsEndOfRecordingPending());
        mRecorder->DoTimePoll(nullptr);
        EXPECT_FALSE(mRecorder->IsEndOfRecordingPending());
    }

    std::string RecordingPath() const { return mRecorder->GetAudioFile()->GetFullPathName().c_str(); }

    CAudioRecorder* mRecorder = nullptr;
};

struct FormatCase {
    std::int32_t format;
    int channels;
};

class RecorderFormats : public AudioRecorderTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(RecorderFormats, WritesTheChannelsTheFormatPicks)
{
    const FormatCase c = GetParam();
    const std::vector<float> left = edtest::Noise(5000, 3);
    const std::vector<float> right = edtest::Noise(5000, 9);
    MakeRecorder(c.format);
    Record(left, right, 480);
    EXPECT_EQ(mRecorder->GetLostFrames(), 0u);
    int channels = 0;
    const std::vector<float> file = edtest::ReadFile(RecordingPath(), &channels);
    ASSERT_EQ(channels, c.channels);
    ASSERT_EQ(file.size(), left.size() * static_cast<std::size_t>(channels));
    for (std::size_t f = 0; f < left.size(); ++f) {
        switch (c.format) {
        case 1:
            ASSERT_EQ(file[2 * f], left[f]) << f;
            ASSERT_EQ(file[2 * f + 1], right[f]) << f;
            break;
        case 2:
            ASSERT_EQ(file[f], (left[f] + right[f]) * 0.5f) << f;
            break;
        case 3:
            ASSERT_EQ(file[f], left[f]) << f;
            break;
        default:
            ASSERT_EQ(file[f], right[f]) << f;
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, RecorderFormats,
                         ::testing::Values(FormatCase{1, 2}, FormatCase{2, 1}, FormatCase{3, 1}, FormatCase{4, 1}));

TEST_F(AudioRecorderTest, NothingIsWrittenUnlessRecording)
{
    MakeRecorder(1);
    std::vector<float> left(64, 0.5f);
    std::vector<float> right(64, 0.25f);
    float* buffers[2] = {left.data(), right.data()};
    std::uint32_t written = 99;
    EXPECT_EQ(mRecorder->FillAudioBuffToWrite(buffers, 2, 64, &written, 48000.0f), 0);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(mRecorder->GetCurrentWritingPosition(), 0u);
}

TEST_F(AudioRecorderTest, RecordMarkersBecomeGenericMarkersAtTheEnd)
{
    MakeRecorder(1);
    ASSERT_EQ(mRecorder->DoCommand(kTransportCmdRecord, nullptr), 0);
    std::vector<float> left(1000, 0.1f);
    std::vector<float> right(1000, -0.1f);
    float* buffers[2] = {left.data(), right.data()};
    std::vector<std::uint32_t> positions;
    for (int i = 0; i < 3; ++i) {
        std::uint32_t written = 0;
        ASSERT_EQ(mRecorder->FillAudioBuffToWrite(buffers, 2, 1000, &written, 48000.0f), 0);
        MarkerPositionParams params;
        ASSERT_EQ(mRecorder->DoCommand(kCmdAddPositionMarker, &params), 0);
        positions.push_back(params.position);
    }
    EXPECT_EQ(positions, (std::vector<std::uint32_t>{1000, 2000, 3000}));
    ASSERT_EQ(mRecorder->GetRecMarkers().size(), 3u);
    mRecorder->DoCommand(kTransportCmdStop, nullptr);
    mRecorder->DoTimePoll(nullptr);
    EXPECT_TRUE(mRecorder->GetRecMarkers().empty());
    std::vector<std::pair<std::string, std::uint32_t>> found;
    for (std::uint32_t i = 1; i <= mRecorder->GetNumOfGenericMarkers(); ++i) {
        const CAudioMarker* marker = mRecorder->GetGenericMarkerAtIndex(static_cast<std::int32_t>(i));
        ConstStringPtr name = marker->GetMarkerName();
        found.emplace_back(std::string(reinterpret_cast<const char*>(name + 1), name[0]), marker->GetPosition());
    }
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {"GenericMarker - 1", 1000}, {"GenericMarker - 2", 2000}, {"GenericMarker - 3", 3000}};
    EXPECT_EQ(found, expected);
}

// The recorder documents give the recorder an undo history. Turning the
// record markers into markers at the end of a take, on the next tick or at
// once by "stop to next file", must not ask the user about undo data, and
// the markers must reach the take.
TEST_F(AudioRecorderTest, RecordMarkersAtTheEndOfATakeAskNothingUnderAnUndoHistory)
{
    for (const bool nextFile : {false, true}) {
        SCOPED_TRACE(nextFile ? "next file" : "stop");
        MakeRecorder(1);
        CUndoRedoManager undo;
        ASSERT_EQ(undo.AddUndoRedoClient(mRecorder), 0);
        ScriptedAlertPresenter alerts;
        AlertPresenter* previous = AlertPresenter::SetCurrent(&alerts);
        ASSERT_EQ(mRecorder->DoCommand(kTransportCmdRecord, nullptr), 0);
        std::vector<float> left(1000, 0.1f);
        std::vector<float> right(1000, -0.1f);
        float* buffers[2] = {left.data(), right.data()};
        for (int i = 0; i < 2; ++i) {
            std::uint32_t written = 0;
            ASSERT_EQ(mRecorder->FillAudioBuffToWrite(buffers, 2, 1000, &written, 48000.0f), 0);
            MarkerPositionParams params;
            ASSERT_EQ(mRecorder->DoCommand(kCmdAddPositionMarker, &params), 0);
        }
        const std::string take = RecordingPath();
        if (nextFile) {
            EXPECT_EQ(mRecorder->DoCommand(kRecorderCmdNextFile, nullptr), 0);
            EXPECT_NE(RecordingPath(), take);
            EXPECT_EQ(mRecorder->GetNumOfGenericMarkers(), 0u) << "the next file starts without markers";
        } else {
            mRecorder->DoCommand(kTransportCmdStop, nullptr);
            mRecorder->DoTimePoll(nullptr);
            ASSERT_EQ(mRecorder->GetNumOfGenericMarkers(), 2u);
            EXPECT_EQ(mRecorder->GetGenericMarkerAtIndex(2)->GetPosition(), 2000u);
        }
        AlertPresenter::SetCurrent(previous);
        EXPECT_EQ(alerts.GetCount(), 0u) << (alerts.GetCount() > 0 ? alerts.GetLast().request.message : "");
        undo.RemoveAllUndoRedoClients();
        mRecorder->Release(nullptr);
        mRecorder = nullptr;
    }
}

TEST_F(AudioRecorderTest, AFileHeldElsewhereIsNotDeleted)
{
    MakeRecorder(1);
    CAudioFile* file = mRecorder->GetAudioFile();
    const std::string path = RecordingPath();
    file->AddRef(nullptr);
    EXPECT_EQ(mRecorder->DeleteAudioFile(), kStatusRecorderFileShared);
    EXPECT_EQ(mRecorder->GetAudioFile(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(path));
    file->Release(nullptr);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// A run killed with a recorder open: at the next start, the recording file it
// made goes when nothing was recorded into it, and a take stays.
TEST_F(AudioRecorderTest, TheEmptyRecordingFileOfAKilledRunGoesAtTheNextStart)
{
    const std::string lockFolder = CTempFileNames::GetLockFolder();
    const std::string ownRecord = lockFolder + "/" + CTempFileNames::GetRunTag() + CTempFileNames::kSaveRecordExtension;
    for (const std::size_t frames : {std::size_t{0}, std::size_t{256}}) {
        MakeRecorder(1);
        if (frames != 0)
            Record(std::vector<float>(frames, 0.5f), std::vector<float>(frames, -0.5f), 64);
        const std::string path = RecordingPath();
        // This run's record as a run that ended left it.
        std::filesystem::copy_file(ownRecord, lockFolder + "/00000000dead0001" + CTempFileNames::kSaveRecordExtension,
                                   std::filesystem::copy_options::overwrite_existing);
        CTempFileNames::RemoveLeftovers(std::filesystem::path(path).parent_path().string(), false);
        EXPECT_EQ(std::filesystem::exists(path), frames != 0) << frames << " frames";
        mRecorder->Release(nullptr);
        mRecorder = nullptr;
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
}

// A recording that reaches the most frames its file's format holds stops
// there: the frames up to the limit are written and counted by the header,
// the rest is not written, instead of samples past what the header can count.
TEST_F(AudioRecorderTest, ARecordingStopsWhenItsFileHoldsAllItsFormatCan)
{
    MakeRecorder(1);
    CAudioFile* file = mRecorder->GetAudioFile();
    CAudioFilePrms* prms = file->GetAudioFilePrms();
    const std::uint64_t maxFrames = CPhysicalFileSaver::GetMaxFrames(*prms);
    prms->Release(nullptr);
    ASSERT_LT(maxFrames, 0xFFFFFFFFu);
    // The takes before fill the file up to 100 frames below the limit.
    file->SetCurrentWritingPosition(static_cast<unsigned long>(maxFrames - 100));
    ASSERT_EQ(mRecorder->DoCommand(kTransportCmdRecord, nullptr), 0);
    std::vector<float> left = edtest::Noise(480, 3);
    std::vector<float> right = edtest::Noise(480, 9);
    float* buffers[2] = {left.data(), right.data()};
    std::uint32_t written = 0;
    ASSERT_EQ(mRecorder->FillAudioBuffToWrite(buffers, 2, 480, &written, 48000.0f), 0);
    EXPECT_EQ(written, 100u);
    ASSERT_EQ(mRecorder->FillAudioBuffToWrite(buffers, 2, 480, &written, 48000.0f), 0);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(mRecorder->GetLostFrames(), 860u);

    RecordingView view; // the transport buttons follow the stop
    view.SetManager(mRecorder);
    mRecorder->DoTimePoll(nullptr);
    view.SetManager(nullptr);
    EXPECT_EQ(view.Count(kTransportCmdStop), 1);
    EXPECT_NE(mRecorder->GetPlayingState(), kPlayStateRecording);
    EXPECT_FALSE(mRecorder->IsEndOfRecordingPending());
    EXPECT_EQ(file->GetNumOfFrames(), maxFrames);

    // The FORM length counts the file, and the last frames are the first 100 handed over.
    const std::string path = RecordingPath();
    const auto size = static_cast<std::uint64_t>(std::filesystem::file_size(path));
    std::ifstream in(path, std::ios::binary);
    unsigned char head[8] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const std::uint64_t formLength =
        (std::uint64_t{head[4]} << 24) | (std::uint64_t{head[5]} << 16) | (std::uint64_t{head[6]} << 8) | head[7];
    EXPECT_EQ(formLength + 8, size);
    EXPECT_LE(size, 0xFFFFFFFFull + 8);
    in.seekg(static_cast<std::streamoff>(size - 100 * 8));
    std::vector<unsigned char> tail(100 * 8);
    in.read(reinterpret_cast<char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
    for (std::size_t f = 0; f < 100; ++f) {
        for (std::size_t c = 0; c < 2; ++c) {
            const unsigned char* b = tail.data() + f * 8 + c * 4;
            const std::uint32_t bits = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                                       (std::uint32_t{b[2]} << 8) | b[3];
            float value = 0.0f;
            std::memcpy(&value, &bits, sizeof value);
            ASSERT_EQ(value, (c == 0 ? left : right)[f]) << f;
        }
    }
    in.close();
    mRecorder->Release(nullptr);
    mRecorder = nullptr;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// A disk that fills up while recording ends the take where the disk stopped
// taking it: the user is told why and which file keeps the take (before, only
// to free some space and try again), and the header counts the frames that
// are on the disk, not those handed over after the failure.
TEST_F(AudioRecorderTest, ARecordingStopsAndKeepsItsTakeWhenTheDiskFillsUp)
{
    MakeRecorder(1);
    constexpr std::size_t kKept = 1000;
    // Long enough to fill the file's write buffers several times over.
    const std::vector<float> left = edtest::Noise(120000, 3);
    const std::vector<float> right = edtest::Noise(120000, 9);
    ScriptedAlertPresenter alerts;
    AlertPresenter* previous = AlertPresenter::SetCurrent(&alerts);
    // Room for the first frames and half of the next one.
    FileFaults::ShortNextWrite(kKept * 8 + 4, ENOSPC);
    ASSERT_EQ(mRecorder->DoCommand(kTransportCmdRecord, nullptr), 0);
    OSStatus status = 0;
    for (std::size_t at = 0; at + 480 <= left.size() && status >= 0; at += 480) {
        std::uint32_t written = 0;
        status = Hand(left, right, at, 480, &written);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FileFaults::Reset();
    EXPECT_EQ(status, -34);

    RecordingView view; // the transport buttons follow the stop
    view.SetManager(mRecorder);
    mRecorder->DoTimePoll(nullptr);
    view.SetManager(nullptr);
    AlertPresenter::SetCurrent(previous);
    EXPECT_EQ(view.Count(kTransportCmdStop), 1);
    EXPECT_NE(mRecorder->GetPlayingState(), kPlayStateRecording);
    EXPECT_FALSE(mRecorder->IsEndOfRecordingPending());
    ASSERT_EQ(alerts.GetCount(), 1u);
    EXPECT_NE(alerts.GetLast().request.message.find("disk is full"), std::string::npos)
        << alerts.GetLast().request.message;
    EXPECT_NE(alerts.GetLast().request.message.find(
                  "kept in \u201C" + std::filesystem::path(RecordingPath()).filename().string() + "\u201D"),
              std::string::npos)
        << alerts.GetLast().request.message;

    EXPECT_EQ(mRecorder->GetAudioFile()->GetNumOfFrames(), kKept);
    const std::string path = RecordingPath();
    int channels = 0;
    const std::vector<float> file = edtest::ReadFile(path, &channels);
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(file.size(), kKept * 2);
    for (std::size_t f = 0; f < kKept; ++f) {
        ASSERT_EQ(file[2 * f], left[f]) << f;
        ASSERT_EQ(file[2 * f + 1], right[f]) << f;
    }

    // With room again, the next take goes on after the kept frames.
    const std::vector<float> more(500, 0.25f);
    Record(more, more, 100);
    const std::vector<float> both = edtest::ReadFile(path, &channels);
    ASSERT_EQ(both.size(), (kKept + 500) * 2);
    EXPECT_EQ(both[2 * kKept - 2], left[kKept - 1]);
    EXPECT_EQ(both[2 * kKept], 0.25f);
    EXPECT_EQ(both.back(), 0.25f);
    mRecorder->Release(nullptr);
    mRecorder = nullptr;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// The device the recorder takes its frames from changes its rate during a
// take (another driver chosen, a device set to another rate): the frames
// that come would play back at the wrong speed in the file. The take ends,
// is kept whole, and the user is told why; a change the recorder does not
// hear from, or to the file's own rate, leaves the take running.
struct RateChangeCase {
    const char* name;
    std::int32_t message; // 2805 output rate, 2806 input rate
    float rate;
    bool paused; // the take paused when the rate changes
    bool ends;
};

class RecorderRateChanges : public AudioRecorderTest, public ::testing::WithParamInterface<RateChangeCase> {};

TEST_P(RecorderRateChanges, ATakeEndsWhenItsDeviceChangesRate)
{
    const RateChangeCase c = GetParam();
    MakeRecorder(1);
    const float fileRate = mRecorder->GetSamplingFreq();
    ASSERT_NE(fileRate, 48000.0f);
    const std::vector<float> left = edtest::Noise(2000, 3);
    const std::vector<float> right = edtest::Noise(2000, 9);
    ScriptedAlertPresenter alerts;
    AlertPresenter* previous = AlertPresenter::SetCurrent(&alerts);
    ASSERT_EQ(mRecorder->DoCommand(kTransportCmdRecord, nullptr), 0);
    std::uint32_t written = 0;
    ASSERT_EQ(Hand(left, right, 0, 1000, &written), 0);
    ASSERT_EQ(written, 1000u);
    if (c.paused) {
        ASSERT_EQ(mRecorder->DoCommand(kTransportCmdPause, nullptr), 0);
    }

    float rate = c.rate;
    mRecorder->ListenToMessageFromController(c.message, &rate);
    Hand(left, right, 1000, 1000, &written);
    mRecorder->DoTimePoll(nullptr);
    AlertPresenter::SetCurrent(previous);

    const std::string path = RecordingPath();
    if (c.ends) {
        EXPECT_NE(mRecorder->GetPlayingState(), kPlayStateRecording);
        EXPECT_FALSE(mRecorder->IsEndOfRecordingPending());
        ASSERT_EQ(alerts.GetCount(), 1u);
        EXPECT_NE(alerts.GetLast().request.message.find("48000 Hz"), std::string::npos)
            << alerts.GetLast().request.message;
        // The take keeps what came at its own rate, nothing after.
        int channels = 0;
        int fileRateRead = 0;
        const std::vector<float> file = edtest::ReadFile(path, &channels, &fileRateRead);
        EXPECT_EQ(fileRateRead, static_cast<int>(fileRate));
        ASSERT_EQ(file.size(), 1000u * 2);
        EXPECT_EQ(file[1998], left[999]);
    } else {
        EXPECT_EQ(mRecorder->GetPlayingState(), kPlayStateRecording);
        EXPECT_EQ(alerts.GetCount(), 0u);
        mRecorder->DoCommand(kTransportCmdStop, nullptr);
        mRecorder->DoTimePoll(nullptr);
        EXPECT_EQ(mRecorder->GetAudioFile()->GetNumOfFrames(), 2000u);
    }
    mRecorder->Release(nullptr);
    mRecorder = nullptr;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

INSTANTIATE_TEST_SUITE_P(
    Recorder, RecorderRateChanges,
    ::testing::Values(RateChangeCase{"OutputToAnotherRate", 2805, 48000.0f, false, true},
                      RateChangeCase{"PausedTakeOutputToAnotherRate", 2805, 48000.0f, true, true},
                      RateChangeCase{"OutputToTheFilesRate", 2805, 44100.0f, false, false},
                      RateChangeCase{"InputOfAnOutputRecorder", 2806, 48000.0f, false, false}),
    [](const ::testing::TestParamInfo<RateChangeCase>& inInfo) { return std::string(inInfo.param.name); });

// A recording file deleted while recording, alone or with its folder: the
// writes would go on into a file no one can find again. The take ends on the
// next tick and is saved again from the still open file, and the user is told
// where; a file renamed in its folder simply goes on recording.
struct FileLossCase {
    const char* name;
    enum Action { kDeleteFile, kDeleteFolder, kRename } action;
};

class RecorderFileLoss : public AudioRecorderTest, public ::testing::WithParamInterface<FileLossCase> {};

TEST_P(RecorderFileLoss, KeepsTheTakeWhenItsFileLosesItsName)
{
    namespace fs = std::filesystem;
    const FileLossCase& test = GetParam();
    MakeRecorder(1);
    const fs::path folder = mDir / "Takes";
    fs::create_directories(folder);
    ASSERT_EQ(mRecorder->DoSaveAs((folder / "Take.aif").string(), false), 0);
    ASSERT_EQ(RecordingPath(), (folder / "Take.aif").string());
    MarkerPositionParams mark;

    constexpr std::size_t kFrames = 4800;
    const std::vector<float> left = edtest::Noise(kFrames, 5);
    const std::vector<float> right = edtest::Noise(kFrames, 6);
    const auto hand = [&](std::size_t inFrom, std::size_t inTo) {
        for (std::size_t at = inFrom; at < inTo; at += 480) {
            std::uint32_t written = 0;
            ASSERT_EQ(Hand(left, right, at, 480, &written), 0);
            ASSERT_EQ(written, 480u);
        }
    };
    ScriptedAlertPresenter alerts;
    AlertPresenter* previous = AlertPresenter::SetCurrent(&alerts);
    ASSERT_EQ(mRecorder->DoCommand(kTransportCmdRecord, nullptr), 0);
    hand(0, kFrames / 2);
    mRecorder->DoTimePoll(nullptr);
    ASSERT_EQ(mRecorder->GetPlayingState(), kPlayStateRecording);
    mRecorder->DoCommand(kCmdAddPositionMarker, &mark);
    std::error_code error;
    fs::path kept = folder / "Take.aif";
    switch (test.action) {
    case FileLossCase::kDeleteFile:
        ASSERT_TRUE(fs::remove(kept));
        break;
    case FileLossCase::kDeleteFolder:
        ASSERT_GT(fs::remove_all(folder), 0u);
        break;
    case FileLossCase::kRename:
        fs::rename(kept, folder / "Renamed.aif");
        kept = folder / "Renamed.aif";
        break;
    }
    // Frames handed over before the next tick still belong to the take.
    hand(kFrames / 2, kFrames);
    mRecorder->DoTimePoll(nullptr);
    const bool lost = test.action != FileLossCase::kRename;
    EXPECT_EQ(mRecorder->GetPlayingState() == kPlayStateRecording, !lost);
    mRecorder->DoCommand(kTransportCmdStop, nullptr);
    mRecorder->DoTimePoll(nullptr);
    AlertPresenter::SetCurrent(previous);
    EXPECT_FALSE(mRecorder->IsEndOfRecordingPending());

    if (lost) {
        ASSERT_EQ(alerts.GetCount(), 1u);
        kept = mRecorder->GetRescuedTakePath();
        ASSERT_FALSE(kept.empty());
        EXPECT_NE(alerts.GetLast().request.message.find(kept.string()), std::string::npos)
            << alerts.GetLast().request.message;
        if (test.action == FileLossCase::kDeleteFile)
            EXPECT_EQ(kept, folder / "Take.aif") << "the folder is still there: the take goes back into it";
        else
            EXPECT_FALSE(fs::exists(folder)) << "a deleted folder is not made again";
        // The recorder goes on in a fresh file.
        EXPECT_NE(RecordingPath(), kept.string());
        EXPECT_EQ(mRecorder->GetAudioFile()->GetNumOfFrames(), 0u);
    } else {
        EXPECT_EQ(alerts.GetCount(), 0u);
        EXPECT_TRUE(mRecorder->GetRescuedTakePath().empty());
    }
    int channels = 0;
    const std::vector<float> file = edtest::ReadFile(kept.string(), &channels);
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(file.size(), kFrames * 2);
    for (std::size_t f = 0; f < kFrames; ++f) {
        ASSERT_EQ(file[2 * f], left[f]) << f;
        ASSERT_EQ(file[2 * f + 1], right[f]) << f;
    }
    if (lost) {
        // The record marker went with the saved take.
        CAudioSample* reopened = Open(kept.string());
        ASSERT_NE(reopened, nullptr);
        ASSERT_EQ(reopened->GetNumOfGenericMarkers(), 1u);
        EXPECT_EQ(reopened->GetGenericMarkerAtIndex(1)->GetPosition(), kFrames / 2);
        reopened->Release(nullptr);
    }
    const std::string fresh = RecordingPath();
    mRecorder->Release(nullptr);
    mRecorder = nullptr;
    if (lost && kept.parent_path() != folder)
        fs::remove(kept, error);
    fs::remove(fresh, error);
}

INSTANTIATE_TEST_SUITE_P(All, RecorderFileLoss,
                         ::testing::Values(FileLossCase{"FileDeleted", FileLossCase::kDeleteFile},
                                           FileLossCase{"FolderDeleted", FileLossCase::kDeleteFolder},
                                           FileLossCase{"FileRenamed", FileLossCase::kRename}),
                         [](const ::testing::TestParamInfo<FileLossCase>& inInfo) { return inInfo.param.name; });

TEST_F(AudioRecorderTest, ProjectRecordOfAnotherIDIsRefused)
{
    MakeRecorder(1);
    MemoryStream written;
    std::uint32_t length = 0;
    ASSERT_EQ(mRecorder->WriteProjectData(&written, &length), 0);
    std::vector<unsigned char> bytes = written.Bytes();
    ASSERT_EQ(length, bytes.size());
    // The recorder's own record is the last 12 bytes: 'aRec', 1.1, monitor.
    const std::size_t at = bytes.size() - 12;
    EXPECT_EQ(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + 4)), "aRec");
    bytes[at] = 'x';
    MemoryStream foreign;
    std::int64_t count = static_cast<std::int64_t>(bytes.size());
    foreign.PutBytes(bytes.data(), count);
    foreign.Rewind();
    EXPECT_EQ(mRecorder->ReadProjectData(&foreign, nullptr), 5923);
}

} // namespace
