// The Settings menu's time display items: each names what the displays then
// show, its mark follows the choice, and the choice is kept for the next
// start, as are the playback items' choices.
#include "AppTestSupport.h"

#include <cmath>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "CAudioFileEditorDoc.h"
#include "CAudioFilePlayer.h"
#include "CAudioGeneratorDoc.h"
#include "CTimeDisplayerSetter.h"
#include "CTransportUser.h"
#include "CXAudioSampleScrollingGUI.h"
#include "CXAudioFileEditorWnd.h"
#include "CXCommandActions.h"
#include "CXTimeRulerView.h"
#include "CXWaveEditorView.h"
#include "DocumentTestSupport.h"

using namespace apptest;

namespace {

// Finds the menu by its exact title, where the ampersand is part of the text Qt stores for the
// shortcut letter. The result is null when no title matches, so callers check it before use.
QMenu* SettingsMenu(RecordingApp& ioApp)
{
    for (QAction* item : ioApp.GetAudioControlWnd()->menuBar()->actions())
        if (item->text() == "&Settings")
            return item->menu();
    return nullptr;
}

// Compares the whole text and returns the first match, or null when there is none.
QAction* Item(QMenu* inMenu, const std::string& inText)
{
    for (QAction* item : inMenu->actions())
        if (item->text().toStdString() == inText)
            return item;
    return nullptr;
}

// The time items' texts with their marks, as the menu shows them.
std::string Marks(QMenu* inMenu)
{
    std::string marks;
    for (QAction* item : inMenu->actions()) {
        const std::int32_t command = CXCommandActions::CommandOf(item);
        // The time items are picked out by command number, 1311 to 1314, so other entries of the
        // menu never reach the string.
        if (command < 1311 || command > 1314)
            continue;
        // The check mark is brought up to date before it is read. Each item then adds its mark,
        // its text and a space, as in "[x] Samples ".
        CXCommandActions::UpdateStatus(item);
        marks += (item->isChecked() ? "[x] " : "[ ] ") + item->text().toStdString() + " ";
    }
    return marks;
}

TEST_F(AppFixture, TheTimeItemsNameWhatTheDisplaysShowAndAreKept)
{
    // 12 s at 48 kHz.
    const fs::path file = fs::path(Home()) / "twelve.wav";
    ASSERT_TRUE(doctest::WriteLevel(file.string(), 48000, 1, 12 * 48000, 0.1f, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    struct Case {
        const char* item;
        std::int16_t mode;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        std::string (*shown)(double inFrame); // the ruler's label at a frame, times to the nearest ms
    };
    // The modes do not follow the order of the rows. At 48 frames to the millisecond, frame 72000
    // should read "72000" in samples, "1500" in milliseconds, "+1.500" in seconds and
    // "00:00:01:500" in time code.
    const Case cases[] = {
        {"Samples", 1, [](double inFrame) { return std::to_string(static_cast<long long>(inFrame)); }},
        {"Milliseconds", 3, [](double inFrame) { return std::to_string(std::llround(inFrame / 48.0)); }},
        {"Seconds", 2,
         [](double inFrame) {
             char text[32];
             std::snprintf(text, sizeof text, "%+.3f", inFrame / 48000.0);
             return std::string(text);
         }},
        {"Time Code", 0,
         [](double inFrame) {
             // The time is rounded once to whole milliseconds and only then split, so a carry
             // reaches the seconds. Frame 95990 is 1999.79 ms, which rounds to 2000 and reads
             // "00:00:02:000".
             const auto ms = static_cast<long>(std::llround(inFrame / 48.0));
             char text[32];
             std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld:%03ld", ms / 3600000, ms / 60000 % 60,
                           ms / 1000 % 60, ms % 1000);
             return std::string(text);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        {
            // This block ends the first program before the next one starts, so two never run side
            // by side. DoQuit comes last in it, after the choice has been made.
            RecordingApp app;
            ASSERT_TRUE(app.StartUp());
            ASSERT_EQ(app.OpenDocument(file.string()), 0);
            CAudioFileEditorDoc* document = nullptr;
            // The list holds documents of other kinds and may hold closed ones, so both are passed
            // over to find the editor just opened.
            for (CAudioGeneratorDoc* each : CAudioGeneratorDoc::GetAudioGeneratorDocList())
                if (auto* editor = dynamic_cast<CAudioFileEditorDoc*>(each); editor != nullptr && !editor->IsClosed())
                    document = editor;
            ASSERT_NE(document, nullptr);
            auto* window = dynamic_cast<CXAudioFileEditorWnd*>(document->GetDocWindow());
            ASSERT_NE(window, nullptr);
            CXTimeRulerView* ruler = window->GetWaveEditorView()->GetTimeRuler();
            ASSERT_NE(ruler, nullptr);
            QMenu* settings = SettingsMenu(app);
            ASSERT_NE(settings, nullptr);
            QAction* item = Item(settings, c.item);
            ASSERT_NE(item, nullptr);
            // Qt ignores trigger() on a disabled action, so the item's state is refreshed first.
            CXCommandActions::UpdateStatus(item);
            item->trigger();
            // Both searches have to give the same position, which means the first mark in the menu
            // is the one in front of this item. A checked item above it would be found earlier and
            // fail the test.
            EXPECT_EQ(Marks(settings).find("[x]"), Marks(settings).find(std::string("[x] ") + c.item))
                << Marks(settings);
            EXPECT_EQ(ruler->GetDisplayMode(), c.mode);
            // The long tick at x 100 of the ruler.
            const double frame = ruler->XCoordToSampleFrame(100);
            // The expected label is worked out from the frame the ruler itself reports for x 100,
            // so the check does not depend on the zoom the window opens with.
            EXPECT_EQ(ruler->LabelAt(100, ruler->GetDisplayMode()), c.shown(frame)) << "at frame " << frame;
            EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
        }
        // The next start shows the same choice.
        RecordingApp next;
        ASSERT_TRUE(next.StartUp());
        ASSERT_NE(CTimeDisplayerSetter::GetTimeDisplayerSetter(), nullptr);
        // No document is open in this second start, so the mode is read from the setter instead of
        // from a ruler.
        EXPECT_EQ(CTimeDisplayerSetter::GetTimeDisplayerSetter()->GetDisplayMode(), c.mode);
        EXPECT_NE(Marks(SettingsMenu(next)).find(std::string("[x] ") + c.item), std::string::npos)
            << Marks(SettingsMenu(next));
        EXPECT_EQ(next.DoQuit(TypeCode("ask ")), 0);
    }
}

// The follow mode and the two switches of the Settings menu are settings
// of the preferences too: the next start keeps what the menu chose.
TEST_F(AppFixture, ThePlaybackItemsChoicesAreKeptForTheNextStart)
{
    // These three settings are static and would carry over into later tests, so their values are
    // noted here and put back at the end.
    const std::uint32_t followMode = CXAudioSampleScrollingGUI::GetDefaultPlaybackMarkerMode();
    const bool autoZero = CAudioFilePlayer::IsAutoZeroPositionEnabled();
    const std::uint8_t returnToStart = CTransportUser::GetReturnToStartPositionOnStopFlag();
    struct Case {
        const char* item;
        // The getters widen a mode, a bool and a byte flag to one type, so a single loop can
        // compare them all.
        std::uint32_t (*get)();
    };
    const Case cases[] = {
        {"Playback Marker Centred", [] { return CXAudioSampleScrollingGUI::GetDefaultPlaybackMarkerMode(); }},
        {"Snap Markers to Zero Crossings",
         [] { return static_cast<std::uint32_t>(CAudioFilePlayer::IsAutoZeroPositionEnabled()); }},
        {"Return to Start Position on Stop",
         [] { return static_cast<std::uint32_t>(CTransportUser::GetReturnToStartPositionOnStopFlag()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        std::uint32_t chosen = 0;
        {
            RecordingApp app;
            ASSERT_TRUE(app.StartUp());
            QMenu* settings = SettingsMenu(app);
            ASSERT_NE(settings, nullptr);
            QAction* item = Item(settings, c.item);
            ASSERT_NE(item, nullptr);
            // Read after StartUp, so that it is the value the running program begins with. The
            // test needs only a change from it, whichever way a switch stood before.
            const std::uint32_t before = c.get();
            CXCommandActions::UpdateStatus(item);
            item->trigger();
            chosen = c.get();
            // Without this check, an item that did nothing would pass, since an unchanged value
            // also matches after the next start.
            EXPECT_NE(chosen, before);
            EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
        }
        RecordingApp next;
        ASSERT_TRUE(next.StartUp());
        // The value is compared with what the menu chose, not with a fixed number, because a
        // switch may have been turned on or off.
        EXPECT_EQ(c.get(), chosen);
        EXPECT_EQ(next.DoQuit(TypeCode("ask ")), 0);
    }
    CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(followMode);
    CAudioFilePlayer::SetAutoZeroPositionFlag(autoZero ? 1 : 0);
    CTransportUser::SetReturnToStartPositionOnStopFlag(returnToStart);
}

} // namespace
