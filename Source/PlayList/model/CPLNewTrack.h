#pragma once
// CPLNewTrack: a request to put an audio file, or a range of it, into the
// PlayList as a new region, optionally with a CD track of its own. It carries
// where the region goes (a play order, -1 after the last region, -4 at the
// insertion point), whether the whole file is meant, the gap to leave before
// the region, and a shared track description (CAudioCDTrackInfo: file, pause,
// range, ISRC, flags, CD-Text). A negative pause asks for the PlayList's
// default pause. After the add it holds the new region and its play order.

#include <cstdint>
#include <string>

#include "CAudioCDTrackInfo.h"
#include "FSRef.h"
#include "MacTypes.h"

class CPlayListRegion;

class CPLNewTrack {
public:
    static constexpr std::int32_t kAfterLast = -1;
    static constexpr std::int32_t kAtInsertionPoint = -4;

    CPLNewTrack(const FSRef* inFile, std::int32_t inPlayOrder, std::uint8_t inWholeFile, std::uint64_t inFrom,
                std::uint64_t inTo, std::int64_t inPause, std::uint8_t inCDTrack, std::uint64_t inGap);
    CPLNewTrack(const CPLNewTrack&) = delete;
    CPLNewTrack& operator=(const CPLNewTrack&) = delete;
    virtual ~CPLNewTrack();

    std::int32_t GetPlayOrder() const { return mPlayOrder; }
    void SetPlayOrder(std::int32_t inPlayOrder) { mPlayOrder = inPlayOrder; }
    bool IsWholeFile() const { return mWholeFile != 0; }
    bool WantsCDTrack() const { return mCDTrack != 0; }
    bool GetMustUseDefaultPauseValue() const { return mUseDefaultPause != 0; }
    void SetMustUseDefaultPauseValue(bool inOn) { mUseDefaultPause = inOn ? 1 : 0; }
    std::uint64_t GetTrackFrom() const;
    std::uint64_t GetTrackTo() const;
    std::uint64_t GetPauseValue() const;
    std::uint64_t GetPrevRegionGap() const { return mGap; }
    OSStatus SetTrackFrom(std::uint64_t inFrame);
    OSStatus SetTrackTo(std::uint64_t inFrame);
    // Negative: the default pause.
    OSStatus SetPauseValue(std::int64_t inPause);
    // The ISRC (empty when none) and the two flags; 'nilP' without a description.
    OSStatus GetTrackPQCodes(std::string* outISRC, std::uint8_t* outPreEmphasis, std::uint8_t* outCopyProtected) const;
    OSStatus SetTrackPQCodes(const std::string& inISRC, std::uint8_t inPreEmphasis, std::uint8_t inCopyProtected);
    // The CD-Text title.
    CXString GetTrackName() const;
    OSStatus SetTrackName(const CXString& inName);
    CAudioCDTrackInfo* GetAudioCDTrackInfo() const { return mInfo; }
    // Takes a reference on the new description; 'nilP' for none.
    OSStatus SetAudioCDTrackInfo(CAudioCDTrackInfo* inInfo);
    CDTextRecord* GetCDTextRecord() const { return mInfo != nullptr ? mInfo->GetCDTextRecord() : nullptr; }
    OSStatus SetCDTextRecord(const CDTextRecord* inRecord);
    CPlayListRegion* GetTrackRef() const { return mRegion; }
    // Takes a reference on the new region and gives back the old one.
    void SetTrackRef(CPlayListRegion* inRegion);

private:
    std::int32_t mPlayOrder = kAfterLast;
    std::uint8_t mWholeFile = 0;
    std::uint8_t mCDTrack = 0;
    std::uint32_t mGap = 0;
    std::uint8_t mUseDefaultPause = 0;
    CAudioCDTrackInfo* mInfo = nullptr;
    CPlayListRegion* mRegion = nullptr;
};
