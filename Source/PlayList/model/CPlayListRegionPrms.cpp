/*
 * Keeps the reference counts and the live queries of a region list entry. Both constructors go
 * through Initialize, which takes one reference per non-null pointer, and the destructor gives
 * them back; in between, only the file owner can be exchanged.
 */
#include "CPlayListRegionPrms.h"

#include "CAudioFilePlayer.h"
#include "CPlayListRegion.h"
#include "StatusCodes.h"

CPlayListRegionPrms::CPlayListRegionPrms(std::uint32_t inOffset, CPlayListRegion* inRegion, CAudioFilePlayer* inOwner,
                                         CReferenceable* inView, bool inFadeInManual, bool inFadeOutManual)
{
    Initialize(inOffset, inRegion, inOwner, inView, inFadeInManual, inFadeOutManual);
}

CPlayListRegionPrms::CPlayListRegionPrms(const CPlayListRegionPrms* inSource)
{
    if (inSource != nullptr)
        Initialize(inSource->mOffset, inSource->mRegion, inSource->mOwner, inSource->mView, inSource->mFadeInManual,
                   inSource->mFadeOutManual);
}

CPlayListRegionPrms::~CPlayListRegionPrms()
{
    if (mOwner != nullptr)
        mOwner->Release(nullptr);
    if (mRegion != nullptr)
        mRegion->Release(nullptr);
    if (mView != nullptr)
        mView->Release(nullptr);
}

// Overwrites the pointers without releasing what they held, so it may run only once per entry,
// while the members still have their null defaults.
void CPlayListRegionPrms::Initialize(std::uint32_t inOffset, CPlayListRegion* inRegion, CAudioFilePlayer* inOwner,
                                     CReferenceable* inView, bool inFadeInManual, bool inFadeOutManual)
{
    mOffset = inOffset;
    mRegion = inRegion;
    mOwner = inOwner;
    mView = inView;
    mFadeInManual = inFadeInManual;
    mFadeOutManual = inFadeOutManual;
    if (mRegion != nullptr)
        mRegion->AddRef(nullptr);
    if (mOwner != nullptr)
        mOwner->AddRef(nullptr);
    if (mView != nullptr)
        mView->AddRef(nullptr);
}

// Asks the region each time instead of keeping a copy, so a trim shows in GetTrackEnd at once: at
// offset 1000, a region cut from 500 to 400 frames ends at 1400 instead of 1500.
std::uint32_t CPlayListRegionPrms::GetTrackLength() const
{
    return mRegion != nullptr ? mRegion->GetItemLength() : 0;
}

std::int32_t CPlayListRegionPrms::GetTrackID() const
{
    return mRegion != nullptr ? mRegion->GetItemID() : 0;
}

OSStatus CPlayListRegionPrms::SetAudioFileModifier(CAudioFilePlayer* inOwner)
{
    if (mOwner != nullptr)
        mOwner->Release(nullptr);
    mOwner = inOwner;
    if (mOwner != nullptr)
        mOwner->AddRef(nullptr);
    return kStatusNoErr;
}
