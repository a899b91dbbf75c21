/*
 * Plays a burn without hardware, advancing only when polled. An accepted StartBurn rewinds the
 * position, then each GetProgress call reads a batch of sectors from the image and appends them to
 * the current track's bytes until the burn is done, failed or cancelled. Cancel only sets a flag,
 * which the next poll of a running burn acts on.
 */
#include "CRecordingBurnerDevice.h"

#include <algorithm>
#include <utility>

CRecordingBurnerDevice::CRecordingBurnerDevice(std::string inName, bool inISRC, bool inCDText)
    : mName(std::move(inName)), mISRC(inISRC), mCDText(inCDText)
{
}

CDBurnerDevice::Media CRecordingBurnerDevice::GetMedia()
{
    calls.emplace_back("media");
    if (mediaSequence.empty())
        return Media::kNone;
    // The index stops at the last entry: with two scripted states, the third call still answers
    // entry 1.
    const Media media = mediaSequence[std::min(mMediaCall, mediaSequence.size() - 1)];
    ++mMediaCall;
    return media;
}

bool CRecordingBurnerDevice::AcquireMedia()
{
    calls.emplace_back("acquire");
    return true;
}

void CRecordingBurnerDevice::ReleaseMedia()
{
    calls.emplace_back("release");
}

void CRecordingBurnerDevice::Eject()
{
    calls.emplace_back("eject");
    ++ejects;
}

bool CRecordingBurnerDevice::StartBurn(const CDBurnLayout& inLayout, std::shared_ptr<CDBurnImageSource> inImage)
{
    calls.emplace_back("burn");
    layout = inLayout;
    bytesRead = 0;
    trackBytes.assign(inLayout.tracks.size(), {});
    mProgress = Progress{};
    // The layout is already recorded here, so even a refused burn shows what was asked for.
    if (refuseStart || inImage == nullptr) {
        mProgress.state = State::kFailed;
        mProgress.error = "the drive refused the burn";
        return false;
    }
    mImage = std::move(inImage);
    mTrack = 0;
    mSector = 0;
    mCancel = false;
    mProgress.state = State::kPreparing;
    return true;
}

CDBurnerDevice::Progress CRecordingBurnerDevice::GetProgress()
{
    // Idle and ended burns return unchanged, so a late Cancel cannot alter the result.
    if (mProgress.state != State::kPreparing && mProgress.state != State::kWriting)
        return mProgress;
    if (mCancel) {
        mProgress.state = State::kCancelled;
        return mProgress;
    }
    mProgress.state = State::kWriting;
    std::uint8_t sector[kSectorBytes];
    // Stepping to the next track also uses up a pass: with sectorsPerPoll 4 and tracks of 3 and 5
    // sectors, the first poll reads 3 sectors and ends at the start of track 2.
    for (std::uint32_t done = 0; done < sectorsPerPoll && mTrack < layout.tracks.size(); ++done) {
        const CDBurnTrack& track = layout.tracks[mTrack];
        if (mSector >= track.sectors) {
            ++mTrack;
            mSector = 0;
            continue;
        }
        const std::uint64_t offset = (track.firstSector + mSector) * kSectorBytes;
        const std::int64_t got = mImage->ReadAt(offset, sector, kSectorBytes);
        if (got != kSectorBytes) {
            mProgress.state = State::kFailed;
            mProgress.error = "short read of the image in track " + std::to_string(mTrack + 1);
            return mProgress;
        }
        bytesRead += kSectorBytes;
        trackBytes[mTrack].insert(trackBytes[mTrack].end(), sector, sector + kSectorBytes);
        ++mSector;
    }
    mProgress.track = static_cast<std::uint32_t>(std::min(mTrack + 1, layout.tracks.size()));
    std::uint64_t total = 0;
    for (const CDBurnTrack& track : layout.tracks)
        total += track.sectors;
    // A layout without sectors counts as complete, which avoids dividing by zero.
    mProgress.fraction = total == 0 ? 1.0f : static_cast<float>(bytesRead / kSectorBytes) / static_cast<float>(total);
    if (mTrack >= layout.tracks.size())
        mProgress.state = State::kDone;
    return mProgress;
}

void CRecordingBurnerDevice::Cancel()
{
    calls.emplace_back("cancel");
    mCancel = true;
}
