// The audio control window: its views bound to the master mix and outputs,
// its button messages, and its window record (round trips, refused records,
// visibility).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include <QGuiApplication>
#include <QMenu>
#include <QTest>

#include "../../AudioEngine/EngineTestDoubles.h"
#include "../../AudioEngine/NullAudioTestSupport.h"
#include "CAudioOutputManager.h"
#include "CWindowBounds.h"
#include "CXAudioControlWnd.h"
#include "CXAudioGeneratorGainCtrlGUI.h"
#include "CXAudioOutputManagerGUI.h"
#include "CXVMeter.h"
#include "CXMenuController.h"
#include "StatusCodes.h"
#include "XvfbServer.h"

namespace {

class AudioControlWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mAudio.Open(), 0);
        mDocuments.mBuses = {mMaster.mix};
        ASSERT_EQ(mOutputs.SignToAudioDriverRouter(), 0);
        ASSERT_EQ(mOutputs.DoCommand(kIOMgrCmdDriverChanged, mAudio.Driver()), 0);
        ASSERT_TRUE(mWindow.IsLoaded());
        ASSERT_EQ(mWindow.Initialize(&mDocuments, &mOutputs), 0);
    }

    // Writes the window's record, then reads it back; answers the read's status.
    OSStatus RoundTrip(const std::function<void(std::vector<unsigned char>&)>& inEdit = {})
    {
        MemoryStream stream;
        std::uint32_t written = 0;
        EXPECT_EQ(mWindow.WriteProjectData(&stream, &written), 0);
        EXPECT_EQ(written, CXAudioControlWnd::kRecordSize);
        if (inEdit)
            inEdit(stream.Bytes());
        stream.Rewind();
        std::uint32_t read = 0;
        return mWindow.ReadProjectData(&stream, &read);
    }

    NullAudioSetup mAudio{{StereoNullDevice(256, 44100.0)}};
    MixHolder mMaster{8192};
    FakeDocumentManager mDocuments;
    CAudioOutputManager mOutputs;
    CXAudioControlWnd mWindow;
};

TEST_F(AudioControlWindowTest, ViewsAreBoundToTheMasterMixAndOutputs)
{
    EXPECT_EQ(mWindow.GetGainView()->GetManager(), mMaster.mix);
    EXPECT_NE(mWindow.GetGainView()->GetLeftMeter(), nullptr);
    EXPECT_EQ(mWindow.GetRoutingView()->GetManager(), &mOutputs);
    EXPECT_NE(mWindow.GetBusStrip(), nullptr);
    // The routing view shows the identity routing: item 3 is channel 0.
    EXPECT_EQ(mWindow.GetRoutingView()->GetButton(0)->GetCurrentMenuItem(), 3);
    EXPECT_EQ(mWindow.GetRoutingView()->GetButton(1)->GetCurrentMenuItem(), 4);
}

TEST_F(AudioControlWindowTest, MetersFollowTheMasterMixOnItsTick)
{
    CXVMeter* left = mWindow.GetGainView()->GetLeftMeter();
    ASSERT_NE(left, nullptr);
    const float before = left->GetPosition();
    std::vector<float> l(256, 0.8f), r(256, 0.1f);
    float* buffers[2] = {l.data(), r.data()};
    mMaster->SetLastVMeterLevels(buffers, 2, 256);
    mMaster->DoTimePoll(nullptr);
    EXPECT_GT(left->GetPosition(), before);
}

TEST_F(AudioControlWindowTest, ButtonMessagesBecomeApplicationCommands)
{
    struct Case {
        std::int32_t message;
        std::int32_t command;
    };
    // Both drawer messages open and close the open-documents drawer (4014).
    for (const Case& c : {Case{1210, 5000}, Case{1211, 4016}, Case{1212, 0}, Case{1213, 4015}, Case{1214, 4014},
                          Case{1215, 4014}, Case{1216, 4008}, Case{1217, 0}})
        EXPECT_EQ(CXAudioControlWnd::CommandOfMessage(c.message), c.command) << c.message;
    EXPECT_EQ(mWindow.ListenToMessageFromController(1212, nullptr), 0);
}

TEST_F(AudioControlWindowTest, SavedPlaceSurvivesRepeatedRoundTrips)
{
    mWindow.move(120, 90);
    mWindow.show();
    const QRect before = mWindow.frameGeometry();
    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_EQ(RoundTrip(), 0);
        EXPECT_EQ(mWindow.frameGeometry(), before) << "cycle " << cycle;
    }
    EXPECT_TRUE(mWindow.isVisible());
}

TEST_F(AudioControlWindowTest, RefusedRecordsLeaveTheWindowWhereItIs)
{
    mWindow.move(40, 50);
    mWindow.show();
    const QRect before = mWindow.frameGeometry();
    struct Case {
        const char* what;
        std::size_t offset;
        unsigned char value;
        OSStatus expected;
    };
    // Bytes 0-3 the ID code, 4-7 the version (1.1 = 3F 8C CC CD; 3F 80 00 00 is 1.0).
    for (const Case& c : {Case{"other client", 0, 'X', kStatusProjectOtherClient},
                          Case{"version 1.0", 5, 0x80, kStatusProjectVersionUnreadable}}) {
        const OSStatus status = RoundTrip([&](std::vector<unsigned char>& ioBytes) {
            ioBytes[c.offset] = c.value;
            if (c.offset == 5)
                ioBytes[6] = ioBytes[7] = 0;
            // A different place in the record, which must not be applied.
            ioBytes[10] = 0x02;
        });
        EXPECT_EQ(status, c.expected) << c.what;
        EXPECT_EQ(mWindow.frameGeometry(), before) << c.what;
    }
    EXPECT_EQ(mWindow.WriteProjectData(nullptr, nullptr), kStatusBadArgument);
    EXPECT_EQ(mWindow.ReadProjectData(nullptr, nullptr), kStatusNilPointer);
}

TEST_F(AudioControlWindowTest, HiddenRecordHidesAndCloseOnlyHides)
{
    mWindow.show();
    ASSERT_EQ(RoundTrip([](std::vector<unsigned char>& ioBytes) { ioBytes[19] = 0; }), 0);
    EXPECT_FALSE(mWindow.isVisible());
    mWindow.show();
    mWindow.Close();
    EXPECT_FALSE(mWindow.isVisible());
    EXPECT_TRUE(mWindow.IsLoaded());
}

// On a real X server the frame includes what the server reports, and a
// restore that added a title or menu-bar height would move the window a
// little further on each cycle.
TEST_F(AudioControlWindowTest, XcbFrameSurvivesThreeSaveAndLoadCycles)
{
    if (std::getenv("VELMORA_X11_CHILD") == nullptr)
        GTEST_SKIP() << "runs in the child process started by AudioControlWindow.RunsUnderAPrivateXServer";
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    mWindow.move(120, 90);
    mWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mWindow, 30000));
    (void)QTest::qWaitFor([&] { return mWindow.frameGeometry().topLeft() == QPoint(120, 90); }, 10000);
    const QRect before = mWindow.frameGeometry();
    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_EQ(RoundTrip(), 0);
        // The server answers the move later: wait for the frame to settle.
        (void)QTest::qWaitFor([&] { return mWindow.frameGeometry() == before; }, 10000);
        EXPECT_EQ(mWindow.frameGeometry(), before) << "cycle " << cycle;
    }
    EXPECT_TRUE(mWindow.isVisible());
}

TEST(AudioControlWindow, RunsUnderAPrivateXServer)
{
    if (std::getenv("VELMORA_X11_CHILD") != nullptr)
        GTEST_SKIP();
    const std::optional<int> status = XvfbServer::RunChildTests("AudioControlWindowTest.XcbFrame*");
    if (!status)
        GTEST_SKIP() << "no private X server";
    EXPECT_EQ(*status, 0);
}

TEST(AudioControlWindow, MissingDocumentManagerFails)
{
    CXAudioControlWnd window;
    EXPECT_EQ(window.Initialize(nullptr, nullptr), kStatusNilPointer);
}

} // namespace
