#pragma once
// What the resampling sheet and the sample-rate dialog share: the rate mode
// (1 the list of standard rates, 2 a typed rate), the list, the typed-rate
// field (8000 to 192000 Hz) and, in the sheet only, the converter quality.
// Reading the rate or the quality remembers the choices for the next
// opening (CXSheetChoices).

#include <cstdint>
#include <memory>

#include "MacTypes.h"

#include <QMenu>

#include "CXControlWrapper.h"
#include "CXMenuController.h"

class CXEditNumCntrl;
class QWidget;

class CXResamplingDLGCommon {
public:
    static constexpr std::int32_t kRateModeID = 2200;
    static constexpr std::int32_t kRateMenuID = 2300;
    static constexpr std::int32_t kQualityMenuID = 2301;
    static constexpr std::int32_t kCustomRateID = 2104;
    static constexpr std::int32_t kModeList = 1;
    static constexpr std::int32_t kModeCustom = 2;

    CXResamplingDLGCommon() = default;
    virtual ~CXResamplingDLGCommon();
    CXResamplingDLGCommon(const CXResamplingDLGCommon&) = delete;
    CXResamplingDLGCommon& operator=(const CXResamplingDLGCommon&) = delete;

    // The rate of a list item (44100 for an item outside the list).
    static std::uint32_t RateOfItem(std::int32_t inItem);

    // The dialog's FinishCreate, then the remembered choices.
    virtual OSStatus Initialize();
    virtual OSStatus FinishCreate() = 0;
    // The chosen rate (0 after a failure), remembered.
    std::uint32_t GetSampleRate();
    // The chosen quality item, remembered; the remembered one without a menu.
    std::int32_t GetQualityID();

    CXControlWrapper* GetRateMode() const { return mRateMode.get(); }
    CXPopupMenuController* GetRateMenu() const { return mRateMenu.get(); }
    CXPopupMenuController* GetQualityMenu() const { return mQualityMenu.get(); }
    CXEditNumCntrl* GetCustomRateField() const { return mCustomRate; }

protected:
    // Makes the controls below inRoot; the quality menu when asked.
    OSStatus MakeControls(QWidget* inRoot, bool inWithQuality);

private:
    CXEditNumCntrl* mCustomRate = nullptr; // a view of the window
    std::unique_ptr<CXControlWrapper> mRateMode;
    std::unique_ptr<CXPopupMenuController> mRateMenu;
    std::unique_ptr<CXPopupMenuController> mQualityMenu;
};
