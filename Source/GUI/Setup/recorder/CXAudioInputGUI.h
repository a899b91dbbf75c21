#pragma once
// The on/off toggle of a live input (or of the master-output recorder): a
// press switches the generator on or off; the generator's answer sets the
// toggle through the base.
// Main thread only.

#include <cstdint>

#include "CAudioGeneratorGUI.h"

class QWidget;

class CXAudioInputGUI : public CAudioGeneratorGUI {
public:
    static constexpr std::int32_t kOnOffID = 10301;

    CXAudioInputGUI() = default;

    // Finds the toggle below inRoot; 'nilP' when it is absent.
    virtual OSStatus FinishCreate(QWidget* inRoot);

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

    CXControl* GetOnOffButton() const { return mOnOffButton; }
};
