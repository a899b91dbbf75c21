/*
 * Keeps a widget's value and range in step with the items of a QMenu. A change goes to the menu
 * first, then MenuChanged refreshes the widget and SetMenuMinMax derives the range from the new
 * count; items are numbered from 1, and 0 means no choice. While a Batch is open the refresh is
 * only noted, and the end of the outermost one carries it out. For a combo box the menu is the
 * source and the box a row-by-row copy. For a button the menu hangs on the button itself, and a
 * triggered action becomes the value before the control command is sent.
 */
#include "CXMenuController.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>

#include "CXView.h"
#include "StatusCodes.h"

CXMenuController::CXMenuController(QWidget* inControl) : CXControlWrapper(inControl) {}

// Batches nest through a count, so a helper can open one inside its caller's. The controller is
// held by reference and must outlive the batch.
CXMenuController::Batch::Batch(CXMenuController& ioMenu) : mMenu(ioMenu)
{
    ++mMenu.mBatches;
}

CXMenuController::Batch::~Batch()
{
    // Only the end of the outermost batch goes on, and only if Deferred noted a change. The count
    // is 0 by then, which lets the calls below do their work instead of being noted again.
    if (--mMenu.mBatches > 0 || !mMenu.mChangedInBatch)
        return;
    mMenu.mChangedInBatch = false;
    mMenu.MenuChanged();
    mMenu.SetMenuMinMax();
}

// Asking has a side effect: a true answer also marks the batch as changed, so call this only where
// an update is really being skipped.
bool CXMenuController::Deferred()
{
    if (mBatches == 0)
        return false;
    mChangedInBatch = true;
    return true;
}

OSStatus CXMenuController::SetCurrentMenuItem(std::uint16_t inItem)
{
    // An item past the maximum is ignored but still answers kStatusNoErr, so the status does not
    // tell whether the choice moved. During a batch the maximum is still the old one.
    if (inItem <= GetMaxValue())
        SetValue(inItem);
    return kStatusNoErr;
}

std::uint16_t CXMenuController::GetCurrentMenuItem() const
{
    // A value of -1 cast directly would read as item 65535; the limit makes it 0.
    return static_cast<std::uint16_t>(std::max(0, GetValue()));
}

OSStatus CXMenuController::SetMenuMinMax()
{
    if (Deferred())
        return kStatusNoErr;
    const std::uint16_t count = GetMacMenuH() != nullptr ? CountMenuItems() : 0;
    SetMaxValue(count);
    SetMinValue(count > 0 ? 1 : 0);
    return kStatusNoErr;
}

OSStatus CXMenuController::AppendMenu(const std::string& inText, bool inLiteral)
{
    const OSStatus status = CXMenu::AppendMenu(inText, inLiteral);
    if (status == kStatusNoErr)
        SetMenuMinMax();
    return status;
}

OSStatus CXMenuController::AppendMenu(const std::string& inText, std::uint32_t inCommandID,
                                      std::uint32_t inAttributes)
{
    const OSStatus status = CXMenu::AppendMenu(inText, inCommandID, inAttributes);
    if (status == kStatusNoErr)
        SetMenuMinMax();
    return status;
}

OSStatus CXMenuController::AppendMenuSeparator()
{
    return AppendMenu(std::string(), 0, kItemAttrSeparator);
}

OSStatus CXMenuController::InsertMenuItem(const std::string& inText, std::int16_t inAfterItem, bool inLiteral)
{
    QMenu* menu = GetMacMenuH();
    if (menu == nullptr)
        return kErrNilPointer;
    // Count and choice are read before the insertion, and the shift is the growth of the count, so
    // it holds for however many items InsertParsed adds. With item 3 of 5 chosen, two items
    // inserted after item 1 give 3 + (7 - 5) = 5.
    const std::uint16_t before = CountMenuItems();
    const std::uint16_t position = static_cast<std::uint16_t>(std::clamp<int>(inAfterItem, 0, before));
    const std::uint16_t current = GetCurrentMenuItem();
    InsertParsed(menu, inText, position, inLiteral);
    MenuChanged();
    // The range has to grow before the choice moves, since the base SetCurrentMenuItem ignores
    // numbers above the maximum.
    SetMenuMinMax();
    if (current > position)
        SetCurrentMenuItem(static_cast<std::uint16_t>(current + (CountMenuItems() - before)));
    return kStatusNoErr;
}

OSStatus CXMenuController::DeleteMenuItem(std::uint16_t inItem)
{
    if (GetMacMenuH() == nullptr)
        return kStatusMissingObject;
    // Read before the deletion, which may itself move the choice. With item 4 chosen, deleting
    // item 2 makes it 3, deleting item 4 makes it 1, and deleting item 5 leaves it.
    const std::uint16_t current = GetCurrentMenuItem();
    CXMenu::DeleteMenuItem(inItem);
    SetMenuMinMax();
    if (inItem == current)
        SetCurrentMenuItem(1);
    else if (inItem >= 1 && current > inItem)
        SetCurrentMenuItem(static_cast<std::uint16_t>(current - 1));
    return kStatusNoErr;
}

OSStatus CXMenuController::DeleteAllMenuItems()
{
    if (GetMacMenuH() == nullptr)
        return kErrNilPointer;
    const OSStatus status = CXMenu::DeleteAllMenuItems();
    SetMenuMinMax();
    return status;
}

OSStatus CXMenuController::SetMenuItemIconByResID(std::uint16_t inItem, std::int16_t inIconID)
{
    if (GetMacMenuH() == nullptr)
        return kErrNilPointer;
    QImage icon;
    if (CXView::LoadCGImageFromMainBundle("Icon" + std::to_string(inIconID) + ".png", icon, 1) != kStatusNoErr ||
        icon.isNull())
        return kErrNilPointer;
    return SetMenuItemIcon(inItem, icon);
}

OSStatus CXMenuController::SetMenuItemIcon(std::uint16_t inItem, const QImage& inIcon)
{
    if (GetMacMenuH() == nullptr)
        return kErrNilPointer;
    QAction* action = ItemAction(inItem);
    if (action == nullptr)
        return kStatusBadArgument;
    action->setIcon(QIcon(QPixmap::fromImage(inIcon)));
    // A combo box holds its own copy of the icon, which only MenuChanged brings up to date.
    MenuChanged();
    return kStatusNoErr;
}

CXPopupMenuController::CXPopupMenuController(QComboBox* inControl)
    : CXMenuController(inControl), mOwnMenu(std::make_unique<QMenu>())
{
    // mMenu is the menu in use and can be replaced through SetMacMenuH, while mOwnMenu keeps the
    // first one alive. The box's items must be copied before SetMenuMinMax counts them.
    mMenu = mOwnMenu.get();
    if (inControl != nullptr) {
        // The box's items as the interface file gave them.
        for (int index = 0; index < inControl->count(); ++index)
            mOwnMenu->addAction(inControl->itemText(index));
        SetMenuMinMax();
    }
}

CXPopupMenuController::~CXPopupMenuController() = default;

QComboBox* CXPopupMenuController::Box() const
{
    return qobject_cast<QComboBox*>(GetControlRef());
}

OSStatus CXPopupMenuController::SetMacMenuH(QMenu* inMenu)
{
    // The menu stays the caller's. As a QPointer, mMenu turns null when that menu is destroyed,
    // and the next MenuChanged then empties the box.
    mMenu = inMenu;
    MenuChanged();
    return kStatusNoErr;
}

void CXPopupMenuController::SetMenuByID(std::int16_t inMenuID)
{
    CXMenu::SetMenuByID(inMenuID);
}

void CXPopupMenuController::MenuChanged()
{
    QComboBox* box = Box();
    if (box == nullptr || Deferred())
        return;
    // Read before any row changes, because Qt selects the first row when an empty box is filled.
    // The blocker keeps the rebuilding from looking like a choice by the user.
    const int value = box->currentIndex() + 1;
    const QSignalBlocker blocker(box);
    const QList<QAction*> items = mMenu != nullptr ? mMenu->actions() : QList<QAction*>();
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    // The box follows the menu row by row: rows that already match stay, so
    // that appending items one by one does not rebuild the box each time.
    while (box->count() > items.size())
        box->removeItem(box->count() - 1);
    for (int index = 0; index < items.size(); ++index) {
        const QAction* action = items[index];
        // A separator takes a blank, disabled row of its own, so that row index + 1 stays equal to
        // the item number.
        const bool separator = action->isSeparator();
        const QString text = separator ? QString() : action->text();
        const QIcon icon = separator ? QIcon() : action->icon();
        if (index < box->count()) {
            if (box->itemText(index) != text)
                box->setItemText(index, text);
            if (box->itemIcon(index).cacheKey() != icon.cacheKey())
                box->setItemIcon(index, icon);
        } else {
            box->addItem(icon, text);
        }
        const bool enabled = !separator && action->isEnabled();
        if (model != nullptr && model->item(index)->isEnabled() != enabled)
            model->item(index)->setEnabled(enabled);
    }
    if (mMenu != nullptr)
        box->setEnabled(mMenu->isEnabled());
    // With row 5 chosen and the menu cut to 3 items, min(5, 3) - 1 selects index 2. No choice or
    // no items gives -1, Qt's index for no current row.
    box->setCurrentIndex(std::min(value, static_cast<int>(items.size())) - 1);
}

CXBevelController::CXBevelController(QWidget* inButton) : CXMenuController(inButton)
{
    ConnectMenu(GetMacMenuH());
}

QMenu* CXBevelController::GetMacMenuH() const
{
    if (auto* tool = qobject_cast<QToolButton*>(GetControlRef()))
        return tool->menu();
    if (auto* push = qobject_cast<QPushButton*>(GetControlRef()))
        return push->menu();
    return nullptr;
}

OSStatus CXBevelController::SetMacMenuH(QMenu* inMenu)
{
    if (auto* tool = qobject_cast<QToolButton*>(GetControlRef())) {
        tool->setMenu(inMenu);
        tool->setPopupMode(QToolButton::InstantPopup);
    } else if (auto* push = qobject_cast<QPushButton*>(GetControlRef())) {
        push->setMenu(inMenu);
    } else {
        return kStatusMissingObject;
    }
    ConnectMenu(inMenu);
    return kStatusNoErr;
}

void CXBevelController::SetMenuByID(std::int16_t inMenuID)
{
    CXMenu::SetMenuByID(inMenuID);
}

void CXBevelController::ConnectMenu(QMenu* inMenu)
{
    // The former connection goes first; otherwise setting the same menu twice would send the
    // command twice for one choice.
    QObject::disconnect(mMenuConnection);
    if (inMenu == nullptr)
        return;
    mMenuConnection = QObject::connect(inMenu, &QMenu::triggered, [this, inMenu](QAction* inAction) {
        // An action that is not directly in this menu has no index here and is ignored. Separators
        // count, so the numbers match those of the menu.
        const qsizetype index = inMenu->actions().indexOf(inAction);
        if (index < 0)
            return;
        SetCurrentMenuItem(static_cast<std::uint16_t>(index + 1));
        SendControlCommand();
    });
    AddConnection(mMenuConnection);
}

OSStatus CXBevelController::SetCurrentMenuItem(std::uint16_t inItem)
{
    if (GetControlRef() == nullptr)
        return kStatusMissingObject;
    // The value is kept as a dynamic property of the widget, so another wrapper of this class
    // around the same button sees the same choice.
    GetControlRef()->setProperty("menuValue", static_cast<int>(inItem));
    return kStatusNoErr;
}

std::uint16_t CXBevelController::GetCurrentMenuItem() const
{
    if (GetControlRef() == nullptr)
        return 0;
    bool ok = false;
    // A property that was never set does not convert, which reads as 0.
    const int value = GetControlRef()->property("menuValue").toInt(&ok);
    return ok ? static_cast<std::uint16_t>(value) : 0;
}
