// Undo actions, their data files and the block protocol of undo clients.

#include "CTempFileNames.h"
#include "CUndoRedoAction.h"
#include "CUndoRedoActionPrms.h"
#include "CUndoRedoClient.h"
#include "CUndoRedoManagerBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CFile.h"
#include "CXStream.h"
#include "StatusCodes.h"

namespace fs = std::filesystem;

namespace {

// Gives an empty path when the action has no stream or its stream is not a file, since the cast
// yields null in both cases.
std::string DataFilePath(const CUndoRedoAction& inAction)
{
    auto* file = dynamic_cast<CFile*>(inAction.GetDataStream());
    return file != nullptr ? file->GetFileRef().path : std::string();
}

// Opens the file a second time while the action still holds it, so it sees only what has really
// reached the file. A file that cannot be opened gives no bytes.
std::vector<unsigned char> ReadFileBytes(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string PString(ConstStringPtr inText)
{
    return std::string(reinterpret_cast<const char*>(inText + 1), inText[0]);
}

// A model object whose state is a number and a name; its block holds both.
class ValueClient : public CUndoRedoClient {
public:
    std::int32_t value = 0;
    std::string name;
    // Counts only the disposals that reached this client's own hook; a search that finds no block
    // leaves it alone.
    int disposed = 0;
    std::vector<CUndoRedoClient*> owned; // clients it hands on to

protected:
    // The client's ID is already in the stream when this runs. The block goes on with a length of
    // 0 that holds the place, then the data, and UpdateBlockLength writes the real length once the
    // end is known.
    OSStatus PrepareUndoSelf(CUndoRedoAction* inAction) override
    {
        CXStream* stream = inAction->GetDataStream();
        const std::int64_t lengthAt = stream->GetMarker();
        *stream << std::uint32_t{0} << value << name.c_str();
        const OSStatus status = UpdateBlockLength(stream, lengthAt);
        // Owned clients write only after the length is settled, so their blocks follow this one
        // instead of being counted in it. The first failure ends the chain and is returned.
        for (CUndoRedoClient* client : owned)
            if (status == 0)
                if (const OSStatus handed = client->PrepareUndo(inAction); handed != 0)
                    return handed;
        return status;
    }
    // Called with the marker at the start of this block's data, so the fields must be read in the
    // order PrepareUndoSelf wrote them.
    OSStatus DoUndoSelf(CUndoRedoAction* inAction) override
    {
        // Room for 255 characters and the terminating zero; names used in these tests must stay
        // within that.
        char text[256];
        *inAction->GetDataStream() >> value >> text;
        name = text;
        for (CUndoRedoClient* client : owned)
            if (const OSStatus handed = client->DoUndo(inAction); handed != 0)
                return handed;
        return 0;
    }
    OSStatus DisposeUndoRedoActionSelf(CUndoRedoAction* inAction) override
    {
        ++disposed;
        // The results of the owned clients are not looked at, so one that finds no block does not
        // keep the others from being told.
        for (CUndoRedoClient* client : owned)
            client->DisposeUndoRedoAction(inAction);
        return 0;
    }
};

// A client that writes nothing of its own: the base's empty block.
class EmptyClient : public CUndoRedoClient {
public:
    int undone = 0;
    std::int64_t markerAtUndo = -1;

protected:
    OSStatus DoUndoSelf(CUndoRedoAction* inAction) override
    {
        ++undone;
        markerAtUndo = inAction->GetDataStream()->GetMarker();
        return 0;
    }
};

// A stand-in for the undo manager: prepares actions the way the manager does
// and records the requests the clients send it.
class TestManager : public CUndoRedoManagerBase {
public:
    std::vector<CUndoRedoClient*> clients;
    std::vector<std::unique_ptr<CUndoRedoAction>> history;
    std::vector<std::int32_t> commands;
    int removals = 0;

    // Clients may outlive the manager, and their destructors call RemoveUndoRedoClient on the
    // manager they know. Clearing the pointer keeps them from calling a destroyed object.
    ~TestManager() override
    {
        for (CUndoRedoClient* client : clients)
            client->SetUndoRedoManager(nullptr);
    }

    // Sets both directions: the list decides who is asked for blocks, and the client's pointer is
    // where its requests go.
    void Add(CUndoRedoClient& inClient)
    {
        clients.push_back(&inClient);
        inClient.SetUndoRedoManager(this);
    }

    OSStatus RemoveUndoRedoClient(CUndoRedoClient* inClient) override
    {
        ++removals;
        clients.erase(std::remove(clients.begin(), clients.end(), inClient), clients.end());
        return 0;
    }

    OSStatus DoUndoRedoCommand(std::int32_t inCommand, void* inData) override
    {
        commands.push_back(inCommand);
        if (inCommand == kUndoRedoCmdAddAction) {
            // The history takes over the action here, so the test that added it must not delete it
            // as well.
            auto* record = static_cast<UndoRedoAddActionRecord*>(inData);
            history.emplace_back(record->action);
        }
        return 0;
    }

    OSStatus PrepareUndo(CUndoRedoAction** outAction, const CXString& inUndoText, std::uint32_t inActionID,
                         std::uint32_t inUserData, void* inUserDataPtr) override
    {
        *outAction = nullptr;
        const CUndoRedoActionPrms prms(&inUndoText, inActionID, inUserData, inUserDataPtr);
        auto* action = new CUndoRedoAction;
        OSStatus status = action->Initialize(&prms);
        // The first block has to begin at offset 0, because that is where undo and disposal start
        // to read.
        action->SetDataStreamMarker(0, streamFrom_Start);
        for (CUndoRedoClient* client : clients)
            if (status == 0)
                status = client->PrepareUndo(action);
        if (status != 0) {
            // Clients that have already written are told before the action is deleted, so anything
            // they tied to their blocks can be let go. The caller's pointer stays null.
            DisposeUndoRedoAction(&action);
            return status;
        }
        *outAction = action;
        return 0;
    }

    OSStatus DisposeUndoRedoAction(CUndoRedoAction** ioAction) override
    {
        if (*ioAction == nullptr)
            return 2399;
        (*ioAction)->SetDataStreamMarker(0, streamFrom_Start);
        // The clients come before the delete because they find their blocks in the stream, and the
        // stream goes with the action.
        for (CUndoRedoClient* client : clients)
            client->DisposeUndoRedoAction(*ioAction);
        delete *ioAction;
        *ioAction = nullptr;
        return 0;
    }

    // Undo as the manager runs it: every client from the start of the stream.
    OSStatus UndoAll(CUndoRedoAction* inAction)
    {
        inAction->SetDataStreamMarker(0, streamFrom_Start);
        for (CUndoRedoClient* client : clients)
            if (const OSStatus status = client->DoUndo(inAction); status != 0)
                return status;
        return 0;
    }
};

// Uses EXPECT_EQ because ASSERT_EQ returns without a value and so cannot stand in a function that
// returns one. On a failure the test goes on with an action that may have no stream.
std::unique_ptr<CUndoRedoAction> NewAction()
{
    auto action = std::make_unique<CUndoRedoAction>();
    EXPECT_EQ(action->Initialize(), 0);
    return action;
}

} // namespace

// ---- The action and its data file -------------------------------------------

TEST(CUndoRedoAction, DataFileLivesInTheTemporaryFolderAsLongAsTheAction)
{
    // The environment has to define this variable, since getenv gives null otherwise and a path
    // cannot be built from null.
    const fs::path home = std::getenv("VELMORA_HOME");
    std::string first;
    std::string second;
    {
        CUndoRedoAction action;
        EXPECT_EQ(action.GetDataStream(), nullptr);
        ASSERT_EQ(action.Initialize(), 0);
        first = DataFilePath(action);
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(fs::exists(first));
        EXPECT_EQ(fs::path(first).parent_path().filename(), "Temporary Files");
        // A path outside the home folder would have to climb out of it first, so its relative form
        // would begin with "..".
        EXPECT_EQ(fs::relative(first, home).string().rfind("..", 0), std::string::npos)
            << first << " lies outside " << home;
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means that the name begins with the run's tag and a dash.
        EXPECT_EQ(fs::path(first).filename().string().rfind(CTempFileNames::GetRunTag() + "-", 0), 0u)
            << "temporary names are this run's";

        // A second Initialize replaces the file.
        ASSERT_EQ(action.Initialize(), 0);
        second = DataFilePath(action);
        EXPECT_NE(second, first);
        EXPECT_FALSE(fs::exists(first));
        EXPECT_TRUE(fs::exists(second));
    }
    EXPECT_FALSE(fs::exists(second)) << "the file goes with its action";

    CUndoRedoAction disposed;
    ASSERT_EQ(disposed.Initialize(), 0);
    const std::string path = DataFilePath(disposed);
    // The file can also be given up early, while the action itself lives on without a stream.
    disposed.DisposeUndoFile();
    EXPECT_EQ(disposed.GetDataStream(), nullptr);
    EXPECT_FALSE(fs::exists(path));
}

TEST(CUndoRedoAction, TakesItsTextAndDataFromTheParameters)
{
    struct Case {
        const CXString* text;
        std::string expected;
    };
    const CXString cut("Cut");
    const CXString accented("Gain “Süß”");
    const CXString longText(std::string(300, 'x'));
    // A null text gives "Edit", and 300 characters are cut to the 255 a length byte can state. The
    // accented text becomes one byte per character: the quotes are D2 and D3, "ü" is 9F and "ß" is
    // A7.
    for (const Case& c : {Case{&cut, "Cut"}, Case{nullptr, "Edit"}, Case{&accented, "Gain \xD2S\x9F\xA7\xD3"},
                          Case{&longText, std::string(255, 'x')}}) {
        int marker = 0;
        const CUndoRedoActionPrms prms(c.text, 7, 42, &marker);
        CUndoRedoAction action;
        ASSERT_EQ(action.Initialize(&prms), 0);
        EXPECT_EQ(PString(action.GetUndoString()), c.expected) << "stored as Mac Roman, at most 255";
        EXPECT_EQ(action.GetUndoActionID(), 7u);
        EXPECT_EQ(action.GetUserData(), 42u);
        EXPECT_EQ(action.GetUserDataPtr(), &marker);
    }

    // The escape is the length byte. It ends before "P" because that is no hexadecimal digit; a
    // text starting with a letter from A to F would be drawn into it.
    const unsigned char pascal[] = "\x05Paste";
    const CUndoRedoActionPrms fromPascal(pascal, 2, 0, nullptr);
    EXPECT_EQ(PString(fromPascal.mUndoText), "Paste");

    CUndoRedoAction action;
    // Null parameters are refused and leave the initial values as they were. The status comes back
    // in its short form, so it is compared through ToShortStatus.
    EXPECT_EQ(action.Initialize(nullptr), ToShortStatus(kStatusNilPointer));
    EXPECT_EQ(action.GetUndoActionID(), 1u) << "the initial kind of edit";
    // Both setters return the value they replace, which lets a caller put the old one back.
    EXPECT_EQ(action.SetUserData(5), 0u);
    EXPECT_EQ(action.SetUserData(6), 5u);
    int a = 0;
    EXPECT_EQ(action.SetUserDataPtr(&a), nullptr);
    EXPECT_EQ(action.SetUserDataPtr(nullptr), &a);
    unsigned char out[256] = {};
    action.SetUndoString(pascal);
    action.GetUndoString(out);
    EXPECT_EQ(PString(out), "Paste");
    // A null text empties the stored one, leaving a length byte of 0, rather than keeping "Paste".
    action.SetUndoString(nullptr);
    EXPECT_EQ(action.GetUndoString()[0], 0);

    // The date can be read although Initialize was refused above. Only ranges are checked, as the
    // values depend on the machine's clock.
    DateTimeRec when;
    action.GetDateTime(&when);
    EXPECT_GE(when.year, 2024);
    EXPECT_TRUE(when.month >= 1 && when.month <= 12);
    EXPECT_TRUE(when.dayOfWeek >= 1 && when.dayOfWeek <= 7);
    action.GetDateTime(nullptr); // does nothing
}

TEST(CUndoRedoAction, DataStreamMarkerOrigins)
{
    auto action = NewAction();
    CXStream* stream = action->GetDataStream();
    *stream << std::uint32_t{1} << std::uint32_t{2} << std::uint32_t{3};
    struct Case {
        std::int32_t offset;
        EStreamFrom origin;
        std::int64_t expected;
    };
    // The cases build on each other, so their order matters: the marker goes to 4, then 4 further
    // to 8, then 8 back to 0. From the end the offset counts backwards: the stream has 12 bytes,
    // and 12 - 4 = 8.
    for (const Case& c : {Case{4, streamFrom_Start, 4}, Case{4, streamFrom_Marker, 8}, Case{-8, streamFrom_Marker, 0},
                          Case{4, streamFrom_End, 8}}) {
        action->SetDataStreamMarker(c.offset, c.origin);
        EXPECT_EQ(stream->GetMarker(), c.expected) << c.offset << " from " << c.origin;
    }
    CUndoRedoAction empty;
    empty.SetDataStreamMarker(4, streamFrom_Start); // no stream: nothing happens
}

// ---- The block protocol -----------------------------------------------------

TEST(CUndoRedoClient, BlocksAreLaidOutOneAfterAnotherFromOffsetZero)
{
    EmptyClient empty;
    ValueClient values;
    values.value = 0x01020304;
    values.name = "ab";

    auto action = NewAction();
    ASSERT_EQ(empty.PrepareUndo(action.get()), 0);
    ASSERT_EQ(values.PrepareUndo(action.get()), 0);
    action->GetDataStream()->SetMarker(0, CXStream::kFromStart);

    // Numbers are stored with the high byte first, so the expected bytes are built by shifting and
    // do not depend on the machine's byte order.
    auto be32 = [](std::uint32_t v) {
        return std::vector<unsigned char>{static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                          static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    };
    std::vector<unsigned char> expected = be32(empty.GetClientID());
    // The empty client gives an ID and a length of 0. The other block's length of 10 covers the
    // value, the name's own 4-byte length and "ab", but not the 8 bytes of its header. A string is
    // stored without a terminating zero. Both blocks together make 26 bytes.
    for (auto part : {be32(0), be32(values.GetClientID()), be32(4 + 4 + 2), be32(0x01020304), be32(2)})
        expected.insert(expected.end(), part.begin(), part.end());
    expected.push_back('a');
    expected.push_back('b');
    EXPECT_EQ(ReadFileBytes(DataFilePath(*action)), expected);
}

TEST(CUndoRedoClient, EachClientGetsExactlyItsOwnBlockBack)
{
    // Declared before the clients and therefore destroyed after them, so each client can still
    // leave its manager.
    TestManager manager;
    ValueClient first, second, third;
    EmptyClient empty;
    first.value = 1, first.name = "one";
    second.value = 22, second.name = std::string(200, 's');
    third.value = -333, third.name = "";
    // The list type is spelled out because the pointers are of two classes and no common type
    // would be deduced. The order sets the order of the blocks, on which the offset checked at the
    // end depends.
    for (CUndoRedoClient* client : std::initializer_list<CUndoRedoClient*>{&first, &empty, &second, &third})
        manager.Add(*client);

    CUndoRedoAction* action = nullptr;
    ASSERT_EQ(first.SetupUndoRedoAction(&action, "Edit values", 3), 0);
    ASSERT_NE(action, nullptr);
    std::unique_ptr<CUndoRedoAction> owned(action);

    first.value = 100, first.name = "changed";
    second.value = 200, second.name = "changed";
    third.value = 300, third.name = "changed";

    // Clients read in any order; each walks to its own block.
    ASSERT_EQ(third.DoUndo(action), 0);
    // This block lies before the one just read, so the search has to start over at the beginning
    // for each client; one that only moved forward would fail here.
    ASSERT_EQ(empty.DoUndo(action), 0);
    ASSERT_EQ(first.DoUndo(action), 0);
    ASSERT_EQ(second.DoUndo(action), 0);
    EXPECT_EQ(first.value, 1);
    EXPECT_EQ(first.name, "one");
    EXPECT_EQ(second.value, 22);
    EXPECT_EQ(second.name, std::string(200, 's'));
    EXPECT_EQ(third.value, -333);
    EXPECT_EQ(third.name, "");
    // The empty block was found and its data starts where the next block begins.
    EXPECT_EQ(empty.undone, 1);
    // That is 19 + 8 = 27: ID and length, the value, the name's length and "one", then the empty
    // client's ID and length.
    EXPECT_EQ(empty.markerAtUndo, (8 + 4 + 4 + 3) /* first's block */ + 8 /* its own header */);
}

TEST(CUndoRedoClient, OwnedClientsFollowTheirOwnersBlock)
{
    TestManager manager;
    ValueClient owner, part;
    owner.value = 5;
    part.value = 6;
    owner.owned.push_back(&part); // not registered itself
    manager.Add(owner);

    CUndoRedoAction* action = nullptr;
    ASSERT_EQ(owner.SetupUndoRedoAction(&action, "Edit", 1), 0);
    std::unique_ptr<CUndoRedoAction> owned(action);
    owner.value = 50;
    part.value = 60;
    ASSERT_EQ(manager.UndoAll(action), 0);
    EXPECT_EQ(owner.value, 5);
    EXPECT_EQ(part.value, 6);

    // The manager deletes the action itself, so the smart pointer has to give it up first or it
    // would be deleted twice.
    CUndoRedoAction* released = owned.release();
    ASSERT_EQ(manager.DisposeUndoRedoAction(&released), 0);
    EXPECT_EQ(owner.disposed, 1);
    EXPECT_EQ(part.disposed, 1) << "the owner hands the disposal on";
}

TEST(CUndoRedoClient, AClientWithoutABlockKeepsItsState)
{
    ValueClient early, late;
    early.value = 1;
    auto action = NewAction();
    ASSERT_EQ(early.PrepareUndo(action.get()), 0);

    late.value = 9;
    EXPECT_EQ(late.DoUndo(action.get()), kStatusUndoBlockNotFound);
    // Without a block the client's own hooks are not called for undo or disposal, which is why
    // value and count stay as they are below.
    EXPECT_EQ(late.DisposeUndoRedoAction(action.get()), kStatusUndoBlockNotFound);
    EXPECT_EQ(late.value, 9);
    EXPECT_EQ(late.disposed, 0);

    // A null action means that nothing was recorded, and all three calls treat it as success with
    // nothing to do.
    EXPECT_EQ(late.DoUndo(nullptr), 0);
    EXPECT_EQ(late.PrepareUndo(nullptr), 0);
    EXPECT_EQ(late.DisposeUndoRedoAction(nullptr), 0);
    CUndoRedoAction noStream;
    // Writing needs a stream and reports the null pointer, while reading treats an action without
    // a stream like one that has no block for this client.
    EXPECT_EQ(late.PrepareUndo(&noStream), ToShortStatus(kStatusNilPointer));
    EXPECT_EQ(late.DoUndo(&noStream), kStatusUndoBlockNotFound);
}

TEST(CUndoRedoClient, DamagedStreamsEndTheSearch)
{
    ValueClient client;
    struct Case {
        const char* what;
        std::vector<std::uint32_t> words; // written big-endian
    };
    // The ID plus one stands for some other client, whose block must be skipped. In the first case
    // the skip leads past the end, and the matching header right behind must not be picked up;
    // read as a signed number the length would be -16 and lead backwards. In the second case a
    // whole empty block is followed by only 2 bytes of the next header.
    const Case cases[] = {
        {"a length past the end", {client.GetClientID() + 1, 0xFFFFFFF0u, client.GetClientID(), 0}},
        {"a header cut short", {client.GetClientID() + 1, 0, 0x0000}},
        {"an empty stream", {}},
    };
    for (const Case& c : cases) {
        auto action = NewAction();
        CXStream* stream = action->GetDataStream();
        for (std::uint32_t word : c.words)
            *stream << word;
        // Chosen by its label, so the text here and in the table must change together. Three words
        // are 12 bytes, and 10 remain.
        if (std::string(c.what) == "a header cut short")
            stream->SetLength(stream->GetLength() - 2);
        EXPECT_FALSE(client.FindClientChunk(stream)) << c.what;
        EXPECT_EQ(client.DoUndo(action.get()), kStatusUndoBlockNotFound) << c.what;
    }
    EXPECT_FALSE(client.FindClientChunk(nullptr));
}

TEST(CUndoRedoClient, UpdateBlockLengthPatchesTheLengthAndReturnsToTheEnd)
{
    CUndoRedoClient client;
    auto action = NewAction();
    CXStream* stream = action->GetDataStream();
    *stream << std::uint32_t{7};
    const std::int64_t lengthAt = stream->GetMarker();
    *stream << std::uint32_t{0} << std::uint16_t{0xABCD} << std::uint8_t{0xEF};
    // The length is the marker less the field's offset and its own 4 bytes: 11 - 4 - 4 = 3. The
    // marker must return to 11 afterwards, or the next block would overwrite this data.
    ASSERT_EQ(client.UpdateBlockLength(stream, lengthAt), 0);
    EXPECT_EQ(stream->GetMarker(), 4 + 4 + 3);
    EXPECT_EQ(ReadFileBytes(DataFilePath(*action)),
              (std::vector<unsigned char>{0, 0, 0, 7, 0, 0, 0, 3, 0xAB, 0xCD, 0xEF}));

    // A marker before the length field: refused, nothing written.
    stream->SetMarker(2, CXStream::kFromStart);
    // From marker 2 the length would come out as 2 - 4 - 4 = -6, which the unsigned field cannot
    // hold.
    EXPECT_EQ(client.UpdateBlockLength(stream, 4), kStatusBadArgument);
    EXPECT_EQ(ReadFileBytes(DataFilePath(*action)),
              (std::vector<unsigned char>{0, 0, 0, 7, 0, 0, 0, 3, 0xAB, 0xCD, 0xEF}));
    EXPECT_EQ(client.UpdateBlockLength(nullptr, 0), ToShortStatus(kStatusNilPointer));
}

// Blocks are found by ID alone, so two clients with the same one would read each other's data.
TEST(CUndoRedoClient, ClientIDsAreUnique)
{
    CUndoRedoClient a, b, c;
    EXPECT_NE(a.GetClientID(), b.GetClientID());
    EXPECT_NE(b.GetClientID(), c.GetClientID());
    EXPECT_NE(a.GetClientID(), c.GetClientID());
}

// ---- Enabling and requests to the manager -----------------------------------

TEST(CUndoRedoClient, DisablingNests)
{
    CUndoRedoClient client;
    // If this took the count below 0, the two calls to disable and one to enable that follow would
    // bring it back to 0, and the client would count as enabled too early.
    client.EnableUndoRedo();
    EXPECT_TRUE(client.IsUndoRedoEnabled()) << "enabling an enabled client leaves the count at 0";
    client.DisableUndoRedo();
    client.DisableUndoRedo();
    client.EnableUndoRedo();
    EXPECT_FALSE(client.IsUndoRedoEnabled());
    client.EnableUndoRedo();
    EXPECT_TRUE(client.IsUndoRedoEnabled());
}

TEST(CUndoRedoClient, RequestsNeedAnEnabledClientWithAManager)
{
    TestManager manager;
    ValueClient client;
    CUndoRedoAction* action = nullptr;

    EXPECT_EQ(client.SetupUndoRedoAction(&action, "Edit", 1), kStatusNoUndoManager);
    EXPECT_EQ(client.DoClearUndoRedoHistory(), kStatusNoUndoManager);
    manager.Add(client);
    client.DisableUndoRedo();
    EXPECT_EQ(client.SetupUndoRedoAction(&action, "Edit", 1), kStatusUndoDisabled);
    EXPECT_EQ(client.DoClearUndoRedoHistory(), kStatusUndoDisabled);
    // A refused request leaves the caller's pointer null, so there is nothing to release.
    EXPECT_EQ(action, nullptr);
    client.EnableUndoRedo();

    EXPECT_EQ(client.DoClearUndoRedoHistory(), 0);
    // Exactly one command shows that the refused requests above stopped in the client and did not
    // reach the manager.
    EXPECT_EQ(manager.commands, std::vector<std::int32_t>{kUndoRedoCmdClearHistory});
}

TEST(CUndoRedoClient, ASuccessfulEditEntersTheHistory)
{
    TestManager manager;
    ValueClient client;
    manager.Add(client);
    CUndoRedoAction* action = nullptr;
    ASSERT_EQ(client.SetupUndoRedoAction(&action, "Normalize", 12), 0);
    const std::string path = DataFilePath(*action);
    EXPECT_EQ(action->GetUndoActionID(), 12u);
    EXPECT_EQ(PString(action->GetUndoString()), "Normalize");

    // The first argument is the status of the edit. With 0 the action goes to the manager, whose
    // history owns it from then on; the pointer here stays set but must not be deleted.
    ASSERT_EQ(client.ReleaseUndoRedoAction(0, &action), 0);
    EXPECT_EQ(manager.commands, std::vector<std::int32_t>{kUndoRedoCmdAddAction});
    ASSERT_EQ(manager.history.size(), 1u);
    EXPECT_EQ(manager.history[0].get(), action) << "the record carried the action itself";
    EXPECT_TRUE(fs::exists(path));
}

TEST(CUndoRedoClient, AFailedEditDiscardsTheActionAndItsFile)
{
    TestManager manager;
    ValueClient client;
    manager.Add(client);
    CUndoRedoAction* action = nullptr;
    ASSERT_EQ(client.SetupUndoRedoAction(&action, "Cut", 1), 0);
    const std::string path = DataFilePath(*action);

    // The edit failed, but the release itself succeeds, so it answers 0 and not the edit's status.
    // The caller's pointer is cleared because the action no longer exists.
    ASSERT_EQ(client.ReleaseUndoRedoAction(-34, &action), 0);
    EXPECT_EQ(action, nullptr);
    EXPECT_EQ(client.disposed, 1) << "the client saw its block disposed first";
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(manager.history.empty());
}

TEST(CUndoRedoClient, AnActionIsNeverLeftBehindByARefusedRelease)
{
    TestManager manager;
    ValueClient client;
    manager.Add(client);
    CUndoRedoAction* action = nullptr;
    ASSERT_EQ(client.SetupUndoRedoAction(&action, "Cut", 1), 0);
    const std::string path = DataFilePath(*action);
    client.DisableUndoRedo(); // disabled while the edit ran
    // The refusal is reported, yet the action is still destroyed: the caller has handed it over
    // and would have no other occasion to remove its file.
    EXPECT_EQ(client.ReleaseUndoRedoAction(0, &action), kStatusUndoDisabled);
    EXPECT_EQ(action, nullptr);
    EXPECT_FALSE(fs::exists(path));
    client.EnableUndoRedo();

    ASSERT_EQ(client.SetupUndoRedoAction(&action, "Cut", 1), 0);
    const std::string second = DataFilePath(*action);
    // Both directions are cut by hand, the client's pointer here and the manager's list next, so
    // neither knows the other when the action is released.
    client.SetUndoRedoManager(nullptr); // left its manager while the edit ran
    manager.clients.clear();
    EXPECT_EQ(client.ReleaseUndoRedoAction(0, &action), kStatusNoUndoManager);
    EXPECT_EQ(action, nullptr);
    EXPECT_FALSE(fs::exists(second));

    // Nothing recorded (the user went on without undo): nothing to release.
    manager.Add(client);
    CUndoRedoAction* none = nullptr;
    // With a null action the edit's status makes no difference: both calls answer 0 and send no
    // command.
    EXPECT_EQ(client.ReleaseUndoRedoAction(0, &none), 0);
    EXPECT_EQ(client.ReleaseUndoRedoAction(-1, &none), 0);
    EXPECT_TRUE(manager.commands.empty());
}

TEST(CUndoRedoClient, ADestroyedClientLeavesItsManager)
{
    TestManager manager;
    {
        // The inner scope ends the client's life while the manager still exists, so the removal
        // must come from the client's destructor. Otherwise the list would keep a pointer to a
        // destroyed object.
        ValueClient client;
        manager.Add(client);
        ASSERT_EQ(manager.clients.size(), 1u);
    }
    EXPECT_EQ(manager.removals, 1);
    EXPECT_TRUE(manager.clients.empty());
}
