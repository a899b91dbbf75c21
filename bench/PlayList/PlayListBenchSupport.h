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

#include "../../tests/GUI/PlayList/SparseWave.h"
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
    std::FILE* file = sparsewave::Create(path, inFrames);
    if (file == nullptr)
        return path;
    // A burst of inTail frames of tone every 100,000 frames (at least one),
    // holes of zeros between them: every column of a zoomed-out view holds
    // a tone without a file of hundreds of megabytes.
    for (std::uint64_t at = 0; at < inFrames; at += 100000) {
        sparsewave::Seek(file, at);
        for (std::uint32_t f = 0; f < inTail && at + f < inFrames; ++f)
            sparsewave::Put16(file, static_cast<std::uint16_t>(static_cast<std::int16_t>((f % 200) * 300 - 30000)));
    }
    sparsewave::Close(file, path, inFrames);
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
