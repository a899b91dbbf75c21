#pragma once
// The region list of one audio document: the regions in order of addition, at
// most one of them selected, numbered in a play order, with the region
// commands (add, insert a copy, remove, rename, select, fix points or length,
// move a boundary or the whole region, reorder, follow an edit). An abstract
// base of the model of an open audio file, which supplies the frame count and
// IssueCommand; the list issues the follow-up changes it needs through
// IssueCommand, so that they are recorded for undo and shown, and the derived
// class's command handler brings each command back into this class.

#include <cstdint>

#include "CAudioRegion.h"
#include "MacTypes.h"
#include "TPPArray.h"

// Region commands; a region ID parameter is a std::int16_t.
constexpr std::int32_t kCmdAddRegion = 2501;              // AudioRegionParams
constexpr std::int32_t kCmdInsertRegion = 2502;           // AudioRegionParams with the source region
constexpr std::int32_t kCmdRemoveRegion = 2503;           // region ID
constexpr std::int32_t kCmdRemoveSelectedRegion = 2504;   // none
constexpr std::int32_t kCmdRemoveAllRegions = 2505;       // none
constexpr std::int32_t kCmdSelectRegion = 2506;           // region ID
constexpr std::int32_t kCmdDeselectRegion = 2507;         // region ID
constexpr std::int32_t kCmdFixRegionLength = 2508;        // region ID
constexpr std::int32_t kCmdReleaseRegionLength = 2509;    // region ID
constexpr std::int32_t kCmdSelectRegionStart = 2510;      // region ID
constexpr std::int32_t kCmdDeselectRegionStart = 2511;    // region ID
constexpr std::int32_t kCmdSelectRegionEnd = 2512;        // region ID
constexpr std::int32_t kCmdDeselectRegionEnd = 2513;      // region ID
constexpr std::int32_t kCmdFixRegionStart = 2514;         // region ID
constexpr std::int32_t kCmdReleaseRegionStart = 2515;     // region ID
constexpr std::int32_t kCmdFixRegionEnd = 2516;           // region ID
constexpr std::int32_t kCmdReleaseRegionEnd = 2517;       // region ID
constexpr std::int32_t kCmdSetRegionPlayOrder = 2518;     // AudioRegionValueParams
constexpr std::int32_t kCmdSetRegionName = 2519;          // AudioRegionParams (ID, name)
constexpr std::int32_t kCmdSetRegionPosition = 2520;      // AudioRegionParams (ID, start, end)
constexpr std::int32_t kCmdSetRegionStart = 2521;         // AudioRegionParams (start), selected region
constexpr std::int32_t kCmdSetRegionEnd = 2522;           // AudioRegionParams (end), selected region

// Region points.
constexpr std::int16_t kRegionPointStart = 0;
constexpr std::int16_t kRegionPointEnd = 1;

struct AudioRegionValueParams {
    std::int16_t regionID = 0;
    std::uint32_t value = 0;
};

class CRegionManager {
public:
    // The string list whose fourth entry is the word of default region names.
    static constexpr std::int16_t kRegionNamesStringList = 6192;
    static constexpr std::int16_t kRegionNameEntry = 4;

    CRegionManager();
    CRegionManager(const CRegionManager&) = delete;
    CRegionManager& operator=(const CRegionManager&) = delete;
    virtual ~CRegionManager();

    virtual std::uint64_t GetAudioRegionsTotLength() const;
    virtual std::uint32_t GetAudioRegionsMinimumLength() const;
    virtual OSStatus IssueCommand(std::int32_t inCommand, void* inParam) = 0;
    virtual std::uint32_t GetNumOfFrames() = 0;

    void ReleaseAllRegions();

    OSStatus DoAddRegion(AudioRegionParams* ioParams);
    OSStatus DoInsertRegion(AudioRegionParams* ioParams);
    OSStatus DoRemoveRegion(std::int16_t inRegionID);
    OSStatus DoRemoveAllRegions();
    OSStatus DoSetRegionName(AudioRegionParams* ioParams);
    OSStatus DoSelectRegion(std::int16_t inRegionID, bool inSelect);
    OSStatus DoSelectRegionPoint(std::int16_t inRegionID, std::int16_t inPoint, bool inSelect);
    OSStatus DoFixRegionPoint(std::int16_t inRegionID, std::int16_t inPoint, bool inFix);
    OSStatus DoFixRegionLength(std::int16_t inRegionID, bool inFix);
    OSStatus DoSetRegionPosition(AudioRegionParams* ioParams);
    OSStatus DoSetRegionStart(AudioRegionParams* ioParams);
    OSStatus DoSetRegionEnd(AudioRegionParams* ioParams);
    OSStatus DoSetRegionPlayOrder(AudioRegionValueParams* ioParams);
    // After an edit that replaced the frames from inStart to inEnd by
    // inNewLength frames.
    OSStatus AdjustRegions(std::uint32_t inNewLength, std::uint32_t inStart, std::uint32_t inEnd, std::uint8_t inScale);

    std::uint32_t GetNumOfRegions() const { return mRegions.GetCount(); }
    CAudioRegion* GetAudioRegionAtIndex(std::int32_t inIndex) const;
    CAudioRegion* GetAudioRegionByID(std::int16_t inRegionID) const;
    CAudioRegion* GetAudioRegionByPlayOrder(std::uint32_t inPlayOrder) const;
    CAudioRegion* GetSelectedAudioRegion() const;
    std::int16_t GetSelectedAudioRegionID() const;
    bool IsAudioRegionSelected() const { return GetSelectedAudioRegion() != nullptr; }
    CAudioMarker* GetAudioRegionStartMarker() const;
    CAudioMarker* GetAudioRegionEndMarker() const;

    bool IsRegionManagerDirty() const { return mDirty; }
    OSStatus DoSetRegionManagerDirty(std::uint8_t inDirty);
    void ClearRegionManagerDirtyFlag() { mDirty = false; }
    // For undo and project data: the number of the last default region name.
    std::uint32_t GetRegionNameCounter() const { return mNameCounter; }
    void SetRegionNameCounter(std::uint32_t inCounter) { mNameCounter = inCounter; }

private:
    OSStatus AppendRegion(CAudioRegion* inRegion, AudioRegionParams* ioParams);
    template <class Predicate>
    CAudioRegion* FirstRegion(Predicate inMatches) const;
    void IssueLinked(std::int32_t inCommand, std::uint32_t inPosition);
    void* Token() { return this; }

    std::uint32_t mNameCounter = 0;
    bool mDirty = false;
    bool mLinkedMove = false;
    bool mAdjusting = false;
    TPPArray<CAudioRegion*> mRegions;
};
