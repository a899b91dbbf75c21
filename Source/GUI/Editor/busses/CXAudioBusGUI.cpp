/*
 * Ties the buttons of a bus strip to the manager in both directions. A click arrives in
 * ListenToMessageFromController and leaves as a manager command carrying the bus ID; the mute,
 * solo and mono buttons are then set from the model when its announcement reaches
 * ListenFromManager. UpdateGUIs is the one place that reads the bus state, and SetBusID and
 * SetManagerSelf both lead there. FinishCreate has to run first, since until then the button
 * fields are null and are skipped.
 */
#include "CXAudioBusGUI.h"

#include "CAudioGeneratorManagerBase.h"
#include "CManager.h"
#include "CXButton.h"
#include "CXToggleButton.h"
#include "CXView.h"
#include "CXViewCreator.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// The control 'aubG' inID made as T over its placeholder; null when the
// window has no such control. A control found but not made throws 'nilP'.
template <typename T> T* MakeControl(QWidget* inPlaceholder, std::int32_t inID)
{
    QWidget* place = CXView::FindHIViewByID(inPlaceholder, {CXAudioBusGUI::kSignature, inID});
    if (place == nullptr)
        return nullptr;
    // A control that already exists as a T is reused, so a second FinishCreate does not build
    // another one over it.
    if (auto* existing = dynamic_cast<T*>(CXView::GetXViewRef(place)))
        return existing;
    return LException::ThrowIfNil(CXViewCreator::Create<T>(place));
}

} // namespace

OSStatus CXAudioBusGUI::FinishCreate(QWidget* inPlaceholder)
{
    if (inPlaceholder == nullptr) {
        CXViewCreator::ReportFailure("CXAudioBusGUI::FinishCreate() FAILED", kErrNilPointer);
        return kErrNilPointer;
    }
    try {
        if (CXToggleButton* onOff = MakeControl<CXToggleButton>(inPlaceholder, 1200)) {
            // The busses are made switched on.
            onOff->SetValue(1, false);
            SetOnOffBtnGUI(onOff);
            // The listener is added last, so setting the first value cannot come back here as a
            // click.
            onOff->AddListener(this);
        }
        // Each entry names the field to fill, the kind of button and its ID. The effects button is
        // a plain one, because UpdateGUIs has no state to show on it.
        const struct {
            CXButton** field;
            bool toggle;
            std::int32_t id;
        } entries[] = {
            {&mMonoButton, true, kMsgBusMonoButton},
            {&mEffxButton, false, kMsgBusEffxButton},
            {&mMuteButton, true, kMsgBusMuteButton},
            {&mSoloButton, true, kMsgBusSoloButton},
        };
        for (const auto& entry : entries) {
            CXButton* button = entry.toggle ? MakeControl<CXToggleButton>(inPlaceholder, entry.id)
                                            : MakeControl<CXButton>(inPlaceholder, entry.id);
            *entry.field = button;
            // The field has already been set to null here, which is how the other methods know
            // that this window lacks the button.
            if (button == nullptr)
                continue;
            // The control ID doubles as the message, so ListenToMessageFromController can switch
            // on the same constants.
            button->SetValueMessage(entry.id);
            button->AddListener(this);
        }
    } catch (const LException& e) {
        // Controls made before the throw stay in their fields with their listener attached.
        CXViewCreator::ReportFailure("CXAudioBusGUI::FinishCreate() FAILED", e.GetErrorCode());
        return static_cast<OSStatus>(e.GetErrorCode());
    }
    return kStatusNoErr;
}

CAudioGeneratorManagerBase* CXAudioBusGUI::GetBusModel() const
{
    // Null both without a manager and with a manager of another type, so callers have to check.
    return dynamic_cast<CAudioGeneratorManagerBase*>(GetManager());
}

OSStatus CXAudioBusGUI::SetBusID(std::uint32_t inBusID)
{
    mBusID = inBusID;
    // Without a manager the ID is only stored, and that counts as success; UpdateGUIs would answer
    // with an error.
    return GetManager() != nullptr ? SetManagerSelf() : kStatusNoErr;
}

OSStatus CXAudioBusGUI::SetManagerSelf()
{
    return UpdateGUIs();
}

OSStatus CXAudioBusGUI::UpdateGUIs()
{
    CAudioGeneratorManagerBase* model = GetBusModel();
    if (model == nullptr)
        return kErrNilPointer;
    // Receiving is paused while the buttons are set and resumed only if it was on before, so a
    // caller that had already stopped it finds it still stopped.
    const bool wasReceiving = IsReceiving();
    StopReceiving();
    CAudioGeneratorManagerBase::AudioBusStatus flags;
    const OSStatus status = model->GetAudioBusStatus(mBusID, &flags);
    if (mMuteButton != nullptr)
        mMuteButton->SetValue(flags.mute != 0 ? 1 : 0, false);
    if (mSoloButton != nullptr)
        mSoloButton->SetValue(flags.solo != 0 ? 1 : 0, false);
    if (mMonoButton != nullptr)
        mMonoButton->SetValue(model->IsAudioBusOnMono(mBusID) ? 1 : 0, false);
    if (wasReceiving)
        StartReceiving();
    // Returned only now, so that a failed status query cannot leave the strip with receiving
    // switched off.
    return status;
}

OSStatus CXAudioBusGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    // A plain CManager is enough for sending commands. A click with no manager bound is dropped
    // without an error.
    CManager* model = GetManager();
    if (model == nullptr)
        return kStatusNoErr;
    // A local copy whose address goes out with the command, so the receiver has to read it before
    // DoCommand returns.
    std::uint32_t bus = mBusID;
    switch (inMessage) {
    case kMsgBusMonoButton:
        return model->DoCommand(kAGMgrCmdBusToggleMono, &bus);
    case kMsgBusEffxButton:
        return model->DoCommand(kAGMgrCmdBusShowHideEffx, &bus);
    case kMsgBusMuteButton:
        return model->DoCommand(kAGMgrCmdBusToggleMute, &bus);
    case kMsgBusSoloButton:
        return model->DoCommand(kAGMgrCmdBusToggleSolo, &bus);
    case kMsgOnOffButton: {
        // Unlike the toggles above, this sends the button's value, 1 or 0, under the view's ID and
        // not the bus ID. A missing button counts as off.
        std::uint32_t on = mOnOffButton != nullptr && mOnOffButton->GetValue() == 1 ? 1 : 0;
        return model->DoCommand(GetViewID(), kMsgOnOffButton, &on, 1, 0);
    }
    default:
        return CAudioGeneratorGUI::ListenToMessageFromController(inMessage, inParam);
    }
}

void CXAudioBusGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    // The announcement's parameter is not compared with mBusID, so a change on any bus makes this
    // strip read its own bus again.
    switch (inMessage) {
    case kAGMgrCmdBusToggleMute:
    case kAGMgrCmdBusToggleSolo:
    case kAGMgrCmdBusToggleMono:
    case kAGMgrMsgAllBusStatesChanged:
        UpdateGUIs();
        break;
    default:
        CAudioGeneratorGUI::ListenFromManager(inMessage, inParam);
        break;
    }
}
