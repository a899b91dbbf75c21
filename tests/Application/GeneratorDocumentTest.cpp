// The generator document base: the list and the current document, names
// with the modified mark, keys, and the editor document's own keys.
#include "CAudioSelection.h"
#include "CXDocWindow.h"
#include "DocumentTestSupport.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

using namespace doctest;

// A document without generator, with a window of its own.
class PlainGeneratorDoc : public CAudioGeneratorDoc {
public:
    explicit PlainGeneratorDoc(const std::string& inName)
    {
        // The window is attached before it is named, so the name has a window to appear on.
        SetDocWindow(new CXDocWindow("AudioFileEditor", "AudioEditor", this));
        NameDocWindow(inName);
    }
};

class GeneratorDocumentTest : public DocumentTest {};

TEST_F(GeneratorDocumentTest, TheCurrentDocumentStaysItselfWhenAnotherLeaves)
{
    // Construction alone enters a document in the list; no manager takes part.
    auto* first = new PlainGeneratorDoc("First");
    auto* second = new PlainGeneratorDoc("Second");
    EXPECT_EQ(CAudioGeneratorDoc::GetAudioGeneratorDocList().size(), 2u);
    EXPECT_NE(first->GetUniqueID(), second->GetUniqueID());
    second->Activated();
    EXPECT_EQ(CAudioGeneratorDoc::GetCurrentAudioGeneratorDoc(), second);

    // A document outside the list changes nothing.
    PlainGeneratorDoc* outside = new PlainGeneratorDoc("Outside");
    // Deleting takes the document out of the list, so its address matches no entry: the call below
    // answers false and second stays current.
    delete outside;
    EXPECT_FALSE(CAudioGeneratorDoc::SetCurrentAudioGeneratorDoc(outside));
    EXPECT_EQ(CAudioGeneratorDoc::GetCurrentAudioGeneratorDoc(), second);

    // Only the loss of the current document resets the current one: it survives first, and becomes
    // null when second goes.
    delete first;
    EXPECT_EQ(CAudioGeneratorDoc::GetCurrentAudioGeneratorDoc(), second);
    delete second;
    EXPECT_EQ(CAudioGeneratorDoc::GetCurrentAudioGeneratorDoc(), nullptr);
    // Null is accepted as "no current document", unlike an address that is not in the list.
    EXPECT_TRUE(CAudioGeneratorDoc::SetCurrentAudioGeneratorDoc(nullptr));
}

TEST_F(GeneratorDocumentTest, TheModifiedMarkIsAddedOnceAndRemoved)
{
    PlainGeneratorDoc document("Song");
    document.SetModified(true, false);
    // The repeated call would show up as "**Song" if the mark were added without a look at the
    // state.
    document.SetModified(true, false);
    EXPECT_EQ(document.GetDocWindow()->GetDescriptor(), "*Song");
    // The mark belongs to the window's title; the document's own name never carries it.
    EXPECT_EQ(document.GetDescriptor().GetUTF8(), "Song");
    document.SetModified(false, false);
    EXPECT_EQ(document.GetDocWindow()->GetDescriptor(), "Song");
}

TEST_F(GeneratorDocumentTest, KeysWithoutGeneratorAnswerNilAndFilesAreFoundOnlyForFileDocuments)
{
    PlainGeneratorDoc document("Plain");
    // All three key handlers must report the missing generator with this status instead of using
    // it.
    const auto nil = static_cast<OSStatus>(kErrNilPointer);
    EXPECT_EQ(document.HandleKeyPress('m', 0, 0, 0), nil);
    EXPECT_EQ(document.HandleKeyDown(' ', 49, 0, 0), nil);
    EXPECT_EQ(document.HandleKeyUp(0, 123, 0, 0), nil);
    FSRef none{Path("none.wav")};
    // A document is in the list but has no file, so the search has to pass over it and answer
    // null; a null file gives the same answer.
    EXPECT_EQ(CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(&none), nullptr);
    EXPECT_EQ(CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(nullptr), nullptr);
}

TEST_F(GeneratorDocumentTest, EditorKeysMarkClearAndRestoreTheSelection)
{
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed";
    const std::string path = MakeFixture("Keys.wav");
    CAudioFileEditorDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    const FSRef file{path};
    EXPECT_EQ(CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(&file), document);
    CAudioSample* sample = document->GetAudioSample();
    // The position is passed by address and set before the key, so the marker is made with the
    // transport at frame 4000.
    std::uint32_t at = 4000;
    sample->DoCommand(kTransportCmdGoTo, &at);
    EXPECT_EQ(document->HandleKeyPress('m', 0, 0, 0), 0);
    ASSERT_EQ(sample->GetNumOfGenericMarkers(), 1u);

    CAudioSelection selection(kChannelBoth, 100, 200);
    document->SendSelection(&selection, 0);
    // Flag 4 reads 1 once a selection has reached the document.
    EXPECT_EQ(document->GetFlagByID(4), 1u);
    // 27 is the Escape character: it drops the selection, but the range must be remembered,
    // because 's' brings back 100 to 200 on both channels.
    EXPECT_EQ(document->HandleKeyPress(27, 0, 0, 0), 0);
    EXPECT_FALSE(sample->IsThereAudioSelection());
    EXPECT_EQ(document->HandleKeyPress('s', 0, 0, 0), 0);
    EXPECT_EQ(sample->GetAudioSelectionStart(), 100u);
    EXPECT_EQ(sample->GetAudioSelectionEnd(), 200u);
    EXPECT_EQ(document->GetSelChannelCodeForCutPaste(), kChannelBoth);
}

} // namespace
