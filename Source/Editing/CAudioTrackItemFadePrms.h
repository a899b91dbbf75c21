#pragma once
// CAudioTrackItemFadePrms: one fade of a track item (which fade, its length in
// frames, its curve). Fade commands carry it to a track item, and PlayList
// regions and batch presets store their fades in its layout, big-endian:
//   fade ID (4), length (4), curve kind (4), then for kinds other than 3 the
//   exponent (8-byte double; 20 bytes in all), for kind 3 the point count (4)
//   and all 64 (x, y) pairs of doubles (1040 bytes in all).
// The old layout carries the ID and length, then an image of the curve record
// in either byte order (see ReadInternalDataFromStreamOLD).
//
// A point count above 64 is refused (2397) on reading; what was read before
// a failure stays in the record.

#include <cstdint>

#include "CEnvelopeStage.h"
#include "MacTypes.h"

class CXStream;

class CAudioTrackItemFadePrms {
public:
    static constexpr std::uint32_t kStoredLengthExponent = 20;
    static constexpr std::uint32_t kStoredLengthBezier = 1040;

    CAudioTrackItemFadePrms() = default;
    CAudioTrackItemFadePrms(const CAudioTrackItemFadePrms&) = default;
    CAudioTrackItemFadePrms& operator=(const CAudioTrackItemFadePrms&) = default;
    virtual ~CAudioTrackItemFadePrms() = default;

    virtual std::int32_t GetFadeID() const { return mFadeID; }
    virtual std::uint32_t GetFadeLength() const { return mFadeLength; }
    virtual OSStatus GetFadeCurve(EnvelopeFadePrms* outCurve) const;
    virtual OSStatus SetFadeID(std::int32_t inID);
    virtual OSStatus SetFadeLength(std::uint32_t inFrames);
    virtual OSStatus SetFadeCurve(const EnvelopeFadePrms* inCurve);

    virtual OSStatus ReadInternalDataFromStream(CXStream* inStream);
    virtual OSStatus WriteInternalDataToStream(CXStream* inStream) const;
    // The old layout: after ID and length, a 1036-byte big-endian image of
    // the curve record (inLittleEndian 0) or a 1032-byte little-endian one.
    virtual OSStatus ReadInternalDataFromStreamOLD(CXStream* inStream, std::uint8_t inLittleEndian);

private:
    std::int32_t mFadeID = 0;
    std::uint32_t mFadeLength = 0;
    EnvelopeFadePrms mCurve;
};
