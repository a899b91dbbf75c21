/*
 * Makes the rate and quality controls, fills them from CXSheetChoices and reads them back into it.
 * Initialize calls the derived class's FinishCreate, which is expected to call MakeControls, and
 * only then sets values. GetSampleRate and GetQualityID write to the shared choices as they read,
 * so they belong after the user has confirmed.
 */
#include "CXResamplingDLGCommon.h"

#include <algorithm>

#include "CXControlWrapper.h"
#include "CXEditNumCntrl.h"
#include "CXMenuController.h"
#include "CXSheetChoices.h"
#include "CAppError.h"
#include "LException.h"
#include "SheetControls.h"
#include "StatusCodes.h"

namespace {

constexpr OSType kSignature = TypeCode("rsmD");
// The order is that of the menu items, counted from 1: item 8 is 44100, the default in
// CXSheetChoices. Inserting or moving a rate changes what a remembered item means.
constexpr std::uint32_t kRates[] = {8000, 11025, 15000, 16000, 22050, 30000, 32000, 44100, 48000, 96000, 192000};

} // namespace

CXResamplingDLGCommon::~CXResamplingDLGCommon() = default;

std::uint32_t CXResamplingDLGCommon::RateOfItem(std::int32_t inItem)
{
    constexpr auto count = static_cast<std::int32_t>(sizeof kRates / sizeof kRates[0]);
    return inItem >= 1 && inItem <= count ? kRates[inItem - 1] : 44100;
}

OSStatus CXResamplingDLGCommon::MakeControls(QWidget* inRoot, bool inWithQuality)
{
    mRateMode = SheetControls::Wrap(inRoot, kSignature, kRateModeID);
    mRateMenu = SheetControls::WrapPopup(inRoot, kSignature, kRateMenuID);
    if (inWithQuality)
        mQualityMenu = SheetControls::WrapPopup(inRoot, kSignature, kQualityMenuID);
    if (mRateMode == nullptr || mRateMenu == nullptr || (inWithQuality && mQualityMenu == nullptr))
        return kErrNilPointer;
    // The range has to take in kModeList (1) and kModeCustom (2) before Initialize sets one of
    // them.
    mRateMode->SetMinValue(0);
    mRateMode->SetMaxValue(2);
    mCustomRate = SheetControls::MakeNumField(inRoot, kCustomRateID, 8000, 192000, 44100, nullptr);
    return mCustomRate != nullptr ? kStatusNoErr : kErrNilPointer;
}

OSStatus CXResamplingDLGCommon::Initialize()
{
    try {
        LException::ThrowIfError(FinishCreate());
        // Catches a FinishCreate that succeeded without calling MakeControls.
        if (mRateMode == nullptr || mRateMenu == nullptr || mCustomRate == nullptr)
            LException::Throw(kErrNilPointer);
        const CXSheetChoices& choices = CXSheetChoices::Get();
        // The limit is applied while the value is still unsigned, so the cast cannot give a
        // negative number.
        mCustomRate->SetValue(static_cast<std::int32_t>(std::min<std::uint32_t>(choices.lastResampleSampleRate,
                                                                                  192000)));
        mRateMode->SetValue(choices.usePresetSampleRate ? kModeList : kModeCustom);
        mRateMenu->SetValue(choices.presetSampleRateID);
        if (mQualityMenu != nullptr)
            mQualityMenu->SetValue(choices.lastResampleQuality);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug(" ERROR into CXResamplingDLGCommon::Initialize", e.GetErrorCode());
        return e.GetErrorCode();
    }
}

std::uint32_t CXResamplingDLGCommon::GetSampleRate()
{
    CXSheetChoices& choices = CXSheetChoices::Get();
    if (mRateMode == nullptr || mRateMenu == nullptr || mCustomRate == nullptr) {
        DoErrorDebug(" ERROR into CXResamplingDLGCommon::GetSampleRate", kErrNilPointer);
        choices.lastResampleSampleRate = 0;
        return 0;
    }
    choices.usePresetSampleRate = mRateMode->GetValue() == kModeList;
    std::uint32_t rate = 0;
    if (choices.usePresetSampleRate) {
        // Stored only in list mode; a typed rate leaves the item chosen earlier for the next
        // opening.
        choices.presetSampleRateID = mRateMenu->GetValue();
        rate = RateOfItem(choices.presetSampleRateID);
    } else {
        rate = static_cast<std::uint32_t>(std::max(mCustomRate->GetValue(), 0));
    }
    // A rate from the list is stored as well, so the typed-rate field opens with it next time:
    // after item 9 it shows 48000.
    choices.lastResampleSampleRate = rate;
    return rate;
}

std::int32_t CXResamplingDLGCommon::GetQualityID()
{
    CXSheetChoices& choices = CXSheetChoices::Get();
    if (mQualityMenu != nullptr)
        choices.lastResampleQuality = mQualityMenu->GetValue();
    return choices.lastResampleQuality;
}
