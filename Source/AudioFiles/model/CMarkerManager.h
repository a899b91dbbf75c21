#pragma once
// The marker list of one audio document: the four fixed markers (playback
// position, edit position, loop start, loop end), the generic markers in order
// of addition, the loop-length lock and a dirty flag, with every marker
// operation the editor and the edits need. An abstract base: the model of an
// open audio file and the PlayList derive from it and supply the frame count,
// the playback position and IssueCommand. Whenever an operation must change
// another marker it issues the command for that change through IssueCommand,
// so that the derived class records it for undo and the change comes back into
// this class as a plain operation.

#include <cstdint>

#include "CAudioMarker.h"
#include "MacTypes.h"
#include "TPPArray.h"

class CAudioLoop;

// Marker commands: the derived class's command handler runs the operation of
// this class that the code names.
constexpr std::int32_t kCmdUpdatePlaybackPosition = 150;  // std::uint32_t position
constexpr std::int32_t kCmdSetLoopStartMarker = 2001;     // std::uint32_t position
constexpr std::int32_t kCmdSetLoopEndMarker = 2002;       // std::uint32_t position
constexpr std::int32_t kCmdSetEditPosition = 2003;        // std::uint32_t position
constexpr std::int32_t kCmdAddPositionMarker = 2004;      // MarkerPositionParams
constexpr std::int32_t kCmdAddGenericMarker = 2005;       // MarkerPositionParams
constexpr std::int32_t kCmdAddAudioMarker = 2006;         // MarkerReferenceParams
constexpr std::int32_t kCmdRemoveGenericMarker = 2007;    // std::int32_t marker ID
constexpr std::int32_t kCmdRemoveSelectedMarkers = 2008;  // none
constexpr std::int32_t kCmdRemoveAllGenericMarkers = 2009; // none
constexpr std::int32_t kCmdSetGenericMarkerPosition = 2010; // MarkerPositionParams
constexpr std::int32_t kCmdSetGenericMarkerName = 2011;   // MarkerNameParams
constexpr std::int32_t kCmdSelectMarker = 2012;           // MarkerStatusParams
constexpr std::int32_t kCmdSwitchMarkerSelection = 2013;  // MarkerStatusParams
constexpr std::int32_t kCmdDeselectAllMarkers = 2014;     // none
constexpr std::int32_t kCmdSwitchMarkerFixed = 2015;      // MarkerStatusParams
constexpr std::int32_t kCmdLockLoopMarkers = 2016;        // std::uint32_t, mode in the low 16 bits
constexpr std::int32_t kCmdActivateLoopMarkers = 2017;    // std::uint32_t, flag in the low byte
constexpr std::int32_t kCmdSetMarkerManagerDirty = 2018;  // std::uint32_t, flag in the low byte

// Results of the list's operations beside 0 and the marker refusals.
constexpr OSStatus kStatusListRefused = 2396;  // the list refused the new marker
constexpr OSStatus kStatusPositionLimited = 2398; // done with a position limited to the file
constexpr OSStatus kStatusNothingToChange = 2399;

// Marker kinds of MarkerStatusParams.
constexpr std::uint32_t kMarkerKindPlayback = 1;
constexpr std::uint32_t kMarkerKindEdit = 2;
constexpr std::uint32_t kMarkerKindLoopStart = 3;
constexpr std::uint32_t kMarkerKindLoopEnd = 4;
constexpr std::uint32_t kMarkerKindGeneric = 5;

// Loop lock modes.
constexpr std::uint16_t kLoopLockOff = 0;
constexpr std::uint16_t kLoopLockOn = 1;
constexpr std::uint16_t kLoopLockToggle = 2;

struct MarkerNameParams {
    std::int32_t markerID = 0;
    const unsigned char* name = nullptr;
    CAudioMarker* marker = nullptr; // result
};

struct MarkerStatusParams {
    std::uint32_t kind = kMarkerKindGeneric;
    std::int32_t markerID = 0; // for kMarkerKindGeneric
    std::uint8_t flag = 0;
    CAudioMarker* marker = nullptr; // result
};

struct MarkerReferenceParams {
    CAudioMarker* source = nullptr;
    CAudioMarker* marker = nullptr; // result: the new marker
};

class CMarkerManager {
public:
    // The string list whose first entry is the word of default marker names.
    static constexpr std::int16_t kMarkerNamesStringList = 6190;

    CMarkerManager();
    CMarkerManager(const CMarkerManager&) = delete;
    CMarkerManager& operator=(const CMarkerManager&) = delete;
    virtual ~CMarkerManager();

    virtual bool IsMarkerManagerDirty() const { return mDirty; }
    virtual void ClearMarkerManagerDirtyFlag();
    virtual OSStatus LoopMarkers2AudioLoop() { return 0; }
    virtual OSStatus IssueCommand(std::int32_t inCommand, void* inParam) = 0;
    virtual std::uint32_t GetNumOfFrames() = 0;
    virtual std::uint32_t GetCurrentRelativePosition() = 0;
    virtual OSStatus CheckMarkersMovement(CAudioMarker* inMoved, std::uint32_t inDistance, std::uint16_t inBackward);
    virtual OSStatus DoStartOfMarkerPositioning(CAudioMarker*) { return 0; }
    virtual OSStatus DoEndOfMarkerPositioning(CAudioMarker*, std::uint8_t) { return 0; }

    // Makes the four fixed markers; 0 or the failure's code.
    OSStatus Initialize();
    void ReleaseAllMarkers();

    // Fixed markers; the position may be rewritten with the limited value.
    OSStatus DoUpdatePlaybackPosition(std::uint32_t* ioPosition);
    OSStatus DoSetEditPosition(std::uint32_t* ioPosition);
    OSStatus DoSetLoopStartMarker(std::uint32_t* ioPosition);
    OSStatus DoSetLoopEndMarker(std::uint32_t* ioPosition);
    OSStatus DoLockLoopMarkers(std::uint16_t inMode);
    OSStatus DoActivateLoopMarkers(std::uint8_t inActive);
    OSStatus AdjustLoopMarkers(const CAudioLoop* inLoop);
    std::uint32_t GetLoopLength() const;

    CAudioMarker* GetPlaybackMarker() const { return mPlaybackMarker; }
    CAudioMarker* GetEditMarker() const { return mEditMarker; }
    CAudioMarker* GetLoopStartMarker() const { return mLoopStartMarker; }
    CAudioMarker* GetLoopEndMarker() const { return mLoopEndMarker; }
    std::uint32_t GetPlaybackPosition() const;
    std::uint32_t GetEditPosition() const;
    std::uint32_t GetLoopStartPosition() const;
    std::uint32_t GetLoopEndPosition() const;
    bool IsLoopLengthLocked() const { return mLoopLocked; }
    // For undo and project data: the loop-length lock and the last generic
    // marker ID given, set back without any follow-up change.
    void SetLoopLengthLocked(bool inLocked) { mLoopLocked = inLocked; }
    std::uint32_t GetGenericMarkerCounter() const { return mGenericCounter; }
    void SetGenericMarkerCounter(std::uint32_t inCounter) { mGenericCounter = inCounter; }

    // Generic markers.
    OSStatus DoAddGenericMarker(MarkerPositionParams* ioParams);
    OSStatus DoAddPositionMarker(MarkerPositionParams* ioParams);
    OSStatus DoAddAudioMarker(MarkerReferenceParams* ioParams);
    OSStatus DoSetGenericMarkerPosition(MarkerPositionParams* ioParams);
    OSStatus DoSetGenericMarkerName(MarkerNameParams* ioParams);
    OSStatus DoRemoveGenericMarker(std::int32_t inMarkerID);
    OSStatus DoRemoveSelectedMarkers();
    OSStatus DoRemoveAllGenericMrks();
    OSStatus RemoveMarkersInRange(std::uint32_t inFrom, std::uint32_t inTo);
    OSStatus DoSelectMarker(MarkerStatusParams* ioParams);
    OSStatus DoSwitchMarkerSelection(MarkerStatusParams* ioParams);
    OSStatus DoSwitchMarkerFixed(MarkerStatusParams* ioParams);
    OSStatus DoDeselectAllMarkers();

    std::uint32_t GetNumOfGenericMarkers() const { return mGenericMarkers.GetCount(); }
    CAudioMarker* GetGenericMarkerAtIndex(std::int32_t inIndex) const;
    CAudioMarker* GetGenericMarkerAt(std::uint32_t inPosition) const;
    CAudioMarker* GetGenericMarkerByID(std::int32_t inMarkerID) const;
    bool IsThereASelectedGenericMarker() const;
    CAudioMarker* GetPreviousMarker(std::uint32_t inPosition) const;
    CAudioMarker* GetNextMarker(std::uint32_t inPosition) const;
    CAudioMarker* GetNextGenericMarker(std::uint32_t inPosition) const;

    // After an edit that replaced the frames from inStart to inEnd by
    // inNewLength frames.
    OSStatus AdjustEditMarker(std::uint32_t inNewLength, std::uint32_t inStart, std::uint32_t inEnd, std::uint8_t inScale);
    OSStatus AdjustGenericMarkers(std::uint32_t inNewLength, std::uint32_t inStart, std::uint32_t inEnd,
                                  std::uint8_t inScale);
    // Adds copies of the source's generic markers between inFrom and inTo,
    // moved by inOffset.
    OSStatus ImportGenericMarkerList(CMarkerManager* inSource, std::uint32_t inFrom, std::uint32_t inTo,
                                     std::int32_t inOffset);

    OSStatus DoSetMarkerManagerDirty(std::uint8_t inDirty);

private:
    CAudioMarker* MakeFixedMarker(std::uint32_t inType, std::uint32_t inPosition);
    void ReleaseMarker(CAudioMarker*& ioMarker);
    void ReleaseFixedMarkers();
    OSStatus AppendGenericMarker(CAudioMarker* inMarker, MarkerPositionParams* ioParams, OSStatus inStatus);
    // The marker a status command names, also given back in ioParams; null
    // (reported as not found by inCaller) when there is none.
    CAudioMarker* FindMarker(MarkerStatusParams* ioParams, const char* inCaller) const;
    CAudioMarker* MarkerOfKind(const MarkerStatusParams& inParams) const;
    template <class Predicate>
    CAudioMarker* FirstGenericMarker(Predicate inMatches) const;
    void ForEachMarker(void (*inAction)(CAudioMarker*, void*), void* inContext) const;
    void IssuePosition(std::int32_t inCommand, std::uint32_t inPosition);
    void IssueFlag(std::int32_t inCommand, std::uint32_t inFlag);
    void IssueGenericPosition(std::int32_t inMarkerID, std::uint32_t inPosition);
    void MoveLoopMarkersAlong(CAudioMarker* inMoved, std::uint32_t inDistance, bool inBackward);
    // The end of both loop marker setters: the marker moved from inOld to
    // inNew; a free move (not an adjustment, not a move along) also drags
    // the selected markers and updates the file's loop.
    OSStatus PlaceLoopMarker(CAudioMarker* ioMarker, std::uint32_t inOld, std::uint32_t inNew, bool inFree);
    CAudioMarker* NearestMarker(std::uint32_t inPosition, bool inAfter, bool inGenericOnly) const;
    void* Token() { return this; }

    std::uint32_t mGenericCounter = 0;
    CAudioMarker* mPlaybackMarker = nullptr;
    CAudioMarker* mLoopStartMarker = nullptr;
    CAudioMarker* mLoopEndMarker = nullptr;
    CAudioMarker* mEditMarker = nullptr;
    TPPArray<CAudioMarker*> mGenericMarkers;
    bool mMovingAlong = false;
    bool mAdjusting = false;
    bool mLoopLocked = false;
    bool mDirty = false;
};
