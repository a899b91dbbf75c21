/*
 * Accepts both calls and changes nothing, for queues without storage.
 */
#include "CQueue.h"

#include "StatusCodes.h"

OSStatus CQueue::Initialize(std::uint32_t)
{
    return kStatusNoErr;
}

OSStatus CQueue::FlushQueue(std::uint8_t)
{
    return kStatusNoErr;
}
