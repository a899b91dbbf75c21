#pragma once
// CXInstrumentWnd: the window of a plug-in instrument document, made from the
// window "CPlugInInstrumentDoc" of the interface file "Instrument": the effect
// slot panel that holds the instrument (choose, switch, edit, programs), the
// instrument's gain sliders and meters, its output bus, the MIDI port
// selector and channel field and the effects button placeholders (the
// document makes those two). Return does nothing here.
//
// The gain view follows the instrument itself, not the slot: it is bound once
// the slot holds the plug-in and bound again whenever the slot's effect is
// replaced or disposed, so the sliders always move the plug-in the slot
// holds now. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "CXDocWindow.h"

class CAudioEffectControl;
class CXAudioBusSetterGUI;
class CXAudioEffectControlGUI;
class CXAudioGeneratorGainCtrlGUI;

class CXInstrumentWnd : public CXDocWindow {
public:
    static constexpr const char* kInterfaceFile = "Instrument";

    CXInstrumentWnd(const std::string& inWindowName, const std::string& inFileName, CCommandHandler* inHandler);
    ~CXInstrumentWnd() override;

    // Builds the gain view (unbound), the slot panel and the bus view and
    // binds the last two to the slot; 'nilP' without a slot.
    virtual OSStatus Initialize(CAudioEffectControl* inSlot);
    // Binds the gain view to the slot's current effect: 'nilP' without a slot
    // or gain view, -10245 when the slot holds no effect.
    virtual OSStatus SetEffGainControlGUI(CAudioEffectControl* inSlot);
    // Called after the slot's effect was replaced or disposed and the gain
    // view followed it (the document follows the slot's MIDI port there).
    void SetEffectChangedAction(std::function<void()> inAction) { mEffectChanged = std::move(inAction); }

    bool HandleCommand(std::int32_t inCommand) override;

    CXAudioGeneratorGainCtrlGUI* GetGainView() const { return mGain.get(); }
    CXAudioEffectControlGUI* GetSlotPanel() const { return mPanel; }
    CXAudioBusSetterGUI* GetBusView() const { return mBus.get(); }

private:
    class SlotWatcher;
    void EffectChanged();

    std::unique_ptr<CXAudioGeneratorGainCtrlGUI> mGain;
    CXAudioEffectControlGUI* mPanel = nullptr; // a child widget
    std::unique_ptr<CXAudioBusSetterGUI> mBus;
    std::unique_ptr<SlotWatcher> mWatcher;
    CAudioEffectControl* mSlot = nullptr;
    std::function<void()> mEffectChanged;
};
