// The editor's export and sampler-send commands as the menus send them: the
// editor window asks its document for each item's state and hands it the
// chosen command; each export writes its file, and the sampler sends other
// than the Sample Dump stay off and send nothing to a simulated sampler.
#include <cstring>
#include <optional>

#include <QLineEdit>
#include <QTest>

#include "../Samplers/SamplerTestSupport.h"
#include "../Samplers/SimulatedSMDITarget.h"
#include "CAudioFileEditorDoc.h"
#include "CQTUtilities.h"
#include "CSCSI.h"
#include "CSCSIRxTxPrms.h"
#include "CSamplerNetworkMngr.h"
#include "CXAudioFileEditorWnd.h"
#include "DocumentTestSupport.h"
#include "Qt/ScriptedModalRunner.h"

namespace {

using namespace doctest;

class EditorMenuCommandsTest : public EditorFixtureTest {
protected:
    bool Enabled(std::int32_t inCommand)
    {
        bool enabled = false;
        bool mark = false;
        std::string text;
        EXPECT_TRUE(mDocument->GetEditorWindow()->UpdateCommandStatus(inCommand, enabled, mark, text)) << inCommand;
        return enabled;
    }
    void Choose(std::int32_t inCommand)
    {
        ASSERT_TRUE(mDocument->GetEditorWindow()->HandleCommand(inCommand)) << inCommand;
    }
    void PutFile(const std::string& inPath)
    {
        PutFileAnswer answer;
        answer.chosen = true;
        answer.path = inPath;
        answer.replacing = true;
        mDialogs.QueuePutFile(answer);
    }
    // A mono copy of the fixture opened in its own editor.
    CAudioFileEditorDoc* OpenMono()
    {
        const std::string path = Path("mono.wav");
        SoundData mono = mOriginal;
        mono.channels = 1;
        mono.samples.resize(static_cast<std::size_t>(mOriginal.frames));
        for (sf_count_t f = 0; f < mOriginal.frames; ++f)
            mono.samples[static_cast<std::size_t>(f)] = mOriginal.samples[static_cast<std::size_t>(2 * f)];
        EXPECT_TRUE(WriteSound(path, mono, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        return Open(path);
    }
};

TEST_F(EditorMenuCommandsTest, ExportItemsFollowTheChannelsAndTheLock)
{
    struct Case {
        std::int32_t command;
        bool stereo;
        bool mono;
    };
    const bool formats = CQTUtilities::HasExportFormats();
    const Case cases[] = {
        {EditorCmd::kExportToFile, true, true},       {EditorCmd::kExportMonoToStereo, false, true},
        {EditorCmd::kExportStereoToMono, true, false}, {EditorCmd::kExportStereoToLR, true, false},
        {EditorCmd::kExportRawData, true, true},      {EditorCmd::kExportOtherFormat, formats, formats},
    };
    CAudioFileEditorDoc* mono = OpenMono();
    ASSERT_NE(mono, nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ(Enabled(c.command), c.stereo) << c.command;
        bool enabled = false;
        bool mark = false;
        std::string text;
        ASSERT_TRUE(mono->GetEditorWindow()->UpdateCommandStatus(c.command, enabled, mark, text));
        EXPECT_EQ(enabled, c.mono) << c.command << " on a mono file";
    }
    mDocument->LockCmds();
    for (const Case& c : cases)
        EXPECT_FALSE(Enabled(c.command)) << c.command << " while commands are locked";
    mDocument->UnlockCmds();
}

// Each export of the selection writes its files; a selection of one
// channel exports that channel alone, as it is or as a mono file (before,
// both channels were written, or their mix); a name with the extension of
// another format writes that format (before, a ".aif" name held a WAVE
// file).
TEST_F(EditorMenuCommandsTest, EachExportCommandWritesItsFiles)
{
    struct Written {
        std::string name;
        int channels;
        sf_count_t frames;
        int sourceChannel;  // the fixture's channel the file holds unchanged; -1: not compared
        std::string header = "RIFF"; // the format the file is (the fixture's, unless its name says another)
    };
    struct Case {
        std::int32_t command;
        std::uint16_t channel; // of the selection
        std::string chosen;    // the save dialog's answer; empty: a folder is chosen
        bool asks;             // the selection question comes first
        std::vector<Written> files;
    };
    const Case cases[] = {
        {EditorCmd::kExportToFile, kChannelBoth, "as-is.wav", true, {{"as-is.wav", 2, 40000, -1}}},
        {EditorCmd::kExportStereoToMono, kChannelBoth, "mixed.wav", true, {{"mixed.wav", 1, 40000, -1}}},
        {EditorCmd::kExportStereoToLR, kChannelBoth, "", false,
         {{"fixture - L.wav", 1, 40000, 0}, {"fixture - R.wav", 1, 40000, 1}}},
        {EditorCmd::kExportToFile, kChannelLeft, "left.wav", true, {{"left.wav", 1, 40000, 0}}},
        {EditorCmd::kExportToFile, kChannelRight, "right.wav", true, {{"right.wav", 1, 40000, 1}}},
        {EditorCmd::kExportStereoToMono, kChannelLeft, "left mono.wav", true, {{"left mono.wav", 1, 40000, 0}}},
        {EditorCmd::kExportStereoToMono, kChannelRight, "right mono.wav", true, {{"right mono.wav", 1, 40000, 1}}},
        {EditorCmd::kExportToFile, kChannelBoth, "named.aif", true, {{"named.aif", 2, 40000, -1, "FORM"}}},
        {EditorCmd::kExportStereoToMono, kChannelLeft, "named.AIFF", true, {{"named.AIFF", 1, 40000, 0, "FORM"}}},
    };
    std::optional<std::uint16_t> selected;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " of channel " + std::to_string(c.channel));
        if (selected != c.channel)
            Select(20000, 60000, c.channel);
        selected = c.channel;
        mAlerts.ClearRecords();
        if (c.asks)
            mAlerts.QueueAnswer(1); // "Selection"
        if (c.chosen.empty())
            mDialogs.QueueChooseFolder(mDir.string());
        else
            PutFile(Path(c.chosen));
        Choose(c.command);
        EXPECT_EQ(mAlerts.GetCount(), c.asks ? 1u : 0u);
        for (const Written& file : c.files) {
            const SoundData written = ReadSound(Path(file.name));
            EXPECT_EQ(written.channels, file.channels) << file.name;
            EXPECT_EQ(written.frames, file.frames) << file.name;
            EXPECT_EQ(ReadBytes(Path(file.name)).substr(0, 4), file.header) << file.name;
            if (file.sourceChannel < 0 || written.frames != file.frames)
                continue;
            // The channel as it is, not a mix of both (the fixture's channels
            // differ by the dither of each).
            sf_count_t differing = 0;
            for (sf_count_t f = 0; f < written.frames; ++f)
                differing += written.samples[static_cast<std::size_t>(f)] !=
                             mOriginal.samples[static_cast<std::size_t>(2 * (20000 + f) + file.sourceChannel)];
            EXPECT_EQ(differing, 0) << file.name;
        }
    }

    // Raw data: the selection's samples as the file stores them, no header.
    Select(20000, 60000);
    PutFile(Path("data.raw"));
    Choose(EditorCmd::kExportRawData);
    EXPECT_EQ(ReadBytes(Path("fixture.raw")).size(), 40000u * 2 * 2) << "named as the panel proposed";

    // All of the file, though one channel is selected: every channel.
    Select(20000, 60000, kChannelLeft);
    mAlerts.QueueAnswer(3); // "All"
    PutFile(Path("all of left.wav"));
    Choose(EditorCmd::kExportToFile);
    const SoundData all = ReadSound(Path("all of left.wav"));
    EXPECT_EQ(all.channels, 2);
    EXPECT_EQ(all.frames, mOriginal.frames);

    // A mono file doubled: its selection question answered with All.
    CAudioFileEditorDoc* mono = OpenMono();
    ASSERT_NE(mono, nullptr);
    CAudioSelection part(kChannelBoth, 100, 200);
    ASSERT_EQ(mono->SendSelection(&part, 0), 0);
    mAlerts.QueueAnswer(3); // "All"
    PutFile(Path("doubled.wav"));
    ASSERT_TRUE(mono->GetEditorWindow()->HandleCommand(EditorCmd::kExportMonoToStereo));
    const SoundData doubled = ReadSound(Path("doubled.wav"));
    EXPECT_EQ(doubled.channels, 2);
    EXPECT_EQ(doubled.frames, mOriginal.frames);

    // Cancelled at the question: nothing written, nothing alerted.
    mAlerts.ClearRecords();
    mAlerts.QueueAnswer(2);
    Choose(EditorCmd::kExportToFile);
    EXPECT_EQ(mAlerts.GetCount(), 1u) << "only the question";
}

TEST_F(EditorMenuCommandsTest, OtherFormatsExportTheSavedFile)
{
    if (!CQTUtilities::IsExportFormatAvailable("flac"))
        GTEST_SKIP() << "this libsndfile writes no FLAC";
    PutFile(Path("whole.flac"));
    Choose(EditorCmd::kExportOtherFormat);
    const SoundData flac = ReadSound(Path("whole.flac"));
    EXPECT_EQ(flac.channels, 2);
    EXPECT_EQ(flac.frames, mOriginal.frames) << "the whole file, whatever the selection";
    for (sf_count_t f = 0; f < flac.frames; f += 997)
        EXPECT_NEAR(flac.samples[static_cast<std::size_t>(2 * f)], mOriginal.samples[static_cast<std::size_t>(2 * f)],
                    1.0f / 32768.0f)
            << f;

    // Stop pressed in the progress display: nothing is written and nothing
    // told; the display counted the file's blocks.
    auto* display = new CScriptedProgressDisplay;
    CProgressBarUser::AssignProgressBarImp(display);
    display->PressStopAfterUpdates(1);
    mAlerts.ClearRecords();
    PutFile(Path("stopped.flac"));
    Choose(EditorCmd::kExportOtherFormat);
    const bool stopped = display->IsCancelRequested();
    const std::int32_t total = display->GetTotal();
    CProgressBarUser::ReleaseProgressBarImp();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(total, static_cast<std::int32_t>(mOriginal.frames / 4096 + 1));
    EXPECT_FALSE(fs::exists(Path("stopped.flac")));
    EXPECT_EQ(mAlerts.GetCount(), 0u);

    // A modified file is saved first only when the user agrees.
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kInvert, nullptr));
    mAlerts.QueueAnswer(2); // Cancel
    Choose(EditorCmd::kExportOtherFormat);
    EXPECT_NE(mAlerts.GetLast().request.message.find("you need to 'Save'"), std::string::npos);
    EXPECT_FALSE(fs::exists(Path("cancelled.flac")));
    EXPECT_TRUE(mDocument->IsModified());

    // A name of no export format is refused with an alert that tells the
    // extensions to use, and nothing is left.
    PutFile(Path("whole.xyz"));
    mAlerts.QueueAnswer(1); // Save
    mAlerts.QueueAnswer(1); // the failure's alert
    Choose(EditorCmd::kExportOtherFormat);
    EXPECT_FALSE(mDocument->IsModified()) << "saved first";
    EXPECT_FALSE(fs::exists(Path("whole.xyz")));
    EXPECT_GE(mAlerts.GetCount(), 2u);
    for (const char* name : {"whole.aif", "whole"}) {
        SCOPED_TRACE(name);
        PutFile(Path(name));
        mAlerts.ClearRecords();
        Choose(EditorCmd::kExportOtherFormat);
        EXPECT_FALSE(fs::exists(Path(name)));
        ASSERT_EQ(mAlerts.GetCount(), 1u);
        const std::string told = mAlerts.GetLast().request.message;
        EXPECT_EQ(told.rfind(std::string("\u201C") + name + "\u201D", 0), 0u) << told;
        EXPECT_NE(told.find(".flac"), std::string::npos) << told;
    }
}

class EditorSamplerSendTest : public EditorMenuCommandsTest {
protected:
    void SetUp() override
    {
        EditorMenuCommandsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CSCSI::SetSimulatedTarget(&mTarget);
        mPreviousTransfers = CSamplerNetworkMngr::Install();
        mPreviousScsiID = CSCSIRxTxPrms::GetDefaultScsiID();
        CSCSIRxTxPrms::SetDefaultScsiID(static_cast<std::uint8_t>(mTarget.presentTarget));
        mDisplay = new CScriptedProgressDisplay;
        CProgressBarUser::AssignProgressBarImp(mDisplay);
    }
    void TearDown() override
    {
        CProgressBarUser::ReleaseProgressBarImp();
        CSCSIRxTxPrms::SetDefaultScsiID(mPreviousScsiID);
        CAudioFileNetworkMngr::SetFactory(mPreviousTransfers);
        CSCSI::SetSimulatedTarget(nullptr);
    }
    // The sample number dialog answered with the text, or cancelled.
    void AnswerNumber(ScriptedModalRunner& ioRunner, const char* inText)
    {
        ioRunner.mAction = [inText](QDialog& ioDialog) {
            auto* field = ioDialog.findChild<QLineEdit*>("txtI_2000");
            ASSERT_NE(field, nullptr);
            if (inText == nullptr) {
                QTest::keyClick(field, Qt::Key_Escape);
                return;
            }
            field->setText(inText);
            QTest::keyClick(field, Qt::Key_Return);
        };
    }

    samplertest::VirtualTicks mTicks;
    samplertest::SimulatedSMDITarget mTarget;
    CScriptedProgressDisplay* mDisplay = nullptr;
    std::uint8_t mPreviousScsiID = 0;
    CAudioFileNetworkMngr::Factory mPreviousTransfers = nullptr;
};

TEST_F(EditorSamplerSendTest, OnlyTheSampleDumpIsOfferedFromTheEditor)
{
    // Roland sends by MIDI and every SCSI send stay off with a file and a
    // selection; chosen anyway, each answers and sends nothing.
    Select(1000, 3000);
    ScriptedModalRunner runner;
    AnswerNumber(runner, "12");
    for (std::int32_t command : {3013, 3014, 3015, 3021, 3022, 3023, 3024, 3025, 3026}) {
        EXPECT_FALSE(Enabled(command)) << command;
        EXPECT_TRUE(mDocument->ObeyCommand(command, nullptr)) << command;
    }
    EXPECT_EQ(runner.mRuns, 0) << "no sample number asked";
    EXPECT_EQ(mTarget.sends, 0);
    EXPECT_TRUE(mTarget.packets.empty());
    EXPECT_EQ(mAlerts.GetCount(), 0u);
}

} // namespace
