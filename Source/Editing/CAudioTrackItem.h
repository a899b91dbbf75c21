#pragma once
// CAudioTrackItem: one item of a track, a file player on one audio file of
// which it plays the range from its start frame over its length, with a name,
// a comment, an ID unique among all items and a selected flag. PlayList
// regions and batch items derive from it and add gains and fades; here the
// fade operations answer 2394 (not supported).
//
// Its project record, after the player's: the name (length byte and up to
// 255 Mac Roman characters, '?' for a character Mac Roman lacks), the item
// ID (not applied on reading), start frame, length and the selected flag.

#include <atomic>
#include <cstdint>

#include "CAudioFilePlayer.h"
#include "CAudioTrackItemFadePrms.h"
#include "CXString.h"
#include "FSRef.h"

constexpr std::int32_t kItemCmdSetName = 195;          // const CXString*
constexpr std::int32_t kItemCmdSetComment = 196;       // const CXString*
constexpr std::int32_t kItemCmdSetFade = 197;          // CAudioTrackItemFadePrms*
constexpr std::int32_t kItemCmdSetFadeLength = 198;    // CAudioTrackItemFadePrms*
constexpr std::int32_t kItemCmdSetFadeCurve = 199;     // CAudioTrackItemFadePrms*
constexpr std::int32_t kItemCmdSetLength = 200;        // std::uint32_t*
constexpr std::int32_t kItemCmdSetLocation = 201;      // std::uint32_t[2]: start, length
constexpr std::int32_t kItemCmdTrimStart = 202;        // std::int32_t* in and out
constexpr std::int32_t kItemCmdTrimEnd = 203;          // std::int32_t* in and out
constexpr std::int32_t kItemCmdResetFadeLength = 204;  // std::uint32_t* fade ID

class CAudioTrackItem : public CAudioFilePlayer {
public:
    CAudioTrackItem();
    ~CAudioTrackItem() override;

    static std::int32_t GetItemIDSeed();

    using CAudioFilePlayer::Initialize;
    virtual OSStatus Initialize(const FSRef* inFile, std::uint32_t inSlots, std::uint32_t inBufferFrames);

    // ---- Fades (the subclasses' business) --------------------------------------
    virtual OSStatus GetItemFade(std::int32_t inFadeID, CAudioTrackItemFadePrms* outFade);
    virtual std::uint32_t GetItemFadeLength(std::int32_t inFadeID);
    virtual std::uint32_t GetItemFadeMaxLength(std::int32_t inFadeID);
    virtual float GetItemFadeCurveExp(std::int32_t inFadeID);
    virtual OSStatus DoSetItemFade(const CAudioTrackItemFadePrms* inFade);
    virtual OSStatus DoSetItemFadeLength(std::int32_t inFadeID, std::uint32_t inLength);
    virtual OSStatus DoSetItemFadeCurveByExp(std::int32_t inFadeID, float inExponent);
    virtual OSStatus DoSetItemFadeCurve(std::int32_t inFadeID, const EnvelopeFadePrms* inCurve);
    virtual OSStatus DoSetItemFadeControlPoint(std::int32_t inFadeID, const void* inPoints);
    virtual OSStatus DoResetItemFadeLength(std::int32_t inFadeID);

    // ---- Fields ------------------------------------------------------------------
    // New copies the caller deletes.
    virtual CXString* GetAudioTrackItemName() const;
    virtual CXString* GetAudioTrackItemComment() const;
    virtual std::uint32_t GetAudioTrackItemLength() const { return mLength; }
    virtual std::int32_t GetAudioTrackItemID() const { return mItemID; }
    virtual std::uint32_t GetAudioTrackItemStartFrame() const { return mStart; }
    virtual std::uint32_t GetAudioTrackItemEndFrame() const { return mStart + mLength; }
    virtual bool IsItemSelected() const { return mSelected != 0; }
    virtual void SetItemSelected(std::uint8_t inSelected) { mSelected = inSelected; }
    virtual OSStatus DoForceAudioTrackItemID(std::int32_t inID);
    virtual OSStatus DoSetAudioTrackItemName(const CXString* inName);
    virtual OSStatus DoSetAudioTrackItemComment(const CXString* inComment);

    // ---- Location ----------------------------------------------------------------
    virtual OSStatus DoSetItemLength(std::uint32_t inLength);
    virtual OSStatus DoSetItemLocation(std::uint32_t inStart, std::uint32_t inLength);
    virtual OSStatus DoTrimItemStart(std::int32_t* ioFrames);
    virtual OSStatus DoTrimItemEnd(std::int32_t* ioFrames);

    using CAudioFilePlayer::DoStop;
    OSStatus DoStop(std::uint8_t inReturnToStart) override;
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;

private:
    std::uint32_t FileFrames();

    CXString mName{"Untitled"};
    CXString mComment;
    std::int32_t mItemID;
    std::uint32_t mStart = 0;
    std::uint32_t mLength = 0;
    std::uint8_t mSelected = 0;
};
