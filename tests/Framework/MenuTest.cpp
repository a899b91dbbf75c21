// Menus and the controls that carry them: items, marks, metacharacters, the
// chosen item kept through inserts and deletes, the range following the
// items, and the wrapper's messages.
#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include "CAppTextTraits.h"
#include "CVLMATextTraits.h"
#include "CXControlWrapper.h"
#include "CXMenu.h"
#include "CXMenuButtonStyle.h"
#include "CXMenuController.h"
#include "CXStaticTextWrapper.h"
#include "FrameworkTestSupport.h"
#include "StatusCodes.h"

namespace {

// A pop-up with items A, B, C and item 3 chosen.
struct PopupFixture {
    // The box is filled inside the controller's initializer, so the three items and the choice are
    // there before the controller first sees the box. Qt counts from 0 and the controller from 1:
    // index 2 is item 3.
    static QComboBox* Filled(QComboBox& ioBox)
    {
        ioBox.addItems({"A", "B", "C"});
        ioBox.setCurrentIndex(2);
        return &ioBox;
    }
    // The box must stay declared before the controller. Members are made in this order and
    // destroyed in reverse, so the controller never holds a box that is not yet made or already
    // gone.
    QComboBox box;
    CXPopupMenuController popup{Filled(box)};
};

// Counts the commands offered to it and answers with a settable flag, so a test can play both a
// receiver that takes a command and one that doesn't.
class CommandHeard : public RecordingReceiver {
public:
    int mCommands = 0;
    bool mTake = false;
    bool ListenToCommandFromController(const HICommandExtended&) override
    {
        ++mCommands;
        return mTake;
    }
};

} // namespace

TEST(MenuTest, InsertingKeepsTheChosenItem)
{
    struct Case {
        std::int16_t after;
        std::uint16_t current;
    };
    // The new item goes after the given item. After 1 it becomes item 2 and pushes C from 3 to 4;
    // after 5, which is past the end, it is appended and C stays 3; the negative position also
    // puts it ahead of C.
    const Case cases[] = {{1, 4}, {5, 3}, {-2, 4}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.after);
        PopupFixture fixture;
        ASSERT_EQ(fixture.popup.GetCurrentMenuItem(), 3);
        ASSERT_EQ(fixture.popup.InsertMenuItem("New", each.after, true), 0);
        EXPECT_EQ(fixture.popup.GetCurrentMenuItem(), each.current);
        // The choice belongs to the item and not to its number: the number may move, but the box
        // must still show C.
        EXPECT_EQ(fixture.box.currentText(), "C");
        EXPECT_EQ(fixture.popup.GetMaxValue(), 4);
        EXPECT_EQ(fixture.box.count(), 4);
    }
}

TEST(MenuTest, DeletingChoosesAsItShould)
{
    struct Case {
        std::uint16_t current, deleted, chosen;
    };
    // The menu holds A to D here. Deleting the chosen item 3 falls back to item 1; deleting item 1
    // ahead of it moves the choice from 3 to 2; deleting item 3 behind the chosen 2 changes
    // nothing.
    const Case cases[] = {{3, 3, 1}, {3, 1, 2}, {2, 3, 2}};
    for (const Case& each : cases) {
        PopupFixture fixture;
        fixture.popup.AppendMenu("D", true);
        fixture.popup.SetCurrentMenuItem(each.current);
        ASSERT_EQ(fixture.popup.DeleteMenuItem(each.deleted), 0);
        EXPECT_EQ(fixture.popup.GetCurrentMenuItem(), each.chosen);
        EXPECT_EQ(fixture.popup.GetMaxValue(), 3);
    }
    PopupFixture fixture;
    ASSERT_EQ(fixture.popup.DeleteAllMenuItems(), 0);
    // With no items left the minimum goes to 0 too, so the range is empty and has no item 1 in it.
    EXPECT_EQ(fixture.popup.GetMinValue(), 0);
    EXPECT_EQ(fixture.popup.GetMaxValue(), 0);
    EXPECT_EQ(fixture.box.count(), 0);
}

TEST(MenuTest, MetacharactersOnlyWithoutTheLiteralFlag)
{
    PopupFixture fixture;
    fixture.popup.DeleteAllMenuItems();
    // Without the literal flag ";" parts the text into two items, and "(" disables the item it
    // stands before and is not shown. With the flag the same text makes one enabled item,
    // characters and all.
    ASSERT_EQ(fixture.popup.AppendMenu("One;(Two", false), 0);
    ASSERT_EQ(fixture.popup.CountMenuItems(), 2);
    EXPECT_EQ(fixture.popup.GetMenuItemText(2), "Two");
    EXPECT_FALSE(fixture.popup.ItemAction(2)->isEnabled());
    ASSERT_EQ(fixture.popup.AppendMenu("One;(Two", true), 0);
    ASSERT_EQ(fixture.popup.CountMenuItems(), 3);
    EXPECT_EQ(fixture.popup.GetMenuItemText(3), "One;(Two");
    EXPECT_TRUE(fixture.popup.ItemAction(3)->isEnabled());
    EXPECT_EQ(fixture.popup.GetMaxValue(), 3);
    // A separator takes a number like any other item, so the range grows to 4 with it.
    fixture.popup.AppendMenuSeparator();
    EXPECT_TRUE(fixture.popup.ItemAction(4)->isSeparator());
    EXPECT_EQ(fixture.popup.GetMaxValue(), 4);
}

TEST(MenuTest, RangeMarksAndEnabling)
{
    QComboBox box;
    box.addItems({"1", "2", "3", "4", "5"});
    CXPopupMenuController popup(&box);
    popup.SetCurrentMenuItem(2);
    // Choosing an item out of range is not an error: the call returns 0 and the choice stays at 2.
    // Marking or disabling an item out of range does return an error.
    EXPECT_EQ(popup.SetCurrentMenuItem(9), 0);
    EXPECT_EQ(popup.GetCurrentMenuItem(), 2);
    EXPECT_EQ(popup.SetMenuItemMark(6, true), kStatusBadArgument);
    EXPECT_EQ(popup.SetMenuItemMark(5, true), 0);
    EXPECT_TRUE(popup.ItemAction(5)->isChecked());
    // Item 0 means the menu as a whole, so disabling it disables the box itself and not one of its
    // entries.
    EXPECT_EQ(popup.DisableMenuItem(0), 0);
    EXPECT_FALSE(box.isEnabled());
    EXPECT_EQ(popup.EnableMenuItem(0), 0);
    EXPECT_TRUE(box.isEnabled());
    EXPECT_EQ(popup.DisableMenuItem(6), kStatusBadArgument);

    QToolButton bevelButton;
    QMenu menu;
    menu.addAction("a");
    menu.addAction("b");
    bevelButton.setMenu(&menu);
    CXBevelController bevel(&bevelButton);
    EXPECT_EQ(bevel.SetCurrentMenuItem(9), 0);
    EXPECT_EQ(bevel.GetCurrentMenuItem(), 9) << "a bevel button takes any item";
    RecordingReceiver heard;
    bevel.AddReceiver(&heard);
    bevel.SetControlCommandID(4600);
    // The receiver gets the control's command and the number of the item, counted from 1. The
    // second action gives 2, which replaces the 9 set above.
    menu.actions()[1]->trigger();
    ASSERT_EQ(heard.mMessages.size(), 1u);
    EXPECT_EQ(heard.mMessages[0], std::make_pair(4600, 2));
}

TEST(MenuTest, MenusWithoutAMenuAndByID)
{
    // Without a menu the questions answer 0 or an empty text, while the calls that would change
    // something return an error. The code differs from call to call, so each is checked for its
    // own.
    CXMenu none;
    EXPECT_EQ(none.GetMenuID(), kNoMenuID);
    EXPECT_EQ(none.CountMenuItems(), 0);
    EXPECT_EQ(none.AppendMenu("x", true), kErrNilPointer);
    EXPECT_EQ(none.DeleteAllMenuItems(), kStatusMissingObject);
    EXPECT_EQ(none.EnableMenuItem(0), kStatusBadArgument);
    EXPECT_EQ(none.GetMenuItemText(1), "");
    {
        // The argument types choose the constructor: a 16-bit ID first makes a new menu and enters
        // it in the list, while an unsigned command first, as further down, looks for a submenu.
        // Plain numbers would blur the two.
        CXMenu made(static_cast<std::int16_t>(300), 0);
        made.AppendMenu("Plug-in", true);
        EXPECT_EQ(made.GetMenuID(), 300);
    }
    QMenu* kept = CXMenu::FindInMenuList(300);
    ASSERT_NE(kept, nullptr) << "the menu outlives its wrapper";
    CXMenu byID;
    byID.SetMenuByID(300);
    EXPECT_EQ(byID.GetMacMenuH(), kept);
    EXPECT_EQ(byID.CountMenuItems(), 1);
    // An ID that is not in the list throws, but kNoMenuID is a valid request: it detaches the
    // wrapper from its menu.
    EXPECT_THROW(byID.SetMenuByID(301), LException);
    byID.SetMenuByID(kNoMenuID);
    EXPECT_EQ(byID.GetMacMenuH(), nullptr);
    // The submenu of an item with a command.
    auto* item = kept->addAction("Recent");
    item->setProperty("command", 1234);
    QMenu recent;
    item->setMenu(&recent);
    // The second argument says which of the items with this command is meant, counted from 1. Only
    // one item has command 1234, so the first is found and the second leaves the wrapper without a
    // menu.
    CXMenu submenu(1234u, static_cast<std::int16_t>(1));
    EXPECT_EQ(submenu.GetMacMenuH(), &recent);
    CXMenu missing(1234u, static_cast<std::int16_t>(2));
    EXPECT_EQ(missing.GetMacMenuH(), nullptr);
    // The list outlives each wrapper, so it is emptied here; otherwise menu 300 would still be
    // there for later tests.
    CXMenu::DisposeMenuList();
    EXPECT_EQ(CXMenu::FindInMenuList(300), nullptr);
}

TEST(ControlWrapperTest, ClicksAndMenuCommandsReachTheReceivers)
{
    QPushButton button("Go");
    button.setProperty("command", 300);
    CommandHeard heard;
    CXControlWrapper wrapper(&button);
    wrapper.AddReceiver(&heard);
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(heard.mMessages.size(), 1u);
    EXPECT_EQ(heard.mMessages[0], std::make_pair(300, 0));
    // A command from a control returns 0 whether or not a receiver takes it. A command from a menu
    // returns the receivers' answer, so the same event changes from not taken to 0 once the flag
    // is set.
    EXPECT_EQ(wrapper.HandleEvent({CXControlWrapper::kCommandFromControl, 300, nullptr}), 0);
    EXPECT_EQ(wrapper.HandleEvent({CXControlWrapper::kCommandFromMenu, 301, nullptr}), kStatusCommandNotTaken);
    heard.mTake = true;
    EXPECT_EQ(wrapper.HandleEvent({CXControlWrapper::kCommandFromMenu, 301, nullptr}), 0);
    EXPECT_EQ(wrapper.HandleEvent({7, 301, nullptr}), kStatusCommandNotTaken);
    // Only the two menu events were offered as commands. Neither the event from the control nor
    // the unknown kind 7 reached this method.
    EXPECT_EQ(heard.mCommands, 2);

    // A second control replaces the first.
    QComboBox box;
    box.addItems({"a", "b"});
    box.setProperty("command", "Mode");
    wrapper.InitControlRef(&box);
    heard.mMessages.clear();
    // The first button still exists and still has its command, but the wrapper must no longer
    // listen to it. The receiver was added only once and stays with the wrapper through the
    // change.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(heard.mMessages.empty());
    box.setCurrentIndex(1);
    // Qt sends this signal only when a user chooses an entry. Setting the index in code doesn't
    // send it, so the test does.
    emit box.activated(1);
    ASSERT_EQ(heard.mMessages.size(), 1u);
    // The command property may be a number or a text of four characters, which is turned into its
    // numeric code.
    EXPECT_EQ(heard.mMessages[0].first, static_cast<std::int32_t>(TypeCode("Mode")));
    EXPECT_EQ(heard.mMessages[0].second, 2) << "a combo box's value is its index + 1";

    CXControlWrapper empty;
    EXPECT_EQ(empty.GetValue(), 0);
    EXPECT_EQ(empty.GetMinValue(), 0);
    EXPECT_EQ(empty.GetMaxValue(), 0);
}

TEST(ControlWrapperTest, TextStyleFromTheControlsProperty)
{
    // The traits are one instance for the whole program, so it is made only if no earlier test has
    // done so.
    if (CAppTextTraits::GetCAppTextTraits() == nullptr)
        CAppTextTraits::AssignCAppTextTraitsStaticInstance(new CVLMATextTraits);
    QLabel label("x");
    // 0x70000 + 142 is 0x7008E, and its low 16 bits, 0x8E, are 142 again. The higher bits must not
    // keep the style from being found.
    label.setProperty("ctrW_CxTT", 0x70000 + 142);
    CXStaticTextWrapper wrapper(&label);
    EXPECT_EQ(label.font().pointSizeF(), 9.0) << "style 142 of the low 16 bits";
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(label.alignment() & Qt::AlignHCenter);
    // ID 0 takes the style off again and brings back the default font.
    wrapper.SetTextTraitsID(0);
    EXPECT_EQ(label.font(), QFont());
    // A text that is too long is cut to 255 characters and is not refused: the call still returns
    // 0.
    EXPECT_EQ(wrapper.SetDescriptor(std::string(300, 'a')), 0);
    EXPECT_EQ(wrapper.GetDescriptor().size(), 255u);
}

TEST(MenuTest, ABatchReachesTheBoxOnceAtItsEnd)
{
    PopupFixture fixture;
    // The box's entries don't show through its count whether they are enabled, so the model is
    // asked. Its rows count from 0: item 4 is row 3.
    QStandardItemModel* model = qobject_cast<QStandardItemModel*>(fixture.box.model());
    ASSERT_NE(model, nullptr);
    {
        // Batches end with their scope and may be nested. While the outer one lives, the changes
        // gather in the menu, and the box is brought up to date once, when the outer one ends.
        const CXMenuController::Batch outer(fixture.popup);
        {
            const CXMenuController::Batch inner(fixture.popup);
            ASSERT_EQ(fixture.popup.AppendMenu("D", true), 0);
            ASSERT_EQ(fixture.popup.AppendMenu("E", true), 0);
            ASSERT_EQ(fixture.popup.DisableMenuItem(4), 0);
        }
        EXPECT_EQ(fixture.box.count(), 3) << "the inner batch's end is not the last";
        EXPECT_EQ(fixture.popup.CountMenuItems(), 5) << "the menu itself has the items at once";
    }
    EXPECT_EQ(fixture.box.count(), 5);
    EXPECT_EQ(fixture.box.itemText(4), "E");
    // Item 4 was disabled inside the batch, before the box had an entry for it, so that state has
    // to arrive together with the entry.
    EXPECT_FALSE(model->item(3)->isEnabled());
    EXPECT_TRUE(model->item(4)->isEnabled());
    EXPECT_EQ(fixture.popup.GetMaxValue(), 5) << "the range follows at the end";
    EXPECT_EQ(fixture.popup.GetCurrentMenuItem(), 3) << "the chosen item stays";
    EXPECT_EQ(fixture.popup.SetCurrentMenuItem(5), 0);
    EXPECT_EQ(fixture.box.currentText(), "E");

    // A batch without changes leaves the box alone.
    { const CXMenuController::Batch idle(fixture.popup); }
    EXPECT_EQ(fixture.box.currentIndex(), 4);
}

namespace {

// The Fusion style, counting the extension arrows asked of it.
class ArrowCountingStyle : public QProxyStyle {
public:
    ArrowCountingStyle() : QProxyStyle(QStringLiteral("Fusion")) {}
    QIcon standardIcon(StandardPixmap inIcon, const QStyleOption* inOption, const QWidget* inWidget) const override
    {
        if (inIcon == SP_ToolBarHorizontalExtensionButton)
            ++mArrows;
        return QProxyStyle::standardIcon(inIcon, inOption, inWidget);
    }
    // Mutable because standardIcon is const in Qt's interface, and the count has to change inside
    // it.
    mutable int mArrows = 0;
};

} // namespace

// Each menu bar asks for its extension arrow as it is made, and most never
// show it: the arrow's image is read when it is first drawn, once, and
// draws as the base style's own.
TEST(MenuTest, AnExtensionArrowIsReadWhenFirstDrawn)
{
    // The pointer is kept beside the style so that the test can read how often the base style was
    // asked.
    auto* counting = new ArrowCountingStyle;
    CXMenuButtonStyle style(counting);
    const QIcon arrow = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    EXPECT_FALSE(arrow.isNull());
    // Neither making the icon nor asking whether it is null may read the image; only a request for
    // pixels may.
    EXPECT_EQ(counting->mArrows, 0);
    const QImage drawn = arrow.pixmap(QSize(16, 16)).toImage();
    EXPECT_EQ(counting->mArrows, 1);
    EXPECT_FALSE(drawn.isNull());
    // The second request must be served from the image kept by the first, so the count stays at 1.
    arrow.pixmap(QSize(16, 16));
    EXPECT_EQ(counting->mArrows, 1);
    // Asking the base style directly raises the count as well, so this comparison must come after
    // the last check of the count.
    EXPECT_EQ(drawn, counting->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, nullptr)
                         .pixmap(QSize(16, 16))
                         .toImage());
    // Other icons come from the base style as they are asked for.
    EXPECT_FALSE(style.standardIcon(QStyle::SP_DialogOkButton).isNull());
}
