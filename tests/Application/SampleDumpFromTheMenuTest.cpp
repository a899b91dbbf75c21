// The MIDI menu's Sample Dump items in the running program, against a
// sampler that plugs into the loopback MIDI network after the start: the
// user picks its ports in the transfer dialog and sends the editor's file,
// whose every sample must reach the sampler in its word; with no port chosen, every
// item says so at once and claims no transfer.
#include "AppTestSupport.h"

#include <sndfile.h>


#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "../Samplers/SamplerTestSupport.h"
#include "../Samplers/SimulatedSDSSampler.h"
#include "ActiveEditorTestSupport.h"
#include "AppCommands.h"
#include "CLoopbackMidiNetwork.h"
#include "CVelmoraApp.h"
#include "CXMenuController.h"
#include "CXCommandActions.h"
#include "CXControlWrapper.h"
#include "CXEditNumCntrl.h"
#include "CXMIDIPortGUI.h"
#include "CXMidiSDSRxDLG.h"
#include "CXMidiSDSTxDLG.h"
#include "CXWindow.h"
#include "Qt/ScriptedModalRunner.h"

using namespace apptest;

namespace {

constexpr const char* kNoPort = "No MIDI port is chosen for the sampler";

// The item of the command in the bar's menus, as the menu shows it when it opens.
QAction* ItemIn(QMenuBar& inBar, std::int32_t inCommand)
{
    for (QAction* top : inBar.actions()) {
        QMenu* menu = top->menu();
        if (menu == nullptr)
            continue;
        emit menu->aboutToShow();
        for (QAction* action : menu->actions())
            if (CXCommandActions::CommandOf(action) == inCommand)
                return action;
    }
    return nullptr;
}

// Picks the sampler's endpoint in a port selector's menu, as a user does.
void PickSampler(CXMIDIPortGUI* ioSelector)
{
    ASSERT_NE(ioSelector, nullptr);
    QMenu* menu = ioSelector->GetMenu()->GetMacMenuH();
    for (QAction* action : menu->actions())
        if (action->text().contains("Sampler")) {
            action->trigger();
            return;
        }
    FAIL() << "the sampler is not offered";
}

// The 16-bit words of the packets, as the Sample Dump Standard packs them:
// three bytes a word, left-justified, offset binary.
std::vector<std::int16_t> Words16(const std::vector<samplertest::Bytes>& inPackets)
{
    std::vector<std::int16_t> words;
    for (const samplertest::Bytes& packet : inPackets)
        for (std::size_t i = 5; i + 2 < 125 && i + 2 < packet.size(); i += 3) {
            const std::uint32_t v = (packet[i] << 9) | (packet[i + 1] << 2) | (packet[i + 2] >> 5);
            words.push_back(static_cast<std::int16_t>(static_cast<std::int32_t>(v) - 0x8000));
        }
    return words;
}

class SampleDumpFromTheMenuTest : public AppDialogsFixture {
protected:
    void SetUp() override
    {
        AppDialogsFixture::SetUp();
        // A mono 16-bit file whose words cover the whole range.
        mFile = (fs::path(Home()) / "to send.wav").string();
        for (int i = 0; i < 300; ++i)
            mWords.push_back(static_cast<std::int16_t>((i * 1237) % 65536 - 32768));
        mWords[1] = 32767;
        mWords[2] = 0;
        mWords[3] = -1;
        mWords[4] = -32768;
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* sf = sf_open(mFile.c_str(), SFM_WRITE, &info);
        ASSERT_NE(sf, nullptr);
        sf_writef_short(sf, mWords.data(), static_cast<sf_count_t>(mWords.size()));
        sf_close(sf);
        ASSERT_TRUE(mApp.StartUp());
        QCoreApplication::processEvents();
        mTicks.emplace();
        CLoopbackMidiNetwork::SetSynchronous(true);
    }
    void TearDown() override
    {
        QuitWithoutSaving(mApp, mDialogs);
        mTicks.reset();
        CLoopbackMidiNetwork::Reset();
        AppDialogsFixture::TearDown();
    }

    // The sampler is plugged in: its endpoints join the network.
    void PlugSampler()
    {
        mPeer = std::make_unique<samplertest::SimulatedSDSSampler>([this](const samplertest::Bytes& inBytes) {
            CLoopbackMidiNetwork::SendFromSource(mPeerSource, inBytes.data(), inBytes.size());
        });
        mPeerSource = CLoopbackMidiNetwork::AddSource("Sampler", "Out");
        CLoopbackMidiNetwork::AddDestination("Sampler", "In", [this](const std::uint8_t* inData, std::size_t inLength) {
            mHeard.emplace_back(inData, inData + inLength);
            mPeer->Take(mHeard.back());
        });
    }

    // Chooses the item in the editor window's menu bar; the dialog it opens
    // is answered by inAction and then OK.
    void Choose(std::int32_t inCommand, const std::function<void(CXMidiSDSDLG&)>& inAction)
    {
        ScriptedModalRunner runner;
        runner.mAction = [&](QDialog& ioDialog) {
            auto* dialog = dynamic_cast<CXMidiSDSDLG*>(CXDialogWindow::FromWidget(&ioDialog));
            ASSERT_NE(dialog, nullptr);
            inAction(*dialog);
            dialog->ProcessCommand(kCmdDialogOK);
        };
        // The user comes back to the editor window and opens its menu.
        mEditor->GetDocWindow()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mEditor->GetDocWindow(), 10000));
        QAction* item = ItemIn(*mEditor->GetDocWindow()->GetMenuBar(), inCommand);
        ASSERT_NE(item, nullptr) << inCommand;
        CXCommandActions::UpdateStatus(item);
        ASSERT_TRUE(item->isEnabled()) << inCommand;
        item->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(runner.mRuns, 1) << "the transfer dialog opened";
    }

    static void SetHandshake(CXMidiSDSDLG& ioDialog, bool inOn)
    {
        auto* transmit = dynamic_cast<CXMidiSDSTxDLG*>(&ioDialog);
        ASSERT_NE(transmit, nullptr);
        auto* box = qobject_cast<QCheckBox*>(transmit->GetHandshakeBox()->GetControlRef());
        ASSERT_NE(box, nullptr);
        if (box->isChecked() != inOn)
            box->click();
    }

    CVelmoraApp mApp;
    std::string mFile;
    std::vector<std::int16_t> mWords;
    CAudioFileEditorDoc* mEditor = nullptr;
    std::optional<samplertest::VirtualTicks> mTicks;
    std::unique_ptr<samplertest::SimulatedSDSSampler> mPeer;
    std::uint32_t mPeerSource = 0;
    std::vector<samplertest::Bytes> mHeard;
};

} // namespace

TEST_F(SampleDumpFromTheMenuTest, SendReachesTheSamplerSampleBySample)
{
    mEditor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(mEditor, nullptr);
    PlugSampler();
    Choose(SamplerSendCmd::kMidiSDS, [](CXMidiSDSDLG& ioDialog) {
        PickSampler(ioDialog.GetOutputPortGUI());
        PickSampler(ioDialog.GetInputPortGUI());
        ioDialog.GetSampleNumberField()->SetValue(261, true);
        SetHandshake(ioDialog, true);
    });
    EXPECT_EQ(mAlerts.GetCount(), 0u) << (mAlerts.GetCount() != 0 ? mAlerts.GetLast().request.message : "");
    ASSERT_EQ(mPeer->dumps.size(), 1u);
    const samplertest::Bytes& header = mPeer->dumps[0].header;
    ASSERT_EQ(header.size(), 21u);
    EXPECT_EQ(header[4] | (header[5] << 7), 261) << "the sample number";
    EXPECT_EQ(header[6], 16) << "the bits";
    EXPECT_EQ(header[10] | (header[11] << 7) | (header[12] << 14), 300) << "the length in words";
    EXPECT_EQ(header[19], 0x7F) << "no loop";
    EXPECT_EQ(mPeer->dumps[0].packets.size(), 8u) << "300 words in packets of 40";
    EXPECT_EQ(mPeer->badChecksums, 0);
    // The sampler receives the file's own words, the extremes included.
    const std::vector<std::int16_t>& expected = mWords;
    std::vector<std::int16_t> words = Words16(mPeer->dumps[0].packets);
    ASSERT_GE(words.size(), expected.size());
    words.resize(expected.size());
    EXPECT_EQ(words, expected);
}

// With the sampler's ports left at "None", each item tells the user at once
// that no port is chosen: a send without handshaking must not pass for a
// success, one with it must not wait out a reply that cannot come, and a
// receive asks for no file to write.
TEST_F(SampleDumpFromTheMenuTest, WithNoPortChosenEveryItemSaysSo)
{
    mEditor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(mEditor, nullptr);
    PlugSampler();
    struct Case {
        std::int32_t command;
        int handshake; // -1: the receive dialog has none
    };
    const Case cases[] = {
        {SamplerSendCmd::kMidiSDS, 0},
        {SamplerSendCmd::kMidiSDS, 1},
        {AppCmd::kReceiveMidiSDS, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " handshake " + std::to_string(c.handshake));
        mAlerts.ClearRecords();
        const std::uint32_t before = samplertest::VirtualTicks::Now();
        Choose(c.command, [&c](CXMidiSDSDLG& ioDialog) {
            if (c.handshake >= 0)
                SetHandshake(ioDialog, c.handshake != 0);
        });
        ASSERT_EQ(mAlerts.GetCount(), 1u);
        EXPECT_NE(mAlerts.GetLast().request.message.find(kNoPort), std::string::npos)
            << mAlerts.GetLast().request.message;
        EXPECT_LT(samplertest::VirtualTicks::Now() - before, 60u) << "no wait for a reply";
        EXPECT_TRUE(mHeard.empty());
        EXPECT_TRUE(mDialogs.GetAsked().empty()) << "no file asked for";
    }
}
