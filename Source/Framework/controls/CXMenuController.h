#pragma once
// A control that shows a menu, joined with its menu: the control's value is
// the chosen item and its range follows the items (1 to the count; 0 to 0
// without items), also when items are added, inserted or deleted through
// the controller. CXPopupMenuController serves combo boxes (the menu is the
// controller's own, mirrored into the box); CXBevelController serves push or
// tool buttons with a menu (the value is the item last chosen from it).

#include <cstdint>
#include <memory>
#include <string>

#include <QPointer>

#include "CXControlWrapper.h"
#include "CXMenu.h"

class QComboBox;

class CXMenuController : public CXControlWrapper, public CXMenu {
public:
    explicit CXMenuController(QWidget* inControl);

    // While a Batch lives, items added, removed, enabled or disabled reach
    // the control (and its range) once, when the last batch ends, instead of
    // after each change. The control shows the old items meanwhile: choose
    // the current item after the batch.
    class Batch {
    public:
        explicit Batch(CXMenuController& ioMenu);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        CXMenuController& mMenu;
    };

    // Nothing changes past the control's maximum.
    virtual OSStatus SetCurrentMenuItem(std::uint16_t inItem);
    virtual std::uint16_t GetCurrentMenuItem() const;
    OSStatus SetMenuMinMax();

    OSStatus AppendMenu(const std::string& inText, bool inLiteral) override;
    OSStatus AppendMenu(const std::string& inText, std::uint32_t inCommandID, std::uint32_t inAttributes) override;
    OSStatus AppendMenuSeparator();
    // Inserts after a position (limited to 0..count) and keeps the chosen
    // item chosen.
    OSStatus InsertMenuItem(const std::string& inText, std::int16_t inAfterItem, bool inLiteral);
    using CXMenu::InsertMenuItem;
    // The deleted item chosen: item 1; an item after it chosen: the one before.
    OSStatus DeleteMenuItem(std::uint16_t inItem) override;
    OSStatus DeleteAllMenuItems() override;
    // An image of Resources/Images ("Icon<ID>.png") as the item's icon.
    OSStatus SetMenuItemIconByResID(std::uint16_t inItem, std::int16_t inIconID);
    OSStatus SetMenuItemIcon(std::uint16_t inItem, const QImage& inIcon);

protected:
    // True while a batch defers the control's updates (the change is then
    // noted for the batch's end).
    bool Deferred();

private:
    int mBatches = 0;
    bool mChangedInBatch = false;
};

class CXPopupMenuController : public CXMenuController {
public:
    explicit CXPopupMenuController(QComboBox* inControl);
    ~CXPopupMenuController() override;

    OSStatus SetMacMenuH(QMenu* inMenu) override;
    QMenu* GetMacMenuH() const override { return mMenu; }
    void SetMenuByID(std::int16_t inMenuID) override;

protected:
    void MenuChanged() override;

private:
    QComboBox* Box() const;
    std::unique_ptr<QMenu> mOwnMenu;
    QPointer<QMenu> mMenu;
};

class CXBevelController : public CXMenuController {
public:
    explicit CXBevelController(QWidget* inButton);

    OSStatus SetMacMenuH(QMenu* inMenu) override;
    QMenu* GetMacMenuH() const override;
    void SetMenuByID(std::int16_t inMenuID) override;
    // The menu value, without a range check.
    OSStatus SetCurrentMenuItem(std::uint16_t inItem) override;
    std::uint16_t GetCurrentMenuItem() const override;
    std::int32_t GetValue() const override { return GetCurrentMenuItem(); }
    void SetValue(std::int32_t inValue) override { SetCurrentMenuItem(static_cast<std::uint16_t>(inValue)); }

private:
    void ConnectMenu(QMenu* inMenu);
    QMetaObject::Connection mMenuConnection;
};
