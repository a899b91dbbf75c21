// Files dropped on the waveform: an audio file is opened through the
// application's command 1203; anything else is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <QMimeData>
#include <QUrl>

#include "CXApplication.h"
#include "CXAudioSampleWaveformGUI.h"
#include "FSRef.h"
#include "WaveformCommands.h"
#include "WaveformTestSupport.h"

namespace {

using namespace wavetest;

// Takes the command in place of the real application and keeps only the latest one. Returning true
// reports it as carried out.
class RecordingApplication : public CXApplication {
public:
    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override
    {
        mCommand = inCommand;
        // ioParam must point to an FSRef. The path is copied into a string, so the test can
        // compare it after the view's call has ended.
        mPath = static_cast<const FSRef*>(ioParam)->path;
        return true;
    }
    std::int32_t mCommand = 0;
    std::string mPath;
};

TEST(WaveformDrop, AnAudioFileIsOpenedAndATextFileRefused)
{
    Services services;
    RecordingApplication application;
    const std::string audio = services.Path("dropped.aif");
    WriteFile16(audio, 1000, 1, [](std::uint64_t, int) { return std::int16_t{10}; });
    const std::string text = services.Path("notes.txt");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // checks below.
    std::ofstream(text) << "not audio\n";

    EXPECT_TRUE(CXAudioSampleWaveformGUI::ItemIsAcceptable(audio));
    EXPECT_FALSE(CXAudioSampleWaveformGUI::ItemIsAcceptable(text));
    EXPECT_FALSE(CXAudioSampleWaveformGUI::ItemIsAcceptable(""));

    CXAudioSampleWaveformGUI view;
    EXPECT_EQ(view.ReceiveDragItem(text), kStatusDropRefused);
    // The refused drop goes first: mCommand still holds its initial 0 only while no command has
    // arrived.
    EXPECT_EQ(application.mCommand, 0);
    EXPECT_EQ(view.ReceiveDragItem(audio), 0);
    EXPECT_EQ(application.mCommand, kAppCmdOpenAudioFile);
    EXPECT_EQ(application.mPath, audio);
}

} // namespace
