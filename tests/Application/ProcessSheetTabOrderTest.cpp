// Tab in a Process sheet opened from the editor window's Process menu goes
// through its controls by their place, row by row from the top and left to
// right within a row, and Shift-Tab goes back the same way.
#include "AppTestSupport.h"

#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "ActiveEditorTestSupport.h"
#include "CAudioFileEditorDoc.h"
#include "CVelmoraApp.h"
#include "CXCommandActions.h"
#include "CXOffLineEfxPlugDLG.h"
#include "CXWindow.h"

using namespace apptest;

namespace {

// The open off-line effect sheet on the window.
CXOffLineEfxPlugDLG* OpenSheet(QWidget* inWindow)
{
    for (QWidget* widget : inWindow->findChildren<QWidget*>())
        if (auto* sheet = dynamic_cast<CXOffLineEfxPlugDLG*>(widget);
            sheet != nullptr && sheet->GetHost() != nullptr && sheet->GetHost()->isVisible())
            return sheet;
    return nullptr;
}

class ProcessSheetTabOrderTest : public AppDialogsFixture {
protected:
    void SetUp() override
    {
        AppDialogsFixture::SetUp();
        mFile = (fs::path(Home()) / "tone.wav").string();
        WriteWave(mFile);
        ASSERT_TRUE(mApp.StartUp());
        mEditor = OpenInActiveEditor(mApp, mFile);
        ASSERT_NE(mEditor, nullptr);
    }
    void TearDown() override
    {
        QuitWithoutSaving(mApp, mDialogs);
        AppDialogsFixture::TearDown();
    }

    CVelmoraApp mApp;
    std::string mFile;
    CAudioFileEditorDoc* mEditor = nullptr;
};

TEST_F(ProcessSheetTabOrderTest, TabGoesThroughTheChangeGainSheetRowByRow)
{
    CXWindow* window = mEditor->GetDocWindow();
    QAction* item = ItemIn(*window->GetMenuBar(), EditorCmd::kChangeGain);
    ASSERT_NE(item, nullptr);
    CXCommandActions::UpdateStatus(item);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    QCoreApplication::processEvents();
    CXOffLineEfxPlugDLG* sheet = OpenSheet(window);
    ASSERT_NE(sheet, nullptr) << "the Change Gain sheet is on the window";
    QDialog* host = sheet->GetHost();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host, 30000));

    // The controls the focus visits, from the one that has it, until it
    // comes back to it.
    const auto visit = [&](Qt::KeyboardModifiers inModifiers) {
        std::vector<QWidget*> visited;
        QWidget* first = QApplication::focusWidget();
        if (first == nullptr)
            return visited;
        visited.push_back(first);
        for (int n = 0; n < 100; ++n) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, inModifiers);
            QWidget* now = QApplication::focusWidget();
            if (now == nullptr || now == first)
                break;
            visited.push_back(now);
        }
        return visited;
    };
    // Three sliders in rows of their own, each with its value field, two of
    // them with a menu beside them, the preview's Stop, Play and Cycle
    // buttons, then Cancel and OK.
    const std::vector<QWidget*> forward = visit(Qt::NoModifier);
    ASSERT_EQ(forward.size(), 13u);
    const auto placeOf = [&](QWidget* inWidget) { return QRect(inWidget->mapTo(host, QPoint(0, 0)), inWidget->size()); };
    // One round from the control nearest the top left corner: each next
    // control is to the right in the same row, or in a row further down.
    std::size_t start = 0;
    for (std::size_t i = 1; i < forward.size(); ++i) {
        const QRect a = placeOf(forward[i]);
        const QRect b = placeOf(forward[start]);
        if (a.top() < b.top() || (a.top() == b.top() && a.left() < b.left()))
            start = i;
    }
    std::vector<QWidget*> round(forward.begin() + static_cast<std::ptrdiff_t>(start), forward.end());
    round.insert(round.end(), forward.begin(), forward.begin() + static_cast<std::ptrdiff_t>(start));
    std::vector<std::string> names;
    for (QWidget* widget : round) {
        const QRect place = placeOf(widget);
        names.push_back(std::string(widget->metaObject()->className()) + " at " + std::to_string(place.x()) + "," +
                        std::to_string(place.y()));
    }
    for (std::size_t i = 1; i < round.size(); ++i) {
        const QRect before = placeOf(round[i - 1]);
        const QRect after = placeOf(round[i]);
        const bool sameRow = after.center().y() >= before.top() && after.center().y() <= before.bottom();
        if (sameRow)
            EXPECT_GT(after.left(), before.left()) << names[i - 1] << " then " << names[i];
        else
            EXPECT_GT(after.center().y(), before.bottom()) << names[i - 1] << " then " << names[i];
    }
    // Shift-Tab visits the same controls the other way round.
    std::vector<QWidget*> backward = visit(Qt::ShiftModifier);
    ASSERT_EQ(backward.size(), forward.size());
    EXPECT_EQ(backward.front(), forward.front());
    for (std::size_t i = 1; i < forward.size(); ++i)
        EXPECT_EQ(backward[i], forward[forward.size() - i]) << i;
    sheet->ProcessCommand(kCmdDialogCancel);
    QCoreApplication::processEvents();
}

} // namespace
