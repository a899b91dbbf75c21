// The preferences file: creation on first run, replacement of a file of
// another version, the chunk container the groups save into and load from,
// and saves that never leave a damaged file behind (also when the process is
// killed in the middle of one). The files are read back byte by byte here.

#include "CPreferencesFile.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "AlertTestSupport.h"
#include "CPrefManager.h"
#include "FileFaults.h"
#include "StatusCodes.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "Velmora 3.0 Preferences";
constexpr OSType kSignature = TypeCode("VlmA");
// The two versions differ in minorAndBugRev alone, so the tests also show that such a small
// difference counts as another version.
constexpr NumVersion kVersion301{3, 0x01, 0x80, 0};
constexpr NumVersion kVersion302{3, 0x02, 0x80, 0};

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty vector, so a comparison with expected contents fails
// instead of throwing.
Bytes ReadFileBytes(const fs::path& inPath)
{
    std::ifstream stream(inPath, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// The temporary stream truncates an existing file and is closed at the end of the statement, so
// the bytes can be read back as soon as this returns.
void WriteFileBytes(const fs::path& inPath, const Bytes& inBytes)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary).write(reinterpret_cast<const char*>(inBytes.data()),
                                                  static_cast<std::streamsize>(inBytes.size()));
}

// Writes the highest byte first, whatever the byte order of the host: 300 becomes 00 00 01 2C.
void AppendU32(Bytes& ioBytes, std::uint32_t inValue)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        ioBytes.push_back(static_cast<std::uint8_t>(inValue >> shift));
}

// The caller must make sure that four bytes exist from inAt on. Each byte is widened before the
// shift, because a byte of 0x80 or more shifted by 24 would not fit a signed int.
std::uint32_t ReadU32(const Bytes& inBytes, std::size_t inAt)
{
    return (std::uint32_t{inBytes[inAt]} << 24) | (std::uint32_t{inBytes[inAt + 1]} << 16) |
           (std::uint32_t{inBytes[inAt + 2]} << 8) | std::uint32_t{inBytes[inAt + 3]};
}

// A file as the program writes it: the 'main' chunk, then group chunks.
Bytes MakeFile(const NumVersion& inVersion, const std::vector<std::pair<OSType, Bytes>>& inGroups)
{
    // The main chunk takes 12 bytes: four for the ID, four for the length and four for the
    // version. The first group therefore starts at offset 12.
    Bytes bytes;
    AppendU32(bytes, CPreferencesFile::kMainChunkID);
    AppendU32(bytes, 4);
    bytes.insert(bytes.end(), {inVersion.majorRev, inVersion.minorAndBugRev, inVersion.stage, inVersion.nonRelRev});
    for (const auto& [id, body] : inGroups) {
        AppendU32(bytes, id);
        // The size is written as given and no pad byte is added, so a body has to come in with an
        // even size, as GroupBody returns it.
        AppendU32(bytes, static_cast<std::uint32_t>(body.size()));
        bytes.insert(bytes.end(), body.begin(), body.end());
    }
    return bytes;
}

struct ParsedChunk {
    OSType id;
    Bytes body;
};

// Splits a file into its chunks; false when the layout is broken.
bool ParseChunks(const Bytes& inBytes, std::vector<ParsedChunk>& outChunks)
{
    outChunks.clear();
    std::size_t at = 0;
    while (at < inBytes.size()) {
        // A chunk header takes 8 bytes; a shorter rest means that the file was cut off inside a
        // header.
        if (inBytes.size() - at < 8)
            return false;
        const std::uint32_t length = ReadU32(inBytes, at + 4);
        // The length is compared with what remains after the header. The check above keeps this
        // subtraction from going below zero.
        if (inBytes.size() - at - 8 < length)
            return false;
        outChunks.push_back({ReadU32(inBytes, at), Bytes(inBytes.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                                         inBytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + length))});
        // Chunks start at even offsets, so an odd length is followed by a pad byte that it does
        // not count: a length of 7 moves on by 8 + 7 + 1 = 16.
        at += 8 + length + (length % 2);
    }
    return true;
}

// Writes one group chunk the way a preference group does: header, float
// version, record, then the length patched in.
void WriteGroup(CPreferencesFile& ioFile, OSType inID, const Bytes& inRecord)
{
    // The start of the chunk has to be remembered now, since the marker moves on with every write
    // and the length is patched in afterwards. A failed ASSERT in here leaves this helper but does
    // not end the calling test.
    const std::int64_t header = ioFile.GetMarker();
    ASSERT_EQ(0, ioFile.SaveChunk(inID, nullptr, 0, -1));
    ioFile << 1.0f;
    ioFile.WriteBlock(inRecord.data(), static_cast<std::int64_t>(inRecord.size()));
    // The length field follows the four-byte ID, hence header + 4. The stored length must include
    // the pad byte to match GroupBody: a record of 3 bytes gives 4 + 3 = 7, written as 8.
    ASSERT_EQ(0, ioFile.UpdateChunkLength(header + 4, 1));
}

Bytes GroupBody(const Bytes& inRecord)
{
    // These four bytes are 1.0f as a big-endian IEEE 754 float, the version that WriteGroup
    // streams in front of the record.
    Bytes body{0x3F, 0x80, 0x00, 0x00};
    body.insert(body.end(), inRecord.begin(), inRecord.end());
    if (body.size() % 2 != 0)
        body.push_back(0);
    return body;
}

// The file is reference counted, so the smart pointer gives up its reference instead of deleting.
// unique_ptr does not call the deleter for a null pointer, so a Create that fails needs no extra
// care.
struct FileReleaser {
    void operator()(CPreferencesFile* inFile) const { inFile->Release(nullptr); }
};
using FilePtr = std::unique_ptr<CPreferencesFile, FileReleaser>;

class PreferencesFileTest : public ScriptedAlertsTest {
protected:
    void SetUp() override
    {
        std::string folder;
        // The folder has to exist after this call, because the directory iterator below throws on
        // a missing one.
        ASSERT_EQ(0, CPreferencesFile::GetPreferencesFolder(true, folder));
        mFolder = folder;
        // Deletes everything in the preferences folder so that each test begins as a first run.
        // The environment must therefore point the home at a scratch directory.
        for (const auto& entry : fs::directory_iterator(mFolder))
            fs::remove_all(entry.path());
        mPath = mFolder / kFileName;
    }
    // The faults are static state shared by all tests; one that was armed but not used up would
    // otherwise hit the next test.
    void TearDown() override { FileFaults::Reset(); }

    // The pointer that comes back carries a reference, which FilePtr takes over. It may be null,
    // so tests that use the file assert it first.
    FilePtr Create(const NumVersion& inVersion)
    {
        return FilePtr(CPreferencesFile::CreatePreferencesFile(kFileName, kSignature, CPrefManager::kPreferencesCreator,
                                                               inVersion));
    }
    // Entries of the folder other than the preferences file itself.
    std::vector<std::string> StrayFiles() const
    {
        // A finished, failed or abandoned save must leave this list empty; a name in it is
        // typically a temporary that was neither moved into place nor removed.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mFolder))
            if (entry.path() != mPath)
                names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path mFolder;
    fs::path mPath;
};

TEST_F(PreferencesFileTest, FirstRunWritesJustTheMainChunkWithTheVersion)
{
    FilePtr file = Create(kVersion302);
    ASSERT_TRUE(file);
    EXPECT_EQ(1, file->IsItNewFile());
    EXPECT_EQ(MakeFile(kVersion302, {}), ReadFileBytes(mPath));
    EXPECT_EQ(mPath.string(), file->GetPath());
    EXPECT_EQ(fs::path(std::getenv("VELMORA_HOME")) / "config" / "Velmora", mFolder);
    EXPECT_TRUE(StrayFiles().empty());
    EXPECT_EQ(0u, mAlerts.GetCount());
}

TEST_F(PreferencesFileTest, FileOfTheSameVersionStaysInUseUnchanged)
{
    // The group chunk is there so that a needless rewrite shows: a freshly made file would hold
    // the main chunk alone.
    const Bytes stored = MakeFile(kVersion302, {{TypeCode("gnlD"), GroupBody({1, 2, 3, 4})}});
    WriteFileBytes(mPath, stored);

    FilePtr file = Create(kVersion302);
    ASSERT_TRUE(file);
    EXPECT_EQ(0, file->IsItNewFile());
    EXPECT_EQ(stored, ReadFileBytes(mPath));
    EXPECT_EQ(0u, mAlerts.GetCount());
}

TEST_F(PreferencesFileTest, FileOfAnotherVersionIsReplacedAfterTheWarning)
{
    WriteFileBytes(mPath, MakeFile(kVersion301, {{TypeCode("gnlD"), GroupBody({1, 2, 3, 4})}}));

    FilePtr file = Create(kVersion302);
    ASSERT_TRUE(file);
    EXPECT_EQ(1, file->IsItNewFile());
    // The old group is not carried over; the new file has just the main chunk with the new
    // version.
    EXPECT_EQ(MakeFile(kVersion302, {}), ReadFileBytes(mPath));
    ASSERT_EQ(1u, mAlerts.GetCount());
    EXPECT_EQ(kAlertStopAlert, mAlerts.GetLast().request.kind);
    EXPECT_EQ(CPreferencesFile::kOtherVersionWarning, mAlerts.GetLast().request.message);
    EXPECT_TRUE(StrayFiles().empty());
}

TEST_F(PreferencesFileTest, FailedReplacementKeepsTheOldFileWhole)
{
    const Bytes old = MakeFile(kVersion301, {{TypeCode("gnlD"), GroupBody({1, 2, 3, 4})}});
    WriteFileBytes(mPath, old);

    // Armed after the old file is in place and right before Create, so that the failing write
    // belongs to the replacement. What Create returns is left open; the test is about the bytes on
    // disk.
    FileFaults::FailNextWrite(ENOSPC);
    FilePtr file = Create(kVersion302);
    EXPECT_EQ(old, ReadFileBytes(mPath));
    EXPECT_TRUE(StrayFiles().empty());
}

TEST_F(PreferencesFileTest, FileWhoseVersionCannotBeReadStaysInUse)
{
    // This is a well-formed chunk with the ID junk and two bytes of data, but there is no main
    // chunk to take a version from. An unknown version is not treated as a different one: no
    // warning and no replacement.
    const Bytes garbage{'j', 'u', 'n', 'k', 0, 0, 0, 2, 9, 9};
    WriteFileBytes(mPath, garbage);

    FilePtr file = Create(kVersion302);
    ASSERT_TRUE(file);
    EXPECT_EQ(0, file->IsItNewFile());
    EXPECT_EQ(garbage, ReadFileBytes(mPath));
    EXPECT_EQ(0u, mAlerts.GetCount());
}

TEST_F(PreferencesFileTest, UnusableNamesMakeNoFile)
{
    EXPECT_EQ(nullptr, CPreferencesFile::CreatePreferencesFile(nullptr, kSignature, 0, kVersion302));
    EXPECT_EQ(nullptr, CPreferencesFile::CreatePreferencesFile("..", kSignature, 0, kVersion302));
    // A slash would separate directories, so it is replaced by a dash and the file still lands
    // directly in the folder.
    FilePtr slashed(CPreferencesFile::CreatePreferencesFile("A/B Preferences", kSignature, 0, kVersion302));
    ASSERT_TRUE(slashed);
    EXPECT_TRUE(fs::exists(mFolder / "A-B Preferences"));
}

TEST_F(PreferencesFileTest, LoadChunkOfAMissingGroupAnswersEndOfFileAndLeavesTheBuffer)
{
    FilePtr file = Create(kVersion302);
    ASSERT_TRUE(file);
    // The sevens show whether a failed load touches the buffer, so a group can fill in its
    // defaults first and keep them when its chunk is missing.
    std::uint8_t buffer[4] = {7, 7, 7, 7};
    EXPECT_EQ(kStatusEndOfFile, file->LoadChunk(TypeCode("aupD"), buffer, sizeof buffer));
    EXPECT_EQ(7, buffer[0]);
    EXPECT_FALSE(file->IsFileOpen());

    NumVersion version;
    // The failed search must not spoil the file object: the version can still be read afterwards.
    EXPECT_EQ(0, file->GetVersion(&version));
    EXPECT_EQ(kVersion302, version);
}

TEST_F(PreferencesFileTest, SaveWritesMainAndTheGroupsWhateverTheFileHeldBefore)
{
    // The old file is much longer than the new one, 12 + 312 + 52 = 376 bytes against 12 + 16 =
    // 28, so leftovers of the old contents would show in the comparison below.
    WriteFileBytes(mPath, MakeFile(kVersion302, {{TypeCode("gnlD"), GroupBody(Bytes(300, 0xAA))},
                                                 {TypeCode("edpD"), GroupBody(Bytes(40, 0xBB))}}));
    FilePtr file = Create(kVersion302);
    ASSERT_TRUE(file);

    ASSERT_EQ(0, file->BeginSaveChunks());
    // BeginSaveChunks has already written the main chunk, so the marker stands at 12, where the
    // first group goes.
    EXPECT_EQ(12, file->GetMarker());
    WriteGroup(*file, TypeCode("aupD"), {5, 6, 7});
    ASSERT_EQ(0, file->EndSaveChunks());
    EXPECT_FALSE(file->IsFileOpen());

    EXPECT_EQ(MakeFile(kVersion302, {{TypeCode("aupD"), GroupBody({5, 6, 7})}}), ReadFileBytes(mPath));
    EXPECT_TRUE(StrayFiles().empty());

    // Seven bytes are asked for although the chunk holds eight: the float, the three record bytes
    // and a pad byte. Reading less than the chunk holds is a success.
    std::uint8_t record[7] = {};
    ASSERT_EQ(0, file->LoadChunk(TypeCode("aupD"), record, sizeof record));
    EXPECT_EQ((Bytes{0x3F, 0x80, 0, 0, 5, 6, 7}), Bytes(std::begin(record), std::end(record)));
}

TEST_F(PreferencesFileTest, SaveWithAFailedWriteKeepsTheOldFileAndAnswersTheFailure)
{
    FilePtr file = Create(kVersion302);
    ASSERT_TRUE(file);
    ASSERT_EQ(0, file->BeginSaveChunks());
    WriteGroup(*file, TypeCode("gnlD"), {1, 2});
    ASSERT_EQ(0, file->EndSaveChunks());
    // This complete save is the reference: the failed one below must leave exactly these bytes.
    const Bytes saved = ReadFileBytes(mPath);

    ASSERT_EQ(0, file->BeginSaveChunks());
    // Armed after BeginSaveChunks, so the save starts normally and the failure strikes while the
    // group is being written.
    FileFaults::ShortNextWrite(2, ENOSPC);
    std::int64_t header = file->GetMarker();
    file->SaveChunk(TypeCode("gnlD"), nullptr, 0, -1); // the chunk writers do not report short writes
    file->UpdateChunkLength(header + 4, 1);
    // The failure is kept until the end of the save and answered here, with ENOSPC turned into the
    // disk-full status. A caller that ignores this result would not learn that the old file is
    // still in use.
    EXPECT_EQ(kStatusDiskFull, file->EndSaveChunks());

    EXPECT_EQ(saved, ReadFileBytes(mPath));
    EXPECT_TRUE(StrayFiles().empty());
}

TEST_F(PreferencesFileTest, DestroyingTheFileInTheMiddleOfASaveKeepsTheOldFile)
{
    FilePtr file = Create(kVersion302);
    ASSERT_TRUE(file);
    ASSERT_EQ(0, file->BeginSaveChunks());
    WriteGroup(*file, TypeCode("gnlD"), {1, 2});
    // Drops the last reference while the save is open. Without EndSaveChunks nothing replaces the
    // file on disk, and the unfinished temporary has to go with the object.
    file.reset();
    EXPECT_EQ(MakeFile(kVersion302, {}), ReadFileBytes(mPath));
    EXPECT_TRUE(StrayFiles().empty());
}

// A child saves the file over and over with new contents; it is killed at a
// random moment. Whatever the moment, the file on disk parses and holds the
// old contents or the new ones, whole.
TEST_F(PreferencesFileTest, KillDuringASaveLeavesTheOldOrTheNewFileWhole)
{
    const Bytes oldRecord(64 * 1024, 'O');
    // The new record is large so that a save takes long enough for a kill to land inside it, and
    // its odd size brings in the pad byte. The files differ in size, 65560 against 262170 bytes,
    // so the size in a failure message tells which one was cut.
    const Bytes newRecord(256 * 1024 + 1, 'N');
    const Bytes oldFile = MakeFile(kVersion302, {{TypeCode("gnlD"), GroupBody(oldRecord)}});
    const Bytes newFile = MakeFile(kVersion302, {{TypeCode("gnlD"), GroupBody(newRecord)}});
    // Each run draws other delays, so a failure may not repeat on the next run.
    std::mt19937 random(std::random_device{}());

    for (int round = 0; round < 12; ++round) {
        WriteFileBytes(mPath, oldFile);
        FilePtr file = Create(kVersion302);
        ASSERT_TRUE(file);

        // The child reports through this pipe that it is running, so the random delay counts from
        // its save loop and not from the fork.
        int started[2];
        ASSERT_EQ(0, ::pipe(started));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(started[0]);
            const char signal = 1;
            // The child leaves through _exit, which skips the destructors and exit handlers it
            // inherited from the test process. The codes 3, 4 and 5 tell which step failed.
            if (::write(started[1], &signal, 1) != 1)
                ::_exit(3);
            for (;;) {
                if (file->BeginSaveChunks() != 0)
                    ::_exit(4);
                WriteGroup(*file, TypeCode("gnlD"), newRecord);
                if (file->EndSaveChunks() != 0)
                    ::_exit(5);
            }
        }
        ::close(started[1]);
        char signal = 0;
        // Blocks until the child has started. The parent has closed its own write end, so a child
        // that dies early gives end of file and a failed assertion instead of a hang.
        ASSERT_EQ(1, ::read(started[0], &signal, 1));
        ::close(started[0]);
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 30000)(random));
        ::kill(child, SIGKILL);
        int childStatus = 0;
        ASSERT_EQ(child, ::waitpid(child, &childStatus, 0));
        // The child saves in an endless loop, so any end other than the signal means that one of
        // its steps failed.
        ASSERT_TRUE(WIFSIGNALED(childStatus)) << "the child stopped saving by itself: " << WEXITSTATUS(childStatus);

        const Bytes onDisk = ReadFileBytes(mPath);
        std::vector<ParsedChunk> chunks;
        ASSERT_TRUE(ParseChunks(onDisk, chunks)) << "round " << round;
        // The vectors are compared inside EXPECT_TRUE because EXPECT_EQ would print their contents
        // on a failure; the size is enough here.
        EXPECT_TRUE(onDisk == oldFile || onDisk == newFile) << "round " << round << ": " << onDisk.size() << " bytes";

        // A temporary left by the killed save is garbage; clear it for the next round.
        for (const std::string& name : StrayFiles())
            fs::remove(mFolder / name);
    }
}

// The preference manager base holds the file it made.
class PrefManagerTest : public PreferencesFileTest {};

TEST_F(PrefManagerTest, InitializeHoldsTheFileUntilTheManagerGoes)
{
    auto manager = std::make_unique<CPrefManager>();
    ASSERT_EQ(0, manager->Initialize(kFileName, kSignature, kVersion302));
    ASSERT_NE(nullptr, manager->GetPreferencesFile());
    EXPECT_EQ(1, manager->GetPreferencesFile()->IsItNewFile());
    // The manager holds the one reference, and GetPreferencesFile hands out the pointer without
    // adding another, so callers must not release it.
    EXPECT_EQ(1, manager->GetPreferencesFile()->GetNumOfReferences());
    // The base manager has no groups of its own to save, so the file still consists of the main
    // chunk alone.
    EXPECT_EQ(0, manager->DoSavePreferences());
    EXPECT_EQ(MakeFile(kVersion302, {}), ReadFileBytes(mPath));
}

TEST_F(PrefManagerTest, InitializeWithoutAUsableFileAnswersNilAndHoldsNone)
{
    // The same manager is used for both names, so the second failure also runs on an object that
    // has already failed once.
    CPrefManager manager;
    for (const char* name : {static_cast<const char*>(nullptr), ".."}) {
        EXPECT_EQ(kErrNilPointer, manager.Initialize(name, kSignature, kVersion302));
        EXPECT_EQ(nullptr, manager.GetPreferencesFile());
    }
}

} // namespace
