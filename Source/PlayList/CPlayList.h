#pragma once
// CPlayList: the model of the PlayList. One audio generator in the master mix
// that plays a list of regions of audio files on one timeline and carries the
// CD tracks of a disc laid over that timeline.
//
// Regions: a list of descriptors (CPlayListRegionPrms) in play order, which is
// also timeline order. The timeline rules hold between any two commands:
// starts and ends never decrease along the play order, a region never reaches
// back over the region two places before it (so at most two regions sound at
// a frame and only neighbours overlap: a cross-fade), offsets are never
// negative. All regions share one sample rate.
//
// CD tracks: a list of CPlayListCDTrackPrms in position order. The first track
// starts at frame 0 with a pause of its own of 0 (the pause before it is the
// PlayList's first-track pause); each later track's pause starts at or after
// the previous track's start; a track runs to the next track's pause start,
// the last one to the PlayList's end. Region edits move the tracks with them.
//
// Threads: the render (FillAudioBuffers) runs on the audio thread. It enters
// the PlayList's real-time guard only while the lock count is 0 and answers
// 3290 otherwise; every change of the lists, offsets or transport locks the
// PlayList, which waits for a render in flight to leave. The render writes
// the position, the region heard and the stop request as atomics; the tick
// (DoTimePoll) turns them into commands 150, 141 and 254 on the main thread.
// The render never allocates, locks or waits.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CAudioCDTrackInfo.h"
#include "CAudioSample.h"
#include "CAudioTrackItemFadePrms.h"
#include "CMarkerManager.h"
#include "CReferenceable.h"
#include "CRepeatedDialogsDisplayer.h"
#include "CTransportUser.h"
#include "CXString.h"
#include "FSRef.h"
#include "TPPArray.h"

class CAudioCDROMBurner;
class CAudioMarker;
class CAudioFilePlayer;
class CLinearResampler;
class CPLNewTrack;
class CPLNewTrackPrms;
class CPlayListCDTrackPrms;
class CPlayListRegion;
class CPlayListRegionPrms;
class CUndoRedoAction;
class CXStream;

// PlayList commands (DoCommand).
constexpr std::int32_t kPLCmdPositionChanged = 150;    // std::uint32_t* (views)
constexpr std::int32_t kPLCmdAddRegion = 159;          // CPLNewTrackPrms*
constexpr std::int32_t kPLCmdDeleteRegion = 160;       // std::int32_t* region ID
constexpr std::int32_t kPLCmdDeleteSelectedRegions = 161;
constexpr std::int32_t kPLCmdAddCDTrack = 162;         // CPlayListCDTrackPrms* (taken over)
constexpr std::int32_t kPLCmdCutCDTrack = 163;         // CutCDTrackMsg*
constexpr std::int32_t kPLCmdSplitCDTrack = 164;       // std::uint32_t* position
constexpr std::int32_t kPLCmdDeleteCDTrack = 165;      // std::int32_t* track ID
constexpr std::int32_t kPLCmdDeleteAllCDTracks = 166;
constexpr std::int32_t kPLCmdDeleteSelectedCDTracks = 167;
constexpr std::int32_t kPLCmdBeginCDMarkerDrag = 168; // CAudioMarker*
constexpr std::int32_t kPLCmdEndCDMarkerDrag = 169;   // CAudioMarker*
constexpr std::int32_t kPLCmdSetCDTrackPause = 170;    // TrackValueParams*
constexpr std::int32_t kPLCmdSetCDTrackPauseMove = 171; // TrackValueParams*
constexpr std::int32_t kPLCmdSetCDTrackStart = 172;    // TrackValueParams*
constexpr std::int32_t kPLCmdSetCDTrackCopyProt = 175; // TrackValueParams*
constexpr std::int32_t kPLCmdSetCDTrackEmphasis = 176; // TrackValueParams*
constexpr std::int32_t kPLCmdSetCDTrackPauseAuto = 178; // TrackValueParams*
constexpr std::int32_t kPLCmdSetCDTrackTitle = 173;   // TextParams*
constexpr std::int32_t kPLCmdSetCDTrackISRC = 177;    // ISRCParams*
constexpr std::int32_t kPLCmdSetCDTrackComment = 179; // TextParams*
constexpr std::int32_t kPLCmdSetCDTrackCDText = 180;  // CDTextParams*
constexpr std::int32_t kPLCmdSelectCDTrack = 181;      // std::int32_t*
constexpr std::int32_t kPLCmdUnselectCDTrack = 182;    // std::int32_t*
constexpr std::int32_t kPLCmdUnselectAllCDTracks = 183;
constexpr std::int32_t kPLCmdToggleCDTrack = 184;      // std::int32_t*
constexpr std::int32_t kPLCmdSelectRegion = 185;       // std::int32_t* region ID
constexpr std::int32_t kPLCmdUnselectRegion = 186;     // std::int32_t*
constexpr std::int32_t kPLCmdUnselectAllRegions = 187;
constexpr std::int32_t kPLCmdToggleRegion = 188;       // std::int32_t*
constexpr std::int32_t kPLCmdSelectRegionPlaying = 189;
constexpr std::int32_t kPLCmdBeginMoveRegion = 191;    // TrackValueParams* (ID, offset)
constexpr std::int32_t kPLCmdEndMoveRegion = 192;      // TrackValueParams* (ID, offset)
constexpr std::int32_t kPLCmdMoveRegionBy = 193;       // TrackValueParams* (ID, delta, follow-on)
constexpr std::int32_t kPLCmdMoveRegionTo = 194;       // TrackValueParams* (ID, frame, follow-on)
constexpr std::int32_t kPLCmdCutRegion = 195;          // TrackValueParams* (ID, position in the region)
constexpr std::int32_t kPLCmdCutRegionAt = 196;        // std::uint32_t* PlayList frame
constexpr std::int32_t kPLCmdDuplicateRegion = 197;    // TrackValueParams* (ID, destination play order)
constexpr std::int32_t kPLCmdSetRegionPlayOrder = 198; // TrackValueParams* (ID, play order)
constexpr std::int32_t kPLCmdReorderRegionsByName = 199;
constexpr std::int32_t kPLCmdSetRegionName = 200;      // TextParams*
constexpr std::int32_t kPLCmdSetRegionGain = 201;      // TrackValueParams* (ID, gain)
constexpr std::int32_t kPLCmdSetRegionLength = 202;    // TrackValueParams* (ID, length)
constexpr std::int32_t kPLCmdSetFadeIn = 203;          // FadeParams*
constexpr std::int32_t kPLCmdSetFadeInLength = 204;    // TrackValueParams*
constexpr std::int32_t kPLCmdSetFadeInPoint = 205;     // TrackValueParams* (ID, x, y)
constexpr std::int32_t kPLCmdMoveFadeInPointBy = 206;  // TrackValueParams* (ID, dx, dy) in percent
constexpr std::int32_t kPLCmdResetFadeInCurve = 207;   // std::int32_t* region ID
constexpr std::int32_t kPLCmdSetFadeOut = 208;         // FadeParams*
constexpr std::int32_t kPLCmdSetFadeOutLength = 209;   // TrackValueParams*
constexpr std::int32_t kPLCmdSetFadeOutPoint = 210;    // TrackValueParams* (ID, x, y)
constexpr std::int32_t kPLCmdMoveFadeOutPointBy = 211; // TrackValueParams* (ID, dx, dy) in percent
constexpr std::int32_t kPLCmdResetFadeOutCurve = 212;  // std::int32_t* region ID
constexpr std::int32_t kPLCmdSetFadeInManual = 213;    // TrackValueParams*
constexpr std::int32_t kPLCmdSetFadeOutManual = 214;   // TrackValueParams*
constexpr std::int32_t kPLCmdResetRegionGain = 215;    // std::int32_t* region ID
constexpr std::int32_t kPLCmdSetRegionComment = 216;   // TextParams*
constexpr std::int32_t kPLCmdBeginRegionSheet = 217;
constexpr std::int32_t kPLCmdEndRegionSheet = 218;
// The CD-track sheet's opening and closing: its changes are one step.
constexpr std::int32_t kPLCmdBeginCDTrackSheet = 219;
constexpr std::int32_t kPLCmdEndCDTrackSheet = 220;
// Drags: each begin command opens one undo step that its end command closes.
constexpr std::int32_t kPLCmdBeginTrimStart = 221;
constexpr std::int32_t kPLCmdEndTrimStart = 222;
constexpr std::int32_t kPLCmdTrimRegionStart = 223;    // TrackValueParams*
constexpr std::int32_t kPLCmdBeginTrimEnd = 224;
constexpr std::int32_t kPLCmdEndTrimEnd = 225;
constexpr std::int32_t kPLCmdTrimRegionEnd = 226;      // TrackValueParams*
constexpr std::int32_t kPLCmdBeginFadeIn = 227;        // any non-null pointer
constexpr std::int32_t kPLCmdEndFadeIn = 228;
constexpr std::int32_t kPLCmdBeginFadeOut = 229;       // any non-null pointer
constexpr std::int32_t kPLCmdEndFadeOut = 230;
constexpr std::int32_t kPLCmdBeginGain = 231;
constexpr std::int32_t kPLCmdEndGain = 232;
constexpr std::int32_t kPLCmdBeginFadeInCurve = 233;
constexpr std::int32_t kPLCmdEndFadeInCurve = 234;
constexpr std::int32_t kPLCmdBeginFadeOutCurve = 235;
constexpr std::int32_t kPLCmdEndFadeOutCurve = 236;
constexpr std::int32_t kPLCmdGoToRegion = 238;         // std::int32_t* play order
constexpr std::int32_t kPLCmdNextRegion = 239;
constexpr std::int32_t kPLCmdPrevRegion = 240;
constexpr std::int32_t kPLCmdGoToCDTrack = 241;        // std::int32_t* CD index
constexpr std::int32_t kPLCmdNextCDTrack = 242;
constexpr std::int32_t kPLCmdPrevCDTrack = 243;
constexpr std::int32_t kPLCmdShowRegionEffects = 246;  // TrackValueParams* (ID, show flag)
constexpr std::int32_t kPLCmdShowSelectedEffects = 247; // std::uint32_t* (low byte: show flag)
constexpr std::int32_t kPLCmdSetAllPauses = 248;       // PlayListSetAllPauseMsg*
constexpr std::int32_t kPLCmdCycleOnRegion = 249;      // std::int32_t* region ID
constexpr std::int32_t kPLCmdCycleOnCDTrack = 250;     // std::int32_t* track ID
constexpr std::int32_t kPLCmdSetTimeDisplayMode = 251; // std::int32_t*
constexpr std::int32_t kPLCmdRegionPlaying = 254;      // std::int32_t* (views)
constexpr std::int32_t kPLCmdSetMouseClickMode = 269;  // std::int32_t*
// Messages to the views.
constexpr std::int32_t kPLMsgBeforeUndo = 112;   // CUndoRedoAction*
constexpr std::int32_t kPLMsgSourceEdited = 252;
constexpr std::int32_t kPLMsgRebuildViews = 253;
constexpr std::int32_t kPLMsgCDTracksChanged = 257;
constexpr std::int32_t kPLMsgCDTrackReplaced = 258;

// Statuses.
constexpr OSStatus kStatusPLNothingSelected = -9373;
constexpr OSStatus kStatusPLPauseAutoRefused = -9374;
constexpr OSStatus kStatusPLLastCDTrack = -9375;
constexpr OSStatus kStatusPLOtherSampleRate = -9376;
constexpr OSStatus kStatusPLNoFrames = -9380;

class CPlayList : public CTransportUser,
                  public CReferenceable,
                  public CRepeatedDialogsDisplayer,
                  public CMarkerManager {
public:
    // The parameter record of the region and CD-track commands; frame counts
    // travel in the doubles and are truncated to unsigned 32 bits.
    struct TrackValueParams {
        std::int32_t id = 0;
        double value = 0.0;
        double value2 = 0.0;
    };
    struct PlayListSetAllPauseMsg {
        std::uint32_t pause = 0;
        std::uint8_t includeFirst = 0;
        std::uint8_t byMovingRegions = 0;
    };
    // Commands 173, 179, 200, 216: a CD-track or region ID and a text.
    struct TextParams {
        std::int32_t id = 0;
        const CXString* text = nullptr;
    };
    // Command 177: a CD-track ID, the code and the check flag (its low
    // byte; a null pointer means "check").
    struct ISRCParams {
        std::int32_t id = 0;
        const CXString* isrc = nullptr;
        const std::uint32_t* check = nullptr;
    };
    // Command 180.
    struct CDTextParams {
        std::int32_t id = 0;
        const CDTextRecord* record = nullptr;
    };
    // Commands 203, 208: a region ID and a whole fade description (its
    // fade ID picks the side).
    struct FadeParams {
        std::int32_t id = 0;
        const CAudioTrackItemFadePrms* fade = nullptr;
    };
    // One region as the project data and the undo data store it
    // (GetRegionInfo).
    struct PlayListRegionInfo {
        std::int32_t id = 0;
        std::uint32_t start = 0;   // first frame in the source file
        std::uint32_t length = 0;
        FSRef file;
        CXString name;             // "Untitled" for a region without one
        std::uint32_t offset = 0;  // on the timeline
        float gain = 1.0f;
        CAudioTrackItemFadePrms fadeIn;
        CAudioTrackItemFadePrms fadeOut;
        std::uint8_t fadeInManual = 0;
        std::uint8_t fadeOutManual = 0;
        // Only the project reader's: the file was found, and the path as stored.
        std::uint8_t fileFound = 1;
        CXString storedPath;
    };
    // Command 163: a position and a record to cut in (may be null).
    struct CutCDTrackMsg {
        std::uint32_t position = 0;
        const CPlayListCDTrackPrms* record = nullptr;
    };

    // How the reader asks about a region whose file is gone, or is there but
    // cannot give the region its sound (inProblem says why: another sample
    // rate than the PlayList's, too short for the region, not audio; empty
    // for a file that is gone): 1 Replace (outFile chosen), 3 Change Folder
    // (outFolder chosen), anything else aborts. inPosition counts from 1 in
    // the stored table. The default asks through the alert and the file
    // dialogs.
    using MissingFileResolver = std::int32_t (*)(std::int32_t inPosition, const CXString& inRegionName,
                                                 const CXString& inStoredPath, const std::string& inProblem,
                                                 FSRef* outFile, FSRef* outFolder);
    static void InstallMissingFileResolver(MissingFileResolver inResolver);
    // The path that makes a region from a stored entry: it appends the
    // request's file range as the last region (no CD track). The application
    // installs its own, which opens the file as a (hidden) document first;
    // the default opens the file as a plain sample.
    using AddTrackHandler = OSStatus (*)(CPlayList* inPlayList, CPLNewTrack* inRequest);
    static void InstallAddTrackHandler(AddTrackHandler inHandler);
    // The default: the file opened as a plain sample (shared with the
    // regions of the same file already there).
    static OSStatus AddTrackAsSample(CPlayList* inPlayList, CPLNewTrack* inRequest);

    static constexpr float kPlayListDataVersion = 4.3f;
    static constexpr std::uint32_t kRedBookMinTrackLen = 176400;
    static constexpr std::uint32_t kFramesPerSector = 588;
    static constexpr std::uint32_t kDefaultBufferFrames = 8192;

    CPlayList();
    ~CPlayList() override;

    // ---- Lifecycle (main thread) ----------------------------------------------------
    virtual OSStatus Initialize(CAudioCDROMBurner* inBurner, std::uint32_t inSlots, std::uint32_t inFrames,
                                std::uint8_t inDisposeFirst);
    virtual void Dispose();
    // Raises the lock count, then waits for a render in flight.
    void Lock() override;
    bool IsDirty() const override { return mDirty != 0; }
    OSStatus DoSetDirty(std::uint8_t inDirty) override;
    virtual OSStatus DoClearPlayList();
    virtual OSStatus UpdatePlayListEnd();
    std::uint32_t GetTotalLength() const { return mTotalLength.load(); }
    std::uint32_t GetNumOfFrames() const { return GetTotalLength(); }
    std::uint32_t GetCurrentRelativePosition() const override { return mPosition.load(); }
    // The hooks of the PlayList's own markers (playback, edit, loop): their
    // commands are the PlayList's, their range its length.
    OSStatus IssueCommand(std::int32_t inCommand, void* inParam) override { return DoCommand(inCommand, inParam); }
    std::uint32_t GetNumOfFrames() override { return GetTotalLength(); }
    std::uint32_t GetCurrentRelativePosition() override { return mPosition.load(); }
    std::uint32_t GetSamplePosition() const override { return mPosition.load(); }
    std::int32_t GetRegionPlayingID() const { return mRegionPlaying; }
    virtual float GetCurrentSampleRate() const;
    CAudioCDROMBurner* GetAudioCDROMBurner() const { return mBurner; }
    virtual OSStatus SetAudioCDROMBurner(CAudioCDROMBurner* inBurner);
    // The quality ID (as in the resampling quality menus, 4 at start) of the
    // conversion of the PlayList's audio to 44.1 kHz for images, exports,
    // burns and DDP; any value is kept.
    OSStatus SetSampleRateConverterQualityID(std::int32_t inQualityID);
    std::int32_t GetSampleRateConverterQualityID() const { return mConverterQuality.load(); }

    // ---- Stored data (main thread) ------------------------------------------------------
    // The whole PlayList at the stream's position (version 4.3); the reader
    // also takes the older layouts. Everything the reader needs is read and
    // checked against what the stream holds before the PlayList is cleared.
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    // Reads what follows the record in the same stream, throwing when it is
    // not there whole.
    using RestCheck = std::function<void(CXStream&)>;
    // As ReadProjectData, and inCheckRest also passes over what follows the
    // record before the PlayList is cleared: a file cut after the record
    // changes nothing either.
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength, const RestCheck& inCheckRest);
    // The texts the record cannot keep as typed: it stores region names, CD
    // track texts and the disc's CD-Text as Mac Roman length-byte strings,
    // so characters outside Mac Roman read back as "?" and a text longer
    // than 255 characters is cut. One line each, naming the text and showing
    // it ("Track 2 title: ..."); empty when every text is kept.
    std::vector<std::string> FindTextsNotKeptAsTyped() const;
    OSStatus SetReadOldPPCProjectFlag(std::uint8_t inOn)
    {
        mReadOldLayout = inOn;
        return 0;
    }
    std::uint8_t GetReadOldPPCProjectFlag() const { return mReadOldLayout; }
    // Puts a region's file range and parameters back as stored.
    OSStatus ApplyRegionInfo(const PlayListRegionInfo& inInfo);

    // The views of regions: the PlayList window installs the factory that
    // makes a region's view (a new reference, or null); without one regions
    // have no view.
    using RegionViewFactory = CReferenceable* (*)(CPlayListRegion* inRegion);
    static void InstallRegionViewFactory(RegionViewFactory inFactory);

    // Stored defaults of new CD tracks, kept once for the program (the
    // preferences set them): pre-emphasis, and whether digital copying is
    // permitted. A CD track of the PlayList holds the opposite flag (copy
    // protected); GetPLCDTrackCopyProtectedDefault gives the default in
    // that sense.
    static std::uint8_t GetPLCDTrackCPDefaultValue();
    static void SetPLCDTrackCPDefaultValue(std::uint8_t inOn);
    static std::uint8_t GetPLCDTrackCopyProtectedDefault();
    static std::uint8_t GetPLCDTrackPEDefaultValue();
    static void SetPLCDTrackPEDefaultValue(std::uint8_t inOn);
    // Whether a CD image converted to 44.1 kHz is dithered to 16 bits (on
    // at start); an image at its own rate keeps its samples exactly.
    static std::uint8_t GetPLDitherOnCDImage();
    static void SetPLDitherOnCDImage(std::uint8_t inOn);
    static std::uint32_t GetPLDefaultPauseValue();
    static void SetPLDefaultPauseValue(std::uint32_t inMilliseconds);
    // The editor preferences' switch for the default pause (kept for them;
    // the PlayList itself does not consult it).
    static std::uint8_t GetPLUseDefaultPauseValue();
    static void SetPLUseDefaultPauseValue(std::uint8_t inOn);

    // ---- Region queries --------------------------------------------------------------
    std::uint32_t GetRegionsCount() const { return static_cast<std::uint32_t>(mRegions.size()); }
    CPlayListRegionPrms* GetRegionPrmsByPlayOrder(std::int32_t inPlayOrder) const;
    CPlayListRegionPrms* GetRegionPrmsByID(std::int32_t inID) const;
    std::int32_t RegionIDToPlayOrder(std::int32_t inID) const;
    std::int32_t PlayOrderToRegionID(std::int32_t inPlayOrder) const;
    std::uint32_t GetRegionStart(std::int32_t inPlayOrder) const;
    std::uint32_t GetRegionEnd(std::int32_t inPlayOrder) const;
    std::uint32_t GetRegionLength(std::int32_t inPlayOrder) const;
    // Start of the next region, or the PlayList end for the last.
    std::uint32_t GetNextRegionStart(std::int32_t inPlayOrder) const;
    std::uint32_t GetPrevRegionEnd(std::int32_t inPlayOrder) const;
    // end(n−1) − start(n): positive an overlap, negative a gap; −offset for the first.
    std::int64_t GetPrevRegionOverlap(std::int32_t inPlayOrder) const;
    std::int64_t GetNextRegionOverlap(std::int32_t inPlayOrder) const;
    bool IsItARegionStart(std::uint32_t inFrame) const;
    bool IsARegionOverlapPoint(std::uint32_t inFrame) const;
    OSStatus GetRegionsPlayingAt(std::uint32_t inFrame, CPlayListRegionPrms** outFirst,
                                 CPlayListRegionPrms** outSecond) const;
    // The timeline rules; a text naming the first broken rule, empty when they hold.
    std::string CheckTimelineRules() const;

    // ---- Placement -----------------------------------------------------------------------
    virtual OSStatus DoAddPlayListRegion(CPLNewTrackPrms* ioRequest);
    // Takes the descriptor over (deleted on failure).
    virtual OSStatus DoInsertPlayListRegionAt(std::int32_t inPlayOrder, CPlayListRegionPrms* inPrms);
    virtual OSStatus UpdatePlayListOffsetsByItemInsertion(std::int32_t inPlayOrder);
    virtual OSStatus UpdatePlayListOffsetsByPlayOrder(std::int32_t inPlayOrder, std::int32_t inDelta);
    virtual OSStatus UpdatePlayListOffsetsBy(std::uint32_t inFrame, std::int32_t inDelta);
    virtual OSStatus ResyncRegionPlayingID();
    virtual bool IsNewRegionCompatible(CAudioFilePlayer* inPlayer);
    bool RegionNameAlreadyExists(const CXString& inName) const;
    OSStatus GetNotExistingRegionName(CXString* ioName, std::uint32_t inLimit) const;
    // Both rounded down to a sector; 'asrt'-free. -128 when the user refuses
    // a track shorter than four seconds (warn flag set).
    static OSStatus AdjustRegionForRedBook(std::uint32_t* ioStart, std::uint32_t* ioEnd, bool inWarn);

    // ---- Region edits ----------------------------------------------------------------------
    virtual OSStatus GetMaximunTrackDeltaX(std::int32_t inID, std::int32_t* ioDelta, bool inFollow) const;
    virtual OSStatus GetMaximunTrackTrimX(std::uint32_t inSide, std::int32_t inID, std::int32_t* ioDelta) const;
    virtual OSStatus DoMoveTrackBy(std::int32_t inID, std::int32_t inDelta, bool inFollow);
    virtual OSStatus DoMoveTrackTo(std::int32_t inID, std::uint32_t inFrame, bool inFollow);
    virtual OSStatus DoTrimTrack(std::uint32_t inSide, const TrackValueParams* inParams);
    virtual OSStatus DoCutTrackAt(const TrackValueParams* inParams);
    virtual OSStatus DoCutTrackAt(std::uint32_t inFrame);
    virtual OSStatus DoRemovePlayListRegion(std::int32_t inID, bool inDispose);
    virtual OSStatus DoRemoveAllSelectedPlayListRegions();
    virtual OSStatus DoSetRegionPlayOrder(std::int32_t inID, std::int32_t inPlayOrder);
    // The regions in the order of their names (ASCII letters without regard
    // to case; equal names keep their play order), each moved as
    // DoSetRegionPlayOrder moves it, with its gap and its CD tracks.
    virtual OSStatus DoReorderRegionsByName();
    // The region IDs in that order.
    std::vector<std::int32_t> GetRegionIDsByName() const;
    // True when the play order is already that order (an empty PlayList is).
    bool AreRegionsInNameOrder() const;

    // ---- Fades -----------------------------------------------------------------------------
    virtual OSStatus UpdateTrackXFadeIn(std::int32_t inPlayOrder);
    virtual OSStatus UpdateTrackXFadeOut(std::int32_t inPlayOrder);
    virtual OSStatus ResetTrackFadeIn(std::int32_t inPlayOrder, bool inForce);
    virtual OSStatus ResetTrackFadeOut(std::int32_t inPlayOrder, bool inForce);
    virtual OSStatus DoSetRegionFadeLength(std::uint32_t inSide, std::int32_t inID, double inLength);
    virtual OSStatus DoSetRegionFadeControlPoint(std::uint32_t inSide, std::int32_t inID, float inX, float inY);
    virtual OSStatus DoSetRegionFadeLenManualMode(std::uint32_t inSide, std::int32_t inID, bool inOn);
    std::uint32_t GetRegionFadeLength(std::uint32_t inSide, std::int32_t inID) const;

    // ---- Region properties ------------------------------------------------------------------
    virtual OSStatus DoSetRegionGain(std::int32_t inID, float inGain);
    virtual OSStatus DoSetRegionName(std::int32_t inID, const CXString& inName);
    virtual OSStatus DoSetRegionComment(std::int32_t inID, const CXString& inComment);
    virtual OSStatus DoSelectRegion(std::int32_t inID, bool inSelect);
    // Only the region changes: later regions keep their place and no
    // cross-fade is recomputed. 'nilP' for an ID that no region has.
    virtual OSStatus DoSetRegionLength(const TrackValueParams* inParams);
    virtual OSStatus DoUnselectAllTracks();
    // Moves the side's control point by percentages of the fade's unit
    // square (value, value2); nothing for two zero deltas.
    virtual OSStatus DoMoveTrackFadeControlPointBy(std::uint32_t inSide, const TrackValueParams* inParams);
    // The side's curve back to a straight line.
    virtual OSStatus DoResetTrackFadeCurve(std::uint32_t inSide, std::int32_t inID);
    bool IsRegionSelected(std::int32_t inID) const;
    bool IsThereASelectedRegion() const { return GetSelectedRegionCount() > 0; }
    std::uint32_t GetSelectedRegionCount() const;
    // The n-th (1-based) selected region in play order, or null.
    CPlayListRegionPrms* GetSelectedRegionPrmsByCounter(std::uint32_t inCounter) const;
    // "Untitled" for a region without a name; 'nilP' for a null text or an ID no region has.
    OSStatus GetRegionName(std::int32_t inID, CXString* outName) const;
    OSStatus GetRegionComment(std::int32_t inID, CXString* outComment) const;
    // 1.0 and -1.0 for an ID that no region has.
    float GetRegionGain(std::int32_t inID) const;
    float GetRegionSampleRate(std::int32_t inID) const;
    std::uint32_t GetRegionOffsetByID(std::int32_t inID) const;
    bool IsItTheLastRegion(std::int32_t inID) const;
    // Shortest and longest region on the timeline; 0 for an empty PlayList.
    std::uint32_t GetRegionMinLength() const;
    std::uint32_t GetRegionMaxLength() const;
    // How a mouse click on a region acts in the window (0, 1 or 2; the
    // model only keeps it). Above 2: 2397 and nothing changed.
    static OSStatus SetMouseRegionClickMode(std::int32_t inMode);
    static std::int32_t GetMouseRegionClickMode();
    // The whole fade (length and curve) of the side its fade ID names;
    // 'nilP' for a null description or an ID that no region has.
    virtual OSStatus DoSetRegionFade(std::int32_t inID, const CAudioTrackItemFadePrms* inFade);
    // The region of a play order as one record: 'asrt' for a play order
    // without a region.
    OSStatus GetRegionInfo(std::int32_t inPlayOrder, PlayListRegionInfo& outInfo) const;
    // Shows or hides a region's effect-sends mixer window through its view:
    // 2397 for an ID that no region has, nothing for a region without a view.
    virtual OSStatus DoShowHideTrackEffxWnd(std::int32_t inID, bool inShow);
    // The same for every selected region, in play order.
    virtual OSStatus DoShowHideSelectedTrackEffxWnd(bool inShow);
    // A second region on the same range of the same file at the destination
    // play order (placed after the region before it, named after the file),
    // with copies of the CD tracks the source owns moved along with it.
    virtual OSStatus DoDuplicatePlayListRegion(std::int32_t inID, std::int32_t inPlayOrder);

    // ---- CD tracks: list edits -----------------------------------------------------------------
    virtual OSStatus DoAddPlayListCDTrack(CPlayListCDTrackPrms* inRecord);
    virtual OSStatus DoCutPlayListCDTrack(std::uint32_t inPosition, const CPlayListCDTrackPrms* inRecord,
                                          bool inNotify);
    virtual OSStatus DoSplitPlayListCDTrack(std::uint32_t inPosition);
    virtual OSStatus DoRemovePlayListCDTrack(std::int32_t inID, bool inDelete, bool inNotify);
    virtual OSStatus DoRemoveAllCDTracks();
    virtual OSStatus DoRemoveAllSelectedCDTracks();
    virtual OSStatus DoRemoveCDTracksByOwnerID(std::int32_t inOwnerID);
    virtual OSStatus DoSetCDTrackStart(std::int32_t inID, std::uint32_t inStart);
    // The drag of a CD index marker (type 8) or pause marker (type 9) is one
    // undo step from its start to its end; playback (1) and sub-index (10)
    // markers are taken and nothing done; other types answer 2396.
    virtual OSStatus DoStartSetCDTrackMarker(const CAudioMarker* inMarker);
    virtual OSStatus DoEndSetCDTrackMarker(const CAudioMarker* inMarker);

    // ---- CD tracks: following the regions ----------------------------------------------------------
    virtual OSStatus UpdatePlayListCDTracksBy(std::int32_t inPosition, std::int32_t inDelta, bool inShiftFollowing);
    virtual OSStatus DoUpdatePlayListCDTracksByRegionShift(std::int32_t inID, std::uint32_t inOldStart,
                                                           std::int32_t inDelta, bool inShiftFollowing);
    virtual OSStatus UpdateAllCDTracksLengths();
    virtual OSStatus UpdateCDtrackByPlayListEnd(CPlayListCDTrackPrms* ioTrack);
    virtual OSStatus DoUpdateCDTrackOwner(CPlayListCDTrackPrms* ioTrack);

    // ---- CD tracks: properties and pauses -------------------------------------------------------------
    // 'asrt' for an invalid code with the check on (an empty code clears).
    virtual OSStatus DoSetCDTrackISRCCode(std::int32_t inID, const CXString& inCode, bool inCheck);
    virtual OSStatus DoSetCDTrackTitle(std::int32_t inID, const CXString& inTitle);
    virtual OSStatus DoSetCDTrackComment(std::int32_t inID, const CXString& inComment);
    virtual OSStatus DoSetCDTrackCopyProt(std::int32_t inID, std::uint8_t inOn);
    virtual OSStatus DoSetCDTrackEmphasis(std::int32_t inID, std::uint8_t inOn);
    virtual OSStatus DoSetCDTrackCDTextRecord(std::int32_t inID, const CDTextRecord* inRecord);
    virtual OSStatus DoSetCDTrackPause(std::int32_t inID, std::uint32_t inPause, bool inByMovingRegion);
    virtual OSStatus DoSetCDTrackPauseAutoMode(std::int32_t inID, bool inOn, bool inTestOnly);
    virtual OSStatus DoSetAllCDTrackPausesTo(const PlayListSetAllPauseMsg* inMessage);
    std::uint32_t GetFirstCDTrackPause() const { return mFirstTrackPause; }

    // ---- CD tracks: queries and selection --------------------------------------------------------------
    std::uint32_t GetCDTracksCount() const { return static_cast<std::uint32_t>(mCDTracks.size()); }
    CPlayListCDTrackPrms* GetCDTrackPrmsByCDIndex(std::int32_t inIndex) const;
    CPlayListCDTrackPrms* GetCDTrackPrmsByID(std::int32_t inID) const;
    std::int32_t CDIndexToCDTrackID(std::int32_t inIndex) const;
    std::int32_t CDTrackIDToCDIndex(std::int32_t inID) const;
    std::int32_t GetCDTrackIndexAt(std::uint32_t inPosition) const;
    // The first track's answer is the first-track pause.
    std::uint32_t GetCDTrackPause(std::int32_t inID) const;
    bool IsItOnCDTrackPause(std::uint32_t inPosition, std::uint32_t* outEdge) const;
    bool IsItACDTrackFrom(std::uint32_t inPosition) const;
    bool IsItACDTrackStart(std::uint32_t inPosition) const;
    OSStatus DoSelectCDTrack(std::int32_t inID, bool inSelect);
    OSStatus DoUnselectAllCDTracks();
    // The CD-track rules; a text naming the first broken rule, empty when they hold.
    std::string CheckCDTrackRules() const;

    // ---- Transport, cycle and navigation (main thread) ---------------------------------------------------
    OSStatus DoPlay(std::int16_t inDirection) override;
    using CTransportUser::DoStop;
    OSStatus DoStop(std::uint8_t inReturnToStart) override;
    OSStatus DoPause() override;
    OSStatus DoStartFastForward() override;
    OSStatus DoStopFastForward() override;
    OSStatus DoStartFastBackward() override;
    OSStatus DoStopFastBackward() override;
    OSStatus DoGoTo(std::uint32_t inFrame) override;
    OSStatus DoGoToNextMarker() override;
    OSStatus DoGoToPrevMarker() override;
    virtual OSStatus DoGoToRegion(std::int32_t inPlayOrder);
    virtual OSStatus DoGoToNextRegion();
    virtual OSStatus DoGoToPrevRegion();
    virtual OSStatus DoGoToCDTrack(std::int32_t inIndex);
    virtual OSStatus DoGoToNextCDTrack();
    virtual OSStatus DoGoToPrevCDTrack();
    // True when the previous press lies less than half a second back.
    virtual bool IsDoubleClickOnTransport();
    std::int32_t GetTransportTimeDisplayMode() const { return mTimeDisplayMode; }
    OSStatus DoSetTransportTimeDisplayMode(std::int32_t inMode);
    OSStatus SetCycleMode(std::int16_t inMode, std::uint32_t inStart, std::uint32_t inEnd) override;
    virtual OSStatus CheckCycleMode();
    virtual OSStatus DoSetPlaybackCycleOnRegion(std::int32_t inID, bool inExtend);
    virtual OSStatus DoSetPlaybackCycleOnCDTrack(std::int32_t inID, bool inExtend);
    // Refills every region's read-ahead from the current position.
    virtual OSStatus DoPrepareIOLatencyBuffers();
    void DoTimePoll(EventRecord* inEvent) override;

    // ---- Rendering (audio thread) ------------------------------------------------------------------------
    OSStatus FillAudioBuffers(std::uint32_t inPosition, float** ioBuffers, std::uint16_t inChannels,
                              std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd,
                              float inSampleRate) override;
    // The full render; asynchronous region reads with inChainMode set.
    virtual OSStatus FillAudioBuffers(float** ioBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                                      std::uint32_t* outProduced, std::uint8_t inAdd, float inSampleRate,
                                      std::uint8_t inChainMode);

    // ---- Output ------------------------------------------------------------------------------------------
    // The CD image: inLeadFrames of silence (the first track's pause, in
    // frames of the image), then the PlayList from frame 0 to its end, as
    // 16-bit stereo 44.1 kHz little-endian samples (truncated toward zero);
    // a PlayList at another rate is converted, its image holding its length
    // at 44.1 kHz (ToCDImageFrames), and dithered to 16 bits when the
    // setting says so. The frames written go to outFrames.
    virtual OSStatus RenderCDImage(CXStream* ioStream, std::uint32_t inLeadFrames, std::uint64_t* outFrames);
    // The timeline from frame 0 to its end as float stereo blocks at the
    // PlayList's rate, or converted to 44.1 kHz with inTo44k, handed to
    // inWrite (left, right, frames); its first failure ends the render.
    using BlockWriter = std::function<OSStatus(const float*, const float*, std::uint64_t)>;
    virtual OSStatus RenderTimeline(const BlockWriter& inWrite, bool inTo44k);
    // One description per CD track with pause, start and end in frames of
    // that image (its file is the image), and the disc's description
    // (released by the caller).
    virtual OSStatus GetCDImageLayout(const FSRef* inImage, std::uint32_t inLeadFrames, CAudioCDTrackInfo** outDisc,
                                      TPPArray<CAudioCDTrackInfo*>* ioTracks) const;
    // A PlayList frame count in frames of the 44.1 kHz image (rounded).
    std::uint64_t ToCDImageFrames(std::uint64_t inFrames) const;
    // The silence before track 1's index 01 on a burnt disc, in image
    // frames: the first track's pause, but never less than 2 seconds.
    std::uint32_t BurnLeadFrames() const;
    // The DDP 2.00 image of the disc into the folder; warnings to outWarnings.
    virtual OSStatus DoExportAsDDP(const std::string& inFolder, std::vector<std::string>* outWarnings);
    // The text listing of the CD tracks and the regions at the stream's position.
    virtual OSStatus PrintOnTextFile(CXStream* inFile, const CXString& inFileName);
    // Renders the image into the file and burns it with the burner.
    virtual OSStatus DoBurnAudioCDROM(const std::string& inImagePath);

    // ---- The source files of the regions ------------------------------------------------------------------
    // Their players' broadcasts: close permission (171) and close (172),
    // audio changed (176, 177), edit permission (204) and edit (205).
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    // 0 lets the close go on (the regions go with it), 2417 hides the file
    // instead, -128 cancels; asked once per cycle of repeated dialogs, and
    // only of a file that some region plays.
    virtual OSStatus DoAskPermissionToDisposeFileOwner(CAudioFilePlayer* inPlayer);
    // Removes every region of the file, each as its own undo step.
    virtual OSStatus DoRemoveItemsByFileOwner(CAudioFilePlayer* inPlayer);
    // Tells the views (252) once when some region plays the file.
    virtual OSStatus DoEditByFileOwner(CAudioFilePlayer* inPlayer);
    // A resampling (operations 22, 23) of a file some region plays asks
    // first: 0 to go on (its regions will be removed), -128 to cancel.
    virtual OSStatus DoAskPermissionToEdit(const CAudioSample::EditCmdStruct* inCommand, CAudioFilePlayer* inPlayer);
    // Before a resampling: the file's regions are removed.
    virtual OSStatus DoItWillEdit(const CAudioSample::EditCmdStruct* inCommand, CAudioFilePlayer* inPlayer);
    bool IsFileOwnerInUse(const CAudioFilePlayer* inPlayer) const;
    // The path of the first file some region plays that another program
    // rewrote in place while the region still reads samples from it (see
    // CPhysicalFileSaver::ReadsAnotherProgramsChange); empty when there is
    // none. What the PlayList renders from such a file is not the sound its
    // region shows.
    std::string FindSourceChangedElsewhere() const;
    // The path of the first file some region plays whose samples on the disk
    // ended before its length during playback (it was cut short after it was
    // opened); empty when there is none. The asking clears the files' marks.
    std::string TakeSourceEndedBeforeItsLength();

    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;

protected:
    // The record read and checked whole, then the PlayList replaced.
    OSStatus ReadStoredRecord(CXStream* inStream, std::uint32_t* outLength, const RestCheck& inCheckRest = {});
    OSStatus ShowRepeatedDialogSelf() override;
    // The full-data undo block: the generator's data, the region table and
    // the CD tracks; restoring removes and re-adds only the regions that
    // differ by ID.
    OSStatus PrepareFullDataUndoSelf(CUndoRedoAction* inAction, CXStream* inStream) override;
    OSStatus DoFullDataUndoSelf(CUndoRedoAction* inAction, CXStream* inStream) override;

private:
    // One command as one named undo step: the step is kept only when the
    // operation answers 0.
    template <class Operation>
    OSStatus RunUndoStep(const char* inName, std::uint32_t inActionID, Operation inOperation);
    // A drag's step: a begin closes a pending one (kept) and opens its own;
    // the end closes it with the result given.
    void BeginDragStep(const char* inName, std::uint32_t inActionID);
    void EndDragStep(OSStatus inResult);
    using TimelineRenderer = std::function<void(std::uint64_t, std::uint32_t, float* const*)>;
    using ImageWriter = BlockWriter;
    // The timeline's frames [inFrom, inFrom + inFrames) at the PlayList's
    // rate, summed into the two zeroed buffers.
    void RenderTimelineBlock(std::uint64_t inFrom, std::uint32_t inFrames, float* const* outBlock);
    // The converter's factor L/M from the PlayList's own rate, fraction
    // and all, to the image's 44.1 kHz at the converter quality; false when
    // the rate has none the converter can take.
    bool FindCDImageRatio(std::uint32_t* outL, std::uint32_t* outM) const;
    // The timeline converted to 44.1 kHz into the image writer.
    OSStatus RenderResampledTimeline(const TimelineRenderer& inRender, const ImageWriter& inWrite,
                                     std::uint64_t inTotal);
    OSStatus DoRegionCommand(std::int32_t inMessage, void* inParam, bool* outTaken);
    OSStatus DoCDTrackCommand(std::int32_t inMessage, void* inParam, bool* outTaken);

    void SetPosition(std::uint32_t inFrame) { mPosition.store(inFrame); }
    // Stored data helpers.
    OSStatus WriteRegionTable(CXStream* inStream) const;
    OSStatus WriteCDTrackList(CXStream* inStream) const;
    // Appends the entry's file range as the last region and gives it the
    // stored ID.
    OSStatus AddStoredRegion(const PlayListRegionInfo& inInfo);
    // Replaces the CD-track list (taking the records over).
    void ReplaceCDTracks(std::vector<CPlayListCDTrackPrms*>& ioTracks, std::uint32_t inFirstPause);
    std::uint32_t MillisecondsToFrames(std::uint32_t inMilliseconds) const;
    OSStatus ShiftCDTracksAfterRegionEdit(std::uint32_t inPosition, std::int64_t inDelta);
    std::int32_t FindCDTrackIndexByID(std::int32_t inID) const;
    // One property edit of a track: 'asrt' for an ID not in the list, else
    // dirty when a property changed.
    OSStatus EditCDTrack(std::int32_t inID, const std::function<void(CPlayListCDTrackPrms&)>& inEdit);
    // The cycle over [inStart, inEnd), grown by the current range with inExtend.
    OSStatus SetCycleOn(std::uint32_t inStart, std::uint32_t inEnd, bool inExtend);
    void NotifyCDTracks(std::int32_t inMessage, void* inParam = nullptr);
    std::uint32_t GetPlayRangeEnd(std::uint32_t* outStart) const;

    std::vector<CPlayListRegionPrms*> mRegions;
    std::vector<CPlayListCDTrackPrms*> mCDTracks;
    CAudioCDROMBurner* mBurner = nullptr;
    std::unique_ptr<CLinearResampler> mResampler;
    // Three buffer sets of two channels: the sum of the regions, the resampled
    // block and the output of the PlayList's chain.
    std::vector<float> mBuffers[6];
    std::uint32_t mBufferFrames = 0;
    std::atomic<std::uint8_t> mInitialized{0};
    std::uint8_t mDirty = 0;
    std::uint32_t mSlots = 0;
    std::atomic<std::uint32_t> mPosition{0};
    std::uint32_t mLastPublishedPosition = 0;
    std::atomic<std::uint32_t> mTotalLength{0};
    std::int32_t mRegionPlaying = 0;
    std::atomic<std::int32_t> mRegionHeard{0};
    std::atomic<std::int32_t> mConverterQuality{4};
    std::uint32_t mFirstTrackPause = 0;
    std::uint64_t mLastTransportClick = 0;
    std::int32_t mTimeDisplayMode = 1;
    // The pending drag step and the region sheet's step.
    CUndoRedoAction* mDragAction = nullptr;
    CUndoRedoAction* mSheetAction = nullptr;
    // The edits that marked the PlayList dirty, and their count when the open
    // sheet's step began: a sheet that changed nothing leaves no step.
    std::uint32_t mEdits = 0;
    std::uint32_t mEditsAtSheetBegin = 0;
    // Audio thread only: the fraction of a source frame still owed.
    double mSourceFraction = 0.0;
    std::uint8_t mReadOldLayout = 0;
    // The answer of the close question in the present cycle.
    OSStatus mCloseCycleAnswer = 0;
};
