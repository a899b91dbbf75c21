// Dialogs and sheets: OK only when the values are accepted, Cancel always,
// sheets lock their owner while shown and are gone after the next loop
// turn, and the text-input dialogs' keys and values. The progress window:
// Esc stops its operation as Stop does, and no other window takes keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "CCommandHandler.h"
#include "CXDialog.h"
#include "CXProgressDLG.h"
#include "CXSheetDLG.h"
#include "CXTestDLG.h"
#include "CXTextInputDLG.h"
#include "CXView.h"
#include "CXWindow.h"
#include "FrameworkTestSupport.h"
#include "QtProgressWindow.h"
#include "StatusCodes.h"

#include "Qt/ScriptedModalRunner.h"

namespace {

// Stands for the document that owns a sheet. It takes every command and keeps it with its
// parameter, so the tests can see what a closing sheet sent and whether the pointer came through
// unchanged.
class OwnerHandler : public CCommandHandler {
public:
    std::vector<std::pair<std::int32_t, void*>> mCommands;
    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override
    {
        mCommands.emplace_back(inCommand, ioParam);
        return true;
    }
};

// A sheet that refuses OK while mRefuse is set.
class PickySheet : public CXSheetDLG {
public:
    // The status that collecting the values returns: anything but 0 keeps the sheet open.
    OSStatus mRefuse = 1;
    // Counts how often OK asked for the values, which tells a refusal from an OK that never got
    // that far.
    int mAsked = 0;
    PickySheet(QWidget* inParent, CCommandHandler* inOwner)
        : CXSheetDLG(CXIntegerNumericalTextInputDLG::kWindowName, kTextInputDLGsFile, inParent, inOwner)
    {
    }
    OSStatus DoCollectDLGValues() override
    {
        ++mAsked;
        return mRefuse;
    }
};

// The same refusal for a modal dialog, switched from outside while the dialog runs.
class PickyDialog : public CXDialog {
public:
    OSStatus mRefuse = 1;
    PickyDialog() : CXDialog("CXTextInputDLG", kTextInputDLGsFile) {}
    OSStatus DoCollectDLGValues() override { return mRefuse; }
};

// Finds the field by its object name, which is made of the control's four-letter code and its
// number. The result belongs to the dialog and is null if the dialog has no such field.
QLineEdit* FieldOf(QDialog& inDialog)
{
    return inDialog.findChild<QLineEdit*>("txtI_2000");
}

// Sends one key after the other, so the field can refuse single characters as it does for a user.
// Setting the text directly would go past that. The keys go in at the cursor and don't clear what
// is there.
void Type(QDialog& ioDialog, const char* inText)
{
    QTest::keyClicks(FieldOf(ioDialog), inText);
}

// A document's window under the progress window: the keys that reach it and
// a key command of its own.
class KeyRecordingWindow : public QWidget {
public:
    KeyRecordingWindow()
    {
        // A shortcut works only once its action belongs to a widget, hence the addAction. The key
        // command is then counted in mCloses, apart from the plain keys in mKeys.
        mClose.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
        addAction(&mClose);
        QObject::connect(&mClose, &QAction::triggered, this, [this] { ++mCloses; });
        resize(300, 200);
    }
    std::vector<int> mKeys;
    int mCloses = 0;

protected:
    // Records the key and doesn't pass it to QWidget, so Esc has no further effect here.
    void keyPressEvent(QKeyEvent* inEvent) override { mKeys.push_back(inEvent->key()); }

private:
    QAction mClose{"Close"};
};

// Hidden windows are passed over, so a closed window that still exists under the same title is not
// taken for the current one. Gives null if none is visible.
QWidget* TopLevelTitled(const QString& inTitle)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == inTitle)
            return widget;
    return nullptr;
}

} // namespace

TEST(DialogTest, OKOnlyWhenTheValuesAreAcceptedCancelAlways)
{
    ScriptedModalRunner runner;
    PickyDialog dialog;
    ASSERT_TRUE(dialog.IsLoaded());
    ASSERT_EQ(dialog.FinishCreate(), kStatusNoErr);
    // The cast gives null both for a missing control and for one that is no button, so the one
    // check below covers both.
    auto* ok = dynamic_cast<QAbstractButton*>(dialog.FindControlByID(kDialogOKButtonID));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text().toStdString(), "OK");
    // The script runs while RunModal has the dialog open. The first click meets mRefuse 1 and
    // leaves it open. The second meets 0 and ends the run with result 1.
    runner.mAction = [&](QDialog& inHost) {
        ok->click();
        EXPECT_TRUE(inHost.isVisible()) << "refused: stays open";
        dialog.mRefuse = 0;
        ok->click();
    };
    EXPECT_EQ(dialog.RunModal(), 1);
    // mRefuse is still 0 from the first run, so the result 0 comes from the rejection and not from
    // refused values. The same dialog can be run a second time.
    runner.mAction = [&](QDialog& inHost) { inHost.reject(); }; // Escape or the close box
    EXPECT_EQ(dialog.RunModal(), 0);
}

TEST(DialogTest, SheetLocksItsOwnerAndIsGoneAfterTheNextLoopTurn)
{
    CXWindow parent("CXTextInputDLG", kTextInputDLGsFile);
    parent.show();
    OwnerHandler owner;
    // Only the address matters: it must reach the owner as the command's parameter.
    int okParam = 0;
    // The sheet deletes itself after closing. A QPointer turns null when that happens, where a
    // plain pointer would be left dangling.
    QPointer<PickySheet> sheet = new PickySheet(&parent, &owner);
    ObeyCommandStruct okCommand{2054, &okParam};
    ObeyCommandStruct cancelCommand{2055, nullptr};
    ASSERT_EQ(sheet->SetOKCmd(&okCommand), kStatusNoErr);
    ASSERT_EQ(sheet->SetCancelCmd(&cancelCommand), kStatusNoErr);
    // Null is refused and the command set before stays: 2054 still arrives below.
    EXPECT_EQ(sheet->SetOKCmd(nullptr), kErrNilPointer);
    sheet->Show();
    EXPECT_TRUE(owner.AreCmdsLocked());
    EXPECT_TRUE(parent.HasOpenSheet());
    EXPECT_EQ(sheet->GetHost()->windowModality(), Qt::WindowModal);

    // OK first asks for the values. While they are refused nothing else may happen: no command to
    // the owner, no unlocking.
    sheet->ProcessCommand(kCmdDialogOK);
    EXPECT_EQ(sheet->mAsked, 1);
    EXPECT_TRUE(owner.mCommands.empty()) << "refused values keep the sheet open";
    EXPECT_TRUE(owner.AreCmdsLocked());
    sheet->mRefuse = 0;
    sheet->ProcessCommand(kCmdDialogOK);
    ASSERT_EQ(owner.mCommands.size(), 1u);
    EXPECT_EQ(owner.mCommands[0].first, 2054);
    EXPECT_EQ(owner.mCommands[0].second, &okParam);
    EXPECT_FALSE(owner.AreCmdsLocked());
    EXPECT_FALSE(parent.HasOpenSheet());
    ASSERT_FALSE(sheet.isNull()) << "deleted later, not inside its own handler";
    // No event loop runs in the test, so the pending deletion has to be delivered by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull());

    // Cancel always closes; a command 0 tells nobody.
    QPointer<PickySheet> second = new PickySheet(&parent, &owner);
    // This sheet was given no commands, and its mRefuse is still 1. Cancel closes it without
    // asking for values, and the owner's list stays at one entry.
    second->Show();
    second->ProcessCommand(kCmdDialogCancel);
    EXPECT_EQ(owner.mCommands.size(), 1u);
    EXPECT_FALSE(owner.AreCmdsLocked());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());

    // Without a parent nothing shows and nothing is locked.
    auto* orphan = new PickySheet(nullptr, &owner);
    orphan->Show();
    EXPECT_FALSE(owner.AreCmdsLocked());
    EXPECT_FALSE(orphan->GetHost()->isVisible());
    // It has no parent that would delete it and was never shown, so it never closes and deletes
    // itself. The test has to do it.
    delete orphan;

    // A sheet destroyed with its parent window goes quietly.
    auto* doomedParent = new CXWindow("CXTextInputDLG", kTextInputDLGsFile);
    QPointer<PickySheet> doomed = new PickySheet(doomedParent, &owner);
    doomed->Show();
    // The window takes its open sheet with it. The sheet has to release the owner's lock on this
    // way out too, or the document would stay locked for good.
    delete doomedParent;
    EXPECT_TRUE(doomed.isNull());
    EXPECT_FALSE(owner.AreCmdsLocked());
}

TEST(TextInputDialogTest, WholeNumbersTypedConfirmedAndCancelled)
{
    ScriptedModalRunner runner;
    struct Case {
        const char* name;
        std::function<void(QDialog&)> action;
        // What ExecuteDialog returns: 1 when confirmed, 0 when cancelled.
        std::uint8_t result;
        std::int32_t value;
    };
    // The field opens with the current value in it, so the confirming rows clear it first. After
    // 12.5 the field holds 12, since the point and the 5 are refused; with the cursor at the start
    // a 3 is taken again and gives 312. The pasted row uses setText, which goes past the keys, so
    // its letters must be dropped by other means.
    const Case cases[] = {
        {"-12 and Return", [](QDialog& d) { FieldOf(d)->clear(); Type(d, "-12"); QTest::keyClick(FieldOf(d), Qt::Key_Return); }, 1, -12},
        {"letters are refused", [](QDialog& d) { FieldOf(d)->clear(); Type(d, "4a2b"); QTest::keyClick(FieldOf(d), Qt::Key_Enter); }, 1, 42},
        {"the point and its fraction are refused", [](QDialog& d) { FieldOf(d)->clear(); Type(d, "12.75"); QTest::keyClick(FieldOf(d), Qt::Key_Return); }, 1, 12},
        {"a comma is left out as a thousands separator", [](QDialog& d) { FieldOf(d)->clear(); Type(d, "48,000"); QTest::keyClick(FieldOf(d), Qt::Key_Return); }, 1, 48000},
        {"digits count again once the cursor moves", [](QDialog& d) { FieldOf(d)->clear(); Type(d, "12.5"); QTest::keyClick(FieldOf(d), Qt::Key_Home); Type(d, "3"); QTest::keyClick(FieldOf(d), Qt::Key_Return); }, 1, 312},
        {"pasted 12abc gives 12", [](QDialog& d) { FieldOf(d)->setText("12abc"); QTest::keyClick(FieldOf(d), Qt::Key_Return); }, 1, 12},
        {"Escape changes nothing", [](QDialog& d) { Type(d, "9"); QTest::keyClick(FieldOf(d), Qt::Key_Escape); }, 0, 7},
        {"the close box changes nothing", [](QDialog& d) { d.close(); }, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner.mAction = c.action;
        // Each row starts from 7, a value no confirming row ends with, so an unchanged value can
        // be told from a stored one.
        std::int32_t value = 7;
        EXPECT_EQ(CXIntegerNumericalTextInputDLG::ExecuteDialog(value, QPointF(10.7, 20.2)), c.result);
        EXPECT_EQ(value, c.value);
    }
}

TEST(TextInputDialogTest, FloatsTextsAndTimes)
{
    ScriptedModalRunner runner;
    std::string seen;
    runner.mAction = [&](QDialog& d) {
        // Kept before the field is cleared: this is how the dialog showed the value it was given.
        seen = FieldOf(d)->text().toStdString();
        FieldOf(d)->clear();
        Type(d, "-1.25x");
        QTest::keyClick(FieldOf(d), Qt::Key_Return);
    };
    double number = 2.5;
    EXPECT_EQ(CXFloatingNumericalTextInputDLG::ExecuteDialog(number, QPointF()), 1);
    // The number is shown with six decimals.
    EXPECT_EQ(seen, "2.500000");
    // The x is refused as it is typed, leaving -1.25. That number is exact in binary, so the
    // comparison doesn't depend on rounding.
    EXPECT_DOUBLE_EQ(number, -1.25);

    runner.mAction = [](QDialog& d) {
        FieldOf(d)->clear();
        QTest::keyClick(FieldOf(d), Qt::Key_Return);
    };
    // Starts with a text, so the check can tell an accepted empty entry from one that left the
    // string as it was.
    CXString text("old name");
    EXPECT_EQ(CXTextInputDLG::ExecuteDialog(text, QPointF()), 1);
    EXPECT_EQ(text.GetUTF8(), "") << "the empty text replaces the whole string";

    runner.mAction = [](QDialog& d) {
        auto fields = d.findChildren<QLineEdit*>();
        // Only the minutes are changed. The other fields keep what the dialog filled in from the
        // time.
        for (QLineEdit* field : fields)
            if (field->objectName() == "txtI_1005")
                field->setText("30");
        d.findChild<QAbstractButton*>("cxDL_1000")->click();
    };
    // 3600000 for the hour, 2 x 60000 for the minutes, 3 x 1000 for the seconds and 4
    // milliseconds.
    std::int32_t time = 3723004; // 01:02:03:004
    EXPECT_EQ(CXTimeTextInputDLG::ExecuteDialog(time, QPointF()), 1);
    // The 2 minutes became 30, and hour, seconds and milliseconds came back unchanged: 5403004 in
    // all.
    EXPECT_EQ(time, 3600000 + 30 * 60000 + 3004);
}

TEST(TextInputDialogTest, TestDialogMakesItsToggleButton)
{
    ScriptedModalRunner runner;
    bool found = false;
    // The button is looked for while the dialog is open, and the result is kept in a variable for
    // the check after the run.
    runner.mAction = [&](QDialog& d) {
        found = CXView::GetXViewRef(CXView::FindHIViewByID(&d, CXTestDLG::kToggleID)) != nullptr;
        d.findChild<QAbstractButton*>("cxDL_1000")->click();
    };
    EXPECT_EQ(CXTestDLG::ExecuteDialog(), 1);
    EXPECT_TRUE(found);
}

// An operation runs under the progress window, each block a due update that
// takes one waiting event, as the off-line processes do. Esc typed into the
// progress window and its close box stop it as a click on Stop does, the
// window staying up until the operation has ended; Esc or a key command
// typed into another window reaches neither that window nor the operation.
TEST(ProgressWindowTest, EscStopsTheOperationAndOtherWindowsTakeNoKeys)
{
    enum class Input { kClickStop, kEscInProgress, kCloseBox, kEscInOther, kCtrlWInOther };
    struct Case {
        const char* name;
        Input input;
        bool stops;
    };
    const Case cases[] = {
        {"Stop clicked", Input::kClickStop, true},
        {"Esc in the progress window", Input::kEscInProgress, true},
        {"close box of the progress window", Input::kCloseBox, true},
        {"Esc in another window", Input::kEscInOther, false},
        {"Ctrl+W in another window", Input::kCtrlWInOther, false},
    };
    const QString title = "Resampling...";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each row, so its recorded keys and closings start empty.
        KeyRecordingWindow other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

        // The dialog's clock is this counter, which moves on by 1000 at each reading. Updates so
        // become due without real time passing.
        std::uint32_t ticks = 0;
        auto* dialog = new CXProgressDLG(std::make_unique<QtProgressWindow>(), [&ticks] { return ticks += 1000; });
        dialog->ProgressInitializeByText(1000000, 20, CXString(title.toStdString()), "Blocks to process:", 1, 1);
        dialog->ProgressStart(1);
        QWidget* progress = TopLevelTitled(title);
        ASSERT_NE(progress, nullptr);

        // The operation runs until it is stopped, or for a while after the
        // input (Stop's click by its key comes a moment after the key).
        OSStatus status = kStatusNoErr;
        bool sent = false;
        QElapsedTimer sinceInput;
        std::int32_t block = 0;
        // Ends when the operation is told to stop, or half a second after the input, long enough
        // for a late stop to show. The block limit ends the loop if the progress window never
        // becomes active, and the check of sent below then fails.
        while (status == kStatusNoErr && (!sent || sinceInput.elapsed() < 500) && block < 100000) {
            status = dialog->ProgressUpdate(++block);
            QTest::qSleep(1);
            // The input is sent once, and not before the progress window is active. Until then the
            // updates go on, as they handle the waiting events that make it so.
            if (sent || !progress->isActiveWindow())
                continue;
            sent = true;
            sinceInput.start();
            switch (c.input) {
            case Input::kClickStop: {
                // The Stop button is found by its control ID, which only a CXWindow can look up,
                // hence the cast.
                auto* stop = dynamic_cast<CXWindow*>(progress)->FindControlByID(ProgressWindow::kControlSignature,
                                                                              QtProgressWindow::kStopButtonID);
                ASSERT_NE(stop, nullptr);
                QTest::mouseClick(stop, Qt::LeftButton);
                break;
            }
            case Input::kEscInProgress:
                ASSERT_EQ(QGuiApplication::focusWindow(), progress->windowHandle());
                // The key goes to the window that has the focus, as a typed key would, and not
                // straight to a chosen widget.
                QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
                break;
            case Input::kCloseBox:
                progress->close();
                break;
            case Input::kEscInOther:
            case Input::kCtrlWInOther:
                // The other window must really have the focus before the key is sent. Otherwise
                // the key would go to the progress window, and the row would test the wrong thing.
                other.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
                ASSERT_EQ(QGuiApplication::focusWindow(), other.windowHandle());
                if (c.input == Input::kEscInOther)
                    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
                else
                    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_W, Qt::ControlModifier);
                break;
            }
        }
        EXPECT_TRUE(sent) << "the progress window became active";
        // After a stop, ProgressUpdate returns the cancelled status, which is what ends the loop.
        // In the last two rows it must have stayed at success.
        EXPECT_EQ(status, c.stops ? kStatusUserCanceled : kStatusNoErr);
        EXPECT_TRUE(progress->isVisible()) << "the progress window stays up while the operation runs";
        // The window may go only now. The key block on the other windows ends with it, as the
        // checks below show.
        dialog->ProgressEnd();
        dialog->Release(nullptr);

        EXPECT_TRUE(other.mKeys.empty()) << "no key reached the other window";
        EXPECT_EQ(other.mCloses, 0);
        // The other window takes its keys again once the operation ended.
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        QTest::keyClick(other.windowHandle(), Qt::Key_Escape);
        QTest::keyClick(other.windowHandle(), Qt::Key_W, Qt::ControlModifier);
        // Counts the Escapes alone, so other recorded presses, such as that of the Control key
        // itself, don't matter.
        EXPECT_EQ(std::count(other.mKeys.begin(), other.mKeys.end(), Qt::Key_Escape), 1);
        EXPECT_EQ(other.mCloses, 1);
    }
}
