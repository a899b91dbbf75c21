/*
 * Checks the MD5 encoder in three ways: against published digests, against itself when the input
 * arrives in pieces, and against the md5sum command for whole streams. The piecewise case also
 * fixes the order of calls: updates, one finalize, then a new init before further data. The last
 * case covers the text written for several inputs, where files are listed by name and a stream in
 * memory is not.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "../Foundation/MemoryStream.h"
#include "CFile.h"
#include "CMD5Encoder.h"
#include "DDPTestSupport.h"
#include "StatusCodes.h"

namespace {

std::string HexOf(const std::string& inText)
{
    return CMD5Encoder::ToHex(CMD5Encoder::Of(inText.data(), inText.size()));
}

} // namespace

TEST(CMD5Encoder, DigestsTheReferenceSuite)
{
    // The lengths matter as well as the texts. The 62 characters leave no room in their 64-byte
    // block for the padding and the length, so a second block is needed, and the 80 characters run
    // past one block by themselves.
    const struct {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexOf(c.input), c.digest) << '"' << c.input << '"';
}

TEST(CMD5Encoder, PiecesInAnySizesGiveTheDigestOfTheWhole)
{
    // The fixed seed gives the same data and the same piece sizes on each run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    std::string data(100000, '\0');
    for (char& c : data)
        c = static_cast<char>(random());
    const auto whole = CMD5Encoder::Of(data.data(), data.size());
    CMD5Encoder encoder;
    std::size_t at = 0;
    while (at < data.size()) {
        // Pieces have 0 to 199 bytes: empty ones, ones that stay within a 64-byte block and ones
        // that span several. The minimum keeps the last piece inside the data.
        const std::size_t count = std::min<std::size_t>(random() % 200, data.size() - at);
        ASSERT_EQ(encoder.MD5Update(data.data() + at, count), kStatusNoErr);
        at += count;
    }
    ASSERT_EQ(encoder.MD5Finalize(), kStatusNoErr);
    EXPECT_EQ(encoder.GetDigest(), whole);
    // Once finalized, the encoder refuses data and a second finalize until MD5Init starts a new
    // digest.
    EXPECT_EQ(encoder.MD5Update("x", 1), kStatusAssertion);
    EXPECT_EQ(encoder.MD5Finalize(), kStatusAssertion);
    encoder.MD5Init();
    EXPECT_EQ(encoder.MD5Update("x", 1), kStatusNoErr);
}

TEST(CMD5Encoder, ChecksumTextOfFilesAgreesWithMd5sum)
{
    if (!DDPTest::HaveCommand("md5sum"))
        GTEST_SKIP() << "md5sum missing";
    const auto folder = DDPTest::FreshFolder("md5");
    // 17 bytes beyond 3 MiB, so the input does not end on a 64-byte block.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 2654435761u >> 13);
    DDPTest::WriteAll(folder / "EMPTY", "");
    DDPTest::WriteAll(folder / "BIG", big);

    CFile empty(FSRef{(folder / "EMPTY").string()});
    CFile large(FSRef{(folder / "BIG").string()});
    ASSERT_EQ(empty.OpenDataFork(1), kStatusNoErr);
    ASSERT_EQ(large.OpenDataFork(1), kStatusNoErr);
    MemoryStream plain(std::vector<unsigned char>{'a', 'b', 'c'});
    CXStream* inputs[] = {&empty, &large, &plain};
    MemoryStream output;
    CMD5Encoder encoder;
    ASSERT_EQ(encoder.Encode(inputs, 3, &output), kStatusNoErr);

    const std::string text(output.Bytes().begin(), output.Bytes().end());
    // md5sum prints 32 hexadecimal digits before the name, and only those are kept.
    const std::string bigSum = DDPTest::CommandOutput("md5sum < '" + (folder / "BIG").string() + "'").substr(0, 32);
    // Line breaks stand between entries and not after the last. The stream in memory has a digest
    // but no name.
    EXPECT_EQ(text, "d41d8cd98f00b204e9800998ecf8427e - EMPTY\n" + bigSum +
                        " - BIG\n"
                        "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(encoder.Encode(nullptr, &output), kStatusNilPointer);
}
