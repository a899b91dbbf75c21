#pragma once
// CXSerialMixerEffCompGUI: a strip of the sends mixer. The master strip
// (kind kMasterKind, component 0) adds the bypass button of the whole chain;
// a slot strip (kind kSlotKind, component n) adds the effect slot panel, the
// slot menu (effect presets and banks, MIDI parameters, swapping with a
// neighbour, removing the slot, inserting an empty slot before it), the two
// monitor toggles that switch the slot's metering and the label
// "EFFECT - n". Renumbering changes the number and the label only: the
// panel and the meters stay with the same slot object, which the chain moves
// the same way. Main thread only.

#include <cstdint>
#include <memory>

#include "CXMixerDryComponentGUI.h"

class CXAudioEffectControlGUI;

class CXSerialMixerEffCompGUI : public CXMixerDryComponentGUI {
public:
    static constexpr std::int32_t kMasterKind = 10107;
    static constexpr std::int32_t kSlotKind = 10105;
    static constexpr std::int32_t kCmdConfirmedRemove = 3255;

    // Slot menu items (1-based, separators counted).
    enum SlotItem : std::int16_t {
        kItemLoadPreset = 1,
        kItemSavePreset = 2,
        kItemLoadBank = 4,
        kItemSaveBank = 5,
        kItemMIDIPrms = 7,
        kItemSwapBackward = 9,
        kItemSwapForward = 10,
        kItemRemove = 12,
        kItemInsert = 13,
    };

    CXSerialMixerEffCompGUI(std::int32_t inKind, QWidget* inParent = nullptr);
    ~CXSerialMixerEffCompGUI() override;

    std::int32_t GetKind() const { return mKind; }
    // Numbers the strip and binds its panel and meters to component inNumber.
    OSStatus Initialize(std::int32_t inNumber);
    OSStatus SetMixerComponentID(std::int32_t inComponent) override;
    OSStatus SetAEControlToManagerGUI() override;

    OSStatus DoSlotMenu(std::int16_t inItem);
    // Removes the slot; asks first when it holds an effect.
    OSStatus DoRemoveEffxSlot();
    // Mode 1 lights monitor-off, any other monitor-on.
    OSStatus DoSetMonitorBtns(std::int16_t inMode);

    CXAudioEffectControlGUI* GetAEControlGUI() const { return mAEControlGUI; }
    CXMenu* GetSlotMenu() const { return mSlotMenu.get(); }
    QToolButton* GetMonitorOnButton() const { return mMonitorOnBtn; }
    QToolButton* GetMonitorOffButton() const { return mMonitorOffBtn; }

    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

protected:
    OSStatus SetManagerSelf() override;

private:
    OSStatus SetupEffxSlotCntrl();
    void SetMetering(bool inOn);

    std::int32_t mKind;
    QToolButton* mMonitorOnBtn = nullptr;
    QToolButton* mMonitorOffBtn = nullptr;
    QToolButton* mSlotMenuButton = nullptr;
    QToolButton* mAppend = nullptr; // master strip: enabled where the chain can grow
    std::unique_ptr<CXMenu> mSlotMenu;
    CXAudioEffectControlGUI* mAEControlGUI = nullptr; // a child widget
};
