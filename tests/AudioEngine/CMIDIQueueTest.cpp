// The MIDI queue: order, the overwrite-oldest rule, the refusals, and one
// writer and one reader thread passing a million packets (the test is also
// built under ThreadSanitizer with -DVELMORA_TSAN=ON), and a reader sleeping
// until a packet arrives.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "CMIDIQueue.h"
#include "CXAHostTimeBase.h"
#include "StatusCodes.h"

namespace {

// A packet whose bytes and time stamp all derive from its number.
MIDIPacket Numbered(std::uint32_t inNumber)
{
    MIDIPacket packet{};
    packet.timeStamp = inNumber;
    packet.length = static_cast<std::uint16_t>(4 + inNumber % 60);
    std::memcpy(packet.data, &inNumber, 4);
    for (std::uint16_t i = 4; i < packet.length; ++i)
        packet.data[i] = static_cast<std::uint8_t>(inNumber + i);
    return packet;
}

// The packet's number when it is whole, else -1.
std::int64_t NumberOf(const MIDIPacket& inPacket)
{
    std::uint32_t number = 0;
    std::memcpy(&number, inPacket.data, 4);
    if (inPacket.timeStamp != number || inPacket.length != 4 + number % 60)
        return -1;
    for (std::uint16_t i = 4; i < inPacket.length; ++i)
        if (inPacket.data[i] != static_cast<std::uint8_t>(number + i))
            return -1;
    return number;
}

} // namespace

TEST(CMIDIQueueTest, OverrunKeepsExactlyTheNewestCapacity)
{
    for (std::uint32_t capacity : {1u, 4u, 128u}) {
        CMIDIQueue queue;
        ASSERT_EQ(queue.Initialize(capacity), 0);
        const std::uint32_t written = capacity * 3 + 1;
        for (std::uint32_t n = 0; n < written; ++n) {
            MIDIPacket packet = Numbered(n);
            ASSERT_EQ(queue.WriteMidiPacket(&packet, 0), 0);
            EXPECT_LE(queue.GetNumOfMsgWaiting(), static_cast<std::int16_t>(capacity));
        }
        MIDIPacket out{};
        for (std::uint32_t n = written - capacity; n < written; ++n) {
            ASSERT_EQ(queue.ReadMidiPacket(&out), 1);
            EXPECT_EQ(NumberOf(out), n) << capacity;
        }
        EXPECT_EQ(queue.ReadMidiPacket(&out), 0);
        EXPECT_EQ(out.length, 0);
        EXPECT_TRUE(queue.IsQueueEmpty());
    }
}

TEST(CMIDIQueueTest, RefusalsStampsAndLimits)
{
    CMIDIQueue never;
    MIDIPacket out{};
    out.length = 5;
    EXPECT_EQ(never.ReadMidiPacket(&out), 0) << "an uninitialized queue reads nothing and allocates nothing";
    EXPECT_EQ(out.length, 0);
    MIDIPacket note = Numbered(7);
    EXPECT_EQ(never.WriteMidiPacket(&note, 0), kStatusBadArgument);

    CMIDIQueue queue;
    ASSERT_EQ(queue.Initialize(4), 0);
    MIDIPacket empty{};
    EXPECT_EQ(queue.WriteMidiPacket(&empty, 0), kStatusBadArgument);
    EXPECT_EQ(queue.WriteMidiPacket(nullptr, 0), kStatusBadArgument);
    EXPECT_TRUE(queue.IsQueueEmpty());

    note.timeStamp = 5;
    const std::uint64_t before = CXAHostTimeBase::GetCurrentTime();
    ASSERT_EQ(queue.WriteMidiPacket(&note, 1), 0);
    ASSERT_EQ(queue.ReadMidiPacket(&out), 1);
    const MIDITimeStamp stamp = out.timeStamp;
    EXPECT_GE(stamp, before) << "stamp-now stores the host time of the write";

    // A packet list may carry a longer packet: the queue keeps 256 bytes of it.
    std::vector<std::uint8_t> storage(16 + 300);
    auto* longPacket = reinterpret_cast<MIDIPacket*>(storage.data());
    longPacket->length = 300;
    ASSERT_EQ(queue.WriteMidiPacket(longPacket, 0), 0);
    ASSERT_EQ(queue.ReadMidiPacket(&out), 1);
    EXPECT_EQ(out.length, 256);

    for (std::uint32_t n = 0; n < 3; ++n) {
        MIDIPacket packet = Numbered(n);
        queue.WriteMidiPacket(&packet, 0);
    }
    EXPECT_EQ(queue.GetNumOfMsgWaiting(), 3);
    EXPECT_EQ(queue.FlushQueue(1), 0);
    EXPECT_TRUE(queue.IsQueueEmpty());
    EXPECT_EQ(queue.ReadMidiPacket(&out), 0);
}

TEST(CMIDIQueueTest, WriterAndReaderThreadsPassAMillionPacketsInOrder)
{
    constexpr std::uint32_t kPackets = 1'000'000;
    CMIDIQueue queue;
    ASSERT_EQ(queue.Initialize(128), 0);
    std::atomic<bool> done{false};
    // The writer never outruns the reader here, so nothing may be lost.
    std::thread writer([&] {
        for (std::uint32_t n = 0; n < kPackets; ++n) {
            while (queue.GetNumOfMsgWaiting() >= 127)
                std::this_thread::yield();
            MIDIPacket packet = Numbered(n);
            queue.WriteMidiPacket(&packet, 0);
        }
        done.store(true);
    });
    std::uint32_t expected = 0;
    std::uint32_t torn = 0;
    MIDIPacket out{};
    while (expected < kPackets) {
        if (queue.ReadMidiPacket(&out) == 0) {
            if (done.load() && queue.IsQueueEmpty())
                break;
            std::this_thread::yield();
            continue;
        }
        const std::int64_t number = NumberOf(out);
        if (number != expected) {
            ++torn;
            break;
        }
        ++expected;
    }
    writer.join();
    EXPECT_EQ(torn, 0u);
    EXPECT_EQ(expected, kPackets);
}

TEST(CMIDIQueueTest, AFreeRunningWriterNeverHandsOverATornOrOlderPacket)
{
    constexpr std::uint32_t kPackets = 1'000'000;
    CMIDIQueue queue;
    ASSERT_EQ(queue.Initialize(16), 0);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (std::uint32_t n = 0; n < kPackets; ++n) {
            MIDIPacket packet = Numbered(n);
            queue.WriteMidiPacket(&packet, 0);
        }
        done.store(true);
    });
    std::int64_t last = -1;
    std::uint32_t bad = 0;
    std::uint32_t received = 0;
    MIDIPacket out{};
    while (!done.load() || !queue.IsQueueEmpty()) {
        if (queue.ReadMidiPacket(&out) == 0)
            continue;
        const std::int64_t number = NumberOf(out);
        if (number <= last)
            ++bad;
        last = number;
        ++received;
    }
    writer.join();
    EXPECT_EQ(bad, 0u);
    EXPECT_GT(received, 0u);
    EXPECT_EQ(last, kPackets - 1) << "the newest packet is always kept";
}

// A reader sleeping on the queue wakes for each packet of a writer thread
// that waits for every packet to be taken before sending the next (a lost
// wake-up would stall each round for the whole minute); an empty queue
// answers false once its time has passed, a queue without slots at once.
TEST(CMIDIQueueTest, AReaderSleepingOnTheQueueWakesForEveryPacket)
{
    CMIDIQueue queue;
    ASSERT_EQ(queue.Initialize(8), 0);
    EXPECT_FALSE(queue.WaitForPacket(2000));
    CMIDIQueue noSlots;
    ASSERT_EQ(noSlots.Initialize(0), 0);
    EXPECT_FALSE(noSlots.WaitForPacket(60'000'000));

    constexpr std::uint32_t kRounds = 2000;
    std::atomic<std::uint32_t> taken{0};
    std::thread writer([&] {
        for (std::uint32_t n = 0; n < kRounds; ++n) {
            while (taken.load() < n)
                std::this_thread::yield();
            MIDIPacket packet = Numbered(n);
            queue.WriteMidiPacket(&packet, 0);
        }
    });
    std::uint32_t inOrder = 0;
    MIDIPacket out{};
    for (std::uint32_t n = 0; n < kRounds; ++n) {
        if (!queue.WaitForPacket(60'000'000) || queue.ReadMidiPacket(&out) != 1)
            break;
        if (NumberOf(out) == n)
            ++inOrder;
        taken.store(n + 1);
    }
    taken.store(kRounds);
    writer.join();
    EXPECT_EQ(inOrder, kRounds);
}
