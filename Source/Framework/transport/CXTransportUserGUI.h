#pragma once
// The view side of a transport user's buttons (play, play backward, stop,
// record, pause, scrub, cycle, fast wind, marker steps, record marker). It
// turns the buttons' messages into the model's transport commands and sets
// the buttons from the transport messages the model tells its views, so that
// every window bound to one player shows the same state. It makes no
// controls: a subclass finds them in its interface file, stores them in the
// button fields below and adds this view as their listener.
// Main thread only.

#include <cstdint>

#include "CAudioGeneratorGUI.h"

class CTransportUser;
class CXButton;

constexpr std::int32_t kMsgRecordMarker = 148;

class CXTransportUserGUI : public CAudioGeneratorGUI {
public:
    CXTransportUserGUI() = default;

    // The state operations: they set the buttons while this view does not
    // listen, so that no button message comes back in.
    virtual OSStatus DoPlay(std::int32_t inDirection);
    virtual OSStatus DoStop();
    virtual OSStatus DoRec();
    virtual OSStatus DoAudioScrub();
    virtual OSStatus DoPause();
    virtual OSStatus DoStartFastForward();
    virtual OSStatus DoStopFastForward();
    virtual OSStatus DoStartFastBackward();
    virtual OSStatus DoStopFastBackward();
    // Subclasses show the cycle state; the base does nothing.
    virtual OSStatus DoTurnCycleON(std::uint8_t inOn);
    // True sends the previous-marker step twice while playing.
    virtual bool DoDoubleMessage();

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

    CTransportUser* GetTransportUser() const;

protected:
    OSStatus SetManagerSelf() override;

    // Sets inButton (when there is one) to inValue; an unchanged value stays.
    static void SetButton(CXButton* inButton, std::int32_t inValue);
    static bool IsDown(const CXButton* inButton);

    CXButton* mPlayButton = nullptr;
    CXButton* mStopButton = nullptr;
    CXButton* mPlayBackwardButton = nullptr;
    CXButton* mFastForwardButton = nullptr;
    CXButton* mFastBackwardButton = nullptr;
    CXButton* mNextMarkerButton = nullptr;
    CXButton* mPrevMarkerButton = nullptr;
    CXButton* mScrubButton = nullptr;
    CXButton* mCycleButton = nullptr;
    CXButton* mRecordButton = nullptr;
    CXButton* mPauseButton = nullptr;

private:
    // Runs inSet with receiving off, restoring it after.
    template <typename F> OSStatus Deaf(F inSet);
};
