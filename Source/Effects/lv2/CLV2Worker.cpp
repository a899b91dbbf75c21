/*
 * Moves a plug-in's scheduled work to a second thread and brings the answers back. Schedule writes
 * a request into mRequests and posts mWake; Run takes it, calls the plug-in's work function, and
 * Respond queues answers in mResponses for DeliverResponses. Each ring holds records of a 4-byte
 * size followed by the data. mPending counts requests until their work has returned, which Finish
 * relies on before it calls Stop.
 */
#include "CLV2Worker.h"

#include <algorithm>
#include <cstring>

// Positions are running byte counts that are reduced to an offset only when copying, so write -
// read is the space in use, and full and empty cannot be confused. With 65530 of 65536 bytes used,
// a 2-byte record fits (4 + 2) and a 3-byte one is refused.
bool CLV2Worker::Ring::Write(const void* inData, std::uint32_t inSize)
{
    const std::uint64_t write = mWrite.load(std::memory_order_relaxed);
    const std::uint64_t read = mRead.load(std::memory_order_acquire);
    if (kRingBytes - (write - read) < sizeof(std::uint32_t) + static_cast<std::uint64_t>(inSize))
        return false;
    Copy(write, &inSize, sizeof(inSize));
    Copy(write + sizeof(inSize), inData, inSize);
    // The release store comes last, so a reader that sees the new position also sees the complete
    // record.
    mWrite.store(write + sizeof(inSize) + inSize, std::memory_order_release);
    return true;
}

bool CLV2Worker::Ring::Read(void* outData, std::uint32_t inCapacity, std::uint32_t& outSize)
{
    const std::uint64_t read = mRead.load(std::memory_order_relaxed);
    const std::uint64_t write = mWrite.load(std::memory_order_acquire);
    if (write - read < sizeof(std::uint32_t))
        return false;
    std::uint32_t size = 0;
    Fetch(read, &size, sizeof(size));
    const bool fits = size <= inCapacity;
    if (fits)
        Fetch(read + sizeof(size), outData, size);
    // The position moves past the record even when it did not fit, otherwise it would block those
    // behind it.
    mRead.store(read + sizeof(size) + size, std::memory_order_release);
    outSize = fits ? size : 0;
    return true;
}

// Splits a copy that crosses the end of the ring: 4 bytes at offset 65534 put 2 at the end and 2
// at the start. Write's space check keeps inSize within the ring.
void CLV2Worker::Ring::Copy(std::uint64_t inAt, const void* inData, std::uint32_t inSize)
{
    const auto* bytes = static_cast<const std::uint8_t*>(inData);
    const std::uint32_t start = static_cast<std::uint32_t>(inAt % kRingBytes);
    const std::uint32_t first = std::min(inSize, kRingBytes - start);
    std::memcpy(mBytes.get() + start, bytes, first);
    std::memcpy(mBytes.get(), bytes + first, inSize - first);
}

void CLV2Worker::Ring::Fetch(std::uint64_t inAt, void* outData, std::uint32_t inSize) const
{
    auto* bytes = static_cast<std::uint8_t*>(outData);
    const std::uint32_t start = static_cast<std::uint32_t>(inAt % kRingBytes);
    const std::uint32_t first = std::min(inSize, kRingBytes - start);
    std::memcpy(bytes, mBytes.get() + start, first);
    std::memcpy(bytes + first, mBytes.get(), inSize - first);
}

CLV2Worker::CLV2Worker()
    : mWorkBuffer(new std::uint8_t[kRingBytes]), mResponseBuffer(new std::uint8_t[kRingBytes])
{
    mSchedule.handle = this;
    mSchedule.schedule_work = &CLV2Worker::Schedule;
}

CLV2Worker::~CLV2Worker()
{
    Stop();
}

void CLV2Worker::Start(LV2_Handle inInstance, const LV2_Worker_Interface* inInterface)
{
    // The old thread must be gone before the rings are cleared, and Stop also resets the two
    // pointers set next.
    Stop();
    mInstance = inInstance;
    mInterface = inInterface;
    mRequests.Clear();
    mResponses.Clear();
    if (mInterface == nullptr || mInterface->work == nullptr)
        return;
    mStop.store(false);
    mPending.store(0);
    mThread = std::thread([this] { Run(); });
}

void CLV2Worker::Finish()
{
    // Delivering an answer may schedule more work, so it repeats, but at most 8 times so that a
    // plug-in that keeps asking cannot hold this up forever.
    for (int round = 0; round < 8 && mThread.joinable(); ++round) {
        while (mPending.load() > 0)
            std::this_thread::yield();
        if (mResponses.IsEmpty())
            break;
        DeliverResponses();
    }
    Stop();
}

void CLV2Worker::Stop()
{
    if (mThread.joinable()) {
        // The flag is set before the semaphore is posted; the other way round, the thread could
        // wake, see no stop and sleep again. The pointers are cleared only after the join because
        // Run uses them.
        mStop.store(true);
        mWake.release();
        mThread.join();
    }
    mInterface = nullptr;
    mInstance = nullptr;
}

LV2_Worker_Status CLV2Worker::Schedule(LV2_Worker_Schedule_Handle inHandle, std::uint32_t inSize,
                                       const void* inData)
{
    auto* self = static_cast<CLV2Worker*>(inHandle);
    if (self->mInterface == nullptr || self->mInterface->work == nullptr)
        return LV2_WORKER_ERR_UNKNOWN;
    // Counted before the request becomes visible; otherwise the worker could finish it and
    // subtract first, wrapping the unsigned count. A refused request is taken off again.
    self->mPending.fetch_add(1);
    if (!self->mRequests.Write(inData, inSize)) {
        self->mPending.fetch_sub(1);
        return LV2_WORKER_ERR_NO_SPACE;
    }
    self->mWake.release();
    return LV2_WORKER_SUCCESS;
}

LV2_Worker_Status CLV2Worker::Respond(LV2_Worker_Respond_Handle inHandle, std::uint32_t inSize, const void* inData)
{
    auto* self = static_cast<CLV2Worker*>(inHandle);
    return self->mResponses.Write(inData, inSize) ? LV2_WORKER_SUCCESS : LV2_WORKER_ERR_NO_SPACE;
}

void CLV2Worker::Run()
{
    for (;;) {
        mWake.acquire();
        if (mStop.load())
            return;
        std::uint32_t size = 0;
        // A wake-up may find no request, for instance one left over from requests dropped by an
        // earlier Stop; the loop then just waits again.
        if (mRequests.Read(mWorkBuffer.get(), kRingBytes, size)) {
            mInterface->work(mInstance, &CLV2Worker::Respond, this, size, mWorkBuffer.get());
            mPending.fetch_sub(1);
        }
    }
}

// Runs the plug-in's work_response on the calling thread, once per waiting record, until the ring
// is empty.
void CLV2Worker::DeliverResponses()
{
    if (mInterface == nullptr || mInterface->work_response == nullptr)
        return;
    std::uint32_t size = 0;
    while (mResponses.Read(mResponseBuffer.get(), kRingBytes, size))
        mInterface->work_response(mInstance, size, mResponseBuffer.get());
}

void CLV2Worker::EndRun()
{
    if (mInterface != nullptr && mInterface->end_run != nullptr)
        mInterface->end_run(mInstance);
}
