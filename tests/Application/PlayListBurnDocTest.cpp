// Burning the PlayList through its document with the program's own burn
// dialogs (scripted through the modal runner) onto the recording burner:
// the chosen drive, the speed menu, Cancel during the burn, and a disc whose
// tracks (sectors, pauses, ISRC, flags), CD-Text and EAN are those of the
// DDP image of the same PlayList.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "CommandRecordingBurner.h"
#include "CAudioCDTrackInfo.h"
#include "CDDPFileManager.h"
#include "CPlayList.h"
#include "CPlayListDoc.h"
#include "CRecordingBurnerDevice.h"
#include "RecordingDrives.h"
#include "DocumentTestSupport.h"
#include "Qt/BurnWindowCanceller.h"
#include "Qt/ScriptedModalRunner.h"
#include "StatusCodes.h"

namespace {

using namespace doctest;

// Converts the DDP image's positions, kept in sample frames, to the sectors in which the burn
// layout counts.
constexpr std::uint64_t kSector = CDDPFileManager::kFramesPerSector;
constexpr const char* kEAN = "4006381333931";

// A reference to the shared list, not a copy, so the drives a test adds here are the ones its
// later checks read back. It outlives each test, which is why the fixture's destructor empties it.
std::vector<std::shared_ptr<CRecordingBurnerDevice>>& gDrives = RecordingDrives();

// Puts a real PlayList document on top of a burner that records its commands and drives that
// record what they are sent. Dialogs never wait for a user: the modal runner hands each one to
// mRunner.mAction, which a test may replace before it triggers a dialog.
class PlayListBurnDocTest : public DocumentTest {
protected:
    // The members below are initialized before this body runs, so the disc data saved there
    // predate anything a test sets. Checks here are EXPECT because gtest's ASSERT macros return
    // from the function, which a constructor does not allow.
    PlayListBurnDocTest()
    {
        // Three drives, the second without a name.
        for (const char* name : {"Drive A", "", "Drive C"}) {
            // The empty name is the case behind "Unknown device 1" in the drive menu; the number
            // there is the drive's zero-based position.
            gDrives.push_back(std::make_shared<CRecordingBurnerDevice>(name));
            gDrives.back()->speeds = {4, 8, 16, 24};
        }
        CDBurnerDeviceList::InstallScanner(&ScanRecordingDrives);
        mBurner = new CommandRecordingBurner();
        mDoc = new CPlayListDoc();
        EXPECT_EQ(mDoc->Initialize(mManager->GetAudioManager(), mBurner, 0), 0);
        // The user picks the third drive and 8x; what each menu offered
        // and had current is noted.
        mRunner.mAction = [this](QDialog& ioDialog) {
            // The same action answers both dialogs, since each keeps its choices in a combo box
            // named "menu".
            auto* menu = ioDialog.findChild<QComboBox*>("menu");
            ASSERT_NE(menu, nullptr);
            std::vector<std::string> items;
            for (int n = 0; n < menu->count(); ++n)
                items.push_back(menu->itemText(n).toStdString());
            mMenus.push_back(items);
            mCurrents.push_back(menu->currentText().toStdString());
            // findText gives -1 for a missing entry, so the larger result is the one that exists:
            // max(2, -1) = 2 in the drive menu, max(-1, 1) = 1 in the speed menu. A menu with
            // neither entry leaves -1 and fails the next check.
            const int pick = std::max(menu->findText("Drive C"), menu->findText("8x"));
            ASSERT_GE(pick, 0);
            menu->setCurrentIndex(pick);
            ioDialog.accept();
        };
    }
    ~PlayListBurnDocTest() override
    {
        // The document goes before the burner it was initialized with. The burner is reference
        // counted and is let go through Release, not delete.
        delete mDoc;
        mDoc = nullptr;
        mBurner->Release(nullptr);
        CDBurnerDeviceList::InstallScanner(nullptr);
        // Left in place, these drives would be joined by three more in the next test, and its
        // drive menu would list six.
        gDrives.clear();
        // The disc-level data are the program's: the next test finds them
        // as they were.
        CAudioCDROMBurner::SetDiscCDTextRecord(&mDiscText);
        CAudioCDROMBurner::SetEAN_UPCCode(mEAN, false);
        CAudioCDROMBurner::SetBurnCDTextOnOff(mCDTextOn);
    }

    // A region of the given frames of noise at 44.1 kHz with its CD track.
    void AddRegion(const std::string& inName, int inFrames, std::uint32_t inSeed)
    {
        SoundData data;
        data.rate = 44100;
        data.channels = 2;
        data.frames = inFrames;
        std::uint32_t state = inSeed;
        for (int n = 0; n < 2 * inFrames; ++n) {
            // The unsigned product wraps modulo 2^32, and the fixed seed repeats the same noise on
            // every run. Only the upper 16 bits are used, giving samples from -0.5 to just under
            // 0.5: seed 1 becomes 1015568748, whose upper half 15496 yields (15496 - 32768) /
            // 65536, about -0.264.
            state = state * 1664525u + 1013904223u;
            data.samples.push_back(static_cast<float>(static_cast<std::int32_t>(state >> 16) - 32768) / 65536.0f);
        }
        const std::string path = Path(inName);
        // A failure here returns from this helper only, not from the test; BuildDisc catches it by
        // its count of tracks.
        ASSERT_TRUE(WriteSound(path, data, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        AddFileRegion(mDoc->GetPlayList(), path);
    }

    // Three tracks with codes, flags and texts; the second's pause is not
    // a whole number of sectors, the last track's end neither.
    void BuildDisc()
    {
        // At 588 frames to a sector, 44100 frames are exactly 75 sectors, while 66250 leave 394
        // frames over and 30000 leave 12. Both even and uneven ends are thus covered.
        AddRegion("one.wav", 44100, 1);
        AddRegion("two.wav", 66150 + 100, 2);
        AddRegion("three.wav", 30000, 3);
        CPlayList* playList = mDoc->GetPlayList();
        ASSERT_EQ(playList->GetCDTracksCount(), 3u);
        const char* isrcs[3] = {"FRZ039800212", "FRZ039800213", "FRZ039800214"};
        for (int i = 0; i < 3; ++i) {
            // Tracks are counted from 1 in CD order, but the setters want the track's ID, hence
            // the lookup.
            const std::int32_t id = playList->CDIndexToCDTrackID(i + 1);
            ASSERT_EQ(playList->DoSetCDTrackISRCCode(id, CXString(isrcs[i]), true), 0);
            // Copy protection goes to the second track alone and emphasis to the third alone, so
            // flags swapped or shifted by a track would show up in the comparison.
            ASSERT_EQ(playList->DoSetCDTrackCopyProt(id, static_cast<std::uint8_t>(i == 1)), 0);
            ASSERT_EQ(playList->DoSetCDTrackEmphasis(id, static_cast<std::uint8_t>(i == 2)), 0);
            CDTextRecord texts;
            texts.title = CXString("Track " + std::to_string(i + 1));
            texts.performer = CXString("Zoë");
            ASSERT_EQ(playList->DoSetCDTrackCDTextRecord(id, &texts), 0);
        }
        // 20000 frames are 34 sectors and 8 frames, so the pause cannot be laid out in whole
        // sectors without rounding.
        CPlayList::TrackValueParams pause{playList->CDIndexToCDTrackID(2), 20000.0, 0.0};
        playList->DoCommand(kPLCmdSetCDTrackPause, &pause);
        ASSERT_EQ(CAudioCDROMBurner::SetEAN_UPCCode(kEAN, true), 0);
        CDTextRecord disc;
        disc.title = CXString("Disque");
        disc.performer = CXString("Zoë");
        disc.genreCode = 1;
        CAudioCDROMBurner::SetDiscCDTextRecord(&disc);
        // Switched on whatever the state before, because the burn test requires CD-Text packs in
        // the layout.
        CAudioCDROMBurner::SetBurnCDTextOnOff(1);
    }

    // These three are copies of program-wide settings, taken before the test changes them and
    // written back by the destructor.
    const CDTextRecord mDiscText = *CAudioCDROMBurner::GetDiscCDTextRecord();
    const std::string mEAN = CAudioCDROMBurner::GetEAN_UPCCode();
    const std::uint8_t mCDTextOn = CAudioCDROMBurner::GetBurnCDTextOnOff();
    CommandRecordingBurner* mBurner = nullptr;
    CPlayListDoc* mDoc = nullptr;
    ScriptedModalRunner mRunner;
    // One entry per dialog answered, in order of appearance; mCurrents runs parallel and holds the
    // entry selected before the pick.
    std::vector<std::vector<std::string>> mMenus;
    std::vector<std::string> mCurrents;
};

// The DDP export serves as the reference: the same PlayList is burned, exported and read back,
// then the two results are compared track by track.
TEST_F(PlayListBurnDocTest, TheChosenDriveRecordsTheDiscOfTheDDPImage)
{
    BuildDisc();
    ASSERT_EQ(mDoc->DoBurnAudioCDROM(Path("image.cdr")), 0);
    ASSERT_EQ(mMenus.size(), 2u) << "the drive, then the speed";
    EXPECT_EQ(mMenus[0], (std::vector<std::string>{"Drive A", "Unknown device 1", "Drive C"}));
    EXPECT_EQ(mMenus[1], (std::vector<std::string>{"4x", "8x", "16x", "24x"}));
    EXPECT_EQ(mCurrents[1], "24x") << "the fastest speed at first";
    EXPECT_TRUE(gDrives[0]->calls.empty());
    EXPECT_TRUE(gDrives[1]->calls.empty());
    const CDBurnLayout& layout = gDrives[2]->layout;
    EXPECT_EQ(layout.speed, 8u);
    using Commands = CommandRecordingBurner::Commands;
    // The whole list is compared, so an extra command fails as well as a wrong order: the speed
    // must be set before the start.
    EXPECT_EQ(mBurner->commands, (Commands{{kBurnerCmdSetSpeed, 8}, {kBurnerCmdStart, 0}}));
    EXPECT_EQ(gDrives[2]->ejects, 1);

    const std::string folder = Path("ddp");
    ASSERT_EQ(mDoc->DoExportPlayListAsDDP(folder), 0);
    CDDPFileManager ddp;
    CAudioCDTrackInfo* disc = nullptr;
    TPPArray<CAudioCDTrackInfo*> tracks;
    ASSERT_EQ(ddp.ReadDDPFiles(folder, &disc, &tracks), 0);
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(layout.mcn, kEAN);
    // The disc's own info record carries the EAN in its ISRC field. It is read before the Release
    // below, as the caller has to let go of both the record and the track array.
    EXPECT_EQ(disc->GetISRC().GetUTF8(), layout.mcn);
    disc->Release(nullptr);
    CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&tracks);
    // Without this, two empty CD-Text blocks would pass the byte comparison that follows.
    EXPECT_FALSE(layout.cdTextPacks.empty());
    EXPECT_EQ(std::string(layout.cdTextPacks.begin(), layout.cdTextPacks.end()), ReadBytes(folder + "/CDTEXT.BIN"));

    // Every position in sectors from track 1's index 01, on both discs.
    ASSERT_EQ(ddp.GetNumOfTracks(), 3u);
    ASSERT_EQ(layout.tracks.size(), 3u);
    struct Marks {
        std::uint64_t index0, index1;
        const CDDPFileManager::PQEntry* main;
    };
    // Marks::main points into these lists, so they are all gathered first and not touched again
    // while marks is in use.
    std::vector<std::vector<CDDPFileManager::PQEntry>> entries;
    std::vector<Marks> marks;
    for (std::uint32_t track = 1; track <= 3; ++track)
        entries.push_back(ddp.GetTrackPQDescriptorRecordList(track));
    for (const auto& list : entries) {
        ASSERT_FALSE(list.empty());
        // A list that opens with index 00 has its index 01 next. Otherwise the first entry serves
        // as both, and the pause comes out as 0.
        const std::size_t main = list[0].index == 0 ? 1 : 0;
        ASSERT_LT(main, list.size());
        marks.push_back({list[0].position, list[main].position, &list[main]});
    }
    // The image and the burn layout count from different origins; each is measured from its own
    // track 1 index 01 to make them comparable.
    const std::uint64_t ddpZero = marks[0].index1;
    const CDBurnTrack& first = layout.tracks[0];
    const std::uint64_t burnZero = first.firstSector + first.index01Sector;
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const CDBurnTrack& t = layout.tracks[i];
        EXPECT_EQ((marks[i].index1 - ddpZero) % kSector, 0u);
        // index01Sector is an offset within the track, whose firstSector already includes the
        // pause, so the two are added.
        EXPECT_EQ(t.firstSector + t.index01Sector - burnZero, (marks[i].index1 - ddpZero) / kSector) << "index 01";
        // The pause; the drive writes track 1's first 150 sectors itself.
        const std::uint64_t pause = (marks[i].index1 - marks[i].index0) / kSector;
        // For track 1 the layout holds only what exceeds the drive's 150 sectors: a pause of 150
        // gives 0 here.
        EXPECT_EQ(t.index01Sector, i == 0 ? pause - CDBurnerDevice::kFirstPregapSectors : pause) << "pause";
        const std::uint64_t ddpEnd = i < 2 ? marks[i + 1].index0 : ddp.GetAudioCDLength();
        // Rounded up, because a track ending inside a sector still takes all of it: 30000 frames
        // need (30000 + 587) / 588 = 52 sectors.
        EXPECT_EQ(t.firstSector + t.sectors - burnZero, (ddpEnd - ddpZero + kSector - 1) / kSector) << "end";
        EXPECT_EQ(t.isrc, marks[i].main->isrc);
        EXPECT_EQ(t.preEmphasis, (marks[i].main->control & CDDPFileManager::kControlPreEmphasis) != 0);
        EXPECT_EQ(t.copyPermitted, (marks[i].main->control & CDDPFileManager::kControlCopyPermitted) != 0);
        // The drive must have received as many full sectors as the layout announced, including the
        // last, partly filled one.
        EXPECT_EQ(gDrives[2]->trackBytes[i].size(), std::uint64_t{t.sectors} * CDBurnerDevice::kSectorBytes);
    }
    // Guards the loop above: a pause or flags lost on both sides would have compared as equal.
    EXPECT_GT(layout.tracks[1].index01Sector, 0u);
    EXPECT_TRUE(layout.tracks[1].copyPermitted == false && layout.tracks[2].preEmphasis);
}

TEST_F(PlayListBurnDocTest, CancelDuringTheBurnStopsAndEjects)
{
    BuildDisc();
    // With one sector taken per poll, the burn lasts long enough for Cancel to arrive in the
    // middle.
    gDrives[2]->sectorsPerPoll = 1;
    // Cancel in the burning window once the drive has read some sectors.
    const BurnWindowCanceller cancel(*gDrives[2]);
    EXPECT_EQ(mDoc->DoBurnAudioCDROM(Path("image.cdr")), kStatusUserCanceled);
    EXPECT_TRUE(cancel.Pressed());
    ASSERT_FALSE(mBurner->commands.empty());
    EXPECT_EQ(mBurner->commands.back().first, kBurnerCmdCancel) << "Cancel is the burner's command";
    EXPECT_EQ(gDrives[2]->ejects, 1);
    // The limit is the byte offset at which the last track starts, widened to 64 bits before
    // multiplying.
    EXPECT_LT(gDrives[2]->bytesRead, std::uint64_t{gDrives[2]->layout.tracks.back().firstSector} * 2352)
        << "the burn stopped before the last track";
    // A window that is hidden and one already deleted both count as gone.
    bool hidden = true;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->findChild<QProgressBar*>() != nullptr && top->isVisible())
            hidden = false;
    EXPECT_TRUE(hidden) << "the burning window goes";
}

} // namespace

namespace {

TEST_F(PlayListBurnDocTest, TheBurnersDiscInfoOpensTheDialogOfThePlayListWindow)
{
    CAudioCDROMBurner::SetEAN_UPCCode(kEAN, false);
    // Replaces the fixture's menu action, as this dialog is filled in through a line edit and
    // closed by its OK button.
    mRunner.mAction = [](QDialog& ioDialog) {
        auto* field = ioDialog.findChild<QLineEdit*>("cdSD_2000");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), kEAN);
        field->setText("036000291452");
        auto* ok = ioDialog.findChild<QPushButton*>("cxDL_1000");
        ASSERT_NE(ok, nullptr);
        ok->click();
    };
    EXPECT_EQ(mBurner->DoEditDiscInfo(), 0);
    EXPECT_EQ(mRunner.mRuns, 1);
    EXPECT_EQ(CAudioCDROMBurner::GetEAN_UPCCode(), "036000291452");
    // This burner was never given to a document, so it has no window to ask. The unchanged run
    // count below shows that no dialog appeared.
    auto* alone = new CAudioCDROMBurner();
    EXPECT_EQ(alone->DoEditDiscInfo(), kStatusNilPointer) << "no dialogs without the PlayList window";
    alone->Release(nullptr);
    EXPECT_EQ(mRunner.mRuns, 1);
}

// The disc's code and texts are saved with the PlayList: changing them in the
// disc information dialog leaves the PlayList to be saved; Cancel, OK on the
// same values or the CD-Text switch alone do not.
TEST_F(PlayListBurnDocTest, ChangingTheDiscInfoLeavesThePlayListToBeSaved)
{
    struct Case {
        const char* what;
        const char* field; // the line edit typed into, or null
        const char* text;
        bool toggleCDText;
        const char* button;
        bool modified;
    };
    // The cases run in order on the same disc data. The third confirms the EAN and title set by
    // the first two, and the last types a title that must not replace "Album".
    const Case cases[] = {
        {"a new EAN", "cdSD_2000", "036000291452", false, "cxDL_1000", true},
        {"a new title", "cdSD_5001", "Album", false, "cxDL_1000", true},
        {"OK on the same values", nullptr, "", false, "cxDL_1000", false},
        {"the CD-Text switch alone", nullptr, "", true, "cxDL_1000", false},
        {"Cancel after typing", "cdSD_5001", "Other", false, "cxDL_1001", false},
    };
    AddRegion("one.wav", 44100, 1);
    // The starting code and the empty texts differ from what the first two cases type, so both are
    // real changes.
    CAudioCDROMBurner::SetEAN_UPCCode(kEAN, false);
    const CDTextRecord empty;
    CAudioCDROMBurner::SetDiscCDTextRecord(&empty);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Cleared on every pass, since adding the region or an earlier case may have left the
        // PlayList modified.
        mDoc->GetPlayList()->DoSetDirty(0);
        mRunner.mAction = [&test](QDialog& ioDialog) {
            if (test.field != nullptr) {
                auto* field = ioDialog.findChild<QLineEdit*>(test.field);
                ASSERT_NE(field, nullptr);
                field->setText(test.text);
            }
            if (test.toggleCDText) {
                auto* box = ioDialog.findChild<QCheckBox*>("cdSD_5000");
                ASSERT_NE(box, nullptr);
                // Toggling, unlike setting a fixed state, changes the switch whatever it was
                // before.
                box->toggle();
            }
            auto* button = ioDialog.findChild<QPushButton*>(test.button);
            ASSERT_NE(button, nullptr);
            button->click();
        };
        // The dialog runs inside this call, so the result is settled on return. Cancel also
        // answers 0; only the modified flag tells the cases apart.
        EXPECT_EQ(mBurner->DoEditDiscInfo(), 0);
        EXPECT_EQ(mDoc->IsModified(), test.modified);
    }
    EXPECT_EQ(CAudioCDROMBurner::GetEAN_UPCCode(), "036000291452");
    EXPECT_EQ(CAudioCDROMBurner::GetDiscCDTextRecord()->title, "Album");
}

} // namespace
