/*
 * Ties a batch list entry to a frame range of its file and to the player that owns the open
 * document. Initialize clamps the range into the file it opens; ResyncWFileOwner clamps again to
 * the owner's current length. Both pass the range to DoCommand as a start and length pair.
 */
#include "CBatchProcessorItem.h"

#include <algorithm>

#include "CAppError.h"
#include "CAudioFile.h"
#include "CAudioSelection.h"
#include "LException.h"
#include "StatusCodes.h"

CBatchProcessorItem::~CBatchProcessorItem() { SetFileOwner(nullptr); }

OSStatus CBatchProcessorItem::Initialize(const FSRef* inFile, const CAudioSelection* inSelection,
                                         CAudioFilePlayer* inOwner, std::uint32_t inSlots,
                                         std::uint32_t inBufferFrames)
{
    try {
        LException::ThrowIfNil(inFile);
        LException::ThrowIfError(CAudioTrackItem::Initialize(inFile, inSlots, inBufferFrames));
        CAudioFile* file = LException::ThrowIfNil(GetAudioFile());
        std::uint32_t range[2] = {0, file->GetNumOfFrames()};
        if (inSelection == nullptr) {
            mChannelCode = kChannelBoth;
            mUseAllTheFile = 1;
        } else {
            range[0] = std::min(inSelection->GetStart(), range[1]);
            // The end is clamped before the start is subtracted: in a file of 1000 frames, a
            // selection from 900 to 1200 gives start 900, length 100.
            range[1] = std::min(inSelection->GetEnd(), range[1]) - range[0];
            const std::uint16_t channel = inSelection->GetChannel();
            // A one-channel file, or a channel value above kChannelRight, falls back to both.
            mChannelCode = channel <= kChannelRight && file->GetNumOfChannels() > 1 ? channel : kChannelBoth;
            mUseAllTheFile = 0;
        }
        SetFileOwner(inOwner);
        return DoCommand(kItemCmdSetLocation, range);
    } catch (const LException& e) {
        DoErrorDebug("Error into CBatchProcessorItem::Initialize", static_cast<OSStatus>(e.GetErrorCode()));
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}

void CBatchProcessorItem::SetFileOwner(CAudioFilePlayer* inOwner)
{
    if (inOwner == mFileOwner)
        return;
    // The new reference is taken before the old one is dropped. A null on either side skips its
    // half, which is how the destructor lets go.
    if (inOwner != nullptr)
        inOwner->AddRef(nullptr);
    if (mFileOwner != nullptr)
        mFileOwner->Release(nullptr);
    mFileOwner = inOwner;
}

OSStatus CBatchProcessorItem::ResyncWFileOwner()
{
    if (mFileOwner == nullptr)
        return kStatusNilPointer;
    // 64-bit: a start plus length near the 32-bit limit must not wrap.
    const std::uint64_t frames = mFileOwner->GetNumOfFrames();
    std::uint64_t start = 0;
    std::uint64_t end = frames;
    if (!IsUsingAllTheFile()) {
        start = std::min<std::uint64_t>(GetAudioTrackItemStartFrame(), frames);
        // Both bounds are held to the same frame count, so the length cannot wrap below zero:
        // start 900, length 300 in a file cut to 500 gives 500 and 0.
        end = std::min<std::uint64_t>(std::uint64_t{GetAudioTrackItemStartFrame()} + GetAudioTrackItemLength(), frames);
    }
    std::uint32_t range[2] = {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start)};
    return DoCommand(kItemCmdSetLocation, range);
}
