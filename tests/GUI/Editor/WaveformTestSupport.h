#pragma once
// Test support of the waveform views: 16-bit AIFF fixtures written with
// libsndfile, the file factory and editing services made for each test, a
// sample opened on a fixture, and reading colours back from grabbed views.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

#include "CAudioFileClipboard.h"
#include "CAudioFileFactory.h"
#include "CAudioSample.h"
#include "CXWaveformGUI.h"
#include "FSRef.h"

namespace wavetest {

namespace fs = std::filesystem;

// Writes a 16-bit AIFF whose frames come from inFrame(frame, channel), in
// pieces so that long files need little memory.
inline void WriteFile16(const std::string& inPath, std::uint64_t inFrames, int inChannels,
                        const std::function<std::int16_t(std::uint64_t, int)>& inFrame)
{
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = inChannels;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(inPath.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    constexpr std::uint64_t kPiece = 1 << 18;
    std::vector<short> buffer(kPiece * static_cast<std::uint64_t>(inChannels));
    for (std::uint64_t at = 0; at < inFrames; at += kPiece) {
        const std::uint64_t count = std::min(kPiece, inFrames - at);
        for (std::uint64_t i = 0; i < count; ++i)
            for (int c = 0; c < inChannels; ++c)
                buffer[i * static_cast<std::uint64_t>(inChannels) + static_cast<std::uint64_t>(c)] = inFrame(at + i, c);
        sf_writef_short(file, buffer.data(), static_cast<sf_count_t>(count));
    }
    sf_close(file);
}

// The factory, the editing services and the clipboard for the life of an
// object, and a temporary folder.
class Services {
public:
    Services()
    {
        mDir = fs::temp_directory_path() / ("velmora-wave-" + std::to_string(::getpid()) + "-" + std::to_string(sCounter++));
        fs::create_directories(mDir);
        EXPECT_EQ(CAudioFileFactory::CreateAudioFileFactoryStaticInstance(), 0);
        InstallEditingServices();
        EXPECT_EQ(CAudioFileClipboard::CreateAudioFileClipStaticInstance(), 0);
    }
    ~Services()
    {
        CAudioFileClipboard::DisposeAudioFileClipStaticInstance();
        CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
        std::error_code ignored;
        fs::remove_all(mDir, ignored);
    }
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    std::string Path(const std::string& inName) const { return (mDir / inName).string(); }

    // A new sample on the file with its overview (one reference for the
    // caller); null on failure.
    static CAudioSample* Open(const std::string& inPath)
    {
        auto* sample = new CAudioSample();
        const FSRef ref{inPath};
        const OSStatus status = sample->Initialize(ref, 1, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr);
        EXPECT_EQ(status, 0);
        if (status != 0) {
            sample->Release(nullptr);
            return nullptr;
        }
        return sample;
    }

private:
    fs::path mDir;
    static inline int sCounter = 0;
};

inline QColor Colour(const RGBColor& inColor)
{
    return CXWaveformGUI::ToQColor(inColor);
}

inline bool IsColour(const QImage& inImage, int inX, int inY, const QColor& inColour)
{
    return inImage.pixelColor(inX, inY).rgb() == inColour.rgb();
}

} // namespace wavetest
