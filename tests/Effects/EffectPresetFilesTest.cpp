// Program and bank files through the file dialogs, and the program control
// that windows bind to.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CAudioEffectPrg.h"
#include "CAudioEffectPrgControl.h"
#include "CManagerGUI.h"
#include "FileSystem.h"
#include "ScriptedAlertPresenter.h"
#include "ScriptedFileDialogs.h"
#include "TestEffect.h"

namespace fs = std::filesystem;

namespace {

// Runs saving and loading of programs and banks against real files in a private folder, with
// scripted dialogs and a counting alert presenter in place of the user. Tests queue a dialog
// answer, call the effect or the program control, then look at the dialog request, the file on
// disk, the effect's values and the number of alerts. The scripted dialogs are installed globally,
// so TearDown has to put the former ones back before the fixture's own are destroyed. The later
// tests damage saved files byte by byte and expect the effect to stay unchanged.
class EffectPresetFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Install returns the dialogs that were active; they are kept for TearDown.
        mPrevious = FileDialogs::Install(&mDialogs);
        // The process ID keeps test processes that run side by side out of each other's folder.
        mFolder = fs::temp_directory_path() / ("velmora-presets-" + std::to_string(::getpid()));
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
    }
    void TearDown() override
    {
        FileDialogs::Install(mPrevious);
        fs::remove_all(mFolder);
    }
    std::string PathOf(const char* inName) const { return (mFolder / inName).string(); }
    static std::vector<char> Bytes(const std::string& inPath)
    {
        std::ifstream file(inPath, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    ScriptedFileDialogs mDialogs;
    FileDialogs* mPrevious = nullptr;
    ScriptedAlertPresenter mAlerts;
    // Declared after mAlerts, which it refers to, and therefore destroyed before it.
    AlertPresenter::Installer mInstaller{mAlerts};
    fs::path mFolder;
};

// Keeps the message numbers in order of arrival, so a test can check both what was sent and how
// often.
class ProgramsView : public CManagerGUI {
public:
    void ListenFromManager(std::int32_t inMessage, const void*) override { mMessages.push_back(inMessage); }
    std::vector<std::int32_t> mMessages;
};

// Goes through the command, the same way a caller outside the effect would set a value.
void SetValue(TestEffect& ioEffect, std::int32_t inIndex, float inValue)
{
    CAudioEffect::SetParameterMsg message{inIndex, inValue};
    ioEffect.DoCommand(kEffCmdSetParameterValue, &message);
}

} // namespace

TEST_F(EffectPresetFilesTest, SaveDialogsProposeUntitledWithTheRightTypeAndSaveWhatTheUserChose)
{
    TestEffect effect(TypeCode("Tst1"), 2, 3);
    // No answer is queued yet, and the scripted dialog then acts as cancelled. The qualified name
    // calls the base's dialog version directly, without virtual dispatch.
    EXPECT_EQ(effect.CEffxPresetUser::DoSavePreset(nullptr, nullptr), kStatusUserCanceled);
    EXPECT_EQ(effect.CEffxPresetUser::DoSaveBank(nullptr, nullptr), kStatusUserCanceled);
    ASSERT_EQ(mDialogs.GetAsked().size(), 2u);
    EXPECT_EQ(mDialogs.GetAsked()[0].defaultName, "Untitled.prg");
    EXPECT_EQ(mDialogs.GetAsked()[0].fileType, CEffxPresetUser::kPresetFileType);
    EXPECT_EQ(mDialogs.GetAsked()[1].defaultName, "Untitled.bnk");
    EXPECT_EQ(mDialogs.GetAsked()[1].fileType, CEffxPresetUser::kBankFileType);
    EXPECT_FALSE(fs::exists(PathOf("Untitled.prg"))) << "a cancelled dialog saves nothing";

    SetValue(effect, 1, 0.5f);
    const CXString name("Mine.prg");
    mDialogs.QueuePutFile({true, PathOf("Mine.prg"), false});
    ASSERT_EQ(effect.CEffxPresetUser::DoSavePreset(nullptr, &name), 0);
    EXPECT_EQ(mDialogs.GetAsked().back().defaultName, "Mine.prg");
    // 28 bytes of header fields, 28 of name and 3 values of 4 bytes make 68.
    EXPECT_EQ(Bytes(PathOf("Mine.prg")).size(), 68u) << "a 3-parameter program";
    FileInfo info;
    ASSERT_EQ(FileSystem::GetFileInfo(PathOf("Mine.prg"), info), 0);
    EXPECT_EQ(info.fileType, CEffxPresetUser::kPresetFileType);
    EXPECT_EQ(info.fileCreator, CEffxPresetUser::kEffectFileCreator);

    // Loaded back through the open dialog into the current program.
    SetValue(effect, 1, 0.0f);
    mDialogs.QueueChooseFile(PathOf("Mine.prg"));
    ASSERT_EQ(effect.CEffxPresetUser::DoLoadPreset(nullptr), 0);
    // The value was set to 0 before loading, so 0.5 can only come from the file.
    EXPECT_EQ(effect.GetParameterValue(1), 0.5f);
}

TEST_F(EffectPresetFilesTest, OpenDialogsOfferTheirTypesAndExtensions)
{
    TestEffect effect(TypeCode("Tst1"), 2, 3);
    mDialogs.QueuePutFile({true, PathOf("typed"), false});
    ASSERT_EQ(effect.CEffxPresetUser::DoSaveBank(nullptr, nullptr), 0);
    // All copies hold the bytes of a bank, whatever their extension says.
    for (const char* name : {"other.txt", "other.fxb", "other.bnk", "other.prg"})
        fs::copy_file(PathOf("typed"), PathOf(name));
    // With default file info these two have only their name for the filter to judge by.
    FileSystem::SetFileInfo(PathOf("other.txt"), FileInfo{});
    FileSystem::SetFileInfo(PathOf("other.prg"), FileInfo{});

    struct Case {
        const char* file;
        bool bank;
        bool offered;
    };
    const Case cases[] = {
        {"typed", true, true},      // type 'AFxB', no extension
        {"other.fxb", true, true},  // another host's bank
        {"other.bnk", true, true},
        {"other.txt", true, false},
        {"other.prg", true, false}, // a program name in the bank dialog
        {"other.prg", false, true},
        {"typed", false, false},    // a bank's type in the program dialog
    };
    // The load status is ignored on purpose: other.prg is offered as a program although it holds a
    // bank, and only the filter's answer is under test.
    for (const Case& c : cases) {
        mDialogs.QueueChooseFile(PathOf(c.file));
        if (c.bank)
            effect.CEffxPresetUser::DoLoadBank(nullptr);
        else
            effect.CEffxPresetUser::DoLoadPreset(nullptr);
        // Each load asks one dialog, so the last request belongs to this case.
        EXPECT_EQ(!mDialogs.GetAsked().back().refusedByFilter, c.offered) << c.file << (c.bank ? " bank" : " program");
    }
}

TEST_F(EffectPresetFilesTest, FailuresAreAlertedAndLeaveFilesAndEffectAsTheyWere)
{
    TestEffect other(TypeCode("Othr"), 2, 3);
    ASSERT_EQ(other.DoSaveBank(PathOf("other.bnk"), false), 0);
    TestEffect effect(TypeCode("Tst1"), 2, 3);
    SetValue(effect, 0, 0.25f);
    // The bank carries the ID 'Othr' and is refused before the 0.25 set above is touched.
    EXPECT_EQ(effect.DoLoadBank(PathOf("other.bnk")), kStatusFxForeignEffect);
    EXPECT_EQ(effect.GetParameterValue(0), 0.25f);
    EXPECT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_EQ(effect.DoLoadBank(PathOf("missing.bnk")), kStatusAssertion);

    // A save that fails (a chunk effect with no state) keeps the old file.
    const std::vector<char> before = Bytes(PathOf("other.bnk"));
    TestEffect empty(TypeCode("Tst1"), 0, 0, true);
    EXPECT_NE(empty.DoSaveBank(PathOf("other.bnk"), true), 0);
    EXPECT_EQ(Bytes(PathOf("other.bnk")), before);
    // One alert each for the foreign bank, the missing file and the failed save.
    EXPECT_EQ(mAlerts.GetCount(), 3u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(mFolder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order; sorted, the name with the leading dot comes first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"._other.bnk", "other.bnk"})) << "no temporary is left";
}

TEST_F(EffectPresetFilesTest, ProgramControlWithoutAnEffect)
{
    CAudioEffectPrgControl control;
    Str255 name = {0};
    EXPECT_FALSE(control.IsAudioEffectLoaded());
    EXPECT_EQ(control.GetAudioEffectName(name), kStatusMissingObject);
    // Str255 keeps its length in byte 0 and the text from byte 1. The placeholder is filled in
    // even though the call reports a failure.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), " -");
    EXPECT_EQ(control.GetNumOfPrograms(), 0u);
    EXPECT_EQ(control.GetProgramName(0, name), kStatusMissingObject);
    // Without an effect, queries answer a missing object, while calls that would change programs
    // answer a foreign effect.
    EXPECT_EQ(control.DoSetProgram(1), kStatusFxForeignEffect);
    EXPECT_EQ(control.DoLoadDefaultBank(), kStatusFxForeignEffect);
    EXPECT_EQ(control.DoCommand(kPrgCmdLoadPreset, nullptr), 0);
}

TEST_F(EffectPresetFilesTest, ProgramControlHoldsItsEffectAndTellsItsViews)
{
    auto* first = new TestEffect(TypeCode("Tst1"), 3, 2);
    auto* second = new TestEffect(TypeCode("Tst2"), 2, 2);
    {
        CAudioEffectPrgControl control;
        control.SetAudioEffect(first);
        // One reference belongs to the test since new, the other to the control.
        EXPECT_EQ(first->GetNumOfReferences(), 2);
        control.SetAudioEffect(second);
        EXPECT_EQ(first->GetNumOfReferences(), 1) << "the old effect was released";
        EXPECT_EQ(second->GetNumOfReferences(), 2);
        ProgramsView view;
        // Bound only after both SetAudioEffect calls, so the messages checked below come from the
        // commands alone.
        ASSERT_EQ(view.SetManager(&control), 0);

        std::uint32_t program = 1;
        ASSERT_EQ(control.DoCommand(kPrgCmdSetProgram, &program), 0);
        EXPECT_EQ(second->GetCurrentProgram(), 1u);
        EXPECT_EQ(control.DoCommand(kPrgCmdSetProgram, nullptr), kStatusBadArgument);
        Str255 name = {0};
        ASSERT_EQ(control.GetProgramName(name), 0);
        // Program numbers start at 0 and the default names at 1, so program 1 is "Program 2".
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Program 2");

        mDialogs.QueueChooseFile("");
        EXPECT_EQ(control.DoCommand(kPrgCmdLoadBank, nullptr), kStatusUserCanceled);
        // Three commands, two messages: the null argument is refused silently, while the cancelled
        // bank dialog still announces a change of programs.
        EXPECT_EQ(view.mMessages, (std::vector<std::int32_t>{kPrgCmdSetProgram, kPrgMsgProgramsChanged}));
        view.SetManager(nullptr);
    }
    EXPECT_EQ(second->GetNumOfReferences(), 1) << "destroying the control released its effect";
    // Gives up the test's own references; neither effect may be used afterwards.
    first->Release(nullptr);
    second->Release(nullptr);
}

namespace {

// A preset or a bank that is cut short, saved by another effect or holding a
// value that is no number: the effect keeps every value and its program, and
// the user is told once.
TEST_F(EffectPresetFilesTest, TruncatedOrForeignPresetsAndBanksLeaveTheEffectAsItWasWithAnAlert)
{
    TestEffect other(TypeCode("Othr"), 2, 3);
    ASSERT_EQ(other.DoSavePreset(PathOf("other.prg"), false), 0);
    ASSERT_EQ(other.DoSaveBank(PathOf("other.bnk"), false), 0);
    TestEffect same(TypeCode("Tst1"), 2, 3);
    ASSERT_EQ(same.DoSavePreset(PathOf("own.prg"), false), 0);
    ASSERT_EQ(same.DoSaveBank(PathOf("own.bnk"), false), 0);
    // Writes the first inKeep bytes of one file to another. ASSERT_GT leaves only the lambda when
    // it fails, not the test, and needs it to return void.
    auto cut = [this](const char* inFrom, const char* inTo, std::size_t inKeep) {
        std::vector<char> bytes = Bytes(PathOf(inFrom));
        ASSERT_GT(bytes.size(), inKeep);
        bytes.resize(inKeep);
        std::ofstream(PathOf(inTo), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    // 10 bytes end inside the third header field, the record kind.
    cut("own.prg", "header.prg", 10);
    // Two bytes less split the last value: the program shrinks from 68 to 66 bytes, the bank below
    // from 292 to 290.
    cut("own.prg", "values.prg", Bytes(PathOf("own.prg")).size() - 2);
    cut("own.bnk", "header.bnk", 10);
    cut("own.bnk", "programs.bnk", Bytes(PathOf("own.bnk")).size() - 2);
    // A value that is no number (NaN, infinity) in place of the second one:
    // at the values of a program, at those of a bank's first program.
    auto spoil = [this](const char* inFrom, const char* inTo, std::size_t inValues, std::uint32_t inBits) {
        std::vector<char> bytes = Bytes(PathOf(inFrom));
        // Skips the first value: 56 + 4 puts the bad bits at byte 60 of a program.
        const std::size_t at = inValues + 4;
        ASSERT_GE(bytes.size(), at + 4);
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(inBits >> (24 - 8 * i));
        std::ofstream(PathOf(inTo), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    // 0x7fc00000 is a float NaN and 0xff800000 is negative infinity; both are written most
    // significant byte first.
    spoil("own.prg", "nan.prg", 56, 0x7fc00000u);
    spoil("own.prg", "infinite.prg", 56, 0xff800000u);
    // A bank's first program starts after the 156-byte header, so its values start at byte 212.
    spoil("own.bnk", "nan.bnk", 156 + 56, 0x7fc00000u);

    const struct {
        const char* file;
        bool bank;
    } cases[] = {{"other.prg", false},    {"header.prg", false},   {"values.prg", false}, {"nan.prg", false},
                 {"infinite.prg", false}, {"other.bnk", true},     {"header.bnk", true},  {"programs.bnk", true},
                 {"nan.bnk", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TestEffect effect(TypeCode("Tst1"), 2, 3);
        // The spoiled value is the second one, so the values before and after it are watched. A
        // load that applied values while still reading would overwrite the 0.25.
        SetValue(effect, 0, 0.25f);
        SetValue(effect, 2, 0.75f);
        // The presenter is shared by all cases, so only the difference counts.
        const std::size_t alertsBefore = mAlerts.GetCount();
        const OSStatus status = c.bank ? effect.DoLoadBank(PathOf(c.file)) : effect.DoLoadPreset(PathOf(c.file));
        EXPECT_NE(status, 0);
        EXPECT_EQ(effect.GetParameterValue(0), 0.25f);
        EXPECT_EQ(effect.GetParameterValue(2), 0.75f);
        EXPECT_EQ(effect.GetCurrentProgram(), 0u);
        EXPECT_EQ(mAlerts.GetCount(), alertsBefore + 1) << "one alert tells the user";
    }
}

} // namespace
