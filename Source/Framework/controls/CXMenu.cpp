/*
 * Works on a QMenu through item numbers, translating each to an action and changing that. The
 * wrapper does not own its menu: the guarded pointer turns null when the menu is deleted
 * elsewhere, so the methods look at it anew on each call. Menus made by ID belong to a
 * process-wide list, which drops them as they are destroyed. Changes to items end in MenuChanged,
 * the hook for derived classes; a new title does not call it.
 */
#include "CXMenu.h"

#include <algorithm>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "CXCommandActions.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {
// The menu list: menus made by ID. Held by plain pointers so that they stay
// reachable until DisposeMenuList.
std::vector<QMenu*>& MenuList()
{
    // The list itself is not deleted, so the destroyed handlers can still use it late in the
    // shutdown.
    static auto* list = new std::vector<QMenu*>;
    return *list;
}

void AddToMenuList(QMenu* inMenu)
{
    MenuList().push_back(inMenu);
    // Runs however the menu is deleted, so the list holds no dangling pointers. The pointer is
    // only compared here, since the QMenu part is already gone.
    QObject::connect(inMenu, &QObject::destroyed, [inMenu] {
        auto& list = MenuList();
        list.erase(std::remove(list.begin(), list.end(), inMenu), list.end());
    });
}

// Removes an item; an action the menu owns (not a shared command) goes too.
void RemoveItem(QMenu* inMenu, QAction* inAction)
{
    if (inMenu == nullptr || inAction == nullptr)
        return;
    inMenu->removeAction(inAction);
    // The parent tells who owns the action. A shared command has another parent and must survive,
    // as other menus may show it.
    if (inAction->parent() == inMenu)
        delete inAction;
}

QList<QAction*> Items(const QMenu* inMenu)
{
    // No menu reads as an empty one, so counts are 0 and lookups give null without further checks.
    return inMenu != nullptr ? inMenu->actions() : QList<QAction*>();
}

// Depth-first: the inIndex-th action with the command in the menu's tree.
QMenu* FindSubmenu(const QList<QAction*>& inActions, std::int32_t inCommand, std::int16_t& ioIndex)
{
    for (QAction* action : inActions) {
        // The index is shared by the whole search and counts down at each match: with 2, the first
        // match leaves 1 and the second reaches 0 and ends it. If that item has no submenu the
        // answer is null, and later matches take the index below 0, so the result stays no menu.
        if (CXCommandActions::CommandOf(action) == inCommand && --ioIndex == 0)
            return action->menu();
        if (action->menu() != nullptr)
            if (QMenu* found = FindSubmenu(action->menu()->actions(), inCommand, ioIndex))
                return found;
    }
    return nullptr;
}
} // namespace

CXMenu::CXMenu(QMenu* inMenu) : mMenu(inMenu) {}

CXMenu::CXMenu(std::uint32_t inCommandID, std::int16_t inIndex)
{
    std::int16_t index = inIndex;
    // The countdown reaches 0 only from 1 or more; the wrapper is left without a menu.
    if (index < 1)
        return;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (QMenuBar* bar : top->findChildren<QMenuBar*>()) {
            if (QMenu* found = FindSubmenu(bar->actions(), static_cast<std::int32_t>(inCommandID), index)) {
                mMenu = found;
                return;
            }
        }
    }
    // The index goes on from where the menu bars left it, so matches there count before those in
    // the list.
    for (QMenu* menu : MenuList())
        if (QMenu* found = FindSubmenu(menu->actions(), static_cast<std::int32_t>(inCommandID), index)) {
            mMenu = found;
            return;
        }
}

// The menu has no parent and outlives this wrapper; DisposeMenuList deletes it. If an ID is used
// twice, FindInMenuList returns the menu made first. The attributes are ignored.
CXMenu::CXMenu(std::int16_t inMenuID, std::uint32_t)
{
    auto* menu = new QMenu;
    menu->setProperty("menuID", static_cast<int>(inMenuID));
    AddToMenuList(menu);
    mMenu = menu;
}

CXMenu::~CXMenu() = default;

QMenu* CXMenu::FindInMenuList(std::int16_t inMenuID)
{
    for (QMenu* menu : MenuList())
        if (menu->property("menuID").toInt() == inMenuID)
            return menu;
    return nullptr;
}

void CXMenu::DisposeMenuList()
{
    // Works on a copy because each delete erases an entry from the real list through the destroyed
    // handler.
    const std::vector<QMenu*> menus = MenuList();
    for (QMenu* menu : menus)
        delete menu;
}

OSStatus CXMenu::SetMacMenuH(QMenu* inMenu)
{
    mMenu = inMenu;
    return kStatusNoErr;
}

void CXMenu::SetMenuByID(std::int16_t inMenuID)
{
    if (inMenuID == kNoMenuID) {
        SetMacMenuH(nullptr);
        return;
    }
    QMenu* menu = FindInMenuList(inMenuID);
    // Throws before anything is set, so the wrapper keeps its former menu.
    if (menu == nullptr)
        LException::Throw(kErrNilPointer);
    SetMacMenuH(menu);
}

std::int16_t CXMenu::GetMenuID() const
{
    const QMenu* menu = GetMacMenuH();
    if (menu == nullptr)
        return kNoMenuID;
    bool ok = false;
    const int id = menu->property("menuID").toInt(&ok);
    // Tells two cases apart: 0 is a menu without an ID, kNoMenuID is no menu at all.
    return ok ? static_cast<std::int16_t>(id) : 0;
}

std::uint16_t CXMenu::CountMenuItems() const
{
    return static_cast<std::uint16_t>(std::min<qsizetype>(Items(GetMacMenuH()).size(), UINT16_MAX));
}

QAction* CXMenu::ItemAction(std::uint16_t inItem) const
{
    const QList<QAction*> items = Items(GetMacMenuH());
    // Item numbers start at 1, list indexes at 0. Item 0, which means the whole menu elsewhere,
    // gives null here.
    return inItem >= 1 && inItem <= items.size() ? items[inItem - 1] : nullptr;
}

OSStatus CXMenu::EnableMenuItem(std::uint16_t inItem)
{
    QMenu* menu = GetMacMenuH();
    // This check is what allows ItemAction's result to be used below without a test for null.
    if (menu == nullptr || inItem > CountMenuItems())
        return kStatusBadArgument;
    if (inItem == 0)
        menu->setEnabled(true);
    else
        ItemAction(inItem)->setEnabled(true);
    MenuChanged();
    return kStatusNoErr;
}

OSStatus CXMenu::DisableMenuItem(std::uint16_t inItem)
{
    QMenu* menu = GetMacMenuH();
    if (menu == nullptr || inItem > CountMenuItems())
        return kStatusBadArgument;
    if (inItem == 0)
        menu->setEnabled(false);
    else
        ItemAction(inItem)->setEnabled(false);
    MenuChanged();
    return kStatusNoErr;
}

OSStatus CXMenu::SetMenuItemMark(std::uint16_t inItem, bool inMarked)
{
    QMenu* menu = GetMacMenuH();
    if (menu == nullptr || inItem > CountMenuItems())
        return kStatusBadArgument;
    // Item 0 passes the check above but has no action, so nothing is marked and the call still
    // succeeds.
    if (QAction* action = ItemAction(inItem)) {
        // Only a checkable action shows a mark, so marking makes it checkable first. Removing the
        // mark leaves it checkable.
        action->setCheckable(inMarked || action->isCheckable());
        action->setChecked(inMarked);
    }
    MenuChanged();
    return kStatusNoErr;
}

OSStatus CXMenu::SetMenuItemText(std::uint16_t inItem, const std::string& inText)
{
    if (GetMacMenuH() == nullptr)
        return kStatusMissingObject;
    QAction* action = ItemAction(inItem);
    if (action == nullptr)
        return kStatusBadArgument;
    action->setText(QString::fromStdString(inText));
    MenuChanged();
    return kStatusNoErr;
}

std::string CXMenu::GetMenuItemText(std::uint16_t inItem) const
{
    const QAction* action = ItemAction(inItem);
    return action != nullptr ? action->text().toStdString() : std::string();
}

OSStatus CXMenu::SetMenuTitleText(const std::string& inText)
{
    QMenu* menu = GetMacMenuH();
    if (menu == nullptr)
        return kStatusMissingObject;
    menu->setTitle(QString::fromStdString(inText));
    return kStatusNoErr;
}

// Splits the text into parts, reads the metacharacters of each and inserts the actions one after
// another. With inAfter 2, "A;B" makes A item 3 and B item 4. The caller must pass a menu that is
// not null and call MenuChanged itself.
std::uint16_t CXMenu::InsertParsed(QMenu* inMenu, const std::string& inText, std::uint16_t inAfter, bool inLiteral)
{
    std::vector<std::string> parts;
    if (inLiteral) {
        parts.push_back(inText);
    } else {
        std::string part;
        for (char each : inText) {
            if (each == ';' || each == '\r') {
                parts.push_back(part);
                part.clear();
            } else {
                part += each;
            }
        }
        // The last part is added even when empty, so "A;" makes two items and an empty text makes
        // one.
        parts.push_back(part);
    }
    std::uint16_t position = inAfter;
    for (const std::string& part : parts) {
        const QList<QAction*> items = inMenu->actions();
        // The list is read again for each part because the last insertion shifted it. Index
        // inAfter is the item after number inAfter; past the end, null makes insertAction append.
        QAction* before = position < items.size() ? items[position] : nullptr;
        // The menu is the parent, which lets RemoveItem delete the action later.
        auto* action = new QAction(inMenu);
        if (inLiteral) {
            action->setText(QString::fromStdString(part));
        } else {
            std::string text;
            bool disabled = false;
            bool marked = false;
            std::string key;
            for (std::size_t at = 0; at < part.size(); ++at) {
                const char each = part[at];
                // Disables only before any text, so "Open (all)" keeps its bracket. "(!xCut/X"
                // gives a disabled, marked "Cut" with the key Ctrl+X.
                if (each == '(' && text.empty() && !disabled) {
                    disabled = true;
                } else if ((each == '!' || each == '/' || each == '^' || each == '<') && at + 1 < part.size()) {
                    if (each == '!')
                        marked = true;
                    else if (each == '/')
                        key = part.substr(at + 1, 1);
                    ++at;
                } else {
                    text += each;
                }
            }
            // "(-" gives a disabled separator, while "-x" remains an ordinary text.
            if (text == "-" || (text.empty() && !part.empty() && part[0] == '-'))
                action->setSeparator(true);
            else
                action->setText(QString::fromStdString(text));
            action->setEnabled(!disabled);
            if (marked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            if (!key.empty())
                action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + QString::fromStdString(key)));
        }
        inMenu->insertAction(before, action);
        ++position;
    }
    return static_cast<std::uint16_t>(parts.size());
}

OSStatus CXMenu::AppendMenu(const std::string& inText, bool inLiteral)
{
    QMenu* menu = GetMacMenuH();
    if (menu == nullptr)
        return kErrNilPointer;
    InsertParsed(menu, inText, CountMenuItems(), inLiteral);
    MenuChanged();
    return kStatusNoErr;
}

OSStatus CXMenu::AppendMenu(const std::string& inText, std::uint32_t inCommandID, std::uint32_t inAttributes)
{
    // Checked here so that a missing menu gives kErrNilPointer; InsertMenuItem would answer
    // kStatusMissingObject.
    if (GetMacMenuH() == nullptr)
        return kErrNilPointer;
    return InsertMenuItem(inText, static_cast<std::int16_t>(CountMenuItems()), inCommandID, inAttributes);
}

OSStatus CXMenu::InsertMenuItem(const std::string& inText, std::int16_t inAfterItem, std::uint32_t inCommandID,
                                std::uint32_t inAttributes)
{
    QMenu* menu = GetMacMenuH();
    if (menu == nullptr)
        return kStatusMissingObject;
    const QList<QAction*> items = menu->actions();
    // A negative position inserts at the front, one past the end appends.
    const int after = std::clamp<int>(inAfterItem, 0, static_cast<int>(items.size()));
    auto* action = new QAction(QString::fromStdString(inText), menu);
    if ((inAttributes & kItemAttrSeparator) != 0)
        action->setSeparator(true);
    // Narrowed to a signed 32-bit value, as in the constructor that searches by command, so
    // 0xFFFFFFFF is stored as -1. Command 0 means none and leaves the property unset.
    if (inCommandID != 0)
        action->setProperty("command", static_cast<qlonglong>(static_cast<std::int32_t>(inCommandID)));
    menu->insertAction(after < items.size() ? items[after] : nullptr, action);
    MenuChanged();
    return kStatusNoErr;
}

OSStatus CXMenu::DeleteMenuItem(std::uint16_t inItem)
{
    if (GetMacMenuH() == nullptr)
        return kStatusMissingObject;
    // An item that does not exist is passed over, and the call still reports success.
    RemoveItem(GetMacMenuH(), ItemAction(inItem));
    MenuChanged();
    return kStatusNoErr;
}

OSStatus CXMenu::DeleteAllMenuItems()
{
    QMenu* menu = GetMacMenuH();
    if (menu == nullptr)
        return kStatusMissingObject;
    // Goes from the last item to the first, so the numbers of those still to be removed do not
    // shift; counting up would skip every second one.
    for (std::uint16_t item = CountMenuItems(); item >= 1; --item) {
        RemoveItem(menu, ItemAction(item));
    }
    MenuChanged();
    return kStatusNoErr;
}
