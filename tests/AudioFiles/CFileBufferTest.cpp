/*
 * Checks how a file buffer and the request it carries are prepared, and how requests move bytes to
 * and from a real file. A buffer transfer has a fixed order: Prepare sets position and count, a
 * Fill call adds the file reference and an optional completion routine, and then the access object
 * runs the request. Asynchronous completions copy the outcome into the buffer and raise a shared
 * atomic counter; the tests wait on it and then, as a rule, until the request is idle. Two more
 * atomics can stop the I/O thread inside a completion, so that busy states can be observed.
 */
#include "CFileBuffer.h"
#include "CMacOSFileAccessImp.h"
#include "FileForks.h"
#include "StatusCodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// OSErr is 16 bits wide, so the statuses are narrowed once here and compared at the width the
// calls return.
constexpr OSErr kLockedStatus = static_cast<OSErr>(kStatusLocked);
constexpr OSErr kMissing = static_cast<OSErr>(kStatusMissingObject);
const OSErr kAssert = ToShortStatus(kErrAssertion);
const OSErr kNil = ToShortStatus(kErrNilPointer);

// ---- The buffer on its own --------------------------------------------------------------

TEST(CFileBuffer, PrepareRequestsAtMostTheCapacity)
{
    struct Case {
        long count;
        unsigned long expected;
    };
    CFileBuffer buffer(65536, 7);
    // A count of -1 asks for the full capacity and 100000 is cut to 65536. Zero stays zero and
    // does not mean the whole buffer.
    for (const Case c : {Case{-1, 65536}, Case{100000, 65536}, Case{100, 100}, Case{0, 0}}) {
        ASSERT_EQ(buffer.Prepare(4096, c.count), 0) << c.count;
        EXPECT_EQ(buffer.GetioReqCount(), c.expected) << c.count;
        EXPECT_EQ(buffer.GetioMarker(), 4096u);
        // The count must reach the embedded request as well, since that is what the transfer
        // reads.
        EXPECT_EQ(buffer.GetFileAccessImpPrms()->GetPBioReqCount(), static_cast<long>(c.expected));
    }
    EXPECT_EQ(buffer.GetID(), 7);
}

TEST(CFileBuffer, SetBufferLengthCutsTheRequestCountOnlyWhenSmaller)
{
    CFileBuffer buffer(1000, 0);
    ASSERT_EQ(buffer.Prepare(0, 600), 0);
    // Growing to 2000 leaves the prepared 600 alone. Shrinking to 300 has to cut it, or the
    // request would run past the end of the storage.
    ASSERT_EQ(buffer.SetBufferLength(2000), 0);
    EXPECT_EQ(buffer.GetioReqCount(), 600u);
    EXPECT_EQ(buffer.GetBufferLength(), 2000u);
    ASSERT_EQ(buffer.SetBufferLength(300), 0);
    EXPECT_EQ(buffer.GetioReqCount(), 300u);
    EXPECT_EQ(buffer.GetBufferLength(), 300u);
    ASSERT_NE(buffer.GetDataBuffer(), nullptr);
    // Index 299 is the last byte of the shortened buffer and must read as zero.
    EXPECT_EQ(buffer.GetDataBuffer()[299], 0);
}

TEST(CFileBuffer, ResetZeroFillsOnlyWhenAskedButAlwaysRewinds)
{
    CFileBuffer buffer(64, 0);
    // A non-zero pattern makes it visible whether a reset cleared the storage.
    std::memset(buffer.GetDataBuffer(), 0x5A, 64);
    ASSERT_EQ(buffer.Prepare(1234, 10), 0);
    buffer.SetVirgin(1);

    // Without the fill the data stays, but the count returns to the capacity of 64, the position
    // to 0 and the virgin flag is cleared.
    ASSERT_EQ(buffer.Reset(0), 0);
    EXPECT_EQ(buffer.GetDataBuffer()[63], 0x5A);
    EXPECT_EQ(buffer.GetioReqCount(), 64u);
    EXPECT_EQ(buffer.GetioMarker(), 0u);
    EXPECT_EQ(buffer.IsVirgin(), 0);

    ASSERT_EQ(buffer.Reset(1), 0);
    EXPECT_EQ(std::vector<char>(buffer.GetDataBuffer(), buffer.GetDataBuffer() + 64), std::vector<char>(64, 0));
}

TEST(CFileBuffer, LockedBufferRefusesChanges)
{
    CFileBuffer buffer(128, 0);
    buffer.Lock();
    EXPECT_EQ(buffer.Prepare(0, 10), kLockedStatus);
    EXPECT_EQ(buffer.Reset(1), kLockedStatus);
    EXPECT_EQ(buffer.SetBufferLength(10), kLockedStatus);
    // The old length shows that the refused call had not already replaced the storage.
    EXPECT_EQ(buffer.GetBufferLength(), 128u);
    buffer.Unlock();
    EXPECT_EQ(buffer.Prepare(0, 10), 0);
}

TEST(CFileBuffer, WithoutStorageOnlyPrepareRefuses)
{
    CFileBuffer buffer(0, 0);
    EXPECT_EQ(buffer.GetDataBuffer(), nullptr);
    EXPECT_EQ(buffer.Prepare(0, -1), kMissing);
    // With no storage there is nothing to clear, so a reset still succeeds even when a fill is
    // asked for.
    EXPECT_EQ(buffer.Reset(1), 0);
}

TEST(CFileBuffer, FillingARequestNeedsABuffer)
{
    CFileAccessImpPrms request;
    // An unfilled request carries the reference -1, which names no open file, and the position
    // mode for offsets from the start of the file.
    EXPECT_EQ(request.GetParamBlockRec()->ioRefNum, -1);
    EXPECT_EQ(request.GetParamBlockRec()->ioPosMode, 1);
    EXPECT_EQ(request.FillSingleFileAccessPrms(nullptr, 3, 0, nullptr), kMissing);

    CMacOSFileAccessImp access;
    EXPECT_EQ(access.ReadASync(nullptr), kMissing);
    EXPECT_EQ(access.WriteASync(nullptr), kMissing);
    // For a null request the synchronous calls report a different status from the asynchronous
    // ones above, so a caller cannot test for one code.
    EXPECT_EQ(access.ReadSync(nullptr), kNil);
    EXPECT_EQ(access.WriteSync(nullptr), kNil);
}

// ---- Transfers on a file ------------------------------------------------------------------

class FileAccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* home = std::getenv("VELMORA_HOME");
        ASSERT_NE(home, nullptr);
        // The test's name is part of the path, so tests running side by side do not share a file.
        mPath = std::string(home) + "/access-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin";
        mContents.resize(10000);
        // The factor 7 runs through 256 different values per block, and i / 256 shifts each block
        // by one: byte 0 is 0, byte 256 is 1793, which is 1 in eight bits. Data read from the
        // wrong block therefore does not match.
        for (size_t i = 0; i < mContents.size(); ++i)
            mContents[i] = static_cast<char>(i * 7 + i / 256);
        // The temporary stream is closed at the end of this statement, so the contents are written
        // out before the file is opened again.
        std::ofstream(mPath, std::ios::binary).write(mContents.data(), static_cast<std::streamsize>(mContents.size()));
        ASSERT_EQ(FileForks::Open(mPath, FileForks::kReadWritePermission, mRefNum), 0);
    }
    void TearDown() override
    {
        FileForks::Close(mRefNum);
        std::filesystem::remove(mPath);
    }

    std::string mPath;
    std::vector<char> mContents;
    std::int16_t mRefNum = -1;
    CMacOSFileAccessImp mAccess;
};

TEST_F(FileAccessTest, SyncReadNearTheEndDeliversWhatExistsWithEndOfFile)
{
    CFileBuffer buffer(4096, 0);
    // The request is for 4096 bytes at 9000, but the file ends at 10000. The read reports end of
    // file and still delivers 1000 bytes, so an error status does not mean that no data arrived.
    ASSERT_EQ(buffer.Prepare(9000, -1), 0);
    CFileAccessImpPrms* request = buffer.GetFileAccessImpPrms();
    ASSERT_EQ(request->FillSingleFileAccessPrms(&buffer, mRefNum, 0, nullptr), 0);
    EXPECT_EQ(mAccess.ReadSync(request), static_cast<OSErr>(kStatusEndOfFile));
    EXPECT_EQ(request->GetPBioActCount(), 1000);
    EXPECT_EQ(std::memcmp(buffer.GetDataBuffer(), mContents.data() + 9000, 1000), 0);
}

TEST_F(FileAccessTest, OneShotRequestsWriteAndReadRawBytes)
{
    std::vector<char> out(300, 'x');
    CFileAccessImpPrms writeRequest;
    // This form takes a bare address, count and position and needs no CFileBuffer. Writing 300
    // bytes at 9900 extends the file to 10200, which is why the read below succeeds without
    // reaching the end.
    ASSERT_EQ(writeRequest.FillSingleFileAccessPrms(out.data(), out.size(), 9900, mRefNum), 0);
    ASSERT_EQ(mAccess.WriteSync(&writeRequest), 0);
    EXPECT_EQ(writeRequest.GetPBioActCount(), 300);

    std::vector<char> in(300);
    CFileAccessImpPrms readRequest;
    ASSERT_EQ(readRequest.FillSingleFileAccessPrms(in.data(), in.size(), 9900, mRefNum), 0);
    ASSERT_EQ(mAccess.ReadSync(&readRequest), 0);
    EXPECT_EQ(in, out);
}

// What a physical file's completion routine does: copy the outcome into the
// buffer, and nothing else.
std::atomic<int> gCompletions{0};
// Written on the I/O thread and read by the test, hence atomic. The thread ID below can be plain
// because it is set before a request is posted.
std::atomic<bool> gCompletedOnOtherThread{false};
std::thread::id gTestThread;

void CopyOutcomeToBuffer(ParamBlockRec* inBlock)
{
    // The routine receives nothing but the parameter block. The request is recovered from it, and
    // the buffer from the request.
    CFileAccessImpPrms* request = CFileAccessImpPrms::FromParamBlock(inBlock);
    CFileBuffer* buffer = request->GetFileBuffer();
    buffer->SetioActCount(request->GetPBioActCount());
    buffer->SetioResult(request->GetPBioResult());
    gCompletedOnOtherThread = std::this_thread::get_id() != gTestThread;
    // The counter is raised after the outcome is stored, so a waiter that sees the new count also
    // sees the buffer's result and byte count.
    gCompletions.fetch_add(1);
    gCompletions.notify_all();
}

void WaitForCompletions(int inCount)
{
    // The inner wait returns when the counter differs from the value last seen, which may still be
    // too low, so it is read again. Completions that came before the call are counted too, and
    // then nothing blocks.
    for (int seen = gCompletions.load(); seen < inCount; seen = gCompletions.load())
        gCompletions.wait(seen);
}

TEST_F(FileAccessTest, AsyncTransfersCompleteOnceOnTheIOThread)
{
    gCompletions = 0;
    gTestThread = std::this_thread::get_id();

    // Write 512 bytes at 2000 (offset 1000 is the start of the sample data).
    CFileBuffer writeBuffer(512, 1);
    std::memset(writeBuffer.GetDataBuffer(), 0x33, 512);
    ASSERT_EQ(writeBuffer.Prepare(1000, -1), 0);
    CFileAccessImpPrms* writeRequest = writeBuffer.GetFileAccessImpPrms();
    ASSERT_EQ(writeRequest->FillSingleFileAccessPrms(&writeBuffer, mRefNum, 1000, CopyOutcomeToBuffer), 0);
    // 1 marks the transfer as pending. It must be set before posting, because afterwards it could
    // overwrite the result the completion has stored.
    writeBuffer.SetioResult(1);
    ASSERT_EQ(mAccess.WriteASync(writeRequest), 0);
    WaitForCompletions(1);
    // The counter is raised from inside the completion routine, so the request can still be in use
    // when the wait above returns. The buffer may change or go away only once the request is idle.
    writeRequest->WaitUntilIdle();
    EXPECT_EQ(writeBuffer.GetioResult(), 0);
    EXPECT_EQ(writeBuffer.GetioActCount(), 512);

    // Read back 600 bytes from 1950 with an asynchronous read.
    CFileBuffer readBuffer(600, 2);
    ASSERT_EQ(readBuffer.Prepare(950, -1), 0);
    CFileAccessImpPrms* readRequest = readBuffer.GetFileAccessImpPrms();
    ASSERT_EQ(readRequest->FillSingleFileAccessPrms(&readBuffer, mRefNum, 1000, CopyOutcomeToBuffer), 0);
    ASSERT_EQ(mAccess.ReadASync(readRequest), 0);
    WaitForCompletions(2);
    readRequest->WaitUntilIdle();
    EXPECT_EQ(gCompletions.load(), 2);
    EXPECT_TRUE(gCompletedOnOtherThread.load());
    EXPECT_EQ(readBuffer.GetioResult(), 0);
    ASSERT_EQ(readBuffer.GetioActCount(), 600);
    const char* data = readBuffer.GetDataBuffer();
    // The 600 bytes from 1950 fall into three parts: 50 untouched ones, the 512 written at 2000,
    // and 38 more from 2512 on.
    EXPECT_EQ(std::memcmp(data, mContents.data() + 1950, 50), 0);
    EXPECT_EQ(std::vector<char>(data + 50, data + 562), std::vector<char>(512, 0x33));
    EXPECT_EQ(std::memcmp(data + 562, mContents.data() + 2512, 38), 0);
}

// A completion routine that holds the I/O thread until the test lets it go,
// so that requests posted behind it stay queued.
std::atomic<bool> gRelease{false};
std::atomic<bool> gHolding{false};

void HoldTheIOThread(ParamBlockRec* inBlock)
{
    // Announced before the loop, so a test that sees the flag knows the I/O thread is occupied.
    gHolding = true;
    gHolding.notify_all();
    while (!gRelease.load())
        std::this_thread::yield();
    CopyOutcomeToBuffer(inBlock);
}

TEST_F(FileAccessTest, BufferWithARequestInFlightRefusesToChange)
{
    gCompletions = 0;
    gRelease = false;
    gHolding = false;

    CFileBuffer holding(100, 1);
    ASSERT_EQ(holding.Prepare(0, -1), 0);
    ASSERT_EQ(holding.GetFileAccessImpPrms()->FillSingleFileAccessPrms(&holding, mRefNum, 0, HoldTheIOThread), 0);
    ASSERT_EQ(mAccess.ReadASync(holding.GetFileAccessImpPrms()), 0);
    // Returns once the I/O thread is inside the first completion. A request posted before that
    // could run to its end and never be seen as queued.
    gHolding.wait(false);

    CFileBuffer queued(100, 2);
    ASSERT_EQ(queued.Prepare(200, -1), 0);
    CFileAccessImpPrms* request = queued.GetFileAccessImpPrms();
    ASSERT_EQ(request->FillSingleFileAccessPrms(&queued, mRefNum, 0, CopyOutcomeToBuffer), 0);
    ASSERT_EQ(mAccess.ReadASync(request), 0);

    // Queued: the request's result is 1.
    EXPECT_EQ(request->GetPBioResult(), 1);
    // Prepare answers with the assertion status, while the other changing calls hand back the
    // pending result, 1.
    EXPECT_EQ(queued.Prepare(0, 10), kAssert);
    EXPECT_EQ(queued.Reset(1), 1);
    EXPECT_EQ(queued.ResetioResult(), 1);
    EXPECT_EQ(queued.SetBufferLength(10), 1);
    EXPECT_EQ(queued.Initialize(10, 1), 1);
    EXPECT_EQ(mAccess.ReadASync(request), static_cast<OSErr>(kStatusFileBusy)) << "queued twice";
    EXPECT_EQ(mAccess.ReadSync(request), static_cast<OSErr>(kStatusFileBusy));
    // Inside its completion routine the holding request's outcome is stored,
    // yet its buffer is still in the I/O layer's hands.
    EXPECT_EQ(holding.GetFileAccessImpPrms()->GetPBioResult(), 0);
    EXPECT_EQ(holding.Prepare(0, 10), kAssert);
    // A multi-file read locks its buffer.
    queued.Lock();
    // The lock is tested before the pending request: the same call gave the assertion status while
    // the buffer was unlocked.
    EXPECT_EQ(queued.Prepare(0, 10), kLockedStatus);
    queued.Unlock();

    gRelease = true;
    WaitForCompletions(2);
    request->WaitUntilIdle();
    holding.GetFileAccessImpPrms()->WaitUntilIdle();
    // The full 100 bytes from 200 show that the refused calls left the queued request's count and
    // position alone.
    EXPECT_EQ(queued.GetioActCount(), 100);
    EXPECT_EQ(std::memcmp(queued.GetDataBuffer(), mContents.data() + 200, 100), 0);
    EXPECT_EQ(queued.Prepare(0, 10), 0);
    EXPECT_EQ(holding.Prepare(0, 10), 0);
}

// An edit list's completion routine in miniature: a read of the buffer's
// request count whose pieces come from two places of the file, the second
// posted from inside the first one's completion.
struct TwoPieces {
    // Handed over in a global because a completion routine has no argument of its own for such
    // data.
    short refNum;
    unsigned long secondPosition;
};
TwoPieces gPieces;

void ChainPieces(ParamBlockRec* inBlock)
{
    CFileAccessImpPrms* request = CFileAccessImpPrms::FromParamBlock(inBlock);
    CFileBuffer* buffer = request->GetFileBuffer();
    // Adds this piece to the earlier ones. After the first piece the sum is 400 of 1000, so 600
    // bytes remain and go to offset 400 of the buffer.
    const unsigned long done = request->GetBytesDone() + static_cast<unsigned long>(request->GetPBioActCount());
    request->SetBytesDone(done);
    if (request->GetPBioResult() == 0 && done < request->GetTotalBytes() && request->GetSectionIndex() == 0) {
        // Marks the second piece as under way, so that its own completion does not chain again.
        request->SetSectionIndex(1);
        request->FillNextMultiFileAccessPrms(buffer->GetDataBuffer() + done, request->GetTotalBytes() - done,
                                             gPieces.secondPosition, gPieces.refNum);
        buffer->SetioResult(1);
        // Once the next piece is posted, the routine leaves the buffer locked and counts no
        // completion. If posting fails, it falls through and finishes with the bytes read so far.
        if (PBReadAsync(inBlock) == 0)
            return;
    }
    buffer->SetioActCount(static_cast<long>(done));
    buffer->SetioResult(request->GetPBioResult());
    // Unlocked before the counter is raised, so that a test woken by the count finds the buffer
    // free.
    buffer->Unlock();
    gCompletions.fetch_add(1);
    gCompletions.notify_all();
}

TEST_F(FileAccessTest, CompletionRoutineCanChainTheNextPiece)
{
    gCompletions = 0;
    gPieces = {mRefNum, 7000};
    CFileBuffer buffer(1000, 0);
    ASSERT_EQ(buffer.Prepare(0, -1), 0);
    // The lock comes after Prepare, which a locked buffer refuses.
    buffer.Lock();
    CFileAccessImpPrms* request = buffer.GetFileAccessImpPrms();
    ASSERT_EQ(request->FillFirstMultiFileAccessPrms(buffer.GetDataBuffer(), 400, 100, mRefNum, ChainPieces, 0, 1000,
                                                    nullptr, &buffer),
              0);
    buffer.SetioResult(1);
    ASSERT_EQ(mAccess.ReadASync(request), 0);
    // Two transfers run, but one completion is counted, because just the last piece reaches the
    // end of the routine.
    WaitForCompletions(1);
    request->WaitUntilIdle();

    EXPECT_FALSE(buffer.IsLocked());
    EXPECT_EQ(buffer.GetioResult(), 0);
    EXPECT_EQ(buffer.GetioActCount(), 1000);
    EXPECT_EQ(std::memcmp(buffer.GetDataBuffer(), mContents.data() + 100, 400), 0);
    EXPECT_EQ(std::memcmp(buffer.GetDataBuffer() + 400, mContents.data() + 7000, 600), 0);
}

TEST_F(FileAccessTest, DestroyingABufferWaitsForItsRequest)
{
    gCompletions = 0;
    gRelease = false;
    gHolding = false;
    auto buffer = std::make_unique<CFileBuffer>(100, 0);
    ASSERT_EQ(buffer->Prepare(0, -1), 0);
    ASSERT_EQ(buffer->GetFileAccessImpPrms()->FillSingleFileAccessPrms(buffer.get(), mRefNum, 0, HoldTheIOThread), 0);
    ASSERT_EQ(mAccess.ReadASync(buffer->GetFileAccessImpPrms()), 0);
    gHolding.wait(false);
    // The destructor blocks the test's thread, so another thread has to let the completion go. The
    // delay gives the destructor time to start while the routine is still held.
    std::thread releaser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gRelease = true;
    });
    buffer.reset(); // must not free the buffer under its completion routine
    // Checked without waiting: the count must already be 1 when the destructor returns.
    EXPECT_EQ(gCompletions.load(), 1);
    releaser.join();
}

} // namespace
