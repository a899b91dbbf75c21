// The plug-in database file: its layout, pending rows and damaged files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../Foundation/MemoryStream.h"
#include "CVSTPlugInDatabase.h"
#include "StatusCodes.h"

namespace {

class VSTPlugInDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process ID and the test name keep the folders of tests running side by side apart.
        mFolder = std::filesystem::temp_directory_path() /
                  ("velmora-vstdb-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }

    // Creates a real file, because loading and the default save both drop rows whose file is
    // missing. The content does not matter, but the parent folder must exist, as ofstream does not
    // create it.
    std::string MakeFile(const std::string& inName)
    {
        const std::filesystem::path path = mFolder / inName;
        std::ofstream(path) << "x";
        return path.string();
    }

    std::filesystem::path mFolder;
};

// A finished row: described is 1, where a pending one has 0. The dates 100 and 200 differ from
// those the tests pass to AddPending, so comparing whole descriptions also shows that Replace took
// over the dates.
VSTPlugInDescription Described(const char* inName)
{
    VSTPlugInDescription description;
    description.numPrograms = 1;
    description.numInputs = 2;
    description.numOutputs = 2;
    description.uniqueID = TypeCode("Abcd");
    description.described = 1;
    description.effectName = inName;
    description.createDate.lowSeconds = 100;
    description.modDate.lowSeconds = 200;
    return description;
}

} // namespace

TEST_F(VSTPlugInDatabaseTest, RowsRoundTripAndPendingRowsStayPending)
{
    // A path longer than 255 bytes keeps its row and its pending mark.
    const std::string longName = std::string(200, 'l') + "/" + std::string(100, 'm');
    // The long path is split into parts of 200 and 103 bytes, since common file systems limit a
    // single name to 255 bytes while the whole path may be longer.
    std::filesystem::create_directories(mFolder / std::string(200, 'l'));
    const std::string crashing = MakeFile(longName + ".so");
    const std::string good = MakeFile("good.so");
    CVSTPlugInDatabase database;
    UTCDateTime created;
    created.lowSeconds = 7;
    UTCDateTime modified;
    modified.lowSeconds = 8;
    database.AddPending(crashing, created, modified);
    database.AddPending(good, created, modified);
    // Replace counts rows from 1, so this fills in good.so, which is GetRows()[1]. The first row
    // is left pending.
    database.Replace(2, Described("Good"));

    MemoryStream stream;
    ASSERT_EQ(database.Save(&stream), 0);
    const auto& bytes = stream.Bytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "vsDB");
    // The header takes 12 bytes: a four-byte tag, a four-byte version and the row count with its
    // high byte first, here 0, 0, 0, 2. The rows start at byte 12.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 4, bytes.begin() + 12),
              (std::vector<unsigned char>{0x40, 0x46, 0x66, 0x66, 0, 0, 0, 2}));
    // A row is a four-byte path length, the path and 900 bytes of fixed size, so only the path
    // makes rows differ in length.
    EXPECT_EQ(bytes.size(), 12 + (4 + crashing.size() + 900) + (4 + good.size() + 900));

    CVSTPlugInDatabase reread;
    stream.SetMarker(0, CXStream::kFromStart);
    ASSERT_EQ(reread.Load(&stream), 0);
    ASSERT_EQ(reread.GetRows().size(), 2u);
    EXPECT_EQ(reread.GetRows()[0].path, crashing);
    EXPECT_EQ(reread.GetRows()[0].description.described, 0u) << "still pending";
    // Search returns a row number counted from 1, with 0 for no match. It finds pending rows too,
    // but the dates must match as well as the path.
    EXPECT_EQ(reread.Search(crashing, created, modified), 1u);
    UTCDateTime touched = modified;
    touched.lowSeconds = 9;
    EXPECT_EQ(reread.Search(crashing, created, touched), 0u) << "a touched plug-in is new again";
    EXPECT_EQ(reread.GetRows()[1].description, Described("Good"));
}

TEST_F(VSTPlugInDatabaseTest, DamagedFilesKeepWhatCameBeforeAndDropMissingPlugIns)
{
    CVSTPlugInDatabase database;
    const std::string first = MakeFile("first.so");
    const std::string gone = MakeFile("gone.so");
    const std::string third = MakeFile("third.so");
    for (const std::string& path : {first, gone, third}) {
        database.AddPending(path, {}, {});
        // The row just added is the last one, and as rows count from 1 its number equals the row
        // count.
        database.Replace(database.GetRows().size(), Described(path.c_str()));
    }
    MemoryStream stream;
    ASSERT_EQ(database.Save(&stream), 0);
    // The file is deleted after the save, so the stream still holds three rows and it is Load that
    // has to drop the middle one.
    std::filesystem::remove(gone);

    CVSTPlugInDatabase reread;
    stream.SetMarker(0, CXStream::kFromStart);
    ASSERT_EQ(reread.Load(&stream), 0);
    ASSERT_EQ(reread.GetRows().size(), 2u) << "the deleted plug-in's row is dropped, the one behind read";
    EXPECT_EQ(reread.GetRows()[1].path, third);

    std::vector<unsigned char> cut = stream.Bytes();
    // Ten bytes less cuts into the 900-byte part of the third row. The first row is complete, the
    // second belongs to the deleted file and the third cannot be read, which leaves one.
    cut.resize(cut.size() - 10);
    MemoryStream truncated(cut);
    EXPECT_EQ(reread.Load(&truncated), kStatusEndOfFile);
    ASSERT_EQ(reread.GetRows().size(), 1u) << "rows before the cut are kept";
    EXPECT_EQ(reread.GetRows()[0].path, first);

    std::vector<unsigned char> huge = stream.Bytes();
    // Byte 12 is the high byte of the first row's path length, which becomes at least 0x7f000000,
    // about two billion. Reading fails at the first row, so none is kept.
    huge[12] = 0x7f;  // a path length beyond the file
    MemoryStream hostile(huge);
    EXPECT_EQ(reread.Load(&hostile), kStatusEndOfFile);
    EXPECT_TRUE(reread.GetRows().empty());

    std::vector<unsigned char> otherVersion = stream.Bytes();
    // Byte 7 is the last byte of the version in the header. A different version rejects the whole
    // file, with another status than a file that ends early.
    otherVersion[7] = 0x67;
    MemoryStream wrongVersion(otherVersion);
    EXPECT_EQ(reread.Load(&wrongVersion), kStatusAssertion);
    EXPECT_TRUE(reread.GetRows().empty());

    MemoryStream cleared;
    ASSERT_EQ(CVSTPlugInDatabase::Clear(&cleared), 0);
    // Clearing writes just the 12-byte header, which loads without error as a database of no rows.
    EXPECT_EQ(cleared.Bytes().size(), 12u);
    cleared.SetMarker(0, CXStream::kFromStart);
    EXPECT_EQ(reread.Load(&cleared), 0);
    EXPECT_TRUE(reread.GetRows().empty());
}

// The scan's saves while it describes plug-ins write every row without
// looking at the files; other saves leave out the rows of files now gone.
TEST_F(VSTPlugInDatabaseTest, ASaveLeavesOutRowsOfMissingFilesUnlessAskedForAll)
{
    const struct {
        CVSTPlugInDatabase::Rows rows;
        std::size_t written;
    } cases[] = {{CVSTPlugInDatabase::Rows::kOfExistingFiles, 1}, {CVSTPlugInDatabase::Rows::kAll, 2}};
    CVSTPlugInDatabase database;
    database.AddPending(MakeFile("kept.so"), {}, {});
    // This path is only made up, never created, so the row counts as one of a missing file.
    database.AddPending((mFolder / "gone.so").string(), {}, {});
    for (const auto& c : cases) {
        MemoryStream stream;
        ASSERT_EQ(database.Save(&stream, c.rows), 0);
        const auto& bytes = stream.Bytes();
        ASSERT_GE(bytes.size(), 12u);
        // Byte 11 is the lowest byte of the row count, enough for counts this small.
        EXPECT_EQ(bytes[11], c.written) << "the row count";
        // "kept.so" and "gone.so" are equally long, so one path length serves for both rows: with
        // two rows the size is 12 + 2 * (4 + length + 900).
        EXPECT_EQ(bytes.size(), 12 + c.written * (4 + (mFolder / "kept.so").string().size() + 900));
    }
}

// A save of the rows the file holds already writes nothing (each start saves
// the database it found); any difference, a longer file among them, is
// written.
TEST_F(VSTPlugInDatabaseTest, ASaveOfWhatTheFileHoldsWritesNothing)
{
    // Counts the write calls, so the test can tell a save that wrote nothing from one that wrote
    // the same bytes again.
    struct CountingStream : MemoryStream {
        int puts = 0;
        OSStatus PutBytes(const void* inBuffer, std::int64_t& ioCount) override
        {
            ++puts;
            return MemoryStream::PutBytes(inBuffer, ioCount);
        }
    };
    CVSTPlugInDatabase database;
    database.AddPending(MakeFile("one.so"), {}, {});
    CountingStream stream;
    bool written = false;
    ASSERT_EQ(database.Save(&stream, CVSTPlugInDatabase::Rows::kOfExistingFiles, &written), 0);
    EXPECT_TRUE(written);
    // A copy, because the later saves change the stream's own bytes.
    const std::vector<unsigned char> first = stream.Bytes();

    const int puts = stream.puts;
    ASSERT_EQ(database.Save(&stream, CVSTPlugInDatabase::Rows::kOfExistingFiles, &written), 0);
    EXPECT_FALSE(written);
    EXPECT_EQ(stream.puts, puts);
    EXPECT_EQ(stream.Bytes(), first);

    // The row keeps its path and therefore its size, so this difference lies in the content alone
    // and not in the file length.
    database.Replace(1, Described("One"));
    ASSERT_EQ(database.Save(&stream, CVSTPlugInDatabase::Rows::kOfExistingFiles, &written), 0);
    EXPECT_TRUE(written);
    EXPECT_NE(stream.Bytes(), first);

    // The same bytes followed by a stale tail: written again.
    const std::vector<unsigned char> second = stream.Bytes();
    // The rows at the front still match after this, and only the length is one byte off. That
    // alone must cause a new write.
    ASSERT_EQ(stream.SetLength(stream.GetLength() + 1), 0);
    ASSERT_EQ(database.Save(&stream, CVSTPlugInDatabase::Rows::kOfExistingFiles, &written), 0);
    EXPECT_TRUE(written);
    // Compares only as many bytes as the earlier save held, so it does not matter here what
    // follows them.
    EXPECT_TRUE(std::equal(second.begin(), second.end(), stream.Bytes().begin()));
}
