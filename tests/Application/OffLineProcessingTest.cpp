// The editor's off-line effects through their sheet on the document window,
// and silence and resampling through the document's commands: one named
// undo step each, the loop and play range back as they were after OK,
// Cancel and a failed edit, and requests that change nothing.

#include <cerrno>
#include <cmath>

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "CAudioFilePrms.h"
#include "CAudioLoop.h"
#include "CAudioSelection.h"
#include "CUndoRedoManager.h"
#include "CXAudioFileEditorWnd.h"
#include "CXEditorValuesSheet.h"
#include "CXOffLineEfxPlugDLG.h"
#include "DocumentTestSupport.h"
#include "FileFaults.h"
#include "StatusCodes.h"

namespace {

using namespace doctest;

class OffLineProcessingTest : public EditorFixtureTest {
protected:
    // The open sheet of the given kind on the editor window.
    template <class Sheet>
    Sheet* OpenSheet() const
    {
        CXAudioFileEditorWnd* window = mDocument->GetEditorWindow();
        if (window == nullptr)
            return nullptr;
        for (QWidget* widget : window->findChildren<QWidget*>())
            if (auto* sheet = dynamic_cast<Sheet*>(widget); sheet != nullptr && sheet->GetResult() == 0 &&
                                                            sheet->GetHost() != nullptr && sheet->GetHost()->isVisible())
                return sheet;
        return nullptr;
    }
};

double Rms(const SoundData& inData, std::size_t inFrom, std::size_t inTo)
{
    double sum = 0.0;
    for (std::size_t i = 2 * inFrom; i < 2 * inTo; ++i)
        sum += static_cast<double>(inData.samples[i]) * inData.samples[i];
    return std::sqrt(sum / static_cast<double>(2 * (inTo - inFrom)));
}

TEST_F(OffLineProcessingTest, ChangeGainThroughItsSheetIsOneStepAndGivesLoopAndPlayRangeBack)
{
    Select(20000, 40000);
    CAudioLoop loop(10000, 50000, kLoopForward);
    ASSERT_EQ(mSample->DoSetAudioLoop(&loop), 0);
    mSample->DoSetCycleOFF();
    const std::uint32_t steps = UndoCount();

    enum Ending { kCancel, kFailure, kOK };
    for (Ending ending : {kCancel, kFailure, kOK}) {
        SCOPED_TRACE(ending);
        const std::size_t alerts = mAlerts.GetCount();
        ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kChangeGain, nullptr));
        auto* sheet = OpenSheet<CXOffLineEfxPlugDLG>();
        ASSERT_NE(sheet, nullptr) << "the gain sheet is on the window";
        EXPECT_TRUE(mDocument->AreCmdsLocked());
        EXPECT_FALSE(mSample->IsAudioLoopOn()) << "the gain cannot work on a loop";
        EXPECT_TRUE(mSample->IsCycleON()) << "the preview plays the play range";
        ASSERT_NE(sheet->GetField(0), nullptr);
        sheet->GetField(0)->setText("-6.02");
        if (ending == kFailure)
            FileFaults::FailNextRead(EIO); // the edit reads the selection first
        sheet->ProcessCommand(ending == kCancel ? kCmdDialogCancel : kCmdDialogOK);
        FileFaults::Reset();
        QCoreApplication::processEvents();
        EXPECT_FALSE(mDocument->AreCmdsLocked());
        EXPECT_TRUE(mSample->IsAudioLoopOn());
        EXPECT_EQ(mSample->GetAudioLoopMode(), kLoopForward);
        EXPECT_FALSE(mSample->IsCycleON());
        EXPECT_EQ(UndoCount(), steps + (ending == kOK ? 1u : 0u));
        EXPECT_EQ(mAlerts.GetCount(), alerts + (ending == kFailure ? 1u : 0u));
        if (ending != kOK) {
            EXPECT_EQ(Saved("untouched.wav").samples, mOriginal.samples);
        }
    }
    EXPECT_EQ(UndoText(), "Undo Change Gain");
    const SoundData gained = Saved("gained.wav");
    ASSERT_EQ(gained.samples.size(), mOriginal.samples.size());
    EXPECT_NEAR(Rms(gained, 20000, 40000) / Rms(mOriginal, 20000, 40000), 0.5, 0.001);
    for (std::size_t i = 0; i < gained.samples.size(); ++i) {
        const std::size_t frame = i / 2;
        if (frame < 20000 || frame >= 40000) {
            ASSERT_EQ(gained.samples[i], mOriginal.samples[i]) << frame;
        }
    }
}

TEST_F(OffLineProcessingTest, AnEffectWithParametersShowsOneRowEach)
{
    Select(1000, 5000);
    ASSERT_TRUE(mDocument->ObeyCommand(3551, nullptr)); // the resonant low-pass
    auto* sheet = OpenSheet<CXOffLineEfxPlugDLG>();
    ASSERT_NE(sheet, nullptr);
    QSlider* slider = sheet->GetParameterSlider(0);
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(sheet->GetParameterDisplay(0), nullptr);
    const QString before = sheet->GetParameterDisplay(0)->text();
    slider->setValue(slider->value() == 0 ? CXOffLineEfxPlugDLG::kSliderSteps : 0);
    EXPECT_NE(sheet->GetParameterDisplay(0)->text(), before) << "the display follows the effect";
    sheet->ProcessCommand(kCmdDialogCancel);
    QCoreApplication::processEvents();
    EXPECT_EQ(Saved("untouched.wav").samples, mOriginal.samples);
}

TEST_F(OffLineProcessingTest, SilenceAndResamplingSheetsAnswerTheDocument)
{
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kInsertSilenceAtEdit, nullptr));
    auto* silence = OpenSheet<CXEditorValuesSheet>();
    ASSERT_NE(silence, nullptr);
    silence->GetField(0)->setText("0");
    silence->ProcessCommand(kCmdDialogOK);
    EXPECT_NE(OpenSheet<CXEditorValuesSheet>(), nullptr) << "a length of 0 is refused in the sheet";
    silence->GetField(0)->setText("12289");
    silence->ProcessCommand(kCmdDialogOK);
    QCoreApplication::processEvents();
    EXPECT_EQ(mSample->GetNumOfFrames(), 88200u + 12289u);

    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kResampleDialog, nullptr));
    auto* resampling = OpenSheet<CXEditorValuesSheet>();
    ASSERT_NE(resampling, nullptr);
    resampling->GetField(0)->setText("48000");
    resampling->GetField(1)->setText("1");
    resampling->ProcessCommand(kCmdDialogOK);
    QCoreApplication::processEvents();
    EXPECT_EQ(mSample->GetSamplingFreq(), 48000.0f);
    EXPECT_NEAR(mSample->GetNumOfFrames(), (88200.0 + 12289.0) * 48000.0 / 44100.0, 1.0);
    EXPECT_EQ(UndoCount(), 2u);

    // Requests that change nothing make no step: resampling to 0, silence of
    // length 0, a paste of the empty clipboard.
    ASSERT_TRUE(mDocument->ObeyCommand(C("past"), nullptr));
    const std::int32_t toZero[2] = {0, 1};
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kResample, const_cast<std::int32_t*>(toZero)));
    const std::uint32_t noSilence[2] = {100, 0};
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kInsertSilence, const_cast<std::uint32_t*>(noSilence)));
    EXPECT_EQ(UndoCount(), 2u);
    ASSERT_TRUE(mDocument->ObeyCommand(kCmdUndo, nullptr));
    ASSERT_TRUE(mDocument->ObeyCommand(kCmdUndo, nullptr));
    EXPECT_EQ(Saved("undone.wav").samples, mOriginal.samples);
    EXPECT_EQ(mSample->GetSamplingFreq(), 44100.0f);
}

TEST_F(OffLineProcessingTest, CrossFadePasteGoesThroughItsSheetAsOneStep)
{
    Select(5000, 6000);
    ASSERT_TRUE(mDocument->ObeyCommand(C("copy"), nullptr));
    ASSERT_EQ(mSample->DoGoTo(10000), 0);
    const std::size_t at = mSample->GetCurrentRelativePosition();
    const std::uint32_t steps = UndoCount();
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kXPasteAtPlayPosition, nullptr));
    auto* sheet = OpenSheet<CXOffLineEfxPlugDLG>();
    ASSERT_NE(sheet, nullptr);
    sheet->GetField(0)->setText("600");
    sheet->GetField(1)->setText("600");
    sheet->ProcessCommand(kCmdDialogOK);
    EXPECT_NE(OpenSheet<CXOffLineEfxPlugDLG>(), nullptr) << "fades longer than the pasted audio are refused";
    sheet->GetField(0)->setText("200");
    sheet->GetField(1)->setText("300");
    sheet->ProcessCommand(kCmdDialogOK);
    QCoreApplication::processEvents();
    ASSERT_EQ(mAlerts.GetCount(), 0u) << mAlerts.GetLast().request.message;
    EXPECT_EQ(mSample->GetNumOfFrames(), 88200u + 1000u);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(UndoText(), "Undo Insert with XFade");
    const SoundData pasted = Saved("xpasted.wav");
    for (std::size_t i = 0; i < 2 * at; ++i)
        ASSERT_EQ(pasted.samples[i], mOriginal.samples[i]) << i / 2;
    for (std::size_t i = 2 * at; i < mOriginal.samples.size(); ++i)
        ASSERT_EQ(pasted.samples[i + 2000], mOriginal.samples[i]) << i / 2;
    // Between the fades the pasted frames themselves.
    for (std::size_t f = 200; f < 700; ++f)
        for (std::size_t c = 0; c < 2; ++c)
            ASSERT_EQ(pasted.samples[2 * (at + f) + c], mOriginal.samples[2 * (5000 + f) + c]) << f;
}

TEST_F(OffLineProcessingTest, RepeatOfThePlayRangeGoesThroughItsSheet)
{
    Select(20000, 30000);
    ASSERT_EQ(mSample->SetCycleMode(3, 20000, 30000), 0);
    ASSERT_TRUE(mDocument->ObeyCommand(2009, nullptr)); // Repeat
    auto* sheet = OpenSheet<CXOffLineEfxPlugDLG>();
    ASSERT_NE(sheet, nullptr) << (mAlerts.GetCount() > 0 ? mAlerts.GetLast().request.message : "");
    sheet->GetField(0)->setText("1000");
    sheet->GetField(1)->setText("2");
    sheet->ProcessCommand(kCmdDialogOK);
    QCoreApplication::processEvents();
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_EQ(mSample->GetNumOfFrames(), 88200u + 2u * 10000u) << "two more passes of the range";
    EXPECT_EQ(UndoText(), "Undo Repeat");
}

TEST_F(OffLineProcessingTest, PitchChangeOfOneChannelAsksToTakeBoth)
{
    Select(1000, 5000, kChannelLeft);
    mAlerts.QueueAnswer(kAlertStdAlertCancelButton);
    EXPECT_EQ(mDocument->DoProcessEfx(0, 31, nullptr), kStatusUserCanceled);
    EXPECT_EQ(OpenSheet<CXOffLineEfxPlugDLG>(), nullptr);
    EXPECT_EQ(mSample->GetAudioSelectionChannel(), kChannelLeft);
    mAlerts.QueueAnswer(kAlertStdAlertOKButton);
    EXPECT_EQ(mDocument->DoProcessEfx(0, 31, nullptr), 0);
    EXPECT_EQ(mAlerts.GetCount(), 2u);
    EXPECT_EQ(mSample->GetAudioSelectionChannel(), kChannelBoth);
    auto* sheet = OpenSheet<CXOffLineEfxPlugDLG>();
    ASSERT_NE(sheet, nullptr);
    sheet->ProcessCommand(kCmdDialogCancel);
    QCoreApplication::processEvents();
}

TEST_F(OffLineProcessingTest, TheTempoOfTheSelectionComesFromTheBeatsCounted)
{
    Select(0, 44100);
    ASSERT_TRUE(mDocument->ObeyCommand(2254, nullptr));
    auto* sheet = OpenSheet<CXEditorValuesSheet>();
    ASSERT_NE(sheet, nullptr);
    sheet->GetField(0)->setText("2");
    sheet->ProcessCommand(kCmdDialogOK);
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(mSample->GetBPMTempo(), 120.0f);
    EXPECT_EQ(mDocument->DoDetectBPM(500, 500), kStatusBadArgument);
    EXPECT_EQ(OpenSheet<CXEditorValuesSheet>(), nullptr);
}

} // namespace
