/*
 * Moves a track's insertion point by command: a set without a parameter is ignored, a step down
 * stops at 0, and commands it does not know go on to CTransportUser.
 */
#include "CAudioTrack.h"

#include "StatusCodes.h"

OSStatus CAudioTrack::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kTrackCmdSetInsertionID:
        if (inParam != nullptr)
            SetInsertionID(*static_cast<std::int32_t*>(inParam));
        return kStatusNoErr;
    case kTrackCmdInsertionIDUp:
        if (static_cast<std::uint32_t>(mInsertionID) <= GetTracksCount())
            SetInsertionID(mInsertionID + 1);
        return kStatusNoErr;
    case kTrackCmdInsertionIDDown:
        if (mInsertionID > 0)
            SetInsertionID(mInsertionID - 1);
        return kStatusNoErr;
    default:
        return CTransportUser::DoCommandSelf(inMessage, inParam);
    }
}
