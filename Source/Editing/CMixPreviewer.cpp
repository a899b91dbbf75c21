/*
 * Feeds an effect preview with a second file that runs beside the player's audio. Initialize
 * references the player, the effect and the file and enlarges the buffers for two inputs. Each
 * later read request turns the player's position into a frame of the second file, counted from the
 * start of the play range, and fills the buffers from there.
 */
#include "CMixPreviewer.h"

#include <algorithm>

#include "CAudioEffect.h"
#include "CAudioFile.h"
#include "CAudioFilePlayer.h"
#include "StatusCodes.h"

CMixPreviewer::CMixPreviewer() = default;

CMixPreviewer::~CMixPreviewer()
{
    DoDeactivate();
    {
        StLockableLocker lock(*this);
        if (mSecondFile != nullptr)
            mSecondFile->Release(this);
        mSecondFile = nullptr;
    }
}

OSStatus CMixPreviewer::Initialize(CAudioFilePlayer* inPlayer, CAudioFile* inSecondFile, CAudioEffect* inEffect)
{
    const OSStatus status = CAEPreviewer::Initialize(inPlayer, inEffect, 2);
    if (status != kStatusNoErr)
        return status;
    {
        StLockableLocker lock(*this);
        // Taken before the old reference goes, so that handing in the file already held cannot
        // drop its last reference.
        if (inSecondFile != nullptr)
            inSecondFile->AddRef(this);
        if (mSecondFile != nullptr)
            mSecondFile->Release(this);
        mSecondFile = inSecondFile;
    }
    // The second input has its buffers behind the first.
    return AllocateAudioBuffers(kDefaultFrames, 4);
}

std::int64_t CMixPreviewer::SecondFilePosition(std::uint32_t inPosition) const
{
    std::uint32_t start = 0;
    mPlayer->CTransportUser::GetCycle(&start, nullptr);
    return static_cast<std::int64_t>(inPosition) - start;
}

void CMixPreviewer::ReadSecondInput(std::uint32_t inPosition, std::uint16_t inChannels, std::uint32_t inOffset,
                                    std::uint32_t inFrames)
{
    if (mSecondFile == nullptr || mPlayer == nullptr)
        return;
    const std::int64_t relative = SecondFilePosition(inPosition);
    if (relative < 0) {
        // The range starts later: silence until the second file's frame 0.
        const auto skip = static_cast<std::uint32_t>(std::min<std::int64_t>(-relative, inFrames));
        // With the range at 1000, position 900 and 256 frames, skip is 100 and 156 frames are read
        // from frame 0.
        ReadFileInto(mSecondFile, 0, inChannels, inOffset + skip, inFrames - skip, CutsAtSecondFileEnd());
        return;
    }
    ReadFileInto(mSecondFile, relative, inChannels, inOffset, inFrames, CutsAtSecondFileEnd());
}
