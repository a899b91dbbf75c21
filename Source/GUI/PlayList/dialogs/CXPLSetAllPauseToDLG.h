#pragma once
// The set-all-pauses sheet of the PlayList window: one pause (hours,
// minutes, seconds, milliseconds) before every CD track, also before the
// first one when asked, made by moving the regions when asked. OK sends the
// owner command 17070 with the pause in frames at the PlayList's rate; a
// pause longer than a 32-bit frame count holds is refused with an alert.

#include <cstdint>
#include <memory>

#include "CPlayList.h"
#include "CXControlWrapper.h"
#include "CXSheetDLG.h"
#include "CXTimeControl.h"

class CXPLSetAllPauseToDLG : public CXSheetDLG {
public:
    static constexpr std::int32_t kCmdSetAllPauses = 17070;

    CXPLSetAllPauseToDLG(QWidget* inParentWindow, CCommandHandler* inOwner);
    ~CXPLSetAllPauseToDLG() override;

    // kErrNilPointer without a window or an owner, kStatusAssertion for a
    // rate not above 0.
    static OSStatus ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner, float inRate,
                                  std::uint32_t inPauseMilliseconds, std::uint8_t inFirstTrack, std::uint8_t inShift,
                                  CXPLSetAllPauseToDLG** outSheet = nullptr);
    OSStatus Initialize(float inRate, std::uint32_t inPauseMilliseconds, std::uint8_t inFirstTrack,
                        std::uint8_t inShift);
    OSStatus FinishCreate() override;
    OSStatus DoCollectDLGValues() override;
    OSStatus DoClose() override;

    CXTimeControl* GetPauseField() const { return mPause.get(); }
    CXControlWrapper* GetFirstTrackBox() const { return mFirstTrack.get(); }
    CXControlWrapper* GetShiftBox() const { return mShift.get(); }

private:
    // The pause in frames; false when it does not fit.
    bool PauseFrames(std::uint32_t& outFrames) const;

    CCommandHandler* mOwner;
    std::unique_ptr<CXTimeControl> mPause;
    std::unique_ptr<CXControlWrapper> mFirstTrack;
    std::unique_ptr<CXControlWrapper> mShift;
    float mRate = 0.0f;
    std::uint32_t mInitialPause = 0;
};
