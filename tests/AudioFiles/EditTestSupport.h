/*
 * Makes repeatable 16-bit test sound, stores it with libsndfile, and reads it back by two separate
 * routes: through libsndfile for what a file holds on disk, and through a CPhysicalFile for what
 * an edited file would play. Both routes give plain sample vectors, so a test can state the result
 * of an edit as a rearrangement of slices. OpenEditable returns a reference that the caller must
 * give back with Release. DirectReadAudioFile can be initialized on such a file, which lets edits
 * and saves of a whole audio file run with synchronous reads alone.
 */
#pragma once
// Helpers of the editing tests: 16-bit AIFF files made and read with
// libsndfile, editable physical files opened on them, the stored frames read
// back through a physical file (through its edit list), and a small audio
// file that reads through its physical file without buffers of its own.

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "CAudioFile.h"
#include "CFileBuffer.h"
#include "CPhEditableFile.h"
#include "CPhysicalFile.h"
#include "FSRef.h"
#include "StatusCodes.h"

namespace edittest {

using Samples = std::vector<std::int16_t>; // interleaved

// A linear congruential generator whose state wraps modulo 2^32. The same seed gives the same
// samples, so a test can rebuild its expected data, and different seeds keep the material of two
// files apart.
inline Samples MakeSamples(std::uint32_t inFrames, std::uint16_t inChannels, std::uint32_t inSeed = 1)
{
    Samples samples(static_cast<std::size_t>(inFrames) * inChannels);
    std::uint32_t state = inSeed;
    for (auto& s : samples) {
        state = state * 1664525u + 1013904223u;
        // The upper half is taken because the low bits of such a generator repeat quickly: with an
        // odd factor and an odd increment the lowest bit merely alternates.
        s = static_cast<std::int16_t>(state >> 16);
    }
    return samples;
}

// inFormat replaces the container as well as the sample format, so the same helper also makes
// little-endian AIFC and WAVE files.
inline void WriteAiff(const std::string& inPath, const Samples& inSamples, std::uint16_t inChannels,
                      int inFormat = SF_FORMAT_AIFF | SF_FORMAT_PCM_16)
{
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = inChannels;
    info.format = inFormat;
    SNDFILE* file = sf_open(inPath.c_str(), SFM_WRITE, &info);
    // libsndfile counts items here, not frames: 1000 stereo frames are 2000 items.
    sf_write_short(file, inSamples.data(), static_cast<sf_count_t>(inSamples.size()));
    sf_close(file);
}

// A file that cannot be opened gives an empty vector and leaves outChannels untouched, so a
// comparison with real samples fails instead of crashing.
inline Samples ReadWithSndfile(const std::string& inPath, int* outChannels = nullptr)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(inPath.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return {};
    Samples samples(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    sf_read_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    if (outChannels != nullptr)
        *outChannels = info.channels;
    return samples;
}

// Reads the file raw, header included, so a comparison notices a changed byte anywhere. A missing
// file gives an empty vector.
inline std::vector<char> FileBytes(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The frames [from, from + count) of a 16-bit big-endian file's sample data,
// read through the physical file.
inline Samples ReadFrames(CPhysicalFile& inFile, std::uint64_t inFrom, std::uint64_t inCount)
{
    // An empty range returns before a buffer is made, so a file that was cut down to nothing reads
    // back as an empty vector.
    const std::uint64_t bytes = inFile.Frames2Bytes(inCount);
    Samples out;
    if (bytes == 0)
        return out;
    CFileBuffer buffer(static_cast<unsigned long>(bytes), 0);
    buffer.Prepare(static_cast<unsigned long>(inFile.Frames2Bytes(inFrom)), static_cast<long>(bytes));
    inFile.ReadSync(&buffer);
    const auto* data = reinterpret_cast<const unsigned char*>(buffer.GetDataBuffer());
    // Runs over the bytes that were delivered, not those requested: a short read gives a shorter
    // vector, which then fails the comparison. The high byte comes first, so 0x12 0x34 becomes
    // 0x1234.
    for (long i = 0; i + 1 < buffer.GetioActCount(); i += 2)
        out.push_back(static_cast<std::int16_t>((data[i] << 8) | data[i + 1]));
    return out;
}

// Returns null on failure, so callers check the pointer before using it. On success the caller
// owns one reference.
inline CPhEditableFile* OpenEditable(const std::string& inPath, std::int16_t inPermission = 3)
{
    auto* file = new CPhEditableFile();
    const FSRef ref{inPath};
    std::int16_t permission = inPermission;
    // Initialize runs only when Prepare has succeeded. If either fails, the half-opened object is
    // released here, because the caller gets no pointer to release.
    if (file->Prepare(&ref, false, &permission, false, nullptr) != 0 ||
        file->Initialize(false, false, nullptr, false) != 0) {
        file->Release(nullptr);
        return nullptr;
    }
    return file;
}

// An audio file that reads straight through its physical file.
class DirectReadAudioFile final : public CAudioFile {
public:
    OSStatus ResetSyncAudioBuffers(unsigned char) override { return 0; }
    OSStatus ResetAudioBuffers(unsigned char) override
    {
        // Counted so that a test can tell that an edit made the audio file drop what it had
        // buffered.
        ++resets;
        return 0;
    }
    OSStatus PreLoadSync(unsigned long) override { return 0; }
    OSStatus PreLoadASync(unsigned long, short) override { return 0; }
    OSStatus ReadASync(float**, unsigned short, unsigned long, unsigned long*, unsigned long, unsigned char,
                       short) override
    {
        return kStatusUnsupported;
    }
    // Reads the stored bytes into a temporary buffer and lets the physical file convert them to
    // one float array per channel.
    OSStatus ReadSync(float** outBuffers, unsigned short inChannels, unsigned long inFrames,
                      unsigned long* outDelivered, unsigned long inPosition, unsigned char inAdd,
                      short inDirection) override
    {
        *outDelivered = 0;
        CPhysicalFile* file = GetPhysicalFile();
        // A backward read takes inPosition as the end of the range: 200 frames at 500 read 300 to
        // 500. The values are unsigned, so at least inFrames frames must lie before inPosition.
        const unsigned long start = inDirection < 0 ? inPosition - inFrames : inPosition;
        const std::uint64_t bytes = file->Frames2Bytes(inFrames);
        CFileBuffer buffer(static_cast<unsigned long>(bytes), 0);
        buffer.Prepare(static_cast<unsigned long>(file->Frames2Bytes(start)), static_cast<long>(bytes));
        const OSStatus status = file->ReadSync(&buffer);
        // Status -39 is not treated as a failure: the bytes that did arrive are converted below,
        // and outDelivered reports how many frames they made.
        if (status != 0 && status != -39)
            return status;
        file->GetData(outBuffers, inChannels, inFrames, 0, buffer.GetDataBuffer(),
                      static_cast<unsigned long>(buffer.GetioActCount()), 0, outDelivered, inAdd);
        // The frames were read in file order. Reversing the delivered ones puts frame 499 first in
        // the example above.
        if (inDirection < 0) {
            for (unsigned short c = 0; c < inChannels; ++c)
                std::reverse(outBuffers[c], outBuffers[c] + *outDelivered);
        }
        return 0;
    }
    OSStatus ReadEditSync(float**, unsigned short, unsigned long, unsigned long*, unsigned long, unsigned char,
                          short) override
    {
        return kStatusUnsupported;
    }
    OSStatus GetSampleDataSync(char*, unsigned long, unsigned long*, unsigned long) override
    {
        return kStatusUnsupported;
    }
    OSStatus SaveASync(float**, unsigned short, unsigned long, unsigned long*, unsigned char, unsigned char) override
    {
        return kStatusUnsupported;
    }
    OSStatus SaveSync(float**, unsigned short, unsigned long, unsigned long*, unsigned long, unsigned char,
                      unsigned char) override
    {
        return kStatusUnsupported;
    }
    OSStatus EndSaveEditASync() override { return kStatusUnsupported; }
    OSStatus EndSaveOrigASync() override { return kStatusUnsupported; }

    int resets = 0;
};

// The names in a folder (nothing when it does not exist).
inline std::vector<std::string> FolderNames(const std::filesystem::path& inFolder)
{
    std::vector<std::string> names;
    // With an error code the iterator of a missing folder equals the end iterator, so the loop
    // does not run; without it the constructor would throw.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(inFolder, error))
        names.push_back(entry.path().filename().string());
    return names;
}

} // namespace edittest
