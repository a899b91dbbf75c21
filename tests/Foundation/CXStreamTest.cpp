/*
 * Pins down the byte format of CXStream and its behaviour at the edges of the data. Most tests
 * write into or read from a MemoryStream and compare raw bytes, returned counts and the marker,
 * which reads, writes and chunk walks all move. The stream operators and string reads report
 * failure by throwing LException, while the chunk methods return a status. A plain CXStream, which
 * transfers nothing, covers the error paths.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CStreamUser.h"
#include "CXStream.h"
#include "LException.h"
#include "MemoryStream.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Runs one write against a fresh stream and returns just the bytes it produced, so the cases can't
// affect each other.
template <typename Write>
Bytes Written(Write inWrite)
{
    MemoryStream stream;
    inWrite(stream);
    return stream.Bytes();
}

// Returns the code of a thrown LException, or 0 if nothing was thrown. Exceptions of other types
// pass through and fail the test.
ExceptionCode ThrownBy(auto inAction)
{
    try {
        inAction();
    } catch (const LException& inException) {
        return inException.GetErrorCode();
    }
    return 0;
}

constexpr std::uint32_t kMain = 0x6D61696E; // 'main'
constexpr std::uint32_t kData = 0x64617461; // 'data'

} // namespace

TEST(CXStream, ValuesAreWrittenBigEndian)
{
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"short -2", Written([](CXStream& s) { s << static_cast<short>(-2); })},
        {"long 1", Written([](CXStream& s) { s << std::int32_t{1}; })},
        {"float 1", Written([](CXStream& s) { s << 1.0f; })},
        {"double 1", Written([](CXStream& s) { s << 1.0; })},
        {"bool true", Written([](CXStream& s) { s << true; })},
        {"rect", Written([](CXStream& s) { s << Rect{1, 2, 3, -1}; })},
        {"64-bit", Written([](CXStream& s) { s << 0x0102030405060708ull; })},
        {"empty pstring", Written([](CXStream& s) { s << reinterpret_cast<ConstStringPtr>("\0"); })},
        {"cstring abc", Written([](CXStream& s) { s << "abc"; })},
    };
    // Matched to the cases above by index, so both lists must keep the same order and length. A
    // bool takes four bytes, a rect four 16-bit values, and a C string a four-byte length without
    // a terminator.
    const Bytes expected[] = {
        {0xFF, 0xFE},
        {0, 0, 0, 1},
        {0x3F, 0x80, 0, 0},
        {0x3F, 0xF0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 1},
        {0, 1, 0, 2, 0, 3, 0xFF, 0xFF},
        {1, 2, 3, 4, 5, 6, 7, 8},
        {0},
        {0, 0, 0, 3, 'a', 'b', 'c'},
    };
    for (std::size_t index = 0; index < std::size(cases); ++index)
        EXPECT_EQ(cases[index].bytes, expected[index]) << cases[index].what;
}

TEST(CXStream, ValuesReadBackAndAnyNonZeroBoolIsTrue)
{
    // In order: two bytes for the short, four for the bool holding 2, four for the float, and
    // eight for the rect.
    MemoryStream stream(Bytes{0xFF, 0xFE, 0, 0, 0, 2, 0x3F, 0x80, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4});
    short value = 0;
    bool flag = false;
    float number = 0;
    Rect rect;
    stream >> value >> flag >> number >> rect;
    EXPECT_EQ(value, -2);
    EXPECT_TRUE(flag);
    EXPECT_EQ(number, 1.0f);
    EXPECT_EQ(rect, (Rect{1, 2, 3, 4}));
}

TEST(CXStream, CStringsAreCappedAt255)
{
    const std::string longText(300, 'x');
    MemoryStream stream;
    // The answer counts the four length bytes as well: 4 + 255 = 259. The last 45 characters are
    // dropped.
    EXPECT_EQ(stream.WriteCString(longText.c_str()), 259);
    ASSERT_EQ(stream.Bytes().size(), 259u);
    EXPECT_EQ(Bytes(stream.Bytes().begin(), stream.Bytes().begin() + 4), (Bytes{0, 0, 0, 255}));

    // A stored length above 255 reads 255 characters; a negative one reads none.
    Bytes hostile{0, 0, 1, 0};
    hostile.resize(4 + 256, 'y');
    MemoryStream in(hostile);
    // Room for the 255 characters a read can store plus the terminator.
    char text[256];
    EXPECT_EQ(in.ReadCString(text), 259);
    EXPECT_EQ(std::string(text).size(), 255u);
    // The length reads as -1, so only the four length bytes are consumed and the text becomes
    // empty.
    MemoryStream negative(Bytes{0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(negative.ReadCString(text), 4);
    EXPECT_STREQ(text, "");
}

TEST(CXStream, TruncatedReadsThrowEndOfFile)
{
    char text[256];
    Str255 pstring;
    // Each row ends before its value is complete, either within a fixed-size number or before the
    // characters that its length promises.
    const struct {
        const char* what;
        Bytes bytes;
        std::function<void(CXStream&)> read;
    } cases[] = {
        {"pstring 05 + 2 chars", {5, 'a', 'b'}, [&](CXStream& s) { s >> pstring; }},
        {"cstring length 9, 1 char", {0, 0, 0, 9, 'a'}, [&](CXStream& s) { s >> text; }},
        {"long from 3 bytes", {0, 0, 0}, [](CXStream& s) { std::int32_t v; s >> v; }},
        {"double from 7 bytes", {0, 0, 0, 0, 0, 0, 0}, [](CXStream& s) { double v; s >> v; }},
    };
    for (const auto& entry : cases) {
        MemoryStream stream(entry.bytes);
        EXPECT_EQ(ThrownBy([&] { entry.read(stream); }), -39) << entry.what;
    }
}

TEST(CXStream, LongCStringRefusesLengthsBeyondTheStream)
{
    // The caller's limit allows this length, so it is the single byte left in the stream that
    // makes the read fail.
    MemoryStream stream(Bytes{0x7F, 0xFF, 0xFF, 0xFF, 'a'});
    EXPECT_EQ(ThrownBy([&] { stream.ReadLongCString(0xFFFFFFFF); }), -39);
    MemoryStream fits;
    const std::string path(1000, 'p');
    fits.WriteLongCString(path);
    fits.SetMarker(0, CXStream::kFromStart);
    EXPECT_EQ(fits.ReadLongCString(4096), path);
    fits.SetMarker(0, CXStream::kFromStart);
    // The stored length is 1000, one above the limit. It is refused with the same code as a
    // truncated stream, not shortened to fit.
    EXPECT_EQ(ThrownBy([&] { fits.ReadLongCString(999); }), -39);
}

TEST(CXStream, PlainStreamHasNoTransfersAndClampsItsMarker)
{
    auto* stream = new CXStream;
    EXPECT_EQ(stream->GetDescriptor(), "Untitled");
    std::int64_t count = 4;
    // The count goes in as the number of bytes wanted and comes back as the number moved, here 0.
    EXPECT_EQ(stream->PutBytes("abcd", count), -20);
    EXPECT_EQ(count, 0);
    count = 4;
    char buffer[4];
    EXPECT_EQ(stream->GetBytes(buffer, count), -19);
    // The operator turns the status that PutBytes returned above into an exception.
    EXPECT_EQ(ThrownBy([&] { *stream << std::int32_t{1}; }), -20);
    // The null pointer is reported ahead of the -20 this stream gives for writes, so the pointer
    // is checked first.
    EXPECT_EQ(ThrownBy([&] { stream->WriteBlock(nullptr, 1); }), kErrNilPointer);

    stream->SetLength(4);
    // The moves run in order on a stream of length 4, each from where the last one ended. An
    // offset from the end counts backwards: 4 - 10 is clamped to 0, and 4 - 1 gives 3. From 3,
    // moving on by 9 reaches 12 and is clamped to 4. kMarkerStay ignores its offset.
    const struct {
        std::int64_t offset;
        std::uint16_t mode;
        std::int64_t marker;
    } moves[] = {{-5, CXStream::kFromStart, 0}, {10, CXStream::kFromEnd, 0}, {1, CXStream::kFromEnd, 3},
                 {9, CXStream::kFromMarker, 4}, {2, CXStream::kFromStart, 2}, {7, CXStream::kMarkerStay, 2}};
    for (const auto& move : moves) {
        EXPECT_EQ(stream->SetMarker(move.offset, move.mode), 0);
        EXPECT_EQ(stream->GetMarker(), move.marker) << move.offset << " mode " << move.mode;
    }
    stream->SetMarker(4, CXStream::kFromStart);
    // Shortening the stream pulls the marker back from 4 to the new end at 1.
    stream->SetLength(1);
    EXPECT_EQ(stream->GetMarker(), 1);
    stream->Release(nullptr);
}

TEST(CXStream, PlainTextStrings)
{
    MemoryStream out;
    // Three characters plus the closing zero, which the 1 asks for, make 4. The string below is
    // written with 0, so neither its length byte nor a terminator reaches the file.
    EXPECT_EQ(out.WriteCStringToFile("hello", 1, 3), 4);
    EXPECT_EQ(out.WritePStringToFile(reinterpret_cast<ConstStringPtr>("\2ok"), 0), 2);
    EXPECT_EQ(out.Bytes(), (Bytes{'h', 'e', 'l', 0, 'o', 'k'}));

    Bytes text(300, 'z');
    // The zero ends the first read after "zzz", and it is consumed and counted: 3 + 1 = 4. The
    // next read finds no zero and stops when the buffer is full.
    text[3] = 0;
    MemoryStream in(text);
    char buffer[255];
    EXPECT_EQ(in.ReadCStringFromFile(buffer), 4);
    EXPECT_STREQ(buffer, "zzz");
    EXPECT_EQ(in.ReadCStringFromFile(buffer), 255) << "at most 254 characters are stored";
    EXPECT_EQ(std::string(buffer).size(), 254u);
}

TEST(CXStream, UpdateChunkLengthPadsOddBodiesWhenAsked)
{
    for (const std::uint8_t pad : {std::uint8_t{1}, std::uint8_t{0}}) {
        MemoryStream stream;
        const std::int64_t start = stream.GetMarker();
        ASSERT_EQ(stream.SaveChunk(kMain, nullptr, 0, -1), 0);
        stream.WriteBlock("xyz", 3);
        // The position is that of the length field, four bytes into the chunk. The body runs from
        // byte 8 to the marker at 11, giving 3. With padding a zero byte is added and counted, so
        // 4 is stored. The marker ends up behind the chunk again, ready for the next write.
        ASSERT_EQ(stream.UpdateChunkLength(start + 4, pad), 0);
        const Bytes expected = pad ? Bytes{'m', 'a', 'i', 'n', 0, 0, 0, 4, 'x', 'y', 'z', 0}
                                   : Bytes{'m', 'a', 'i', 'n', 0, 0, 0, 3, 'x', 'y', 'z'};
        EXPECT_EQ(stream.Bytes(), expected) << "pad " << int(pad);
        EXPECT_EQ(stream.GetMarker(), static_cast<std::int64_t>(expected.size()));
    }
}

TEST(CXStream, UpdateChunkLengthRefusesAPositionAfterTheMarker)
{
    MemoryStream stream(Bytes(16, 0));
    stream.SetMarker(2, CXStream::kFromStart);
    // With the length field at 8 the body would start at 12, behind the marker at 2, so its length
    // would be negative.
    EXPECT_EQ(stream.UpdateChunkLength(8, 0), 2397);
}

TEST(CXStream, ChunksAreFoundAcrossOddBodies)
{
    // 'main' with a stored odd length 3 is followed by its pad byte, then 'data'.
    MemoryStream stream(Bytes{'m', 'a', 'i', 'n', 0, 0, 0, 3, 1, 2, 3, 0, 'd', 'a', 't', 'a', 0, 0, 0, 2, 7, 8});
    std::int64_t position = -1;
    EXPECT_EQ(stream.FindChunk(kData, 0, &position), 0);
    // The first chunk takes 8 header bytes, 3 of body and 1 of padding, so 'data' starts at 12.
    // FindChunk reports that start but leaves the marker on the body, at 12 + 8 = 20.
    EXPECT_EQ(position, 12);
    EXPECT_EQ(stream.GetMarker(), 20);
    EXPECT_EQ(stream.FindChunk(TypeCode("none"), 0, &position), -39);
    EXPECT_EQ(stream.FindChunk(kData, 0, nullptr), 2397);

    stream.SetMarker(0, CXStream::kFromStart);
    EXPECT_EQ(stream.GoToNextChunk(&position), 0);
    EXPECT_EQ(position, 12);
    CXStream::ChunkHeader header;
    EXPECT_EQ(stream.GetCurrentChunkHeader(&header), 0);
    EXPECT_EQ(header.chunkID, kData);
    EXPECT_EQ(header.chunkLength, 2u);
    EXPECT_EQ(stream.GetCurrentChunkHeader(nullptr), ToShortStatus(kErrNilPointer));

    unsigned char body[2] = {};
    EXPECT_EQ(stream.LoadChunk(kData, body, 2), 0);
    EXPECT_EQ(body[0], 7);
    EXPECT_EQ(body[1], 8);
}

TEST(CXStream, HostileChunkLengthsEndTheWalkWithEndOfFile)
{
    // The length reaches far past the 18 bytes present. Taken as a signed number it would be -16
    // and move the walk backwards. The 'data' at offset 10 lies inside the claimed body, so it
    // must not be found.
    MemoryStream stream(Bytes{'b', 'i', 'g', ' ', 0xFF, 0xFF, 0xFF, 0xF0, 1, 2, 'd', 'a', 't', 'a', 0, 0, 0, 0});
    std::int64_t position = -1;
    EXPECT_EQ(stream.FindChunk(kData, 0, &position), -39);
    stream.SetMarker(0, CXStream::kFromStart);
    EXPECT_EQ(stream.GoToNextChunk(&position), -39);
    EXPECT_EQ(stream.GetMarker(), stream.GetLength());

    // An unpadded odd chunk at the very end is still skipped cleanly.
    MemoryStream last(Bytes{'l', 'a', 's', 't', 0, 0, 0, 1, 9});
    EXPECT_EQ(last.GoToNextChunk(&position), 0);
    // The pad byte would put the next chunk at 10, but the stream ends at 9, so the position stops
    // there.
    EXPECT_EQ(position, 9);
}

TEST(CXStream, SaveChunkAnswersAFailedWrite)
{
    auto* stream = new CXStream;
    // A failed write comes back as a status here, not as the exception the stream operators throw.
    EXPECT_EQ(stream->SaveChunk(kMain, "ab", 2, 0), -20);
    stream->Release(nullptr);
}

TEST(CStreamUser, BaseReadsAndWritesNothing)
{
    CStreamUser user;
    MemoryStream stream;
    // Starts at 7 so that the 0 below shows the base class sets the count and doesn't just leave
    // it alone.
    std::uint32_t count = 7;
    EXPECT_EQ(user.WriteToStream(&stream, &count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(user.ReadFromStream(&stream, nullptr), 0);
    EXPECT_TRUE(stream.Bytes().empty());
}
