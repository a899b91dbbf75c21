// The CD burner's dialogs: the drive choice keeps each drive's index (a
// nameless drive is listed, not dropped), the speed menu, the progress in
// whole percent and the Cancel of the burning window.
#include <string>
#include <vector>

#include <QComboBox>
#include <QDialog>
#include <QProgressBar>

#include "../../Support/Qt/ScriptedModalRunner.h"
#include "CXBurnDialogs.h"
#include "PlayListGUITestSupport.h"

namespace {

using namespace plgui;

class BurnDialogsTest : public PlayListWindowTest {
protected:
    // Picks the menu item with the text and presses OK (or Cancel).
    void Pick(const std::string& inText, bool inOK = true)
    {
        mRunner.mAction = [this, inText, inOK](QDialog& ioDialog) {
            auto* menu = ioDialog.findChild<QComboBox*>("menu");
            ASSERT_NE(menu, nullptr);
            mItems.clear();
            for (int n = 0; n < menu->count(); ++n)
                mItems.push_back(menu->itemText(n).toStdString());
            mCurrent = menu->currentText().toStdString();
            menu->setCurrentIndex(menu->findText(QString::fromStdString(inText)));
            if (inOK)
                ioDialog.accept();
            else
                ioDialog.reject();
        };
    }

    ScriptedModalRunner mRunner;
    CXBurnDialogs mDialogs;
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
    Pick("Drive A", false);
    EXPECT_EQ(mDialogs.ChooseDevice(drives, 0), -1) << "Cancel";
}

TEST_F(BurnDialogsTest, TheSpeedMenuProgressAndCancel)
{
    std::uint32_t speed = 0; // the burner has chosen no speed yet
    Pick("8x");
    EXPECT_TRUE(mDialogs.ChooseSpeed({4, 8, 16, 24}, &speed));
    EXPECT_EQ(mItems, (std::vector<std::string>{"4x", "8x", "16x", "24x"}));
    EXPECT_EQ(mCurrent, "24x") << "the fastest speed at first";
    EXPECT_EQ(speed, 8u);
    Pick("N/A", false);
    EXPECT_FALSE(mDialogs.ChooseSpeed({}, &speed));
    EXPECT_EQ(mItems, std::vector<std::string>{"N/A"});

    mDialogs.Show("Drive A");
    mDialogs.SetProgress(0.999f);
    EXPECT_EQ(mDialogs.GetProgressBar()->value(), 99) << "never rounded up to a finished burn";
    EXPECT_EQ(CXBurnDialogs::Percent(1.0f), 100);
    EXPECT_TRUE(mDialogs.Idle());
    mDialogs.Cancel();
    EXPECT_FALSE(mDialogs.Idle());
    mDialogs.Hide();
    EXPECT_FALSE(mDialogs.GetBurnWindow()->isVisible());
}

} // namespace
