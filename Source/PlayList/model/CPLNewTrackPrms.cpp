/*
 * Turns an open player into a new-track request: the base class first builds the description
 * without a file, then the constructor runs Init on it again with the player's file and all other
 * values read back. The player is referenced from construction to destruction.
 */
#include "CPLNewTrackPrms.h"

#include "CAudioFile.h"
#include "CAudioFilePlayer.h"
#include "LString.h"

namespace {

// The file's own path, byte for byte: its name as text differs from it when
// it is not UTF-8.
FSRef PlayerFile(CAudioFilePlayer* inPlayer)
{
    // Stays empty when there is no player or it has no audio file.
    FSRef file;
    if (inPlayer != nullptr && inPlayer->GetAudioFile() != nullptr)
        inPlayer->GetAudioFile()->GetSpecifier(&file);
    return file;
}

} // namespace

CPLNewTrackPrms::CPLNewTrackPrms(CAudioFilePlayer* inPlayer, std::int32_t inPlayOrder, std::uint8_t inWholeFile,
                                 std::uint64_t inFrom, std::uint64_t inTo, std::int64_t inPause,
                                 std::uint8_t inCDTrack, std::uint64_t inGap)
    : CPLNewTrack(nullptr, inPlayOrder, inWholeFile, inFrom, inTo, inPause, inCDTrack, inGap), mPlayer(inPlayer)
{
    if (mPlayer != nullptr) {
        mPlayer->AddRef(nullptr);
        if (CAudioCDTrackInfo* info = GetAudioCDTrackInfo(); info != nullptr) {
            const FSRef file = PlayerFile(mPlayer);
            const LStr255 isrc = info->GetISRC().ToStr255();
            // Copied because the pointers passed below would otherwise lead into the record Init
            // is rewriting.
            CDTextRecord texts = *info->GetCDTextRecord();
            info->Init(&file, info->GetPause(), info->GetStart(), info->GetEnd(), isrc.GetStringPtr(),
                       info->GetPreEmphasis(), info->GetCopyPermitted(), &texts.title, &texts.performer,
                       &texts.songwriter, &texts.composer, &texts.arranger, &texts.message, texts.genreCode);
        }
    }
}

// Runs before the base destructor, so the player is given back ahead of the region and the
// description.
CPLNewTrackPrms::~CPLNewTrackPrms()
{
    if (mPlayer != nullptr)
        mPlayer->Release(nullptr);
}
