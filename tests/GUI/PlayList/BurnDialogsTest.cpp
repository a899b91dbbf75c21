// The CD burner's dialogs: the drive choice keeps each drive's index (a
// nameless drive is listed, not dropped), the speed menu and Start / Cancel
// as the burner's commands, the progress in whole percent and the Cancel of
// the burning window.
#include <string>
#include <utility>
#include <vector>

#include <QComboBox>
#include <QDialog>
#include <QProgressBar>

#include "../../Support/Qt/ScriptedModalRunner.h"
#include "../../Support/CommandRecordingBurner.h"
#include "CXBurnDialogs.h"
#include "PlayListGUITestSupport.h"
#include "StatusCodes.h"

namespace {

using namespace plgui;

// Drives the burner's dialogs without a user and checks what they return or send. Pick arms the
// scripted runner with an answer, and the next dialog call runs that answer, which also records
// the menu's items and its first choice. A drive choice comes back as an index, while speed, start
// and cancel reach a burner that records its commands. Pick must therefore be called before each
// modal dialog.
class BurnDialogsTest : public PlayListWindowTest {
protected:
    // Picks the menu item with the text and presses OK (or Cancel).
    void Pick(const std::string& inText, bool inOK = true)
    {
        // The text and the flag are captured by value because the action runs after Pick has
        // returned.
        mRunner.mAction = [this, inText, inOK](QDialog& ioDialog) {
            auto* menu = ioDialog.findChild<QComboBox*>("menu");
            ASSERT_NE(menu, nullptr);
            mItems.clear();
            for (int n = 0; n < menu->count(); ++n)
                mItems.push_back(menu->itemText(n).toStdString());
            // Read before the index changes, so it holds the dialog's own first choice and not the
            // scripted one.
            mCurrent = menu->currentText().toStdString();
            menu->setCurrentIndex(menu->findText(QString::fromStdString(inText)));
            if (inOK)
                ioDialog.accept();
            else
                ioDialog.reject();
        };
    }

    BurnDialogsTest() { mBurner->SetDialogs(&mDialogs); }
    // The dialogs are a member and are destroyed after this body, so the burner drops its pointer
    // to them before it is released.
    ~BurnDialogsTest() override
    {
        mBurner->SetDialogs(nullptr);
        mBurner->Release(nullptr);
    }

    using Commands = CommandRecordingBurner::Commands;

    ScriptedModalRunner mRunner;
    CXBurnDialogs mDialogs;
    CommandRecordingBurner* mBurner = new CommandRecordingBurner();
    std::vector<std::string> mItems;
    std::string mCurrent;
};

TEST_F(BurnDialogsTest, ANamelessDriveIsListedAndEveryItemKeepsItsDrive)
{
    const std::vector<std::string> drives{"Drive A", "", "Drive C"};
    Pick("Drive C");
    EXPECT_EQ(mDialogs.ChooseDevice(drives, 0), 2) << "the third item burns on index 2";
    EXPECT_EQ(mItems, (std::vector<std::string>{"Drive A", "Unknown device 1", "Drive C"}));
    Pick("Unknown device 1");
    EXPECT_EQ(mDialogs.ChooseDevice(drives, 2), 1);
    EXPECT_EQ(mCurrent, "Drive C") << "the current drive is chosen at first";
    // "Drive A" has index 0, so the -1 can only come from cancelling, not from the item picked.
    Pick("Drive A", false);
    EXPECT_EQ(mDialogs.ChooseDevice(drives, 0), -1) << "Cancel";
}

TEST_F(BurnDialogsTest, TheSpeedMenuProgressAndCancel)
{
    // Picks a speed other than the preselected 24x, so the recorded 8 proves that the choice is
    // sent. The speed has to reach the burner before the start command.
    Pick("8x");
    mDialogs.OfferSpeeds({4, 8, 16, 24});
    EXPECT_EQ(mItems, (std::vector<std::string>{"4x", "8x", "16x", "24x"}));
    EXPECT_EQ(mCurrent, "24x") << "the fastest speed at first";
    EXPECT_EQ(mBurner->commands, (Commands{{kBurnerCmdSetSpeed, 8}, {kBurnerCmdStart, 0}}));
    EXPECT_EQ(mBurner->GetSpeed(), 8u);

    mBurner->commands.clear();
    Pick("N/A", false);
    mDialogs.OfferSpeeds({});
    EXPECT_EQ(mItems, std::vector<std::string>{"N/A"});
    EXPECT_EQ(mBurner->commands, (Commands{{kBurnerCmdCancel, 0}})) << "Cancel, and no speed";
    EXPECT_FALSE(mDialogs.Idle());
    // A null pointer and a negative speed are each refused with their own status, and the earlier
    // speed of 8 stays set.
    EXPECT_EQ(mBurner->DoCommand(kBurnerCmdSetSpeed, nullptr), kStatusNilPointer);
    std::int32_t negative = -4;
    EXPECT_EQ(mBurner->DoCommand(kBurnerCmdSetSpeed, &negative), kStatusBadArgument);
    EXPECT_EQ(mBurner->GetSpeed(), 8u);

    // Emptied again so that the last comparison sees only what the burning window sends.
    mBurner->commands.clear();
    mDialogs.Show("Drive A");
    // 99.9 percent is cut to 99; only a full 1.0 gives 100.
    mDialogs.SetProgress(0.999f);
    EXPECT_EQ(mDialogs.GetProgressBar()->value(), 99) << "never rounded up to a finished burn";
    EXPECT_EQ(CXBurnDialogs::Percent(1.0f), 100);
    // Idle tells whether to go on: true while the burn runs, false once Cancel was pressed. The
    // cancelled speed menu above no longer counts here.
    EXPECT_TRUE(mDialogs.Idle());
    mDialogs.Cancel();
    EXPECT_FALSE(mDialogs.Idle());
    EXPECT_EQ(mBurner->commands, (Commands{{kBurnerCmdCancel, 0}})) << "the burning window's Cancel";
    mDialogs.Hide();
    EXPECT_FALSE(mDialogs.GetBurnWindow()->isVisible());
}

} // namespace
