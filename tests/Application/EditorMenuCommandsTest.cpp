// The editor's export and sampler-send commands as the menus send them: the
// editor window asks its document for each item's state and hands it the
// chosen command; each export writes its file, each SCSI send reaches a
// simulated sampler, and the sends the program cannot make stay off.
#include <cstring>

#include <QLineEdit>
#include <QTest>

#include "../Samplers/SamplerTestSupport.h"
#include "../Samplers/SimulatedSMDITarget.h"
#include "CMIDIInOutPortSysExMngr.h"
#include "CAudioFileEditorDoc.h"
#include "CQTUtilities.h"
#include "CSCSI.h"
#include "CSCSIRxTxPrms.h"
#include "CSamplerNetworkMngr.h"
#include "CXAudioFileEditorWnd.h"
#include "DocumentTestSupport.h"
#include "Qt/ScriptedModalRunner.h"
#include "SimulatedS760.h"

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

TEST_F(EditorMenuCommandsTest, EachExportCommandWritesItsFiles)
{
    Select(20000, 60000);
    struct Written {
        std::string name;
        int channels;
        sf_count_t frames;
    };
    struct Case {
        std::int32_t command;
        std::string chosen;   // the save dialog's answer; empty: a folder is chosen
        bool asks;            // the selection question comes first
        std::vector<Written> files;
    };
    const Case cases[] = {
        {EditorCmd::kExportToFile, "as-is.wav", true, {{"as-is.wav", 2, 40000}}},
        {EditorCmd::kExportStereoToMono, "mixed.wav", true, {{"mixed.wav", 1, 40000}}},
        {EditorCmd::kExportStereoToLR, "", false, {{"fixture - L.wav", 1, 40000}, {"fixture - R.wav", 1, 40000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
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
        }
    }

    // Raw data: the selection's samples as the file stores them, no header.
    PutFile(Path("data.raw"));
    Choose(EditorCmd::kExportRawData);
    EXPECT_EQ(ReadBytes(Path("fixture.raw")).size(), 40000u * 2 * 2) << "named as the panel proposed";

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

    // A modified file is saved first only when the user agrees.
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kInvert, nullptr));
    mAlerts.QueueAnswer(2); // Cancel
    Choose(EditorCmd::kExportOtherFormat);
    EXPECT_NE(mAlerts.GetLast().request.message.find("you need to 'Save'"), std::string::npos);
    EXPECT_FALSE(fs::exists(Path("cancelled.flac")));
    EXPECT_TRUE(mDocument->IsModified());

    // A name of no export format is refused with an alert, and nothing is left.
    PutFile(Path("whole.xyz"));
    mAlerts.QueueAnswer(1); // Save
    mAlerts.QueueAnswer(1); // the failure's alert
    Choose(EditorCmd::kExportOtherFormat);
    EXPECT_FALSE(mDocument->IsModified()) << "saved first";
    EXPECT_FALSE(fs::exists(Path("whole.xyz")));
    EXPECT_GE(mAlerts.GetCount(), 2u);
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

TEST_F(EditorSamplerSendTest, SCSISendsReachTheSamplerAndRolandMIDISendsStayOff)
{
    for (std::int32_t command : {3013, 3014, 3015})
        EXPECT_FALSE(Enabled(command)) << command << ": no Roland sample goes out by MIDI";
    for (std::int32_t command : {3021, 3023, 3024, 3025, 3026})
        EXPECT_TRUE(Enabled(command)) << command;
    EXPECT_FALSE(Enabled(3022)) << "the S-760 needs its MIDI link";

    // SMDI sampler 1: the selection goes to the sample number typed.
    Select(1000, 3000);
    ScriptedModalRunner runner;
    AnswerNumber(runner, "12");
    Choose(3024);
    EXPECT_EQ(runner.mRuns, 1);
    EXPECT_EQ(mAlerts.GetCount(), 0u) << "no failure shown";
    ASSERT_EQ(mTarget.header.size(), 53u);
    EXPECT_EQ(std::string(mTarget.header.begin() + 37, mTarget.header.end()), "fixture         ");
    std::size_t bytes = 0;
    for (const auto& packet : mTarget.packets)
        bytes += packet.size();
    EXPECT_EQ(bytes, 2000u * 2 * 2) << "2000 stereo frames of 16 bits";

    // Cancelled: nothing sent.
    const int sends = mTarget.sends;
    AnswerNumber(runner, nullptr);
    Choose(3023);
    EXPECT_EQ(mTarget.sends, sends);
}

// The S-760 behind SCSI target 1 and the MIDI link of the sampler ports,
// which put it into its remote mode.
class EditorS760SendTest : public EditorSamplerSendTest {
protected:
    void SetUp() override
    {
        EditorSamplerSendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CSCSI::SetSimulatedTarget(&mS760);
        CSCSIRxTxPrms::SetDefaultScsiID(static_cast<std::uint8_t>(samplertest::SimulatedS760::kTarget));
        if (const char* midi = std::getenv("VELMORA_MIDI"))
            mPreviousMidi = midi;
        ::setenv("VELMORA_MIDI", "loopback", 1);
        CLoopbackMidiNetwork::Reset();
        CLoopbackMidiNetwork::SetSynchronous(true);
        mPeerSource = CLoopbackMidiNetwork::AddSource("S-760", "Out");
        CLoopbackMidiNetwork::AddDestination("S-760", "In", [this](const std::uint8_t* inData, std::size_t inLength) {
            const samplertest::SimulatedS760::Bytes reply = mS760.TakeMidi({inData, inData + inLength});
            if (!reply.empty())
                CLoopbackMidiNetwork::SendFromSource(mPeerSource, reply.data(), reply.size());
        });
        mClient = new CCoreMIDIClient;
        ASSERT_EQ(mClient->Initialize(TypeCode("Vlmr"), LStr255("Velmora")), 0);
        ASSERT_EQ(mClient->SignInToMidi(), 0);
        CMIDIClient::SetCurrentMIDIClient(mClient);
        ASSERT_EQ(CMIDIInOutPortSysExMngr::CreateMIDIInOutPortSysExMngr(), 0);
        ASSERT_EQ(CMIDIInOutPortSysExMngr::GetMIDIInOutPortSysExMngr()->Initialize(mClient, 0), 0);
    }
    void TearDown() override
    {
        CMIDIInOutPortSysExMngr::DisposeMIDIInOutPortSysExMngr();
        CMIDIClient::SetCurrentMIDIClient(nullptr);
        if (mClient != nullptr)
            mClient->Release(nullptr);
        CLoopbackMidiNetwork::Reset();
        if (mPreviousMidi.empty())
            ::unsetenv("VELMORA_MIDI");
        else
            ::setenv("VELMORA_MIDI", mPreviousMidi.c_str(), 1);
        EditorSamplerSendTest::TearDown();
    }

    std::vector<std::string> mEvents;
    samplertest::SimulatedS760 mS760{&mEvents};
    CCoreMIDIClient* mClient = nullptr;
    std::uint32_t mPeerSource = 0;
    std::string mPreviousMidi;
};

TEST_F(EditorS760SendTest, TheMenuSendsTheSampleAndCancelSendsNothing)
{
    // A small mono 16-bit file: one block and one wave segment.
    SoundData small;
    small.channels = 1;
    small.rate = 44100;
    for (int f = 0; f < 3000; ++f)
        small.samples.push_back(static_cast<float>((f % 200) - 100) / 256.0f);
    const std::string path = Path("small.wav");
    ASSERT_TRUE(WriteSound(path, small, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    CAudioFileEditorDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    CXAudioFileEditorWnd* window = document->GetEditorWindow();
    bool enabled = false;
    bool mark = false;
    std::string text;
    ASSERT_TRUE(window->UpdateCommandStatus(3022, enabled, mark, text));
    EXPECT_TRUE(enabled) << "with its MIDI link the S-760 send is on";

    // Cancelled: neither the MIDI link nor SCSI is used.
    ScriptedModalRunner runner;
    AnswerNumber(runner, nullptr);
    ASSERT_TRUE(window->HandleCommand(3022));
    EXPECT_EQ(runner.mRuns, 1);
    EXPECT_TRUE(mEvents.empty());
    EXPECT_TRUE(mS760.blocks.empty());

    AnswerNumber(runner, "7");
    ASSERT_TRUE(window->HandleCommand(3022));
    EXPECT_EQ(runner.mRuns, 2);
    EXPECT_EQ(mAlerts.GetCount(), 0u) << "no failure shown";
    ASSERT_FALSE(mEvents.empty());
    EXPECT_EQ(mEvents.front(), "midi") << "remote mode before any SCSI command";
    EXPECT_FALSE(mS760.remote) << "remote mode closed again";
    ASSERT_EQ(mS760.blocks.size(), 1u);
    EXPECT_EQ(mS760.blocks[0][52], 1) << "44100 Hz";
    ASSERT_EQ(mS760.segments.size(), 1u);
    const SoundData sent = ReadSound(path);
    for (std::size_t f = 0; f < 3000; f += 37)
        EXPECT_NEAR(mS760.TakenWord(f), std::trunc(sent.samples[f] * 32767.0), 1.0) << f;
    EXPECT_EQ(mS760.TakenWord(3000), 0) << "the segment is padded with zero words";
}

} // namespace
