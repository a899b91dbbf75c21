#pragma once
// CPLNewTrackPrms: a new-track request made from an open file player, whose
// file it names; it holds a reference on the player.

#include "CPLNewTrack.h"

class CAudioFilePlayer;

class CPLNewTrackPrms : public CPLNewTrack {
public:
    CPLNewTrackPrms(CAudioFilePlayer* inPlayer, std::int32_t inPlayOrder, std::uint8_t inWholeFile,
                    std::uint64_t inFrom, std::uint64_t inTo, std::int64_t inPause, std::uint8_t inCDTrack,
                    std::uint64_t inGap);
    ~CPLNewTrackPrms() override;

    CAudioFilePlayer* GetAudioFilePlayer() const { return mPlayer; }

private:
    CAudioFilePlayer* mPlayer = nullptr;
};
