#include "COverviewPrefetch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include <sys/stat.h>

#include "CAudioFileHD.h"
#include "CPhDirectFile.h"
#include "CWorkTeam.h"
#include "FSRef.h"
#include "StSignalsHeld.h"
#include "StatusCodes.h"

namespace {

// How long an open waits for the file's scan to end before it reads the
// file itself.
constexpr std::chrono::milliseconds kLongestWait{150};

// What says that a file is still the one read.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    std::int64_t modified = 0; // nanoseconds

    bool operator==(const Identity&) const = default;
};

bool IdentityOf(const std::string& inPath, Identity& outIdentity)
{
    struct stat info {};
    if (::stat(inPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    outIdentity = {info.st_dev, info.st_ino, info.st_size,
                   std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec};
    return true;
}

struct Entry {
    std::string path;
    Identity identity;
    bool done = false; // the scan is made, or will never be
    CAudioFileOverviewHD::ScanPtr scan;
};

// The reader's state: the entries are written by the thread under the
// mutex; the stop flag is read by the scan.
struct Prefetch {
    std::mutex mutex;
    std::condition_variable scanned;
    std::vector<Entry> entries;
    std::atomic<bool> stop{false};
    std::thread thread;

    ~Prefetch() { Join(); }
    void Join()
    {
        stop.store(true);
        Finish();
    }
    void Finish()
    {
        if (thread.joinable())
            thread.join();
    }
};

// The readers that help the reading thread: one, and one more for each
// core the start-up has given back; every core once an open waits for a
// scan. Apart from the state, which may be gone when a core is given back
// at the program's end.
std::atomic<unsigned> gReaders{1};
// The cores given back so far (kept across the starts of a reading).
std::atomic<unsigned> gCoresFreed{0};

Prefetch& State()
{
    static Prefetch state;
    return state;
}

// Reads the file of entry inIndex; its result goes to the entry.
void ScanOne(Prefetch& ioState, std::size_t inIndex)
{
    std::string path;
    Identity before;
    bool found = false;
    {
        const std::lock_guard<std::mutex> lock(ioState.mutex);
        path = ioState.entries[inIndex].path;
        found = IdentityOf(path, before);
        ioState.entries[inIndex].identity = before;
        ioState.entries[inIndex].done = !found;
    }
    if (!found)
        return;
    CAudioFileOverviewHD::ScanPtr scan;
    if (auto* physical = new (std::nothrow) CPhDirectFile()) {
        FSRef ref;
        ref.path = path;
        std::int16_t permission = CPhysicalFile::kReadPermission;
        if (physical->Prepare(&ref, false, &permission, false, nullptr) == kStatusNoErr &&
            physical->Initialize(false, false, nullptr, false) == kStatusNoErr &&
            physical->GetOwnAudioFile() != nullptr &&
            CAudioFileOverviewHD::ScanWholeFile(*physical->GetOwnAudioFile(), ioState.stop, scan, &gReaders) !=
                kStatusNoErr)
            scan.reset();
        physical->Release(nullptr);
    }
    Identity after;
    if (scan != nullptr && (!IdentityOf(path, after) || !(after == before)))
        scan.reset();
    const std::lock_guard<std::mutex> lock(ioState.mutex);
    Entry& entry = ioState.entries[inIndex];
    entry.scan = std::move(scan);
    entry.done = true;
    ioState.scanned.notify_all();
}

} // namespace

void COverviewPrefetch::Start(std::vector<std::string> inPaths)
{
    Prefetch& state = State();
    state.Join();
    {
        const std::lock_guard<std::mutex> lock(state.mutex);
        state.entries.clear();
        for (std::string& path : inPaths)
            state.entries.push_back({std::move(path), {}, false, nullptr});
    }
    state.stop.store(false);
    // The start-up keeps the main thread and the font reading busy; one
    // more core is left for the rest of the program.
    constexpr unsigned kStartUpCores = 3;
    const unsigned cores = CWorkTeam::Cores();
    gReaders.store(std::max(1u, cores > kStartUpCores ? cores - kStartUpCores : 0u) + gCoresFreed.load());
    if (state.entries.empty())
        return;
    // The reading thread takes no signal.
    const StSignalsHeld held;
    try {
        state.thread = std::thread([&state] {
            std::size_t count = 0;
            {
                const std::lock_guard<std::mutex> lock(state.mutex);
                count = state.entries.size();
            }
            for (std::size_t index = 0; index < count && !state.stop.load(); ++index)
                ScanOne(state, index);
        });
    } catch (const std::system_error&) {
        const std::lock_guard<std::mutex> lock(state.mutex);
        state.entries.clear();
    }
}

CAudioFileOverviewHD::ScanPtr COverviewPrefetch::Take(const std::string& inPath)
{
    Prefetch& state = State();
    Identity now;
    if (!IdentityOf(inPath, now))
        return nullptr;
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        const auto same = [&now](const Entry& inEntry) { return inEntry.identity == now; };
        const auto found = std::find_if(state.entries.begin(), state.entries.end(), same);
        if (found == state.entries.end())
            return nullptr;
        // A read nearly done (as a warm file's is) is worth its wait; the
        // program starts its windows beside the reading until then.
        gReaders.store(std::numeric_limits<unsigned>::max());
        if (state.scanned.wait_for(lock, kLongestWait, [&found] { return found->done; }))
            return std::move(found->scan);
    }
    // Still being read: the file is read where it is needed, with its
    // progress, and the rest is dropped.
    Stop();
    return nullptr;
}

void COverviewPrefetch::Stop()
{
    Prefetch& state = State();
    state.Join();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.entries.clear();
}

void COverviewPrefetch::CoreFreed()
{
    gCoresFreed.fetch_add(1);
    unsigned readers = gReaders.load();
    while (readers != std::numeric_limits<unsigned>::max() && !gReaders.compare_exchange_weak(readers, readers + 1)) {
    }
}

void COverviewPrefetch::Wait() { State().Finish(); }
