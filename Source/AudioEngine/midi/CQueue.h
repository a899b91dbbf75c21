#pragma once
// The base of the hand-over queues between threads (MIDI packets, plug-in
// events): a lockable object with a count of waiting messages and a capacity.
// The base keeps no messages: Initialize and FlushQueue do nothing.

#include <cstdint>

#include "CLockable.h"
#include "MacTypes.h"

class CQueue : public CLockable {
public:
    virtual OSStatus Initialize(std::uint32_t inCapacity);
    virtual OSStatus FlushQueue(std::uint8_t inClearSlots);
    virtual bool IsQueueEmpty() const { return GetNumOfMsgWaiting() == 0; }
    virtual std::int16_t GetNumOfMsgWaiting() const { return mWaiting; }

    std::uint32_t GetCapacity() const { return mCapacity; }
    bool IsInitialized() const { return mInitialized != 0; }

protected:
    std::int16_t mWaiting = 0;
    std::uint32_t mCapacity = 0;
    std::uint8_t mInitialized = 0;
};
