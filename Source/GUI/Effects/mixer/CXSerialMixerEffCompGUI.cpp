/*
 * Builds one mixer strip in one of two shapes chosen at construction and turns its clicks into
 * commands for the chain. The master shape leaves the slot widgets null, so the shared methods
 * test the kind or the pointers first. Initialize numbers a strip and then binds it; the binding
 * hands the slot panel to the chain and reads the metering state back. User actions go out through
 * SendToChain or the loaded effect, and metering changes return through ListenFromManager, which
 * sets the two toggles.
 */
#include "CXSerialMixerEffCompGUI.h"

#include <string>

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

#include "CAudioEffectControl.h"
#include "CAudioSendsMgr.h"
#include "CResourceUtilities.h"
#include "CXAlert.h"
#include "CXAudioEffectControlGUI.h"
#include "CXMenu.h"
#include "StatusCodes.h"

CXSerialMixerEffCompGUI::CXSerialMixerEffCompGUI(std::int32_t inKind, QWidget* inParent)
    : CXMixerDryComponentGUI(inParent), mKind(inKind)
{
    setObjectName(inKind == kMasterKind ? "masterStrip" : "slotStrip");
    if (inKind == kMasterKind) {
        mLabel->setText("MASTER");
        mBypassBtn = MakeToggle("bypass", "Bypass");
        // The button says bypassed while the message says on, so the value is inverted: checked
        // sends 0, unchecked sends 1.
        QObject::connect(mBypassBtn, &QToolButton::toggled, this, [this](bool inBypassed) {
            std::uint32_t on = inBypassed ? 0 : 1;
            SendToChain(kMsgChainOn, &on, false);
        });
        mRow->addWidget(mBypassBtn);
        mAppend = new QToolButton(this);
        mAppend->setObjectName("append");
        mAppend->setText("Append");
        QObject::connect(mAppend, &QToolButton::clicked, this, [this] { DoEffxSendCmds(kItemAppend); });
        mRow->addWidget(mAppend);
        mRow->addStretch(1);
        // The master strip ends here; mSlotMenu, both monitor toggles and mAEControlGUI stay null
        // for its whole life.
        return;
    }
    mSlotMenuButton = new QToolButton(this);
    mSlotMenuButton->setObjectName("slotMenu");
    mSlotMenuButton->setText("Slot");
    mSlotMenuButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(mSlotMenuButton);
    mSlotMenuButton->setMenu(menu);
    mSlotMenu = std::make_unique<CXMenu>(menu);
    QObject::connect(menu, &QMenu::triggered, this, [this, menu](QAction* inAction) {
        // Separators are actions too, so index plus 1 matches SlotItem: Load Bank, after two items
        // and a separator, has index 3 and becomes 4. An action not found gives 0, which
        // DoSlotMenu ignores.
        DoSlotMenu(static_cast<std::int16_t>(menu->actions().indexOf(inAction) + 1));
    });
    mMenuButton->hide(); // the chain menu lives on the master strip
    mRow->addWidget(mSlotMenuButton);
    mMonitorOnBtn = MakeToggle("monitorOn", "Meter");
    mMonitorOffBtn = MakeToggle("monitorOff", "Off");
    QObject::connect(mMonitorOnBtn, &QToolButton::clicked, this, [this] { SetMetering(true); });
    QObject::connect(mMonitorOffBtn, &QToolButton::clicked, this, [this] { SetMetering(false); });
    mRow->addWidget(mMonitorOnBtn);
    mRow->addWidget(mMonitorOffBtn);
    mAEControlGUI = new CXAudioEffectControlGUI(this);
    mAEControlGUI->GetNumberLabel()->hide(); // the strip's label names the slot
    mAEControlGUI->GetEffectNameLabel()->hide(); // the effect menu shows the name
    mRow->addWidget(mAEControlGUI, 1);
    DoSetMonitorBtns(0);
}

// Defined here, where CXMenu is a complete type, because the unique_ptr to it needs that for
// deletion.
CXSerialMixerEffCompGUI::~CXSerialMixerEffCompGUI() = default;

// The number must be set before the binding, which passes it to the chain to name the component.
// Without a chain the strip keeps its old number.
OSStatus CXSerialMixerEffCompGUI::Initialize(std::int32_t inNumber)
{
    if (GetChain() == nullptr)
        return kErrNilPointer;
    SetMixerComponentID(inNumber);
    return SetAEControlToManagerGUI();
}

OSStatus CXSerialMixerEffCompGUI::SetMixerComponentID(std::int32_t inComponent)
{
    CXMixerDryComponentGUI::SetMixerComponentID(inComponent);
    if (mKind == kSlotKind) {
        mLabel->setText(QString::fromStdString("EFFECT - " + std::to_string(static_cast<std::int16_t>(inComponent))));
        if (mAEControlGUI != nullptr)
            mAEControlGUI->SetAudioEffCntrlID(static_cast<std::int16_t>(inComponent));
    }
    return kStatusNoErr;
}

// The base binds the gain and meters first, and its status is what the caller gets. The master
// strip and numbers below 1 stop there, since component 0 is the whole chain and has no slot
// panel.
OSStatus CXSerialMixerEffCompGUI::SetAEControlToManagerGUI()
{
    const OSStatus status = CXMixerDryComponentGUI::SetAEControlToManagerGUI();
    CAudioSendsMgr* chain = GetChain();
    if (chain == nullptr || mKind != kSlotKind || GetMixerComponentID() < 1)
        return status;
    if (mAEControlGUI != nullptr)
        chain->SetAEControlToManagerGUI(GetMixerComponentID(), mAEControlGUI);
    // The toggles show the slot's metering from the start.
    std::int16_t metered = 1;
    // The flag is 1 for metered while the mode is 1 for off, hence the inversion; if the query
    // fails the toggles stay as they were.
    if (chain->GetMixerComponentVMeterMon(GetMixerComponentID(), &metered) == kStatusNoErr)
        DoSetMonitorBtns(metered == 0 ? 1 : 0);
    return status;
}

OSStatus CXSerialMixerEffCompGUI::SetManagerSelf()
{
    const OSStatus status = CXMixerDryComponentGUI::SetManagerSelf();
    if (mKind == kSlotKind)
        SetupEffxSlotCntrl();
    if (mAppend != nullptr)
        mAppend->setEnabled(GetChain() != nullptr && GetChain()->CanAddRemoveEffxSlot());
    return status;
}

// The order of the rows is the numbering of SlotItem, separators included, so a row added or moved
// here must be matched there. The rows that depend on the chain come last, so leaving them out
// shifts no other number: Remove is 12 and Insert 13.
OSStatus CXSerialMixerEffCompGUI::SetupEffxSlotCntrl()
{
    CAudioSendsMgr* chain = GetChain();
    if (mSlotMenu == nullptr || chain == nullptr)
        return kErrNilPointer;
    mSlotMenu->DeleteAllMenuItems();
    for (const char* text : {"Load Preset", "Save Preset"})
        mSlotMenu->AppendMenu(text, true);
    mSlotMenu->AppendMenu("-", false);
    for (const char* text : {"Load Bank", "Save Bank"})
        mSlotMenu->AppendMenu(text, true);
    mSlotMenu->AppendMenu("-", false);
    mSlotMenu->AppendMenu("Edit MIDI Prms", true);
    mSlotMenu->AppendMenu("-", false);
    for (const char* text : {"Swap Effx Slot Backward", "Swap Effx Slot Forward"})
        mSlotMenu->AppendMenu(text, true);
    if (chain->CanAddRemoveEffxSlot()) {
        mSlotMenu->AppendMenu("-", false);
        for (const char* text : {"Remove Effx Slot", "Insert Empty Effx Slot"})
            mSlotMenu->AppendMenu(text, true);
    }
    return kStatusNoErr;
}

OSStatus CXSerialMixerEffCompGUI::DoSlotMenu(std::int16_t inItem)
{
    CAudioSendsMgr* chain = GetChain();
    if (chain == nullptr)
        return kStatusNoErr;
    const auto n = static_cast<std::uint32_t>(GetMixerComponentID());
    switch (inItem) {
    case kItemLoadPreset:
    case kItemSavePreset:
    case kItemLoadBank:
    case kItemSaveBank: {
        CAudioEffectControl* slot = mAEControlGUI != nullptr ? mAEControlGUI->GetSlot() : nullptr;
        if (slot == nullptr || !slot->IsAudioEffectLoaded())
            return kStatusNoErr;
        const std::int32_t command = inItem == kItemLoadPreset  ? kSlotCmdLoadPreset
                                     : inItem == kItemSavePreset ? kSlotCmdSavePreset
                                     : inItem == kItemLoadBank   ? kSlotCmdLoadBank
                                                                 : kSlotCmdSaveBank;
        return slot->DoCommand(command, window());
    }
    case kItemMIDIPrms:
        return mAEControlGUI != nullptr ? mAEControlGUI->DoEffxSetMIDIPrms() : kStatusNoErr;
    case kItemSwapBackward:
        // Slot 1 has no slot before it, as component 0 is the chain itself; slot 3 sends the pair
        // 3, 2.
        if (n < 2)
            return kStatusNoErr;
        {
            std::uint32_t move[2] = {n, n - 1};
            return SendToChain(kChainCmdMoveSlot, move, true);
        }
    case kItemSwapForward: {
        std::uint32_t move[2] = {n, n + 1};
        return SendToChain(kChainCmdMoveSlot, move, true);
    }
    case kItemRemove:
        // Remove and insert ask the chain again, because DoSlotMenu is public and may get an item
        // that the menu left out.
        return chain->CanAddRemoveEffxSlot() ? DoRemoveEffxSlot() : kStatusNoErr;
    case kItemInsert:
        if (!chain->CanAddRemoveEffxSlot())
            return kStatusNoErr;
        {
            std::uint32_t position = n;
            return SendToChain(kChainCmdAddSlot, &position, true);
        }
    default:
        return kStatusNoErr;
    }
}

// Asks only when the slot holds an effect, and any answer but OK keeps the slot and still returns
// kStatusNoErr. An empty slot gets its remove command at once.
OSStatus CXSerialMixerEffCompGUI::DoRemoveEffxSlot()
{
    if (GetChain() == nullptr)
        return kStatusNoErr;
    if (mAEControlGUI != nullptr && mAEControlGUI->IsAudioEffectLoaded()) {
        CXString question = CResourceUtilities::GetStringByID("Plugins", "Do you really want to remove the ");
        if (question.GetUTF8().empty())
            question = std::string("Do you really wish to remove the ");
        const std::string text = question.GetUTF8() + mLabel->text().toStdString() + " slot?";
        if (DoWarningConfirmByID("Plugins", text.c_str(), 0, nullptr, kAlertDefaultText, kAlertDefaultText,
                                 nullptr) != kAlertStdAlertOKButton)
            return kStatusNoErr;
    }
    std::uint32_t position = static_cast<std::uint32_t>(GetMixerComponentID());
    return SendToChain(kChainCmdRemoveSlot, &position, true);
}

// On success nothing is set here: the command includes the caller, and ListenFromManager sets the
// toggles from the message. On refusal the click has already flipped a toggle, so the opposite of
// the request is shown: a refused on gives mode 1.
void CXSerialMixerEffCompGUI::SetMetering(bool inOn)
{
    CAudioExtSendsMgr::ComponentFlagMsg flag{GetMixerComponentID(), static_cast<std::int16_t>(inOn ? 1 : 0)};
    if (GetChain() == nullptr || SendToChain(kChainCmdSetVMeterMon, &flag, true) != kStatusNoErr)
        DoSetMonitorBtns(inOn ? 1 : 0); // refused: the toggles show the state as it was
}

OSStatus CXSerialMixerEffCompGUI::DoSetMonitorBtns(std::int16_t inMode)
{
    if (mMonitorOnBtn == nullptr || mMonitorOffBtn == nullptr)
        return kStatusMissingObject;
    // setChecked would emit toggled; the blockers hold that back until the function returns.
    const QSignalBlocker on(mMonitorOnBtn);
    const QSignalBlocker off(mMonitorOffBtn);
    mMonitorOffBtn->setChecked(inMode == 1);
    mMonitorOnBtn->setChecked(inMode != 1);
    return kStatusNoErr;
}

void CXSerialMixerEffCompGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    if (inMessage == kChainCmdSetVMeterMon) {
        const auto* flag = static_cast<const CAudioExtSendsMgr::ComponentFlagMsg*>(inParam);
        // The message names its component, so a strip takes only its own; those for other slots
        // are dropped here, and none reach the base class.
        if (flag != nullptr && flag->component == GetMixerComponentID())
            DoSetMonitorBtns(flag->flag == 0 ? 1 : 0);
        return;
    }
    CXMixerDryComponentGUI::ListenFromManager(inMessage, inParam);
}
