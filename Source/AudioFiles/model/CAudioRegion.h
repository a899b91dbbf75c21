#pragma once
// A named frame range of an audio file, bounded by two markers that it owns.
// Regions are listed, exported one by one, laid out as PlayList tracks and
// played in a play order. A region is made, held and changed by the region
// list of its document, which owns it and passes itself as owner token to its
// setters; AudioRegionParams carries region data through the region commands
// and the application data of audio files.
//
// The name is kept as a length-byte string of UTF-8 bytes; the stored record
// holds it in Mac Roman.

#include <atomic>
#include <cstdint>

#include "CReferenceable.h"
#include "CSecurable.h"
#include "CStreamUser.h"
#include "CXString.h"
#include "LString.h"
#include "MacTypes.h"

class CAudioMarker;
class CAudioRegion;
class CXStream;

// Status codes of the region setters and the region list.
constexpr OSStatus kStatusRegionBoundaryFixed = -14097; // a fixed boundary would move
constexpr OSStatus kStatusRegionForeignCaller = -14098;  // the token is not the owner's
constexpr OSStatus kStatusRegionInvalidEnd = -14099;     // an end before the start
constexpr OSStatus kStatusRegionInvalidStart = -14100;   // a start after the end

// The program-wide source of region IDs: every new region (not a copy) takes
// its value and increments it.
extern std::atomic<std::uint32_t> gCAudioRegionSeed;

// A region's ID, boundaries and name as the region commands carry them.
struct AudioRegionParams {
    std::int16_t regionID = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    const unsigned char* name = nullptr; // length-byte string; null asks for the default name
    CAudioRegion* region = nullptr;      // the source of an insert; the region made or changed
};

class CAudioRegion : public CReferenceable, public CSecurable, public CStreamUser {
public:
    static constexpr float kRecordVersion = 1.0f;
    // Stored record size without the name's characters.
    static constexpr std::uint32_t kStoredSizeWithoutName = 21;

    CAudioRegion();
    // An end before the start is moved to the start.
    CAudioRegion(std::uint32_t inStart, std::uint32_t inEnd, const unsigned char* inName);
    // Copies name, ID, selected and fixed-length flags and play order; the new
    // boundary markers are neither selected nor fixed; the copy has no owner.
    CAudioRegion(const CAudioRegion& inOther);
    CAudioRegion& operator=(const CAudioRegion&) = delete;
    ~CAudioRegion() override;

    // Copies the name (a length-byte string) into a 256-byte buffer.
    virtual void GetRegionName(unsigned char* outName) const;
    virtual CXString GetRegionName() const;
    virtual std::int16_t GetRegionID() const { return mRegionID; }
    virtual bool IsSelected() const { return mSelected; }
    virtual bool IsStartSelected() const;
    virtual bool IsEndSelected() const;
    virtual bool IsLengthFixed() const { return mFixedLength; }
    virtual bool IsStartFixed() const;
    virtual bool IsEndFixed() const;
    virtual std::uint32_t GetPlayOrder() const { return mPlayOrder; }
    virtual CAudioMarker* GetRegionStartMarker() const { return mStartMarker; }
    virtual std::uint32_t GetRegionStart() const;
    virtual CAudioMarker* GetRegionEndMarker() const { return mEndMarker; }
    virtual std::uint32_t GetRegionEnd() const;
    virtual std::uint32_t GetRegionLength() const { return GetRegionEnd() - GetRegionStart(); }
    virtual bool IsEmpty() const { return GetRegionStart() == GetRegionEnd(); }
    virtual bool IsInside(std::uint32_t inPosition) const;

    // Each answers 0, or kStatusRegionForeignCaller for a token that is not the
    // owner's, or the setter's own refusal; a refused call changes nothing.
    virtual OSStatus SetRegionName(const unsigned char* inName, void* inOwner);
    virtual OSStatus SetSelected(std::uint8_t inSelected, void* inOwner);
    virtual OSStatus SetStartSelected(std::uint8_t inSelected, void* inOwner);
    virtual OSStatus SetEndSelected(std::uint8_t inSelected, void* inOwner);
    virtual OSStatus SetFixedLength(std::uint8_t inFixed, void* inOwner);
    virtual OSStatus SetFixedStart(std::uint8_t inFixed, void* inOwner);
    virtual OSStatus SetFixedEnd(std::uint8_t inFixed, void* inOwner);
    virtual OSStatus SetPlayOrder(std::uint32_t inPlayOrder, void* inOwner);
    virtual OSStatus SetRegionStart(std::uint32_t inStart, void* inOwner);
    virtual OSStatus SetRegionEnd(std::uint32_t inEnd, void* inOwner);
    virtual OSStatus SetAudioRegion(std::uint32_t inStart, std::uint32_t inEnd, void* inOwner);

    // The stored record: version, name (Mac Roman), ID, selected and
    // fixed-length flags, start, end, play order. Reading a version other than
    // 1.0 throws kStatusRecordVersion.
    OSStatus ReadFromStream(CXStream* inStream, std::uint32_t* outLength = nullptr) override;
    OSStatus WriteToStream(CXStream* inStream, std::uint32_t* outLength = nullptr) override;

    float GetRecordVersion() const { return mRecordVersion; }

private:
    void MakeMarkers(std::uint32_t inStart, std::uint32_t inEnd);
    void* Token() { return this; }

    LStr255 mName;
    std::int16_t mRegionID = 0;
    bool mSelected = false;
    bool mFixedLength = false;
    std::uint32_t mPlayOrder = 0;
    CAudioMarker* mStartMarker = nullptr;
    CAudioMarker* mEndMarker = nullptr;
    float mRecordVersion = kRecordVersion;
};
