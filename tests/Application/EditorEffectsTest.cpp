// The editor's effects that take a second source or a record of their own
// (mix, cross-replace, normalise-to, channel copy) and the plug-ins of the
// effect menus, each through its sheet as one named undo step with the audio
// outside the range untouched; the IDs that make no effect open no sheet.

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <fstream>
#include <iterator>

#include <QCoreApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QMenu>

#include "CAUPlugInManager.h"
#include "CVSTPlugInManager.h"
#include "CAudioEffect.h"
#include "CAudioMarker.h"
#include "CEditParameters.h"
#include "CEfxInOutGain.h"
#include "CLV2World.h"
#include "CTimePoller.h"
#include "CUndoRedoManager.h"
#include "CXAEffxParamSliderGUI.h"
#include "CXAUPlugInNoEditorGUI.h"
#include "CXAudioFileEditorWnd.h"
#include "CXEfxMixGUI.h"
#include "CXEfxNormalizeToGUI.h"
#include "CXEfxXFadeGUI.h"
#include "CXAudioEffectPrgCntrlGUI.h"
#include "CXMenuController.h"
#include "CXOffLineEfxPlugDLG.h"
#include "CXStandardSlider.h"
#include "CXView.h"
#include "DocumentTestSupport.h"
#include "StLV2SearchPath.h"
#include "StatusCodes.h"

namespace {

using namespace doctest;

constexpr float kLSB = 1.0f / 32768.0f;

class EditorEffectsTest : public EditorFixtureTest {
protected:
    CXOffLineEfxPlugDLG* OpenSheet() const { return OpenOffLineSheet(*mDocument); }

    // Sets the open sheet up through inSet and confirms it.
    void Confirm(const std::function<void(CXOffLineEfxPlugDLG&)>& inSet = {})
    {
        CXOffLineEfxPlugDLG* sheet = OpenSheet();
        ASSERT_NE(sheet, nullptr) << (mAlerts.GetCount() > 0 ? mAlerts.GetLast().request.message : "");
        if (inSet)
            inSet(*sheet);
        if (HasFatalFailure())
            return;
        sheet->ProcessCommand(kCmdDialogOK);
        QCoreApplication::processEvents();
        EXPECT_EQ(OpenSheet(), nullptr) << "the sheet took its values";
    }

    // The cross-fades of the sheet's effect set to 0 frames each, so the
    // second source replaces the range exactly.
    static void NoCrossFades(CXOffLineEfxPlugDLG& ioSheet)
    {
        CAudioEffect* effect = ioSheet.GetMessage().prms->mEffect;
        ASSERT_NE(effect, nullptr);
        CEfxInOutGain::SetEfxInOutFadeMsg none{2, 0};
        ASSERT_EQ(effect->DoCommand(kEfxInOutCmdSetFadeIn, &none), 0);
        ASSERT_EQ(effect->DoCommand(kEfxInOutCmdSetFadeOut, &none), 0);
    }

    // Every sample of frames outside [inFrom, inTo) equals the reference.
    static void ExpectOutsideUnchanged(const SoundData& inEdited, const SoundData& inReference, std::size_t inFrom,
                                       std::size_t inTo)
    {
        ASSERT_EQ(inEdited.samples.size(), inReference.samples.size());
        for (std::size_t i = 0; i < inEdited.samples.size(); ++i) {
            const std::size_t frame = i / 2;
            if (frame < inFrom || frame >= inTo) {
                ASSERT_EQ(inEdited.samples[i], inReference.samples[i]) << "frame " << frame;
            }
        }
    }
};

TEST_F(EditorEffectsTest, MixFromThePlayPositionNearTheEndIsCutAtTheLastFrame)
{
    Select(5000, 6000);
    ASSERT_TRUE(mDocument->ObeyCommand(C("copy"), nullptr));
    const std::uint32_t frames = mSample->GetNumOfFrames();
    // No selection, no play range: the play position may go anywhere.
    CAudioSelection none;
    ASSERT_EQ(mDocument->SendSelection(&none, 0), 0);
    mSample->DoSetCycleOFF();
    ASSERT_EQ(mSample->DoGoTo(frames - 300), 0);
    const std::uint32_t at = mSample->GetCurrentRelativePosition();
    ASSERT_EQ(at, frames - 300);
    const std::uint32_t steps = UndoCount();
    ASSERT_TRUE(mDocument->ObeyCommand(20100, nullptr)); // mix at the play position
    EXPECT_EQ(mSample->GetAudioSelectionStart(), at);
    EXPECT_EQ(mSample->GetAudioSelectionEnd(), frames) << "the range stops at the file's end";
    Confirm([](CXOffLineEfxPlugDLG& ioSheet) {
        EXPECT_NE(dynamic_cast<CXEfxMixGUI*>(ioSheet.GetAudioEffectGUI()), nullptr) << "the mix panel edits it";
    });
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(UndoText(), "Undo Mix");
    EXPECT_EQ(mSample->GetNumOfFrames(), frames);
    const SoundData mixed = Saved("mixed.wav");
    ExpectOutsideUnchanged(mixed, mOriginal, at, frames);
    for (std::size_t f = at; f < frames; ++f)
        for (std::size_t c = 0; c < 2; ++c) {
            const float expected = mOriginal.samples[2 * f + c] + mOriginal.samples[2 * (5000 + f - at) + c];
            ASSERT_NEAR(mixed.samples[2 * f + c], expected, 2 * kLSB) << "frame " << f;
        }
}

TEST_F(EditorEffectsTest, CrossReplaceOfTheSelectionPutsTheClipboardThere)
{
    Select(5000, 6000);
    ASSERT_TRUE(mDocument->ObeyCommand(C("copy"), nullptr));
    Select(20000, 21000);
    ASSERT_TRUE(mDocument->ObeyCommand(2026, nullptr)); // replace the selection, with cross-fades
    Confirm([](CXOffLineEfxPlugDLG& ioSheet) {
        EXPECT_NE(dynamic_cast<CXEfxXFadeGUI*>(ioSheet.GetAudioEffectGUI()), nullptr) << "the cross-fade panel edits it";
        NoCrossFades(ioSheet);
    });
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_EQ(UndoText(), "Undo Replace With X-Fade");
    const SoundData replaced = Saved("replaced.wav");
    ExpectOutsideUnchanged(replaced, mOriginal, 20000, 21000);
    for (std::size_t f = 0; f < 1000; ++f)
        for (std::size_t c = 0; c < 2; ++c)
            ASSERT_NEAR(replaced.samples[2 * (20000 + f) + c], mOriginal.samples[2 * (5000 + f) + c], kLSB) << f;

    // Undo gives the file back.
    ASSERT_TRUE(mDocument->ObeyCommand(kCmdUndo, nullptr));
    EXPECT_EQ(Saved("undone.wav").samples, mOriginal.samples);
}

// From the very end of the file, the menu's Replace at the edit or play
// position puts the clipboard after the last frame (nothing is replaced), as
// one step that Undo and Redo take back and forth; the cross-replace and the
// mix, which work inside the file, have nothing to work on there: their
// items are off, and chosen anyway they open no sheet and make no step.
TEST_F(EditorEffectsTest, ReplaceAndMixFromTheEndOfTheFile)
{
    Select(5000, 6000);
    ASSERT_TRUE(mDocument->ObeyCommand(C("copy"), nullptr));
    const std::uint32_t frames = mSample->GetNumOfFrames();
    struct Case {
        std::int32_t command;
        const char* name;
        bool appends; // false: the item is off and nothing happens
    };
    const Case cases[] = {
        {EditorCmd::kReplaceAtEditPosition, "Replace at Edit Position", true},
        {EditorCmd::kReplaceAtPlayPosition, "Replace at Play Position", true},
        {EditorCmd::kReplaceWithXFadeAtEdit, "Replace With X-Fade at Edit Position", false},
        {EditorCmd::kReplaceWithXFadeAtPlay, "Replace With X-Fade at Play Position", false},
        {EditorCmd::kMixAtEditPosition, "Mix at Edit Position", false},
        {EditorCmd::kMixAtPlayPosition, "Mix at Play Position", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAudioSelection none;
        mDocument->SendSelection(&none, 0);
        ASSERT_FALSE(mSample->IsThereAudioSelection());
        mSample->DoSetCycleOFF();
        std::uint32_t end = frames;
        mSample->DoCommand(kCmdSetEditPosition, &end);
        ASSERT_EQ(mSample->DoGoTo(frames), 0);
        ASSERT_EQ(mSample->GetEditPosition(), frames);
        ASSERT_EQ(mSample->GetCurrentRelativePosition(), frames);
        mDocument->ObeyCommand(kCmdClearUndoHistory, nullptr);
        mAlerts.ClearRecords();

        bool enabled = false;
        bool mark = false;
        std::string text;
        ASSERT_TRUE(mDocument->GetEditorWindow()->UpdateCommandStatus(c.command, enabled, mark, text));
        EXPECT_EQ(enabled, c.appends);
        ASSERT_TRUE(mDocument->GetEditorWindow()->HandleCommand(c.command));
        if (OpenSheet() != nullptr) {
            ADD_FAILURE() << "a sheet opened";
            Confirm();
        }
        EXPECT_EQ(mAlerts.GetCount(), 0u);
        if (!c.appends) {
            EXPECT_EQ(UndoCount(), 0u) << "no step that changes nothing";
            EXPECT_EQ(mSample->GetNumOfFrames(), frames);
            continue;
        }
        ASSERT_EQ(UndoCount(), 1u);
        EXPECT_EQ(UndoText(), "Undo Replace");
        const SoundData appended = Saved("appended.wav");
        ASSERT_EQ(appended.frames, static_cast<sf_count_t>(frames) + 1000);
        for (std::size_t i = 0; i < mOriginal.samples.size(); ++i)
            ASSERT_EQ(appended.samples[i], mOriginal.samples[i]) << i;
        for (std::size_t i = 0; i < 2000; ++i)
            ASSERT_EQ(appended.samples[2 * frames + i], mOriginal.samples[2 * 5000 + i]) << i;
        ASSERT_TRUE(mDocument->ObeyCommand(kCmdUndo, nullptr));
        EXPECT_EQ(Saved("undone.wav").samples, mOriginal.samples);
        ASSERT_TRUE(mDocument->ObeyCommand(kCmdRedo, nullptr));
        EXPECT_EQ(Saved("redone.wav").samples, appended.samples);
        ASSERT_TRUE(mDocument->ObeyCommand(kCmdUndo, nullptr));
    }
}

TEST_F(EditorEffectsTest, NormalizeToBringsThePeakToTheLevelAndMarksItInTheSameStep)
{
    Select(20000, 40000);
    const std::uint32_t steps = UndoCount();
    const std::uint32_t markers = mSample->GetNumOfGenericMarkers();
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kNormalizeTo, nullptr));
    Confirm([](CXOffLineEfxPlugDLG& ioSheet) {
        auto* panel = dynamic_cast<CXEfxNormalizeToGUI*>(ioSheet.GetAudioEffectGUI());
        ASSERT_NE(panel, nullptr);
        CXStandardSlider* level = panel->GetSlider(CXEfxNormalizeToGUI::kLevelSlider);
        ASSERT_NE(level, nullptr);
        level->BroadcastValue(level->ConvertTableValue(-12.0));
        auto* mark = qobject_cast<QAbstractButton*>(
            CXView::FindHIViewByID(panel, {TypeCode("ctrW"), CXEfxNormalizeToGUI::kOptionBox}));
        ASSERT_NE(mark, nullptr);
        ASSERT_FALSE(mark->isChecked());
        mark->click();
    });
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_EQ(UndoCount(), steps + 1) << "the peak marker adds no step of its own";
    EXPECT_EQ(UndoText(), "Undo Change Gain");
    ASSERT_EQ(mSample->GetNumOfGenericMarkers(), markers + 1);
    const CAudioMarker* peak = mSample->GetGenericMarkerAtIndex(static_cast<std::int32_t>(markers + 1));
    ASSERT_NE(peak, nullptr);
    EXPECT_EQ(peak->GetPosition(), 30000u) << "the impulse is the peak";
    ConstStringPtr name = peak->GetMarkerName();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Peak - 0");

    const SoundData normalized = Saved("normalized.wav");
    ExpectOutsideUnchanged(normalized, mOriginal, 20000, 40000);
    float inside = 0.0f;
    for (std::size_t i = 2 * 20000; i < 2 * 40000; ++i)
        inside = std::max(inside, std::fabs(normalized.samples[i]));
    EXPECT_NEAR(inside, std::pow(10.0, -12.0 / 20.0), kLSB);
}

TEST_F(EditorEffectsTest, ChannelCopyPutsTheLeftChannelOnTheRightInsideTheSelection)
{
    // The right channel inverted first, so the two channels differ.
    Select(0, mSample->GetNumOfFrames(), kChannelRight);
    ASSERT_TRUE(mDocument->ObeyCommand(2002, nullptr));
    const SoundData before = Saved("inverted.wav");
    ASSERT_NE(before.samples[2 * 25000], before.samples[2 * 25000 + 1]);

    Select(20000, 40000, kChannelRight);
    ASSERT_TRUE(mDocument->ObeyCommand(2048, nullptr)); // left onto right
    EXPECT_EQ(mSample->GetAudioSelectionChannel(), kChannelBoth) << "the edit covers both channels";
    Confirm(NoCrossFades);
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_EQ(UndoText(), "Undo Copy Channel");
    const SoundData copied = Saved("copied.wav");
    ExpectOutsideUnchanged(copied, before, 20000, 40000);
    for (std::size_t f = 20000; f < 40000; ++f) {
        ASSERT_EQ(copied.samples[2 * f], before.samples[2 * f]) << "the source stays, frame " << f;
        ASSERT_EQ(copied.samples[2 * f + 1], before.samples[2 * f]) << "frame " << f;
    }
}

TEST_F(EditorEffectsTest, EffectsThatCannotBeMadeOpenNoSheet)
{
    Select(1000, 2000);
    struct Case {
        std::int32_t id;
        void* parameter;
        OSStatus status;
    };
    const Case cases[] = {
        {29, nullptr, kStatusUnsupported}, {10, nullptr, kErrNilPointer}, {21, nullptr, kErrNilPointer},
        {39, nullptr, kErrNilPointer},     {5, nullptr, kErrNilPointer},  {34, nullptr, kErrNilPointer},
        {35, nullptr, kErrNilPointer},     {36, nullptr, kErrNilPointer},
        // A mix without audio on the clipboard.
        {28, nullptr, kErrNilPointer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(mDocument->DoProcessEfx(0, c.id, c.parameter), c.status);
        EXPECT_EQ(OpenSheet(), nullptr);
        EXPECT_FALSE(mDocument->AreCmdsLocked());
    }
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_EQ(mDocument->DoProcessEfx(7, 1, nullptr), kErrNilPointer) << "an unknown kind";
    EXPECT_EQ(mDocument->DoProcessEfx(2, 0, nullptr), kErrNilPointer) << "no plug-in at index 0";
}

// The LV2 amplifier of the system's plug-ins on a mono file, from the LV2
// effect menu: its sheet shows the generic view with a slider for the gain; OK is one step, and the
// host leaves the timer with the sheet's last reference.
class EditorPlugInTest : public DocumentTest {
protected:
    void SetUp() override
    {
        if (!HaveSox())
            GTEST_SKIP() << "sox is not installed";
        // The system's plug-ins, whatever path the LV2 world of an earlier
        // test was loaded from.
        mSearchPath.emplace("/usr/lib/lv2", StLV2SearchPath::System::kLeftOut);
        ASSERT_EQ(CTimePoller::CreateTimePollerStaticInstance(), 0);
        ASSERT_EQ(CAUPlugInManager::CreateAUPlugInManagerStaticInstance(), 0);
        ASSERT_EQ(CAUPlugInManager::GetAUPlugInManager()->Initialize(), 0);
        const std::string path = Path("mono.wav");
        const std::string command = "sox -n -r 44100 -c 1 -b 16 '" + path + "' synth 1 sine 440 vol -12dB";
        ASSERT_EQ(std::system(command.c_str()), 0);
        mOriginal = ReadSound(path);
        mDocument = Open(path);
        ASSERT_NE(mDocument, nullptr);
        mSample = mDocument->GetAudioSample();
    }
    void TearDown() override
    {
        // The documents leave the timer before it goes.
        for (CAudioGeneratorDoc* document :
             std::vector<CAudioGeneratorDoc*>(CAudioGeneratorDoc::GetAudioGeneratorDocList()))
            if (!document->IsClosed())
                delete document;
        QCoreApplication::processEvents();
        CAUPlugInManager::DisposeAUPlugInManagerStaticInstance();
        CTimePoller::DisposeTimePollerStaticInstance();
        mSearchPath.reset();
    }

    // The plug-in's sheet on the document window.
    CXOffLineEfxPlugDLG* OpenSheet() const
    {
        for (QWidget* widget : mDocument->GetEditorWindow()->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<CXOffLineEfxPlugDLG*>(widget); found != nullptr && found->GetResult() == 0)
                return found;
        return nullptr;
    }
    // The slider of parameter inIndex in the sheet's generic view.
    static CXAEffxParamSliderGUI* ParameterSlider(const CXOffLineEfxPlugDLG& inSheet, std::size_t inIndex)
    {
        auto* view = dynamic_cast<CXAUPlugInNoEditorGUI*>(inSheet.GetAudioEffectGUI());
        if (view == nullptr || view->GetParameterViews().size() <= inIndex)
            return nullptr;
        return dynamic_cast<CXAEffxParamSliderGUI*>(view->GetParameterViews()[inIndex]);
    }
    // OK on the sheet; answers whether its host left the timer with it.
    bool ConfirmAndRelease(CXOffLineEfxPlugDLG* inSheet)
    {
        auto* host = static_cast<CTimePollReceiver*>(inSheet->GetMessage().prms->mEffect);
        EXPECT_TRUE(CTimePoller::GetTimePoller()->HasReceiver(host)) << "the host is idled while its sheet is open";
        inSheet->ProcessCommand(kCmdDialogOK);
        // The answered sheet is deleted once the event loop is back.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A tick after the host is gone reaches no freed receiver.
        EventRecord tick{};
        CTimePoller::GetTimePoller()->SpendTime(tick);
        return !CTimePoller::GetTimePoller()->HasReceiver(host);
    }
    SoundData Saved(const std::string& inName) { return SavedCopy(mDocument, inName); }
    std::string UndoText() const { return DocumentTest::UndoText(mDocument); }
    // The 1-based entry in the LV2 effect menu of the first effect whose name
    // passes inIs; 0 when none is installed.
    static std::uint32_t EffectIndex(const std::function<bool(const std::string&)>& inIs)
    {
        CAUPlugInManager* manager = CAUPlugInManager::GetAUPlugInManager();
        if (manager == nullptr)
            return 0;
        const std::vector<AUPlugInDescription>& effects = manager->GetEffects();
        for (std::size_t i = 0; i < effects.size(); ++i)
            if (inIs(std::string(reinterpret_cast<const char*>(effects[i].name + 1), effects[i].name[0])))
                return static_cast<std::uint32_t>(i + 1);
        return 0;
    }
    static bool IsAmplifier(const std::string& inName)
    {
        return inName.find("Simple Amplifier") != std::string::npos ||
               inName.find("Example Amplifier") != std::string::npos;
    }

    std::optional<StLV2SearchPath> mSearchPath;
    SoundData mOriginal;
    CAudioFileEditorDoc* mDocument = nullptr;
    CAudioSample* mSample = nullptr;
};

TEST_F(EditorPlugInTest, AnLV2EffectFromItsMenuIsOneStepAndLeavesTheTimerWithItsSheet)
{
    const std::uint32_t index = EffectIndex(IsAmplifier);
    if (index == 0)
        GTEST_SKIP() << "the LV2 example amplifier is not installed";

    CAudioSelection range(kChannelBoth, 10000, 30000);
    ASSERT_EQ(mDocument->SendSelection(&range, 0), 0);
    ASSERT_TRUE(mDocument->ObeyCommand(6000 + static_cast<std::int32_t>(index) - 1, nullptr));
    CXOffLineEfxPlugDLG* sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr) << (mAlerts.GetCount() > 0 ? mAlerts.GetLast().request.message : "");
    CXAEffxParamSliderGUI* gain = ParameterSlider(*sheet, 0);
    ASSERT_NE(gain, nullptr);
    ASSERT_NE(gain->GetSlider(), nullptr);
    gain->GetSlider()->BroadcastValue(0.75);
    const double dB = std::stod(gain->GetDisplayText());
    EXPECT_TRUE(ConfirmAndRelease(sheet)) << "gone with the sheet's last reference";
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_EQ(UndoText(), "Undo Process AU PlugIn");
    const SoundData amplified = Saved("amplified.wav");
    ASSERT_EQ(amplified.samples.size(), mOriginal.samples.size());
    const double gainFactor = std::pow(10.0, dB / 20.0);
    for (std::size_t f = 0; f < amplified.samples.size(); ++f) {
        if (f < 10000 || f >= 30000) {
            ASSERT_EQ(amplified.samples[f], mOriginal.samples[f]) << f;
        } else if (f >= 12000) { // past the amplifier's smoothing of the gain
            ASSERT_NEAR(amplified.samples[f], mOriginal.samples[f] * gainFactor, 2 * kLSB) << f;
        }
    }
}

// A preset of the amplifier whose gain reads as infinity (1e9999), loaded
// through the sheet's Presets and Banks menu: one alert, and the gain stays.
TEST_F(EditorPlugInTest, AnLV2PresetWhoseValueIsNoFiniteNumberIsRefusedFromTheSheetsMenu)
{
    const std::uint32_t index = EffectIndex(IsAmplifier);
    if (index == 0)
        GTEST_SKIP() << "the LV2 example amplifier is not installed";
    ASSERT_TRUE(mDocument->GetEditorWindow()->HandleCommand(6000 + static_cast<std::int32_t>(index) - 1));
    CXOffLineEfxPlugDLG* sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr);
    CXAEffxParamSliderGUI* gain = ParameterSlider(*sheet, 0);
    ASSERT_NE(gain, nullptr);
    gain->GetSlider()->BroadcastValue(0.75);
    const std::string shown = gain->GetDisplayText();
    ASSERT_NE(sheet->GetProgramControl(), nullptr);
    CXMenuController* files = sheet->GetProgramControl()->GetFileMenu();
    ASSERT_NE(files, nullptr);
    ASSERT_NE(files->GetMacMenuH(), nullptr);
    const QList<QAction*> items = files->GetMacMenuH()->actions();
    ASSERT_GE(items.size(), 2); // Load Preset..., Save Preset...

    const std::string path = Path("gain.prg");
    mDialogs.QueuePutFile({true, path, false});
    items[1]->trigger();
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The record: tag, three words of the plug-in, version, text length, text.
    ASSERT_GT(bytes.size(), 24u);
    std::string text = bytes.substr(24);
    const std::size_t value = text.find("pset:value ");
    ASSERT_NE(value, std::string::npos);
    const std::size_t from = value + 11;
    const std::size_t to = text.find_first_of(" \n\t;]", from);
    ASSERT_NE(to, std::string::npos);
    text.replace(from, to - from, "1e9999");
    bytes.resize(20);
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<char>((text.size() >> shift) & 0xFFu));
    bytes += text;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    const std::size_t alerts = mAlerts.GetCount();
    mDialogs.QueueChooseFile(path);
    items[0]->trigger();
    EXPECT_EQ(mAlerts.GetCount(), alerts + 1);
    EXPECT_EQ(gain->GetDisplayText(), shown);
    sheet->ProcessCommand(kCmdDialogCancel);
    QCoreApplication::processEvents();
}

// The same amplifier (one input, one output) on a stereo file, chosen as its
// menu item sends it to the editor window: the left channel goes in and the
// result fills both channels of the range, with no alert.
TEST_F(EditorPlugInTest, TheMonoLV2AmplifierOnAStereoFileFillsBothChannels)
{
    const std::uint32_t index = EffectIndex(IsAmplifier);
    if (index == 0)
        GTEST_SKIP() << "the LV2 example amplifier is not installed";
    const std::string path = Path("stereo.wav");
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 '" + path + "' synth 1 sine 440 sine 660 vol -12dB").c_str()),
              0);
    const SoundData original = ReadSound(path);
    mDocument = Open(path);
    ASSERT_NE(mDocument, nullptr);
    CAudioSelection range(kChannelBoth, 10000, 30000);
    ASSERT_EQ(mDocument->SendSelection(&range, 0), 0);
    ASSERT_TRUE(mDocument->GetEditorWindow()->HandleCommand(6000 + static_cast<std::int32_t>(index) - 1));
    CXOffLineEfxPlugDLG* sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr);
    CXAEffxParamSliderGUI* gain = ParameterSlider(*sheet, 0);
    ASSERT_NE(gain, nullptr);
    ASSERT_NE(gain->GetSlider(), nullptr);
    gain->GetSlider()->BroadcastValue(0.75);
    const double gainFactor = std::pow(10.0, std::stod(gain->GetDisplayText()) / 20.0);
    EXPECT_TRUE(ConfirmAndRelease(sheet));
    EXPECT_EQ(mAlerts.GetCount(), 0u) << (mAlerts.GetCount() > 0 ? mAlerts.GetLast().request.message : "");
    EXPECT_EQ(UndoText(), "Undo Process AU PlugIn");
    const SoundData amplified = Saved("amplified.wav");
    ASSERT_EQ(amplified.samples.size(), original.samples.size());
    for (std::size_t i = 0; i < amplified.samples.size(); ++i) {
        const std::size_t frame = i / 2;
        if (frame < 10000 || frame >= 30000) {
            ASSERT_EQ(amplified.samples[i], original.samples[i]) << frame;
        } else if (frame >= 12000) { // past the amplifier's smoothing of the gain
            ASSERT_NEAR(amplified.samples[i], original.samples[2 * frame] * gainFactor, 2 * kLSB) << frame << " " << i % 2;
        }
    }
}

// mda Delay from the LV2 menu on a stereo float file, its left delay set to
// 0.3 in the sheet's generic view: the file equals what lv2apply makes of it.
TEST_F(EditorPlugInTest, MdaDelayThroughItsSheetEqualsLv2apply)
{
    if (std::system("command -v lv2apply > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "lv2apply is not installed";
    const std::uint32_t index = EffectIndex([](const std::string& inName) {
        return inName.find("MDA Delay") != std::string::npos || inName == "mda: Delay" || inName == "MDA: Delay";
    });
    if (index == 0)
        GTEST_SKIP() << "mda Delay is not installed";
    const std::string in = Path("stereo.wav");
    const std::string reference = Path("reference.wav");
    // Float samples: both sides store exactly what the plug-in made.
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 32 -e floating-point '" + in +
                           "' synth 1 sine 440 sine 660 vol -12dB")
                              .c_str()),
              0);
    ASSERT_EQ(std::system(("lv2apply -i '" + in + "' -o '" + reference +
                           "' -c l_delay 0.3 http://drobilla.net/plugins/mda/Delay > /dev/null 2>&1")
                              .c_str()),
              0);
    CAudioFileEditorDoc* document = Open(in);
    ASSERT_NE(document, nullptr);
    const std::uint32_t frames = document->GetAudioSample()->GetNumOfFrames();
    CAudioSelection all(kChannelBoth, 0, frames);
    document->SendSelection(&all, 0);
    ASSERT_TRUE(document->ObeyCommand(6000 + static_cast<std::int32_t>(index) - 1, nullptr));
    CXOffLineEfxPlugDLG* sheet = nullptr;
    for (QWidget* widget : document->GetEditorWindow()->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<CXOffLineEfxPlugDLG*>(widget); found != nullptr && found->GetResult() == 0)
            sheet = found;
    ASSERT_NE(sheet, nullptr) << (mAlerts.GetCount() > 0 ? mAlerts.GetLast().request.message : "");
    CXAEffxParamSliderGUI* delay = ParameterSlider(*sheet, 0); // l_delay, the first control
    ASSERT_NE(delay, nullptr);
    ASSERT_NE(delay->GetSlider(), nullptr);
    delay->GetSlider()->BroadcastValue(0.3);
    EXPECT_TRUE(ConfirmAndRelease(sheet));
    const SoundData delayed = SavedCopy(document, "delayed.wav");
    const SoundData expected = ReadSound(reference);
    ASSERT_EQ(delayed.samples.size(), expected.samples.size());
    std::size_t differing = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < delayed.samples.size(); ++i)
        if (delayed.samples[i] != expected.samples[i] && differing++ == 0)
            first = i;
    EXPECT_EQ(differing, 0u) << "of " << delayed.samples.size() << " samples, the first at " << first << ": "
                             << delayed.samples[first] << " against " << expected.samples[first];
    EXPECT_NE(delayed.samples, ReadSound(in).samples) << "the delay changed the file";
}

#ifdef VELMORA_TEST_GAIN_PLUGIN
// The test gain plug-in (two inputs, two outputs) as the first entry of the
// VST effect menu on the mono file: its one parameter is the gain itself,
// and the file gets that gain, not one per plug-in output.
TEST_F(EditorPlugInTest, AVSTEffectFromItsMenuAppliesItsGainAsOneStep)
{
    ASSERT_EQ(CVSTPlugInManager::CreateVSTPlugInManagerStaticInstance(), 0);
    CVSTPlugInManager::Entry entry;
    entry.path = VELMORA_TEST_GAIN_PLUGIN;
    CVSTPlugInManager::GetVSTPlugInManager()->AddEffectSortingByName(entry);

    CAudioSelection range(kChannelBoth, 10000, 30000);
    ASSERT_EQ(mDocument->SendSelection(&range, 0), 0);
    ASSERT_TRUE(mDocument->ObeyCommand(8000, nullptr));
    CXOffLineEfxPlugDLG* sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr) << (mAlerts.GetCount() > 0 ? mAlerts.GetLast().request.message : "");
    CXAEffxParamSliderGUI* gain = ParameterSlider(*sheet, 0);
    ASSERT_NE(gain, nullptr);
    ASSERT_NE(gain->GetSlider(), nullptr);
    gain->GetSlider()->BroadcastValue(0.25);
    EXPECT_TRUE(ConfirmAndRelease(sheet)) << "gone with the sheet's last reference";
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    CVSTPlugInManager::DisposeVSTPlugInManagerStaticInstance();
    EXPECT_EQ(UndoText(), "Undo Process VST PlugIn");
    const SoundData quarter = Saved("quarter.wav");
    ASSERT_EQ(quarter.samples.size(), mOriginal.samples.size());
    for (std::size_t f = 0; f < quarter.samples.size(); ++f) {
        const float expected = f >= 10000 && f < 30000 ? mOriginal.samples[f] * 0.25f : mOriginal.samples[f];
        ASSERT_NEAR(quarter.samples[f], expected, f >= 10000 && f < 30000 ? kLSB : 0.0f) << f;
    }
}
#endif

} // namespace
