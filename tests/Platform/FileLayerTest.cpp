/*
 * Exercises the program's file access on real files, with expected results given as classic Mac
 * status numbers such as -43 for a missing file. The tests go from single forks (reading,
 * positioning, faults, changes by others) through companion files, exchange, replacement and links
 * to folders, volumes and environment variables, and end with journaled changes and save
 * temporaries. Those with the fixture work in a folder of their own and clear armed faults
 * afterwards. Where a call could block or a writer has to die, the test forks a child and judges
 * it by its exit code, its signal or what it left on disk.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "AppleDouble.h"
#include "AtomicReplace.h"
#include "FileFaults.h"
#include "FileForks.h"
#include "FileJournal.h"
#include "FileStatus.h"
#include "FileSystem.h"
#include "ParamBlockRec.h"
#include "SaveTemporary.h"
#include "StLocale.h"
#include "UserFolders.h"

namespace {

// A fresh folder under the test process's VELMORA_HOME.
class FileLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // VELMORA_HOME has to be set before the run, because std::string must not be built from
        // the null that getenv gives for an unset name.
        mFolder = std::string(std::getenv("VELMORA_HOME")) + "/layer-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(FileSystem::CreateFolders(mFolder), 0);
    }
    void TearDown() override { FileFaults::Reset(); }

    std::string Path(const std::string& inName) const { return mFolder + "/" + inName; }

    static void WriteText(const std::string& inPath, const std::string& inText)
    {
        // Opening for output alone truncates, so a second write to a path replaces the text in the
        // same file rather than adding to it. The stream closes at the end of the statement.
        std::ofstream(inPath, std::ios::binary) << inText;
    }
    static std::string ReadText(const std::string& inPath)
    {
        std::ifstream in(inPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string mFolder;
};

} // namespace

TEST(FileStatus, MapsErrnoToTheMacStatusCallersTest)
{
    const struct {
        int error;
        OSStatus status;
    } cases[] = {
        {0, 0},        {ENOENT, -43}, {ENOSPC, -34}, {EDQUOT, -34},  {EROFS, -44},    {EACCES, -54},
        {EEXIST, -48}, {EISDIR, -1302}, {ENOTDIR, -120}, {EMFILE, -42}, {ENFILE, -42}, {EBUSY, -47},
        {EBADF, -51},  {ENAMETOOLONG, -37}, {EIO, -36},  {EXDEV, -36},
    };
    // Several errors share one status: a full disk and a used-up quota are both -34, and a process
    // or system out of descriptors is -42 either way.
    for (const auto& entry : cases)
        EXPECT_EQ(FileStatus::FromErrno(entry.error), entry.status) << "errno " << entry.error;
}

TEST_F(FileLayer, ShortReadAnswersEndOfFileWithTheCountRead)
{
    WriteText(Path("ten"), "0123456789");
    std::int16_t fork = -1;
    ASSERT_EQ(FileForks::Open(Path("ten"), FileForks::kReadPermission, fork), 0);
    char buffer[16] = {};
    std::int64_t actual = 0;
    // Eight bytes asked for at 6 of 10 leave four to read. The status is -39, yet the four bytes
    // and their count are delivered, so a caller must look at the count before it drops the data.
    EXPECT_EQ(FileForks::Read(fork, FileForks::kFromStart, 6, buffer, 8, &actual), -39);
    EXPECT_EQ(actual, 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    std::int64_t mark = 0;
    FileForks::GetPosition(fork, mark);
    EXPECT_EQ(mark, 10);
    EXPECT_EQ(FileForks::Write(fork, FileForks::kAtMark, 0, "x", 1, &actual), -61);
    EXPECT_EQ(FileForks::Close(fork), 0);
    EXPECT_EQ(FileForks::Close(fork), -51);
}

TEST_F(FileLayer, PositioningFollowsTheFileManagerRules)
{
    WriteText(Path("ten"), "0123456789");
    std::int16_t fork = -1;
    ASSERT_EQ(FileForks::Open(Path("ten"), FileForks::kReadWritePermission, fork), 0);
    std::int64_t mark = 0;
    // Offsets are added to the chosen base: 10 - 4 gives 6, and further down 6 - 7 gives -1, which
    // is refused.
    EXPECT_EQ(FileForks::SetPosition(fork, FileForks::kFromLEOF, -4), 0);
    FileForks::GetPosition(fork, mark);
    EXPECT_EQ(mark, 6);
    EXPECT_EQ(FileForks::SetPosition(fork, FileForks::kFromMark, -7), -40);
    FileForks::GetPosition(fork, mark);
    EXPECT_EQ(mark, 6) << "a position before the start leaves the mark";
    EXPECT_EQ(FileForks::SetPosition(fork, FileForks::kFromStart, 20), -39);
    FileForks::GetPosition(fork, mark);
    EXPECT_EQ(mark, 10) << "a position past the end stops at the end";
    // The mark stood at 10, beyond the new end, so cutting the file pulls it back to 3.
    EXPECT_EQ(FileForks::SetSize(fork, FileForks::kFromStart, 3), 0);
    FileForks::GetPosition(fork, mark);
    EXPECT_EQ(mark, 3);
    FileForks::Close(fork);
    EXPECT_EQ(ReadText(Path("ten")), "012");
}

// A header written at the mark while the I/O thread moves sample data: the
// transfer must not carry the mark to where it ended, or the header lands in
// the samples.
TEST_F(FileLayer, AParameterBlockTransferLeavesTheMarkToTheStream)
{
    // The positions cover a transfer that finds nothing, as 10 is the end of the file, and others
    // inside it. None of them is 0, so a mark carried along by the transfer would show.
    struct Case {
        const char* name;
        bool write;
        bool async;
        std::int64_t at;
    } cases[] = {
        {"a read that finds the end", false, false, 10},
        {"a read", false, true, 4},
        {"a write", true, false, 6},
        {"a write on the I/O thread", true, true, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(Path("ten"), "0123456789");
        std::int16_t fork = -1;
        ASSERT_EQ(FileForks::Open(Path("ten"), FileForks::kReadWritePermission, fork), 0);
        ASSERT_EQ(FileForks::SetPosition(fork, FileForks::kFromStart, 0), 0);
        char data[2] = {'a', 'b'};
        ParamBlockRec block;
        block.ioRefNum = fork;
        block.ioBuffer = data;
        block.ioReqCount = 2;
        block.ioPosOffset = c.at;
        if (c.async) {
            ASSERT_EQ(c.write ? PBWriteAsync(&block) : PBReadAsync(&block), 0);
            // The transfer uses block and data, both on this stack frame, so the pass must not go
            // on, let alone end, before the transfer is done.
            PBWaitUntilIdle(&block);
        } else {
            (void)(c.write ? PBWriteSync(&block) : PBReadSync(&block));
        }
        // Starts at a value no file position has, so a query that sets nothing cannot pass for a
        // mark of 0.
        std::int64_t mark = -1;
        FileForks::GetPosition(fork, mark);
        EXPECT_EQ(mark, 0);
        std::int64_t actual = 0;
        EXPECT_EQ(FileForks::Write(fork, FileForks::kAtMark, 0, "HD", 2, &actual), 0);
        EXPECT_EQ(FileForks::Close(fork), 0);
        EXPECT_EQ(ReadText(Path("ten")).substr(0, 2), "HD");
    }
}

// The program's own changes, through any of its forks on the file, are never
// taken for another program's; another program's write, in place and of the
// same length, is.
TEST_F(FileLayer, AChangeIsTakenForAnotherProgramsOnlyWhenItIs)
{
    // The second fork goes unused here; it is in the signature so that the table can also hold
    // changes made through the other fork.
    const auto own = [](std::int16_t inFork, std::int16_t) {
        std::int64_t actual = 0;
        EXPECT_EQ(FileForks::Write(inFork, FileForks::kFromStart, 2, "ab", 2, &actual), 0);
    };
    const struct {
        const char* name;
        std::function<void(std::int16_t, std::int16_t)> change;
        bool elsewhere;
    } cases[] = {
        {"nothing", [](std::int16_t, std::int16_t) {}, false},
        {"a write", own, false},
        {"a write at a position",
         [](std::int16_t inFork, std::int16_t) {
             // The file has 10 bytes, so this write at 12 also lengthens it, to 15, and is still
             // the program's own.
             std::int64_t actual = 0;
             EXPECT_EQ(FileForks::WriteAt(inFork, 12, "xyz", 3, &actual), 0);
         },
         false},
        {"a new length",
         [](std::int16_t inFork, std::int16_t) {
             EXPECT_EQ(FileForks::SetSize(inFork, FileForks::kFromStart, 4), 0);
         },
         false},
        {"a journaled change",
         [](std::int16_t inFork, std::int16_t) {
             ASSERT_EQ(FileForks::BeginJournal(inFork), 0);
             std::int64_t actual = 0;
             EXPECT_EQ(FileForks::Write(inFork, FileForks::kFromStart, 0, "HEAD", 4, &actual), 0);
             EXPECT_EQ(FileForks::EndJournal(inFork, true), 0);
         },
         false},
        {"a write through the program's other fork", [&own](std::int16_t, std::int16_t inOther) { own(inOther, 0); },
         false},
        {"another program's write, as long",
         [this](std::int16_t, std::int16_t) {
             // Goes by path and not through FileForks, which stands in for another program. The
             // length stays 10, so a comparison of lengths alone would miss it.
             std::ofstream(Path("take"), std::ios::binary | std::ios::trunc) << "9876543210";
         },
         true},
        {"another program's cut",
         [this](std::int16_t, std::int16_t) { EXPECT_EQ(::truncate(Path("take").c_str(), 3), 0); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is put in place before the forks are opened; done after, it would itself count
        // as another program's write.
        WriteText(Path("take"), "0123456789");
        std::int16_t fork = -1;
        std::int16_t other = -1;
        ASSERT_EQ(FileForks::Open(Path("take"), FileForks::kReadWritePermission, fork), 0);
        ASSERT_EQ(FileForks::Open(Path("take"), FileForks::kReadWritePermission, other), 0);
        c.change(fork, other);
        EXPECT_EQ(FileForks::ChangedElsewhere(fork), c.elsewhere);
        EXPECT_EQ(FileForks::ChangedElsewhere(other), c.elsewhere);
        EXPECT_EQ(FileForks::Close(other), 0);
        EXPECT_EQ(FileForks::Close(fork), 0);
    }
}

TEST_F(FileLayer, OpeningFailsWithTheMappedStatus)
{
    // Starts at a value that a failed open does not give, so the check for -1 shows that Open sets
    // it itself.
    std::int16_t fork = 99;
    EXPECT_EQ(FileForks::Open(Path("missing"), FileForks::kReadPermission, fork), -43);
    EXPECT_EQ(fork, -1);
    EXPECT_EQ(FileForks::Open(mFolder, FileForks::kReadPermission, fork), -1302);
    WriteText(Path("f"), "x");
    FileFaults::FailNextOpen(EMFILE);
    EXPECT_EQ(FileForks::Open(Path("f"), FileForks::kReadPermission, fork), -42);
    EXPECT_EQ(FileForks::Open(Path("f"), FileForks::kReadPermission, fork), 0) << "a fault fires once";
    FileForks::Close(fork);
}

TEST_F(FileLayer, InjectedWriteFaultsReportFullDiskAndTheBytesWritten)
{
    WriteText(Path("w"), "");
    std::int16_t fork = -1;
    ASSERT_EQ(FileForks::Open(Path("w"), FileForks::kReadWritePermission, fork), 0);
    std::int64_t actual = -1;
    FileFaults::FailNextWrite(ENOSPC);
    EXPECT_EQ(FileForks::Write(fork, FileForks::kFromStart, 0, "abcdef", 6, &actual), -34);
    EXPECT_EQ(actual, 0);
    // Two of six bytes go out before the error, so the count is 2 and the mark stands behind ab. A
    // caller can go on from there: cdef at the mark completes abcdef.
    FileFaults::ShortNextWrite(2, ENOSPC);
    EXPECT_EQ(FileForks::Write(fork, FileForks::kFromStart, 0, "abcdef", 6, &actual), -34);
    EXPECT_EQ(actual, 2);
    EXPECT_EQ(FileForks::Write(fork, FileForks::kAtMark, 0, "cdef", 4, &actual), 0);
    FileForks::Close(fork);
    EXPECT_EQ(ReadText(Path("w")), "abcdef");
}

TEST_F(FileLayer, CompanionKeepsFinderInfoAndResourceForkAcrossRewrites)
{
    WriteText(Path("take.sd2"), "samples");
    const std::vector<std::uint8_t> fork{0, 0, 1, 0, 0xFF, 7};
    ASSERT_EQ(AppleDouble::WriteResourceFork(Path("take.sd2"), fork), 0);
    FileInfo info;
    info.fileType = TypeCode("Sd2f");
    info.fileCreator = TypeCode("QrM+");
    // The companion exists by now with the fork in it, so storing the type has to keep that fork
    // while the companion is rewritten.
    ASSERT_EQ(FileSystem::SetFileInfo(Path("take.sd2"), info), 0);

    std::vector<std::uint8_t> back;
    EXPECT_EQ(AppleDouble::ReadResourceFork(Path("take.sd2"), back), 0);
    EXPECT_EQ(back, fork);
    FileInfo read;
    EXPECT_EQ(FileSystem::GetFileInfo(Path("take.sd2"), read), 0);
    EXPECT_EQ(read.fileType, TypeCode("Sd2f"));
    EXPECT_EQ(read.fileCreator, TypeCode("QrM+"));

    // The layout a Mac reader expects: magic, version 2, entries with offsets.
    const std::string raw = ReadText(Path("._take.sd2"));
    // Four bytes of magic, four of version, 16 of filler and two for the entry count make 26.
    ASSERT_GE(raw.size(), 26u);
    EXPECT_EQ(raw.substr(0, 8), std::string("\x00\x05\x16\x07\x00\x02\x00\x00", 8));
    EXPECT_EQ(raw.substr(24, 2), std::string("\x00\x02", 2));
}

TEST_F(FileLayer, TypeWithoutCompanionComesFromHeaderThenExtension)
{
    // A FORM chunk with a big-endian size of 4 and the type AIFF. The extension says nothing of
    // audio, so the answer has to come from these 12 bytes.
    WriteText(Path("a.bin"), std::string("FORM\0\0\0\4AIFF", 12));
    WriteText(Path("b.WAV"), "junk");
    WriteText(Path("c.txt"), "junk");
    const struct {
        const char* name;
        OSType type;
    } cases[] = {{"a.bin", TypeCode("AIFF")}, {"b.WAV", TypeCode("WAVE")}, {"c.txt", 0}};
    // A type that cannot be told is 0 with a status of success, as for c.txt, so callers have to
    // test the type and not only the status.
    for (const auto& entry : cases) {
        FileInfo info;
        EXPECT_EQ(FileSystem::GetFileInfo(Path(entry.name), info), 0);
        EXPECT_EQ(info.fileType, entry.type) << entry.name;
    }
    FileInfo typed;
    typed.fileType = TypeCode("trsh");
    // The call succeeds though no type is stored, so success does not promise that the type can be
    // read back.
    EXPECT_EQ(FileSystem::SetFileInfo(Path("c.txt"), typed), 0);
    EXPECT_FALSE(AppleDouble::HasCompanion(Path("c.txt"))) << "type writes only go into an existing companion";
}

// Under tr_TR the C library's lower case of "I" is not "i"; an AIFF file
// named in capitals is still one.
TEST(FileTypeFromExtension, CapitalsMatchUnderATurkishLocale)
{
    const StLocale locale = StLocale::Turkish();
    // Without the locale the test would pass for the wrong reason, as the C library would still
    // use its usual case rules.
    if (!locale.IsSet())
        GTEST_SKIP() << "no Turkish locale is generated on this machine";
    const std::pair<const char*, OSType> cases[] = {
        {"TAKE.AIF", TypeCode("AIFF")}, {"take.AIFF", TypeCode("AIFF")}, {"Take.AiFc", TypeCode("AIFC")},
        {"TAKE.WAV", TypeCode("WAVE")}, {"TAKE.TXT", 0},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(FileSystem::GetTypeFromExtension(name), type) << name;
}

TEST_F(FileLayer, DamagedCompanionIsRefusedNotOverRead)
{
    WriteText(Path("f"), "x");
    // An entry claiming 1 GiB at offset 50 in a 62-byte companion.
    std::string companion("\x00\x05\x16\x07\x00\x02\x00\x00", 8);
    // The pieces add up to 8 + 16 + 2 + 12 + 12 = 50 bytes. The entry gives offset 0x32, which is
    // 50, and length 0x40000000, so what it claims starts where the file ends.
    companion += std::string(16, '\0');
    companion += std::string("\x00\x01", 2);
    companion += std::string("\x00\x00\x00\x02\x00\x00\x00\x32\x40\x00\x00\x00", 12);
    companion += std::string(12, 'r');
    WriteText(Path("._f"), companion);
    std::vector<std::uint8_t> bytes;
    // An entry that reaches past the end of the file gets the end-of-file status, and no part of
    // it is handed out.
    EXPECT_EQ(AppleDouble::ReadResourceFork(Path("f"), bytes), -39);
    EXPECT_TRUE(bytes.empty());
}

TEST_F(FileLayer, ExchangeKeepsEachNameAndModeAndSwapsData)
{
    WriteText(Path("song.aif"), "old");
    ::chmod(Path("song.aif").c_str(), 0640);
    SaveTemporary held;
    ASSERT_EQ(held.Create(Path("song.aif"), nullptr), 0);
    const std::string temporary = held.GetPath();
    // A rename works only within one file system, which is why the temporary belongs in the
    // target's own folder.
    EXPECT_EQ(FileSystem::GetParent(temporary), mFolder);
    struct stat info {};
    ::stat(temporary.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the copy gets the original's mode before it is exchanged";
    WriteText(temporary, "new");
    // Only the new file has a resource fork, so finding it under the old name afterwards shows
    // that the exchange moved companions along with the data.
    ASSERT_EQ(AppleDouble::WriteResourceFork(temporary, {1, 2, 3}), 0);

    ASSERT_EQ(FileSystem::Exchange(Path("song.aif"), temporary), 0);
    EXPECT_EQ(ReadText(Path("song.aif")), "new");
    EXPECT_EQ(ReadText(temporary), "old");
    ::stat(Path("song.aif").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    std::vector<std::uint8_t> fork;
    EXPECT_EQ(AppleDouble::ReadResourceFork(Path("song.aif"), fork), 0) << "the resource fork moves with its data";
    EXPECT_EQ(fork, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(FileSystem::Delete(temporary), 0);
    EXPECT_FALSE(FileSystem::Exists(temporary));
}

TEST_F(FileLayer, RenameAndDeleteCarryTheCompanion)
{
    WriteText(Path("a"), "x");
    ASSERT_EQ(AppleDouble::WriteResourceFork(Path("a"), {9}), 0);
    WriteText(Path("taken"), "y");
    std::string renamed;
    EXPECT_EQ(FileSystem::Rename(Path("a"), "taken", &renamed), -48);
    ASSERT_EQ(FileSystem::Rename(Path("a"), "b", &renamed), 0);
    EXPECT_EQ(renamed, Path("b"));
    // The companion has to change its name from ._a to ._b with the file, or b would lose its fork
    // and a later file called a would pick it up.
    EXPECT_TRUE(AppleDouble::HasCompanion(Path("b")));
    EXPECT_FALSE(FileSystem::Exists(Path("._a")));
    EXPECT_EQ(FileSystem::Delete(Path("b")), 0);
    EXPECT_FALSE(FileSystem::Exists(Path("._b")));
}

TEST_F(FileLayer, AtomicReplaceCarriesTheNewCompanionAndDropsTheOld)
{
    struct Case {
        const char* name;
        bool targetHasCompanion;
        bool newHasCompanion;
    };
    const Case cases[] = {
        {"both", true, true},
        {"old-only", true, false},
        {"new-only", false, true},
        {"neither", false, false},
    };
    for (const Case& c : cases) {
        const std::string target = Path(c.name);
        WriteText(target, "old");
        if (c.targetHasCompanion) {
            ASSERT_EQ(AppleDouble::WriteResourceFork(target, {1}), 0);
        }
        AtomicReplace replacement(target);
        ASSERT_EQ(replacement.Begin(), 0) << c.name;
        const std::string temporary = replacement.GetTempPath();
        WriteText(temporary, "new");
        if (c.newHasCompanion) {
            ASSERT_EQ(AppleDouble::WriteResourceFork(temporary, {2}), 0);
        }
        ASSERT_EQ(replacement.Commit(), 0) << c.name;

        EXPECT_EQ(ReadText(target), "new") << c.name;
        std::vector<std::uint8_t> fork;
        if (c.newHasCompanion) {
            EXPECT_EQ(AppleDouble::ReadResourceFork(target, fork), 0) << c.name;
            EXPECT_EQ(fork, std::vector<std::uint8_t>{2}) << c.name;
        } else {
            // A companion left from the old file would give the new content a resource fork that
            // does not belong to it.
            EXPECT_FALSE(AppleDouble::HasCompanion(target)) << c.name << ": the old content's companion stays behind";
        }
        EXPECT_FALSE(FileSystem::Exists(temporary)) << c.name;
        EXPECT_FALSE(FileSystem::Exists(AppleDouble::CompanionPath(temporary))) << c.name;
    }

    // An abandoned replacement takes its companion with it and leaves the target.
    AtomicReplace abandoned(Path("both"));
    ASSERT_EQ(abandoned.Begin(), 0);
    const std::string temporary = abandoned.GetTempPath();
    ASSERT_EQ(AppleDouble::WriteResourceFork(temporary, {3}), 0);
    abandoned.Abandon();
    EXPECT_FALSE(FileSystem::Exists(temporary));
    EXPECT_FALSE(FileSystem::Exists(AppleDouble::CompanionPath(temporary)));
    EXPECT_EQ(ReadText(Path("both")), "new");
}

// A save onto a symbolic link to a file elsewhere writes that file and keeps
// the link (a chain of links too); a link to anything but a regular file is
// replaced itself and what it points to is left alone.
TEST_F(FileLayer, AtomicReplaceWritesThroughLinksToFilesOnly)
{
    ASSERT_EQ(FileSystem::CreateFolders(Path("elsewhere")), 0);
    const std::string file = Path("elsewhere/take.wav");
    WriteText(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    // A relative link is read from the folder the link is in, an absolute one from the root; the
    // chain goes through both kinds.
    ASSERT_EQ(::symlink("elsewhere/take.wav", Path("relative").c_str()), 0);
    ASSERT_EQ(::symlink(Path("relative").c_str(), Path("chain").c_str()), 0);
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);
    ASSERT_EQ(::symlink(Path("pipe").c_str(), Path("to-pipe").c_str()), 0);
    ASSERT_EQ(::symlink("missing", Path("dangling").c_str()), 0);

    for (const char* link : {"relative", "chain"}) {
        SCOPED_TRACE(link);
        AtomicReplace save(Path(link));
        ASSERT_EQ(save.Begin(), 0);
        // The temporary belongs beside the file itself, not beside the link: the final rename has
        // to land on the file's name.
        EXPECT_EQ(FileSystem::GetParent(save.GetTempPath()), Path("elsewhere"));
        WriteText(save.GetTempPath(), link);
        ASSERT_EQ(save.Commit(), 0);
        struct stat info {};
        ASSERT_EQ(::lstat(Path(link).c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced by a file";
        EXPECT_EQ(ReadText(file), link);
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
    }

    // Neither link leads to a regular file, so the save takes over the link's own name. Opening
    // the pipe for writing instead could block, as nobody reads it.
    for (const char* link : {"to-pipe", "dangling"}) {
        SCOPED_TRACE(link);
        AtomicReplace save(Path(link));
        ASSERT_EQ(save.Begin(), 0);
        WriteText(save.GetTempPath(), "new");
        ASSERT_EQ(save.Commit(), 0);
        struct stat info {};
        ASSERT_EQ(::lstat(Path(link).c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(ReadText(Path(link)), "new");
    }
    struct stat pipe {};
    ASSERT_EQ(::lstat(Path("pipe").c_str(), &pipe), 0);
    EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(FileSystem::Exists(Path("missing")));
}

TEST_F(FileLayer, CreateFileRules)
{
    // A missing folder in the path answers -120, not the -43 of a missing file, so a caller can
    // tell the two apart.
    EXPECT_EQ(FileSystem::CreateFile(Path("nofolder/x"), nullptr, false), -120);
    EXPECT_EQ(FileSystem::CreateFile(Path("n"), nullptr, false), 0);
    EXPECT_EQ(FileSystem::CreateFile(Path("n"), nullptr, false), -48);
    FileInfo info;
    info.fileType = TypeCode("Sd2f");
    EXPECT_EQ(FileSystem::CreateFile(Path("r"), &info, true), 0);
    // Starts with one byte in it, so that only a read that clears it can leave it empty.
    std::vector<std::uint8_t> fork{1};
    EXPECT_EQ(AppleDouble::ReadResourceFork(Path("r"), fork), 0);
    EXPECT_TRUE(fork.empty());
    FileInfo back;
    FileSystem::GetFileInfo(Path("r"), back);
    EXPECT_EQ(back.fileType, TypeCode("Sd2f"));
}

TEST_F(FileLayer, ResolvesAliasChainsAndRefusesLoops)
{
    WriteText(Path("target"), "x");
    ASSERT_EQ(::symlink("target", Path("one").c_str()), 0);
    ASSERT_EQ(::symlink(Path("one").c_str(), Path("two").c_str()), 0);
    std::string path = Path("two");
    EXPECT_EQ(FileSystem::ResolveAlias(path), 0);
    EXPECT_EQ(path, Path("target"));
    // A link to itself never reaches a file. Only a failure is required, whichever the status, and
    // the path must come back unchanged.
    ASSERT_EQ(::symlink("loop", Path("loop").c_str()), 0);
    path = Path("loop");
    EXPECT_NE(FileSystem::ResolveAlias(path), 0);
    EXPECT_EQ(path, Path("loop"));
}

// A volume is known by its mount point: its free space still reads after
// the folder it was first asked about is deleted (a disk's first folder
// seen is often a temporary one). /dev/shm is a volume no other test asks
// about first.
TEST(FileSystemVolumes, SpaceReadsAfterTheFirstFolderSeenIsGone)
{
    // An array and not a pointer to a literal, because mkdtemp writes the real name over the six
    // X.
    char name[] = "/dev/shm/velmora-volume-XXXXXX";
    if (::mkdtemp(name) == nullptr)
        GTEST_SKIP() << "no /dev/shm";
    // Asked while the folder still exists, whereas the space is read only after it has gone, so
    // the volume's number must not depend on that folder.
    const std::int16_t volume = FileSystem::GetVolumeRefNum(name);
    ::rmdir(name);
    ASSERT_LT(volume, 0);
    std::uint64_t freeBytes = 0, totalBytes = 0;
    EXPECT_EQ(FileSystem::GetVolumeSpace(volume, &freeBytes, &totalBytes), FileStatus::kNoErr);
    EXPECT_GT(totalBytes, 0u);
    EXPECT_EQ(FileSystem::GetVolumeRefNum("/dev/shm"), volume) << "the same volume";
}

TEST(UserFolders, VelmoraHomeHoldsEveryRoot)
{
    const std::string home = std::getenv("VELMORA_HOME");
    EXPECT_EQ(UserFolders::GetDataRoot(), home + "/data");
    EXPECT_EQ(UserFolders::GetConfigRoot(), home + "/config");
    EXPECT_EQ(UserFolders::GetMusicRoot(), home + "/music");
    std::string folder;
    EXPECT_EQ(UserFolders::FindFolder(UserFolders::kTemporaryFolderType, true, folder), 0);
    EXPECT_EQ(folder, home + "/data/Velmora/Temporary Files");
    EXPECT_TRUE(FileSystem::IsFolder(folder));
    EXPECT_EQ(UserFolders::FindFolder(TypeCode("zzzz"), true, folder), -43);
}

TEST(UserFolders, XdgRootsServeWithoutVelmoraHome)
{
    const std::string home = std::getenv("VELMORA_HOME");
    const std::string config = home + "/xdgconfig";
    FileSystem::CreateFolders(config);
    // The music folder comes from this file, with a comment line to skip and $HOME to expand. The
    // stream has to be closed before the lookup, and is, at the end of the statement.
    std::ofstream(config + "/user-dirs.dirs") << "# comment\nXDG_MUSIC_DIR=\"$HOME/Tunes\"\n";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::unsetenv("VELMORA_HOME");
    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The answers are collected while the changed environment is in force and compared after it is
    // restored, since the environment belongs to the whole process and other tests depend on
    // VELMORA_HOME.
    const std::string data = UserFolders::GetDataRoot();
    const std::string preferences = UserFolders::GetConfigRoot();
    const std::string music = UserFolders::GetMusicRoot();
    ::unsetenv("XDG_DATA_HOME");
    // With XDG_DATA_HOME gone the answer falls back to .local/share under HOME, so the root is
    // worked out anew and not remembered from the call above.
    const std::string defaultData = UserFolders::GetDataRoot();
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", savedHome.c_str(), 1);
    ::setenv("VELMORA_HOME", home.c_str(), 1);

    EXPECT_EQ(data, "/xdg/data");
    EXPECT_EQ(preferences, config);
    EXPECT_EQ(music, "/home/someone/Tunes");
    EXPECT_EQ(defaultData, "/home/someone/.local/share");
}

namespace {

// Runs inBody in a child process that an alarm stops after a few seconds, so
// a call that blocks fails the test instead of hanging it. The body answers
// the child's exit code (0 for success).
template <class Body>
int InChildWithTimeout(Body inBody)
{
    // The alarm's default action kills the child, so a blocked body ends after ten seconds without
    // help from the parent, and _exit keeps the child from running the parent's exit handlers or
    // other tests.
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(10);
        ::_exit(inBody());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A signal gives 100 plus its number, so the alarm, SIGALRM or 14, shows as 114. The body's
    // own codes have to stay below 100 to be told apart from that.
    if (WIFSIGNALED(status))
        return 100 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST_F(FileLayer, NamedPipesAndOtherNonFilesAnswerAtOnce)
{
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does here.
    ASSERT_EQ(::mkfifo(Path("take.wav").c_str(), 0600), 0);
    WriteText(Path("song.sd2"), "data");
    // The audio file is plain and only its companion is a pipe, so looking up the type must not
    // trip over the companion.
    ASSERT_EQ(::mkfifo(Path("._song.sd2").c_str(), 0600), 0);
    const std::string audio = Path("take.wav");
    const std::string companioned = Path("song.sd2");
    // The body numbers its failures because gtest checks made in the child would not reach the
    // parent's result.
    const int code = InChildWithTimeout([&] {
        std::int16_t fork = -1;
        if (FileForks::Open(audio, FileForks::kReadPermission, fork) != -1302)
            return 1;
        if (FileForks::Open(audio, FileForks::kReadWritePermission, fork) != -1302)
            return 2;
        std::vector<std::uint8_t> bytes;
        if (AppleDouble::ReadWholeFile(AppleDouble::CompanionPath(companioned), bytes) != -1302)
            return 3;
        if (AppleDouble::ReadResourceFork(companioned, bytes) != -1302)
            return 4;
        FileInfo info;
        // Asking for the type succeeds for both, although reading the fork of the first was
        // refused: this call can do without the companion.
        if (FileSystem::GetFileInfo(companioned, info) != 0 || FileSystem::GetFileInfo(audio, info) != 0)
            return 5;
        if (FileForks::Open(companioned, FileForks::kReadPermission, fork) != 0)
            return 6;
        FileForks::Close(fork);
        return 0;
    });
    EXPECT_EQ(code, 0) << "1-4: wrong status, 5-6: the plain file failed, 114: blocked until the alarm";
}

TEST_F(FileLayer, PathsTooLongAnswerTheirOwnStatus)
{
    // A name beyond the file system's limit, and a path beyond PATH_MAX.
    const std::string longName = Path(std::string(300, 'n'));
    std::string longPath = mFolder;
    // Each part has 200 characters, short enough as a name, so the total length alone is what is
    // refused.
    while (longPath.size() <= PATH_MAX)
        longPath += "/" + std::string(200, 'p');
    for (const std::string& path : {longName, longPath}) {
        std::int16_t fork = -1;
        EXPECT_EQ(FileForks::Open(path, FileForks::kReadPermission, fork), -37);
        EXPECT_EQ(FileSystem::CheckExists(path), -37);
        FileInfo info;
        EXPECT_EQ(FileSystem::SetFileInfo(path, info), -37);
        EXPECT_EQ(FileSystem::Rename(path, "short", nullptr), -37);
    }
    EXPECT_EQ(FileSystem::CheckExists(Path("missing")), -43);
}

// ---- Changes in place under a journal, and the save temporaries ----------------------------------

namespace {

// A change: writes and cuts through an open fork.
using Change = std::function<OSStatus(std::int16_t)>;

OSStatus Put(std::int16_t inFork, std::int64_t inAt, const std::string& inText)
{
    return FileForks::Write(inFork, FileForks::kFromStart, inAt, inText.data(),
                            static_cast<std::int64_t>(inText.size()), nullptr);
}

} // namespace

TEST_F(FileLayer, ChangesCommitWholeOrRollBackToTheOldBytesAndLength)
{
    const std::string old = "0123456789abcdefghij";
    struct Case {
        const char* name;
        Change change;
        std::string committed;
    };
    // The old text has 20 bytes. The overwrite keeps that length, the growth ends at 18 + 4 = 22
    // and the cut at 5, so between them the rollbacks have to rewrite, shorten and lengthen the
    // file.
    const Case cases[] = {
        {"overwrite", [](std::int16_t f) { return Put(f, 2, "XY"); }, "01XY456789abcdefghij"},
        {"grow", [](std::int16_t f) { return Put(f, 18, "TAIL"); }, "0123456789abcdefghTAIL"},
        {"cut", [](std::int16_t f) { return FileForks::SetSize(f, FileForks::kFromStart, 5); }, "01234"},
        {"cut then write over the same bytes twice",
         [](std::int16_t f) {
             // The text goes from 0123 to 01ABCDEFGH to zzABCDEFGH. Undoing has to go back past
             // each step to the full 20 bytes, including those the cut threw away.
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
            EXPECT_EQ(FileForks::BeginJournal(fork), -47);
            // The journal has to be on disk before the first change, or a crash right after that
            // change would leave nothing to undo it with.
            EXPECT_TRUE(FileSystem::Exists(FileJournal::JournalPath(Path("f"))));
            ASSERT_EQ(c.change(fork), 0);
            EXPECT_EQ(FileForks::EndJournal(fork, commit), 0);
            EXPECT_EQ(FileForks::EndJournal(fork, commit), -38);
            FileForks::Close(fork);
            EXPECT_EQ(ReadText(Path("f")), commit ? c.committed : old);
            // Gone after commit and rollback alike; a journal left after a commit would undo it at
            // the next open.
            EXPECT_FALSE(FileSystem::Exists(FileJournal::JournalPath(Path("f"))));
        }
    }
}

TEST_F(FileLayer, AFailedWriteRollsBackAndAFullDiskAtTheJournalTouchesNothing)
{
    WriteText(Path("f"), "old content");
    std::int16_t fork = -1;
    ASSERT_EQ(FileForks::Open(Path("f"), FileForks::kReadWritePermission, fork), 0);
    ASSERT_EQ(FileForks::BeginJournal(fork), 0);
    FileFaults::ShortNextWrite(3, ENOSPC);
    EXPECT_EQ(Put(fork, 4, "NEW CONTENT AND MORE"), -34);
    EXPECT_EQ(ReadText(Path("f")), "old NEWtent") << "torn until rolled back";
    ASSERT_EQ(FileForks::EndJournal(fork, false), 0);
    EXPECT_EQ(ReadText(Path("f")), "old content");
    // A fork closed in the middle of a change rolls it back too.
    ASSERT_EQ(FileForks::BeginJournal(fork), 0);
    ASSERT_EQ(Put(fork, 0, "NEW"), 0);
    // Closing without an end counts as a rollback, so a caller that bails out early leaves the
    // file as it was.
    FileForks::Close(fork);
    EXPECT_EQ(ReadText(Path("f")), "old content");
    EXPECT_FALSE(FileSystem::Exists(FileJournal::JournalPath(Path("f"))));
    // A fork for reading has nothing to journal.
    ASSERT_EQ(FileForks::Open(Path("f"), FileForks::kReadPermission, fork), 0);
    EXPECT_EQ(FileForks::BeginJournal(fork), -61);
    FileForks::Close(fork);
}

TEST_F(FileLayer, AChangeCutShortByAKillIsRolledBackWhenTheFileIsNextOpened)
{
    WriteText(Path("song.aif"), "FORM old header and samples");
    const std::string path = Path("song.aif");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::int16_t fork = -1;
        if (FileForks::Open(path, FileForks::kReadWritePermission, fork) != 0 || FileForks::BeginJournal(fork) != 0 ||
            Put(fork, 5, "NEW") != 0 || FileForks::SetSize(fork, FileForks::kFromStart, 12) != 0)
            ::_exit(1);
        ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Read with a plain stream, which starts no recovery, the file shows both steps: NEW at 5 to
    // 7, then the cut to 12 bytes.
    EXPECT_EQ(ReadText(path), "FORM NEW hea");
    ASSERT_TRUE(FileSystem::Exists(FileJournal::JournalPath(path)));

    std::int16_t fork = -1;
    ASSERT_EQ(FileForks::Open(path, FileForks::kReadPermission, fork), 0);
    FileForks::Close(fork);
    EXPECT_EQ(ReadText(path), "FORM old header and samples");
    EXPECT_FALSE(FileSystem::Exists(FileJournal::JournalPath(path)));
}

TEST_F(FileLayer, ATornLastRecordIsIgnoredAndALiveChangeIsLeftAlone)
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
    // A journal on disk is no sign of a crash by itself; its owner still has it in use, and so XY
    // stays.
    EXPECT_EQ(ReadText(path), "XYcdefgh");
    // A crash in the middle of the next record: its write never happened.
    const std::string journal = FileJournal::JournalPath(path);
    const std::string complete = ReadText(journal);
    ASSERT_EQ(Put(fork, 4, "ZZ"), 0);
    const std::string withSecond = ReadText(journal);
    ASSERT_GT(withSecond.size(), complete.size() + 3);
    const int descriptor = FileForks::GetDescriptor(fork);
    // Written to the descriptor past the journal, as if the crash had come after the record was
    // begun and before its data write.
    ASSERT_EQ(::pwrite(descriptor, "ef", 2, 4), 2) << "the second write undone by hand";
    std::string journalBytes = withSecond.substr(0, withSecond.size() - 3);
    journalBytes.back() ^= 0x55;
    // The live change ends; the torn journal is put back as a crash leaves it.
    std::string copy = journal + ".copy";
    // The copy is made while the journal exists, since the commit deletes it, and moved back only
    // after the fork is closed, so that no live change holds the file.
    WriteText(copy, journalBytes);
    ASSERT_EQ(FileForks::EndJournal(fork, true), 0);
    FileForks::Close(fork);
    ASSERT_EQ(::rename(copy.c_str(), journal.c_str()), 0);
    EXPECT_EQ(FileJournal::Recover(path), 0);
    EXPECT_EQ(ReadText(path), "abcdefgh");
    EXPECT_FALSE(FileSystem::Exists(journal));
}

TEST_F(FileLayer, LeftoverTemporariesGoAtTheNextSaveAndHeldOnesStay)
{
    const std::string target = Path("take.aif");
    WriteText(target, "old");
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
            // The newline ends the path for the reading loop below, and it is sent before the kill
            // so that the parent learns the name in both cases.
            if (::write(toParent[1], path.data(), path.size()) < 0)
                ::_exit(2);
            if (inKilled)
                ::raise(SIGKILL);
            // The live writer waits here with its temporary held. The _exit after it runs no
            // destructor, so the file remains with no owner.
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
    // The hold ends with the process, so the save must not start before the killed writer has been
    // collected.
    int status = 0;
    ::waitpid(killed, &status, 0);
    ASSERT_TRUE(FileSystem::Exists(stale));
    ASSERT_TRUE(FileSystem::Exists(held));
    // Another file's temporary in the same folder is not this file's.
    SaveTemporary otherFile;
    ASSERT_EQ(otherFile.Create(Path("other.aif"), nullptr), 0);
    // Once released it lies there unheld like the stale one; that it was made for other.aif is
    // what spares it.
    otherFile.Release();

    AtomicReplace save(target);
    ASSERT_EQ(save.Begin(), 0);
    WriteText(save.GetTempPath(), "new");
    ASSERT_EQ(save.Commit(), 0);
    EXPECT_EQ(ReadText(target), "new");
    EXPECT_FALSE(FileSystem::Exists(stale)) << "left by a killed save";
    EXPECT_TRUE(FileSystem::Exists(held)) << "still being written";
    std::vector<std::string> names;
    FileSystem::ListFolder(mFolder, names);
    EXPECT_EQ(names.size(), 3u) << "the file, the held temporary, the other file's leftover and nothing else";

    ASSERT_EQ(::write(toChild[1], "g", 1), 1);
    ::waitpid(live, &status, 0);
    SaveTemporary::RemoveStale(target);
    EXPECT_FALSE(FileSystem::Exists(held)) << "its writer is gone";
    for (const int descriptor : {toParent[0], toParent[1], toChild[0], toChild[1]})
        ::close(descriptor);
}

TEST_F(FileLayer, TemporariesCarryTheTypeTheirBytesCannotTell)
{
    FileInfo sd2;
    sd2.fileType = TypeCode("Sd2f");
    sd2.fileCreator = TypeCode("VLMR");
    FileInfo aiff;
    aiff.fileType = TypeCode("AIFF");
    aiff.fileCreator = TypeCode("VLMR");
    SaveTemporary withType;
    // The type goes with the temporary from the start, so it is in place before the file takes
    // over the target's name.
    ASSERT_EQ(withType.Create(Path("new.sd2"), &sd2), 0);
    FileInfo back;
    ASSERT_EQ(FileSystem::GetFileInfo(withType.GetPath(), back), 0);
    EXPECT_EQ(back.fileType, TypeCode("Sd2f"));
    EXPECT_EQ(back.fileCreator, TypeCode("VLMR"));
    SaveTemporary selfDescribed;
    // A creator is passed here too and is not stored: the companion is left out altogether when
    // the bytes show the type.
    ASSERT_EQ(selfDescribed.Create(Path("new.aif"), &aiff), 0);
    EXPECT_FALSE(AppleDouble::HasCompanion(selfDescribed.GetPath())) << "an AIFF header names its type";
    const std::string path = withType.GetPath();
    withType.Delete();
    EXPECT_FALSE(FileSystem::Exists(path));
    EXPECT_FALSE(FileSystem::Exists(AppleDouble::CompanionPath(path)));
}
