#pragma once
// What the PlayList window's benchmarks share: their folder (with the file
// factory and the editing services made once), generated WAV files and
// regions added from them.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "../BenchFolder.h"
#include "CAudioFileClipboard.h"
#include "CAudioFileFactory.h"
#include "CAudioSample.h"
#include "CPLNewTrackPrms.h"
#include "CPlayList.h"

namespace plbench {

inline std::string Folder()
{
    static const std::string folder = [] {
        const std::string made = MakeBenchFolder("timeline-bench");
        CAudioFileFactory::InitializeTempFolderFSSpec(nullptr);
        CAudioFileFactory::CreateAudioFileFactoryStaticInstance();
        InstallEditingServices();
        return made;
    }();
    return folder;
}

// A mono 16-bit WAV of inFrames, sparse where it is silent.
inline std::string MakeWave(const std::string& inName, std::uint32_t inFrames, std::uint32_t inTail)
{
    const std::string path = Folder() + "/" + inName;
    if (std::filesystem::exists(path))
        return path;
    FILE* file = std::fopen(path.c_str(), "wb");
    const auto put32 = [&](std::uint32_t v) {
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        std::fwrite(b, 1, 4, file);
    };
    const auto put16 = [&](std::uint16_t v) {
        const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        std::fwrite(b, 1, 2, file);
    };
    const std::uint32_t data = inFrames * 2;
    std::fwrite("RIFF", 1, 4, file);
    put32(36 + data);
    std::fwrite("WAVEfmt ", 1, 8, file);
    put32(16);
    put16(1);
    put16(1);
    put32(44100);
    put32(88200);
    put16(2);
    put16(16);
    std::fwrite("data", 1, 4, file);
    put32(data);
    // A burst of inTail frames of tone every 100,000 frames (at least one),
    // holes of zeros between them: every column of a zoomed-out view holds
    // a tone without a file of hundreds of megabytes.
    for (std::uint64_t at = 0; at < inFrames; at += 100000) {
        std::fseek(file, static_cast<long>(44 + at * 2), SEEK_SET);
        for (std::uint32_t f = 0; f < inTail && at + f < inFrames; ++f)
            put16(static_cast<std::uint16_t>(static_cast<std::int16_t>((f % 200) * 300 - 30000)));
    }
    std::fseek(file, static_cast<long>(44 + std::uint64_t{inFrames} * 2 - 2), SEEK_SET);
    put16(0);
    std::fclose(file);
    return path;
}

// The whole file as the last region, with a CD track of its own when asked.
inline void Add(CPlayList* inPlayList, const std::string& inPath, bool inCDTrack = false)
{
    auto* sample = new CAudioSample();
    if (sample->Initialize(FSRef{inPath}, 1, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr) == 0) {
        CPLNewTrackPrms request(sample, -1, 1, 0, 0, 0, inCDTrack ? 1 : 0, 0);
        inPlayList->DoCommand(kPLCmdAddRegion, &request);
    }
    sample->Release(nullptr);
}

// One round run once to warm caches, then once per benchmark iteration: the
// mean seconds of a round.
template <class Round> double SecondsPerWarmRound(benchmark::State& ioState, Round inRound)
{
    inRound();
    const auto start = std::chrono::steady_clock::now();
    std::int64_t rounds = 0;
    for (auto _ : ioState) {
        inRound();
        ++rounds;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return rounds > 0 ? seconds / static_cast<double>(rounds) : 0.0;
}

} // namespace plbench
