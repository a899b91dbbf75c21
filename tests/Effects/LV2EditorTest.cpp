// A plug-in's own X11 editor inside a window of ours, on an X server the
// test starts (Xvfb); and the values the host tells an editor.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "LV2TestSupport.h"
#include "StLV2SearchPath.h"

#if defined(VELMORA_TEST_LV2_METER_PATH)

// An editor shows what the plug-in reports on its output controls (meters,
// positions): the host hands the values of the last run to it on the tick.
// The tests' meter editor writes each peak it is told back into "echo".
TEST(LV2Editor, OutputControlsOfTheLastRunReachTheEditorOnItsIdle)
{
    const StLV2SearchPath path(VELMORA_TEST_LV2_METER_PATH, StLV2SearchPath::System::kLeftOut);
    const CLV2World::PlugInEntry* entry = CLV2World::Get().FindPlugIn("urn:velmora:test:meter");
    ASSERT_NE(entry, nullptr) << "the tests' meter bundle is on the path";
    lv2test::PlugInPtr meter(new CAUPlugIn);
    ASSERT_EQ(meter->Load(entry->description, 44100.0f, 1), 0);
    meter->DoTurnOn(1);
    ASSERT_TRUE(meter->HasCustomEditor());
    const std::int32_t echo = lv2test::ParameterOf(*meter, "echo");
    ASSERT_GE(echo, 0);
    const auto echoIndex = static_cast<std::uint32_t>(echo);
    // The editor never makes a window: any parent will do.
    ASSERT_EQ(meter->EditorOpen(reinterpret_cast<void*>(std::uintptr_t{1})), 0);

    constexpr std::uint32_t kFrames = 64;
    for (const float level : {0.5f, 0.25f, 0.75f}) {
        std::vector<float> left(kFrames, level), right(kFrames, -level / 2.0f), outLeft(kFrames), outRight(kFrames);
        float* in[2] = {left.data(), right.data()};
        float* out[2] = {outLeft.data(), outRight.data()};
        std::uint32_t produced = 0;
        ASSERT_EQ(meter->ProcessAudioBuffers(0, in, out, 2, kFrames, &produced, 0, 44100.0f, 0), 0);
        EXPECT_EQ(meter->EditorIdle(), 0);
        EXPECT_EQ(meter->GetAUParameterValue(echoIndex), level) << "the peak the editor was told";
        // Told once: a value the editor has seen is not sent again.
        meter->DoSetParameterValue(echo, 0.0f);
        EXPECT_EQ(meter->EditorIdle(), 0);
        EXPECT_EQ(meter->GetAUParameterValue(echoIndex), 0.0f);
    }
    EXPECT_EQ(meter->EditorClose(), 0);
}

#endif

#if defined(VELMORA_TEST_X11)

#include <X11/Xlib.h>
#include <string>
#include <thread>

#include "StForeignAllocations.h"
#include "XvfbServer.h"

using namespace lv2test;

namespace {

unsigned int ChildCount(::Display* inDisplay, Window inWindow)
{
    ::XSync(inDisplay, False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (::XQueryTree(inDisplay, inWindow, &root, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        ::XFree(children);
    return count;
}

// Polls for the editor's own connection to reach the server (no timing is
// asserted: the wait only bounds a hung server).
unsigned int WaitForChildren(::Display* inDisplay, Window inWindow, unsigned int inWanted, CAUPlugIn& inPlugIn)
{
    unsigned int count = ChildCount(inDisplay, inWindow);
    for (int i = 0; i < 500 && count != inWanted; ++i) {
        inPlugIn.EditorIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        count = ChildCount(inDisplay, inWindow);
    }
    return count;
}

} // namespace

TEST(LV2Editor, ThreeBandEQOpensAsOneChildOfTheGivenWindowAndCloses)
{
    StForeignAllocations foreign; // the editor's X11 and OpenGL libraries keep memory
    PlugInPtr eq = Load(kThreeBandEQ);
    if (eq == nullptr)
        GTEST_SKIP() << "the DPF 3 Band EQ is not installed";
    EXPECT_TRUE(eq->HasCustomEditor());
    EXPECT_FALSE(CAUPlugIn::GetAUNoEditorsUseAppleGUI());
    PlugInPtr amp = Load(kAmp);
    ASSERT_NE(amp, nullptr);
    EXPECT_FALSE(amp->HasCustomEditor());
    EXPECT_EQ(amp->EditorOpen(reinterpret_cast<void*>(std::uintptr_t{1})), kStatusMissingObject);
    EXPECT_EQ(eq->EditorOpen(nullptr), kStatusNilPointer);

    XvfbServer server;
    if (!server.IsRunning())
        GTEST_SKIP() << "Xvfb could not be started";
    ::Display* display = ::XOpenDisplay(server.GetDisplay().c_str());
    ASSERT_NE(display, nullptr);
    const Window window = ::XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 400, 300, 0, 0, 0);
    ::XMapWindow(display, window);
    ::XSync(display, False);
    EXPECT_EQ(ChildCount(display, window), 0u);

    ASSERT_EQ(eq->EditorOpen(reinterpret_cast<void*>(static_cast<std::uintptr_t>(window))), 0);
    EXPECT_TRUE(eq->IsEditorOpen());
    EXPECT_EQ(WaitForChildren(display, window, 1, *eq), 1u);
    ASSERT_EQ(eq->EditorClose(), 0);
    EXPECT_FALSE(eq->IsEditorOpen());
    EXPECT_EQ(WaitForChildren(display, window, 0, *eq), 0u);

    ::XDestroyWindow(display, window);
    ::XCloseDisplay(display);
}

#endif
