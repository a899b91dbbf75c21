// The PlayList's file and export commands as a user meets them in the
// running program: the menu items' states and what they leave on disk.
#include "AppTestSupport.h"
#include "ActiveEditorTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QCoreApplication>
#include <QTest>

#include "AppCommands.h"
#include "CAudioCDROMBurner.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioMarker.h"
#include "CAudioSample.h"
#include "CMarkerManager.h"
#include "CAudioSelection.h"
#include "CPlayList.h"
#include "CPlayListCDTrackPrms.h"
#include "CPlayListDoc.h"
#include "CPlayListRegion.h"
#include "CPlayListRegionPrms.h"
#include "CVelmoraApp.h"
#include "CXFloatEditCntrl.h"
#include "CXMultiEditNumCntrl.h"
#include "CXPLSetAllPauseToDLG.h"
#include "CXPlayListRegionPrmsDLG.h"
#include "CXTimeControl.h"
#include "DocumentTestSupport.h"
#include "CRecentDocList.h"
#include "CXAudioControlWnd.h"
#include "CXAudioOpenArea.h"
#include "CXButton.h"
#include "CXPlayListDocWnd.h"
#include "CXCommandActions.h"
#include "FileDialogs.h"
#include "AppleDouble.h"
#include "Qt/MenuArrowFit.h"
#include "Qt/ScriptedModalRunner.h"
#include "Qt/ViewTextFit.h"
#include "QtAlertPresenter.h"
#include "ScriptedFileDialogs.h"

using namespace apptest;

namespace {

class PlayListMenusTest : public AppDialogsFixture {
protected:
    void SetUp() override
    {
        AppDialogsFixture::SetUp();
        // Each test starts in an empty folder: no file another test left
        // under the same name is found there.
        std::error_code ignored;
        fs::remove_all(Folder(), ignored);
        fs::create_directories(Folder());
        for (const char* name : {"one.wav", "two.wav", "three.wav"}) {
            mFiles.push_back((Folder() / name).string());
            WriteWave(mFiles.back());
        }
        ASSERT_TRUE(mApp.StartUp());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        QuitWithoutSaving(mApp, mDialogs);
        AppDialogsFixture::TearDown();
    }

    QAction* Action(std::int32_t inCommand)
    {
        QAction* action = mApp.GetCommandActions()->Find(inCommand);
        EXPECT_NE(action, nullptr) << inCommand;
        if (action != nullptr)
            CXCommandActions::UpdateStatus(action);
        return action;
    }
    bool Enabled(std::int32_t inCommand)
    {
        QAction* action = Action(inCommand);
        return action != nullptr && action->isEnabled();
    }
    void Trigger(std::int32_t inCommand)
    {
        QAction* action = Action(inCommand);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << inCommand;
        action->trigger();
        QCoreApplication::processEvents();
    }
    void AddFiles(const std::vector<std::string>& inFiles)
    {
        mDialogs.QueueChooseFiles(inFiles);
        Trigger(CVelmoraApp::kCmdAddFilesToPlayListToo);
    }
    // The editor document of the file, once it is open.
    static CAudioGeneratorDoc* EditorOf(const std::string& inPath)
    {
        for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList()) {
            FSRef file;
            if (document->GetType() == kDocTypeAudioFileEditor && !document->IsClosed() &&
                document->GetFileSpecifier(&file) == 0 && fs::equivalent(file.path, inPath))
                return document;
        }
        return nullptr;
    }
    // The first region selected and its Region Parameters sheet opened from
    // the menu item; null when no sheet shows.
    CXPlayListRegionPrmsDLG* OpenFirstRegionsSheet()
    {
        std::int32_t id = PlayList()->PlayOrderToRegionID(1);
        PlayList()->DoCommand(kPLCmdSelectRegion, &id);
        Trigger(CPlayListDoc::kCmdEditRegionPrms);
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* sheet = dynamic_cast<CXPlayListRegionPrmsDLG*>(widget); sheet != nullptr && widget->isVisible())
                return sheet;
        return nullptr;
    }

    // PlayList > New PlayList, its question about unsaved changes answered OK.
    void NewPlayList()
    {
        if (Doc()->IsModified() && PlayList()->GetRegionsCount() > 0)
            mAlerts.QueueAnswer(1);
        Trigger(CPlayListDoc::kCmdNewPlayList);
    }
    // What the PlayList's two tables show: every region and every CD track.
    using Table = std::vector<std::tuple<std::string, std::uint32_t, std::uint32_t, std::uint32_t, std::string>>;
    Table Shown()
    {
        Table table;
        for (std::uint32_t order = 1; order <= PlayList()->GetRegionsCount(); ++order) {
            const CPlayListRegionPrms* region = PlayList()->GetRegionPrmsByPlayOrder(static_cast<std::int32_t>(order));
            table.emplace_back("region " + region->GetPlayListRegionRef()->GetItemName().GetUTF8(),
                               region->GetTrackStart(), region->GetTrackLength(),
                               region->GetPlayListRegionRef()->GetItemStart(), std::string());
        }
        for (std::uint32_t index = 1; index <= PlayList()->GetCDTracksCount(); ++index) {
            const CPlayListCDTrackPrms* track = PlayList()->GetCDTrackPrmsByCDIndex(static_cast<std::int32_t>(index));
            table.emplace_back("track " + track->GetCDTrackTitle().GetUTF8(), track->GetCDTrackStart(),
                               track->GetCDTrackLength(), track->GetCDTrackPause(), track->GetCDTrackISRCCode());
        }
        return table;
    }
    // "ramp.wav" in the PlayList's folder: a stereo ramp of inSeconds whose
    // left channel tells the frame (a quarter of full scale a second), the
    // right channel at -0.25; put on the PlayList before the second file.
    std::string AddRampBeforeTheSecondFile(int inSeconds)
    {
        doctest::SoundData ramp;
        ramp.rate = 44100;
        ramp.channels = 2;
        ramp.frames = static_cast<std::uint32_t>(inSeconds) * 44100;
        for (int n = 0; n < inSeconds * 44100; ++n) {
            ramp.samples.push_back(static_cast<float>(n) / (4.0f * 44100.0f));
            ramp.samples.push_back(-0.25f);
        }
        const std::string file = (Folder() / "ramp.wav").string();
        EXPECT_TRUE(doctest::WriteSound(file, ramp, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        AddFiles({file, mFiles[1]});
        return file;
    }
    // The first region's file opened by Edit the Region's Audio File, its
    // first inFrames cut; null when no editor opened.
    CAudioFileEditorDoc* CutTheFirstRegionsFile(const std::string& inFile, std::uint32_t inFrames)
    {
        std::int32_t id = PlayList()->PlayOrderToRegionID(1);
        PlayList()->DoCommand(kPLCmdSelectRegion, &id);
        Trigger(CPlayListDoc::kCmdEditRegionFile);
        auto* editor = dynamic_cast<CAudioFileEditorDoc*>(EditorOf(inFile));
        if (editor == nullptr)
            return nullptr;
        CAudioSelection first(kChannelBoth, 0, inFrames);
        EXPECT_TRUE(editor->ObeyCommand(EditorCmd::kSetSelection, &first));
        EXPECT_TRUE(editor->ObeyCommand(static_cast<std::int32_t>(TypeCode("cut ")), nullptr));
        return editor;
    }
    // Export CD Image as an AIFF named inName in the PlayList's folder, read back.
    doctest::SoundData ExportImage(const std::string& inName)
    {
        const std::string image = (Folder() / inName).string();
        mAlerts.QueueAnswer(1); // AIFF
        mDialogs.QueuePutFile({true, image, false});
        Trigger(CPlayListDoc::kCmdExportCDImage);
        return doctest::ReadSound(image);
    }
    static fs::path Folder() { return fs::path(Home()) / "playlists"; }
    CPlayListDoc* Doc() { return mApp.GetPlayListDoc(); }
    CPlayList* PlayList() { return Doc()->GetPlayList(); }

    CVelmoraApp mApp;
    std::vector<std::string> mFiles;
};

// Revert to Saved is offered only once the PlayList has a file to go back
// to, and then brings back what the file holds.
TEST_F(PlayListMenusTest, RevertIsOfferedOnlyForAPlayListWithAFile)
{
    const std::int32_t revert = static_cast<std::int32_t>(TypeCode("rvrt"));
    AddFiles({mFiles[0], mFiles[1]});
    ASSERT_EQ(PlayList()->GetRegionsCount(), 2u);
    ASSERT_TRUE(Doc()->IsModified());
    EXPECT_FALSE(Enabled(revert));

    const std::string file = (Folder() / "Album.pls").string();
    mDialogs.QueuePutFile({true, file, false});
    Trigger(static_cast<std::int32_t>(TypeCode("svas")));
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(Enabled(revert));

    AddFiles({mFiles[2]});
    ASSERT_EQ(PlayList()->GetRegionsCount(), 3u);
    Trigger(revert);
    EXPECT_EQ(PlayList()->GetRegionsCount(), 2u);
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_TRUE(Enabled(revert));

    // A new PlayList has no file again.
    Trigger(CPlayListDoc::kCmdNewPlayList);
    EXPECT_FALSE(Enabled(revert));
}

// Revert to Saved on a changed PlayList asks before throwing the changes
// away: Cancel keeps them, Discard brings back the saved file. An unchanged
// PlayList is read again without a question.
TEST_F(PlayListMenusTest, RevertAsksBeforeThrowingAwayChanges)
{
    const std::int32_t revert = static_cast<std::int32_t>(TypeCode("rvrt"));
    AddFiles({mFiles[0], mFiles[1]});
    const std::string file = (Folder() / "Revert.pls").string();
    mDialogs.QueuePutFile({true, file, false});
    Trigger(static_cast<std::int32_t>(TypeCode("svas")));
    ASSERT_TRUE(fs::exists(file));
    AddFiles({mFiles[2]});
    ASSERT_EQ(PlayList()->GetRegionsCount(), 3u);
    ASSERT_TRUE(Doc()->IsModified());

    const auto discardQuestions = [this] {
        int count = 0;
        for (const ScriptedFileDialogs::Asked& asked : mDialogs.GetAsked())
            count += asked.kind == ScriptedFileDialogs::Kind::kDiscardChanges ? 1 : 0;
        return count;
    };
    mDialogs.ClearAsked();
    mDialogs.QueueDiscardChanges(false);
    Trigger(revert);
    EXPECT_EQ(discardQuestions(), 1);
    EXPECT_EQ(PlayList()->GetRegionsCount(), 3u) << "Cancel keeps the changes";
    EXPECT_TRUE(Doc()->IsModified());

    mDialogs.ClearAsked();
    mDialogs.QueueDiscardChanges(true);
    Trigger(revert);
    EXPECT_EQ(discardQuestions(), 1);
    EXPECT_EQ(PlayList()->GetRegionsCount(), 2u);
    EXPECT_FALSE(Doc()->IsModified());

    mDialogs.ClearAsked();
    Trigger(revert);
    EXPECT_EQ(discardQuestions(), 0) << "nothing to lose: no question";
    EXPECT_EQ(PlayList()->GetRegionsCount(), 2u);
}

// The AIFF CD image exported from the menu carries its tracks: opened in an
// editor and added to a new PlayList with its disc data (the editor's
// command for a CD image), it gives back the tracks with their lengths,
// pauses, ISRC and CD-Text, and the disc's CD-Text.
TEST_F(PlayListMenusTest, TheAIFFImageCarriesItsTracksBackIntoAPlayList)
{
    AddFiles({mFiles[0], mFiles[1], mFiles[2]});
    CPlayList* playList = PlayList();
    ASSERT_EQ(playList->GetCDTracksCount(), 3u);
    CPlayList::PlayListSetAllPauseMsg pauses;
    pauses.pause = 2205;
    pauses.byMovingRegions = 1;
    ASSERT_TRUE(Doc()->ObeyCommand(CPlayListDoc::kCmdSetAllPauses, &pauses));
    const std::int32_t second = playList->CDIndexToCDTrackID(2);
    ASSERT_EQ(playList->DoSetCDTrackISRCCode(second, CXString("FRZ039800212"), true), 0);
    CDTextRecord texts;
    texts.title = CXString("Second");
    texts.performer = CXString("The Band");
    ASSERT_EQ(playList->DoSetCDTrackCDTextRecord(second, &texts), 0);
    CDTextRecord disc;
    disc.title = CXString("The Album");
    CAudioCDROMBurner::SetDiscCDTextRecord(&disc);
    std::vector<std::uint32_t> lengths, trackPauses;
    for (std::int32_t index = 1; index <= 3; ++index) {
        lengths.push_back(playList->GetCDTrackPrmsByCDIndex(index)->GetCDTrackLength());
        trackPauses.push_back(playList->GetCDTrackPrmsByCDIndex(index)->GetCDTrackPause());
    }

    const std::string image = (Folder() / "Album.aif").string();
    mAlerts.QueueAnswer(1); // AIFF
    mDialogs.QueuePutFile({true, image, false});
    Trigger(CPlayListDoc::kCmdExportCDImage);
    ASSERT_TRUE(fs::exists(image));

    // A new PlayList, which forgets the disc's texts too.
    NewPlayList();
    ASSERT_EQ(playList->GetCDTracksCount(), 0u);
    ASSERT_EQ(mApp.OpenDocument(image), 0);
    CAudioGeneratorDoc* editor = EditorOf(image);
    ASSERT_NE(editor, nullptr);
    editor->ObeyCommand(1725, nullptr);
    QCoreApplication::processEvents();

    ASSERT_EQ(playList->GetCDTracksCount(), 3u);
    for (std::int32_t index = 1; index <= 3; ++index) {
        const CPlayListCDTrackPrms* track = playList->GetCDTrackPrmsByCDIndex(index);
        EXPECT_EQ(track->GetCDTrackLength(), lengths[static_cast<std::size_t>(index - 1)]) << index;
        if (index > 1) {
            EXPECT_EQ(track->GetCDTrackPause(), trackPauses[static_cast<std::size_t>(index - 1)]) << index;
        }
    }
    const CPlayListCDTrackPrms* back = playList->GetCDTrackPrmsByCDIndex(2);
    EXPECT_EQ(back->GetCDTrackISRCCode(), "FRZ039800212");
    EXPECT_EQ(back->GetCDTextRecord().title.GetUTF8(), "Second");
    EXPECT_EQ(back->GetCDTextRecord().performer.GetUTF8(), "The Band");
    EXPECT_EQ(CAudioCDROMBurner::GetDiscCDTextRecord()->title.GetUTF8(), "The Album");
}

// Export CD Image asks for the image's format with two choices, AIFF and
// SDII, and no Cancel. Escape or the close box on the real question, or a
// question that could not be shown, choose neither: no Save dialog follows
// and nothing is written (before, Escape answered SDII and a Save As for a
// .sd2 image came up).
TEST_F(PlayListMenusTest, TheCDImageFormatQuestionClosedWithoutAChoiceExportsNothing)
{
    AddFiles({mFiles[0]});
    const auto files = [] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Folder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    QtAlertPresenter questions;
    ScriptedModalRunner runner;
    struct Case {
        const char* how;
        std::function<void(QMessageBox&)> close; // null: the question cannot be shown
    };
    const Case cases[] = {
        {"Escape",
         [](QMessageBox& ioBox) {
             QTest::keyClick(ioBox.focusWidget() != nullptr ? ioBox.focusWidget() : &ioBox, Qt::Key_Escape);
         }},
        {"close box", [](QMessageBox& ioBox) { ioBox.close(); }},
        {"not shown", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        std::vector<std::string> shownButtons;
        bool stayedOpen = false;
        runner.mRuns = 0;
        runner.mAction = [&](QDialog& ioDialog) {
            auto* box = qobject_cast<QMessageBox*>(&ioDialog);
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* button : box->buttons())
                if (button->isVisible())
                    shownButtons.push_back(button->text().toStdString());
            c.close(*box);
            stayedOpen = box->isVisible();
        };
        if (c.close == nullptr)
            mAlerts.FailNext(kStatusParamErr);
        const AlertPresenter::Installer install(c.close != nullptr ? static_cast<AlertPresenter&>(questions)
                                                                   : static_cast<AlertPresenter&>(mAlerts));
        const std::vector<std::string> before = files();
        const std::size_t asked = mDialogs.GetAsked().size();
        Trigger(CPlayListDoc::kCmdExportCDImage);
        if (c.close != nullptr) {
            EXPECT_EQ(runner.mRuns, 1);
            std::sort(shownButtons.begin(), shownButtons.end());
            EXPECT_EQ(shownButtons, (std::vector<std::string>{"AIFF", "SDII"}));
            EXPECT_FALSE(stayedOpen);
        }
        EXPECT_EQ(mDialogs.GetAsked().size(), asked);
        EXPECT_EQ(files(), before);
    }
}

// The removals ask first: Cancel keeps everything, OK removes, and one Undo
// gives back every region and CD track as it was.
TEST_F(PlayListMenusTest, RemovalsAskFirstAndUndoBringsBackWhatTheyRemoved)
{
    struct Case {
        const char* name;
        std::int32_t command;
        bool selectSecondTrack;
        std::size_t regionsLeft, tracksLeft;
    };
    const Case cases[] = {
        {"Remove All Regions", CPlayListDoc::kCmdRemoveAllRegions, false, 0, 0},
        {"Remove Selected CD Tracks", CPlayListDoc::kCmdRemoveSelectedCDTracks, true, 3, 2},
        // The disc keeps one track while the PlayList holds audio.
        {"Remove All CD Tracks", CPlayListDoc::kCmdRemoveAllCDTracks, false, 3, 1},
    };
    AddFiles({mFiles[0], mFiles[1], mFiles[2]});
    CPlayList::PlayListSetAllPauseMsg pauses;
    pauses.pause = 2205;
    pauses.byMovingRegions = 1;
    ASSERT_TRUE(Doc()->ObeyCommand(CPlayListDoc::kCmdSetAllPauses, &pauses));
    ASSERT_EQ(PlayList()->DoSetCDTrackISRCCode(PlayList()->CDIndexToCDTrackID(2), CXString("FRZ039800212"), true), 0);
    const Table before = Shown();
    ASSERT_EQ(before.size(), 6u);

    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        if (each.selectSecondTrack) {
            ASSERT_EQ(PlayList()->DoSelectCDTrack(PlayList()->CDIndexToCDTrackID(2), true), 0);
        }
        const std::size_t asked = mAlerts.GetCount();
        mAlerts.QueueAnswer(2); // Cancel
        Trigger(each.command);
        EXPECT_EQ(mAlerts.GetCount(), asked + 1) << "asks first";
        EXPECT_EQ(Shown(), before) << "Cancel keeps everything";

        mAlerts.QueueAnswer(1);
        Trigger(each.command);
        EXPECT_EQ(PlayList()->GetRegionsCount(), each.regionsLeft);
        EXPECT_EQ(PlayList()->GetCDTracksCount(), each.tracksLeft);

        Trigger(kCmdUndo);
        EXPECT_EQ(Shown(), before) << "one Undo gives everything back";
        if (each.selectSecondTrack)
            PlayList()->DoSelectCDTrack(PlayList()->CDIndexToCDTrackID(2), false);
    }
}

// Previous and Next Region move the play position from region start to
// region start, and stop at the first and the last.
TEST_F(PlayListMenusTest, PreviousAndNextRegionStepThroughTheRegionStarts)
{
    AddFiles({mFiles[0], mFiles[1], mFiles[2]});
    std::vector<std::uint32_t> starts;
    for (std::int32_t order = 1; order <= 3; ++order)
        starts.push_back(PlayList()->GetRegionStart(order));
    ASSERT_LT(starts[0], starts[1]);
    ASSERT_LT(starts[1], starts[2]);
    ASSERT_EQ(PlayList()->GetSamplePosition(), 0u);

    const std::pair<std::int32_t, std::uint32_t> steps[] = {
        {CPlayListDoc::kCmdNextRegion, starts[1]},     {CPlayListDoc::kCmdNextRegion, starts[2]},
        {CPlayListDoc::kCmdNextRegion, starts[2]},     {CPlayListDoc::kCmdPreviousRegion, starts[1]},
        {CPlayListDoc::kCmdPreviousRegion, starts[0]}, {CPlayListDoc::kCmdPreviousRegion, starts[0]},
    };
    int step = 0;
    for (const auto& [command, position] : steps) {
        Trigger(command);
        EXPECT_EQ(PlayList()->GetSamplePosition(), position) << "step " << step++;
    }
    // From inside a region, Previous goes back to its own start first.
    PlayList()->DoGoTo(starts[1] + 1000);
    Trigger(CPlayListDoc::kCmdPreviousRegion);
    EXPECT_EQ(PlayList()->GetSamplePosition(), starts[1]);
}

// Cut Regions at the Position splits the region under the play position in
// two that play the same audio at the same places, with a CD track starting
// at the cut; Undo joins them again.
TEST_F(PlayListMenusTest, CutRegionsAtThePositionSplitsTheRegionAndItsTrack)
{
    AddFiles({mFiles[0], mFiles[1]});
    const Table before = Shown();
    const std::uint32_t secondStart = PlayList()->GetRegionStart(2);
    const std::uint32_t secondLength = PlayList()->GetRegionPrmsByPlayOrder(2)->GetTrackLength();
    const std::uint32_t cut = secondStart + 1000;
    PlayList()->DoGoTo(cut);
    Trigger(CPlayListDoc::kCmdCutRegionsHere);

    ASSERT_EQ(PlayList()->GetRegionsCount(), 3u);
    const CPlayListRegionPrms* head = PlayList()->GetRegionPrmsByPlayOrder(2);
    const CPlayListRegionPrms* rest = PlayList()->GetRegionPrmsByPlayOrder(3);
    EXPECT_EQ(head->GetTrackStart(), secondStart);
    EXPECT_EQ(head->GetTrackLength(), 1000u);
    EXPECT_EQ(rest->GetTrackStart(), cut);
    EXPECT_EQ(rest->GetTrackLength(), secondLength - 1000);
    EXPECT_EQ(rest->GetPlayListRegionRef()->GetItemStart(), 1000u) << "the rest plays on where the cut was";
    ASSERT_EQ(PlayList()->GetCDTracksCount(), 3u);
    EXPECT_EQ(PlayList()->GetCDTrackPrmsByCDIndex(3)->GetCDTrackStart(), cut);
    EXPECT_EQ(PlayList()->GetTotalLength(), secondStart + secondLength);

    Trigger(kCmdUndo);
    EXPECT_EQ(Shown(), before);
}

// The gain and the fades set in the Region Parameters sheet are in the CD
// image's samples: the gain exact to one step, the fades rising from and
// falling to silence.
TEST_F(PlayListMenusTest, TheRegionSheetsGainAndFadesAreInTheCDImage)
{
    const std::string level = doctest::WriteConstantSound((Folder() / "level.wav").string(), 0.25f);
    AddFiles({level});
    ASSERT_EQ(PlayList()->GetRegionsCount(), 1u);
    CXPlayListRegionPrmsDLG* sheet = OpenFirstRegionsSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->GetFloatField(CXPlayListRegionPrmsDLG::kGain)->SetValue(-6.0, true);
    // A time typed in a field: the value set, then sent.
    for (const auto& [field, milliseconds] : {std::pair{CXPlayListRegionPrmsDLG::kFadeInLength, 100},
                                              std::pair{CXPlayListRegionPrmsDLG::kFadeOutLength, 200}}) {
        CXMultiEditNumCntrl* time = sheet->GetTimeField(field);
        time->CXEditNumCntrl::SetValue(milliseconds, false);
        time->BroadcastValueMessage();
    }
    sheet->ProcessCommand(kCmdDialogOK);
    QCoreApplication::processEvents();
    const CPlayListRegion* region = PlayList()->GetRegionPrmsByPlayOrder(1)->GetPlayListRegionRef();
    ASSERT_EQ(region->GetItemFade(CPlayListRegion::kFadeIn).length, 4410u);
    ASSERT_EQ(region->GetItemFade(CPlayListRegion::kFadeOut).length, 8820u);

    const std::string image = (Folder() / "Level.aif").string();
    mAlerts.QueueAnswer(1); // AIFF
    mDialogs.QueuePutFile({true, image, false});
    Trigger(CPlayListDoc::kCmdExportCDImage);
    const doctest::SoundData data = doctest::ReadSound(image);
    ASSERT_EQ(data.channels, 2);
    const std::uint32_t start = PlayList()->GetRegionStart(1);
    ASSERT_GE(data.frames, static_cast<sf_count_t>(start + 30000));
    const auto at = [&](std::uint32_t inFrame) {
        return static_cast<int>(std::lround(data.samples[2 * (start + inFrame)] * 32768.0f));
    };
    const int expected = static_cast<int>(std::lround(8192.0 * std::pow(10.0, -6.0 / 20.0)));
    for (std::uint32_t frame : {4410u, 10000u, 15000u, 21179u})
        EXPECT_NEAR(at(frame), expected, 1) << frame;
    EXPECT_LE(std::abs(at(0)), 10);
    EXPECT_LE(std::abs(at(29999)), 10);
    for (std::uint32_t frame = 1; frame < 4410; ++frame)
        ASSERT_GE(at(frame), at(frame - 1)) << "the fade-in rises at " << frame;
    for (std::uint32_t frame = 30000 - 8820 + 1; frame < 30000; ++frame)
        ASSERT_LE(at(frame), at(frame - 1)) << "the fade-out falls at " << frame;
    EXPECT_GT(at(2205), expected / 8);
    EXPECT_LT(at(2205), expected);
}

// The Region Parameters sheet shows the region's length but cannot change
// it: a drag on the length field or a double click there leaves the field
// showing the length the region has.
TEST_F(PlayListMenusTest, TheRegionSheetsLengthCannotBeEditedIntoAFalseValue)
{
    AddFiles({mFiles[0]});
    CXPlayListRegionPrmsDLG* sheet = OpenFirstRegionsSheet();
    ASSERT_NE(sheet, nullptr);
    CXMultiEditNumCntrl* length = sheet->GetTimeField(CXPlayListRegionPrmsDLG::kLength);
    ASSERT_NE(length, nullptr);
    const std::int32_t shown = length->GetValue();
    ASSERT_EQ(shown, CXPlayListRegionPrmsDLG::FramesToFieldMs(PlayList()->GetRegionLength(1),
                                                              PlayList()->GetCurrentSampleRate()));
    const QPoint centre = length->rect().center();
    QTest::mousePress(length, Qt::LeftButton, Qt::NoModifier, centre);
    for (int step = 1; step <= 6; ++step)
        QTest::mouseMove(length, centre - QPoint(0, 8 * step));
    QTest::mouseRelease(length, Qt::LeftButton, Qt::NoModifier, centre - QPoint(0, 48));
    QCoreApplication::processEvents();
    EXPECT_EQ(length->GetValue(), shown) << "dragged";
    // A double click opens no time dialog to type a length in.
    ScriptedModalRunner runner;
    runner.mAction = [](QDialog& ioDialog) { ioDialog.reject(); };
    QTest::mouseDClick(length, Qt::LeftButton, Qt::NoModifier, centre);
    QCoreApplication::processEvents();
    EXPECT_EQ(runner.mRuns, 0) << "double-clicked";
    EXPECT_EQ(length->GetValue(), shown) << "double-clicked";
    sheet->ProcessCommand(kCmdDialogOK);
    QCoreApplication::processEvents();
}

// A second cut from the region's file in its editor, opened by Edit the
// Region's Audio File, and saved: the PlayList's regions play the edited
// audio, and the CD image holds it.
TEST_F(PlayListMenusTest, ACutInTheRegionsFileIsWhatThePlayListPlaysAfterwards)
{
    const std::string file = AddRampBeforeTheSecondFile(3);
    ASSERT_EQ(PlayList()->GetRegionsCount(), 2u);
    CAudioFileEditorDoc* editor = CutTheFirstRegionsFile(file, 44100);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->ObeyCommand(static_cast<std::int32_t>(TypeCode("save")), nullptr));
    QCoreApplication::processEvents();
    ASSERT_EQ(doctest::ReadSound(file).frames, 2 * 44100);

    // The PlayList plays the edited file: its second second first, and
    // silence where the region now runs past the file's end.
    const doctest::SoundData edited = ExportImage("Edited.aif");
    ASSERT_EQ(edited.frames, 3 * 44100 + 4410);
    const auto left = [&](std::uint32_t inFrame) {
        return static_cast<int>(std::lround(edited.samples[2 * inFrame] * 32768.0f));
    };
    EXPECT_EQ(left(0), 8192);
    EXPECT_EQ(left(88199), 24575);
    EXPECT_EQ(left(88200), 0);

    // Saved and opened again, the PlayList is whole and sounds the same.
    const std::string pls = (Folder() / "Edited.pls").string();
    ASSERT_EQ(Doc()->DoSaveAs(pls, true), 0);
    const std::string saved = ReadAll(pls);
    const std::size_t alerts = mAlerts.GetCount();
    NewPlayList();
    mDialogs.QueueChooseFile(pls);
    Trigger(CPlayListDoc::kCmdOpenPlayList);
    EXPECT_EQ(mAlerts.GetCount(), alerts) << "no alert";
    ASSERT_EQ(PlayList()->GetRegionsCount(), 2u);
    EXPECT_EQ(PlayList()->GetRegionStart(2), 3u * 44100u);
    ASSERT_EQ(PlayList()->GetCDTracksCount(), 2u);
    EXPECT_EQ(PlayList()->GetCDTrackPrmsByCDIndex(2)->GetCDTrackStart(), 3u * 44100u);
    EXPECT_EQ(ExportImage("Reopened.aif").samples, edited.samples);
    EXPECT_EQ(ReadAll(pls), saved);
}

// Save As in the program's own dialog with a name typed without ".pls": the
// PlayList's file is the name with the extension, and when a file of that
// name is there already the user is asked before it is replaced. Replace
// writes the PlayList over it; Cancel leaves the file and the PlayList as
// they were.
TEST_F(PlayListMenusTest, SaveAsANameWithoutTheExtensionAsksBeforeReplacingTheFileOfThatName)
{
    AddFiles({mFiles[0], mFiles[1]});
    ScriptedModalRunner runner;
    std::vector<std::string> dialogQuestions;
    std::string typed;
    const auto useDialog = [&](QFileDialog& ioDialog) {
        auto* name = ioDialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = ioDialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(buttons, nullptr);
        ASSERT_NE(buttons->button(QDialogButtonBox::Save), nullptr);
        name->setText(QString::fromStdString(typed));
        buttons->button(QDialogButtonBox::Save)->click();
    };
    runner.mAction = [&](QDialog& ioDialog) {
        if (auto* fileDialog = qobject_cast<QFileDialog*>(&ioDialog))
            useDialog(*fileDialog);
        else if (auto* box = qobject_cast<QMessageBox*>(&ioDialog))
            dialogQuestions.push_back(box->text().toStdString());
    };

    struct Case {
        const char* name;
        std::int16_t answer; // 0: no question expected
        bool replaced;
    };
    const Case cases[] = {{"Fresh", 0, true}, {"Album", 2, false}, {"Album", 1, true}};
    const std::string album = (Folder() / "Album.pls").string();
    const std::string older = "an older PlayList of the same name";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " answered " + std::to_string(c.answer));
        if (!fs::exists(album))
            WriteAll(album, older);
        const std::string file = (Folder() / (std::string(c.name) + ".pls")).string();
        const std::string before = fs::exists(file) ? ReadAll(file) : std::string();
        AddFiles({mFiles[2]});
        const std::uint32_t regions = PlayList()->GetRegionsCount();
        typed = (Folder() / c.name).string();
        const std::size_t alerts = mAlerts.GetCount();
        if (c.answer != 0)
            mAlerts.QueueAnswer(c.answer);
        dialogQuestions.clear();
        QAction* saveAs = Action(static_cast<std::int32_t>(TypeCode("svas")));
        ASSERT_NE(saveAs, nullptr);
        ASSERT_TRUE(saveAs->isEnabled());
        {
            // The program's own save dialog for this one command.
            const StProgramFileDialogs programDialogs;
            saveAs->trigger();
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* sheet = qobject_cast<QFileDialog*>(widget); sheet != nullptr && sheet->isVisible())
                    useDialog(*sheet);
            QCoreApplication::processEvents();
        }

        EXPECT_TRUE(dialogQuestions.empty()) << "the typed name itself is free";
        EXPECT_EQ(mAlerts.GetCount(), alerts + (c.answer != 0 ? 1 : 0)) << "asked once before replacing";
        EXPECT_FALSE(fs::exists(typed)) << "the file has the extension";
        EXPECT_EQ(PlayList()->GetRegionsCount(), regions);
        if (c.replaced) {
            EXPECT_FALSE(Doc()->IsModified());
            EXPECT_NE(ReadAll(file), before);
            // What was written is the PlayList: it opens again as it is.
            mDialogs.QueueChooseFile(file);
            Trigger(CPlayListDoc::kCmdOpenPlayList);
            EXPECT_EQ(PlayList()->GetRegionsCount(), regions);
            EXPECT_FALSE(Doc()->IsModified());
        } else {
            EXPECT_TRUE(Doc()->IsModified());
            EXPECT_EQ(ReadAll(file), before) << "the file of that name is as it was";
        }
    }
}

// A PlayList file chosen in File > Open or named on the command line is
// opened as the PlayList, never as sample data; one whose bytes are no
// PlayList but whose name or Finder type says it is one is refused with one
// alert, without the raw-format dialog, and nothing changes on disk.
TEST_F(PlayListMenusTest, APlayListFileOpenedAsADocumentIsThePlayListAndADamagedOneIsRefused)
{
    AddFiles({mFiles[0], mFiles[1]});
    const std::string file = (Folder() / "Set.pls").string();
    mDialogs.QueuePutFile({true, file, false});
    Trigger(static_cast<std::int32_t>(TypeCode("svas")));
    ASSERT_TRUE(fs::exists(file));
    NewPlayList();
    ASSERT_EQ(PlayList()->GetRegionsCount(), 0u);

    ScriptedModalRunner rawDialog;
    rawDialog.mAction = [](QDialog& ioHost) { ioHost.reject(); };
    // File > Open: the file named in the dialog and Open Now clicked (the
    // panel's filter hides it, but a name typed in is taken as it is).
    const auto openFromFileMenu = [this](const std::string& inPath) {
        mDialogs.QueueChooseFiles({});
        mDialogs.QueueAreaScript([inPath](FileDialogArea& ioArea, ScriptedFileDialogs::Host& ioHost) {
            ioHost.Select(ioArea, {inPath});
            ioArea.UserClicks(ioHost, CXAudioOpenArea::kOpenNowButton);
        });
        Trigger(AppCmd::kOpenAudioFile);
    };
    openFromFileMenu(file);
    EXPECT_EQ(PlayList()->GetRegionsCount(), 2u);
    EXPECT_EQ(EditorOf(file), nullptr);
    EXPECT_EQ(rawDialog.mRuns, 0);

    const std::string noExtension = (Folder() / "Set copy").string();
    struct Case {
        std::string path;
        std::string bytes;
        bool typed;
        bool fromMenu;
    };
    const Case cases[] = {
        {file, std::string(200, '\xFF'), false, true},
        {file, std::string(200, '\xFF'), false, false},
        {(Folder() / "SET2.PLS").string(), std::string(3, '\0'), false, true},
        {noExtension, std::string(64, '\xFF'), true, true},
        {noExtension, std::string(64, '\xFF'), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.fromMenu ? " from File > Open" : " from the command line"));
        WriteAll(c.path, c.bytes);
        if (c.typed) {
            FileInfo info;
            info.fileType = CPlayListDoc::kFileType;
            ASSERT_EQ(AppleDouble::CreateWithResourceFork(c.path, info), 0);
        }
        const std::size_t before = mAlerts.GetCount();
        if (c.fromMenu) {
            openFromFileMenu(c.path);
        } else {
            mApp.OpenDocuments({c.path});
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(rawDialog.mRuns, 0) << "offered as raw sample data";
        EXPECT_EQ(mAlerts.GetCount(), before + 1);
        EXPECT_EQ(EditorOf(c.path), nullptr);
        EXPECT_EQ(PlayList()->GetRegionsCount(), 2u);
        EXPECT_EQ(ReadAll(c.path), c.bytes);
    }
}

// File > Open Recent PlayList replaces a PlayList with unsaved changes only
// once the user agrees, as Open PlayList does; Cancel keeps it as it is. A
// file damaged since gives one alert and changes nothing.
TEST_F(PlayListMenusTest, OpenRecentPlayListAsksBeforeReplacingChangesAndRefusesADamagedFile)
{
    AddFiles({mFiles[0], mFiles[1]});
    const std::string file = (Folder() / "Album.pls").string();
    mDialogs.QueuePutFile({true, file, false});
    Trigger(static_cast<std::int32_t>(TypeCode("svas")));
    ASSERT_TRUE(fs::exists(file));
    const std::string saved = ReadAll(file);
    mDialogs.QueueChooseFile(file);
    Trigger(CPlayListDoc::kCmdOpenPlayList);
    ASSERT_EQ(PlayList()->GetRegionsCount(), 2u);

    const auto recentItem = [this]() -> QAction* {
        std::vector<QMenu*> menus;
        for (QAction* top : mApp.GetAudioControlWnd()->menuBar()->actions())
            if (top->menu() != nullptr)
                menus.push_back(top->menu());
        for (std::size_t index = 0; index < menus.size(); ++index) {
            emit menus[index]->aboutToShow();
            for (QAction* action : menus[index]->actions()) {
                if (action->menu() != nullptr)
                    menus.push_back(action->menu());
                else if (CXCommandActions::CommandOf(menus[index]->menuAction()) ==
                             CRecentDocList::ParentCommand(CRecentDocList::kPlayLists) &&
                         action->text().contains("Album"))
                    return action;
            }
        }
        return nullptr;
    };
    AddFiles({mFiles[2]});
    ASSERT_EQ(PlayList()->GetRegionsCount(), 3u);
    ASSERT_TRUE(Doc()->IsModified());
    QAction* recent = recentItem();
    ASSERT_NE(recent, nullptr);

    const std::size_t alerts = mAlerts.GetCount();
    mAlerts.QueueAnswer(2); // Cancel
    recent->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(mAlerts.GetCount(), alerts + 1) << "asks before replacing the changes";
    EXPECT_EQ(PlayList()->GetRegionsCount(), 3u) << "Cancel keeps the PlayList";
    EXPECT_TRUE(Doc()->IsModified());

    mAlerts.QueueAnswer(1);
    recent->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(PlayList()->GetRegionsCount(), 2u);
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(ReadAll(file), saved);

    // The file damaged since: one alert, the PlayList and the file as they were.
    const std::string damages[] = {saved.substr(0, saved.size() / 2), saved.substr(0, 40),
                                   saved.substr(0, 64) + std::string(saved.size() - 64, '\xFF')};
    for (const std::string& damaged : damages) {
        WriteAll(file, damaged);
        const std::size_t before = mAlerts.GetCount();
        ASSERT_NE(recentItem(), nullptr);
        recentItem()->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(mAlerts.GetCount(), before + 1) << damaged.size();
        EXPECT_EQ(PlayList()->GetRegionsCount(), 2u) << damaged.size();
        EXPECT_EQ(PlayList()->GetCDTracksCount(), 2u) << damaged.size();
        EXPECT_EQ(ReadAll(file), damaged);
    }
}

// Markers to CD Tracks, with the file's editor in front: each marker starts a
// region and a CD track named after it, the last one running to the end.
TEST_F(PlayListMenusTest, MarkersToCDTracksStartsATrackAtEachMarker)
{
    const std::string file = doctest::WriteConstantSound((Folder() / "marked.wav").string(), 0.25f);
    CAudioFileEditorDoc* editor = OpenInActiveEditor(mApp, file);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(Enabled(CPlayListDoc::kCmdMarkerListToTracks)) << "no marker yet";
    const std::pair<std::uint32_t, const char*> markers[] = {{0, "Intro"}, {10000, "Verse"}, {25000, "Coda"}};
    for (const auto& [frame, name] : markers) {
        const LStr255 text = CXString(name).ToStr255();
        MarkerPositionParams record;
        record.position = frame;
        record.name = text.GetStringPtr();
        ASSERT_EQ(editor->GetAudioSample()->DoCommand(kCmdAddGenericMarker, &record), 0);
    }
    Trigger(CPlayListDoc::kCmdMarkerListToTracks);

    ASSERT_EQ(PlayList()->GetCDTracksCount(), 3u);
    ASSERT_EQ(PlayList()->GetRegionsCount(), 3u);
    const std::uint32_t ends[] = {10000, 25000, 30000};
    for (std::int32_t index = 1; index <= 3; ++index) {
        const auto& [frame, name] = markers[index - 1];
        const CPlayListCDTrackPrms* track = PlayList()->GetCDTrackPrmsByCDIndex(index);
        EXPECT_EQ(track->GetCDTrackTitle().GetUTF8(), name);
        EXPECT_EQ(track->GetCDTrackStart(), frame) << name;
        EXPECT_EQ(track->GetCDTrackLength(), ends[index - 1] - frame) << name;
        EXPECT_EQ(PlayList()->GetRegionPrmsByPlayOrder(index)->GetPlayListRegionRef()->GetItemStart(), frame);
    }
}

// PlayList > Set All Pauses answers the keys of a dialog while a pause field
// has the keyboard: Return and Enter apply the pause, Escape closes the sheet
// leaving the pauses as they were (before, the time fields swallowed Escape
// and the sheet stayed open).
TEST_F(PlayListMenusTest, TheSetAllPausesSheetTakesReturnEnterAndEscapeInItsTimeFields)
{
    AddFiles({mFiles[0], mFiles[1]});
    ASSERT_EQ(PlayList()->GetCDTracksCount(), 2u);
    struct Case {
        const char* name;
        Qt::Key key;
        std::int32_t milliseconds;
        bool applied;
    };
    const Case cases[] = {
        {"Return", Qt::Key_Return, 1000, true},
        {"Enter", Qt::Key_Enter, 500, true},
        {"Escape", Qt::Key_Escape, 3000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t before = PlayList()->GetCDTrackPrmsByCDIndex(2)->GetCDTrackPause();
        Trigger(CPlayListDoc::kCmdSetAllPausesDialog);
        CXPLSetAllPauseToDLG* sheet = nullptr;
        for (QWidget* widget : QApplication::allWidgets())
            if ((sheet = dynamic_cast<CXPLSetAllPauseToDLG*>(widget)) != nullptr && widget->isVisible())
                break;
        ASSERT_NE(sheet, nullptr);
        sheet->GetPauseField()->SetValue(c.milliseconds);
        const QList<QLineEdit*> fields = sheet->findChildren<QLineEdit*>();
        ASSERT_FALSE(fields.isEmpty());
        fields.front()->setFocus();
        QTest::keyClick(fields.front(), c.key);
        QCoreApplication::processEvents();
        const bool open = sheet->isVisible();
        EXPECT_FALSE(open) << "the key left the sheet open";
        if (open)
            sheet->ProcessCommand(kCmdDialogCancel);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const std::uint32_t expected =
            c.applied ? static_cast<std::uint32_t>(std::lround(c.milliseconds * PlayList()->GetCurrentSampleRate() / 1000.0))
                      : before;
        EXPECT_EQ(PlayList()->GetCDTrackPrmsByCDIndex(2)->GetCDTrackPause(), expected);
    }
}

// The open dialogs with the audio file panel below their list (File > Open
// Audio File, PlayList > Add Audio Files) keep a file list a user can read:
// ten rows of the folder at least, whatever room the panel takes (before, the
// panel squeezed the list to three rows).
TEST_F(PlayListMenusTest, TheOpenDialogsWithTheAudioPanelShowTenFilesAtOnce)
{
    for (int n = 0; n < 12; ++n)
        WriteWave((Folder() / ("take" + std::to_string(n) + ".wav")).string());
    const StProgramFileDialogs programDialogs;
    struct Case {
        const char* name;
        std::int32_t command;
    };
    for (const Case& c : {Case{"File > Open Audio File", AppCmd::kOpenAudioFile},
                          Case{"PlayList > Add Audio Files", CVelmoraApp::kCmdAddFilesToPlayListToo}}) {
        SCOPED_TRACE(c.name);
        ScriptedModalRunner runner;
        int rows = -1;
        int rowHeight = 0;
        runner.mAction = [&](QDialog& ioDialog) {
            auto& dialog = static_cast<QFileDialog&>(ioDialog);
            dialog.setDirectory(QString::fromStdString(Folder().string()));
            QCoreApplication::processEvents();
            // The list or the detailed list, whichever the dialog shows.
            QAbstractItemView* list = nullptr;
            for (const char* view : {"listView", "treeView"})
                if (auto* shown = dialog.findChild<QAbstractItemView*>(QLatin1String(view));
                    shown != nullptr && shown->isVisible())
                    list = shown;
            ASSERT_NE(list, nullptr);
            ASSERT_NE(dialog.findChild<QWidget*>(QStringLiteral("afFu_1000")), nullptr) << "the panel";
            rowHeight = std::max(list->fontMetrics().height(), list->sizeHintForRow(0));
            rows = list->viewport()->height() / std::max(rowHeight, 1);
            dialog.reject();
        };
        Trigger(c.command);
        EXPECT_EQ(runner.mRuns, 1);
        EXPECT_GE(rows, 10) << "rows of " << rowHeight << " px";
    }
    FileDialogs::Install(&mDialogs);
}

} // namespace

// The PlayList window, opened from Window > PlayList on a screen 1280 px
// wide: every drawn button shows its name whole, a button with a menu shows
// its arrow apart from its name, and every button stays inside the window
// (before, "Del Track", "Clear CD" and both "CD Track" buttons ran their
// names into their edges, and the Zoom menu's arrow touched its name).
TEST_F(PlayListMenusTest, EveryButtonShowsItsNameWholeOnASmallScreen)
{
    constexpr int kScreenWidth = 1280;
    constexpr int kFrameAllowance = 8; // the side frames a window manager adds
    constexpr int kAirInsideFrame = 2 + 4; // the buttons' bevel is 2 px wide
    auto* window = dynamic_cast<CXPlayListDocWnd*>(Doc()->GetDocWindow());
    ASSERT_NE(window, nullptr);
    window->hide(); // closed by the user, shown again from the menu
    Trigger(AppCmd::kPlayListWindow);
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->isVisible(); }, 10000));
    window->resize(kScreenWidth - CXPlayListDocWnd::kLeftMargin - kFrameAllowance, window->height());
    QCoreApplication::processEvents();

    struct Case {
        std::string name;
        QWidget* button;
        std::function<::testing::AssertionResult()> shown;
    };
    std::vector<Case> cases;
    for (QWidget* each : window->findChildren<QWidget*>()) {
        if (!each->isVisibleTo(window))
            continue;
        if (auto* button = dynamic_cast<CXButton*>(each); button != nullptr && !button->GetDescriptor().empty())
            cases.push_back({button->GetDescriptor(), button, [button] {
                                 return ShowsTextWhole(*button, button->GetDescriptor(), kAirInsideFrame);
                             }});
        else if (auto* tool = qobject_cast<QToolButton*>(each); tool != nullptr && tool->menu() != nullptr)
            cases.push_back({tool->text().toStdString() + " menu", tool, [tool] { return ShowsArrowApartFromName(*tool); }});
    }
    ASSERT_FALSE(cases.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.shown());
        const QRect placed(c.button->mapTo(window, QPoint(0, 0)), c.button->size());
        EXPECT_LE(placed.right(), window->width() - 1) << "cut off at the window's right edge";
    }
    EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [](const Case& c) { return c.name == "Zoom menu"; }));
}

// The region's file cut in its editor and saved under another name: the
// PlayList plays the new file, so its saved file names the new file and,
// opened again, sounds as it did (not as the untouched old file).
TEST_F(PlayListMenusTest, ASaveAsOfTheRegionsFileUnderAnotherNameIsTheFileThePlayListKeeps)
{
    const std::string file = AddRampBeforeTheSecondFile(3);
    ASSERT_EQ(PlayList()->GetRegionsCount(), 2u);
    CAudioFileEditorDoc* editor = CutTheFirstRegionsFile(file, 44100);
    ASSERT_NE(editor, nullptr);
    const std::string other = (Folder() / "other.wav").string();
    ASSERT_EQ(editor->DoSaveAs(other, false), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(doctest::ReadSound(file).frames, 3 * 44100) << "the old file as it was";

    const doctest::SoundData edited = ExportImage("Edited.aif");
    ASSERT_GT(edited.frames, 0);
    EXPECT_EQ(std::lround(edited.samples[0] * 32768.0f), 8192) << "the second second first";

    const std::string pls = (Folder() / "Edited.pls").string();
    ASSERT_EQ(Doc()->DoSaveAs(pls, true), 0);
    NewPlayList();
    mDialogs.QueueChooseFile(pls);
    Trigger(CPlayListDoc::kCmdOpenPlayList);
    ASSERT_EQ(PlayList()->GetRegionsCount(), 2u);
    EXPECT_EQ(PlayList()->GetRegionPrmsByPlayOrder(1)->GetPlayListRegionRef()->GetFileRef().path, other);
    EXPECT_EQ(ExportImage("Reopened.aif").samples, edited.samples);
}

// Revert of the region's file after a cut: the editor's document is closed
// and the saved file opened again, and the PlayList keeps every region and
// CD track, playing the file as it was saved.
TEST_F(PlayListMenusTest, RevertingTheRegionsFileKeepsItsRegionsPlayingTheSavedFile)
{
    const std::string file = AddRampBeforeTheSecondFile(2);
    ASSERT_EQ(PlayList()->GetRegionsCount(), 2u);
    const std::vector<std::int32_t> ids = {PlayList()->PlayOrderToRegionID(1), PlayList()->PlayOrderToRegionID(2)};
    const std::uint32_t cdTracks = PlayList()->GetCDTracksCount();
    const doctest::SoundData saved = ExportImage("Saved.aif");
    ASSERT_GT(saved.frames, 0);
    ASSERT_EQ(Doc()->DoSave(), 0);

    CAudioFileEditorDoc* editor = CutTheFirstRegionsFile(file, 4410);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(ExportImage("Cut.aif").samples, saved.samples);

    const bool modified = Doc()->IsModified();
    ASSERT_EQ(editor->DoRevert(), 0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(PlayList()->GetRegionsCount(), 2u);
    EXPECT_EQ(PlayList()->PlayOrderToRegionID(1), ids[0]);
    EXPECT_EQ(PlayList()->PlayOrderToRegionID(2), ids[1]);
    EXPECT_EQ(PlayList()->GetCDTracksCount(), cdTracks);
    EXPECT_EQ(ExportImage("Reverted.aif").samples, saved.samples);
    EXPECT_EQ(Doc()->IsModified(), modified);
}
