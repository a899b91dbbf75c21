/*
 * Exercises the helpers that build file names, look for unused ones, hand out temporary names,
 * clear away what killed runs left, and answer questions about sizes, access and folders. Most
 * tests share a fixture that gives the running test a folder of its own under VELMORA_HOME. The
 * leftover tests fork a child that becomes a run with its own tag, leaves files behind and ends
 * through _exit, so its destructors do not run. The parent has to reap that child before it calls
 * RemoveLeftovers, because a run counts as ended once its lock is free. The results are then read
 * from the disk.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AppleDouble.h"
#include "CFileUtilities.h"
#include "CTempFileNames.h"
#include "CXFileUtilities.h"
#include "FileJournal.h"
#include "FileSystem.h"
#include "SaveTemporary.h"
#include "ScriptedAlertPresenter.h"
#include "ScriptedFileDialogs.h"
#include "UserFolders.h"

namespace {

// The folder carries the test's name, so files left by one test cannot disturb the number searches
// of another. There is no tear-down here that deletes it, so the tests count on a VELMORA_HOME
// that starts out fresh.
class FileUtilities : public ::testing::Test {
protected:
    void SetUp() override
    {
        // VELMORA_HOME must be set: getenv answers null otherwise, and a std::string cannot be
        // built from null.
        mFolder = std::string(std::getenv("VELMORA_HOME")) + "/utilities-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(FileSystem::CreateFolders(mFolder), 0);
    }

    // Returns the full path, so a call can be nested where a path is wanted. An existing file is
    // truncated and rewritten, not appended to.
    std::string Touch(const std::string& inRelative, const std::string& inContents = "x")
    {
        const std::string path = mFolder + "/" + inRelative;
        // Creates missing parents first, since opening a stream does not; "sub/5678" depends on
        // it.
        FileSystem::CreateFolders(FileSystem::GetParent(path));
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // it, so the contents are in the file before the path is returned.
        std::ofstream(path, std::ios::binary) << inContents;
        return path;
    }

    // Searches from 1 up to the largest 32-bit signed number, so the limit plays no part, and
    // strips the folder so that tests compare bare names.
    std::string NotExisting(const char* inBase, const char* inExtension)
    {
        const FSRef folder{mFolder};
        const CXString base(inBase);
        const CXString extension(inExtension);
        return FileSystem::GetName(
            CXFileUtilities::GetNotExistingFileCFURL(&folder, &base, &extension, 1, 2147483647));
    }

    std::string mFolder;
};

} // namespace

TEST_F(FileUtilities, SlashesInNamesBecomeDashes)
{
    // A slash inside a name would otherwise be read as a path separator and put the file in a
    // folder "Mix 1".
    EXPECT_EQ(CXFileUtilities::GetFullURLFromDirURLAndFileName(mFolder, CXString("Mix 1/2")), mFolder + "/Mix 1-2");
    // With its slash replaced, "../up" is the ordinary name "..-up" and can no longer climb to the
    // parent folder.
    EXPECT_EQ(CXFileUtilities::GetFullURLFromDirURLAndFileName(mFolder, CXString("../up")), mFolder + "/..-up");
    // An empty name, "." and ".." do not name a new entry in the folder, so the answer is an empty
    // string instead of a path.
    for (const char* refused : {"", ".", ".."})
        EXPECT_EQ(CXFileUtilities::GetFullURLFromDirURLAndFileName(mFolder, CXString(refused)), "") << refused;
    EXPECT_EQ(CXFileUtilities::GetFullURLFromDirURLAndFileName("", CXString("a")), "");
}

TEST_F(FileUtilities, NotExistingNamesAreNumberedBeforeTheExtension)
{
    EXPECT_EQ(NotExisting("Take.aif", ".aif"), "Take - 001.aif");
    Touch("Take - 001.aif");
    EXPECT_EQ(NotExisting("Take.aif", ".aif"), "Take - 002.aif");
    // Takes the numbers 2 to 99. The suffix begins with the three characters " - ", which
    // substr(3) drops because the literal already holds them.
    for (int number = 2; number < 100; ++number)
        Touch("Take - " + CXFileUtilities::NumberSuffix(number).substr(3) + ".aif");
    // Numbers are padded to three digits, so 100 follows 099 without a change of width.
    EXPECT_EQ(NotExisting("Take.aif", ".aif"), "Take - 100.aif");
    // A base that does not end with the extension gets none.
    EXPECT_EQ(NotExisting("Take", ".aif"), "Take - 001");
    // The extension is taken off first, the slash replaced and the number put in between: "Mix
    // 1/2" becomes "Mix 1-2", then " - 001" and ".wav" follow.
    EXPECT_EQ(NotExisting("Mix 1/2.wav", ".wav"), "Mix 1-2 - 001.wav");

    const FSRef folder{mFolder};
    const CXString base("Take.aif");
    const CXString extension(".aif");
    EXPECT_EQ(CXFileUtilities::GetNotExistingFileCFURL(&folder, &base, &extension, 1, 50), "")
        << "every number below the limit is taken";
    // A missing folder or a missing base name gives an empty answer instead of a crash.
    EXPECT_EQ(CXFileUtilities::GetNotExistingFileCFURL(nullptr, &base, nullptr, 1, 5), "");
    EXPECT_EQ(CXFileUtilities::GetNotExistingFileName(&folder, nullptr, nullptr, 1, 5).GetUTF8(), "");
    const FSRef file{Touch("plain")};
    EXPECT_EQ(CXFileUtilities::GetNotExistingFileCFURL(&file, &base, nullptr, 1, 5), "") << "not a folder";
}

// The name a forked process gives its first temporary file in the folder.
std::string NameFromForkedRun(const FSRef& inFolder)
{
    // The child's memory is a copy, so the name it makes can reach the parent only through a
    // channel such as this pipe.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "<no pipe>";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        // Runs in the child, which starts with a copy of the parent's naming state. It leaves by
        // _exit afterwards, so the test framework's exit work is not done twice.
        const std::string name = FileSystem::GetName(CXFileUtilities::GetTempFileCFURL(0, &inFolder));
        const ssize_t written = ::write(pipeEnds[1], name.data(), name.size());
        ::_exit(written == static_cast<ssize_t>(name.size()) ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string name;
    char buffer[256];
    // read answers 0 only when no write end is open any more. The parent therefore closes its own
    // copy before this loop, which would otherwise wait for ever.
    for (ssize_t got = 0; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        name.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    // Reaps the child so that it does not linger as a zombie; the exit status itself is not looked
    // at.
    int status = 0;
    ::waitpid(child, &status, 0);
    return name;
}

TEST_F(FileUtilities, TempNamesAreNewToEachRunWithoutASearch)
{
    const FSRef folder{mFolder};
    const std::string tag = CTempFileNames::GetRunTag();
    std::vector<std::string> seen;
    for (int index = 0; index < 3; ++index) {
        const std::string url = CXFileUtilities::GetTempFileCFURL(0, &folder);
        ASSERT_FALSE(url.empty());
        EXPECT_EQ(FileSystem::GetParent(url), mFolder);
        const std::string name = FileSystem::GetName(url);
        // rfind with position 0 can match only at the start, so this is a test for the prefix tag
        // plus dash.
        EXPECT_EQ(name.rfind(tag + "-", 0), 0u) << name;
        EXPECT_FALSE(FileSystem::Exists(url));
        // Puts a file under the name, so the following round has to come up with one that is not
        // on the disk yet.
        Touch(name);
        seen.push_back(name);
    }
    EXPECT_NE(seen[0], seen[1]);
    // A run that starts where this one stands names its files apart.
    const std::string other = NameFromForkedRun(folder);
    // Taken after the fork, so parent and child both continue from the same state; the names can
    // differ only because the child has switched to another tag.
    const std::string next = FileSystem::GetName(CXFileUtilities::GetTempFileCFURL(0, &folder));
    EXPECT_NE(other, next);
    EXPECT_EQ(other.find(tag), std::string::npos) << other;

    std::string temporary;
    UserFolders::FindFolder(UserFolders::kTemporaryFolderType, true, temporary);
    // Without a folder, -1 leads to the user's temporary folder, whereas 0 gives an empty string.
    EXPECT_EQ(FileSystem::GetParent(CXFileUtilities::GetTempFileCFURL(-1, nullptr)), temporary);
    EXPECT_EQ(CXFileUtilities::GetTempFileCFURL(0, nullptr), "");
}

TEST_F(FileUtilities, LeftoverTemporariesOfEndedRunsGoAndEverythingElseStays)
{
    const std::string locks = CTempFileNames::GetLockFolder();
    ASSERT_FALSE(locks.empty());
    const std::string own = FileSystem::GetName(CXFileUtilities::GetTempFileCFURL(0, nullptr));
    // A run that is alive holds its lock; a killed one left its lock file.
    const std::string alive = "0123456789abcdef", ended = "fedcba9876543210", vanished = "00000000000000aa";
    const std::string aliveLock = locks + "/" + alive + CTempFileNames::kLockExtension;
    // flock ties the lock to this open file description and not to the process, so the test can
    // itself play another run that is alive.
    const int held = ::open(aliveLock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // A lock file that nobody holds marks its run as ended. The tag in "vanished" gets no lock
    // file at all and must be treated the same way.
    std::ofstream(locks + "/" + ended + CTempFileNames::kLockExtension) << "";

    struct Case {
        std::string name;
        bool stays;
    };
    // A name qualifies for removal when it is a lowercase hexadecimal tag, a dash and a number,
    // optionally behind "._". So "fedcba9876543210-x" stays for want of a number, and the tag in
    // capitals stays as well.
    const std::vector<Case> cases = {
        {own, true},
        {alive + "-7", true},
        {"._" + alive + "-7", true},
        {ended + "-1", false},
        {"._" + ended + "-1", false},
        {vanished + "-12", false},
        {"12345", true}, // an earlier version's name: another run is alive
        {"notes.txt", true},
        {ended + "-x", true},
        {"0123456789ABCDEF-1", true},
    };
    for (const Case& c : cases)
        Touch(c.name);
    // The second argument allows plain numbers such as "12345" to be removed too, but here a live
    // run still holds its lock, so even then that file stays.
    CTempFileNames::RemoveLeftovers(mFolder, true);
    for (const Case& c : cases)
        EXPECT_EQ(FileSystem::Exists(mFolder + "/" + c.name), c.stays) << c.name;

    // The ended run's lock went with its files.
    EXPECT_FALSE(FileSystem::Exists(locks + "/" + ended + CTempFileNames::kLockExtension));
    EXPECT_TRUE(FileSystem::Exists(aliveLock));
    // Once no other run is alive, the earlier version's names go as well;
    // a folder the preferences chose keeps them.
    ::close(held);
    // Closing the descriptor released the lock, so the run that was alive now counts as ended and
    // its "-7" file goes.
    CTempFileNames::RemoveLeftovers(mFolder, false);
    EXPECT_TRUE(FileSystem::Exists(mFolder + "/12345"));
    EXPECT_FALSE(FileSystem::Exists(mFolder + "/" + alive + "-7"));
    // Only the flag differs from the call before, which shows that the flag decides about "12345".
    CTempFileNames::RemoveLeftovers(mFolder, true);
    EXPECT_FALSE(FileSystem::Exists(mFolder + "/12345"));
    EXPECT_TRUE(FileSystem::Exists(mFolder + "/" + own));
    EXPECT_TRUE(FileSystem::Exists(mFolder + "/notes.txt"));
}

TEST_F(FileUtilities, ASaveAsThatAKilledRunLeftUnfinishedGoesAtTheNextStart)
{
    const std::string target = mFolder + "/master.wav";
    // Lists the names in a folder that begin with a prefix; an empty prefix lists them all.
    // Directory order is unspecified, so callers must not rely on the order of the result.
    auto namesStartingWith = [](const std::string& inFolder, const std::string& inPrefix) {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(inFolder))
            if (const std::string name = entry.path().filename().string(); name.rfind(inPrefix, 0) == 0)
                found.push_back(name);
        return found;
    };
    // A save of this run still writing under the same name.
    SaveTemporary live;
    // Created before the fork, so two temporaries for the same target exist side by side and must
    // be told apart by their run.
    ASSERT_EQ(live.Create(target, nullptr), 0);

    // Another run killed in the middle of its Save As: the name it wrote
    // to never came to exist, so no open or save of it finds the temporary.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Called for its effect: the child becomes a run of its own before it creates anything.
        // Otherwise its file would count as belonging to the parent, which is alive.
        CTempFileNames::GetRunTag();
        SaveTemporary killed; // _exit: its clean-up never runs
        // Growing the file to 65536 bytes makes it a save that had got under way. If either step
        // fails the child exits with 1 and the parent stops at its assertion.
        const bool written =
            killed.Create(target, nullptr) == 0 && ::truncate(killed.GetPath().c_str(), 65536) == 0;
        ::_exit(written ? 0 : 1);
    }
    int status = 0;
    // Once the child is reaped, the kernel has closed its descriptors, and nothing of that run can
    // look alive any longer.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Proves that both temporaries are there, so the count of one further down is the result of
    // the clean-up.
    ASSERT_EQ(namesStartingWith(mFolder, SaveTemporary::NamePrefix(target)).size(), 2u);

    CTempFileNames::RemoveLeftovers(mFolder, false);
    const std::vector<std::string> left = namesStartingWith(mFolder, SaveTemporary::NamePrefix(target));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(mFolder + "/" + left.front(), live.GetPath());
    EXPECT_FALSE(FileSystem::Exists(target));
    // The ended run's record went with it; this run's stays.
    const std::string extension = CTempFileNames::kSaveRecordExtension;
    // Looks through the whole lock folder for save records. The size test has to come first: for a
    // name shorter than the extension the unsigned subtraction would wrap, and compare would
    // throw.
    for (const std::string& name : namesStartingWith(CTempFileNames::GetLockFolder(), ""))
        if (name.size() > extension.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
            EXPECT_EQ(name, CTempFileNames::GetRunTag() + extension);
        }
}

TEST_F(FileUtilities, EmptyFilesAKilledRunMadeGoAtTheNextStartUnlessChanged)
{
    const std::string header(124, 'h'); // an empty recording: a header, no sound
    const std::string ownLive = Touch("New Recording - 001.aif", header);
    // Noting the file ties it to this run. The child notes its files in the same way, so the
    // outcome differs only by which run is still alive.
    SaveTemporary::NoteMadeFile(ownLive); // this run is alive: its file stays

    struct Case {
        const char* name;
        bool goes;
    };
    // The steps after the child's end pick entries by index, so the order matters: 1 is appended
    // to, 2 is replaced and 3 is renamed.
    const std::vector<Case> cases = {
        {"New Recording - 002.aif", true},  // left as made
        {"New Recording - 003.aif", false}, // recorded into
        {"New Recording - 004.aif", false}, // replaced by another file
        {"New Recording - 005.aif", false}, // renamed away; another put in its place
    };
    // Another run, killed after it made its files and before it removed them.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CTempFileNames::GetRunTag();
        // The files are made and noted inside the child, so they are on record under the child's
        // tag.
        for (const Case& c : cases)
            SaveTemporary::NoteMadeFile(Touch(c.name, header));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Appending five bytes makes the file 129 bytes long instead of 124, so it is no longer as it
    // was made.
    std::ofstream(mFolder + "/" + cases[1].name, std::ios::binary | std::ios::app) << "sound";
    // The replacement has the same name, length and bytes as the noted file but is a different
    // file on the disk, so comparing name and size would not be enough to spare it.
    Touch("other", header);
    std::filesystem::rename(mFolder + "/other", mFolder + "/" + cases[2].name);
    // The noted file lives on under a new name, and a lookalike takes the old one. Neither may be
    // removed: one has moved, the other was not made by the ended run.
    std::filesystem::rename(mFolder + "/" + cases[3].name, mFolder + "/renamed.aif");
    Touch(cases[3].name, header);
    // The user's own file of the same name pattern, never noted by a run.
    const std::string users = Touch("New Recording - 006.aif", header);

    CTempFileNames::RemoveLeftovers(mFolder, false);
    for (const Case& c : cases)
        EXPECT_EQ(FileSystem::Exists(mFolder + "/" + c.name), !c.goes) << c.name;
    EXPECT_TRUE(FileSystem::Exists(mFolder + "/renamed.aif"));
    EXPECT_TRUE(FileSystem::Exists(users));
    EXPECT_TRUE(FileSystem::Exists(ownLive));
}

TEST_F(FileUtilities, AQuickSaveAKilledRunLeftHalfDoneIsRolledBackAtTheNextStart)
{
    // The length does not change in this test; only the first bytes are overwritten and have to
    // come back.
    const std::string before = "RIFF-old-header-and-sound";
    const std::string path = Touch("take.wav", before);
    // Another run, killed while it rewrote the header in place under its
    // journal: the file holds half of the new header.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CTempFileNames::GetRunTag();
        const int file = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        FileJournal journal; // _exit: its rollback never runs
        // SaveRange must come before the write, as it keeps the old bytes 0 to 7, "RIFF-old". The
        // write then leaves "NEW--old-header-and-sound" in the file.
        const bool begun = file >= 0 && journal.Begin(path, file) == 0 && journal.SaveRange(0, 8) == 0 &&
                           ::pwrite(file, "NEW-", 4, 0) == 4;
        ::_exit(begun ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The journal has to outlive the child, for it is what the next start restores the old bytes
    // from.
    ASSERT_TRUE(FileSystem::Exists(FileJournal::JournalPath(path)));

    CTempFileNames::RemoveLeftovers(mFolder, false);
    std::ifstream stream(path, std::ios::binary);
    // Compares the whole file, so both the restored bytes and an unchanged length are checked.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()), before);
    EXPECT_FALSE(FileSystem::Exists(FileJournal::JournalPath(path)));
}

TEST_F(FileUtilities, ARunThatEndsAsItShouldLeavesNothingForTheNextStart)
{
    const std::string lockFolder = CTempFileNames::GetLockFolder();
    ASSERT_FALSE(lockFolder.empty());
    // Carries the child's tag to the parent, which needs it to know whose files to look for.
    int channel[2] = {-1, -1};
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A run that saved a file under its journal and quit.
        const std::string tag = CTempFileNames::GetRunTag();
        SaveTemporary::NoteTarget(Touch("kept.wav"));
        // Checked before EndRun, so the test cannot pass merely because the lock and the record
        // were never there.
        const bool noted = FileSystem::Exists(lockFolder + "/" + tag + CTempFileNames::kLockExtension) &&
                           FileSystem::Exists(lockFolder + "/" + tag + CTempFileNames::kSaveRecordExtension);
        CTempFileNames::EndRun();
        const bool written = ::write(channel[1], tag.data(), tag.size()) == static_cast<ssize_t>(tag.size());
        ::_exit(noted && written ? 0 : 1);
    }
    ::close(channel[1]);
    // Sized to one tag exactly, since read fills the existing characters and does not grow the
    // string.
    std::string tag(CTempFileNames::kTagLength, '\0');
    // The :: is needed because the variable named read is already in scope within its own
    // initializer. A write this small arrives in one piece, so a single read is enough.
    const bool read = ::read(channel[0], tag.data(), tag.size()) == static_cast<ssize_t>(tag.size());
    ::close(channel[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(read && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // No name may begin with the ended run's tag, which covers its lock, its record and whatever
    // else carries the tag.
    for (const auto& entry : std::filesystem::directory_iterator(lockFolder))
        EXPECT_NE(entry.path().filename().string().rfind(tag, 0), 0u) << entry.path();
    // This run's own stay while it runs.
    EXPECT_TRUE(FileSystem::Exists(lockFolder + "/" + CTempFileNames::GetRunTag() + CTempFileNames::kLockExtension));
}

TEST_F(FileUtilities, SortedListInsertsCaseBlindAfterEqualNames)
{
    TPPArray<FSRef> list;
    // A deque does not move its elements when it grows at the end, so the pointers handed out in
    // earlier rounds stay valid.
    std::deque<FSRef> refs;
    // "A" goes before "b", "c" goes last, and "B" equals "b" when case is ignored, so it lands
    // behind it: A, b, B, c.
    for (const char* name : {"b", "A", "c", "B"})
        EXPECT_EQ(CXFileUtilities::AddFSRefToFSRefList(&(refs.emplace_back(FSRef{Touch(name)})), &list), 0);
    std::vector<std::string> names;
    // The list counts from 1, so the last valid index is GetCount itself.
    for (ArrayIndex index = 1; index <= list.GetCount(); ++index) {
        FSRef ref;
        list.FetchItemAt(index, ref);
        names.push_back(FileSystem::GetName(ref.path));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "B", "c"}));
    const FSRef missing{mFolder + "/missing"};
    EXPECT_NE(CXFileUtilities::AddFSRefToFSRefList(&missing, &list), 0);
    EXPECT_NE(CXFileUtilities::AddFSRefToFSRefList(nullptr, &list), 0);
}

TEST_F(FileUtilities, DeleteDirectoryContentsRemovesOnlyFilesOfTheType)
{
    const std::string overview = Touch("1234", "afOh....");
    const std::string nested = Touch("sub/5678", "afOh....");
    // The length 12 is given because the literal contains zero bytes, at the first of which the
    // string would otherwise end.
    const std::string other = Touch("sub/keep.aif", std::string("FORM\0\0\0\4AIFF", 12));
    const std::string plain = Touch("notes");
    const FSRef folder{mFolder};
    EXPECT_EQ(CXFileUtilities::DeleteDirectoryContents(&folder, TypeCode("VMov")), 0);
    // The shared list still counts the two matches after the files themselves are gone, one of
    // them from the subfolder.
    EXPECT_EQ(gFileFSRefList.GetCount(), 2u);
    EXPECT_FALSE(FileSystem::Exists(overview));
    EXPECT_FALSE(FileSystem::Exists(nested));
    EXPECT_TRUE(FileSystem::Exists(other));
    EXPECT_TRUE(FileSystem::Exists(plain));
    EXPECT_TRUE(FileSystem::IsFolder(mFolder + "/sub"));
}

TEST_F(FileUtilities, SizesDatesAndAccess)
{
    const FSRef file{Touch("data", std::string(5000, 'd'))};
    std::uint64_t size = 0;
    std::uint64_t created = 0;
    // Null pointers mark the values that the caller does not want.
    EXPECT_EQ(CXFileUtilities::FSGetDatesAndSizes(file, &created, nullptr, &size, nullptr), 0);
    EXPECT_EQ(size, 5000u);
    // The shift drops the low 16 bits, a fraction of a second, and leaves whole seconds to compare
    // with the epoch offset.
    EXPECT_GT(created >> 16, static_cast<std::uint64_t>(FileSystem::kMacEpochOffset));
    // The size on disk depends on the file system's blocks, so the test sets a lower bound and not
    // an exact 5000.
    EXPECT_GE(CXFileUtilities::FSRefGetFileSize(file), 4096u) << "the allocated size";
    EXPECT_EQ(CXFileUtilities::FSRefGetFileSize(FSRef{mFolder + "/none"}), 0u);

    EXPECT_TRUE(CXFileUtilities::VerifyDirRdWrPrivileges(FSRef{mFolder}));
    EXPECT_FALSE(CXFileUtilities::VerifyDirRdWrPrivileges(file)) << "a file is no folder";
    std::int32_t rights = 0;
    EXPECT_EQ(CXFileUtilities::FSGetDirAccess(file, nullptr, nullptr, &rights), ToShortStatus(kErrAssertion));
    // The two paths differ as text but lead to the same file, so a plain string comparison would
    // fail here.
    EXPECT_TRUE(CXFileUtilities::CompareFSRefs(file, FSRef{mFolder + "/./data"}));
    EXPECT_FALSE(CXFileUtilities::CompareFSRefs(file, FSRef{mFolder}));
}

TEST(CFileUtilities, DiskSpaceIsShortOnlyWhenTheRequestDoesNotFit)
{
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    // Space is short when the free bytes do not exceed the sum: 60 + 40 against 100 is short,
    // against 101 it is not. Twice 0xFFFFFFFF is 8589934590, more than 5 GiB; added in 32 bits it
    // would wrap to 4294967294 and seem to fit.
    const struct {
        std::uint64_t freeBytes;
        std::uint32_t first;
        std::uint32_t second;
        bool shortOfSpace;
    } cases[] = {
        {5 * kGiB, 0xFFFFFFFF, 0, false},
        {5 * kGiB, 0xFFFFFFFF, 0xFFFFFFFF, true}, // the sum needs 64 bits
        {100, 60, 40, true},
        {101, 60, 40, false},
        {0, 0, 0, true},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(CFileUtilities::IsDiskSpaceShort(entry.freeBytes, entry.first, entry.second), entry.shortOfSpace)
            << entry.freeBytes << " " << entry.first << " " << entry.second;
    // Asks the real disk for two bytes in all, so it needs a volume that is not full.
    FSSpec spec;
    spec.parent = std::getenv("VELMORA_HOME");
    EXPECT_EQ(CFileUtilities::CheckDiskSpace(spec, 1, 1), 0);
}

TEST_F(FileUtilities, FolderExistenceAndCreation)
{
    // Starts at a value that no check expects, so a call that forgets to set the status is
    // noticed.
    std::int16_t status = 99;
    // The names are Pascal strings: the first byte, \4, is the length of the four characters that
    // follow.
    EXPECT_FALSE(CFileUtilities::IsFolderExisting(0, mFolder, reinterpret_cast<ConstStringPtr>("\4Sub1"), false, &status));
    EXPECT_EQ(status, -43);
    EXPECT_TRUE(CFileUtilities::IsFolderExisting(0, mFolder, reinterpret_cast<ConstStringPtr>("\4Sub1"), true, &status));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(FileSystem::IsFolder(mFolder + "/Sub1"));
    Touch("file");
    // A plain file already has the name, so no folder can be created there, even though creation
    // is asked for.
    EXPECT_FALSE(CFileUtilities::IsFolderExisting(0, mFolder, reinterpret_cast<ConstStringPtr>("\4file"), true, &status));
    EXPECT_FALSE(CFileUtilities::IsFolderExisting(nullptr, true, &status));
    EXPECT_EQ(CFileUtilities::InitFSSpec(nullptr), -10245);
}

TEST(CFileUtilities, UserFolderHoldsTheApplicationFolder)
{
    FSSpec spec;
    EXPECT_EQ(CFileUtilities::GetUserFolderFSSpecByID(spec, UserFolders::kApplicationSupportFolderType), 0);
    EXPECT_EQ(CFileUtilities::GetPath(spec), std::string(std::getenv("VELMORA_HOME")) + "/data/Velmora");
    EXPECT_TRUE(FileSystem::IsFolder(CFileUtilities::GetPath(spec)));
    Str255 path;
    EXPECT_EQ(CFileUtilities::GetFullFilePathName(spec, path), 0);
    // path[0] holds the length and the text starts at path[1], without a terminating zero to rely
    // on.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(path + 1), path[0]), CFileUtilities::GetPath(spec));
}

TEST_F(FileUtilities, FolderWithoutAccessAsksForAnother)
{
    // A folder that is gone has no access rights at all (root may write into any folder).
    const std::string locked = mFolder + "/gone";
    ScriptedAlertPresenter alerts;
    // Both presenters are local objects installed globally, so the earlier ones must be put back
    // before this function ends. The checks in between are EXPECTs, which do not return early and
    // skip that.
    AlertPresenter* previousAlerts = AlertPresenter::SetCurrent(&alerts);
    ScriptedFileDialogs dialogs;
    FileDialogs* previousDialogs = FileDialogs::Install(&dialogs);

    FSSpec spec;
    spec.parent = locked;
    // Answer 1 leads on to the folder dialog, whose queued folder then replaces the one in the
    // spec.
    alerts.QueueAnswer(1);
    dialogs.QueueChooseFolder(mFolder);
    EXPECT_EQ(CFileUtilities::VerifyDirRdWrPrivileges(spec, 12000, 1), 0);
    EXPECT_EQ(CFileUtilities::GetPath(spec), mFolder);

    // The first call changed the spec to the accessible folder, so it has to be reset or the
    // second call would find nothing to ask about.
    spec.parent = locked;
    spec.name.clear();
    // Answer 2 gives up with -128, the classic code for a cancelled action; no folder is queued
    // for it.
    alerts.QueueAnswer(2);
    EXPECT_EQ(CFileUtilities::VerifyDirRdWrPrivileges(spec, 12000, 1), -128);
    EXPECT_EQ(alerts.GetCount(), 2u);

    FileDialogs::Install(previousDialogs);
    AlertPresenter::SetCurrent(previousAlerts);
}
