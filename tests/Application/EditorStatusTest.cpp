// The editor document's menu status: items follow the file, the selection,
// the positions, the device rate and the commands' lock, through the
// document and through its window.
#include "../AudioEngine/NullAudioTestSupport.h"
#include "CXAudioFileEditorWnd.h"
#include "DocumentTestSupport.h"

namespace {

using namespace doctest;

class EditorStatusTest : public EditorFixtureTest {
protected:
    bool Enabled(std::int32_t inCommand)
    {
        bool enabled = false;
        bool mark = false;
        std::string text;
        EXPECT_TRUE(mDocument->AskForCommandStatus(inCommand, enabled, mark, text));
        EXPECT_FALSE(mark);
        return enabled;
    }
    std::string Text(std::int32_t inCommand)
    {
        bool enabled = false;
        bool mark = false;
        std::string text;
        mDocument->AskForCommandStatus(inCommand, enabled, mark, text);
        return text;
    }
    void SetEditPosition(std::uint32_t inFrame)
    {
        ASSERT_EQ(mSample->DoCommand(kCmdSetEditPosition, &inFrame), 0);
        ASSERT_EQ(mSample->GetEditPosition(), inFrame);
    }
};

TEST_F(EditorStatusTest, ItemsFollowTheSelectionPositionsAndDirtyState)
{
    // Swap channels: on without a selection, off for one channel, on for both.
    EXPECT_TRUE(Enabled(2033));
    Select(1000, 2000, kChannelLeft);
    EXPECT_FALSE(Enabled(2033));
    Select(1000, 2000, kChannelBoth);
    EXPECT_TRUE(Enabled(2033));

    // Play position to the edit position: the edit position inside the selection, ends included.
    Select(100, 200);
    struct Case {
        std::uint32_t edit;
        bool enabled;
    };
    for (const Case& c : {Case{99, false}, Case{100, true}, Case{150, true}, Case{200, true}, Case{201, false}}) {
        SetEditPosition(c.edit);
        EXPECT_EQ(Enabled(2171), c.enabled) << "edit position " << c.edit;
    }

    // Cuts to a point: the play position at 0 and at the end.
    Select(0, 0);
    std::uint32_t position = 0;
    mSample->DoCommand(kTransportCmdGoTo, &position);
    ASSERT_EQ(mSample->GetCurrentRelativePosition(), 0u);
    EXPECT_FALSE(Enabled(2213));
    EXPECT_TRUE(Enabled(2223));
    position = mSample->GetNumOfFrames();
    mSample->DoCommand(kTransportCmdGoTo, &position);
    ASSERT_EQ(mSample->GetCurrentRelativePosition(), position);
    EXPECT_TRUE(Enabled(2213));
    EXPECT_FALSE(Enabled(2223));

    // Save only once there is something to save; its text from the editor's table.
    EXPECT_FALSE(Enabled(C("save")));
    EXPECT_EQ(Text(C("save")), "Save Audio File");
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kInvert, nullptr));
    EXPECT_TRUE(Enabled(C("save")));
    EXPECT_TRUE(Enabled(C("rvrt")));

    // Sends by MIDI stay off without a MIDI client.
    for (std::int32_t command : {3011, 3013, 3014, 3015, 3022})
        EXPECT_FALSE(Enabled(command)) << command;
}

TEST_F(EditorStatusTest, LockedCommandsAreAllOffButKeepTheirTexts)
{
    Select(100, 200);
    CAudioLoop loop(100, 200, 0);
    ASSERT_EQ(mSample->DoCommand(kPlayerCmdSetLoop, &loop), 0);
    ASSERT_TRUE(Enabled(1381));
    ASSERT_TRUE(Enabled(C("sall")));
    mDocument->LockCmds();
    for (std::int32_t command : {C("sall"), C("copy"), C("svas"), 2033, 2171, 1381, 4010, 4011, 2053, 2110, 1701})
        EXPECT_FALSE(Enabled(command)) << command;
    EXPECT_EQ(Text(1381), "Lock Loop Length");
    EXPECT_EQ(Text(4010), "Show Markers&Regions Tool");
    EXPECT_EQ(Text(4011), "Show Loop Window");
    mDocument->UnlockCmds();
    EXPECT_TRUE(Enabled(1381));
    // The marker tool's item says what choosing it does.
    mDocument->ShowHideMarkerManagerWnd(true);
    EXPECT_EQ(Text(4010), "Hide Markers&Regions Tool");
    mDocument->ShowHideMarkerManagerWnd(false);
    EXPECT_EQ(Text(4010), "Show Markers&Regions Tool");

    // The window asks its document.
    bool enabled = false;
    bool mark = false;
    std::string text;
    ASSERT_TRUE(mDocument->GetEditorWindow()->UpdateCommandStatus(2053, enabled, mark, text));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(text, "Turn Loop OFF");
}

TEST_F(EditorStatusTest, InsertChainIntoTheFileNeedsTheDeviceRate)
{
    NullAudioSetup audio({StereoNullDevice(512, 44100.0)});
    ASSERT_EQ(audio.Open(), 0);
    EXPECT_TRUE(Enabled(2266)) << "44.1 kHz file on a 44.1 kHz device";

    const std::string path48 = Path("rate48.wav");
    ASSERT_EQ(std::system(("sox -n -r 48000 -c 2 -b 16 '" + path48 + "' synth 0.5 sine 440").c_str()), 0);
    CAudioFileEditorDoc* document48 = Open(path48);
    ASSERT_NE(document48, nullptr);
    bool enabled = true;
    bool mark = false;
    std::string text;
    enabled = false;
    document48->AskForCommandStatus(2266, enabled, mark, text);
    EXPECT_FALSE(enabled) << "48 kHz file on a 44.1 kHz device";
}

} // namespace
