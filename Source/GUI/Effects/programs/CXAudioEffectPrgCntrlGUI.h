#pragma once
// The program, preset and bank control of the off-line effect sheet, a view
// of a CAudioEffectPrgControl: the program menu ('ctrW' 2006), the program
// number field ('Enct' 2800 with its arrows 'pBtn' 2801, 2802), the editable
// program name ('TxCT' 2008) and the preset and bank menu ('ctrW' 2004:
// 1 load preset, 2 save preset, 3 load bank, 4 save bank). Each control is
// optional. An effect without programs shows one "Unknown" item and the
// number field disabled.

#include <cstdint>
#include <memory>

#include "CManagerGUI.h"

class CAudioEffectPrgControl;
class CXEditNumCntrl;
class CXMenuController;
class CXTextControl;
class QLineEdit;
class QWidget;

class CXAudioEffectPrgCntrlGUI : public CManagerGUI {
public:
    static constexpr std::int32_t kFileMenu = 2004;
    static constexpr std::int32_t kProgramMenu = 2006;
    static constexpr std::int32_t kNameField = 2008;
    static constexpr std::int32_t kNumberField = 2800;

    CXAudioEffectPrgCntrlGUI();
    ~CXAudioEffectPrgCntrlGUI() override;

    // Finds the controls below inRoot ('nilP' for none).
    OSStatus FinishCreate(QWidget* inRoot);
    bool GetUseSheetForPresetIO() const { return mUseSheet; }
    void SetUseSheetForPresetIO(bool inUse) { mUseSheet = inUse; }

    OSStatus DoUpdateProgramsMenuList();
    OSStatus DoUserSelectedProgramCntrl(std::int32_t inItem);
    OSStatus DoAdvanceProgramBy(std::int32_t inDelta);
    OSStatus DoSetProgram(std::int32_t inIndex);
    OSStatus DoEffxFileIO(std::int32_t inItem);

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

    CXMenuController* GetProgramMenu() const { return mProgramMenu.get(); }
    CXMenuController* GetFileMenu() const { return mFileMenu.get(); }
    CXEditNumCntrl* GetNumberField() const { return mNumberField; }
    QLineEdit* GetNameField() const { return mNameField; }

protected:
    OSStatus SetManagerSelf() override;

private:
    CAudioEffectPrgControl* GetControl() const;
    void SetNameText(const std::string& inText);
    OSStatus SendFileCommand(std::int32_t inCommand, const char* inFailure);

    std::unique_ptr<CXMenuController> mProgramMenu;
    std::unique_ptr<CXMenuController> mFileMenu;
    CXEditNumCntrl* mNumberField = nullptr;
    QLineEdit* mNameField = nullptr;
    QWidget* mWindow = nullptr;
    bool mUseSheet = true;
};
