// The MIDI menu's Sample Dump items in the running program, against a
// sampler that plugs into the loopback MIDI network after the start: the
// user picks its ports in the transfer dialog and sends the editor's file,
// whose every sample must reach the sampler in its word; with no port chosen, every
// item says so at once and claims no transfer. A sample received into a new
// file keeps its words, loop and rate; Stop in the progress window ends a
// transfer at once, even while the sampler has stopped answering.
#include "AppTestSupport.h"

#include <sndfile.h>


#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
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
#include "CMIDISampler.h"
#include "CMidiSDSRxTxPrms.h"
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

// Picks the sampler's endpoint in a port selector's menu, as a user does;
// inOpen: the menu opens first.
void PickSampler(CXMIDIPortGUI* ioSelector, bool inOpen = false)
{
    ASSERT_NE(ioSelector, nullptr);
    QMenu* menu = ioSelector->GetMenu()->GetMacMenuH();
    if (inOpen)
        emit menu->aboutToShow();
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

// The sustain loop of an AIFF file as its INST and MARK chunks store it.
struct StoredLoop {
    int playMode = -1;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};
StoredLoop ReadStoredLoop(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto be = [&bytes](std::size_t inAt, int inCount) {
        std::uint32_t v = 0;
        for (int i = 0; i < inCount && inAt + i < bytes.size(); ++i)
            v = (v << 8) | static_cast<std::uint8_t>(bytes[inAt + i]);
        return v;
    };
    StoredLoop loop;
    std::map<std::uint32_t, std::uint32_t> markers;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = be(at + 4, 4);
        if (id == "MARK") {
            std::size_t m = at + 10;
            for (std::uint32_t i = 0, count = be(at + 8, 2); i < count && m + 7 <= bytes.size(); ++i) {
                markers[be(m, 2)] = be(m + 2, 4);
                const std::size_t name = static_cast<std::uint8_t>(bytes[m + 6]);
                m += 7 + name + ((name + 1) % 2);
            }
        } else if (id == "INST") {
            loop.playMode = static_cast<int>(be(at + 16, 2));
            loop.start = be(at + 18, 2);
            loop.end = be(at + 20, 2);
        }
        at += 8 + size + (size % 2);
    }
    if (loop.playMode > 0) {
        loop.start = markers.count(loop.start) != 0 ? markers[loop.start] : ~0u;
        loop.end = markers.count(loop.end) != 0 ? markers[loop.end] : ~0u;
    }
    return loop;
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
        // The dialogs store what they were given as the next transfer's values.
        CMidiSDSRxTxPrms defaults;
        defaults.mSampleNumber = 0;
        defaults.mDeviceID = 0;
        defaults.SaveDefaultValues();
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
        mPeerDestination = CLoopbackMidiNetwork::AddDestination("Sampler", "In", [this](const std::uint8_t* inData,
                                                                                      std::size_t inLength) {
            mHeard.emplace_back(inData, inData + inLength);
            const samplertest::Bytes message = mHeard.back();
            if (mDeafTo != 0 && message.size() > 3 && message[3] == mDeafTo) {
                if (mOnSilence)
                    mOnSilence();
                return;
            }
            // Data packets taken, or ACKs of served packets: the sampler
            // falls silent once it has answered mAnswers of them.
            const bool counted = message.size() > 3 && (message[3] == 0x02 || message[3] == 0x7F);
            if (mAnswers >= 0 && counted && mAnswered >= mAnswers) {
                if (!mSilent && mOnSilence)
                    mOnSilence();
                mSilent = true;
            }
            if (mSilent)
                return;
            if (counted && message[3] == 0x02)
                ++mAnswered;
            else if (counted && mHeard.size() > 2)
                ++mAnswered; // an ACK after the header's
            mPeer->Take(message);
        });
    }

    // Presses Stop in the progress window, as the user does while it shows.
    static void PressStop()
    {
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->objectName() == "prDG_1005" && widget->isVisible())
                if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                    button->click();
                    return;
                }
        ADD_FAILURE() << "no Stop button shows";
    }

    static bool HeardCancel(const std::vector<samplertest::Bytes>& inHeard)
    {
        for (const samplertest::Bytes& message : inHeard)
            if (message.size() == 6 && message[1] == 0x7E && message[3] == 0x7D)
                return true;
        return false;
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
    std::uint32_t mPeerDestination = 0;
    std::vector<samplertest::Bytes> mHeard;
    int mAnswers = -1; // -1: the sampler never falls silent
    int mAnswered = 0;
    bool mSilent = false;
    std::uint8_t mDeafTo = 0; // the command the sampler never answers (3: a request, 1: a header); 0: none
    std::function<void()> mOnSilence;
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

// A sample asked for by number and device from the MIDI menu arrives in the
// file the user names: every word in its value, the loop with its kind and
// points, and the rate the header's sample period gives.
TEST_F(SampleDumpFromTheMenuTest, ReceiveKeepsEveryWordTheLoopAndTheRate)
{
    mEditor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(mEditor, nullptr);
    PlugSampler();
    struct Case {
        std::uint8_t bits;
        std::uint32_t period; // ns
        std::uint8_t loopCode;
        std::uint32_t loopStart, loopEnd;
        int rate;
        int playMode; // the AIFF sustain loop's: 0 none, 1 forward, 2 forward and backward
    };
    const Case cases[] = {
        {16, 22675, 0x00, 40, 250, 44100, 1},
        {8, 45351, 0x01, 3, 299, 22050, 2},
        {12, 31250, 0x7F, 0, 0, 32000, 0},
        {14, 62500, 0x00, 0, 300, 16000, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits");
        mAlerts.ClearRecords();
        mPeer->serveWords.clear();
        mPeer->serveBits = c.bits;
        mPeer->servePeriod = c.period;
        mPeer->serveLoopCode = c.loopCode;
        mPeer->serveLoopStart = c.loopStart;
        mPeer->serveLoopEnd = c.loopEnd;
        const std::uint32_t top = 1u << c.bits;
        for (std::uint32_t i = 0; i < 300; ++i)
            mPeer->serveWords.push_back(i == 1 ? top - 1 : i == 2 ? 0 : (i * 2654435761u) % top);
        mPeer->received.clear();
        const std::string target = (fs::path(Home()) / ("received " + std::to_string(n++) + ".aif")).string();
        mDialogs.QueuePutFile({true, target, false});
        const int number = 300 + n;
        const int device = 5 + n;
        Choose(AppCmd::kReceiveMidiSDS, [&](CXMidiSDSDLG& ioDialog) {
            PickSampler(ioDialog.GetOutputPortGUI());
            PickSampler(ioDialog.GetInputPortGUI());
            ioDialog.GetSampleNumberField()->SetValue(number, true);
            ioDialog.GetDeviceMenu()->SetCurrentMenuItem(static_cast<std::uint16_t>(device + 1));
        });
        ASSERT_EQ(mAlerts.GetCount(), 0u) << mAlerts.GetLast().request.message;
        ASSERT_FALSE(mPeer->received.empty());
        const samplertest::Bytes& request = mPeer->received.front();
        EXPECT_EQ(request[2], device) << "the device ID";
        EXPECT_EQ(request[4] | (request[5] << 7), number) << "the sample number";

        SF_INFO info{};
        SNDFILE* sf = sf_open(target.c_str(), SFM_READ, &info);
        ASSERT_NE(sf, nullptr) << target;
        EXPECT_EQ(info.samplerate, c.rate);
        ASSERT_EQ(info.frames, 300);
        std::vector<short> got(300);
        sf_readf_short(sf, got.data(), 300);
        sf_close(sf);
        // Each word, offset binary and left-justified in 16 bits.
        for (std::uint32_t i = 0; i < 300; ++i) {
            const std::int32_t word = static_cast<std::int32_t>(mPeer->serveWords[i]) - static_cast<std::int32_t>(top / 2);
            ASSERT_EQ(got[i], static_cast<short>(word * (1 << (16 - c.bits)))) << i;
        }
        const StoredLoop loop = ReadStoredLoop(target);
        EXPECT_EQ(loop.playMode, c.playMode);
        if (c.playMode != 0) {
            EXPECT_EQ(loop.start, c.loopStart);
            EXPECT_EQ(loop.end, c.loopEnd);
        }
    }
}

// A dump header the receive cannot take (a damaged or hostile dump: no
// sample period, so no rate; a word size outside 1 to 28 bits; a header cut
// short) is refused with an alert that says why, the sampler gets a CANCEL
// instead of an ACK, and no file is written, nor is a file the user chose to
// replace touched.
TEST_F(SampleDumpFromTheMenuTest, ReceiveRefusesAHeaderItCannotTake)
{
    mEditor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(mEditor, nullptr);
    PlugSampler();
    for (std::uint32_t i = 0; i < 100; ++i)
        mPeer->serveWords.push_back((i * 97) % 16384);
    struct Case {
        const char* name;
        std::uint8_t bits;
        std::uint32_t period;
        std::size_t cut;
        const char* alert; // a part of the alert's text
    };
    const Case cases[] = {
        {"no sample period", 14, 0, 0, "no sample rate"},
        {"29 bits", 29, 22675, 0, "outside 1 to 28 bits"},
        {"0 bits", 0, 22675, 0, "outside 1 to 28 bits"},
        {"cut short", 14, 22675, 3, "damaged"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mPeer->serveBits = c.bits;
        mPeer->servePeriod = c.period;
        mPeer->serveHeaderCut = c.cut;
        for (const bool replacing : {false, true}) {
            SCOPED_TRACE(replacing ? "replacing a file" : "a new name");
            mAlerts.ClearRecords();
            mHeard.clear();
            const std::string target =
                (fs::path(Home()) / ((replacing ? "kept " : "refused ") + std::to_string(n++) + ".aif")).string();
            if (replacing)
                std::ofstream(target, std::ios::binary) << "old contents";
            mDialogs.QueuePutFile({true, target, replacing});
            Choose(AppCmd::kReceiveMidiSDS, [](CXMidiSDSDLG& ioDialog) {
                PickSampler(ioDialog.GetOutputPortGUI());
                PickSampler(ioDialog.GetInputPortGUI());
            });
            ASSERT_EQ(mAlerts.GetCount(), 1u);
            EXPECT_NE(mAlerts.GetLast().request.message.find(c.alert), std::string::npos)
                << mAlerts.GetLast().request.message;
            EXPECT_TRUE(HeardCancel(mHeard)) << "the sampler is told";
            for (const samplertest::Bytes& message : mHeard)
                EXPECT_FALSE(message.size() == 6 && message[3] == 0x7F) << "the header is not acknowledged";
            if (replacing) {
                std::ifstream in(target, std::ios::binary);
                const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                EXPECT_EQ(kept, "old contents");
            } else {
                EXPECT_FALSE(fs::exists(target));
            }
        }
    }
}

// Stop in the progress window ends a send or a receive at once, also while
// the sampler has stopped answering: the sampler is told by a CANCEL, the
// user reads that the transfer was cancelled (not a wait for a reply that
// never came), no file is left, and the next transfer runs whole.
TEST_F(SampleDumpFromTheMenuTest, StopEndsATransferAtOnceWhileTheSamplerIsSilent)
{
    mEditor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(mEditor, nullptr);
    PlugSampler();
    for (std::uint32_t i = 0; i < 600; ++i)
        mPeer->serveWords.push_back((i * 131) % 16384);
    const std::uint32_t wait = CMIDISampler::GetTicksToWaitMidiMsg();
    for (const std::int32_t command : {SamplerSendCmd::kMidiSDS, AppCmd::kReceiveMidiSDS}) {
        SCOPED_TRACE(command);
        const bool receive = command == AppCmd::kReceiveMidiSDS;
        const std::string target = (fs::path(Home()) / (receive ? "stopped.aif" : "unused.aif")).string();
        auto run = [&](int inAnswers) {
            mAlerts.ClearRecords();
            mHeard.clear();
            mAnswered = 0;
            mSilent = false;
            mAnswers = inAnswers;
            if (receive)
                mDialogs.QueuePutFile({true, target, false});
            Choose(command, [](CXMidiSDSDLG& ioDialog) {
                PickSampler(ioDialog.GetOutputPortGUI());
                PickSampler(ioDialog.GetInputPortGUI());
                if (auto* transmit = dynamic_cast<CXMidiSDSTxDLG*>(&ioDialog)) {
                    auto* box = qobject_cast<QCheckBox*>(transmit->GetHandshakeBox()->GetControlRef());
                    if (box != nullptr && !box->isChecked())
                        box->click();
                }
            });
        };
        bool pressed = false;
        mOnSilence = [&pressed] {
            pressed = true;
            PressStop();
        };
        const std::uint32_t before = samplertest::VirtualTicks::Now();
        run(3);
        EXPECT_TRUE(pressed) << "the sampler fell silent";
        EXPECT_LT(samplertest::VirtualTicks::Now() - before, wait) << "the silent sampler was not waited out";
        ASSERT_EQ(mAlerts.GetCount(), 1u);
        EXPECT_NE(mAlerts.GetLast().request.message.find("The transfer was cancelled."), std::string::npos)
            << mAlerts.GetLast().request.message;
        EXPECT_TRUE(HeardCancel(mHeard)) << "the sampler is told";
        EXPECT_FALSE(fs::exists(target)) << "no file of the stopped receive";

        mOnSilence = nullptr;
        run(-1);
        EXPECT_EQ(mAlerts.GetCount(), 0u) << (mAlerts.GetCount() != 0 ? mAlerts.GetLast().request.message : "");
        EXPECT_FALSE(HeardCancel(mHeard));
        if (receive) {
            EXPECT_EQ(samplertest::AudioFixture::Read(target).size(), 600u);
        }
    }
}

// A port selector's menu lists the devices there are when it opens: with the
// transfer dialog showing, a sampler plugged in is offered, and a device
// unplugged before it in the list does not make its item choose another.
TEST_F(SampleDumpFromTheMenuTest, PortMenusFollowDevicesThatComeAndGo)
{
    mEditor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(mEditor, nullptr);
    for (const bool pluggedBefore : {true, false}) {
        SCOPED_TRACE(pluggedBefore ? "unplugged before it" : "plugged in while the dialog shows");
        mAlerts.ClearRecords();
        const std::uint32_t keyboardOut = CLoopbackMidiNetwork::AddSource("Keyboard", "Out");
        const std::uint32_t keyboardIn =
            CLoopbackMidiNetwork::AddDestination("Keyboard", "In", [](const std::uint8_t*, std::size_t) {});
        if (pluggedBefore)
            PlugSampler();
        Choose(SamplerSendCmd::kMidiSDS, [&](CXMidiSDSDLG& ioDialog) {
            if (!pluggedBefore)
                PlugSampler();
            CLoopbackMidiNetwork::RemoveEndpoint(keyboardOut);
            CLoopbackMidiNetwork::RemoveEndpoint(keyboardIn);
            PickSampler(ioDialog.GetOutputPortGUI(), true);
            PickSampler(ioDialog.GetInputPortGUI(), true);
            SetHandshake(ioDialog, true);
        });
        EXPECT_EQ(mAlerts.GetCount(), 0u) << (mAlerts.GetCount() != 0 ? mAlerts.GetLast().request.message : "");
        ASSERT_NE(mPeer, nullptr);
        EXPECT_EQ(mPeer->dumps.size(), 1u) << "the sampler got the file";
        EXPECT_EQ(mPeer->badChecksums, 0);
        CLoopbackMidiNetwork::RemoveEndpoint(mPeerSource);
        CLoopbackMidiNetwork::RemoveEndpoint(mPeerDestination);
    }
}

// A sampler that never answers the first message (the dump request of a
// receive, the header of a send with handshaking) can be stopped during the
// wait: the progress window shows from that message on, Stop ends the
// transfer at once with the user told it was cancelled, the sampler gets a
// CANCEL, and no file is made. Left alone, the wait ends after the wait time
// with the alert that the sampler did not answer.
TEST_F(SampleDumpFromTheMenuTest, StopEndsTheWaitForASamplerThatNeverAnswersTheFirstMessage)
{
    mEditor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(mEditor, nullptr);
    PlugSampler();
    const std::uint32_t wait = CMIDISampler::GetTicksToWaitMidiMsg();
    struct Case {
        std::int32_t command;
        bool stop;
    };
    const Case cases[] = {
        {AppCmd::kReceiveMidiSDS, true},
        {AppCmd::kReceiveMidiSDS, false},
        {SamplerSendCmd::kMidiSDS, true},
        {SamplerSendCmd::kMidiSDS, false},
    };
    for (const Case& c : cases) {
        const bool receive = c.command == AppCmd::kReceiveMidiSDS;
        SCOPED_TRACE(std::string(receive ? "receive " : "send ") + (c.stop ? "stopped" : "left to time out"));
        mDeafTo = receive ? 0x03 : 0x01;
        mAlerts.ClearRecords();
        mHeard.clear();
        bool pressed = false;
        mOnSilence = [&pressed, &c] {
            if (!c.stop)
                return;
            pressed = true;
            PressStop();
        };
        const std::string target = (fs::path(Home()) / (c.stop ? "request stopped.aif" : "request unanswered.aif")).string();
        if (receive)
            mDialogs.QueuePutFile({true, target, false});
        const std::uint32_t before = samplertest::VirtualTicks::Now();
        Choose(c.command, [receive](CXMidiSDSDLG& ioDialog) {
            PickSampler(ioDialog.GetOutputPortGUI());
            PickSampler(ioDialog.GetInputPortGUI());
            if (!receive)
                SetHandshake(ioDialog, true);
        });
        const std::uint32_t waited = samplertest::VirtualTicks::Now() - before;
        ASSERT_EQ(mAlerts.GetCount(), 1u);
        const std::string& message = mAlerts.GetLast().request.message;
        if (c.stop) {
            EXPECT_TRUE(pressed);
            EXPECT_LT(waited, wait) << "the silent sampler was not waited out";
            EXPECT_NE(message.find("The transfer was cancelled."), std::string::npos) << message;
            EXPECT_TRUE(HeardCancel(mHeard)) << "the sampler is told";
        } else {
            EXPECT_GE(waited, wait);
            EXPECT_EQ(message.find("cancelled"), std::string::npos) << message;
            EXPECT_FALSE(HeardCancel(mHeard));
        }
        EXPECT_FALSE(fs::exists(target)) << "no file of a receive that got nothing";
        for (const samplertest::Bytes& heard : mHeard)
            EXPECT_FALSE(heard.size() > 3 && heard[3] == 0x02) << "no packet sent after an unanswered header";
        for (QWidget* widget : QApplication::allWidgets())
            EXPECT_FALSE(widget->objectName() == "prDG_1005" && widget->isVisible()) << "the progress window closed";
    }
    // The next receive from a sampler that answers runs whole.
    mDeafTo = 0;
    mOnSilence = nullptr;
    mAlerts.ClearRecords();
    for (std::uint32_t i = 0; i < 100; ++i)
        mPeer->serveWords.push_back(i * 97 % 16384);
    const std::string target = (fs::path(Home()) / "request answered.aif").string();
    mDialogs.QueuePutFile({true, target, false});
    Choose(AppCmd::kReceiveMidiSDS, [](CXMidiSDSDLG& ioDialog) {
        PickSampler(ioDialog.GetOutputPortGUI());
        PickSampler(ioDialog.GetInputPortGUI());
    });
    EXPECT_EQ(mAlerts.GetCount(), 0u) << (mAlerts.GetCount() != 0 ? mAlerts.GetLast().request.message : "");
    EXPECT_EQ(samplertest::AudioFixture::Read(target).size(), 100u);
}
