// Display modes: setters, displayers and the global level and time setters.
#include <gtest/gtest.h>

#include <vector>

#include "CLevelDisplayer.h"
#include "CLevelDisplayerSetter.h"
#include "CTimeDisplayer.h"
#include "CTimeDisplayerSetter.h"

namespace {

// Records the modes it was asked to show.
template <typename Base>
class RecordingDisplayer : public Base {
public:
    // Keeps the modes in call order, so a test sees both which modes arrived and how often the
    // hook ran.
    std::vector<std::int16_t> shown;

protected:
    OSStatus SetDisplayModeSelf() override
    {
        // Reads the mode back from the displayer, so the base has to store the new mode before it
        // calls this hook.
        shown.push_back(this->GetDisplayMode());
        return 0;
    }
};

class DisplayModesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The global setters and the default modes outlive a test: a displayer of the next test
        // would otherwise join a leftover setter or start in a leftover mode.
        CLevelDisplayerSetter::ReleaseLevelDisplayerSetter();
        CTimeDisplayerSetter::ReleaseTimeDisplayerSetter();
        CLevelDisplayerSetter::SetDefaultLevelDisplayMode(0);
        CTimeDisplayerSetter::SetDefaultTimeDisplayMode(0);
    }
};

} // namespace

TEST_F(DisplayModesTest, SetterPassesItsModeToEveryDisplayerInOrder)
{
    CLevelDisplayerSetter::AssignLevelDisplayerSetter(new CLevelDisplayerSetter);
    // A displayer made while the global setter exists joins it by itself, which is why the count
    // is 2 without any call that links them.
    RecordingDisplayer<CLevelDisplayer> first;
    RecordingDisplayer<CLevelDisplayer> second;
    CLevelDisplayerSetter* setter = CLevelDisplayerSetter::GetLevelDisplayerSetter();
    EXPECT_EQ(setter->GetDisplayerCount(), 2u);

    EXPECT_EQ(setter->SetDisplayMode(2), 0);
    EXPECT_EQ(first.shown, std::vector<std::int16_t>{2});
    EXPECT_EQ(second.GetDisplayMode(), 2);
}

TEST_F(DisplayModesTest, ModesOutsideTheKindAreRefused)
{
    struct Case {
        std::int16_t mode;
        OSStatus level;
        OSStatus time;
    };
    // Levels take the modes 0 to 2 and times 0 to 3, so mode 3 tells the two ranges apart.
    const Case cases[] = {{0, 0, 0}, {2, 0, 0}, {3, kStatusDisplayModeRefused, 0},
                          {4, kStatusDisplayModeRefused, kStatusDisplayModeRefused},
                          {-1, kStatusDisplayModeRefused, kStatusDisplayModeRefused}};
    CLevelDisplayerSetter::AssignLevelDisplayerSetter(new CLevelDisplayerSetter);
    CTimeDisplayerSetter::AssignTimeDisplayerSetter(new CTimeDisplayerSetter);
    RecordingDisplayer<CLevelDisplayer> level;
    RecordingDisplayer<CTimeDisplayer> time;
    for (const Case& c : cases) {
        // A refused mode must leave the last accepted one: after row 2 the level stays at 2
        // through 3, 4 and -1.
        const std::int16_t levelBefore = level.GetDisplayMode();
        EXPECT_EQ(CLevelDisplayerSetter::GetLevelDisplayerSetter()->SetDisplayMode(c.mode), c.level) << c.mode;
        EXPECT_EQ(level.GetDisplayMode(), c.level == 0 ? c.mode : levelBefore) << c.mode;
        EXPECT_EQ(CTimeDisplayerSetter::GetTimeDisplayerSetter()->SetDisplayMode(c.mode), c.time) << c.mode;
        // Set on the displayer itself, the mode meets the same limits as on its setter.
        EXPECT_EQ(level.SetDisplayMode(c.mode), c.level) << c.mode;
        EXPECT_EQ(CLevelDisplayerSetter::SetDefaultLevelDisplayMode(c.mode), c.level) << c.mode;
        EXPECT_EQ(CTimeDisplayerSetter::SetDefaultTimeDisplayMode(c.mode), c.time) << c.mode;
    }
    CTimeDisplayerSetter::SetDefaultTimeDisplayMode(1);
    // The refused -1 must not overwrite the default of 1 set just before.
    EXPECT_EQ(CTimeDisplayerSetter::SetDefaultTimeDisplayMode(-1), kStatusDisplayModeRefused);
    EXPECT_EQ(CTimeDisplayerSetter::GetDefaultTimeDisplayMode(), 1);
    CDisplayerSetter base;
    EXPECT_EQ(base.SetDisplayMode(99), 0); // the base setter accepts every mode
}

TEST_F(DisplayModesTest, DisplayerMadeWithoutAGlobalSetterTakesTheDefault)
{
    EXPECT_EQ(CTimeDisplayerSetter::SetDefaultTimeDisplayMode(7), 0); // unchecked without a setter
    CTimeDisplayerSetter::SetDefaultTimeDisplayMode(3);
    RecordingDisplayer<CTimeDisplayer> time;
    EXPECT_EQ(time.GetDisplayMode(), 3);
    EXPECT_EQ(time.GetDisplayerSetter(), nullptr);
    // Without a setter a displayer refuses even a mode within the range, keeps its 3 and does not
    // call its hook.
    EXPECT_EQ(time.SetDisplayMode(1), kStatusDisplayModeRefused);
    EXPECT_EQ(time.GetDisplayMode(), 3);
    EXPECT_TRUE(time.shown.empty());

    // A setter made later starts in the default too.
    CTimeDisplayerSetter::AssignTimeDisplayerSetter(new CTimeDisplayerSetter);
    EXPECT_EQ(CTimeDisplayerSetter::GetTimeDisplayerSetter()->GetDisplayMode(), 3);
}

TEST_F(DisplayModesTest, DisplayerFollowsOnlyItsLatestSetter)
{
    CDisplayerSetter first(1);
    CDisplayerSetter second(2);
    RecordingDisplayer<CDisplayer> displayer;
    // Joining hands the setter's current mode over at once; no mode is set here in between.
    displayer.SetDisplayerSetter(&first);
    EXPECT_EQ(displayer.GetDisplayMode(), 1);
    displayer.SetDisplayerSetter(&second);
    EXPECT_EQ(displayer.GetDisplayMode(), 2);
    // Joining the second setter has to remove the displayer from the first one's list, or the 5
    // below would still reach it.
    EXPECT_EQ(first.GetDisplayerCount(), 0u);
    EXPECT_EQ(second.GetDisplayerCount(), 1u);
    first.SetDisplayMode(5);
    EXPECT_EQ(displayer.GetDisplayMode(), 2);
}

TEST_F(DisplayModesTest, DestroyedDisplayersAndSettersLeaveNoDanglingLinks)
{
    // Made on the heap so that the test can destroy it while a displayer is still linked.
    auto* setter = new CDisplayerSetter(1);
    {
        // The inner scope destroys the displayer before its setter. If it did not sign off, the
        // next mode would be passed to a dead object.
        RecordingDisplayer<CDisplayer> gone;
        gone.SetDisplayerSetter(setter);
        EXPECT_EQ(setter->GetDisplayerCount(), 1u);
    }
    EXPECT_EQ(setter->GetDisplayerCount(), 0u);
    EXPECT_EQ(setter->SetDisplayMode(2), 0); // nothing left to call

    RecordingDisplayer<CDisplayer> survivor;
    survivor.SetDisplayerSetter(setter);
    delete setter;
    // The setter's destructor clears the link on the displayer's side, which then refuses modes
    // like one that never had a setter.
    EXPECT_EQ(survivor.GetDisplayerSetter(), nullptr);
    EXPECT_EQ(survivor.SetDisplayMode(1), kStatusDisplayModeRefused);

    // Replacing the global setter detaches the displayers of the old one.
    CLevelDisplayerSetter::AssignLevelDisplayerSetter(new CLevelDisplayerSetter);
    RecordingDisplayer<CLevelDisplayer> level;
    CLevelDisplayerSetter::AssignLevelDisplayerSetter(new CLevelDisplayerSetter);
    EXPECT_EQ(level.GetDisplayerSetter(), nullptr);
}
