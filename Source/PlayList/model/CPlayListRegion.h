#pragma once
// CPlayListRegion: one region of the PlayList, a player on a range of one
// audio file. It renders that range on request of the PlayList by positions
// relative to its own start, through its gain and its fade-in and fade-out
// (each a Bezier curve from (0, 0) over its control point, taken twice, to
// (1, 1): the default (0.5, 0.5) is a straight line) and its channel gains.
// It knows nothing of the PlayList timeline: the PlayList's descriptor
// places it at an offset.
//
// Threads: FillAudioBuffers runs on the audio thread and reads the range,
// gain and fades as atomics; it never allocates, locks or waits. Everything
// else runs on the main thread.

#include <atomic>
#include <cstdint>
#include <memory>

#include "CAudioFilePlayer.h"
#include "CAudioTrackItemFadePrms.h"
#include "CXString.h"
#include "FSRef.h"

class CEnvelopeStage;

// Region commands (DoCommand) beside the player's.
constexpr std::int32_t kRegionCmdSetName = 195;          // CXString*
constexpr std::int32_t kRegionCmdSetComment = 196;       // CXString*
constexpr std::int32_t kRegionCmdSetFade = 197;          // CAudioTrackItemFadePrms* (its fade ID picks the side)
constexpr std::int32_t kRegionCmdSetLength = 200;        // std::uint32_t*
constexpr std::int32_t kRegionCmdTrimStart = 202;        // std::int32_t* delta
constexpr std::int32_t kRegionCmdTrimEnd = 203;          // std::int32_t* delta
constexpr std::int32_t kRegionCmdSetGain = 206;          // float*
constexpr std::int32_t kRegionCmdPrepare = 207;          // std::int32_t* relative position (may be null)
constexpr std::int32_t kRegionCmdSetFadeInLength = 208;  // std::uint32_t*
constexpr std::int32_t kRegionCmdSetFadeOutLength = 211; // std::uint32_t*

class CPlayListRegion : public CAudioFilePlayer {
public:
    static constexpr std::uint32_t kFadeIn = 0;
    static constexpr std::uint32_t kFadeOut = 1;
    static constexpr std::uint32_t kBufferFrames = 8192;

    // The shape of one fade: its length in frames of the source file and
    // its control point in the unit square.
    struct Fade {
        std::uint32_t length = 0;
        float x = 0.5f;
        float y = 0.5f;
    };

    CPlayListRegion();
    ~CPlayListRegion() override;

    // Opens the file and plays [inFrom, inTo) of it; an empty name takes the
    // file's name. 'nilP' without a file, 'asrt' for inTo < inFrom or a range
    // past the file's end.
    virtual OSStatus Initialize(const FSRef& inFile, std::uint32_t inFrom, std::uint32_t inTo, const CXString& inName,
                                std::uint32_t inSlots, const Fade* inFadeIn, const Fade* inFadeOut,
                                std::uint32_t inBufferFrames = kBufferFrames);
    using CAudioFilePlayer::Initialize;
    void Dispose() override;

    // ---- Item ------------------------------------------------------------------
    std::int32_t GetItemID() const { return mItemID; }
    // Gives the region a chosen (stored) ID and moves the ID counter past
    // it, so that regions made later never take it; 2397 for an ID below 1
    // or the largest one (the counter could not pass it).
    virtual OSStatus DoForceItemID(std::int32_t inID);
    std::uint32_t GetItemStart() const { return mStart.load(); }
    std::uint32_t GetItemLength() const { return mLength.load(); }
    const CXString& GetItemName() const { return mName; }
    const CXString& GetItemComment() const { return mComment; }
    bool IsItemSelected() const { return mSelected != 0; }
    void SetItemSelected(bool inSelected) { mSelected = inSelected ? 1 : 0; }
    void SetItemName(const CXString& inName) { mName = inName; }
    void SetItemComment(const CXString& inComment) { mComment = inComment; }
    const FSRef& GetFileRef() const { return mFileRef; }
    // The file's frame count (0 without a file).
    std::uint32_t GetFileFrames();
    // A new range inside the file; 'asrt' past the file's end. Fades longer
    // than the new range are shortened.
    virtual OSStatus DoSetItemLocation(std::uint32_t inStart, std::uint32_t inLength);
    // Trims by a signed delta: at the start positive shortens, at the end
    // positive lengthens; cut down to the file and to a length of one frame.
    // The delta applied is written back.
    virtual OSStatus DoTrimItemStart(std::int32_t* ioDelta);
    virtual OSStatus DoTrimItemEnd(std::int32_t* ioDelta);

    // ---- Gain and fades ----------------------------------------------------------
    virtual OSStatus DoSetTrackGain(float inGain);
    virtual float GetPlayListItemGain() const { return mGain.load(); }
    // 2397 above the room the other fade leaves; 0 and nothing changed for
    // a selector other than 0 or 1.
    virtual OSStatus DoSetItemFadeLength(std::uint32_t inSelector, std::uint32_t inLength);
    virtual OSStatus DoSetItemFadeControlPoint(std::uint32_t inSelector, float inX, float inY);
    virtual OSStatus DoSetItemFade(std::uint32_t inSelector, const Fade& inFade);
    Fade GetItemFade(std::uint32_t inSelector) const;
    std::uint32_t GetItemFadeLength(std::uint32_t inSelector) const { return GetItemFade(inSelector).length; }
    std::uint32_t GetItemFadeMaxLength(std::uint32_t inSelector) const;
    // Fade-in: the start; fade-out: start + length − its length.
    std::uint32_t GetItemFadeStartPosition(std::uint32_t inSelector) const;
    // The gain at a frame of the source file, as the render applies it: the
    // region's gain times the fade-in's curve c(r), or times 1 − c(r) in the
    // fade-out, where r runs from 0 at the fade's first frame to 1 at its
    // end. So a fade-out over the same frames as a fade-in with the same
    // control point sums with it to the gain. Main thread, or the audio
    // thread inside the region's guard.
    float GetEnvelopeGainAt(std::uint32_t inSourceFrame) const;
    // A track item's fade description as a region fade: a Bezier curve
    // gives its first control point (none: the straight line); a curve of
    // kinds 0 to 2 the symmetric control point whose curve meets it at its
    // middle. 2397 for a curve kind outside 0 to 3.
    static OSStatus FadeFromItemPrms(const CAudioTrackItemFadePrms& inPrms, Fade* outFade);
    // A region fade as a track item's: fade ID = side, a one-point Bezier curve.
    static CAudioTrackItemFadePrms FadeToItemPrms(std::uint32_t inSide, const Fade& inFade);

    // ---- Rendering ---------------------------------------------------------------
    // Loads the file's buffers at the relative position (cut into the
    // region) so that the next asynchronous reads are served; a chain with
    // a latency is first run over that many frames from the position, so
    // that its output lines up with the region from the first block.
    virtual OSStatus DoPrepareIOLatencyBuffers(std::int32_t inRelativePosition);
    // Audio thread: adds (or writes) the frames of the block that starts at
    // the relative position inPosition; frames outside the region are left
    // alone. Asynchronous reads with inChainMode set, else synchronous.
    virtual OSStatus FillAudioBuffers(std::int32_t inPosition, float** ioBuffers, std::uint16_t inChannels,
                                      std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd,
                                      float inSampleRate, std::uint8_t inChainMode);
    using CAudioFilePlayer::FillAudioBuffers;

    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;

private:
    // Blocks in which the chain is primed before a run.
    static constexpr std::uint32_t kChainPrimeBlock = 512;
    // The latency of the region's chain when it is on and will process, else 0.
    std::uint32_t GetActiveChainLatency();
    // Builds the side's curve table for the control point and puts it in
    // place once no render is inside the region.
    void InstallFadeCurve(std::uint32_t inSide, float inX, float inY);
    void ApplyGainAndFades(float* const* ioBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                           std::uint32_t inSourcePosition) const;

    std::int32_t mItemID = 0;
    CXString mName;
    CXString mComment;
    std::uint8_t mSelected = 0;
    FSRef mFileRef;
    std::atomic<std::uint32_t> mStart{0};
    std::atomic<std::uint32_t> mLength{0};
    std::atomic<float> mGain{1.0f};
    std::atomic<std::uint32_t> mFadeLength[2] = {0, 0};
    std::atomic<float> mFadeX[2] = {0.5f, 0.5f};
    std::atomic<float> mFadeY[2] = {0.5f, 0.5f};
    // The curve tables of the fades (a stage from 0 to 1 per side).
    std::unique_ptr<CEnvelopeStage> mFadeCurve[2];

    static std::atomic<std::int32_t> sItemIDSeed;
};
