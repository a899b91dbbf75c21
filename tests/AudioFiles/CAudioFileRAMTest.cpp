// The memory audio file: loading the samples into the physical file's
// sample buffer, reads from memory at the end of the play range and
// backwards, and the refusal of every writing operation.

#include <gtest/gtest.h>

#include "CAudioFileRAM.h"
#include "CAudioLoop.h"
#include "StatusCodes.h"
#include "StreamTestFiles.h"

using namespace streamtest;

namespace {

struct MemoryFile {
    MemoryFile(const Samples& inSamples, std::uint16_t inChannels, std::uint64_t inBufferBytes)
    {
        FSRef ref;
        ref.path = WriteRaw("memory.raw", inSamples).string();
        const CAudioFilePrms prms = RawPrms(inChannels);
        std::int16_t permission = CPhysicalFile::kReadPermission;
        physical = new CPhDirectFile();
        status = physical->Prepare(&ref, false, &permission, true, &prms);
        if (status == 0)
            status = physical->Initialize(false, false, nullptr, false);
        if (status == 0)
            status = physical->InitializeSampleDataBuffer(inBufferBytes);
        if (status == 0)
            status = file->Initialize(physical, 15);
    }
    ~MemoryFile()
    {
        file->Release(nullptr);
        physical->Release(nullptr);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    CPhysicalFile* physical = nullptr;
    CAudioFileRAM* file = new CAudioFileRAM();
    OSStatus status = -1;
};

} // namespace

TEST(MemoryAudioFile, LoadsTheSamplesOnce)
{
    const Samples samples = MakeSamples(1200, 2);
    {
        MemoryFile memory(samples, 2, 1200 * 4);
        ASSERT_EQ(memory.status, 0);
        ASSERT_EQ(memory.file->LoadAudioSamplesIntoBuffer(), 0);
        const std::vector<char> bytes = Encode(samples);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), static_cast<const char*>(memory.physical->GetBuffer())));
    }
    {
        // A buffer too small takes the first bytes that fit.
        MemoryFile memory(samples, 2, 1000);
        ASSERT_EQ(memory.status, 0);
        EXPECT_EQ(memory.file->LoadAudioSamplesIntoBuffer(), kStatusSamplesDidNotFit);
        const std::vector<char> bytes = Encode(samples);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 1000, static_cast<const char*>(memory.physical->GetBuffer())));
    }
    {
        MemoryFile empty({}, 2, 0);
        ASSERT_EQ(empty.status, 0);
        EXPECT_EQ(empty.file->LoadAudioSamplesIntoBuffer(), kStatusMissingObject);
        ASSERT_EQ(empty.physical->InitializeSampleDataBuffer(16), 0);
        EXPECT_EQ(empty.file->LoadAudioSamplesIntoBuffer(), 0);
    }
}

TEST(MemoryAudioFile, ReadsFromMemory)
{
    const Samples samples = MakeSamples(1200, 2);
    MemoryFile memory(samples, 2, 1200 * 4);
    ASSERT_EQ(memory.status, 0);
    ASSERT_EQ(memory.file->LoadAudioSamplesIntoBuffer(), 0);
    struct Case {
        unsigned long position;
        short direction;
        OSStatus status;
        unsigned long first; // first frame delivered, in file order
        unsigned long delivered;
    };
    const Case cases[] = {
        {100, 1, 0, 100, 512},
        {1000, 1, kStatusEndOfPlayRange, 1000, 200},
        {1200, 1, kStatusEmptyPlayRange, 0, 0},
        {1300, 1, kStatusEndOfPlayRange, 0, 0},
        {900, -1, 0, 388, 512},
        {300, -1, 0, 0, 300}, // only the frames before the position
    };
    std::vector<float> left(512);
    std::vector<float> right(512);
    float* buffers[2] = {left.data(), right.data()};
    for (const Case& c : cases) {
        unsigned long delivered = 0;
        EXPECT_EQ(memory.file->ReadASync(buffers, 2, 512, &delivered, c.position, 0, c.direction), c.status)
            << c.position;
        ASSERT_EQ(delivered, c.delivered) << c.position;
        std::vector<float> expected = Channel(samples, 2, 0, c.first, c.delivered);
        if (c.direction < 0)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(std::vector<float>(left.begin(), left.begin() + delivered), expected) << c.position;
    }

    // The play range ends at the loop end while the loop is on.
    ASSERT_EQ(memory.file->SetCycle(0, 700), 0);
    unsigned long delivered = 0;
    EXPECT_EQ(memory.file->ReadSync(buffers, 2, 512, &delivered, 600, 0, 1), kStatusEndOfPlayRange);
    EXPECT_EQ(delivered, 100u);
}

TEST(MemoryAudioFile, WritingIsNotSupported)
{
    MemoryFile memory(MakeSamples(100, 1), 1, 200);
    ASSERT_EQ(memory.status, 0);
    std::vector<float> samples(100, 0.5f);
    float* buffers[1] = {samples.data()};
    unsigned long taken = 99;
    EXPECT_EQ(memory.file->SaveSync(buffers, 1, 100, &taken, 0, 0, 0), kStatusUnsupported);
    EXPECT_EQ(taken, 0u);
    EXPECT_EQ(memory.file->SaveASync(buffers, 1, 100, &taken, 0, 0), kStatusUnsupported);
    EXPECT_EQ(memory.file->GetSampleDataSync(nullptr, 1, &taken, 0), kStatusUnsupported);
    EXPECT_EQ(memory.file->EndSaveEditASync(), kStatusUnsupported);
    EXPECT_EQ(memory.file->ResetAudioBuffers(1), 0);
}

TEST(MemoryAudioFile, FindsTheZeroCrossingsTheStreamingFileFinds)
{
    // A memory file has no stored bytes to give: its samples are searched
    // converted, with the same answers.
    constexpr std::uint32_t kFrames = 40000;
    Samples samples(std::size_t{kFrames} * 2, 500);
    for (std::uint32_t frame = 30000; frame < kFrames; ++frame)
        samples[2 * frame] = -500;
    samples[2 * 17000 + 1] = -1;
    MemoryFile memory(samples, 2, std::uint64_t{kFrames} * 4);
    ASSERT_EQ(memory.status, 0);
    ASSERT_EQ(memory.file->LoadAudioSamplesIntoBuffer(), 0);
    RawAudioFile streaming(WriteRaw("memory-zero-crossings.raw", samples), 2, CAudioFile::kPropSyncRead);
    ASSERT_EQ(streaming.status, 0);
    struct Case {
        bool forward;
        std::uint32_t from;
        std::uint32_t frame;
    };
    for (const Case& c : {Case{true, 0, 17000}, Case{true, 17001, 30000}, Case{false, kFrames, 30000},
                          Case{false, 20000, 17001}}) {
        std::uint32_t inMemory = 1, onDisk = 2;
        const bool foundInMemory = c.forward ? memory.file->GetNextZeroCrossing(c.from, &inMemory, -1)
                                             : memory.file->GetPrevZeroCrossing(c.from, &inMemory, -1);
        const bool foundOnDisk = c.forward ? streaming.file->GetNextZeroCrossing(c.from, &onDisk, -1)
                                           : streaming.file->GetPrevZeroCrossing(c.from, &onDisk, -1);
        EXPECT_TRUE(foundInMemory) << c.from;
        EXPECT_TRUE(foundOnDisk) << c.from;
        EXPECT_EQ(inMemory, c.frame) << c.from;
        EXPECT_EQ(onDisk, c.frame) << c.from;
    }
}
