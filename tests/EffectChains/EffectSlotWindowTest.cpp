// The effect windows the application makes for slots: a slot stores whether
// its window is shown and where, and a slot that reads the record shows its
// new window there; disposing of the effect deletes the window.

#include "ChainTestSupport.h"
#include "CEffectSlotWindow.h"
#include "EngineTestDoubles.h"

namespace {

// Keeps visibility, title and bounds in plain members so that a test can read what a slot did to
// its window without any window system. The count of living objects shows when a window has been
// deleted.
class FakeWindow : public CEffectSlotWindow {
public:
    FakeWindow() { ++sAlive; }
    ~FakeWindow() override { --sAlive; }
    bool IsVisible() const override { return mVisible; }
    void Show() override { mVisible = true; }
    void Close() override { mVisible = false; }
    void SetTitle(const char* inTitle) override { mTitle = inTitle; }
    Rect GetBounds() const override { return mBounds; }
    void MoveTo(std::int16_t inLeft, std::int16_t inTop) override
    {
        // Bottom and right are worked out first, because they need the old top and left. Moving
        // the starting bounds (top 10, left 20, bottom 310, right 420) to left 55, top 66 gives
        // bottom 310 - 10 + 66 = 366 and right 455, so the size stays 300 by 400.
        mBounds.bottom = static_cast<std::int16_t>(mBounds.bottom - mBounds.top + inTop);
        mBounds.right = static_cast<std::int16_t>(mBounds.right - mBounds.left + inLeft);
        mBounds.top = inTop;
        mBounds.left = inLeft;
    }

    // Has the factory's signature; the window belongs to the slot that asked for it, and nothing
    // in the test deletes it.
    static CEffectSlotWindow* Make(CAudioEffectControl*, CAudioEffect*, Kind) { return new FakeWindow(); }
    static inline int sAlive = 0;

    bool mVisible = false;
    std::string mTitle;
    Rect mBounds{10, 20, 310, 420};
};

// The factory is shared by the whole process, so the one in use before is kept and put back for
// the tests that follow.
class EffectSlotWindow : public ChainTest {
protected:
    EffectSlotWindow() : mPrevious(CEffectSlotWindow::SetFactory(&FakeWindow::Make)) {}
    ~EffectSlotWindow() override { CEffectSlotWindow::SetFactory(mPrevious); }
    CEffectSlotWindow::Factory mPrevious;
};

TEST_F(EffectSlotWindow, AShownWindowIsStoredAndShownAgainWhereItWas)
{
    CAudioEffectControl slot;
    ASSERT_EQ(slot.Initialize(0, 512), 0);
    CAudioEffectControl::NewEffectMsg message{1, CBuiltInEffectTable::kIDDelayWFbk};
    ASSERT_EQ(slot.DoCommand(kSlotCmdNewEffect, &message), 0);
    // The cast is unchecked but holds, as the factory installed by the fixture makes nothing but
    // FakeWindow. The window exists as soon as the effect does and stays hidden until the open
    // command.
    auto* window = static_cast<FakeWindow*>(slot.GetEditorWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->mTitle, "Delay");
    slot.DoCommand(kSlotCmdOpenEditWnd, nullptr);
    // Moved away from the default 20, 10 before writing, so a new window that ignored the record
    // could not pass.
    window->MoveTo(55, 66);
    MemoryStream stream;
    ASSERT_EQ(slot.WriteProjectData(&stream, nullptr), 0);

    CAudioEffectControl other;
    ASSERT_EQ(other.Initialize(0, 512), 0);
    stream.Rewind();
    ASSERT_EQ(other.ReadProjectData(&stream, nullptr), 0);
    auto* shown = static_cast<FakeWindow*>(other.GetEditorWindow());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->mVisible);
    EXPECT_EQ(shown->mBounds.left, 55);
    EXPECT_EQ(shown->mBounds.top, 66);

    // Both slots have a window at this point, so the count is compared with its earlier value;
    // only the second slot's window may go.
    const int alive = FakeWindow::sAlive;
    other.DoCommand(kSlotCmdDisposeEffect, nullptr);
    EXPECT_EQ(other.GetEditorWindow(), nullptr);
    EXPECT_EQ(FakeWindow::sAlive, alive - 1);
}

} // namespace
