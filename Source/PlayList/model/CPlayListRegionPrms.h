#pragma once
// CPlayListRegionPrms: the entry of the PlayList's region list. It places one
// region on the PlayList timeline at an offset and ties it to the open file
// player it was taken from (its file owner) and to its view. It holds one
// reference on each of the three; a null one is allowed and its queries
// answer 0. The fade-length manual flags keep a side's fade out of the
// automatic cross-fades.

#include <cstdint>

#include "CReferenceable.h"
#include "MacTypes.h"

class CAudioFilePlayer;
class CPlayListRegion;

class CPlayListRegionPrms {
public:
    CPlayListRegionPrms(std::uint32_t inOffset, CPlayListRegion* inRegion, CAudioFilePlayer* inOwner,
                        CReferenceable* inView, bool inFadeInManual = false, bool inFadeOutManual = false);
    // A copy takes its own references; a null source gives an empty descriptor.
    explicit CPlayListRegionPrms(const CPlayListRegionPrms* inSource);
    CPlayListRegionPrms(const CPlayListRegionPrms&) = delete;
    CPlayListRegionPrms& operator=(const CPlayListRegionPrms&) = delete;
    virtual ~CPlayListRegionPrms();

    std::uint32_t GetTrackOffset() const { return mOffset; }
    std::uint32_t GetTrackStart() const { return GetTrackOffset(); }
    std::uint32_t GetTrackLength() const;
    std::uint32_t GetTrackEnd() const { return GetTrackStart() + GetTrackLength(); }
    std::int32_t GetTrackID() const;
    CPlayListRegion* GetPlayListRegionRef() const { return mRegion; }
    CAudioFilePlayer* GetAudioFileModifier() const { return mOwner; }
    CReferenceable* GetPlayListItemGUI() const { return mView; }
    bool GetFadeInLengthManualModeOn() const { return mFadeInManual; }
    bool GetFadeOutLengthManualModeOn() const { return mFadeOutManual; }

    void SetTrackOffset(std::uint32_t inOffset) { mOffset = inOffset; }
    OSStatus SetAudioFileModifier(CAudioFilePlayer* inOwner);
    void SetFadeInLengthManualModeOn(bool inOn) { mFadeInManual = inOn; }
    void SetFadeOutLengthManualModeOn(bool inOn) { mFadeOutManual = inOn; }

private:
    void Initialize(std::uint32_t inOffset, CPlayListRegion* inRegion, CAudioFilePlayer* inOwner,
                    CReferenceable* inView, bool inFadeInManual, bool inFadeOutManual);

    std::uint32_t mOffset = 0;
    CPlayListRegion* mRegion = nullptr;
    CReferenceable* mView = nullptr;
    CAudioFilePlayer* mOwner = nullptr;
    bool mFadeInManual = false;
    bool mFadeOutManual = false;
};
