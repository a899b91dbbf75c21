// The project manager base with a small subclass that stores its clients in
// a 'VMpj' chunk: registration, save, close and load round trips (the file is
// read back byte by byte here), the questions asked through the scripted file
// dialogs and alerts, the messages of failed loads, and saves that never
// damage the file they replace.

#include "CProjectManager.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AlertTestSupport.h"
#include "CFile.h"
#include "CProjectClient.h"
#include "CXStream.h"
#include "FileFaults.h"
#include "ScriptedFileDialogs.h"
#include "StatusCodes.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// These four characters open the saved file, high byte first, so the first word of the file
// compares equal to this constant.
constexpr std::uint32_t kProjectChunkID = TypeCode("VMpj");

// A project client holding one text.
class TextClient : public CProjectClient {
public:
    // The client keeps a reference to the log, so the vector has to outlive it. The ID and version
    // set here are the ones DoSaveSelf stores ahead of the client's record.
    TextClient(OSType inID, std::vector<std::string>& ioLog) : mLog(ioLog)
    {
        mIDCode = inID;
        mProjectVersion = 2.0f;
    }

    // The two injected faults are tried before the normal write, and std::exchange disarms each
    // one as it fires, so the next save works again. A normal write stores a four-byte length and
    // then the characters: "Take 3.aif" takes 4 + 10 = 14 bytes. The log gets its entry only on
    // that normal path.
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* /*ioUnused*/) override
    {
        if (failNextWrite != 0)
            return std::exchange(failNextWrite, 0);
        if (std::exchange(diskFullInSloppyWrite, false)) {
            // A writer that does not look at the status of its writes.
            FileFaults::ShortNextWrite(1, ENOSPC);
            // The status is dropped and 0 returned on purpose. The full disk then has to be
            // noticed by the manager, since DoSaveSelf sees a client that claims success.
            inStream->WriteSome(text.data(), static_cast<std::int64_t>(text.size()));
            return 0;
        }
        *inStream << text.c_str();
        mLog.push_back("write " + Name());
        return 0;
    }
    // An injected failure returns before anything is taken from the stream and leaves the text as
    // it was, without a log entry. Like the write faults it fires once.
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* /*ioUnused*/) override
    {
        if (failNextRead != 0)
            return std::exchange(failNextRead, 0);
        char buffer[256] = {};
        *inStream >> buffer;
        text = buffer;
        mLog.push_back("read " + Name());
        return 0;
    }
    std::string Name() const
    {
        const OSType id = GetProjectClientIDCode();
        // The ID is split from its high byte down, which gives the characters in the order they
        // were written: TypeCode("mixr") becomes "mixr".
        return {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
                static_cast<char>(id)};
    }

    std::string text;
    OSStatus failNextRead = 0;
    OSStatus failNextWrite = 0;
    bool diskFullInSloppyWrite = false;

private:
    std::vector<std::string>& mLog;
};

// The application's part as a test does it: one 'VMpj' chunk with the
// client count, then per client its ID, version, record length and record.
class TestProject : public CProjectManager {
public:
    std::vector<std::string> log;

    // Closing only empties the texts. The clients stay registered, so a load that follows finds
    // the same list to match its records against. The cast requires that each registered client is
    // a TextClient.
    OSStatus DoCloseAll(std::uint8_t, std::uint8_t, std::uint8_t) override
    {
        log.push_back("close all");
        for (CProjectClient* client : GetProjectClients())
            static_cast<TextClient*>(client)->text.clear();
        return 0;
    }

    // Lengths are not known in advance, so each is first written as a placeholder and patched once
    // the data behind it is in place. Stream errors arrive as exceptions and leave as status
    // codes, in the same form as a failure returned by a client.
    OSStatus DoSaveSelf() override
    {
        try {
            CFile* file = LException::ThrowIfNil(GetProjectFile());
            LException::ThrowIfError(file->SetMarker(0, CXStream::kFromStart));
            LException::ThrowIfError(file->SaveChunk(kProjectChunkID, nullptr, 0, -1));
            *file << GetProjectClients().GetCount();
            for (CProjectClient* client : GetProjectClients()) {
                *file << client->GetProjectClientIDCode() << client->GetProjectVersion();
                // Remembers where the placeholder starts, because the marker has moved past the
                // record by the time its length is known.
                const std::int64_t lengthAt = file->GetMarker();
                *file << std::uint32_t{0};
                LException::ThrowIfError(client->WriteProjectData(file, nullptr));
                // The record length leaves out its own four bytes and the ID and version before
                // it. "mixer settings" has 14 characters, so its record length is 4 + 14 = 18. The
                // marker has to be back at the end of the record afterwards, as the next client
                // writes from there.
                LException::ThrowIfError(file->UpdateChunkLength(lengthAt, 0));
            }
            // The chunk's length field sits at offset 4, right after the chunk ID. It can be
            // settled only after the last client has written.
            return file->UpdateChunkLength(4, 1);
        } catch (const LException& inException) {
            return inException.GetErrorCode();
        }
    }

    // Records are matched to clients by position, so the project must have the same clients in the
    // same registration order as when it was saved. A failure in the middle leaves the earlier
    // clients already filled; closing them again is left to the caller.
    OSStatus DoLoadSelf() override
    {
        try {
            CFile* file = LException::ThrowIfNil(GetProjectFile());
            std::int64_t at = 0;
            LException::ThrowIfError(file->FindChunk(kProjectChunkID, 0, &at));
            std::uint32_t count = 0;
            *file >> count;
            // A different number of clients is refused before any client reads, so this mismatch
            // changes no text.
            if (count != GetProjectClients().GetCount())
                return kStatusProjectDataUnusable;
            for (CProjectClient* client : GetProjectClients()) {
                std::uint32_t id = 0;
                float version = 0;
                std::uint32_t length = 0;
                *file >> id >> version >> length;
                if (id != client->GetProjectClientIDCode())
                    return kStatusProjectDataUnusable;
                // The end is worked out from the stored length before the client reads. Moving
                // there afterwards puts the next record in place even if the client consumed less
                // or more than its own.
                const std::int64_t end = file->GetMarker() + length;
                LException::ThrowIfError(client->ReadProjectData(file, nullptr));
                LException::ThrowIfError(file->SetMarker(end, CXStream::kFromStart));
            }
            return 0;
        } catch (const LException& inException) {
            return inException.GetErrorCode();
        }
    }
};

// A file that cannot be opened yields an empty vector rather than an error, so the size has to be
// checked before bytes are picked out of the result.
Bytes ReadFileBytes(const fs::path& inPath)
{
    std::ifstream stream(inPath, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Puts the word together from single bytes, high byte first, so the result does not depend on the
// byte order of the host. The bytes 40 00 00 00 give 0x40000000. There is no range check: four
// bytes must exist from inAt on.
std::uint32_t ReadU32(const Bytes& inBytes, std::size_t inAt)
{
    return (std::uint32_t{inBytes[inAt]} << 24) | (std::uint32_t{inBytes[inAt + 1]} << 16) |
           (std::uint32_t{inBytes[inAt + 2]} << 8) | std::uint32_t{inBytes[inAt + 3]};
}

class ProjectManagerTest : public ScriptedAlertsTest {
protected:
    // VELMORA_HOME must be set before this runs. The counter gives each test its own folder, so
    // the files and leftovers of one test do not show up in the checks of another.
    void SetUp() override
    {
        mPrevious = FileDialogs::Install(&mDialogs);
        mFolder = fs::path(std::getenv("VELMORA_HOME")) / ("projects-" + std::to_string(sCounter++));
        fs::create_directories(mFolder);
    }
    void TearDown() override
    {
        // A fault that was armed but not used up would otherwise hit the first write of a later
        // test.
        FileFaults::Reset();
        FileDialogs::Install(mPrevious);
    }

    // The order of this list is the order of the records in the file. The empty text of mPorts
    // covers a record without characters. ASSERT_EQ leaves only this helper when it fails; the
    // calling test goes on, with the texts still unset.
    void RegisterThreeClients()
    {
        for (TextClient* client : {&mMixer, &mDocument, &mPorts})
            ASSERT_EQ(0, client->AddToProjectManager(&mProject));
        mMixer.text = "mixer settings";
        mDocument.text = "Take 3.aif";
        mPorts.text = "";
    }
    std::vector<std::string> Texts() const { return {mMixer.text, mDocument.text, mPorts.text}; }
    // Collects names that begin with the prefix of a save's temporary files; rfind with position 0
    // matches only at the start. Only the test folder itself is searched, not its subfolders.
    std::vector<std::string> StrayFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mFolder))
            if (entry.path().filename().string().rfind(".velmora-save-", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    }

    static inline int sCounter = 0;
    ScriptedFileDialogs mDialogs;
    FileDialogs* mPrevious = nullptr;
    fs::path mFolder;
    std::vector<std::string> mClientLog;
    // Members are destroyed in reverse order: the clients go first, while the project they are
    // registered with and the log they refer to still exist. Keep the log and the project above
    // the clients.
    TestProject mProject;
    TextClient mMixer{TypeCode("mixr"), mClientLog};
    TextClient mDocument{TypeCode("docu"), mClientLog};
    TextClient mPorts{TypeCode("midi"), mClientLog};
};

// With the three standard texts the file is 84 bytes long: a 12-byte head, then records of 12 +
// 18, 12 + 14 and 12 + 4 bytes.
TEST_F(ProjectManagerTest, SaveCloseAndLoadBringEveryClientsDataBackInRegistrationOrder)
{
    RegisterThreeClients();
    const std::vector<std::string> saved = Texts();
    const fs::path path = mFolder / "Session.prj";

    ASSERT_EQ(0, mProject.DoSaveAs(path.string(), false));
    EXPECT_FALSE(mProject.IsProjectDirty());
    EXPECT_EQ("Session.prj", mProject.GetDescriptor().GetUTF8());

    // The stored layout, read independently.
    const Bytes bytes = ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(kProjectChunkID, ReadU32(bytes, 0));
    // The chunk ID and the length field, eight bytes together, are not counted: 84 - 8 = 76.
    EXPECT_EQ(bytes.size() - 8, ReadU32(bytes, 4)) << "the chunk length counts its pad byte";
    EXPECT_EQ(3u, ReadU32(bytes, 8));
    std::size_t at = 12;
    for (const TextClient* client : {&mMixer, &mDocument, &mPorts}) {
        ASSERT_LE(at + 16, bytes.size());
        EXPECT_EQ(client->GetProjectClientIDCode(), ReadU32(bytes, at));
        // 0x40000000 is the IEEE 754 single-precision pattern of 2.0.
        EXPECT_EQ(0x40000000u, ReadU32(bytes, at + 4)) << "version 2.0";
        const std::uint32_t length = ReadU32(bytes, at + 8);
        EXPECT_EQ(4 + client->text.size(), length);
        EXPECT_EQ(client->text.size(), ReadU32(bytes, at + 12));
        EXPECT_EQ(client->text, std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at + 16),
                                            bytes.begin() + static_cast<std::ptrdiff_t>(at + 12 + length)));
        // Steps over the ID, version and length, 12 bytes, and the record itself. The offsets run
        // 12, 42, 68 and end at 84.
        at += 12 + length;
    }
    EXPECT_EQ(bytes.size(), at + at % 2) << "the chunk ends after the last record and its pad";

    // Drops entries from before the close, so the comparison below shows exactly one call of
    // DoCloseAll.
    mProject.log.clear();
    ASSERT_EQ(0, mProject.DoClose());
    EXPECT_EQ(std::vector<std::string>{"close all"}, mProject.log);
    EXPECT_EQ((std::vector<std::string>{"", "", ""}), Texts());
    EXPECT_FALSE(mProject.canRevert());

    mClientLog.clear();
    mAlerts.QueueAnswer(kAlertStdAlertOKButton); // "This will close all Documents"
    const FSRef fileRef{path.string()};
    ASSERT_EQ(0, mProject.DoLoad(&fileRef));
    EXPECT_EQ(saved, Texts());
    EXPECT_EQ((std::vector<std::string>{"read mixr", "read docu", "read midi"}), mClientLog);
    EXPECT_FALSE(mProject.IsProjectDirty());
    // The loaded file becomes the project's file, so a later save goes back to the same path.
    FSRef specifier;
    ASSERT_EQ(0, mProject.GetProjectSpecifier(&specifier));
    EXPECT_EQ(path.string(), specifier.path);
    EXPECT_TRUE(StrayFiles().empty());
}

// Even a removal that fails marks the project dirty. Its status tells two cases apart: no client
// is registered at all, or there are some but not this one.
TEST_F(ProjectManagerTest, RegistrationChangesMarkTheProjectDirty)
{
    EXPECT_FALSE(mProject.IsProjectDirty());
    EXPECT_EQ(kStatusNoClientRegistered, mProject.RemoveProjectClient(&mMixer));
    EXPECT_TRUE(mProject.IsProjectDirty());

    ASSERT_EQ(0, mMixer.AddToProjectManager(&mProject));
    EXPECT_EQ(&mProject, mMixer.GetRegisteredManager());
    EXPECT_TRUE(mProject.MustAskSaveChanges());
    // Clears the mark left by the registration, so the dirty flag checked next can only come from
    // the failed removal.
    mProject.ClearDirtyFlag();
    EXPECT_EQ(kStatusClientNotRegistered, mProject.RemoveProjectClient(&mPorts));
    EXPECT_TRUE(mProject.IsProjectDirty());

    {
        // The inner scope destroys this client while it is still registered. Its destruction has
        // to take it off the list, or the project would keep a dangling pointer.
        TextClient transient(TypeCode("tmp "), mClientLog);
        transient.AddToProjectManager(&mProject);
        EXPECT_EQ(2u, mProject.GetProjectClients().GetCount());
    }
    EXPECT_EQ(1u, mProject.GetProjectClients().GetCount()) << "a destroyed client leaves the list";

    ASSERT_EQ(0, mProject.RemoveAllProjectClients());
    EXPECT_EQ(nullptr, mMixer.GetRegisteredManager());
    // Without clients there is nothing to save, so the question is not needed.
    EXPECT_FALSE(mProject.MustAskSaveChanges());
}

TEST_F(ProjectManagerTest, NullManagerMeansTheSingleProjectManager)
{
    gProjectManager = &mProject;
    EXPECT_EQ(0, mMixer.AddToProjectManager(nullptr));
    EXPECT_EQ(&mProject, mMixer.GetRegisteredManager());
    // The global must not keep pointing at mProject, which is destroyed with the fixture.
    gProjectManager = nullptr;
}

TEST_F(ProjectManagerTest, NewAndLoadAskNothingWithoutClients)
{
    EXPECT_EQ(0, mProject.DoNew());
    // An empty path makes the scripted dialog answer as if the user had cancelled.
    mDialogs.QueueChooseFile("");
    EXPECT_EQ(kStatusUserCanceled, mProject.DoLoad(nullptr));
    EXPECT_EQ(0u, mAlerts.GetCount()) << "no question, and a cancelled dialog shows no error";
}

// New, Load with a dialog and Load with a given file all ask before they touch anything. Cancel
// therefore keeps the texts, the open documents and the link to the project file.
TEST_F(ProjectManagerTest, CancelOfTheCloseAllQuestionChangesNothing)
{
    RegisterThreeClients();
    const fs::path path = mFolder / "Kept.prj";
    ASSERT_EQ(0, mProject.DoSaveAs(path.string(), false));
    mProject.log.clear();

    const FSRef fileRef{path.string()};
    for (const std::int32_t command : {CProjectManager::kCmdNew, CProjectManager::kCmdLoadChosen}) {
        mAlerts.QueueAnswer(kAlertStdAlertCancelButton);
        EXPECT_EQ(kStatusUserCanceled, mProject.DoCommand(command, nullptr)) << command;
        EXPECT_EQ(CProjectManager::kCloseAllWarning, mAlerts.GetLast().request.message);
    }
    mAlerts.QueueAnswer(kAlertStdAlertCancelButton);
    EXPECT_EQ(kStatusUserCanceled, mProject.DoLoad(&fileRef));
    EXPECT_TRUE(mProject.log.empty()) << "every document stays open";
    EXPECT_EQ("mixer settings", mMixer.text);
    EXPECT_TRUE(mProject.canRevert());
    // The choose dialog comes after the question, so a Cancel there means it is not shown.
    EXPECT_TRUE(mDialogs.GetAsked().empty());
}

// The order is question, close, dialog. By the time the dialog is cancelled the texts are gone and
// the project has no file any more, so this cancel does not undo the close.
TEST_F(ProjectManagerTest, LoadClosesEverythingBeforeTheChooseDialogAndACancelLeavesItClosed)
{
    RegisterThreeClients();
    ASSERT_EQ(0, mProject.DoSaveAs((mFolder / "Open.prj").string(), false));
    mProject.log.clear();

    mAlerts.QueueAnswer(kAlertStdAlertOKButton);
    mDialogs.QueueChooseFile("");
    EXPECT_EQ(kStatusUserCanceled, mProject.DoLoad(nullptr));
    ASSERT_EQ(1u, mDialogs.GetAsked().size());
    EXPECT_EQ(ScriptedFileDialogs::Kind::kChooseFile, mDialogs.GetAsked()[0].kind);
    EXPECT_EQ("close all", mProject.log.front());
    EXPECT_EQ((std::vector<std::string>{"", "", ""}), Texts());
    EXPECT_FALSE(mProject.canRevert());
    FSRef specifier;
    EXPECT_EQ(kStatusNoProjectFile, mProject.GetProjectSpecifier(&specifier));
}

TEST_F(ProjectManagerTest, FailedLoadShowsItsMessageAndLeavesEveryDocumentClosed)
{
    RegisterThreeClients();
    const fs::path path = mFolder / "Newer.prj";
    ASSERT_EQ(0, mProject.DoSaveAs(path.string(), false));
    const FSRef fileRef{path.string()};

    // The client's status selects the message: two project codes have a fixed one, a known file
    // error brings its standard text, and a code without a text falls back to the general load
    // error.
    struct Case {
        OSStatus code;
        const char* message;
    } const cases[] = {
        {kStatusProjectVersionUnreadable, CProjectManager::kVersionErrorMessage},
        {kStatusProjectDataUnusable, CProjectManager::kLoadErrorMessage},
        {kStatusFileNotFound, "The file cannot be found."},
        {12345, CProjectManager::kLoadErrorMessage}, // no standard text
    };
    for (const Case& test : cases) {
        mAlerts.ClearRecords();
        mAlerts.QueueAnswer(kAlertStdAlertOKButton); // the close-all question
        // mDocument is the second client, so mMixer has already been filled from the file when the
        // load fails. That is the half-loaded state that has to be closed again.
        mDocument.failNextRead = test.code;
        mProject.log.clear();
        EXPECT_EQ(test.code, mProject.DoLoad(&fileRef)) << test.code;
        // One alert is the close-all question, the other the error message. The clients stay
        // registered after a failure, so the question comes up again in each round.
        ASSERT_EQ(2u, mAlerts.GetCount()) << test.code;
        EXPECT_EQ(kAlertStopAlert, mAlerts.GetLast().request.kind);
        EXPECT_EQ(test.message, mAlerts.GetLast().request.message) << test.code;
        EXPECT_EQ("close all", mProject.log.back()) << "no half-loaded document stays open";
        EXPECT_FALSE(mProject.canRevert());
    }
}

TEST_F(ProjectManagerTest, FiltersAcceptTheProjectExtensionExactlyAndTheFirstFileType)
{
    // The comparison is case-sensitive and looks at the end of the name. A bare ".prj" passes,
    // while "prj" lacks the dot and "Session.prj.bak" ends differently.
    struct Case {
        const char* name;
        bool accepted;
    } const cases[] = {{"Session.prj", true}, {".prj", true}, {"Session.PRJ", false},
                       {"Session.prj.bak", false}, {"prj", false}, {"", false}};
    for (const Case& test : cases)
        EXPECT_EQ(test.accepted, mProject.SupportFileIdentifiedByDotExtension(CXString(test.name))) << test.name;

    EXPECT_TRUE(mProject.SupportFileIdentifiedByOSType(TypeCode("VMpj")));
    CProjectManager::SetProjectFileType(TypeCode("XXpj"));
    EXPECT_TRUE(mProject.SupportFileIdentifiedByOSType(TypeCode("VMpj"))) << "the type of the first call is kept";
    EXPECT_FALSE(mProject.SupportFileIdentifiedByOSType(TypeCode("XXpj")));
    CProjectManager::SetProjectFileType(CProjectManager::kDefaultProjectFileType);
}

TEST_F(ProjectManagerTest, ProjectWithoutAFileIsUntitled)
{
    EXPECT_EQ("Untitled.prj", mProject.GetDescriptor().GetUTF8());
    FSRef specifier;
    EXPECT_EQ(kStatusNoProjectFile, mProject.GetProjectSpecifier(&specifier));
    // The project has no file here either, but the null argument is reported first.
    EXPECT_EQ(kStatusBadArgument, mProject.GetProjectSpecifier(nullptr));
    // With no file to go back to, a revert succeeds without doing anything.
    EXPECT_EQ(0, mProject.DoRevert());
}

TEST_F(ProjectManagerTest, SaveWithoutAFileAsksForOneInTheSaveDialog)
{
    RegisterThreeClients();
    // No answer is queued, and the scripted dialog then counts as cancelled.
    EXPECT_EQ(kStatusUserCanceled, mProject.DoCommand(CProjectManager::kCmdSave, nullptr));
    ASSERT_EQ(1u, mDialogs.GetAsked().size());
    EXPECT_EQ(ScriptedFileDialogs::Kind::kPutFile, mDialogs.GetAsked()[0].kind);
    EXPECT_EQ("Untitled.prj", mDialogs.GetAsked()[0].defaultName);
    EXPECT_EQ(TypeCode("VMpj"), mDialogs.GetAsked()[0].fileType);

    const fs::path path = mFolder / "Chosen.prj";
    mDialogs.QueuePutFile({true, path.string(), false});
    EXPECT_EQ(0, mProject.DoCommand(CProjectManager::kCmdSave, nullptr));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ("Chosen.prj", mProject.GetDescriptor().GetUTF8());
}

TEST_F(ProjectManagerTest, SaveAsOverAnExistingFileNeedsTheReplaceFlagAndReplacesItWhole)
{
    RegisterThreeClients();
    const fs::path path = mFolder / "Existing.prj";
    // The temporary stream is closed at the end of this statement, so the 10000 bytes are in the
    // file before the save looks at it.
    std::ofstream(path) << std::string(10000, 'z');

    EXPECT_EQ(kStatusDuplicateFile, mProject.DoSaveAs(path.string(), false));
    EXPECT_EQ(10000u, fs::file_size(path));
    // The refused save must not make the existing file the project's own.
    EXPECT_FALSE(mProject.canRevert());

    ASSERT_EQ(0, mProject.DoSaveAs(path.string(), true));
    const Bytes bytes = ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(kProjectChunkID, ReadU32(bytes, 0));
    // The new project takes 84 bytes. Writing over the start of the old file without replacing it
    // would leave the size at 10000.
    EXPECT_LT(bytes.size(), 200u) << "nothing of the old file is left at the end";
    EXPECT_TRUE(StrayFiles().empty());
}

TEST_F(ProjectManagerTest, FileThatCannotBeReplacedShowsTheAlertAndLeavesTheProjectWithoutAFile)
{
    RegisterThreeClients();
    const fs::path path = mFolder / "Folder.prj";
    // A folder with content stands where the file should go, and a file cannot be moved over it.
    // The replace flag gets the save past the duplicate check, so the failure comes from the
    // replacement itself.
    fs::create_directories(path / "inside");

    EXPECT_NE(0, mProject.DoSaveAs(path.string(), true));
    ASSERT_EQ(1u, mAlerts.GetCount());
    EXPECT_EQ(CProjectManager::kReplaceErrorMessage, mAlerts.GetLast().request.message);
    // Position 0 means that the explanation begins with the file name in curly quotes.
    EXPECT_EQ(0u, mAlerts.GetLast().request.explanation.find("\u201CFolder.prj\u201D"))
        << mAlerts.GetLast().request.explanation;
    EXPECT_FALSE(mProject.canRevert());
    EXPECT_TRUE(fs::exists(path / "inside"));
    EXPECT_TRUE(StrayFiles().empty());
}

TEST_F(ProjectManagerTest, FailedSaveKeepsTheOldProjectFileAndTheChanges)
{
    RegisterThreeClients();
    const fs::path path = mFolder / "Safe.prj";
    ASSERT_EQ(0, mProject.DoSaveAs(path.string(), false));
    const Bytes saved = ReadFileBytes(path);

    // The failures arise at different points: a client reports one after two records are written,
    // a write fails where the stream notices it, and a write fails while its client reports
    // success.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        OSStatus expected;
    } const cases[] = {
        {"client failure", [this] { mPorts.failNextWrite = kStatusProjectDataUnusable; }, kStatusProjectDataUnusable},
        {"disk full", [] { FileFaults::ShortNextWrite(3, ENOSPC); }, kStatusDiskFull},
        {"disk full unnoticed by the writer", [this] { mDocument.diskFullInSloppyWrite = true; }, kStatusDiskFull},
    };
    for (const Case& test : cases) {
        // The new text differs from the saved one, so a save that had touched the old file would
        // show up in the byte comparison.
        mMixer.text = "changed after the save";
        mProject.SetProjectDirty(1);
        test.arrange();
        EXPECT_EQ(test.expected, mProject.DoCommand(CProjectManager::kCmdSave, nullptr)) << test.what;
        EXPECT_EQ(saved, ReadFileBytes(path)) << test.what;
        EXPECT_TRUE(mProject.IsProjectDirty()) << test.what;
        // The project also stays tied to its old file, so the user can save again or revert.
        EXPECT_TRUE(mProject.canRevert()) << test.what;
        EXPECT_TRUE(StrayFiles().empty()) << test.what;
    }
}

// A save that fails outside the clients' records (the file or its folder
// cannot be made, the disk fills, the folder is gone) tells the user once; a
// failure the project's own writer answered is its writer's to report.
TEST_F(ProjectManagerTest, ASaveThatFailsTellsTheUserOnce)
{
    RegisterThreeClients();
    // The folder "not there" is not created by the test, and the save must not create it either.
    const fs::path missing = mFolder / "not there" / "Lost.prj";
    const fs::path moved = mFolder / "moved" / "Moved.prj";
    struct Case {
        const char* what;
        std::function<OSStatus()> save;
        std::size_t alerts;
        const char* named; // the file the alert names
    } const cases[] = {
        {"save as into a folder that is not there", [&] { return mProject.DoSaveAs(missing.string(), false); }, 1,
         "Lost.prj"},
        {"save a copy into a folder that is not there",
         [&] { return mProject.DoSaveACopyAs(missing.string(), false); }, 1, "Lost.prj"},
        {"save into a folder removed since",
         [&] {
             // EXPECT_EQ is used because ASSERT_EQ contains a plain return, which does not compile
             // in a lambda that returns a status.
             EXPECT_EQ(0, mProject.DoSaveAs(moved.string(), false));
             fs::remove_all(moved.parent_path());
             return mProject.DoCommand(CProjectManager::kCmdSave, nullptr);
         },
         1, "Moved.prj"},
        {"disk full, seen after the writer",
         [&] {
             EXPECT_EQ(0, mProject.DoSaveAs((mFolder / "Full.prj").string(), false));
             // The client returns 0 here, so the project's writer reports no error and the
             // manager, which finds the full disk itself, has to show the alert.
             mDocument.diskFullInSloppyWrite = true;
             return mProject.DoCommand(CProjectManager::kCmdSave, nullptr);
         },
         1, "Full.prj"},
        {"a client's failure",
         [&] {
             EXPECT_EQ(0, mProject.DoSaveAs((mFolder / "Client.prj").string(), false));
             // This status passes through DoSaveSelf, so the manager returns it without an alert
             // of its own.
             mPorts.failNextWrite = kStatusProjectDataUnusable;
             return mProject.DoCommand(CProjectManager::kCmdSave, nullptr);
         },
         0, nullptr},
    };
    for (const Case& test : cases) {
        // The third case removes this folder, so it is made anew before each round.
        fs::create_directories(moved.parent_path());
        mAlerts.ClearRecords();
        EXPECT_NE(0, test.save()) << test.what;
        ASSERT_EQ(test.alerts, mAlerts.GetCount()) << test.what;
        if (test.alerts != 0) {
            EXPECT_EQ(kAlertStopAlert, mAlerts.GetLast().request.kind) << test.what;
            const std::string& told = mAlerts.GetLast().request.message;
            // The message has to begin with the quoted file name, a colon and a space, as in
            // “Lost.prj”: followed by the reason.
            EXPECT_EQ(0u, told.find("\u201C" + std::string(test.named) + "\u201D: ")) << test.what << ": " << told;
        }
        EXPECT_FALSE(fs::exists(missing)) << test.what;
        FileFaults::Reset();
    }
}

TEST_F(ProjectManagerTest, SaveACopyLeavesTheProjectFileAndDirtyFlag)
{
    RegisterThreeClients();
    const fs::path path = mFolder / "Main.prj";
    const fs::path copy = mFolder / "Copy.prj";
    ASSERT_EQ(0, mProject.DoSaveAs(path.string(), false));
    // The save has just cleared the flag. It is set by hand to show that writing a copy does not
    // clear it.
    mProject.SetProjectDirty(1);

    mDialogs.QueuePutFile({true, copy.string(), false});
    ASSERT_EQ(0, mProject.DoCommand(CProjectManager::kCmdSaveACopyAs, nullptr));
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(copy));
    EXPECT_EQ("Main.prj", mProject.GetDescriptor().GetUTF8());
    EXPECT_TRUE(mProject.IsProjectDirty());
    EXPECT_EQ(kStatusDuplicateFile, mProject.DoSaveACopyAs(copy.string(), false));
}

TEST_F(ProjectManagerTest, RevertReloadsTheFileWhenTheUserDiscardsTheChanges)
{
    RegisterThreeClients();
    ASSERT_EQ(0, mProject.DoSaveAs((mFolder / "Revert.prj").string(), false));
    // The text changes without the dirty flag being set; the revert command asks its question all
    // the same.
    mMixer.text = "unsaved change";

    mDialogs.QueueDiscardChanges(false);
    // Keeping the changes counts as success, not as a cancelled command, so the status is 0.
    EXPECT_EQ(0, mProject.DoCommand(CProjectManager::kCmdRevert, nullptr));
    EXPECT_EQ("unsaved change", mMixer.text);

    mDialogs.QueueDiscardChanges(true);
    EXPECT_EQ(0, mProject.DoCommand(CProjectManager::kCmdRevert, nullptr));
    EXPECT_EQ("mixer settings", mMixer.text);
    EXPECT_EQ(0u, mAlerts.GetCount()) << "Discard was the answer: no second question";
    EXPECT_EQ("Revert.prj", mDialogs.GetAsked().back().documentName);
}

// Cancel keeps the file and the dirty flag. Don't Save drops both, yet with these arguments
// DoCloseAll is not called, unlike in a plain DoClose().
TEST_F(ProjectManagerTest, CloseWithTheAskFlagAsksToSaveADirtyProject)
{
    RegisterThreeClients();
    ASSERT_EQ(0, mProject.DoSaveAs((mFolder / "Ask.prj").string(), false));
    mProject.SetProjectDirty(1);
    mProject.log.clear();

    mDialogs.QueueSaveChanges(SaveChangesChoice::kCancel);
    EXPECT_EQ(kStatusUserCanceled, mProject.DoClose(1, 1, 1));
    EXPECT_TRUE(mDialogs.GetAsked().back().quitting);
    EXPECT_TRUE(mProject.canRevert());
    EXPECT_TRUE(mProject.IsProjectDirty());

    mDialogs.QueueSaveChanges(SaveChangesChoice::kDontSave);
    EXPECT_EQ(0, mProject.DoClose(1, 0, 1));
    EXPECT_FALSE(mProject.canRevert());
    EXPECT_FALSE(mProject.IsProjectDirty());
    EXPECT_TRUE(mProject.log.empty()) << "the question does not close the documents itself";
}

} // namespace
