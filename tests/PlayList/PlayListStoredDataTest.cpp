// The PlayList's stored data: the project record (round trip, older layouts
// built by hand, hostile records, missing source files) and the full-data
// undo block that every PlayList edit keeps.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../AudioEngine/EngineTestDoubles.h"
#include "CAudioCDROMBurner.h"
#include "CFile.h"
#include "FileForks.h"
#include "CUndoRedoAction.h"
#include "CUndoRedoManager.h"
#include "PlayListTestSupport.h"
#include "ScriptedAlertPresenter.h"
#include "StatusCodes.h"

namespace {

using namespace pltest;
namespace fs = std::filesystem;

// The undo block of a PlayList, through the hook the undo manager calls.
struct UndoBlockPeek : CPlayList {
    // Works on any CPlayList, not just an UndoBlockPeek. Naming the hook through the derived class
    // satisfies the access rule for protected members, while the resulting pointer belongs to the
    // class that declares the function and so applies to a plain CPlayList*. The tests use the
    // returned bytes as a full snapshot: equal blocks mean equal state, without comparing property
    // by property.
    static std::vector<unsigned char> Take(CPlayList* inPlayList)
    {
        MemoryStream stream;
        const auto prepare = &UndoBlockPeek::PrepareFullDataUndoSelf;
        EXPECT_EQ((inPlayList->*prepare)(nullptr, &stream), 0);
        return stream.Bytes();
    }
};

// Answers of the missing-file question, in order; each names what it chooses.
struct MissingAnswer {
    // 1 hands back chosen as the replacement file; other values hand it back as a folder. The
    // tests use 1 and 3 here, while 2, the abort answer, comes from an empty queue.
    std::int32_t answer;
    std::string chosen;
};
// Kept at namespace scope because the resolver is installed as a plain function pointer and has no
// fixture object to reach. Tests fill the queue before a read and inspect the two logs below after
// it.
std::vector<MissingAnswer> gAnswers;
std::vector<std::int32_t> gAskedPositions;

std::vector<std::string> gProblems;

// Stands in for the user. It logs each question before answering, so a question that ends in an
// abort is logged too, then takes the next answer from the front of the queue.
std::int32_t ScriptedResolver(std::int32_t inPosition, const CXString&, const CXString&, const std::string& inProblem,
                              FSRef* outFile, FSRef* outFolder)
{
    gAskedPositions.push_back(inPosition);
    gProblems.push_back(inProblem);
    // With no answers left the reply is 2 and neither output is touched. The abort cases rely on
    // this: they queue nothing and expect kStatusUserCanceled.
    if (gAnswers.empty())
        return 2;
    // Copied rather than referenced, because the erase on the next line would leave a reference to
    // the front element dangling.
    const MissingAnswer next = gAnswers.front();
    gAnswers.erase(gAnswers.begin());
    (next.answer == 1 ? outFile : outFolder)->path = next.chosen;
    return next.answer;
}

// Adds to the base fixture an undo manager that follows mPlayList, the scripted resolver, and
// helpers that write sound files and move project records through memory.
class PlayListStoredDataTest : public PlayListTest {
protected:
    PlayListStoredDataTest()
    {
        // The resolver is installed through the class, not on one PlayList, so it also answers for
        // every FreshPlayList made in a test. The queues are global as well and may hold leftovers
        // from an earlier test.
        CPlayList::InstallMissingFileResolver(&ScriptedResolver);
        gAnswers.clear();
        gAskedPositions.clear();
        EXPECT_EQ(mUndo.AddUndoRedoClient(mPlayList), 0);
    }
    ~PlayListStoredDataTest() override
    {
        // mUndo is a member of this class and is destroyed before the base fixture, so the client
        // link is dropped while both ends still exist. Clearing the resolver keeps it from
        // answering in tests of other fixtures.
        mUndo.RemoveAllUndoRedoClients();
        CPlayList::InstallMissingFileResolver(nullptr);
    }

    // Writes a stereo file of constant value, hence two samples for each frame, and replaces a
    // file of the same name. Giving files different values makes their sound differ as well as
    // their names.
    std::string File(const std::string& inName, std::size_t inFrames, float inValue = 0.1f)
    {
        const std::string path = Path(inName);
        edtest::WriteFile(path, std::vector<float>(inFrames * 2, inValue), 2);
        return path;
    }

    // Three regions of two files with every stored property changed.
    void BuildEditedPlayList()
    {
        // mA and mC share a.aif on purpose: the round trip test later checks that two regions of
        // one file end up with one opened file.
        mA = Add(File("a.aif", 90000));
        mB = Add(File("b.aif", 120000, 0.2f));
        mC = Add(Path("a.aif"), true, 0, 1000, 60000);
        // A failed ASSERT in a helper returns from the helper alone, and the calling test goes on.
        // The checks here therefore report a bad setup but do not stop the test that asked for it.
        ASSERT_GT(mC, 0);
        const CXString name("Intro");
        CPlayList::TextParams nameParams{mA, &name};
        ASSERT_EQ(mPlayList->DoCommand(kPLCmdSetRegionName, &nameParams), 0);
        CPlayList::TrackValueParams gain{mB, 0.5, 0.0};
        ASSERT_EQ(mPlayList->DoCommand(kPLCmdSetRegionGain, &gain), 0);
        // The fade-in of one region gets a length and a curve point, and the fade-out of another
        // gets a length and the manual flag. Mixing up the two fades or two regions in the record
        // would therefore show in the block.
        ASSERT_EQ(mPlayList->DoSetRegionFadeLength(CPlayListRegion::kFadeIn, mB, 4000.0), 0);
        ASSERT_EQ(mPlayList->DoSetRegionFadeControlPoint(CPlayListRegion::kFadeIn, mB, 0.25f, 0.8f), 0);
        ASSERT_EQ(mPlayList->DoSetRegionFadeLength(CPlayListRegion::kFadeOut, mC, 3000.0), 0);
        ASSERT_EQ(mPlayList->DoSetRegionFadeLenManualMode(CPlayListRegion::kFadeOut, mC, true), 0);
        CPlayList::TrackValueParams move{mC, 5000.0, 0.0};
        ASSERT_EQ(mPlayList->DoCommand(kPLCmdMoveRegionBy, &move), 0);
        // CD tracks are edited by ID, not by position, so the second track's ID is looked up once,
        // after the regions that give rise to it have been added.
        const std::int32_t track2 = mPlayList->CDIndexToCDTrackID(2);
        ASSERT_EQ(mPlayList->DoSetCDTrackISRCCode(track2, CXString("USRC17607839"), true), 0);
        ASSERT_EQ(mPlayList->DoSetCDTrackCopyProt(track2, 0), 0);
        ASSERT_EQ(mPlayList->DoSetCDTrackEmphasis(track2, 1), 0);
        ASSERT_EQ(mPlayList->DoSetCDTrackPause(track2, 30000, false), 0);
        ASSERT_EQ(mPlayList->DoSetCDTrackTitle(track2, CXString("Second")), 0);
        CDTextRecord text;
        text.performer = CXString("The Band");
        ASSERT_EQ(mPlayList->DoSetCDTrackCDTextRecord(track2, &text), 0);
        ExpectRules();
    }

    // The length reported to the caller must match the bytes really written, so each test that
    // writes a record checks this too.
    std::vector<unsigned char> Write(CPlayList* inPlayList)
    {
        MemoryStream stream;
        std::uint32_t length = 0;
        EXPECT_EQ(inPlayList->WriteProjectData(&stream, &length), 0);
        EXPECT_EQ(length, stream.Bytes().size());
        return stream.Bytes();
    }

    // Hands back the status instead of asserting, since many callers expect a failure. An empty
    // vector may have a null data pointer, so nothing is written for it, and the rewind is needed
    // because writing leaves the stream at its end.
    OSStatus Read(CPlayList* inPlayList, const std::vector<unsigned char>& inBytes)
    {
        MemoryStream stream;
        if (!inBytes.empty())
            stream.WriteBlock(inBytes.data(), static_cast<std::int64_t>(inBytes.size()));
        stream.Rewind();
        return inPlayList->ReadProjectData(&stream, nullptr);
    }

    // Region IDs, zero until a test adds its regions. They are expected to survive a write and a
    // read, which lets tests look up regions in another PlayList by the same values.
    std::int32_t mA = 0, mB = 0, mC = 0;
    CUndoRedoManager mUndo;
};

// A fresh PlayList released at the end of the test.
struct FreshPlayList {
    // Released rather than deleted, in keeping with the reference counting used for it. Copying is
    // disabled below because two holders would release the same PlayList twice.
    CPlayList* playList = new CPlayList();
    FreshPlayList() { EXPECT_EQ(playList->Initialize(nullptr, 0, CPlayList::kDefaultBufferFrames, 0), 0); }
    ~FreshPlayList() { playList->Release(nullptr); }
    FreshPlayList(const FreshPlayList&) = delete;
    FreshPlayList& operator=(const FreshPlayList&) = delete;
};

// Compares the undo block of the original with that of a fresh PlayList that read the record, so
// one comparison covers the stored properties. The disc code belongs to the burner class and is
// checked on its own.
TEST_F(PlayListStoredDataTest, ARecordReadBackGivesTheSameRegionsCDTracksAndDiscCode)
{
    BuildEditedPlayList();
    auto* burner = new CAudioCDROMBurner();
    mPlayList->SetAudioCDROMBurner(burner);
    ASSERT_EQ(CAudioCDROMBurner::SetEAN_UPCCode("4006381333931", true), 0);
    const std::vector<unsigned char> record = Write(mPlayList);
    const std::vector<unsigned char> before = UndoBlockPeek::Take(mPlayList);
    // The disc code is set through a static call and shared by both PlayLists. Without clearing it
    // here, the later check would pass even if the record had not kept the code.
    ASSERT_EQ(CAudioCDROMBurner::SetEAN_UPCCode("", false), 0);

    FreshPlayList fresh;
    fresh.playList->SetAudioCDROMBurner(burner);
    ASSERT_EQ(Read(fresh.playList, record), 0);
    // IDs, ranges, offsets, names, gains, fades and their curves, manual
    // flags and the CD tracks with their pauses, codes, flags and texts.
    EXPECT_EQ(UndoBlockPeek::Take(fresh.playList), before);
    EXPECT_EQ(CAudioCDROMBurner::GetEAN_UPCCode(), "4006381333931");
    EXPECT_EQ(fresh.playList->CheckTimelineRules(), "");
    EXPECT_EQ(fresh.playList->CheckCDTrackRules(), "");
    EXPECT_TRUE(gAskedPositions.empty());
    // The two regions of a.aif play through one opened file.
    EXPECT_EQ(fresh.playList->GetRegionPrmsByID(mA)->GetAudioFileModifier(),
              fresh.playList->GetRegionPrmsByID(mC)->GetAudioFileModifier());
    EXPECT_NE(fresh.playList->GetRegionPrmsByID(mA)->GetAudioFileModifier(),
              fresh.playList->GetRegionPrmsByID(mB)->GetAudioFileModifier());
    // A region made later takes an ID above every stored one.
    const std::int32_t later = Add(Path("b.aif"));
    EXPECT_GT(later, std::max({mA, mB, mC}));
    // Both PlayLists let go of the burner before it is released: fresh lives on to the end of the
    // scope and would otherwise still point at it while being torn down.
    fresh.playList->SetAudioCDROMBurner(nullptr);
    mPlayList->SetAudioCDROMBurner(nullptr);
    burner->Release(nullptr);
    // The static code outlives this test, so it is emptied for the tests that follow.
    CAudioCDROMBurner::SetEAN_UPCCode("", false);
}

// The record keeps its texts as Mac Roman length-byte strings: a text with
// characters outside Mac Roman, or longer than 255 characters, is named so
// that the save can tell the user; texts Mac Roman holds are not.
TEST_F(PlayListStoredDataTest, TheTextsTheRecordCannotKeepAsTypedAreNamed)
{
    BuildEditedPlayList();
    auto* burner = new CAudioCDROMBurner();
    mPlayList->SetAudioCDROMBurner(burner);
    CDTextRecord* disc = CAudioCDROMBurner::GetDiscCDTextRecord();
    ASSERT_NE(disc, nullptr);
    // The disc texts are edited in place through a pointer obtained from the burner class, so a
    // copy is kept and put back at the end of the test.
    const CDTextRecord discBefore = *disc;
    disc->performer = CXString("Café Zoë ©");
    EXPECT_TRUE(mPlayList->FindTextsNotKeptAsTyped().empty());

    const CXString name("東京");
    CPlayList::TextParams nameParams{mA, &name};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdSetRegionName, &nameParams), 0);
    const std::int32_t track2 = mPlayList->CDIndexToCDTrackID(2);
    CDTextRecord text;
    text.title = CXString("日本語のタイトル");
    text.performer = CXString("Ελληνικά");
    // One letter is enough to lose a text: Mac Roman has the á but not the ř.
    text.composer = CXString("Dvořák");
    text.message = CXString("Привет");
    ASSERT_EQ(mPlayList->DoSetCDTrackCDTextRecord(track2, &text), 0);
    // Plain ASCII, so what makes it fail is its length: 300 characters against the 255 that a
    // length byte can count.
    ASSERT_EQ(mPlayList->DoSetCDTrackComment(track2, CXString(std::string(300, 'a'))), 0);
    disc->title = CXString("Δίσκος");

    // The order counts, as whole vectors are compared: regions first, then the track's texts, then
    // the disc. A long text is quoted by its first 60 characters and an ellipsis. The disc
    // performer set earlier is absent because Mac Roman can hold it.
    const std::vector<std::string> expected = {
        "Region 1 name: \"東京\"",
        "Track 2 title: \"日本語のタイトル\"",
        "Track 2 performer: \"Ελληνικά\"",
        "Track 2 composer: \"Dvořák\"",
        "Track 2 message: \"Привет\"",
        "Track 2 comment: \"" + std::string(60, 'a') + "...\"",
        "Disc title: \"Δίσκος\"",
    };
    EXPECT_EQ(mPlayList->FindTextsNotKeptAsTyped(), expected);
    // The record is still written, in its own layout.
    EXPECT_FALSE(Write(mPlayList).empty());
    *disc = discBefore;
    burner->Release(nullptr);
}

TEST_F(PlayListStoredDataTest, AnEmptyPlayListReadsBackEmpty)
{
    // The record is taken before the edits and read over a filled PlayList, so this also shows
    // that a read replaces the contents instead of adding to them.
    const std::vector<unsigned char> record = Write(mPlayList);
    BuildEditedPlayList();
    ASSERT_EQ(Read(mPlayList, record), 0);
    EXPECT_EQ(mPlayList->GetRegionsCount(), 0u);
    EXPECT_EQ(mPlayList->GetCDTracksCount(), 0u);
}

// Older layouts, built byte by byte after the generator's own data.
TEST_F(PlayListStoredDataTest, RecordsOfVersions40And42Read)
{
    const std::string file = File("old.aif", 50000);
    const std::vector<unsigned char> empty = Write(mPlayList);
    // An empty record ends with code, version, N, M and the disc flag.
    const std::vector<unsigned char> generator(empty.begin(), empty.end() - 17);
    // Appends the highest byte first whatever the machine's byte order. For example 777, which is
    // 0x309, becomes 00 00 03 09.
    const auto be32 = [](std::vector<unsigned char>& v, std::uint32_t x) {
        for (int s = 24; s >= 0; s -= 8)
            v.push_back(static_cast<unsigned char>(x >> s));
    };
    // Copies the bit pattern with memcpy, since reading a float through an integer pointer is
    // undefined. 0.75f has the bits 0x3F400000 and goes out as 3F 40 00 00.
    const auto beFloat = [&](std::vector<unsigned char>& v, float f) {
        std::uint32_t x = 0;
        std::memcpy(&x, &f, 4);
        be32(v, x);
    };
    // The upper 32 bits go first, so the eight bytes together are big-endian: 0.5 starts with 3F
    // E0, followed by zeros.
    const auto beDouble = [&](std::vector<unsigned char>& v, double d) {
        std::uint64_t x = 0;
        std::memcpy(&x, &d, 8);
        be32(v, static_cast<std::uint32_t>(x >> 32));
        be32(v, static_cast<std::uint32_t>(x));
    };
    // The old fade: ID, length, then the big-endian image of the curve.
    const auto oldFade = [&](std::vector<unsigned char>& v, std::uint32_t id, std::uint32_t length, double x,
                             double y) {
        be32(v, id);
        be32(v, length);
        be32(v, 3);
        be32(v, 1);
        beDouble(v, x);
        for (int i = 1; i < 64; ++i)
            beDouble(v, 0.0);
        beDouble(v, y);
        for (int i = 1; i < 64; ++i)
            beDouble(v, 0.0);
        v.resize(v.size() + 1036 - 4 - 4 - 1024);
    };
    struct Case {
        float version;
        bool discFlag;
    };
    // The two cases differ in three places: the version number, the layout of the CD track and the
    // disc flag at the end, which the 4.0 record lacks.
    for (const Case c : {Case{4.0f, false}, Case{4.2f, true}}) {
        SCOPED_TRACE(c.version);
        std::vector<unsigned char> v = generator;
        v.insert(v.end(), {'a', 'G', 'e', 'n'});
        beFloat(v, c.version);
        // One region follows. Its source file is stored as a 32-bit length and the path's bytes,
        // whereas its name further down uses a single length byte.
        be32(v, 1);
        be32(v, static_cast<std::uint32_t>(file.size()));
        v.insert(v.end(), file.begin(), file.end());
        be32(v, 777);   // ID
        be32(v, 2000);  // start
        be32(v, 30000); // length
        v.push_back(3);
        v.insert(v.end(), {'O', 'l', 'd'});
        be32(v, 0);            // offset
        beFloat(v, 0.75f);     // gain
        // The fade with ID 0 is the fade-in: its length of 1500 and its point (0.3, 0.7) are what
        // the checks below expect there. The second fade has no length.
        oldFade(v, 0, 1500, 0.3, 0.7);
        oldFade(v, 1, 0, 0.5, 0.5);
        v.push_back(1); // fade-in manual
        v.push_back(0);
        be32(v, 1); // block of one odd byte and its pad
        v.push_back(0);
        // One CD track: the older internal layout for 4.0, the project record after.
        CPlayListCDTrackPrms track(0, 0, 30000, CXString("Old Track"), 777, "USRC17607839", 0, 1);
        MemoryStream trackBytes;
        ASSERT_EQ(c.version < 4.1f ? track.WriteInternalDataToStream(&trackBytes)
                                   : track.WriteProjectData(&trackBytes, nullptr),
                  0);
        be32(v, 1);
        v.insert(v.end(), trackBytes.Bytes().begin(), trackBytes.Bytes().end());
        if (c.discFlag)
            v.push_back(0);

        // Both cases read into the same PlayList, so the counts of one in the second pass also
        // show that the first pass's region and track were replaced.
        ASSERT_EQ(Read(mPlayList, v), 0);
        ASSERT_EQ(mPlayList->GetRegionsCount(), 1u);
        CPlayList::PlayListRegionInfo info;
        ASSERT_EQ(mPlayList->GetRegionInfo(1, info), 0);
        EXPECT_EQ(info.id, 777);
        EXPECT_EQ(info.start, 2000u);
        EXPECT_EQ(info.length, 30000u);
        EXPECT_EQ(info.name.GetUTF8(), "Old");
        EXPECT_FLOAT_EQ(info.gain, 0.75f);
        EXPECT_EQ(info.fadeIn.GetFadeLength(), 1500u);
        EXPECT_EQ(info.fadeInManual, 1);
        const CPlayListRegion::Fade in =
            mPlayList->GetRegionPrmsByID(777)->GetPlayListRegionRef()->GetItemFade(CPlayListRegion::kFadeIn);
        // The point was stored as doubles and is compared as floats, so the check allows for
        // rounding in the narrowing.
        EXPECT_FLOAT_EQ(in.x, 0.3f);
        EXPECT_FLOAT_EQ(in.y, 0.7f);
        ASSERT_EQ(mPlayList->GetCDTracksCount(), 1u);
        EXPECT_EQ(mPlayList->GetCDTrackPrmsByCDIndex(1)->GetCDTrackISRCCode(), "USRC17607839");
        EXPECT_EQ(mPlayList->GetCDTrackPrmsByCDIndex(1)->GetCDTrackTitle().GetUTF8(), "Old Track");
    }
}

// Damaged and hostile records answer a failure and leave the PlayList as it was.
TEST_F(PlayListStoredDataTest, DamagedRecordsLeaveThePlayListAsItWas)
{
    BuildEditedPlayList();
    const std::vector<unsigned char> good = Write(mPlayList);
    const std::vector<unsigned char> before = UndoBlockPeek::Take(mPlayList);
    const std::vector<unsigned char> empty = [&] {
        FreshPlayList fresh;
        return Write(fresh.playList);
    }();
    // Index of the first byte of the region count: the empty record's size less 17, plus 8 for the
    // code and the version. It is used on the good record too, which relies on the data before the
    // code having the same length in both.
    const std::size_t countAt = empty.size() - 17 + 8; // generator data, code, version
    std::vector<std::vector<unsigned char>> records;
    // The first cut ends just before the region count and the following ones come every 97 bytes,
    // so breaks fall in many different fields. The loop stops short of the full size, so each of
    // these records really lacks bytes.
    for (std::size_t cut = countAt; cut < good.size(); cut += 97)
        records.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    auto hugeCount = good;
    // Changes the highest byte of the big-endian count, which then claims at least 0x7F000000
    // regions, over two billion. The reader has to refuse this by itself, since the rest of the
    // record is intact.
    hugeCount[countAt] = 0x7F;
    records.push_back(hugeCount);
    auto foreign = good;
    // Eight bytes before the count is the first letter of the code, so the record no longer
    // carries the expected mark.
    foreign[countAt - 8] = 'x';
    records.push_back(foreign);
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(Read(mPlayList, records[i]), 0);
        // Checked after every record on the same PlayList. A read that changed something before
        // failing would show here at the record that caused it.
        EXPECT_EQ(UndoBlockPeek::Take(mPlayList), before);
    }
    // The failures must come from the record itself; the user is not to be asked about files for a
    // record that cannot be read.
    EXPECT_TRUE(gAskedPositions.empty());
}

// A record read from a file, as projects and PlayList files are: the same
// PlayList, and the file left just after the record, whatever follows it;
// a cut record fails and leaves the PlayList as it was.
TEST_F(PlayListStoredDataTest, ARecordInAFileReadsAndLeavesTheFileAfterIt)
{
    BuildEditedPlayList();
    const std::vector<unsigned char> record = Write(mPlayList);
    const std::vector<unsigned char> before = UndoBlockPeek::Take(mPlayList);
    struct Case {
        const char* name;
        std::size_t keep;      // bytes of the record in the file
        std::string after;     // what follows it
        bool reads;
    };
    const Case cases[] = {
        {"whole, then more", record.size(), "TAIL", true},
        {"whole, at the end", record.size(), "", true},
        {"cut", record.size() - 40, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("record.bin");
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(c.keep));
            out << c.after;
        }
        // The custom deleter closes and releases the file on every way out, including a failed
        // ASSERT below. As held is declared before fresh, the PlayList is destroyed first and the
        // file after it.
        std::unique_ptr<CFile, void (*)(CFile*)> held(new CFile(FSRef{path}), [](CFile* inFile) {
            inFile->CloseDataFork();
            inFile->Release(nullptr);
        });
        CFile& file = *held;
        ASSERT_EQ(file.OpenDataFork(FileForks::kReadPermission), 0);
        FreshPlayList fresh;
        const std::vector<unsigned char> previous = UndoBlockPeek::Take(fresh.playList);
        std::uint32_t length = 0;
        // Reads straight from the file rather than from a memory copy, so the reader must find the
        // end of the record by its contents and not by the end of the data.
        const OSStatus status = fresh.playList->ReadProjectData(&file, &length);
        if (c.reads) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(UndoBlockPeek::Take(fresh.playList), before);
            EXPECT_EQ(length, record.size());
            // The position matters to a caller that keeps its own data behind the record and goes
            // on reading from here.
            EXPECT_EQ(file.GetMarker(), static_cast<std::int64_t>(record.size()));
            char tail[4] = {};
            // The count goes in as the 4 bytes wanted and must come back as the bytes obtained: 4
            // with TAIL behind the record, 0 when the record ends the file. The call's status is
            // not looked at, since reading at the end may report an error.
            std::int64_t count = 4;
            file.GetBytes(tail, count);
            EXPECT_EQ(std::string(tail, static_cast<std::size_t>(count)), c.after);
        } else {
            EXPECT_NE(status, 0);
            EXPECT_EQ(UndoBlockPeek::Take(fresh.playList), previous);
        }
    }
}

TEST_F(PlayListStoredDataTest, MissingSourceFilesAreReplacedFoundInAFolderOrAbortTheRead)
{
    mA = Add(File("one.aif", 40000));
    mB = Add(File("two.aif", 40000));
    mC = Add(File("three.aif", 40000));
    // The record is written while the files are still in place, so it names their old paths. After
    // the renames below, none of the three can be found there.
    const std::vector<unsigned char> record = Write(mPlayList);
    // The files move away: two into a folder, one renamed.
    fs::create_directories(mDir / "moved");
    fs::rename(Path("one.aif"), mDir / "moved" / "one.aif");
    fs::rename(Path("two.aif"), mDir / "moved" / "two.aif");
    fs::rename(Path("three.aif"), Path("renamed.aif"));

    struct Case {
        const char* name;
        std::vector<MissingAnswer> answers;
        OSStatus status;
        std::vector<std::int32_t> asked;
    };
    const std::string folder = (mDir / "moved").string();
    // In the first case question 1 is answered with the folder, which holds one.aif and also
    // two.aif. three.aif is not there, so a second question comes for position 3 and gets the
    // renamed file. In the abort case the empty queue answers 2 at the first question, and no
    // further one may follow.
    const Case cases[] = {
        // Change Folder for the first finds the second there without a question.
        {"folder then replace", {{3, folder}, {1, Path("renamed.aif")}}, 0, {1, 3}},
        {"abort", {}, kStatusUserCanceled, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gAnswers = c.answers;
        gAskedPositions.clear();
        gProblems.clear();
        const std::vector<unsigned char> before = UndoBlockPeek::Take(mPlayList);
        EXPECT_EQ(Read(mPlayList, record), c.status);
        EXPECT_EQ(gAskedPositions, c.asked);
        // One empty text is expected for each question: a file that is simply missing comes
        // without a reason, unlike a file that is present but cannot be used.
        EXPECT_EQ(gProblems, std::vector<std::string>(c.asked.size()));
        if (c.status == 0) {
            ASSERT_EQ(mPlayList->GetRegionsCount(), 3u);
            EXPECT_EQ(mPlayList->GetRegionPrmsByID(mA)->GetPlayListRegionRef()->GetFileRef().path,
                      folder + "/one.aif");
            EXPECT_EQ(mPlayList->GetRegionPrmsByID(mC)->GetPlayListRegionRef()->GetFileRef().path,
                      Path("renamed.aif"));
        } else {
            // Abort keeps the PlayList the user had: a later Save must not
            // write an emptied PlayList over its file.
            EXPECT_EQ(mPlayList->GetRegionsCount(), 3u);
            EXPECT_EQ(UndoBlockPeek::Take(mPlayList), before);
        }
    }
}

// Each PlayList edit is one history entry, and Undo gives back the block
// byte for byte; Redo gives back the edit.
TEST_F(PlayListStoredDataTest, EachEditIsOneStepAndUndoRestoresTheBlockExactly)
{
    BuildEditedPlayList();
    const std::string extra = File("extra.aif", 50000, 0.3f);
    const std::int32_t track2 = mPlayList->CDIndexToCDTrackID(2);
    // These strings and the parameter blocks below are captured by reference in the cases and
    // passed on as pointers, so they have to live until the loop has run.
    const CXString isrc("GBAYE0601498"), title("Renamed");
    CPlayList::ISRCParams isrcParams{track2, &isrc, nullptr};
    CPlayList::TextParams titleParams{track2, &title};
    CPlayList::TrackValueParams deleteless{0, 0.0, 0.0};
    CPlayList::PlayListSetAllPauseMsg pauses{44100, 1, 1};
    // A drag: its begin, one change and its end make one step.
    const auto dragged = [&](std::int32_t inBegin, void* inBeginParam, std::int32_t inChange,
                             CPlayList::TrackValueParams inParams, std::int32_t inEnd) {
        mPlayList->DoCommand(inBegin, inBeginParam);
        const OSStatus status = mPlayList->DoCommand(inChange, &inParams);
        mPlayList->DoCommand(inEnd, nullptr);
        return status;
    };
    struct Case {
        const char* name;
        std::function<OSStatus()> edit;
    };
    // Each case is undone at the end of its pass, so all start from the same PlayList and may use
    // mA, mB, mC and track2 freely, even after a case that deletes one of them.
    const std::vector<Case> cases = {
        {"add", [&] { return Add(extra) > 0 ? 0 : 1; }},
        {"delete", [&] { return mPlayList->DoCommand(kPLCmdDeleteRegion, &mA); }},
        {"move", [&] {
             CPlayList::TrackValueParams p{mB, 200000.0, 0.0};
             return mPlayList->DoCommand(kPLCmdMoveRegionTo, &p);
         }},
        {"trim", [&] {
             return dragged(kPLCmdBeginTrimStart, nullptr, kPLCmdTrimRegionStart, {mB, 700.0, 0.0}, kPLCmdEndTrimStart);
         }},
        {"cut", [&] {
             CPlayList::TrackValueParams p{mB, 10000.0, 0.0};
             return mPlayList->DoCommand(kPLCmdCutRegion, &p);
         }},
        {"reorder", [&] {
             CPlayList::TrackValueParams p{mC, 1.0, 0.0};
             return mPlayList->DoCommand(kPLCmdSetRegionPlayOrder, &p);
         }},
        {"fade", [&] {
             return dragged(kPLCmdBeginFadeOut, &deleteless, kPLCmdSetFadeOutLength, {mA, 2500.0, 0.0}, kPLCmdEndFadeOut);
         }},
        {"gain", [&] {
             return dragged(kPLCmdBeginGain, &deleteless, kPLCmdSetRegionGain, {mA, 0.25, 0.0}, kPLCmdEndGain);
         }},
        {"isrc", [&] { return mPlayList->DoCommand(kPLCmdSetCDTrackISRC, &isrcParams); }},
        {"title", [&] { return mPlayList->DoCommand(kPLCmdSetCDTrackTitle, &titleParams); }},
        {"delete cd track", [&] { return mPlayList->DoCommand(kPLCmdDeleteCDTrack, &titleParams.id); }},
        {"set all pauses", [&] { return mPlayList->DoCommand(kPLCmdSetAllPauses, &pauses); }},
        {"fade curve point", [&] {
             CPlayList::TrackValueParams p{mA, 0.3, 0.7};
             return mPlayList->DoCommand(kPLCmdSetFadeOutPoint, &p);
         }},
        {"reset fade curve", [&] { return mPlayList->DoCommand(kPLCmdResetFadeInCurve, &mB); }},
        {"region length", [&] {
             CPlayList::TrackValueParams p{mB, 100000.0, 0.0};
             return mPlayList->DoCommand(kPLCmdSetRegionLength, &p);
         }},
        {"trim end", [&] {
             return dragged(kPLCmdBeginTrimEnd, nullptr, kPLCmdTrimRegionEnd, {mA, -900.0, 0.0}, kPLCmdEndTrimEnd);
         }},
        {"duplicate", [&] {
             CPlayList::TrackValueParams p{mA, 3.0, 0.0};
             return mPlayList->DoCommand(kPLCmdDuplicateRegion, &p);
         }},
        {"copy protection", [&] {
             CPlayList::TrackValueParams p{track2, 1.0, 0.0};
             return mPlayList->DoCommand(kPLCmdSetCDTrackCopyProt, &p);
         }},
        {"emphasis", [&] {
             CPlayList::TrackValueParams p{track2, 0.0, 0.0};
             return mPlayList->DoCommand(kPLCmdSetCDTrackEmphasis, &p);
         }},
        {"pause auto", [&] {
             CPlayList::TrackValueParams p{track2, 1.0, 0.0};
             return mPlayList->DoCommand(kPLCmdSetCDTrackPauseAuto, &p);
         }},
        {"cd comment", [&] { return mPlayList->DoCommand(kPLCmdSetCDTrackComment, &titleParams); }},
        {"split cd track", [&] {
             std::uint32_t at = 20000;
             return mPlayList->DoCommand(kPLCmdSplitCDTrack, &at);
         }},
        {"cd-track sheet", [&] {
             // Begin and end enclose three separate commands, which together must count as one
             // step in the history. The statuses in between are not returned; the loop checks the
             // closing command's status and the number of steps.
             mPlayList->DoCommand(kPLCmdBeginCDTrackSheet, nullptr);
             CPlayList::TrackValueParams pause{track2, 44100.0, 0.0};
             mPlayList->DoCommand(kPLCmdSetCDTrackPause, &pause);
             // The start is worked out after the pause command has run, so it is 60000 frames past
             // the track's start as it stands at that moment.
             CPlayList::TrackValueParams start{track2, 60000.0 + mPlayList->GetCDTrackPrmsByID(track2)->GetCDTrackStart(), 0.0};
             mPlayList->DoCommand(kPLCmdSetCDTrackStart, &start);
             CDTextRecord text;
             text.performer = CXString("Another Band");
             CPlayList::CDTextParams textParams{track2, &text};
             mPlayList->DoCommand(kPLCmdSetCDTrackCDText, &textParams);
             return mPlayList->DoCommand(kPLCmdEndCDTrackSheet, nullptr);
         }},
        {"pause move", [&] {
             mPlayList->DoCommand(kPLCmdBeginCDTrackSheet, nullptr);
             CPlayList::TrackValueParams pause{track2, 10000.0, 0.0};
             mPlayList->DoCommand(kPLCmdSetCDTrackPauseMove, &pause);
             return mPlayList->DoCommand(kPLCmdEndCDTrackSheet, nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> before = UndoBlockPeek::Take(mPlayList);
        // Read before the edit. Exactly one more afterwards shows that the edit was recorded and
        // was not split into several steps.
        const std::uint32_t steps = mUndo.GetCurrentActionIndex();
        ASSERT_EQ(c.edit(), 0);
        ASSERT_EQ(mUndo.GetCurrentActionIndex(), steps + 1);
        // The previous pass ended with an undo and so left a step that could be redone. A new edit
        // has to discard it.
        ASSERT_FALSE(mUndo.CanRedo());
        const std::vector<unsigned char> after = UndoBlockPeek::Take(mPlayList);
        // An edit without visible effect would make the undo and redo comparisons below pass
        // without proving anything.
        ASSERT_NE(after, before);
        ASSERT_EQ(mUndo.DoUndo(), 0);
        EXPECT_EQ(UndoBlockPeek::Take(mPlayList), before);
        ExpectRules();
        ASSERT_EQ(mUndo.DoRedo(), 0);
        EXPECT_EQ(UndoBlockPeek::Take(mPlayList), after);
        // The redo brought the edit back, so it is undone once more to give the next case the
        // starting state.
        ASSERT_EQ(mUndo.DoUndo(), 0);
    }
}

} // namespace

// A file that is there but cannot give its region the stored sound (replaced
// by one at another rate, by one that ends before the region starts, by
// something that is not audio) is asked about by its position with the
// reason, like a missing file, before the PlayList changes: the user
// replaces it, or aborts and nothing is half read.
TEST_F(PlayListStoredDataTest, AFileThatCannotServeItsRegionIsAskedAboutBeforeThePlayListChanges)
{
    // Run again before each case, because a case overwrites one of the three files and the next
    // needs the other two, and the earlier one, in their original form.
    const auto writeAll = [this] {
        File("one.aif", 40000);
        File("two.aif", 40000, 0.2f);
        File("three.aif", 40000, 0.3f);
    };
    writeAll();
    mA = Add(Path("one.aif"));
    // This region starts at frame 20000 of a 40000-frame file, so a shorter file can either end
    // before the region or cut into it.
    mB = Add(Path("two.aif"), true, 0, 20000, 40000);
    mC = Add(Path("three.aif"));
    ASSERT_GT(mC, 0);
    const std::vector<unsigned char> record = Write(mPlayList);
    // Closed, so that the files are read again from the disk.
    ASSERT_EQ(mPlayList->DoClearPlayList(), 0);
    const std::string good = File("good.aif", 40000, 0.4f);

    struct Case {
        const char* name;
        const char* file;     // replaced before the read
        int frames;           // 0: not audio
        int rate;
        std::vector<MissingAnswer> answers;
        OSStatus status;
        std::vector<std::int32_t> asked;
        const char* problem;  // part of the reason given
        // Length expected of the second region after the read: 40000 - 20000 = 20000 with a full
        // file, 30000 - 20000 = 10000 with the cut one. The aborting cases leave the loop before
        // it is used.
        std::uint32_t secondLength;
    };
    // A file of 10000 frames ends before the region's start at 20000 and is asked about, while one
    // of 30000 still reaches into it, so the region is shortened without a question. A wrong rate
    // is asked about even in the first region, so the first file does not decide the rate for the
    // others.
    const Case cases[] = {
        {"ends before the region", "two.aif", 10000, 44100, {{1, good}}, 0, {2}, "starts at frame 20000", 20000},
        {"cut within the region", "two.aif", 30000, 44100, {}, 0, {}, "", 10000},
        {"other rate", "two.aif", 40000, 48000, {{1, good}}, 0, {2}, "at 48000 Hz", 20000},
        {"other rate of the first", "one.aif", 40000, 48000, {{1, good}}, 0, {1}, "at 48000 Hz", 20000},
        {"not audio", "two.aif", 0, 44100, {}, kStatusUserCanceled, {2}, "cannot be read as audio", 0},
        {"abort", "two.aif", 40000, 22050, {}, kStatusUserCanceled, {2}, "at 22050 Hz", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll();
        if (c.frames == 0)
            std::ofstream(Path(c.file), std::ios::binary | std::ios::trunc) << "not a sound";
        else
            edtest::WriteFile(Path(c.file), std::vector<float>(static_cast<std::size_t>(c.frames) * 2, 0.5f), 2, c.rate);
        gAnswers = c.answers;
        gAskedPositions.clear();
        gProblems.clear();
        // A new PlayList for each case, so that after an abort unchanged simply means no regions
        // and no CD tracks.
        FreshPlayList fresh;
        EXPECT_EQ(Read(fresh.playList, record), c.status);
        EXPECT_EQ(gAskedPositions, c.asked);
        if (!c.asked.empty()) {
            // One question with one reason: the replacement must be accepted without being asked
            // about again.
            ASSERT_EQ(gProblems.size(), 1u);
            EXPECT_NE(gProblems[0].find(c.problem), std::string::npos) << gProblems[0];
        }
        if (c.status != 0) {
            EXPECT_EQ(fresh.playList->GetRegionsCount(), 0u);
            EXPECT_EQ(fresh.playList->GetCDTracksCount(), 0u);
            continue;
        }
        ASSERT_EQ(fresh.playList->GetRegionsCount(), 3u);
        const std::string replaced = c.asked.empty() ? Path(c.file) : good;
        // Converting one side to std::string compares the characters; two plain char pointers
        // would be compared by address.
        const CPlayListRegion* asked = fresh.playList->GetRegionPrmsByID(c.file == std::string("one.aif") ? mA : mB)
                                           ->GetPlayListRegionRef();
        EXPECT_EQ(asked->GetFileRef().path, replaced);
        EXPECT_EQ(fresh.playList->GetRegionPrmsByID(mB)->GetPlayListRegionRef()->GetItemLength(), c.secondLength);
        EXPECT_EQ(fresh.playList->GetRegionPrmsByID(mC)->GetPlayListRegionRef()->GetFileRef().path,
                  Path("three.aif"));
        // Neither the file at another rate nor its replacement may change the PlayList's rate.
        EXPECT_EQ(fresh.playList->GetCurrentSampleRate(), 44100.0f);
    }
}
