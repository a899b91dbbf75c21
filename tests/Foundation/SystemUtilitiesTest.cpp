// Buffer arrays, system version tests, key classes, repeated dialogs, texts
// of the resources and URL launching.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "AlertTestSupport.h"
#include "CInternetUtilities.h"
#include "CMacKeyboardUtilities.h"
#include "CMacOSUtilities.h"
#include "CRepeatedDialogsDisplayer.h"
#include "CResourceUtilities.h"
#include "CSIMDUtilities.h"
#include "CUtilities.h"
#include "CWindowUtilities.h"
#include "Gestalt.h"
#include "LString.h"
#include "StatusCodes.h"

// Checks the small system helpers: aligned sample buffers, version and processor tests, key
// classes, repeated dialogs, resource texts and the opening of web addresses. Tests that depend on
// the machine replace what the helper asks: scripted Gestalt answers stand for the system version,
// temporary resource files for the program's texts, and a shell script on the PATH for the opener.
// These replacements are shared by the whole process, so they are set before the helper is called
// and put back afterwards. Refusals are checked by status and also by what they leave behind, such
// as a null pointer or an empty text.
TEST(CUtilitiesBufferArray, AllocatesZeroedAlignedChannels)
{
    float** buffers = nullptr;
    ASSERT_EQ(CUtilities::AllocateBufferArray(buffers, 2, 1000), 0);
    ASSERT_NE(buffers, nullptr);
    for (int channel = 0; channel < 2; ++channel) {
        // The alignment holds for the samples of each channel, not for the array of channel
        // pointers.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffers[channel]) % 64, 0u);
        for (int frame = 0; frame < 1000; ++frame)
            ASSERT_EQ(buffers[channel][frame], 0.0f);
        // Writes the last of the 1000 samples, so that a memory checker would report a buffer one
        // frame short.
        buffers[channel][999] = 1.0f; // writable to the end
    }
    // The array does not carry its channel count, so the caller passes it again. The pointer is
    // set to null, which makes the second call harmless.
    CUtilities::DisposeBufferArray(buffers, 2);
    EXPECT_EQ(buffers, nullptr);
    CUtilities::DisposeBufferArray(buffers, 2); // a null array does nothing
}

TEST(CUtilitiesBufferArray, RefusesEmptySizesAndLeavesThePointerNull)
{
    struct Case {
        std::uint16_t channels;
        std::uint32_t frames;
    };
    // No channels and no frames are tried apart, so that neither zero can hide behind the other.
    for (const Case& c : {Case{0, 10}, Case{2, 0}}) {
        float** buffers = nullptr;
        EXPECT_EQ(CUtilities::AllocateBufferArray(buffers, c.channels, c.frames), ToShortStatus(kErrAssertion));
        EXPECT_EQ(buffers, nullptr);
    }
}

TEST(CUtilities, NamesColoursAndWindowPosition)
{
    Str255 name;
    EXPECT_EQ(CUtilities::GetApplicationName(name), 0);
    // Byte 0 of the name holds the length and the text starts at byte 1 without a terminator, so
    // the length has to be passed along.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Velmora");
    EXPECT_EQ(CUtilities::GetProcessSignature(), TypeCode("QrM+"));

    RGBColor colour;
    CUtilities::SetRGBColor(colour, 1, 2, 65535);
    EXPECT_EQ(colour, (RGBColor{1, 2, 65535}));

    std::int16_t first = 0;
    std::int16_t second = 0;
    CWindowUtilities::GetDefaultWindPos(first, second);
    EXPECT_EQ(first, 148);
    EXPECT_EQ(second, 48);

    void* block = CUtilities::AlignedMalloc(100);
    EXPECT_NE(block, nullptr);
    CUtilities::AlignedFree(block);
    CUtilities::AlignedFree(nullptr);
}

class SystemVersionTest : public ::testing::Test {
protected:
    // Scripted answers last until they are reset; the test of the running system, which sets none,
    // would otherwise read the previous table's last row.
    void TearDown() override { GestaltAnswers::Reset(); }
};

TEST_F(SystemVersionTest, RunningSystemFromTheVersion)
{
    struct Case {
        OSErr status;
        std::int32_t version;
        std::int32_t blueBox;
        std::int16_t system;
        bool carbonX;
        bool panther;
    };
    // The version is written in hex digits, 0x1039 for 10.3.9. From 0x1030 the system is 5, from
    // 0x1020 it is 4 and from 0x1000 it is 3. Version 0x0922 gives 2 with the Blue Box bit and 1
    // without, and a failed question gives 0.
    const Case cases[] = {
        {0, 0x1039, 0, 5, true, true},  {0, 0x1030, 0, 5, true, true},   {0, 0x1028, 0, 4, true, false},
        {0, 0x1020, 0, 4, true, false}, {0, 0x101F, 0, 3, true, false},  {0, 0x1000, 0, 3, true, false},
        {0, 0x0922, 1, 2, false, false}, {0, 0x0922, 0, 1, false, false}, {-5551, 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        GestaltAnswers::SetAnswer(gestaltSystemVersion, c.status, c.version);
        GestaltAnswers::SetAnswer(gestaltBlueBoxAttr, 0, c.blueBox);
        EXPECT_EQ(CMacOSUtilities::GetRunningSystem(), c.system) << std::hex << c.version;
        EXPECT_EQ(CMacOSUtilities::RunningOnCarbonX(), c.carbonX) << std::hex << c.version;
        EXPECT_EQ(CMacOSUtilities::GetRunningOnPantherOrNewer(), c.panther) << std::hex << c.version;
    }
}

TEST_F(SystemVersionTest, ThisSystemPassesEveryVersionTest)
{
    EXPECT_EQ(CMacOSUtilities::GetRunningSystem(), 5);
    EXPECT_TRUE(CMacOSUtilities::RunningOnCarbonX());
}

TEST_F(SystemVersionTest, VectorUnitFromTheProcessorFeatures)
{
    GestaltAnswers::SetAnswer(gestaltPowerPCProcessorFeatures, 0, 1 << 4);
    // The answer is kept by this call, so it is made again after each change of the scripted
    // features.
    CSIMDUtilities::Initialize();
    CMacOSUtilities::InitIsAltiVecAvailable();
    EXPECT_TRUE(CSIMDUtilities::AltivecAvailable());
    EXPECT_EQ(gIsAltiVecAvailable, 1);

    // Sets all the bits except bit 4: other processor features must not pass for the vector unit.
    GestaltAnswers::SetAnswer(gestaltPowerPCProcessorFeatures, 0, ~(1 << 4));
    CSIMDUtilities::Initialize();
    EXPECT_FALSE(CSIMDUtilities::AltivecAvailable());
    // Asks afresh: the global was set to 1 above and is not initialized again, yet the answer
    // follows the new features.
    EXPECT_FALSE(CMacOSUtilities::IsAltiVecAvailable());

    // The bit is set but the question fails, and the failure decides.
    GestaltAnswers::SetAnswer(gestaltPowerPCProcessorFeatures, -5551, 1 << 4);
    EXPECT_FALSE(CMacOSUtilities::IsAltiVecAvailable());
}

TEST(CMacOSUtilities, CompareComponentDescription)
{
    const ComponentDescription a{TypeCode("aufx"), TypeCode("dely"), TypeCode("appl"), 1, 2};
    ComponentDescription b = a;
    // The descriptions now differ in their flags alone, which count just when the last argument
    // asks for them. A different manufacturer counts without it.
    b.componentFlags = 9;
    EXPECT_TRUE(CMacOSUtilities::CompareComponentDescription(a, b, false));
    EXPECT_FALSE(CMacOSUtilities::CompareComponentDescription(a, b, true));
    b = a;
    b.componentManufacturer = TypeCode("VLMA");
    EXPECT_FALSE(CMacOSUtilities::CompareComponentDescription(a, b, false));
}

TEST(CMacKeyboardUtilities, KeyClasses)
{
    // Packs a key as the helpers expect it: the character in the low byte and the key code in the
    // high byte. Character 27 with code 0x47 becomes 0x471B.
    const auto key = [](int inChar, int inKeyCode = 0) {
        return static_cast<std::uint16_t>((inKeyCode << 8) | inChar);
    };
    struct Case {
        std::uint16_t key;
        bool extraEdit;
        bool navigation;
        bool action;
    };
    // Character 27 is shared by two keys: with code 0x35 it is Escape and an action, with 0x47 an
    // extra edit key. The characters 28 and 31 navigate without being extra edit keys.
    const Case cases[] = {
        {key(1), true, true, false},         {key(4), true, true, false},       {key(8), true, false, false},
        {key(11), true, true, false},        {key(12), true, true, false},      {key(127), true, false, false},
        {key(27, 0x47), true, false, false}, {key(27, 0x35), false, false, true}, {key(28), false, true, false},
        {key(31), false, true, false},       {key(3), false, false, true},      {key(9), false, false, true},
        {key(13), false, false, true},       {key('a'), false, false, false},   {key(32), false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CMacKeyboardUtilities::IsExtraEditKey(c.key), c.extraEdit) << std::hex << c.key;
        EXPECT_EQ(CMacKeyboardUtilities::IsNavigationKey(c.key), c.navigation) << std::hex << c.key;
        EXPECT_EQ(CMacKeyboardUtilities::IsActionKey(c.key), c.action) << std::hex << c.key;
    }
    EXPECT_TRUE(CMacKeyboardUtilities::IsNumberChar('0'));
    EXPECT_FALSE(CMacKeyboardUtilities::IsNumberChar('a'));
    EXPECT_TRUE(CMacKeyboardUtilities::IsSignChar('-'));
    EXPECT_TRUE(CMacKeyboardUtilities::IsDecimalSeparatorChar('.'));
    EXPECT_FALSE(CMacKeyboardUtilities::IsDecimalSeparatorChar(','));
    EXPECT_TRUE(CMacKeyboardUtilities::IsCarriageReturnChar('\r'));
    EXPECT_TRUE(CMacKeyboardUtilities::IsEscapeKey(27, 0x35));
    EXPECT_FALSE(CMacKeyboardUtilities::IsEscapeKey(27, 0x47));
    EXPECT_FALSE(CMacKeyboardUtilities::IsKeyModifiersPressed(0xFFFF)); // no event stream headless
}

namespace {
class CountingDialog : public CRepeatedDialogsDisplayer {
public:
    int shown = 0;

protected:
    OSStatus ShowRepeatedDialogSelf() override
    {
        ++shown;
        // A status other than 0 tells a dialog that was shown from a call that was suppressed,
        // which answers 0.
        return 5;
    }
};
} // namespace

TEST(CRepeatedDialogsDisplayer, ShowsAsTheModeSays)
{
    struct Case {
        std::int16_t mode;
        int shownInACycleOfTen;
    };
    // Mode 1 shows the dialog at every call, mode 0 once in a cycle, and the other values tried
    // not at all.
    for (const Case& c : {Case{1, 10}, Case{0, 1}, Case{2, 0}, Case{-3, 0}}) {
        CountingDialog dialog;
        dialog.EnterRepeatedDialogCycle(c.mode);
        for (int i = 0; i < 10; ++i)
            dialog.ShowRepeatedDialog();
        EXPECT_EQ(dialog.shown, c.shownInACycleOfTen) << c.mode;
        dialog.ExitRepeatedDialogCycle();
        EXPECT_FALSE(dialog.IsInRepeatedDialogCycle());
    }
}

TEST(CRepeatedDialogsDisplayer, EachOuterCycleShowsOnceAgain)
{
    CountingDialog dialog;
    dialog.EnterRepeatedDialogCycle(0);
    EXPECT_EQ(dialog.ShowRepeatedDialog(), 5);
    dialog.EnterRepeatedDialogCycle(0); // nested: still the same cycle
    EXPECT_EQ(dialog.ShowRepeatedDialog(), 0);
    // Leaves the inner cycle only. The outer one is still open, so the dialog still counts as
    // shown until the second exit.
    dialog.ExitRepeatedDialogCycle();
    EXPECT_TRUE(dialog.GetDialogHasBeenShown());
    dialog.ExitRepeatedDialogCycle();
    EXPECT_FALSE(dialog.GetDialogHasBeenShown());

    dialog.EnterRepeatedDialogCycle(0);
    dialog.ShowRepeatedDialog();
    EXPECT_EQ(dialog.shown, 2);

    EXPECT_EQ(dialog.SetRepeatedDialogFlag(1), 0);
    EXPECT_EQ(dialog.GetRepeatedDialogFlag(), 1);
    dialog.ForceExitRepeatedDialogCycle();
    EXPECT_FALSE(dialog.IsInRepeatedDialogCycle());
    // Without a cycle the call opens one with the mode it is given.
    dialog.ShowRepeatedDialog(0);
    // The call before opened a cycle in mode 0 and showed the dialog, so this one is suppressed
    // and the count goes from 2 to 3, not to 4.
    dialog.ShowRepeatedDialog();
    EXPECT_EQ(dialog.shown, 3);
    EXPECT_TRUE(dialog.IsInRepeatedDialogCycle());
}

TEST(CResourceUtilities, TextsOfTablesAndLists)
{
    TemporaryResources resources;
    resources.WriteTable("Localizable", "\"Skip\" = \"Passer\";\n");
    // Entries are numbered from 1 and end at a line feed, so this list has one text followed by an
    // empty entry.
    resources.WriteList(12020, "caf\xC3\xA9\n\n");

    EXPECT_EQ(CResourceUtilities::GetStringByID("Localizable", "Skip").GetUTF8(), "Passer");
    // A key that the table lacks is answered as its own text.
    EXPECT_EQ(CResourceUtilities::GetStringByID("Localizable", "Abort").GetUTF8(), "Abort");

    CXString text;
    EXPECT_EQ(CResourceUtilities::GetStringByID("Localizable", "Skip", &text), 0);
    EXPECT_EQ(text.GetUTF8(), "Passer");
    EXPECT_EQ(CResourceUtilities::GetStringByID("Localizable", "Skip", nullptr), ToShortStatus(kErrNilPointer));
    EXPECT_EQ(CResourceUtilities::GetStringByID("Localizable", nullptr, &text), kStatusBadArgument);

    Str255 entry;
    EXPECT_EQ(CResourceUtilities::GetStringByID(12020, 1, entry), 0);
    EXPECT_EQ(LStr255(entry).GetBytes(), "caf\x8E"); // Mac Roman
    // The empty entry 2 and the absent entry 7 give the same status, and the four bytes left from
    // entry 1 are cleared.
    EXPECT_EQ(CResourceUtilities::GetStringByID(12020, 2, entry), kStatusResourceNotFound);
    EXPECT_EQ(CResourceUtilities::GetStringByID(12020, 7, entry), kStatusResourceNotFound);
    EXPECT_EQ(entry[0], 0);
}

namespace {

// Any window with a length-byte title setter serves LoadWindowTitle.
struct TitledWindow {
    std::string title = "Untitled";
    void SetDescriptor(ConstStringPtr inTitle) { title = LStr255(inTitle).GetBytes(); }
};

} // namespace

TEST(CResourceUtilities, LoadWindowTitleTakesTheListEntryOrLeavesTheTitle)
{
    TemporaryResources resources;
    resources.WriteList(12020, "Progress\n\n");

    TitledWindow window;
    // Unlike the lookup above, a missing or empty entry is no failure here: the window just keeps
    // the title it has.
    EXPECT_EQ(CResourceUtilities::LoadWindowTitle(&window, 12020, 2), 0); // empty entry
    EXPECT_EQ(window.title, "Untitled");
    EXPECT_EQ(CResourceUtilities::LoadWindowTitle(&window, 12020, 1), 0);
    EXPECT_EQ(window.title, "Progress");
    EXPECT_EQ(CResourceUtilities::LoadWindowTitle(&window, 12020, 9), 0); // no such entry
    EXPECT_EQ(window.title, "Progress");
    // The cast gives the template a window type to deduce; a bare nullptr has none.
    EXPECT_EQ(CResourceUtilities::LoadWindowTitle(static_cast<TitledWindow*>(nullptr), 12020, 1),
              ToShortStatus(kErrNilPointer));
}

TEST(CInternetUtilities, RefusesAddressesItMustNotOpen)
{
    // An empty text, a leading dash, four kinds of address that are not web pages or are broken by
    // a line feed: each is refused by status before an opener runs.
    for (const char* url : {"", "-h", "file:///etc/passwd", "javascript:alert(1)", "http://a\nb", "ftp://x"})
        EXPECT_EQ(CInternetUtilities::LaunchURL(LStr255(url)), kStatusParamErr) << url;
    EXPECT_EQ(CInternetUtilities::LaunchURL(nullptr), kStatusParamErr);
}

TEST(CInternetUtilities, HandsTheAddressToTheOpenerAsOneArgument)
{
    // A stand-in opener on the PATH records its arguments.
    const std::filesystem::path bin = std::filesystem::path(std::getenv("VELMORA_HOME")) / "bin";
    const std::filesystem::path record = bin / "record.txt";
    std::filesystem::create_directories(bin);
    {
        std::ofstream opener(bin / "xdg-open");
        // Writes the argument count and the first argument to a temporary name and then renames
        // it, so the wait below cannot find a record that is half written.
        opener << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << record.string() << ".tmp\"\nmv \""
               << record.string() << ".tmp\" \"" << record.string() << "\"\n";
    }
    // The script needs its execute permission, or the search along the PATH would pass over it.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    // Copied into a string because setenv may invalidate the pointer getenv returned. The old
    // folders stay behind the new one, so the script still finds mv.
    const std::string oldPath = std::getenv("PATH");
    ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);

    // The blank, the semicolon and the $( ) would be split or run by a shell; the record has to
    // show one argument with the text unchanged.
    const std::string url = "https://example.org/a b;$(touch x)";
    EXPECT_EQ(CInternetUtilities::LaunchURL(LStr255(url.c_str())), 0);
    ::setenv("PATH", oldPath.c_str(), 1);

    // The opener runs as a process of its own, so its record is awaited for about 5 seconds at
    // most, 500 rounds of 10 ms.
    for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream recorded(record);
    std::string contents((std::istreambuf_iterator<char>(recorded)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents, "1|" + url);
}
