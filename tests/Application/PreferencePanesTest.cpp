// The second editor pane and the sampler transfer pane of the preferences
// dialog: what each control shows from its group's record, what a choice
// stores, the default pause beyond 16 bits, the SCSI bus and target menus
// over a simulated target, and the system-exclusive port choices, which
// only a confirmed dialog applies.
#include "AppTestSupport.h"
#include "PrefsTestSupport.h"

#include <cstring>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>

#include "CAudioRecorder.h"
#include "CCoreMIDIClient.h"
#include "CGeneralVELMOPref.h"
#include "CLoopbackMidiNetwork.h"
#include "CMIDIClient.h"
#include "CMIDIInOutPortMngr.h"
#include "CMIDIInOutPortSysExMngr.h"
#include "CMIDIPort.h"
#include "CPlayList.h"
#include "CSCSI.h"
#include "CVELMOAudioPref.h"
#include "CVELMOEditorPref.h"
#include "CVELMONetworkPref.h"
#include "CVELMOPlugInsPref.h"
#include "CVELMOPrefManager.h"
#include "CXControlWrapper.h"
#include "CXEditNumCntrl.h"
#include "CXMIDIPortGUI.h"
#include "CXMenuController.h"
#include "CXTextControl.h"
#include "CXVELMOEditor2PrefGUI.h"
#include "CXVELMONetworkPrefGUI.h"
#include "CXVELMOPlugInsPrefGUI.h"
#include "CXVelmoraPrefDLG.h"
#include "LString.h"
#include "Qt/ScriptedModalRunner.h"
#include "ScsiTarget.h"

using namespace apptest;

namespace {

// Presses the button as a user would: click() toggles a checkable box and emits its signals, so
// the pane's own handling runs. A failed ASSERT leaves only this helper, and the calling test goes
// on.
void Click(CXPrefPaneGUI* inPane, std::int32_t inID)
{
    auto* box = qobject_cast<QAbstractButton*>(inPane->GetControl(inID)->GetControlRef());
    ASSERT_NE(box, nullptr) << inID;
    box->click();
}

// Items count from 1, as in the pane's menus, while a QComboBox counts from 0: item 3 is index 2.
void Choose(QWidget* inMenu, int inItem)
{
    auto* box = qobject_cast<QComboBox*>(inMenu);
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(inItem - 1);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is sent
    // by hand after the index has changed.
    emit box->activated(inItem - 1);
}

void Enter(CXEditNumCntrl* inField, std::int32_t inValue)
{
    ASSERT_NE(inField, nullptr);
    inField->SetValue(inValue);
    // Setting the number and announcing it are separate steps; the message goes last so that a
    // listener reads the new value.
    inField->BroadcastValueMessage();
}

// The dialog bound to groups of the test's own (not collected again).
class PaneTest : public AppFixture {
protected:
    // Fill the groups before calling this, because the panes take what they show from them during
    // Initialize. A second call replaces the dialog with a fresh one over the same groups.
    void Bind()
    {
        mDialog = std::make_unique<CXVelmoraPrefDLG>();
        ASSERT_EQ(mDialog->FinishCreate(), 0);
        // The dialog works on the fixture's own groups, so a test can read a choice from mEditor
        // or mNetwork at once, without confirming the dialog.
        const VELMOPrefManagerData data{&mGeneral, &mNetwork, &mEditor, &mPlugIns, &mAudio};
        ASSERT_EQ(mDialog->Initialize(&data), 0);
    }

    CGeneralVELMOPref mGeneral;
    CVELMONetworkPref mNetwork;
    CVELMOEditorPref mEditor;
    CVELMOPlugInsPref mPlugIns;
    CVELMOAudioPref mAudio;
    // Declared after the groups so that it is destroyed before them; the dialog was given their
    // addresses.
    std::unique_ptr<CXVelmoraPrefDLG> mDialog;
};

using Ed2 = CXVELMOEditor2PrefGUI;
using Ed = CVELMOEditorPref;

TEST_F(PaneTest, SecondEditorPaneShowsEachFieldByItsRule)
{
    struct Case {
        std::int32_t control;
        std::uint32_t offset;
        // Signed, so that a row can hold -1; the cast in the loop below stores it as 0xFFFF.
        std::int16_t stored;
        std::int32_t shown;
    };
    // The rows pin down how a non-zero value that is not 1 is shown. For the dither switches -1
    // counts as on, but for the ask and default-pause boxes -1 counts as off. Copy protection
    // shows a stored 2 as ticked, and the three recording menus show the stored number as the item
    // itself.
    const Case cases[] = {
        {Ed2::kDitherOnSave, Ed::kDitherOnSave, 1, 1},      {Ed2::kNoDitherOn24Bit, Ed::kNoDitherOn24Bit, -1, 1},
        {Ed2::kDitherCDImage, Ed::kDitherCDImage, 0, 0},    {Ed2::kDitherRecord, Ed::kDitherRecord, -1, 1},
        {Ed2::kRecFormatMenu, Ed::kRecFormat, 2, 2},        {Ed2::kRecResolutionMenu, Ed::kRecResolution, 5, 5},
        {Ed2::kRecChannelsMenu, Ed::kRecStereoMono, 2, 2},  {Ed2::kRecAskPrms, Ed::kRecAskPrms, -1, 0},
        {Ed2::kUseDefaultPause, Ed::kUseDefaultPause, -1, 0}, {Ed2::kEmphasisDefault, Ed::kEmphasisDefault, 1, 1},
        {Ed2::kCopyProtDefault, Ed::kCopyProtDefault, 2, 1},
    };
    for (const Case& c : cases)
        mEditor.Set16(c.offset, static_cast<std::uint16_t>(c.stored));
    // A Pascal string: the first byte is the length, 4, and the text follows. The hex escape ends
    // at the dot, which is not a hex digit.
    const unsigned char aiff[] = "\x04.aif";
    mEditor.SetExtension(Ed::kAIFFExtension, aiff);
    std::int32_t pause = 2500;
    // The command takes the address of a 32-bit number of milliseconds; the pause field must show
    // the same 2500 below.
    mEditor.DoCommand(4052, &pause);
    Bind();
    Ed2* pane = mDialog->GetEditor2Pane();
    for (const Case& c : cases)
        EXPECT_EQ(pane->GetControl(c.control)->GetValue(), c.shown) << c.control;
    EXPECT_EQ(pane->GetExtensionField(Ed2::kAIFFExtension)->GetDescriptor(), ".aif");
    EXPECT_EQ(pane->GetPauseField()->GetValue(), 2500);
    EXPECT_EQ(pane->GetPauseField()->GetMaximum(), Ed2::kMaxPause);
    EXPECT_EQ(pane->GetPauseField()->GetMinimum(), 0);
}

TEST_F(PaneTest, SecondEditorPaneStoresWhatIsChosen)
{
    Bind();
    Ed2* pane = mDialog->GetEditor2Pane();
    Choose(pane->GetControl(Ed2::kRecFormatMenu)->GetControlRef(), 3);
    EXPECT_EQ(mEditor.Get16(Ed::kRecFormat), 3);
    // The expected value comes from what the box shows before the click, so the test does not
    // depend on the group's defaults: a box showing 0 must store 1, and a ticked one 0.
    for (std::int32_t box : {Ed2::kDitherOnSave, Ed2::kEmphasisDefault}) {
        const std::int32_t before = pane->GetControl(box)->GetValue();
        Click(pane, box);
        EXPECT_EQ(mEditor.Get16(box == Ed2::kDitherOnSave ? Ed::kDitherOnSave : Ed::kEmphasisDefault),
                  before == 0 ? 1 : 0)
            << box;
    }
    struct Text {
        std::int32_t field;
        std::uint32_t offset;
        std::string typed;
        std::string stored;
    };
    // The three rows cover text stored as typed, with no dot added to "aiff", text cut to its
    // first 15 characters, and an empty text that stays empty.
    for (const Text& t : {Text{Ed2::kAIFFExtension, Ed::kAIFFExtension, "aiff", "aiff"},
                          Text{Ed2::kWAVEExtension, Ed::kWAVEExtension, ".a-very-long-extension", ".a-very-long-ex"},
                          Text{Ed2::kSDIIExtension, Ed::kSDIIExtension, "", ""}}) {
        CXTextControl* field = pane->GetExtensionField(t.field);
        ASSERT_NE(field, nullptr);
        field->SetDescriptor(t.typed);
        field->BroadcastValueMessage();
        EXPECT_EQ(mEditor.GetExtension(t.offset), t.stored) << t.field;
    }
}

// 100000 ms does not fit the stored 16-bit field: the whole value is kept
// beside it, applied, written and read back.
TEST_F(PaneTest, DefaultPauseBeyondSixteenBitsSurvivesTheRecord)
{
    Bind();
    // In 16 bits 100000 would wrap to 34464 (100000 - 65536), so a value that lost its upper part
    // anywhere on the way would fail the checks below.
    Enter(mDialog->GetEditor2Pane()->GetPauseField(), 100000);
    EXPECT_EQ(mEditor.GetDefaultPause(), 100000);
    ASSERT_EQ(mEditor.BroadcastData(), 0);
    EXPECT_EQ(CPlayList::GetPLDefaultPauseValue(), 100000u);
    // Collecting reads the settings in force back into the group, so the next check covers the way
    // back from the play list as well as the way out.
    mEditor.CollectData();
    EXPECT_EQ(mEditor.GetDefaultPause(), 100000);
    // A record of an older program holds only the 16-bit field.
    CVELMOEditorPref old;
    old.Set16(Ed::kDefaultPause, 3000);
    // A whole value of 0 means that none was kept, and GetDefaultPause then falls back to the
    // 16-bit field, here 3000.
    old.Set32(Ed::kDefaultPauseWhole, 0);
    EXPECT_EQ(old.GetDefaultPause(), 3000);
    // The play list's default is static and outlives this test, so a zero pause is sent out by the
    // same route that carried the 100000.
    std::int32_t none = 0;
    old.DoCommand(4052, &none);
    ASSERT_EQ(old.BroadcastData(), 0);
}

using Net = CXVELMONetworkPrefGUI;
using NetG = CVELMONetworkPref;

TEST_F(PaneTest, SamplerPaneNumbersMenusAndFlags)
{
    mNetwork.Set32(NetG::kMidiWaitTicks, 600);
    mNetwork.Set32(NetG::kSMDIPacket, 8192);
    mNetwork.Set32(NetG::kSMDIMaxSample, 4096);
    // The record holds unsigned words, so -24 is stored as 0xFFFFFFE8; the field must show it as a
    // signed number again.
    mNetwork.Set32(NetG::kUnknownLoopLength, static_cast<std::uint32_t>(-24));
    mNetwork.Set8(NetG::kKnownLoops, 1);
    mNetwork.Set8(NetG::kUnknownLoops, 0);
    // Both flags start at 0, so the single click further down has to change each of them for the
    // checks to pass.
    mNetwork.Set8(NetG::kFlag4028, 0);
    mNetwork.Set8(NetG::kFlag4029, 0);
    Bind();
    Net* pane = mDialog->GetNetworkPane();
    EXPECT_EQ(pane->GetNumberField(Net::kMidiWait)->GetValue(), 10) << "600 ticks are 10 seconds";
    EXPECT_EQ(pane->GetNumberField(Net::kMaxSample)->GetValue(), 4096);
    EXPECT_EQ(pane->GetNumberField(Net::kLoopLength)->GetValue(), -24);
    EXPECT_EQ(pane->GetControl(Net::kPacketMenu)->GetValue(), 5);
    EXPECT_EQ(pane->GetControl(Net::kKnownLoops)->GetValue(), 1);
    EXPECT_EQ(pane->GetControl(Net::kUnknownLoops)->GetValue(), 0);

    // The field is in seconds and the record in ticks, 60 to the second: 2 is stored as 120.
    Enter(pane->GetNumberField(Net::kMidiWait), 2);
    EXPECT_EQ(mNetwork.Get32(NetG::kMidiWaitTicks), 120u);
    Enter(pane->GetNumberField(Net::kLoopLength), -1024);
    EXPECT_EQ(static_cast<std::int32_t>(mNetwork.Get32(NetG::kUnknownLoopLength)), -1024);
    Choose(pane->GetControl(Net::kPacketMenu)->GetControlRef(), 6);
    EXPECT_EQ(mNetwork.Get32(NetG::kSMDIPacket), 16384u);

    // One box sets both of its flags.
    Click(pane, Net::kFlags4209);
    EXPECT_EQ(mNetwork.Get8(NetG::kFlag4029), 1);
    EXPECT_EQ(mNetwork.Get8(NetG::kFlag4028), 1);

    struct Packet {
        std::uint32_t bytes;
        std::int32_t item;
    };
    // Listed lengths give their own item: 512 is item 1, 2048 item 3 and 16384 item 6. A length
    // not listed gives item 4, whatever its size: 3000 is closer to 2048 yet does not give item 3,
    // and 0 gives item 4 too.
    for (const Packet& p : {Packet{512, 1}, Packet{2048, 3}, Packet{16384, 6}, Packet{3000, 4}, Packet{0, 4}})
        EXPECT_EQ(Net::ItemOfPacketLength(p.bytes), p.item) << p.bytes;
    // Past the last item there is no length, and the answer is 0 rather than a fallback size.
    EXPECT_EQ(Net::PacketLengthOfItem(7), 0u);
}

TEST_F(PaneTest, StoredPacketLengthNotListedIsLeftAlone)
{
    mNetwork.Set32(NetG::kSMDIPacket, 3000);
    Bind();
    EXPECT_EQ(mDialog->GetNetworkPane()->GetControl(Net::kPacketMenu)->GetValue(), 4);
    // Item 4 is only what the menu shows for an unlisted length. Opening the pane must not write
    // that item's length over the stored 3000.
    EXPECT_EQ(mNetwork.Get32(NetG::kSMDIPacket), 3000u);
}

// Processor devices at places 3 and 5.
class TwoTargets : public ScsiTarget {
public:
    // Devices answer on host 0 and logical unit 0 only; the bus test below relies on host 1 being
    // empty.
    bool IsPresent(int inHost, int inTarget, int inLun) const override
    {
        return inHost == 0 && inLun == 0 && (inTarget == 3 || inTarget == 5);
    }
    // Every command succeeds, but only an INQUIRY (operation code 0x12) gets data. The length test
    // makes sure that the caller's buffer can hold the 36 bytes written here.
    void Execute(sg_io_hdr_t* ioHdr) override
    {
        ioHdr->status = 0;
        ioHdr->resid = 0;
        ioHdr->sb_len_wr = 0;
        if (ioHdr->cmdp[0] == 0x12 && ioHdr->dxfer_len >= 36) {
            auto* data = static_cast<std::uint8_t*>(ioHdr->dxferp);
            // INQUIRY text fields are padded with spaces: the vendor stands at byte 8 and the
            // product at byte 16. Byte 0 holds the device type, 3 for a processor device. The menu
            // texts expected below show the names without their padding.
            std::memset(data, ' ', 36);
            data[0] = 3;
            std::memcpy(data + 8, "AKAI", 4);
            std::memcpy(data + 16, "S3000", 5);
        }
    }
};

class SamplerScsiTest : public PaneTest {
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        CSCSI::SetSimulatedTarget(&mTarget);
    }
    void TearDown() override
    {
        // The dialog goes first, while the target can still answer; then the static pointer is
        // cleared before mTarget is destroyed with the fixture.
        mDialog.reset();
        CSCSI::SetSimulatedTarget(nullptr);
        PaneTest::TearDown();
    }
    std::vector<std::string> Items(CXPopupMenuController* inMenu)
    {
        std::vector<std::string> items;
        // Takes the entries in menu order, so comparing the whole list also catches an extra,
        // missing or misplaced one.
        for (QAction* action : inMenu->GetMacMenuH()->actions())
            items.push_back(action->text().toStdString());
        return items;
    }
    TwoTargets mTarget;
};

TEST_F(SamplerScsiTest, TargetMenuListsWhatAnswersAndShowsTheStoredOne)
{
    mNetwork.Set32(NetG::kBusCount, 2);
    mNetwork.Set8(NetG::kScsiBus, 0);
    mNetwork.Set8(NetG::kScsiID, 5);
    Bind();
    Net* pane = mDialog->GetNetworkPane();
    EXPECT_EQ(Items(pane->GetBusMenu()), (std::vector<std::string>{"0", "1"}));
    EXPECT_TRUE(pane->GetBusMenu()->GetControlRef()->isEnabled());
    EXPECT_EQ(Items(pane->GetTargetMenu()), (std::vector<std::string>{"None", "3 - AKAI S3000", "5 - AKAI S3000"}));
    EXPECT_EQ(pane->GetTargetMenu()->GetCurrentMenuItem(), 3) << "the stored ID 5 shows as itself";

    // The stored value is the device's ID, not its position: item 2 is the first device found, at
    // ID 3.
    Choose(pane->GetTargetMenu()->GetControlRef(), 2);
    EXPECT_EQ(mNetwork.Get8(NetG::kScsiID), 3);
    Choose(pane->GetTargetMenu()->GetControlRef(), 1);
    EXPECT_EQ(mNetwork.Get8(NetG::kScsiID), 3) << "None changes nothing";

    // The bus is stored; the places do not depend on it.
    Choose(pane->GetBusMenu()->GetControlRef(), 2);
    EXPECT_EQ(mNetwork.Get8(NetG::kScsiBus), 1);
    // The simulated target is empty on host 1, so a list scanned again for the chosen bus would
    // shrink to "None" alone. Three items show that it was not.
    EXPECT_EQ(pane->GetTargetMenu()->CountMenuItems(), 3);
    EXPECT_EQ(mNetwork.Get8(NetG::kScsiID), 3);
}

TEST_F(SamplerScsiTest, StoredTargetThatIsGoneShowsNoneAndStaysStored)
{
    mNetwork.Set8(NetG::kScsiBus, 0);
    // Nothing answers at ID 7, so the menu falls back to item 1, "None", while the record must
    // keep the 7.
    mNetwork.Set8(NetG::kScsiID, 7);
    Bind();
    EXPECT_EQ(mDialog->GetNetworkPane()->GetTargetMenu()->GetCurrentMenuItem(), 1);
    EXPECT_EQ(mNetwork.Get8(NetG::kScsiID), 7);
}

TEST_F(SamplerScsiTest, OneBusOrNoneDisablesTheBusMenu)
{
    for (std::uint32_t count : {0u, 1u}) {
        mNetwork.Set32(NetG::kBusCount, count);
        // Each round binds a new dialog, because the bus menu is built from the count the group
        // holds at that moment.
        Bind();
        CXPopupMenuController* menu = mDialog->GetNetworkPane()->GetBusMenu();
        EXPECT_EQ(menu->CountMenuItems(), count);
        EXPECT_FALSE(menu->GetControlRef()->isEnabled()) << count;
    }
}

TEST(SamplerScsiBuses, CountedFromTheSystemsHostFolder)
{
    const fs::path root = fs::path(Home()) / "sys";
    EXPECT_EQ(CVELMONetworkPref::CountScsiBuses(root.string()), 0u) << "no folder: no bus";
    // The gap in the numbers matters: three folders must give 3, whereas the highest number plus
    // one would give 5.
    for (const char* host : {"host0", "host1", "host4"})
        fs::create_directories(root / "class" / "scsi_host" / host);
    EXPECT_EQ(CVELMONetworkPref::CountScsiBuses(root.string()), 3u);
}

// The preferences through the manager with the loopback MIDI network: two
// sources and two destinations.
class SysExPortTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        CLoopbackMidiNetwork::Reset();
        CLoopbackMidiNetwork::SetSynchronous(true);
        for (const char* name : {"Sampler A", "Sampler B"}) {
            CLoopbackMidiNetwork::AddSource(name, "Out");
            // The destinations drop whatever they receive; these tests only need the ports to
            // exist so that the menus can list them.
            CLoopbackMidiNetwork::AddDestination(name, "In", [](const std::uint8_t*, std::size_t) {});
        }
        mClient = new CCoreMIDIClient;
        ASSERT_EQ(mClient->Initialize(TypeCode("Vlmr"), LStr255("Velmora")), 0);
        ASSERT_EQ(mClient->SignInToMidi(), 0);
        CMIDIClient::SetCurrentMIDIClient(mClient);
        // IDs count from 0, so 0 is the first device, menu item 3, and item 4 is ID 1. The
        // defaults are static and are set before the manager starts, so that every test begins
        // from the same ports.
        CMIDIInOutPortSysExMngr::SetMIDIDefaultSysExInPortID(0);
        CMIDIInOutPortSysExMngr::SetMIDIDefaultSysExOutPortID(0);
        mManager = std::make_unique<CVELMOPrefManager>();
        ASSERT_EQ(mManager->Initialize(CVELMOPrefManager::PreferencesFileName().c_str()), 0);
    }
    void TearDown() override
    {
        // Taken down in reverse: the manager first, then the static pointer to the client, and
        // only then the client itself, so that the pointer never refers to a released object.
        mManager.reset();
        CMIDIClient::SetCurrentMIDIClient(nullptr);
        mClient->Release(nullptr);
        CLoopbackMidiNetwork::Reset();
        CMIDIInOutPortSysExMngr::SetMIDIDefaultSysExInPortID(0);
        CMIDIInOutPortSysExMngr::SetMIDIDefaultSysExOutPortID(0);
        AppFixture::TearDown();
    }

    void Run(const std::function<void(CXVelmoraPrefDLG&)>& inAction, std::int32_t inCommand)
    {
        RunPreferences(*mManager, inAction, inCommand);
    }

    // Chooses menu item inItem of a port selector (1 "None", 3 the first
    // device).
    static void ChoosePort(CXVelmoraPrefDLG& ioDialog, std::int32_t inSelector, int inItem)
    {
        CXMIDIPortGUI* selector = ioDialog.GetNetworkPane()->GetPortSelector(inSelector);
        ASSERT_NE(selector, nullptr);
        // Menu items count from 1 and the action list from 0. Calling trigger() runs the action as
        // a user's choice would, without opening the menu.
        selector->GetMenu()->GetMacMenuH()->actions().at(inItem - 1)->trigger();
    }
    static std::string ShownPort(CXVelmoraPrefDLG& ioDialog, std::int32_t inSelector)
    {
        return ioDialog.GetNetworkPane()->GetPortSelector(inSelector)->GetMenu()->GetDescriptor();
    }

    CCoreMIDIClient* mClient = nullptr;
    std::unique_ptr<CVELMOPrefManager> mManager;
};

TEST_F(SysExPortTest, CancelKeepsTheFileAndALaterOKKeepsTheOldPort)
{
    const std::string before = ReadAll(PrefsFile());
    std::string first;
    Run([&](CXVelmoraPrefDLG& dialog) {
        // The name shown at first is kept for the second dialog, which must show it again after
        // the cancelled choice.
        first = ShownPort(dialog, Net::kSysExInPort);
        ChoosePort(dialog, Net::kSysExInPort, 4);
        ChoosePort(dialog, Net::kSysExOutPort, 4);
        Click(dialog.GetNetworkPane(), Net::kOpenAfterRx);
        // Shows that the choice took effect inside the dialog, so Cancel really has something to
        // discard.
        EXPECT_NE(ShownPort(dialog, Net::kSysExInPort), first);
    }, kCmdDialogCancel);
    EXPECT_EQ(ReadAll(PrefsFile()), before);
    EXPECT_EQ(CMIDIInOutPortSysExMngr::GetMIDIDefaultSysExInPortID(), 0u);

    // Confirmed without a new choice: a port left over from the cancelled dialog would be applied
    // here and change the IDs checked next.
    Run([&](CXVelmoraPrefDLG& dialog) { EXPECT_EQ(ShownPort(dialog, Net::kSysExInPort), first); }, kCmdDialogOK);
    EXPECT_EQ(CMIDIInOutPortSysExMngr::GetMIDIDefaultSysExInPortID(), 0u);
    EXPECT_EQ(CMIDIInOutPortSysExMngr::GetMIDIDefaultSysExOutPortID(), 0u);

    // Only the output is chosen this time, so its ID becomes 1 while the input must stay at 0; the
    // two are applied independently.
    Run([&](CXVelmoraPrefDLG& dialog) { ChoosePort(dialog, Net::kSysExOutPort, 4); }, kCmdDialogOK);
    EXPECT_EQ(CMIDIInOutPortSysExMngr::GetMIDIDefaultSysExOutPortID(), 1u);
    EXPECT_EQ(CMIDIInOutPortSysExMngr::GetMIDIDefaultSysExInPortID(), 0u);
}

// The plug-in pane's default MIDI input port follows the same rule.
TEST_F(SysExPortTest, PlugInPaneMidiInputWaitsForOK)
{
    // The fixture resets only the system-exclusive defaults, so this test sets the general input
    // port itself, here and again at its end.
    CMIDIInOutPortMngr::SetMIDIDefaultInPortID(0);
    const auto choose = [](CXVelmoraPrefDLG& ioDialog) {
        CXMIDIPortGUI* selector = ioDialog.GetPlugInsPane()->GetPortSelector();
        ASSERT_NE(selector, nullptr);
        // Index 3 is the fourth item, the second device, whose ID is 1.
        selector->GetMenu()->GetMacMenuH()->actions().at(3)->trigger();
    };
    Run(choose, kCmdDialogCancel);
    // An OK with no choice made would bring out a port remembered from the cancelled dialog; the
    // ID must still be 0.
    Run([](CXVelmoraPrefDLG&) {}, kCmdDialogOK);
    EXPECT_EQ(CMIDIInOutPortMngr::GetMIDIDefaultInPortID(), 0u);
    Run(choose, kCmdDialogOK);
    EXPECT_EQ(CMIDIInOutPortMngr::GetMIDIDefaultInPortID(), 1u);
    CMIDIInOutPortMngr::SetMIDIDefaultInPortID(0);
}

TEST_F(SysExPortTest, StoredPortThatIsGoneShowsNoneAndAppliesNothing)
{
    // Set after the manager has started, and matching neither of the two devices, so the dialog
    // has to look up the port in force when it opens.
    CMIDIInOutPortSysExMngr::SetMIDIDefaultSysExInPortID(7);
    Run([&](CXVelmoraPrefDLG& dialog) {
        EXPECT_EQ(ShownPort(dialog, Net::kSysExInPort), "None");
    }, kCmdDialogOK);
    // Confirming while "None" is shown only because the port is missing must not overwrite the
    // stored ID.
    EXPECT_EQ(CMIDIInOutPortSysExMngr::GetMIDIDefaultSysExInPortID(), 7u);
}

} // namespace
