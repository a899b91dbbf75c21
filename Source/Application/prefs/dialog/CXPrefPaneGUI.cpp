/*
 * Finds a pane's controls by signature and ID, owns their wrappers and sets their values on behalf
 * of the derived panes. WrapControls has to succeed before GetControl and ShowValue can reach the
 * full set. An unknown ID gives null from GetControl and is ignored by ShowValue.
 */
#include "CXPrefPaneGUI.h"

#include <QWidget>

#include "CAppError.h"
#include "CXControlWrapper.h"
#include "CXEditNumCntrl.h"
#include "CXView.h"
#include "StatusCodes.h"

CXPrefPaneGUI::CXPrefPaneGUI(OSType inSignature) : mSignature(inSignature) {}

CXPrefPaneGUI::~CXPrefPaneGUI() = default;

CXControlWrapper* CXPrefPaneGUI::GetControl(std::int32_t inID) const
{
    const auto found = mControls.find(inID);
    return found != mControls.end() ? found->second.get() : nullptr;
}

OSStatus CXPrefPaneGUI::WrapControls(QWidget* inPane, std::span<const std::int32_t> inIDs, const char* inFailure)
{
    mControls.clear();
    for (std::int32_t id : inIDs) {
        // A null pane is treated like a missing control. On failure the controls wrapped before it
        // stay in the map.
        QWidget* control = inPane != nullptr ? CXView::FindHIViewByID(inPane, {mSignature, id}) : nullptr;
        if (control == nullptr) {
            CAppError::DoErrorDebug(inFailure, kStatusNilPointer);
            return kStatusNilPointer;
        }
        auto wrapper = std::make_unique<CXControlWrapper>(control);
        // With the ID as command, a derived pane can use the incoming message directly as the key
        // for GetControl.
        wrapper->SetControlCommandID(static_cast<std::uint32_t>(id));
        wrapper->AddListener(this);
        mControls[id] = std::move(wrapper);
    }
    return kStatusNoErr;
}

void CXPrefPaneGUI::ShowValue(std::int32_t inID, std::int32_t inValue)
{
    if (CXControlWrapper* control = GetControl(inID))
        control->SetValue(inValue);
}

void CXPrefPaneGUI::ShowNumber(CXEditNumCntrl* inField, std::int32_t inValue)
{
    if (inField == nullptr)
        return;
    // Remembers whether the field was broadcasting, so that one already silenced by its owner is
    // not switched on again.
    const bool broadcasting = inField->StopBroadcasting();
    inField->SetValue(inValue, true);
    if (broadcasting)
        inField->StartBroadcasting();
}
