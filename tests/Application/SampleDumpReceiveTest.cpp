// The document manager's receive of a sample dump into a new file, against a
// sampler on the loopback MIDI network that speaks the Sample Dump Standard:
// the receive dialog, the save dialog, the file written only when the sample
// arrived whole, the document opened on it, and the transfer's message when
// it fails.
#include <gtest/gtest.h>

#include <fstream>

#include "../Samplers/SamplerTestSupport.h"
#include "../Samplers/SimulatedSDSSampler.h"
#include "CAudioFileEditorDoc.h"
#include "CMIDIClient.h"
#include "CXMidiSDSRxDLG.h"
#include "DocumentTestSupport.h"
#include "Qt/ScriptedModalRunner.h"

namespace {

// The tests here run the receive command through the document manager while a simulated sampler
// plays the other end of the MIDI connection. What the program sends to the "In" destination goes
// to mPeer->Take, and the peer's answers come back through the "Out" source. Receive answers the
// receive dialog, while replies queued in mDialogs answer the save dialog. The constructor and
// destructor install and remove the current MIDI client and the progress display, which are
// reached through static calls.
class SampleDumpReceiveTest : public doctest::DocumentTest {
protected:
    SampleDumpReceiveTest()
    {
        CLoopbackMidiNetwork::Reset();
        CLoopbackMidiNetwork::SetSynchronous(true);
        mClient = new CCoreMIDIClient;
        EXPECT_EQ(mClient->Initialize(TypeCode("Vlmr"), LStr255("Velmora")), 0);
        EXPECT_EQ(mClient->SignInToMidi(), 0);
        CMIDIClient::SetCurrentMIDIClient(mClient);
        mDisplay = new CScriptedProgressDisplay;
        CProgressBarUser::AssignProgressBarImp(mDisplay);
        // The callback reads mPeerSource only when the peer sends, so the peer can be built before
        // AddSource has supplied the number. Nothing may make it send before then.
        mPeer = std::make_unique<samplertest::SimulatedSDSSampler>([this](const samplertest::Bytes& inBytes) {
            CLoopbackMidiNetwork::SendFromSource(mPeerSource, inBytes.data(), inBytes.size());
        });
        mPeerSource = CLoopbackMidiNetwork::AddSource("Sampler", "Out");
        CLoopbackMidiNetwork::AddDestination("Sampler", "In", [this](const std::uint8_t* inData, std::size_t inLength) {
            mPeer->Take(samplertest::Bytes(inData, inData + inLength));
        });
        // The modulus keeps the words within 0 to 16383. The product first wraps at i = 126, where
        // 16506 becomes 122. As 131 is odd, no word repeats within the 300, so a lost or swapped
        // one shows.
        for (std::uint32_t i = 0; i < 300; ++i)
            mPeer->serveWords.push_back((i * 131) % 16384);
    }
    ~SampleDumpReceiveTest() override
    {
        // The static pointers are cleared before the client is released, so neither outlives its
        // object. The network's callbacks hold this and use mPeer, which still exists at the Reset
        // because members are destroyed after this body.
        CProgressBarUser::ReleaseProgressBarImp();
        CMIDIClient::SetCurrentMIDIClient(nullptr);
        mClient->Release(nullptr);
        CLoopbackMidiNetwork::Reset();
    }

    // Runs 517 with the receive dialog answered by inCommand.
    OSStatus Receive(std::int32_t inCommand, FSRef* outFile)
    {
        // The runner has to exist before DoCommand, which opens the dialog and returns only once
        // it has been answered. A failed ASSERT_NE leaves just the lambda, not Receive.
        ScriptedModalRunner runner;
        runner.mAction = [&](QDialog& ioDialog) {
            auto* dialog = dynamic_cast<CXMidiSDSRxDLG*>(CXDialogWindow::FromWidget(&ioDialog));
            ASSERT_NE(dialog, nullptr);
            dialog->ProcessCommand(inCommand);
        };
        return mManager->DoCommand(kAGMgrCmdMidiSDSRxNewFile, outFile);
    }

    samplertest::VirtualTicks mTicks;
    CCoreMIDIClient* mClient = nullptr;
    CScriptedProgressDisplay* mDisplay = nullptr;
    std::unique_ptr<samplertest::SimulatedSDSSampler> mPeer;
    std::uint32_t mPeerSource = 0;
};

TEST_F(SampleDumpReceiveTest, TheSampleArrivesInTheChosenFileWhichOpensInAnEditor)
{
    const std::string target = Path("MIDI SDS - 0.aif");
    // The answer is queued beforehand because the save dialog comes up inside DoCommand.
    mDialogs.QueuePutFile({true, target, false});
    FSRef received;
    ASSERT_EQ(Receive(kCmdDialogOK, &received), 0);
    EXPECT_EQ(received.path, target);
    int rate = 0;
    const std::vector<float> got = samplertest::AudioFixture::Read(target, &rate);
    ASSERT_EQ(got.size(), 300u);
    EXPECT_EQ(rate, 44100);
    // Word 8192 is the zero level: word 0 gives -1.0 and word 131 gives -8061/8192. Dividing by a
    // power of two is exact in a float, so the values can be compared for equality.
    for (std::uint32_t i = 0; i < 300; ++i)
        ASSERT_EQ(got[i], (static_cast<float>(mPeer->serveWords[i]) - 8192.0f) / 8192.0f) << i;
    ASSERT_FALSE(mDialogs.GetAsked().empty());
    EXPECT_EQ(mDialogs.GetAsked().back().defaultName, "MIDI SDS - 0.aif");
    bool opened = false;
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
        if (auto* editor = dynamic_cast<CAudioFileEditorDoc*>(document))
            opened = opened || editor->GetAudioSample()->GetNumOfFrames() == 300;
    EXPECT_TRUE(opened);
}

TEST_F(SampleDumpReceiveTest, CancelsAndFailuresLeaveTheChosenFileAsItWas)
{
    const std::string target = Path("kept.aif");
    { std::ofstream(target) << "the user's file"; }
    // Cancel in the receive dialog: no save question, nothing sent.
    EXPECT_EQ(Receive(kCmdDialogCancel, nullptr), kStatusUserCanceled);
    EXPECT_TRUE(mDialogs.GetAsked().empty());
    // Cancel in the save dialog.
    mDialogs.QueuePutFile({false, "", false});
    EXPECT_EQ(Receive(kCmdDialogOK, nullptr), kStatusUserCanceled);
    EXPECT_EQ(mAlerts.GetCount(), 0u) << "the user's own cancels need no message";
    // A transfer stopped half way replaces nothing and says so.
    mDisplay->PressStopAfterUpdates(1);
    mDialogs.QueuePutFile({true, target, true});
    EXPECT_NE(Receive(kCmdDialogOK, nullptr), 0);
    // The count covers the whole test, so this one alert belongs to the stopped transfer; the two
    // cancels before it added none.
    ASSERT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_NE(mAlerts.GetLast().request.message.find("The transfer was cancelled."), std::string::npos)
        << mAlerts.GetLast().request.message;
    std::ifstream in(target);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "the user's file");
}

TEST_F(SampleDumpReceiveTest, WithoutMIDINoDialogOpens)
{
    CMIDIClient::SetCurrentMIDIClient(nullptr);
    // No action is set, as the runner serves here only to count dialogs.
    ScriptedModalRunner runner;
    EXPECT_EQ(mManager->DoCommand(kAGMgrCmdMidiSDSRxNewFile, nullptr), kStatusNilPointer);
    EXPECT_EQ(runner.mRuns, 0);
    ASSERT_EQ(mAlerts.GetCount(), 1u) << "the failure is told";
    EXPECT_FALSE(mAlerts.GetLast().request.message.empty());
    CMIDIClient::SetCurrentMIDIClient(mClient);
}

} // namespace
