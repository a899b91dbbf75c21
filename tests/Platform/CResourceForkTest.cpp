// The resource-fork format: an image written and read back keeps every
// resource, the stored layout is the classic one, and damaged images are
// refused without reading outside them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "AppleDouble.h"
#include "CResourceFork.h"
#include "FileSystem.h"
#include "ResourceForks.h"

namespace {

// Each byte is widened before the shift: left as a promoted int, a byte of 0x80 or more shifted by
// 24 would not fit. The caller must leave four readable bytes from inAt, as no bounds are checked.
std::uint32_t BE32(const std::vector<std::uint8_t>& inBytes, std::size_t inAt)
{
    return (std::uint32_t{inBytes[inAt]} << 24) | (std::uint32_t{inBytes[inAt + 1]} << 16) |
           (std::uint32_t{inBytes[inAt + 2]} << 8) | inBytes[inAt + 3];
}

std::uint16_t BE16(const std::vector<std::uint8_t>& inBytes, std::size_t inAt)
{
    return static_cast<std::uint16_t>((inBytes[inAt] << 8) | inBytes[inAt + 1]);
}

// Overwrites two bytes in place, high byte first, and never grows the image, so damage made with
// it keeps every other offset valid.
void Poke16(std::vector<std::uint8_t>& ioBytes, std::size_t inAt, std::uint16_t inValue)
{
    ioBytes[inAt] = static_cast<std::uint8_t>(inValue >> 8);
    ioBytes[inAt + 1] = static_cast<std::uint8_t>(inValue);
}

void Poke32(std::vector<std::uint8_t>& ioBytes, std::size_t inAt, std::uint32_t inValue)
{
    Poke16(ioBytes, inAt, static_cast<std::uint16_t>(inValue >> 16));
    Poke16(ioBytes, inAt + 2, static_cast<std::uint16_t>(inValue));
}

// Two types, one named resource, one without a name.
CResourceFork SampleFork()
{
    // The order matters to the tests below: they expect 'STR ' to be the first type in the map,
    // 1001 its first reference and -5 its second.
    CResourceFork fork;
    const std::string name = "sample-rate";
    // The data is a length byte, 10, and the ten characters of 44100.0000, so 11 bytes in all.
    EXPECT_EQ(fork.Add(TypeCode("STR "), 1001, &name, {10, '4', '4', '1', '0', '0', '.', '0', '0', '0', '0'}), 0);
    EXPECT_EQ(fork.Add(TypeCode("sdML"), 1000, nullptr, {0, 1, 2, 3}), 0);
    // Covers two edges at once: an ID below zero, which must survive as a signed 16-bit value, and
    // a resource with no data.
    EXPECT_EQ(fork.Add(TypeCode("STR "), -5, nullptr, {}), 0);
    return fork;
}

} // namespace

TEST(CResourceForkTest, WrittenImageReadsBackWithEveryResource)
{
    const CResourceFork original = SampleFork();
    std::vector<std::uint8_t> image;
    ASSERT_EQ(original.Write(image), 0);
    CResourceFork copy;
    ASSERT_EQ(copy.Read(image), 0);
    ASSERT_EQ(copy.GetResources().size(), 3u);
    EXPECT_EQ(copy.CountResources(TypeCode("STR ")), 2u);
    EXPECT_EQ(copy.CountResources(TypeCode("TAit")), 0u);
    const CResourceFork::Resource* rate = copy.Find(TypeCode("STR "), 1001);
    ASSERT_NE(rate, nullptr);
    EXPECT_TRUE(rate->hasName);
    EXPECT_EQ(rate->name, "sample-rate");
    EXPECT_EQ(rate->data, original.Find(TypeCode("STR "), 1001)->data);
    const CResourceFork::Resource* negative = copy.Find(TypeCode("STR "), -5);
    ASSERT_NE(negative, nullptr);
    EXPECT_FALSE(negative->hasName);
    // A resource without data must come back as present and empty, not be dropped.
    EXPECT_TRUE(negative->data.empty());
    EXPECT_EQ(copy.Find(TypeCode("sdML"), 1000)->data, (std::vector<std::uint8_t>{0, 1, 2, 3}));

    // Written again, the image is the same bytes.
    std::vector<std::uint8_t> again;
    ASSERT_EQ(copy.Write(again), 0);
    // Holds only if Read keeps the order of types, resources and names, since Write lays them out
    // from that order.
    EXPECT_EQ(again, image);
}

TEST(CResourceForkTest, ImageHasTheClassicLayout)
{
    std::vector<std::uint8_t> image;
    ASSERT_EQ(SampleFork().Write(image), 0);
    const std::uint32_t dataOffset = BE32(image, 0);
    const std::uint32_t mapOffset = BE32(image, 4);
    const std::uint32_t dataLength = BE32(image, 8);
    const std::uint32_t mapLength = BE32(image, 12);
    EXPECT_EQ(dataOffset, 256u);
    EXPECT_EQ(dataOffset + dataLength, mapOffset);
    EXPECT_EQ(mapOffset + mapLength, image.size());
    EXPECT_EQ(BE32(image, mapOffset), dataOffset); // the map starts with a copy of the header
    // The map stores the offsets of its type list, at 24, and name list, at 26, both counted from
    // the start of the map. The type list begins at 28, right after these fields.
    const std::size_t typeList = mapOffset + BE16(image, mapOffset + 24);
    const std::size_t nameList = mapOffset + BE16(image, mapOffset + 26);
    EXPECT_EQ(BE16(image, mapOffset + 24), 28u);
    EXPECT_EQ(BE16(image, typeList), 1u); // two types, stored as count - 1
    // A type entry is 8 bytes: the code (4), the resource count less one (2) and the offset of its
    // reference list (2). The first entry starts after the 2-byte type count.
    EXPECT_EQ(BE32(image, typeList + 2), TypeCode("STR "));
    EXPECT_EQ(BE16(image, typeList + 6), 1u); // two 'STR ' resources
    // Unlike the two list offsets above, this one counts from the start of the type list, not of
    // the map.
    const std::size_t references = typeList + BE16(image, typeList + 8);
    // IDs are signed, so the raw 16 bits are cast before they are compared.
    EXPECT_EQ(static_cast<std::int16_t>(BE16(image, references)), 1001);
    EXPECT_EQ(BE16(image, references + 2), 0u); // the first name
    // A name is stored as one length byte followed by its characters, here 11 of them, so the text
    // spans bytes 1 to 11 of the list.
    EXPECT_EQ(image[nameList], 11u);
    EXPECT_EQ(std::string(image.begin() + static_cast<std::ptrdiff_t>(nameList) + 1,
                          image.begin() + static_cast<std::ptrdiff_t>(nameList) + 12),
              "sample-rate");
    // The data offset takes only three bytes, 5 to 7 of the reference; byte 4 before them belongs
    // to another field. It counts from the start of the data area.
    const std::uint32_t dataAt = (std::uint32_t{image[references + 5]} << 16) | (image[references + 6] << 8) |
                                 image[references + 7];
    // Each resource's data is preceded by its length in four bytes.
    EXPECT_EQ(BE32(image, dataOffset + dataAt), 11u);
    // References are 12 bytes each, so this is the name offset of the second one, resource -5,
    // which has no name.
    EXPECT_EQ(BE16(image, references + 12 + 2), CResourceFork::kNoName);

    // An empty fork holds a map with no types (count field 0xFFFF).
    CResourceFork empty;
    ASSERT_EQ(empty.Write(image), 0);
    // Counts are stored less one, so zero types wraps to 0xFFFF. A reader must take that as none,
    // not as 65,536 types.
    EXPECT_EQ(BE16(image, BE32(image, 4) + 28), 0xFFFFu);
    ASSERT_EQ(empty.Read(image), 0);
    EXPECT_TRUE(empty.IsEmpty());
    ASSERT_EQ(empty.Read(nullptr, 0), 0); // no bytes at all: an empty fork
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(CResourceForkTest, AddSetRemoveAnswerTheResourceManagerStatuses)
{
    CResourceFork fork = SampleFork();
    // Type and ID together identify a resource. Adding a pair already there is refused, and
    // changing existing data is left to SetData, which in turn creates nothing.
    EXPECT_EQ(fork.Add(TypeCode("sdML"), 1000, nullptr, {}), CResourceFork::kAddResFailed);
    EXPECT_EQ(fork.SetData(TypeCode("sdML"), 1001, {1}), CResourceFork::kResNotFound);
    EXPECT_EQ(fork.Remove(TypeCode("ddRL"), 1000), CResourceFork::kResNotFound);
    EXPECT_EQ(fork.SetData(TypeCode("sdML"), 1000, {9, 9}), 0);
    EXPECT_EQ(fork.Find(TypeCode("sdML"), 1000)->data, (std::vector<std::uint8_t>{9, 9}));
    EXPECT_EQ(fork.Remove(TypeCode("sdML"), 1000), 0);
    EXPECT_EQ(fork.Find(TypeCode("sdML"), 1000), nullptr);
    // A name's length has to fit one byte, so 300 characters are cut to 255 and Add still
    // succeeds.
    const std::string longName(300, 'n');
    EXPECT_EQ(fork.Add(TypeCode("name"), 1, &longName, {}), 0);
    EXPECT_EQ(fork.Find(TypeCode("name"), 1)->name.size(), 255u);
}

TEST(CResourceForkTest, DamagedImagesAreRefusedAndLeaveTheForkEmpty)
{
    std::vector<std::uint8_t> good;
    ASSERT_EQ(SampleFork().Write(good), 0);
    // The offsets are taken from the intact image, before any case is applied, because a damaged
    // one could no longer be followed.
    const std::uint32_t map = BE32(good, 4);
    const std::size_t typeList = map + 28;
    const std::size_t firstReference = typeList + BE16(good, typeList + 8);

    struct Case {
        const char* what;
        // Takes the image, the offset of the map and that of the first reference. The offsets are
        // passed in because only lambdas without captures convert to a plain function pointer.
        void (*damage)(std::vector<std::uint8_t>&, std::size_t, std::size_t);
    };
    // Each case breaks one field and leaves the rest intact. In the map, m + 28 is the type count,
    // m + 28 + 2 + 4 the first type's resource count and m + 28 + 2 + 6 its reference list offset.
    // Counts are stored less one, so 0xFFFE claims 65,535 references of 12 bytes. A map length of
    // 20 cannot even hold the 28 bytes before the type list. Setting r + 5 to 0x7F changes the top
    // byte of a three-byte offset, giving at least 0x7F0000.
    const Case cases[] = {
        {"header cut short", [](auto& b, std::size_t, std::size_t) { b.resize(10); }},
        {"map cut off", [](auto& b, std::size_t, std::size_t) { b.resize(b.size() - 1); }},
        {"data beyond the fork", [](auto& b, std::size_t, std::size_t) { Poke32(b, 8, 0x7FFFFFFF); }},
        {"map too short", [](auto& b, std::size_t, std::size_t) { Poke32(b, 12, 20); }},
        {"type list outside the map", [](auto& b, std::size_t m, std::size_t) { Poke16(b, m + 24, 0xFFF0); }},
        {"more types than the map holds", [](auto& b, std::size_t m, std::size_t) { Poke16(b, m + 28, 0x7FFF); }},
        {"reference list outside the map",
         [](auto& b, std::size_t m, std::size_t) { Poke16(b, m + 28 + 2 + 6, 0xFFF0); }},
        {"more references than the map holds",
         [](auto& b, std::size_t m, std::size_t) { Poke16(b, m + 28 + 2 + 4, 0xFFFE); }},
        {"data offset outside the data", [](auto& b, std::size_t, std::size_t r) { b[r + 5] = 0x7F; }},
        {"resource length beyond the data", [](auto& b, std::size_t, std::size_t) { Poke32(b, 256, 0x00FFFFFF); }},
        {"two references to the same bytes",
         [](auto& b, std::size_t, std::size_t r) {
             // Copies the three-byte data offset of the first reference over that of the second,
             // 12 bytes on, so resources 1001 and -5 claim the same data.
             for (int i = 5; i < 8; ++i)
                 b[r + 12 + static_cast<std::size_t>(i)] = b[r + static_cast<std::size_t>(i)];
         }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> damaged = good;
        c.damage(damaged, map, firstReference);
        // The fork starts with three resources, so finding it empty afterwards proves that a
        // failed Read drops the old contents too.
        CResourceFork fork = SampleFork();
        EXPECT_EQ(fork.Read(damaged), CResourceFork::kMapReadErr) << c.what;
        EXPECT_TRUE(fork.IsEmpty()) << c.what;
    }
}

TEST(CResourceForkTest, NamesRunningOutOfTheMapAreCutOrDropped)
{
    std::vector<std::uint8_t> image;
    ASSERT_EQ(SampleFork().Write(image), 0);
    const std::uint32_t map = BE32(image, 4);
    const std::size_t nameList = map + BE16(image, map + 26);
    const std::size_t firstReference = map + 28 + BE16(image, map + 28 + 8);

    std::vector<std::uint8_t> longName = image;
    // The length byte now claims 200 characters, but the map ends after 11. The name is cut to
    // what is there and the read still succeeds, unlike the damage refused above.
    longName[nameList] = 200; // 11 characters are there
    CResourceFork fork;
    ASSERT_EQ(fork.Read(longName), 0);
    EXPECT_EQ(fork.Find(TypeCode("STR "), 1001)->name, "sample-rate");

    std::vector<std::uint8_t> outside = image;
    // Offset 0x7000 lies far past the end of the map. Only the name is lost; the resource and its
    // data stay.
    Poke16(outside, firstReference + 2, 0x7000);
    ASSERT_EQ(fork.Read(outside), 0);
    EXPECT_FALSE(fork.Find(TypeCode("STR "), 1001)->hasName);
    // Still three, not six: a second Read into the same fork replaces what it held.
    EXPECT_EQ(fork.GetResources().size(), 3u);
}

TEST(CResourceForkTest, ChangesToAnOpenForkReachTheCompanionWhenItCloses)
{
    const char* home = std::getenv("VELMORA_HOME");
    const std::string path = std::string(home != nullptr ? home : "/tmp") + "/fork-test.sd2";
    ASSERT_EQ(FileSystem::CreateFile(path, nullptr, true), 0);

    std::int16_t refNum = -1;
    // Mode 3 opens the fork for changes; mode 1, further down, only for reading.
    ASSERT_EQ(ResourceForks::Open(path, 3, refNum), 0);
    CResourceFork fork;
    ASSERT_EQ(fork.ReadFromOpenFork(refNum), 0);
    EXPECT_TRUE(fork.IsEmpty());
    ASSERT_EQ(SampleFork().WriteToOpenFork(refNum), 0);
    // The fork has to be closed before the companion is read below, as closing is what brings the
    // changes there.
    ASSERT_EQ(ResourceForks::Close(refNum), 0);
    // The number is no longer valid once closed, so reading through it fails with -51.
    EXPECT_EQ(fork.ReadFromOpenFork(refNum), -51);

    std::vector<std::uint8_t> stored;
    // Reads the stored bytes by path, without the open-fork calls, so the check does not depend on
    // what those may keep in memory.
    ASSERT_EQ(AppleDouble::ReadResourceFork(path, stored), 0);
    ASSERT_EQ(fork.Read(stored), 0);
    EXPECT_EQ(fork.GetResources().size(), 3u);

    // A fork opened for reading takes no changes.
    ASSERT_EQ(ResourceForks::Open(path, 1, refNum), 0);
    EXPECT_NE(CResourceFork().WriteToOpenFork(refNum), 0);
    ResourceForks::Close(refNum);
    FileSystem::Delete(path);
}
