#pragma once
// One boolean parameter: name and a check box ('ctrW' 1151), on exactly when
// the effect's value is not 0.0; a click sends 1.0 or 0.0.

#include <memory>

#include "CXAudioEffectParamGUI.h"

class CXControlWrapper;

class CXAEffxParamCheckBoxGUI : public CXAudioEffectParamGUI {
public:
    static constexpr const char* kClassName = "CXAEffxParamCheckBoxGUI";
    static constexpr std::int32_t kCheckBoxID = 1151;

    explicit CXAEffxParamCheckBoxGUI(QWidget* inParent = nullptr);
    ~CXAEffxParamCheckBoxGUI() override;
    OSStatus FinishCreate(QWidget* inTemplate) override;
    OSStatus Initialize(std::int32_t inIndex, const std::string& inName, const std::string& inLabel,
                        const std::string& inDisplay, float inValue, CAudioEffect* inEffect) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    OSStatus RefreshParameters() override;
    CXControlWrapper* GetCheckBox() const { return mCheckBox.get(); }

private:
    std::unique_ptr<CXControlWrapper> mCheckBox;
};
