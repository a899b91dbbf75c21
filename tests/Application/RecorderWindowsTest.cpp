// The recorder windows on a synchronous duplex Null device: a take of a
// known tone recorded through the window's buttons and read back by
// python3's aifc, the display's texts and times, OK and the close box
// ending the take, and the master-output recorder window's close box.
#include <sys/statvfs.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <tuple>

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include "CAudioFile.h"
#include "CAudioInputRecorder.h"
#include "CAudioInputRecorderDoc.h"
#include "CAudioMarker.h"
#include "CAudioMasterOutRecDoc.h"
#include "CAudioOutputManager.h"
#include "CXAudioGeneratorRecCtrlGUI.h"
#include "CXAudioInputGUI.h"
#include "CXAudioInputRecDocWnd.h"
#include "CXAudioMasterOutRecDocWnd.h"
#include "CXAudioRecorderGUI.h"
#include "CXButton.h"
#include "CXDialogWindow.h"
#include "CXMultiEditNumCntrl.h"
#include "CXTextControl.h"
#include "CXView.h"
#include "GeneratorDocumentTestSupport.h"
#include "Qt/ViewTextFit.h"

namespace {

using namespace doctest;

constexpr std::uint32_t kFrames = 441;
constexpr double kRate = 44100.0;

// What python3's aifc reads of an AIFF file: its format and its frames as
// 16-bit integers.
struct AifcRead {
    int channels = 0;
    int width = 0;
    int rate = 0;
    std::vector<std::int16_t> samples;
};

bool ReadWithAifc(const std::string& inPath, const fs::path& inWork, AifcRead& outRead)
{
    const fs::path script = inWork / "read.py";
    const fs::path raw = inWork / "frames.raw";
    const fs::path info = inWork / "info.txt";
    std::ofstream(script) << "import aifc, sys, warnings\n"
                             "warnings.simplefilter('ignore')\n"
                             "f = aifc.open(sys.argv[1], 'rb')\n"
                             "data = f.readframes(f.getnframes())\n"
                             "open(sys.argv[2], 'wb').write(data)\n"
                             "open(sys.argv[3], 'w').write('%d %d %d' % (f.getnchannels(), f.getsampwidth(),\n"
                             "    f.getframerate()))\n";
    const std::string command = "python3 '" + script.string() + "' '" + inPath + "' '" + raw.string() + "' '" +
                                info.string() + "'";
    if (std::system(command.c_str()) != 0)
        return false;
    std::ifstream infoIn(info);
    infoIn >> outRead.channels >> outRead.width >> outRead.rate;
    const std::string bytes = ReadBytes(raw.string());
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        outRead.samples.push_back(static_cast<std::int16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                                            static_cast<unsigned char>(bytes[i + 1])));
    return true;
}

// The frame count sox reads in a file, or -1 when it cannot read it.
long SoxFrames(const std::string& inPath)
{
    FILE* pipe = ::popen(("sox --i -s '" + inPath + "' 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    long frames = -1;
    if (std::fscanf(pipe, "%ld", &frames) != 1)
        frames = -1;
    return ::pclose(pipe) == 0 ? frames : -1;
}

void Click(QWidget* inControl)
{
    ASSERT_NE(inControl, nullptr);
    QTest::mouseClick(inControl, Qt::LeftButton, {}, inControl->rect().center());
}

class RecorderWindowsTest : public GeneratorDocumentTest {
protected:
    RecorderWindowsTest() : GeneratorDocumentTest(kFrames, kRate, 2, 1) {}

    CAudioInputRecorderDoc* OpenInputRecorder()
    {
        return OpenDocument<CAudioInputRecorderDoc>(kAGMgrCmdOpenInputRecorder);
    }

    // An input recorder opened from its menu command, with the parts of its
    // window the tests press and read; every pointer set when ok.
    struct Recorder {
        CAudioInputRecorderDoc* document = nullptr;
        CXAudioInputRecDocWnd* window = nullptr;
        CAudioInputRecorder* recorder = nullptr;
        CXAudioGeneratorRecCtrlGUI* transport = nullptr;
        CXAudioRecorderGUI* display = nullptr;
        bool ok = false;
    };
    Recorder OpenRecorderWindow()
    {
        Recorder opened;
        opened.document = OpenInputRecorder();
        if (opened.document == nullptr)
            return opened;
        opened.window = dynamic_cast<CXAudioInputRecDocWnd*>(opened.document->GetDocWindow());
        opened.recorder = opened.document->GetInputRecorder();
        if (opened.window != nullptr) {
            opened.transport = opened.window->GetTransport();
            opened.display = opened.window->GetDisplay();
        }
        opened.ok = opened.window != nullptr && opened.recorder != nullptr && opened.transport != nullptr &&
                    opened.display != nullptr;
        return opened;
    }

    // The recorded file is 16-bit stereo at 44100 Hz and holds inFrames
    // frames of the tone from frame inFrom on (within one step).
    void ExpectTakeOfTone(const std::string& inPath, const std::vector<float>& inTone, std::size_t inFrom,
                          std::size_t inFrames)
    {
        AifcRead read;
        ASSERT_TRUE(ReadWithAifc(inPath, mDir, read));
        EXPECT_EQ(read.channels, 2);
        EXPECT_EQ(read.width, 2);
        EXPECT_EQ(read.rate, 44100);
        ASSERT_EQ(read.samples.size(), 2u * inFrames);
        for (std::size_t i = 0; i < read.samples.size(); ++i)
            ASSERT_NEAR(read.samples[i], inTone[2 * inFrom + i] * 32768.0, 1.0) << i;
    }

    // The positions of the markers an editor opened on the file shows.
    std::vector<std::uint32_t> MarkersInFile(const std::string& inPath)
    {
        std::vector<std::uint32_t> positions;
        CAudioFileEditorDoc* editor = Open(inPath);
        EXPECT_NE(editor, nullptr) << inPath;
        if (editor == nullptr)
            return positions;
        CAudioSample* sample = editor->GetAudioSample();
        for (std::uint32_t i = 1; i <= sample->GetNumOfGenericMarkers(); ++i)
            positions.push_back(static_cast<std::uint32_t>(sample->GetGenericMarkerAtIndex(i)->GetPosition()));
        return positions;
    }

    // A 440 Hz tone: sine on the left, cosine at half level on the right.
    static std::vector<float> Tone(std::size_t inFrames)
    {
        std::vector<float> tone(inFrames * 2);
        for (std::size_t f = 0; f < inFrames; ++f) {
            const double phase = 2.0 * M_PI * 440.0 * static_cast<double>(f) / kRate;
            tone[2 * f] = static_cast<float>(0.5 * std::sin(phase));
            tone[2 * f + 1] = static_cast<float>(0.25 * std::cos(phase));
        }
        return tone;
    }

    // Runs inCycles cycles, the device feeding the signal on from where it
    // stopped, with the recorder's tick after each.
    void Run(const std::vector<float>& inSignal, std::size_t inCycles, CAudioRecorder* inRecorder)
    {
        for (std::size_t cycle = 0; cycle < inCycles; ++cycle) {
            ASSERT_EQ(mAudio.Device().RunCycles(1, &inSignal, nullptr), 1u);
            inRecorder->DoTimePoll(nullptr);
        }
    }

};

TEST_F(RecorderWindowsTest, ATakeOfAToneThroughTheButtonsIsInTheFileTheDisplayDescribes)
{
    const Recorder opened = OpenRecorderWindow();
    ASSERT_TRUE(opened.ok);
    [[maybe_unused]] auto [document, window, recorder, transport, display, ok] = opened;
    const std::string path = recorder->GetAudioFile()->GetFullPathName().GetUTF8();

    // The new file is under the test's home, and the display says so.
    const char* home = std::getenv("VELMORA_HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(path.rfind(home, 0), 0u) << path;
    EXPECT_EQ(display->GetPathText()->GetDescriptor(), path);
    EXPECT_EQ(display->GetFormatText()->GetDescriptor(), "AIFF - Stereo - 16 Bits - 44100 Hz");

    // The disk time is the free space of the file's disk at 44100 x 2 x 2
    // bytes a second (other processes write meanwhile: within 1 %).
    struct statvfs disk {};
    ASSERT_EQ(::statvfs(path.c_str(), &disk), 0);
    const double freeBytes = static_cast<double>(disk.f_bavail) * static_cast<double>(disk.f_frsize);
    const double expectedMs = std::min(freeBytes * 1000.0 / (kRate * 4.0), 2147483647.0);
    EXPECT_NEAR(display->GetDiskTimeField()->GetValue(), expectedMs, expectedMs * 0.01 + 1.0);

    const std::vector<float> tone = Tone(100 * kFrames);
    Click(transport->GetRecordButton());
    EXPECT_EQ(recorder->GetRequestedPlayingState(), kPlayStateRecording);
    Run(tone, 50, recorder);
    Click(transport->GetMarkerButton());
    EXPECT_EQ(display->GetMarkerOrigin(), 50 * kFrames);
    Run(tone, 20, recorder);
    // The time since the marker follows the writing position.
    EXPECT_EQ(display->GetPartialTimeField()->GetValue(), 200);
    Run(tone, 30, recorder);
    Click(transport->GetStopButton());
    recorder->DoTimePoll(nullptr);
    EXPECT_EQ(transport->GetRecordButton()->GetValue(), 0);
    EXPECT_EQ(display->GetTotalTimeField()->GetValue(), 1000);
    EXPECT_EQ(display->GetMarkerOrigin(), 0u);

    // OK ends the take and lets go of the file, which stays on disk.
    Click(window->GetRootControl()->findChild<QPushButton*>("ok"));
    EXPECT_TRUE(document->IsClosed());
    QCoreApplication::processEvents();
    ASSERT_TRUE(fs::exists(path));

    ExpectTakeOfTone(path, tone, 0, tone.size() / 2);

    // The record marker is in the file: an editor opened on it shows it.
    const std::vector<std::uint32_t> markers = MarkersInFile(path);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_NEAR(static_cast<double>(markers[0]), 22050.0, kRate / 440.0);
}

TEST_F(RecorderWindowsTest, ClosingTheWindowMidTakeLeavesAWholeFileAndAnEmptyTakeLeavesNone)
{
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed";
    CAudioInputRecorderDoc* document = OpenInputRecorder();
    ASSERT_NE(document, nullptr);
    CAudioInputRecorder* recorder = document->GetInputRecorder();
    const std::string path = recorder->GetAudioFile()->GetFullPathName().GetUTF8();
    const std::vector<float> tone = Tone(30 * kFrames);
    ASSERT_EQ(recorder->DoCommand(kTransportCmdRecord, nullptr), 0);
    Run(tone, 30, recorder);
    document->GetDocWindow()->Close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(CAudioGeneratorDoc::GetAudioGeneratorDocList().empty());
    EXPECT_EQ(SoxFrames(path), static_cast<long>(30 * kFrames));

    // A recorder closed without a take leaves no empty file behind.
    CAudioInputRecorderDoc* idle = OpenInputRecorder();
    ASSERT_NE(idle, nullptr);
    const std::string idlePath = idle->GetInputRecorder()->GetAudioFile()->GetFullPathName().GetUTF8();
    ASSERT_TRUE(fs::exists(idlePath));
    idle->GetDocWindow()->Close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(fs::exists(idlePath));
}

// While a take runs, the file's header counts the frames the disk took so
// far: the file as a crash or a kill leaves it mid-take is a whole file of
// the take up to there (its header said no frames until the take ended,
// and readers saw nothing of it).
TEST_F(RecorderWindowsTest, AFileLeftMidTakeIsAWholeFileOfWhatReachedTheDisk)
{
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed";
    struct RestoredFormat {
        std::int16_t format = CAudioRecorder::GetNewRecAudioFileFormat();
        std::int16_t resolution = CAudioRecorder::GetNewRecSampleResolution();
        ~RestoredFormat()
        {
            CAudioRecorder::SetNewRecAudioFileFormat(format);
            CAudioRecorder::SetNewRecSampleResolution(resolution);
        }
    } restored;
    const struct {
        const char* what;
        std::int16_t format;     // 1 AIFF, 2 WAVE
        std::int16_t resolution; // 2 16-bit, 3 24-bit, 5 float
        std::uint64_t frameBytes;
    } kCases[] = {{"AIFF 16-bit", 1, 2, 4}, {"WAVE 24-bit", 2, 3, 6}, {"AIFF float", 1, 5, 8}};
    // The device goes on with the tone where it stopped: each case records more of it.
    const std::vector<float> tone = Tone(std::size(kCases) * 150 * kFrames);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        CAudioRecorder::SetNewRecAudioFileFormat(c.format);
        CAudioRecorder::SetNewRecSampleResolution(c.resolution);
        const Recorder opened = OpenRecorderWindow();
        ASSERT_TRUE(opened.ok);
        const std::string path = opened.recorder->GetAudioFile()->GetFullPathName().GetUTF8();
        Click(opened.transport->GetRecordButton());
        // Several of the file's write buffers, the last one partly filled.
        // The cycles run faster than real time: each waits for the disk.
        for (int cycle = 0; cycle < 150; ++cycle) {
            ASSERT_EQ(mAudio.Device().RunCycles(1, &tone, nullptr), 1u);
            ASSERT_EQ(opened.recorder->GetAudioFile()->WaitForIOASyncCompletition(600), 0);
            opened.recorder->DoTimePoll(nullptr);
        }
        const std::string left = (mDir / ("left " + fs::path(path).filename().string())).string();
        fs::remove(left);
        fs::copy_file(path, left);

        Click(opened.transport->GetStopButton());
        opened.recorder->DoTimePoll(nullptr);
        Click(opened.window->GetRootControl()->findChild<QPushButton*>("ok"));
        QCoreApplication::processEvents();
        const long whole = SoxFrames(path);
        ASSERT_EQ(whole, static_cast<long>(150 * kFrames));
        const std::uint64_t headerBytes = fs::file_size(path) - static_cast<std::uint64_t>(whole) * c.frameBytes;

        // The header of the file left mid-take counts every frame it holds,
        // and they are the take's first frames.
        const long frames = SoxFrames(left);
        ASSERT_GT(frames, 0);
        EXPECT_EQ(headerBytes + static_cast<std::uint64_t>(frames) * c.frameBytes, fs::file_size(left));
        const std::string leftBytes = ReadBytes(left);
        const std::string wholeBytes = ReadBytes(path);
        const std::size_t soundBytes = static_cast<std::size_t>(frames) * c.frameBytes;
        ASSERT_GE(leftBytes.size(), headerBytes + soundBytes);
        EXPECT_TRUE(leftBytes.compare(headerBytes, soundBytes, wholeBytes, headerBytes, soundBytes) == 0);
    }
}

// New File lets go of the take just recorded, stopped first or still
// running: the take stays on disk whole, and the next one goes into the file
// the user chose, which the display then names.
TEST_F(RecorderWindowsTest, NewFileKeepsTheTakeJustRecordedOnDisk)
{
    const Recorder opened = OpenRecorderWindow();
    ASSERT_TRUE(opened.ok);
    [[maybe_unused]] auto [document, window, recorder, transport, display, ok] = opened;
    const std::vector<float> tone = Tone(20 * kFrames);
    struct Case {
        const char* what;
        bool stopFirst;
        const char* next;
    };
    for (const Case& c : {Case{"stopped", true, "second.aif"}, Case{"running", false, "third.aif"}}) {
        SCOPED_TRACE(c.what);
        const std::string take = recorder->GetAudioFile()->GetFullPathName().GetUTF8();
        Click(transport->GetRecordButton());
        Run(tone, 20, recorder);
        if (c.stopFirst) {
            Click(transport->GetStopButton());
            recorder->DoTimePoll(nullptr);
        }
        const std::string next = Path(c.next);
        mDialogs.QueuePutFile({true, next, false});
        Click(window->GetDisplay()->GetNewFileButton());
        EXPECT_EQ(recorder->GetAudioFile()->GetFullPathName().GetUTF8(), next);
        EXPECT_EQ(window->GetDisplay()->GetPathText()->GetDescriptor(), next);
        ASSERT_TRUE(fs::exists(take));
        AifcRead read;
        ASSERT_TRUE(ReadWithAifc(take, mDir, read));
        ASSERT_EQ(read.samples.size(), tone.size());
        // The device goes on with the tone where it stopped: the first take
        // is the tone from its start.
        for (std::size_t i = 0; c.stopFirst && i < tone.size(); ++i)
            ASSERT_NEAR(read.samples[i], tone[i] * 32768.0, 1.0) << i;
    }
}

// Rec after Stop goes on in the same file: the second take follows the first
// (before, it was written over the first take from the file's start), the
// display counts the whole file, and a marker of the second take points at
// its place in the file.
TEST_F(RecorderWindowsTest, ASecondTakeFollowsTheFirstInTheFile)
{
    const Recorder opened = OpenRecorderWindow();
    ASSERT_TRUE(opened.ok);
    [[maybe_unused]] auto [document, window, recorder, transport, display, ok] = opened;
    const std::string path = recorder->GetAudioFile()->GetFullPathName().GetUTF8();
    // The device goes on with the tone where it stopped: the two takes
    // together are the tone from its start.
    const std::vector<float> tone = Tone(50 * kFrames);
    Click(transport->GetRecordButton());
    Run(tone, 30, recorder);
    Click(transport->GetStopButton());
    recorder->DoTimePoll(nullptr);
    EXPECT_EQ(display->GetTotalTimeField()->GetValue(), 300);

    Click(transport->GetRecordButton());
    Run(tone, 10, recorder);
    Click(transport->GetMarkerButton());
    Run(tone, 10, recorder);
    EXPECT_EQ(display->GetTotalTimeField()->GetValue(), 500);
    Click(transport->GetStopButton());
    recorder->DoTimePoll(nullptr);
    EXPECT_EQ(display->GetTotalTimeField()->GetValue(), 500);
    EXPECT_EQ(recorder->GetAudioFile()->GetNumOfFrames(), 50 * kFrames);

    Click(window->GetRootControl()->findChild<QPushButton*>("ok"));
    QCoreApplication::processEvents();
    ExpectTakeOfTone(path, tone, 0, tone.size() / 2);
    EXPECT_EQ(MarkersInFile(path), std::vector<std::uint32_t>{static_cast<std::uint32_t>(40 * kFrames)});
}

// Next File stops the take and goes on in a fresh file of the recordings
// folder, without asking (before, it only stopped): the take stays on disk
// whole with its markers, and the next one goes into the new file.
TEST_F(RecorderWindowsTest, NextFileKeepsTheTakeAndRecordsOnInAFreshFile)
{
    const Recorder opened = OpenRecorderWindow();
    ASSERT_TRUE(opened.ok);
    [[maybe_unused]] auto [document, window, recorder, transport, display, ok] = opened;
    const std::vector<float> tone = Tone(50 * kFrames);
    const std::string first = recorder->GetAudioFile()->GetFullPathName().GetUTF8();
    Click(transport->GetRecordButton());
    Run(tone, 10, recorder);
    Click(transport->GetMarkerButton());
    Run(tone, 20, recorder);
    mDialogs.ClearAsked();
    Click(display->GetStopToNextFileButton());
    EXPECT_TRUE(mDialogs.GetAsked().empty());
    ASSERT_NE(recorder->GetAudioFile(), nullptr);
    const std::string second = recorder->GetAudioFile()->GetFullPathName().GetUTF8();
    EXPECT_NE(second, first);
    EXPECT_EQ(fs::path(second).parent_path(), fs::path(first).parent_path());
    EXPECT_EQ(display->GetPathText()->GetDescriptor(), second);
    EXPECT_EQ(recorder->GetAudioFile()->GetNumOfFrames(), 0u);
    EXPECT_EQ(transport->GetRecordButton()->GetValue(), 0);

    Click(transport->GetRecordButton());
    Run(tone, 20, recorder);
    Click(window->GetRootControl()->findChild<QPushButton*>("ok"));
    QCoreApplication::processEvents();
    ExpectTakeOfTone(first, tone, 0, 30 * kFrames);
    ExpectTakeOfTone(second, tone, 30 * kFrames, 20 * kFrames);
    // The first take's marker went with its file, not into the next one.
    EXPECT_EQ(MarkersInFile(first), std::vector<std::uint32_t>{static_cast<std::uint32_t>(10 * kFrames)});
    EXPECT_TRUE(MarkersInFile(second).empty());
}

TEST_F(RecorderWindowsTest, AMissingRecordingFolderIsAlertedAndGivesNoRecorder)
{
    fs::remove_all(mRecordings);
    CAudioGeneratorDoc* document = nullptr;
    EXPECT_NE(mManager->DoCommand(kAGMgrCmdOpenInputRecorder, &document), 0);
    EXPECT_EQ(document, nullptr);
    EXPECT_FALSE(mAlerts.GetRecords().empty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(CAudioGeneratorDoc::GetAudioGeneratorDocList().empty());
    EXPECT_FALSE(fs::exists(mRecordings));
}

TEST_F(RecorderWindowsTest, TheMasterOutputRecorderWindowOnlyHidesOnItsCloseBox)
{
    auto* document = OpenDocument<CAudioMasterOutRecDoc>(kAGMgrCmdOpenMasterOutRecorder);
    ASSERT_NE(document, nullptr);
    auto* window = dynamic_cast<CXAudioMasterOutRecDocWnd*>(document->GetDocWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetDisplay(), nullptr);
    ASSERT_NE(window->GetOnOffView(), nullptr);
    // The on/off toggle is the recorder's.
    EXPECT_EQ(window->GetOnOffView()->GetManager(), document->GetRecorder());
    window->show();
    // OK and the close box ask for the next file through the save dialog
    // (no answer here); the close box only hides the window.
    for (const bool ok : {true, false}) {
        mDialogs.ClearAsked();
        if (ok)
            EXPECT_TRUE(window->HandleCommand(kCmdDialogOK));
        else
            window->Close();
        ASSERT_EQ(mDialogs.GetAsked().size(), 1u) << ok;
        EXPECT_EQ(mDialogs.GetAsked()[0].kind, ScriptedFileDialogs::Kind::kPutFile);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(document->IsClosed());
    EXPECT_EQ(document->GetDocWindow(), window);
}

TEST_F(RecorderWindowsTest, AWindowWithoutDocumentTakesOKAndDoesNothingElse)
{
    CXAudioMasterOutRecDocWnd master(CXAudioMasterOutRecDocWnd::kWindowName, CXAudioMasterOutRecDocWnd::kInterfaceFile,
                                     nullptr);
    CXAudioInputRecDocWnd input(CXAudioInputRecDocWnd::kWindowName, CXAudioInputRecDocWnd::kInterfaceFile, nullptr);
    for (CXDocWindow* window : std::initializer_list<CXDocWindow*>{&master, &input})
        EXPECT_TRUE(window->HandleCommand(kCmdDialogOK));
    EXPECT_TRUE(mDialogs.GetAsked().empty());
    // Without a recorder nothing is built.
    EXPECT_EQ(master.Initialize(nullptr), kErrNilPointer);
    EXPECT_EQ(input.Initialize(nullptr), kErrNilPointer);
}


// The live input and recorder windows follow the window the user resizes:
// the content fills the window below its menu bar, the meters grow with its
// height, the recorder display widens with it, OK keeps to the bottom-right
// corner, and no views that stood apart come to overlap (before, the content
// kept the size the window opened with: a larger window showed an empty band
// beside and below it).
TEST_F(RecorderWindowsTest, TheWindowsContentFollowsTheWindowTheUserResized)
{
    struct Case {
        const char* name;
        std::int32_t command;
        bool hasDisplay;
    };
    for (const Case& c : {Case{"live input", kAGMgrCmdOpenLiveInput, false},
                          Case{"input recorder", kAGMgrCmdOpenInputRecorder, true},
                          Case{"master output recorder", kAGMgrCmdOpenMasterOutRecorder, true}}) {
        SCOPED_TRACE(c.name);
        auto* document = OpenDocument<CAudioGeneratorDoc>(c.command);
        ASSERT_NE(document, nullptr);
        CXWindow* window = document->GetDocWindow();
        ASSERT_NE(window, nullptr);
        window->show();
        QCoreApplication::processEvents();
        QWidget* root = window->GetRootControl();
        ASSERT_NE(root, nullptr);
        const auto shown = [&] {
            std::vector<QWidget*> views;
            for (QWidget* view : root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (view->isVisibleTo(window))
                    views.push_back(view);
            return views;
        };
        std::map<QWidget*, QRect> before;
        for (QWidget* view : shown())
            before[view] = view->geometry();
        QWidget* meter = CXView::FindHIViewByID(root, {TypeCode("Vmtr"), 10150});
        QWidget* ok = root->findChild<QPushButton*>("ok");
        QWidget* display = c.hasDisplay ? root->findChild<QWidget*>("displayBack") : nullptr;
        ASSERT_NE(meter, nullptr);
        ASSERT_EQ(display != nullptr, c.hasDisplay);
        const int meterHeight = meter->height();
        const int displayWidth = display != nullptr ? display->width() : 0;
        const QPoint okFromCorner = ok != nullptr ? root->rect().bottomRight() - ok->geometry().bottomRight() : QPoint();

        const QSize opened = window->size();
        window->resize(opened + QSize(240, 60));
        QCoreApplication::processEvents();
        ASSERT_EQ(window->size(), opened + QSize(240, 60));
        EXPECT_EQ(root->size(), window->size() - QSize(0, window->GetMenuBarHeight()));
        EXPECT_EQ(meter->height(), meterHeight + 60);
        if (display != nullptr) {
            EXPECT_EQ(display->width(), displayWidth + 240);
        }
        if (ok != nullptr) {
            EXPECT_EQ(root->rect().bottomRight() - ok->geometry().bottomRight(), okFromCorner);
        }
        const std::vector<QWidget*> views = shown();
        for (QWidget* view : views) {
            EXPECT_TRUE(root->rect().contains(view->geometry())) << view->objectName().toStdString();
            for (QWidget* other : views) {
                if (view < other && before.count(view) != 0 && before.count(other) != 0 &&
                    !before[view].intersects(before[other])) {
                    EXPECT_FALSE(view->geometry().intersects(other->geometry()))
                        << view->objectName().toStdString() << " and " << other->objectName().toStdString();
                }
            }
        }
        window->resize(opened);
        QCoreApplication::processEvents();
        EXPECT_EQ(meter->height(), meterHeight);
    }
}

// The recorders' time fields show the longest time a field can hold whole
// (596 hours): a large disk holds more than 99 hours of CD audio, and before,
// the "Disk holds" field cut the first digit of such a time.
TEST_F(RecorderWindowsTest, TheTimeFieldsShowTheirLongestTimesWhole)
{
    struct Case {
        const char* name;
        std::int32_t command;
    };
    for (const Case& c : {Case{"input recorder", kAGMgrCmdOpenInputRecorder},
                          Case{"master output recorder", kAGMgrCmdOpenMasterOutRecorder}}) {
        SCOPED_TRACE(c.name);
        auto* document = OpenDocument<CAudioGeneratorDoc>(c.command);
        ASSERT_NE(document, nullptr);
        CXWindow* window = document->GetDocWindow();
        CXAudioRecorderGUI* display = nullptr;
        if (auto* input = dynamic_cast<CXAudioInputRecDocWnd*>(window))
            display = input->GetDisplay();
        else if (auto* master = dynamic_cast<CXAudioMasterOutRecDocWnd*>(window))
            display = master->GetDisplay();
        ASSERT_NE(display, nullptr);
        window->show();
        QCoreApplication::processEvents();
        for (CXMultiEditNumCntrl* field :
             {display->GetTotalTimeField(), display->GetPartialTimeField(), display->GetDiskTimeField()}) {
            ASSERT_NE(field, nullptr);
            for (const std::int32_t value : {359999999, std::numeric_limits<std::int32_t>::max()}) {
                field->SetValue(value, false);
                EXPECT_TRUE(ShowsTextWhole(*field, field->GetDescriptor())) << field->objectName().toStdString();
            }
        }
    }
}

} // namespace
