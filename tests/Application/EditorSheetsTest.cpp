// The editor's sheets through the document's commands: silence inserted
// where the sheet says, the loop of bars, the peak report and its marker,
// resampling by list item, and the file information sheet, whose OK without
// a change leaves the file unmodified.

#include <cmath>
#include <cstdio>
#include <string>

#include <QCoreApplication>
#include <QDialog>

#include "CAudioLoop.h"
#include "CAudioMarker.h"
#include "CAudioSelection.h"
#include "CXAudioFileEditorWnd.h"
#include "CXAudioFileInfoDLG.h"
#include "CXBpmLoopDLG.h"
#include "CXEditNumCntrl.h"
#include "CXFloatEditCntrl.h"
#include "CXInsertSilenceDLG.h"
#include "CXMultiEditNumCntrl.h"
#include "CXPeakRMSInfoDLG.h"
#include "CXResamplingDLG.h"
#include "CXSheetChoices.h"
#include "CXWaveEditorView.h"
#include "DocumentTestSupport.h"
#include "SheetControls.h"
#include "StatusCodes.h"

namespace {

using namespace doctest;

// Drives the editor's modal sheets the way a user would and checks what reaches the document. A
// test sends the document a command, finds the sheet that opened among the editor window's
// children with OpenSheet, sets its fields or reads its texts, and ends it through Close with OK
// or Cancel. The results are then read from the sample, the undo text, the window's file line or a
// saved copy. The remembered sheet choices and the rate question are static, so they are put back
// around each test.
class EditorSheetsTest : public EditorFixtureTest {
protected:
    void SetUp() override
    {
        CXSheetChoices::Reset();
        EditorFixtureTest::SetUp();
    }
    void TearDown() override
    {
        // The question a test installs may capture that test's locals by reference, so it must not
        // outlive the test. Removing it here also covers a test that an ASSERT ended early.
        CXAudioFileInfoDLG::SetRateQuestion(nullptr);
        CXSheetChoices::Reset();
        EditorFixtureTest::TearDown();
    }
    // Searches the window of mDocument only, so a test working on another document has to swap
    // that one in first. The visible host is required so that a sheet already dismissed but not
    // yet deleted is not returned. Gives nullptr when there is no window or no such sheet; the
    // caller does not own the result.
    template <class Sheet> Sheet* OpenSheet() const
    {
        CXAudioFileEditorWnd* window = mDocument->GetEditorWindow();
        if (window == nullptr)
            return nullptr;
        for (QWidget* widget : window->findChildren<QWidget*>())
            if (auto* sheet = dynamic_cast<Sheet*>(widget); sheet != nullptr && sheet->GetHost() != nullptr &&
                                                            sheet->GetHost()->isVisible())
                return sheet;
        return nullptr;
    }
    void Close(CXSheetDLG* inSheet, std::int32_t inCommand)
    {
        inSheet->ProcessCommand(inCommand);
        QCoreApplication::processEvents();
        // processEvents alone does not deliver deferred deletions outside a running event loop, so
        // they are sent explicitly. Treat the sheet pointer as dead after Close; a later OpenSheet
        // must not find the old one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(EditorSheetsTest, SilenceGoesInAtThePlayPositionAndUndoTakesItOut)
{
    ASSERT_EQ(mSample->DoGoTo(1000), 0);
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kInsertSilenceAtPlay, nullptr));
    auto* sheet = OpenSheet<CXInsertSilenceDLG>();
    ASSERT_NE(sheet, nullptr);
    // The document's commands stay locked for as long as the sheet is up and are free again once
    // it has closed.
    EXPECT_TRUE(mDocument->AreCmdsLocked());
    sheet->GetFramesField()->SetValue(44100);
    // The broadcast passes the new value on to the sheet, as an entry in the field would.
    sheet->GetFramesField()->BroadcastValueMessage();
    Close(sheet, kCmdDialogOK);
    EXPECT_FALSE(mDocument->AreCmdsLocked());
    ASSERT_EQ(mAlerts.GetCount(), 0u) << mAlerts.GetLast().request.message;

    const SoundData silenced = Saved("silenced.wav");
    ASSERT_EQ(silenced.frames, 88200 + 44100);
    // Samples are interleaved stereo, so frame n begins at index 2 * n and i / 2 in a failure
    // message is the frame. The three loops cover the untouched head, the gap of frames 1000 to
    // 45099, and the old tail moved back by 44100 frames.
    for (std::size_t i = 0; i < 2 * 1000; ++i)
        ASSERT_EQ(silenced.samples[i], mOriginal.samples[i]) << i / 2;
    for (std::size_t i = 2 * 1000; i < 2 * 45100; ++i)
        ASSERT_EQ(silenced.samples[i], 0.0f) << i / 2;
    for (std::size_t i = 2 * 1000; i < mOriginal.samples.size(); ++i)
        ASSERT_EQ(silenced.samples[i + 2 * 44100], mOriginal.samples[i]) << i / 2;
    // The inserted stretch becomes the selection: 1000 + 44100 = 45100, with the end exclusive.
    EXPECT_EQ(mSample->GetAudioSelectionStart(), 1000u);
    EXPECT_EQ(mSample->GetAudioSelectionEnd(), 45100u);
    EXPECT_EQ(UndoText(), "Undo Insert Silence");
    EXPECT_EQ(FileLine(), "44100 Hz, 16-bit, Stereo, 0:03.000") << "the window's file line follows the length";

    ASSERT_TRUE(mDocument->ObeyCommand(kCmdUndo, nullptr));
    EXPECT_EQ(Saved("undone.wav").samples, mOriginal.samples);
    EXPECT_EQ(FileLine(), "44100 Hz, 16-bit, Stereo, 0:02.000");
}

TEST_F(EditorSheetsTest, LoopOfBarsSetsLoopAndTempoOrIsRefused)
{
    struct Case {
        const char* name;
        std::int32_t bars, beatsPerBar;
        double tempo;
        std::int32_t placement;
        bool accepted;
        std::uint32_t start, end;
    };
    // The file has 88200 frames at 44100 Hz. Four beats at 120 BPM last 2 s, all 88200 frames; two
    // beats take 44100, so a loop placed at the end starts at 88200 - 44100 = 44100. Eight beats
    // need 176400 frames and do not fit. The last case is 98901 beats of a minute each, about
    // 261.7 billion frames, which overflows 32 bits and must not wrap round to a length that seems
    // to fit.
    const Case cases[] = {
        {"one bar of four at 120 from the start", 1, 4, 120.0, 3, true, 0, 88200},
        {"half of it ending at the file's end", 1, 2, 120.0, 2, true, 44100, 88200},
        {"longer than the file", 2, 4, 120.0, 2, false, 0, 0},
        {"999 bars of 99 at 1 BPM", 999, 99, 1.0, 3, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read afresh for each case because the accepted ones change the loop. A refused case must
        // leave the loop of the case before it, here 44100 to 88200.
        CAudioLoop before;
        mSample->GetAudioLoop(&before);
        const std::size_t alerts = mAlerts.GetCount();
        ASSERT_TRUE(mDocument->ObeyCommand(2244, nullptr));
        auto* sheet = OpenSheet<CXBpmLoopDLG>();
        ASSERT_NE(sheet, nullptr);
        sheet->GetBarsField()->SetValue(c.bars);
        sheet->GetBeatsPerBarField()->SetValue(c.beatsPerBar);
        sheet->GetTempoField()->SetValue(c.tempo, true);
        sheet->GetPlacementMenu()->SetValue(c.placement);
        Close(sheet, kCmdDialogOK);
        CAudioLoop loop;
        mSample->GetAudioLoop(&loop);
        if (c.accepted) {
            EXPECT_EQ(mAlerts.GetCount(), alerts);
            EXPECT_EQ(loop.GetLoopStart(), c.start);
            EXPECT_EQ(loop.GetLoopEnd(), c.end);
            EXPECT_FLOAT_EQ(mSample->GetBPMTempo(), static_cast<float>(c.tempo));
        } else {
            // A refusal shows exactly one alert; the loop has to be unchanged as well.
            EXPECT_EQ(mAlerts.GetCount(), alerts + 1);
            EXPECT_EQ(loop.GetLoopStart(), before.GetLoopStart());
            EXPECT_EQ(loop.GetLoopEnd(), before.GetLoopEnd());
        }
    }
}

TEST_F(EditorSheetsTest, PeakReportOKAddsAMarkerAtThePeak)
{
    const std::uint32_t markers = mSample->GetNumOfGenericMarkers();
    ASSERT_TRUE(mDocument->ObeyCommand(2280, nullptr));
    auto* sheet = OpenSheet<CXPeakRMSInfoDLG>();
    ASSERT_NE(sheet, nullptr);
    QWidget* root = sheet->GetRootControl();
    // Text 2100 is the frame of the peak, 2102 its value and 2107 the number of clipped samples.
    EXPECT_EQ(SheetControls::GetText(root, TypeCode("TxCT"), 2100), "30000") << "the fixture's 0.5 at frame 30000";
    EXPECT_EQ(SheetControls::GetText(root, TypeCode("TxCT"), 2102), "0.50");
    EXPECT_EQ(SheetControls::GetText(root, TypeCode("TxCT"), 2107), "0");
    Close(sheet, kCmdDialogOK);
    ASSERT_EQ(mSample->GetNumOfGenericMarkers(), markers + 1);
    // Marker indexes count from 1, so the old count plus one is the last marker.
    const CAudioMarker* marker = mSample->GetGenericMarkerAtIndex(static_cast<std::int32_t>(markers + 1));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetPosition(), 30000u);
    ConstStringPtr name = marker->GetMarkerName();
    // The name is a Pascal string: its first byte is the length and the characters follow without
    // a terminator to rely on.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Peak - 0");
}

TEST_F(EditorSheetsTest, ResamplingToItemTenGives96000AndIsOfferedAgain)
{
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kResampleDialog, nullptr));
    auto* sheet = OpenSheet<CXResamplingDLG>();
    ASSERT_NE(sheet, nullptr);
    // The menu's value is the item's number, not a rate; item 10 stands for 96000 Hz.
    sheet->GetRateMenu()->SetValue(10);
    Close(sheet, kCmdDialogOK);
    EXPECT_EQ(mSample->GetSamplingFreq(), 96000.0f);
    EXPECT_EQ(Saved("resampled.wav").rate, 96000);
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kResampleDialog, nullptr));
    // The first sheet was deleted in Close, so the pointer has to be fetched again.
    sheet = OpenSheet<CXResamplingDLG>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetRateMenu()->GetValue(), 10);
    EXPECT_EQ(sheet->GetCustomRateField()->GetValue(), 96000);
    Close(sheet, kCmdDialogCancel);
}

TEST_F(EditorSheetsTest, FileInformationShowsTheFileAndAppliesOnlyChanges)
{
    std::uint32_t answer = 22050;
    // Stands in for the question about the new rate, so that no dialog waits for an answer. It
    // returns 1 and the sheet then takes the rate it wrote.
    CXAudioFileInfoDLG::SetRateQuestion([&answer](std::uint32_t* outRate) {
        *outRate = answer;
        return 1;
    });
    ASSERT_FALSE(mDocument->IsModified());
    struct Step {
        const char* name;
        bool askRate;
        std::int32_t command;
        float rate;
        bool modified;
    };
    // The order matters, since the steps share one document and each expects the sheet to open on
    // 44100 Hz. The two that must change nothing come first, and the one that alters the rate
    // comes last.
    const Step steps[] = {{"22050, then Cancel", true, kCmdDialogCancel, 44100.0f, false},
                          {"OK without a change", false, kCmdDialogOK, 44100.0f, false},
                          {"22050, then OK", true, kCmdDialogOK, 22050.0f, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(mDocument->ObeyCommand(4019, nullptr));
        auto* sheet = OpenSheet<CXAudioFileInfoDLG>();
        ASSERT_NE(sheet, nullptr);
        const std::pair<std::int32_t, const char*> shown[] = {{2001, "44100"},  {2002, "88200"}, {2004, "00:00:02:000"},
                                                             {2005, "WAVE"},   {2006, "Stereo"}, {2007, "16"},
                                                             {3003, "OFF"}};
        for (const auto& [id, text] : shown)
            EXPECT_EQ(sheet->GetInfoText(id), text) << id;
        if (step.askRate) {
            std::int32_t pressed = 1;
            // Delivers the button's message straight to the sheet, without a click.
            sheet->ListenToMessageFromController(CXAudioFileInfoDLG::kSetRateButtonID, &pressed);
            EXPECT_EQ(sheet->GetInfoText(2001), "22050");
            // Only the rate is reinterpreted, the frames stay: 88200 / 22050 = 4 s instead of 2 s.
            // Until OK this shows in the sheet alone, which the Cancel step proves.
            EXPECT_EQ(sheet->GetInfoText(2004), "00:00:04:000");
        }
        Close(sheet, step.command);
        EXPECT_EQ(mSample->GetSamplingFreq(), step.rate);
        EXPECT_EQ(mDocument->IsModified(), step.modified);
    }
}

TEST_F(EditorSheetsTest, FileInformationOfAFractionalRateShowsItsTimesAndKeepsItsRate)
{
    // A minute at 22254.545 Hz, a rate of old sound files: the rate is shown
    // as it is, the times are those of that rate, as the editor shows them,
    // and OK without a change leaves the rate as it was.
    const std::string path = Path("fractional.aif");
    // Needs sox on the search path. 60 s at this rate are 1335272.73 frames, and the file comes
    // out with 1335273.
    const std::string command = "sox -n -r 22254.545454 -c 1 -b 16 '" + path + "' synth 60 sine 440 vol -12dB";
    ASSERT_EQ(std::system(command.c_str()), 0);
    CAudioFileEditorDoc* fractional = Open(path);
    ASSERT_NE(fractional, nullptr);
    CAudioSample* sample = fractional->GetAudioSample();
    const float rate = sample->GetSamplingFreq();
    // With a whole rate the checks below would pass without proving anything about fractions.
    ASSERT_NE(rate, std::trunc(rate));
    // OpenSheet looks at mDocument, so the second document takes its place until the swap at the
    // end gives the fixture its own back.
    std::swap(mDocument, fractional);
    ASSERT_TRUE(mDocument->ObeyCommand(4019, nullptr));
    auto* sheet = OpenSheet<CXAudioFileInfoDLG>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetInfoText(2001), "22254.545");
    EXPECT_EQ(sheet->GetInfoText(2002), "1335273");
    EXPECT_EQ(sheet->GetInfoText(2004), "00:01:00:000") << "1335273 frames are 60000.00 ms at the file's rate";
    EXPECT_EQ(FileLine(), "22254.545 Hz, 16-bit, Mono, 1:00.000");
    EXPECT_EQ(CXWaveEditorView::AudioFileInfoText(sample), "AIFF-22254.545-16");
    Close(sheet, kCmdDialogOK);
    EXPECT_EQ(sample->GetSamplingFreq(), rate);
    EXPECT_FALSE(mDocument->IsModified());

    // Silence as long as the file reads the file's minute, and that minute
    // typed gives the frames of the file's rate, not of a whole-hertz one.
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kInsertSilenceAtPlay, nullptr));
    auto* silence = OpenSheet<CXInsertSilenceDLG>();
    ASSERT_NE(silence, nullptr);
    silence->GetFramesField()->SetValue(1335273);
    silence->GetFramesField()->BroadcastValueMessage();
    EXPECT_EQ(silence->GetTimeField()->GetValue(), 60000);
    silence->GetTimeField()->SetValue(60000);
    silence->GetTimeField()->BroadcastValueMessage();
    // Time to frames rounds down, so the trip through 60000 ms loses one frame of the 1335273. A
    // rate cut to 22254 Hz would give 1335240 instead.
    EXPECT_EQ(silence->GetFramesField()->GetValue(), 1335272) << "60000 ms are 1335272.7 frames";
    Close(silence, kCmdDialogCancel);
    std::swap(mDocument, fractional);
}

TEST_F(EditorSheetsTest, FileInformationSendsChangedMidiParameters)
{
    ASSERT_TRUE(mDocument->ObeyCommand(4019, nullptr));
    auto* sheet = OpenSheet<CXAudioFileInfoDLG>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->GetMidiField(0), nullptr);
    EXPECT_EQ(sheet->GetMidiField(0)->GetValue(), 60);
    sheet->GetMidiField(0)->SetValue(72);
    Close(sheet, kCmdDialogOK);
    EXPECT_TRUE(mDocument->IsModified());
    CAudioFilePrms* prms = mSample->GetAudioFilePrms();
    ASSERT_NE(prms, nullptr);
    CAudioMidiPrms midi;
    prms->GetAudioMidiPrms(&midi);
    // The parameters object is released once its MIDI part has been copied into the local, which
    // remains valid for the check.
    prms->Release(nullptr);
    EXPECT_EQ(midi.mBaseNote, 72);
}

// What sox reports as the overall RMS level of a file, in dB.
double SoxRmsLevel(const std::string& inPath)
{
    // sox writes its statistics to stderr, while popen reads only stdout, hence the redirection.
    const std::string command = "sox '" + inPath + "' -n stats 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return NAN;
    char line[512];
    double level = NAN;
    // Lines that do not begin with this label fail to match and are skipped. With no match at all
    // the level stays NAN, which the caller asserts against.
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        if (std::sscanf(line, "RMS lev dB %lf", &level) == 1)
            break;
    pclose(pipe);
    return level;
}

TEST_F(EditorSheetsTest, PeakReportOfAFloatFileCountsClipsAndMatchesSoxRms)
{
    SoundData data;
    data.rate = 44100;
    data.channels = 1;
    data.frames = 44100;
    data.samples.resize(44100);
    // An amplitude of 0.3 keeps the sine well below full scale, so the peak and the clips can come
    // only from the run written next.
    for (std::size_t i = 0; i < data.samples.size(); ++i)
        data.samples[i] = static_cast<float>(0.3 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 44100.0));
    for (std::size_t i = 20000; i < 20003; ++i)
        data.samples[i] = 1.0f; // a run of three at full scale: two clipped
    const std::string path = Path("clipped.wav");
    ASSERT_TRUE(WriteSound(path, data, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    const double soxLevel = SoxRmsLevel(path);
    ASSERT_FALSE(std::isnan(soxLevel));
    CAudioFileEditorDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(document->ObeyCommand(2280, nullptr));
    CXPeakRMSInfoDLG* sheet = nullptr;
    // OpenSheet would search the fixture's own document, so this one's window is searched
    // directly. A failed cast resets the pointer, which is therefore null if nothing matches.
    for (QWidget* widget : document->GetEditorWindow()->findChildren<QWidget*>())
        if ((sheet = dynamic_cast<CXPeakRMSInfoDLG*>(widget)) != nullptr)
            break;
    ASSERT_NE(sheet, nullptr);
    QWidget* root = sheet->GetRootControl();
    EXPECT_EQ(SheetControls::GetText(root, TypeCode("TxCT"), 2107), "2");
    // The three samples are equally high; the report gives the earliest.
    EXPECT_EQ(SheetControls::GetText(root, TypeCode("TxCT"), 2100), "20000") << "the first full-scale sample";
    EXPECT_NEAR(std::stod(SheetControls::GetText(root, TypeCode("TxCT"), 2106)), soxLevel, 0.01);
    Close(sheet, kCmdDialogCancel);
}

} // namespace
