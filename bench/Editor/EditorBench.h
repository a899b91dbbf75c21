/*
 * Supplies the editor benchmarks with test sounds and opened samples. A benchmark passes MakeFile
 * a name and a function for the signal, then gives the returned path to Open. MakeFile goes
 * through Folder, whose first call also installs the services, so making the file first sets up
 * what opening needs. The caller owns the opened sample and must release it.
 */
#pragma once
// What the editor benchmarks share: their folder of files (made once, with
// the file services installed), 16-bit AIFF files written with libsndfile
// and samples opened on them.

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../BenchFolder.h"
#include "CAudioFileClipboard.h"
#include "CAudioFileFactory.h"
#include "CAudioSample.h"
#include "FSRef.h"

namespace editorbench {

inline std::string Folder()
{
    static const std::string folder = [] {
        const std::string made = MakeBenchFolder("editor-bench");
        CAudioFileFactory::InitializeTempFolderFSSpec(nullptr);
        CAudioFileFactory::CreateAudioFileFactoryStaticInstance();
        InstallEditingServices();
        return made;
    }();
    return folder;
}

// A 16-bit AIFF of inSeconds at 44.1 kHz; inValue(frame, channel) in -1..1.
template <class Value>
inline std::string MakeFile(const std::string& inName, int inChannels, int inSeconds, Value inValue)
{
    const std::string path = Folder() + "/" + inName;
    // Only the name is compared, so a changed signal or length needs a new name.
    if (std::filesystem::exists(path))
        return path;
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = inChannels;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    constexpr int kBlock = 1 << 16;
    std::vector<float> block(static_cast<std::size_t>(kBlock * inChannels));
    const std::int64_t frames = static_cast<std::int64_t>(44100) * inSeconds;
    for (std::int64_t n = 0; n < frames; n += kBlock) {
        // The last block is cut to fit, so the length is exact: 60 s is 40 full blocks and one of
        // 24,560 frames.
        const auto count = static_cast<int>(std::min<std::int64_t>(kBlock, frames - n));
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < inChannels; ++c)
                block[static_cast<std::size_t>(i * inChannels + c)] = inValue(n + i, c);
        sf_writef_float(file, block.data(), count);
    }
    sf_close(file);
    return path;
}

// Returns null when Initialize fails, after releasing the half-made sample.
inline CAudioSample* Open(const std::string& inPath, std::uint8_t inWithOverview)
{
    auto* sample = new CAudioSample();
    if (sample->Initialize(FSRef{inPath}, inWithOverview, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr) != 0) {
        sample->Release(nullptr);
        return nullptr;
    }
    return sample;
}

} // namespace editorbench
