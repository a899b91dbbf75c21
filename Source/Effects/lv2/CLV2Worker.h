#pragma once
// CLV2Worker: the non-real-time thread on which an LV2 plug-in does the work
// it schedules from its run (loading a sample, say). Requests and responses
// cross in two single-producer, single-consumer rings made when the worker
// starts; scheduling from the audio thread only copies bytes and posts a
// semaphore, so it never allocates, locks or blocks. Responses reach the
// plug-in at the start of its next run (DeliverResponses), followed after
// that run by its end-of-run call (EndRun).

#include <lv2/worker/worker.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <semaphore>
#include <thread>


class CLV2Worker {
public:
    static constexpr std::uint32_t kRingBytes = 1u << 16;

    CLV2Worker();
    ~CLV2Worker();

    // The feature handed to the plug-in at instantiation.
    LV2_Worker_Schedule* GetSchedule() { return &mSchedule; }
    // Starts the thread for this instance's worker interface (null: the
    // plug-in has none and every request is refused).
    void Start(LV2_Handle inInstance, const LV2_Worker_Interface* inInterface);
    // Stops and joins the thread; waiting requests are dropped.
    void Stop();
    // While no run happens (the instance is about to go): lets the thread
    // answer every request and delivers the answers (which may ask for more
    // work, a few rounds), then stops, so nothing the plug-in handed to its
    // worker is lost.
    void Finish();

    // Audio thread, before and after the plug-in's run.
    void DeliverResponses();
    void EndRun();

private:
    class Ring {
    public:
        Ring() : mBytes(new std::uint8_t[kRingBytes]) {}
        bool Write(const void* inData, std::uint32_t inSize);
        // Takes the next record into outData (at most inCapacity bytes; a
        // larger one is dropped): false when none waits.
        bool Read(void* outData, std::uint32_t inCapacity, std::uint32_t& outSize);
        void Clear() { mRead.store(mWrite.load()); }
        bool IsEmpty() const { return mRead.load() == mWrite.load(); }

    private:
        void Copy(std::uint64_t inAt, const void* inData, std::uint32_t inSize);
        void Fetch(std::uint64_t inAt, void* outData, std::uint32_t inSize) const;
        std::unique_ptr<std::uint8_t[]> mBytes;
        std::atomic<std::uint64_t> mWrite{0};
        std::atomic<std::uint64_t> mRead{0};
    };

    static LV2_Worker_Status Schedule(LV2_Worker_Schedule_Handle inHandle, std::uint32_t inSize, const void* inData);
    static LV2_Worker_Status Respond(LV2_Worker_Respond_Handle inHandle, std::uint32_t inSize, const void* inData);
    void Run();

    LV2_Worker_Schedule mSchedule{};
    LV2_Handle mInstance = nullptr;
    const LV2_Worker_Interface* mInterface = nullptr;
    Ring mRequests;
    Ring mResponses;
    std::unique_ptr<std::uint8_t[]> mWorkBuffer;     // the worker thread's copy of a request
    std::unique_ptr<std::uint8_t[]> mResponseBuffer; // the audio thread's copy of a response
    std::counting_semaphore<> mWake{0};
    std::atomic<bool> mStop{false};
    std::atomic<std::uint32_t> mPending{0}; // requests scheduled and not yet worked
    std::thread mThread;
};
