// The WAVE header: the 128-byte header it writes, the formats it reads or
// refuses, truncated files, the sampler chunks, and markers and regions as
// cue points with labels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "AudioHeaderTestSupport.h"
#include "CAppSpecificChunk.h"
#include "CAudioFileWAVEHeader.h"
#include "LString.h"
#include "StoredName.h"

namespace {

// The defaults describe a 16-bit stereo PCM file: 40 data bytes at 4 bytes a frame make 10 frames.
// The fields are written as they stand and not checked against each other, so a test can build a
// file whose sizes contradict.
struct WAVEShape {
    std::uint16_t tag = 1;
    std::uint16_t channels = 2;
    std::uint16_t bits = 16;
    std::uint16_t blockAlign = 4;
    // Kept apart from dataBytes so that a header can promise more, or less, than the file holds.
    std::uint32_t dataLength = 40;  // stored in the 'data' header
    std::size_t dataBytes = 40;     // bytes present
    // With tag 0xFFFE and a null pointer here, the 'fmt ' chunk ends after its 16 plain bytes,
    // without the extension the tag calls for.
    const std::uint8_t* subFormat = nullptr; // 16-byte GUID for tag 0xFFFE
    bool fmt = true;
    bool data = true;
};

// The three GUIDs differ in their first byte alone. The format test below expects 1 to load as
// integer PCM, 3 as float, and 2 to be refused.
constexpr std::uint8_t kPCMGuid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
constexpr std::uint8_t kFloatGuid[16] = {3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
constexpr std::uint8_t kOtherGuid[16] = {2, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};

// Builds a file chunk by chunk in the order 'fmt ', the extra chunks, 'data'. inExtra is a plain
// function pointer, so the lambdas passed for it cannot capture anything.
ByteVector BuildWAVE(const WAVEShape& inShape, void (*inExtra)(ChunkBuilder&) = nullptr)
{
    ChunkBuilder b(true);
    b.Begin("RIFF").ID("WAVE");
    if (inShape.fmt) {
        // The byte rate is derived from the block size, as in 44100 * 4 = 176400 for the default
        // shape.
        b.Begin("fmt ").U16(inShape.tag).U16(inShape.channels).U32(44100).U32(44100u * inShape.blockAlign);
        b.U16(inShape.blockAlign).U16(inShape.bits);
        // The extension's length field counts what follows it: 2 bytes of valid bits, 4 of channel
        // mask and 16 of GUID make 22.
        if (inShape.subFormat != nullptr)
            b.U16(22).U16(inShape.bits).U32(3).Bytes(inShape.subFormat, 16);
        b.End();
    }
    // Extra chunks land ahead of the samples, which matters to the cue tests: chunks placed here
    // have 'data' behind them.
    if (inExtra != nullptr)
        inExtra(b);
    if (inShape.data) {
        // Written as an ID and a bare length, not with Begin and End, because the length has to be
        // free to disagree with the bytes that follow.
        b.ID("data").U32(inShape.dataLength).Zeros(inShape.dataBytes);
    }
    b.End(false);
    return b.Result();
}

// A file in memory bound to a header and fresh parameters. The header is given the addresses of
// stream and prms, so it is declared last: members are destroyed in reverse order, and the header
// goes before what it points to.
struct LoadedWAVE {
    explicit LoadedWAVE(const ByteVector& inFile) : stream(inFile)
    {
        header.SetDataStream(&stream);
        header.Initialize(prms.get(), nullptr);
    }
    // Loading is a separate step, not part of the constructor, so that each test can check the
    // status it returns.
    OSStatus Load() { return header.Load(); }
    MemoryStream stream;
    PrmsHolder prms{new CAudioFilePrms()};
    CAudioFileWAVEHeader header;
};

// Saves a header for inPrms and appends inSampleBytes zero bytes as samples. The stored data
// length follows from the parameters and not from inSampleBytes: the fixed-header test passes 0
// and still finds 100 frames' worth of bytes in the header.
ByteVector SavedWAVE(CAudioFilePrms* inPrms, std::size_t inSampleBytes)
{
    MemoryStream stream;
    CAudioFileWAVEHeader header;
    header.SetDataStream(&stream);
    // EXPECT and not ASSERT, since the fatal GoogleTest macros return without a value and need a
    // void function.
    EXPECT_EQ(header.Initialize(inPrms, nullptr), 0);
    EXPECT_EQ(header.Save(), 0);
    EXPECT_EQ(header.GetSoundStartMarker(), 128u);
    const ByteVector samples(inSampleBytes, 0);
    // data() of an empty vector may be null, so an empty block is not written at all.
    if (!samples.empty())
        stream.WriteBlock(samples.data(), static_cast<std::int64_t>(samples.size()));
    return stream.Bytes();
}

} // namespace

// Checks the header field by field at fixed offsets. No samples are written, so the file is
// exactly the 128 bytes: RIFF and WAVE to 12, 'fmt ' to 36, 'inst' to 52, 'smpl' to 120, then the
// 'data' header.
TEST(CAudioFileWAVEHeaderTest, WritesTheFixedHeader)
{
    struct Case {
        std::uint16_t channels, bits;
        std::uint8_t floats;
        std::uint16_t tag;
        std::uint32_t byteRate;
        std::uint16_t blockAlign;
    };
    // The two 32-bit cases differ in the float flag alone, which turns tag 1 into tag 3. The byte
    // rate is the block size times 44100, as with 2 channels of 3 bytes: 6 * 44100.
    for (const Case& c : {Case{2, 24, 0, 1, 6 * 44100, 6}, Case{1, 32, 1, 3, 4 * 44100, 4},
                          Case{2, 8, 0, 1, 2 * 44100, 2}, Case{1, 32, 0, 1, 4 * 44100, 4}}) {
        SCOPED_TRACE(c.bits);
        PrmsHolder prms(MakePrms(c.channels, c.bits, 100, kByteOrderLittleEndian, c.floats));
        // The temporary loop is destroyed at the end of this statement, so the loop checks below
        // hold only if its values, not its address, stay with the parameters.
        prms->SetAudioLoop(std::make_unique<CAudioLoop>(10, 90, kLoopAlternate).get());
        const ByteVector bytes = SavedWAVE(prms.get(), 0);
        ASSERT_EQ(bytes.size(), 128u);
        const std::uint32_t dataLength = 100u * c.blockAlign;
        EXPECT_EQ(TextAt(bytes, 0, 4), "RIFF");
        // 128 header bytes less the 8 of the RIFF ID and length give 120. For 24-bit stereo the
        // value is 120 + 600 = 720, though no sample is in the stream.
        EXPECT_EQ(LE32(bytes, 4), 120 + dataLength);
        EXPECT_EQ(TextAt(bytes, 8, 8), "WAVEfmt ");
        EXPECT_EQ(LE32(bytes, 16), 16u);
        EXPECT_EQ(LE16(bytes, 20), c.tag);
        EXPECT_EQ(LE16(bytes, 22), c.channels);
        EXPECT_EQ(LE32(bytes, 24), 44100u);
        EXPECT_EQ(LE32(bytes, 28), c.byteRate);
        EXPECT_EQ(LE16(bytes, 32), c.blockAlign);
        EXPECT_EQ(LE16(bytes, 34), c.bits);
        EXPECT_EQ(TextAt(bytes, 36, 4), "inst");
        EXPECT_EQ(bytes[44], 60);
        EXPECT_EQ(TextAt(bytes, 52, 4), "smpl");
        // 36 bytes of fixed fields plus one loop record of 24.
        EXPECT_EQ(LE32(bytes, 56), 60u);
        // 1000000000 / 44100 is 22675.7, and the fraction is dropped.
        EXPECT_EQ(LE32(bytes, 68), 22675u) << "sample period in nanoseconds";
        EXPECT_EQ(LE32(bytes, 72), 60u);
        EXPECT_EQ(LE32(bytes, 88), 1u);
        EXPECT_EQ(LE32(bytes, 100), 1u);
        EXPECT_EQ(LE32(bytes, 104), 10u);
        EXPECT_EQ(LE32(bytes, 108), 89u) << "the stored end is the loop's last frame";
        EXPECT_EQ(TextAt(bytes, 120, 4), "data");
        EXPECT_EQ(LE32(bytes, 124), dataLength);
    }
    // Without a loop, no loop record.
    PrmsHolder prms(MakePrms(1, 16, 10, kByteOrderLittleEndian));
    const ByteVector bytes = SavedWAVE(prms.get(), 0);
    // The 32 bytes from 88 to 119 are the loop count, the sampler data size and the six fields of
    // the loop record. They stay in the file as zeros, so the samples start at 128 with or without
    // a loop.
    for (std::size_t offset = 88; offset < 120; offset += 4)
        EXPECT_EQ(LE32(bytes, offset), 0u) << offset;
}

// A round trip through bytes: what one header saves, a second one with fresh parameters must load.
// The loop end of 250 is stored as 249 and has to come back as 250.
TEST(CAudioFileWAVEHeaderTest, SavedHeaderLoadsBackWithItsParameters)
{
    PrmsHolder prms(MakePrms(2, 24, 300, kByteOrderLittleEndian, 0, 96000.0f));
    prms->SetAudioLoop(std::make_unique<CAudioLoop>(20, 250, kLoopReverse).get());
    CAudioMidiPrms midi;
    midi.mBaseNote = 48;
    midi.mLowNote = 12;
    midi.mHighNote = 90;
    midi.mLowVelocity = 5;
    midi.mHighVelocity = 110;
    prms->SetAudioMidiPrms(&midi);
    // 300 frames of 2 * 3 bytes. All the samples must be present, because the loader counts frames
    // from the bytes it finds when the file is too short.
    LoadedWAVE loaded(SavedWAVE(prms.get(), 300 * 6));
    ASSERT_EQ(loaded.Load(), 0);
    EXPECT_EQ(loaded.prms->GetNumOfChannels(), 2);
    EXPECT_EQ(loaded.prms->GetBitPerSample(), 24);
    EXPECT_EQ(loaded.prms->GetNumOfFrames(), 300u);
    EXPECT_EQ(loaded.prms->GetSamplingFreq(), 96000.0f);
    EXPECT_EQ(loaded.prms->GetByteOrder(), kByteOrderLittleEndian);
    EXPECT_EQ(loaded.prms->GetLoopType(), static_cast<std::uint16_t>(kLoopReverse));
    EXPECT_EQ(loaded.prms->GetLoopStart(), 20u);
    EXPECT_EQ(loaded.prms->GetLoopEnd(), 250u);
    CAudioMidiPrms midiRead;
    loaded.prms->GetAudioMidiPrms(&midiRead);
    EXPECT_EQ(midiRead, midi);
    EXPECT_TRUE(loaded.header.IsOrgAudioFileHeaderCompatible());
}

// Covers the sample formats in one table. Each row has 40 data bytes, so the frame count is 40 /
// blockAlign rounded down: 6 for a block of 6, 13 for a block of 3.
TEST(CAudioFileWAVEHeaderTest, ReadsOrRefusesFormats)
{
    // bitsRead, floats and frames apply to rows with status 0; a refused row leaves them at 0 and
    // they are not compared.
    struct Case {
        const char* what;
        WAVEShape shape;
        OSStatus status;
        std::uint16_t bitsRead;
        std::uint8_t floats;
        std::uint32_t frames;
    };
    const auto shape = [](std::uint16_t inTag, std::uint16_t inChannels, std::uint16_t inBits,
                          std::uint16_t inBlockAlign, const std::uint8_t* inGuid = nullptr) {
        WAVEShape s;
        s.tag = inTag;
        s.channels = inChannels;
        s.bits = inBits;
        s.blockAlign = inBlockAlign;
        s.subFormat = inGuid;
        return s;
    };
    // The bits read are those of the container, blockAlign / channels * 8, not the ones stored: 20
    // bits in a 3-byte block load as 24, in a 4-byte block as 32. In these rows 11406 answers an
    // unsupported format, 11560 a sample width and 11561 a channel count. The zero-bits row also
    // has a block size of 0, so it must be refused before anything is divided by it.
    const Case cases[] = {
        {"pcm 8", shape(1, 1, 8, 1), 0, 8, 0, 40},
        {"float", shape(3, 2, 32, 8), 0, 32, 1, 5},
        {"extensible pcm 24", shape(0xFFFE, 2, 24, 6, kPCMGuid), 0, 24, 0, 6},
        {"extensible float", shape(0xFFFE, 1, 32, 4, kFloatGuid), 0, 32, 1, 10},
        {"extensible other", shape(0xFFFE, 1, 16, 2, kOtherGuid), 11406, 0, 0, 0},
        {"extensible short", shape(0xFFFE, 1, 16, 2), 11406, 0, 0, 0},
        {"adpcm", shape(2, 1, 4, 256), 11406, 0, 0, 0},
        {"12-bit in 16", shape(1, 2, 12, 4), 0, 16, 0, 10},
        {"20-bit in 24", shape(1, 1, 20, 3), 0, 24, 0, 13},
        {"20-bit in 32", shape(1, 1, 20, 4), 0, 32, 0, 10},
        {"64-bit float", shape(3, 1, 64, 8), 11560, 0, 0, 0},
        {"48-bit", shape(1, 1, 48, 6), 11560, 0, 0, 0},
        {"zero bits", shape(1, 1, 0, 0), 11560, 0, 0, 0},
        {"3 channels", shape(1, 3, 16, 6), 11561, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedWAVE loaded(BuildWAVE(c.shape));
        ASSERT_EQ(loaded.Load(), c.status);
        if (c.status != 0)
            continue;
        EXPECT_EQ(loaded.prms->GetBitPerSample(), c.bitsRead);
        EXPECT_EQ(loaded.prms->GetAre32BitsFloats(), c.floats);
        EXPECT_EQ(loaded.prms->GetNumOfFrames(), c.frames);
    }
}

// Each missing part has its own code: 11401 for 'fmt ', 11402 for 'data', and 11400 when the file
// does not open as RIFF and WAVE, which takes in an AIFF start and an empty file.
TEST(CAudioFileWAVEHeaderTest, MissingChunksAnswerTheirCodes)
{
    WAVEShape noFmt;
    noFmt.fmt = false;
    WAVEShape noData;
    noData.data = false;
    for (const auto& [file, status] :
         {std::pair{BuildWAVE(noFmt), 11401}, std::pair{BuildWAVE(noData), 11402},
          std::pair{ByteVector{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'A', 'I', 'F', 'F'}, 11400}, std::pair{ByteVector{}, 11400}}) {
        LoadedWAVE loaded(file);
        EXPECT_EQ(loaded.Load(), status);
    }
    // No stream was set, so Load and Save must return a code instead of reaching for one.
    CAudioFileWAVEHeader unbound;
    EXPECT_EQ(unbound.Load(), 27728);
    EXPECT_EQ(unbound.Save(), 27728);
    EXPECT_EQ(unbound.InitializeAudioFilePrms(nullptr), -10245);
}

// The frame count comes from the smaller of the stored length and the bytes present, divided by
// the block size of 4. Stored 0xFFFFFFFF with 41 bytes gives 41 / 4 = 10, and 3 bytes do not make
// a frame, which still loads with status 0.
TEST(CAudioFileWAVEHeaderTest, ForeignHeaderAndTruncatedDataLoadWhatIsThere)
{
    struct Case {
        std::uint32_t dataLength;
        std::size_t dataBytes;
        std::uint32_t frames;
    };
    // A plain 44-byte header of another program; data lengths that lie.
    for (const Case& c : {Case{40, 40, 10}, Case{4000, 40, 10}, Case{0xFFFFFFFFu, 41, 10}, Case{40, 3, 0}}) {
        WAVEShape shape;
        shape.dataLength = c.dataLength;
        shape.dataBytes = c.dataBytes;
        LoadedWAVE loaded(BuildWAVE(shape));
        ASSERT_EQ(loaded.Load(), 0);
        // 12 bytes of RIFF and WAVE, 24 of 'fmt ' with its chunk header, and 8 of the 'data'
        // header.
        EXPECT_EQ(loaded.header.GetSoundStartMarker(), 44u);
        EXPECT_EQ(loaded.prms->GetNumOfFrames(), c.frames);
        // The samples start at 44 and not at 128, so the file does not have the layout that Save
        // writes.
        EXPECT_FALSE(loaded.header.IsOrgAudioFileHeaderCompatible());
        EXPECT_EQ(loaded.prms->GetLoopStart(), 0u) << "no 'smpl': the whole file";
        EXPECT_EQ(loaded.prms->GetLoopEnd(), c.frames);
    }
}

// Feeds 'inst' and 'smpl' chunks with different loop counts and types. Types 0 and 1 come back
// unchanged, while the unknown type 5 and a count of 0 both read as 3.
TEST(CAudioFileWAVEHeaderTest, SamplerChunksGiveTheLoopAndTheBaseNote)
{
    struct Case {
        std::uint32_t loops;
        std::uint32_t type;
        std::uint16_t typeRead;
    };
    for (const Case& c : {Case{1, 1, 1}, Case{1, 5, 3}, Case{0, 0, 3}, Case{2, 0, 0}}) {
        SCOPED_TRACE(c.type);
        // A lambda without captures converts to the function pointer BuildWAVE takes, and it can
        // still use a static local. The assignment has to be repeated each round, before BuildWAVE
        // calls the lambda.
        static Case current;
        current = c;
        const auto extra = [](ChunkBuilder& b) {
            // Base note 40, two zero bytes, then low note 1, high note 2, low velocity 3 and high
            // velocity 4. The values all differ, so a mixed-up field would show.
            b.Begin("inst").U8(40).U8(0).U8(0).U8(1).U8(2).U8(3).U8(4).End();
            b.Begin("smpl").Zeros(12).U32(72).Zeros(12).U32(current.loops).U32(0);
            // One record is written even for a count of 2. The count then promises more than the
            // chunk holds, and the loop must still come from the record that is there.
            if (current.loops != 0)
                b.U32(0).U32(current.type).U32(2).U32(7).U32(0).U32(0);
            b.End();
        };
        LoadedWAVE loaded(BuildWAVE(WAVEShape{}, extra));
        ASSERT_EQ(loaded.Load(), 0);
        EXPECT_EQ(loaded.prms->GetLoopType(), c.typeRead);
        // Without a loop record the chunk holds no start and end, so there are no stored values to
        // compare.
        if (c.loops != 0) {
            EXPECT_EQ(loaded.prms->GetLoopStart(), 2u);
            EXPECT_EQ(loaded.prms->GetLoopEnd(), 8u) << "the frame after the stored last frame";
        }
        CAudioMidiPrms midi;
        loaded.prms->GetAudioMidiPrms(&midi);
        EXPECT_EQ(midi.mBaseNote, 72) << "the unity note of 'smpl' wins over 'inst'";
        EXPECT_EQ(midi.mLowNote, 1);
        EXPECT_EQ(midi.mHighVelocity, 4);
    }
}

namespace {

// Builds the shared test record: "Hit" at 1000, "Café!" at 2000 and the region "Chorus" from 100
// to 500. The caller owns the result.
std::unique_ptr<CAppSpecificChunk> MarkersAndRegion()
{
    auto record = std::make_unique<CAppSpecificChunk>(1);
    const char* names[] = {"Hit", "Café!", "Chorus"};
    // Stops at 2 because the third name belongs to the region.
    for (int index = 0; index < 2; ++index) {
        // marker.name will point into this string, so it has to live until AddMarkerData has run.
        const LStr255 name = LStr255::FromUTF8Bytes(names[index]);
        MarkerPositionParams marker;
        marker.position = 1000u * (index + 1);
        marker.name = name.GetStringPtr();
        record->AddMarkerData(marker);
    }
    const LStr255 name(names[2]);
    AudioRegionParams region;
    region.start = 100;
    region.end = 500;
    region.name = name.GetStringPtr();
    record->AddRegionData(region);
    return record;
}

} // namespace

// Follows the record to bytes and back. The chunks are first checked at fixed offsets, then read
// by a fresh header, then replaced by a smaller record and at last removed.
TEST(CAudioFileWAVEHeaderTest, MarkersAndRegionsBecomeCuePointsWithLabels)
{
    PrmsHolder prms(MakePrms(1, 16, 3, kByteOrderLittleEndian));
    const ByteVector file = SavedWAVE(prms.get(), 6);
    LoadedWAVE loaded(file);
    ASSERT_EQ(loaded.Load(), 0);
    ASSERT_EQ(loaded.header.SaveAppChunk(MarkersAndRegion().get()), 0);
    // Save comes after SaveAppChunk, and the RIFF length checked further down must include the
    // chunks just appended.
    ASSERT_EQ(loaded.header.Save(), 0);
    const ByteVector& bytes = loaded.stream.Bytes();

    // 128 header bytes and 3 mono frames of 2 bytes. The sum is even, so the first chunk follows
    // the samples without a pad byte.
    std::size_t at = 134;
    EXPECT_EQ(TextAt(bytes, at, 4), "cue ");
    EXPECT_EQ(LE32(bytes, at + 4), 4u + 3 * 24);
    EXPECT_EQ(LE32(bytes, at + 8), 3u);
    // Cue IDs count upward through the markers and then the regions. The region is therefore point
    // 3 although its start, 100, is the earliest position.
    const std::uint32_t expected[3][2] = {{1, 1000}, {2, 2000}, {3, 100}};
    for (int point = 0; point < 3; ++point) {
        // 8 bytes of chunk header and 4 of point count come before the 24-byte records.
        const std::size_t p = at + 12 + 24 * point;
        EXPECT_EQ(LE32(bytes, p), expected[point][0]);
        EXPECT_EQ(LE32(bytes, p + 4), expected[point][1]);
        EXPECT_EQ(TextAt(bytes, p + 8, 4), "data");
        EXPECT_EQ(LE32(bytes, p + 20), expected[point][1]);
    }
    // Skips the 'cue ' chunk: its 8-byte header and 4 + 3 * 24 = 76 bytes of body. The label
    // offsets below count from the 'LIST' header.
    at += 8 + 76;
    EXPECT_EQ(TextAt(bytes, at, 4), "LIST");
    EXPECT_EQ(TextAt(bytes, at + 8, 4), "adtl");
    // "Hit": length 3 + 5 = 8, even; "Café!" in Mac Roman: 5 + 5 = 10.
    EXPECT_EQ(TextAt(bytes, at + 12, 4), "labl");
    EXPECT_EQ(LE32(bytes, at + 16), 8u);
    EXPECT_EQ(TextAt(bytes, at + 24, 4), std::string("Hit\0", 4));
    EXPECT_EQ(LE32(bytes, at + 28 + 4), 10u);
    // The label's text starts 12 bytes in, after its ID, length and cue ID. The fourth character,
    // é, takes one byte here, unlike in UTF-8.
    EXPECT_EQ(bytes[at + 28 + 12 + 3], 0x8E);
    // "Chorus": 6 + 5 = 11, odd: one pad byte follows.
    const std::size_t chorus = at + 28 + 18;
    EXPECT_EQ(LE32(bytes, chorus + 4), 11u);
    EXPECT_EQ(LE32(bytes, chorus + 8), 3u);
    // One zero ends the text and the other is the pad byte, which the length of 11 leaves out.
    EXPECT_EQ(TextAt(bytes, chorus + 12, 8), std::string("Chorus\0\0", 8));
    const std::size_t ltxt = chorus + 20;
    EXPECT_EQ(TextAt(bytes, ltxt, 4), "ltxt");
    // 20 bytes of fixed fields plus "Chorus" and its terminating zero.
    EXPECT_EQ(LE32(bytes, ltxt + 4), 27u);
    EXPECT_EQ(LE32(bytes, ltxt + 8), 3u);
    // A region is stored as a length, 500 - 100. Its start is found in the cue point with the same
    // ID.
    EXPECT_EQ(LE32(bytes, ltxt + 12), 400u);
    EXPECT_EQ(TextAt(bytes, ltxt + 16, 4), "capt");
    EXPECT_EQ(bytes.size(), ltxt + 8 + 27 + 1);
    EXPECT_EQ(LE32(bytes, 4), bytes.size() - 8) << "the RIFF length counts the pad byte and both chunks";

    // A new object reads the bytes, so nothing remembered by the first header can hide a writing
    // error.
    LoadedWAVE again(bytes);
    ASSERT_EQ(again.Load(), 0);
    EXPECT_TRUE(again.header.IsOrgAppSpecificChunkCompatible());
    // LoadAppChunk hands over the record, so the caller must delete it.
    std::unique_ptr<CAppSpecificChunk> read(again.header.LoadAppChunk());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(again.header.GetExtraLength(), bytes.size() - 134);
    // Three cue points give two markers: the one with an 'ltxt' entry comes back as the region and
    // is not listed a second time.
    ASSERT_EQ(read->GetMarkersCount(), 2u);
    MarkerPositionParams marker;
    // Markers and regions are numbered from 1, so this is the second marker.
    read->GetMarkerData(2, marker);
    EXPECT_EQ(marker.position, 2000u);
    EXPECT_EQ(marker.channelCode, 2u);
    EXPECT_EQ(NameText(marker.name), "Café!");
    ASSERT_EQ(read->GetRegionsCount(), 1u);
    AudioRegionParams region;
    read->GetRegionData(1, region);
    EXPECT_EQ(region.start, 100u);
    EXPECT_EQ(region.end, 500u);
    EXPECT_EQ(NameText(region.name), "Chorus");

    // Saving again with fewer data shortens the file; an empty record removes the chunks.
    auto fewer = std::make_unique<CAppSpecificChunk>(1);
    MarkerPositionParams one;
    one.position = 7;
    fewer->AddMarkerData(one);
    ASSERT_EQ(again.header.SaveAppChunk(fewer.get()), 0);
    // 134 bytes up to the end of the samples, 36 for a cue chunk with one point, 12 for the list
    // header and its type, and 14 for the label: 196 in all, down from 320.
    EXPECT_EQ(again.stream.GetLength(), 134 + 8 + 28 + 8 + 4 + 8 + 6);
    ASSERT_EQ(again.header.SaveAppChunk(std::make_unique<CAppSpecificChunk>(1).get()), 0);
    EXPECT_EQ(again.stream.GetLength(), 134);
    EXPECT_EQ(again.header.GetExtraLength(), 0u);
    EXPECT_EQ(again.header.LoadAppChunk(), nullptr);
}

// The cue chunk and its labels lie ahead of 'data' here, so replacing them would mean moving the
// samples. Reading must work all the same.
TEST(CAudioFileWAVEHeaderTest, CueChunkWithChunksBehindItIsNotRewritten)
{
    const auto extra = [](ChunkBuilder& b) {
        b.Begin("cue ").U32(1).U32(1).U32(5).ID("data").U32(0).U32(0).U32(5).End();
        // A second 'LIST' with another type comes first, so the loader has to look at the list
        // type and go on searching.
        b.Begin("LIST").ID("INFO").Begin("INAM").Text("title").End().End();
        b.Begin("LIST").ID("adtl").Begin("labl").U32(1).Text("first").U8(0).End().Begin("note").U32(1).Text("n").End().End();
    };
    const ByteVector file = BuildWAVE(WAVEShape{}, extra);
    LoadedWAVE loaded(file);
    ASSERT_EQ(loaded.Load(), 0);
    EXPECT_FALSE(loaded.header.IsOrgAppSpecificChunkCompatible());
    EXPECT_EQ(loaded.header.SaveAppChunk(MarkersAndRegion().get()), 11562);
    // The whole file is compared, which shows that the refusal comes before any byte is written.
    EXPECT_EQ(loaded.stream.Bytes(), file);
    std::unique_ptr<CAppSpecificChunk> read(loaded.header.LoadAppChunk());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetMarkersCount(), 1u);
    MarkerPositionParams marker;
    read->GetMarkerData(1, marker);
    EXPECT_EQ(marker.position, 5u);
    EXPECT_EQ(NameText(marker.name), "first") << "the INFO list before it does not hide the labels";
}

TEST(CAudioFileWAVEHeaderTest, HostileCueAndListBodiesStopAtTheirEnds)
{
    // A cue count far beyond the body, a label whose length runs past the
    // list, a label without its terminating zero.
    const auto extra = [](ChunkBuilder& b) {
        // The count of 0x10000000 is followed by one full 24-byte record and 10 stray bytes. One
        // marker must come out, and 0x10000000 * 24 does not even fit in 32 bits.
        b.Begin("cue ").U32(0x10000000u).U32(7).U32(5).ID("data").U32(0).U32(0).U32(5).Zeros(10).End();
        // The label claims 0xFFFFFFF0 bytes but has 7, its cue ID and "abc". It is written without
        // Begin so that this length can be false, and the text must stop at the end of the list.
        b.Begin("LIST").ID("adtl").ID("labl").U32(0xFFFFFFF0u).U32(7).Text("abc").End();
    };
    LoadedWAVE loaded(BuildWAVE(WAVEShape{}, extra));
    ASSERT_EQ(loaded.Load(), 0);
    std::unique_ptr<CAppSpecificChunk> read(loaded.header.LoadAppChunk());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetMarkersCount(), 1u);
    MarkerPositionParams marker;
    read->GetMarkerData(1, marker);
    EXPECT_EQ(NameText(marker.name), "abc");
    EXPECT_EQ(CAudioFileWAVEHeader::ReadCueChunk(nullptr, 0, read.get()), 27728);
    // Two bytes are too short for the 4-byte point count, which gives a different code from the
    // null pointer above.
    const std::uint8_t empty[2] = {};
    EXPECT_EQ(CAudioFileWAVEHeader::ReadCueChunk(empty, sizeof empty, read.get()), -108);
}

// The RIFF length must cover appended bytes that form chunks and leave out those that do not. With
// the 12-byte tag and no markers it is 146 - 8 = 138; with the 5 junk bytes it stays at 120 + 6 =
// 126 in a file of 139 bytes.
TEST(CAudioFileWAVEHeaderTest, SavingInPlaceKeepsChunksBehindTheDataInsideTheForm)
{
    // A file in our layout to which another program appended bytes behind
    // the samples; the header and the markers are then saved in place.
    struct Case {
        const char* name;
        ByteVector tail;
        bool withMarkers;
        bool tailIsChunks;
    };
    // The chunk length of 3 is odd, so the last zero is its pad byte and not part of the content.
    const ByteVector tag = {'i', 'd', '3', ' ', 3, 0, 0, 0, 'I', 'D', '3', 0};
    // Five bytes cannot even hold the 8-byte header of a chunk.
    const ByteVector junk = {'x', 'x', 'x', 'x', 'x'};
    const Case cases[] = {
        {"a tag chunk, markers appended behind it", tag, true, true},
        {"a tag chunk, header only", tag, false, true},
        {"bytes that are no chunk", junk, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrmsHolder prms(MakePrms(1, 16, 3, kByteOrderLittleEndian));
        ByteVector file = SavedWAVE(prms.get(), 6);
        file.insert(file.end(), c.tail.begin(), c.tail.end());
        LoadedWAVE loaded(file);
        ASSERT_EQ(loaded.Load(), 0);
        if (c.withMarkers) {
            ASSERT_EQ(loaded.header.SaveAppChunk(MarkersAndRegion().get()), 0);
        }
        ASSERT_EQ(loaded.header.Save(), 0);
        const ByteVector& bytes = loaded.stream.Bytes();
        // The tail must still start right behind the samples at 134, so new marker chunks have to
        // go after it.
        EXPECT_TRUE(std::equal(c.tail.begin(), c.tail.end(), bytes.begin() + 134)) << "the appended bytes stay";
        // The form length with no foreign bytes counted: the header after its first 8 bytes, 6
        // bytes of samples and the marker chunks.
        const std::uint32_t ours = 120 + 6 + loaded.header.GetExtraLength();
        EXPECT_EQ(LE32(bytes, 4), c.tailIsChunks ? bytes.size() - 8 : ours);
    }
}
