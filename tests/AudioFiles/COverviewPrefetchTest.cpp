// The overview read while the program starts: a rebuild of the whole file
// takes it and ends with the very cache file and memory level that reading
// the samples makes; a file changed since it was read is read again; a scan
// is taken once.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <set>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>

#include "CAudioFile.h"
#include "CAudioFileFactory.h"
#include "CAudioFileOverviewHD.h"
#include "COverviewBuffer.h"
#include "COverviewPrefetch.h"
#include "CPhysicalFile.h"
#include "StatusCodes.h"
#include "StreamTestFiles.h"
#include "WaveHeader.h"

using namespace streamtest;

namespace prefetchtest {

constexpr std::uint32_t kBlock = CAudioFileOverviewHD::kBlockFrames;

// A 16-bit stereo WAVE file of the samples.
fs::path WriteWave(const std::string& inName, const Samples& inSamples)
{
    const fs::path path = Folder() / inName;
    const std::vector<char> data = Encode(inSamples, false);
    const std::string bytes = WaveHeader16(2, 44100, static_cast<std::uint32_t>(data.size()));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return path;
}

// What a file's overview ended with: the valid bytes of its cache file and
// its memory level.
struct Built {
    std::vector<char> cache;
    std::vector<std::int16_t> ram;
};

// Opens the file as the editor does and builds its overview.
Built OpenWithOverview(const fs::path& inPath)
{
    Built built;
    CAudioFileFactory::CreateAudioFileFactoryStaticInstance();
    FSRef ref;
    ref.path = inPath.string();
    CAudioFile* file = nullptr;
    EXPECT_EQ(CAudioFile::CreateAudioFile(&file, &ref, 0, CAudioFileFactory::kPropertiesShared, 0, nullptr),
              kStatusNoErr);
    if (file != nullptr) {
        EXPECT_EQ(file->RebuildGraphicOverview(0, file->GetNumOfFrames()), kStatusNoErr);
        CAudioFileOverviewHD* overview = file->GetPhysicalFile()->GetOverview();
        EXPECT_NE(overview, nullptr);
        if (overview != nullptr) {
            FSRef cacheRef;
            overview->GetOverviewFile()->GetSpecifier(&cacheRef);
            std::ifstream in(cacheRef.path, std::ios::binary);
            built.cache.assign(std::istreambuf_iterator<char>(in), {});
            const COverviewBuffer* ram = overview->GetRAMOverview();
            for (std::uint32_t a = 0; a < 2 * ram->GetNumOfChannels(); ++a)
                built.ram.insert(built.ram.end(), ram->GetBufferArray()[a],
                                 ram->GetBufferArray()[a] + ram->GetBufferLength());
        }
        file->Release(nullptr);
    }
    CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
    return built;
}

// The threads of this process.
std::set<std::string> Threads()
{
    std::set<std::string> threads;
    for (const auto& entry : fs::directory_iterator("/proc/self/task"))
        threads.insert(entry.path().filename().string());
    return threads;
}

// Whether a running thread takes SIGTERM (its "SigBlk" mask in /proc);
// a thread that is ending (its mask is no longer kept) or gone takes none.
bool TakesTerm(const std::string& inThread)
{
    std::ifstream status("/proc/self/task/" + inThread + "/status");
    std::string line;
    bool running = false;
    while (std::getline(status, line)) {
        if (line.rfind("State:", 0) == 0)
            running = line.find('Z') == std::string::npos && line.find('X') == std::string::npos;
        if (line.rfind("SigBlk:", 0) == 0) {
            const unsigned long long blocked = std::stoull(line.substr(7), nullptr, 16);
            return running && ((blocked >> (SIGTERM - 1)) & 1ULL) == 0;
        }
    }
    return false;
}

// Sets the file's modification time a second later, as a later write would.
void Touch(const fs::path& inPath)
{
    struct stat info {};
    ASSERT_EQ(::stat(inPath.c_str(), &info), 0);
    timespec times[2] = {info.st_atim, info.st_mtim};
    times[1].tv_sec += 1;
    ASSERT_EQ(::utimensat(AT_FDCWD, inPath.c_str(), times, 0), 0);
}

} // namespace prefetchtest

using namespace prefetchtest;

TEST(OverviewPrefetch, AScanOfTheFileAsItIsIsTakenOnceAndBuildsWhatReadingTheSamplesBuilds)
{
    // More chunks than the readers hold at once, and a last block in part.
    const Samples samples = MakeSamples(kBlock * 70 + 55, 2);
    const fs::path path = WriteWave("prefetch.wav", samples);
    const Built read = OpenWithOverview(path);
    ASSERT_FALSE(read.cache.empty());

    COverviewPrefetch::Start({path.string()});
    COverviewPrefetch::Wait();
    const Built taken = OpenWithOverview(path);
    // Taken: nothing is left for a second open.
    EXPECT_EQ(COverviewPrefetch::Take(path.string()), nullptr);
    EXPECT_EQ(taken.cache, read.cache);
    EXPECT_EQ(taken.ram, read.ram);
    COverviewPrefetch::Stop();
}

TEST(OverviewPrefetch, AFileChangedSinceItWasReadIsReadAgain)
{
    struct Case {
        const char* name;
        bool sameSize; // rewritten in place with other samples
    };
    for (const Case c : {Case{"rewritten", true}, Case{"grown", false}}) {
        const fs::path path = WriteWave("changed.wav", MakeSamples(kBlock * 5 + 3, 2, 1));
        COverviewPrefetch::Start({path.string()});
        COverviewPrefetch::Wait();
        const Samples now = MakeSamples(kBlock * 5 + 3 + (c.sameSize ? 0 : kBlock), 2, 7);
        WriteWave("changed.wav", now);
        Touch(path);
        const Built built = OpenWithOverview(path);
        const Built again = OpenWithOverview(path);
        EXPECT_EQ(built.cache, again.cache) << c.name;
        EXPECT_EQ(built.ram, again.ram) << c.name;
        COverviewPrefetch::Stop();
    }
}

TEST(OverviewPrefetch, NoScanForFilesItCannotRead)
{
    const fs::path text = Folder() / "not-audio.wav";
    std::ofstream(text) << "no audio here";
    const fs::path missing = Folder() / "missing.wav";
    fs::remove(missing);
    COverviewPrefetch::Start({text.string(), missing.string(), Folder().string()});
    COverviewPrefetch::Wait();
    EXPECT_EQ(COverviewPrefetch::Take(text.string()), nullptr);
    EXPECT_EQ(COverviewPrefetch::Take(missing.string()), nullptr);
    // Stopped at once, a long read leaves nothing behind.
    const fs::path path = WriteWave("stopped.wav", MakeSamples(kBlock * 40, 2));
    COverviewPrefetch::Start({path.string()});
    COverviewPrefetch::Stop();
    EXPECT_EQ(COverviewPrefetch::Take(path.string()), nullptr);
}

TEST(OverviewPrefetch, TheReadingThreadsTakeNoSignal)
{
    // Made before the program blocks its quit signals, a reading thread
    // that took SIGTERM would end the program at once.
    const fs::path path = WriteWave("signals.wav", MakeSamples(kBlock * 300, 2));
    sigset_t term;
    sigset_t previous;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    // A thread being made blocks every signal until it starts: each is
    // looked at again and again while the file is read. On a loaded machine
    // the reading may be over before it is seen: it is started again then.
    std::set<std::string> made;
    std::set<std::string> taking;
    for (int attempt = 0; attempt < 20 && made.empty(); ++attempt) {
        ::pthread_sigmask(SIG_UNBLOCK, &term, &previous);
        const std::set<std::string> before = Threads();
        COverviewPrefetch::Start({path.string()});
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        for (int look = 0; look < 50 || (made.empty() && std::chrono::steady_clock::now() < until); ++look) {
            for (const std::string& thread : Threads()) {
                if (before.count(thread) != 0)
                    continue;
                made.insert(thread);
                if (TakesTerm(thread))
                    taking.insert(thread);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        COverviewPrefetch::Stop();
    }
    EXPECT_FALSE(made.empty());
    EXPECT_TRUE(taking.empty()) << taking.size() << " reading threads take SIGTERM";
}
