/*
 * Checks a list of sections, each a run of bytes in some file, against the bytes that should come
 * out when it is read. The fixture makes files of known contents in its own folder, and its
 * helpers read a range of the list or turn its sections into plain values. The tests edit the
 * list, then compare sections, status codes and bytes with values worked out by hand or with a
 * vector edited the same way. A file buffer carries position and count into a read, and the result
 * and byte count out; a result of 1 means still in flight. The files outlive the list, which is a
 * local of the test body.
 */
#include "CAudioSectionItem.h"
#include "CFile.h"
#include "CFileBuffer.h"
#include "CMultiAudioFileManager.h"
#include "CUndoRedoAction.h"
#include "StatusCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Data files with known bytes, opened for reading; the object releases them.
class EditListFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the folder's name because each test names its files f0, f1
        // and so on; sharing a folder would let one test overwrite another's data.
        mFolder = fs::path(std::getenv("VELMORA_HOME") != nullptr ? std::getenv("VELMORA_HOME") : "/tmp") /
                  ("editlist-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(mFolder);
    }

    void TearDown() override
    {
        // Runs after the test body, so the list that pointed at these files is already gone. The
        // files are released before their folder is removed.
        for (CFile* file : mFiles)
            file->Release(nullptr);
        mFiles.clear();
        fs::remove_all(mFolder);
    }

    // A file holding the bytes; the section offsets of the tests count from
    // its start.
    CFile* MakeFile(const std::vector<std::uint8_t>& inBytes)
    {
        // The number of files made so far gives the name, so each file must be in mFiles before
        // the next is made, or the next would overwrite it.
        const fs::path path = mFolder / ("f" + std::to_string(mFiles.size()));
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before the file is opened below.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(inBytes.data()),
                                                    static_cast<std::streamsize>(inBytes.size()));
        CFile* file = new CFile(FSRef{path.string()});
        EXPECT_EQ(file->OpenDataFork(1), 0);
        // The fixture releases the file in TearDown; a test uses the pointer but must not release
        // it.
        mFiles.push_back(file);
        return file;
    }

    // Seven steps per byte would repeat after 256 bytes, so the i >> 8 term shifts each block by
    // one more. With seed 1, byte 0 is 1, byte 1 is 8 and byte 256 is 1 + 1792 + 1, which wraps to
    // 2. A read that is off by 256 bytes therefore still shows up as a mismatch.
    static std::vector<std::uint8_t> Pattern(std::size_t inSize, std::uint8_t inSeed)
    {
        std::vector<std::uint8_t> bytes(inSize);
        for (std::size_t i = 0; i < inSize; ++i)
            bytes[i] = static_cast<std::uint8_t>(inSeed + i * 7 + (i >> 8));
        return bytes;
    }

    // Reads [position, position + count) through a file buffer.
    static std::vector<std::uint8_t> ReadSync(CMultiAudioFileManager& inList, std::uint64_t inPosition,
                                              unsigned long inCount, OSStatus* outStatus = nullptr)
    {
        // A count of 0 still gets a buffer of one byte.
        CFileBuffer buffer(std::max<unsigned long>(inCount, 1), 0);
        EXPECT_EQ(buffer.Prepare(static_cast<unsigned long>(inPosition), static_cast<long>(inCount)), 0);
        const OSStatus status = inList.ReadSyncByFileBuffer(&buffer);
        if (outStatus != nullptr)
            *outStatus = status;
        // The count may be smaller than asked when the read fails part of the way. A negative
        // count is taken as 0, so the range copied out never runs backwards.
        const long got = buffer.GetioActCount();
        return {buffer.GetDataBuffer(), buffer.GetDataBuffer() + std::max<long>(got, 0)};
    }

    // The in-flight counterpart of ReadSync. The start itself must succeed; a failure met on the
    // way, such as the end of the data, is reported through the buffer's result, which is what
    // outResult receives.
    static std::vector<std::uint8_t> ReadASync(CMultiAudioFileManager& inList, std::uint64_t inPosition,
                                               unsigned long inCount, OSErr* outResult = nullptr)
    {
        CFileBuffer buffer(std::max<unsigned long>(inCount, 1), 0);
        EXPECT_EQ(buffer.Prepare(static_cast<unsigned long>(inPosition), static_cast<long>(inCount)), 0);
        const OSStatus started = inList.ReadASyncByFileBuffer(&buffer);
        EXPECT_EQ(started, 0);
        // The result stays 1 until the read has finished, well or badly.
        while (buffer.GetioResult() == 1)
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        // The buffer is a local, so the read must be done with it before this method returns; a
        // final result alone is not taken as proof of that.
        buffer.GetFileAccessImpPrms()->WaitUntilIdle();
        EXPECT_FALSE(buffer.IsLocked());
        if (outResult != nullptr)
            *outResult = buffer.GetioResult();
        const long got = buffer.GetioActCount();
        return {buffer.GetDataBuffer(), buffer.GetDataBuffer() + std::max<long>(got, 0)};
    }

    // A section as plain values, so that a whole list can be compared with one ==. In {edit, 400,
    // 300, 8}, the 300 bytes at list position 400 come from byte 8 of the edit file.
    struct Section {
        CFile* file;
        std::uint64_t from, bytes, offset;
        bool operator==(const Section&) const = default;
    };
    static std::vector<Section> Sections(CMultiAudioFileManager& inList)
    {
        std::vector<Section> out;
        // Sections are counted from 1, so the last index is the count itself; index 0 is refused.
        for (std::uint32_t i = 1; i <= inList.GetSectionCount(); ++i) {
            CAudioSectionItem* item = nullptr;
            EXPECT_EQ(inList.GetAudioSectionItemAtIndex(i, &item), 0);
            out.push_back({item->GetFile(), item->GetFrom(), item->GetHowManyBytes(), item->GetOffset()});
        }
        return out;
    }

    fs::path mFolder;
    std::vector<CFile*> mFiles;
};

TEST_F(EditListFixture, ReplaceSplitsTheSectionAroundTheNewPiece)
{
    // The sizes are an offset plus a length: 54 + 1000 here and 8 + 300 for the edit file. Bytes
    // before the offset must not show up in the list.
    CFile* original = MakeFile(Pattern(1054, 1));
    CFile* edit = MakeFile(Pattern(308, 100));
    CMultiAudioFileManager list;
    ASSERT_EQ(list.Initialize(), 0);
    ASSERT_EQ(list.AssignOriginalFile(original, 1000, 54), 0);
    // An original can be assigned to an empty list only; the second try is refused and the
    // sections checked below are still those of the first.
    EXPECT_EQ(list.AssignOriginalFile(original, 1000, 54), kStatusSectionListNotEmpty);

    const CAudioSectionItem piece(edit, 400, 300, 8);
    ASSERT_EQ(list.ReplaceWith(400, 600, &piece), 0);
    // Taking out 200 bytes and putting in 300 moves what follows by 100: old position 600 becomes
    // 700. Its bytes stay where they were in the file, at 54 + 600 = 654, and 400 + 300 + 400
    // gives the length of 1100.
    EXPECT_EQ(Sections(list), (std::vector<Section>{{original, 0, 400, 54}, {edit, 400, 300, 8}, {original, 700, 400, 654}}));
    EXPECT_EQ(list.GetBytesLength(), 1100u);

    // What the reads see is the patchwork.
    std::vector<std::uint8_t> expected = Pattern(1054, 1);
    // The same edit on plain bytes: drop the 54 the list skips, take out 400 to 600, then insert
    // the edit file's bytes from 8 on at the same place.
    expected.erase(expected.begin(), expected.begin() + 54);
    const std::vector<std::uint8_t> editBytes = Pattern(308, 100);
    expected.erase(expected.begin() + 400, expected.begin() + 600);
    expected.insert(expected.begin() + 400, editBytes.begin() + 8, editBytes.end());
    EXPECT_EQ(ReadSync(list, 0, 1100), expected);
    EXPECT_EQ(ReadASync(list, 0, 1100), expected);
}

TEST_F(EditListFixture, CutsAtBoundariesKeepNeighboursWholeAndAnEmptyListTakesAPaste)
{
    CFile* original = MakeFile(Pattern(1000, 1));
    CFile* edit = MakeFile(Pattern(100, 2));
    CMultiAudioFileManager list;
    ASSERT_EQ(list.Initialize(), 0);
    ASSERT_EQ(list.AssignOriginalFile(original, 1000, 0), 0);
    const CAudioSectionItem piece(edit, 0, 100, 0);
    // Pasting inside the one section splits it at 500 and moves the second half to 600.
    ASSERT_EQ(list.Paste(500, &piece), 0);
    // Cutting exactly the pasted section leaves the two halves, no empty pieces.
    ASSERT_EQ(list.Cut(500, 600), 0);
    // The halves stay two sections although their bytes adjoin in the file: a cut does not join
    // neighbours.
    EXPECT_EQ(Sections(list), (std::vector<Section>{{original, 0, 500, 0}, {original, 500, 500, 500}}));

    ASSERT_EQ(list.Cut(0, list.GetBytesLength()), 0);
    EXPECT_EQ(list.GetSectionCount(), 0u);
    EXPECT_EQ(list.GetBytesLength(), 0u);
    // Position 0 is also the end of an empty list, and a paste is accepted there.
    ASSERT_EQ(list.Paste(0, &piece), 0);
    EXPECT_EQ(Sections(list), (std::vector<Section>{{edit, 0, 100, 0}}));
}

TEST_F(EditListFixture, RefusalsLeaveTheListAsItWas)
{
    CFile* original = MakeFile(Pattern(1000, 1));
    CMultiAudioFileManager list;
    ASSERT_EQ(list.Initialize(), 0);
    ASSERT_EQ(list.AssignOriginalFile(original, 1000, 0), 0);
    const CAudioSectionItem piece(original, 0, 10, 0);
    struct Case {
        std::uint64_t from, to;
        OSStatus expected;
    };
    // In order: a start past the end, an end past the end, a range that runs backwards, and a
    // start exactly at the end, which is a valid position but has no section to replace. Hence the
    // different status for the last.
    for (const Case c : {Case{1001, 1001, kStatusEndOfFile}, Case{10, 1001, kStatusEndOfFile},
                         Case{600, 500, kStatusEndOfFile}, Case{1000, 1000, kStatusSectionNotFound}}) {
        EXPECT_EQ(list.ReplaceWith(c.from, c.to, &piece), c.expected) << c.from << ".." << c.to;
        EXPECT_EQ(Sections(list), (std::vector<Section>{{original, 0, 1000, 0}}));
    }
    CAudioSectionItem* found = nullptr;
    // Lookup by position draws the same line: 1000 is the end and lies in no section, while 1001
    // is beyond the list.
    EXPECT_EQ(list.GetAudioSectionItemAt(1000, &found, nullptr, nullptr), kStatusSectionNotFound);
    EXPECT_EQ(list.GetAudioSectionItemAt(1001, &found, nullptr, nullptr), kStatusEndOfFile);
    EXPECT_EQ(list.GetAudioSectionItemAtIndex(2, &found), kStatusSectionIndexOutOfRange);
    EXPECT_EQ(list.GetAudioSectionItemAtIndex(0, &found), kStatusSectionIndexOutOfRange);
}

TEST_F(EditListFixture, ReadsAcrossSectionsStopAtTheEndOrTheFirstFailure)
{
    // Three sections of three files; the middle one claims more bytes than
    // its file holds, so its piece comes back short.
    CFile* a = MakeFile(Pattern(100, 1));
    CFile* b = MakeFile(Pattern(50, 2));
    CFile* c = MakeFile(Pattern(100, 3));
    CMultiAudioFileManager list;
    ASSERT_EQ(list.Initialize(), 0);
    ASSERT_EQ(list.AssignOriginalFile(a, 100, 0), 0);
    const CAudioSectionItem tail(c, 0, 100, 0);
    ASSERT_EQ(list.Append(&tail), 0);
    // Claims 80 bytes of a file of 50. The list takes the claim as it is, so its length below is
    // 100 + 80 + 100 = 280, and the shortage is met when reading.
    const CAudioSectionItem middle(b, 0, 80, 0);
    ASSERT_EQ(list.Paste(100, &middle), 0);
    ASSERT_EQ(list.GetBytesLength(), 280u);

    std::vector<std::uint8_t> whole = Pattern(100, 1);
    const std::vector<std::uint8_t> bBytes = Pattern(50, 2);
    whole.insert(whole.end(), bBytes.begin(), bBytes.end());

    // Short middle piece: both reads give exactly the bytes that exist, up
    // to the failure, and the failure.
    OSStatus syncStatus = 0;
    // The range 90 to 240 asks for 10 bytes of a, 80 of b and 60 of c. The read gives 10 + 50 and
    // stops; the bytes of c must not be closed up behind the gap, as they would then stand at the
    // wrong position.
    EXPECT_EQ(ReadSync(list, 90, 150, &syncStatus), std::vector<std::uint8_t>(whole.begin() + 90, whole.end()));
    EXPECT_EQ(syncStatus, kStatusEndOfFile);
    OSErr asyncResult = 0;
    EXPECT_EQ(ReadASync(list, 90, 150, &asyncResult), std::vector<std::uint8_t>(whole.begin() + 90, whole.end()));
    EXPECT_EQ(asyncResult, kStatusEndOfFile);

    // Asking for more than the list holds ends with its last byte and -39.
    ASSERT_EQ(list.Cut(100, 180), 0);
    std::vector<std::uint8_t> data = Pattern(100, 1);
    const std::vector<std::uint8_t> cBytes = Pattern(100, 3);
    data.insert(data.end(), cBytes.begin(), cBytes.end());
    EXPECT_EQ(ReadSync(list, 150, 200, &syncStatus), std::vector<std::uint8_t>(data.begin() + 150, data.end()));
    EXPECT_EQ(syncStatus, kStatusEndOfFile);
    EXPECT_EQ(ReadASync(list, 150, 200, &asyncResult), std::vector<std::uint8_t>(data.begin() + 150, data.end()));
    EXPECT_EQ(asyncResult, kStatusEndOfFile);
}

TEST_F(EditListFixture, ALockedListRefusesReadsWithNoBytes)
{
    CFile* a = MakeFile(Pattern(100, 1));
    CMultiAudioFileManager list;
    ASSERT_EQ(list.Initialize(), 0);
    ASSERT_EQ(list.AssignOriginalFile(a, 100, 0), 0);
    list.Lock();
    for (const bool async : {false, true}) {
        CFileBuffer buffer(64, 0);
        ASSERT_EQ(buffer.Prepare(0, 64), 0);
        // A leftover count, set after Prepare, so that the 0 expected below must come from the
        // refusal itself.
        buffer.SetioActCount(64);
        const OSStatus status = async ? list.ReadASyncByFileBuffer(&buffer) : list.ReadSyncByFileBuffer(&buffer);
        EXPECT_EQ(status, kStatusLocked);
        EXPECT_EQ(buffer.GetioActCount(), 0);
        // The refusal is told by the returned status. The result must not be left at 1, or a
        // caller polling it would wait for a read that never started.
        EXPECT_EQ(buffer.GetioResult(), 0);
        EXPECT_FALSE(buffer.IsLocked());
    }
    list.Unlock();
}

TEST_F(EditListFixture, AnEmptyReadIsDoneAtOnce)
{
    // The streaming file marks a buffer in flight before it asks for a read;
    // a read of no bytes (a load at the end of the data) must still finish.
    CFile* a = MakeFile(Pattern(100, 1));
    CMultiAudioFileManager list;
    ASSERT_EQ(list.Initialize(), 0);
    ASSERT_EQ(list.AssignOriginalFile(a, 100, 0), 0);
    for (const bool async : {false, true}) {
        CFileBuffer buffer(64, 0);
        // Position 100 is the end of the list, which is a valid place for a read of 0 bytes.
        ASSERT_EQ(buffer.Prepare(100, 0), 0);
        // Set after Prepare, as a caller would leave it. Unless the read resets it, anyone waiting
        // for the result to leave 1 would wait forever.
        buffer.SetioResult(1);
        buffer.SetioActCount(64);
        const OSStatus status = async ? list.ReadASyncByFileBuffer(&buffer) : list.ReadSyncByFileBuffer(&buffer);
        EXPECT_EQ(status, 0) << async;
        EXPECT_EQ(buffer.GetioResult(), 0) << async;
        EXPECT_EQ(buffer.GetioActCount(), 0) << async;
        EXPECT_FALSE(buffer.GetFileAccessImpPrms()->IsInFlight()) << async;
    }
}

// A few hundred random cuts, pastes and replacements with undo and redo,
// each applied to the edit list and to a plain byte vector; after every step
// reads of random ranges (and of everything) agree.
TEST_F(EditListFixture, RandomEditsWithUndoAndRedoAgreeWithAPlainModel)
{
    // A fixed seed makes each run play the same edits, so a step number in a failure message can
    // be reproduced.
    std::mt19937 random(20240611);
    const std::size_t kOriginal = 40000;
    const std::vector<std::uint8_t> originalBytes = Pattern(kOriginal + 17, 9);
    CFile* original = MakeFile(originalBytes);
    // Edit files: random bytes, used at random offsets.
    std::vector<std::pair<CFile*, std::vector<std::uint8_t>>> edits;
    for (int i = 0; i < 6; ++i) {
        std::vector<std::uint8_t> bytes(3000);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        edits.emplace_back(MakeFile(bytes), bytes);
    }

    CMultiAudioFileManager list;
    ASSERT_EQ(list.Initialize(), 0);
    // The 17 bytes before the offset belong to the file but not to the list, so the model starts
    // after them too.
    ASSERT_EQ(list.AssignOriginalFile(original, kOriginal, 17), 0);
    std::vector<std::uint8_t> model(originalBytes.begin() + 17, originalBytes.end());

    struct Step {
        std::unique_ptr<CUndoRedoAction> before; // the state before the edit
        std::vector<std::uint8_t> modelBefore;
    };
    std::vector<Step> undoStack;
    std::vector<Step> redoStack;
    // Records list and model together, so it must be called before the list changes. The model
    // comes in by value: the step keeps its own copy.
    auto snapshot = [&](std::vector<std::uint8_t> inModel) {
        Step step{std::make_unique<CUndoRedoAction>(), std::move(inModel)};
        EXPECT_EQ(step.before->Initialize(), 0);
        EXPECT_EQ(list.PrepareUndo(step.before.get()), 0);
        return step;
    };
    // Each snapshot is given back to the list once: after it has been restored, when a new edit
    // drops the redo steps, or at the end of the test.
    auto dispose = [&](Step& inStep) { EXPECT_EQ(list.DisposeUndoRedoAction(inStep.before.get()), 0); };

    // An ASSERT in here leaves just this lambda, so the loop below asks for HasFatalFailure after
    // calling it.
    auto check = [&](int inStep) {
        ASSERT_EQ(list.GetBytesLength(), model.size()) << "step " << inStep;
        for (int r = 0; r < 3; ++r) {
            if (model.empty())
                break;
            const std::size_t from = random() % model.size();
            // The count runs from 1 to what is left of the model, at most 9000, so these reads
            // never meet the end of the list. With 40000 bytes and a start at 39990 it is 1 to 10.
            const std::size_t count = 1 + random() % std::min<std::size_t>(model.size() - from, 9000);
            const std::vector<std::uint8_t> expected(model.begin() + static_cast<std::ptrdiff_t>(from),
                                                     model.begin() + static_cast<std::ptrdiff_t>(from + count));
            ASSERT_EQ(ReadSync(list, from, static_cast<unsigned long>(count)), expected) << "step " << inStep;
            ASSERT_EQ(ReadASync(list, from, static_cast<unsigned long>(count)), expected) << "step " << inStep;
        }
    };

    for (int step = 0; step < 300; ++step) {
        // 0 and 1 undo, 2 redoes, 3 to 5 cut, 6 and 7 paste, 8 and 9 replace. When the stack it
        // needs is empty, an undo or redo falls through to the edits and, being below 6, becomes a
        // cut.
        const int kind = static_cast<int>(random() % 10);
        if (kind < 2 && !undoStack.empty()) {
            // Undo: snapshot for redo, then restore.
            Step undo = std::move(undoStack.back());
            undoStack.pop_back();
            // The present state goes to the other stack before DoUndo overwrites it; taken
            // afterwards, the redo would lead back to the undone state.
            redoStack.push_back(snapshot(model));
            ASSERT_EQ(list.DoUndo(undo.before.get()), 0);
            model = undo.modelBefore;
            dispose(undo);
        } else if (kind == 2 && !redoStack.empty()) {
            Step redo = std::move(redoStack.back());
            redoStack.pop_back();
            undoStack.push_back(snapshot(model));
            // A redo is the same call as an undo, on a snapshot taken just before the undo.
            ASSERT_EQ(list.DoUndo(redo.before.get()), 0);
            model = redo.modelBefore;
            dispose(redo);
        } else {
            // A new edit starts another line of history, so the undone steps can no longer be
            // redone.
            for (Step& s : redoStack)
                dispose(s);
            redoStack.clear();
            undoStack.push_back(snapshot(model));
            // The modulus is size + 1, so the very end is drawn too and pastes there get tested.
            const std::size_t from = model.empty() ? 0 : random() % (model.size() + 1);
            // Clamped to the end of the model and never below from. With 100 bytes, from 90 and a
            // draw of 4000, it is 100; a draw of 0 gives an empty range.
            const std::size_t to = std::min(model.size(), from + random() % 5000);
            const auto& [file, bytes] = edits[random() % edits.size()];
            const std::size_t offset = random() % 2000;
            // At least 1 byte and never past the edit file's 3000: an offset of 1999 leaves
            // lengths of 1 to 1001.
            const std::size_t length = 1 + random() % (bytes.size() - offset);
            const CAudioSectionItem piece(file, from, length, offset);
            const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(offset);
            const auto last = first + static_cast<std::ptrdiff_t>(length);
            if (kind < 6) { // cut
                // An empty cut succeeds, even at the very end of the list.
                ASSERT_EQ(list.Cut(from, to), from == to || from < model.size() ? 0 : kStatusSectionNotFound);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(from), model.begin() + static_cast<std::ptrdiff_t>(to));
            } else if (kind < 8) { // paste
                ASSERT_EQ(list.Paste(from, &piece), 0);
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(from), first, last);
            } else if (from < model.size()) { // replace
                ASSERT_EQ(list.ReplaceWith(from, to, &piece), 0);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(from), model.begin() + static_cast<std::ptrdiff_t>(to));
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(from), first, last);
            }
        }
        check(step);
        if (HasFatalFailure())
            return;
    }
    // Restoring the first snapshot gives back the original.
    if (!undoStack.empty()) {
        // Goes back over all newer snapshots in one call. Restoring does not use a snapshot up:
        // this one is still disposed with the others below.
        ASSERT_EQ(list.DoUndo(undoStack.front().before.get()), 0);
        model = undoStack.front().modelBefore;
        check(-1);
    }
    for (Step& s : undoStack)
        dispose(s);
    for (Step& s : redoStack)
        dispose(s);
}

// Reads on another thread while the main thread edits: every read either is
// refused or sees one whole state of the list; nothing is read from a list
// being changed. Run under ThreadSanitizer to see the hand-over.
TEST_F(EditListFixture, EditsWaitForReadsOfOtherThreads)
{
    CFile* a = MakeFile(Pattern(20000, 1));
    CFile* b = MakeFile(std::vector<std::uint8_t>(20000, 0xEE));
    CMultiAudioFileManager list;
    ASSERT_EQ(list.Initialize(), 0);
    ASSERT_EQ(list.AssignOriginalFile(a, 20000, 0), 0);
    const std::vector<std::uint8_t> aBytes = Pattern(20000, 1);

    std::atomic<bool> stop{false};
    std::atomic<int> completed{0};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        // One buffer serves all the reads of this thread, so each read must be over before the
        // next Prepare.
        CFileBuffer buffer(4096, 0);
        while (!stop.load()) {
            if (buffer.Prepare(1000, 4096) != 0)
                continue;
            // A read may be refused while an edit has hold of the list; the thread simply tries
            // again.
            if (list.ReadASyncByFileBuffer(&buffer) != 0)
                continue;
            while (buffer.GetioResult() == 1)
                std::this_thread::yield();
            buffer.GetFileAccessImpPrms()->WaitUntilIdle();
            if (buffer.GetioResult() != 0 || buffer.GetioActCount() != 4096)
                continue; // cut short by an edit: allowed
            // The list is either the original or has b's bytes at 3000..3100.
            const char* data = buffer.GetDataBuffer();
            // Both candidates are followed over the whole range. Positions 3000 to 3099 are bytes
            // 2000 to 2099 of the buffer; if some came from a and some from b, both flags would
            // end false and the read would count as wrong.
            bool original = true;
            bool edited = true;
            for (int i = 0; i < 4096; ++i) {
                const std::uint8_t got = static_cast<std::uint8_t>(data[i]);
                const std::size_t pos = 1000 + static_cast<std::size_t>(i);
                original = original && got == aBytes[pos];
                edited = edited && got == ((pos >= 3000 && pos < 3100) ? 0xEE : aBytes[pos]);
            }
            if (!original && !edited)
                wrong.fetch_add(1);
            completed.fetch_add(1);
        }
    });
    // The edits begin once a full read has succeeded, so the reader is known to be running by
    // then.
    while (completed.load() == 0)
        std::this_thread::yield();
    const CAudioSectionItem piece(b, 3000, 100, 0);
    // Each replacement swaps 100 bytes for 100, so the length and all other positions stay put,
    // and the second one brings back a's own bytes from 3000. The list thus has two possible
    // contents, the two the reader checks for. Both calls must succeed even with a read under way.
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(list.ReplaceWith(3000, 3100, &piece), 0);
        const CAudioSectionItem back(a, 3000, 100, 3000);
        ASSERT_EQ(list.ReplaceWith(3000, 3100, &back), 0);
    }
    stop.store(true);
    // Joined before the tally is looked at, and before the list and the flags the thread uses go
    // out of scope.
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
