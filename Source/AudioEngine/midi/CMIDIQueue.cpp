/*
 * Passes MIDI packets between two threads through a ring whose slots are each checked by a
 * sequence number instead of a lock. mWritten and mRead are running counts: a count modulo the
 * capacity names the slot, and their difference is what waits. WriteMidiPacket fills a slot and
 * then raises mWritten; ReadMidiPacket copies a slot, checks the copy and raises mRead past it.
 * WaitForPacket sleeps on mArrivals, which each stored packet bumps. Initialize must run first,
 * since without slots writes are refused and reads find nothing.
 */
#include "CMIDIQueue.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <ctime>

#include "CXAHostTimeBase.h"
#include "LException.h"
#include "StatusCodes.h"

// The kernel is handed the address of mArrivals as a plain 32-bit word, so the atomic may hold
// nothing beside the value.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "the futex word is the atomic's own storage");

CMIDIQueue::CMIDIQueue() = default;

CMIDIQueue::~CMIDIQueue()
{
    Lock();
}

OSStatus CMIDIQueue::Initialize(std::uint32_t inCapacity)
{
    // Cleared first, so that a throw for lack of memory leaves a queue with no slots, capacity 0
    // and the initialized mark off.
    mInitialized = 0;
    mSlots.reset();
    mCapacity = 0;
    mWritten.store(0);
    mRead.store(0);
    if (inCapacity > 0) {
        mSlots.reset(new (std::nothrow) Slot[inCapacity]);
        if (!mSlots)
            LException::Throw(kStatusNilPointer);
    }
    mCapacity = inCapacity;
    mInitialized = 1;
    return kStatusNoErr;
}

// Moves only the reader's count: the slots keep their old data, and a packet written after the
// load stays waiting.
OSStatus CMIDIQueue::FlushQueue(std::uint8_t)
{
    // Every slot is empty to the reader once its count has caught up.
    mRead.store(mWritten.load(std::memory_order_acquire), std::memory_order_release);
    return kStatusNoErr;
}

bool CMIDIQueue::IsQueueEmpty() const
{
    return GetNumOfMsgWaiting() == 0;
}

std::int16_t CMIDIQueue::GetNumOfMsgWaiting() const
{
    const std::uint64_t written = mWritten.load(std::memory_order_acquire);
    const std::uint64_t read = mRead.load(std::memory_order_acquire);
    // With capacity 4, written 10 and read 3, seven packets are outstanding but only four are
    // still held, so 4 is answered.
    const std::uint64_t waiting = std::min<std::uint64_t>(written > read ? written - read : 0, mCapacity);
    return static_cast<std::int16_t>(std::min<std::uint64_t>(waiting, std::numeric_limits<std::int16_t>::max()));
}

OSStatus CMIDIQueue::WriteMidiPacket(const MIDIPacket* inPacket, std::uint8_t inStampNow)
{
    if (!mSlots || mCapacity == 0 || inPacket == nullptr || inPacket->length == 0)
        return kStatusBadArgument;
    const std::uint64_t index = mWritten.load(std::memory_order_relaxed);
    Slot& slot = mSlots[index % mCapacity];
    const std::uint32_t length = std::min<std::uint32_t>(inPacket->length, kMIDIPacketMaxData);

    // Packet 5 marks its slot 11 while it is filled and 12 when complete, so the number also tells
    // which lap the slot is on. The release fence after it lets a reader that picked up new data
    // notice the changed number.
    slot.sequence.store(2 * index + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    slot.timeStamp.store(inStampNow != 0 ? CXAHostTimeBase::GetCurrentTime() : inPacket->timeStamp,
                         std::memory_order_relaxed);
    slot.length.store(length, std::memory_order_relaxed);
    const std::size_t words = (length + 7) / 8;
    for (std::size_t w = 0; w < words; ++w) {
        // Zeroed because the last word may be partly filled: 10 bytes take two words, the second
        // with 2 bytes copied.
        std::uint64_t word = 0;
        std::memcpy(&word, inPacket->data + w * 8, std::min<std::size_t>(8, length - w * 8));
        slot.words[w].store(word, std::memory_order_relaxed);
    }
    slot.sequence.store(2 * index + 2, std::memory_order_release);
    mWritten.store(index + 1, std::memory_order_release);
    mArrivals.fetch_add(1, std::memory_order_seq_cst);
    if (mSleepers.load(std::memory_order_seq_cst) != 0)
        ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&mArrivals), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    return kStatusNoErr;
}

bool CMIDIQueue::WaitForPacket(std::uint32_t inMicroseconds) const
{
    if (!IsQueueEmpty())
        return true;
    if (inMicroseconds == 0 || !mSlots || mCapacity == 0)
        return false;
    // Announce the sleeper before the last look, so that a write after that
    // look either changes mArrivals before the sleep (the sleep then returns
    // at once) or sees the sleeper and wakes it. A wake can also come late, from
    // a packet this reader has already taken, or from a signal: the sleep goes
    // on until a packet waits or the time is up.
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += static_cast<time_t>(inMicroseconds / 1000000u);
    deadline.tv_nsec += static_cast<long>(inMicroseconds % 1000000u) * 1000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_nsec -= 1000000000L;
        ++deadline.tv_sec;
    }
    mSleepers.fetch_add(1, std::memory_order_seq_cst);
    for (;;) {
        const std::uint32_t seen = mArrivals.load(std::memory_order_seq_cst);
        if (!IsQueueEmpty())
            break;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // FUTEX_WAIT takes the time left, not a deadline, so it is worked out anew on each turn;
        // otherwise every early wake would lengthen the wait. 12 s 100 ms less 11 s 900 ms gives 1
        // s and -800 ms, turned into 0 s 200 ms.
        timespec timeout{deadline.tv_sec - now.tv_sec, deadline.tv_nsec - now.tv_nsec};
        if (timeout.tv_nsec < 0) {
            timeout.tv_nsec += 1000000000L;
            --timeout.tv_sec;
        }
        if (timeout.tv_sec < 0)
            break;
        ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&mArrivals), FUTEX_WAIT_PRIVATE, seen, &timeout,
                  nullptr, 0);
    }
    mSleepers.fetch_sub(1, std::memory_order_seq_cst);
    return !IsQueueEmpty();
}

std::int32_t CMIDIQueue::ReadMidiPacket(MIDIPacket* outPacket)
{
    if (outPacket == nullptr)
        return 0;
    if (!mSlots || mCapacity == 0) {
        outPacket->length = 0;
        return 0;
    }
    for (;;) {
        const std::uint64_t written = mWritten.load(std::memory_order_acquire);
        std::uint64_t read = mRead.load(std::memory_order_relaxed);
        if (read >= written) {
            outPacket->length = 0;
            return 0;
        }
        // Overwritten packets: go on with the oldest one the ring still holds.
        if (written - read > mCapacity)
            read = written - mCapacity;
        Slot& slot = mSlots[read % mCapacity];
        // With capacity 4, written 10 and read 3, reading resumes at packet 6 in slot 2, which
        // must carry 14.
        const std::uint64_t expected = 2 * read + 2;
        const std::uint64_t before = slot.sequence.load(std::memory_order_acquire);
        if (before != expected) {
            // Lapped by the writer since we looked: skip what it overwrote.
            mRead.store(read + 1, std::memory_order_release);
            continue;
        }
        const MIDITimeStamp time = slot.timeStamp.load(std::memory_order_relaxed);
        // The writer may be refilling the slot at this moment; the limit keeps the copy inside
        // words whatever length is seen.
        const std::uint32_t length = std::min<std::uint32_t>(slot.length.load(std::memory_order_relaxed),
                                                             kMIDIPacketMaxData);
        std::uint64_t words[kWords];
        const std::size_t count = (length + 7) / 8;
        for (std::size_t w = 0; w < count; ++w)
            words[w] = slot.words[w].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        // The fence keeps this second look behind the data loads; an unchanged number proves that
        // the copy is of one packet, which may then go to outPacket.
        if (slot.sequence.load(std::memory_order_relaxed) != expected) {
            mRead.store(read + 1, std::memory_order_release);
            continue;
        }
        outPacket->timeStamp = time;
        outPacket->length = static_cast<std::uint16_t>(length);
        std::memcpy(outPacket->data, words, length);
        mRead.store(read + 1, std::memory_order_release);
        return 1;
    }
}
