#pragma once
// One indexed parameter: name and a pop-up ('ctrW' 1151) of the effect's
// value strings; item k of n stands for the normalised value (k - 1) / (n - 1)
// (0.0 with one item or none).

#include <memory>

#include "CXAudioEffectParamGUI.h"

class CXPopupMenuController;

class CXAEffxParamMenuGUI : public CXAudioEffectParamGUI {
public:
    static constexpr const char* kClassName = "CXAEffxParamMenuGUI";
    static constexpr std::int32_t kMenuID = 1151;

    explicit CXAEffxParamMenuGUI(QWidget* inParent = nullptr);
    ~CXAEffxParamMenuGUI() override;
    OSStatus FinishCreate(QWidget* inTemplate) override;
    OSStatus Initialize(std::int32_t inIndex, const std::string& inName, const std::string& inLabel,
                        const std::string& inDisplay, float inValue, CAudioEffect* inEffect) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    OSStatus RefreshParameters() override;
    CXPopupMenuController* GetMenu() const { return mMenu.get(); }

    // The value of item inItem of inCount, and the item showing inValue.
    static float ValueOfItem(std::int32_t inItem, std::int32_t inCount);
    static std::int32_t ItemOfValue(float inValue, std::int32_t inCount);

private:
    void SelectItemOfValue(float inValue);
    std::unique_ptr<CXPopupMenuController> mMenu;
};
