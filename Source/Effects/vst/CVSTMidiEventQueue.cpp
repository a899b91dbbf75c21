/*
 * Passes event records through a ring addressed by two running counts, one advanced by writing and
 * one by reading. The counts are not wrapped: a slot is the count modulo the capacity, and the
 * difference of the counts is the number waiting. With capacity 4, 6 written and 3 read, 3 wait
 * and the next write goes to slot 2.
 */
#include "CVSTMidiEventQueue.h"

#include <algorithm>

#include "StatusCodes.h"

OSStatus CVSTMidiEventQueue::Initialize(std::uint32_t inCapacity)
{
    StLockableLocker lock(*this);
    mStorage.clear();
    mCapacity = 0;
    mWritten.store(0);
    mRead.store(0);
    mLastWritten = nullptr;
    // Capacity 0 leaves a queue without storage, which refuses writes and has nothing to read.
    if (inCapacity == 0)
        return 0;
    mStorage.resize(std::min<std::uint32_t>(inCapacity, INT16_MAX));
    for (VstMidiEvent& event : mStorage)
        InitializeVstMidiEvent(&event);
    mCapacity = static_cast<std::uint32_t>(mStorage.size());
    mInitialized = 1;
    return 0;
}

OSStatus CVSTMidiEventQueue::FlushQueue(std::uint8_t inClearSlots)
{
    if (mStorage.empty())
        return 0;
    if (inClearSlots != 0)
        for (VstMidiEvent& event : mStorage)
            InitializeVstMidiEvent(&event);
    // Emptying moves the read count up to the write count, so this belongs to the reading side.
    mRead.store(mWritten.load(std::memory_order_acquire), std::memory_order_release);
    return 0;
}

std::int16_t CVSTMidiEventQueue::GetNumOfMsgWaiting() const
{
    return static_cast<std::int16_t>(mWritten.load(std::memory_order_acquire) -
                                     mRead.load(std::memory_order_acquire));
}

OSStatus CVSTMidiEventQueue::WriteMidiPacket(const VstMidiEvent* inEvent)
{
    if (inEvent == nullptr)
        return -24899;
    const std::uint64_t written = mWritten.load(std::memory_order_relaxed);
    // Empty storage is tested first, which also keeps the modulo below from dividing by zero.
    if (mStorage.empty() || IsLocked() || written - mRead.load(std::memory_order_acquire) >= mCapacity)
        return kStatusLocked;
    VstMidiEvent& slot = mStorage[written % mCapacity];
    slot = *inEvent;
    mLastWritten = &slot;
    // The release store comes after the copy, so a reader that sees the new count also sees the
    // whole record.
    mWritten.store(written + 1, std::memory_order_release);
    return 0;
}

bool CVSTMidiEventQueue::ReadMidiPacket(VstMidiEvent* outEvent)
{
    if (outEvent == nullptr || mStorage.empty())
        return false;
    const std::uint64_t read = mRead.load(std::memory_order_relaxed);
    if (read == mWritten.load(std::memory_order_acquire))
        return false;
    *outEvent = mStorage[read % mCapacity];
    mRead.store(read + 1, std::memory_order_release);
    return true;
}

OSStatus CVSTMidiEventQueue::InitializeVstMidiEvent(VstMidiEvent* outEvent)
{
    if (outEvent == nullptr)
        return kStatusMissingObject;
    *outEvent = VstMidiEvent{};
    outEvent->type = kVstMidiType;
    outEvent->byteSize = 24;
    return 0;
}
