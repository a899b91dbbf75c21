// Window sizing and lookups, help tags, and the windowed application's tick
// and signal handling on Qt's event loop.
#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "CTimePoller.h"
#include "CXView.h"
#include "CXWindow.h"
#include "CXWindowedApplication.h"
#include "FrameworkTestSupport.h"
#include "StLocale.h"
#include "StatusCodes.h"
#include "TabOrder.h"

namespace {

// Checks windows loaded by name, their controls and tab order, help texts, and the application's
// life on a real Qt event loop. The application tests call InitApplication first; Run then blocks
// until something quits the loop, so whatever is to happen during it is put on timers beforehand.
// This receiver counts the ticks that arrive in that time. It is registered by address, so it has
// to be removed before it goes out of scope.
class TickCounter : public CTimePollReceiver {
public:
    int mTicks = 0;
    void DoTimePoll(EventRecord*) override { ++mTicks; }
};

} // namespace

TEST(WindowTest, SizesAndLimits)
{
    CXWindow window("Transport", "Generator");
    ASSERT_TRUE(window.IsLoaded());
    EXPECT_EQ(window.GetBounds(nullptr), kStatusMissingObject);
    window.move(100, 50);
    // From x = 100 a width of 32767 would end at 32867, past the largest 16-bit coordinate, so the
    // width is cut to 32667.
    window.ResizeWindowTo(32767, 200);
    EXPECT_EQ(window.x() + window.width(), 32767) << "the right edge stops at 32767";
    window.SetMinMaxSize({20, 30, 400, 500});
    const Rect limits = window.GetMinMaxSize();
    EXPECT_EQ(limits, (Rect{20, 30, 400, 500}));
    // Setting what was just read must change nothing, so limits can be saved and restored without
    // drifting.
    window.SetMinMaxSize(limits);
    EXPECT_EQ(window.GetMinMaxSize(), limits);
}

TEST(WindowTest, MaximiseFillsTheScreenLessTheMarginsThatFit)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        std::int16_t left, top;
        QRect expected;
    };
    // A margin moves the left or top edge in and leaves the right and bottom edges on the
    // screen's. A margin as large as the screen or larger is ignored for its own direction only:
    // in the last two cases the other one still applies.
    const Case cases[] = {
        {0, 0, area},
        {40, 22, area.adjusted(40, 22, 0, 0)},
        {static_cast<std::int16_t>(area.width()), 10, area.adjusted(0, 10, 0, 0)}, // too wide: kept
        {5, static_cast<std::int16_t>(area.height() + 1), area.adjusted(5, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        CXWindow window("Transport", "Generator");
        ASSERT_TRUE(window.IsLoaded());
        EXPECT_EQ(window.MaximazeWindowToMainDisplay(c.left, c.top), kStatusNoErr);
        // The frame with its title bar has to match the area, not just the content.
        EXPECT_EQ(window.frameGeometry(), c.expected) << "margins " << c.left << ", " << c.top;
    }
}

TEST(WindowTest, ControlsByID)
{
    CXWindow window("Transport", "Generator");
    const ControlID play{TypeCode("cBtn"), 10100};
    ASSERT_NE(window.FindControlByID(play), nullptr);
    // This reserved ID leads to the root control itself.
    EXPECT_EQ(window.FindControlByID(CXWindow::kContentViewID), window.GetRootControl());
    EXPECT_EQ(window.DisableControlByID(play), kStatusNoErr);
    EXPECT_FALSE(window.FindControlByID(play)->isEnabled());
    EXPECT_EQ(window.HideControlByID({TypeCode("cBtn"), 1}), kStatusMissingObject);
    // A window that cannot be loaded is still constructed; the failure shows only in IsLoaded and
    // GetLoadStatus, so callers must ask.
    CXWindow missing("NoSuchWindow", "Generator");
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.GetLoadStatus(), kStatusFileNotFound);
}

// The generic editor of a plug-in lists its parameters in a scroll area,
// which takes the focus itself: Tab still goes through the fields in it.
TEST(WindowTest, TabGoesThroughTheFieldsOfAScrollArea)
{
    QWidget window;
    window.resize(300, 300);
    auto* before = new QLineEdit(&window);
    before->setGeometry(10, 10, 100, 20);
    auto* scroller = new QScrollArea(&window);
    scroller->setGeometry(10, 50, 200, 150);
    auto* rows = new QWidget;
    rows->resize(180, 100);
    auto* first = new QLineEdit(rows);
    first->setGeometry(0, 0, 100, 20);
    auto* second = new QLineEdit(rows);
    second->setGeometry(0, 40, 100, 20);
    // Until here rows has no parent; setWidget hands it to the scroll area, which deletes it.
    scroller->setWidget(rows);
    auto* after = new QLineEdit(&window);
    after->setGeometry(10, 250, 100, 20);
    window.show();
    EXPECT_EQ(TabOrder::Next(&window, first, true), second);
    EXPECT_EQ(TabOrder::Next(&window, second, false), first);
    // Going forward from the last inner field leads out of the area, and going back from the field
    // after it leads in again at the last one. The scroll area itself is never returned as a stop.
    EXPECT_EQ(TabOrder::Next(&window, second, true), after);
    EXPECT_EQ(TabOrder::Next(&window, after, false), second);
}

TEST(ViewHelpTest, ExtendedTextWhileCtrlIsHeld)
{
    TestClock clock;
    QWidget parent;
    parent.resize(100, 100);
    auto* view = new CXView(&parent);
    view->setGeometry(10, 10, 40, 20);
    parent.show();
    const std::string main = "Play";
    const std::string extended = "Play from the cursor";
    view->SetHelpStrings(&main, &extended);
    // Sends the tooltip event straight to the view and reads what Qt then shows, so no hovering or
    // waiting is needed.
    const auto help = [view] {
        QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view, &event);
        return QToolTip::text().toStdString();
    };
    EXPECT_EQ(help(), "Play");
    // The held keys are read from the test clock, so assigning them here stands for pressing Ctrl.
    TestClock::sModifiers = kModifierCtrl;
    EXPECT_EQ(help(), "Play from the cursor");
    view->SetHelpStrings(nullptr, nullptr);
    std::string got;
    view->GetHelpStrings(&got, nullptr);
    EXPECT_EQ(got, "Play") << "null leaves a text as it was";
    // The tooltip belongs to the whole program, so it is taken down before the next test.
    QToolTip::hideText();
}

TEST(WindowedApplicationTest, TicksRunOnTheEventLoopAndSIGTERMQuits)
{
    CXWindowedApplication application;
    ASSERT_EQ(application.InitApplication(), kStatusNoErr);
    TickCounter counter;
    CTimePoller::AddReceiverToTimePoller(&counter);
    // Raised from inside the running loop, after time for about nine ticks of 33 ms; the test asks
    // for at least one.
    QTimer::singleShot(300, [] { std::raise(SIGTERM); });
    bool timedOut = false;
    // Keeps a lost signal from hanging the test: the loop ends after ten seconds and timedOut
    // reports it.
    QTimer::singleShot(10000, [&timedOut] {
        timedOut = true;
        QCoreApplication::quit();
    });
    application.Run();
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(application.GetState(), CXWindowedApplication::kQuitting);
    EXPECT_GT(counter.mTicks, 0) << "the 33 ms tick reached its receivers";
    CTimePoller::RemoveReceiverToTimePoller(&counter);
}

// Under a decimal-comma desktop locale, the C library's numbers (what plug-ins
// and loaded libraries print and parse) keep the point once the application
// has started; its texts keep the user's locale.
TEST(WindowedApplicationTest, NumbersOfTheCLibraryKeepThePointUnderACommaLocale)
{
    const StLocale locale = StLocale::DecimalComma();
    if (!locale.IsSet())
        GTEST_SKIP() << "no decimal-comma locale generated on this machine";
    // Copied into a string, because a later setlocale call may overwrite the buffer it returns.
    const std::string ctype = std::setlocale(LC_CTYPE, nullptr);
    CXWindowedApplication application;
    ASSERT_EQ(application.InitApplication(), kStatusNoErr);
    char text[16] = {0};
    // With the comma in force this would print 0,5, and strtod below would stop at the point and
    // return 0.
    std::snprintf(text, sizeof text, "%.1f", 0.5);
    EXPECT_STREQ(text, "0.5");
    EXPECT_DOUBLE_EQ(std::strtod("0.25", nullptr), 0.25);
    // Only the number format may change: the character type category must be the one in force
    // before the start.
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), ctype);
}
