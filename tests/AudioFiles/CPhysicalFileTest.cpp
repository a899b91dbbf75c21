// Physical files read in place (CPhDirectFile) over raw sample data: opening
// with permissions and the read-only fallback, the raw header's frame count,
// raw data described by the caller read back right (beside libsndfile's own
// raw reader), buffer and memory-block transfers at the sound start, the
// state machine and the base answers of the edit operations.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CAudioFileFactory.h"
#include "CAudioFileHeader.h"
#include "CAudioFilePrms.h"
#include "CAudioFileRawHeader.h"
#include "CAudioLoop.h"
#include "CFile.h"
#include "CFileBuffer.h"
#include "CPhDirectFile.h"
#include "FileFaults.h"
#include "StatusCodes.h"

#if __has_include(<sndfile.h>)
#include <sndfile.h>
// Set only when the libsndfile header can be found. It switches on the second half of the
// caller-described test, which compares the samples with that library's reading; every other check
// here runs without it.
#define VELMORA_HAVE_SNDFILE 1
#endif

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

fs::path Folder()
{
    // VELMORA_HOME must be set before the tests run, because a path cannot be built from a null
    // pointer. The folder is shared by all tests in this file and is not emptied between them, so
    // each test uses file names of its own.
    const fs::path folder = fs::path(std::getenv("VELMORA_HOME")) / "physical-file-tests";
    fs::create_directories(folder);
    return folder;
}

fs::path WriteFile(const std::string& inName, const Bytes& inBytes)
{
    const fs::path path = Folder() / inName;
    fs::remove(path);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are on disk before the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(inBytes.data()),
                                                 static_cast<std::streamsize>(inBytes.size()));
    return path;
}

Bytes ReadFile(const fs::path& inPath)
{
    std::ifstream stream(inPath, std::ios::binary);
    // Stream buffer iterators take every byte as it is, with no skipping of white space. A file
    // that cannot be opened gives an empty vector.
    return Bytes(std::istreambuf_iterator<char>(stream), {});
}

// A byte pattern that shows where a read started: 3, 10, 17 and so on, modulo 256. As 7 is odd, no
// value comes twice within 256 bytes, so in the short files made here a transfer displaced by even
// one byte compares unequal.
Bytes Counting(std::size_t inCount)
{
    Bytes bytes(inCount);
    for (std::size_t index = 0; index < inCount; ++index)
        bytes[index] = static_cast<unsigned char>(index * 7 + 3);
    return bytes;
}

// Describes raw data by its layout alone. The number of frames is not set here; initializing the
// file works it out from the file's length.
CAudioFilePrms RawPrms(std::uint16_t inChannels, std::uint16_t inBits, std::uint32_t inOffset,
                       std::int32_t inOrder = kByteOrderBigEndian)
{
    CAudioFilePrms prms;
    prms.SetNumOfChannels(inChannels);
    prms.SetBitPerSample(inBits);
    prms.SetSampleOffset(inOffset);
    prms.SetByteOrder(inOrder);
    return prms;
}

// A direct file made with new and released at the end of the test.
struct DirectFile {
    DirectFile() : file(new CPhDirectFile) {}
    // Runs also when a failed ASSERT returns from the test early, so the file object is let go on
    // that path too. The holder must not be copied, since both copies would release the same
    // object.
    ~DirectFile() { file->Release(nullptr); }
    CPhDirectFile* operator->() const { return file; }
    CPhDirectFile* file;
};

// Exposes the transfer of memory blocks for its operation codes.
class OpenDirectFile : public CPhDirectFile {
public:
    using CPhDirectFile::IOSyncFunc;
};

} // namespace

// Checks that the count is (bytes - offset) / (channels * bits / 8), rounded down, and zero when
// the offset lies at or past the end of the file.
TEST(PhysicalFileTest, RawFramesAreTheWholeFramesAfterTheOffset)
{
    struct Case {
        std::size_t bytes;
        std::uint16_t channels;
        std::uint16_t bits;
        std::uint32_t offset;
        std::uint32_t frames;
    };
    // Worked cases: (1000 - 100) / 4 is 225; 1001 / 2 is 500 with a byte left over; (1000 - 10) /
    // 9 is 110. Offset 5000 in a file of 1000 bytes must give 0, not a huge count from an unsigned
    // difference that wrapped round.
    const Case cases[] = {
        {1000, 2, 16, 0, 250},  {1000, 2, 16, 100, 225}, {1001, 1, 16, 0, 500},
        {1000, 2, 16, 1000, 0}, {1000, 2, 16, 5000, 0},  {1000, 3, 24, 10, 110},
    };
    for (const Case& c : cases) {
        const fs::path path = WriteFile("frames.raw", Bytes(c.bytes, 0));
        // One object per case: it is released at the end of each pass, before the next pass
        // rewrites the same file.
        DirectFile file;
        const FSRef ref{path.string()};
        const CAudioFilePrms prms = RawPrms(c.channels, c.bits, c.offset);
        // The second argument marks a temporary file, the third carries the permission in and out
        // and may be null, the fourth forces raw data, and the last describes that data.
        // Initialize must follow a successful Prepare.
        ASSERT_EQ(file->Prepare(&ref, false, nullptr, true, &prms), 0);
        ASSERT_EQ(file->Initialize(false, false, nullptr, false), 0);
        EXPECT_EQ(file->GetNumOfFrames(), c.frames) << c.bytes << " bytes, offset " << c.offset;
        // The start marker keeps the offset as the caller gave it, even where it points past the
        // end of the file.
        EXPECT_EQ(file->GetOrgFileSoundStartMarker(), c.offset);
        EXPECT_EQ(file->GetCurrentState(), CPhysicalFile::kInitialized);
    }
}

TEST(PhysicalFileTest, RawHeaderLeavesTheCountOfFramesOfNoSizeAndNeedsItsFile)
{
    const fs::path path = WriteFile("nosize.raw", Bytes(1000, 0));
    DirectFile file;
    const FSRef ref{path.string()};
    const CAudioFilePrms opened = RawPrms(2, 16, 0);
    ASSERT_EQ(file->Prepare(&ref, false, nullptr, true, &opened), 0);

    // Zero bits per sample make a frame of zero bytes, by which no length can be divided. Load
    // must then succeed and leave the count planted below, 77, as it was.
    CAudioFilePrms* prms = new CAudioFilePrms(RawPrms(2, 0, 0));
    prms->SetNumOfFrames(77);
    CAudioFileRawHeader header;
    ASSERT_EQ(header.Initialize(prms, file.file), 0);
    EXPECT_EQ(header.Load(), 0);
    EXPECT_EQ(prms->GetNumOfFrames(), 77u);

    CAudioFileRawHeader unbound;
    // With no file bound there is no length to work from, so Load fails, whereas Save and SaveTo
    // succeed because a raw file has no header to write. Application chunks are refused with a
    // status of their own.
    ASSERT_EQ(unbound.Initialize(prms, nullptr), 0);
    EXPECT_EQ(unbound.Load(), ToShortStatus(kErrNilPointer));
    EXPECT_EQ(unbound.Save(), 0);
    EXPECT_EQ(unbound.SaveTo(nullptr), 0);
    EXPECT_EQ(unbound.SaveAppChunk(nullptr), kStatusUnsupported);
    EXPECT_FALSE(unbound.IsSaveSupported());
    EXPECT_EQ(unbound.GetAudioFileHeaderType(), kAudioFileHeaderTypeRaw);
    prms->Release(nullptr);
}

TEST(PhysicalFileTest, FileTypeChoosesTheHeaderAndTheRawFlagOverridesIt)
{
    // The explicit length of 12 is needed: built from the literal alone, the string would end at
    // the first zero byte, after RIFF.
    const std::string wave = std::string("RIFF\0\0\0\0WAVE", 12);
    const fs::path path = WriteFile("looks like.wav", Bytes(wave.begin(), wave.end()));
    const FSRef ref{path.string()};
    const CAudioFilePrms prms = RawPrms(1, 8, 12);
    DirectFile raw;
    ASSERT_EQ(raw->Prepare(&ref, false, nullptr, true, &prms), 0);
    EXPECT_EQ(raw->GetStoredAudioFileType(), kAudioFileTypeRawData);
    ASSERT_EQ(raw->Initialize(false, false, nullptr, false), 0);
    // The raw offset of 12 uses up the whole 12-byte file, so no frame is left. The name and the
    // RIFF mark at the front play no part once the raw flag is set.
    EXPECT_EQ(raw->GetNumOfFrames(), 0u);

    const fs::path other = WriteFile("notes.xyz", Bytes(64, 1));
    const FSRef otherRef{other.string()};
    DirectFile unknown;
    // Here the raw flag is off, and the type found for the file is not a supported one. The
    // caller's parameters still apply: (64 - 12) / 1 byte per frame gives the 52 frames expected
    // below.
    ASSERT_EQ(unknown->Prepare(&otherRef, false, nullptr, false, &prms), 0);
    EXPECT_FALSE(CAudioFileFactory::IsAudioFileOSTypeSupported(unknown->GetStoredAudioFileType()));
    ASSERT_EQ(unknown->Initialize(false, false, nullptr, false), 0);
    EXPECT_EQ(unknown->GetNumOfFrames(), 52u) << "the raw parameters describe an unknown type";
}

TEST(PhysicalFileTest, ReadOnlyFileOpensReadOnlyWhenWriteIsAsked)
{
    const fs::path path = WriteFile("locked.raw", Bytes(100, 0));
    const FSRef ref{path.string()};
    // The planned fault refuses one open only, so the read-write attempt fails and the read-only
    // attempt after it succeeds. The file's own mode on disk is not changed.
    FileFaults::FailNextOpen(EACCES);
    const CAudioFilePrms prms = RawPrms(1, 16, 0);
    DirectFile file;
    std::int16_t permission = CPhysicalFile::kReadWritePermission;
    ASSERT_EQ(file->Prepare(&ref, false, &permission, true, &prms), 0);
    // The permission is an in-out argument: it went in as read-write and comes back as the access
    // really obtained, which callers must check before they write.
    EXPECT_EQ(permission, CPhysicalFile::kReadPermission);
    EXPECT_TRUE(file->OpenWithWrPermissionFailed());
    EXPECT_EQ(file->GetFileDataPrivileges(), CPhysicalFile::kReadPermission);
    EXPECT_FALSE(file->CanSave());

    // Read access refused as well: the failure stands.
    DirectFile refused;
    // With read access asked for from the start there is no lesser access to fall back on, so a
    // single refused open is enough to fail Prepare.
    FileFaults::FailNextOpen(EACCES);
    permission = CPhysicalFile::kReadPermission;
    EXPECT_EQ(refused->Prepare(&ref, false, &permission, true, &prms), kStatusPermissionErr);
    EXPECT_EQ(refused->GetCurrentState(), CPhysicalFile::kNotPrepared);
    // Clears the planned faults, which would otherwise outlive this test and reach the opens of
    // later ones.
    FileFaults::Reset();
}

TEST(PhysicalFileTest, FailedPrepareLeavesTheObjectDisposed)
{
    DirectFile file;
    const FSRef missing{(Folder() / "missing.raw").string()};
    EXPECT_NE(file->Prepare(&missing, false, nullptr, true, nullptr), 0);
    EXPECT_EQ(file->GetCurrentState(), CPhysicalFile::kNotPrepared);
    EXPECT_EQ(file->GetOrgFile(), nullptr);
    // The same object is used again after its failed Prepare. A null reference is answered with a
    // status of its own and not dereferenced.
    EXPECT_EQ(file->Prepare(nullptr, false, nullptr, true, nullptr), kStatusMissingObject);
    // Initialize is refused by the state machine, as no Prepare has succeeded. The getters below
    // must still answer with neutral values on such an object.
    EXPECT_EQ(file->Initialize(false, false, nullptr, false), kStatusWrongPhysicalFileState);
    EXPECT_EQ(file->GetStoredAudioFileType(), kAudioFileTypeUnknown);
    EXPECT_EQ(file->GetNumOfChannels(), 0);
    CAudioLoop loop;
    EXPECT_EQ(file->SetAudioLoop(&loop), kObjectIsNotInitializedErr);
    EXPECT_EQ(file->GetAudioFilePrms(), nullptr);
}

TEST(PhysicalFileTest, RawFilesAreNeverWrittenOnOpenAndCannotBeSaved)
{
    const Bytes original = Counting(400);
    const fs::path path = WriteFile("untouched.raw", original);
    const FSRef ref{path.string()};
    const CAudioFilePrms prms = RawPrms(2, 16, 0);
    {
        DirectFile file;
        std::int16_t permission = CPhysicalFile::kReadWritePermission;
        ASSERT_EQ(file->Prepare(&ref, false, &permission, true, &prms), 0);
        // The second argument asks for a sample data buffer. With offset 0 it covers the whole
        // file, hence the 400 bytes checked below.
        ASSERT_EQ(file->Initialize(false, true, nullptr, false), 0);
        EXPECT_TRUE(file->HasSampleDataBuffer());
        EXPECT_EQ(file->GetBufferLength(), 400u);
        // The new layout is taken up by the object in memory, yet saving stays refused although
        // write access was asked for.
        CAudioFilePrms changed = RawPrms(1, 8, 0);
        EXPECT_EQ(file->SetAudioFilePrms(&changed), 0);
        EXPECT_EQ(file->GetNumOfChannels(), 1);
        EXPECT_FALSE(file->CanSave());
        EXPECT_FALSE(file->CanSaveIntoOriginal());
    }
    // Read only after the block has released the file object, so that a write made while closing
    // would show here as well.
    EXPECT_EQ(ReadFile(path), original);
}

TEST(PhysicalFileTest, CallerDescribedRawDataReadsBackAsTheSamplesWritten)
{
    // 24-bit little-endian stereo after a 37-byte preamble, with a partial
    // frame at the end.
    const std::uint32_t offset = 37;
    const int frames = 100;
    Bytes bytes(offset, 0xEE);
    std::vector<std::int32_t> samples;
    for (int frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < 2; ++channel) {
            // For these 100 frames the sum stays below the modulus, so the values run from
            // -4194303 up to -176587. All fit in 24 signed bits and all are negative, so each one
            // reads back right only if its sign is extended from the third byte.
            const std::int32_t value = (frame * 40503 + channel * 7919) % 8388607 - 4194303;
            samples.push_back(value);
            // The unsigned copy keeps the two's complement bits for the shifts. The first sample,
            // -4194303, is stored as the bytes 01 00 C0, lowest first.
            const auto raw = static_cast<std::uint32_t>(value);
            bytes.push_back(static_cast<unsigned char>(raw));
            bytes.push_back(static_cast<unsigned char>(raw >> 8));
            bytes.push_back(static_cast<unsigned char>(raw >> 16));
        }
    }
    // The file is now 37 + 600 + 1 bytes long. (638 - 37) / 6 rounds down to 100 frames, so this
    // last byte must not count as a frame.
    bytes.push_back(0x11);
    const fs::path path = WriteFile("described.raw", bytes);
    const FSRef ref{path.string()};
    const CAudioFilePrms prms = RawPrms(2, 24, offset, kByteOrderLittleEndian);
    DirectFile file;
    ASSERT_EQ(file->Prepare(&ref, false, nullptr, true, &prms), 0);
    ASSERT_EQ(file->Initialize(false, false, nullptr, false), 0);
    ASSERT_EQ(file->GetNumOfFrames(), static_cast<std::uint32_t>(frames));

    CFileBuffer buffer(static_cast<unsigned long>(file->Frames2Bytes(frames)), 1);
    ASSERT_EQ(buffer.Prepare(0, -1), 0);
    ASSERT_EQ(file->ReadSync(&buffer), 0);
    EXPECT_EQ(buffer.GetioActCount(), static_cast<long>(frames * 6));
    std::vector<float> left(frames), right(frames);
    float* channels[] = {left.data(), right.data()};
    unsigned long read = 0;
    // Splits the interleaved bytes into one float array per channel and reports the frames
    // converted through read.
    file->GetData(channels, 2, frames, 0, buffer.GetDataBuffer(), buffer.GetBufferLength(), 0, &read, 0);
    ASSERT_EQ(read, static_cast<unsigned long>(frames));
    for (int frame = 0; frame < frames; ++frame) {
        // Full scale for 24 bits is 2 to the power of 23, 8388608. A float holds any 24-bit sample
        // exactly and the divisor is a power of two, so the expected value carries no rounding of
        // its own.
        EXPECT_FLOAT_EQ(left[frame], static_cast<float>(samples[2 * frame]) / 8388608.0f);
        EXPECT_FLOAT_EQ(right[frame], static_cast<float>(samples[2 * frame + 1]) / 8388608.0f);
    }

#ifdef VELMORA_HAVE_SNDFILE
    SF_INFO info{};
    // Raw data has no header, so libsndfile must be told the layout before opening. The rate has
    // no effect on the sample values.
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_RAW | SF_FORMAT_PCM_24 | SF_ENDIAN_LITTLE;
    SNDFILE* peer = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(peer, nullptr);
    sf_count_t start = offset;
    // The command takes a pointer to an sf_count_t and its size, which is why the offset is copied
    // into start first. Without it the preamble would be read as sound.
    sf_command(peer, SFC_SET_RAW_START_OFFSET, &start, sizeof start);
    sf_seek(peer, 0, SEEK_SET);
    std::vector<float> theirs(frames * 2);
    // This call counts frames, not single samples, so the array holds two floats for each frame
    // asked for.
    EXPECT_EQ(sf_readf_float(peer, theirs.data(), frames), frames);
    sf_close(peer);
    for (int frame = 0; frame < frames; ++frame) {
        EXPECT_NEAR(left[frame], theirs[2 * frame], 1e-6f);
        EXPECT_NEAR(right[frame], theirs[2 * frame + 1], 1e-6f);
    }
#endif
}

TEST(PhysicalFileTest, BufferTransfersStartAtTheSoundStart)
{
    const std::uint32_t offset = 10;
    const fs::path path = WriteFile("buffers.raw", Counting(110));
    const FSRef ref{path.string()};
    const CAudioFilePrms prms = RawPrms(1, 16, offset);
    DirectFile file;
    std::int16_t permission = CPhysicalFile::kReadWritePermission;
    ASSERT_EQ(file->Prepare(&ref, false, &permission, true, &prms), 0);
    ASSERT_EQ(file->Initialize(false, false, nullptr, false), 0);

    CFileBuffer buffer(8, 1);
    // The position is counted in bytes from the sound start: 4 with an offset of 10 means bytes 14
    // to 21 of the file.
    ASSERT_EQ(buffer.Prepare(4, -1), 0);
    ASSERT_EQ(file->ReadSync(&buffer), 0);
    const Bytes expected = Counting(110);
    EXPECT_EQ(Bytes(buffer.GetDataBuffer(), buffer.GetDataBuffer() + 8),
              Bytes(expected.begin() + offset + 4, expected.begin() + offset + 12));

    std::fill(buffer.GetDataBuffer(), buffer.GetDataBuffer() + 8, char{0x5A});
    // Writes back to the position the buffer was prepared with, so the same eight bytes are
    // replaced. Byte 13, just before them, is checked to be untouched.
    ASSERT_EQ(file->WriteOrigSync(&buffer), 0);
    const Bytes written = ReadFile(path);
    EXPECT_EQ(Bytes(written.begin() + offset + 4, written.begin() + offset + 12), Bytes(8, 0x5A));
    EXPECT_EQ(written[offset + 3], expected[offset + 3]);

    // A read that reaches past the end reports the bytes that exist.
    ASSERT_EQ(buffer.Prepare(96, -1), 0);
    EXPECT_EQ(file->ReadSync(&buffer), kStatusEndOfFile);
    EXPECT_EQ(buffer.GetioActCount(), 4);
    EXPECT_EQ(buffer.GetioResult(), kStatusEndOfFile);
}

TEST(PhysicalFileTest, AsynchronousReadReportsThroughTheBuffer)
{
    const fs::path path = WriteFile("async.raw", Counting(64));
    const FSRef ref{path.string()};
    const CAudioFilePrms prms = RawPrms(1, 8, 16);
    DirectFile file;
    ASSERT_EQ(file->Prepare(&ref, false, nullptr, true, &prms), 0);
    ASSERT_EQ(file->Initialize(false, false, nullptr, false), 0);
    CFileBuffer buffer(16, 1);
    ASSERT_EQ(buffer.Prepare(0, -1), 0);
    // A value no read can leave, so the count of 16 found below must come from the transfer
    // itself.
    buffer.SetioActCount(-1);
    ASSERT_EQ(file->ReadASync(&buffer), 0);
    // The zero returned by ReadASync is not yet the outcome of the transfer. The result, the count
    // and the data may be looked at only after this wait.
    buffer.GetFileAccessImpPrms()->WaitUntilIdle();
    EXPECT_EQ(buffer.GetioResult(), 0);
    EXPECT_EQ(buffer.GetioActCount(), 16);
    const Bytes expected = Counting(64);
    EXPECT_EQ(Bytes(buffer.GetDataBuffer(), buffer.GetDataBuffer() + 16),
              Bytes(expected.begin() + 16, expected.begin() + 32));
}

TEST(PhysicalFileTest, MemoryBlocksMoveTheMarkerAndBypassTheSoundStart)
{
    const fs::path path = WriteFile("blocks.raw", Counting(50));
    const FSRef ref{path.string()};
    const CAudioFilePrms prms = RawPrms(1, 16, 20);
    // Held by a plain pointer, because the DirectFile holder makes the base type, which does not
    // expose IOSyncFunc. It must therefore be released by hand at the end.
    OpenDirectFile* file = new OpenDirectFile;
    std::int16_t permission = CPhysicalFile::kReadWritePermission;
    ASSERT_EQ(file->Prepare(&ref, false, &permission, true, &prms), 0);
    ASSERT_EQ(file->Initialize(false, false, nullptr, false), 0);

    unsigned char block[5] = {};
    unsigned long done = 0;
    // For memory blocks the last argument is a position from the start of the file, so 2 reads
    // bytes 2 to 6 although the sound starts at 20. The marker is left at 7.
    ASSERT_EQ(file->ReadOrigSync(block, 5, &done, 2), 0);
    EXPECT_EQ(done, 5u);
    const Bytes expected = Counting(50);
    EXPECT_EQ(Bytes(block, block + 5), Bytes(expected.begin() + 2, expected.begin() + 7));
    // A position of -1 goes on from the marker: bytes 7 to 11, leaving it at 12.
    ASSERT_EQ(file->ReadOrigSync(block, 5, &done, -1), 0);
    EXPECT_EQ(Bytes(block, block + 5), Bytes(expected.begin() + 7, expected.begin() + 12));
    EXPECT_EQ(file->GetOrgFileMarker(), 12u);

    const unsigned char patch[3] = {1, 2, 3};
    // Three bytes written at 48 end at 51, so the 50-byte file grows by one.
    ASSERT_EQ(file->WriteOrigSync(patch, 3, &done, 48), 0);
    EXPECT_EQ(done, 3u);
    EXPECT_EQ(file->GetLength(), 51u);

    EXPECT_EQ(file->ReadOrigSync(block, 5, nullptr, -1), ToShortStatus(kErrNilPointer));
    // A stale count is planted to show that a refused operation code still clears it. The
    // synchronous path does not accept the asynchronous code.
    done = 9;
    EXPECT_EQ(file->IOSyncFunc(block, 5, &done, CPhysicalFile::kIOReadASync), kOpCodeNotSupportedErr);
    EXPECT_EQ(done, 0u);
    file->Release(nullptr);
}

TEST(PhysicalFileTest, TemporaryFileLeavesTheDiskWithItsLastReference)
{
    const fs::path path = WriteFile("12345", Bytes(10, 0));
    const FSRef ref{path.string()};
    {
        DirectFile file;
        // Marked temporary by the second argument. Prepare alone is enough: the file stays while
        // the object lives and is deleted with its release, without any Initialize.
        ASSERT_EQ(file->Prepare(&ref, true, nullptr, true, nullptr), 0);
        EXPECT_TRUE(fs::exists(path));
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST(PhysicalFileTest, BaseEditsAndTheMissingOverviewAnswerTheirCodes)
{
    const fs::path path = WriteFile("refs.raw", Bytes(10, 0));
    const FSRef ref{path.string()};
    DirectFile file;
    ASSERT_EQ(file->Prepare(&ref, false, nullptr, true, nullptr), 0);
    ASSERT_EQ(file->Initialize(false, false, nullptr, false), 0);
    EXPECT_FALSE(file->IsAbleToUseEditFile());
    // These null and zero arguments are harmless here, since the base class refuses each edit
    // whatever it is given. GetOverviews differs: it reports a missing object, not an unsupported
    // operation.
    EXPECT_EQ(file->DoCut(nullptr), kStatusUnsupported);
    EXPECT_EQ(file->DoPaste(0, nullptr, 0), kStatusUnsupported);
    EXPECT_EQ(file->BeginEdit(0, 0), kStatusUnsupported);
    EXPECT_EQ(file->EndEdit(0, 0, 0, 0), kStatusUnsupported);
    EXPECT_EQ(file->AbortEdit(), kStatusUnsupported);
    EXPECT_EQ(file->ReadEditSync(nullptr), kStatusUnsupported);
    EXPECT_EQ(file->WriteEditASync(nullptr), kStatusUnsupported);
    EXPECT_EQ(file->GetOverviews(nullptr, 0), kStatusMissingObject);
    EXPECT_EQ(file->SaveAppChunk(nullptr), kStatusUnsupported);
    EXPECT_EQ(file->LoadAppChunk(), nullptr);
}

TEST(PhysicalFileTest, LoopChangesMarkTheParametersDirtyAndLittleEndianAIFFIsTurned)
{
    const fs::path path = WriteFile("dirty.raw", Bytes(100, 0));
    const FSRef ref{path.string()};
    DirectFile file;
    ASSERT_EQ(file->Prepare(&ref, false, nullptr, true, nullptr), 0);
    ASSERT_EQ(file->Initialize(false, false, nullptr, false), 0);
    EXPECT_FALSE(file->IsDirty());
    EXPECT_EQ(file->SetBPMTempo(90.0f), 0);
    EXPECT_FALSE(file->IsDirty()) << "the tempo is not a stored parameter";
    CAudioLoop loop;
    loop.SetLoopStart(3);
    loop.SetLoopEnd(9);
    // Setting a loop marks the parameters dirty but not the samples, so the two kinds of change
    // can be told apart.
    ASSERT_EQ(file->SetAudioLoop(&loop), 0);
    EXPECT_TRUE(file->AreAudioFilePrmsDirty());
    EXPECT_FALSE(file->AreAudioFileSamplesDirty());
    CAudioLoop back;
    ASSERT_EQ(file->GetAudioLoop(&back), 0);
    EXPECT_EQ(back.GetLoopEnd(), 9u);

    CAudioFilePrms prms;
    prms.SetFileType(kAudioFileTypeAIFF);
    prms.SetByteOrder(kByteOrderLittleEndian);
    // Corrects the parameters passed in, in place: AIFF stores its samples big-endian, so
    // little-endian is turned round.
    file->CheckInputAudioFilePrms(&prms);
    EXPECT_EQ(prms.GetByteOrder(), kByteOrderBigEndian);
    prms.SetFileType(kAudioFileTypeWAVE);
    // Set again because the call above changed it. For WAVE, little-endian is the proper order and
    // must come back unchanged.
    prms.SetByteOrder(kByteOrderLittleEndian);
    file->CheckInputAudioFilePrms(&prms);
    EXPECT_EQ(prms.GetByteOrder(), kByteOrderLittleEndian);
}
