// The About window: the name and version over the picture, application-
// modal; the web button opens the product's page and leaves it open; only
// OK closes it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QTest>

#include <cstdlib>
#include <string>

#include "CXAboutDLG.h"
#include "Qt/ScriptedModalRunner.h"

namespace {

std::vector<std::string> sOpened;

OSStatus RecordURL(const std::string& inURL)
{
    sOpened.push_back(inURL);
    return 0;
}

QAbstractButton* ButtonWithID(QDialog& inHost, const char* inID)
{
    for (QAbstractButton* button : inHost.findChildren<QAbstractButton*>())
        if (button->property("controlID").toString() == QLatin1String(inID))
            return button;
    return nullptr;
}

TEST(AboutWindowTest, ShowsTheVersionTheWebButtonKeepsItOpenAndOKClosesIt)
{
    sOpened.clear();
    const CXAboutDLG::URLLauncher previous = CXAboutDLG::SetURLLauncher(&RecordURL);
    ScriptedModalRunner runner;
    std::string shown;
    bool openAfterWeb = false;
    bool pictureShown = false;
    runner.mAction = [&](QDialog& ioHost) {
        for (QLabel* label : ioHost.findChildren<QLabel*>()) {
            if (label->property("controlID").toString() == QLatin1String("abtD:1200"))
                shown = label->text().toStdString();
            if (label->property("controlID").toString() == QLatin1String("cImg:1000"))
                pictureShown = !label->pixmap().isNull();
        }
        QAbstractButton* web = ButtonWithID(ioHost, "abtD:2000");
        QAbstractButton* ok = ButtonWithID(ioHost, "cxDL:1000");
        ASSERT_NE(web, nullptr);
        ASSERT_NE(ok, nullptr);
        // A picture for whoever looks at the window without a display.
        if (const char* folder = std::getenv("VELMORA_GRAB_FOLDER"))
            ioHost.grab().save(QString::fromStdString(std::string(folder) + "/about.png"));
        web->click();
        openAfterWeb = ioHost.isVisible() && ioHost.result() == 0;
        ok->click();
    };
    EXPECT_EQ(CXAboutDLG::ExecuteDialog("Velmora 3.5.3 build 508"), 0);
    CXAboutDLG::SetURLLauncher(previous);
    EXPECT_EQ(shown, "Velmora 3.5.3 build 508");
    EXPECT_TRUE(pictureShown);
    EXPECT_TRUE(openAfterWeb);
    ASSERT_EQ(sOpened.size(), 1u);
    EXPECT_EQ(sOpened[0].rfind("https://", 0), 0u);
}

// Return and Enter close the window as OK does, even with the focus on the
// web button (Space would press that one), and open no page.
TEST(AboutWindowTest, ReturnAndEnterAreOKWhereverTheFocusIs)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        sOpened.clear();
        const CXAboutDLG::URLLauncher previous = CXAboutDLG::SetURLLauncher(&RecordURL);
        ScriptedModalRunner runner;
        bool closed = false;
        runner.mAction = [&](QDialog& ioHost) {
            QAbstractButton* web = ButtonWithID(ioHost, "abtD:2000");
            ASSERT_NE(web, nullptr);
            web->setFocus();
            QTest::keyClick(web, key);
            closed = !ioHost.isVisible() && ioHost.result() == 1;
        };
        EXPECT_EQ(CXAboutDLG::ExecuteDialog("Velmora 3.5.3 build 508"), 0);
        CXAboutDLG::SetURLLauncher(previous);
        EXPECT_EQ(runner.mRuns, 1);
        EXPECT_TRUE(closed);
        EXPECT_TRUE(sOpened.empty()) << sOpened.front();
    }
}

} // namespace
