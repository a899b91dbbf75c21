// The off-line effect sheet: its size around the effect view, the areas it
// hides for effects without balance or programs, the one answer it gives
// its owner for OK and Cancel with its copy of the processing message, and
// the processing record it lets go afterwards.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QDialog>
#include <QMenu>

#include "CAudioEffectPrgControl.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CEfxInOutGain.h"
#include "CXAUPlugInNoEditorGUI.h"
#include "CXAudioEffectPrgCntrlGUI.h"
#include "CXDialogWindow.h"
#include "CXEditNumCntrl.h"
#include "CXEfxInOutGainGUI.h"
#include "CXMenuController.h"
#include "CXOffLineEfxPlugDLG.h"
#include "CXPlugInEditorGUI.h"
#include "CXVSTPlugInEditorGUI.h"
#include "EffectsGUITestSupport.h"

namespace {

using effectsgui::RecordingOwner;

// Opens sheets on a shown parent window, with a gain effect and a processing message that the
// tests share. Sheets are closed by sending them a dialog command and are deleted later through
// the event loop, so an effect must outlive that pending deletion.
class OffLineSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CAudioSelection selection(2, 0, 44100);
        ASSERT_EQ(mEffect->Initialize(44100, &selection, 1.0f, 1.0f, 1.0f), 0);
        mMessage.title = "Change Gain";
        // The record has to be filled in for a sheet to open: ExecuteDialog refuses a message left
        // at its defaults, as the test of missing arguments shows.
        mMessage.prms = new CEPrmsProcessEffx();
        mMessage.selection = new CAudioSelection(2, 0, 44100);
        mParent.resize(800, 600);
        mParent.show();
    }
    void TearDown() override
    {
        // A closed sheet goes on the next turn of the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mEffect->Release(nullptr);
    }
    // The effect decides the view: without one the sheet gets the gain view and the fixture's
    // effect, with one the generic parameter view and that effect. A helper that returns a value
    // cannot use ASSERT, so a failed opening comes back as null and callers check for it.
    CXOffLineEfxPlugDLG* Open(bool inBalance, bool inPrograms, CAudioEffect* inEffect = nullptr)
    {
        CXOffLineEfxPlugDLG* sheet = nullptr;
        const CXViewNibInfoID gain{CXEfxInOutGainGUI::kKind, CXEfxInOutGainGUI::kViewID,
                                   CXEfxInOutGainGUI::kClassName, "AudioEditor"};
        const CXViewNibInfoID generic{CXAUPlugInNoEditorGUI::kKind, CXAUPlugInNoEditorGUI::kViewID,
                                      CXAUPlugInNoEditorGUI::kClassName, "Instrument"};
        EXPECT_EQ(CXOffLineEfxPlugDLG::ExecuteDialog(&mParent, &mOwner, inEffect != nullptr ? generic : gain,
                                                     inEffect != nullptr ? inEffect : mEffect, nullptr, inBalance,
                                                     inPrograms, mMessage, &sheet),
                  0);
        return sheet;
    }

    RecordingOwner mOwner; // outlives the window and the sheets on it
    QWidget mParent;
    CEfxInOutGain* mEffect = new CEfxInOutGain();
    CEditorProcessing::ProcessEfxMsg mMessage;
};

TEST_F(OffLineSheetTest, TheSheetIsTheViewPlusItsColumnAndAtLeast244High)
{
    CXOffLineEfxPlugDLG* sheet = Open(true, true);
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->GetAudioEffectGUI(), nullptr);
    EXPECT_EQ(sheet->GetAudioEffectGUI()->pos(), QPoint(0, 0));
    // The sheet is 250 wider than the view and as high as the view, but at least 244. A view of
    // 100 x 150 gives 350 x 244, and one of 300 x 400 gives 550 x 400.
    struct {
        int width, height, sheetWidth, sheetHeight;
    } const cases[] = {{100, 150, 350, 244}, {300, 400, 550, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        ASSERT_NE(sheet->GetHost(), nullptr);
        // Read anew in each pass, because UpdateWindowSize moves the host left by half the view's
        // width: 50 in the first pass and 150 in the second.
        const QPoint before = sheet->GetHost()->pos();
        sheet->GetAudioEffectGUI()->resize(c.width, c.height);
        sheet->UpdateWindowSize();
        EXPECT_EQ(sheet->size(), QSize(c.sheetWidth, c.sheetHeight));
        EXPECT_EQ(sheet->GetHost()->size(), QSize(c.sheetWidth, c.sheetHeight));
        EXPECT_EQ(sheet->GetHost()->pos().x() - before.x(), -c.width / 2);
        QWidget* side = sheet->GetRootControl()->findChild<QWidget*>("side");
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(side->x(), c.width) << "the sheet's own controls stay beside the view";
    }
    sheet->ProcessCommand(kCmdDialogCancel);
}

TEST_F(OffLineSheetTest, OKAndCancelAnswerOnceWithTheMessageAndLetTheRecordGo)
{
    for (const std::int32_t button : {kCmdDialogOK, kCmdDialogCancel}) {
        SCOPED_TRACE(button);
        // Clearing the list makes the count of one below apply to this button alone.
        mOwner.told.clear();
        CXOffLineEfxPlugDLG* sheet = Open(true, true);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetMessage().prms, mMessage.prms);
        sheet->ProcessCommand(button);
        // The sheet can still be called here since its deletion waits for the event loop. The
        // repeated command must not reach the owner again.
        sheet->ProcessCommand(button); // a second click changes nothing
        ASSERT_EQ(mOwner.told.size(), 1u);
        EXPECT_EQ(mOwner.told[0].command, button == kCmdDialogOK ? kCmdConfirmOffLineEffect : kCmdCancelOffLineEffect);
        // The copy shares the record's pointer rather than duplicating the record. The sheet's own
        // pointers are null once it has answered, while the fixture's message keeps its pointer
        // for the next pass.
        EXPECT_EQ(mOwner.told[0].prms, mMessage.prms) << "the owner hears the sheet's copy of the message";
        EXPECT_EQ(sheet->GetMessage().prms, nullptr);
        EXPECT_EQ(sheet->GetMessage().selection, nullptr);
        QCoreApplication::processEvents();
    }
}

TEST_F(OffLineSheetTest, AnEffectWithoutBalanceOrProgramsShowsNeither)
{
    CXOffLineEfxPlugDLG* sheet = Open(false, false);
    ASSERT_NE(sheet, nullptr);
    QWidget* balance = sheet->FindControlByID(TypeCode("oepD"), 2100);
    QWidget* programs = sheet->FindControlByID(TypeCode("epcG"), 2000);
    ASSERT_NE(balance, nullptr);
    ASSERT_NE(programs, nullptr);
    // isHidden tells of an explicit hide, so it does not depend on whether the sheet is on screen.
    // The controls still exist and can be found.
    EXPECT_TRUE(balance->isHidden());
    EXPECT_TRUE(programs->isHidden());
    EXPECT_EQ(sheet->GetAudioEffectGUI()->GetEfxBalanceSlider(), nullptr) << "its view gets no balance slider";
    sheet->ProcessCommand(kCmdDialogCancel);

    // The same effect and view with both flags on show that the flags decide, not the effect
    // itself.
    sheet = Open(true, true);
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->FindControlByID(TypeCode("oepD"), 2100)->isHidden());
    EXPECT_NE(sheet->GetAudioEffectGUI()->GetEfxBalanceSlider(), nullptr);
    sheet->ProcessCommand(kCmdDialogCancel);
}

TEST_F(OffLineSheetTest, NoProgramsGivesOneItemAndADisabledNumberField)
{
    auto* plugIn = new effectsgui::ScriptedPlugIn("f");
    ASSERT_EQ(plugIn->GetNumOfPrograms(), 0u);
    CXOffLineEfxPlugDLG* sheet = Open(true, true, plugIn);
    ASSERT_NE(sheet, nullptr);
    CXAudioEffectPrgCntrlGUI* programs = sheet->GetProgramControl();
    ASSERT_NE(programs, nullptr);
    ASSERT_NE(programs->GetProgramMenu(), nullptr);
    // The menu keeps one item even with zero programs, and the number field is disabled but still
    // holds a valid range.
    EXPECT_EQ(programs->GetProgramMenu()->GetMaxValue(), 1);
    ASSERT_NE(programs->GetNumberField(), nullptr);
    EXPECT_FALSE(programs->GetNumberField()->isEnabled());
    EXPECT_LE(programs->GetNumberField()->GetMinimum(), programs->GetNumberField()->GetMaximum())
        << "never a range from 1 to 0";
    // With no program to move to, the step is refused with an error code instead of 0.
    EXPECT_EQ(programs->DoAdvanceProgramBy(1), -9378);
    ASSERT_NE(programs->GetFileMenu(), nullptr);
    EXPECT_EQ(programs->GetFileMenu()->CountMenuItems(), 4) << "load and save of presets and banks";
    sheet->ProcessCommand(kCmdDialogCancel);
    // This plug-in belongs to the test and is released before TearDown runs, so the closed sheet
    // attached to it has to be deleted here first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    plugIn->Release(nullptr);
}

TEST_F(OffLineSheetTest, MissingArgumentsOpenNoSheet)
{
    const CXViewNibInfoID view{CXEfxInOutGainGUI::kKind, CXEfxInOutGainGUI::kViewID, CXEfxInOutGainGUI::kClassName,
                               "AudioEditor"};
    // The kind and the file are valid, but the view ID and window name match nothing, so it is the
    // loading of the view that fails.
    const CXViewNibInfoID nowhere{CXEfxInOutGainGUI::kKind, 1, "NoSuchWindow", "AudioEditor"};
    CEditorProcessing::ProcessEfxMsg empty;
    // The four calls lack, in turn, the effect, the owner, a filled message and a loadable view.
    EXPECT_NE(CXOffLineEfxPlugDLG::ExecuteDialog(&mParent, &mOwner, view, nullptr, nullptr, true, true, mMessage), 0);
    EXPECT_NE(CXOffLineEfxPlugDLG::ExecuteDialog(&mParent, nullptr, view, mEffect, nullptr, true, true, mMessage), 0);
    EXPECT_NE(CXOffLineEfxPlugDLG::ExecuteDialog(&mParent, &mOwner, view, mEffect, nullptr, true, true, empty), 0);
    EXPECT_NE(CXOffLineEfxPlugDLG::ExecuteDialog(&mParent, &mOwner, nowhere, mEffect, nullptr, true, true, mMessage),
              0);
    // A refused opening must leave the owner as it was. It hears no command, and its commands stay
    // unlocked, since no sheet exists that could answer later.
    EXPECT_TRUE(mOwner.told.empty());
    EXPECT_FALSE(mOwner.AreCmdsLocked());
}

// An effect with an editor of its own, 200 x 150, that only notes its opening.
class EditorEffect : public CAudioEffect {
public:
    bool HasCustomEditor() const override { return true; }
    bool IsEditorOpen() const override { return mOpen; }
    // Rect lists top, left, bottom, right, so 150 is the height and 200 the width.
    OSStatus GetEditorRect(Rect* outRect) override
    {
        *outRect = Rect{0, 0, 150, 200};
        return 0;
    }
    OSStatus EditorOpen(void*) override
    {
        mOpen = true;
        return 0;
    }
    OSStatus EditorClose() override
    {
        mOpen = false;
        return 0;
    }

private:
    bool mOpen = false;
};

TEST_F(OffLineSheetTest, AnEditorsNewSizeResizesTheSheetInItsPlace)
{
    auto* effect = new EditorEffect();
    const CXViewNibInfoID editorView{CXVSTPlugInEditorGUI::kKind, CXVSTPlugInEditorGUI::kViewID,
                                     CXVSTPlugInEditorGUI::kClassName, "Instrument"};
    CXOffLineEfxPlugDLG* sheet = nullptr;
    ASSERT_EQ(CXOffLineEfxPlugDLG::ExecuteDialog(&mParent, &mOwner, editorView, effect, nullptr, false, false,
                                                 mMessage, &sheet),
              0);
    auto* view = dynamic_cast<CXPlugInEditorGUI*>(sheet->GetAudioEffectGUI());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(effect->IsEditorOpen()) << "the editor opens as the sheet shows";
    EXPECT_EQ(view->size(), QSize(200, 150));
    ASSERT_NE(sheet->GetHost(), nullptr);
    // 200 plus the 250 column gives 450, and the height of 150 is raised to the minimum of 244.
    EXPECT_EQ(sheet->GetHost()->size(), QSize(450, 244));
    const QPoint before = sheet->GetHost()->pos();
    // The second round asks for the size already set, which must change nothing. The starting
    // position is taken once before the loop, so a shift in either round would show.
    for (int round = 0; round < 2; ++round) {
        // Width comes first, then height. Fractions are cut off, not rounded: 400.7 becomes 400,
        // where rounding would give 401.
        float size[2] = {400.7f, 300.2f};
        effect->DoCommand(kEffCmdEditorResize, size);
        EXPECT_EQ(view->size(), QSize(400, 300));
        EXPECT_EQ(view->GetEditorHost()->size(), QSize(400, 300));
        EXPECT_EQ(sheet->GetHost()->size(), QSize(650, 300));
        EXPECT_EQ(sheet->GetHost()->pos(), before) << "the sheet keeps its place";
    }
    sheet->ProcessCommand(kCmdDialogCancel);
    // Checked before the pending deletion runs, so the editor has to close with the hiding and not
    // wait for the view's destructor.
    EXPECT_FALSE(effect->IsEditorOpen()) << "the editor closes as the sheet hides";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    effect->Release(nullptr);
}

} // namespace
