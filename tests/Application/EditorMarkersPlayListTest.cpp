// The editor's marker, region and transport commands, and the hand-over of
// markers, regions and ranges to a real PlayList (through the application's
// command 1706) and to the batch processor (1656).
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include "BatchNewItemPrms.h"
#include "CAppSpecificChunk.h"
#include "CAudioCDROMBurner.h"
#include "CAudioCDTrackInfo.h"
#include "CAudioFile.h"
#include "CPhysicalFile.h"
#include "CAudioLoop.h"
#include "CAudioMarker.h"
#include "CAudioRegion.h"
#include "CPLNewTrackPrms.h"
#include "CPlayList.h"
#include "CPlayListRegion.h"
#include "CPlayListRegionPrms.h"
#include "CXApplication.h"
#include "CXAudioFileEditorWnd.h"
#include "CXPLMarkerListToTracksDLG.h"
#include "DocumentTestSupport.h"

namespace {

using namespace doctest;

// What the application was asked: PlayList tracks go to a real PlayList.
class PostingApp : public CXApplication {
public:
    // The values are copied out of the request while the command runs, so the tests can compare
    // them after the request is gone.
    struct Track {
        std::uint64_t from;
        std::uint64_t to;
        bool whole;
        std::uint64_t pause;
        bool defaultPause;
        std::string name;
        std::string isrc;
        std::string cdTextTitle;
    };
    struct BatchItem {
        bool whole;
        std::uint32_t start;
        std::uint32_t end;
    };

    // The PlayList is borrowed and may be null; tracks are then recorded without being passed on.
    explicit PostingApp(CPlayList* inPlayList) : mPlayList(inPlayList) {}

    // Stands in for the application as the receiver of the document's requests. The two posting
    // commands are recorded and answered with true; any other command returns false without
    // reaching the base class.
    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override
    {
        if (inCommand == kAppCmdAddPlayListTrack) {
            auto* request = static_cast<CPLNewTrackPrms*>(ioParam);
            std::string isrc;
            // The getter fills these two as well, but the tests compare only the ISRC.
            std::uint8_t pe = 0;
            std::uint8_t cp = 0;
            request->GetTrackPQCodes(&isrc, &pe, &cp);
            // A track without CD text has no record, which is stored as an empty title.
            const CDTextRecord* text = request->GetCDTextRecord();
            tracks.push_back({request->GetTrackFrom(), request->GetTrackTo(), request->IsWholeFile(),
                              request->GetPauseValue(), request->GetMustUseDefaultPauseValue(),
                              request->GetTrackName().GetUTF8(), isrc, text != nullptr ? text->title.GetUTF8() : ""});
            // The same request goes on to the real PlayList, so a track it cannot accept fails the
            // test even though the record above looks right.
            if (mPlayList != nullptr) {
                EXPECT_EQ(mPlayList->DoCommand(kPLCmdAddRegion, request), 0);
            }
            return true;
        }
        if (inCommand == kAppCmdAddBatchItem) {
            auto* request = static_cast<BatchNewItemPrms*>(ioParam);
            EXPECT_EQ(request->itemID, -1);
            EXPECT_NE(request->player, nullptr);
            // A null selection stands for the whole file. Its start and end are stored as 0, so
            // they mean something only when whole is false.
            batch.push_back({request->selection == nullptr,
                             request->selection != nullptr ? request->selection->GetStart() : 0,
                             request->selection != nullptr ? request->selection->GetEnd() : 0});
            return true;
        }
        return false;
    }

    std::vector<Track> tracks;
    std::vector<BatchItem> batch;

private:
    CPlayList* mPlayList;
};

// Joins a document, a recording application and a real PlayList, so that a test can check both
// what the document posted and what the PlayList made of it.
class EditorMarkersTest : public DocumentTest {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp before the PlayList exists, which is why TearDown checks the
        // pointer for null.
        if (!HaveSox())
            GTEST_SKIP() << "sox is not installed";
        mPlayList = new CPlayList();
        ASSERT_EQ(mPlayList->Initialize(nullptr, 0, CPlayList::kDefaultBufferFrames, 0), 0);
        mApp = std::make_unique<PostingApp>(mPlayList);
    }
    void TearDown() override
    {
        // The application holds a bare pointer to the PlayList, so it goes first.
        mApp.reset();
        if (mPlayList != nullptr)
            mPlayList->Release(nullptr);
    }

    // A 16-bit stereo file of inFrames frames.
    CAudioFileEditorDoc* OpenSilence(const std::string& inName, std::uint32_t inFrames)
    {
        const std::string path = Path(inName);
        // The s after the number makes sox count samples instead of seconds, so 100000 gives
        // exactly 100000 frames. The extension of the name picks the format, WAVE or AIFF. What is
        // written is a quiet 440 Hz tone.
        const std::string command = "sox -r 44100 -c 2 -n -b 16 '" + path + "' synth " + std::to_string(inFrames) +
                                    "s sine 440 vol 0.1";
        if (std::system(command.c_str()) != 0)
            return nullptr;
        // mSample is set only when the document opens, and AddMarker and AddRegion use it
        // unchecked. A test therefore has to assert the returned document before it calls them.
        CAudioFileEditorDoc* document = Open(path);
        if (document != nullptr)
            mSample = document->GetAudioSample();
        return document;
    }

    void AddMarker(std::uint32_t inFrame, const std::string& inName)
    {
        // The record takes only a pointer to the characters, so this string has to live until the
        // command has returned.
        const LStr255 name = CXString(inName).ToStr255();
        MarkerPositionParams record;
        record.position = inFrame;
        record.name = name.GetStringPtr();
        // A failed assertion in a helper leaves only the helper; the test itself runs on.
        ASSERT_EQ(mSample->DoCommand(kCmdAddGenericMarker, &record), 0);
    }

    void AddRegion(std::uint32_t inStart, std::uint32_t inEnd, const std::string& inName)
    {
        const LStr255 name = CXString(inName).ToStr255();
        AudioRegionParams record;
        record.start = inStart;
        // The end is the first frame after the region: 10000 to 50000 is 40000 frames long, and a
        // region starting at 50000 would follow without a gap.
        record.end = inEnd;
        record.name = name.GetStringPtr();
        ASSERT_EQ(mSample->DoCommand(kCmdAddRegion, &record), 0);
    }

    // Play order is counted from 1, so the loop includes the count itself.
    std::vector<std::string> PlayListNames() const
    {
        std::vector<std::string> names;
        for (std::uint32_t n = 1; n <= mPlayList->GetRegionsCount(); ++n)
            names.push_back(mPlayList->GetRegionPrmsByPlayOrder(static_cast<std::int32_t>(n))
                                ->GetPlayListRegionRef()
                                ->GetItemName()
                                .GetUTF8());
        return names;
    }

    CPlayList* mPlayList = nullptr;
    std::unique_ptr<PostingApp> mApp;
    // Belongs to the document opened last; the fixture does not free it.
    CAudioSample* mSample = nullptr;
};

// Each track runs from its marker to the next one, and the last to the end of the file. With
// markers at 0, 44100 and 88200 in 100000 frames, the third track is 11800 frames long.
TEST_F(EditorMarkersTest, AMarkerListBecomesOneTrackPerMarker)
{
    CAudioFileEditorDoc* document = OpenSilence("markers.wav", 100000);
    ASSERT_NE(document, nullptr);
    AddMarker(0, "Intro");
    AddMarker(44100, "Verse");
    AddMarker(88200, "Coda");
    ASSERT_TRUE(document->ObeyCommand(1714, nullptr));
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    ASSERT_EQ(mApp->tracks.size(), 3u);
    const std::uint64_t bounds[3][2] = {{0, 44100}, {44100, 88200}, {88200, 100000}};
    const char* names[3] = {"Intro", "Verse", "Coda"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(mApp->tracks[i].from, bounds[i][0]);
        EXPECT_EQ(mApp->tracks[i].to, bounds[i][1]);
        EXPECT_EQ(mApp->tracks[i].name, names[i]);
        EXPECT_FALSE(mApp->tracks[i].whole);
        EXPECT_EQ(mApp->tracks[i].pause, 0u);
    }
    ASSERT_EQ(mPlayList->GetRegionsCount(), 3u);
    EXPECT_EQ(PlayListNames(), (std::vector<std::string>{"Intro", "Verse", "Coda"}));
    // The PlayList keeps start and length rather than start and end, so the length is worked out
    // from the bounds: 44100, 44100 and 11800.
    for (std::uint32_t n = 1; n <= 3; ++n) {
        CPlayListRegion* region =
            mPlayList->GetRegionPrmsByPlayOrder(static_cast<std::int32_t>(n))->GetPlayListRegionRef();
        EXPECT_EQ(region->GetItemStart(), bounds[n - 1][0]);
        EXPECT_EQ(region->GetItemLength(), bounds[n - 1][1] - bounds[n - 1][0]);
    }
}

// Frames 0 to 999 lie before the first marker and belong to no track, so the user is asked whether
// they should become one. The command returns before the answer, and tracks are posted only after
// OK.
TEST_F(EditorMarkersTest, AFirstMarkerAfterTheStartAsksForAFirstTrack)
{
    CAudioFileEditorDoc* document = OpenSilence("first.wav", 100000);
    ASSERT_NE(document, nullptr);
    AddMarker(1000, "One");
    AddMarker(1000, "Same place");
    AddMarker(50000, "Two");
    ASSERT_TRUE(document->ObeyCommand(1714, nullptr));
    EXPECT_TRUE(mApp->tracks.empty()) << "the sheet asks first";
    CXPLMarkerListToTracksDLG* sheet = nullptr;
    // The command hands back no pointer to its sheet, so it is looked up by type among all
    // widgets. The pointer stays null if there is none.
    for (QWidget* widget : QApplication::allWidgets())
        if ((sheet = dynamic_cast<CXPLMarkerListToTracksDLG*>(widget)) != nullptr)
            break;
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->GetBeginningBox(), nullptr);
    EXPECT_EQ(sheet->GetBeginningBox()->GetValue(), 1) << "the sheet opens with the box on";
    EXPECT_EQ(sheet->GetNameField()->text().toStdString(), "The Beginning");
    // An emptied name field must fall back to the default name, which the first track shows below.
    sheet->GetNameField()->clear();
    sheet->ProcessCommand(kCmdDialogOK);
    // Pending events have to run before the tracks are counted.
    QCoreApplication::processEvents();

    // The first track with the default name; two markers at one place give one track.
    ASSERT_EQ(mApp->tracks.size(), 3u);
    EXPECT_EQ(mApp->tracks[0].from, 0u);
    EXPECT_EQ(mApp->tracks[0].to, 1000u);
    EXPECT_EQ(mApp->tracks[0].name, "The Beginning");
    // Markers "One" and "Same place" both stand at 1000. A track between them would have no
    // length, so one track remains, and it carries the name of the marker added later.
    EXPECT_EQ(mApp->tracks[1].from, 1000u);
    EXPECT_EQ(mApp->tracks[1].to, 50000u);
    EXPECT_EQ(mApp->tracks[1].name, "Same place");
    EXPECT_EQ(mApp->tracks[2].from, 50000u);
    EXPECT_EQ(mApp->tracks[2].to, 100000u);
    EXPECT_EQ(mApp->tracks[2].name, "Two");
}

// Disc data is matched to regions by order: the first track info goes with the region "First", and
// so on. The same regions are then posted a second time by the command that leaves pauses and disc
// data out.
TEST_F(EditorMarkersTest, RegionsWithGapsGiveTheirPausesIsrcAndCdText)
{
    // The regions and disc data are written into the file by the program itself
    // (AIFF: the format that stores the disc data).
    CAudioFileEditorDoc* document = OpenSilence("regions.aif", 200000);
    ASSERT_NE(document, nullptr);
    AddRegion(10000, 50000, "First");
    AddRegion(60000, 100000, "Second");
    AddRegion(100000, 150000, "Third");
    {
        // A file without disc data gives null, and a new chunk is made. Either way the chunk
        // belongs to the test, which deletes it once it is saved.
        CAppSpecificChunk* chunk = mSample->LoadAppChunk();
        if (chunk == nullptr)
            chunk = new CAppSpecificChunk(1);
        const char* isrcs[3] = {"USABC0000001", "USABC0000002", "USABC0000003"};
        for (const char* isrc : isrcs) {
            const LStr255 code = CXString(isrc).ToStr255();
            const CXString title = CXString(std::string("Title ") + isrc);
            CAudioCDTrackInfo track;
            ASSERT_EQ(track.Init(nullptr, 0, 0, 0, code.GetStringPtr(), 0, 1, &title, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, 1),
                      0);
            ASSERT_EQ(chunk->AddDiscImageTrackInfo(&track), 0);
        }
        const LStr255 ean = CXString("4006381333931").ToStr255();
        // The disc uses the same record as a track, with the EAN in the place of the ISRC and the
        // album as its title.
        CAudioCDTrackInfo disc;
        const CXString album("Album");
        ASSERT_EQ(disc.Init(nullptr, 0, 0, 0, ean.GetStringPtr(), 0, 1, &album, nullptr, nullptr, nullptr, nullptr,
                            nullptr, 1),
                  0);
        ASSERT_EQ(chunk->SetDiscImageDiscInfo(&disc), 0);
        // Saving has to come before command 1725: the chunk object is deleted right after, so the
        // codes reach the tracks by way of the file.
        ASSERT_EQ(mSample->GetAudioFile()->GetPhysicalFile()->SaveAppChunk(chunk), 0);
        delete chunk;
    }

    ASSERT_TRUE(document->ObeyCommand(1725, nullptr));
    ASSERT_EQ(mApp->tracks.size(), 3u);
    // A pause is the gap in frames before its region: 10000 - 0, then 60000 - 50000, then 100000 -
    // 100000, which is 0 as the third region follows directly.
    const std::uint64_t pauses[3] = {10000, 10000, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(mApp->tracks[i].pause, pauses[i]) << i;
        EXPECT_EQ(mApp->tracks[i].isrc, "USABC000000" + std::to_string(i + 1));
        EXPECT_EQ(mApp->tracks[i].cdTextTitle, "Title USABC000000" + std::to_string(i + 1));
    }
    // The disc data's title wins over the region's name.
    EXPECT_EQ(mApp->tracks[0].name, "Title USABC0000001");
    // The disc's code belongs to no single track. The command leaves it with the burner class,
    // where it is read through a static call.
    EXPECT_EQ(CAudioCDROMBurner::GetEAN_UPCCode(), "4006381333931");
    EXPECT_EQ(mPlayList->GetRegionsCount(), 3u);

    // Without pauses and disc data: pauses 0, no ISRC.
    mApp->tracks.clear();
    ASSERT_TRUE(document->ObeyCommand(1712, nullptr));
    ASSERT_EQ(mApp->tracks.size(), 3u);
    for (const PostingApp::Track& track : mApp->tracks) {
        EXPECT_EQ(track.pause, 0u);
        EXPECT_EQ(track.isrc, "");
    }
    EXPECT_EQ(mApp->tracks[0].name, "First");
}

// Three ways to name a range: the whole file, the selected region and a selection given by the
// caller. Only the region without length is refused; a given selection is fitted to the file
// instead.
TEST_F(EditorMarkersTest, RangesGoToTheBatchProcessorAndEmptyOnesAreRefused)
{
    CAudioFileEditorDoc* document = OpenSilence("batch.wav", 100000);
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(document->ObeyCommand(1651, nullptr));
    ASSERT_EQ(mApp->batch.size(), 1u);
    EXPECT_TRUE(mApp->batch[0].whole);

    // A selected region of no length: one alert, nothing posted.
    AddRegion(5000, 5000, "Empty");
    std::int32_t id = mSample->GetAudioRegionAtIndex(1)->GetRegionID();
    // The command takes a pointer to the region's ID, not its index, and makes that region the
    // selected one, which 1653 then works on.
    ASSERT_TRUE(document->ObeyCommand(2189, &id));
    ASSERT_TRUE(mSample->IsAudioRegionSelected());
    // Cleared so that the count below belongs to the next command alone.
    mAlerts.ClearRecords();
    ASSERT_TRUE(document->ObeyCommand(1653, nullptr));
    EXPECT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_EQ(mApp->batch.size(), 1u);

    // A selection cut to the file; one lying past the end means the whole file.
    BatchNewItemPrms request;
    // Both ends lie beyond the 100000 frames, so nothing would be left after cutting. The item
    // then covers the whole file, without an alert.
    CAudioSelection past(kChannelBoth, 200000, 300000);
    request.selection = &past;
    ASSERT_TRUE(document->ObeyCommand(1664, &request));
    ASSERT_EQ(mApp->batch.size(), 2u);
    EXPECT_TRUE(mApp->batch[1].whole);
    // The start lies inside the file and is kept; only the end is brought back from 300000 to
    // 100000.
    CAudioSelection over(kChannelBoth, 90000, 300000);
    request.selection = &over;
    ASSERT_TRUE(document->ObeyCommand(1664, &request));
    ASSERT_EQ(mApp->batch.size(), 3u);
    EXPECT_EQ(mApp->batch[2].start, 90000u);
    EXPECT_EQ(mApp->batch[2].end, 100000u);
}

// The steps share one document and build on each other: the peak markers serve the edit position,
// and the selection restored from the region becomes the first PlayList track at the end.
TEST_F(EditorMarkersTest, MarkerRegionAndPositionCommands)
{
    CAudioFileEditorDoc* document = OpenSilence("commands.wav", 100000);
    ASSERT_NE(document, nullptr);
    // Peak markers are counted from 0.
    for (std::uint32_t frame : {1000u, 2000u, 3000u})
        ASSERT_TRUE(document->ObeyCommand(21012, &frame));
    ASSERT_EQ(mSample->GetNumOfGenericMarkers(), 3u);
    // Markers are indexed from 1 but named from 0, so index 1 is "Peak - 0".
    for (std::int32_t i = 1; i <= 3; ++i)
        EXPECT_EQ(CXString(mSample->GetGenericMarkerAtIndex(i)->GetMarkerName()).GetUTF8(),
                  "Peak - " + std::to_string(i - 1));

    // The edit marker to the next marker, to frame 0 when there is none.
    std::uint32_t edit = 1500;
    ASSERT_EQ(mSample->DoCommand(kCmdSetEditPosition, &edit), 0);
    ASSERT_TRUE(document->ObeyCommand(2156, nullptr));
    EXPECT_EQ(mSample->GetEditPosition(), 2000u);
    edit = 5000;
    ASSERT_EQ(mSample->DoCommand(kCmdSetEditPosition, &edit), 0);
    ASSERT_TRUE(document->ObeyCommand(2156, nullptr));
    EXPECT_EQ(mSample->GetEditPosition(), 0u);

    // Without a selection the play position goes to the empty selection's start.
    CAudioSelection empty(kChannelBoth, 700, 700);
    ASSERT_EQ(document->SendSelection(&empty, 0), 0);
    ASSERT_TRUE(document->ObeyCommand(2172, nullptr));
    EXPECT_EQ(mSample->GetCurrentRelativePosition(), 700u);

    // A region from the selection, made the selection again.
    CAudioSelection range(kChannelBoth, 10000, 20000);
    ASSERT_EQ(document->SendSelection(&range, 0), 0);
    ASSERT_TRUE(document->ObeyCommand(2184, nullptr));
    ASSERT_EQ(mSample->GetNumOfRegions(), 1u);
    std::int32_t id = mSample->GetAudioRegionAtIndex(1)->GetRegionID();
    // Moves the selection away first; otherwise 10000 to 20000 would still be set from before, and
    // the check would pass even if 2019 did nothing.
    CAudioSelection elsewhere(kChannelBoth, 0, 10);
    ASSERT_EQ(document->SendSelection(&elsewhere, 0), 0);
    ASSERT_TRUE(document->ObeyCommand(2189, &id));
    ASSERT_TRUE(document->ObeyCommand(2019, nullptr));
    EXPECT_EQ(mSample->GetAudioSelectionStart(), 10000u);
    EXPECT_EQ(mSample->GetAudioSelectionEnd(), 20000u);

    // The loop on and off again.
    ASSERT_FALSE(mSample->IsAudioLoopOn());
    ASSERT_TRUE(document->ObeyCommand(2053, nullptr));
    // Mode 0 is the loop switched on and mode 3 is off, so the mode cannot be read as a plain true
    // or false.
    EXPECT_EQ(mSample->GetAudioLoopMode(), 0);
    ASSERT_TRUE(document->ObeyCommand(2053, nullptr));
    EXPECT_EQ(mSample->GetAudioLoopMode(), 3);

    // One PlayList track of the selection and one of the whole file with the default pause.
    ASSERT_TRUE(document->ObeyCommand(1702, nullptr));
    ASSERT_TRUE(document->ObeyCommand(1701, nullptr));
    ASSERT_EQ(mApp->tracks.size(), 2u);
    EXPECT_EQ(mApp->tracks[0].from, 10000u);
    EXPECT_EQ(mApp->tracks[0].to, 20000u);
    EXPECT_TRUE(mApp->tracks[1].whole);
    EXPECT_TRUE(mApp->tracks[1].defaultPause);
}

} // namespace
