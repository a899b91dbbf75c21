// Burning as a user does it: CD > Burn PlayList and CD > Burn Audio File in
// the running program, the burn dialogs answered through the modal runner,
// onto recording drives; and with no drive at all, the plain answer that
// none was found and nothing burnt.
#include "AppTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>

#include "AppCommands.h"
#include "CAudioCDROMBurner.h"
#include "CDBurnerDevice.h"
#include "CPlayList.h"
#include "CPlayListCDTrackPrms.h"
#include "CPlayListDoc.h"
#include "CRecordingBurnerDevice.h"
#include "RecordingDrives.h"
#include "CVelmoraApp.h"
#include "CXCommandActions.h"
#include "FileDialogs.h"
#include "Qt/BurnWindowCanceller.h"
#include "Qt/ScriptedModalRunner.h"
#include "ScriptedFileDialogs.h"

using namespace apptest;

namespace {

constexpr const char* kNoDrive = "Sorry, the application was unable to find devices to burn Audio CDROMs on this "
                                 "configuration.";
constexpr const char* kBurnt = "The audio CD has been burned.";
constexpr const char* kAborted = "Audio CDROM burning procedure aborted.";

std::vector<std::shared_ptr<CRecordingBurnerDevice>>& gDrives = RecordingDrives();

class BurnFromTheMenuTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        mPreviousDialogs = FileDialogs::Install(&mDialogs);
        mFile = (fs::path(Home()) / "one.wav").string();
        WriteWave(mFile);
        mOther = (fs::path(Home()) / "two.wav").string();
        WriteWave(mOther);
        ASSERT_TRUE(mApp.StartUp());
        QCoreApplication::processEvents();
        // The drives a user has plugged in by the time of the burn.
        CDBurnerDeviceList::InstallScanner(&ScanRecordingDrives);
        for (const char* name : {"Drive A", "Drive B"}) {
            gDrives.push_back(std::make_shared<CRecordingBurnerDevice>(name));
            gDrives.back()->speeds = {4, 8, 16};
        }
        // The drive, then the speed: the user picks Drive B and 8x.
        mRunner.mAction = [this](QDialog& ioDialog) {
            auto* menu = ioDialog.findChild<QComboBox*>("menu");
            ASSERT_NE(menu, nullptr);
            std::vector<std::string> items;
            for (int n = 0; n < menu->count(); ++n)
                items.push_back(menu->itemText(n).toStdString());
            mMenus.push_back(items);
            const int pick = std::max(menu->findText("Drive B"), menu->findText("8x"));
            ASSERT_GE(pick, 0);
            menu->setCurrentIndex(pick);
            ioDialog.accept();
        };
    }
    void TearDown() override
    {
        QuitWithoutSaving(mApp, mDialogs);
        CDBurnerDeviceList::InstallScanner(nullptr);
        gDrives.clear();
        CAudioCDROMBurner::SetBurnCDTextOnOff(mCDTextOn);
        FileDialogs::Install(mPreviousDialogs);
        AppFixture::TearDown();
    }

    // Two regions, each with its CD track; the first with an ISRC and a title.
    void BuildPlayList()
    {
        mDialogs.QueueChooseFiles({mFile, mOther});
        Trigger(CVelmoraApp::kCmdAddFilesToPlayListToo);
        CPlayList* playList = mApp.GetPlayListDoc()->GetPlayList();
        ASSERT_EQ(playList->GetCDTracksCount(), 2u);
        const std::int32_t first = playList->CDIndexToCDTrackID(1);
        ASSERT_EQ(playList->DoSetCDTrackISRCCode(first, CXString("FRZ039800212"), true), 0);
        CDTextRecord texts;
        texts.title = CXString("Premier");
        ASSERT_EQ(playList->DoSetCDTrackCDTextRecord(first, &texts), 0);
        CAudioCDROMBurner::SetBurnCDTextOnOff(1);
        // A pause before the second track, inside the first region.
        CPlayList::TrackValueParams pause{playList->CDIndexToCDTrackID(2), 2000.0, 0.0};
        playList->DoCommand(kPLCmdSetCDTrackPause, &pause);
    }

    void Trigger(std::int32_t inCommand)
    {
        QAction* action = mApp.GetCommandActions()->Find(inCommand);
        ASSERT_NE(action, nullptr) << inCommand;
        CXCommandActions::UpdateStatus(action);
        ASSERT_TRUE(action->isEnabled()) << inCommand;
        action->trigger();
        QCoreApplication::processEvents();
    }

    bool Saw(const std::string& inText) const { return SawAlert(inText); }
    // The news of a burn done, with what the disc changed or left out ("" when
    // none came).
    std::string BurntNews() const
    {
        std::string news;
        for (const auto& record : mAlerts.GetRecords())
            if (record.request.message.rfind(kBurnt, 0) == 0)
                news = record.request.message;
        return news;
    }

    CVelmoraApp mApp;
    ScriptedFileDialogs mDialogs;
    FileDialogs* mPreviousDialogs = nullptr;
    ScriptedModalRunner mRunner;
    std::string mFile;
    std::string mOther;
    std::vector<std::vector<std::string>> mMenus;
    const std::uint8_t mCDTextOn = CAudioCDROMBurner::GetBurnCDTextOnOff();
};

// CD > Burn PlayList and the PlayList menu's burn.
TEST_F(BurnFromTheMenuTest, BurnPlayListRecordsTheTracksOnTheChosenDrive)
{
    BuildPlayList();
    for (std::int32_t command : {AppCmd::kBurnPlayList, CPlayListDoc::kCmdBurnCD}) {
        SCOPED_TRACE(command);
        mMenus.clear();
        mAlerts.ClearRecords();
        const int ejects = gDrives[1]->ejects;
        Trigger(command);
        ASSERT_EQ(mMenus.size(), 2u) << "the drive, then the speed";
        EXPECT_EQ(mMenus[0], (std::vector<std::string>{"Drive A", "Drive B"}));
        EXPECT_EQ(mMenus[1], (std::vector<std::string>{"4x", "8x", "16x"}));
        EXPECT_TRUE(gDrives[0]->calls.empty());
        const CDBurnLayout& layout = gDrives[1]->layout;
        ASSERT_EQ(layout.tracks.size(), 2u);
        EXPECT_EQ(layout.speed, 8u);
        EXPECT_EQ(layout.tracks[0].isrc, "FRZ039800212");
        EXPECT_TRUE(layout.tracks[1].isrc.empty());
        EXPECT_GT(layout.tracks[1].index01Sector, 0u) << "the second track's pause";
        const std::string packs(layout.cdTextPacks.begin(), layout.cdTextPacks.end());
        EXPECT_NE(packs.find("Premier"), std::string::npos) << "the CD-Text";
        EXPECT_EQ(gDrives[1]->ejects, ejects + 1);
        EXPECT_FALSE(BurntNews().empty());
    }
}

// A PlayList that no disc can hold in its order is refused before anything
// is rendered or any drive is asked for, with the alert that names the track
// and what to do, as the DDP export does: more than 99 tracks, two track
// starts in one CD sector, a pause reaching back before the previous track
// starts (as a PlayList file may hold it), a disc longer than a CD (named
// with its length and the limit).
TEST_F(BurnFromTheMenuTest, APlayListOutOfOrderIsRefusedBeforeTheBurn)
{
    // Three seconds of sound: room for 100 tracks two sectors apart.
    const std::string longFile = (fs::path(Home()) / "long.wav").string();
    {
        const std::uint32_t frames = 3 * 44100;
        std::string bytes = WaveHeader16(2, 44100, frames * 4);
        for (std::uint32_t i = 0; i < frames * 2; ++i) {
            const auto value = static_cast<std::uint32_t>((i * 37) & 0x3FFF);
            bytes.push_back(static_cast<char>(value & 0xFF));
            bytes.push_back(static_cast<char>(value >> 8));
        }
        WriteAll(longFile, bytes);
    }
    const auto split = [](CPlayList& ioPlayList, std::uint32_t inFrame) {
        ASSERT_EQ(ioPlayList.DoCommand(kPLCmdSplitCDTrack, &inFrame), 0) << inFrame;
    };
    struct Case {
        const char* name;
        std::function<void(CPlayList&)> make;
        std::vector<const char*> says;
    };
    const std::vector<Case> cases = {
        {"100 tracks",
         [&](CPlayList& ioPlayList) {
             for (std::uint32_t n = 1; n <= 99; ++n)
                 split(ioPlayList, n * 1176);
             ASSERT_EQ(ioPlayList.GetCDTracksCount(), 100u);
         },
         {"A CD holds at most 99 tracks and this PlayList has 100"}},
        {"a cut 100 frames after a track start",
         [&](CPlayList& ioPlayList) {
             split(ioPlayList, 44100);
             split(ioPlayList, 44200);
         },
         {"CD track 3 starts less than 1/75 of a second after CD track 2"}},
        {"a stored pause reaching back past the previous track's start",
         [&](CPlayList& ioPlayList) {
             split(ioPlayList, 44100);
             split(ioPlayList, 66150);
             ioPlayList.GetCDTrackPrmsByCDIndex(3)->SetCDTrackPause(22050 + 2 * 588);
             CPlayListDoc* doc = mApp.GetPlayListDoc();
             const std::string file = (fs::path(Home()) / "Reaching.pls").string();
             ASSERT_EQ(doc->DoSaveAs(file, false), 0);
             ASSERT_EQ(doc->DoOpen(file), 0);
             const CPlayListCDTrackPrms* third = doc->GetPlayList()->GetCDTrackPrmsByCDIndex(3);
             ASSERT_LT(third->GetCDTrackStart() - third->GetCDTrackPause(), 44100u);
         },
         {"The pause of CD track 3 begins before CD track 2 starts"}},
        {"a disc of 80 minutes and 5 seconds",
         [&](CPlayList& ioPlayList) {
             // Eighty minutes of silence before the sound, after the 2-second lead.
             CPlayList::TrackValueParams move{ioPlayList.PlayOrderToRegionID(1), 80.0 * 60 * 44100, 1.0};
             ASSERT_EQ(ioPlayList.DoCommand(kPLCmdMoveRegionTo, &move), 0);
         },
         {"The disc of this PlayList lasts 80:05:00 (minutes:seconds:frames) and a CD holds at most 79:59:74"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mApp.GetPlayListDoc()->DoClearPlayList(false);
        mDialogs.QueueChooseFiles({longFile});
        Trigger(CVelmoraApp::kCmdAddFilesToPlayListToo);
        CPlayList* playList = mApp.GetPlayListDoc()->GetPlayList();
        ASSERT_EQ(playList->GetCDTracksCount(), 1u);
        c.make(*playList);
        for (std::int32_t command : {AppCmd::kBurnPlayList, CPlayListDoc::kCmdBurnCD}) {
            SCOPED_TRACE(command);
            mMenus.clear();
            mAlerts.ClearRecords();
            Trigger(command);
            ASSERT_EQ(mAlerts.GetCount(), 1u);
            const std::string message = mAlerts.GetLast().request.message;
            for (const char* part : c.says)
                EXPECT_NE(message.find(part), std::string::npos) << message;
            EXPECT_NE(message.find("nothing was burned"), std::string::npos) << message;
            EXPECT_TRUE(mMenus.empty()) << "no drive or speed asked";
            for (const auto& drive : gDrives)
                EXPECT_TRUE(drive->calls.empty()) << drive->GetName();
        }
    }
}

TEST_F(BurnFromTheMenuTest, CancelInTheMiddleStopsTheBurnAndSaysSo)
{
    BuildPlayList();
    gDrives[1]->sectorsPerPoll = 1;
    const BurnWindowCanceller cancel(*gDrives[1]);
    Trigger(AppCmd::kBurnPlayList);
    EXPECT_TRUE(cancel.Pressed());
    EXPECT_TRUE(Saw(kAborted));
    EXPECT_TRUE(BurntNews().empty());
    EXPECT_LT(gDrives[1]->bytesRead, std::uint64_t{gDrives[1]->layout.tracks.back().firstSector} *
                                         CDBurnerDevice::kSectorBytes + CDBurnerDevice::kSectorBytes * 150)
        << "stopped before the end";
}

// What the disc left out or changed is told with the news of the burn: a
// CD-Text title cut to the 79 characters CD-Text holds, one with characters
// it lacks. Before, the burn said only that it was done.
TEST_F(BurnFromTheMenuTest, TheNewsOfTheBurnTellsWhatTheCDTextCouldNotHold)
{
    BuildPlayList();
    CPlayList* playList = mApp.GetPlayListDoc()->GetPlayList();
    CDTextRecord texts;
    texts.title = CXString(std::string(90, 'a').c_str());
    ASSERT_EQ(playList->DoSetCDTrackCDTextRecord(playList->CDIndexToCDTrackID(1), &texts), 0);
    texts.title = CXString("T\xC5\x8Dky\xC5\x8D");
    ASSERT_EQ(playList->DoSetCDTrackCDTextRecord(playList->CDIndexToCDTrackID(2), &texts), 0);
    mAlerts.ClearRecords();
    Trigger(AppCmd::kBurnPlayList);
    const std::string packs(gDrives[1]->layout.cdTextPacks.begin(), gDrives[1]->layout.cdTextPacks.end());
    EXPECT_EQ(packs.find(std::string(80, 'a')), std::string::npos) << "cut to 79";
    const std::string news = BurntNews();
    EXPECT_NE(news.find("Please note:"), std::string::npos) << news;
    EXPECT_NE(news.find("Track 1: the title is longer than the 79 characters CD-Text holds"), std::string::npos)
        << news;
    EXPECT_NE(news.find("Track 2: the title holds characters that CD-Text cannot carry"), std::string::npos) << news;
}

TEST_F(BurnFromTheMenuTest, BurnAudioFileMakesADiscOfThatFileAlone)
{
    BuildPlayList();
    mDialogs.QueueChooseFile(mOther);
    Trigger(AppCmd::kBurnAudioFile);
    ASSERT_EQ(gDrives[1]->layout.tracks.size(), 1u);
    EXPECT_EQ(gDrives[1]->trackBytes.size(), 1u);
    EXPECT_FALSE(BurntNews().empty());
    EXPECT_EQ(mApp.GetPlayListDoc()->GetRegionsCount(), 2u) << "the PlayList stays as it was";
}

// An audio file longer than a CD is refused with its length and the limit
// before anything is rendered or burnt, and no second alert follows.
TEST_F(BurnFromTheMenuTest, BurnAudioFileRefusesAFileLongerThanACD)
{
    // Eighty minutes and a second of silence, as a sparse file.
    const std::string longFile = (fs::path(Home()) / "eighty minutes.wav").string();
    const std::uint64_t bytes = (80ull * 60 + 1) * 44100 * 4;
    WriteAll(longFile, WaveHeader16(2, 44100, static_cast<std::uint32_t>(bytes)));
    fs::resize_file(longFile, fs::file_size(longFile) + bytes);
    mDialogs.QueueChooseFile(longFile);
    Trigger(AppCmd::kBurnAudioFile);
    ASSERT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_EQ(mAlerts.GetLast().request.message,
              "The disc of this audio file lasts 80:03:00 (minutes:seconds:frames) and a CD holds at most 79:59:74. "
              "Please shorten this audio file: nothing was burned.");
    EXPECT_TRUE(mMenus.empty()) << "no drive or speed asked";
    for (const auto& drive : gDrives)
        EXPECT_TRUE(drive->layout.tracks.empty()) << drive->GetName();
}

TEST_F(BurnFromTheMenuTest, WithoutADriveTheProgramSaysSoAndBurnsNothing)
{
    gDrives.clear();
    BuildPlayList();
    const std::size_t dialogs = mDialogs.GetAsked().size();
    for (std::int32_t command : {AppCmd::kBurnPlayList, CPlayListDoc::kCmdBurnCD, AppCmd::kBurnAudioFile}) {
        SCOPED_TRACE(command);
        mAlerts.ClearRecords();
        Trigger(command);
        EXPECT_TRUE(Saw(kNoDrive));
        EXPECT_TRUE(mMenus.empty()) << "no drive or speed asked";
        EXPECT_TRUE(BurntNews().empty());
    }
    EXPECT_EQ(mDialogs.GetAsked().size(), dialogs) << "no file asked to burn";
}

} // namespace
