#pragma once
// CLibburnDisc: a burn layout as libburn objects, without a drive: one disc
// with one session of audio tracks (BURN_AUDIO, with BURN_PREEMPHASIS and
// BURN_COPY as the track asks), their ISRCs and indices 00/01, each fed from
// its span of the CD image through a source of our own: a version-1
// burn_source whose read_xt, called on libburn's thread, copies into the
// buffer libburn gives out of a buffer refilled from the image in large
// pieces (CBurnReadAhead). Pauses are audio of the image between
// index 00 and 01, never libburn's zero pre-gap.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CDBurnerDevice.h"

namespace burn {
struct burn_disc;
struct burn_session;
struct burn_source;
struct burn_track;
} // namespace burn

class CLibburnDisc {
public:
    CLibburnDisc() = default;
    CLibburnDisc(const CLibburnDisc&) = delete;
    CLibburnDisc& operator=(const CLibburnDisc&) = delete;
    ~CLibburnDisc();

    // Initialises libburn once for the process; false when it cannot.
    static bool InitializeLibrary();
    // False (with GetError) for an empty layout, a track past the image or a
    // libburn failure.
    bool Build(const CDBurnLayout& inLayout, std::shared_ptr<CDBurnImageSource> inImage);

    burn::burn_disc* GetDisc() const { return mDisc; }
    burn::burn_session* GetSession() const { return mSession; }
    std::size_t GetTrackCount() const { return mTracks.size(); }
    burn::burn_track* GetTrack(std::size_t inIndex) const { return mTracks.at(inIndex); }
    // The source feeding track inIndex (as libburn reads it).
    burn::burn_source* GetSource(std::size_t inIndex) const { return mSources.at(inIndex); }
    const std::string& GetError() const { return mError; }

private:
    void Free();

    burn::burn_disc* mDisc = nullptr;
    burn::burn_session* mSession = nullptr;
    std::vector<burn::burn_track*> mTracks;
    std::vector<burn::burn_source*> mSources;
    std::string mError;
};
