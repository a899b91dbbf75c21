#pragma once
// Raw 16-bit sample files for the streaming, memory, overview and registry
// tests: made from known samples in the test's own folder and opened as
// direct physical files with streaming audio files on them.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CAudioFileHD.h"
#include "CAudioFilePrms.h"
#include "CPhDirectFile.h"
#include "CPhysicalFile.h"

namespace streamtest {

namespace fs = std::filesystem;

using Samples = std::vector<std::int16_t>; // interleaved

inline fs::path Folder()
{
    const fs::path folder = fs::path(std::getenv("VELMORA_HOME")) / "stream-tests";
    fs::create_directories(folder);
    return folder;
}

// Deterministic samples that change sign and level often (including the
// extremes), so that reductions and offsets show in every group.
inline Samples MakeSamples(std::uint64_t inFrames, std::uint32_t inChannels, std::uint32_t inSeed = 1)
{
    Samples samples(inFrames * inChannels);
    std::uint32_t state = inSeed * 2654435761u + 12345u;
    for (std::uint64_t i = 0; i < samples.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const double wave = std::sin(static_cast<double>(i) * 0.0123 * (1 + inSeed)) * 20000.0;
        const int noise = static_cast<int>((state >> 16) % 9000) - 4500;
        int value = static_cast<int>(wave) + noise;
        if (i % 4099 == 7)
            value = 32767;
        if (i % 5003 == 11)
            value = -32768;
        samples[i] = static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
    }
    return samples;
}

inline std::vector<char> Encode(const Samples& inSamples, bool inBigEndian = true)
{
    std::vector<char> bytes(inSamples.size() * 2);
    for (std::size_t i = 0; i < inSamples.size(); ++i) {
        const auto value = static_cast<std::uint16_t>(inSamples[i]);
        const char high = static_cast<char>(value >> 8);
        const char low = static_cast<char>(value & 0xFF);
        bytes[2 * i] = inBigEndian ? high : low;
        bytes[2 * i + 1] = inBigEndian ? low : high;
    }
    return bytes;
}

// Writes (or rewrites in place) a raw file of the samples.
inline fs::path WriteRaw(const std::string& inName, const Samples& inSamples, bool inBigEndian = true)
{
    const fs::path path = Folder() / inName;
    const std::vector<char> bytes = Encode(inSamples, inBigEndian);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

inline CAudioFilePrms RawPrms(std::uint16_t inChannels, bool inBigEndian = true)
{
    CAudioFilePrms prms;
    prms.SetNumOfChannels(inChannels);
    prms.SetBitPerSample(16);
    prms.SetByteOrder(inBigEndian ? 1 : 2);
    prms.SetSampleOffset(0);
    return prms;
}

// A direct physical file on a raw file and a streaming audio file on it;
// both go with the object.
class RawAudioFile {
public:
    RawAudioFile(const fs::path& inPath, std::uint16_t inChannels, std::uint16_t inProperties,
                 bool inBigEndian = true)
    {
        FSRef ref;
        ref.path = inPath.string();
        const CAudioFilePrms prms = RawPrms(inChannels, inBigEndian);
        std::int16_t permission = CPhysicalFile::kReadWritePermission;
        physical = new CPhDirectFile();
        status = physical->Prepare(&ref, false, &permission, true, &prms);
        if (status == 0)
            status = physical->Initialize(false, false, nullptr, false);
        if (status == 0) {
            file = new CAudioFileHD();
            status = file->Initialize(physical, inProperties);
        }
    }
    ~RawAudioFile()
    {
        if (file != nullptr)
            file->Release(nullptr);
        if (physical != nullptr)
            physical->Release(nullptr);
    }
    RawAudioFile(const RawAudioFile&) = delete;
    RawAudioFile& operator=(const RawAudioFile&) = delete;

    CPhysicalFile* physical = nullptr;
    CAudioFileHD* file = nullptr;
    OSStatus status = 0;
};

// Planar float views of interleaved 16-bit samples, as the codec reads them.
inline std::vector<float> Channel(const Samples& inSamples, std::uint32_t inChannels, std::uint32_t inChannel,
                                  std::uint64_t inFrom, std::uint64_t inCount)
{
    std::vector<float> values(inCount);
    for (std::uint64_t i = 0; i < inCount; ++i)
        values[i] = static_cast<float>(inSamples[(inFrom + i) * inChannels + inChannel]) / 32768.0f;
    return values;
}

} // namespace streamtest
