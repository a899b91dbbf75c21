/*
 * Binds the buttons and the tune slider found below a root widget to their messages and passes
 * tune changes both ways between slider and model. FinishCreate has to run first, since the other
 * methods use the pointers it stores, though they accept a missing control. Button messages and
 * the model's other messages go on to the CXTransportUserGUI base; only the tune is handled here.
 * The slider's range is half the model's, so the two conversions must stay the inverse of each
 * other.
 */
#include "CXAudioGeneratorPlayCtrlGUI.h"

#include "CTransportUser.h"
#include "CXButton.h"
#include "CXPictureSlider.h"
#include "CXPressButton.h"
#include "CXToggleButton.h"
#include "CXView.h"
#include "CXViewCreator.h"
#include "StatusCodes.h"

OSStatus CXAudioGeneratorPlayCtrlGUI::FinishCreate(QWidget* inRoot)
{
    if (inRoot == nullptr) {
        CXViewCreator::ReportFailure("CXAudioGeneratorPlayCtrlGUI::FinishCreate() FAILED", kErrNilPointer);
        return kErrNilPointer;
    }
    struct Entry {
        // Points at the member to fill, so a control that is not found leaves that member null.
        CXButton** field;
        char kind; // 't' toggle, 'c' button, 'p' press button
        std::int32_t id;
        std::int32_t message;
        // 0 means that the button has no first message.
        std::int32_t pressMessage;
    };
    // A press button carries two commands: the start is its first message and the stop is its
    // value message.
    const Entry entries[] = {
        {&mScrubButton, 't', 10110, kTransportCmdScrub, 0},
        {&mPrevMarkerButton, 'c', 10101, kTransportCmdGoToPrevMarker, 0},
        {&mPlayBackwardButton, 't', 10103, kTransportCmdPlayBackward, 0},
        {&mStopButton, 'c', 10104, kTransportCmdStop, 0},
        {&mNextMarkerButton, 'c', 10107, kTransportCmdGoToNextMarker, 0},
        {&mPlayButton, 't', 10105, kTransportCmdPlay, 0},
        {&mFastBackwardButton, 'p', 10102, kTransportCmdStopFastBackward, kTransportCmdStartFastBackward},
        {&mFastForwardButton, 'p', 10106, kTransportCmdStopFastForward, kTransportCmdStartFastForward},
        {&mCycleButton, 't', 10111, kTransportCmdSetCycle, 0},
    };
    for (const Entry& entry : entries) {
        CXButton* button = nullptr;
        switch (entry.kind) {
        case 't':
            button = CXViewCreator::FindOrCreate<CXToggleButton>(inRoot, entry.id);
            break;
        case 'p':
            button = CXViewCreator::FindOrCreate<CXPressButton>(inRoot, entry.id);
            break;
        default:
            button = CXViewCreator::FindOrCreate<CXButton>(inRoot, entry.id);
            break;
        }
        *entry.field = button;
        if (button == nullptr)
            continue;
        button->AddListener(this);
        button->SetValueMessage(entry.message);
        if (entry.pressMessage != 0)
            button->SetFirstMessage(entry.pressMessage);
    }
    // The slider's ID is also its value message, by which ListenToMessageFromController recognises
    // it.
    mTuneSlider = CXViewCreator::FindOrCreate<CXPictureSlider>(inRoot, kMsgTuneSlider);
    if (mTuneSlider != nullptr) {
        mTuneSlider->AddListener(this);
        mTuneSlider->SetValueMessage(kMsgTuneSlider);
        mTuneSlider->SetDefaultNormValue(0.5);
        mTuneSlider->SetSliderNormValue(0.5);
        mTuneSlider->SetElastic(true);
    }
    return kStatusNoErr;
}

// Looks a button up by its value message, so the two fast buttons are found under their stop
// commands, while their start commands give null.
CXButton* CXAudioGeneratorPlayCtrlGUI::GetButton(std::int32_t inMessage) const
{
    switch (inMessage) {
    case kTransportCmdPlay:
        return mPlayButton;
    case kTransportCmdPlayBackward:
        return mPlayBackwardButton;
    case kTransportCmdStop:
        return mStopButton;
    case kTransportCmdStopFastForward:
        return mFastForwardButton;
    case kTransportCmdStopFastBackward:
        return mFastBackwardButton;
    case kTransportCmdGoToNextMarker:
        return mNextMarkerButton;
    case kTransportCmdGoToPrevMarker:
        return mPrevMarkerButton;
    case kTransportCmdScrub:
        return mScrubButton;
    case kTransportCmdSetCycle:
        return mCycleButton;
    default:
        return nullptr;
    }
}

OSStatus CXAudioGeneratorPlayCtrlGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (inMessage != kMsgTuneSlider)
        return CXTransportUserGUI::ListenToMessageFromController(inMessage, inParam);
    CManager* model = GetManager();
    if (mTuneSlider == nullptr || model == nullptr || inParam == nullptr)
        return kStatusNoErr;
    // A slider value of 0.75 becomes a tune of 1.5, which ListenFromManager halves to 0.75 again.
    float tune = static_cast<float>(static_cast<const SliderValueMsg*>(inParam)->normValue * 2.0);
    model->DoCommand(GetViewID(), kPlayerCmdSetTune, &tune, 1, 1);
    return kStatusNoErr;
}

void CXAudioGeneratorPlayCtrlGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    if (inMessage != kPlayerCmdSetTune) {
        CXTransportUserGUI::ListenFromManager(inMessage, inParam);
        return;
    }
    if (mTuneSlider != nullptr && inParam != nullptr)
        mTuneSlider->SetSliderNormValue(static_cast<double>(*static_cast<const float*>(inParam)) * 0.5);
}

OSStatus CXAudioGeneratorPlayCtrlGUI::DoTurnCycleON(std::uint8_t inOn)
{
    if (mCycleButton == nullptr)
        return kStatusNoErr;
    // Receiving is off while the button is set, so that showing the state is not taken for a
    // user's click. It is switched on again only if it was on before, so a caller that had already
    // stopped it finds it still stopped.
    const bool wasReceiving = IsReceiving();
    StopReceiving();
    mCycleButton->SetValue(inOn != 0 ? 1 : 0, false);
    if (wasReceiving)
        StartReceiving();
    return kStatusNoErr;
}
