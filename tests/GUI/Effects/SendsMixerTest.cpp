// The sends mixer column and its strips over a real chain of effect slots:
// the strips follow inserted, removed and swapped slots, chain presets go
// through the file dialogs and come back with their gains and metering, bad
// preset files leave chain and strips as they were, the slot panel chooses
// effects and keeps the one it has when a plug-in cannot be made, and the
// slot's window factory makes windows that hide on close and follow an
// editor's size requests.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "BuiltInEffectsInSlots.h"
#include "CAESendsMgrClipboard.h"
#include "CAudioEffect.h"
#include "CAudioEffectControl.h"
#include "CAudioFileFactory.h"
#include "CAudioSendsMgr.h"
#include "CCommandHandler.h"
#include "CCoreMIDIClient.h"
#include "CLoopbackMidiNetwork.h"
#include "CMIDIInPort.h"
#include "LString.h"
#include "CNumericalUtilities.h"
#include "CSlotPlugInManager.h"
#include "CXAGVMetersGUI.h"
#include "CXAudioEffectControlGUI.h"
#include "CXAudioEffectDLG.h"
#include "CXAudioEffectGUI.h"
#include "CXAudioRetMixerGUI.h"
#include "CXEffectsMenuTable.h"
#include "CEfx7BandsEQ.h"
#include "CXEfx7BandsEQGUI.h"
#include "CXEfxChorusGUI.h"
#include "CXEfxDelayWFbkGUI.h"
#include "CXEfxDualDelayWFbkGUI.h"
#include "CXEfxMultiTapDelayWFbkGUI.h"
#include "CXEfxParametricFilterGUI.h"
#include "CXEfxReverbGUI.h"
#include "CXEfxSendGUI.h"
#include "CXEfxStereoizerGUI.h"
#include "CXEfxSVFilterGUI.h"
#include "CXStandardSlider.h"
#include "CXVMeter.h"
#include "CXMenu.h"
#include "CXMessageSlider.h"
#include "CXSerialMixerEffCompGUI.h"
#include "FileFaults.h"
#include "ScriptedAlertPresenter.h"
#include "ScriptedFileDialogs.h"
#include "StEnvironmentVariable.h"
#include "StLocale.h"

namespace {

// Effect IDs as a slot reports them, not menu positions: in the effects menu the equaliser is item
// 4 and this delay is item 15, so the two kinds of number must not be mixed.
constexpr std::int32_t kEQ = 7;
constexpr std::int32_t kDelay = 17;
// One rate for making the sines, measuring them and telling the chain how fast it runs. If these
// differed, LevelAt would look at the wrong frequency and the echo of 0.25 s would not fall near
// frame 11025.
constexpr float kRate = 44100.0f;

// A VST list of one plug-in that cannot be made (as one that aborts while
// it opens).
class FailingVSTManager : public CSlotPlugInManager {
public:
    // The list needs at least one name. GetEffectName clamps the index to size minus one, and with
    // an empty list its checked access throws.
    explicit FailingVSTManager(std::vector<std::string> inNames = {"Abort"}) : names(std::move(inNames)) {}
    std::uint32_t GetNumOfEffects() const override { return static_cast<std::uint32_t>(names.size()); }
    std::uint32_t GetNumOfSynths() const override { return 0; }
    // Clamping lets one name answer to both ways of counting: with only "Abort" in the list, index
    // 0 and index 1 both give it. A longer list comes out in the right order only when it is asked
    // from 0, as the test of the units does with three names.
    OSStatus GetEffectName(std::uint32_t inIndex, StringPtr outName) const override
    {
        // Asked from 0 (units) or from 1 (VST), as the managers count.
        const std::string& name = names.at(std::min<std::size_t>(inIndex, names.size() - 1));
        // The name is a Pascal string: its length in the first byte, then the characters with no
        // terminator. The length has to fit in that one byte, so test names stay below 256
        // characters.
        outName[0] = static_cast<unsigned char>(name.size());
        std::memcpy(outName + 1, name.data(), name.size());
        return 0;
    }
    OSStatus GetSynthName(std::uint32_t, StringPtr) const override { return 2397; }
    bool GetPlugInIndexByUniqueID(std::uint8_t, std::int32_t, std::uint32_t*) const override { return false; }
    OSStatus GetPlugInUniqueIDByIndex(std::uint8_t, std::uint32_t, std::int32_t*) const override { return 2397; }
    // Refuses each request but counts it first, so a test can tell a plug-in that was tried and
    // failed from one that was never asked for.
    CAudioEffect* CreatePlugInInstance(std::uint8_t, std::uint32_t, float) override
    {
        ++tried;
        return nullptr;
    }
    // There is no instance to delete, since none is ever made. Only the caller's pointer is
    // cleared.
    void DisposePlugInInstance(CAudioEffect** ioEffect) override { *ioEffect = nullptr; }
    std::vector<std::string> names;
    int tried = 0;
};

// The level in dB of one frequency in a signal (Goertzel).
double LevelAt(const std::vector<float>& inSignal, double inHertz)
{
    // The angle the wanted frequency turns through in one frame. The recursion below needs only
    // its cosine, so no Fourier transform of the whole signal is computed.
    const double w = 2.0 * M_PI * inHertz / kRate;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (float x : inSignal) {
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The squared magnitude comes straight from the last two states. It is not divided by the
    // signal's length, so a single answer means little; callers subtract the levels of two signals
    // that are equally long.
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // The tiny addend keeps the logarithm finite: a silent signal gives -300 dB instead of minus
    // infinity.
    return 10.0 * std::log10(power + 1e-30);
}

// The control at a position, as the user leaves it there.
template <class Panel> void MoveControl(Panel* inPanel, std::int32_t inID, double inPosition)
{
    // A control that is not there ends this helper only, not the calling test, which goes on with
    // its next line. The ID is printed to show which control was asked for.
    CXStandardSlider* control = inPanel->GetSlider(inID);
    ASSERT_NE(control, nullptr) << inID;
    SliderValueMsg moved{};
    moved.normValue = inPosition;
    // Both forms of the value have to agree, so the table value is taken from the control's own
    // conversion. The message then goes straight to the panel's listener, with no mouse event and
    // no window on the screen.
    moved.tableValue = control->Norm2TableValue(inPosition);
    inPanel->ListenToMessageFromController(inID, &moved);
}

// Each test gets its own chain, column and preset folder, while alerts, file dialogs, the VST list
// and the slot window factory are process-wide. The constructor swaps in scripted ones and keeps
// what was there; the destructor puts it back. Open has to run before Slot, Strip or the signal
// helpers are used, except in a test that builds the chain and column itself.
class SendsMixer : public ::testing::Test {
protected:
    // Members are made in the order they are declared, so the presenter exists before the
    // installer takes it. Installing the window factory answers the one it replaces, which the
    // destructor needs.
    SendsMixer() : mAlerts(mPresenter), mPreviousFactory(CXAudioEffectDLG::Install())
    {
        InstallEffectChains();
        InstallBuiltInEffectsInSlots();
        // Each of these setters returns the object it replaces. Losing that value would leave the
        // process pointing at members of a finished test.
        mPreviousVST = CSlotPlugInManager::SetVSTPlugInManager(&mVST);
        mPreviousDialogs = FileDialogs::Install(&mDialogs);
        CAudioFileFactory::CreateAudioFileFactoryStaticInstance();
        CAESendsMgrClipboard::CreateAESendsMgrClipStaticInstance();
        // The process ID keeps two test runs on one machine out of each other's folder. Tests
        // within one run use the same name one after another, which works because the destructor
        // deletes the folder.
        mFolder = std::filesystem::temp_directory_path() / ("sendsmixer-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder);
    }
    ~SendsMixer() override
    {
        // The column goes before the chain because its strips point at the chain's slots. Both are
        // dropped here and not left to the members' own destruction, which would come only after
        // the clipboard, the file factory and the window factory below are gone.
        mColumn.reset();
        mChain.reset();
        std::filesystem::remove_all(mFolder);
        CAESendsMgrClipboard::DisposeAESendsMgrClipStaticInstance();
        CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
        // The dialogs and the VST list are members and end right after this body, so the global
        // pointers have to leave them now.
        FileDialogs::Install(mPreviousDialogs);
        CSlotPlugInManager::SetVSTPlugInManager(mPreviousVST);
        CEffectSlotWindow::SetFactory(mPreviousFactory);
        // A write fault that was armed but never met would otherwise strike the first file written
        // by a later test.
        FileFaults::Reset();
    }

    // A chain of inSlots empty slots shown in a column.
    void Open(std::uint32_t inSlots)
    {
        // Also frees the chain of an earlier call. The 512 given to Initialize is the block length
        // that Impulse and Sine feed. A failed assertion leaves only this function, so the column
        // may then still be null in the test that called it.
        mChain = std::make_unique<CAudioSendsMgr>();
        ASSERT_EQ(mChain->Initialize(512, inSlots, nullptr, 1), 0);
        // The command takes a pointer to a 32-bit flag. Tests that measure an effect need the
        // chain on, since the master strip's bypass works by turning it off.
        std::uint32_t on = 1;
        mChain->DoCommand(kAGCmdTurnOn, &on);
        mColumn = std::make_unique<CXAudioRetMixerGUI>();
        ASSERT_EQ(mColumn->SetManager(mChain.get()), 0);
    }
    // Slots and strips count from 1. Both are looked up anew at each call, so after an insert, a
    // swap or a loaded preset the same number can give another object; a test that follows one
    // slot keeps its pointer.
    CAudioEffectControl* Slot(std::uint32_t inN) const { return mChain->GetEffectControl(inN); }
    CXSerialMixerEffCompGUI* Strip(std::uint32_t inN) const { return mColumn->GetSlotStrip(inN); }
    // Sends the command to the slot itself, past the panel and its menu. Tests of the menu's own
    // path call DoUserSelectedEffectCntrl instead.
    OSStatus Load(std::uint32_t inN, std::int32_t inID) const
    {
        CAudioEffectControl::NewEffectMsg message{CAudioEffectControl::kKindBuiltIn, inID};
        return Slot(inN)->DoCommand(kSlotCmdNewEffect, &message);
    }
    // The user moves a strip's left gain slider to inDB (linked: both sides).
    static void MoveGain(CXSerialMixerEffCompGUI* inStrip, double inDB)
    {
        // The reverse of MoveControl: it starts from the value in dB and derives the slider's
        // position. Only the left slider's message is sent, so the right channel changes only
        // through the panel's link or when the gain is switched on again.
        CXMessageSlider* slider = inStrip->GetVMetersGUI()->GetLeftSlider();
        ASSERT_NE(slider, nullptr);
        SliderValueMsg moved{};
        moved.normValue = slider->TableValue2Norm(inDB);
        moved.tableValue = inDB;
        inStrip->GetVMetersGUI()->ListenToMessageFromController(kMsgGainSliderLeft, &moved);
    }
    // An impulse of 0.5 on both channels through the chain, inFrames long.
    std::vector<float> Impulse(std::uint32_t inFrames) const
    {
        // The length has to be a multiple of 512, because each step hands over a full block: with
        // 600 frames the second block would run from 512 to 1024, past the end of the buffers.
        std::vector<float> left(inFrames, 0.0f);
        std::vector<float> right(inFrames, 0.0f);
        std::vector<float> outLeft(inFrames, 0.0f);
        std::vector<float> outRight(inFrames, 0.0f);
        left[0] = right[0] = 0.5f;
        std::vector<float> kept;
        for (std::uint32_t start = 0; start < inFrames; start += 512) {
            float* in[2] = {left.data() + start, right.data() + start};
            float* out[2] = {outLeft.data() + start, outRight.data() + start};
            std::uint32_t produced = 0;
            EXPECT_EQ(mChain->ProcessAudioBuffersSync(start, in, out, 2, 512, 512, &produced, 0, kRate), 0);
        }
        // Both channels are joined into one vector, the left first. With 16384 frames the answer
        // has 32768 values and the right channel's impulse is at index 16384, which is why callers
        // compare with the index modulo the length.
        kept = outLeft;
        kept.insert(kept.end(), outRight.begin(), outRight.end());
        return kept;
    }
    // inSeconds of a sine of inHertz on both channels through the chain;
    // answers the two output channels.
    std::vector<std::vector<float>> Sine(double inHertz, double inSeconds = 1.0) const
    {
        // The integer division rounds down to whole blocks: one second is 44100 frames, which
        // gives 86 blocks or 44032 frames. Dropping the first quarter at the end removes 11008, so
        // 33024 are answered. Equal durations give equal lengths, as LevelAt's comparisons need.
        const auto frames = static_cast<std::uint32_t>(inSeconds * kRate) / 512 * 512;
        std::vector<float> in(frames);
        for (std::uint32_t f = 0; f < frames; ++f)
            in[f] = static_cast<float>(0.25 * std::sin(2.0 * M_PI * inHertz * f / kRate));
        // Each channel has its own copy, since the chain takes pointers it could write through and
        // the two inputs must not share one buffer.
        std::vector<float> left = in;
        std::vector<float> right = in;
        std::vector<std::vector<float>> out(2, std::vector<float>(frames));
        for (std::uint32_t start = 0; start < frames; start += 512) {
            float* inputs[2] = {left.data() + start, right.data() + start};
            float* outputs[2] = {out[0].data() + start, out[1].data() + start};
            std::uint32_t produced = 0;
            EXPECT_EQ(mChain->ProcessAudioBuffersSync(start, inputs, outputs, 2, 512, 512, &produced, 0, kRate), 0);
        }
        // The filters' start is left out.
        for (auto& channel : out)
            channel.erase(channel.begin(), channel.begin() + frames / 4);
        return out;
    }
    std::string Path(const char* inName) const { return (mFolder / inName).string(); }
    // Reads raw bytes, with no newline translation. A file that cannot be opened gives an empty
    // string, so callers check that a saved preset is not empty before they compare with it.
    static std::string Bytes(const std::string& inPath)
    {
        std::ifstream file(inPath, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    // Counts the alerts since the fixture was made, not since the last call. Tests note the number
    // first and check how far it rose.
    std::size_t AlertCount() const { return mPresenter.GetRecords().size(); }

    // This has to stay above the installer, which refers to it: members are made from the top down
    // and destroyed from the bottom up.
    ScriptedAlertPresenter mPresenter;
    AlertPresenter::Installer mAlerts;
    CEffectSlotWindow::Factory mPreviousFactory;
    ScriptedFileDialogs mDialogs;
    FileDialogs* mPreviousDialogs = nullptr;
    FailingVSTManager mVST;
    CSlotPlugInManager* mPreviousVST = nullptr;
    std::filesystem::path mFolder;
    std::unique_ptr<CAudioSendsMgr> mChain;
    std::unique_ptr<CXAudioRetMixerGUI> mColumn;
};

// ---- Structure --------------------------------------------------------------------------------------

TEST_F(SendsMixer, InsertingAtThreeOfFourRenumbersAndRestacksTheStrips)
{
    Open(4);
    ASSERT_EQ(mColumn->GetNumOfSlotStrips(), 4u);
    // Kept as a pointer so that the check at the end shows the same slot object has moved to place
    // 4, and not a copy of it.
    CAudioEffectControl* oldThird = Slot(3);
    ASSERT_EQ(Strip(3)->DoSlotMenu(CXSerialMixerEffCompGUI::kItemInsert), 0);

    ASSERT_EQ(mChain->GetNumOfAudioEffectControls(), 5u);
    ASSERT_EQ(mColumn->GetNumOfSlotStrips(), 5u);
    // Strips stack below the master strip without gaps: strip n starts at the slots' top plus n -
    // 1 heights, so the fifth starts four heights down and the column ends after five.
    const int h = mColumn->GetStripHeight();
    for (std::uint32_t n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Strip(n)->GetLabel()->text().toStdString(), "EFFECT - " + std::to_string(n));
        EXPECT_EQ(Strip(n)->y(), mColumn->GetSlotsTop() + static_cast<int>(n - 1) * h);
        EXPECT_EQ(Strip(n)->GetMixerComponentID(), static_cast<std::int32_t>(n));
        EXPECT_EQ(Strip(n)->GetAEControlGUI()->GetSlot(), Slot(n)); // the model's order
    }
    EXPECT_EQ(Slot(4), oldThird);
    EXPECT_EQ(mColumn->height(), mColumn->GetSlotsTop() + 5 * h);
}

TEST_F(SendsMixer, SwappingForwardExchangesTheSlotsAndTheStripsFollowTheirSlots)
{
    Open(3);
    ASSERT_EQ(Load(2, kEQ), 0);
    // The loaded slot is followed by its address. After the swap it has to be found at place 3,
    // both in the chain and behind strip 3.
    CAudioEffectControl* moved = Slot(2);
    ASSERT_EQ(Strip(2)->DoSlotMenu(CXSerialMixerEffCompGUI::kItemSwapForward), 0);

    EXPECT_EQ(Slot(3), moved);
    EXPECT_EQ(Strip(3)->GetAEControlGUI()->GetSlot(), moved);
    EXPECT_EQ(Strip(3)->GetLabel()->text().toStdString(), "EFFECT - 3");
    // Shows that the strip drives the slot it now displays: the moved slot gets about 0.501 and
    // the one that changed places with it stays at 1. A strip still bound to its old slot would
    // change the wrong one.
    MoveGain(Strip(3), -6.0);
    EXPECT_NEAR(moved->GetChannelGain(0), CNumericalUtilities::dBToAmp(-6.0f), 1e-4);
    EXPECT_FLOAT_EQ(Slot(2)->GetChannelGain(0), 1.0f);

    // Slot 1 cannot go backward and the last slot cannot go forward.
    EXPECT_EQ(Strip(1)->DoSlotMenu(CXSerialMixerEffCompGUI::kItemSwapBackward), 0);
    // The answer is left open here. What counts is that the last slot and its strip stay where
    // they are.
    Strip(3)->DoSlotMenu(CXSerialMixerEffCompGUI::kItemSwapForward);
    EXPECT_EQ(Slot(3), moved);
    EXPECT_EQ(Strip(3)->GetAEControlGUI()->GetSlot(), moved);
}

// The order of the steps matters: first the question is cancelled and four slots remain, then it
// is confirmed and three remain, and last an empty slot goes without a question.
TEST_F(SendsMixer, RemovingASlotWithAnEffectAsksFirstAndAnEmptyOneGoesAtOnce)
{
    Open(4);
    ASSERT_EQ(Load(2, kEQ), 0);
    const std::size_t before = AlertCount();
    // The answer is queued before the menu command because the question is asked and answered
    // inside that call.
    mPresenter.QueueAnswer(kAlertStdAlertCancelButton);
    Strip(2)->DoSlotMenu(CXSerialMixerEffCompGUI::kItemRemove);
    ASSERT_EQ(AlertCount(), before + 1);
    EXPECT_EQ(mPresenter.GetRecords().back().request.message,
              "Do you really want to remove the EFFECT - 2 slot?");
    EXPECT_EQ(mChain->GetNumOfAudioEffectControls(), 4u);

    mPresenter.QueueAnswer(kAlertStdAlertOKButton);
    Strip(2)->DoSlotMenu(CXSerialMixerEffCompGUI::kItemRemove);
    EXPECT_EQ(mChain->GetNumOfAudioEffectControls(), 3u);
    ASSERT_EQ(mColumn->GetNumOfSlotStrips(), 3u);
    // The former third strip has moved up: it has to take over both the number and the place of
    // the removed one.
    EXPECT_EQ(Strip(2)->GetLabel()->text().toStdString(), "EFFECT - 2");
    EXPECT_EQ(Strip(2)->y(), mColumn->GetSlotsTop() + mColumn->GetStripHeight());

    Strip(3)->DoSlotMenu(CXSerialMixerEffCompGUI::kItemRemove); // empty: no question
    // Two questions in all, the cancelled one and the confirmed one. No answer was queued for the
    // empty slot, and none was asked for.
    EXPECT_EQ(AlertCount(), before + 2);
    EXPECT_EQ(mChain->GetNumOfAudioEffectControls(), 2u);
    EXPECT_EQ(mColumn->height(), mColumn->GetSlotsTop() + 2 * mColumn->GetStripHeight());
}

// Each slider's value field has to lie inside the strip of that slider, for the master strip as
// well as for the slots. Checking only that a field exists would not notice one placed in a
// neighbour's strip.
TEST_F(SendsMixer, EveryStripsSlidersShowTheirValueInTheirOwnStrip)
{
    Open(3);
    std::vector<CXMixerDryComponentGUI*> strips = {mColumn->GetMasterStrip(), Strip(1), Strip(2), Strip(3)};
    for (CXMixerDryComponentGUI* strip : strips) {
        for (CXMessageSlider* slider : {strip->GetVMetersGUI()->GetLeftSlider(), strip->GetVMetersGUI()->GetRightSlider()}) {
            ASSERT_NE(slider, nullptr);
            ASSERT_NE(slider->GetValueDisplay(), nullptr);
            EXPECT_TRUE(strip->isAncestorOf(slider->GetValueDisplay())) << strip->GetMixerComponentID();
        }
    }
}

// With no slots the column is only as high as the slots' top, and the master strip is the one
// place from which a first slot can be made. The button is found by its object name, so renaming
// it breaks this test.
TEST_F(SendsMixer, AnEmptyChainShowsTheMasterStripWhoseAppendMakesSlotOne)
{
    Open(0);
    ASSERT_NE(mColumn->GetMasterStrip(), nullptr);
    EXPECT_EQ(mColumn->GetNumOfSlotStrips(), 0u);
    EXPECT_EQ(mColumn->height(), mColumn->GetSlotsTop());
    auto* append = mColumn->GetMasterStrip()->findChild<QToolButton*>("append");
    ASSERT_NE(append, nullptr);
    append->click();
    ASSERT_EQ(mChain->GetNumOfAudioEffectControls(), 1u);
    ASSERT_EQ(mColumn->GetNumOfSlotStrips(), 1u);
    EXPECT_EQ(Strip(1)->GetLabel()->text().toStdString(), "EFFECT - 1");
    EXPECT_EQ(Strip(1)->GetAEControlGUI()->GetSlot(), Slot(1));
}

TEST_F(SendsMixer, MeteringTogglesAndBypassFollowTheChain)
{
    Open(2);
    Strip(2)->GetMonitorOffButton()->click();
    EXPECT_EQ(Slot(2)->GetVMeterMonitorFlag(), 0);
    EXPECT_TRUE(Strip(2)->GetMonitorOffButton()->isChecked());
    EXPECT_FALSE(Strip(2)->GetMonitorOnButton()->isChecked());
    // The neighbour's button still shows metering on: the switch belongs to one slot and not to
    // the whole chain.
    EXPECT_TRUE(Strip(1)->GetMonitorOnButton()->isChecked());

    QToolButton* bypass = mColumn->GetMasterStrip()->GetBypassButton();
    bypass->click();
    EXPECT_FALSE(mChain->IsAudioGeneratorOn());
    const std::vector<float> through = Impulse(512);
    EXPECT_FLOAT_EQ(through[0], 0.5f);
    bypass->click();
    EXPECT_TRUE(mChain->IsAudioGeneratorOn());
}

// Metering takes two steps: processing a block collects the level, and the time poll brings it to
// the strip's meters. The output of Impulse is not looked at here; it only gives the slots
// something to measure.
TEST_F(SendsMixer, AMeteredSlotMovesItsOwnStripsMetersOnTheTick)
{
    Open(3);
    ASSERT_EQ(Load(2, kEQ), 0);
    ASSERT_EQ(Load(3, kEQ), 0);
    // Slot 3 has the same effect and gets the same signal as slot 2, so the metering switch is the
    // only difference between the two.
    Strip(3)->GetMonitorOffButton()->click();
    Impulse(512);
    for (std::uint32_t n = 1; n <= 3; ++n)
        Slot(n)->DoTimePoll(nullptr);
    const struct {
        std::uint32_t strip;
        bool moved;
    } cases[] = {{1, false}, {2, true}, {3, false}}; // empty, metered, metering off
    for (const auto& c : cases) {
        CXVMeter* meter = Strip(c.strip)->GetVMetersGUI()->GetLeftMeter();
        ASSERT_NE(meter, nullptr);
        EXPECT_EQ(meter->GetPosition() > 0.0f, c.moved) << c.strip;
    }
    // Only the slots were polled, so a movement here would mean that a slot's level had reached
    // the wrong strip.
    EXPECT_EQ(mColumn->GetMasterStrip()->GetVMetersGUI()->GetLeftMeter()->GetPosition(), 0.0f);
}

TEST_F(SendsMixer, GainOnOffSendsZeroAndThenTheSlidersGains)
{
    Open(1);
    MoveGain(Strip(1), -12.0);
    // About 0.251. The slot works with this factor while the slider shows dB, so the test checks
    // both sides.
    const float gain = CNumericalUtilities::dBToAmp(-12.0f);
    ASSERT_NEAR(Slot(1)->GetChannelGain(0), gain, 1e-4);
    QToolButton* gainOn = Strip(1)->GetGainOnButton();
    // Switching off sends a gain of zero to both channels but leaves the sliders alone. Their
    // position is the only memory of the gain, and the next click reads it back from there.
    gainOn->click();
    EXPECT_FLOAT_EQ(Slot(1)->GetChannelGain(0), 0.0f);
    EXPECT_FLOAT_EQ(Slot(1)->GetChannelGain(1), 0.0f);
    EXPECT_NEAR(Strip(1)->GetVMetersGUI()->GetLeftSlider()->GetSliderTableValue(), -12.0, 0.01);
    gainOn->click();
    EXPECT_NEAR(Slot(1)->GetChannelGain(0), gain, 1e-4);
    // Moving a slider while off switches the gain on again.
    gainOn->click();
    MoveGain(Strip(1), -6.0);
    EXPECT_TRUE(gainOn->isChecked());
    EXPECT_NEAR(Slot(1)->GetChannelGain(0), CNumericalUtilities::dBToAmp(-6.0f), 1e-4);
    // Unlinked, the slider that did not move gives its channel back the gain
    // it shows.
    CAudioGeneratorGUI::SetLinkLRSlidersCntrlsFlag(false);
    // The gain goes off while both sliders still show -6 dB from the linked move. Moving the left
    // one to -3 dB switches it on again: channel 0 gets about 0.708 from the move, and channel 1
    // gets back about 0.501 from the slider that stayed.
    gainOn->click();
    MoveGain(Strip(1), -3.0);
    // The link flag is static and outlives this test, so it is switched on again before the
    // checks.
    CAudioGeneratorGUI::SetLinkLRSlidersCntrlsFlag(true);
    EXPECT_TRUE(gainOn->isChecked());
    EXPECT_NEAR(Slot(1)->GetChannelGain(0), CNumericalUtilities::dBToAmp(-3.0f), 1e-4);
    EXPECT_NEAR(Slot(1)->GetChannelGain(1), CNumericalUtilities::dBToAmp(-6.0f), 1e-4);
    EXPECT_NEAR(Strip(1)->GetVMetersGUI()->GetRightSlider()->GetSliderTableValue(), -6.0, 0.01);
}

// ---- Chain presets ---------------------------------------------------------------------------------

TEST_F(SendsMixer, APresetComesBackWithItsDelayGainAndMetering)
{
    Open(3);
    ASSERT_EQ(Load(2, kDelay), 0);
    // Looks the panel up at each use, because Reset All and loading a preset replace the effect
    // and its window. A pointer kept from before would be stale. A window or panel of another type
    // gives null.
    auto delayPanel = [this] {
        auto* window = dynamic_cast<CXAudioEffectDLG*>(Slot(2)->GetEditorWindow());
        return window != nullptr ? dynamic_cast<CXEfxDelayWFbkGUI*>(window->GetAudioEffectGUI()) : nullptr;
    };
    ASSERT_NE(delayPanel(), nullptr);
    CXStandardSlider* time = delayPanel()->GetSlider(CXEfxDelayWFbkGUI::kDelay);
    ASSERT_NE(time, nullptr);
    MoveControl(delayPanel(), CXEfxDelayWFbkGUI::kDelay, time->TableValue2Norm(250.0));
    ASSERT_NEAR(Slot(2)->GetAudioEffect()->GetParameterValue(0), 250.0f, 0.01f);
    // Taken while the slot's gain is still 0 dB, so the output after loading can be compared with
    // it sample by sample.
    const std::vector<float> reference = Impulse(16384); // the delay at 0 dB
    MoveGain(Strip(2), -6.0);
    // Turned away from its initial state on purpose: if metering were not stored in the preset, it
    // would come back switched on.
    Strip(2)->GetMonitorOffButton()->click();

    const std::string preset = Path("x.efx");
    // The dialog is opened inside the save command, so its answer has to be waiting beforehand.
    mDialogs.QueuePutFile({true, preset, false});
    CXSerialMixerEffCompGUI* master = mColumn->GetMasterStrip();
    ASSERT_EQ(master->DoEffxSendCmds(CXMixerDryComponentGUI::kItemSavePreset), 0);
    ASSERT_TRUE(std::filesystem::exists(preset));
    EXPECT_EQ(mDialogs.GetAsked().back().defaultName, "Untitled.efx");

    mPresenter.QueueAnswer(kAlertStdAlertOKButton);
    ASSERT_EQ(master->DoEffxSendCmds(CXMixerDryComponentGUI::kItemResetAll), 0);
    ASSERT_FALSE(Slot(2)->IsAudioEffectLoaded());
    // With all slots empty the chain passes its input unchanged: 0.5 at index 0 for the left
    // channel and at 16384 for the right, exact zeros elsewhere. This shows that the delay found
    // later comes from the file and not from a leftover.
    const std::vector<float> cleared = Impulse(16384);
    for (std::size_t i = 0; i < cleared.size(); ++i)
        ASSERT_EQ(cleared[i], i % 16384 == 0 ? 0.5f : 0.0f) << i;

    mDialogs.QueueChooseFile(preset);
    ASSERT_EQ(master->DoEffxSendCmds(CXMixerDryComponentGUI::kItemLoadPreset), 0);
    ASSERT_TRUE(Slot(2)->IsAudioEffectLoaded());
    EXPECT_NEAR(Strip(2)->GetVMetersGUI()->GetLeftSlider()->GetSliderTableValue(), -6.0, 0.01);
    EXPECT_TRUE(Strip(2)->GetMonitorOffButton()->isChecked());
    EXPECT_EQ(Strip(2)->GetAEControlGUI()->GetSlot(), Slot(2));
    ASSERT_NE(delayPanel(), nullptr);
    EXPECT_NEAR(delayPanel()->GetSlider(CXEfxDelayWFbkGUI::kDelay)->GetSliderTableValue(), 250.0, 0.01);

    // The echo 0.25 s after the impulse (the line's one frame of latency
    // allowed), and everything at the slot's gain times the delay's output.
    const std::vector<float> loaded = Impulse(16384);
    // Looks for the loudest sample of the left channel after the impulse itself, hence the start
    // at 1. At 250 ms the echo is due at 0.25 * 44100 = 11025, well inside the 16384 frames; a
    // second one at 22050 would fall outside.
    std::size_t echo = 1;
    for (std::size_t i = 1; i < 16384; ++i)
        if (std::fabs(reference[i]) > std::fabs(reference[echo]))
            echo = i;
    EXPECT_NEAR(static_cast<double>(echo), 0.25 * kRate, 1.0);
    ASSERT_GT(std::fabs(reference[echo]), 0.1f);
    // About 0.501. The slot's gain acts on its whole output, so the direct impulse and the echo
    // have to shrink by the same factor.
    const float slotGain = std::pow(10.0f, -6.0f / 20.0f);
    for (std::size_t i = 0; i < loaded.size(); ++i)
        ASSERT_NEAR(loaded[i], slotGain * reference[i], 1e-5) << i;

    // The loaded strip's slider drives the new slot object.
    MoveGain(Strip(2), -12.0);
    EXPECT_NEAR(Slot(2)->GetChannelGain(0), CNumericalUtilities::dBToAmp(-12.0f), 1e-4);
}

TEST_F(SendsMixer, AFailedSaveOverAPresetLeavesItsBytes)
{
    Open(2);
    ASSERT_EQ(Load(1, kEQ), 0);
    const std::string preset = Path("x.efx");
    mDialogs.QueuePutFile({true, preset, false});
    ASSERT_EQ(mColumn->GetMasterStrip()->DoSavePreset(), 0);
    const std::string saved = Bytes(preset);
    ASSERT_FALSE(saved.empty());

    // The chain is changed before the second save, so a file that was written after all would
    // differ from the first one.
    ASSERT_EQ(Load(2, kDelay), 0);
    // Makes the next write fail as on a full disk. The save has to raise one alert and leave the
    // old preset complete, so the existing file must not be emptied or overwritten before the new
    // data is written.
    FileFaults::FailNextWrite(ENOSPC);
    mDialogs.QueuePutFile({true, preset, true});
    const std::size_t before = AlertCount();
    mColumn->GetMasterStrip()->DoSavePreset();
    EXPECT_EQ(AlertCount(), before + 1);
    EXPECT_EQ(Bytes(preset), saved);
    // Besides the preset, only its companion with the "._" prefix may be in the folder. Any other
    // name would be a leftover of the failed save.
    for (const auto& entry : std::filesystem::directory_iterator(mFolder)) // no temporary left behind
        EXPECT_TRUE(entry.path().filename() == "x.efx" || entry.path().filename() == "._x.efx") << entry.path();
}

// Four files that cannot be loaded: one cut in half, one with another version, one with an absurd
// slot count and one that does not exist. Each has to raise exactly one alert and change nothing,
// so the chain may be touched only after the file has proved readable.
TEST_F(SendsMixer, BadPresetFilesAlertAndLeaveChainAndStrips)
{
    Open(2);
    ASSERT_EQ(Load(1, kEQ), 0);
    const std::string good = Path("good.efx");
    mDialogs.QueuePutFile({true, good, false});
    ASSERT_EQ(mColumn->GetMasterStrip()->DoSavePreset(), 0);
    const std::string bytes = Bytes(good);
    // Guards the byte positions used below, which make sense only in a file with real content.
    ASSERT_GT(bytes.size(), 16u);

    auto write = [this](const char* inName, const std::string& inBytes) {
        std::ofstream(Path(inName), std::ios::binary) << inBytes;
        return Path(inName);
    };
    // The chain's own code is the third 'asnM'; its version, the dry flag
    // and the slot count follow.
    std::size_t versionAt = 0;
    for (std::size_t i = 0, seen = 0; i + 4 <= bytes.size() && versionAt == 0; ++i)
        if (bytes.compare(i, 4, "asnM") == 0 && ++seen == 3)
            versionAt = i + 4;
    ASSERT_GT(versionAt, 0u);
    std::string wrongVersion = bytes;
    // The length of 4 has to be given: the literal contains zero bytes, and without a length the
    // string would end at the first of them.
    wrongVersion.replace(versionAt, 4, std::string("\x3F\x80\x00\x00", 4));
    std::string hugeCount = bytes;
    // Version and dry flag take four bytes each, so the count starts 8 bytes after the version.
    // The largest signed 32-bit number is put there, high byte first, and has to be refused rather
    // than used to make slots.
    hugeCount.replace(versionAt + 8, 4, std::string("\x7F\xFF\xFF\xFF", 4));
    const std::vector<std::string> cases = {write("truncated.efx", bytes.substr(0, bytes.size() / 2)),
                                            write("version.efx", wrongVersion), write("count.efx", hugeCount),
                                            Path("missing.efx")};
    // The address is compared after each file. Rebuilding an equal slot would not do, because the
    // strip and an open editor window refer to this very object.
    CAudioEffectControl* first = Slot(1);
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        const std::size_t before = AlertCount();
        mDialogs.QueueChooseFile(path);
        EXPECT_NE(mColumn->GetMasterStrip()->DoLoadPreset(path), 0);
        EXPECT_EQ(AlertCount(), before + 1);
        EXPECT_EQ(mChain->GetNumOfAudioEffectControls(), 2u);
        EXPECT_EQ(Slot(1), first);
        EXPECT_EQ(Slot(1)->GetAudioEffectID(), kEQ);
        ASSERT_EQ(mColumn->GetNumOfSlotStrips(), 2u);
        EXPECT_EQ(Strip(1)->GetAEControlGUI()->GetSlot(), first);
    }
    mDialogs.ClearAsked();
}

// The gain is set on the chain while no column exists yet, so no change message can reach a strip.
// The strips have to read the slots' gains when they are bound.
TEST_F(SendsMixer, StripsShowTheGainsOfTheirSlotWhenTheyBind)
{
    mChain = std::make_unique<CAudioSendsMgr>();
    ASSERT_EQ(mChain->Initialize(512, 2, nullptr, 1), 0);
    // The message carries a factor and not dB, here about 0.501. It goes to slot 2 and channel 0
    // only, which is why the left sliders are the ones compared.
    CAudioGenerator::SetGainMsg gain{CNumericalUtilities::dBToAmp(-6.0f)};
    ASSERT_EQ(mChain->DoSetMixerComponentSndChGain(2, &gain, 0), 0);
    mColumn = std::make_unique<CXAudioRetMixerGUI>();
    ASSERT_EQ(mColumn->SetManager(mChain.get()), 0);
    EXPECT_NEAR(Strip(2)->GetVMetersGUI()->GetLeftSlider()->GetSliderTableValue(), -6.0, 0.01);
    EXPECT_NEAR(Strip(1)->GetVMetersGUI()->GetLeftSlider()->GetSliderTableValue(), 0.0, 0.01);
}

// ---- Slot panel --------------------------------------------------------------------------------------

TEST_F(SendsMixer, TheEffectMenuHasItsItemsAndChoosesTheBuiltInEffects)
{
    Open(1);
    CXAudioEffectControlGUI* panel = Strip(1)->GetAEControlGUI();
    CXMenu* menu = panel->GetEffectsMenu();
    ASSERT_EQ(menu->CountMenuItems(), CXEffectsMenuTable::kItemCount);
    panel->DoUpdateEffectsMenuList(); // a second build has the same items
    ASSERT_EQ(menu->CountMenuItems(), CXEffectsMenuTable::kItemCount);
    // Menu items count from 1, and the separators are counted too. The effect items between them
    // therefore have fixed places, which the cases below rely on.
    for (std::uint16_t separator : {2, 5, 11, 14, 18, 21, 24})
        EXPECT_TRUE(menu->ItemAction(separator)->isSeparator()) << separator;
    EXPECT_NE(menu->ItemAction(CXEffectsMenuTable::kVSTSubmenuItem)->menu(), nullptr);
    EXPECT_EQ(menu->GetMenuItemText(4), "7 Bands EQ");

    // Item numbers and effect IDs follow different orders: item 4 gives effect 7 and item 6 gives
    // effect 11. The last case has to stay last: item 1 chooses effect 0, which empties the slot,
    // and the check after the loop expects it empty.
    const struct {
        std::int16_t item;
        std::int32_t effect;
    } cases[] = {{4, kEQ}, {3, 6}, {6, 11}, {9, 12}, {15, kDelay}, {20, 20}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(panel->DoUserSelectedEffectCntrl(c.item, 0), 0);
        EXPECT_EQ(Slot(1)->GetAudioEffectID(), c.effect);
        EXPECT_EQ(panel->GetSelectedEffectItem(), c.item);
    }
    EXPECT_FALSE(Slot(1)->IsAudioEffectLoaded());
    // A separator has no effect behind it, so it is answered with an error.
    EXPECT_EQ(panel->DoUserSelectedEffectCntrl(2, 0), 2397); // a separator
}

TEST_F(SendsMixer, MIDIParametersOfASlotWithoutMIDIInputAreRefusedWithAMessage)
{
    Open(2);
    ASSERT_EQ(Load(2, kEQ), 0);
    // Strip 1 is an empty slot and strip 2 holds an equaliser without a MIDI port. Each has its
    // own message, so the user learns which of the two is the reason.
    const struct {
        std::uint32_t strip;
        const char* message;
    } cases[] = {{1, "ERROR: this Effx slot is empty."}, {2, "ERROR: this Effx does not support MIDI input."}};
    for (const auto& c : cases) {
        const std::size_t before = AlertCount();
        EXPECT_NE(Strip(c.strip)->DoSlotMenu(CXSerialMixerEffCompGUI::kItemMIDIPrms), 0);
        ASSERT_EQ(AlertCount(), before + 1);
        EXPECT_EQ(mPresenter.GetRecords().back().request.message, c.message);
        EXPECT_EQ(mPresenter.GetRecords().back().request.kind, kAlertCautionAlert);
        // The message is a sheet and stays up after the call has returned. It is therefore closed
        // before the next strip is tried.
        EXPECT_TRUE(mPresenter.GetRecords().back().sheet);
        // The user closes the sheet.
        while (mPresenter.PressSheetButton(kAlertStdAlertOKButton)) {
        }
    }
}

// An effect with a MIDI input (its port made on the loopback network) gets
// the MIDI parameters sheet on the panel's window, the panel as owner, with
// no message to the user; the sheet's failure is the panel's answer.
TEST_F(SendsMixer, MIDIParametersOfAnEffectWithMIDIInputOpenTheSheetOnItsPort)
{
    const StEnvironmentVariable midiChoice("VELMORA_MIDI", "loopback");
    CLoopbackMidiNetwork::Reset();
    CLoopbackMidiNetwork::SetSynchronous(true);
    // Held by a bare pointer and given up through Release at the end of the test.
    auto* client = new CCoreMIDIClient;
    ASSERT_EQ(client->Initialize(TypeCode("Vlmr"), LStr255("Velmora")), 0);
    ASSERT_EQ(client->SignInToMidi(), 0);
    CMIDIClient::SetCurrentMIDIClient(client);

    struct Call {
        QWidget* parent = nullptr;
        CCommandHandler* owner = nullptr;
        CMIDIInPort* port = nullptr;
        int count = 0;
    };
    // Static, so that the replacement function below can reach it without capturing anything.
    // Being static it also keeps its contents, and is therefore cleared before use.
    static Call call;
    static OSStatus answer = 0;
    call = {};
    // The function that opens the sheet is a static member shared by all panels. The present one
    // is kept and put back at the end, so that later tests do not get this recorder.
    const auto previous = CXAudioEffectControlGUI::sMIDIPrmsSheet;
    CXAudioEffectControlGUI::sMIDIPrmsSheet = [](QWidget* inParent, CCommandHandler* inOwner, CMIDIInPort* inPort) {
        // The old count is read before the whole record is overwritten, so it goes on counting
        // while the other fields show the latest call.
        call = {inParent, inOwner, inPort, call.count + 1};
        return answer;
    };
    Open(1);
    ASSERT_EQ(Load(1, kEQ), 0);
    CAudioEffect* effect = Slot(1)->GetAudioEffect();
    // The equaliser has no port until it signs in, and without one the same menu item is refused
    // with a message.
    ASSERT_EQ(effect->SignToMIDIIn(), 0);
    ASSERT_NE(effect->GetMIDIInPort(), nullptr);
    CXAudioEffectControlGUI* panel = Strip(1)->GetAEControlGUI();
    const std::size_t alerts = AlertCount();
    // The item is chosen twice, once with success and once with an error as the sheet's answer.
    // Both have to come back unchanged through panel and strip, and neither may raise an alert.
    for (const OSStatus status : {OSStatus{0}, OSStatus{kErrNilPointer}}) {
        answer = status;
        EXPECT_EQ(Strip(1)->DoSlotMenu(CXSerialMixerEffCompGUI::kItemMIDIPrms), status);
    }
    EXPECT_EQ(call.count, 2);
    EXPECT_EQ(call.parent, panel->window());
    EXPECT_EQ(call.owner, static_cast<CCommandHandler*>(panel));
    EXPECT_EQ(call.port, effect->GetMIDIInPort());
    EXPECT_EQ(AlertCount(), alerts);

    CXAudioEffectControlGUI::sMIDIPrmsSheet = previous;
    // The parts come down in reverse: the effect gives up its port while the client is still the
    // current one, the column goes next, and only then is the client released and the network
    // cleared.
    effect->UnsignToMIDIIn();
    mColumn.reset();
    CMIDIClient::SetCurrentMIDIClient(nullptr);
    client->Release(nullptr);
    CLoopbackMidiNetwork::Reset();
}

TEST_F(SendsMixer, PlugInUnitsAreListedByVendor)
{
    // Stands in for the list of units here. Vendor and effect are separated by a colon and a
    // blank, and this class answers names in this order when asked from 0.
    FailingVSTManager units({"Acme: Squash", "Acme: Crush", "Other: Thing"});
    CSlotPlugInManager* previous = CSlotPlugInManager::SetAUPlugInManager(&units);
    Open(1);
    CXMenu* menu = Strip(1)->GetAEControlGUI()->GetEffectsMenu();
    QMenu* lv2 = menu->ItemAction(CXEffectsMenuTable::kUnitSubmenuItem)->menu();
    ASSERT_NE(lv2, nullptr);
    ASSERT_EQ(lv2->actions().size(), 2);
    // The number behind an item is 6000 plus the place in the full list, not the place in its
    // submenu: "Thing" is the first item under its vendor but the third unit, hence 6002.
    const struct {
        int vendor;
        const char* name;
        std::vector<std::pair<std::string, int>> items;
    } cases[] = {{0, "Acme", {{"Squash", 6000}, {"Crush", 6001}}}, {1, "Other", {{"Thing", 6002}}}};
    for (const auto& c : cases) {
        QMenu* vendor = lv2->actions().at(c.vendor)->menu();
        ASSERT_NE(vendor, nullptr);
        EXPECT_EQ(vendor->title().toStdString(), c.name);
        ASSERT_EQ(vendor->actions().size(), static_cast<int>(c.items.size()));
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(vendor->actions().at(static_cast<int>(i))->text().toStdString(), c.items[i].first);
            EXPECT_EQ(vendor->actions().at(static_cast<int>(i))->data().toInt(), c.items[i].second);
        }
    }
    // The column's menu was built from the local list, so it goes first. The previous manager has
    // to be back before the list ends with this test, or the global pointer would dangle.
    mColumn.reset();
    CSlotPlugInManager::SetAUPlugInManager(previous);
}

TEST_F(SendsMixer, APlugInThatCannotBeMadeKeepsTheEffectAndAlerts)
{
    Open(1);
    CXAudioEffectControlGUI* panel = Strip(1)->GetAEControlGUI();
    ASSERT_EQ(panel->DoUserSelectedEffectCntrl(4, 0), 0);
    // The effect's address is kept to show that the slot still holds the very same object. The old
    // effect may be given up only once its successor exists.
    CAudioEffect* eq = Slot(1)->GetAudioEffect();
    const std::uint32_t bands = eq->GetNumOfParameters();
    const std::size_t before = AlertCount();
    EXPECT_NE(panel->DoUserSelectedEffectCntrl(CXAudioEffectControlGUI::kFirstVSTCommand, 1), 0);
    // One attempt was really made, so the error above comes from the failed plug-in and not from
    // an unknown menu command.
    EXPECT_EQ(mVST.tried, 1);
    EXPECT_EQ(AlertCount(), before + 1);
    EXPECT_EQ(Slot(1)->GetAudioEffect(), eq);
    EXPECT_EQ(Slot(1)->GetAudioEffectID(), kEQ);
    EXPECT_EQ(eq->GetNumOfParameters(), bands);
    EXPECT_TRUE(Slot(1)->IsAudioGeneratorOn());
    EXPECT_EQ(panel->GetSelectedEffectItem(), 4);
    // Position 0 means the text begins with these words: the button still names the effect that is
    // kept.
    EXPECT_EQ(panel->GetEffectsButton()->text().toStdString().find("7 Bands"), 0u);
}

// ---- Equaliser panel ----------------------------------------------------------------------------

TEST_F(SendsMixer, TheEqualiserWindowCutsOneKilohertzOnBothChannelsWhenLinked)
{
    Open(1);
    // Measured with the slot still empty. LevelAt gives no absolute level, so the cut can only be
    // read as the difference from this value.
    const double flat1k = LevelAt(Sine(1000.0)[0], 1000.0);
    const double flat60 = LevelAt(Sine(60.0)[0], 60.0);
    ASSERT_EQ(Strip(1)->GetAEControlGUI()->DoUserSelectedEffectCntrl(4, 0), 0);
    Strip(1)->GetAEControlGUI()->GetEditButton()->click();
    auto* window = dynamic_cast<CXAudioEffectDLG*>(Slot(1)->GetEditorWindow());
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<CXEfx7BandsEQGUI*>(window->GetAudioEffectGUI());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(window->size(), panel->size());
    const char* captions[] = {"60Hz", "150Hz", "400Hz", "1kHz", "2.4kHz", "6kHz", "15kHz"};
    for (int band = 0; band < 7; ++band) {
        auto* caption = panel->findChild<QLabel*>("stTW_" + QString::number(6000 + band));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->text().toStdString(), captions[band]);
    }

    // The link on (the equaliser starts linked; the user switches it off and on).
    auto* eq = dynamic_cast<CEfx7BandsEQ*>(Slot(1)->GetAudioEffect());
    ASSERT_NE(eq, nullptr);
    // The button has to show the state the effect already has, before anything is clicked.
    EXPECT_EQ(panel->GetLinkButton()->isChecked(), eq->AreChannelsInSync());
    // Clicks only when the state differs, so it works from either start. The last value is true,
    // because the fader test below needs the channels linked.
    for (bool wanted : {false, true}) {
        if (panel->GetLinkButton()->isChecked() != wanted)
            panel->GetLinkButton()->click();
        EXPECT_EQ(eq->AreChannelsInSync(), wanted);
    }
    // The first number is the channel and the second the band counted from 0, so band 3 is the one
    // captioned 1kHz.
    CXStandardSlider* left1k = panel->GetSlider(CXEfx7BandsEQGUI::FaderID(0, 3));
    CXStandardSlider* right1k = panel->GetSlider(CXEfx7BandsEQGUI::FaderID(1, 3));
    ASSERT_NE(left1k, nullptr);
    ASSERT_NE(right1k, nullptr);
    auto* handle = left1k->findChild<QSlider*>();
    ASSERT_NE(handle, nullptr);
    // The position for -12 dB is scaled to the slider's whole-number range and rounded. The
    // rounding is why the table value is compared with a tolerance of 0.05 dB.
    handle->setSliderPosition(handle->minimum() +
                              qRound((handle->maximum() - handle->minimum()) * left1k->TableValue2Norm(-12.0)));
    handle->triggerAction(QAbstractSlider::SliderMove); // as a drag does
    EXPECT_NEAR(left1k->GetSliderTableValue(), -12.0, 0.05);
    EXPECT_NEAR(right1k->GetSliderTableValue(), -12.0, 0.05); // the second row follows

    const auto cut = Sine(1000.0);
    for (const auto& channel : cut)
        EXPECT_NEAR(LevelAt(channel, 1000.0) - flat1k, -12.0, 0.5);
    // The cut belongs to one band only: at 60 Hz the level may differ from the empty slot by no
    // more than half a dB.
    EXPECT_NEAR(LevelAt(Sine(60.0)[0], 60.0) - flat60, 0.0, 0.5);

    // Bypassed, the signal passes bit for bit.
    auto* bypass = panel->findChild<QAbstractButton*>("tBtn_4300");
    ASSERT_NE(bypass, nullptr);
    bypass->click();
    const std::vector<float> through = Impulse(2048);
    for (std::size_t i = 0; i < through.size(); ++i)
        ASSERT_EQ(through[i], i % 2048 == 0 ? 0.5f : 0.0f) << i;
}

TEST_F(SendsMixer, FilterControlsSendTheValuesOfTheirTables)
{
    Open(2);
    ASSERT_EQ(Load(1, 11), 0);
    ASSERT_EQ(Load(2, 6), 0);
    auto* filterWindow = dynamic_cast<CXAudioEffectDLG*>(Slot(1)->GetEditorWindow());
    auto* bandsWindow = dynamic_cast<CXAudioEffectDLG*>(Slot(2)->GetEditorWindow());
    ASSERT_TRUE(filterWindow != nullptr && bandsWindow != nullptr);
    auto* filter = dynamic_cast<CXEfxSVFilterGUI*>(filterWindow->GetAudioEffectGUI());
    auto* bands = dynamic_cast<CXEfxParametricFilterGUI*>(bandsWindow->GetAudioEffectGUI());
    ASSERT_TRUE(filter != nullptr && bands != nullptr);

    // The table is not a straight line from 20 to 7500 Hz: the middle position gives 1250 Hz,
    // where a straight line would give 3760.
    const struct {
        double position;
        float hertz;
    } cutOffs[] = {{0.0, 20.0f}, {1.0 / 12.0, 160.0f}, {0.5, 1250.0f}, {1.0, 7500.0f}};
    for (const auto& c : cutOffs) {
        MoveControl(filter, CXEfxSVFilterGUI::kCutOff, c.position);
        EXPECT_NEAR(Slot(1)->GetAudioEffect()->GetParameterValue(0), c.hertz, 0.01f) << c.position;
    }
    MoveControl(filter, CXEfxSVFilterGUI::kResonance, 1.0);
    EXPECT_FLOAT_EQ(Slot(1)->GetAudioEffect()->GetParameterValue(1), 1.0f);

    const struct {
        double position;
        float hertz;
    } frequencies[] = {{0.25, 600.0f}, {0.5, 2000.0f}};
    // Band 1 is the second band. Its frequency arrives as parameter 3 and its next control as
    // parameter 4, which fits three parameters for each band.
    for (const auto& c : frequencies) {
        MoveControl(bands, CXEfxParametricFilterGUI::ControlID(1, 0), c.position);
        EXPECT_NEAR(Slot(2)->GetAudioEffect()->GetParameterValue(3), c.hertz, 0.01f) << c.position;
    }
    MoveControl(bands, CXEfxParametricFilterGUI::ControlID(1, 1), 0.5);
    EXPECT_FLOAT_EQ(Slot(2)->GetAudioEffect()->GetParameterValue(4), 0.5f);
    // Field and effect use different scales for the same position: the effect gets 0.5 while the
    // field shows 2.5.
    EXPECT_NEAR(bands->GetSlider(CXEfxParametricFilterGUI::ControlID(1, 1))->GetSliderTableValue(), 2.5, 1e-6);
}

TEST_F(SendsMixer, BothReverbsShareTheirPanelAndFollowAProgramChange)
{
    Open(2);
    ASSERT_EQ(Load(1, 8), 0);
    ASSERT_EQ(Load(2, 20), 0);
    for (std::uint32_t n : {1u, 2u}) {
        SCOPED_TRACE(n);
        auto* window = dynamic_cast<CXAudioEffectDLG*>(Slot(n)->GetEditorWindow());
        ASSERT_NE(window, nullptr);
        auto* panel = dynamic_cast<CXEfxReverbGUI*>(window->GetAudioEffectGUI());
        ASSERT_NE(panel, nullptr);
        CAudioEffect* reverb = Slot(n)->GetAudioEffect();
        // The pre-delay is sent in the units of its table, so half way gives 50 and the end gives
        // 100. Balance and decay send the bare position.
        const struct {
            std::int32_t control;
            double position;
            std::uint32_t parameter;
            float sent;
        } cases[] = {{CXEfxReverbGUI::kPreDelay, 0.5, 0, 50.0f}, {CXEfxReverbGUI::kPreDelay, 1.0, 0, 100.0f},
                     {CXEfxReverbGUI::kBalance, 0.25, 3, 0.25f}, {CXEfxReverbGUI::kDecay, 0.75, 1, 0.75f}};
        for (const auto& c : cases) {
            MoveControl(panel, c.control, c.position);
            EXPECT_NEAR(reverb->GetParameterValue(c.parameter), c.sent, 1e-4) << c.control;
        }
        // Another program: the panel shows its values, sending nothing back.
        if (reverb->GetNumOfPrograms() > 1) {
            std::uint32_t program = 1;
            // The command goes to the slot and not to the panel, so the panel can show the new
            // values only if it is told of the change.
            ASSERT_EQ(Slot(n)->DoCommand(kSlotCmdSetProgram, &program), 0);
            EXPECT_NEAR(panel->GetSlider(CXEfxReverbGUI::kPreDelay)->GetSliderTableValue(),
                        reverb->GetParameterValue(0), 0.01);
            EXPECT_NEAR(panel->GetSlider(CXEfxReverbGUI::kBalance)->GetSliderNormValue(),
                        reverb->GetParameterValue(3), 1e-3);
        }
    }
}

TEST_F(SendsMixer, ChorusAndStereoizerControlsSendTheirUnits)
{
    Open(2);
    ASSERT_EQ(Load(1, 9), 0);
    ASSERT_EQ(Load(2, 16), 0);
    auto panelOf = [this](std::uint32_t inN) {
        auto* window = dynamic_cast<CXAudioEffectDLG*>(Slot(inN)->GetEditorWindow());
        return window != nullptr ? window->GetAudioEffectGUI() : nullptr;
    };
    auto* chorus = dynamic_cast<CXEfxChorusGUI*>(panelOf(1));
    auto* stereoizer = dynamic_cast<CXEfxStereoizerGUI*>(panelOf(2));
    ASSERT_TRUE(chorus != nullptr && stereoizer != nullptr);
    // Delay and rate are sent in their own units, 30 and 5 at the end of travel, while depth and
    // mix send the position. The parameter numbers do not follow the order of the controls, so
    // each case names both.
    const struct {
        std::int32_t control;
        double position;
        std::uint32_t parameter;
        float sent;
    } cases[] = {{CXEfxChorusGUI::kDelay, 1.0, 0, 30.0f}, {CXEfxChorusGUI::kRate, 1.0, 5, 5.0f},
                 {CXEfxChorusGUI::kDepth, 0.5, 4, 0.5f}, {CXEfxChorusGUI::kMix, 0.5, 1, 0.5f}};
    for (const auto& c : cases) {
        MoveControl(chorus, c.control, c.position);
        EXPECT_NEAR(Slot(1)->GetAudioEffect()->GetParameterValue(c.parameter), c.sent, 1e-4) << c.control;
    }
    MoveControl(stereoizer, CXEfxStereoizerGUI::kDelay, 0.5);
    // The middle of the control gives 15: it is the effect's own unit that arrives here and not
    // the position 0.5.
    EXPECT_NEAR(Slot(2)->GetAudioEffect()->GetParameterValue(0), 15.0f, 1e-4);
}

TEST_F(SendsMixer, LinkedDualDelayLinesMoveTogether)
{
    Open(1);
    ASSERT_EQ(Load(1, 18), 0);
    auto* window = dynamic_cast<CXAudioEffectDLG*>(Slot(1)->GetEditorWindow());
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<CXEfxDualDelayWFbkGUI*>(window->GetAudioEffectGUI());
    ASSERT_NE(panel, nullptr);
    CAudioEffect* delay = Slot(1)->GetAudioEffect();
    using P = CXEfxDualDelayWFbkGUI;
    ASSERT_TRUE(panel->IsLinked());
    MoveControl(panel, P::kFeedback, 0.5); // linked: both lines
    // Parameter 6 is the first line's feedback and 9 the second's. One message for the first line
    // has to set both, and the second line's slider has to move along.
    EXPECT_FLOAT_EQ(delay->GetParameterValue(6), 0.5f);
    EXPECT_FLOAT_EQ(delay->GetParameterValue(9), 0.5f);
    EXPECT_NEAR(panel->GetSlider(P::kSecondLine + P::kFeedback)->GetSliderNormValue(), 0.5, 1e-6);

    auto* link = panel->findChild<QAbstractButton*>("tBtn_4200");
    ASSERT_NE(link, nullptr);
    link->click();
    ASSERT_FALSE(panel->IsLinked());
    // After unlinking, the second line takes 0.25 while the first keeps the 0.5 from the linked
    // move.
    MoveControl(panel, P::kSecondLine + P::kFeedback, 0.25); // one line only
    EXPECT_FLOAT_EQ(delay->GetParameterValue(9), 0.25f);
    EXPECT_FLOAT_EQ(delay->GetParameterValue(6), 0.5f);
}

TEST_F(SendsMixer, EachTapsControlsReachTheirOwnTap)
{
    Open(1);
    ASSERT_EQ(Load(1, 19), 0);
    auto* window = dynamic_cast<CXAudioEffectDLG*>(Slot(1)->GetEditorWindow());
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<CXEfxMultiTapDelayWFbkGUI*>(window->GetAudioEffectGUI());
    ASSERT_NE(panel, nullptr);
    CAudioEffect* delay = Slot(1)->GetAudioEffect();
    using P = CXEfxMultiTapDelayWFbkGUI;
    // Parameters are grouped by kind and not by tap, with taps counted from 0: levels start at 22,
    // so tap 2 is 24; tap 1's pan is 19 and tap 3's feedback is 9.
    const struct {
        std::int32_t tap;
        P::Which which;
        double position;
        std::uint32_t parameter;
        float sent;
    } cases[] = {{2, P::kLevel, 0.25, 24, 0.25f}, {1, P::kPan, 1.0, 19, 1.0f}, {3, P::kFeedback, 0.5, 9, 0.5f},
                 {0, P::kCutOff, 0.5, 10, 2000.0f}};
    for (const auto& c : cases) {
        MoveControl(panel, P::ControlID(c.tap, c.which), c.position);
        EXPECT_NEAR(delay->GetParameterValue(c.parameter), c.sent, 1e-3) << c.tap << " " << c.which;
    }
    // The pan's field counts -64 to +64; other taps kept their values.
    EXPECT_NEAR(panel->GetSlider(P::ControlID(1, P::kPan))->GetSliderTableValue(), 64.0, 1e-6);
    // Taps 1 and 3 had no level change, so their levels still have to be equal. A level that
    // landed on a wrong tap would separate them.
    EXPECT_NEAR(delay->GetParameterValue(22 + 1), delay->GetParameterValue(22 + 3), 1e-6);
}

TEST_F(SendsMixer, TheSendEffectsWindowShowsItsInnerChainAsAColumn)
{
    Open(1);
    const struct {
        std::int32_t effect;
        std::uint32_t innerSlots;
    } cases[] = {{37, 2}, {38, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effect);
        // The second round replaces the effect in the same slot, so window, panel and inner chain
        // are all fetched again in each round.
        ASSERT_EQ(Load(1, c.effect), 0);
        auto* window = dynamic_cast<CXAudioEffectDLG*>(Slot(1)->GetEditorWindow());
        ASSERT_NE(window, nullptr);
        auto* panel = dynamic_cast<CXEfxSendGUI*>(window->GetAudioEffectGUI());
        ASSERT_NE(panel, nullptr);
        CXAudioRetMixerGUI* inner = panel->GetRetMixerGUI();
        ASSERT_NE(inner, nullptr);
        auto* chain = dynamic_cast<CAudioSendsMgr*>(Slot(1)->GetAudioEffect()->GetAudioSendsManager());
        ASSERT_NE(chain, nullptr);
        // The inner column has to show the chain the effect itself runs. With a chain of its own,
        // edits made in the window would never reach the sound.
        EXPECT_EQ(inner->GetChain(), chain);
        ASSERT_EQ(inner->GetNumOfSlotStrips(), c.innerSlots);
        EXPECT_EQ(panel->size(), inner->size());
        EXPECT_EQ(window->size(), panel->size());
        // The inner chain has a fixed number of slots: nothing to append.
        EXPECT_FALSE(inner->GetMasterStrip()->findChild<QToolButton*>("append")->isEnabled());

        // An inner slot edited through its strip: the send's output follows.
        ASSERT_EQ(inner->GetSlotStrip(1)->GetAEControlGUI()->DoUserSelectedEffectCntrl(4, 0), 0);
        EXPECT_EQ(chain->GetEffectControl(1)->GetAudioEffectID(), kEQ);
        MoveGain(inner->GetSlotStrip(1), -6.0);
        EXPECT_NEAR(chain->GetEffectControl(1)->GetChannelGain(0), CNumericalUtilities::dBToAmp(-6.0f), 1e-4);
    }
}

// Needs no chain and no column, because the caption is worked out by a static function. It
// therefore runs without the fixture.
TEST(EqualiserCaptions, BandsAreCaptionedInHertzOrKilohertz)
{
    // Below 1000 the fraction is cut off and not rounded, so 999.9 stays "999Hz" and does not
    // become 1000Hz. From 1000 on the caption changes to kilohertz and keeps a decimal only where
    // there is one, as in 2.4kHz.
    const struct {
        float hertz;
        const char* caption;
    } cases[] = {{60.0f, "60Hz"}, {400.0f, "400Hz"}, {999.9f, "999Hz"}, {1000.0f, "1kHz"},
                 {2400.0f, "2.4kHz"}, {6000.0f, "6kHz"}, {15000.0f, "15kHz"}};
    const auto check = [&] {
        for (const auto& c : cases)
            EXPECT_EQ(CXEfx7BandsEQGUI::BandCaption(c.hertz), c.caption) << c.hertz;
    };
    check();
    // The same captions for a user whose locale writes a decimal comma.
    const StLocale locale = StLocale::DecimalComma();
    // The first check has already run by now, so a machine without such a locale still tests the
    // plain captions. With a decimal comma in force, formatting by locale would turn 2.4kHz into
    // 2,4kHz.
    if (!locale.IsSet())
        GTEST_SKIP() << "no locale with a decimal comma is generated on this machine";
    check();
}

// ---- Effect windows ----------------------------------------------------------------------------------

TEST_F(SendsMixer, TheEditButtonShowsTheSlotsWindowWhichCloseOnlyHides)
{
    Open(1);
    ASSERT_EQ(Load(1, kEQ), 0);
    auto* window = dynamic_cast<CXAudioEffectDLG*>(Slot(1)->GetEditorWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->HoldsEditor()); // offscreen: the generic view
    EXPECT_FALSE(window->IsVisible());
    // Having a window and showing it are separate: the slot has one after loading, but it stays
    // hidden until the button is pressed.
    Strip(1)->GetAEControlGUI()->GetEditButton()->click();
    EXPECT_TRUE(window->IsVisible());
    window->close();
    EXPECT_FALSE(window->IsVisible());
    Strip(1)->GetAEControlGUI()->GetEditButton()->click();
    // Closing must not destroy the window, because the slot still refers to it. The same object
    // has to come back at the next press.
    EXPECT_EQ(Slot(1)->GetEditorWindow(), window);
    EXPECT_TRUE(window->IsVisible());

    // The size arrives as two floats, width first. The fractions are dropped and not rounded, so
    // 400.7 becomes 400 and 300.2 becomes 300.
    const float size[2] = {400.7f, 300.2f};
    Slot(1)->GetAudioEffect()->DoCommand(kEfxAnnounceEditorResize, const_cast<float*>(size));
    EXPECT_EQ(window->width(), 400);
    EXPECT_EQ(window->height(), 300);
}

} // namespace
