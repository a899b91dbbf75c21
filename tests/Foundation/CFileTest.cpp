/*
 * Checks CFile and CTempFile against real files: opening, markers, chunks, stored references,
 * renaming, resource forks and the deletion of temporary files. Each test works in a folder named
 * after it, where Make creates the files and returns the FSRef the classes are built from.
 * Failures are mostly compared as short negative status codes, while stream operators throw
 * LException instead. Injected write faults are shared state outside the objects, so the fixture
 * resets them after each test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "AppleDouble.h"
#include "CFile.h"
#include "CTempFile.h"
#include "FileFaults.h"
#include "FileSystem.h"
#include "LException.h"
#include "MemoryStream.h"
#include "ResourceForks.h"

namespace {

class CFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name keeps the folders apart, so two tests can both make a file called "ten".
        mFolder = std::string(std::getenv("VELMORA_HOME")) + "/cfile-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(FileSystem::CreateFolders(mFolder), 0);
    }
    // Runs even when an ASSERT leaves the test early, so an unused fault cannot hit the next test.
    void TearDown() override { FileFaults::Reset(); }

    // The unnamed stream is closed at the end of its statement, so the contents are written before
    // the reference is returned. Without contents the file is created empty.
    FSRef Make(const std::string& inName, const std::string& inContents = std::string())
    {
        const std::string path = mFolder + "/" + inName;
        std::ofstream(path, std::ios::binary) << inContents;
        return FSRef{path};
    }

    static std::string ReadText(const std::string& inPath)
    {
        std::ifstream in(inPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string mFolder;
};

// Builds the expected stored form by hand: a 4-byte length, highest byte first, then the bytes of
// the path with no terminator. A path of 300 bytes starts with 00 00 01 2C.
std::vector<unsigned char> StoredPath(const std::string& inPath)
{
    std::vector<unsigned char> bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<unsigned char>(inPath.size() >> shift));
    for (const char character : inPath)
        bytes.push_back(static_cast<unsigned char>(character));
    return bytes;
}

} // namespace

TEST_F(CFileTest, ClosedForkAnswersZeroAndBadReference)
{
    CFile file(Make("ten", "0123456789"));
    EXPECT_FALSE(file.IsFileOpen());
    EXPECT_EQ(file.GetLength(), 0);
    EXPECT_EQ(file.GetMarker(), 0);
    // Closing a fork that is not open is no error, unlike moving the marker or reading.
    EXPECT_EQ(file.CloseDataFork(), 0);
    EXPECT_EQ(file.SetMarker(1, CXStream::kFromStart), -51);
    // Starts at 1, so the 0 expected below shows that the failed read reported its count.
    std::int64_t count = 1;
    char byte = 0;
    EXPECT_EQ(file.GetBytes(&byte, count), -51);
    EXPECT_EQ(count, 0);
}

TEST_F(CFileTest, SecondOpenIsRefusedAndTheFirstStillWorks)
{
    CFile file(Make("ten", "0123456789"));
    ASSERT_EQ(file.OpenDataFork(3), 0);
    // Kept to show that the refused second open neither replaces nor closes the fork already open.
    const std::int16_t refNum = file.GetDataForkRefNum();
    EXPECT_EQ(file.OpenDataFork(3), ToShortStatus(kErrAssertion));
    EXPECT_EQ(file.GetDataForkRefNum(), refNum);
    EXPECT_EQ(file.GetDataPrivileges(), 3);

    // The file has 10 bytes, so 4 back from the end is 10 - 4 = 6.
    EXPECT_EQ(file.SetMarker(4, CXStream::kFromEnd), 0);
    EXPECT_EQ(file.GetMarker(), 6) << "a positive offset counts back from the end";
    // The value is written highest byte first, as 41 42 43 44 or "ABCD". It replaces bytes 6 to 9,
    // so the length stays 10 and the marker ends at 10.
    file << std::int32_t{0x41424344};
    EXPECT_EQ(file.GetLength(), 10);
    // The fifth byte stays zero and ends the string for EXPECT_STREQ.
    char text[5] = {};
    std::int64_t count = 4;
    EXPECT_EQ(file.GetBytesAt(6, text, count), 0);
    EXPECT_STREQ(text, "ABCD");
    EXPECT_EQ(file.GetMarker(), 10) << "GetBytesAt keeps the marker";
    // Cutting the file to 2 bytes pulls the marker back from 10 to the new end.
    EXPECT_EQ(file.SetLength(2), 0);
    EXPECT_EQ(file.GetMarker(), 2);
    EXPECT_EQ(file.CloseDataFork(), 0);
    EXPECT_EQ(file.GetDataForkRefNum(), -1);
    EXPECT_EQ(ReadText(file.GetFileRef().path), "01");
}

TEST_F(CFileTest, OpeningAMissingFileFails)
{
    CFile file(FSRef{mFolder + "/gone"});
    EXPECT_EQ(file.OpenDataFork(1), -43);
    EXPECT_FALSE(file.IsFileOpen());
    EXPECT_FALSE(file.ExistsOnDisk());
    // A name too long is not "not found".
    CFile tooLong(FSRef{mFolder + "/" + std::string(300, 'n')});
    // The name has 300 bytes, over the 255 that Linux file systems usually allow, so the open
    // fails for its length and has a code of its own.
    EXPECT_EQ(tooLong.OpenDataFork(1), -37);
}

TEST_F(CFileTest, ReadingPastTheEndThrowsEndOfFileAndFullDiskReachesTheCaller)
{
    CFile file(Make("short", "ab"));
    ASSERT_EQ(file.OpenDataFork(3), 0);
    std::int32_t value = 0;
    // The file has 2 bytes and the value needs 4. The exception is caught by hand because its code
    // is checked too.
    try {
        file >> value;
        ADD_FAILURE() << "no throw";
    } catch (const LException& inException) {
        EXPECT_EQ(inException.GetErrorCode(), -39);
    }
    // The next write fails as if the disk were full. SaveChunk returns that as -34 and does not
    // throw.
    FileFaults::FailNextWrite(ENOSPC);
    EXPECT_EQ(file.SaveChunk(TypeCode("main"), "abcd", 4, 0), -34);
}

TEST_F(CFileTest, ChunksOnAFileStopAtTheEnd)
{
    CFile file(Make("chunks"));
    ASSERT_EQ(file.OpenDataFork(3), 0);
    // Writes only the 8-byte chunk header, with a length of 0; the body follows through
    // WriteBlock.
    ASSERT_EQ(file.SaveChunk(TypeCode("main"), nullptr, 0, -1), 0);
    file.WriteBlock("abc", 3);
    // Position 4 is the length field of the first chunk, right after its 4-byte type. It can be
    // filled in only now that the body is written.
    ASSERT_EQ(file.UpdateChunkLength(4, 1), 0);
    ASSERT_EQ(file.SaveChunk(TypeCode("next"), "xy", 2, -1), 0);
    // The first chunk takes 8 + 3 bytes and one pad byte, so the second starts at 12. Its 8 + 2
    // bytes bring the file to 22.
    EXPECT_EQ(file.GetLength(), 22);
    std::int64_t position = -1;
    EXPECT_EQ(file.FindChunk(TypeCode("next"), 0, &position), 0);
    EXPECT_EQ(position, 12);
    // A search that finds nothing runs into the end of the file and answers with the end-of-file
    // code.
    EXPECT_EQ(file.FindChunk(TypeCode("gone"), 0, &position), -39);
    char body[3] = {};
    EXPECT_EQ(file.LoadChunk(TypeCode("main"), body, 3), 0);
    EXPECT_EQ(std::string(body, 3), "abc");
}

TEST_F(CFileTest, StoredReferenceIsTheFullUtf8Path)
{
    const FSRef ref = Make("a b");
    MemoryStream stream;
    EXPECT_EQ(CFile::SaveFSRefToStream(&stream, &ref), 0);
    EXPECT_EQ(stream.Bytes(), StoredPath(ref.path));

    // A path longer than 255 bytes is kept whole.
    std::string deep = mFolder;
    // Length comes from nesting folders, since a single name could not be this long. The accented
    // letters take two bytes each, so lengths here are bytes, not characters.
    while (deep.size() < 300)
        deep += "/Ordner-\xC3\xA9\xC3\xA8-abcdefghijklmnop";
    ASSERT_EQ(FileSystem::CreateFolders(deep), 0);
    // Make puts mFolder and a slash in front, so both are cut off the deep path first.
    const FSRef deepRef = Make(deep.substr(mFolder.size() + 1) + "/take.aif");
    MemoryStream deepStream;
    EXPECT_EQ(CFile::SaveFSRefToStream(&deepStream, &deepRef), 0);
    EXPECT_EQ(deepStream.Bytes(), StoredPath(deepRef.path));
    // Saving left the marker at the end; loading has to start at the length.
    deepStream.SetMarker(0, CXStream::kFromStart);
    FSRef loaded;
    CXString path;
    EXPECT_EQ(CFile::LoadFSRefFromStream(&deepStream, &loaded, &path), 0);
    EXPECT_EQ(loaded, deepRef);
    EXPECT_EQ(path.GetUTF8(), deepRef.path);
}

TEST_F(CFileTest, UnstorableReferenceWritesAnEmptyPathAndFails)
{
    // The link exists but its target does not, so the path is not empty and still cannot be
    // stored.
    ASSERT_EQ(::symlink("nowhere", (mFolder + "/broken").c_str()), 0);
    const FSRef cases[] = {FSRef{}, FSRef{mFolder + "/broken"}};
    for (const FSRef& ref : cases) {
        MemoryStream stream;
        EXPECT_NE(CFile::SaveFSRefToStream(&stream, &ref), 0) << ref.path;
        // A zero length is written even on failure, so a reader of the stream still finds a
        // complete, empty entry.
        EXPECT_EQ(stream.Bytes(), (std::vector<unsigned char>{0, 0, 0, 0}));
    }
    EXPECT_EQ(CFile::SaveFSRefToStream(nullptr, &cases[0]), ToShortStatus(kErrNilPointer));
}

TEST_F(CFileTest, LoadingAReferenceFailsForEmptyMissingAndHostilePaths)
{
    // Both start filled, so that the checks below show the failed load clearing them.
    FSRef ref{"/left/over"};
    CXString path("old");
    MemoryStream empty(std::vector<unsigned char>{0, 0, 0, 0});
    EXPECT_NE(CFile::LoadFSRefFromStream(&empty, &ref, &path), 0);
    EXPECT_TRUE(ref.IsEmpty());
    EXPECT_TRUE(path.IsEmpty());

    const std::string missing = mFolder + "/missing.aif";
    MemoryStream gone(StoredPath(missing));
    // The reference is cleared but the path is still handed out.
    EXPECT_EQ(CFile::LoadFSRefFromStream(&gone, &ref, &path), ToShortStatus(kErrAssertion));
    EXPECT_TRUE(ref.IsEmpty());
    EXPECT_EQ(path.GetUTF8(), missing) << "the caller can name the missing file";

    // The length claims 0xFFFFFFF0 bytes and a single one follows. The load must end with the
    // end-of-file code rather than rely on the length.
    MemoryStream hostile(std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xF0, '/'});
    EXPECT_EQ(CFile::LoadFSRefFromStream(&hostile, &ref, nullptr), -39);
    EXPECT_EQ(CFile::LoadFSRefFromStream(&hostile, nullptr, nullptr), ToShortStatus(kErrNilPointer));
}

TEST_F(CFileTest, LoadedAliasResolvesToItsTarget)
{
    const FSRef target = Make("target");
    ASSERT_EQ(::symlink(target.path.c_str(), (mFolder + "/alias").c_str()), 0);
    MemoryStream stream(StoredPath(mFolder + "/alias"));
    FSRef ref;
    EXPECT_EQ(CFile::LoadFSRefFromStream(&stream, &ref, nullptr), 0);
    // The reference holds the target's path, not that of the link that was stored.
    EXPECT_EQ(ref, target);
}

TEST_F(CFileTest, RenameKeepsTheStreamUsable)
{
    CFile file(Make("old name", "data"));
    ASSERT_EQ(file.OpenDataFork(3), 0);
    // The first byte is the length, 8. The hex escape ends there because "n" is not a hex digit.
    EXPECT_EQ(file.Rename(reinterpret_cast<ConstStringPtr>("\x08new name")), 0);
    EXPECT_EQ(file.GetFileName(), "new name");
    Str255 name;
    EXPECT_EQ(file.GetFileName(name), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "new name");
    // Appends through the fork opened before the renaming; the text must land in the file under
    // its new name.
    file.SetMarker(0, CXStream::kFromEnd);
    file.WriteBlock("+", 1);
    file.CloseDataFork();
    EXPECT_EQ(ReadText(mFolder + "/new name"), "data+");
    EXPECT_FALSE(FileSystem::Exists(mFolder + "/old name"));
    // The cast chooses between the overloads of Rename, which a bare nullptr would leave open.
    EXPECT_EQ(file.Rename(static_cast<const HFSUniStr255*>(nullptr)), ToShortStatus(kErrNilPointer));
}

TEST_F(CFileTest, NamesAndSpecifier)
{
    CFile file(Make("Caf\xC3\xA9 \xE2\x82\xAC\xE4\xB8\x80"));
    // Starts with a length of 9, so the 0 below shows that the call emptied it. The last character
    // of the file's name is Chinese, which Mac Roman lacks; the call still answers 0.
    Str255 name = {9, 'x'};
    EXPECT_EQ(file.GetFileName(name), 0);
    EXPECT_EQ(name[0], 0) << "a name Mac Roman cannot hold leaves the length-byte name empty";
    EXPECT_EQ(file.GetDescriptor(), "Caf\xC3\xA9 \xE2\x82\xAC\xE4\xB8\x80");
    Str255 path;
    EXPECT_EQ(file.GetFullPathName(path), 0);
    EXPECT_GT(path[0], 0);
    FSSpec spec;
    EXPECT_EQ(file.GetSpecifier(spec), 0);
    EXPECT_EQ(spec.parent, mFolder);
    EXPECT_LT(spec.vRefNum, 0);
    EXPECT_EQ(file.GetSpecifier(static_cast<FSRef*>(nullptr)), ToShortStatus(kErrNilPointer));
}

TEST_F(CFileTest, CreateWithTypeAndResourceFork)
{
    FSRef ref;
    // The last argument asks for a resource fork, which is what lets OpenResourceFork succeed
    // below.
    EXPECT_EQ(CFile::CreateFileUsingCFURL(&ref, mFolder + "/take.sd2", TypeCode("Sd2f"), TypeCode("QrM+"), true), 0);
    EXPECT_EQ(ref.path, mFolder + "/take.sd2");
    // The file exists by now, so creating it again is refused. The next two calls fail on the
    // folder: one is missing, and the other path is relative.
    EXPECT_EQ(CFile::CreateFileUsingCFURL(&ref, mFolder + "/take.sd2", TypeCode("AIFF"), TypeCode("QrM+"), false), -48);
    EXPECT_EQ(CFile::CreateFileUsingCFURL(&ref, mFolder + "/none/x.aif", TypeCode("AIFF"), TypeCode("QrM+"), false), -120);
    EXPECT_EQ(CFile::CreateFileUsingCFURL(&ref, "x.aif", TypeCode("AIFF"), TypeCode("QrM+"), false), -120);
    EXPECT_EQ(CFile::CreateFileUsingCFURL(nullptr, "x.aif", TypeCode("AIFF"), TypeCode("QrM+"), false), ToShortStatus(kErrNilPointer));

    FSRef sd2{mFolder + "/take.sd2"};
    CFile file(sd2);
    ASSERT_EQ(file.OpenResourceFork(3), 0);
    EXPECT_EQ(file.OpenResourceFork(3), ToShortStatus(kErrAssertion));
    // This points at the open fork's bytes in memory. The change below reaches the disk through
    // MarkChanged and then CloseResourceFork, and is read back from the AppleDouble data.
    std::vector<std::uint8_t>* fork = ResourceForks::GetBytes(file.GetResourceForkRefNum());
    ASSERT_NE(fork, nullptr);
    EXPECT_TRUE(fork->empty());
    *fork = {1, 2, 3};
    EXPECT_EQ(ResourceForks::MarkChanged(file.GetResourceForkRefNum()), 0);
    EXPECT_EQ(file.CloseResourceFork(), 0);
    std::vector<std::uint8_t> stored;
    EXPECT_EQ(AppleDouble::ReadResourceFork(sd2.path, stored), 0);
    EXPECT_EQ(stored, (std::vector<std::uint8_t>{1, 2, 3}));

    // Made as an ordinary file without a resource fork, so there is none to open.
    CFile plain(Make("plain"));
    EXPECT_EQ(plain.OpenResourceFork(1), -193);
}

TEST_F(CFileTest, TempFileIsDeletedWithItsLastReference)
{
    const FSRef ref = Make("12345", "undo");
    // On the heap because the last Release destroys the object. It starts with one reference, and
    // AddRef adds a second.
    auto* file = new CTempFile(&ref);
    ASSERT_EQ(file->OpenDataFork(3), 0);
    file->AddRef(this);
    file->Release(this);
    EXPECT_TRUE(FileSystem::Exists(ref.path)) << "not yet the last reference";
    EXPECT_TRUE(file->IsFileOpen());
    // Drops the reference the object was created with. The file goes even though its fork is still
    // open, unlike in the next test, where no Release takes place.
    file->Release(nullptr);
    EXPECT_FALSE(FileSystem::Exists(ref.path));
}

TEST_F(CFileTest, TempFileStillOpenWhenDestroyedStaysOnDisk)
{
    const FSRef ref = Make("777");
    {
        // Destroyed directly with its fork open, the object leaves the file alone. The second one,
        // never opened, deletes it.
        CTempFile file(ref);
        ASSERT_EQ(file.OpenDataFork(1), 0);
    }
    EXPECT_TRUE(FileSystem::Exists(ref.path));
    {
        CTempFile closed(ref);
    }
    EXPECT_FALSE(FileSystem::Exists(ref.path));
}
