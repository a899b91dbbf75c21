// The editor's off-line effects through their sheet on the document window,
// and silence and resampling through the document's commands: one named
// undo step each, the loop and play range back as they were after OK,
// Cancel and a failed edit, and requests that change nothing.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "AppResources.h"
#include "CAppError.h"
#include "CAudioFilePrms.h"
#include "CAudioLoop.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "COverviewBuffer.h"
#include "CUndoRedoManager.h"
#include "CXAudioFileEditorWnd.h"
#include "CEfxXFadeLoop.h"
#include "CEfxXPaste.h"
#include "CXAEffxParamSliderGUI.h"
#include "CXAUPlugInNoEditorGUI.h"
#include "CXEditNumCntrl.h"
#include "CXBpmSheet.h"
#include "CX_XPasteDLG.h"
#include "CXInsertSilenceDLG.h"
#include "CXResamplingDLG.h"
#include "EditorSheetRecords.h"
#include "CXEfxFadeInGUI.h"
#include "CXEfxFadeInOutGUI.h"
#include "CXEfxInOutGainGUI.h"
#include "CXEfx7BandsEQGUI.h"
#include "CXEfxChorusGUI.h"
#include "CXEfxDelayWFbkGUI.h"
#include "CXEfxDualDelayWFbkGUI.h"
#include "CXEfxMultiTapDelayWFbkGUI.h"
#include "CXEfxParametricFilterGUI.h"
#include "CXEfxReverbGUI.h"
#include "CXEfxStereoizerGUI.h"
#include "CXEfxSVFilterGUI.h"
#include "CXMenuController.h"
#include "CXEfxNormalizeToGUI.h"
#include "CXEfxRTTimeStretcherGUI.h"
#include "CXEfxXPasteGUI.h"
#include "CXEfxXRepeatGUI.h"
#include "CXOffLineEfxPlugDLG.h"
#include "CXStandardSlider.h"
#include "CXView.h"
#include "DocumentTestSupport.h"
#include "FileFaults.h"
#include "StatusCodes.h"

namespace {

using namespace doctest;

// Reaches sheets by walking the child widgets of the editor window, since the command that opens a
// sheet does not hand it back. The tests share one path: select a range, send a command, find the
// sheet, set its controls, end it with ProcessCommand and let the event loop run before looking at
// the samples, the undo count and the alerts. OpenPanel builds on OpenSheet, and both answer null
// when nothing fits, so a caller asserts on the pointer before using it.
class OffLineProcessingTest : public EditorFixtureTest {
protected:
    // The open sheet of the given kind on the editor window.
    template <class Sheet>
    Sheet* OpenSheet() const
    {
        // A document without a window has no sheet either, so the search ends here with null
        // instead of reading children through a null pointer.
        CXAudioFileEditorWnd* window = mDocument->GetEditorWindow();
        if (window == nullptr)
            return nullptr;
        // A sheet counts as open while its result is still 0 and its host is visible. One that has
        // been answered but is still among the window's children is therefore passed over, which
        // lets a test open the same kind of sheet several times. The first match is returned.
        for (QWidget* widget : window->findChildren<QWidget*>())
            if (auto* sheet = dynamic_cast<Sheet*>(widget); sheet != nullptr && sheet->GetResult() == 0 &&
                                                            sheet->GetHost() != nullptr && sheet->GetHost()->isVisible())
                return sheet;
        return nullptr;
    }
    // The panel T in the open off-line effect sheet.
    template <class T>
    T* OpenPanel() const
    {
        // Null has two causes here: no open off-line sheet, or a sheet whose panel is of another
        // type than T. A test that must tell them apart asserts on OpenSheet first.
        auto* sheet = OpenSheet<CXOffLineEfxPlugDLG>();
        return sheet != nullptr ? dynamic_cast<T*>(sheet->GetAudioEffectGUI()) : nullptr;
    }
};

// Moves a panel's slider as a user does: the slider reports the position.
void Move(CXStandardSlider* inSlider, double inPosition)
{
    // A fatal assertion in a helper leaves the helper alone; the calling test runs on with the
    // failure recorded. The position given is the slider's own, so a caller with decibels or hertz
    // converts through ConvertTableValue first.
    ASSERT_NE(inSlider, nullptr);
    inSlider->BroadcastValue(inPosition);
}

// Root mean square over both channels together, for interleaved stereo data only. inFrom and inTo
// are frames and inTo is not included: 20000 to 40000 reads samples 40000 to 79999 and divides by
// 40000. inTo must be greater than inFrom, or the division is by zero.
double Rms(const SoundData& inData, std::size_t inFrom, std::size_t inTo)
{
    double sum = 0.0;
    for (std::size_t i = 2 * inFrom; i < 2 * inTo; ++i)
        sum += static_cast<double>(inData.samples[i]) * inData.samples[i];
    return std::sqrt(sum / static_cast<double>(2 * (inTo - inFrom)));
}

// Runs the same edit to its three endings. Cancel and failure come first because they must leave
// the file untouched, so that OK still starts from the original samples and its gain can be
// measured against them.
TEST_F(OffLineProcessingTest, ChangeGainThroughItsSheetIsOneStepAndGivesLoopAndPlayRangeBack)
{
    Select(20000, 40000);
    // The loop from 10000 to 50000 encloses the selection, and the play range is switched off
    // below. The command has to turn the one off and the other on, so both have a state to be
    // given back when the sheet ends.
    CAudioLoop loop(10000, 50000, kLoopForward);
    ASSERT_EQ(mSample->DoSetAudioLoop(&loop), 0);
    mSample->DoSetCycleOFF();
    const std::uint32_t steps = UndoCount();

    enum Ending { kCancel, kFailure, kOK };
    for (Ending ending : {kCancel, kFailure, kOK}) {
        SCOPED_TRACE(ending);
        // Alerts add up over the passes of the loop, so each pass compares with the number it
        // started from. In the same way the undo count is compared with the one taken before the
        // loop.
        const std::size_t alerts = mAlerts.GetCount();
        ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kChangeGain, nullptr));
        auto* sheet = OpenSheet<CXOffLineEfxPlugDLG>();
        ASSERT_NE(sheet, nullptr) << "the gain sheet is on the window";
        EXPECT_TRUE(mDocument->AreCmdsLocked());
        EXPECT_FALSE(mSample->IsAudioLoopOn()) << "the gain cannot work on a loop";
        EXPECT_TRUE(mSample->IsCycleON()) << "the preview plays the play range";
        auto* panel = OpenPanel<CXEfxInOutGainGUI>();
        ASSERT_NE(panel, nullptr);
        CXStandardSlider* gain = panel->GetSlider(CXEfxInOutGainGUI::kGainSlider);
        ASSERT_NE(gain, nullptr);
        // The slider takes a position, so the decibels go through its own table first. A gain of
        // -6.02 dB is a factor of 10^(-6.02 / 20), about 0.5, which is the ratio measured at the
        // end.
        Move(gain, gain->ConvertTableValue(-6.02));
        // The fault is armed after the sheet is open and directly before OK, so that it meets the
        // edit and not the opening of the sheet. The Reset below disarms it in all three passes;
        // left armed, it could hit the reads made when the file is saved for comparison.
        if (ending == kFailure)
            FileFaults::FailNextRead(EIO); // the edit reads the selection first
        sheet->ProcessCommand(ending == kCancel ? kCmdDialogCancel : kCmdDialogOK);
        FileFaults::Reset();
        // Lets the work posted by the closing sheet run before the locks, the loop and the play
        // range are checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(mDocument->AreCmdsLocked());
        EXPECT_TRUE(mSample->IsAudioLoopOn());
        EXPECT_EQ(mSample->GetAudioLoopMode(), kLoopForward);
        EXPECT_FALSE(mSample->IsCycleON());
        // OK adds one step; a cancelled and a failed edit add none. As OK is the last pass, the
        // count rises once over the whole loop.
        EXPECT_EQ(UndoCount(), steps + (ending == kOK ? 1u : 0u));
        EXPECT_EQ(mAlerts.GetCount(), alerts + (ending == kFailure ? 1u : 0u));
        if (ending != kOK) {
            EXPECT_EQ(Saved("untouched.wav").samples, mOriginal.samples);
        }
    }
    EXPECT_EQ(UndoText(), "Undo Change Gain");
    const SoundData gained = Saved("gained.wav");
    ASSERT_EQ(gained.samples.size(), mOriginal.samples.size());
    // The level is compared as a ratio of the same frames before and after, so the test does not
    // depend on how loud the fixture's file is.
    EXPECT_NEAR(Rms(gained, 20000, 40000) / Rms(mOriginal, 20000, 40000), 0.5, 0.001);
    // Outside the selection the samples must be identical and not merely close: a gain reaching
    // one frame too far on either side shows here, though it would hardly move the level measured
    // above.
    for (std::size_t i = 0; i < gained.samples.size(); ++i) {
        const std::size_t frame = i / 2;
        if (frame < 20000 || frame >= 40000) {
            ASSERT_EQ(gained.samples[i], mOriginal.samples[i]) << frame;
        }
    }
}

// The keys of the sheet: Escape cancels, Return and Enter apply.
TEST_F(OffLineProcessingTest, ReturnAndEnterInTheGainSheetApplyItAndEscapeCancels)
{
    Select(20000, 40000);
    const std::uint32_t steps = UndoCount();
    struct Case {
        const char* name;
        Qt::Key key;
        bool applies;
    };
    const Case cases[] = {
        {"Escape", Qt::Key_Escape, false},
        {"Return", Qt::Key_Return, true},
        {"Enter", Qt::Key_Enter, true},
    };
    // Counts the keys that applied the gain so far: 0 after Escape, 1 after Return, 2 after Enter.
    // The undo count must follow it exactly, which also proves that Escape made no step.
    std::uint32_t applied = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kChangeGain, nullptr));
        auto* sheet = OpenSheet<CXOffLineEfxPlugDLG>();
        ASSERT_NE(sheet, nullptr);
        auto* panel = OpenPanel<CXEfxInOutGainGUI>();
        ASSERT_NE(panel, nullptr);
        CXStandardSlider* gain = panel->GetSlider(CXEfxInOutGainGUI::kGainSlider);
        ASSERT_NE(gain, nullptr);
        Move(gain, gain->ConvertTableValue(-6.02));
        // The key goes to the widget that holds the focus within the host, or to the host itself
        // when there is none. That is where a real key press would arrive, so a focused field that
        // swallowed Return would be noticed.
        QWidget* target = sheet->GetHost()->focusWidget() != nullptr ? sheet->GetHost()->focusWidget()
                                                                        : sheet->GetHost();
        target->setFocus();
        QTest::keyClick(target, c.key);
        QCoreApplication::processEvents();
        // A null here means that no sheet is open any more, whatever the key did to the file. The
        // undo count below tells applying from cancelling.
        EXPECT_EQ(OpenSheet<CXOffLineEfxPlugDLG>(), nullptr) << "the sheet is closed";
        applied += c.applies ? 1u : 0u;
        EXPECT_EQ(UndoCount(), steps + applied);
    }
    // Twice -6.02 dB.
    const SoundData gained = Saved("gained.wav");
    ASSERT_EQ(gained.samples.size(), mOriginal.samples.size());
    // Nothing is undone between the passes, so the second gain works on the result of the first:
    // 0.5 * 0.5 = 0.25. Had Escape applied the gain as well, the ratio would be 0.125.
    EXPECT_NEAR(Rms(gained, 20000, 40000) / Rms(mOriginal, 20000, 40000), 0.25, 0.001);
}

// Measures the peak of the selection on its own, compares it with the figure the panel shows, then
// asks for 0 dB and measures the peak again in the saved file.
TEST_F(OffLineProcessingTest, NormalizeToShowsTheMeasuredPeakAndReachesTheChosenLevel)
{
    Select(20000, 40000);
    double peak = 0.0;
    // The peak is the sample of the greatest magnitude in either channel. It keeps its sign, which
    // is why the lines below take the absolute value again.
    for (std::size_t i = 2 * 20000; i < 2 * 40000; ++i)
        if (std::fabs(mOriginal.samples[i]) > std::fabs(peak))
            peak = mOriginal.samples[i];
    // A silent selection would make the logarithm below minus infinity and leave no read-out to
    // compare with.
    ASSERT_GT(std::fabs(peak), 0.0);
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kNormalizeTo, nullptr));
    auto* sheet = OpenSheet<CXOffLineEfxPlugDLG>();
    // When the command was refused and opened no sheet, the last alert's text is the explanation.
    // The count is tested first because there may have been no alert to ask for.
    ASSERT_NE(sheet, nullptr) << (mAlerts.GetCount() > 0 ? mAlerts.GetLast().request.message : "");
    auto* panel = OpenPanel<CXEfxNormalizeToGUI>();
    ASSERT_NE(panel, nullptr);
    char expected[32];
    // The read-out is compared as text with two decimals, so a peak of 0.1 has to appear as
    // "-20.00".
    std::snprintf(expected, sizeof expected, "%.2f", 20.0 * std::log10(std::fabs(peak)));
    EXPECT_EQ(panel->GetReadOut(2103), expected);
    CXStandardSlider* level = panel->GetSlider(CXEfxNormalizeToGUI::kLevelSlider);
    ASSERT_NE(level, nullptr);
    // 0 dB is full scale, so the loudest sample of the selection must come out at 1.0.
    Move(level, level->ConvertTableValue(0.0));
    sheet->ProcessCommand(kCmdDialogOK);
    QCoreApplication::processEvents();
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    const SoundData normalised = Saved("normalised.wav");
    double reached = 0.0;
    for (std::size_t i = 2 * 20000; i < 2 * 40000; ++i)
        reached = std::max(reached, static_cast<double>(std::fabs(normalised.samples[i])));
    // The tolerance is about three steps of 16 bits, one step being 1 / 32768 or 0.00003. It
    // leaves room for the greatest positive 16-bit value, 32767 / 32768, which falls just short of
    // 1.0.
    EXPECT_NEAR(reached, 1.0, 1e-4);
    for (std::size_t i = 0; i < 2 * 20000; ++i)
        ASSERT_EQ(normalised.samples[i], mOriginal.samples[i]) << i / 2;
}

// The items of the Effects and Filters menus open the sheet with the effect's
// own panel (the one its insert window shows), bound to the effect the sheet
// applies; Cancel leaves the file as it was.
TEST_F(OffLineProcessingTest, TheEffectsAndFiltersItemsOpenTheEffectsOwnPanels)
{
    // Pairs a menu command with the kind of panel it must show. The mapping is not one to one:
    // both reverbs share a panel, and five of the filters share CXEfxSVFilterGUI.
    struct Case {
        std::int32_t command;
        OSType panel;
    };
    const Case cases[] = {
        {EditorCmd::kChorus, CXEfxChorusGUI::kKind},
        {EditorCmd::kStereoizer, CXEfxStereoizerGUI::kKind},
        {EditorCmd::kFeedbackDelay, CXEfxDelayWFbkGUI::kKind},
        {EditorCmd::kDualDelay, CXEfxDualDelayWFbkGUI::kKind},
        {EditorCmd::kMultiTapDelay, CXEfxMultiTapDelayWFbkGUI::kKind},
        {EditorCmd::kReverb, CXEfxReverbGUI::kKind},
        {EditorCmd::kReverb2, CXEfxReverbGUI::kKind},
        {EditorCmd::kLowPassFilter, CXEfxSVFilterGUI::kKind},
        {EditorCmd::kHighPassFilter, CXEfxSVFilterGUI::kKind},
        {EditorCmd::kBandPassFilter, CXEfxSVFilterGUI::kKind},
        {EditorCmd::kBandPassFilter2, CXEfxSVFilterGUI::kKind},
        {EditorCmd::kBandRejectFilter, CXEfxSVFilterGUI::kKind},
        {EditorCmd::kParametricFilter, CXEfxParametricFilterGUI::kKind},
        {EditorCmd::kGraphicEQ, CXEfx7BandsEQGUI::kKind},
    };
    Select(1000, 5000);
    for (const Case& item : cases) {
        SCOPED_TRACE(item.command);
        ASSERT_TRUE(mDocument->GetEditorWindow()->HandleCommand(item.command));
        auto* sheet = OpenSheet<CXOffLineEfxPlugDLG>();
        ASSERT_NE(sheet, nullptr);
        CXAudioEffectGUI* panel = sheet->GetAudioEffectGUI();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetKind(), item.panel);
        // Compares the two pointers, not the settings. A panel bound to another instance of the
        // same effect would look right, yet moving its sliders would change nothing in what OK
        // applies.
        EXPECT_EQ(panel->GetEffect(), sheet->GetMessage().prms->mEffect);
        EXPECT_TRUE(panel->isVisibleTo(sheet->GetHost()));
        sheet->ProcessCommand(kCmdDialogCancel);
        QCoreApplication::processEvents();
        // Deferred deletions are not carried out by processEvents when no event loop is running,
        // so they are sent explicitly. Closed sheets would otherwise gather under the window
        // through all the passes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_EQ(Saved("untouched.wav").samples, mOriginal.samples);
}

// The sheet's "Presets and Banks" button shows its name whole beside the
// arrow of its menu (before, the name ran into the arrow).
TEST_F(OffLineProcessingTest, ThePresetsButtonShowsItsNameBesideItsArrow)
{
    Select(1000, 5000);
    ASSERT_TRUE(mDocument->GetEditorWindow()->HandleCommand(EditorCmd::kFeedbackDelay));
    auto* sheet = OpenSheet<CXOffLineEfxPlugDLG>();
    ASSERT_NE(sheet, nullptr);
    // Lets the sheet's layout settle, as the button's width and place are measured below.
    QCoreApplication::processEvents();
    auto* button = sheet->GetHost()->findChild<QPushButton*>("presets");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisibleTo(sheet->GetHost()));
    // The arrow is drawn because the button has a menu, and sizeHint makes room for it for the
    // same reason. Without a menu the width check below would pass without proving anything about
    // the arrow.
    ASSERT_NE(button->menu(), nullptr) << "the button opens the presets menu";
    EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    // The button's rectangle is moved into the host's coordinates first. Its own rect starts at 0,
    // 0 and would fit inside the host wherever the button lay.
    EXPECT_TRUE(sheet->GetHost()->rect().contains(
        QRect(button->mapTo(sheet->GetHost(), QPoint(0, 0)), button->size())));
    sheet->ProcessCommand(kCmdDialogCancel);
    QCoreApplication::processEvents();
}

// The low-pass through its panel: its cut-off chosen on the panel's slider
// is the one applied (a 440 Hz tone loses most of its level under a 20 Hz
// cut-off and keeps it under a 7500 Hz one), in one step that Undo takes
// back to the very samples.
TEST_F(OffLineProcessingTest, TheLowPassPanelsCutOffIsTheOneApplied)
{
    Select(20000, 60000);
    // A cut-off in hertz with the bounds for the level that remains, as a ratio to the original.
    // The tone lies far above the first cut-off (440 / 20 = 22 times) and far below the second, so
    // wide bounds still tell the two apart.
    struct Case {
        double hertz;
        double lowest;
        double highest;
    };
    for (const Case item : {Case{20.0, 0.0, 0.1}, Case{7500.0, 0.9, 1.1}}) {
        SCOPED_TRACE(item.hertz);
        ASSERT_TRUE(mDocument->GetEditorWindow()->HandleCommand(EditorCmd::kLowPassFilter));
        auto* sheet = OpenSheet<CXOffLineEfxPlugDLG>();
        ASSERT_NE(sheet, nullptr);
        auto* panel = OpenPanel<CXEfxSVFilterGUI>();
        ASSERT_NE(panel, nullptr);
        CXStandardSlider* cutOff = panel->GetSlider(CXEfxSVFilterGUI::kCutOff);
        ASSERT_NE(cutOff, nullptr);
        Move(cutOff, cutOff->ConvertTableValue(item.hertz));
        // Read from the effect before OK, so a slider that does not reach the effect is told apart
        // from an effect that filters wrongly.
        EXPECT_NEAR(sheet->GetMessage().prms->mEffect->GetParameterValue(0), item.hertz, 0.5);
        sheet->ProcessCommand(kCmdDialogOK);
        QCoreApplication::processEvents();
        EXPECT_EQ(UndoText(), "Undo Digital Filter");
        const SoundData filtered = Saved("filtered.wav");
        ASSERT_EQ(filtered.samples.size(), mOriginal.samples.size());
        // Past the filter's settling at the start of the range.
        const double ratio = Rms(filtered, 40000, 60000) / Rms(mOriginal, 40000, 60000);
        EXPECT_GE(ratio, item.lowest);
        EXPECT_LE(ratio, item.highest);
        // Compares the left sample of each frame before the selection; the filter may not start
        // early.
        for (std::size_t frame = 0; frame < 20000; ++frame)
            ASSERT_EQ(filtered.samples[2 * frame], mOriginal.samples[2 * frame]) << frame;
        // Each case has to start from the original samples. Without the undo the second pass would
        // filter what the 20 Hz cut-off had left of the tone, and its ratio would stay far below
        // 0.9.
        ASSERT_TRUE(mDocument->ObeyCommand(kCmdUndo, nullptr));
        EXPECT_EQ(Saved("undone.wav").samples, mOriginal.samples);
    }
}

// Inserts silence, resamples the longer file, then sends three requests that must leave no step
// behind. The order matters for the numbers: the expected length after resampling includes the
// silence inserted before.
TEST_F(OffLineProcessingTest, SilenceAndResamplingSheetsAnswerTheDocument)
{
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kInsertSilenceAtEdit, nullptr));
    auto* silence = OpenSheet<CXInsertSilenceDLG>();
    ASSERT_NE(silence, nullptr);
    silence->GetFramesField()->SetValue(12289);
    // The field is given its number and then made to broadcast it, as it would after typing. The
    // count of frames checked below shows that the number reached the edit.
    silence->GetFramesField()->BroadcastValueMessage();
    silence->ProcessCommand(kCmdDialogOK);
    QCoreApplication::processEvents();
    EXPECT_EQ(mSample->GetNumOfFrames(), 88200u + 12289u);

    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kResampleDialog, nullptr));
    auto* resampling = OpenSheet<CXResamplingDLG>();
    ASSERT_NE(resampling, nullptr);
    resampling->GetRateMenu()->SetValue(9); // 48000
    resampling->GetQualityMenu()->SetValue(1);
    resampling->ProcessCommand(kCmdDialogOK);
    QCoreApplication::processEvents();
    EXPECT_EQ(mSample->GetSamplingFreq(), 48000.0f);
    // 100489 frames at 44100 Hz become 100489 * 48000 / 44100 = 109375.8 frames at 48000 Hz. One
    // frame of tolerance allows the count to be rounded either way.
    EXPECT_NEAR(mSample->GetNumOfFrames(), (88200.0 + 12289.0) * 48000.0 / 44100.0, 1.0);
    EXPECT_EQ(UndoCount(), 2u);

    // Requests that change nothing make no step: resampling to 0, silence of
    // length 0, a paste of the empty clipboard.
    ASSERT_TRUE(mDocument->ObeyCommand(C("past"), nullptr));
    ResampleRecord toZero{0, 1};
    // The command still answers true: the request was handled, although there was nothing to do.
    // The undo count is what shows that no step was made.
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kResample, &toZero));
    InsertSilenceRecord noSilence{100, 0};
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kInsertSilence, &noSilence));
    EXPECT_EQ(UndoCount(), 2u);
    // Two undos must be enough to reach the original. If one of the empty requests had slipped in
    // a step, they would stop short and the samples or the rate below would differ.
    ASSERT_TRUE(mDocument->ObeyCommand(kCmdUndo, nullptr));
    ASSERT_TRUE(mDocument->ObeyCommand(kCmdUndo, nullptr));
    EXPECT_EQ(Saved("undone.wav").samples, mOriginal.samples);
    EXPECT_EQ(mSample->GetSamplingFreq(), 44100.0f);
}

// "Best" to a rate that shares no factor with the file's needs a filter too
// long to build: the alert names both rates and what to choose instead (it
// showed only the general edit failure and a code), and the sound is left
// as it was.
TEST_F(OffLineProcessingTest, ResamplingToARateWithoutACommonFactorTellsWhatToChoose)
{
    const std::uint32_t steps = UndoCount();
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kResampleDialog, nullptr));
    auto* resampling = OpenSheet<CXResamplingDLG>();
    ASSERT_NE(resampling, nullptr);
    resampling->GetRateMode()->SetValue(CXResamplingDLGCommon::kModeCustom);
    // 44100 is made of the primes 2, 3, 5 and 7, and none of them divides 191999, so the ratio of
    // the rates cannot be reduced. For comparison, 48000 to 44100 reduces to 160 to 147.
    resampling->GetCustomRateField()->SetValue(191999);
    resampling->GetQualityMenu()->SetValue(5); // Best
    // Drops any earlier alert, so that the single one expected below can come from nothing but OK.
    mAlerts.ClearRecords();
    resampling->ProcessCommand(kCmdDialogOK);
    QCoreApplication::processEvents();
    ASSERT_EQ(mAlerts.GetCount(), 1u);
    const std::string& told = mAlerts.GetLast().request.message;
    // The words are looked for one by one, so the sentence around them may be reworded as long as
    // it names both rates and both ways out.
    for (const char* words : {"44100 Hz", "191999 Hz", "lower quality", "larger factor"})
        EXPECT_NE(told.find(words), std::string::npos) << words << " in: " << told;
    EXPECT_EQ(mSample->GetSamplingFreq(), 44100.0f);
    EXPECT_EQ(UndoCount(), steps) << "nothing was done";
    EXPECT_EQ(Saved("untouched.wav").samples, mOriginal.samples);
}

// Copies 1000 frames from 5000 on, cancels the sheet once, then inserts them with a fade of 200
// frames at the start and 300 at the end. The result is compared in three parts: before the
// insertion, after it, and between the two fades.
TEST_F(OffLineProcessingTest, CrossFadePasteGoesThroughItsSheetAsOneStep)
{
    Select(5000, 6000);
    ASSERT_TRUE(mDocument->ObeyCommand(C("copy"), nullptr));
    ASSERT_EQ(mSample->DoGoTo(10000), 0);
    // The position is read back from the sample and used for all the comparisons below, so these
    // follow the place where playback really stands.
    const std::size_t at = mSample->GetCurrentRelativePosition();
    const std::uint32_t steps = UndoCount();
    // Cancel leaves the file and its history as they were.
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kXPasteAtPlayPosition, nullptr));
    auto* cancelled = OpenSheet<CX_XPasteDLG>();
    ASSERT_NE(cancelled, nullptr);
    cancelled->ProcessCommand(kCmdDialogCancel);
    QCoreApplication::processEvents();
    EXPECT_EQ(mSample->GetNumOfFrames(), 88200u);
    EXPECT_EQ(UndoCount(), steps);
    EXPECT_EQ(Saved("cancelled.wav").samples, mOriginal.samples);

    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kXPasteAtPlayPosition, nullptr));
    auto* sheet = OpenSheet<CX_XPasteDLG>();
    ASSERT_NE(sheet, nullptr);
    auto* panel = sheet->GetPanel();
    ASSERT_NE(panel, nullptr);
    // The panel's effect is needed for the longest fades, from which the slider positions are
    // worked out, and to read back the lengths that were set.
    auto* paste = dynamic_cast<CEfxXPaste*>(panel->GetEffect());
    ASSERT_NE(paste, nullptr);
    // A slider's full travel is half the longest fade.
    Move(panel->GetSlider(CXEfxXPasteGUI::kFadeInSlider), 2.0 * 200.5 / paste->GetMaxFadeInLength());
    // The half frame keeps the result off the edge between two whole numbers: 2.0 * 300.5 /
    // longest, times half the longest, is 300.5 and is cut to 300. Aiming at exactly 300 could end
    // at 299 through rounding.
    Move(panel->GetSlider(CXEfxXPasteGUI::kFadeOutSlider), 2.0 * 300.5 / paste->GetMaxFadeOutLength());
    ASSERT_EQ(paste->GetFadeInLength(), 200u);
    // With these lengths the frames 200 to 699 of the 1000 inserted ones belong to neither fade,
    // since 1000 - 300 = 700. Those are the frames the last loop expects to be unchanged, so its
    // bounds must follow the lengths set here.
    ASSERT_EQ(paste->GetFadeOutLength(), 300u);
    sheet->ProcessCommand(kCmdDialogOK);
    QCoreApplication::processEvents();
    ASSERT_EQ(mAlerts.GetCount(), 0u) << mAlerts.GetLast().request.message;
    // The file grows by the whole clipboard. The fades do not overlap the insertion with the audio
    // around it, otherwise the file would be shorter than 89200 frames.
    EXPECT_EQ(mSample->GetNumOfFrames(), 88200u + 1000u);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(UndoText(), "Undo Insert with XFade");
    const SoundData pasted = Saved("xpasted.wav");
    for (std::size_t i = 0; i < 2 * at; ++i)
        ASSERT_EQ(pasted.samples[i], mOriginal.samples[i]) << i / 2;
    // The audio after the insertion must have moved by 1000 frames, which is 2000 samples in
    // interleaved stereo, and must be otherwise unchanged.
    for (std::size_t i = 2 * at; i < mOriginal.samples.size(); ++i)
        ASSERT_EQ(pasted.samples[i + 2000], mOriginal.samples[i]) << i / 2;
    // Between the fades the pasted frames themselves.
    for (std::size_t f = 200; f < 700; ++f)
        for (std::size_t c = 0; c < 2; ++c)
            ASSERT_EQ(pasted.samples[2 * (at + f) + c], mOriginal.samples[2 * (5000 + f) + c]) << f;
}

// A clipboard copied from a mono file, mixed, cross-replaced or pasted with
// cross-fades (no fades) into the stereo file from the play position: its
// audio lands on both channels, as a plain paste puts it there.
TEST_F(OffLineProcessingTest, AMonoClipboardReachesBothChannelsThroughTheSheets)
{
    SoundData mono;
    mono.rate = 44100;
    mono.channels = 1;
    mono.frames = 3000;
    // Frame f holds f + 1 steps of 16 bits. The part copied below, 1000 to 2000, therefore runs
    // from 1001 to 2000 steps: it survives the 16-bit file exactly and is never zero, so a channel
    // left empty cannot pass for one that was filled.
    for (int f = 0; f < 3000; ++f)
        mono.samples.push_back(static_cast<float>(f + 1) / 32768.0f);
    const std::string monoPath = Path("mono.wav");
    ASSERT_TRUE(WriteSound(monoPath, mono, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    // The source is a second document. Its copy command fills the clipboard that the commands sent
    // to mDocument then use.
    CAudioFileEditorDoc* source = Open(monoPath);
    ASSERT_NE(source, nullptr);
    CAudioSelection copied(kChannelBoth, 1000, 2000);
    ASSERT_EQ(source->SendSelection(&copied, 0), 0);
    ASSERT_TRUE(source->ObeyCommand(C("copy"), nullptr));
    constexpr std::size_t kAt = 10000, kLength = 1000;

    // Tells which formula gives the expected samples: the sum of both sounds, the clipboard in
    // place of the original, or the clipboard with the rest moved behind it.
    enum class Result { Mixed, Replaced, Inserted };
    struct Case {
        std::int32_t command;
        Result result;
    };
    const Case cases[] = {{EditorCmd::kMixAtPlayPosition, Result::Mixed},
                          {EditorCmd::kReplaceWithXFadeAtPlay, Result::Replaced},
                          {EditorCmd::kXPasteAtPlayPosition, Result::Inserted}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Without a selection and a play range, the play position alone says where the clipboard
        // goes. All of it is set again for each case, since the previous edit and its undo may
        // have moved it.
        CAudioSelection none;
        mDocument->SendSelection(&none, 0);
        mSample->DoSetCycleOFF();
        ASSERT_EQ(mSample->DoGoTo(static_cast<std::uint32_t>(kAt)), 0);
        ASSERT_TRUE(mDocument->ObeyCommand(c.command, nullptr));
        // The insertion has a sheet class of its own, while mixing and replacing use the general
        // effect sheet. OK is given without touching a control, so the sheets act with the values
        // they open with.
        if (c.result == Result::Inserted) {
            auto* sheet = OpenSheet<CX_XPasteDLG>();
            ASSERT_NE(sheet, nullptr);
            sheet->ProcessCommand(kCmdDialogOK);
        } else {
            auto* sheet = OpenSheet<CXOffLineEfxPlugDLG>();
            ASSERT_NE(sheet, nullptr);
            sheet->ProcessCommand(kCmdDialogOK);
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(mAlerts.GetCount(), 0u) << mAlerts.GetLast().request.message;
        const SoundData edited = Saved("edited.wav");
        // Mixing and replacing keep the length of the file; the insertion makes it longer by the
        // clipboard.
        const sf_count_t inserted = c.result == Result::Inserted ? kLength : 0;
        ASSERT_EQ(edited.frames, mOriginal.frames + inserted);
        // Looks two frames past either edge, so that an edit starting or ending a frame off is
        // caught there: the original must stand at 9999 and again from 11000 on.
        for (std::size_t f = kAt - 2; f < kAt + kLength + 2; ++f) {
            const bool inside = f >= kAt && f < kAt + kLength;
            const float clip = inside ? mono.samples[1000 + f - kAt] : 0.0f;
            for (std::size_t ch = 0; ch < 2; ++ch) {
                const float original = mOriginal.samples[2 * f + ch];
                // This is the mixed result, and it holds outside the range as well because clip is
                // 0 there. For an insertion, a frame behind it comes from 1000 frames earlier:
                // frame 11000 must hold the original's frame 10000.
                float expected = original + clip;
                if (c.result == Result::Replaced)
                    expected = inside ? clip : original;
                if (c.result == Result::Inserted)
                    expected = inside ? clip : mOriginal.samples[2 * (f < kAt ? f : f - kLength) + ch];
                // One and a half steps of 16 bits allow for the rounding when the edited sound is
                // stored.
                ASSERT_NEAR(edited.samples[2 * f + ch], expected, 1.5f / 32768.0f) << "frame " << f << "/" << ch;
            }
        }
        ASSERT_TRUE(mDocument->ObeyCommand(kCmdUndo, nullptr));
    }
    EXPECT_EQ(Saved("undone.wav").samples, mOriginal.samples);
}

// Sets the cross-fade and the number of passes in the sheet and checks both at the effect before
// OK. A wrong length afterwards is then the edit's doing and not the panel's.
TEST_F(OffLineProcessingTest, RepeatOfThePlayRangeGoesThroughItsSheet)
{
    Select(20000, 30000);
    // The play range is set to the same frames as the selection, as the command repeats that
    // range.
    ASSERT_EQ(mSample->SetCycleMode(3, 20000, 30000), 0);
    ASSERT_TRUE(mDocument->ObeyCommand(2009, nullptr)); // Repeat
    auto* sheet = OpenSheet<CXOffLineEfxPlugDLG>();
    ASSERT_NE(sheet, nullptr) << (mAlerts.GetCount() > 0 ? mAlerts.GetLast().request.message : "");
    auto* panel = OpenPanel<CXEfxXRepeatGUI>();
    ASSERT_NE(panel, nullptr);
    auto* loop = dynamic_cast<CEfxXFadeLoop*>(panel->GetEffect());
    ASSERT_NE(loop, nullptr);
    // The full travel of this slider stands for the whole longest cross-fade, whereas on the
    // cross-fade paste sheet it stands for half the longest. The extra half frame again keeps the
    // length from being cut to 999.
    Move(panel->GetSlider(CXEfxXRepeatGUI::kLengthSlider), 1000.5 / loop->GetMaxXFadeLength());
    ASSERT_NE(panel->GetCyclesField(), nullptr);
    panel->GetCyclesField()->SetValue(2);
    panel->GetCyclesField()->BroadcastValueMessage();
    EXPECT_EQ(loop->GetXFadeLength(), 1000u);
    EXPECT_EQ(loop->GetNumOfCycles(), 2u);
    sheet->ProcessCommand(kCmdDialogOK);
    QCoreApplication::processEvents();
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_EQ(mSample->GetNumOfFrames(), 88200u + 2u * 10000u) << "two more passes of the range";
    EXPECT_EQ(UndoText(), "Undo Repeat");
    // 88200 + 20000 = 108200 frames, and 108200 / 44100 = 2.4535 seconds, shown rounded as 2.454.
    EXPECT_EQ(FileLine(), "44100 Hz, 16-bit, Stereo, 0:02.454") << "the window's file line follows the length";
}

// The loop's cross-fade reads the file a second time: by its own path, also
// when its name is not UTF-8 (Latin-1 bytes, legal here).
TEST_F(OffLineProcessingTest, RepeatReadsAFileWhoseNameIsNotUTF8)
{
    // The dot ends the hexadecimal escape. A digit or a letter from a to f directly after it would
    // be read as part of the character.
    const std::string latin = Path("caf\xe9.wav");
    std::filesystem::copy_file(mPath, latin);
    // mDocument and mSample are both pointed at the new document. Select and the lines below work
    // through them, so changing one without the other would mix two files.
    mDocument = Open(latin);
    ASSERT_NE(mDocument, nullptr);
    mSample = mDocument->GetAudioSample();
    Select(20000, 30000);
    ASSERT_EQ(mSample->SetCycleMode(3, 20000, 30000), 0);
    ASSERT_TRUE(mDocument->ObeyCommand(2009, nullptr)); // Repeat
    auto* sheet = OpenSheet<CXOffLineEfxPlugDLG>();
    ASSERT_NE(sheet, nullptr) << (mAlerts.GetCount() > 0 ? mAlerts.GetLast().request.message : "");
    sheet->ProcessCommand(kCmdDialogOK);
    QCoreApplication::processEvents();
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    // The number of passes is left as the sheet opens with it, which adds the range of 10000
    // frames once.
    EXPECT_EQ(mSample->GetNumOfFrames(), 88200u + 10000u);
}

// What the user is told when a command cannot go on or asks first: each
// says what it is about (never the general "could not be completed"), and a
// question offers Cancel, which leaves the file as it was.
TEST_F(OffLineProcessingTest, QuestionsAndRefusalsSayWhatTheyAreAbout)
{
    const std::string general = AppResources::GetIndString(kAppErrorStringList, kAppErrorFallbackIndex);
    // An empty text would be found at position 0 of any message, and each case below would then
    // fail without telling anything about its alert.
    ASSERT_FALSE(general.empty());
    // The clipboard holds a part of a 48 kHz file.
    const std::string other = Path("other rate.wav");
    // Needs the sox program to be installed and reachable. The single quotes hold the space in the
    // file's name together. Half a second at 48000 Hz gives 24000 frames, enough for the 4800
    // copied below.
    ASSERT_EQ(std::system(("sox -n -r 48000 -c 2 -b 16 '" + other + "' synth 0.5 sine 300 vol -20dB").c_str()), 0);
    CAudioFileEditorDoc* source = Open(other);
    ASSERT_NE(source, nullptr);
    CAudioSelection part(kChannelBoth, 0, 4800);
    ASSERT_EQ(source->SendSelection(&part, 0), 0);
    ASSERT_TRUE(source->ObeyCommand(static_cast<std::int32_t>(TypeCode("copy")), nullptr));
    // A silent stretch, which has no peak to normalize to.
    Select(100, 900);
    // The silence is made before the frames and steps are noted, so this edit is part of the state
    // the cases must leave unchanged.
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kSilence, nullptr));
    const std::uint32_t frames = mSample->GetNumOfFrames();
    const std::uint32_t steps = UndoCount();
    struct Case {
        const char* name;
        std::function<void()> run;
        bool question;
    };
    const std::vector<Case> cases = {
        {"paste of another rate", [&] {
             // An empty selection at 1000 is the point of insertion; nothing would be replaced if
             // the paste went ahead.
             Select(1000, 1000);
             mDocument->ObeyCommand(static_cast<std::int32_t>(TypeCode("past")), nullptr);
         }, true},
        {"pitch change of one channel", [&] {
             Select(1000, 5000, kChannelLeft);
             EXPECT_EQ(mDocument->DoProcessEfx(0, 31, nullptr), kStatusUserCanceled);
         }, true},
        {"normalize to over silence", [&] {
             Select(100, 900);
             mDocument->ObeyCommand(EditorCmd::kNormalizeTo, nullptr);
         }, false},
        {"time stretching of less than one buffer", [&] {
             Select(1000, 1300);
             mDocument->GetEditorWindow()->HandleCommand(EditorCmd::kTimeStretch);
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must raise exactly one alert of its own, so the records of the case before are
        // dropped.
        mAlerts.ClearRecords();
        // The answer has to be waiting before the command runs, because the alert is answered
        // while the command is still at work. A refusal gets none queued, as an unused answer
        // could be taken by a later alert.
        if (c.question)
            mAlerts.QueueAnswer(kAlertStdAlertCancelButton);
        c.run();
        ASSERT_EQ(mAlerts.GetCount(), 1u);
        const AlertRequest& told = mAlerts.GetLast().request;
        EXPECT_FALSE(told.message.empty());
        EXPECT_EQ(told.message.find(general), std::string::npos) << told.message;
        // A question shows the second button so that it can be refused; a plain message does not
        // show it.
        EXPECT_EQ(told.buttons[1].IsShown(), c.question) << "a question can be refused";
        EXPECT_EQ(OpenSheet<CXOffLineEfxPlugDLG>(), nullptr);
        EXPECT_EQ(mSample->GetNumOfFrames(), frames);
        EXPECT_EQ(UndoCount(), steps) << "nothing was done";
    }
}

// What the pointer meets at the centre of each control of a Process sheet is
// that control: no other view of the panel lies over it (the Time Stretching
// sheet's BPM button lay under an empty label and took no click).
TEST_F(OffLineProcessingTest, EachControlOfAProcessSheetTakesThePointerAtItsCentre)
{
    const std::int32_t commands[] = {
        EditorCmd::kChangeGain,    EditorCmd::kFadeInOut,        EditorCmd::kFadeIn,
        EditorCmd::kFadeOut,       EditorCmd::kSilenceWithFades, EditorCmd::kRepeat,
        EditorCmd::kPitchChange,   EditorCmd::kFrequencyShift,   EditorCmd::kTimeStretch,
        EditorCmd::kChorus,        EditorCmd::kStereoizer,       EditorCmd::kFeedbackDelay,
        EditorCmd::kDualDelay,     EditorCmd::kMultiTapDelay,    EditorCmd::kReverb,
        EditorCmd::kReverb2,       EditorCmd::kLowPassFilter,    EditorCmd::kBandPassFilter,
        EditorCmd::kParametricFilter, EditorCmd::kGraphicEQ,
    };
    Select(20000, 40000);
    for (const std::int32_t command : commands) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(mDocument->GetEditorWindow()->HandleCommand(command));
        auto* sheet = OpenSheet<CXOffLineEfxPlugDLG>();
        ASSERT_NE(sheet, nullptr) << (mAlerts.GetCount() > 0 ? mAlerts.GetLast().request.message : "");
        QWidget* host = sheet->GetHost();
        for (QWidget* control : host->findChildren<QWidget*>()) {
            // Labels and bare containers are left out, since they may well lie beneath something
            // else. What remains are the widgets meant to be pressed, pulled or drawn on.
            const bool takesThePointer = qobject_cast<QAbstractButton*>(control) != nullptr ||
                                         qobject_cast<QComboBox*>(control) != nullptr ||
                                         qobject_cast<QAbstractSlider*>(control) != nullptr ||
                                         dynamic_cast<CXView*>(control) != nullptr;
            // Hidden controls are skipped because childAt finds visible widgets only and would
            // name whatever stands in their place.
            if (!takesThePointer || !control->isVisibleTo(host))
                continue;
            // childAt wants a point in the host's coordinates and returns the innermost visible
            // widget there, or null where there is none.
            QWidget* met = host->childAt(control->mapTo(host, control->rect().center()));
            // A child of the control counts as the control, as with the field inside an editable
            // combo box. Anything else that is met, or nothing at all, is a failure, and both
            // object names are printed.
            EXPECT_TRUE(met == control || control->isAncestorOf(met))
                << control->objectName().toStdString() << " lies under "
                << (met != nullptr ? met->objectName().toStdString() : "nothing");
        }
        sheet->ProcessCommand(kCmdDialogCancel);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Refusing the question leaves the left channel selected and opens no sheet. Agreeing widens the
// selection to both channels and goes on to the sheet, so the order of the two answers decides
// what each half can check.
TEST_F(OffLineProcessingTest, PitchChangeOfOneChannelAsksToTakeBoth)
{
    Select(1000, 5000, kChannelLeft);
    mAlerts.QueueAnswer(kAlertStdAlertCancelButton);
    EXPECT_EQ(mDocument->DoProcessEfx(0, 31, nullptr), kStatusUserCanceled);
    EXPECT_EQ(OpenSheet<CXOffLineEfxPlugDLG>(), nullptr);
    EXPECT_EQ(mSample->GetAudioSelectionChannel(), kChannelLeft);
    mAlerts.QueueAnswer(kAlertStdAlertOKButton);
    EXPECT_EQ(mDocument->DoProcessEfx(0, 31, nullptr), 0);
    // One alert from each call: the question comes again after it was refused.
    EXPECT_EQ(mAlerts.GetCount(), 2u);
    EXPECT_EQ(mSample->GetAudioSelectionChannel(), kChannelBoth);
    auto* sheet = OpenSheet<CXOffLineEfxPlugDLG>();
    ASSERT_NE(sheet, nullptr);
    sheet->ProcessCommand(kCmdDialogCancel);
    // Lets the cancelled sheet finish closing before the fixture is taken down.
    QCoreApplication::processEvents();
}

// The length typed into the time-stretching sheet's New frames field is the
// length the selection gets, to the frame; the audio around it only moves,
// and Undo gives the file back.
TEST_F(OffLineProcessingTest, TimeStretchingGivesTheSelectionTheLengthTypedInFrames)
{
    // A selection in frames and the new length typed for it. The small changes, such as 88200 to
    // 88215, show whether the length is met to the frame, where a rounded stretching factor could
    // miss it.
    const struct {
        std::uint32_t start;
        std::uint32_t end;
        std::int32_t typed;
    } cases[] = {{0, 88200, 88215}, {0, 88200, 88222}, {0, 88200, 132300}, {20000, 40000, 20018}, {20000, 40000, 30000},
                 {20000, 40000, 39999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CAudioSelection selection(kChannelBoth, c.start, c.end);
        mDocument->SendSelection(&selection, 0); // (after an undo it may be the selection already)
        // Makes sure that the selection really stands before the sheet opens, as the expected
        // growth is computed from the length asked for here.
        ASSERT_EQ(mSample->GetAudioSelectionEnd() - mSample->GetAudioSelectionStart(), c.end - c.start);
        ASSERT_TRUE(mDocument->ObeyCommand(2263, nullptr)); // Time Stretching...
        auto* sheet = OpenSheet<CXOffLineEfxPlugDLG>();
        ASSERT_NE(sheet, nullptr);
        auto* panel = OpenPanel<CXEfxRTTimeStretcherGUI>();
        ASSERT_NE(panel, nullptr);
        CXEditNumCntrl* frames = panel->GetField(CXEfxRTTimeStretcherGUI::kNewFrames);
        ASSERT_NE(frames, nullptr);
        frames->SetValue(c.typed);
        frames->BroadcastValueMessage();
        sheet->ProcessCommand(kCmdDialogOK);
        QCoreApplication::processEvents();
        ASSERT_EQ(mAlerts.GetCount(), 0u) << mAlerts.GetLast().request.message;
        EXPECT_EQ(UndoText(), "Undo Time Stretching");
        const SoundData stretched = Saved("stretched.wav");
        // The cases all make the selection longer, so this unsigned difference stays positive:
        // 20018 typed over 20000 frames gives 18. The loop over the audio behind the selection
        // shifts by the same number, doubled for two channels.
        const std::size_t grown = static_cast<std::size_t>(c.typed) - (c.end - c.start);
        ASSERT_EQ(stretched.frames, static_cast<sf_count_t>(88200 + grown));
        // Has nothing to compare when the selection starts at frame 0; the loop below likewise
        // when it reaches the end of the file. The cases from 20000 to 40000 are the ones that
        // test the surroundings.
        for (std::size_t i = 0; i < 2 * c.start; ++i)
            ASSERT_EQ(stretched.samples[i], mOriginal.samples[i]) << i / 2;
        for (std::size_t i = 2 * c.end; i < mOriginal.samples.size(); ++i)
            ASSERT_EQ(stretched.samples[i + 2 * grown], mOriginal.samples[i]) << i / 2;
        ASSERT_TRUE(mDocument->ObeyCommand(kCmdUndo, nullptr));
        EXPECT_EQ(Saved("undone.wav").samples, mOriginal.samples);
    }
}

// A stretched tone starts at the tone's level: every 256 frames of the first
// 4,096 of the result keep the selection's level within 3 dB (it used to fade
// to silence over the first grain and jump back).
TEST_F(OffLineProcessingTest, TimeStretchingKeepsTheLevelFromTheFirstFrame)
{
    // Mostly longer results, from 1.2 to 2 times the selection, and one shorter: 66150 frames from
    // 88200, a factor of 0.75.
    const struct {
        std::uint32_t start;
        std::uint32_t end;
        std::int32_t typed;
    } cases[] = {{0, 88200, 105840}, {0, 88200, 132300}, {0, 88200, 158760},
                 {0, 88200, 176400}, {20000, 40000, 24000}, {0, 88200, 66150}};
    // At 44100 Hz a block of 256 frames spans about 2.5 periods of a 440 Hz tone. That is long
    // enough for a steady level and short enough to show a dip at the very start.
    constexpr std::size_t kBlock = 256;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CAudioSelection selection(kChannelBoth, c.start, c.end);
        mDocument->SendSelection(&selection, 0);
        ASSERT_TRUE(mDocument->ObeyCommand(2263, nullptr)); // Time Stretching...
        auto* sheet = OpenSheet<CXOffLineEfxPlugDLG>();
        ASSERT_NE(sheet, nullptr);
        auto* panel = OpenPanel<CXEfxRTTimeStretcherGUI>();
        ASSERT_NE(panel, nullptr);
        CXEditNumCntrl* frames = panel->GetField(CXEfxRTTimeStretcherGUI::kNewFrames);
        ASSERT_NE(frames, nullptr);
        frames->SetValue(c.typed);
        frames->BroadcastValueMessage();
        sheet->ProcessCommand(kCmdDialogOK);
        QCoreApplication::processEvents();
        ASSERT_EQ(mAlerts.GetCount(), 0u) << mAlerts.GetLast().request.message;
        const SoundData stretched = Saved("stretched.wav");
        // The loop below reads 16 blocks, or 4096 frames, from the start of the selection, and
        // must not run past the end of the result.
        ASSERT_GE(stretched.frames, static_cast<sf_count_t>(c.start + 16 * kBlock));
        // The reference is the level of the original over the same 4096 frames, taken once; the
        // blocks of the result are all measured against it.
        const double level = Rms(mOriginal, c.start, c.start + 16 * kBlock);
        for (std::size_t b = c.start; b < c.start + 16 * kBlock; b += kBlock) {
            // The floor of 1e-9 keeps the logarithm finite when a block is silent; such a block
            // then fails as a very large negative number. The 3 dB allowed are a factor between
            // about 0.71 and 1.41.
            const double dB = 20.0 * std::log10(std::max(Rms(stretched, b, b + kBlock), 1e-9) / level);
            EXPECT_NEAR(dB, 0.0, 3.0) << "frames " << b - c.start << " to " << b - c.start + kBlock;
        }
        ASSERT_TRUE(mDocument->ObeyCommand(kCmdUndo, nullptr));
    }
}

TEST_F(OffLineProcessingTest, TheTempoSheetCountsOverTheSelection)
{
    // 44100 frames at 44100 Hz last one second. Four beats in it make 4 * 60 = 240 beats a minute.
    Select(0, 44100);
    ASSERT_TRUE(mDocument->ObeyCommand(2254, nullptr));
    auto* sheet = OpenSheet<CXBpmSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetTempoText(), "240.000") << "4 beats in one second";
    sheet->ProcessCommand(kCmdDialogOK);
    QCoreApplication::processEvents();
    // A range without length is refused with an error and opens no sheet. The first sheet has to
    // be closed by then, or the search below would find it.
    EXPECT_EQ(mDocument->DoDetectBPM(500, 500), kStatusBadArgument);
    EXPECT_EQ(OpenSheet<CXBpmSheet>(), nullptr);
}

} // namespace

namespace {

// The gain of a power fade curve of exponent inExponent at the fraction inX
// of the fade (0.5 is the straight line, 0.75 rises early, 0.25 late).
double FadeCurve(double inExponent, double inX)
{
    // The two halves meet at 0.5, where both give a power of 1, the straight line. An exponent of
    // 0.75 gives 1 / 0.505 = 1.98 and 0.25 gives 0.505. The added 0.01 keeps the power above zero
    // at an exponent of 0 and the division finite at 1.
    const double power = inExponent <= 0.5 ? 1.98 * inExponent + 0.01 : 1.0 / (1.98 * (1.0 - inExponent) + 0.01);
    // Half way through the fade the gain is 1 - 0.5^1.98 = 0.747 for the exponent 0.75, 0.5 for
    // 0.5 and 0.295 for 0.25. The spread is wide enough for the middle frame alone to tell the
    // three curves apart.
    return 1.0 - std::pow(1.0 - inX, power);
}

// Works on a document the test opens itself, and so hands that document to its helper.
class FadeInTest : public DocumentTest {
protected:
    static std::uint32_t SelectionLength(CAudioFileEditorDoc* inDocument)
    {
        CAudioSample* sample = inDocument->GetAudioSample();
        return sample->GetAudioSelectionEnd() - sample->GetAudioSelectionStart();
    }
};

// Fade In over a whole stereo file of 44,100 frames at a level of 0.5, with
// each item of its curve menu: the middle frame follows the curve of the
// item's exponent, and Undo gives back the very samples.
TEST_F(FadeInTest, TheMiddleFrameFollowsTheChosenCurveAndUndoRestoresTheSamples)
{
    SoundData level;
    level.channels = 2;
    level.rate = 44100;
    // With the same level in all samples, a faded sample divided by 0.5 is the gain of the curve
    // at that frame. The file is written as floating point, so the values are not rounded to whole
    // steps.
    level.samples.assign(2 * 44100, 0.5f);
    ASSERT_TRUE(WriteSound(Path("level.wav"), level, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    CAudioFileEditorDoc* document = Open(Path("level.wav"));
    ASSERT_NE(document, nullptr);
    // The reference is a copy saved by the document, made in the same way as the copies it is
    // compared with later.
    const SoundData original = SavedCopy(document, "original.wav");
    const struct {
        std::uint16_t item;
        double exponent;
    } cases[] = {{1, 0.75}, {2, 0.5}, {3, 0.25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        CAudioSelection all(kChannelBoth, 0, 44100);
        document->SendSelection(&all, 0); // (the same selection again changes nothing)
        ASSERT_EQ(SelectionLength(document), 44100u);
        ASSERT_EQ(document->DoProcessEfx(0, 26, nullptr), 0);
        CXOffLineEfxPlugDLG* sheet = OpenOffLineSheet(*document);
        ASSERT_NE(sheet, nullptr);
        auto* panel = dynamic_cast<CXEfxFadeInGUI*>(sheet->GetAudioEffectGUI());
        ASSERT_NE(panel, nullptr);
        CXMenuController* curve = panel->GetMenu(CXEfxFadeInGUI::kFadeInMenu);
        ASSERT_NE(curve, nullptr);
        curve->SetCurrentMenuItem(c.item);
        // Choosing the item does not by itself count as the user's choice in this test: the
        // controller is also told to send its command, as happens when a menu is used.
        curve->SendControlCommand();
        sheet->ProcessCommand(kCmdDialogOK);
        QCoreApplication::processEvents();

        const SoundData faded = SavedCopy(document, "faded.wav");
        ASSERT_EQ(faded.samples.size(), original.samples.size());
        // Frame 22050 lies exactly half way, so the three items are expected at about 0.373, 0.25
        // and 0.148.
        const double expected = 0.5 * FadeCurve(c.exponent, 22050.0 / 44100.0);
        EXPECT_NEAR(faded.samples[2 * 22050], expected, 1e-3);
        EXPECT_NEAR(faded.samples[2 * 22050 + 1], expected, 1e-3);
        EXPECT_LT(std::fabs(faded.samples[0]), 1e-3) << "the fade starts from silence";

        // The next curve must fade the original and not the result of the curve before it.
        ASSERT_TRUE(document->ObeyCommand(kCmdUndo, nullptr));
        EXPECT_EQ(SavedCopy(document, "undone.wav").samples, original.samples);
    }
}

} // namespace

namespace {

// Files of whole-LSB samples (so that every value read back is exact) in the
// sample sizes and channel counts a user opens.
class ProcessItemsTest : public DocumentTest {
public:
    // A form of file to test with. lsb is the smallest step of the sample size on a scale where
    // full level is 1.0; it is both the grid for the test samples and the tolerance where rounding
    // is allowed.
    struct Shape {
        const char* name;
        int channels;
        int subtype;
        double lsb;
    };

protected:
    // An odd length, so the file ends in the middle of a block for any even block size, and
    // reversing it leaves one frame in place.
    static constexpr std::size_t kFrames = 30011;

    // Pseudo-random samples on the LSB grid of the shape, around inDC.
    static SoundData Pattern(const Shape& inShape, double inDC)
    {
        SoundData data;
        data.channels = inShape.channels;
        data.rate = 44100;
        data.samples.resize(kFrames * static_cast<std::size_t>(inShape.channels));
        // The sequence starts from a fixed number, so the samples are the same in every run. The
        // arithmetic is unsigned and simply wraps at 32 bits.
        std::uint32_t state = 1;
        for (float& sample : data.samples) {
            state = state * 1664525u + 1013904223u;
            // The upper 16 bits taken modulo 6000 give 0 to 5999, which the next line turns into
            // -12000 to 11996 steps. In 16 bits that is about 0.37 either way, so even around an
            // offset of 0.25 no sample reaches full scale.
            const double steps = static_cast<double>(static_cast<std::int32_t>(state >> 16) % 6000);
            sample = static_cast<float>(inDC + (steps - 3000.0) * 4.0 * inShape.lsb);
        }
        data.frames = kFrames;
        return data;
    }

    // Writes ioData in the shape's format and opens it; ioData becomes the
    // samples as the file holds them.
    CAudioFileEditorDoc* OpenShape(const Shape& inShape, SoundData& ioData, const std::string& inName)
    {
        const std::string path = Path(inName);
        // The check does not stop the function, because a fatal assertion cannot be used where a
        // value is returned. A file that failed to be written shows up at the caller as a null
        // document or wrong samples.
        EXPECT_TRUE(WriteSound(path, ioData, SF_FORMAT_WAV | inShape.subtype));
        // Replacing the data with what the file holds allows later comparisons to be exact, free
        // of any rounding done while writing.
        ioData = ReadSound(path);
        return Open(path);
    }
};

constexpr ProcessItemsTest::Shape kShapes[] = {
    {"16-bit mono", 1, SF_FORMAT_PCM_16, 1.0 / 32768.0},
    {"16-bit stereo", 2, SF_FORMAT_PCM_16, 1.0 / 32768.0},
    {"24-bit mono", 1, SF_FORMAT_PCM_24, 1.0 / 8388608.0},
    {"24-bit stereo", 2, SF_FORMAT_PCM_24, 1.0 / 8388608.0},
};

// The sheet of the given kind open on the document's window, or null.
template <class Sheet>
Sheet* OpenSheetOf(CAudioFileEditorDoc* inDocument)
{
    // Uses the same signs of an open sheet as OffLineProcessingTest::OpenSheet, so a change to one
    // belongs in the other too. The document must have a window, as this is not tested here.
    for (QWidget* widget : inDocument->GetEditorWindow()->findChildren<QWidget*>())
        if (auto* sheet = dynamic_cast<Sheet*>(widget);
            sheet != nullptr && sheet->GetResult() == 0 && sheet->GetHost() != nullptr && sheet->GetHost()->isVisible())
            return sheet;
    return nullptr;
}

// Reverse, Swap Channels and Remove DC through the window's commands, on a
// part of the file, on one frame and without a selection (the whole file):
// the samples saved and read back are the exact expected ones (Remove DC to
// the LSB), and one Undo gives back the very samples of the file.
TEST_F(ProcessItemsTest, ReverseSwapAndRemoveDCGiveTheExpectedSamplesAndUndoGivesTheFileBack)
{
    // Frames from start up to but not including end; equal numbers stand for no selection, where
    // the commands take the whole file.
    struct Range {
        std::uint32_t start;
        std::uint32_t end;
        std::uint16_t channel;
    };
    const Range ranges[] = {{1000, 21000, kChannelBoth}, {5, 6, kChannelBoth}, {0, 0, kChannelBoth},
                            {100, 9000, kChannelLeft}, {100, 9000, kChannelRight}};
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        SoundData data = Pattern(shape, 0.25);
        CAudioFileEditorDoc* document = OpenShape(shape, data, std::string("items ") + shape.name + ".wav");
        ASSERT_NE(document, nullptr);
        const std::size_t C = static_cast<std::size_t>(shape.channels);
        for (const Range& range : ranges) {
            // A mono file has no single channel to choose, so the last two ranges are tested on
            // stereo files only.
            if (range.channel != kChannelBoth && C == 1)
                continue;
            SCOPED_TRACE(testing::Message() << range.start << "-" << range.end << " channel " << range.channel);
            CAudioSelection selection(range.channel, range.start, range.end);
            document->SendSelection(&selection, 0);
            // The expected range is worked out here apart from the document: an empty one becomes
            // 0 to kFrames, as the commands are expected to treat it.
            const std::size_t from = range.end > range.start ? range.start : 0;
            const std::size_t to = range.end > range.start ? range.end : kFrames;
            // Compares the index of a channel with the code of the selected one, which holds as
            // long as left and right have the codes 0 and 1.
            const auto chosen = [&](std::size_t inChannel) {
                return range.channel == kChannelBoth || C == 1 || inChannel == range.channel;
            };
            // The mean of each channel over the range alone, as the offset to remove is expected
            // to be measured there and not over the whole file.
            std::vector<double> means(C, 0.0);
            for (std::size_t f = from; f < to; ++f)
                for (std::size_t c = 0; c < C; ++c)
                    means[c] += data.samples[f * C + c] / static_cast<double>(to - from);
            struct Item {
                std::int32_t command;
                const char* undo;
                bool oneChannel; // offered on one channel of a stereo file
                std::function<double(std::size_t, std::size_t)> expected; // (frame, channel) inside the range
                double tolerance;
            };
            // Reversing 1000 to 21000 must bring frame 20999 to frame 1000. Both reversing and
            // swapping only move samples, so they are allowed no tolerance; removing the offset
            // computes new values and gets one step for rounding. The functions refer to the
            // locals of this pass, so they may not outlive it.
            const Item items[] = {
                {EditorCmd::kReverse, "Undo Reverse", true,
                 [&](std::size_t f, std::size_t c) { return data.samples[(to - 1 - (f - from)) * C + c]; }, 0.0},
                {EditorCmd::kSwapChannels, "Undo Swap L&R Channels", false,
                 [&](std::size_t f, std::size_t c) { return data.samples[f * C + (C - 1 - c)]; }, 0.0},
                {EditorCmd::kRemoveDC, "Undo Remove DC", true,
                 [&](std::size_t f, std::size_t c) { return data.samples[f * C + c] - means[c]; }, shape.lsb},
            };
            for (const Item& item : items) {
                // Swapping needs two channels and a selection that covers both, so it is left out
                // for mono files and for the ranges on one channel.
                if ((item.command == EditorCmd::kSwapChannels && C == 1) ||
                    (!item.oneChannel && range.channel != kChannelBoth))
                    continue;
                SCOPED_TRACE(item.undo);
                ASSERT_TRUE(document->GetEditorWindow()->HandleCommand(item.command));
                QCoreApplication::processEvents();
                ASSERT_EQ(mAlerts.GetCount(), 0u) << mAlerts.GetLast().request.message;
                EXPECT_EQ(UndoText(document), item.undo);
                const SoundData done = SavedCopy(document, "done.wav");
                ASSERT_EQ(done.samples.size(), data.samples.size());
                for (std::size_t f = 0; f < kFrames; ++f)
                    for (std::size_t c = 0; c < C; ++c) {
                        // A sample belongs to the edit when both its frame and its channel were
                        // selected. All the others must be identical to the file, including the
                        // unselected channel within the range.
                        const bool inside = f >= from && f < to && chosen(c);
                        const double want = inside ? item.expected(f, c) : data.samples[f * C + c];
                        ASSERT_NEAR(done.samples[f * C + c], want, inside ? item.tolerance : 0.0) << f << " " << c;
                    }
                // Each item is undone at once, so the next one and the next range start again from
                // the samples in data.
                ASSERT_TRUE(document->ObeyCommand(kCmdUndo, nullptr));
                ASSERT_EQ(SavedCopy(document, "undone.wav").samples, data.samples);
            }
        }
        delete document;
    }
}

// Remove DC on a file holding nothing but an offset leaves silence.
TEST_F(ProcessItemsTest, RemoveDCOfAnOffsetAloneLeavesSilence)
{
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        SoundData offset;
        offset.channels = shape.channels;
        offset.rate = 44100;
        // 0.125 is a whole number of steps in both sample sizes, 4096 of 16 bits, so the file
        // holds the offset exactly.
        offset.samples.assign(kFrames * static_cast<std::size_t>(shape.channels), 0.125f);
        CAudioFileEditorDoc* document = OpenShape(shape, offset, std::string("offset ") + shape.name + ".wav");
        ASSERT_NE(document, nullptr);
        ASSERT_TRUE(document->GetEditorWindow()->HandleCommand(EditorCmd::kRemoveDC));
        QCoreApplication::processEvents();
        // One step may be left over from rounding the mean or the result.
        for (const float sample : SavedCopy(document, "silent.wav").samples)
            ASSERT_LE(std::fabs(sample), shape.lsb);
        delete document;
    }
}

// Fade In and Fade Out with each curve of their menu, over a part of the
// file, the whole file (no selection) and one or two frames: the fade covers
// the selection exactly, starts or ends at the full level and at silence,
// never turns back, and Undo gives back the very samples.
TEST_F(ProcessItemsTest, FadesFollowEachCurveOverTheSelectionExactly)
{
    struct Range {
        std::uint32_t start;
        std::uint32_t end;
    };
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        SoundData level;
        level.channels = shape.channels;
        level.rate = 44100;
        level.samples.assign(kFrames * static_cast<std::size_t>(shape.channels), 0.5f);
        CAudioFileEditorDoc* document = OpenShape(shape, level, std::string("level ") + shape.name + ".wav");
        ASSERT_NE(document, nullptr);
        const std::size_t C = static_cast<std::size_t>(shape.channels);
        for (const std::int32_t command : {EditorCmd::kFadeIn, EditorCmd::kFadeOut}) {
            const bool in = command == EditorCmd::kFadeIn;
            for (const std::uint16_t item : {1, 2, 3}) {
                // A long part, the whole file, and ranges of one and two frames, where a fade has
                // hardly any room and dividing by the length less one would go wrong.
                for (const Range range : {Range{1000, 21000}, Range{0, 0}, Range{50, 51}, Range{50, 52}}) {
                    SCOPED_TRACE(testing::Message() << (in ? "in" : "out") << " curve " << item << " " << range.start
                                                    << "-" << range.end);
                    CAudioSelection selection(kChannelBoth, range.start, range.end);
                    document->SendSelection(&selection, 0);
                    const std::size_t from = range.end > range.start ? range.start : 0;
                    const std::size_t to = range.end > range.start ? range.end : kFrames;
                    ASSERT_TRUE(document->GetEditorWindow()->HandleCommand(command));
                    auto* sheet = OpenSheetOf<CXOffLineEfxPlugDLG>(document);
                    ASSERT_NE(sheet, nullptr);
                    // The panels of both commands are reached through this one class; the command
                    // decides which of its two menus holds the curve.
                    auto* panel = dynamic_cast<CXEfxFadeInOutGUI*>(sheet->GetAudioEffectGUI());
                    ASSERT_NE(panel, nullptr);
                    CXMenuController* curve =
                        panel->GetMenu(in ? CXEfxFadeInOutGUI::kFadeInMenu : CXEfxFadeInOutGUI::kFadeOutMenu);
                    ASSERT_NE(curve, nullptr);
                    curve->SetCurrentMenuItem(item);
                    curve->SendControlCommand();
                    sheet->ProcessCommand(kCmdDialogOK);
                    QCoreApplication::processEvents();
                    ASSERT_EQ(mAlerts.GetCount(), 0u) << mAlerts.GetLast().request.message;
                    EXPECT_EQ(UndoText(document), in ? "Undo Fade In" : "Undo Fade Out");
                    const SoundData faded = SavedCopy(document, "faded.wav");
                    ASSERT_EQ(faded.samples.size(), level.samples.size());
                    for (std::size_t c = 0; c < C; ++c) {
                        for (std::size_t f = 0; f < kFrames; ++f) {
                            if (f < from || f >= to) {
                                // 0.5 is exact in both sample sizes, so a frame outside the fade
                                // can be compared without tolerance.
                                ASSERT_EQ(faded.samples[f * C + c], 0.5f) << f;
                            }
                        }
                        // A fade in starts from silence, a fade out at the full
                        // level; each ends within a step of the other level.
                        EXPECT_EQ(faded.samples[from * C + c], in ? 0.0f : 0.5f);
                        // The last frame is one step short of the end of the curve. Over 20000
                        // frames little remains: by FadeCurve with the exponent 0.25, 0.5 * (1 /
                        // 20000)^0.505 = 0.0034, inside the tolerance. Over one or two frames that
                        // step is a large part of the fade, so they are left out.
                        if (to - from > 2) {
                            EXPECT_NEAR(faded.samples[(to - 1) * C + c], in ? 0.5 : 0.0, 0.005);
                        }
                        for (std::size_t f = from + 1; f < to; ++f) {
                            const float before = faded.samples[(f - 1) * C + c];
                            const float now = faded.samples[f * C + c];
                            // Equal neighbours are allowed, because on a long fade the change from
                            // one frame to the next can be smaller than a step of the file's
                            // samples.
                            ASSERT_TRUE(in ? now >= before : now <= before) << f;
                        }
                    }
                    ASSERT_TRUE(document->ObeyCommand(kCmdUndo, nullptr));
                    ASSERT_EQ(SavedCopy(document, "undone.wav").samples, level.samples);
                }
            }
        }
        delete document;
    }
}

// Insert with cross-fade at the edit or play position, from the file's start
// to its very end: the clipboard goes in whole (the fades are 0 when the
// sheet opens), the file grows by its length, the audio around it only
// moves, and Undo gives the file back. (At the end it used to fail with a
// general error and leave the file as it was.)
TEST_F(ProcessItemsTest, InsertWithCrossFadeTakesTheClipboardWholeFromTheStartToTheEnd)
{
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        SoundData data = Pattern(shape, 0.0);
        CAudioFileEditorDoc* document = OpenShape(shape, data, std::string("paste ") + shape.name + ".wav");
        ASSERT_NE(document, nullptr);
        const std::size_t C = static_cast<std::size_t>(shape.channels);
        struct Case {
            std::int32_t command;
            std::uint32_t clipStart;
            std::uint32_t clipEnd;
            std::uint32_t at;
        };
        // The insertion points are the start, the middle and the very end. The clipboard is 1000
        // frames, a single frame or the whole file; the last case doubles the file to 60022
        // frames.
        const Case cases[] = {
            {EditorCmd::kXPasteAtEditPosition, 20000, 21000, 5000},
            {EditorCmd::kXPasteAtEditPosition, 20000, 21000, 0},
            {EditorCmd::kXPasteAtEditPosition, 20000, 21000, kFrames},
            {EditorCmd::kXPasteAtPlayPosition, 20000, 20001, 5000},
            {EditorCmd::kXPasteAtPlayPosition, 20000, 21000, kFrames},
            {EditorCmd::kXPasteAtPlayPosition, 0, kFrames, kFrames},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.command << " clipboard " << c.clipStart << "-" << c.clipEnd << " at "
                                            << c.at);
            CAudioSelection clip(kChannelBoth, c.clipStart, c.clipEnd);
            document->SendSelection(&clip, 0);
            // Copying needs the selection, and inserting at a position needs it gone, so the order
            // is select, copy, clear.
            ASSERT_TRUE(document->ObeyCommand(doctest::C("copy"), nullptr));
            CAudioSelection none(kChannelBoth, 0, 0);
            document->SendSelection(&none, 0);
            std::uint32_t at = c.at;
            // The command takes the position through a pointer, hence the local copy of the
            // constant case's value.
            document->GetAudioSample()->DoCommand(kTransportCmdGoTo, &at);
            // The edit position is set by way of the play position. Afterwards both stand at c.at,
            // so the same preparation serves the commands for either one.
            ASSERT_TRUE(document->ObeyCommand(EditorCmd::kMoveEditToPlay, nullptr));
            ASSERT_EQ(document->GetAudioSample()->GetEditPosition(), c.at);
            ASSERT_TRUE(document->GetEditorWindow()->HandleCommand(c.command));
            auto* sheet = OpenSheetOf<CX_XPasteDLG>(document);
            ASSERT_NE(sheet, nullptr);
            sheet->ProcessCommand(kCmdDialogOK);
            QCoreApplication::processEvents();
            ASSERT_EQ(mAlerts.GetCount(), 0u) << mAlerts.GetLast().request.message;
            EXPECT_EQ(UndoText(document), "Undo Insert with XFade");
            std::vector<float> expected = data.samples;
            // The clipboard is taken from data.samples and not from expected itself, since
            // inserting a vector's own elements into it by iterators is not allowed. Frames are
            // multiplied by C because the samples are interleaved.
            expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(c.at * C),
                            data.samples.begin() + static_cast<std::ptrdiff_t>(c.clipStart * C),
                            data.samples.begin() + static_cast<std::ptrdiff_t>(c.clipEnd * C));
            const SoundData pasted = SavedCopy(document, "pasted.wav");
            EXPECT_EQ(pasted.frames, static_cast<sf_count_t>(kFrames + c.clipEnd - c.clipStart));
            // With both fades at 0 nothing is blended, so the whole file can be compared exactly,
            // the joints included.
            EXPECT_EQ(pasted.samples, expected);
            ASSERT_TRUE(document->ObeyCommand(kCmdUndo, nullptr));
            ASSERT_EQ(SavedCopy(document, "undone.wav").samples, data.samples);
        }
        delete document;
    }
}

} // namespace

namespace {

// A long stereo file whose level rises across it (so that every block of the
// overview differs) and the overview the document's sample serves at each of
// its levels, compared with the samples the document holds.
class OverviewAfterProcessingTest : public DocumentTest {
protected:
    // 40 blocks of the memory level and a part of one.
    static constexpr std::size_t kFrames = 40 * 16384 + 5000;

    // The left channel swings around an offset of 0.05 and the right has half its level, inverted
    // and without an offset. The rise from 0.02 to 0.22 makes the file differ from its own
    // reversal, and the offset gives Remove DC something to take away.
    static SoundData Ramp()
    {
        SoundData data;
        data.channels = 2;
        data.rate = 44100;
        data.frames = kFrames;
        data.samples.resize(2 * kFrames);
        for (std::size_t f = 0; f < kFrames; ++f) {
            const double level = 0.02 + 0.2 * static_cast<double>(f) / kFrames;
            const double wave = std::sin(static_cast<double>(f) * 0.05);
            data.samples[2 * f] = static_cast<float>(level * wave + 0.05);
            data.samples[2 * f + 1] = static_cast<float>(-0.5 * level * wave);
        }
        return data;
    }

    // The points of the overview at inFramesPerPixel from inFrom agree with
    // the samples (whole pixels only; within the rounding of the levels).
    static void ExpectOverviewOf(CAudioSample* inSample, const SoundData& inData, std::int32_t inFramesPerPixel,
                                 std::uint32_t inFrom)
    {
        SCOPED_TRACE(testing::Message() << inFramesPerPixel << " frames a point from " << inFrom);
        const std::size_t frames = inData.samples.size() / 2;
        // Points that would reach past the end are cut off: 660360 frames at 16384 a point give
        // 40, and the 5000 frames left over are not compared at this level. inFrom must lie before
        // the end, as the difference is unsigned.
        const auto count = static_cast<std::uint32_t>((frames - inFrom) / static_cast<std::size_t>(inFramesPerPixel));
        ASSERT_GT(count, 0u);
        COverviewBuffer buffer;
        ASSERT_EQ(buffer.Initialize(2, count, inFrom, inFramesPerPixel), 0);
        ASSERT_EQ(inSample->GetOverviews(&buffer, count), 0);
        // Each channel has two arrays side by side, its maxima at 2 * c and its minima at 2 * c +
        // 1.
        std::int16_t** arrays = buffer.GetBufferArray();
        for (std::uint32_t p = 0; p < count; ++p)
            for (std::size_t c = 0; c < 2; ++c) {
                float high = -1.0f;
                float low = 1.0f;
                const std::size_t first = inFrom + std::size_t{p} * static_cast<std::size_t>(inFramesPerPixel);
                for (std::size_t f = first; f < first + static_cast<std::size_t>(inFramesPerPixel); ++f) {
                    high = std::max(high, inData.samples[2 * f + c]);
                    low = std::min(low, inData.samples[2 * f + c]);
                }
                // The samples are brought to the overview's 16-bit scale. Three steps of tolerance
                // cover rounding, while an overview left over from before an edit lies much
                // further off.
                ASSERT_NEAR(arrays[2 * c][p], high * 32767.0, 3.0) << "maximum, point " << p << " channel " << c;
                ASSERT_NEAR(arrays[2 * c + 1][p], low * 32767.0, 3.0) << "minimum, point " << p << " channel " << c;
            }
    }

    static void ExpectOverviewsOf(CAudioSample* inSample, const SoundData& inData)
    {
        const std::uint32_t frames = static_cast<std::uint32_t>(inData.samples.size() / 2);
        // The length is checked first, because the points are counted from the data and a sample
        // of another length would be asked for the wrong frames.
        ASSERT_EQ(inSample->GetNumOfFrames(), frames);
        // The memory level, the cache file's level and the samples, the
        // last zoomed in at the end of the file.
        ExpectOverviewOf(inSample, inData, 4 * 16384, 0);
        ExpectOverviewOf(inSample, inData, 16384, 0);
        ExpectOverviewOf(inSample, inData, 1024, 0);
        // Starts in the middle of the file, rounded down to a multiple of 128: for 660360 frames
        // the half is 330180 and the start 330112.
        ExpectOverviewOf(inSample, inData, 128, frames / 2 - frames / 2 % 128);
        // The last 1500 frames, one to a point, where the maximum and the minimum of a point are
        // the same sample.
        ExpectOverviewOf(inSample, inData, 1, frames - 1500);
    }
};

// Each off-line command of the Process menu on the whole of a long file, then
// Undo and Redo: the overview the waveform views draw from shows the samples
// the document holds after each step, at every level and at the file's end.
TEST_F(OverviewAfterProcessingTest, EachCommandUndoAndRedoLeaveTheOverviewOnTheSamples)
{
    // The overview is checked right after opening and then after the command, its undo and its
    // redo. The final undo brings the original back, so each command starts from the same sound.
    ASSERT_TRUE(WriteSound(Path("ramp.wav"), Ramp(), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    CAudioFileEditorDoc* document = Open(Path("ramp.wav"));
    ASSERT_NE(document, nullptr);
    CAudioSample* sample = document->GetAudioSample();
    const SoundData original = SavedCopy(document, "original.wav");
    ExpectOverviewsOf(sample, original);
    // An assertion inside one of these functions leaves that function alone. The loop goes on
    // after a failed command, and the comparison with the original below then fails too, because
    // nothing was changed.
    const struct {
        const char* name;
        std::function<void()> run;
    } commands[] = {
        {"Normalize", [&] { ASSERT_TRUE(document->GetEditorWindow()->HandleCommand(EditorCmd::kNormalize)); }},
        {"Invert", [&] { ASSERT_TRUE(document->GetEditorWindow()->HandleCommand(EditorCmd::kInvert)); }},
        {"Reverse", [&] { ASSERT_TRUE(document->GetEditorWindow()->HandleCommand(EditorCmd::kReverse)); }},
        {"Remove DC", [&] { ASSERT_TRUE(document->GetEditorWindow()->HandleCommand(EditorCmd::kRemoveDC)); }},
        {"Resample", [&] {
             // The lower rate also shortens the file, so its overview has to follow a new length,
             // and undo and redo must switch between both lengths.
             ResampleRecord lower{32000, 1};
             ASSERT_TRUE(document->ObeyCommand(EditorCmd::kResample, &lower));
         }},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        // With no selection the commands take the whole file. The selection is cleared in each
        // pass because the edit before may have left one.
        CAudioSelection none(kChannelBoth, 0, 0);
        document->SendSelection(&none, 0);
        command.run();
        QCoreApplication::processEvents();
        ASSERT_EQ(mAlerts.GetCount(), 0u) << mAlerts.GetLast().request.message;
        const SoundData done = SavedCopy(document, "done.wav");
        // A command that changed nothing would let an outdated overview pass all the checks below,
        // so a change is required first.
        ASSERT_NE(done.samples, original.samples);
        {
            SCOPED_TRACE("done");
            ExpectOverviewsOf(sample, done);
        }
        ASSERT_TRUE(document->ObeyCommand(kCmdUndo, nullptr));
        {
            SCOPED_TRACE("undone");
            ExpectOverviewsOf(sample, original);
        }
        // Redo must bring back the overview of the edited sound, not just its samples, so it is
        // compared with the copy saved after the command itself.
        ASSERT_TRUE(document->ObeyCommand(kCmdRedo, nullptr));
        {
            SCOPED_TRACE("redone");
            ExpectOverviewsOf(sample, done);
        }
        ASSERT_TRUE(document->ObeyCommand(kCmdUndo, nullptr));
        ASSERT_EQ(SavedCopy(document, "undone.wav").samples, original.samples);
    }
    delete document;
}

} // namespace
