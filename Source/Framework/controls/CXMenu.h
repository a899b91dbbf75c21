#pragma once
// One menu (a QMenu) and its items, numbered from 1: texts, command IDs
// (each action's "command" property), check marks, enabling, appending with
// or without metacharacters, inserting and deleting. Menus carry their ID in
// the property "menuID"; menus made by ID live in the process's menu list
// after their wrapper is gone, and SetMenuByID finds menus there. The ID
// -12345 stands for no menu.

#include <cstdint>
#include <string>

#include <QPointer>

#include "MacTypes.h"

class QAction;
class QMenu;

constexpr std::int16_t kNoMenuID = -12345;

class CXMenu {
public:
    static constexpr std::uint32_t kItemAttrSeparator = 64;

    CXMenu() = default;
    explicit CXMenu(QMenu* inMenu);
    // The submenu of the inIndex-th item (1 the first) carrying the command in
    // the menu bars and the menu list; no menu when there is none.
    CXMenu(std::uint32_t inCommandID, std::int16_t inIndex);
    // A new empty menu with that ID, added to the menu list.
    CXMenu(std::int16_t inMenuID, std::uint32_t inAttributes);
    virtual ~CXMenu();
    CXMenu(const CXMenu&) = delete;
    CXMenu& operator=(const CXMenu&) = delete;

    virtual OSStatus SetMacMenuH(QMenu* inMenu);
    virtual QMenu* GetMacMenuH() const { return mMenu; }
    // -12345: no menu; another ID: the menu of the menu list with it, else
    // LException 'nilP'.
    virtual void SetMenuByID(std::int16_t inMenuID);
    virtual std::int16_t GetMenuID() const;
    virtual std::uint16_t CountMenuItems() const;
    // Item 0 is the whole menu; 2397 without a menu or past the last item.
    virtual OSStatus EnableMenuItem(std::uint16_t inItem);
    virtual OSStatus DisableMenuItem(std::uint16_t inItem);
    virtual OSStatus SetMenuItemMark(std::uint16_t inItem, bool inMarked);
    virtual OSStatus SetMenuItemText(std::uint16_t inItem, const std::string& inText);
    virtual std::string GetMenuItemText(std::uint16_t inItem) const;
    virtual OSStatus SetMenuTitleText(const std::string& inText);
    // With the literal flag the text is one item as it stands; without it
    // ";" separates items, a leading "(" disables one, "-" makes a
    // separator, "!c" marks it, "/c" gives it the key Ctrl+c, "^c" and "<c"
    // are dropped.
    virtual OSStatus AppendMenu(const std::string& inText, bool inLiteral);
    virtual OSStatus AppendMenu(const std::string& inText, std::uint32_t inCommandID, std::uint32_t inAttributes);
    virtual OSStatus InsertMenuItem(const std::string& inText, std::int16_t inAfterItem, std::uint32_t inCommandID,
                                    std::uint32_t inAttributes);
    virtual OSStatus DeleteMenuItem(std::uint16_t inItem);
    virtual OSStatus DeleteAllMenuItems();

    // The action of an item (1-based), or null.
    QAction* ItemAction(std::uint16_t inItem) const;
    // The menu of the menu list with an ID, or null.
    static QMenu* FindInMenuList(std::int16_t inMenuID);
    // Deletes every menu of the menu list (at quit).
    static void DisposeMenuList();

protected:
    // After every change of the items; menu controls show the change.
    virtual void MenuChanged() {}
    // Inserts the items a text makes after the position (metacharacters
    // unless literal); answers how many.
    std::uint16_t InsertParsed(QMenu* inMenu, const std::string& inText, std::uint16_t inAfter, bool inLiteral);

private:
    QPointer<QMenu> mMenu;
};
