// The transfer manager behind the editing model's commands: a sample-dump
// send started by command 200 of an audio sample, the messages shown for
// failures, and the refusals that must not pass as success.
#include <gtest/gtest.h>

#include "AlertPresenter.h"
#include "CAudioFileClipboard.h"
#include "CAudioSample.h"
#include "CMidiRolandRxTxPrms.h"
#include "CMidiSDSRxTxPrms.h"
#include "CSCSI.h"
#include "CSCSIRxTxPrms.h"
#include "CSDSSampler.h"
#include "CSamplerNetworkMngr.h"
#include "ScriptedAlertPresenter.h"
#include "SimulatedSDSSampler.h"
#include "SimulatedSMDITarget.h"
#include "StatusCodes.h"

using namespace samplertest;

namespace {

// Puts the sampler network manager in place of the installed factory and joins a simulated dump
// sampler to the loopback: what the code under test sends reaches Take, and the sampler's answers
// return through Reply. Alerts go to a scripted presenter, so tests can count them.
class TransferManagerTest : public LoopbackSamplerTest {
protected:
    void SetUp() override
    {
        LoopbackSamplerTest::SetUp();
        // The factory is shared beyond this fixture, so the former one is kept for TearDown to put
        // back.
        mPrevious = CSamplerNetworkMngr::Install();
        mPeer = std::make_unique<SimulatedSDSSampler>([this](const Bytes& inBytes) { Reply(inBytes); });
        AddPeer([this](const Bytes& inBytes) { mPeer->Take(inBytes); });
    }
    void TearDown() override
    {
        CAudioFileNetworkMngr::SetFactory(mPrevious);
        LoopbackSamplerTest::TearDown();
    }
    CAudioFileNetworkMngr::Factory mPrevious = nullptr;
    std::unique_ptr<SimulatedSDSSampler> mPeer;
    ScriptedAlertPresenter mAlerts;
    // Declared after mAlerts, so it is destroyed first and the presenter outlives its
    // installation.
    AlertPresenter::Installer mInstaller{mAlerts};
};

} // namespace

TEST_F(TransferManagerTest, Command200SendsTheSampleSelectionByDump)
{
    AudioFixture files;
    InstallEditingServices();
    const std::string path = files.Path("doc.aif");
    ASSERT_NE(files.Open("doc.aif", std::vector<float>(300, 0.125f), 1), nullptr);
    auto* sample = new CAudioSample();
    const FSRef ref{path};
    ASSERT_EQ(sample->Initialize(ref, 0, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr), 0);
    CMidiSDSRxTxPrms prms;
    prms.mInPort = In();
    prms.mOutPort = Out();
    prms.mSampleNumber = 9;
    prms.mDeviceID = 2;
    prms.mUseHandshaking = 1;
    EXPECT_EQ(sample->DoCommand(kSampleCmdMidiSDSTx, &prms), 0);
    // A fatal check, since the lines below index the first dump.
    ASSERT_EQ(mPeer->dumps.size(), 1u);
    EXPECT_EQ(mPeer->dumps[0].header[2], 2);
    // The sample number is sent in 7-bit bytes, low one first, so 9 fits whole in this byte.
    EXPECT_EQ(mPeer->dumps[0].header[4], 9);
    // 300 / 40 is 7.5, so the eighth packet is part filled.
    EXPECT_EQ(mPeer->dumps[0].packets.size(), 8u) << "300 words in packets of 40";
    EXPECT_EQ(mAlerts.GetCount(), 0u);

    // A sampler number the dump cannot carry: the standard text or message 4, and the status.
    prms.mSampleNumber = 16384;
    // Two 7-bit bytes reach 16383, so 16384 is the first number out of range.
    EXPECT_EQ(sample->DoCommand(kSampleCmdMidiSDSTx, &prms), CSDSSampler::kBadSampleNumber);
    EXPECT_EQ(mAlerts.GetCount(), 1u);
    sample->Release(nullptr);
}

TEST_F(TransferManagerTest, FailuresAreShownAndReturned)
{
    EXPECT_EQ(CSamplerNetworkMngr::MidiMessageIndex(10000), 1);
    // The message numbers do not follow the order of the status codes: 10002 gives 2 and 10001
    // gives 3.
    EXPECT_EQ(CSamplerNetworkMngr::MidiMessageIndex(10002), 2);
    EXPECT_EQ(CSamplerNetworkMngr::MidiMessageIndex(10001), 3);
    EXPECT_EQ(CSamplerNetworkMngr::ScsiMessageIndex(-10200), 5);
    EXPECT_EQ(CSamplerNetworkMngr::ScsiMessageIndex(-10201), 8);
    EXPECT_EQ(CSamplerNetworkMngr::ScsiMessageIndex(-128), 11);
    EXPECT_EQ(CSCSIRxTxPrms::SamplerID2SMDISamplerID(2), 0);
    EXPECT_EQ(CSCSIRxTxPrms::SamplerID2SMDISamplerID(4), 2);
    EXPECT_EQ(CSCSIRxTxPrms::SamplerID2SMDISamplerID(5), 3);
    // IDs 2, 4 and 5 map to the ID less two, but 9 gives 3 as well, the same as 5.
    EXPECT_EQ(CSCSIRxTxPrms::SamplerID2SMDISamplerID(9), 3);

    CSamplerNetworkMngr manager;
    CMidiRolandRxTxPrms roland;
    roland.mSamplerID = 13;
    EXPECT_EQ(manager.DoMidiRolSamplerRx(nullptr, &roland), 7);
    EXPECT_EQ(manager.DoMidiRolSamplerTx(nullptr, nullptr, &roland), kStatusUnsupported);

    // SCSI: an unknown kind fails (and contacts nobody); an absent sampler is -10200.
    SimulatedSMDITarget target;
    // The transport now points at a local object, so the pointer is cleared at the end of the
    // test, before target is destroyed.
    CSCSI::SetSimulatedTarget(&target);
    CSCSIRxTxPrms unknown(7, 1);
    EXPECT_EQ(manager.DoScsiTx(nullptr, nullptr, &unknown), kStatusBadArgument);
    // No SEND arrived, so the refusal came before a message went out.
    EXPECT_EQ(target.sends, 0);
    CSCSIRxTxPrms smdi(3, 1);
    SCSIInterface address;
    // The address is read, changed and written back, so its other fields keep their values.
    smdi.GetSCSIInterface(&address);
    // The simulated target answers at 2, so nothing is present at 6.
    address.scsiID = 6;
    smdi.SetSCSIInterface(address);
    // Earlier calls may have raised alerts, so the check compares against this count rather than
    // zero.
    const std::size_t alerts = mAlerts.GetCount();
    EXPECT_FALSE(manager.IsSCSISamplerThere(&smdi, 1));
    EXPECT_EQ(mAlerts.GetCount(), alerts + 1);
    address.scsiID = 2;
    smdi.SetSCSIInterface(address);
    // Same parameters with the address corrected: the probe now finds the target, which shows that
    // the address caused the failure above.
    EXPECT_TRUE(manager.IsSCSISamplerThere(&smdi, 1));
    CSCSI::SetSimulatedTarget(nullptr);
}
