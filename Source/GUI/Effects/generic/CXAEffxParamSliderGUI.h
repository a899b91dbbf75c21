#pragma once
// One continuous parameter: name, slider ('stSL' 1050) over the effect's
// normalised value, unit label and the effect's display text, which follows
// every move the effect accepts.

#include "CXAudioEffectParamGUI.h"

class CXStandardSlider;

class CXAEffxParamSliderGUI : public CXAudioEffectParamGUI {
public:
    static constexpr const char* kClassName = "CXAEffxParamSliderGUI";
    static constexpr std::int32_t kSliderID = 1050;

    explicit CXAEffxParamSliderGUI(QWidget* inParent = nullptr);
    OSStatus FinishCreate(QWidget* inTemplate) override;
    OSStatus Initialize(std::int32_t inIndex, const std::string& inName, const std::string& inLabel,
                        const std::string& inDisplay, float inValue, CAudioEffect* inEffect) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    OSStatus RefreshParameters() override;
    CXStandardSlider* GetSlider() const { return mSlider; }

private:
    CXStandardSlider* mSlider = nullptr;
};
