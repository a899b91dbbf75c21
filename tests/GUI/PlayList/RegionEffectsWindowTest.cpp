// A region's effects window: made on first demand through the maker the
// application installs, titled after the region and retitled on rename,
// shown, toggled and hidden through the PlayList's commands.
#include <string>

#include <QWidget>

#include "CPlayListRegionPrms.h"
#include "CXPlayListRegionGUI.h"
#include "PlayListGUITestSupport.h"

namespace {

using namespace plgui;

// Wires the region views into the PlayList for as long as a test runs. The constructor installs
// two static makers, one for a region's view and one for its effects window. The destructor sets
// both back to null, so that a later fixture in the same process does not inherit them.
class RegionEffectsWindowTest : public PlayListWindowTest {
protected:
    RegionEffectsWindowTest()
    {
        CPlayList::InstallRegionViewFactory(&CXPlayListRegionGUI::MakeForRegion);
        // A plain tool window stands for the real mixer, so the tests need no effects and ignore
        // the handler and generator passed in.
        CXPlayListRegionGUI::InstallMixerWindowMaker(
            [](CCommandHandler*, CAudioGenerator*) { return new QWidget(nullptr, Qt::Tool); });
    }
    ~RegionEffectsWindowTest() override
    {
        CPlayList::InstallRegionViewFactory(nullptr);
        CXPlayListRegionGUI::InstallMixerWindowMaker(nullptr);
    }

    // Answers null when the region's view is of another class. The ID must belong to an existing
    // region, since its parameters are used unchecked.
    CXPlayListRegionGUI* View(std::int32_t inID) const
    {
        return dynamic_cast<CXPlayListRegionGUI*>(mPlayList->GetRegionPrmsByID(inID)->GetPlayListItemGUI());
    }
};

TEST_F(RegionEffectsWindowTest, TheWindowIsTitledAfterTheRegionAndToggles)
{
    AddThree();
    const std::int32_t id = mPlayList->PlayOrderToRegionID(1);
    CXPlayListRegionGUI* view = View(id);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetMixerWnd(), nullptr) << "no window before the first demand";

    CPlayList::TrackValueParams show{id, 1.0, 0.0};
    mPlayList->DoCommand(kPLCmdShowRegionEffects, &show);
    QWidget* window = view->GetMixerWnd();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle().toStdString(), "one - Effx");

    const CXString name("Intro");
    CPlayList::TextParams rename{id, &name};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdSetRegionName, &rename), 0);
    EXPECT_EQ(window->windowTitle().toStdString(), "Intro - Effx");

    // Without an argument the call flips the present state: visible to hidden here, then back.
    EXPECT_EQ(view->ShowHideMixerWnd(), 0);
    EXPECT_FALSE(window->isVisible()) << "toggling a visible window hides it";
    EXPECT_EQ(view->ShowHideMixerWnd(), 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(view->GetMixerWnd(), window) << "the same window comes back";
    // Closing through the widget itself must leave the window alive, because the view still holds
    // the pointer and the next command shows it again.
    window->close();
    mPlayList->DoCommand(kPLCmdShowRegionEffects, &show);
    EXPECT_EQ(view->GetMixerWnd(), window);
    EXPECT_TRUE(window->isVisible());

    // Hiding a window never made makes it, hidden.
    CXPlayListRegionGUI* other = View(mPlayList->PlayOrderToRegionID(2));
    EXPECT_EQ(other->ShowHideMixerWnd(false), 0);
    ASSERT_NE(other->GetMixerWnd(), nullptr);
    EXPECT_FALSE(other->GetMixerWnd()->isVisible());
    EXPECT_EQ(other->GetMixerWnd()->windowTitle().toStdString(), "two - Effx");
}

} // namespace
