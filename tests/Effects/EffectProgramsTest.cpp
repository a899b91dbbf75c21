// Programs and banks in the fxProgram and fxBank layouts, checked against
// bytes written by hand, and the effect applying them through its commands.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../Foundation/MemoryStream.h"
#include "CAudioEffectBnk.h"
#include "CAudioEffectPrg.h"
#include "TestEffect.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Writes program and bank records by hand, most significant byte first, and compares them with
// what a TestEffect saves or feeds them to its loading methods. A program is 56 bytes of header
// and name followed by its values; a bank is a 156-byte header followed by whole program records.
// ProgramRecord and BankHeader fix that layout, and the tests that patch single bytes rely on the
// order of their fields. A stream that was written is set back to its start before it is read
// again. Later tests cover the chunk forms, the older layouts, malformed input and extreme version
// numbers.
constexpr OSType kID = TypeCode("Tst1");

// Starts at the top byte, so the result doesn't depend on the byte order of the machine:
// 0x7fffffff becomes 7f ff ff ff.
void Put32(Bytes& ioBytes, std::uint32_t inValue)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        ioBytes.push_back(static_cast<unsigned char>(inValue >> shift));
}

void PutFloat(Bytes& ioBytes, float inValue)
{
    std::uint32_t bits = 0;
    // Copies the bit pattern; a cast would convert the value instead. 0.5 is stored as 3f 00 00
    // 00.
    std::memcpy(&bits, &inValue, sizeof bits);
    Put32(ioBytes, bits);
}

// Pads with zeros up to 28 bytes. A name of 28 characters fills the field and leaves no
// terminating zero, which one test below relies on.
void PutName28(Bytes& ioBytes, const char* inName)
{
    unsigned char field[28] = {0};
    std::memcpy(field, inName, std::min<std::size_t>(std::strlen(inName), 28));
    ioBytes.insert(ioBytes.end(), field, field + 28);
}

// One fxProgram record of parameter values.
Bytes ProgramRecord(OSType inID, const char* inName, const std::vector<float>& inValues)
{
    Bytes bytes;
    Put32(bytes, kFxChunkMagic);
    // Bytes 4 to 7 are 0 in saved records too, as the byte-for-byte comparisons require.
    Put32(bytes, 0);
    Put32(bytes, kFxProgramKind);
    Put32(bytes, 1);
    Put32(bytes, inID);
    Put32(bytes, 1);
    // The value count sits at byte 24; with the 28 bytes of name after it, the values start at
    // byte 56.
    Put32(bytes, static_cast<std::uint32_t>(inValues.size()));
    PutName28(bytes, inName);
    for (float value : inValues)
        PutFloat(bytes, value);
    return bytes;
}

Bytes BankHeader(OSType inKind, OSType inID, std::int32_t inPrograms)
{
    Bytes bytes;
    Put32(bytes, kFxChunkMagic);
    Put32(bytes, 0);
    Put32(bytes, inKind);
    Put32(bytes, 1);
    Put32(bytes, inID);
    Put32(bytes, 1);
    Put32(bytes, static_cast<std::uint32_t>(inPrograms));
    // The zeros bring the header from 28 to 156 bytes.
    bytes.insert(bytes.end(), 128, 0);
    return bytes;
}

// Gives each value its own number as long as a program has at most ten: program 1, value 2 is
// 0.125 * 13 = 1.625. Multiples of an eighth are exact in a float, so they can be compared with
// ==.
void Fill(TestEffect& ioEffect)
{
    auto& values = ioEffect.Values();
    for (std::size_t p = 0; p < values.size(); ++p)
        for (std::size_t i = 0; i < values[p].size(); ++i)
            values[p][i] = 0.125f * static_cast<float>(p * 10 + i + 1);
}

} // namespace

TEST(EffectPrograms, ProgramOfThreeParametersIsTheHandWrittenSixtyEightBytes)
{
    TestEffect effect(kID, 2, 3);
    Fill(effect);
    MemoryStream stream;
    ASSERT_EQ(effect.DoSavePreset(&stream), 0);
    EXPECT_EQ(stream.Bytes().size(), 68u);
    EXPECT_EQ(stream.Bytes(), ProgramRecord(kID, "Program 1", {0.125f, 0.25f, 0.375f}));
}

TEST(EffectPrograms, BankOfTwoByThreeIsTheHandWrittenBytesWithReservedZeros)
{
    TestEffect effect(kID, 2, 3);
    Fill(effect);
    // Makes the second program current, so a save that walks through the programs has to come back
    // to it.
    std::uint32_t second = 1;
    effect.DoCommand(kEffCmdSetCurrentProgram, &second);
    MemoryStream stream;
    ASSERT_EQ(effect.DoSaveBank(&stream), 0);
    Bytes expected = BankHeader(kFxBankKind, kID, 2);
    for (const Bytes& program : {ProgramRecord(kID, "Program 1", {0.125f, 0.25f, 0.375f}),
                                 ProgramRecord(kID, "Program 2", {1.375f, 1.5f, 1.625f})})
        expected.insert(expected.end(), program.begin(), program.end());
    // 156 bytes of header plus two programs of 68.
    ASSERT_EQ(stream.Bytes().size(), 292u);
    EXPECT_EQ(stream.Bytes(), expected);
    for (std::size_t i = 28; i < 156; ++i)
        ASSERT_EQ(stream.Bytes()[i], 0) << i;
    EXPECT_EQ(effect.GetCurrentProgram(), 1u) << "saving restores the current program";
}

TEST(EffectPrograms, BankRoundTripRestoresEveryProgramAndTheCurrentOne)
{
    TestEffect source(kID, 3, 4);
    Fill(source);
    source.Names()[2] = "Bright";
    MemoryStream stream;
    ASSERT_EQ(source.DoSaveBank(&stream), 0);

    TestEffect target(kID, 3, 4);
    // The source stays on its first program, so the 2 checked at the end can only be the target's
    // own choice, kept across the load.
    std::uint32_t current = 2;
    target.DoCommand(kEffCmdSetCurrentProgram, &current);
    stream.SetMarker(0, CXStream::kFromStart);
    ASSERT_EQ(target.DoLoadBank(&stream), 0);
    EXPECT_EQ(target.Values(), source.Values());
    EXPECT_EQ(target.Names(), source.Names());
    EXPECT_EQ(target.GetCurrentProgram(), 2u);
}

TEST(EffectPrograms, PresetLoadsIntoTheCurrentProgram)
{
    TestEffect target(kID, 2, 3);
    std::uint32_t current = 1;
    target.DoCommand(kEffCmdSetCurrentProgram, &current);
    // -1.0 and 2.0 show that loading doesn't limit values to the range 0 to 1.
    MemoryStream stream(ProgramRecord(kID, "Warm", {0.5f, -1.0f, 2.0f}));
    ASSERT_EQ(target.DoLoadPreset(&stream), 0);
    EXPECT_EQ(target.Values()[1], (std::vector<float>{0.5f, -1.0f, 2.0f}));
    EXPECT_EQ(target.Values()[0], (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(target.Names()[1], "Warm");
    EXPECT_EQ(target.GetCurrentProgram(), 1u);
}

TEST(EffectPrograms, ForeignEffectIDAnswersMinus9377AndChangesNothing)
{
    TestEffect target(kID, 2, 3);
    Fill(target);
    // Copies, not references, so they still hold the old state after the loads.
    const auto values = target.Values();
    const auto names = target.Names();

    MemoryStream preset(ProgramRecord(TypeCode("Othr"), "X", {9, 9, 9}));
    EXPECT_EQ(target.DoLoadPreset(&preset), kStatusFxForeignEffect);
    Bytes bank = BankHeader(kFxBankKind, TypeCode("Othr"), 1);
    const Bytes program = ProgramRecord(TypeCode("Othr"), "X", {9, 9, 9});
    bank.insert(bank.end(), program.begin(), program.end());
    MemoryStream bankStream(bank);
    EXPECT_EQ(target.DoLoadBank(&bankStream), kStatusFxForeignEffect);
    EXPECT_EQ(target.Values(), values);
    EXPECT_EQ(target.Names(), names);
}

TEST(EffectPrograms, BankOfMoreProgramsThanTheEffectFillsOnlyTheEffectsOwn)
{
    Bytes bank = BankHeader(kFxBankKind, kID, 3);
    for (const Bytes& program : {ProgramRecord(kID, "A", {1, 1}), ProgramRecord(kID, "B", {2, 2}),
                                 ProgramRecord(kID, "C", {3, 3})})
        bank.insert(bank.end(), program.begin(), program.end());
    TestEffect target(kID, 2, 2);
    MemoryStream stream(bank);
    ASSERT_EQ(target.DoLoadBank(&stream), 0);
    EXPECT_EQ(target.Values()[1], (std::vector<float>{2, 2})) << "the extra program must not overwrite the last";
    EXPECT_EQ(target.Names()[1], "B");
    EXPECT_EQ(target.GetCurrentProgram(), 0u);
}

TEST(EffectPrograms, BankProgramsTakeTheBanksEffectID)
{
    // Only the program inside carries the foreign ID. The bank's header decides, and its ID
    // replaces the program's on loading.
    Bytes bank = BankHeader(kFxBankKind, kID, 1);
    const Bytes program = ProgramRecord(TypeCode("Othr"), "A", {1});
    bank.insert(bank.end(), program.begin(), program.end());
    MemoryStream stream(bank);
    CAudioEffectBnk loaded;
    ASSERT_EQ(loaded.Load(&stream), 0);
    CAudioEffectPrg* first = nullptr;
    ASSERT_EQ(loaded.GetAudioEffectPrgAt(1, &first), 0);
    EXPECT_EQ(first->GetEffUniqueID(), kID);
    // Positions in a bank count from 1, so a bank of one program has no position 2.
    EXPECT_EQ(loaded.GetAudioEffectPrgAt(2, &first), kStatusFxNoSuchPosition);
}

TEST(EffectPrograms, NamesAreCutToTwentySevenAndReadUpToTheTwentyEighthByte)
{
    // Names are UTF-8: a character that the limit would cut in two is left
    // out whole, in the file (27 bytes) as in the program (32 bytes).
    const std::string e = "\xC3\xA9";
    struct Case {
        std::string name;
        std::string field;
        std::string kept;
    };
    // In the second case 26 bytes are taken and the two-byte character would need bytes 27 and 28,
    // so the file's name ends before it, and the "t" behind it is dropped too. The whole name has
    // 29 bytes and fits the program. In the third case the character would end at byte 33, one
    // over the program's 32.
    const Case cases[] = {
        {"An extremely long program name", "An extremely long program n", "An extremely long program name"},
        {"Twenty-six characters long" + e + "t", "Twenty-six characters long", "Twenty-six characters long" + e + "t"},
        {"Thirty-one characters long name" + e, "Thirty-one characters long ", "Thirty-one characters long name"},
    };
    for (const Case& c : cases) {
        TestEffect effect(kID, 1, 1);
        effect.Names()[0] = c.name;
        MemoryStream stream;
        ASSERT_EQ(effect.DoSavePreset(&stream), 0);
        // Bytes 28 to 55 are the name field.
        const std::string field(stream.Bytes().begin() + 28, stream.Bytes().begin() + 56);
        EXPECT_EQ(field, c.field + std::string(28 - c.field.size(), '\0')) << c.name;
        CAudioEffectPrg filled;
        // Fills the program straight from the effect, without a file, so only the 32-byte limit
        // applies.
        ASSERT_EQ(filled.Initialize(&effect, 0), 0);
        Str255 kept = {0};
        filled.GetProgramName(kept);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(kept + 1), kept[0]), c.kept) << c.name;
    }

    // The name takes all 28 bytes, so reading must stop at the end of the field, not at a zero.
    MemoryStream full(ProgramRecord(kID, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01", {0.5f}));
    CAudioEffectPrg program;
    ASSERT_EQ(program.Load(&full), 0);
    Str255 name = {0};
    program.GetProgramName(name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01");
    // The record has one value, at index 0; an index past the end answers 0.
    EXPECT_EQ(program.GetParameter(1), 0.0f);
}

TEST(EffectPrograms, OlderLayoutsRead)
{
    // Program: version 1.0, ID, 33-byte name, flag 0, count, values.
    Bytes program;
    // This layout opens with a float version where the newer one has its magic number.
    PutFloat(program, 1.0f);
    Put32(program, kID);
    // One length byte and 32 bytes of text; the elements not listed are zero.
    unsigned char name[33] = {4, 'S', 'o', 'f', 't'};
    program.insert(program.end(), name, name + 33);
    program.push_back(0);
    Put32(program, 2);
    PutFloat(program, 0.25f);
    PutFloat(program, 0.75f);
    TestEffect target(kID, 2, 2);
    MemoryStream preset(program);
    ASSERT_EQ(target.DoLoadPreset(&preset), 0);
    EXPECT_EQ(target.Values()[0], (std::vector<float>{0.25f, 0.75f}));
    EXPECT_EQ(target.Names()[0], "Soft");

    // Bank: version, ID, flag 0, count, then name, count and values each.
    Bytes bank;
    PutFloat(bank, 1.0f);
    Put32(bank, kID);
    bank.push_back(0);
    Put32(bank, 2);
    for (int p = 0; p < 2; ++p) {
        // The two passes give "A" with 1 and 2, then "B" with 2 and 3.
        unsigned char bankName[33] = {1, static_cast<unsigned char>('A' + p)};
        bank.insert(bank.end(), bankName, bankName + 33);
        Put32(bank, 2);
        PutFloat(bank, static_cast<float>(p + 1));
        PutFloat(bank, static_cast<float>(p + 2));
    }
    MemoryStream bankStream(bank);
    ASSERT_EQ(target.DoLoadBank(&bankStream), 0);
    EXPECT_EQ(target.Values()[1], (std::vector<float>{2, 3}));
    EXPECT_EQ(target.Names()[1], "B");
}

TEST(EffectPrograms, MalformedFilesAnswerAClearStatus)
{
    struct Case {
        const char* what;
        Bytes bytes;
        OSStatus status;
    };
    // Only version and ID, 8 bytes: the version has to be refused before anything further is read.
    Bytes oldVersion2;
    PutFloat(oldVersion2, 2.0f);
    Put32(oldVersion2, kID);
    Bytes badKind = ProgramRecord(kID, "A", {1});
    // Byte 8 is the first of the record kind.
    badKind[8] = 'Z';
    // A huge parameter count in a short file: nothing may be allocated for it.
    Bytes hugeCount = ProgramRecord(kID, "A", {1});
    // Patches the top byte of the count, giving 0x7f000001 values where the file holds one.
    hugeCount[24] = 0x7f;
    Bytes negativeCount = ProgramRecord(kID, "A", {1});
    // The count is read as signed: 0xff000001 is negative, which makes it a bad record, not a
    // short file.
    negativeCount[24] = 0xff;
    Bytes truncated = ProgramRecord(kID, "A", {1, 2, 3});
    // Leaves room for one of the three values announced.
    truncated.resize(60);
    Bytes hugeChunk = ProgramRecord(kID, "A", {});
    hugeChunk[11] = 'h';  // 'FPCh'
    hugeChunk[9] = 'P';
    // With no values in the record, this length lands at byte 56, where a chunk program keeps it.
    Put32(hugeChunk, 0x7fffffff);
    const Case cases[] = {
        {"older layout of version 2", oldVersion2, kStatusFxOldVersion},
        {"unknown record kind", badKind, kStatusFxBadRecord},
        {"count beyond the file", hugeCount, kStatusEndOfFile},
        {"negative count", negativeCount, kStatusFxBadRecord},
        {"truncated values", truncated, kStatusEndOfFile},
        {"chunk length beyond the file", hugeChunk, kStatusEndOfFile},
    };
    for (const Case& c : cases) {
        TestEffect target(kID, 1, 3);
        MemoryStream stream(c.bytes);
        EXPECT_EQ(target.DoLoadPreset(&stream), c.status) << c.what;
        // Nothing is applied from a record that fails, not even the one whole value of the
        // truncated program.
        EXPECT_EQ(target.Values()[0], (std::vector<float>{0, 0, 0})) << c.what;
    }

    // One real program follows a count of 0x7fffffff, so the load runs out of data at the second.
    Bytes hugeBank = BankHeader(kFxBankKind, kID, 0x7fffffff);
    const Bytes program = ProgramRecord(kID, "A", {1});
    hugeBank.insert(hugeBank.end(), program.begin(), program.end());
    MemoryStream bankStream(hugeBank);
    CAudioEffectBnk bank;
    EXPECT_EQ(bank.Load(&bankStream), kStatusEndOfFile);
    Bytes hugeBankChunk = BankHeader(kFxBankChunkKind, kID, 0);
    // A chunk bank has its length right after the 156-byte header.
    Put32(hugeBankChunk, 0x40000000);
    MemoryStream chunkStream(hugeBankChunk);
    EXPECT_EQ(bank.Load(&chunkStream), kStatusEndOfFile);
}

TEST(EffectPrograms, ChunkProgramsAndBanksRoundTrip)
{
    TestEffect source(kID, 2, 2, true);
    Fill(source);
    MemoryStream bank;
    ASSERT_EQ(source.DoSaveBank(&bank), 0);
    // Header, a 4-byte length and the state: 2 programs of 2 floats are 16 bytes. The preset below
    // holds one program, hence 8.
    EXPECT_EQ(bank.Bytes().size(), 156u + 4u + 16u);
    EXPECT_EQ(std::memcmp(bank.Bytes().data() + 8, "FBCh", 4), 0);
    MemoryStream preset;
    ASSERT_EQ(source.DoSavePreset(&preset), 0);
    EXPECT_EQ(preset.Bytes().size(), 56u + 4u + 8u);
    EXPECT_EQ(std::memcmp(preset.Bytes().data() + 8, "FPCh", 4), 0);

    TestEffect target(kID, 2, 2, true);
    bank.SetMarker(0, CXStream::kFromStart);
    ASSERT_EQ(target.DoLoadBank(&bank), 0);
    EXPECT_EQ(target.Values(), source.Values());

    TestEffect presetTarget(kID, 2, 2, true);
    preset.SetMarker(0, CXStream::kFromStart);
    ASSERT_EQ(presetTarget.DoLoadPreset(&preset), 0);
    EXPECT_EQ(presetTarget.Values()[0], source.Values()[0]);
    // A chunk preset holds the current program only, so the second one keeps its zeros.
    EXPECT_EQ(presetTarget.Values()[1], (std::vector<float>{0, 0}));
}

TEST(EffectPrograms, ProjectDataKeepsTheBankAndTheCurrentProgram)
{
    TestEffect source(kID, 2, 2);
    Fill(source);
    std::uint32_t second = 1;
    source.DoCommand(kEffCmdSetCurrentProgram, &second);
    MemoryStream stream;
    std::uint32_t written = 0;
    ASSERT_EQ(source.WriteProjectData(&stream, &written), 0);
    EXPECT_EQ(written, stream.Bytes().size());

    TestEffect target(kID, 2, 2);
    stream.SetMarker(0, CXStream::kFromStart);
    std::uint32_t read = 0;
    ASSERT_EQ(target.ReadProjectData(&stream, &read), 0);
    EXPECT_EQ(read, written);
    EXPECT_EQ(target.Values(), source.Values());
    // Unlike a plain bank, project data carries the current program: the target was still on its
    // first.
    EXPECT_EQ(target.GetCurrentProgram(), 1u);
}

// A record's format version becomes the version written back into the
// integer field; the extremes of the field must survive the float between.
namespace {

void SetFormatVersion(Bytes& ioRecord, std::uint32_t inField)
{
    // The format version is the fourth field, bytes 12 to 15.
    for (int i = 0; i < 4; ++i)
        ioRecord[static_cast<std::size_t>(12 + i)] = static_cast<unsigned char>(inField >> (24 - 8 * i));
}

// The effect version field of a written record (0 when it is too short).
std::uint32_t VersionFieldOf(const Bytes& inRecord)
{
    if (inRecord.size() < 24)
        return 0;
    // Each byte is widened before the shift; a plain unsigned char would become a signed int, and
    // 0x80 or more shifted by 24 would not fit it.
    return (std::uint32_t{inRecord[20]} << 24) | (std::uint32_t{inRecord[21]} << 16) |
           (std::uint32_t{inRecord[22]} << 8) | inRecord[23];
}

} // namespace

TEST(EffectPrograms, ExtremeVersionsAreWrittenBackWithinTheField)
{
    const struct {
        std::uint32_t field;
        std::uint32_t written;
    } cases[] = {{0x7fffffffu, 0x7fffffffu}, {0x80000000u, 0x80000000u}, {0xffffffffu, 0xffffffffu}, {2u, 2u}};
    for (const auto& c : cases) {
        Bytes record = ProgramRecord(kID, "A", {1});
        SetFormatVersion(record, c.field);
        MemoryStream in(record);
        CAudioEffectPrg program;
        ASSERT_EQ(program.Load(&in), 0) << c.field;
        MemoryStream out;
        ASSERT_EQ(program.Save(&out), 0) << c.field;
        // The format version read from bytes 12 to 15 comes out as the effect version in bytes 20
        // to 23.
        EXPECT_EQ(VersionFieldOf(out.Bytes()), c.written) << c.field;

        Bytes bankRecord = BankHeader(kFxBankKind, kID, 1);
        SetFormatVersion(bankRecord, c.field);
        // The bank's header and its program carry the same version; the check below reads the
        // header's.
        bankRecord.insert(bankRecord.end(), record.begin(), record.end());
        MemoryStream bankIn(bankRecord);
        CAudioEffectBnk bank;
        ASSERT_EQ(bank.Load(&bankIn), 0) << c.field;
        MemoryStream bankOut;
        ASSERT_EQ(bank.Save(&bankOut), 0) << c.field;
        EXPECT_EQ(VersionFieldOf(bankOut.Bytes()), c.written) << c.field;
    }
}
