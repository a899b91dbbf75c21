/*
 * Button presses and model messages run through here in opposite directions. A press arrives in
 * ListenToMessageFromController, which picks a command from the button's value and from the
 * buttons that are down, and hands it to the model with DoCommand. What the model tells its views
 * arrives in ListenFromManager, which calls the Do methods that set the buttons. These work inside
 * Deaf, so that a button set by the model is not taken for a press and sent back. The button
 * values are also state: the release of pause reads them to find what to resume.
 */
#include "CXTransportUserGUI.h"

#include "CAudioMarker.h"
#include "CMarkerManager.h"
#include "CTransportUser.h"
#include "CXButton.h"
#include "StatusCodes.h"

template <typename F> OSStatus CXTransportUserGUI::Deaf(F inSet)
{
    // The earlier state is put back rather than receiving simply being turned on, so a Deaf inside
    // another, or a view that was not receiving, stays deaf afterwards.
    const bool wasReceiving = IsReceiving();
    StopReceiving();
    const OSStatus status = inSet();
    if (wasReceiving)
        StartReceiving();
    return status;
}

// An interface need not have every button, so a null one is passed over and the Do methods can
// name them all without testing.
void CXTransportUserGUI::SetButton(CXButton* inButton, std::int32_t inValue)
{
    if (inButton != nullptr)
        inButton->SetValue(inValue, false);
}

// A missing button counts as up.
bool CXTransportUserGUI::IsDown(const CXButton* inButton)
{
    return inButton != nullptr && inButton->GetValue() != 0;
}

// Null without a manager and also when the manager is of another type, so callers test the result.
CTransportUser* CXTransportUserGUI::GetTransportUser() const
{
    return dynamic_cast<CTransportUser*>(GetManager());
}

// Direction 0 is forward and any other value backward. The opposite button, record and scrub go
// up; pause is left as it is.
OSStatus CXTransportUserGUI::DoPlay(std::int32_t inDirection)
{
    return Deaf([&] {
        SetButton(inDirection == 0 ? mPlayButton : mPlayBackwardButton, 1);
        SetButton(inDirection == 0 ? mPlayBackwardButton : mPlayButton, 0);
        SetButton(mRecordButton, 0);
        SetButton(mScrubButton, 0);
        return kStatusNoErr;
    });
}

OSStatus CXTransportUserGUI::DoStop()
{
    return Deaf([&] {
        for (CXButton* button : {mPlayButton, mPlayBackwardButton, mScrubButton, mRecordButton, mPauseButton})
            SetButton(button, 0);
        return kStatusNoErr;
    });
}

OSStatus CXTransportUserGUI::DoRec()
{
    return Deaf([&] {
        SetButton(mRecordButton, 1);
        for (CXButton* button : {mPlayBackwardButton, mPlayButton, mScrubButton, mPauseButton})
            SetButton(button, 0);
        return kStatusNoErr;
    });
}

OSStatus CXTransportUserGUI::DoAudioScrub()
{
    return Deaf([&] {
        SetButton(mScrubButton, 1);
        for (CXButton* button : {mPlayButton, mPlayBackwardButton, mRecordButton, mPauseButton})
            SetButton(button, 0);
        return kStatusNoErr;
    });
}

// Record is left out of the buttons raised here. If it was down it stays down, and the release of
// pause then finds it and sends record again.
OSStatus CXTransportUserGUI::DoPause()
{
    return Deaf([&] {
        SetButton(mPauseButton, 1);
        for (CXButton* button : {mScrubButton, mPlayButton, mPlayBackwardButton})
            SetButton(button, 0);
        return kStatusNoErr;
    });
}

// Fast wind uses SetPressed and touches no other button, so play can stay down during the wind.
OSStatus CXTransportUserGUI::DoStartFastForward()
{
    return Deaf([&] {
        if (mFastForwardButton != nullptr)
            mFastForwardButton->SetPressed(true);
        return kStatusNoErr;
    });
}

OSStatus CXTransportUserGUI::DoStopFastForward()
{
    return Deaf([&] {
        if (mFastForwardButton != nullptr)
            mFastForwardButton->SetPressed(false);
        return kStatusNoErr;
    });
}

OSStatus CXTransportUserGUI::DoStartFastBackward()
{
    return Deaf([&] {
        if (mFastBackwardButton != nullptr)
            mFastBackwardButton->SetPressed(true);
        return kStatusNoErr;
    });
}

OSStatus CXTransportUserGUI::DoStopFastBackward()
{
    return Deaf([&] {
        if (mFastBackwardButton != nullptr)
            mFastBackwardButton->SetPressed(false);
        return kStatusNoErr;
    });
}

OSStatus CXTransportUserGUI::DoTurnCycleON(std::uint8_t)
{
    return kStatusNoErr;
}

bool CXTransportUserGUI::DoDoubleMessage()
{
    return false;
}

OSStatus CXTransportUserGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    CManager* model = GetManager();
    // The parameter is read as a 32-bit button value, and null counts as 0, a released button.
    const auto valueOf = [inParam] { return inParam != nullptr ? *static_cast<const std::int32_t*>(inParam) : 0; };
    const auto toAll = [&](std::int32_t inCommand, void* inData = nullptr) {
        return model->DoCommand(GetViewID(), inCommand, inData, 1, 1);
    };
    const auto toOthers = [&](std::int32_t inCommand, void* inData = nullptr) {
        return model->DoCommand(GetViewID(), inCommand, inData, 1, 0);
    };
    switch (inMessage) {
    case kTransportCmdPlay:
    case kTransportCmdPlayBackward:
    case kTransportCmdRecord:
        // While pause is down nothing is sent. A play or record button pressed meanwhile keeps its
        // value, which the pause case below reads on release.
        if (model == nullptr || IsDown(mPauseButton))
            return kStatusNoErr;
        if (valueOf() != 0)
            return toAll(inMessage);
        // A release is a command too: play or play backward going to 0 pauses, record going to 0
        // stops.
        return toAll(inMessage == kTransportCmdRecord ? kTransportCmdStop : kTransportCmdPause);
    case kTransportCmdStop:
        return model != nullptr ? toAll(kTransportCmdStop) : kStatusNoErr;
    case kTransportCmdStartFastForward:
    case kTransportCmdStopFastForward:
    case kTransportCmdStartFastBackward:
    case kTransportCmdStopFastBackward:
    case kTransportCmdGoToNextMarker:
        return model != nullptr ? toOthers(inMessage) : kStatusNoErr;
    case kTransportCmdScrub:
        if (model == nullptr)
            return kStatusNoErr;
        return toAll(valueOf() != 0 ? kTransportCmdScrub : kTransportCmdStop);
    case kTransportCmdSetCycle: {
        if (model == nullptr)
            return kStatusNoErr;
        // Only the value 1 turns the cycle on. The flag is 32 bits wide, the width
        // ListenFromManager reads, and its address is good only during the call.
        std::uint32_t flag = valueOf() == 1 ? 1 : 0;
        return toOthers(kTransportCmdSetCycle, &flag);
    }
    case kTransportCmdPause: {
        if (model == nullptr)
            return kStatusNoErr;
        if (valueOf() != 0)
            return toAll(kTransportCmdPause);
        // With pause released, the first button found down decides, in the order play, play
        // backward, record. With only record down the command is record; with none down it is
        // stop.
        std::int32_t resume = kTransportCmdStop;
        if (IsDown(mPlayButton))
            resume = kTransportCmdPlay;
        else if (IsDown(mPlayBackwardButton))
            resume = kTransportCmdPlayBackward;
        else if (IsDown(mRecordButton))
            resume = kTransportCmdRecord;
        return toAll(resume);
    }
    case kTransportCmdGoToPrevMarker: {
        if (model == nullptr)
            return kStatusNoErr;
        OSStatus status = toOthers(kTransportCmdGoToPrevMarker);
        // The second step is for a transport that is moving. A model that is no transport user
        // counts as stopped and gets one step; when two are sent, the status of the second is
        // returned.
        if (DoDoubleMessage()) {
            const CTransportUser* transport = GetTransportUser();
            const std::int16_t state = transport != nullptr ? transport->GetPlayingState() : kPlayStateStopped;
            if (state != kPlayStateStopped && state != kPlayStatePaused)
                status = toOthers(kTransportCmdGoToPrevMarker);
        }
        return status;
    }
    case kMsgRecordMarker: {
        if (model == nullptr)
            return kStatusNoErr;
        MarkerPositionParams record;
        return toAll(kCmdAddPositionMarker, &record);
    }
    default:
        return CAudioGeneratorGUI::ListenToMessageFromController(inMessage, inParam);
    }
}

// The statuses of the Do methods are dropped, as this call has no result to give them to.
void CXTransportUserGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    switch (inMessage) {
    case kTransportCmdPlay:
        DoPlay(0);
        break;
    case kTransportCmdPlayBackward:
        DoPlay(1);
        break;
    case kTransportCmdStop:
        DoStop();
        break;
    case kTransportCmdRecord:
        DoRec();
        break;
    case kTransportCmdStartFastForward:
        DoStartFastForward();
        break;
    case kTransportCmdStopFastForward:
        DoStopFastForward();
        break;
    case kTransportCmdStartFastBackward:
        DoStartFastBackward();
        break;
    case kTransportCmdStopFastBackward:
        DoStopFastBackward();
        break;
    case kTransportCmdScrub:
        DoAudioScrub();
        break;
    case kTransportCmdSetCycle:
        // Only the low byte is passed on, so 0x101 arrives as 1 and 0x100 as 0; a null parameter
        // means off.
        DoTurnCycleON(inParam != nullptr ? static_cast<std::uint8_t>(*static_cast<const std::uint32_t*>(inParam) & 0xFF)
                                         : 0);
        break;
    case kTransportCmdPause:
        DoPause();
        break;
    default:
        CAudioGeneratorGUI::ListenFromManager(inMessage, inParam);
        break;
    }
}

// A null manager is refused before the base class binds. After binding, only the cycle button is
// read from the model; the others change when its messages arrive.
OSStatus CXTransportUserGUI::SetManagerSelf()
{
    if (GetManager() == nullptr)
        return kErrNilPointer;
    return Deaf([&] {
        const OSStatus status = CAudioGeneratorGUI::SetManagerSelf();
        const CTransportUser* transport = GetTransportUser();
        if (transport != nullptr)
            SetButton(mCycleButton, transport->IsCycleON() ? 1 : 0);
        return status;
    });
}
