/*
 * Shows one parameter as a pop-up of named values. FinishCreate wires up the pop-up, and
 * Initialize fills it with the effect's strings before selecting an item. A choice by the user
 * goes through ValueOfItem to the effect, and a value from the effect goes through ItemOfValue to
 * the pop-up. Both conversions take the pop-up's maximum value as the item count, so they agree
 * only once the list is complete.
 */
#include "CXAEffxParamMenuGUI.h"

#include <cmath>

#include <QComboBox>
#include <QMenu>

#include "CAUPlugIn.h"
#include "CAppError.h"
#include "CXMenuController.h"
#include "StatusCodes.h"

CXAEffxParamMenuGUI::CXAEffxParamMenuGUI(QWidget* inParent) : CXAudioEffectParamGUI(inParent) {}

CXAEffxParamMenuGUI::~CXAEffxParamMenuGUI() = default;

float CXAEffxParamMenuGUI::ValueOfItem(std::int32_t inItem, std::int32_t inCount)
{
    // One item or none would make the divisor below zero or negative.
    if (inCount <= 1)
        return 0.0f;
    // Items count from 1: of five items, the second gives 1 / 4 = 0.25.
    return static_cast<float>(inItem - 1) / static_cast<float>(inCount - 1);
}

std::int32_t CXAEffxParamMenuGUI::ItemOfValue(float inValue, std::int32_t inCount)
{
    if (inCount <= 1 || !std::isfinite(inValue))
        return 1;
    // Rounds to the nearest item: with five items, 0.3 * 4 = 1.2 gives item 2, and 1.0 gives item
    // 5. The result is not clamped, so 1.5 gives item 7.
    return 1 + static_cast<std::int32_t>(std::lround(static_cast<double>(inValue) * (inCount - 1)));
}

OSStatus CXAEffxParamMenuGUI::FinishCreate(QWidget* inTemplate)
{
    OSStatus status = TakeTexts(inTemplate, false);
    if (status == kStatusNoErr)
        if (auto* box = qobject_cast<QComboBox*>(FindHIViewByID(this, {TypeCode("ctrW"), kMenuID})); box != nullptr) {
            mMenu = std::make_unique<CXPopupMenuController>(box);
            mMenu->SetControlCommandID(kMenuID);
            mMenu->AddReceiver(this);
        }
    if (status != kStatusNoErr)
        DoErrorDebug("CXAEffxParamMenuGUI::FinishCreate() FAILED", status);
    return status;
}

void CXAEffxParamMenuGUI::SelectItemOfValue(float inValue)
{
    const std::int32_t item = ItemOfValue(inValue, mMenu->GetMaxValue());
    // An item past the end leaves the selection as it was. This also covers an empty menu, where
    // ItemOfValue answers 1 but the maximum is 0.
    if (item <= mMenu->GetMaxValue())
        mMenu->SetCurrentMenuItem(static_cast<std::uint16_t>(item));
}

OSStatus CXAEffxParamMenuGUI::Initialize(std::int32_t inIndex, const std::string& inName, const std::string&,
                                         const std::string&, float inValue, CAudioEffect* inEffect)
{
    SetTexts(&inName, nullptr, nullptr);
    Bind(inIndex, inEffect);
    if (mMenu == nullptr)
        return kStatusNoErr;
    // The old items go before the effect is tested, so binding again never appends to an earlier
    // list, and binding to no effect leaves the menu empty.
    mMenu->DeleteAllMenuItems();
    if (inEffect == nullptr)
        return kStatusNoErr;
    std::vector<std::string> strings;
    // Starts as a failure, so an effect that is not a CAUPlugIn ends with this error and an empty
    // menu.
    OSStatus status = kErrNilPointer;
    if (auto* unit = dynamic_cast<CAUPlugIn*>(inEffect); unit != nullptr)
        status = unit->GetParameterValueStrings(static_cast<std::uint32_t>(inIndex), &strings);
    if (status != kStatusNoErr) {
        DoErrorDebug("CXAEffxParamMenuGUI::FinishCreateSelf() FAILED", status);
        return status;
    }
    for (const std::string& text : strings)
        mMenu->AppendMenu(text, true);
    SelectItemOfValue(inValue);
    return kStatusNoErr;
}

OSStatus CXAEffxParamMenuGUI::ListenToMessageFromController(std::int32_t inMessage, void*)
{
    if (inMessage != kMenuID || GetEffect() == nullptr || mMenu == nullptr)
        return kStatusNoErr;
    SendValue(ValueOfItem(mMenu->GetCurrentMenuItem(), mMenu->GetMaxValue()));
    return kStatusNoErr;
}

OSStatus CXAEffxParamMenuGUI::RefreshParameters()
{
    CAudioEffect* effect = GetEffect();
    if (effect == nullptr)
        return kStatusNoErr;
    const std::string name = ParameterName(*effect, GetParameterIndex());
    SetTexts(&name, nullptr, nullptr);
    if (mMenu != nullptr)
        SelectItemOfValue(effect->GetParameterValue(static_cast<std::uint32_t>(GetParameterIndex())));
    return kStatusNoErr;
}
