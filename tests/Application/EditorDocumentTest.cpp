// The editor document: opening through the document manager, its window and
// sample, closing, bad files, and the shared document behaviour.
#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include "CAudioMarker.h"
#include "CAudioSelection.h"

#include "CXAudioFileEditorWnd.h"
#include "CXAudioEffectControlGUI.h"
#include "CXAudioRetMixerGUI.h"
#include "CXAudioSendsMixerWnd.h"
#include "CXSerialMixerEffCompGUI.h"
#include "DocumentTestSupport.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

using namespace doctest;

// Adds nothing to the base fixture; the type only gives these tests a suite of their own.
class EditorDocumentTest : public DocumentTest {};

TEST_F(EditorDocumentTest, OpenHoldsSampleAndWindowAndCloseDeletesOnceTheLoopIsBack)
{
    // The sound files of this suite's MakeFixture calls need the sox program, so without it the
    // test is skipped rather than failed.
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed";
    const std::string path = MakeFixture("Tone.wav");
    ASSERT_FALSE(path.empty());
    OSStatus status = 0;
    CAudioFileEditorDoc* document = Open(path, &status);
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    ASSERT_NE(document, nullptr) << status;
    EXPECT_EQ(document->GetType(), 1u);
    EXPECT_EQ(document->GetProjectClientIDCode(), 1u);
    ASSERT_NE(document->GetAudioSample(), nullptr);
    EXPECT_EQ(document->GetAudioSample()->GetNumOfFrames(), 88200u);
    EXPECT_EQ(document->GetAudioSample()->GetAudioManager(), mManager->GetAudioManager());
    CXAudioFileEditorWnd* window = document->GetEditorWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsLoaded());
    // Window and document must work on one and the same sample object, not on two loaded from the
    // same file.
    EXPECT_EQ(window->GetAudioSample(), document->GetAudioSample());
    EXPECT_EQ(document->GetDescriptor().GetUTF8(), "Tone.wav");
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(document->HasUndoRedoManager());

    // The same file again brings the open document forward.
    EXPECT_EQ(Open(path), document);
    // One entry in the list shows that the second Open made no further document.
    EXPECT_EQ(CAudioGeneratorDoc::GetAudioGeneratorDocList().size(), 1u);

    // Activation makes it current; closing from its own command defers the deletion.
    document->Activated();
    EXPECT_EQ(CAudioGeneratorDoc::GetCurrentAudioGeneratorDoc(), document);
    EXPECT_TRUE(document->ObeyCommand(kCmdCloseDocument, nullptr));
    // The document is marked closed at once but stays in the list, and its pointer stays valid,
    // until the event loop runs. After processEvents the pointer must not be followed, so the
    // checks from there on look only at the list and the current document.
    EXPECT_TRUE(document->IsClosed());
    EXPECT_EQ(CAudioGeneratorDoc::GetAudioGeneratorDocList().size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_TRUE(CAudioGeneratorDoc::GetAudioGeneratorDocList().empty());
    EXPECT_EQ(CAudioGeneratorDoc::GetCurrentAudioGeneratorDoc(), nullptr);
}

// A document still being made (read from a project while its file is asked
// about) has neither window nor file: it is nameless, and other documents
// are named beside it.
TEST_F(EditorDocumentTest, ADocumentWithoutWindowOrFileIsNamelessAndOthersAreNamedBesideIt)
{
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed";
    auto* halfMade = new CAudioFileEditorDoc();
    EXPECT_EQ(halfMade->GetDescriptor().GetUTF8(), "");
    const std::string name = "Beside.wav";
    // The search has to get past the nameless document without stopping at it or failing on its
    // missing window and file.
    EXPECT_EQ(CDocument::FindNamedDocument(&name), nullptr);
    CAudioFileEditorDoc* document = Open(MakeFixture(name));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetDescriptor().GetUTF8(), name);
    // With both documents present, the name finds the one that was opened from the file.
    EXPECT_EQ(CDocument::FindNamedDocument(&name), document);
}

TEST_F(EditorDocumentTest, KeysOfTheWindowReachTheDocumentAndItsCloseBoxClosesIt)
{
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed";
    CAudioFileEditorDoc* document = Open(MakeFixture("Window.wav"));
    ASSERT_NE(document, nullptr);
    // Gives Escape something to clear; without a selection the first check would pass even if the
    // key never arrived.
    CAudioSelection selection(kChannelBoth, 100, 200);
    document->SendSelection(&selection, 0);
    CXAudioFileEditorWnd* window = document->GetEditorWindow();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(document->GetAudioSample()->IsThereAudioSelection());
    // The S key makes a selection again after Escape removed it. Only its presence is checked, not
    // its range.
    QTest::keyClick(window, Qt::Key_S);
    EXPECT_TRUE(document->GetAudioSample()->IsThereAudioSelection());

    // The close box: the document goes after its window's handler returned.
    window->close();
    // Still listed right after close: deleting it inside the window's own close handling would
    // pull the window away from under the running code.
    EXPECT_EQ(CAudioGeneratorDoc::GetAudioGeneratorDocList().size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_TRUE(CAudioGeneratorDoc::GetAudioGeneratorDocList().empty());
}

TEST_F(EditorDocumentTest, TheEffectsButtonShowsAndHidesTheSlotsOfTheChain)
{
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed";
    CAudioFileEditorDoc* document = Open(MakeFixture("Effects.wav"));
    ASSERT_NE(document, nullptr);
    // The mixer window is made on first use, so a freshly opened document has none and the
    // command's text offers to show it.
    EXPECT_EQ(document->GetMixerWindow(), nullptr);
    bool enabled = false;
    bool mark = false;
    std::string text;
    ASSERT_TRUE(document->AskForCommandStatus(kCmdShowHideInsertEffx, enabled, mark, text));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(text, "Show Insert Effx");

    // The button's message makes and shows the window.
    document->ListenToMessageFromController(kMsgEffectsButton, nullptr);
    // The cast also checks the window's type, since the document hands it out through a more
    // general one.
    auto* window = dynamic_cast<CXAudioSendsMixerWnd*>(document->GetMixerWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle().toStdString(), "Effects.wav - Effx");
    ASSERT_EQ(window->GetRetMixerGUI()->GetNumOfSlotStrips(), CAudioGeneratorManager::kDefaultNumOfEffectSlots);
    EXPECT_EQ(window->GetRetMixerGUI()->GetSlotStrip(1)->GetAEControlGUI()->GetEffectNameLabel()->text().toStdString(),
              "No Effect");

    // Hiding keeps the window alive, so the pointer taken above stays usable. The command then
    // shows that same window again instead of making a second one, as the last check confirms.
    document->ShowHideMixerWnd(false);
    EXPECT_FALSE(window->isVisible());
    document->ObeyCommand(kCmdShowHideInsertEffx, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(document->GetMixerWindow(), window);
}

// Two kinds of bad input: a real WAV file cut short, and plain text under a WAV name. Both must
// fail with a status and a single alert.
TEST_F(EditorDocumentTest, BadFilesThroughOpenAlertAndLeaveNoDocumentAndTheFileUnchanged)
{
    struct Case {
        const char* name;
        bool truncatedWave;
    };
    const Case cases[] = {{"Truncated.wav", true}, {"Notes.wav", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        if (c.truncatedWave) {
            SoundData data;
            data.channels = 2;
            data.rate = 44100;
            // 4000 stereo frames, written as a valid file first so that only the cut makes it bad.
            data.samples.assign(2 * 4000, 0.25f);
            ASSERT_TRUE(WriteSound(path, data, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
            // The RIFF header takes 12 bytes and the chunk's own header 8, so 30 bytes leave only
            // 10 of the format data.
            fs::resize_file(path, 30); // cut inside the format chunk
        } else {
            // The stream is a temporary, closed at the end of this statement, so the text is on
            // disk before the bytes are read below.
            std::ofstream(path) << "These are not samples.\n";
        }
        // Taken before opening, to show afterwards that the failed attempt wrote nothing to the
        // file.
        const std::string before = ReadBytes(path);
        // Alerts add up over the cases, so they are cleared for the check of exactly one per file.
        mAlerts.ClearRecords();
        OSStatus status = 0;
        EXPECT_EQ(Open(path, &status), nullptr);
        EXPECT_NE(status, 0);
        EXPECT_EQ(mAlerts.GetCount(), 1u);
        EXPECT_TRUE(CAudioGeneratorDoc::GetAudioGeneratorDocList().empty());
        EXPECT_EQ(ReadBytes(path), before);
    }
}

} // namespace
