// A VST plug-in's own editor in the effect window of a slot, under a private
// X server: the test runs itself again on the xcb platform against Xvfb,
// where the window holds the editor as the one child window of its native
// container, sized as the plug-in reports and resized on the next tick when
// the plug-in asks for another size; closing and reopening keeps one child.
// (Offscreen the same window holds the generic parameter view: see the
// sends mixer tests.) In the off-line sheet a real plug-in's editor sits at
// its rectangle in the view's native window until the sheet hides, and every
// embedded window hears the XEmbed messages of its embedder.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPoint>
#include <QWidget>

#ifdef VELMORA_TEST_XCB
#include <xcb/xcb.h>
#endif

#include "CAudioEffectControl.h"
#include "CAUPlugIn.h"
#include "CAudioSelection.h"
#include "CLV2World.h"
#include "CEditParameters.h"
#include "CSlotPlugInManager.h"
#include "CVSTPlugIn.h"
#include "CXAudioEffectDLG.h"
#include "CXEmbedder.h"
#include "CXOffLineEfxPlugDLG.h"
#include "CXPlugInEditorGUI.h"
#include "CXVSTPlugInEditorGUI.h"
#include "EffectsGUITestSupport.h"
#include "StForeignAllocations.h"
#include "XvfbServer.h"

namespace {

#ifdef VELMORA_TEST_EDITOR_PLUGIN

// One VST effect: the tests' plug-in with an editor.
class EditorVSTManager : public CSlotPlugInManager {
public:
    std::uint32_t GetNumOfEffects() const override { return 1; }
    std::uint32_t GetNumOfSynths() const override { return 0; }
    OSStatus GetEffectName(std::uint32_t, StringPtr outName) const override
    {
        std::memcpy(outName, "\x06" "Editor", 7);
        return 0;
    }
    OSStatus GetSynthName(std::uint32_t, StringPtr) const override { return 2397; }
    bool GetPlugInIndexByUniqueID(std::uint8_t, std::int32_t, std::uint32_t*) const override { return false; }
    OSStatus GetPlugInUniqueIDByIndex(std::uint8_t, std::uint32_t, std::int32_t* outUniqueID) const override
    {
        *outUniqueID = 1;
        return 0;
    }
    CAudioEffect* CreatePlugInInstance(std::uint8_t, std::uint32_t, float inRate) override
    {
        auto* plugIn = new CVSTPlugIn();
        if (plugIn->Load(VELMORA_TEST_EDITOR_PLUGIN, inRate) != 0) {
            plugIn->Release(nullptr);
            return nullptr;
        }
        return plugIn;
    }
    void DisposePlugInInstance(CAudioEffect** ioEffect) override
    {
        if (*ioEffect != nullptr)
            (*ioEffect)->Release(nullptr);
        *ioEffect = nullptr;
    }
};

// The number of children of an X window and its size, by xwininfo.
struct XWindowInfo {
    int children = -1;
    int width = 0;
    int height = 0;
    // The first child's place and size in the window.
    int childX = -1, childY = -1, childWidth = 0, childHeight = 0;
};
// The lines xwininfo prints about a window.
std::string XWinInfo(const std::string& inArguments)
{
    std::string text;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(("xwininfo " + inArguments + " 2>/dev/null").c_str(), "r"),
                                               ::pclose);
    char line[512];
    while (pipe && std::fgets(line, sizeof line, pipe.get()) != nullptr)
        text += line;
    return text;
}

// A widget's size in the screen's pixels, those an X11 window counts: on a
// scaled screen more than its size in Qt's units.
QSize InPixels(const QWidget& inWidget)
{
    const qreal ratio = inWidget.devicePixelRatioF();
    return {qRound(inWidget.width() * ratio), qRound(inWidget.height() * ratio)};
}

XWindowInfo Inspect(WId inWindow)
{
    XWindowInfo info;
    const std::string id = "-id " + std::to_string(inWindow);
    const std::string tree = XWinInfo("-children " + id);
    if (tree.find("no children") != std::string::npos) {
        info.children = 0;
    } else if (const std::size_t at = tree.find(" child"); at != std::string::npos) {
        const std::size_t start = tree.find_last_not_of("0123456789", at - 1) + 1;
        info.children = std::atoi(tree.substr(start, at - start).c_str());
        // A child line ends "  WxH+X+Y  +absX+absY".
        const std::string rest = tree.substr(at);
        for (std::size_t i = 1; i < rest.size(); ++i) {
            if (rest[i - 1] != ' ' || rest[i] < '0' || rest[i] > '9')
                continue;
            int w = 0, h = 0, x = 0, y = 0;
            if (std::sscanf(rest.c_str() + i, "%dx%d+%d+%d", &w, &h, &x, &y) == 4) {
                info.childWidth = w;
                info.childHeight = h;
                info.childX = x;
                info.childY = y;
                break;
            }
        }
    }
    const std::string size = XWinInfo(id);
    if (const std::size_t w = size.find("Width: "); w != std::string::npos)
        info.width = std::atoi(size.c_str() + w + 7);
    if (const std::size_t h = size.find("Height: "); h != std::string::npos)
        info.height = std::atoi(size.c_str() + h + 8);
    return info;
}

// The test plug-in in a real slot, its window made by the program's factory;
// the managers and the factory as they were once the slot has gone.
struct PlugInInSlot {
    struct Installed {
        EditorVSTManager manager;
        CSlotPlugInManager* previousManager = CSlotPlugInManager::SetVSTPlugInManager(&manager);
        CEffectSlotWindow::Factory previousFactory = CXAudioEffectDLG::Install();
        ~Installed()
        {
            CEffectSlotWindow::SetFactory(previousFactory);
            CSlotPlugInManager::SetVSTPlugInManager(previousManager);
        }
    } installed;
    CAudioEffectControl slot;
    CXAudioEffectDLG* window = nullptr;
    CXPlugInEditorGUI* view = nullptr;

    // True once the slot holds the plug-in and its editor window.
    bool Make()
    {
        CAudioEffectControl::NewEffectMsg editor{CAudioEffectControl::kKindVSTEffect, 1};
        if (slot.Initialize(0, 512) != 0 || slot.DoCommand(kSlotCmdNewEffect, &editor) != 0)
            return false;
        window = dynamic_cast<CXAudioEffectDLG*>(slot.GetEditorWindow());
        view = window != nullptr ? dynamic_cast<CXPlugInEditorGUI*>(window->GetAudioEffectGUI()) : nullptr;
        return view != nullptr;
    }
};

TEST(PlugInEditorWindowChild, TheEditorIsOneChildSizedAsThePlugInAsks)
{
    if (std::getenv("VELMORA_X11_CHILD") == nullptr)
        GTEST_SKIP() << "runs in the child process started by PlugInEditorWindow";
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    const char* const scale = std::getenv("QT_SCALE_FACTOR");
    ASSERT_NE(scale, nullptr);
    ASSERT_DOUBLE_EQ(qGuiApp->devicePixelRatio(), std::atof(scale)) << "the screen has the scale its test asked for";
    {
        PlugInInSlot made;
        ASSERT_TRUE(made.Make());
        CAudioEffectControl& slot = made.slot;
        CXAudioEffectDLG* window = made.window;
        CXPlugInEditorGUI* view = made.view;
        ASSERT_TRUE(window->HoldsEditor());
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_EQ(slot.DoCommand(kSlotCmdOpenEditWnd, nullptr), 0);
            QGuiApplication::processEvents();
            // The plug-in asked for 320 x 240 while it opened: granted on the tick.
            slot.GetAudioEffect()->DoTimePoll(nullptr);
            QGuiApplication::processEvents();
            const XWindowInfo host = Inspect(view->GetEditorHost()->winId());
            EXPECT_EQ(host.children, 1);
            EXPECT_EQ(InPixels(*window), QSize(320, 240));
            EXPECT_EQ(host.width, 320);
            EXPECT_EQ(host.height, 240);
            ASSERT_EQ(slot.DoCommand(kSlotCmdCloseEditWnd, nullptr), 0);
        }
    }
}

TEST(PlugInEditorWindowChild, AWindowClosedByTheWindowManagerShowsTheEditorAgain)
{
    if (std::getenv("VELMORA_X11_CHILD") == nullptr)
        GTEST_SKIP() << "runs in the child process started by PlugInEditorWindow";
    {
        PlugInInSlot made;
        ASSERT_TRUE(made.Make());
        CAudioEffectControl& slot = made.slot;
        CXAudioEffectDLG* window = made.window;
        CXPlugInEditorGUI* view = made.view;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_EQ(slot.DoCommand(kSlotCmdOpenEditWnd, nullptr), 0);
            QGuiApplication::processEvents();
            EXPECT_TRUE(slot.GetAudioEffect()->IsEditorOpen());
            EXPECT_EQ(Inspect(view->GetEditorHost()->winId()).children, 1)
                << "the editor sits in the window's container";
            // The title bar's close button: the window's native windows go.
            window->close();
            QGuiApplication::processEvents();
            EXPECT_FALSE(window->IsVisible());
            EXPECT_FALSE(slot.GetAudioEffect()->IsEditorOpen()) << "the editor closes with the native window";
        }
    }
}

// Waits, with a generous deadline, until inDone holds.
template <class F> bool WaitFor(F inDone)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!inDone()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

#ifdef VELMORA_TEST_XCB

// Where the window manager has put a window's frame: the place on the screen
// of the window's top ancestor below the root, that the manager made.
QPoint FrameOnScreen(xcb_connection_t* inConnection, xcb_window_t inWindow)
{
    xcb_window_t window = inWindow;
    for (;;) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(inConnection, xcb_query_tree(inConnection, window), nullptr);
        if (tree == nullptr)
            return {-1, -1};
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE)
            break;
        window = parent;
    }
    xcb_get_geometry_reply_t* place =
        xcb_get_geometry_reply(inConnection, xcb_get_geometry(inConnection, window), nullptr);
    if (place == nullptr)
        return {-1, -1};
    const QPoint at(place->x, place->y);
    std::free(place);
    return at;
}

// A user's drag of a window's title bar, as a pager asks it of the window
// manager: the frame's top left goes to inTo.
void MoveFrameAsTheUserDoes(xcb_connection_t* inConnection, xcb_window_t inWindow, QPoint inTo)
{
    const char name[] = "_NET_MOVERESIZE_WINDOW";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        inConnection, xcb_intern_atom(inConnection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    ASSERT_NE(atom, nullptr);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = inWindow;
    message.type = atom->atom;
    std::free(atom);
    // North-west gravity, x and y given, asked by the user.
    message.data.data32[0] = 1u | (1u << 8) | (1u << 9) | (2u << 12);
    message.data.data32[1] = static_cast<std::uint32_t>(inTo.x());
    message.data.data32[2] = static_cast<std::uint32_t>(inTo.y());
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(inConnection)).data;
    xcb_send_event(inConnection, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(inConnection);
}

// The user moves the editor's window and closes it, by its close box or by
// the slot's command; shown again, its frame is where the user left it, not
// where the window manager would place a new window.
TEST(PlugInEditorWindowChild, XcbAWindowShownAgainIsWhereTheUserLeftIt)
{
    if (std::getenv("VELMORA_X11_WM") == nullptr)
        GTEST_SKIP() << "runs in the child process started by PlugInEditorWindowUnderAWindowManager";
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    {
        PlugInInSlot made;
        ASSERT_TRUE(made.Make());
        CAudioEffectControl& slot = made.slot;
        CXAudioEffectDLG* window = made.window;
        const struct {
            const char* how;
            bool closeBox;
            QPoint to;
        } cases[] = {{"the close box", true, {333, 211}}, {"the slot's command", false, {97, 405}}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.how);
            ASSERT_EQ(slot.DoCommand(kSlotCmdOpenEditWnd, nullptr), 0);
            const auto id = static_cast<xcb_window_t>(window->winId());
            ASSERT_TRUE(WaitFor([&] { return window->isVisible() && window->frameGeometry() != window->geometry(); }))
                << "the window manager frames the window";
            MoveFrameAsTheUserDoes(connection, id, c.to);
            ASSERT_TRUE(WaitFor([&] { return FrameOnScreen(connection, id) == c.to && window->pos() == c.to; }))
                << "moved to " << FrameOnScreen(connection, id).x() << "," << FrameOnScreen(connection, id).y();
            if (c.closeBox)
                window->close();
            else
                ASSERT_EQ(slot.DoCommand(kSlotCmdCloseEditWnd, nullptr), 0);
            ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }));
            ASSERT_EQ(slot.DoCommand(kSlotCmdOpenEditWnd, nullptr), 0);
            const auto again = static_cast<xcb_window_t>(window->winId());
            ASSERT_TRUE(WaitFor([&] { return window->isVisible() && window->frameGeometry() != window->geometry(); }));
            // Settled: the frame stays where it first went.
            (void)WaitFor([&] { return FrameOnScreen(connection, again) == c.to; });
            const QPoint frame = FrameOnScreen(connection, again);
            EXPECT_EQ(frame, c.to) << "the frame came back at " << frame.x() << "," << frame.y();
            EXPECT_TRUE(slot.GetAudioEffect()->IsEditorOpen());
            ASSERT_EQ(slot.DoCommand(kSlotCmdCloseEditWnd, nullptr), 0);
            QCoreApplication::processEvents();
        }
    }
    xcb_disconnect(connection);
}

#endif

TEST(PlugInEditorWindowChild, TheOffLineSheetHoldsTheDistrhoEditorAtItsRectangleUntilItHides)
{
    if (std::getenv("VELMORA_X11_CHILD") == nullptr)
        GTEST_SKIP() << "runs in the child process started by PlugInEditorWindow";
    const char* const kPlugIn = "/usr/lib/vst/3BandEQ-vst.so";
    if (::access(kPlugIn, R_OK) != 0)
        GTEST_SKIP() << "the Distrho 3 Band EQ VST is not installed";
    StForeignAllocations foreign; // the editor's X11 and OpenGL libraries keep memory
    auto* eq = new CVSTPlugIn();
    ASSERT_EQ(eq->Load(kPlugIn, 44100.0f), 0);
    ASSERT_TRUE(eq->HasCustomEditor());
    Rect bounds{};
    ASSERT_EQ(eq->GetEditorRect(&bounds), 0);
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    {
        effectsgui::RecordingOwner owner;
        QWidget parent;
        parent.resize(1000, 700);
        parent.show();
        CEditorProcessing::ProcessEfxMsg message;
        message.title = "Process VST PlugIn";
        message.prms = new CEPrmsProcessEffx();
        message.selection = new CAudioSelection(2, 0, 44100);
        const CXViewNibInfoID editorView{CXVSTPlugInEditorGUI::kKind, CXVSTPlugInEditorGUI::kViewID,
                                         CXVSTPlugInEditorGUI::kClassName, "Instrument"};
        CXOffLineEfxPlugDLG* sheet = nullptr;
        ASSERT_EQ(CXOffLineEfxPlugDLG::ExecuteDialog(&parent, &owner, editorView, eq, nullptr, true, true, message,
                                                     &sheet),
                  0);
        auto* view = dynamic_cast<CXPlugInEditorGUI*>(sheet->GetAudioEffectGUI());
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->GetEditorHost(), nullptr);
        EXPECT_TRUE(eq->IsEditorOpen());
        const WId host = view->GetEditorHost()->winId();
        XWindowInfo shown;
        EXPECT_TRUE(WaitFor([&] { return (shown = Inspect(host)).children == 1; })) << shown.children;
        EXPECT_EQ(shown.childX, 0);
        EXPECT_EQ(shown.childY, 0);
        EXPECT_EQ(shown.childWidth, width);
        EXPECT_EQ(shown.childHeight, height);
        EXPECT_EQ(InPixels(*view), QSize(width, height));
        const std::vector<WId> children = CXEmbedder::Children(host);
        ASSERT_EQ(children.size(), 1u);
        const std::string child = "-id " + std::to_string(children[0]);

        sheet->ProcessCommand(kCmdDialogCancel);
        EXPECT_FALSE(eq->IsEditorOpen());
        EXPECT_TRUE(WaitFor([&] { return XWinInfo(child).find("Width:") == std::string::npos; }))
            << "the editor's window is gone once the sheet hides";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    eq->Release(nullptr);
}

TEST(PlugInEditorWindowChild, TheDistrhoLV2EditorIsOneChildOfTheWindowsContainer)
{
    if (std::getenv("VELMORA_X11_CHILD") == nullptr)
        GTEST_SKIP() << "runs in the child process started by PlugInEditorWindow";
    ::setenv("LV2_PATH", "/usr/lib/lv2", 1);
    StForeignAllocations foreign; // the editor's X11 and OpenGL libraries keep memory
    const CLV2World::PlugInEntry* entry = CLV2World::Get().FindPlugIn("http://distrho.sf.net/plugins/3BandEQ");
    if (entry == nullptr)
        GTEST_SKIP() << "the Distrho 3 Band EQ LV2 is not installed";
    auto* eq = new CAUPlugIn();
    ASSERT_EQ(eq->Load(entry->description, 44100.0f, 1), 0);
    ASSERT_TRUE(eq->HasCustomEditor());
    {
        std::unique_ptr<CEffectSlotWindow> made(
            CXAudioEffectDLG::Make(nullptr, eq, CEffectSlotWindow::Kind::kUnitEditor));
        auto* window = dynamic_cast<CXAudioEffectDLG*>(made.get());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->HoldsEditor());
        auto* view = dynamic_cast<CXPlugInEditorGUI*>(window->GetAudioEffectGUI());
        ASSERT_NE(view, nullptr);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            window->Show();
            const WId host = view->GetEditorHost()->winId();
            // The editor reports its size as it opens (ui:resize, or the
            // size of the window it made): the container takes it.
            XWindowInfo shown;
            EXPECT_TRUE(WaitFor([&] {
                eq->DoTimePoll(nullptr);
                shown = Inspect(host);
                return shown.children == 1 && shown.childWidth > 0 && shown.width == shown.childWidth &&
                       shown.height == shown.childHeight;
            })) << shown.children << " " << shown.width << "x" << shown.height << " " << shown.childWidth << "x"
                << shown.childHeight;
            EXPECT_EQ(shown.childX, 0);
            EXPECT_EQ(shown.childY, 0);
            EXPECT_EQ(window->size(), QSize(shown.childWidth, shown.childHeight));
            window->Close();
        }
    }
    EXPECT_FALSE(eq->IsEditorOpen()) << "the editor closes with its window";
    eq->Release(nullptr);
}

#ifdef VELMORA_TEST_XCB

// An effect whose "editor" is a window the test makes through its own X
// connection as a child of the window it is given, so that the test hears
// what the embedder sends it.
class XcbWindowEffect : public CAudioEffect {
public:
    explicit XcbWindowEffect(xcb_connection_t* inConnection) : mConnection(inConnection) {}
    bool HasCustomEditor() const override { return true; }
    bool IsEditorOpen() const override { return mWindow != 0; }
    OSStatus GetEditorRect(Rect* outRect) override
    {
        *outRect = Rect{0, 0, 60, 80};
        return 0;
    }
    OSStatus EditorOpen(void* inParent) override
    {
        mWindow = xcb_generate_id(mConnection);
        const auto parent = static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(inParent));
        xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, mWindow, parent, 0, 0, 80, 60, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(mConnection, mWindow);
        // A round trip: the window exists before the host looks for it.
        std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
        return 0;
    }
    OSStatus EditorClose() override
    {
        if (mWindow != 0)
            xcb_destroy_window(mConnection, mWindow);
        xcb_flush(mConnection);
        mWindow = 0;
        return 0;
    }
    xcb_window_t GetWindow() const { return mWindow; }

private:
    xcb_connection_t* mConnection;
    xcb_window_t mWindow = 0;
};

// The XEmbed messages (code, data1) that reached the test's connection.
std::vector<std::pair<std::uint32_t, std::uint32_t>> XEmbedMessages(xcb_connection_t* inConnection, std::size_t inCount)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> messages;
    WaitFor([&] {
        while (xcb_generic_event_t* event = xcb_poll_for_event(inConnection)) {
            if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
                messages.emplace_back(client->data.data32[1], client->data.data32[3]);
            }
            std::free(event);
        }
        return messages.size() >= inCount;
    });
    return messages;
}

TEST(PlugInEditorWindowChild, TheEmbeddedWindowHearsItsEmbedderAndTheWindowsActivation)
{
    if (std::getenv("VELMORA_X11_CHILD") == nullptr)
        GTEST_SKIP() << "runs in the child process started by PlugInEditorWindow";
    ASSERT_TRUE(CXEmbedder::Available());
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    auto* effect = new XcbWindowEffect(connection);
    {
        QWidget window;
        window.resize(300, 200);
        auto* view = new CXVSTPlugInEditorGUI(&window);
        ASSERT_EQ(view->SetManager(effect), 0);
        window.show();
        ASSERT_EQ(view->OpenEditor(), 0);
        const auto host = static_cast<std::uint32_t>(view->GetEditorHost()->winId());
        using Told = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
        const Told opened = XEmbedMessages(connection, 3);
        ASSERT_GE(opened.size(), 3u);
        EXPECT_EQ(opened[0], (std::pair<std::uint32_t, std::uint32_t>{CXEmbedder::kEmbeddedNotify, host}))
            << "the first message names the embedder";
        const std::uint32_t activation = opened[1].first;
        const std::uint32_t focus = opened[2].first;
        const bool active = view->isActiveWindow();
        EXPECT_EQ(activation, active ? CXEmbedder::kWindowActivate : CXEmbedder::kFocusOut);
        EXPECT_EQ(focus, active ? CXEmbedder::kFocusIn : CXEmbedder::kWindowDeactivate);

        // The window's activation changes: the embedded window follows.
        for (const bool nowActive : {false, true}) {
            EXPECT_EQ(CXEmbedder::SendActivation(static_cast<WId>(host), nowActive), 1);
            const Told told = XEmbedMessages(connection, 2);
            ASSERT_EQ(told.size(), 2u);
            EXPECT_EQ(told[0].first, nowActive ? CXEmbedder::kWindowActivate : CXEmbedder::kFocusOut);
            EXPECT_EQ(told[1].first, nowActive ? CXEmbedder::kFocusIn : CXEmbedder::kWindowDeactivate);
        }
        QEvent change(QEvent::ActivationChange);
        QCoreApplication::sendEvent(view, &change);
        EXPECT_EQ(XEmbedMessages(connection, 2).size(), 2u) << "an activation change of the view's window is passed on";
        view->SetManager(nullptr);
        effect->EditorClose();
    }
    effect->Release(nullptr);
    xcb_disconnect(connection);
}

#endif

TEST(PlugInEditorWindow, RunsUnderAPrivateXServer)
{
    if (std::getenv("VELMORA_X11_CHILD") != nullptr)
        GTEST_SKIP();
    if (std::system("command -v xwininfo >/dev/null") != 0)
        GTEST_SKIP() << "xwininfo missing";
    const std::optional<int> status = XvfbServer::RunChildTests("PlugInEditorWindowChild.*");
    if (!status)
        GTEST_SKIP() << "no private X server";
    EXPECT_EQ(*status, 0);
}

TEST(PlugInEditorWindowUnderAWindowManager, RunsUnderAPrivateXServer)
{
    if (std::getenv("VELMORA_X11_CHILD") != nullptr)
        GTEST_SKIP();
    const std::optional<int> status = XvfbServer::RunChildTests("PlugInEditorWindowChild.Xcb*", true);
    if (!status)
        GTEST_SKIP() << "no private X server or window manager";
    EXPECT_EQ(*status, 0);
}

// At 200 %, a plug-in's editor draws as many of the screen's pixels as it
// asks for: its window is half as large in Qt's units, not an editor in the
// corner of a window twice its size.
TEST(PlugInEditorWindow, FitsItsEditorOnAScaledScreen)
{
    if (std::getenv("VELMORA_X11_CHILD") != nullptr)
        GTEST_SKIP();
    if (std::system("command -v xwininfo >/dev/null") != 0)
        GTEST_SKIP() << "xwininfo missing";
    const std::optional<int> status =
        XvfbServer::RunChildTests("PlugInEditorWindowChild.TheEditorIsOneChildSizedAsThePlugInAsks:"
                                  "PlugInEditorWindowChild.TheOffLineSheetHoldsTheDistrhoEditorAtItsRectangleUntilItHides",
                                  false, 2);
    if (!status)
        GTEST_SKIP() << "no private X server";
    EXPECT_EQ(*status, 0);
}

#endif

} // namespace
