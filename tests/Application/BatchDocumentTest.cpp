// The batch processor document: keys and selection moves, removing with and
// without the question, showing an item's file, adding files through the
// editor documents, the commands it disables, and its project record.

#include <gtest/gtest.h>

#include <QTest>

#include "../Editing/EditingTestSupport.h"
#include "../Foundation/MemoryStream.h"
#include "AlertPresenter.h"
#include "CAudioSelection.h"
#include "CBatchProcessor.h"
#include "CBatchProcessorDoc.h"
#include "CXBatchProcessorDocWnd.h"
#include "KeyModifiers.h"
#include "ScriptedAlertPresenter.h"
#include "ScriptedFileDialogs.h"

namespace {

// Drives the batch processor document through its window, its key handler and its commands, with
// scripted alerts and file dialogs in place of a user. The fixture gives the document two
// callbacks: the opener loads a sample from a path and keeps it in mSamples, the shower notes the
// start of the range it was asked to show. A typical test fills the list with AddFiles, sets a
// selection with Select, sends one key or command and compares Selected or the track count. gHeld
// is the modifier state that KeyModifiers reads through Held, so it has to be set before a key is
// sent.
std::uint32_t gHeld = 0;
std::uint32_t Held() { return gHeld; }

class BatchDocumentTest : public edtest::EditingTest {
protected:
    // The opener and the shower are set before a test adds files, because adding goes through the
    // opener. gHeld is reset here since it is a global and would otherwise carry a held key from
    // one test to the next.
    BatchDocumentTest()
    {
        KeyModifiers::SetSource(&Held);
        gHeld = 0;
        const FSRef folder{mDir.string()};
        EXPECT_EQ(CAudioFileFactory::SetBatchProcFolderFSRef(&folder), 0);
        EXPECT_EQ(mDoc.Initialize(0), 0);
        mDoc.SetOpener([this](const std::string& inPath) -> CAudioFilePlayer* {
            // Counted before the path is checked, so a failed attempt counts as well. A path that
            // does not exist gives null, which the document reports as kStatusNilPointer.
            ++mOpened;
            if (!edtest::fs::exists(inPath))
                return nullptr;
            CAudioSample* sample = Open(inPath);
            if (sample != nullptr)
                mSamples.push_back(sample);
            return sample;
        });
        mDoc.SetShower([this](CAudioFilePlayer*, const CAudioSelection& inRange) {
            mShown.push_back(inRange.GetStart());
            return 0;
        });
    }
    // The items of each sample leave the processor before the first sample is released, so no item
    // refers to a sample that is gone. mDoc is still alive here, because members are destroyed
    // after this body.
    ~BatchDocumentTest() override
    {
        KeyModifiers::SetSource(nullptr);
        for (CAudioSample* sample : mSamples)
            mDoc.GetProcessor()->DoRemoveItemsByFileOwner(sample);
        for (CAudioSample* sample : mSamples)
            sample->Release(nullptr);
    }

    // Writes f0.aif, f1.aif and so on, then adds them in one call. An ASSERT that fails here ends
    // this helper and not the calling test.
    void AddFiles(int inCount)
    {
        std::vector<std::string> paths;
        for (int n = 0; n < inCount; ++n) {
            paths.push_back(Path("f" + std::to_string(n) + ".aif"));
            edtest::WriteFile(paths.back(), edtest::Noise(2000), 2);
        }
        ASSERT_EQ(mDoc.DoAddFiles(paths, -1), 0);
        ASSERT_EQ(mDoc.GetTracksCount(), static_cast<std::uint32_t>(inCount));
    }

    // Item numbers start at 1, so the last one equals the track count. The result is in rising
    // order, which lets tests compare it with a plain list.
    std::vector<std::int32_t> Selected() const
    {
        std::vector<std::int32_t> items;
        for (std::int32_t n = 1; n <= static_cast<std::int32_t>(mDoc.GetTracksCount()); ++n)
            if (mDoc.GetProcessor()->IsItemSelected(n))
                items.push_back(n);
        return items;
    }

    // Clears the selection first, so exactly the given items end up selected. An empty list
    // therefore means nothing selected. The command takes a pointer to a number it could change,
    // hence the copy.
    void Select(std::initializer_list<std::int32_t> inItems)
    {
        mDoc.GetProcessor()->DoCommand(kBPCmdDeselectAll, nullptr);
        for (std::int32_t n : inItems) {
            std::int32_t at = n;
            mDoc.GetProcessor()->DoCommand(kBPCmdSelectItem, &at);
        }
    }

    // Declared before the installer and the document, and so destroyed after both.
    ScriptedAlertPresenter mAlerts;
    AlertPresenter::Installer mInstall{mAlerts};
    CBatchProcessorDoc mDoc;
    std::vector<CAudioSample*> mSamples;
    std::vector<std::uint32_t> mShown;
    int mOpened = 0;
};

// The arrows typed into the batch window, as the user presses them: they
// carry no text, unlike the characters the document's key table names.
TEST_F(BatchDocumentTest, ArrowKeysTypedIntoTheWindowMoveAndExtendTheSelection)
{
    AddFiles(5);
    CXBatchProcessorDocWnd* window = mDoc.GetBatchWindow();
    ASSERT_NE(window, nullptr);
    struct Case {
        std::initializer_list<std::int32_t> before;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::int32_t> after;
    };
    // A plain arrow moves to the neighbour of the selected block: {2, 3} with Down gives {4}. With
    // Shift the neighbour joins the block: {2, 3} with Up gives {1, 2, 3}. At the top, Up leaves
    // {1} as it is, and with nothing selected Down starts at 1.
    const Case cases[] = {
        {{1}, Qt::Key_Up, Qt::NoModifier, {1}},                  // Up at the top
        {{2, 3}, Qt::Key_Down, Qt::ShiftModifier, {2, 3, 4}},     // Shift-Down
        {{2, 3}, Qt::Key_Up, Qt::ShiftModifier, {1, 2, 3}},       // Shift-Up
        {{2, 3}, Qt::Key_Down, Qt::NoModifier, {4}},              // Down
        {{2}, Qt::Key_Up, Qt::NoModifier, {1}},                   // Up
        {{}, Qt::Key_Down, Qt::NoModifier, {1}},                  // nothing selected
    };
    for (const Case& c : cases) {
        Select(c.before);
        QTest::keyClick(window, c.key, c.modifiers);
        EXPECT_EQ(Selected(), c.after) << "key " << c.key << " modifiers " << c.modifiers.toInt();
    }
}

TEST_F(BatchDocumentTest, DeleteKeysAskUnlessAltIsHeld)
{
    AddFiles(3);
    // Nothing selected: a sheet on the batch window, nothing removed.
    Select({});
    mDoc.HandleKeyPress(8, 0, 0, 0);
    ASSERT_EQ(mAlerts.GetPendingSheetCount(), 1u);
    EXPECT_EQ(mAlerts.GetLast().parentWindow, mDoc.GetWindow());
    EXPECT_TRUE(mAlerts.PressSheetButton(1));
    EXPECT_EQ(mDoc.GetTracksCount(), 3u);
    // Alt-Delete removes at once.
    Select({2});
    // The held state and the modifier argument of the key press are set alike, so the document
    // sees Alt whichever of the two it reads.
    gHeld = kModifierAlt;
    mDoc.HandleKeyPress(8, 0, kModifierAlt, 0);
    EXPECT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_EQ(mDoc.GetTracksCount(), 2u);
    // Shift-Delete asks; "Keep" removes all and keeps the documents.
    gHeld = 0;
    // The answer is queued before the key press, because the question is put and answered inside
    // that call.
    mAlerts.QueueAnswer(3);
    mDoc.HandleKeyPress(8, 0, kModifierShift, 0);
    EXPECT_EQ(mDoc.GetTracksCount(), 0u);
    // Shift-Delete on an empty list does nothing.
    mDoc.HandleKeyPress(8, 0, kModifierShift, 0);
    // One alert for the empty selection and one for Shift-Delete. Neither Alt-Delete nor the press
    // on the empty list adds to the count.
    EXPECT_EQ(mAlerts.GetCount(), 2u);
}

TEST_F(BatchDocumentTest, ShowItemFileAndStatus)
{
    AddFiles(2);
    mDoc.ObeyCommand(kBPDocCmdShowItemFile, nullptr); // no selection: nothing
    EXPECT_TRUE(mShown.empty());
    std::int32_t two = 2;
    // The pointer names the item directly, so its file is shown although nothing is selected.
    mDoc.ObeyCommand(kBPDocCmdShowItemFile, &two);
    EXPECT_EQ(mShown.size(), 1u);
    bool enabled = true, mark = false;
    std::string text;
    for (OSType command : {TypeCode("save"), TypeCode("svas"), TypeCode("rvrt"), TypeCode("new "), TypeCode("open")}) {
        // Set to true before each question, so a false afterwards was written by the document.
        enabled = true;
        ASSERT_TRUE(mDoc.AskForCommandStatus(static_cast<std::int32_t>(command), enabled, mark, text));
        EXPECT_FALSE(enabled);
    }
    mDoc.AskForCommandStatus(kBPDocCmdRemoveSelected, enabled, mark, text);
    EXPECT_FALSE(enabled);
    mDoc.AskForCommandStatus(kBPDocCmdRemoveAll, enabled, mark, text);
    EXPECT_TRUE(enabled);
}

TEST_F(BatchDocumentTest, FilesAreAddedThroughTheirEditorDocuments)
{
    const std::string path = Path("one.aif");
    edtest::WriteFile(path, edtest::Noise(4000), 2);
    CAudioSelection range(kChannelBoth, 100, 1100);
    EXPECT_EQ(mDoc.DoAddNewTrackFromFile(path, &range, -1), 0);
    EXPECT_EQ(mOpened, 1); // the editor document is opened first
    ASSERT_EQ(mDoc.GetTracksCount(), 1u);
    // The range from 100 to 1100 makes an item of 1100 - 100 = 1000 frames, not the 4000 of the
    // file.
    EXPECT_EQ(mDoc.GetProcessor()->GetItemLength(1), 1000u);
    EXPECT_EQ(mDoc.DoAddNewTrackFromFile(Path("missing.aif"), nullptr, -1), kStatusNilPointer);
    EXPECT_EQ(mDoc.GetTracksCount(), 1u);
}

float LeftGain(const CBatchProcessor& inProcessor) { return inProcessor.GetChannelGain(0); }

TEST_F(BatchDocumentTest, TheProjectRecordHoldsTheGeneratorDataOnly)
{
    AddFiles(1); // items are not part of the record
    float gain = 0.5f;
    ASSERT_EQ(mDoc.GetProcessor()->DoCommand(kAGCmdSetGainLeft, &gain), 0);
    MemoryStream written;
    std::uint32_t length = 0;
    ASSERT_EQ(mDoc.WriteProjectData(&written, &length), 0);
    EXPECT_EQ(length, written.Bytes().size());

    MemoryStream generator;
    ASSERT_EQ(mDoc.GetProcessor()->WriteProjectData(&generator, nullptr), 0);
    std::vector<unsigned char> expected = {0, 0, 0, 7, 0x3F, 0x8C, 0xCC, 0xCD};
    expected.insert(expected.end(), generator.Bytes().begin(), generator.Bytes().end());
    EXPECT_EQ(written.Bytes(), expected);
    EXPECT_EQ(mDoc.WriteProjectData(nullptr, nullptr), kStatusBadArgument);

    // Read back after the gain moved: the stored gain returns, the items stay.
    gain = 1.0f;
    // The gain is moved away from the stored 0.5, or a read that changed nothing would pass as
    // well.
    mDoc.GetProcessor()->DoCommand(kAGCmdSetGainLeft, &gain);
    written.Rewind();
    std::uint32_t read = 0;
    ASSERT_EQ(mDoc.ReadProjectData(&written, &read), 0);
    EXPECT_EQ(read, written.Bytes().size());
    EXPECT_FLOAT_EQ(LeftGain(*mDoc.GetProcessor()), 0.5f);
    EXPECT_EQ(mDoc.GetTracksCount(), 1u);
}

TEST_F(BatchDocumentTest, ARecordOfAnotherVersionOrClientOrCutShortIsRefused)
{
    MemoryStream good;
    ASSERT_EQ(mDoc.WriteProjectData(&good, nullptr), 0);
    const std::vector<unsigned char>& bytes = good.Bytes();
    // Builds a record with another client number and version in its first 8 bytes and the good
    // record's data after them, so the head is the sole reason to refuse it.
    const auto withHead = [&bytes](int inID, float inVersion) {
        MemoryStream head;
        head << inID << inVersion;
        std::vector<unsigned char> out = head.Bytes();
        out.insert(out.end(), bytes.begin() + 8, bytes.end());
        return out;
    };
    struct Case {
        const char* name;
        std::vector<unsigned char> record;
        OSStatus expected; // 0: any failure
    };
    const Case cases[] = {
        {"version 1.0", withHead(7, 1.0f), 5925},
        {"version 2.0", withHead(7, 2.0f), 5925},
        {"another client", withHead(1, 1.1f), 5923},
        {"cut in the generator data", std::vector<unsigned char>(bytes.begin(), bytes.end() - 3), 0},
        {"cut in the head", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 6), 0},
        {"empty", {}, 0},
    };
    const float before = LeftGain(*mDoc.GetProcessor());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStream stream(c.record);
        // A marker value: a failed read must leave the caller's length untouched.
        std::uint32_t read = 12345;
        const OSStatus status = mDoc.ReadProjectData(&stream, &read);
        if (c.expected != 0) {
            EXPECT_EQ(status, c.expected);
            EXPECT_EQ(LeftGain(*mDoc.GetProcessor()), before);
        } else {
            EXPECT_NE(status, 0);
        }
        EXPECT_EQ(read, 12345u) << "no length for a failed read";
    }
    EXPECT_NE(mDoc.ReadProjectData(nullptr, nullptr), 0);
}

TEST_F(BatchDocumentTest, TheSavePresetDialogIsASheetOfTheBatchWindow)
{
    ScriptedFileDialogs dialogs;
    FileDialogs* previous = FileDialogs::Install(&dialogs);
    const std::string preset = Path("mine.bpc");
    dialogs.QueuePutFile({true, preset, false});
    EXPECT_EQ(mDoc.DoSavePreset(), 0);
    // Put back before the first ASSERT, which could leave the test early while the installed
    // pointer still led to the local object.
    FileDialogs::Install(previous);
    ASSERT_EQ(dialogs.GetAsked().size(), 1u);
    const ScriptedFileDialogs::Asked& asked = dialogs.GetAsked().front();
    EXPECT_TRUE(asked.asSheet);
    EXPECT_EQ(asked.parent, mDoc.GetWindow());
    EXPECT_EQ(asked.defaultName, "Untitled.bpc");
    EXPECT_TRUE(edtest::fs::exists(preset));
}

} // namespace
