/*
 * Connects up to four transport buttons to command numbers and turns presses and releases of the
 * record button into record or stop commands for the bound manager. FinishCreate has to run first,
 * since it stores the buttons and registers this object as their listener. Messages other than
 * record go to the base class, and a reported pause is shown here before the base handles it.
 */
#include "CXAudioGeneratorRecCtrlGUI.h"

#include <QWidget>

#include "CTransportUser.h"
#include "CXButton.h"
#include "CXToggleButton.h"
#include "CXViewCreator.h"
#include "StatusCodes.h"

OSStatus CXAudioGeneratorRecCtrlGUI::FinishCreate(QWidget* inRoot)
{
    if (inRoot == nullptr) {
        CXViewCreator::ReportFailure("CXAudioGeneratorRecCtrlGUI::FinishCreate() FAILED", kErrNilPointer);
        return kErrNilPointer;
    }
    struct Entry {
        CXButton** field;
        bool toggle;
        std::int32_t id;
        std::int32_t message;
    };
    const Entry entries[] = {
        {&mPauseButton, true, kPauseID, kTransportCmdPause},
        {&mRecordButton, true, kRecordID, kTransportCmdRecord},
        {&mStopButton, false, kStopID, kTransportCmdStop},
        {&mMarkerButton, false, kMarkerID, kMsgRecordMarker},
    };
    for (const Entry& entry : entries) {
        CXButton* button = entry.toggle ? CXViewCreator::FindOrCreate<CXToggleButton>(inRoot, entry.id)
                                        : CXViewCreator::FindOrCreate<CXButton>(inRoot, entry.id);
        *entry.field = button;
        if (button == nullptr)
            continue;
        button->SetValueMessage(entry.message);
        button->AddListener(this);
    }
    return kStatusNoErr;
}

OSStatus CXAudioGeneratorRecCtrlGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (inMessage != kTransportCmdRecord)
        return CXTransportUserGUI::ListenToMessageFromController(inMessage, inParam);
    CManager* model = GetManager();
    if (model == nullptr)
        return kStatusNoErr;
    const bool paused = IsDown(mPauseButton);
    // A null parameter counts as a release, so it leads to stop, or to record while the pause
    // button is down.
    const bool pressed = inParam != nullptr && *static_cast<const std::int32_t*>(inParam) == 1;
    if (pressed)
        return paused ? kStatusNoErr : model->DoCommand(GetViewID(), kTransportCmdRecord, nullptr, 1, 1);
    return model->DoCommand(GetViewID(), paused ? kTransportCmdRecord : kTransportCmdStop, nullptr, 1, 1);
}

OSStatus CXAudioGeneratorRecCtrlGUI::DoPause()
{
    // Receiving is switched back on only if it was on before, so a caller that had already stopped
    // it finds it still stopped.
    const bool wasReceiving = IsReceiving();
    StopReceiving();
    SetButton(mRecordButton, 1);
    if (wasReceiving)
        StartReceiving();
    return CXTransportUserGUI::DoPause();
}
