/*
 * Keeps CD-Text items in one container for the disc and one for each track, and checks that they
 * form a consistent set. Track 0 means the disc throughout; track n is element n - 1 of mTracks.
 * Tracks are appended one at a time, so callers fill them in ascending order. Lookups go through
 * Container and give null for a missing track, which lets the check count items without testing
 * the range first.
 */
#include "CDDPCDTextManager.h"

#include <algorithm>

#include "DeveloperLog.h"
#include "StatusCodes.h"

namespace {

constexpr int kLogWarning = -1;
constexpr int kLogError = -2;

} // namespace

void CDDPCDTextManager::Reset()
{
    mTracks.clear();
    mDisc.RemoveAll();
    // 0 stands for no number set; the encoder then numbers tracks from 1.
    mFirstTrackNo = 0;
}

// Appends one container at most, whatever number is asked for. Track 0 and tracks that exist
// succeed without a change, so repeated calls do no harm.
OSStatus CDDPCDTextManager::AddCDTrack(std::uint32_t inTrack)
{
    if (inTrack > kMaxTrack)
        return kStatusAssertion;
    if (inTrack == 0 || inTrack <= GetNumOfTracks())
        return kStatusNoErr;
    mTracks.push_back(std::make_unique<CCDTextContainer>());
    return kStatusNoErr;
}

OSStatus CDDPCDTextManager::AddCDTextItem(std::uint32_t inTrack, const CCDTextItem& inItem)
{
    if (inTrack > kMaxTrack)
        return kStatusAssertion;
    if (inTrack == 0)
        return mDisc.Add(inItem);
    if (inTrack > GetNumOfTracks()) {
        const OSStatus status = AddCDTrack(inTrack);
        if (status != kStatusNoErr)
            return status;
    }
    // With 2 tracks and an item for track 5, AddCDTrack has made track 3 only, so the item is
    // refused here; without this test the index below would run past the end.
    if (inTrack > GetNumOfTracks())
        return kStatusAssertion;
    return mTracks[inTrack - 1]->Add(inItem);
}

OSStatus CDDPCDTextManager::RemoveCDTextItem(std::uint32_t inTrack, std::uint8_t inType, std::uint8_t inBlock)
{
    if (inTrack > kMaxTrack || inTrack > GetNumOfTracks())
        return kStatusAssertion;
    if (inTrack == 0)
        mDisc.Remove(inType, inBlock);
    else
        mTracks[inTrack - 1]->Remove(inType, inBlock);
    return kStatusNoErr;
}

// The manager keeps ownership of the container returned; Reset destroys those of the tracks.
const CCDTextContainer* CDDPCDTextManager::Container(std::uint32_t inTrack) const
{
    if (inTrack == 0)
        return &mDisc;
    return inTrack <= GetNumOfTracks() ? mTracks[inTrack - 1].get() : nullptr;
}

bool CDDPCDTextManager::ExistCDTextBlock(std::uint8_t inBlock) const
{
    return mDisc.ExistBlock(inBlock) ||
           std::any_of(mTracks.begin(), mTracks.end(), [&](const auto& track) { return track->ExistBlock(inBlock); });
}

const CCDTextItem* CDDPCDTextManager::GetCDTextItem(std::uint32_t inTrack, std::uint8_t inBlock,
                                                    std::uint8_t inType) const
{
    const CCDTextContainer* container = Container(inTrack);
    return container != nullptr ? container->GetPack(inBlock, inType) : nullptr;
}

int CDDPCDTextManager::CheckCDTextData() const
{
    int severity = kCheckOK;
    // Keeps the worst result so far, so a later warning can't hide an error. This needs the kCheck
    // values to rise with severity.
    const auto report = [&](int inSeverity) { severity = std::max(severity, inSeverity); };

    // Blocks in use must run from 0 without a gap.
    int previous = -1;
    bool anyGenre = false;
    bool allGenre = true;
    for (std::uint8_t block = 0; block < CCDTextItem::kBlockCount; ++block) {
        if (GetCDTextLanguage(block) < 0)
            continue;
        // previous starts at -1, so the first used block has to be 0. Blocks 0 and 2 give an error
        // at 2, since 1 was expected; the count then goes on from 2.
        if (block != previous + 1) {
            if (previous < 0)
                Log_Message(kLogError, "CD-TEXT: Language number %d: Language numbers must start at 0.", block);
            else
                Log_Message(kLogError, "CD-TEXT: Language number %d: Language numbers are not continuously used.",
                            block);
            report(kCheckErrors);
        }
        previous = block;
        const bool genre = mDisc.GetPack(block, CCDTextItem::kGenre) != nullptr;
        anyGenre = anyGenre || genre;
        allGenre = allGenre && genre;
    }
    // Genre is looked up on the disc alone. Having it in no language is fine, having it in some is
    // not.
    if (anyGenre && !allGenre) {
        Log_Message(kLogWarning, "CD-TEXT: %s field not defined for all languages.", "GENRE");
        report(kCheckWarnings);
    }

    const std::uint32_t tracks = GetNumOfTracks();
    for (std::uint8_t block = 0; block < CCDTextItem::kBlockCount; ++block) {
        if (GetCDTextLanguage(block) < 0)
            continue;
        for (std::uint8_t type = CCDTextItem::kTitle; type <= CCDTextItem::kMessage; ++type) {
            std::uint32_t count = 0;
            // Starts at 0 to include the disc, so a complete field counts tracks + 1: with 10
            // tracks, 0 or 11 passes and anything between is an error.
            for (std::uint32_t track = 0; track <= tracks; ++track)
                count += GetCDTextItem(track, block, type) != nullptr ? 1 : 0;
            if (count != 0 && count != tracks + 1) {
                Log_Message(kLogError, "CD-TEXT: Language %d: %s field not defined for all tracks or disk.", block,
                            CCDTextItem::PackType2String(false, type));
                report(kCheckErrors);
            }
            if (count == 0 && (type == CCDTextItem::kTitle || type == CCDTextItem::kPerformer)) {
                Log_Message(kLogWarning, "CD-TEXT: Language %d: %s field is not defined.", block,
                            CCDTextItem::PackType2String(false, type));
                report(kCheckWarnings);
            }
        }
        std::uint32_t isrcs = 0;
        for (std::uint32_t track = 1; track <= tracks; ++track)
            isrcs += GetCDTextItem(track, block, CCDTextItem::kCode) != nullptr ? 1 : 0;
        const bool discCode = GetCDTextItem(0, block, CCDTextItem::kCode) != nullptr;
        // A disc code also calls for an ISRC on each track, but ISRCs on all tracks pass without a
        // disc code. With no tracks, 0 equals 0 and a disc code alone passes.
        if ((isrcs != 0 || discCode) && isrcs != tracks) {
            Log_Message(kLogError, "CD-TEXT: Language %d: %s field not defined for all tracks.", block, "ISRC");
            report(kCheckErrors);
        }
    }
    return severity;
}
