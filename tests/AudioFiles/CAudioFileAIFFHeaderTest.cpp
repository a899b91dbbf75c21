// The AIFF and AIFC header: the bytes it writes, what it reads from files of
// other shapes, the lies it refuses or cuts down, and the application chunk
// in the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "AudioHeaderTestSupport.h"
#include "CAppSpecificChunk.h"
#include "CAudioFileAIFFHeader.h"
#include "CExtended80.h"
#include "LString.h"
#include "StoredName.h"

namespace {

// The ten bytes in which COMM stores a rate of 44100. They serve both to build input files and to
// check written ones, so the test of CExtended80 compares them with the converter's own result.
constexpr std::uint8_t kRate44100[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};

// The defaults agree with each other: 10 frames of 2 channels at 2 bytes make the 40 sample bytes.
// A test makes a file lie by changing one field and leaving the others.
struct AIFFShape {
    const char* form = "AIFF";
    std::uint16_t channels = 2;
    std::uint32_t frames = 10;
    std::uint16_t bits = 16;
    const char* compression = "NONE";
    bool mark = false;
    bool inst = false;
    std::uint32_t ssndOffset = 0;
    std::size_t sampleBytes = 40; // bytes actually present
    bool comm = true;
    bool ssnd = true;
};

// With the defaults the samples start at byte 54: 12 for FORM with its type, 26 for COMM and 16
// for the SSND header with its two fields. The extra chunks go in front of SSND.
ByteVector BuildAIFF(const AIFFShape& inShape, void (*inExtra)(ChunkBuilder&) = nullptr)
{
    ChunkBuilder b(false);
    b.Begin("FORM").ID(inShape.form);
    if (inShape.comm) {
        b.Begin("COMM").U16(inShape.channels).U32(inShape.frames).U16(inShape.bits).Bytes(kRate44100, 10);
        // In an AIFC file COMM goes on with the compression ID and a Pascal string naming it. The
        // single zero is the length byte of an empty name.
        if (std::strcmp(inShape.form, "AIFC") == 0)
            b.ID(inShape.compression).U8(0);
        b.End();
    }
    // A marker is an ID, a position and a Pascal name padded to an even size. "a" takes 2 bytes
    // with its length byte and needs no pad; "bb" takes 3, hence the zero written after it.
    if (inShape.mark)
        b.Begin("MARK").U16(2).U16(1).U32(2).U8(1).Text("a").U16(2).U32(8).U8(2).Text("bb").U8(0).End();
    // In order: base note, detune, lowest and highest note, lowest and highest velocity, gain,
    // then the sustain loop as play mode, begin marker ID and end marker ID. The six zeros are an
    // empty release loop.
    if (inShape.inst)
        b.Begin("INST").U8(64).U8(0).U8(10).U8(100).U8(1).U8(120).U16(0).U16(1).U16(1).U16(2).Zeros(6).End();
    if (inExtra != nullptr)
        inExtra(b);
    // The offset field says how many bytes lie between the SSND fields and the first sample, so
    // that many zeros are written ahead of the sample bytes.
    if (inShape.ssnd)
        b.Begin("SSND").U32(inShape.ssndOffset).U32(0).Zeros(inShape.ssndOffset + inShape.sampleBytes).End();
    b.End();
    return b.Result();
}

// A header bound to a memory file and a fresh parameter record.
struct LoadedHeader {
    explicit LoadedHeader(const ByteVector& inFile) : stream(inFile)
    {
        header.SetDataStream(&stream);
        // The parameters are fresh here and Load fills them later. A test can set a field in
        // between to see whether Load leaves it alone.
        header.Initialize(prms.get(), nullptr);
    }
    OSStatus Load() { return header.Load(); }
    // The order of the members matters: they are destroyed in reverse, so the header goes before
    // the stream and the parameters it was given pointers to.
    MemoryStream stream;
    PrmsHolder prms{new CAudioFilePrms()};
    CAudioFileAIFFHeader header;
};

} // namespace

TEST(CAudioFileAIFFHeaderTest, ExtendedRateMatchesTheStoredForm)
{
    std::uint8_t bytes[10];
    CExtended80::FromDouble(44100.0, bytes);
    EXPECT_EQ(std::memcmp(bytes, kRate44100, 10), 0);
    // Exact equality is right here: the extended form has a 64-bit mantissa, which holds the 53
    // bits of a double without rounding, a fraction such as 11025.5 included.
    for (const double rate : {8000.0, 22050.0, 48000.0, 96000.0, 11025.5, 1.0}) {
        CExtended80::FromDouble(rate, bytes);
        EXPECT_EQ(CExtended80::ToDouble(bytes), rate);
    }
}

TEST(CAudioFileAIFFHeaderTest, WritesTheFormThatTheParametersChoose)
{
    struct Case {
        std::int32_t byteOrder;
        std::uint16_t bits;
        std::uint8_t floats;
        const char* form;
        std::size_t length;
        const char* compression;
        const char* name;
    };
    // Byte order 1 is big-endian and 2 little-endian. Big-endian integers fit a plain AIFF;
    // little-endian ones need AIFC with "sowt". Floats are written as "fl32" whichever order the
    // parameters ask for.
    for (const Case& c : {Case{1, 16, 0, "AIFF", 124, "", ""},
                          Case{2, 16, 0, "AIFC", 174, "sowt", "not compressed"},
                          Case{1, 32, 1, "AIFC", 174, "fl32", "32-bit floating point"},
                          Case{2, 32, 1, "AIFC", 174, "fl32", "32-bit floating point"}}) {
        SCOPED_TRACE(std::string(c.form) + c.compression);
        PrmsHolder prms(MakePrms(2, c.bits, 1000, c.byteOrder, c.floats));
        // The loop object lives until the end of this statement, while Save reads its positions
        // later. This relies on the parameters taking over the values and not the pointer.
        prms->SetAudioLoop(std::make_unique<CAudioLoop>(100, 900, kLoopAlternate).get());
        MemoryStream stream;
        CAudioFileAIFFHeader header;
        header.SetDataStream(&stream);
        ASSERT_EQ(header.Initialize(prms.get(), nullptr), 0);
        ASSERT_EQ(header.Save(), 0);
        const ByteVector& bytes = stream.Bytes();
        // AIFF: 12 for FORM, 26 for COMM, 42 for MARK, 28 for INST and 16 for SSND make 124. AIFC
        // adds 12 for FVER and 38 to COMM, which makes 174. Both compression names give the same
        // length, so the room for the name does not depend on its text.
        ASSERT_EQ(bytes.size(), c.length);
        EXPECT_EQ(header.GetSoundStartMarker(), c.length);
        EXPECT_EQ(header.GetMyAudioFileHeaderDefLength(), c.length);
        const std::uint32_t sampleBytes = 2u * (c.bits / 8) * 1000;
        EXPECT_EQ(TextAt(bytes, 8, 4), c.form);
        // No samples have been written yet, so the length comes from the frame count. For 16 bits
        // it is 4000 + 124 - 8 = 4116; the 8 are the form's own ID and length field, which it does
        // not count.
        EXPECT_EQ(BE32(bytes, 4), sampleBytes + c.length - 8);
        // COMM directly follows the FORM header in an AIFF; in an AIFC the 12 bytes of FVER come
        // between them.
        const std::size_t comm = c.length == 124 ? 12 : 24;
        EXPECT_EQ(TextAt(bytes, comm, 4), "COMM");
        EXPECT_EQ(BE16(bytes, comm + 8), 2);
        EXPECT_EQ(BE32(bytes, comm + 10), 1000u);
        EXPECT_EQ(BE16(bytes, comm + 14), c.bits);
        EXPECT_EQ(std::memcmp(bytes.data() + comm + 16, kRate44100, 10), 0);
        if (c.length == 174) {
            // The length 12 is given explicitly because the literal contains zero bytes, at which
            // a C string would end.
            EXPECT_EQ(TextAt(bytes, 12, 12), std::string("FVER\0\0\0\x04\xA2\x80\x51\x40", 12));
            EXPECT_EQ(TextAt(bytes, 50, 4), c.compression);
            EXPECT_EQ(bytes[54], std::strlen(c.name));
            EXPECT_EQ(TextAt(bytes, 55, bytes[54]), c.name);
        }
        // MARK, INST and SSND take 42 + 28 + 16 = 86 bytes at the end of either form, so counting
        // from the end serves both.
        const std::size_t mark = c.length - 86;
        EXPECT_EQ(TextAt(bytes, mark, 4), "MARK");
        // The first marker's ID is at mark + 10 and its position at mark + 12. The name takes a
        // length byte, 8 letters and a pad byte, 10 in all, which puts the second marker at mark +
        // 26 and its position at mark + 28.
        EXPECT_EQ(BE32(bytes, mark + 12), 100u);
        EXPECT_EQ(TextAt(bytes, mark + 16, 10), std::string("\x08" "beg loop\0", 10));
        EXPECT_EQ(BE32(bytes, mark + 28), 900u);
        const std::size_t inst = mark + 42;
        EXPECT_EQ(TextAt(bytes, inst, 4), "INST");
        EXPECT_EQ(bytes[inst + 8], 60);
        EXPECT_EQ(BE16(bytes, inst + 16), 2) << "alternating loop: play mode 2";
        EXPECT_EQ(TextAt(bytes, c.length - 16, 4), "SSND");
        // The chunk's length counts its offset and block size fields, 4 bytes each, along with the
        // samples.
        EXPECT_EQ(BE32(bytes, c.length - 12), sampleBytes + 8);
    }
}

TEST(CAudioFileAIFFHeaderTest, SavedHeaderLoadsBackWithItsParameters)
{
    struct Case {
        std::int32_t byteOrder;
        std::uint16_t bits;
        std::uint8_t floats;
        std::int16_t loopType;
        std::int16_t loopTypeRead;
    };
    // AIFF has play modes for no loop, forward and alternating. A reverse loop has none and reads
    // back as no loop, yet its start and end survive, since they are stored as markers.
    for (const Case& c : {Case{1, 8, 0, kLoopForward, kLoopForward}, Case{1, 24, 0, kLoopAlternate, kLoopAlternate},
                          Case{2, 16, 0, kLoopReverse, kLoopNone}, Case{1, 32, 1, kLoopNone, kLoopNone}}) {
        SCOPED_TRACE(c.bits);
        PrmsHolder prms(MakePrms(1, c.bits, 500, c.byteOrder, c.floats, 48000.0f));
        prms->SetAudioLoop(std::make_unique<CAudioLoop>(10, 400, c.loopType).get());
        CAudioMidiPrms midi;
        // The base note differs from the 60 that is written when no MIDI values are set, so a load
        // that ignored INST could not pass.
        midi.mBaseNote = 72;
        midi.mLowNote = 3;
        midi.mHighVelocity = 99;
        prms->SetAudioMidiPrms(&midi);
        MemoryStream stream;
        CAudioFileAIFFHeader writer;
        writer.SetDataStream(&stream);
        ASSERT_EQ(writer.Initialize(prms.get(), nullptr), 0);
        ASSERT_EQ(writer.Save(), 0);
        // Save writes the header alone. Load cuts the frame count to the bytes present, so without
        // these samples the 500 frames would read back as 0.
        const std::vector<unsigned char> samples(500u * (c.bits / 8), 0);
        stream.WriteBlock(samples.data(), static_cast<std::int64_t>(samples.size()));

        LoadedHeader loaded(stream.Bytes());
        ASSERT_EQ(loaded.Load(), 0);
        EXPECT_EQ(loaded.prms->GetNumOfChannels(), 1);
        EXPECT_EQ(loaded.prms->GetNumOfFrames(), 500u);
        EXPECT_EQ(loaded.prms->GetBitPerSample(), c.bits);
        EXPECT_EQ(loaded.prms->GetAre32BitsFloats(), c.floats);
        EXPECT_EQ(loaded.prms->GetByteOrder(), c.byteOrder);
        EXPECT_EQ(loaded.prms->GetSamplingFreq(), 48000.0f);
        EXPECT_EQ(loaded.prms->GetLoopType(), static_cast<std::uint16_t>(c.loopTypeRead));
        EXPECT_EQ(loaded.prms->GetLoopStart(), 10u);
        EXPECT_EQ(loaded.prms->GetLoopEnd(), 400u);
        CAudioMidiPrms midiRead;
        loaded.prms->GetAudioMidiPrms(&midiRead);
        EXPECT_EQ(midiRead, midi);
        // A header that Save wrote can be saved again in place, because the samples lie exactly
        // where Save would put them.
        EXPECT_TRUE(loaded.header.IsOrgAudioFileHeaderCompatible());
    }
}

TEST(CAudioFileAIFFHeaderTest, ReadsTheCompressionsOfOtherWriters)
{
    struct Case {
        const char* form;
        const char* compression;
        std::uint16_t bits;
        std::uint16_t channels;
        OSStatus status;
        std::uint16_t bitsRead;
        std::int32_t byteOrder;
        std::uint8_t floats;
    };
    // The compression decides over COMM's bit depth: "FL32" with 16 bits reads as 32-bit floats.
    // "sowt" at 8 bits reads as big-endian, since single bytes have no order. The refusals differ:
    // 11107 for the compression, 11560 for the bit depth, 11561 for the channel count and 11100
    // for a form that is neither AIFF nor AIFC.
    for (const Case& c : {Case{"AIFC", "NONE", 16, 2, 0, 16, 1, 0}, Case{"AIFC", "twos", 24, 1, 0, 24, 1, 0},
                          Case{"AIFC", "sowt", 16, 2, 0, 16, 2, 0}, Case{"AIFC", "sowt", 8, 2, 0, 8, 1, 0},
                          Case{"AIFC", "fl32", 32, 1, 0, 32, 1, 1}, Case{"AIFC", "FL32", 16, 2, 0, 32, 1, 1},
                          Case{"AIFC", "ima4", 16, 2, 11107, 0, 0, 0}, Case{"AIFC", "fl64", 64, 2, 11107, 0, 0, 0},
                          Case{"AIFF", "", 12, 1, 11560, 0, 0, 0}, Case{"AIFF", "", 16, 3, 11561, 0, 0, 0},
                          Case{"AIFF", "", 0, 1, 11560, 0, 0, 0}, Case{"WAVE", "", 16, 2, 11100, 0, 0, 0}}) {
        SCOPED_TRACE(std::string(c.form) + c.compression + std::to_string(c.bits));
        AIFFShape shape;
        shape.form = c.form;
        shape.compression = c.compression;
        shape.bits = c.bits;
        shape.channels = c.channels;
        shape.frames = 4;
        // The largest accepted case needs 4 frames * 2 channels * 4 bytes = 32 bytes. With 64
        // present, the count of 4 is not cut.
        shape.sampleBytes = 64;
        LoadedHeader loaded(BuildAIFF(shape));
        ASSERT_EQ(loaded.Load(), c.status);
        if (c.status != 0)
            continue;
        EXPECT_EQ(loaded.prms->GetBitPerSample(), c.bitsRead);
        EXPECT_EQ(loaded.prms->GetByteOrder(), c.byteOrder);
        EXPECT_EQ(loaded.prms->GetAre32BitsFloats(), c.floats);
        EXPECT_EQ(loaded.prms->GetNumOfFrames(), 4u);
    }
}

TEST(CAudioFileAIFFHeaderTest, MissingChunksAnswerTheirCodes)
{
    AIFFShape noCOMM;
    noCOMM.comm = false;
    AIFFShape noSSND;
    noSSND.ssnd = false;
    // 11101 stands for a missing COMM and 11102 for a missing SSND. A file too short to hold the
    // form header, down to an empty one, gives 11100, the same code as a foreign form.
    for (const auto& [file, status] : {std::pair{BuildAIFF(noCOMM), 11101}, std::pair{BuildAIFF(noSSND), 11102},
                                       std::pair{ByteVector{'F', 'O', 'R', 'M'}, 11100}, std::pair{ByteVector{}, 11100}}) {
        LoadedHeader loaded(file);
        EXPECT_EQ(loaded.Load(), status);
    }
    // This header has parameters but no stream. Loading and saving must then answer with a code
    // instead of reaching for the stream.
    CAudioFileAIFFHeader unbound;
    PrmsHolder prms(new CAudioFilePrms());
    unbound.Initialize(prms.get(), nullptr);
    EXPECT_EQ(unbound.Load(), 27728);
    EXPECT_EQ(unbound.Save(), 27728);
    EXPECT_EQ(unbound.SaveTo(nullptr), 27728);
    EXPECT_EQ(CAudioFileAIFFHeader().InitializeAudioFilePrms(nullptr), -10245);
}

TEST(CAudioFileAIFFHeaderTest, LoopComesFromMarkersAndInstrumentOrDefaults)
{
    struct Case {
        bool mark;
        bool inst;
        std::uint16_t type;
        std::uint32_t start;
        std::uint32_t end;
    };
    // MARK: ID 1 at 2, ID 2 at 8; INST: forward loop from ID 1 to ID 2. A
    // MARK without INST leaves the loop as the parameters had it.
    for (const Case& c : {Case{false, false, 3, 0, 10}, Case{true, false, 3, 0, 0}, Case{true, true, 0, 2, 8},
                          Case{false, true, 0, 0, 10}}) {
        // The label is the two flags as a number: 2 for MARK alone, 1 for INST alone, 3 for both.
        SCOPED_TRACE(c.mark * 2 + c.inst);
        AIFFShape shape;
        shape.mark = c.mark;
        shape.inst = c.inst;
        LoadedHeader loaded(BuildAIFF(shape));
        ASSERT_EQ(loaded.Load(), 0);
        EXPECT_EQ(loaded.prms->GetLoopType(), c.type);
        // With no markers the loop spans the file, 0 to 10 frames, whether or not INST is there;
        // INST alone merely makes it a forward loop. With MARK alone the fresh parameters' end of
        // 0 stays.
        EXPECT_EQ(loaded.prms->GetLoopStart(), c.start);
        EXPECT_EQ(loaded.prms->GetLoopEnd(), c.end);
        if (c.inst) {
            CAudioMidiPrms midi;
            loaded.prms->GetAudioMidiPrms(&midi);
            EXPECT_EQ(midi.mBaseNote, 64);
            EXPECT_EQ(midi.mHighNote, 100);
            EXPECT_EQ(midi.mHighVelocity, 120);
        }
    }
}

TEST(CAudioFileAIFFHeaderTest, MarkerIDsOutsideTheSlotsAreSkipped)
{
    // 18 markers: ID 20 first (skipped whole, its name included), then IDs
    // 1..16 and one more; INST names IDs 3 and 16.
    ChunkBuilder b(false);
    b.Begin("FORM").ID("AIFF");
    b.Begin("COMM").U16(1).U32(1000).U16(16).Bytes(kRate44100, 10).End();
    // The count of 18 covers the far marker as well. Its name takes 4 bytes with the length byte
    // and so has no pad. A reader that skipped the marker without its name would take every later
    // one from the wrong place.
    b.Begin("MARK").U16(18).U16(20).U32(999).U8(3).Text("far");
    for (std::uint16_t id = 1; id <= 17; ++id)
        b.U16(id).U32(id * 10u).U8(1).Text("m");
    b.End();
    b.Begin("INST").U8(60).U8(0).U8(0).U8(127).U8(0).U8(127).U16(0).U16(1).U16(3).U16(16).Zeros(6).End();
    b.Begin("SSND").U32(0).U32(0).Zeros(2000).End();
    b.End();
    LoadedHeader loaded(b.Result());
    // A value set before Load makes "left alone" visible. It must stay below the 1000 frames, or
    // it would be cut to them.
    loaded.prms->SetLoopEnd(777);
    ASSERT_EQ(loaded.Load(), 0);
    EXPECT_EQ(loaded.prms->GetLoopStart(), 30u) << "ID 3 read in its slot, after the skipped ID 20";
    EXPECT_EQ(loaded.prms->GetLoopEnd(), 777u) << "ID 16 has no slot: the end stays";

    // The begin ID without a slot gives a loop start of 0.
    ByteVector file = b.Result();
    // Counted from the end: SSND takes 16 + 2000 bytes and INST, in front of it, 28.
    const std::size_t inst = file.size() - 2016 - 28;
    ASSERT_EQ(TextAt(file, inst, 4), "INST");
    // Bytes 18 and 19 of INST are the begin marker's ID: 8 of chunk header, 6 of notes and
    // velocities, 2 of gain and 2 of play mode come first. The ID becomes 40, which no marker in
    // the file has.
    file[inst + 18] = 0;
    file[inst + 19] = 40;
    LoadedHeader other(file);
    other.prms->SetLoopEnd(777);
    ASSERT_EQ(other.Load(), 0);
    EXPECT_EQ(other.prms->GetLoopStart(), 0u);
}

TEST(CAudioFileAIFFHeaderTest, LengthsThatLieAreCutToTheData)
{
    struct Case {
        std::uint32_t commFrames;
        std::size_t sampleBytes;
        std::uint32_t ssndOffset;
        std::uint32_t framesRead;
        std::uint32_t soundStart;
    };
    // A frame is 4 bytes here. 40 bytes hold 10 frames whatever COMM claims; 39 hold 9 whole ones
    // and the rest is dropped. An offset of 16 moves the sound start from 54 to 70 without costing
    // frames, because BuildAIFF adds that many bytes.
    for (const Case& c : {Case{1000000000u, 40, 0, 10, 54}, Case{10, 39, 0, 9, 54}, Case{10, 40, 16, 10, 70},
                          Case{10, 0, 0, 0, 54}}) {
        SCOPED_TRACE(c.commFrames);
        AIFFShape shape;
        shape.frames = c.commFrames;
        shape.sampleBytes = c.sampleBytes;
        shape.ssndOffset = c.ssndOffset;
        LoadedHeader loaded(BuildAIFF(shape));
        ASSERT_EQ(loaded.Load(), 0);
        EXPECT_EQ(loaded.prms->GetNumOfFrames(), c.framesRead);
        EXPECT_EQ(loaded.header.GetSoundStartMarker(), c.soundStart);
        EXPECT_FALSE(loaded.header.IsOrgAudioFileHeaderCompatible()) << "samples not where Save puts them";
    }
    // An SSND offset far beyond the end of the file: no frames.
    AIFFShape shape;
    ByteVector file = BuildAIFF(shape);
    // The last 48 bytes are the offset, the block size and 40 sample bytes, so this is the
    // offset's highest byte. It turns the offset into 0x7F000000, about 2 GB.
    file[file.size() - 40 - 8] = 0x7F;
    LoadedHeader loaded(file);
    ASSERT_EQ(loaded.Load(), 0);
    EXPECT_EQ(loaded.prms->GetNumOfFrames(), 0u);
}

TEST(CAudioFileAIFFHeaderTest, LoopBeyondTheFramesIsCut)
{
    struct Case {
        std::uint32_t start, end, startRead, endRead;
    };
    // The file has 10 frames. An end beyond them becomes 10, and a start beyond the resulting end
    // becomes 0: 20 to 30 reads as 0 to 10. In 8 to 4 the end is valid and stays, and the start
    // gives way.
    for (const Case& c : {Case{2, 50, 2, 10}, Case{8, 4, 0, 4}, Case{20, 30, 0, 10}}) {
        ChunkBuilder b(false);
        b.Begin("FORM").ID("AIFF");
        b.Begin("COMM").U16(1).U32(10).U16(16).Bytes(kRate44100, 10).End();
        // Each name is empty: one zero is its length byte, the other pads it to an even size.
        b.Begin("MARK").U16(2).U16(1).U32(c.start).U8(0).U8(0).U16(2).U32(c.end).U8(0).U8(0).End();
        b.Begin("INST").U8(60).U8(0).U8(0).U8(127).U8(0).U8(127).U16(0).U16(1).U16(1).U16(2).Zeros(6).End();
        b.Begin("SSND").U32(0).U32(0).Zeros(20).End();
        b.End();
        LoadedHeader loaded(b.Result());
        ASSERT_EQ(loaded.Load(), 0);
        EXPECT_EQ(loaded.prms->GetLoopStart(), c.startRead);
        EXPECT_EQ(loaded.prms->GetLoopEnd(), c.endRead);
    }
}

namespace {

// Marker names count from 1, while positions are 0, 3, 6 and so on. The name is a local of the
// loop body, so AddMarkerData has to take the text over before the next turn.
std::unique_ptr<CAppSpecificChunk> RecordWithMarkers(int inCount)
{
    auto record = std::make_unique<CAppSpecificChunk>(1);
    for (int index = 0; index < inCount; ++index) {
        const LStr255 name(("marker " + std::to_string(index + 1)).c_str());
        MarkerPositionParams marker;
        marker.position = static_cast<std::uint32_t>(index * 3);
        marker.name = name.GetStringPtr();
        record->AddMarkerData(marker);
    }
    return record;
}

// A file that the header wrote: header and the sample bytes.
ByteVector WrittenFile(std::uint16_t inChannels, std::uint16_t inBits, std::uint32_t inFrames)
{
    PrmsHolder prms(MakePrms(inChannels, inBits, inFrames));
    MemoryStream stream;
    CAudioFileAIFFHeader header;
    header.SetDataStream(&stream);
    header.Initialize(prms.get(), nullptr);
    header.Save();
    const ByteVector samples(static_cast<std::size_t>(inChannels) * (inBits / 8) * inFrames, 0x11);
    // Save leaves the stream behind the header, so the samples follow it directly. Their value
    // 0x11 tells them apart from a zero pad byte.
    stream.WriteBlock(samples.data(), static_cast<std::int64_t>(samples.size()));
    return stream.Bytes();
}

} // namespace

TEST(CAudioFileAIFFHeaderTest, ApplicationChunkFollowsTheFormAndIsRewrittenInPlace)
{
    ByteVector file = WrittenFile(1, 8, 5); // odd sample data
    ASSERT_EQ(file.size(), 129u);
    LoadedHeader loaded(file);
    ASSERT_EQ(loaded.Load(), 0);
    EXPECT_EQ(loaded.header.LoadAppChunk(), nullptr);
    // A file without an application chunk counts as compatible: there is nothing foreign that
    // saving could destroy.
    EXPECT_TRUE(loaded.header.IsOrgAppSpecificChunkCompatible());

    ASSERT_EQ(loaded.header.SaveAppChunk(RecordWithMarkers(3).get()), 0);
    const ByteVector& saved = loaded.stream.Bytes();
    // The chunk starts at 130, the first even position behind 129 bytes. It takes 8 bytes of
    // header, 20 fixed ones, 262 for each marker and 1796 for the disc block, 2740 bytes for the
    // whole file.
    ASSERT_EQ(saved.size(), 130u + 8 + 20 + 3 * 262 + 1796);
    EXPECT_EQ(saved[129], 0) << "pad byte after the odd sample data";
    EXPECT_EQ(TextAt(saved, 130, 4), "APPL");
    EXPECT_EQ(BE32(saved, 4), 5u + 116) << "the FORM length does not count the chunk";
    EXPECT_EQ(std::memcmp(saved.data(), file.data(), file.size()), 0) << "header and samples untouched";

    // Fewer markers: the chunk is rewritten where it is and the file ends behind it.
    ASSERT_EQ(loaded.header.SaveAppChunk(RecordWithMarkers(1).get()), 0);
    // Two markers fewer shorten the file by 2 * 262 = 524 bytes, from 2740 to 2216. If the end
    // were not cut, remains of the longer chunk would stay behind the new one.
    EXPECT_EQ(loaded.stream.GetLength(), 130 + 8 + 20 + 262 + 1796);
    std::unique_ptr<CAppSpecificChunk> read(loaded.header.LoadAppChunk());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->IsDirtyFlagOn());
    ASSERT_EQ(read->GetMarkersCount(), 1u);
    MarkerPositionParams marker;
    read->GetMarkerData(1, marker);
    EXPECT_EQ(NameText(marker.name), "marker 1");

    // An empty record still writes the chunk with the disc block.
    ASSERT_EQ(loaded.header.SaveAppChunk(RecordWithMarkers(0).get()), 0);
    EXPECT_EQ(loaded.stream.GetLength(), 130 + 1824);
    EXPECT_EQ(loaded.header.SaveAppChunk(nullptr), 0);
}

TEST(CAudioFileAIFFHeaderTest, ApplicationChunkWithChunksBehindItKeepsThem)
{
    // 124 + 8 sample bytes make 132, an even size, so the chunk starts right at the old end of the
    // file with no pad byte.
    ByteVector file = WrittenFile(1, 16, 4);
    LoadedHeader loaded(file);
    ASSERT_EQ(loaded.Load(), 0);
    ASSERT_EQ(loaded.header.SaveAppChunk(RecordWithMarkers(2).get()), 0);
    // Another program appends a chunk behind ours.
    ChunkBuilder tail(false);
    tail.Begin("ID3 ").Text("tag!").End();
    // WriteBlock writes at the stream's marker, which has to be moved to the end first.
    loaded.stream.SetMarker(0, CXStream::kFromEnd);
    loaded.stream.WriteBlock(tail.Result().data(), static_cast<std::int64_t>(tail.Size()));

    // The chunk can neither grow in place nor end the file now, as either would destroy the tag
    // behind it. It is renamed to filler and a new one is written at the end.
    ASSERT_EQ(loaded.header.SaveAppChunk(RecordWithMarkers(4).get()), 0);
    const ByteVector& bytes = loaded.stream.Bytes();
    const std::size_t oldChunk = file.size();
    EXPECT_EQ(TextAt(bytes, oldChunk, 4), "JUNK") << "the old chunk is left as filler";
    // The old chunk takes 8 + 20 + 524 + 1796 = 2348 bytes, so the tag stays at 2480 and the new
    // chunk begins behind its 12 bytes, at 2492.
    const std::size_t tag = oldChunk + 8 + 20 + 2 * 262 + 1796;
    EXPECT_EQ(TextAt(bytes, tag, 12), std::string("ID3 \0\0\0\x04tag!", 12));
    EXPECT_EQ(TextAt(bytes, tag + 12, 4), "APPL");
    std::unique_ptr<CAppSpecificChunk> read(loaded.header.LoadAppChunk());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetMarkersCount(), 4u);
}

TEST(CAudioFileAIFFHeaderTest, ForeignApplicationChunkIsNeverOverwritten)
{
    // The signature after the chunk ID tells whose application chunk it is; this one belongs to
    // another program.
    const auto withForeign = [](ChunkBuilder& b) { b.Begin("APPL").ID("stoc").Text("other").End(); };
    AIFFShape shape;
    const ByteVector file = BuildAIFF(shape, withForeign);
    LoadedHeader loaded(file);
    ASSERT_EQ(loaded.Load(), 0);
    EXPECT_FALSE(loaded.header.IsOrgAppSpecificChunkCompatible());
    EXPECT_EQ(loaded.header.SaveAppChunk(RecordWithMarkers(1).get()), 11562);
    EXPECT_EQ(loaded.stream.Bytes(), file);
    // A foreign chunk gives an empty record, whereas a file with no application chunk gives null.
    // A caller has to handle both.
    std::unique_ptr<CAppSpecificChunk> read(loaded.header.LoadAppChunk());
    ASSERT_NE(read, nullptr) << "another program's chunk gives an empty record";
    EXPECT_EQ(read->GetMarkersCount(), 0u);
}

TEST(CAudioFileAIFFHeaderTest, HostileApplicationChunkLengthReadsWhatIsThere)
{
    ByteVector file = WrittenFile(1, 16, 4);
    std::vector<std::uint8_t> chunk;
    ASSERT_EQ(CAudioFileAIFFHeader::FillDataChunk(RecordWithMarkers(2).get(), &chunk), 0);
    // The length is stored big-endian in bytes 4 to 7, so setting its upper three makes it far
    // larger than the file.
    chunk[4] = chunk[5] = chunk[6] = 0xFF; // length near 4 GB
    // 292 bytes hold the chunk header of 8, the fixed 20, one marker of 262 and just 2 bytes of
    // the second. The incomplete marker must not be counted.
    chunk.resize(20 + 262 + 10);           // and the file cut inside the second marker
    file.insert(file.end(), chunk.begin(), chunk.end());
    LoadedHeader loaded(file);
    ASSERT_EQ(loaded.Load(), 0);
    std::unique_ptr<CAppSpecificChunk> read(loaded.header.LoadAppChunk());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetMarkersCount(), 1u);
    EXPECT_EQ(loaded.stream.Bytes(), file) << "nothing is written on loading";
}

TEST(CAudioFileAIFFHeaderTest, SavingInPlaceKeepsChunksBehindTheSamplesInsideTheForm)
{
    // A file in our layout (odd sample data) into whose form another program
    // put a chunk behind the samples; the header is then saved in place.
    struct Case {
        const char* name;
        bool appChunkFirst;  // our chunk was already behind the samples
        bool tagIsChunk;
    };
    const Case cases[] = {
        {"a tag chunk", false, true},
        {"a tag chunk, our chunk appended behind it", true, true},
        {"bytes that are no chunk", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteVector file = WrittenFile(1, 8, 5);
        // The sample data ends at 129, so this pad byte puts the added bytes at 130, where a chunk
        // may start.
        file.push_back(0);
        ChunkBuilder tail(false);
        if (c.tagIsChunk)
            tail.Begin("ID3 ").Text("tag").End();
        else
            tail.Text("xyz");
        const ByteVector tag = tail.Result();
        file.insert(file.end(), tag.begin(), tag.end());
        LoadedHeader loaded(file);
        ASSERT_EQ(loaded.Load(), 0);
        if (c.appChunkFirst) {
            ASSERT_EQ(loaded.header.SaveAppChunk(RecordWithMarkers(2).get()), 0);
        }
        // The form's length is computed anew here. It has to take in the tag chunk but neither our
        // own chunk nor bytes that do not parse as a chunk: 133 with the tag, 121 for the samples
        // alone.
        ASSERT_EQ(loaded.header.Save(), 0);
        const ByteVector& bytes = loaded.stream.Bytes();
        EXPECT_TRUE(std::equal(tag.begin(), tag.end(), bytes.begin() + 130)) << "the added bytes stay";
        // The tag's body ends at 130 + 8 + 3; its pad byte, like the
        // samples', is not counted.
        EXPECT_EQ(BE32(bytes, 4), c.tagIsChunk ? 130u + 8 + 3 - 8 : 5u + 116);
        if (c.appChunkFirst) {
            // The tag takes 8 + 3 bytes and a pad byte, 12 in all, so our chunk starts at 142.
            EXPECT_EQ(TextAt(bytes, 130 + 12, 4), "APPL") << "our chunk stays outside the form";
        }
    }
}
