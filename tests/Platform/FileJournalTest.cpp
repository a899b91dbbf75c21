// Changes in place under a journal (all or nothing, also across a crash) and
// the save temporaries (locked while in use, swept when left behind).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "AppleDouble.h"
#include "AtomicReplace.h"
#include "FileFaults.h"
#include "FileForks.h"
#include "FileJournal.h"
#include "FileSystem.h"
#include "SaveTemporary.h"

namespace {

// Gives each test its own folder, named after the test, so the files, journals and temporaries of
// one do not meet those of another. The listing count in the leftover test relies on that folder
// holding nothing else.
class JournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFolder = std::string(std::getenv("VELMORA_HOME")) + "/journal-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(FileSystem::CreateFolders(mFolder), 0);
    }
    // An armed fault waits for the next matching call, so one that a failed test did not use up
    // has to be cleared before the next test opens or writes a file.
    void TearDown() override { FileFaults::Reset(); }

    std::string Path(const std::string& inName) const { return mFolder + "/" + inName; }

    static void WriteText(const std::string& inPath, const std::string& inText)
    {
        std::ofstream(inPath, std::ios::binary | std::ios::trunc) << inText;
    }
    static std::string ReadText(const std::string& inPath)
    {
        std::ifstream in(inPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        FileSystem::ListFolder(mFolder, names);
        return names;
    }

    std::string mFolder;
};

// A change: writes and cuts through an open fork.
using Change = std::function<OSStatus(std::int16_t)>;

OSStatus Put(std::int16_t inFork, std::int64_t inAt, const std::string& inText)
{
    return FileForks::Write(inFork, FileForks::kFromStart, inAt, inText.data(),
                            static_cast<std::int64_t>(inText.size()), nullptr);
}

} // namespace

TEST_F(JournalTest, ChangesCommitWholeOrRollBackToTheOldBytesAndLength)
{
    const std::string old = "0123456789abcdefghij";
    struct Case {
        const char* name;
        Change change;
        std::string committed;
    };
    // The old text is 20 bytes long. Writing four bytes at 18 grows it to 22, and a cut to 5 drops
    // 15, so a rollback has to bring back the length as well as the bytes.
    const Case cases[] = {
        {"overwrite", [](std::int16_t f) { return Put(f, 2, "XY"); }, "01XY456789abcdefghij"},
        {"grow", [](std::int16_t f) { return Put(f, 18, "TAIL"); }, "0123456789abcdefghTAIL"},
        {"cut", [](std::int16_t f) { return FileForks::SetSize(f, FileForks::kFromStart, 5); }, "01234"},
        {"cut then write over the same bytes twice",
         [](std::int16_t f) {
             // The cut leaves 0123, the write at 2 makes 01ABCDEFGH, and zz at 0 gives zzABCDEFGH.
             // A rollback has to end at the bytes from before the first step, not at those a later
             // step replaced.
             OSStatus s = FileForks::SetSize(f, FileForks::kFromStart, 4);
             if (s == 0)
                 s = Put(f, 2, "ABCDEFGH");
             if (s == 0)
                 s = Put(f, 0, "zz");
             return s;
         },
         "zzABCDEFGH"},
    };
    for (const Case& c : cases) {
        for (const bool commit : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (commit ? " committed" : " rolled back"));
            WriteText(Path("f"), old);
            std::int16_t fork = -1;
            ASSERT_EQ(FileForks::Open(Path("f"), FileForks::kReadWritePermission, fork), 0);
            ASSERT_EQ(FileForks::BeginJournal(fork), 0);
            // A fork carries one journal at a time: a second begin answers -47 and leaves the
            // first running, as the change and the successful end below show.
            EXPECT_EQ(FileForks::BeginJournal(fork), -47);
            EXPECT_TRUE(FileSystem::Exists(FileJournal::JournalPath(Path("f"))));
            ASSERT_EQ(c.change(fork), 0);
            EXPECT_EQ(FileForks::EndJournal(fork, commit), 0);
            EXPECT_EQ(FileForks::EndJournal(fork, commit), -38);
            FileForks::Close(fork);
            EXPECT_EQ(ReadText(Path("f")), commit ? c.committed : old);
            EXPECT_FALSE(FileSystem::Exists(FileJournal::JournalPath(Path("f"))));
        }
    }
}

TEST_F(JournalTest, AFailedWriteRollsBackAndAFullDiskAtTheJournalTouchesNothing)
{
    WriteText(Path("f"), "old content");
    std::int16_t fork = -1;
    ASSERT_EQ(FileForks::Open(Path("f"), FileForks::kReadWritePermission, fork), 0);
    ASSERT_EQ(FileForks::BeginJournal(fork), 0);
    // Armed after the journal has begun. Three of the 20 bytes reach the file at offset 4, so NEW
    // covers con and old content becomes old NEWtent; the journal still holds what is needed to
    // undo it.
    FileFaults::ShortNextWrite(3, ENOSPC);
    EXPECT_EQ(Put(fork, 4, "NEW CONTENT AND MORE"), -34);
    EXPECT_EQ(ReadText(Path("f")), "old NEWtent") << "torn until rolled back";
    ASSERT_EQ(FileForks::EndJournal(fork, false), 0);
    EXPECT_EQ(ReadText(Path("f")), "old content");
    // A fork closed in the middle of a change rolls it back too.
    ASSERT_EQ(FileForks::BeginJournal(fork), 0);
    ASSERT_EQ(Put(fork, 0, "NEW"), 0);
    // No end was called, so closing has to choose, and it chooses the old bytes: a change stays
    // only when it is committed.
    FileForks::Close(fork);
    EXPECT_EQ(ReadText(Path("f")), "old content");
    EXPECT_FALSE(FileSystem::Exists(FileJournal::JournalPath(Path("f"))));
    // A fork for reading has nothing to journal.
    ASSERT_EQ(FileForks::Open(Path("f"), FileForks::kReadPermission, fork), 0);
    EXPECT_EQ(FileForks::BeginJournal(fork), -61);
    FileForks::Close(fork);
}

TEST_F(JournalTest, AChangeCutShortByAKillIsRolledBackWhenTheFileIsNextOpened)
{
    WriteText(Path("song.aif"), "FORM old header and samples");
    const std::string path = Path("song.aif");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::int16_t fork = -1;
        // The child reports through its exit code, as a failed gtest check there would be recorded
        // in the child's copy of the test only. SIGKILL then ends it with no chance to close the
        // fork or run a destructor.
        if (FileForks::Open(path, FileForks::kReadWritePermission, fork) != 0 || FileForks::BeginJournal(fork) != 0 ||
            Put(fork, 5, "NEW") != 0 || FileForks::SetSize(fork, FileForks::kFromStart, 12) != 0)
            ::_exit(1);
        ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // An ordinary exit here means that a step in the child failed before the kill, and the checks
    // below would then say nothing about recovery.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadText(path), "FORM NEW hea");
    ASSERT_TRUE(FileSystem::Exists(FileJournal::JournalPath(path)));

    std::int16_t fork = -1;
    // Opening for reading is enough to start the rollback, so a reader does not see the half-made
    // change either.
    ASSERT_EQ(FileForks::Open(path, FileForks::kReadPermission, fork), 0);
    FileForks::Close(fork);
    EXPECT_EQ(ReadText(path), "FORM old header and samples");
    EXPECT_FALSE(FileSystem::Exists(FileJournal::JournalPath(path)));
}

TEST_F(JournalTest, ATornLastRecordIsIgnoredAndALiveChangeIsLeftAlone)
{
    const std::string path = Path("f");
    WriteText(path, "abcdefgh");
    std::int16_t fork = -1;
    ASSERT_EQ(FileForks::Open(path, FileForks::kReadWritePermission, fork), 0);
    ASSERT_EQ(FileForks::BeginJournal(fork), 0);
    ASSERT_EQ(Put(fork, 0, "XY"), 0);
    // Another opener while the change is alive: no rollback under its feet.
    std::int16_t other = -1;
    ASSERT_EQ(FileForks::Open(path, FileForks::kReadPermission, other), 0);
    FileForks::Close(other);
    EXPECT_EQ(ReadText(path), "XYcdefgh");
    // A crash in the middle of the next record: its write never happened.
    const std::string journal = FileJournal::JournalPath(path);
    const std::string complete = ReadText(journal);
    ASSERT_EQ(Put(fork, 4, "ZZ"), 0);
    const std::string withSecond = ReadText(journal);
    // The three bytes taken off below must come out of the second record alone, so that record has
    // to be longer than three bytes and the first stays whole.
    ASSERT_GT(withSecond.size(), complete.size() + 3);
    const int descriptor = FileForks::GetDescriptor(fork);
    // Goes to the descriptor directly and past the journal, so no third record is made and the
    // file reads XYcdefgh again.
    ASSERT_EQ(::pwrite(descriptor, "ef", 2, 4), 2) << "the second write undone by hand";
    std::string journalBytes = withSecond.substr(0, withSecond.size() - 3);
    journalBytes.back() ^= 0x55;
    // The live change ends; the torn journal is put back as a crash leaves it.
    std::string copy = journal + ".copy";
    WriteText(copy, journalBytes);
    ASSERT_EQ(FileForks::EndJournal(fork, true), 0);
    FileForks::Close(fork);
    ASSERT_EQ(::rename(copy.c_str(), journal.c_str()), 0);
    // Only the first record is usable; it puts ab back over XY and the file is whole again.
    EXPECT_EQ(FileJournal::Recover(path), 0);
    EXPECT_EQ(ReadText(path), "abcdefgh");
    EXPECT_FALSE(FileSystem::Exists(journal));
}

TEST_F(JournalTest, LeftoverTemporariesGoAtTheNextSaveAndHeldOnesStay)
{
    const std::string target = Path("take.aif");
    WriteText(target, "old");
    // One pipe brings each temporary's path to the parent, the other carries the byte that lets
    // the live writer finish.
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    // A writer that stays alive until told, and one killed in the middle.
    auto startWriter = [&](bool inKilled) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(30); // never outlives a failed test
            SaveTemporary temporary;
            if (temporary.Create(target, nullptr) != 0)
                ::_exit(1);
            WriteText(temporary.GetPath(), "partial");
            const std::string path = temporary.GetPath() + "\n";
            // The path is sent only once the temporary exists and has been written to, so when the
            // parent has read the line the file is there to be checked.
            if (::write(toParent[1], path.data(), path.size()) < 0)
                ::_exit(2);
            if (inKilled)
                ::raise(SIGKILL);
            // Blocks until the parent writes a byte. Leaving by _exit then skips the destructor of
            // the temporary, so its file stays behind for the sweep.
            char go = 0;
            if (::read(toChild[0], &go, 1) < 0)
                ::_exit(3);
            ::_exit(0);
        }
        std::string path;
        char character = 0;
        while (::read(toParent[0], &character, 1) == 1 && character != '\n')
            path.push_back(character);
        return std::make_pair(child, path);
    };
    const auto [live, held] = startWriter(false);
    const auto [killed, stale] = startWriter(true);
    // Waiting makes sure that the killed writer is gone, and its hold on the temporary with it,
    // before the save looks for leftovers.
    int status = 0;
    ::waitpid(killed, &status, 0);
    ASSERT_TRUE(FileSystem::Exists(stale));
    ASSERT_TRUE(FileSystem::Exists(held));
    // Another file's temporary in the same folder is not this file's.
    SaveTemporary otherFile;
    ASSERT_EQ(otherFile.Create(Path("other.aif"), nullptr), 0);
    // Release gives up the temporary without deleting it; it is one of the three files counted
    // below.
    otherFile.Release();

    AtomicReplace save(target);
    ASSERT_EQ(save.Begin(), 0);
    WriteText(save.GetTempPath(), "new");
    ASSERT_EQ(save.Commit(), 0);
    EXPECT_EQ(ReadText(target), "new");
    EXPECT_FALSE(FileSystem::Exists(stale)) << "left by a killed save";
    EXPECT_TRUE(FileSystem::Exists(held)) << "still being written";
    EXPECT_EQ(Names().size(), 3u) << "the file, the held temporary, the other file's leftover and nothing else";

    ASSERT_EQ(::write(toChild[1], "g", 1), 1);
    ::waitpid(live, &status, 0);
    // The sweep is called on its own here, without a save. It takes the file that was spared
    // above, now that no process holds it.
    SaveTemporary::RemoveStale(target);
    EXPECT_FALSE(FileSystem::Exists(held)) << "its writer is gone";
    for (const int descriptor : {toParent[0], toParent[1], toChild[0], toChild[1]})
        ::close(descriptor);
}

TEST_F(JournalTest, TemporariesCarryTheTypeTheirBytesCannotTell)
{
    FileInfo sd2;
    sd2.fileType = TypeCode("Sd2f");
    sd2.fileCreator = TypeCode("VLMR");
    FileInfo aiff;
    aiff.fileType = TypeCode("AIFF");
    aiff.fileCreator = TypeCode("VLMR");
    SaveTemporary withType;
    ASSERT_EQ(withType.Create(Path("new.sd2"), &sd2), 0);
    FileInfo back;
    ASSERT_EQ(FileSystem::GetFileInfo(withType.GetPath(), back), 0);
    EXPECT_EQ(back.fileType, TypeCode("Sd2f"));
    EXPECT_EQ(back.fileCreator, TypeCode("VLMR"));
    SaveTemporary selfDescribed;
    ASSERT_EQ(selfDescribed.Create(Path("new.aif"), &aiff), 0);
    EXPECT_FALSE(AppleDouble::HasCompanion(selfDescribed.GetPath())) << "an AIFF header names its type";
    const std::string path = withType.GetPath();
    withType.Delete();
    EXPECT_FALSE(FileSystem::Exists(path));
    EXPECT_FALSE(FileSystem::Exists(AppleDouble::CompanionPath(path)));
}
