#pragma once
// The three-track disc of the DDP and burning tests, built on a PlayList:
// track 1 at the start without a pause, track 2 at 10 s (plus 300 frames)
// with two seconds of pause audio (the end of the first region) and copy
// protection, track 3 with pre-emphasis at 20 s (plus 100 frames), the audio
// 30 s plus 250 frames from three files; ISRCs, an EAN, accented titles.

#include <cmath>
#include <cstdint>
#include <vector>

#include "CAudioCDROMBurner.h"
#include "PlayListTestSupport.h"

namespace pltest {

constexpr std::uint64_t kAudioFrames = 30 * 44100 + 250;
constexpr std::uint64_t kTrack2Start = 10 * 44100 + 300;
constexpr std::uint64_t kTrack2Pause = 2 * 44100;
constexpr std::uint64_t kTrack3Start = 20 * 44100 + 100;
constexpr const char* kEAN = "3760123456789";

class PlayListDiscTest : public PlayListTest {
protected:
    ~PlayListDiscTest() override
    {
        CAudioCDROMBurner::SetEAN_UPCCode("", false);
        const CDTextRecord empty;
        CAudioCDROMBurner::SetDiscCDTextRecord(&empty);
    }

    void BuildDisc()
    {
        const std::uint64_t lengths[3] = {kTrack2Start, kTrack3Start - kTrack2Start, kAudioFrames - kTrack3Start};
        const char* names[3] = {"one.aif", "two.aif", "three.aif"};
        for (int i = 0; i < 3; ++i) {
            const std::string path = Path(names[i]);
            edtest::WriteFile(path, edtest::Noise(2 * lengths[i], 11 + static_cast<std::uint32_t>(i)), 2);
            for (float sample : edtest::ReadFile(path))
                mSources.push_back(static_cast<std::int16_t>(std::lrint(sample * 32768.0f)));
            ASSERT_NE(Add(path), 0);
        }
        struct Track {
            const char* isrc;
            std::uint8_t copyProtected;
            std::uint8_t emphasis;
            const char* title;
        };
        const Track tracks[3] = {{"FRZ039800212", 0, 0, "Ouverture"},
                                 {"FRZ039800213", 1, 0, "Café noir"},
                                 {"FRZ039800214", 0, 1, "À bientôt"}};
        ASSERT_EQ(mPlayList->GetCDTracksCount(), 3u);
        for (int i = 0; i < 3; ++i) {
            const std::int32_t id = mPlayList->CDIndexToCDTrackID(i + 1);
            ASSERT_EQ(mPlayList->DoSetCDTrackISRCCode(id, CXString(tracks[i].isrc), true), 0);
            ASSERT_EQ(mPlayList->DoSetCDTrackCopyProt(id, tracks[i].copyProtected), 0);
            ASSERT_EQ(mPlayList->DoSetCDTrackEmphasis(id, tracks[i].emphasis), 0);
            CDTextRecord texts;
            texts.title = CXString(tracks[i].title);
            texts.performer = CXString("Zoë Brûlé");
            ASSERT_EQ(mPlayList->DoSetCDTrackCDTextRecord(id, &texts), 0);
        }
        CPlayList::TrackValueParams pause{mPlayList->CDIndexToCDTrackID(2), static_cast<double>(kTrack2Pause), 0.0};
        mPlayList->DoCommand(kPLCmdSetCDTrackPause, &pause);
        ASSERT_EQ(mPlayList->GetCDTrackPrmsByCDIndex(2)->GetCDTrackFrom(), kTrack2Start - kTrack2Pause);
        ASSERT_EQ(mPlayList->GetTotalLength(), kAudioFrames);
        ASSERT_EQ(CAudioCDROMBurner::SetEAN_UPCCode(kEAN, true), 0);
        CDTextRecord disc;
        disc.title = CXString("Chansons d'été");
        disc.performer = CXString("Zoë Brûlé");
        disc.genreCode = 1;
        CAudioCDROMBurner::SetDiscCDTextRecord(&disc);
    }

    // The interleaved samples of an image of inTotal frames: inLead frames of
    // silence, the three sources, zeros to the end.
    std::vector<std::int16_t> ExpectedImage(std::uint64_t inLead, std::uint64_t inTotal) const
    {
        std::vector<std::int16_t> image(2 * inTotal, 0);
        std::copy(mSources.begin(), mSources.end(), image.begin() + static_cast<std::ptrdiff_t>(2 * inLead));
        return image;
    }

    std::vector<std::int16_t> mSources;
};

} // namespace pltest
