/*
 * Sends the state of one toggle to the bound manager as an on or off command and leaves the
 * manager's reports to the base class. FinishCreate must find the toggle first; without a toggle
 * or a manager, a press is dropped without an error.
 */
#include "CXAudioInputGUI.h"

#include <QWidget>

#include "CManager.h"
#include "CXToggleButton.h"
#include "CXViewCreator.h"
#include "StatusCodes.h"

OSStatus CXAudioInputGUI::FinishCreate(QWidget* inRoot)
{
    CXToggleButton* button =
        inRoot != nullptr ? CXViewCreator::FindOrCreate<CXToggleButton>(inRoot, kOnOffID) : nullptr;
    if (button == nullptr) {
        CXViewCreator::ReportFailure("CXAudioInputGUI::FinishCreate() FAILED", kErrNilPointer);
        return kErrNilPointer;
    }
    // The message set here is the one ListenToMessageFromController tests for; any other number
    // would go to the base class.
    button->SetValueMessage(kMsgOnOffButton);
    button->AddListener(this);
    return SetOnOffBtnGUI(button);
}

OSStatus CXAudioInputGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (inMessage != kMsgOnOffButton)
        return CAudioGeneratorGUI::ListenToMessageFromController(inMessage, inParam);
    CManager* model = GetManager();
    if (model == nullptr || mOnOffButton == nullptr)
        return kStatusNoErr;
    std::int32_t on = mOnOffButton->GetValue() > 0 ? 1 : 0;
    return model->DoCommand(GetViewID(), kMsgOnOffButton, &on, 1, 0);
}

void CXAudioInputGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    CAudioGeneratorGUI::ListenFromManager(inMessage, inParam);
}
