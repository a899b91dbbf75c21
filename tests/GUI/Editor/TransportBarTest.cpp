// The editor's transport bar over a sample: its buttons become transport
// commands, the model's messages set the buttons, the tune slider sets the
// play speed; and the output bus selector's menu.
#include <gtest/gtest.h>

#include <memory>

#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "CAudioGeneratorManagerBase.h"
#include "CXAudioBusSetterGUI.h"
#include "CXAudioGeneratorPlayCtrlGUI.h"
#include "CXButton.h"
#include "CXMenuController.h"
#include "CXPictureSlider.h"
#include "CXPressButton.h"
#include "CXToggleButton.h"
#include "EditorTestSupport.h"
#include "StatusCodes.h"

namespace {

using namespace edtest;
using namespace edgui;

// Clicks controls and sends messages to their models, then compares the two sides. Build puts
// placeholder widgets on a root, has the bar make its controls from them and binds both the bar
// and mOther to one sample; a click goes from the bar to the sample, whose messages come back to
// the bar's controls and on to mOther. The bus selector tests do the same with BusGenerator, which
// notes the busses it is told to use. They bind the model before the controls are made, while
// Build binds it after.
struct ButtonPlace {
    const char* kind;
    std::int32_t id;
};
constexpr ButtonPlace kAllButtons[] = {{"tBtn", 10110}, {"cBtn", 10101}, {"tBtn", 10103}, {"cBtn", 10104},
                                       {"cBtn", 10107}, {"tBtn", 10105}, {"pBtn", 10102}, {"pBtn", 10106},
                                       {"tBtn", 10111}};

// The editor's interface file has no pause button; the transport view's
// pause rules are tried on one given to the bar.
class TestBar : public CXAudioGeneratorPlayCtrlGUI {
public:
    void SetPause(CXButton* inButton) { mPauseButton = inButton; }
};

// Nothing is built in SetUp: a test calls Build first, as mRoot and mSample are null until then.
class TransportBarTest : public EditingTest {
protected:
    // A root with the given placeholders (all buttons and the tune slider
    // unless told), a bar finished on it and bound to a sample.
    void Build(bool inAll = true)
    {
        mRoot = std::make_unique<QWidget>();
        mRoot->resize(600, 60);
        int x = 0;
        if (inAll) {
            // x grows before it is used, so the nine buttons stand at 45, 90 and so on to 405; the
            // last ends at 445, clear of the slider at 450.
            for (const ButtonPlace& place : kAllButtons)
                AddPlaceholder(mRoot.get(), place.kind, place.id, {x += 45, 5, 40, 20});
            AddPlaceholder(mRoot.get(), "PctS", 10113, {450, 5, 120, 20});
        } else {
            AddPlaceholder(mRoot.get(), "tBtn", 10105, {5, 5, 40, 20});
            AddPlaceholder(mRoot.get(), "cBtn", 10104, {50, 5, 40, 20});
        }
        ASSERT_EQ(mBar.FinishCreate(mRoot.get()), 0);
        const std::string path = Path("bar.aif");
        WriteFile(path, Noise(44100 * 2), 2);
        mSample = Open(path);
        ASSERT_NE(mSample, nullptr);
        ASSERT_EQ(mBar.SetManager(mSample), 0);
        ASSERT_EQ(mOther.SetManager(mSample), 0);
        mRoot->show();
    }
    // Both views let go of the sample before the test's reference is released; mSample is still
    // null if Build stopped before it opened the file.
    ~TransportBarTest() override
    {
        mBar.SetManager(nullptr);
        mOther.SetManager(nullptr);
        if (mSample != nullptr)
            mSample->Release(nullptr);
    }

    // Finds the button by its transport message, not by its placeholder's id, so the bar must have
    // one for inMessage. The press and release are handled before the call returns.
    void Click(std::int32_t inMessage) { QTest::mouseClick(mBar.GetButton(inMessage), Qt::LeftButton); }

    // Declared before mBar and so destroyed after it: the widgets on the root outlive the bar that
    // points to them.
    std::unique_ptr<QWidget> mRoot;
    TestBar mBar;
    RecordingView mOther;
    CAudioSample* mSample = nullptr;
};

TEST_F(TransportBarTest, ButtonsAreMadeOfTheirKinds)
{
    Build();
    EXPECT_NE(dynamic_cast<CXToggleButton*>(mBar.GetButton(kTransportCmdPlay)), nullptr);
    EXPECT_NE(dynamic_cast<CXToggleButton*>(mBar.GetButton(kTransportCmdSetCycle)), nullptr);
    EXPECT_NE(dynamic_cast<CXPressButton*>(mBar.GetButton(kTransportCmdStopFastForward)), nullptr);
    EXPECT_NE(mBar.GetButton(kTransportCmdStop), nullptr);
    EXPECT_NE(mBar.GetTuneSlider(), nullptr);
    // Half way is a tune of 1.0, since the tune is twice the slider's value: 0.75 is 1.5 and 0.25
    // is 0.5 in the tune test.
    EXPECT_DOUBLE_EQ(mBar.GetTuneSlider()->GetSliderNormValue(), 0.5);
    EXPECT_TRUE(mBar.GetTuneSlider()->IsElastic());
}

TEST_F(TransportBarTest, PlayAndStopStartAndStopTheSample)
{
    Build();
    Click(kTransportCmdPlay);
    EXPECT_EQ(mSample->GetPlayingState(), kPlayStatePlaying);
    EXPECT_EQ(mBar.GetButton(kTransportCmdPlay)->GetValue(), 1);
    Click(kTransportCmdStop);
    EXPECT_EQ(mSample->GetPlayingState(), kPlayStateStopped);
    EXPECT_EQ(mBar.GetButton(kTransportCmdPlay)->GetValue(), 0) << "the model's stop lets the play button go";
    // One message for each click: the bar setting its own play button to 0 sends nothing further.
    EXPECT_EQ(mOther.Codes(), (std::vector<std::int32_t>{kTransportCmdPlay, kTransportCmdStop}));
}

TEST_F(TransportBarTest, ABarWithOnlyPlayAndStopWorks)
{
    Build(false);
    EXPECT_EQ(mBar.GetButton(kTransportCmdSetCycle), nullptr);
    EXPECT_EQ(mBar.GetTuneSlider(), nullptr);
    Click(kTransportCmdPlay);
    EXPECT_EQ(mSample->GetPlayingState(), kPlayStatePlaying);
    Click(kTransportCmdStop);
    EXPECT_EQ(mSample->GetPlayingState(), kPlayStateStopped);
    std::uint32_t on = 1;
    mSample->DoCommand(kTransportCmdSetCycle, &on); // no cycle button: nothing to show
}

TEST_F(TransportBarTest, PauseHoldsPlayAndItsReleasePlays)
{
    Build();
    auto* pause = new CXToggleButton(mRoot.get());
    // The click reaches the bar as kTransportCmdPause through the listener, while SetPause lets
    // the bar read whether the button is down.
    pause->SetValueMessage(kTransportCmdPause);
    pause->AddListener(&mBar);
    mBar.SetPause(pause);
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_EQ(pause->GetValue(), 1);
    // Taken after the pause click, so the checks below hold Play to no change at all, whatever
    // state pausing leaves.
    const std::int16_t held = mSample->GetPlayingState();
    const std::size_t heard = mOther.mHeard.size();
    Click(kTransportCmdPlay);
    EXPECT_EQ(mSample->GetPlayingState(), held) << "play does nothing while pause is down";
    EXPECT_EQ(mOther.mHeard.size(), heard);
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_EQ(mSample->GetPlayingState(), kPlayStatePlaying) << "releasing pause plays (the play button is down)";
    EXPECT_EQ(pause->GetValue(), 0);
}

TEST_F(TransportBarTest, FastForwardSendsPressThenReleaseToTheOtherViews)
{
    Build();
    // The button is listed under its release message; a press sends kTransportCmdStartFastForward.
    CXButton* forward = mBar.GetButton(kTransportCmdStopFastForward);
    QTest::mousePress(forward, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(mOther.Codes(), std::vector<std::int32_t>{kTransportCmdStartFastForward});
    EXPECT_EQ(mSample->GetPlayingState(), kPlayStateFastForward);
    QTest::mouseRelease(forward, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(mOther.Codes(),
              (std::vector<std::int32_t>{kTransportCmdStartFastForward, kTransportCmdStopFastForward}));
}

TEST_F(TransportBarTest, TuneSliderSetsTheSpeedAndFollowsTheModel)
{
    Build();
    CXPictureSlider* slider = mBar.GetTuneSlider();
    SliderValueMsg moved;
    moved.normValue = 0.75;
    // Only the message carries 0.75; the slider itself still stands at 0.5, so the value read
    // below has come back through the sample.
    slider->BroadcastMessage(kMsgTuneSlider, &moved);
    EXPECT_FLOAT_EQ(mSample->GetTune(), 1.5f);
    EXPECT_DOUBLE_EQ(slider->GetSliderNormValue(), 0.75) << "the echo of 154 sets the slider";
    float tune = 0.5f;
    mSample->DoCommand(kPlayerCmdSetTune, &tune);
    EXPECT_DOUBLE_EQ(slider->GetSliderNormValue(), 0.25);
}

TEST_F(TransportBarTest, CycleFromAnotherViewShowsWithoutSendingAgain)
{
    Build();
    CXButton* cycle = mBar.GetButton(kTransportCmdSetCycle);
    std::uint32_t on = 1;
    // Sent in mOther's name, so mOther does not hear it; had the bar answered by sending the
    // command again, its code would be in the list.
    mSample->DoCommand(mOther.GetViewID(), kTransportCmdSetCycle, &on, 1, 0);
    EXPECT_EQ(cycle->GetValue(), 1);
    EXPECT_TRUE(mSample->IsCycleON());
    EXPECT_EQ(mOther.Codes(), std::vector<std::int32_t>{}) << "the bar sent no 135 of its own";
    QTest::mouseClick(cycle, Qt::LeftButton);
    EXPECT_FALSE(mSample->IsCycleON());
    EXPECT_EQ(mOther.Codes(), std::vector<std::int32_t>{kTransportCmdSetCycle});
}

TEST(TransportBarFinish, ANullRootFails)
{
    CXAudioGeneratorPlayCtrlGUI bar;
    EXPECT_EQ(bar.FinishCreate(nullptr), kErrNilPointer);
}

// ---- Bus selector ----------------------------------------------------------


class BusGenerator : public CAudioGenerator {
public:
    // The tests write it directly to put the generator on a bus without a message; mSent then
    // stays as it is.
    std::int32_t mBus = 0;
    std::vector<std::int32_t> mSent;
    std::int32_t GetCurrentAudioBusID() const override { return mBus; }
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override
    {
        if (inMessage == kAGCmdSetAudioBus) {
            mBus = *static_cast<std::int32_t*>(inParam);
            mSent.push_back(mBus);
            return 0;
        }
        return CAudioGenerator::DoCommandSelf(inMessage, inParam);
    }
};

TEST(BusSelectorTest, ItemsAndBussesMapBothWays)
{
    struct Case {
        std::uint16_t item;
        std::int32_t bus;
    };
    // Item 2 is the separator, so from bus 1 on the item is the bus plus 2: bus 10 is item 12. Bus
    // 0 is item 1.
    for (const Case c : {Case{1, 0}, Case{3, 1}, Case{4, 2}, Case{12, 10}}) {
        EXPECT_EQ(CXAudioBusSetterGUI::MenuItemToBusID(c.item), c.bus) << c.item;
        EXPECT_EQ(CXAudioBusSetterGUI::BusIDToMenuItem(c.bus), c.item) << c.bus;
    }
}

TEST(BusSelectorTest, MenuListsTheBussesAndChoosingOneMovesTheGenerator)
{
    TestBusses documents;
    QWidget root;
    auto* button = new QPushButton(&root);
    button->setProperty("controlID", "aubS:7100");
    BusGenerator generator;
    generator.mBus = 2;
    CXAudioBusSetterGUI selector;
    ASSERT_EQ(selector.SetManager(&generator), 0) << "no popup yet: nothing to show";
    ASSERT_EQ(selector.FinishCreate(&root), 0);
    CXBevelController* popup = selector.GetBusPopup();
    ASSERT_NE(popup, nullptr);
    QMenu* menu = popup->GetMacMenuH();
    ASSERT_NE(menu, nullptr);
    // Main, the separator and two more busses. Actions count from 0 and menu items from 1, so
    // actions()[3] is item 4.
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_TRUE(menu->actions()[1]->isSeparator());
    EXPECT_EQ(menu->actions()[0]->text(), "Main");
    EXPECT_EQ(menu->actions()[3]->text(), "Aux 1") << "a bus without a name repeats the one before";
    EXPECT_EQ(popup->GetCurrentMenuItem(), 4) << "bus 2 is item 4";
    EXPECT_EQ(button->text(), "Aux 1");
    EXPECT_FALSE(button->isVisibleTo(&root)) << "built and kept current but not shown";
    menu->actions()[2]->trigger();
    EXPECT_EQ(generator.mSent, std::vector<std::int32_t>{1}) << "item 3 is bus 1";
    generator.mBus = 0;
    generator.DoCommand(kAGCmdSetAudioBus, &generator.mBus);
    EXPECT_EQ(popup->GetCurrentMenuItem(), 1);
    selector.SetManager(nullptr);
}

TEST(BusSelectorTest, WithoutAuxBussesOneItemAndNoSeparator)
{
    TestBusses documents;
    // Must be set before FinishCreate, which builds the menu.
    documents.mAux = 0;
    QWidget root;
    auto* button = new QPushButton(&root);
    button->setProperty("controlID", "aubS:7100");
    BusGenerator generator;
    CXAudioBusSetterGUI selector;
    selector.SetManager(&generator);
    ASSERT_EQ(selector.FinishCreate(&root), 0);
    ASSERT_EQ(selector.GetBusPopup()->GetMacMenuH()->actions().size(), 1);
    // Bus 0 is already the current one, yet choosing it still sends the command.
    selector.GetBusPopup()->GetMacMenuH()->actions()[0]->trigger();
    EXPECT_EQ(generator.mSent, std::vector<std::int32_t>{0});
    selector.SetManager(nullptr);
}

} // namespace
