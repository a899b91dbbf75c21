// Where windows go: whole inside the screen's available area, new ones
// cascaded on the one in front, stored places moved in, and the menu bar a
// window carries above its content.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolButton>

#include "CWindowBounds.h"
#include "CWindowPlacement.h"
#include "CXWindow.h"

// Checks the placement arithmetic on plain rectangles first, then on real windows. FitInto and
// Cascade work on a given area, so their cases use fixed numbers; the tests with windows ask for
// the area of the actual screen and compute their expectations from it. The menu bar tests follow
// one height through the window: it is added above the content, which keeps its size, and it has
// to be kept up to date when the font changes later.
TEST(WindowPlacementTest, AFrameIsMovedAndIfNeedBeShrunkIntoTheArea)
{
    // The area starts at y = 30 and is 970 high, so its lower edge lies at 1000.
    const QRect area(0, 30, 1600, 970);
    struct Case {
        QRect frame;
        QRect fitted;
    };
    // Moving comes before shrinking. In the second case 247 + 803 = 1050 is 50 too low, so y
    // becomes 197; in the third 1200 + 800 = 2000 is 400 too far right, so x becomes 800. Both
    // keep their size. Only a frame larger than the area loses any.
    const Case cases[] = {
        {{100, 100, 800, 600}, {100, 100, 800, 600}},    // inside: stays
        {{0, 247, 1600, 803}, {0, 197, 1600, 803}},      // bottom below the edge: moved up
        {{1200, 100, 800, 600}, {800, 100, 800, 600}},   // right edge out: moved left
        {{200, -20, 800, 600}, {200, 30, 800, 600}},     // title bar above the top: moved down
        {{-50, 10, 2000, 1200}, {0, 30, 1600, 970}},     // larger than the area: shrunk to it
    };
    for (const Case& c : cases)
        EXPECT_EQ(CWindowPlacement::FitInto(c.frame, area), c.fitted) << c.frame.x() << "," << c.frame.y();
}

TEST(WindowPlacementTest, NewWindowsCascadeOnTheOneInFrontAndWrapBackToTheCorner)
{
    const QRect area(0, 30, 1600, 970);
    const int step = CWindowPlacement::kCascadeStep;
    // An empty rectangle stands for no window in front, and the new one starts in the corner.
    const QRect first = CWindowPlacement::Cascade({}, area.size(), area);
    EXPECT_EQ(first, area) << "the first fills the area";
    // A full-size window one step in would cross the right and lower edges, so it loses that step
    // in width and height.
    const QRect second = CWindowPlacement::Cascade(first, area.size(), area);
    EXPECT_EQ(second, QRect(step, 30 + step, 1600 - step, 970 - step)) << "a step further, still whole on screen";
    const QRect third = CWindowPlacement::Cascade(second, QSize(400, 300), area);
    EXPECT_EQ(third, QRect(2 * step, 30 + 2 * step, 400, 300)) << "a smaller one keeps its size";
    // A step further down the new window would end at 700 + step + 300, below the area's edge at
    // 1000.
    const QRect far(900, 700, 400, 250);
    EXPECT_EQ(CWindowPlacement::Cascade(far, QSize(400, 300), area).topLeft(), area.topLeft())
        << "too far down and right: back to the corner";
}

TEST(WindowPlacementTest, AStoredPlaceOffTheScreenIsMovedIn)
{
    QWidget window(nullptr, Qt::Window);
    const QRect area = CWindowPlacement::AvailableArea(&window);
    ASSERT_FALSE(area.isEmpty());
    struct Case {
        Rect stored; // top, left, bottom, right
    };
    // Rect holds 16-bit coordinates, and a braced initialiser does not accept an int that might
    // not fit.
    const auto short16 = [](int inValue) { return static_cast<std::int16_t>(inValue); };
    // The first place hangs out below, the second on the right with its top above the area, and
    // the third is three times as large as the area in both directions.
    const Case cases[] = {
        {{short16(area.bottom() - 100), short16(area.left() + 10), short16(area.bottom() + 200), short16(area.left() + 310)}},
        {{short16(area.top() - 40), short16(area.right() - 50), short16(area.top() + 160), short16(area.right() + 250)}},
        {{short16(area.top()), short16(area.left()), short16(area.top() + 3 * area.height()),
          short16(area.left() + 3 * area.width())}},
    };
    for (const Case& c : cases) {
        CWindowBounds::RestoreBounds(&window, c.stored);
        const QRect frame = CWindowPlacement::FrameOf(&window);
        // Only lying inside is required here, whatever the exact place; the exact one is checked
        // for the place that fits.
        EXPECT_TRUE(area.contains(frame)) << c.stored.left << "," << c.stored.top;
    }
    // A place that fits stays exactly where it was stored.
    const Rect fits{short16(area.top() + 20), short16(area.left() + 30), short16(area.top() + 220),
                    short16(area.left() + 330)};
    CWindowBounds::RestoreBounds(&window, fits);
    EXPECT_EQ(CWindowPlacement::FrameOf(&window), QRect(area.left() + 30, area.top() + 20, 300, 200));
}

TEST(WindowPlacementTest, AMenuBarSitsAboveTheContentWhichKeepsItsSize)
{
    CXWindow window("Transport", "Generator");
    ASSERT_TRUE(window.IsLoaded());
    // Opens the limits wide so that they do not interfere with the sizes set below.
    window.SetMinMaxSize({0, 0, 32767, 32767});
    const QSize content = window.GetRootControl()->size();
    const QSize windowSize = window.size();
    auto* bar = new QMenuBar;
    bar->addMenu(QStringLiteral("File"));
    // The bar was made without a parent; from here on it is a child of the window, which deletes
    // it.
    window.SetMenuBar(bar);
    const int height = window.GetMenuBarHeight();
    ASSERT_GT(height, 0);
    EXPECT_EQ(bar->parentWidget(), &window);
    EXPECT_EQ(window.GetRootControl()->geometry(), QRect(QPoint(0, height), content));
    // The window grows by the height of the bar, so that the content moves down without being
    // squeezed.
    EXPECT_EQ(window.size(), windowSize + QSize(0, height));
    EXPECT_EQ(window.sizeHint().height(), windowSize.height() + height);

    window.SetContentSize(500, 300);
    window.show();
    EXPECT_EQ(window.GetRootControl()->geometry(), QRect(0, height, 500, 300)) << "the content is sized, not the bar";
    EXPECT_EQ(window.size(), QSize(500, 300 + height));
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 500, height)) << "the bar spans the window";

    // Null takes the bar away again: the content returns to the top and the window loses the
    // height it had gained.
    window.SetMenuBar(nullptr);
    EXPECT_EQ(window.GetMenuBarHeight(), 0);
    EXPECT_EQ(window.GetRootControl()->pos(), QPoint(0, 0));
    EXPECT_EQ(window.size(), QSize(500, 300));
}

namespace {

// A desktop theme (qt6ct, Plasma) gives the program its font once the
// windows are made; the larger font holds for the rest of a test only.
class LaterDesktopFont {
public:
    // Enlarges the program's font by 1.6 for as long as the object lives and returns once the
    // windows have reacted.
    LaterDesktopFont() : mBefore(QApplication::font())
    {
        QFont larger = mBefore;
        // A font set in pixels reports a point size of -1, so it is scaled by its pixel size
        // instead; 8 / 5 is the same 1.6 in whole numbers.
        if (mBefore.pointSizeF() > 0.0)
            larger.setPointSizeF(mBefore.pointSizeF() * 1.6);
        else
            larger.setPixelSize(mBefore.pixelSize() * 8 / 5);
        QApplication::setFont(larger);
        SettleWindows();
    }
    ~LaterDesktopFont()
    {
        QApplication::setFont(mBefore);
        // The windows must have gone back to the old font before the next test measures anything.
        SettleWindows();
    }

private:
    // The change reaches the windows, then what they do about it runs.
    static void SettleWindows()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }

    QFont mBefore;
};

// Returns the bar it was given, so that a new one can be made, filled and kept in a single
// expression. Ownership stays with the caller.
QMenuBar* BarOfMenus(QMenuBar* ioBar)
{
    for (const char* title : {"File", "Edit", "Process", "Markers", "Settings", "Window", "Help"})
        ioBar->addMenu(QString::fromLatin1(title));
    return ioBar;
}

// Every title drawn in the bar: none of them moved behind the button that
// holds the ones without room.
bool ShowsEveryTitle(QMenuBar& inBar)
{
    // This is the object name Qt itself gives the button. If no such button is found, the check of
    // the rectangles below decides alone.
    const auto* more = inBar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    if (more != nullptr && more->isVisible())
        return false;
    // A title that is cut off fails here, and so does one without a place, since QRect::contains
    // answers false for a null rectangle.
    for (QAction* action : inBar.actions())
        if (!inBar.rect().contains(inBar.actionGeometry(action)))
            return false;
    return true;
}

} // namespace

TEST(WindowPlacementTest, AMenuBarFollowsAFontTheDesktopGivesAfterTheWindowIsMade)
{
    CXWindow window("Transport", "Generator");
    ASSERT_TRUE(window.IsLoaded());
    window.SetMinMaxSize({0, 0, 32767, 32767});
    QMenuBar* bar = BarOfMenus(new QMenuBar);
    window.SetMenuBar(bar);
    window.SetContentSize(300, 200);
    window.show();
    const int smallHeight = window.GetMenuBarHeight();

    // Declared after the window and so destroyed before it: the window is still there when the old
    // font comes back.
    const LaterDesktopFont font;
    const int height = window.GetMenuBarHeight();
    EXPECT_GT(height, smallHeight);
    // Compared with the window's present width instead of 300, since the larger titles may have
    // made the window wider.
    EXPECT_EQ(bar->geometry(), QRect(0, 0, window.width(), height));
    EXPECT_GE(height, bar->sizeHint().height()) << "the titles have the height they need";
    EXPECT_EQ(window.GetRootControl()->y(), height) << "the content below the bar";
    EXPECT_EQ(window.GetRootControl()->height(), 200) << "the content keeps its height";
    EXPECT_EQ(window.height(), 200 + height);
    EXPECT_TRUE(ShowsEveryTitle(*bar));
}

TEST(WindowPlacementTest, AMainWindowStaysWideEnoughForItsTitlesInALaterFont)
{
    QMainWindow window;
    BarOfMenus(window.menuBar());
    // Far too narrow for seven titles, so the width has to come from the WidenForMenuBar call.
    window.resize(100, 100);
    CWindowPlacement::WidenForMenuBar(&window, *window.menuBar());
    window.show();
    // The starting point must hold before the font changes, or the checks below would prove
    // nothing about the change.
    ASSERT_TRUE(ShowsEveryTitle(*window.menuBar()));

    const LaterDesktopFont font;
    // Measured with the larger font in force. WidenForMenuBar is not called again, so the window
    // has to follow the font by itself.
    const int wanted = CWindowPlacement::MenuBarWidth(*window.menuBar());
    // On a narrower screen the window could not show every title, so the test stops here instead
    // of failing on the width.
    ASSERT_LE(wanted, CWindowPlacement::AvailableArea(&window).width()) << "the test wants room for the titles";
    EXPECT_GE(window.width(), wanted);
    // The minimum has to grow as well, or the window could be made too narrow for its titles
    // again.
    EXPECT_GE(window.minimumWidth(), wanted);
    EXPECT_TRUE(ShowsEveryTitle(*window.menuBar()));
}
