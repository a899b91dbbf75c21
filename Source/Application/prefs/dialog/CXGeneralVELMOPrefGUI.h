#pragma once
// The general preferences pane: the working folders (shown as full paths,
// chosen with a folder dialog) and the switches of closing document
// windows, linked gain sliders, kept peak values, peak detection and fast
// overview rebuild. Every change goes into the general group's record
// through the group's commands; the live settings change only when the
// preferences dialog is confirmed.

#include <cstdint>
#include <map>
#include <memory>

#include "CXPrefPaneGUI.h"

class CGeneralVELMOPref;
class CXStaticTextWrapper;
class QWidget;

class CXGeneralVELMOPrefGUI : public CXPrefPaneGUI {
public:
    static constexpr OSType kSignature = TypeCode("dgpG");
    static constexpr std::int32_t kPaneID = 6001;
    static constexpr std::int32_t kTempFolderText = 1100, kRecFolderText = 1300, kBatchFolderText = 1500;
    static constexpr std::int32_t kTempFolderButton = 1101, kRecFolderButton = 1301, kBatchFolderButton = 1501;
    static constexpr std::int32_t kCloseKeepsDocument = 1401, kLinkSliders = 1402, kKeepPeak = 1404,
                                  kPeakDetection = 1405, kFastRebuild = 3301;

    CXGeneralVELMOPrefGUI();
    ~CXGeneralVELMOPrefGUI() override;

    // Finds the pane's controls under inPane ('nilP' for a missing one).
    OSStatus FinishCreate(QWidget* inPane);
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

    CXStaticTextWrapper* GetText(std::int32_t inID) const;

protected:
    OSStatus SetManagerSelf() override;

private:
    CGeneralVELMOPref* Group() const;
    OSStatus ChooseFolder(std::int32_t inButton);
    void ShowFolders();
    void ShowFlags();

    QWidget* mPane = nullptr;
    std::map<std::int32_t, std::unique_ptr<CXStaticTextWrapper>> mTexts;
};
