#pragma once
// Test support of the editing model: AIFF fixtures written and read with
// libsndfile, the file factory and the clipboard made for each test, and a
// sample opened on a fixture.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "CAudioFileClipboard.h"
#include "CAudioFileFactory.h"
#include "CAudioSample.h"
#include "CReceiver.h"
#include "FSRef.h"

namespace edtest {

namespace fs = std::filesystem;

// Interleaved float frames written at a format.
inline void WriteFile(const std::string& inPath, const std::vector<float>& inInterleaved, int inChannels,
                      int inRate = 44100, int inFormat = SF_FORMAT_AIFF | SF_FORMAT_PCM_16)
{
    SF_INFO info{};
    info.samplerate = inRate;
    info.channels = inChannels;
    info.format = inFormat;
    SNDFILE* file = sf_open(inPath.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    sf_writef_float(file, inInterleaved.data(), static_cast<sf_count_t>(inInterleaved.size() / inChannels));
    sf_close(file);
}

// Interleaved frames as libsndfile reads them (floats scaled by 1/2^(b-1)).
inline std::vector<float> ReadFile(const std::string& inPath, int* outChannels = nullptr, int* outRate = nullptr)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(inPath.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return {};
    std::vector<float> frames(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    if (outChannels != nullptr)
        *outChannels = info.channels;
    if (outRate != nullptr)
        *outRate = info.samplerate;
    return frames;
}

// A pseudo-random signal in (-0.9, 0.9).
inline std::vector<float> Noise(std::size_t inSamples, std::uint32_t inSeed = 7)
{
    std::vector<float> out(inSamples);
    std::uint32_t state = inSeed;
    for (float& s : out) {
        state = state * 1664525u + 1013904223u;
        s = (static_cast<float>(state >> 8) / 16777216.0f - 0.5f) * 1.8f;
    }
    return out;
}

// A receiver that answers one message with a code and counts what it hears.
class AnsweringReceiver : public CReceiver {
public:
    AnsweringReceiver(std::int32_t inMessage, OSStatus inAnswer) : mMessage(inMessage), mAnswer(inAnswer) {}
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void*) override
    {
        heard.push_back(inMessage);
        return inMessage == mMessage ? mAnswer : 0;
    }
    int Count(std::int32_t inMessage) const
    {
        int n = 0;
        for (std::int32_t m : heard)
            n += m == inMessage ? 1 : 0;
        return n;
    }
    std::vector<std::int32_t> heard;

private:
    std::int32_t mMessage;
    OSStatus mAnswer;
};

// Planar frames of an open file, read through its edit list.
inline std::vector<std::vector<float>> Planar(CAudioFile& inFile)
{
    const std::uint32_t frames = inFile.GetNumOfFrames();
    const std::uint16_t channels = inFile.GetNumOfChannels();
    std::vector<std::vector<float>> out(channels, std::vector<float>(frames));
    float* buffers[2] = {out[0].data(), channels > 1 ? out[1].data() : nullptr};
    unsigned long got = 0;
    inFile.ResetSyncAudioBuffers(1);
    EXPECT_EQ(inFile.ReadSync(buffers, channels, frames, &got, 0, 0, 1), 0);
    EXPECT_EQ(got, frames);
    return out;
}

class EditingTest : public ::testing::Test {
protected:
    EditingTest()
    {
        mDir = fs::temp_directory_path() / ("velmora-editing-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(sCounter++));
        fs::create_directories(mDir);
        EXPECT_EQ(CAudioFileFactory::CreateAudioFileFactoryStaticInstance(), 0);
        InstallEditingServices();
        EXPECT_EQ(CAudioFileClipboard::CreateAudioFileClipStaticInstance(), 0);
    }
    ~EditingTest() override
    {
        CAudioFileClipboard::DisposeAudioFileClipStaticInstance();
        CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
        std::error_code ignored;
        fs::remove_all(mDir, ignored);
    }

    std::string Path(const std::string& inName) const { return (mDir / inName).string(); }

    // A new sample on the file, switched on; null on failure.
    CAudioSample* Open(const std::string& inPath, std::uint32_t inBufferFrames = CAudioSample::kEditorBufferFrames)
    {
        auto* sample = new CAudioSample();
        const FSRef ref{inPath};
        const OSStatus status = sample->Initialize(ref, 0, 7, 0, inBufferFrames, 0, nullptr);
        EXPECT_EQ(status, 0);
        if (status != 0) {
            sample->Release(nullptr);
            return nullptr;
        }
        std::uint32_t on = 1;
        sample->DoCommand(kAGCmdTurnOn, &on);
        return sample;
    }

    // The file opened for editing; null on failure.
    CAudioFile* OpenFile(const std::string& inPath)
    {
        CAudioFile* file = nullptr;
        const FSRef ref{inPath};
        EXPECT_EQ(CAudioFile::CreateAudioFile(&file, &ref, 0, 7, 0, nullptr), 0);
        return file;
    }

    fs::path mDir;
    static inline int sCounter = 0;
};

} // namespace edtest
