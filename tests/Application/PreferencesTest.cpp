// The preferences file: a first start writes it whole, damaged or foreign
// files are rebuilt from the running values, and older group layouts load
// with what they lack taken from the running program.
#include "AppTestSupport.h"

#include "../Foundation/MemoryStream.h"

#include <bit>
#include <cerrno>
#include <functional>

#include "CAudioFileClipboard.h"
#include "CAudioGeneratorManager.h"
#include "CAudioManager.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioFilePrms.h"
#include "CAudioFileFactory.h"
#include "CAudioInputManager.h"
#include "CAudioOutputManager.h"
#include "CAudioRecorder.h"
#include "CCoreAudioDriver.h"
#include "CAudioCDTrackInfo.h"
#include "CPlayList.h"
#include "CPlayListCDTrackPrms.h"
#include "CVELMOEditorPref.h"
#include "CXWaveformGUI.h"
#include "DocumentTestSupport.h"
#include "FileDialogs.h"
#include "FileFaults.h"
#include "ScriptedFileDialogs.h"
#include <QApplication>
#include "RGBColor.h"
#include "CFile.h"
#include "CGeneralVELMOPref.h"
#include "CVELMOAudioPref.h"
#include "CVELMONetworkPref.h"
#include "CVELMOPlugInsPref.h"
#include "CVELMOPrefManager.h"
#include "CAUPlugInManager.h"
#include "CEditParameters.h"
#include "CMIDISampler.h"
#include "CSCSIRxTxPrms.h"
#include "CSampler.h"
#include "CVSTPlugInManager.h"
#include "StatusCodes.h"

using namespace apptest;

namespace {

// Builds one chunk: the four ID characters, the body's length as a big-endian 32-bit number, then
// the body. The length leaves out the eight header bytes, so a four-byte body is announced as 00
// 00 00 04. No padding is added, and ChunkIDs steps from chunk to chunk on that basis.
std::string Chunk(const std::string& inID, const std::string& inBody)
{
    // The shifts 24, 16, 8 and 0 put the most significant byte first, whatever the byte order of
    // the machine the test runs on.
    std::string bytes = inID;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<char>((inBody.size() >> shift) & 0xFF));
    return bytes + inBody;
}

// Gives the IEEE bit pattern of a version number, high byte first: 1.0f becomes 3F 80 00 00. The
// pattern is copied rather than converted, so a version such as 2.54f reaches the reader with
// exactly the bits of the float constant.
std::string Float(float inValue)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(inValue);
    return {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16), static_cast<char>(bits >> 8),
            static_cast<char>(bits)};
}

// Makes a group chunk whose record is one byte repeated. The version float is part of the body, so
// the announced length is inSize + 4: the 2184-byte general record gives 2188. Offsets used with
// Get16 and Get32 count from after the version.
std::string Group(const std::string& inID, float inVersion, std::size_t inSize, char inFill = 0)
{
    return Chunk(inID, Float(inVersion) + std::string(inSize, inFill));
}

// The length 4 is passed because the second byte is zero: built from the bare literal, the string
// would end after its first byte.
const std::string kMain = Chunk("main", std::string("\x01\x00\x80\x00", 4));

// A file with all six chunks in the order the manager writes them, each group at a version that
// loads without a rebuild. It comes to 10492 bytes: 12 for main, then 2196, 1052, 1076, 4236 and
// 1920 for the groups. Only the general version can be varied, for the case of a file from a later
// program.
std::string WholeFile(float inGeneralVersion = 3.1f)
{
    return kMain + Group("gnlD", inGeneralVersion, 2184) + Group("edpD", 4.1f, 1040) + Group("ntpD", 2.54f, 1064) +
           Group("plpD", 4.13f, 4224) + Group("aupD", 1.0f, 1908);
}

// The chunk IDs of a file, in order.
std::vector<std::string> ChunkIDs(const std::string& inBytes)
{
    // Each step skips the eight header bytes and the announced body. The walk stops when fewer
    // than eight bytes are left, so an empty file gives an empty list, and a chunk that claims
    // more than the file holds is still listed but ends the walk.
    std::vector<std::string> ids;
    for (std::size_t at = 0; at + 8 <= inBytes.size(); at += 8 + BE32(inBytes, at + 4))
        ids.push_back(inBytes.substr(at, 4));
    return ids;
}

// Guards the program-wide settings around each test. SetUp copies the running values into five
// preference groups and TearDown sends them back, so a test may load files and call the static
// setters freely.
class PreferencesTest : public AppFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and taken down last, so both CollectData here and
        // BroadcastData in TearDown run inside its environment.
        AppFixture::SetUp();
        ASSERT_EQ(CAudioFileFactory::InitializeFolderFSSpecFromApp(), 0);
        for (CAppPreference* group : Running())
            group->CollectData();
    }
    // The files read here set the running program's values (a file of zeros
    // turns the plug-in searches off and the MIDI wait to nothing): every
    // group's values go back for the tests after this one.
    void TearDown() override
    {
        for (CAppPreference* group : Running())
            group->BroadcastData();
        AppFixture::TearDown();
    }
    // The five groups in the order of their chunks in the file. The pointers lead to members of
    // the fixture and are good only as long as it lives.
    std::vector<CAppPreference*> Running()
    {
        return {&mRunningGeneral, &mRunningEditor, &mRunningNetwork, &mRunningPlugIns, &mRunningAudio};
    }
    CGeneralVELMOPref mRunningGeneral;
    CVELMOEditorPref mRunningEditor;
    CVELMONetworkPref mRunningNetwork;
    CVELMOPlugInsPref mRunningPlugIns;
    CVELMOAudioPref mRunningAudio;
    // The order counts as well as the content: the vector is compared whole with what ChunkIDs
    // reads from the file.
    const std::vector<std::string> kAllChunks = {"main", "gnlD", "edpD", "ntpD", "plpD", "aupD"};
};

} // namespace

// Each case puts a file in place, starts a manager on it and looks at the message and the file
// left behind. Whatever was there, Initialize returns 0 and the file ends up with all six chunks
// at full size; the cases differ in whether it had to be made again, which alert 3 of list 12008
// tells the user.
TEST_F(PreferencesTest, DamagedOrForeignFilesAreRebuiltWhole)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool rebuilt;
        // The errno that the next open for writing fails with; 0 leaves opening alone. Both
        // refused cases hold a good file, which must load without any message although it cannot
        // be written.
        int refusedWriting = 0; // the file or its disk is read-only
    };
    std::string pastTheEnd = WholeFile();
    // The general chunk starts after the 12 bytes of main and its length follows the ID, so byte
    // 16 is the top byte of that length: 0x0000088C, which is 2188, becomes 0x7F00088C. The file's
    // real size does not change.
    pastTheEnd[kMain.size() + 4] = 0x7F; // the general chunk claims 2 GB
    // The cut at 3000 bytes falls inside the editor group, which runs from 2208 to 3260, so main
    // and general are complete and the damage shows only further on. The version cases keep every
    // length right, so the version number alone decides them.
    const Case cases[] = {
        {"whole", WholeFile(), false},
        {"whole, the user's file read-only", WholeFile(), false, EACCES},
        {"whole, on a read-only disk", WholeFile(), false, EROFS},
        {"truncated in a group", WholeFile().substr(0, 3000), true},
        {"a later general version", WholeFile(3.2f), true},
        {"a chunk past the end", pastTheEnd, true},
        {"audio group of another version", kMain + Group("gnlD", 3.1f, 2184) + Group("edpD", 4.1f, 1040) +
                                               Group("ntpD", 2.54f, 1064) + Group("plpD", 4.13f, 4224) +
                                               Group("aupD", 1.1f, 1908),
         true},
        {"a group missing", kMain + Group("gnlD", 3.1f, 2184), true},
        {"main only", kMain, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Alerts gathered by an earlier case would otherwise satisfy or spoil the checks of this
        // one.
        mAlerts.ClearRecords();
        WriteAll(PrefsFile(), c.bytes);
        // Armed after WriteAll, which has to open the same file for writing itself and would use
        // up the fault.
        if (c.refusedWriting != 0)
            FileFaults::FailNextOpenForWriting(c.refusedWriting);
        CVELMOPrefManager manager;
        ASSERT_EQ(manager.Initialize(CVELMOPrefManager::PreferencesFileName().c_str()), 0);
        // A good file may never be opened for writing, which leaves the fault waiting. It is
        // dropped here so that it cannot hit the WriteAll of the next case.
        FileFaults::Reset();
        EXPECT_EQ(SawAlert(ListEntry(12008, 3)), c.rebuilt);
        EXPECT_FALSE(SawAlert(ListEntry(12008, 4)));
        const std::string now = ReadAll(PrefsFile());
        EXPECT_EQ(ChunkIDs(now), kAllChunks);
        EXPECT_EQ(now.size(), WholeFile().size());
        // Only an untouched file can be compared byte for byte. A rebuilt one holds the running
        // program's values, not the zeros of WholeFile, so its chunk order and size are what is
        // checked.
        if (!c.rebuilt) {
            EXPECT_EQ(now, c.bytes) << "a good file is only read";
        }
    }
}

// A folder where the file should be can be neither read nor replaced: the
// user is told once that the settings are not kept (not that the file was
// made again), and the folder is left as it is.
TEST_F(PreferencesTest, AFolderInPlaceOfTheFileIsToldOfOnceAndLeftAsItIs)
{
    mAlerts.ClearRecords();
    // An ordinary file at this path would make create_directories fail, so whatever is there goes
    // first.
    fs::remove_all(PrefsFile());
    fs::create_directories(PrefsFile());
    // A file inside makes the folder non-empty and gives the test something to find again: had the
    // folder been emptied or replaced, the last read would not return its text.
    WriteAll(fs::path(PrefsFile()) / "kept", "mine");
    CVELMOPrefManager manager;
    // Success is expected even here: settings that cannot be kept do not stop the program from
    // starting.
    ASSERT_EQ(manager.Initialize(CVELMOPrefManager::PreferencesFileName().c_str()), 0);
    EXPECT_TRUE(SawAlert(ListEntry(12008, 4)));
    EXPECT_FALSE(SawAlert(ListEntry(12008, 3))) << "nothing was made again";
    EXPECT_FALSE(SawAlert(ListEntry(12008, 1))) << "one message";
    EXPECT_EQ(ReadAll(fs::path(PrefsFile()) / "kept"), "mine");
    // The path is freed again, so that nothing run after this finds a folder where the preferences
    // file belongs.
    fs::remove_all(PrefsFile());
}

// Older layouts are tried in two ways. First a whole file of old groups goes through the manager,
// where the absent groups force a rebuild. Then each group loads alone through LoadDataFromFile,
// which shows field by field which values come from the file and which from the running program.
TEST_F(PreferencesTest, OlderGroupLayoutsTakeWhatTheyLackFromTheProgram)
{
    // General 2.5: the stored switches stay, the folders are the factory's and
    // the batch folder is the recordings folder.
    std::string general(2184, 0);
    // Fields are big-endian, so byte 213 is the low half of the 16-bit switch at 212, which
    // Get16(212) later reads as 1.
    general[213] = 1; // dispose a document when its window closes
    const std::string file = kMain + Chunk("gnlD", Float(2.5f) + general) + Chunk("ntpD", Float(2.5f) + std::string(36, 7)) +
                             Chunk("plpD", Float(4.0f) + std::string(4224, 0));
    WriteAll(PrefsFile(), file);
    CVELMOPrefManager manager;
    ASSERT_EQ(manager.Initialize(CVELMOPrefManager::PreferencesFileName().c_str()), 0);
    EXPECT_TRUE(SawAlert(ListEntry(12008, 3))) << "edpD and aupD are missing: rebuilt";

    // Group by group on a stream of its own.
    CGeneralVELMOPref general25;
    {
        const std::string bytes = Chunk("gnlD", Float(2.5f) + general);
        WriteAll(fs::path(Home()) / "g", bytes);
    }
    // Loads one group from a file that holds only that group's chunk; no main chunk is needed for
    // this. The status is that of the open if it failed, otherwise that of the load, and the file
    // is closed on both paths.
    auto load = [](CAppPreference& ioGroup, const fs::path& inPath) {
        CFile file(FSRef{inPath.string()});
        OSStatus status = file.OpenDataFork(0);
        if (status == 0)
            status = ioGroup.LoadDataFromFile(&file);
        file.CloseDataFork();
        return status;
    };
    FSRef recordings;
    ASSERT_EQ(CAudioFileFactory::GetRecFolderFSRef(&recordings), 0);
    ASSERT_EQ(load(general25, fs::path(Home()) / "g"), 0);
    // The switch comes from the record. The folder bytes of the same record are all zero, so the
    // two paths checked next cannot have come from it.
    EXPECT_EQ(general25.Get16(212), 1);
    EXPECT_EQ(general25.GetFolderPath(CGeneralVELMOPref::kRecFolder), recordings.path);
    EXPECT_EQ(general25.GetFolderPath(CGeneralVELMOPref::kBatchFolder), recordings.path);

    // Network 2.5: 36 stored bytes, the MIDI wait keeps its value.
    WriteAll(fs::path(Home()) / "n", Chunk("ntpD", Float(2.5f) + std::string(36, 7)));
    CVELMONetworkPref network;
    ASSERT_EQ(load(network, fs::path(Home()) / "n"), 0);
    // Offset 32 is the last 32-bit field within the 36 stored bytes, so it shows the fill byte 7
    // four times. Offset 36 is the first one past them and must come from the program instead.
    EXPECT_EQ(network.Get32(32), 0x07070707u);
    EXPECT_EQ(network.Get32(36), 600u);

    // Plug-ins 4.0: the stored values stay, the use-VST switch is the running one.
    WriteAll(fs::path(Home()) / "p", Chunk("plpD", Float(4.0f) + std::string(4224, 0)));
    CVELMOPlugInsPref plugIns;
    ASSERT_EQ(load(plugIns, fs::path(Home()) / "p"), 0);
    // A stored zero is kept as it is, not taken for a missing value. The switch at 162 also lies
    // inside the stored zeros, yet reads 1: in a 4.0 record the bytes at that place are passed
    // over in favour of the running value.
    EXPECT_EQ(plugIns.Get32(144), 0u);
    EXPECT_EQ(plugIns.Get16(162), 1);
}

// Commands are numbered per group: 4023 sets the 32-bit value at 144 in the plug-ins group but the
// recordings folder in the general one. What a null argument does also depends on the command:
// some refuse it with a status, while general 4026 accepts it and returns 0.
TEST_F(PreferencesTest, GroupCommands)
{
    CVELMOPlugInsPref plugIns;
    // Remembered so that the refused command can be shown to leave the field alone.
    const std::uint32_t before = plugIns.Get32(144);
    EXPECT_EQ(plugIns.DoCommand(4023, nullptr), kStatusBadArgument);
    EXPECT_EQ(plugIns.Get32(144), before);
    std::int32_t length = 4096;
    EXPECT_EQ(plugIns.DoCommand(4023, &length), 0);
    EXPECT_EQ(plugIns.Get32(144), 4096u);
    EXPECT_EQ(plugIns.DoCommand(4029, nullptr), kStatusMissingObject) << "no VST plug-in manager";

    CGeneralVELMOPref general;
    EXPECT_EQ(general.DoCommand(4026, nullptr), 0);
    // 0x10001 has a bit on each side of the 16-bit border; cut to the field it is 0x0001.
    std::int32_t on = 0x10001;
    EXPECT_EQ(general.DoCommand(4026, &on), 0);
    EXPECT_EQ(general.Get16(212), 1) << "the low 16 bits are stored";
    // Spaces and non-ASCII letters have to survive the way into the record and back. The folder is
    // not created here, so the command cannot depend on its being there.
    const FSRef folder{(fs::path(Home()) / "a folder with a long name ünïcode").string()};
    EXPECT_EQ(general.DoCommand(4023, const_cast<FSRef*>(&folder)), 0);
    EXPECT_EQ(general.GetFolderPath(CGeneralVELMOPref::kRecFolder), folder.path);
    const FSRef empty;
    EXPECT_EQ(general.DoCommand(4021, const_cast<FSRef*>(&empty)), kStatusNilPointer);
}

// The plug-in, sampler transfer, editor and audio values the program runs with are saved
// with the preferences and applied again by the next start.
TEST_F(PreferencesTest, PlugInAndSamplerSettingsPersistAndReachTheirOwners)
{
    // One setting of the running program behind a common 64-bit value, so that flags, signed
    // offsets and a colour component go through the same loops. The name only labels a failure.
    struct Setting {
        const char* name;
        std::function<std::int64_t()> get;
        std::function<void(std::int64_t)> set;
        std::int64_t changed;
    };
    // The entries written as 1 minus the current value are worked out while the list is built,
    // before any setter has run, so they differ from a running 0 or 1 whichever it is.
    const std::vector<Setting> settings = {
        {"VST user folder", [] { return std::int64_t{CVSTPlugInManager::GetSearchUserFolderFlag()}; },
         [](std::int64_t v) { CVSTPlugInManager::SetSearchUserFolderFlag(v != 0); }, 0},
        {"VST database", [] { return std::int64_t{CVSTPlugInManager::GetUseVST_DBFlag()}; },
         [](std::int64_t v) { CVSTPlugInManager::SetUseVST_DBFlag(v != 0); }, 0},
        {"LV2", [] { return std::int64_t{CAUPlugInManager::GetMacOSXSearchAUFlag()}; },
         [](std::int64_t v) { CAUPlugInManager::SetMacOSXSearchAUFlag(v != 0); }, 0},
        {"off-line buffer", [] { return std::int64_t{CEPrmsProcessEffx::GetDefaultBufferLength()}; },
         [](std::int64_t v) { CEPrmsProcessEffx::SetDefaultBufferLength(static_cast<std::uint32_t>(v)); }, 8192},
        {"MIDI wait", [] { return std::int64_t{CMIDISampler::GetTicksToWaitMidiMsg()}; },
         [](std::int64_t v) { CMIDISampler::SetTicksToWaitMidiMsg(static_cast<std::uint32_t>(v)); }, 900},
        {"loop offset", [] { return std::int64_t{CSampler::GetUnknownSmplOffsetLoopsLen()}; },
         [](std::int64_t v) { CSampler::SetUnknownSmplOffsetLoopsLen(static_cast<std::int32_t>(v)); }, -12},
        {"SCSI ID", [] { return std::int64_t{CSCSIRxTxPrms::GetDefaultScsiID()}; },
         [](std::int64_t v) { CSCSIRxTxPrms::SetDefaultScsiID(static_cast<std::uint8_t>(v)); }, 3},
        {"CD image dither", [] { return std::int64_t{CPlayList::GetPLDitherOnCDImage()}; },
         [](std::int64_t v) { CPlayList::SetPLDitherOnCDImage(static_cast<std::uint8_t>(v)); },
         1 - CPlayList::GetPLDitherOnCDImage()},
        {"default pause", [] { return std::int64_t{CPlayList::GetPLDefaultPauseValue()}; },
         [](std::int64_t v) { CPlayList::SetPLDefaultPauseValue(static_cast<std::uint32_t>(v)); }, 1500},
        {"copy-protected default", [] { return std::int64_t{CPlayList::GetPLCDTrackCPDefaultValue()}; },
         [](std::int64_t v) { CPlayList::SetPLCDTrackCPDefaultValue(static_cast<std::uint8_t>(v)); },
         1 - CPlayList::GetPLCDTrackCPDefaultValue()},
        {"trim offset", [] { return std::int64_t{CAudioFileEditorDoc::GetOffsetAfterTrim()}; },
         [](std::int64_t v) { CAudioFileEditorDoc::SetOffsetAfterTrim(static_cast<std::uint32_t>(v)); }, 441},
        {"waveform colour", [] { RGBColor c; CXWaveformGUI::GetDefaultWaveformColor(&c); return std::int64_t{c.green}; },
         [](std::int64_t v) { RGBColor c; CXWaveformGUI::GetDefaultWaveformColor(&c);
                              // The colour is read first and only green is replaced, so red and
                              // blue go back unchanged.
                              c.green = static_cast<std::uint16_t>(v); CXWaveformGUI::SetDefaultWaveformColor(c); },
         0x1234},
        {"recording format", [] { return std::int64_t{CAudioRecorder::GetNewRecAudioFileFormat()}; },
         [](std::int64_t v) { CAudioRecorder::SetNewRecAudioFileFormat(static_cast<std::int16_t>(v)); }, 2},
        {"input channel", [] { return std::int64_t{CAudioInputManager::GetDefaultAssignedInputR()}; },
         [](std::int64_t v) { CAudioInputManager::SetDefaultAssignedInputR(static_cast<std::int32_t>(v)); }, 5},
        {"output channel", [] { return std::int64_t{CAudioOutputManager::GetDefaultAssignedOutputL()}; },
         [](std::int64_t v) { CAudioOutputManager::SetDefaultAssignedOutputL(static_cast<std::int32_t>(v)); }, 3},
    };
    // Taken before the first manager starts, since Initialize may itself apply values from a file.
    std::vector<std::int64_t> original;
    for (const Setting& setting : settings)
        original.push_back(setting.get());
    {
        CVELMOPrefManager first;
        ASSERT_EQ(first.Initialize(CVELMOPrefManager::PreferencesFileName().c_str()), 0);
        // The values go straight to the classes that own them and not into the preference groups,
        // so the save has to gather them from the owners for the second start to find them.
        for (const Setting& setting : settings)
            setting.set(setting.changed);
        ASSERT_EQ(first.DoSavePreferences(), 0);
    }
    // Without this step the second start would find the changed values still in place and the test
    // would pass even if nothing had been read from the file.
    for (std::size_t i = 0; i < settings.size(); ++i)
        settings[i].set(original[i]);
    {
        CVELMOPrefManager next;
        ASSERT_EQ(next.Initialize(CVELMOPrefManager::PreferencesFileName().c_str()), 0);
        for (const Setting& setting : settings)
            EXPECT_EQ(setting.get(), setting.changed) << setting.name;
        // The loop offset sits at 32 in the network record as a signed number; read unsigned, -12
        // is 0xFFFFFFF4.
        EXPECT_EQ(next.GetNetwork()->Get32(32), static_cast<std::uint32_t>(-12));
    }
    // The second start has applied the changed values again, so the originals are put back once
    // more.
    for (std::size_t i = 0; i < settings.size(); ++i)
        settings[i].set(original[i]);
}

// The plug-in settings of a first start name the number of effect slots
// that the master mix and a newly opened document really have.
TEST_F(PreferencesTest, AFirstStartNamesTheEffectSlotsTheChainsGet)
{
    const fs::path file = fs::path(Home()) / "slots.wav";
    ASSERT_TRUE(doctest::WriteLevel(file.string(), 44100, 2, 4410, 0.1f, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    ASSERT_NE(app.GetPrefManager(), nullptr);
    // Read before the document opens, so both chains are measured against the number the start-up
    // itself arrived at.
    const std::uint32_t stored = app.GetPrefManager()->GetPlugIns()->Get32(156);
    CAudioManager* master = app.GetDocumentManager()->GetAudioManager();
    ASSERT_NE(master, nullptr);
    ASSERT_NE(master->GetAudioSendsManager(), nullptr);
    EXPECT_EQ(stored, master->GetAudioSendsManager()->GetNumOfEffectSlots());
    ASSERT_EQ(app.OpenDocument(file.string()), 0);
    // The document list may hold other kinds of documents or closed ones, which the loop skips.
    // The count shows that exactly one open editor was really compared, since a loop that matched
    // nothing would pass silently.
    int editors = 0;
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
        if (auto* editor = dynamic_cast<CAudioFileEditorDoc*>(document); editor != nullptr && !editor->IsClosed()) {
            ++editors;
            ASSERT_NE(editor->GetAudioGeneratorRef(), nullptr);
            ASSERT_NE(editor->GetAudioGeneratorRef()->GetAudioSendsManager(), nullptr);
            EXPECT_EQ(stored, editor->GetAudioGeneratorRef()->GetAudioSendsManager()->GetNumOfEffectSlots());
        }
    EXPECT_EQ(editors, 1);
    EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
}

// A record of 3.5 keeps its stored values; the extensions and the CD-track
// flag defaults, which 3.5 did not have, are the running program's.
TEST_F(PreferencesTest, AnOlderEditorRecordTakesTheFieldsItLacksFromTheProgram)
{
    // The running defaults are the reverse of the flags stored at 129 and 131, and the running
    // extension differs from the stored one, so each result shows which side it came from.
    CPlayList::SetPLCDTrackPEDefaultValue(1);
    CPlayList::SetPLCDTrackCPDefaultValue(0);
    // A Pascal string: the first byte is the number of characters that follow.
    const unsigned char aiff[] = "\x04.aif";
    CAudioFileFactory::SetAIFFFileExtension(aiff);

    // The record has the full 1040 bytes, so the later fields are present in the file and must be
    // left out because of its version, not for want of data. Numbers are high byte first: 04 D2 is
    // 1234 and 0B B8 is 3000.
    std::string record(1040, 0);
    record[1] = 1;                                // level mode 1
    record[5] = 1;                                // keep the marker centred
    record[10] = 0x04, record[11] = static_cast<char>(0xD2); // 1234 frames before a trim
    record[16] = 0x12, record[17] = 0x34;         // waveform red
    record[61] = 0;                               // no dither on the CD image
    record[125] = 1;                              // use the default pause
    record[126] = 0x0B, record[127] = static_cast<char>(0xB8); // 3000 ms
    // Six bytes replace six, the length byte and five characters, so the fields behind keep their
    // places.
    record.replace(76, 6, "\x05.aiff");           // a stored extension 3.5 did not have
    record[129] = 0, record[131] = 1;             // stored flags 3.5 did not have
    WriteAll(fs::path(Home()) / "e", Chunk("edpD", Float(3.5f) + record));

    CVELMOEditorPref old;
    {
        CFile file(FSRef{(fs::path(Home()) / "e").string()});
        ASSERT_EQ(file.OpenDataFork(0), 0);
        ASSERT_EQ(old.LoadDataFromFile(&file), 0);
        file.CloseDataFork();
    }
    // The first five checks read what the record stored; the extension and the two flags after
    // them must be the running program's.
    EXPECT_EQ(old.Get16(CVELMOEditorPref::kLevelMode), 1);
    EXPECT_EQ(old.Get16(CVELMOEditorPref::kFollowMode), 1);
    EXPECT_EQ(old.Get32(CVELMOEditorPref::kTrimBefore), 1234u);
    EXPECT_EQ(old.GetColor(CVELMOEditorPref::kWaveformColor).red, 0x1234);
    EXPECT_EQ(old.Get16(CVELMOEditorPref::kDefaultPause), 3000);
    EXPECT_EQ(old.GetExtension(CVELMOEditorPref::kAIFFExtension), ".aif");
    EXPECT_EQ(old.Get16(CVELMOEditorPref::kEmphasisDefault), 1);
    EXPECT_EQ(old.Get16(CVELMOEditorPref::kCopyProtDefault), 0);

    // BroadcastData hands the loaded values to the classes that use them, so the checks below ask
    // those classes and no longer the record.
    ASSERT_EQ(old.BroadcastData(), 0);
    EXPECT_EQ(CPlayList::GetPLDefaultPauseValue(), 3000u);
    EXPECT_EQ(CPlayList::GetPLUseDefaultPauseValue(), 1);
    EXPECT_EQ(CPlayList::GetPLDitherOnCDImage(), 0);
    EXPECT_EQ(CAudioFileEditorDoc::GetOffsetBeforeTrim(), 1234u);
    RGBColor waveform;
    CXWaveformGUI::GetDefaultWaveformColor(&waveform);
    EXPECT_EQ(waveform.red, 0x1234);
}

// A damaged editor record must not leave new recordings without a file
// format or a sample resolution, or the recorders cannot make their files and
// the master output recorder fails at start-up: such a value gives way to the
// program's own, while the record's other values are kept and the file is not
// made again.
TEST_F(PreferencesTest, ARecordingFormatOrResolutionOutOfRangeGivesWayToTheProgramsOwn)
{
    // The first pair is written to the file, the second is what the recorder must hold after the
    // start.
    struct Case {
        const char* name;
        std::int16_t format, resolution;
        std::int16_t wantFormat, wantResolution;
    };
    // The running pair is format 1 and resolution 2, and each field is judged alone: with format
    // 55 and resolution 5, the format falls back to 1 while the 5 is kept.
    const Case cases[] = {
        {"WAVE, 24-bit", 2, 3, 2, 3},
        {"an unknown format", 55, 5, 1, 5},
        {"no format", 0, 4, 1, 4},
        {"a negative resolution", 3, -3, 3, 2},
        {"a resolution past 32-bit float", 2, 20, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, since the one before has applied its own values. The pause of
        // 2000 differs from the 1500 in the record, so the check on it shows that the record was
        // applied at all.
        CAudioRecorder::SetNewRecAudioFileFormat(1);
        CAudioRecorder::SetNewRecSampleResolution(2);
        CPlayList::SetPLDefaultPauseValue(2000);
        std::string record(1040, 0);
        // High byte first, and the sign travels with it: -3 is stored as FF FD.
        record[CVELMOEditorPref::kRecFormat] = static_cast<char>(c.format >> 8);
        record[CVELMOEditorPref::kRecFormat + 1] = static_cast<char>(c.format);
        record[CVELMOEditorPref::kRecResolution] = static_cast<char>(c.resolution >> 8);
        record[CVELMOEditorPref::kRecResolution + 1] = static_cast<char>(c.resolution);
        record[CVELMOEditorPref::kDefaultPause] = 0x05;
        record[CVELMOEditorPref::kDefaultPause + 1] = static_cast<char>(0xDC); // 1500 ms
        mAlerts.ClearRecords();
        // All the other groups are present and at accepted versions, so an alert about a rebuild
        // could only come from the editor record.
        WriteAll(PrefsFile(), kMain + Group("gnlD", 3.1f, 2184) + Chunk("edpD", Float(4.1f) + record) +
                                  Group("ntpD", 2.54f, 1064) + Group("plpD", 4.13f, 4224) + Group("aupD", 1.0f, 1908));
        CVELMOPrefManager manager;
        ASSERT_EQ(manager.Initialize(CVELMOPrefManager::PreferencesFileName().c_str()), 0);
        EXPECT_FALSE(SawAlert(ListEntry(12008, 3))) << "the file is kept";
        EXPECT_EQ(CPlayList::GetPLDefaultPauseValue(), 1500u) << "the other values are applied";
        EXPECT_EQ(CAudioRecorder::GetNewRecAudioFileFormat(), c.wantFormat);
        EXPECT_EQ(CAudioRecorder::GetNewRecSampleResolution(), c.wantResolution);
    }
}

// Saved audio files are named with the editor record's extensions: one whose
// length byte runs past its 16-byte field or that holds a folder separator
// or a null gives way to the program's own (with such a file the program
// stopped at start-up), while a sound one is kept.
TEST_F(PreferencesTest, AnExtensionUnfitForAFileNameGivesWayToTheProgramsOwn)
{
    // The field is given as raw bytes, so that the length byte can disagree with the characters
    // behind it.
    struct Case {
        const char* name;
        std::string field; // the length byte and the characters
        const char* want;
    };
    // A 16-byte field holds its length byte and at most 15 characters. The length 0xC8 claims 200,
    // and 0x10 claims 16, just one too many. The string sizes are given explicitly so that the
    // entry with a null keeps the byte after it.
    const Case cases[] = {
        {"a sound one", std::string("\x05.aiff", 6), ".aiff"},
        {"a length past the field", std::string("\xC8.aif", 5), ".aif"},
        {"a length of the whole field", std::string("\x10.aifaifaifaifaif", 17), ".aif"},
        {"a folder separator", std::string("\x04./af", 5), ".aif"},
        {"a null", std::string("\x04.a\0f", 5), ".aif"},
    };
    const auto record = [](const std::string& inField) {
        std::string bytes(1040, 0);
        bytes.replace(CVELMOEditorPref::kAIFFExtension, inField.size(), inField);
        // Written second, so the WAVE extension is whole even after the 17-byte entry, which is
        // one byte longer than its own field.
        bytes.replace(CVELMOEditorPref::kWAVEExtension, 5, std::string("\x04.wav", 5));
        return bytes;
    };
    const auto file = [&record](const std::string& inField) {
        return kMain + Group("gnlD", 3.1f, 2184) + Chunk("edpD", Float(4.1f) + record(inField)) +
               Group("ntpD", 2.54f, 1064) + Group("plpD", 4.13f, 4224) + Group("aupD", 1.0f, 1908);
    };
    // Turns the factory's Pascal string into a std::string by its length byte, so a stray null
    // would show in the comparison instead of ending the text early.
    const auto aiff = [] {
        ConstStringPtr extension = CAudioFileFactory::GetAIFFFileExtension();
        return std::string(reinterpret_cast<const char*>(extension + 1), extension[0]);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back for every case, because the sound extension of the first one replaces it.
        const unsigned char running[] = {4, '.', 'a', 'i', 'f'};
        CAudioFileFactory::SetAIFFFileExtension(running);
        mAlerts.ClearRecords();
        WriteAll(PrefsFile(), file(c.field));
        CVELMOPrefManager manager;
        ASSERT_EQ(manager.Initialize(CVELMOPrefManager::PreferencesFileName().c_str()), 0);
        EXPECT_FALSE(SawAlert(ListEntry(12008, 3))) << "the file is kept";
        EXPECT_EQ(aiff(), c.want);
        // The neighbouring extension shows that an unfit field costs only itself and not the whole
        // record.
        ConstStringPtr wave = CAudioFileFactory::GetWAVEFileExtension();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(wave + 1), wave[0]), ".wav") << "the others are applied";
    }
    // The program starts with such a file.
    WriteAll(PrefsFile(), file(cases[1].field));
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    EXPECT_EQ(aiff(), ".aif");
    EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
}

// The format and resolution chosen for new recordings in the preferences are
// those of new files: the defaults the New Audio File dialog opens with, and
// the extension of a recording's name.
TEST_F(PreferencesTest, TheRecordingFormatChosenReachesNewFilesAndRecordingNames)
{
    InstallEditingServices(); // as the program's start-up does
    // The factory is one shared static instance. It is made here only when there is none, and the
    // flag makes sure that the test disposes only of its own.
    const bool madeFactory = CAudioFileFactory::GetAudioFileFactory() == nullptr;
    if (madeFactory) {
        ASSERT_EQ(CAudioFileFactory::CreateAudioFileFactoryStaticInstance(), 0);
    }
    struct Case {
        const char* name;
        std::int32_t format, resolution;
        OSType type;
        std::uint16_t bits;
        std::uint8_t floats;
        std::string extension;
    };
    // The first two numbers are the codes the preferences store; the rest is what they must turn
    // into. Resolution 2 gives 16 bits, 3 gives 24, and 5 gives 32 with the float flag set, which
    // the bit count alone would not tell.
    const Case cases[] = {
        {"AIFF, 16-bit", 1, 2, kAudioFileTypeAIFF, 16, 0, ".aif"},
        {"WAVE, 24-bit", 2, 3, kAudioFileTypeWAVE, 24, 0, ".wav"},
        {"Sound Designer II, 32-bit float", 3, 5, kAudioFileTypeSDII, 32, 1, ".sd2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVELMOEditorPref editor;
        ASSERT_EQ(editor.DoCommand(4044, const_cast<std::int32_t*>(&c.format)), 0);
        ASSERT_EQ(editor.DoCommand(4045, const_cast<std::int32_t*>(&c.resolution)), 0);
        // The commands only fill this group's record; the broadcast is what brings the choice to
        // the code that makes new files.
        ASSERT_EQ(editor.BroadcastData(), 0);
        CAudioFilePrms prms;
        CXString name;
        ASSERT_EQ(CAudioFileFactory::GetNewAudioFileDefaults(&prms, &name), 0);
        EXPECT_EQ(prms.GetAudioFileType(), c.type);
        EXPECT_EQ(prms.GetBitPerSample(), c.bits);
        EXPECT_EQ(prms.GetAre32BitsFloats(), c.floats);
        EXPECT_EQ(name.GetUTF8(), "Untitled" + c.extension);
        const CXString take("Take");
        const std::string recording = CAudioFileFactory::GetAudioFileFactory()->GetNewRecCFURL(&take);
        // Only the ending is compared, as the folder and the exact name are the factory's
        // business.
        EXPECT_TRUE(recording.ends_with(c.extension)) << recording;
    }
    if (madeFactory)
        CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
}

TEST_F(PreferencesTest, EditorAndAudioCommandsStoreTheirFields)
{
    CVELMOEditorPref editor;
    EXPECT_EQ(editor.DoCommand(4052, nullptr), 0);
    // 0x12345 needs 17 bits; the field keeps the low 16, 0x2345.
    std::int32_t pause = 0x12345;
    EXPECT_EQ(editor.DoCommand(4052, &pause), 0);
    EXPECT_EQ(editor.Get16(CVELMOEditorPref::kDefaultPause), 0x2345) << "cut to the field's 16 bits";
    // The length byte says 20, but the field has room for 15 characters after its own length byte,
    // so the text is cut to ".averylongexten".
    const unsigned char longName[] = "\x14.averylongextension";
    EXPECT_EQ(editor.DoCommand(4049, const_cast<unsigned char*>(longName)), 0);
    EXPECT_EQ(editor.GetExtension(CVELMOEditorPref::kWAVEExtension), ".averylongexten");
    // The command still returns 0 here; that the extension was refused shows only in the field,
    // which keeps the earlier text.
    const unsigned char intoAFolder[] = "\x05./wav";
    EXPECT_EQ(editor.DoCommand(4049, const_cast<unsigned char*>(intoAFolder)), 0);
    EXPECT_EQ(editor.GetExtension(CVELMOEditorPref::kWAVEExtension), ".averylongexten")
        << "an extension that cannot end a file name is not taken";
    RGBColor red{0xFFFF, 0, 0};
    EXPECT_EQ(editor.DoCommand(4034, &red), 0);
    EXPECT_EQ(editor.GetColor(CVELMOEditorPref::kXAxisColor), red);

    CVELMOAudioPref audio;
    // Remembered because the driver is opened before its kind is stored: with no router in this
    // test the opening fails, and the old kind must remain.
    const std::uint32_t kind = audio.Get32(CVELMOAudioPref::kDriverKind);
    std::int32_t alsa = 2;
    EXPECT_EQ(audio.DoCommand(CVELMOAudioPref::kCmdOpenDriver, &alsa), CVELMOAudioPref::kStatusNoDriverRouter);
    EXPECT_EQ(audio.Get32(CVELMOAudioPref::kDriverKind), kind) << "a driver that did not open is not stored";
    EXPECT_EQ(audio.DoCommand(CVELMOAudioPref::kCmdConfigInputs, nullptr), kStatusNilPointer);
    // 0x100 is not zero, but its low byte is, and the field is a single byte, so the flag reads 0.
    std::int32_t on = 0x100;
    EXPECT_EQ(audio.DoCommand(CVELMOAudioPref::kCmdUseDefaultOutputs, &on), 0);
    EXPECT_EQ(audio.Get8(CVELMOAudioPref::kUseDefaultOutputs), 0) << "the low byte";

    // Device identities travel whole up to the length byte's 255 bytes, cut
    // on a character boundary.
    std::string longUID = "ALSA:" + std::string(249, 'x') + "é";
    CCoreAudioDriver::SetDefaults(0, "ALSA:hw:1,0 ü", longUID);
    // The identities are set on the driver class, and CollectData is what brings them into the
    // record.
    ASSERT_EQ(audio.CollectData(), 0);
    EXPECT_EQ(audio.GetCoreAudioUseDefaultIODevFlag(), 0);
    EXPECT_EQ(audio.GetInputDeviceUID(), "ALSA:hw:1,0 ü");
    EXPECT_EQ(audio.GetOutputDeviceUID(), longUID.substr(0, 254));
}

// Confirmed colours reach the waveforms that are open already.
TEST_F(PreferencesTest, NewColoursRedrawTheOpenWaveforms)
{
    const std::string path = (fs::path(Home()) / "open.wav").string();
    doctest::SoundData data;
    data.rate = 44100;
    data.channels = 2;
    data.frames = 20000;
    // 20000 frames of two channels make 40000 samples.
    data.samples.assign(40000, 0.25f);
    ASSERT_TRUE(doctest::WriteSound(path, data, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    // Stands in for the real dialogs, so no question can hold up the test. It is installed before
    // the program starts and outlives it; the inner block ends the program before the previous
    // dialogs return.
    ScriptedFileDialogs dialogs;
    FileDialogs* previous = FileDialogs::Install(&dialogs);
    {
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        ASSERT_EQ(app.OpenDocument(path), 0);
        std::vector<CXWaveformGUI*> views;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* view = dynamic_cast<CXWaveformGUI*>(widget))
                views.push_back(view);
        // With no view found, the colour loop below would check nothing and still pass.
        ASSERT_FALSE(views.empty());

        // This group is separate from the one in the program's own manager, so the open views get
        // the colour through the broadcast alone.
        CVELMOEditorPref editor;
        const RGBColor teal{0x0000, 0x8080, 0x8080};
        ASSERT_EQ(editor.DoCommand(4030, const_cast<RGBColor*>(&teal)), 0);
        ASSERT_EQ(editor.BroadcastData(), 0);
        for (const CXWaveformGUI* view : views)
            EXPECT_EQ(view->GetWaveformColor(), teal);
        // Answers held ready for questions about unsaved changes while the program quits.
        for (int i = 0; i < 4; ++i)
            dialogs.QueueSaveChanges(SaveChangesChoice::kDontSave);
        app.DoQuit(TypeCode("ask "));
        // Qt deletes objects given to deleteLater only when their deferred-delete events are
        // handled. Sending them here, for all receivers, lets those objects go while the program
        // object still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    FileDialogs::Install(previous);
}

// The pre-emphasis and copy-permitted defaults have one meaning from the
// preferences to the tracks: a track made while copying is permitted is not
// copy protected. The stored preference keeps the permitted sense, the
// PlayList file the protected one, and both read back as they were written.
TEST_F(PreferencesTest, CDTrackFlagDefaultsReachNewTracksInOneSense)
{
    // The file factory of this test only, when the program has none.
    struct OwnFactory {
        bool made = CAudioFileFactory::GetAudioFileFactory() == nullptr &&
                    CAudioFileFactory::CreateAudioFileFactoryStaticInstance() == 0;
        // A failed ASSERT leaves the test function at once. Being a destructor, this runs on that
        // path too, and it leaves alone a factory that was there before.
        ~OwnFactory()
        {
            if (made)
                CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
        }
    } factory;
    ASSERT_NE(CAudioFileFactory::GetAudioFileFactory(), nullptr);
    const fs::path tone = fs::path(Home()) / "tone.aif";
    ASSERT_TRUE(doctest::WriteLevel(tone.string(), 44100, 2, 44100, 0.25f, SF_FORMAT_AIFF | SF_FORMAT_PCM_16));

    struct Case {
        std::int32_t emphasis;
        std::int32_t permitted;
    };
    // All four pairs are needed: when both flags are equal, an exchange of the two would go
    // unseen, and the unequal pairs bring it to light.
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << "emphasis " << c.emphasis << ", permitted " << c.permitted);
        {
            CVELMOPrefManager first;
            ASSERT_EQ(first.Initialize(CVELMOPrefManager::PreferencesFileName().c_str()), 0);
            // The group belongs to the manager, so the pointer is used only inside this block.
            CVELMOEditorPref* editor = first.GetEditor();
            ASSERT_EQ(editor->DoCommand(4053, const_cast<std::int32_t*>(&c.emphasis)), 0);
            ASSERT_EQ(editor->DoCommand(4054, const_cast<std::int32_t*>(&c.permitted)), 0);
            // Saving writes the values the running program holds, so the commands' values have to
            // reach it before the save.
            ASSERT_EQ(editor->BroadcastData(), 0);
            ASSERT_EQ(first.DoSavePreferences(), 0);
        }
        // Despite the CP in its name, this default has the permitted sense; the protected sense is
        // its reverse. With copying permitted the first is 1 and the second 0.
        EXPECT_EQ(CPlayList::GetPLCDTrackCPDefaultValue(), c.permitted);
        EXPECT_EQ(CPlayList::GetPLCDTrackCopyProtectedDefault(), c.permitted != 0 ? 0 : 1);
        const CAudioCDTrackInfo description;
        EXPECT_EQ(description.GetCopyPermitted(), c.permitted);
        EXPECT_EQ(description.GetPreEmphasis(), c.emphasis);

        // The stored field holds the permitted flag as the pane set it.
        const std::string stored = ReadAll(PrefsFile());
        const std::size_t chunk = stored.find("edpD");
        ASSERT_NE(chunk, std::string::npos);
        // Skips the ID and length, eight bytes, and the four-byte version, to where the record's
        // own offsets begin. The flags are 16-bit and high byte first, so the value is in the
        // second byte of each.
        const std::size_t body = chunk + 8 + 4;
        EXPECT_EQ(static_cast<unsigned char>(stored[body + CVELMOEditorPref::kEmphasisDefault + 1]), c.emphasis);
        EXPECT_EQ(static_cast<unsigned char>(stored[body + CVELMOEditorPref::kCopyProtDefault + 1]), c.permitted);

        // A new track takes the defaults; the PlayList file keeps them
        // whatever the defaults are when it is read.
        auto* playList = new CPlayList();
        ASSERT_EQ(playList->Initialize(nullptr, 0, CPlayList::kDefaultBufferFrames, 0), 0);
        doctest::AddFileRegion(playList, tone.string());
        ASSERT_EQ(playList->GetCDTracksCount(), 1u);
        // CD indexes count from 1, so this is the only track.
        const CPlayListCDTrackPrms* track = playList->GetCDTrackPrmsByCDIndex(1);
        EXPECT_EQ(track->IsCDTrackCopyProtected(), c.permitted != 0 ? 0 : 1);
        EXPECT_EQ(track->HasCDTrackEmphasis(), c.emphasis);
        MemoryStream stream;
        std::uint32_t length = 0;
        ASSERT_EQ(playList->WriteProjectData(&stream, &length), 0);
        // The playlist is given up through Release rather than delete, and the track pointer taken
        // from it is not used after this.
        playList->Release(nullptr);

        // Both defaults are reversed before the file is read back, so a track that took them in
        // place of its stored flags would fail the checks below.
        CPlayList::SetPLCDTrackCPDefaultValue(c.permitted != 0 ? 0 : 1);
        CPlayList::SetPLCDTrackPEDefaultValue(c.emphasis != 0 ? 0 : 1);
        auto* reread = new CPlayList();
        ASSERT_EQ(reread->Initialize(nullptr, 0, CPlayList::kDefaultBufferFrames, 0), 0);
        // Writing has left the stream at its end; reading has to begin at the start.
        stream.Rewind();
        ASSERT_EQ(reread->ReadProjectData(&stream, nullptr), 0);
        ASSERT_EQ(reread->GetCDTracksCount(), 1u);
        EXPECT_EQ(reread->GetCDTrackPrmsByCDIndex(1)->IsCDTrackCopyProtected(), c.permitted != 0 ? 0 : 1);
        EXPECT_EQ(reread->GetCDTrackPrmsByCDIndex(1)->HasCDTrackEmphasis(), c.emphasis);
        reread->Release(nullptr);

        // The stored preference brings the defaults back.
        CVELMOPrefManager next;
        ASSERT_EQ(next.Initialize(CVELMOPrefManager::PreferencesFileName().c_str()), 0);
        EXPECT_EQ(CPlayList::GetPLCDTrackCPDefaultValue(), c.permitted);
        EXPECT_EQ(CPlayList::GetPLCDTrackPEDefaultValue(), c.emphasis);
    }
}
