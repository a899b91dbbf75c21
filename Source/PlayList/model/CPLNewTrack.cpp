/*
 * Holds a new track's range, pause, codes and CD-Text in a reference-counted description, and
 * keeps only the placement, the gap and the default-pause choice itself. A change of range, pause
 * or codes reads the current values back, replaces the one concerned and runs the description's
 * Init again through Reinit; the title is written straight into the CD-Text record. The
 * description can be shared, so a change made here shows for its other holders too. It can also be
 * absent, which is why the methods test for it.
 */
#include "CPLNewTrack.h"

#include <new>

#include "CPlayList.h"
#include "CPlayListRegion.h"
#include "LString.h"
#include "StatusCodes.h"

// A negative pause is split in two: -1 is stored as a pause of 0 with the default flag set, while
// 150 is stored as 150 with the flag clear.
CPLNewTrack::CPLNewTrack(const FSRef* inFile, std::int32_t inPlayOrder, std::uint8_t inWholeFile, std::uint64_t inFrom,
                         std::uint64_t inTo, std::int64_t inPause, std::uint8_t inCDTrack, std::uint64_t inGap)
    : mPlayOrder(inPlayOrder), mWholeFile(inWholeFile), mCDTrack(inCDTrack),
      mGap(static_cast<std::uint32_t>(inGap & 0xFFFFFFFFu)), mUseDefaultPause(inPause < 0 ? 1 : 0)
{
    const CXString empty;
    // When memory runs out, mInfo stays null instead of an exception leaving the constructor.
    mInfo = new (std::nothrow) CAudioCDTrackInfo(
        inFile, inPause < 0 ? 0 : static_cast<std::uint64_t>(inPause), inFrom, inTo, nullptr,
        CPlayList::GetPLCDTrackPEDefaultValue(),
        CPlayList::GetPLCDTrackCPDefaultValue(), &empty, &empty, &empty,
        &empty, &empty, &empty, CAudioCDTrackInfo::kDefaultGenreCode);
}

// Gives back the two references rather than deleting, since others may still hold the region or
// the description.
CPLNewTrack::~CPLNewTrack()
{
    SetTrackRef(nullptr);
    if (mInfo != nullptr)
        mInfo->Release(nullptr);
}

// Without a description the result is 0, the same as for a range that starts at the first frame.
std::uint64_t CPLNewTrack::GetTrackFrom() const
{
    return mInfo != nullptr ? mInfo->GetStart() : 0;
}

std::uint64_t CPLNewTrack::GetTrackTo() const
{
    return mInfo != nullptr ? mInfo->GetEnd() : 0;
}

std::uint64_t CPLNewTrack::GetPauseValue() const
{
    return mInfo != nullptr ? mInfo->GetPause() : 0;
}

namespace {

// Init takes the full set of values at once, so callers must pass the unchanged ones along; the
// genre code is read back here for the same reason.
OSStatus Reinit(CAudioCDTrackInfo& ioInfo, std::uint64_t inPause, std::uint64_t inFrom, std::uint64_t inTo,
                const std::string& inISRC, std::uint8_t inPreEmphasis, std::uint8_t inCopy)
{
    // A copy of its own, so Init does not read its argument out of the object it is rewriting.
    const FSRef file = ioInfo.GetFile();
    const LStr255 isrc(inISRC.c_str());
    return ioInfo.Init(file.IsEmpty() ? nullptr : &file, inPause, inFrom, inTo, isrc.GetStringPtr(), inPreEmphasis,
                       inCopy, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       ioInfo.GetCDTextRecord()->genreCode);
}

} // namespace

// Without a description the setters for range and pause answer kStatusBadArgument, those for codes
// and texts kStatusNilPointer.
OSStatus CPLNewTrack::SetTrackFrom(std::uint64_t inFrame)
{
    if (mInfo == nullptr)
        return kStatusBadArgument;
    return Reinit(*mInfo, mInfo->GetPause(), inFrame, mInfo->GetEnd(), mInfo->GetISRC().GetUTF8(),
                  mInfo->GetPreEmphasis(), mInfo->GetCopyPermitted());
}

OSStatus CPLNewTrack::SetTrackTo(std::uint64_t inFrame)
{
    if (mInfo == nullptr)
        return kStatusBadArgument;
    return Reinit(*mInfo, mInfo->GetPause(), mInfo->GetStart(), inFrame, mInfo->GetISRC().GetUTF8(),
                  mInfo->GetPreEmphasis(), mInfo->GetCopyPermitted());
}

OSStatus CPLNewTrack::SetPauseValue(std::int64_t inPause)
{
    if (mInfo == nullptr)
        return kStatusBadArgument;
    // After SetPauseValue(-1) GetPauseValue gives 0, so that 0 has to be read together with the
    // default flag.
    mUseDefaultPause = inPause < 0 ? 1 : 0;
    return Reinit(*mInfo, inPause < 0 ? 0 : static_cast<std::uint64_t>(inPause), mInfo->GetStart(), mInfo->GetEnd(),
                  mInfo->GetISRC().GetUTF8(), mInfo->GetPreEmphasis(), mInfo->GetCopyPermitted());
}

// Each output may be null when the caller does not want it.
OSStatus CPLNewTrack::GetTrackPQCodes(std::string* outISRC, std::uint8_t* outPreEmphasis,
                                      std::uint8_t* outCopyProtected) const
{
    if (mInfo == nullptr)
        return kStatusNilPointer;
    if (outISRC != nullptr)
        *outISRC = mInfo->GetISRC().GetUTF8();
    if (outPreEmphasis != nullptr)
        *outPreEmphasis = mInfo->GetPreEmphasis();
    // The description holds the opposite flag: copying permitted.
    if (outCopyProtected != nullptr)
        *outCopyProtected = mInfo->GetCopyPermitted() != 0 ? 0 : 1;
    return kStatusNoErr;
}

OSStatus CPLNewTrack::SetTrackPQCodes(const std::string& inISRC, std::uint8_t inPreEmphasis,
                                      std::uint8_t inCopyProtected)
{
    if (mInfo == nullptr)
        return kStatusNilPointer;
    // Turns the flag round again, the mirror of GetTrackPQCodes: protected 1 is stored as copying
    // permitted 0.
    return Reinit(*mInfo, mInfo->GetPause(), mInfo->GetStart(), mInfo->GetEnd(), inISRC, inPreEmphasis,
                  static_cast<std::uint8_t>(inCopyProtected != 0 ? 0 : 1));
}

CXString CPLNewTrack::GetTrackName() const
{
    return mInfo != nullptr ? mInfo->GetCDTextRecord()->title : CXString();
}

OSStatus CPLNewTrack::SetTrackName(const CXString& inName)
{
    if (mInfo == nullptr)
        return kStatusNilPointer;
    mInfo->GetCDTextRecord()->title = inName;
    return kStatusNoErr;
}

OSStatus CPLNewTrack::SetAudioCDTrackInfo(CAudioCDTrackInfo* inInfo)
{
    if (inInfo == nullptr)
        return kStatusNilPointer;
    // The new reference is taken before the old one is given back. If both are the same object,
    // the other order could destroy it in between.
    inInfo->AddRef(nullptr);
    if (mInfo != nullptr)
        mInfo->Release(nullptr);
    mInfo = inInfo;
    return kStatusNoErr;
}

OSStatus CPLNewTrack::SetCDTextRecord(const CDTextRecord* inRecord)
{
    if (inRecord == nullptr || mInfo == nullptr)
        return kStatusNilPointer;
    return mInfo->SetCDTextRecord(inRecord);
}

void CPLNewTrack::SetTrackRef(CPlayListRegion* inRegion)
{
    // Same order as in SetAudioCDTrackInfo, for the case that the region is set again; null just
    // lets go of the held one.
    if (inRegion != nullptr)
        inRegion->AddRef(nullptr);
    if (mRegion != nullptr)
        mRegion->Release(nullptr);
    mRegion = inRegion;
}
