/*
 * Keeps the reference on the audio file an overview is made from and chooses how the overview
 * follows an edit. A cut or a replacement goes to its fast variant while the fast setting is on,
 * and to a rebuild otherwise. The fast variants here do that same rebuild, so a derived class
 * gains speed by overriding them. The rebuild ends at the audio file's current frame count, so the
 * edit must already be in the audio file when these methods are called.
 */
#include "CAudioFileOverview.h"

#include "CAppError.h"
#include "CAudioFile.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

std::uint8_t gUseFastRebuildForGraphicOvrw = 1;
std::uint8_t gUseAltivecForGraphicOvrw = 1;

} // namespace

CAudioFileOverview::~CAudioFileOverview()
{
    if (mAudioFile != nullptr)
        mAudioFile->Release(this);
    mAudioFile = nullptr;
}

OSStatus CAudioFileOverview::Initialize(CAudioFile* inAudioFile)
{
    if (inAudioFile == nullptr) {
        DoErrorDebug("CAudioFileOverview::Initialize failed", kErrNilPointer);
        return ToShortStatus(kErrNilPointer);
    }
    // The new reference first, so that giving the file already held never
    // lets its count pass through 0.
    inAudioFile->AddRef(this);
    if (mAudioFile != nullptr)
        mAudioFile->Release(this);
    mAudioFile = inAudioFile;
    return kStatusNoErr;
}

OSStatus CAudioFileOverview::DoSave()
{
    return kStatusNoErr;
}

OSStatus CAudioFileOverview::CutGraphicOverview(std::uint32_t inStart, std::uint32_t inEnd)
{
    if (mAudioFile == nullptr)
        return kStatusMissingObject;
    if (gUseFastRebuildForGraphicOvrw != 0)
        return CutGraphicOverviewFast(inStart, inEnd);
    // An edit can shift all later frames, so the range runs from inStart to the end and inEnd
    // plays no part.
    return RebuildGraphicOverview(inStart, GetAudioFileFrames());
}

OSStatus CAudioFileOverview::ReplaceGraphicOverview(std::uint32_t inStart, std::uint32_t inEnd,
                                                    std::uint32_t inNewLength)
{
    if (mAudioFile == nullptr)
        return kStatusMissingObject;
    if (gUseFastRebuildForGraphicOvrw != 0)
        return ReplaceGraphicOverviewFast(inStart, inEnd, inNewLength);
    return RebuildGraphicOverview(inStart, GetAudioFileFrames());
}

OSStatus CAudioFileOverview::CutGraphicOverviewFast(std::uint32_t inStart, std::uint32_t)
{
    // Checked again, because this virtual method can also be called directly, without
    // CutGraphicOverview in front of it.
    if (mAudioFile == nullptr)
        return kStatusMissingObject;
    return RebuildGraphicOverview(inStart, GetAudioFileFrames());
}

OSStatus CAudioFileOverview::ReplaceGraphicOverviewFast(std::uint32_t inStart, std::uint32_t, std::uint32_t)
{
    if (mAudioFile == nullptr)
        return kStatusMissingObject;
    return RebuildGraphicOverview(inStart, GetAudioFileFrames());
}

std::uint32_t CAudioFileOverview::GetAudioFileFrames() const
{
    // Without an audio file the length is 0, so a caller gets an empty range.
    return mAudioFile != nullptr ? mAudioFile->GetNumOfFrames() : 0;
}

std::uint8_t CAudioFileOverview::GetUseFastRebuildForGraphicOvrw()
{
    return gUseFastRebuildForGraphicOvrw;
}

void CAudioFileOverview::SetUseFastRebuildForGraphicOvrw(std::uint8_t inUse)
{
    gUseFastRebuildForGraphicOvrw = inUse;
}

std::uint8_t CAudioFileOverview::GetUseAltivecForGraphicOvrw()
{
    return gUseAltivecForGraphicOvrw;
}

void CAudioFileOverview::SetUseAltivecForGraphicOvrw(std::uint8_t inUse)
{
    gUseAltivecForGraphicOvrw = inUse;
}
