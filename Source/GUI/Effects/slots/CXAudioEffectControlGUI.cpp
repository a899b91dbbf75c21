/*
 * Shows one effect slot and turns the user's choices into slot commands. Menu picks, the buttons
 * and the program box reach the slot through SendToSlot, and the slot's announcements come back
 * through ListenFromManager, which refreshes the widgets from the slot's own state. The panel
 * keeps little of its own: the marked menu item and the plug-in counts its submenus were built
 * with. Rebuilding the effect menu resets its mark, so DoUpdateEffectsMenuList has to be followed
 * by DoUpdateEffectsMenuItem. While an announcement is handled, receiving is off, so a refresh is
 * not sent back to the slot as a user's change.
 */
#include "CXAudioEffectControlGUI.h"

#include <map>
#include <string>

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include "CAUPlugInManager.h"
#include "CAppError.h"
#include "CAudioEffect.h"
#include "CAudioEffectControl.h"
#include "CPlugInFolder.h"
#include "CXEffectsMenuTable.h"
#include "CXAlert.h"
#include "CXMenu.h"
#include "CXString.h"
#include "StReceivingOff.h"
#include "StatusCodes.h"

namespace {

// Takes a length-prefixed string: byte 0 holds the length, so a name whose first byte is 0 becomes
// empty text.
std::string NameText(ConstStringPtr inName)
{
    return CXString(inName).GetUTF8();
}

// Qt reads a single ampersand in an action's text as a shortcut mark and hides it. Doubling keeps
// it visible: "Q&A" is passed as "Q&&A" and shown as "Q&A".
QString MenuText(const std::string& inText)
{
    QString text = QString::fromStdString(inText);
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

std::string ListText(std::int16_t inIndex, const char* inFallback)
{
    std::string text = CAppError::GetListTextWithFallback(CXEffectsMenuTable::kNamesList, inIndex);
    // A failed lookup can also come back as the words "Unknown Error", which must not appear as a
    // menu entry, so it is treated like an empty text.
    if (text.empty() || text == "Unknown Error")
        text = inFallback;
    return text;
}

} // namespace

// Null until the application installs a sheet; DoEffxSetMIDIPrms tests it before each call.
CXAudioEffectControlGUI::MIDIPrmsSheet CXAudioEffectControlGUI::sMIDIPrmsSheet = nullptr;

// The widgets are children of the panel and are deleted with it by Qt. The QMenu belongs to its
// button, and mEffectsMenu is a wrapper that gives it 1-based item numbers.
CXAudioEffectControlGUI::CXAudioEffectControlGUI(QWidget* inParent) : QWidget(inParent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    mNumber = new QLabel(this);
    mNumber->setObjectName("slotNumber");
    mEffectsButton = new QToolButton(this);
    mEffectsButton->setObjectName("effectMenu");
    mEffectsButton->setPopupMode(QToolButton::InstantPopup);
    mEffectsButton->setMinimumWidth(130);
    auto* menu = new QMenu(mEffectsButton);
    mEffectsButton->setMenu(menu);
    mEffectsMenu = std::make_unique<CXMenu>(menu);
    mOnOff = new QToolButton(this);
    mOnOff->setObjectName("slotOnOff");
    mOnOff->setText("On");
    mOnOff->setCheckable(true);
    mEdit = new QPushButton("Edit", this);
    mEdit->setObjectName("slotEdit");
    mPrograms = new QComboBox(this);
    mPrograms->setObjectName("programMenu");
    mPrograms->setMinimumWidth(110);
    mEffectName = new QLabel(this);
    mEffectName->setObjectName("effectName");
    layout->addWidget(mNumber);
    layout->addWidget(mEffectsButton);
    layout->addWidget(mOnOff);
    layout->addWidget(mEdit);
    layout->addWidget(mPrograms);
    layout->addWidget(mEffectName, 1);

    // A QMenu also emits triggered for actions in its submenus, so one handler serves both levels.
    // An action of the top menu is identified by its place, the first being item 1; one from a
    // plug-in submenu is identified by the command number FillPlugInSubmenu stored as its data.
    QObject::connect(menu, &QMenu::triggered, this, [this, menu](QAction* inAction) {
        if (inAction->parent() == menu || menu->actions().contains(inAction)) {
            const auto item = static_cast<std::int32_t>(menu->actions().indexOf(inAction) + 1);
            if (item > 0) {
                DoUserSelectedEffectCntrl(item, 0);
                return;
            }
        }
        if (inAction->data().isValid())
            DoUserSelectedEffectCntrl(inAction->data().toInt(), 1);
    });
    // Plug-ins installed after the panel was made appear when it opens.
    QObject::connect(menu, &QMenu::aboutToShow, this, [this] {
        const CAudioEffectControl* slot = GetSlot();
        if (slot != nullptr &&
            (slot->GetNumOfAUEffects() != mPlugInCounts[0] || slot->GetNumOfVSTEffects() != mPlugInCounts[1])) {
            // The rebuild leaves the mark on the empty item, so the slot's real item has to be
            // marked again straight after it.
            DoUpdateEffectsMenuList();
            DoUpdateEffectsMenuItem();
        }
    });
    // Unlike clicked, toggled also fires when code calls setChecked. ShowOnState therefore blocks
    // the button's signals while it copies the slot's state.
    QObject::connect(mOnOff, &QToolButton::toggled, this, [this](bool inOn) {
        std::int32_t on = inOn ? 1 : 0;
        ListenToMessageFromController(kMsgOnOffButton, &on);
    });
    QObject::connect(mEdit, &QPushButton::clicked, this,
                     [this] { ListenToMessageFromController(kMsgEditButton, nullptr); });
    // QComboBox emits activated for a user's choice and not for setCurrentIndex. Its index counts
    // from 0, while DoUserSelectedProgramCntrl expects items from 1.
    QObject::connect(mPrograms, QOverload<int>::of(&QComboBox::activated), this,
                     [this](int inIndex) { DoUserSelectedProgramCntrl(inIndex + 1); });
    // Without a slot this still makes the built-in items, with both plug-in submenus empty;
    // SetManagerSelf builds the list again.
    DoUpdateEffectsMenuList();
}

// Defined here, where CXMenu is a complete type, because the header only declares it and
// unique_ptr needs the full type to delete it.
CXAudioEffectControlGUI::~CXAudioEffectControlGUI() = default;

// Null when no manager is set or when the manager is not an effect slot, so callers test the
// result before use.
CAudioEffectControl* CXAudioEffectControlGUI::GetSlot() const
{
    return dynamic_cast<CAudioEffectControl*>(GetManager());
}

bool CXAudioEffectControlGUI::IsAudioEffectLoaded() const
{
    const CAudioEffectControl* slot = GetSlot();
    return slot != nullptr && slot->IsAudioEffectLoaded();
}

OSStatus CXAudioEffectControlGUI::SetAudioEffCntrlID(std::int16_t inNumber)
{
    mNumber->setText(QString::number(inNumber));
    return kStatusNoErr;
}

// Sends a command under this panel's view ID. Without a slot nothing is sent and
// kStatusMissingObject is returned.
OSStatus CXAudioEffectControlGUI::SendToSlot(std::int32_t inCommand, void* inParam, bool inIncludeCaller)
{
    CAudioEffectControl* slot = GetSlot();
    if (slot == nullptr)
        return kStatusMissingObject;
    return slot->DoCommand(GetViewID(), inCommand, inParam, 1, inIncludeCaller ? 1 : 0);
}

// ---- Effect menu ---------------------------------------------------------------------------------

void CXAudioEffectControlGUI::FillPlugInSubmenu(QMenu* inMenu, bool inVST)
{
    inMenu->clear();
    const CAudioEffectControl* slot = GetSlot();
    // Recorded as 0 before the slot test, so a menu filled without a slot differs from a slot that
    // has plug-ins, and opening the menu then rebuilds it.
    mPlugInCounts[inVST ? 1 : 0] = 0;
    if (slot == nullptr)
        return;
    // A menu command carries the plug-in's 0-based place in its list (the
    // VST list counts from 1, the unit list from 0, as the slot's managers
    // number them).
    const std::uint32_t count = inVST ? slot->GetNumOfVSTEffects() : slot->GetNumOfAUEffects();
    mPlugInCounts[inVST ? 1 : 0] = count;
    // The third plug-in, at place 2, gets 8002 in the VST list or 6002 in the unit list.
    // DoUserSelectedEffectCntrl turns these back into VST number 3 and unit number 2, so the bases
    // and the offset must be changed in both methods together.
    const std::int32_t base = inVST ? kFirstVSTCommand : kFirstUnitCommand;
    const CPlugInFolder* root = inVST ? slot->GetVSTEffectFolders() : slot->GetAUEffectFolders();
    if (count > 0 && root != nullptr && root->GetNumOfFoldersInThisFolder() > 0) {
        // One submenu per vendor folder, as the Plug-ins menu shows them.
        for (std::uint32_t f = 1; f <= root->GetNumOfFoldersInThisFolder(); ++f) {
            CPlugInFolder* folder = nullptr;
            if (!root->GetFolderItemAt(f, &folder) || folder == nullptr)
                continue;
            LStr255 folderName;
            folder->GetPlugInFolderName(folderName);
            // Made at the first usable plug-in, so a folder without one leaves no empty submenu
            // behind.
            QMenu* submenu = nullptr;
            for (std::uint32_t i = 1; i <= folder->GetNumOfPlugInsInThisFolder(); ++i) {
                CPlugInFolder::PlugInFolderItem item;
                // Places run from 0 to count - 1; an entry that points past the list is left out,
                // because its command would name no plug-in.
                if (!folder->GetPlugInItemAt(i, &item) || item.plugInID >= count)
                    continue;
                if (submenu == nullptr)
                    submenu = inMenu->addMenu(MenuText(folderName.ToUTF8()));
                QAction* action = submenu->addAction(MenuText(NameText(item.name)));
                action->setData(static_cast<int>(base + static_cast<std::int32_t>(item.plugInID)));
            }
        }
        inMenu->setEnabled(true);
        return;
    }
    // Without folders: units named "Vendor: Name" go into a submenu per
    // vendor, VST plug-ins into one list.
    std::map<std::string, QMenu*> vendors;
    for (std::uint32_t n = 0; n < count; ++n) {
        Str255 name{};
        const OSStatus status = inVST ? slot->GetVSTEffectName(n + 1, name) : slot->GetAUEffectName(n, name);
        // A plug-in whose name cannot be read is left out without shifting the others, since the
        // command comes from n and not from the position in the menu.
        if (status != kStatusNoErr)
            continue;
        QMenu* menu = inMenu;
        std::string text = NameText(name);
        if (!inVST) {
            Str255 vendor{};
            Str255 plugIn{};
            // If the name does not split into vendor and plug-in, the unit stays directly in the
            // top list under its full name.
            if (CAUPlugInManager::GetVendorAndPluginNames(name, vendor, plugIn) == kStatusNoErr) {
                // A reference to the map's own pointer: a new vendor starts as null, and the
                // submenu assigned through it is found again by that vendor's next unit.
                QMenu*& folder = vendors[NameText(vendor)];
                if (folder == nullptr)
                    folder = inMenu->addMenu(MenuText(NameText(vendor)));
                menu = folder;
                text = NameText(plugIn);
            }
        }
        QAction* action = menu->addAction(MenuText(text));
        action->setData(static_cast<int>(base + static_cast<std::int32_t>(n)));
    }
    inMenu->setEnabled(count > 0);
}

OSStatus CXAudioEffectControlGUI::DoUpdateEffectsMenuList()
{
    QMenu* menu = mEffectsMenu->GetMacMenuH();
    // The submenus are reached through their actions, so this must come before the items are
    // deleted. deleteLater keeps them alive until control is back in the event loop, which matters
    // because a rebuild can start from the menu's own aboutToShow signal.
    for (QAction* action : menu->actions())
        if (action->menu() != nullptr)
            action->menu()->deleteLater();
    mEffectsMenu->DeleteAllMenuItems();
    for (const CXEffectsMenuTable::Item& item : CXEffectsMenuTable::kItems) {
        // A name index of 0 stands for a separator line, written as a disabled "(-" item.
        if (item.nameIndex == 0)
            mEffectsMenu->AppendMenu("(-", false);
        else
            mEffectsMenu->AppendMenu(ListText(item.nameIndex, " -"), true);
    }
    // The submenus follow the table's items, units first and VST second. This order has to agree
    // with kUnitSubmenuItem and kVSTSubmenuItem, by which DoUpdateEffectsMenuItem refers to them.
    auto* units = new QMenu("LV2 Plug-Ins", menu);
    auto* vsts = new QMenu("VST Plug-Ins", menu);
    FillPlugInSubmenu(units, false);
    FillPlugInSubmenu(vsts, true);
    menu->addMenu(units);
    menu->addMenu(vsts);
    // Items after the last built-in one cannot be checked, so a slot with a plug-in shows no check
    // mark in the menu; its name on the button tells what it holds.
    for (std::uint16_t item = 1; item <= mEffectsMenu->CountMenuItems(); ++item)
        if (QAction* action = mEffectsMenu->ItemAction(item))
            action->setCheckable(item <= CXEffectsMenuTable::kLastBuiltInItem);
    mSelectedItem = CXEffectsMenuTable::kEmptyItem;
    if (QAction* first = mEffectsMenu->ItemAction(1))
        first->setChecked(true);
    // The status reports the absent slot, but the menu has been built all the same.
    return GetSlot() == nullptr ? kStatusMissingObject : kStatusNoErr;
}

OSStatus CXAudioEffectControlGUI::DoUpdateEffectsMenuItem()
{
    const CAudioEffectControl* slot = GetSlot();
    if (slot == nullptr)
        return kStatusMissingObject;
    // Stays the choice for an empty slot and for a kind not listed below.
    std::int16_t item = CXEffectsMenuTable::kEmptyItem;
    switch (slot->GetAudioEffectType()) {
    case CAudioEffectControl::kKindBuiltIn:
        item = CXEffectsMenuTable::ItemOfEffect(slot->GetAudioEffectID());
        // 0 means the table has no item for this effect; the error is logged and the empty item is
        // marked, while ShowEffectName still shows the name the slot gives.
        if (item == 0) {
            DoErrorDebug("ERROR into CXAudioEffectControlGUI::DoUpdateEffectsMenuItem", kStatusBadArgument);
            item = CXEffectsMenuTable::kEmptyItem;
        }
        break;
    // A plug-in, effect or instrument, is shown by its family's submenu, so
    // that no built-in item (least of all the empty slot's) carries the mark.
    case CAudioEffectControl::kKindVSTEffect:
    case CAudioEffectControl::kKindVSTInstrument:
        item = CXEffectsMenuTable::kVSTSubmenuItem;
        break;
    case CAudioEffectControl::kKindUnitEffect:
    case CAudioEffectControl::kKindUnitInstrument:
        item = CXEffectsMenuTable::kUnitSubmenuItem;
        break;
    default:
        break;
    }
    // The old mark goes before the new one is set. When both are the same item, the reverse order
    // would leave it unmarked.
    if (QAction* previous = mEffectsMenu->ItemAction(static_cast<std::uint16_t>(mSelectedItem)))
        previous->setChecked(false);
    mSelectedItem = item;
    if (QAction* chosen = mEffectsMenu->ItemAction(static_cast<std::uint16_t>(item)); chosen != nullptr) {
        if (chosen->isCheckable())
            chosen->setChecked(true);
    }
    ShowEffectName();
    return kStatusNoErr;
}

void CXAudioEffectControlGUI::ShowEffectName()
{
    const CAudioEffectControl* slot = GetSlot();
    std::string name = ListText(CXEffectsMenuTable::kEmptyItem, "No Effect");
    if (slot != nullptr) {
        // The slot's name is taken if the call succeeds and the length byte is not 0; otherwise
        // the "no effect" text stays.
        Str255 text{};
        if (slot->GetAudioEffectName(text) == kStatusNoErr && text[0] != 0)
            name = NameText(text);
    }
    mEffectsButton->setText(QString::fromStdString(name));
    mEffectName->setText(QString::fromStdString(name));
    mEdit->setEnabled(slot != nullptr && slot->IsAudioEffectLoaded());
}

void CXAudioEffectControlGUI::ShowOnState()
{
    // Without the blocker, setChecked would emit toggled and send the state just read back to the
    // slot as an on/off command.
    const QSignalBlocker blocker(mOnOff);
    const CAudioEffectControl* slot = GetSlot();
    mOnOff->setChecked(slot != nullptr && slot->IsAudioGeneratorOn());
}

// Translates the choice into a NewEffectMsg, or a dispose command for the empty item, sends it,
// and then refreshes the panel whether or not the slot accepted it. Without a slot it returns
// before touching the widgets.
OSStatus CXAudioEffectControlGUI::DoUserSelectedEffectCntrl(std::int32_t inValue, std::int32_t inKind)
{
    if (GetSlot() == nullptr)
        return kStatusMissingObject;
    CAudioEffectControl::NewEffectMsg request;
    OSStatus status = kStatusNoErr;
    switch (inKind) {
    case 1:
        // Each family has a range of 1000 commands. 8004 becomes VST number 5, as that list counts
        // from 1, and 6004 becomes unit number 4, counted from 0.
        if (inValue >= kFirstVSTCommand && inValue < kFirstVSTCommand + 1000) {
            request.kind = CAudioEffectControl::kKindVSTEffect;
            request.id = inValue - kFirstVSTCommand + 1;
        } else if (inValue >= kFirstUnitCommand && inValue < kFirstUnitCommand + 1000) {
            request.kind = CAudioEffectControl::kKindUnitEffect;
            request.id = inValue - kFirstUnitCommand;
        }
        status = SendToSlot(kCmdNewEffect, &request, true);
        break;
    case 2:
    case 3:
        // The index is passed on unchanged, so the caller must already count as the list does: VST
        // from 1, units from 0.
        request.kind = inKind == 2 ? CAudioEffectControl::kKindVSTEffect : CAudioEffectControl::kKindUnitEffect;
        request.id = inValue;
        status = SendToSlot(kCmdNewEffect, &request, true);
        break;
    case 0:
        if (inValue == CXEffectsMenuTable::kEmptyItem) {
            // Refuses items that the table maps to no built-in effect. Nothing is sent, but the
            // refresh below still runs and puts the mark back on the slot's item.
            status = SendToSlot(kCmdDisposeEffect, nullptr, true);
        } else if (inValue < CXEffectsMenuTable::kFirstBuiltInItem ||
                   CXEffectsMenuTable::EffectOfItem(static_cast<std::int16_t>(inValue)) == 0) {
            DoErrorDebug("WARNING: illegal parameter into CXAudioEffectControlGUI::DoUserSelectedEffectCntrl",
                         kStatusBadArgument);
            status = kStatusBadArgument;
        } else {
            request.kind = CAudioEffectControl::kKindBuiltIn;
            request.id = CXEffectsMenuTable::EffectOfItem(static_cast<std::int16_t>(inValue));
            status = SendToSlot(kCmdNewEffect, &request, false);
        }
        break;
    default:
        DoErrorDebug("WARNING: illegal parameter into CXAudioEffectControlGUI::DoUserSelectedEffectCntrl",
                     kStatusBadArgument);
        status = kStatusBadArgument;
        break;
    }
    // Whatever happened, the panel shows what the slot now holds: a slot
    // that could not load the new effect keeps the one it had.
    DoUpdateEffectsMenuItem();
    DoUpdateProgramsMenuList();
    ShowOnState();
    return status;
}

// ---- Programs ------------------------------------------------------------------------------------

OSStatus CXAudioEffectControlGUI::DoUpdateProgramsMenuList()
{
    const CAudioEffectControl* slot = GetSlot();
    const QSignalBlocker blocker(mPrograms);
    mPrograms->clear();
    if (slot == nullptr)
        return kStatusNoErr;
    const std::uint32_t count = slot->GetNumOfPrograms();
    for (std::uint32_t program = 0; program < count; ++program) {
        Str255 name{};
        // A program without a readable name still gets an entry, a blank one, so that the box's
        // index stays equal to the program number.
        if (slot->GetProgramName(program, name) != kStatusNoErr)
            name[0] = 0;
        mPrograms->addItem(QString::fromStdString(NameText(name)));
    }
    // With no programs, a single placeholder is shown and the box is disabled, so it cannot be
    // chosen.
    if (count == 0)
        mPrograms->addItem(QString::fromStdString(ListText(CXEffectsMenuTable::kNoProgramNameIndex, "Unknown")));
    mPrograms->setCurrentIndex(count == 0 ? 0 : static_cast<int>(slot->GetCurrentProgram()));
    mPrograms->setEnabled(count > 0);
    return kStatusNoErr;
}

OSStatus CXAudioEffectControlGUI::DoUserSelectedProgramCntrl(std::int32_t inItem)
{
    CAudioEffectControl* slot = GetSlot();
    if (slot == nullptr)
        return kStatusMissingObject;
    // Item 1 is program 0; an item of 0 or below is also taken as program 0 rather than wrapping
    // to a huge unsigned number.
    std::uint32_t program = inItem > 0 ? static_cast<std::uint32_t>(inItem - 1) : 0;
    const OSStatus status = SendToSlot(kCmdSetProgram, &program, false);
    const QSignalBlocker blocker(mPrograms);
    // Reads the program back from the slot instead of trusting the choice, so the box returns to
    // the current program if the command was refused.
    mPrograms->setCurrentIndex(static_cast<int>(slot->GetCurrentProgram()));
    return status;
}

OSStatus CXAudioEffectControlGUI::DoAdvanceProgramBy(std::int32_t inDelta)
{
    CAudioEffectControl* slot = GetSlot();
    if (slot == nullptr)
        return kStatusMissingObject;
    // Computed in signed 64 bits so that stepping below zero is seen: program 0 with a delta of -1
    // gives -1 and is refused, where unsigned arithmetic would wrap. Stepping past the last
    // program is refused too, with no wrap to the first.
    const std::int64_t next = static_cast<std::int64_t>(slot->GetCurrentProgram()) + inDelta;
    if (next < 0 || next >= static_cast<std::int64_t>(slot->GetNumOfPrograms()))
        return kStatusProgramOutOfRange;
    std::uint32_t program = static_cast<std::uint32_t>(next);
    // The program box is not set here; it moves when the slot announces kCmdSetProgram to
    // ListenFromManager.
    return slot->DoCommand(kCmdSetProgram, &program);
}

OSStatus CXAudioEffectControlGUI::DoEffxSetMIDIPrms()
{
    const CAudioEffectControl* slot = GetSlot();
    if (slot == nullptr)
        return kStatusNoErr;
    const CAudioEffect* effect = slot->GetAudioEffect();
    // The slot links to MIDI for an effect that wants it and feeds it from
    // its own port; an effect may also have a port of its own.
    CMIDIInPort* port = nullptr;
    // The effect's own port comes first, and the slot's port is used if the effect has none but
    // wants MIDI. The result can still be null, which leads to the warning below.
    if (effect != nullptr)
        port = effect->GetMIDIInPort() != nullptr ? effect->GetMIDIInPort()
               : effect->ItWantsMidi()             ? slot->GetMIDIInPort()
                                                   : nullptr;
    if (port != nullptr)
        return sMIDIPrmsSheet != nullptr ? sMIDIPrmsSheet(window(), this, port) : kStatusUnsupported;
    const char* message = effect != nullptr ? "ERROR: this Effx does not support MIDI input."
                                            : "ERROR: this Effx slot is empty.";
    if (window() != nullptr)
        DoWarningSheetByID("AudioEffect", message, nullptr, window(), nullptr, nullptr, nullptr, nullptr,
                           kAlertDefaultText, nullptr, nullptr);
    else
        DoErrorByID("AudioEffect", message, kStatusNoErr);
    return kStatusUnsupported;
}

// ---- Messages ------------------------------------------------------------------------------------

OSStatus CXAudioEffectControlGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    // Drops control messages while receiving is off, as during ListenFromManager, and reports no
    // error.
    if (!IsReceiving())
        return kStatusNoErr;
    switch (inMessage) {
    case kMsgOnOffButton: {
        // Reduces the value to 0 or 1; a null parameter counts as off.
        std::uint32_t on = inParam != nullptr && *static_cast<const std::int32_t*>(inParam) > 0 ? 1 : 0;
        return SendToSlot(kMsgOnOffButton, &on, true);
    }
    case kMsgEditButton:
        return SendToSlot(kCmdOpenEditWnd, nullptr, false);
    default:
        return CAudioGeneratorGUI::ListenToMessageFromController(inMessage, inParam);
    }
}

void CXAudioEffectControlGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    // Keeps receiving off until this method returns, so that changes made to the controls here are
    // ignored by ListenToMessageFromController.
    StReceivingOff quiet(*this);
    switch (inMessage) {
    case kCmdNewEffect:
    case kCmdDisposeEffect:
        DoUpdateEffectsMenuItem();
        DoUpdateProgramsMenuList();
        ShowOnState();
        break;
    case kCmdSetProgram:
        if (inParam != nullptr) {
            const QSignalBlocker blocker(mPrograms);
            // The announced program counts from 0, like the box's entries, so it is used as the
            // index without an offset.
            mPrograms->setCurrentIndex(static_cast<int>(*static_cast<const std::uint32_t*>(inParam)));
        }
        break;
    case 145:
    case 147:
    case 150:
        DoUpdateProgramsMenuList();
        break;
    case 149:
        // The list must come first, since rebuilding it moves the mark to the empty item.
        DoUpdateEffectsMenuList();
        DoUpdateEffectsMenuItem();
        break;
    case kMsgOnOffButton:
        ShowOnState();
        break;
    default:
        CAudioGeneratorGUI::ListenFromManager(inMessage, inParam);
        break;
    }
}

OSStatus CXAudioEffectControlGUI::SetManagerSelf()
{
    // The base class is called only when there is a manager. The refresh below runs in both cases,
    // so a panel that has lost its slot goes back to the empty display. The result is the base
    // class's status, not that of the refresh.
    const OSStatus status = GetManager() != nullptr ? CAudioGeneratorGUI::SetManagerSelf() : kStatusNoErr;
    DoUpdateEffectsMenuList();
    DoUpdateEffectsMenuItem();
    DoUpdateProgramsMenuList();
    ShowOnState();
    return status;
}
