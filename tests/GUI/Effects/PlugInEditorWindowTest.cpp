// A VST plug-in's own editor in the effect window of a slot, under a private
// X server: the test runs itself again on the xcb platform against Xvfb,
// where the window holds the editor as the one child window of its native
// container, sized as the plug-in reports and resized on the next tick when
// the plug-in asks for another size; closing and reopening keeps one child.
// (Offscreen the same window holds the generic parameter view: see the
// sends mixer tests.)

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <unistd.h>

#include <QGuiApplication>
#include <QWidget>

#include "CAudioEffectControl.h"
#include "CSlotPlugInManager.h"
#include "CVSTPlugIn.h"
#include "CXAudioEffectDLG.h"
#include "CXPlugInEditorGUI.h"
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
    }
    const std::string size = XWinInfo(id);
    if (const std::size_t w = size.find("Width: "); w != std::string::npos)
        info.width = std::atoi(size.c_str() + w + 7);
    if (const std::size_t h = size.find("Height: "); h != std::string::npos)
        info.height = std::atoi(size.c_str() + h + 8);
    return info;
}

TEST(PlugInEditorWindowChild, TheEditorIsOneChildSizedAsThePlugInAsks)
{
    if (std::getenv("VELMORA_X11_CHILD") == nullptr)
        GTEST_SKIP() << "runs in the child process started by PlugInEditorWindow";
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    EditorVSTManager manager;
    CSlotPlugInManager* previousManager = CSlotPlugInManager::SetVSTPlugInManager(&manager);
    CEffectSlotWindow::Factory previousFactory = CXAudioEffectDLG::Install();
    {
        CAudioEffectControl slot;
        ASSERT_EQ(slot.Initialize(0, 512), 0);
        CAudioEffectControl::NewEffectMsg editor{CAudioEffectControl::kKindVSTEffect, 1};
        ASSERT_EQ(slot.DoCommand(kSlotCmdNewEffect, &editor), 0);
        auto* window = dynamic_cast<CXAudioEffectDLG*>(slot.GetEditorWindow());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->HoldsEditor());
        auto* view = dynamic_cast<CXPlugInEditorGUI*>(window->GetAudioEffectGUI());
        ASSERT_NE(view, nullptr);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_EQ(slot.DoCommand(kSlotCmdOpenEditWnd, nullptr), 0);
            QGuiApplication::processEvents();
            // The plug-in asked for 320 x 240 while it opened: granted on the tick.
            slot.GetAudioEffect()->DoTimePoll(nullptr);
            QGuiApplication::processEvents();
            const XWindowInfo host = Inspect(view->GetEditorHost()->winId());
            EXPECT_EQ(host.children, 1);
            EXPECT_EQ(window->width(), 320);
            EXPECT_EQ(window->height(), 240);
            EXPECT_EQ(host.width, 320);
            EXPECT_EQ(host.height, 240);
            ASSERT_EQ(slot.DoCommand(kSlotCmdCloseEditWnd, nullptr), 0);
        }
    }
    CEffectSlotWindow::SetFactory(previousFactory);
    CSlotPlugInManager::SetVSTPlugInManager(previousManager);
}

TEST(PlugInEditorWindow, RunsUnderAPrivateXServer)
{
    if (std::getenv("VELMORA_X11_CHILD") != nullptr)
        GTEST_SKIP();
    if (std::system("command -v Xvfb >/dev/null && command -v xwininfo >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb or xwininfo missing";
    XvfbServer server;
    if (!server.IsRunning())
        GTEST_SKIP() << "Xvfb did not start";
    char self[4096] = {0};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    const std::string command = "VELMORA_X11_CHILD=1 DISPLAY=" + server.GetDisplay() + " '" + std::string(self) +
                                "' --gtest_filter=PlugInEditorWindowChild.* -platform xcb";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

#endif

} // namespace
