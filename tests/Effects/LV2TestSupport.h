#pragma once
// Shared pieces of the LV2 host's tests: the world over the installed
// plug-ins, hosts loaded by URI, float files through sox and libsndfile, and
// a run of the host over a whole file at a given block size.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "CAUPlugIn.h"
#include "CLV2World.h"

namespace lv2test {

inline constexpr const char* kAmp = "http://lv2plug.in/plugins/eg-amp";
inline constexpr const char* kMidiGate = "http://lv2plug.in/plugins/eg-midigate";
inline constexpr const char* kSampler = "http://lv2plug.in/plugins/eg-sampler";
inline constexpr const char* kFifths = "http://lv2plug.in/plugins/eg-fifths";
inline constexpr const char* kDelay = "http://drobilla.net/plugins/mda/Delay";
inline constexpr const char* kJX10 = "http://drobilla.net/plugins/mda/JX10";
inline constexpr const char* kThreeBandEQ = "http://distrho.sf.net/plugins/3BandEQ";

// The world over the system's plug-ins (the search path is set before the
// world is first loaded).
inline CLV2World& World()
{
    static bool sSet = [] {
        ::setenv("LV2_PATH", "/usr/lib/lv2", 1);
        return true;
    }();
    (void)sSet;
    return CLV2World::Get();
}

struct Releaser {
    void operator()(CAUPlugIn* inPlugIn) const { inPlugIn->Release(nullptr); }
};
using PlugInPtr = std::unique_ptr<CAUPlugIn, Releaser>;

// A loaded and switched-on host, or null when the plug-in is not installed.
inline PlugInPtr Load(const char* inURI, float inSampleRate = 44100.0f)
{
    const CLV2World::PlugInEntry* entry = World().FindPlugIn(std::string(inURI));
    if (entry == nullptr)
        return nullptr;
    PlugInPtr plugIn(new CAUPlugIn);
    if (plugIn->Load(entry->description, inSampleRate, 1) != 0)
        return nullptr;
    plugIn->DoTurnOn(1);
    return plugIn;
}

inline std::int32_t ParameterOf(CAUPlugIn& inPlugIn, const std::string& inSymbol)
{
    for (std::uint32_t i = 0; i < inPlugIn.GetNumOfParameters(); ++i)
        if (inPlugIn.GetParameterSymbol(i) == inSymbol)
            return static_cast<std::int32_t>(i);
    return -1;
}

// Sets a control to its own value through the normalised interface.
inline void SetControl(CAUPlugIn& inPlugIn, const std::string& inSymbol, float inValue)
{
    const std::int32_t index = ParameterOf(inPlugIn, inSymbol);
    ASSERT_GE(index, 0) << inSymbol;
    const auto i = static_cast<std::uint32_t>(index);
    ASSERT_EQ(inPlugIn.DoSetParameterValue(index, inPlugIn.AUParameterValueToLinear(inValue, i)), 0);
    ASSERT_EQ(inPlugIn.GetAUParameterValue(i), inValue) << inSymbol;
}

// Planar float audio.
struct Audio {
    std::vector<std::vector<float>> channels;
    std::size_t Frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

inline Audio ReadFile(const std::string& inPath)
{
    Audio audio;
    SF_INFO info{};
    SNDFILE* file = sf_open(inPath.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return audio;
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    audio.channels.assign(static_cast<std::size_t>(info.channels), std::vector<float>(info.frames));
    for (sf_count_t f = 0; f < info.frames; ++f)
        for (int c = 0; c < info.channels; ++c)
            audio.channels[c][f] = interleaved[f * info.channels + c];
    return audio;
}

inline int Shell(const std::string& inCommand)
{
    return std::system((inCommand + " >/dev/null 2>&1").c_str());
}

// Feeds the whole input in blocks of inBlock frames to inRun(input,
// output, channels, frames, produced out), which answers a status.
template <class Runner>
Audio ProcessBlocks(const Audio& inInput, std::uint32_t inBlock, Runner inRun)
{
    Audio output;
    const auto channels = static_cast<std::uint16_t>(inInput.channels.size());
    output.channels.assign(channels, std::vector<float>(inInput.Frames()));
    for (std::size_t at = 0; at < inInput.Frames(); at += inBlock) {
        const auto frames = static_cast<std::uint32_t>(std::min<std::size_t>(inBlock, inInput.Frames() - at));
        float* in[2] = {};
        float* out[2] = {};
        for (std::uint16_t c = 0; c < channels; ++c) {
            in[c] = const_cast<float*>(inInput.channels[c].data()) + at;
            out[c] = output.channels[c].data() + at;
        }
        std::uint32_t produced = 0;
        EXPECT_EQ(inRun(in, out, channels, frames, &produced), 0);
        EXPECT_EQ(produced, frames);
    }
    return output;
}

inline Audio Process(CAUPlugIn& inPlugIn, const Audio& inInput, std::uint32_t inBlock)
{
    return ProcessBlocks(inInput, inBlock,
                         [&inPlugIn](float** inIn, float** inOut, std::uint16_t inChannels, std::uint32_t inFrames,
                                     std::uint32_t* outProduced) {
                             return inPlugIn.ProcessAudioBuffers(0, inIn, inOut, inChannels, inFrames, outProduced, 0,
                                                                 44100.0f, 0);
                         });
}

// The cases compared with lilv's lv2apply: a plug-in, its channels and one
// control set to a value (also as lv2apply's command line has it).
struct ApplyCase {
    const char* uri;
    int channels;
    const char* symbol;
    float value;
    const char* valueText;
};
inline constexpr ApplyCase kApplyCases[] = {{kAmp, 1, "gain", -6.0f, "-6"}, {kDelay, 2, "l_delay", 0.3f, "0.3"}};

// A float WAV of tones made by sox in inFolder, and lv2apply's output of it;
// false when sox cannot make it.
inline bool MakeReference(const ApplyCase& inCase, const std::filesystem::path& inFolder, Audio& outInput,
                          Audio& outExpected)
{
    const std::string input = (inFolder / "in.wav").string();
    const std::string reference = (inFolder / "ref.wav").string();
    const std::string tones = inCase.channels == 1 ? "sine 440" : "sine 440 sine 661";
    if (Shell("sox -n -r 44100 -c " + std::to_string(inCase.channels) + " -e floating-point -b 32 " + input +
              " synth 0.4 " + tones + " gain -3") != 0)
        return false;
    EXPECT_EQ(Shell(std::string("LV2_PATH=/usr/lib/lv2 lv2apply -i ") + input + " -o " + reference + " -c " +
                    inCase.symbol + " " + inCase.valueText + " " + inCase.uri),
              0);
    outInput = ReadFile(input);
    outExpected = ReadFile(reference);
    EXPECT_EQ(outExpected.channels.size(), static_cast<std::size_t>(inCase.channels));
    return true;
}

// A folder of its own under the temporary folder, removed with the object.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& inName)
        : mPath(std::filesystem::temp_directory_path() / (inName + "-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(mPath);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

inline double RMS(const float* inSamples, std::size_t inCount)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < inCount; ++i)
        sum += static_cast<double>(inSamples[i]) * inSamples[i];
    return inCount == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(inCount));
}

} // namespace lv2test
