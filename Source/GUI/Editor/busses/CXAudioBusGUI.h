#pragma once
// The control strip of one bus: mute, solo, mono, a button that shows or
// hides the bus's effects window and an on/off button, found below the
// window's placeholder as 'aubG' 1200 (on/off), 1201 (mono), 1202 (effects
// window), 1203 (mute) and 1204 (solo); each is optional. Its model is the
// document manager, which owns the busses: the buttons become the manager's
// bus commands, and the manager's bus announcements set the buttons.
// Main thread only.

#include <cstdint>

#include "CAudioGeneratorGUI.h"

class CAudioGeneratorManagerBase;
class CXButton;
class QWidget;

constexpr std::int32_t kMsgBusMonoButton = 1201;
constexpr std::int32_t kMsgBusEffxButton = 1202;
constexpr std::int32_t kMsgBusMuteButton = 1203;
constexpr std::int32_t kMsgBusSoloButton = 1204;

class CXAudioBusGUI : public CAudioGeneratorGUI {
public:
    static constexpr OSType kSignature = TypeCode("aubG");

    CXAudioBusGUI() = default;

    // 'nilP' for a null placeholder or a control found but not made.
    virtual OSStatus FinishCreate(QWidget* inPlaceholder);
    // Stores the bus and, when a model is bound, shows its state.
    virtual OSStatus SetBusID(std::uint32_t inBusID);
    std::uint32_t GetBusID() const { return mBusID; }
    // Sets mute and solo from the bus's flags and mono from its mix, without
    // sending anything back. 'nilP' without a model.
    virtual OSStatus UpdateGUIs();

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

    CXButton* GetMonoButton() const { return mMonoButton; }
    CXButton* GetEffxButton() const { return mEffxButton; }
    CXButton* GetMuteButton() const { return mMuteButton; }
    CXButton* GetSoloButton() const { return mSoloButton; }
    CXControl* GetOnOffButton() const { return mOnOffButton; }

protected:
    OSStatus SetManagerSelf() override;

private:
    CAudioGeneratorManagerBase* GetBusModel() const;

    std::uint32_t mBusID = 0;
    CXButton* mMonoButton = nullptr;
    CXButton* mEffxButton = nullptr;
    CXButton* mMuteButton = nullptr;
    CXButton* mSoloButton = nullptr;
};
