#pragma once
// CDDPCDTextManager: the CD-Text of one DDP image: the disc's items (track 0),
// one container per track (tracks 1 to 99, added one after the other), the
// language of each block and the number of the first track. The DDP file
// manager owns one; building a DDP image fills it, the pack decoder fills it
// when a DDP image is read, and CheckCDTextData reports to the developer log
// what breaks the CD-Text rules before the packs are written.

#include <cstdint>
#include <memory>
#include <vector>

#include "CCDTextContainer.h"
#include "MacTypes.h"

class CDDPCDTextManager {
public:
    static constexpr std::uint32_t kMaxTrack = 99;

    // Severity of CheckCDTextData.
    static constexpr int kCheckOK = 0;
    static constexpr int kCheckWarnings = 1;
    static constexpr int kCheckErrors = 2;

    CDDPCDTextManager() = default;
    virtual ~CDDPCDTextManager() = default;

    // Removes every track and the disc's items; the first track number
    // becomes 0; the block languages stay.
    void Reset();
    std::uint32_t GetNumOfTracks() const { return static_cast<std::uint32_t>(mTracks.size()); }
    // Above 99: 'asrt'; 0 does nothing; a track one past the last appends an
    // empty container (a track further on appends one, as the next track).
    OSStatus AddCDTrack(std::uint32_t inTrack);
    // Track 0 is the disc; a track past the last is added first ('asrt' when
    // it is more than one past it).
    OSStatus AddCDTextItem(std::uint32_t inTrack, const CCDTextItem& inItem);
    OSStatus RemoveCDTextItem(std::uint32_t inTrack, std::uint8_t inType, std::uint8_t inBlock);
    bool ExistCDTextBlock(std::uint8_t inBlock) const;
    // Null for a track that does not exist or an item that is missing.
    const CCDTextItem* GetCDTextItem(std::uint32_t inTrack, std::uint8_t inBlock, std::uint8_t inType) const;
    OSStatus SetCDTextLanguage(std::uint8_t inBlock, int inCode) { return mDisc.SetLanguage(inBlock, inCode); }
    int GetCDTextLanguage(std::uint8_t inBlock) const { return mDisc.GetLanguage(inBlock); }
    std::uint32_t GetFirstTrackNo() const { return mFirstTrackNo; }
    void SetFirstTrackNo(std::uint32_t inTrack) { mFirstTrackNo = inTrack; }

    // 0 consistent, 1 only warnings, 2 an error; each finding goes to the
    // developer log.
    int CheckCDTextData() const;

private:
    const CCDTextContainer* Container(std::uint32_t inTrack) const;

    CCDTextContainer mDisc;
    std::vector<std::unique_ptr<CCDTextContainer>> mTracks;
    std::uint32_t mFirstTrackNo = 0;
};
