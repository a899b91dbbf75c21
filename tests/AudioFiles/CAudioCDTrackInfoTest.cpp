// CD track descriptions: defaults from the PlayList's settings, Init and
// assignment, CD-Text records and their refusal, and releasing lists.

#include <gtest/gtest.h>

#include "CAudioCDTrackInfo.h"
#include "CPlayListDefaults.h"
#include "StatusCodes.h"

namespace {

// Restores the PlayList's defaults after a test that changes them.
class CDTrackInfoTest : public ::testing::Test {
protected:
    // Both defaults are static, so a value set by one test would still be in force in the next. 0
    // and 1 are the values that a description is expected to show when nothing was changed.
    void TearDown() override
    {
        CPlayListDefaults::SetPLCDTrackPEDefaultValue(0);
        CPlayListDefaults::SetPLCDTrackCPDefaultValue(1);
    }
};

// Counts its own deletion.
class TrackedFile : public CReferenceable {
public:
    // The flag must outlive the object, because the destructor writes through this pointer. A test
    // reads the flag to learn whether the last reference is gone.
    explicit TrackedFile(bool* outDeleted) : mDeleted(outDeleted) {}
    ~TrackedFile() override { *mDeleted = true; }

private:
    bool* mDeleted;
};

// A Pascal string: the first byte, 0x0C, is the length 12 of the text behind it. GetISRC is
// expected to give the text without that byte.
const unsigned char kISRC[] = "\x0C" "USRC17607839";

} // namespace

TEST_F(CDTrackInfoTest, DefaultsComeFromThePlayListAtConstruction)
{
    CAudioCDTrackInfo plain;
    EXPECT_TRUE(plain.GetFile().IsEmpty());
    EXPECT_EQ(plain.GetPause(), 0u);
    EXPECT_EQ(plain.GetEnd(), 0u);
    EXPECT_TRUE(plain.GetISRC().IsEmpty());
    EXPECT_EQ(plain.GetPreEmphasis(), 0);
    EXPECT_EQ(plain.GetCopyPermitted(), 1);
    EXPECT_EQ(plain.GetCDTextRecord()->genreCode, 1);
    EXPECT_TRUE(plain.GetCDTextRecord()->title.IsEmpty());

    CPlayListDefaults::SetPLCDTrackPEDefaultValue(1);
    CPlayListDefaults::SetPLCDTrackCPDefaultValue(0);
    // The defaults are read while a description is constructed. The new values therefore reach
    // this one, while the earlier one keeps the 0 and 1 it started with.
    CAudioCDTrackInfo changed;
    EXPECT_EQ(changed.GetPreEmphasis(), 1);
    EXPECT_EQ(changed.GetCopyPermitted(), 0);
    EXPECT_EQ(plain.GetPreEmphasis(), 0);
    EXPECT_EQ(plain.GetCopyPermitted(), 1);
}

TEST_F(CDTrackInfoTest, InitKeepsTextsPassedAsNull)
{
    const CXString title("Song"), performer("Band"), composer("Writer");
    const FSRef file{"/music/track 1.aif"};
    CAudioCDTrackInfo info(&file, 88200, 1000, 500000, kISRC, 1, 0, &title, &performer, nullptr, &composer, nullptr,
                           nullptr, 8);
    EXPECT_EQ(info.GetFile(), file);
    EXPECT_EQ(info.GetPause(), 88200u);
    EXPECT_EQ(info.GetStart(), 1000u);
    EXPECT_EQ(info.GetEnd(), 500000u);
    EXPECT_EQ(info.GetISRC(), "USRC17607839");

    const CXString newTitle("Other Song"), arranger("Arr\xC3\xA9");
    // Null means two things here. A null text keeps what the record holds, so performer and
    // composer survive, but a null file or ISRC clears the stored one. Calling Init again is thus
    // no full reset.
    EXPECT_EQ(info.Init(nullptr, 0, 0, 10, nullptr, 0, 1, &newTitle, nullptr, nullptr, nullptr, &arranger, nullptr, 3),
              0);
    const CDTextRecord* text = info.GetCDTextRecord();
    EXPECT_EQ(text->title, "Other Song");
    EXPECT_EQ(text->performer, "Band");
    EXPECT_EQ(text->composer, "Writer");
    EXPECT_EQ(text->arranger, "Arr\xC3\xA9");
    EXPECT_EQ(text->genreCode, 3);
    EXPECT_TRUE(info.GetFile().IsEmpty());
    EXPECT_TRUE(info.GetISRC().IsEmpty());
}

TEST_F(CDTrackInfoTest, AssignmentCopiesEverythingButTheAudioFile)
{
    const CXString title("T"), message("M");
    const FSRef file{"/a/b.wav"};
    // The flags outlive the descriptions, whose destructors release the files.
    bool sourceFileDeleted = false;
    bool destinationFileDeleted = false;
    CAudioCDTrackInfo source(&file, 1, 2, 3, kISRC, 1, 0, &title, nullptr, nullptr, nullptr, nullptr, &message, 21);
    // A new object starts with one reference, its creator's, and SetAudioFile adds the
    // description's own. The creator's must be released, or the count would not reach zero when
    // the description lets go and the flag would stay false.
    source.SetAudioFile(new TrackedFile(&sourceFileDeleted));
    source.GetAudioFile()->Release(nullptr); // the description holds the one reference now

    CAudioCDTrackInfo destination;
    destination.SetAudioFile(new TrackedFile(&destinationFileDeleted));
    destination.GetAudioFile()->Release(nullptr);

    // The destination lets go of its own file, which was the last reference, and ends with none.
    // It does not share the source's file, so that one must still be alive.
    destination = source;
    EXPECT_TRUE(destinationFileDeleted);
    EXPECT_EQ(destination.GetAudioFile(), nullptr);
    EXPECT_FALSE(sourceFileDeleted);
    EXPECT_EQ(destination.GetFile(), file);
    EXPECT_EQ(destination.GetEnd(), 3u);
    EXPECT_EQ(destination.GetISRC(), "USRC17607839");
    EXPECT_EQ(destination.GetPreEmphasis(), 1);
    EXPECT_EQ(destination.GetCopyPermitted(), 0);
    EXPECT_EQ(destination.GetCDTextRecord()->title, "T");
    EXPECT_EQ(destination.GetCDTextRecord()->message, "M");
    EXPECT_EQ(destination.GetCDTextRecord()->genreCode, 21);
}

TEST_F(CDTrackInfoTest, CDTextRecordIsCopiedInAndAMissingOneRefused)
{
    CAudioCDTrackInfo info;
    CDTextRecord record;
    record.title = "Title";
    record.songwriter = "Songwriter";
    record.genreCode = 12;
    EXPECT_EQ(info.SetCDTextRecord(&record), 0);
    EXPECT_EQ(info.GetCDTextRecord()->songwriter, "Songwriter");
    EXPECT_EQ(info.GetCDTextRecord()->genreCode, 12);
    // Changing the caller's record afterwards shows that the description holds a copy and not the
    // pointer.
    record.title = "Changed";
    EXPECT_EQ(info.GetCDTextRecord()->title, "Title");

    EXPECT_EQ(info.SetCDTextRecord(nullptr), ToShortStatus(kErrNilPointer));
    EXPECT_EQ(info.GetCDTextRecord()->title, "Title");
    EXPECT_EQ(info.GetCDTextRecord()->genreCode, 12);
}

TEST_F(CDTrackInfoTest, ReleasingAListReleasesEveryDescriptionOnce)
{
    TPPArray<CAudioCDTrackInfo*> list;
    auto* first = new CAudioCDTrackInfo;
    auto* second = new CAudioCDTrackInfo;
    // The count is now 2: one reference for the list to release and one for this test.
    second->AddRef(nullptr); // a second holder keeps it alive
    list.AddItem(first);
    list.AddItem(nullptr);
    list.AddItem(second);
    // The null entry is passed over and the list is emptied. The first description had a single
    // reference and is gone after this call, so it must not be touched again; the second drops
    // from 2 to 1.
    EXPECT_EQ(CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&list), 0);
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(second->GetNumOfReferences(), 1);
    second->Release(nullptr);
    EXPECT_EQ(CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(nullptr), ToShortStatus(kErrNilPointer));
}
