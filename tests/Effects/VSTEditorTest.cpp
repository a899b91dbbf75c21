// Plug-in editors in a real X11 window on a private Xvfb server: the editor
// opens as a child of the caller's window, its size requests reach the views
// on the next tick, and closing it removes the child.

#ifdef VELMORA_TEST_EDITOR_PLUGIN

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "CManagerGUI.h"
#include "CVSTPlugIn.h"
#include "StForeignAllocations.h"
#include "XvfbServer.h"

namespace {

// Records each editor resize the manager announces, in order, so a test can check both the sizes
// and how often they were sent.
class ResizeView : public CManagerGUI {
public:
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override
    {
        if (inMessage == kEffCmdEditorResize) {
            // The message parameter points at two consecutive floats, which are copied here into
            // the pair.
            const auto* size = static_cast<const float*>(inParam);
            mSizes.emplace_back(size[0], size[1]);
        }
    }
    std::vector<std::pair<float, float>> mSizes;
};

class VSTEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here also keeps the test body from running, but TearDown still runs, which is why
        // it checks mDisplay for null.
        if (!mServer.IsRunning())
            GTEST_SKIP() << "Xvfb did not start";
        mDisplay = XOpenDisplay(mServer.GetDisplay().c_str());
        ASSERT_NE(mDisplay, nullptr);
        mParent = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 640, 480, 0, 0, 0);
        XMapWindow(mDisplay, mParent);
        // Waits until the server has handled the requests, so that the window exists before its ID
        // is passed to a plug-in.
        XSync(mDisplay, False);
    }
    void TearDown() override
    {
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
    }

    // The children of the caller's window with their sizes.
    std::vector<std::pair<int, int>> Children()
    {
        XSync(mDisplay, False);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        std::vector<std::pair<int, int>> sizes;
        // Zero means that the query failed. The result is then an empty list, the same as for a
        // window without children.
        if (XQueryTree(mDisplay, mParent, &root, &parent, &children, &count) == 0)
            return sizes;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(mDisplay, children[i], &attributes) != 0)
                sizes.emplace_back(attributes.width, attributes.height);
        }
        // Xlib allocates the child list, so it must be released with XFree; the pointer stays null
        // when there are no children.
        if (children != nullptr)
            XFree(children);
        return sizes;
    }
    // An X11 window is an integer ID. The ID itself travels as the pointer value, and nothing may
    // dereference it.
    void* WindowArgument() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(mParent)); }

    // The server is a member of the fixture, so it outlives TearDown, which closes the display
    // connection first.
    XvfbServer mServer;
    Display* mDisplay = nullptr;
    Window mParent = 0;
};

} // namespace

TEST_F(VSTEditorTest, OpensAChildOfTheEditorRectAndPassesASizeRequestOnTheNextTick)
{
    CVSTPlugIn plugIn;
    ASSERT_EQ(plugIn.Load(VELMORA_TEST_EDITOR_PLUGIN, 44100.0f), 0);
    ResizeView view;
    ASSERT_EQ(view.SetManager(&plugIn), 0);
    ASSERT_TRUE(plugIn.HasCustomEditor());
    Rect rect;
    ASSERT_EQ(plugIn.GetEditorRect(&rect), 0);
    EXPECT_EQ(rect, (Rect{0, 0, 200, 300}));
    EXPECT_EQ(plugIn.EditorClose(), CVSTPlugIn::kStatusEditorState) << "not open yet";

    ASSERT_EQ(plugIn.EditorOpen(WindowArgument()), 0);
    EXPECT_TRUE(plugIn.IsEditorOpen());
    EXPECT_TRUE(plugIn.IsNeedingEditorIdle());
    // A second open is refused while the editor is open, and the single child checked next shows
    // that it added no window.
    EXPECT_EQ(plugIn.EditorOpen(WindowArgument()), CVSTPlugIn::kStatusEditorState);
    EXPECT_EQ(Children(), (std::vector<std::pair<int, int>>{{rect.right - rect.left, rect.bottom - rect.top}}));

    EXPECT_TRUE(view.mSizes.empty()) << "the request waits for the tick";
    // Two ticks but one recorded size: the first tick delivers the request and uses it up, so the
    // second has nothing to send.
    plugIn.DoTimePoll(nullptr);
    plugIn.DoTimePoll(nullptr);
    EXPECT_EQ(view.mSizes, (std::vector<std::pair<float, float>>{{320.0f, 240.0f}}));

    ASSERT_EQ(plugIn.EditorClose(), 0);
    EXPECT_FALSE(plugIn.IsEditorOpen());
    EXPECT_TRUE(Children().empty());
    EXPECT_EQ(plugIn.EditorClose(), CVSTPlugIn::kStatusEditorState);
    // Detaches the view while the plug-in it listens to still exists.
    view.SetManager(nullptr);
}

TEST_F(VSTEditorTest, ADistrhoEditorOpensInTheWindow)
{
    const char* path = "/usr/lib/vst/3BandEQ-vst.so";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no 3 Band EQ";
    StForeignAllocations foreign; // the editor's OpenGL and X11 libraries keep memory
    CVSTPlugIn plugIn;
    ASSERT_EQ(plugIn.Load(path, 44100.0f), 0);
    ASSERT_EQ(plugIn.DoTurnOn(1), 0);
    ASSERT_TRUE(plugIn.HasCustomEditor());
    Rect rect;
    ASSERT_EQ(plugIn.GetEditorRect(&rect), 0);
    ASSERT_EQ(plugIn.EditorOpen(WindowArgument()), 0);
    // The rectangle is read again because an editor may settle its size only when it opens. The
    // child window is compared with this second reading.
    ASSERT_EQ(plugIn.GetEditorRect(&rect), 0);
    const auto children = Children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0], std::make_pair(rect.right - rect.left, rect.bottom - rect.top));
    plugIn.DoTimePoll(nullptr);
    ASSERT_EQ(plugIn.EditorClose(), 0);
    EXPECT_TRUE(Children().empty());
}

TEST(VSTEditor, WithoutADisplayNoEditorIsOffered)
{
    const char* saved = std::getenv("DISPLAY");
    // The value is copied before the variable is removed, since the pointer from getenv need not
    // stay valid afterwards. The pointer itself is later only tested for null, to tell an unset
    // variable from an empty one.
    const std::string restore = saved != nullptr ? saved : "";
    ::unsetenv("DISPLAY");
    CVSTPlugIn plugIn;
    ASSERT_EQ(plugIn.Load(VELMORA_TEST_EDITOR_PLUGIN, 44100.0f), 0);
    EXPECT_FALSE(plugIn.HasCustomEditor());
    int window = 1;
    // Any non-null address will do as the window here, because the open is refused for want of a
    // display.
    EXPECT_EQ(plugIn.EditorOpen(&window), CVSTPlugIn::kStatusEditorState);
    // DISPLAY is put back only if it was set before; otherwise it stays unset, as it was.
    if (saved != nullptr)
        ::setenv("DISPLAY", restore.c_str(), 1);
}

#endif
