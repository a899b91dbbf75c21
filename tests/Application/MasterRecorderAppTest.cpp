// The application's own master-output recorder: made at start-up behind its
// Window menu item and control-window button, left alone by quitting's
// questions, and carried in the application's project record, which replaces
// it with the recorder the record describes.
#include "AppTestSupport.h"

#include <QTest>
#include <QWidget>

#include "../Foundation/MemoryStream.h"
#include "CAppProjectClient.h"
#include "CAudioMasterOutRecDoc.h"
#include "CAudioRecorder.h"
#include "CXWindow.h"

using namespace apptest;

namespace {

bool WindowShown(const CAudioMasterOutRecDoc* inDoc)
{
    const CXWindow* window = inDoc != nullptr ? inDoc->GetDocWindow() : nullptr;
    return window != nullptr && window->isVisible();
}

} // namespace

TEST_F(AppFixture, TheMasterOutputRecorderIsMadeAtStartUpAndTravelsInTheProject)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    CAudioMasterOutRecDoc* recorder = app.GetMasterOutRecDoc();
    ASSERT_NE(recorder, nullptr);
    EXPECT_TRUE(recorder->IsPermanent());
    EXPECT_FALSE(WindowShown(recorder));
    // It records from the start; its window is made when first wanted (the
    // start-up and the first turns of the event loop make none).
    QTest::qWait(200);
    EXPECT_EQ(recorder->GetDocWindow(), nullptr);
    EXPECT_NE(recorder->GetRecorder(), nullptr);
    EXPECT_TRUE(recorder->GetRecorder()->IsAudioGeneratorOn());
    EXPECT_EQ(recorder->GetDescriptor().GetUTF8(), "Master Output Recorder");

    // It is the permanent document behind Window menu item 4016 and the
    // control window's Recorder button: shown, then (in front) hidden.
    QWidget* window = app.OwnPermanentDocWindow(CVelmoraApp::kMasterRecorder);
    ASSERT_EQ(window, static_cast<QWidget*>(recorder->GetDocWindow()));
    app.mWindows[CVelmoraApp::kMasterRecorder] = window;
    bool enabled = false, mark = false;
    std::string text;
    ASSERT_TRUE(app.AskForCommandStatus(kAppCmdShowMasterOutRecorder, enabled, mark, text));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(text, "Show MasterOut Recorder");
    ASSERT_TRUE(app.ObeyCommand(kAppCmdShowMasterOutRecorder, nullptr));
    EXPECT_TRUE(WindowShown(recorder));
    app.mWindows[CVelmoraApp::kMasterRecorder] = nullptr;

    // The record holds the recorder (flag 1 and its data); reading it back
    // replaces the running recorder by a new one, hidden as it was stored.
    CAppProjectClient client;
    recorder->Hide();
    MemoryStream stream;
    ASSERT_EQ(client.WriteProjectData(&stream, nullptr), 0);
    stream.Rewind();
    ASSERT_EQ(client.ReadProjectData(&stream, nullptr), 0);
    CAudioMasterOutRecDoc* replaced = app.GetMasterOutRecDoc();
    ASSERT_NE(replaced, nullptr);
    EXPECT_TRUE(replaced->IsPermanent());
    EXPECT_NE(replaced->GetDocWindow(), nullptr);
    EXPECT_FALSE(WindowShown(replaced));
    MemoryStream again;
    ASSERT_EQ(client.WriteProjectData(&again, nullptr), 0);
    // The master effects window is wider than the test screen: read back,
    // it is fitted into the screen. From then on the record stays the same.
    EXPECT_EQ(again.Bytes().size(), stream.Bytes().size());
    again.Rewind();
    ASSERT_EQ(client.ReadProjectData(&again, nullptr), 0);
    MemoryStream third;
    ASSERT_EQ(client.WriteProjectData(&third, nullptr), 0);
    EXPECT_EQ(third.Bytes(), again.Bytes());

    // Quitting asks nothing about it and closes it with the application.
    EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
}
