// The strings tables and string lists under Resources/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AppResources.h"
#include "ScriptedAlertPresenter.h"

namespace {

class AppResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFolder = std::filesystem::path(std::getenv("VELMORA_HOME")) / "resources";
        std::filesystem::create_directories(mFolder / "Strings");
        std::filesystem::create_directories(mFolder / "StringLists");
        // The resources folder is static state shared by the whole process, so each test points it
        // at its own tree once the subfolders exist.
        AppResources::SetResourcesFolder(mFolder.string());
    }
    void TearDown() override
    {
        // Reset before the tree is deleted, as the setting would otherwise outlast the test and
        // name a folder that is gone.
        AppResources::SetResourcesFolder("");
        std::filesystem::remove_all(mFolder);
    }
    void Write(const std::filesystem::path& inRelative, const std::string& inContents)
    {
        // Binary mode keeps line ends exactly as given, which the CRLF cases need. The temporary
        // stream closes at the end of the statement, so the file is complete before a lookup reads
        // it.
        std::ofstream(mFolder / inRelative, std::ios::binary) << inContents;
    }

    std::filesystem::path mFolder;
};

} // namespace

TEST_F(AppResourcesTest, StringsTableEntriesCommentsAndEscapes)
{
    Write("Strings/T.strings", "/* head */\n\"a\" = \"A\";\n// line\n  \"b\"=\"B \\\"q\\\" \\\\ \\t\";\r\n"
                               "\"\xC3\xA9t\xC3\xA9\" = \"summer\";\n");
    EXPECT_EQ(AppResources::CopyLocalizedString("T", "a"), "A");
    EXPECT_EQ(AppResources::CopyLocalizedString("T", "b"), "B \"q\" \\ \t");
    EXPECT_EQ(AppResources::CopyLocalizedString("T", "\xC3\xA9t\xC3\xA9"), "summer");
    // CopyLocalizedString answers the key itself when there is no entry, so only
    // FindLocalizedString can tell a missing entry from one whose text equals its key.
    EXPECT_EQ(AppResources::CopyLocalizedString("T", "missing"), "missing");
    EXPECT_FALSE(AppResources::FindLocalizedString("T", "missing").has_value());
}

TEST_F(AppResourcesTest, MalformedTableKeepsTheEntriesBeforeTheFault)
{
    // Entry b lacks its semicolon, so reading stops there. The sound entry c after it is lost too,
    // and its lookup answers the key "c", not "C".
    Write("Strings/Bad.strings", "\"a\" = \"A\";\n\"b\" = \"B\"\n\"c\" = \"C\";\n\"d\" = \"unterminated");
    EXPECT_EQ(AppResources::CopyLocalizedString("Bad", "a"), "A");
    EXPECT_EQ(AppResources::CopyLocalizedString("Bad", "c"), "c");
}

TEST_F(AppResourcesTest, TableNamesCannotLeaveTheStringsFolder)
{
    // The file really exists one level above Strings, so a path simply joined would find it and
    // answer "A". The answer "a" is the key, meaning no table was used.
    Write("Outside.strings", "\"a\" = \"A\";\n");
    EXPECT_EQ(AppResources::CopyLocalizedString("../Outside", "a"), "a");
    EXPECT_EQ(AppResources::CopyLocalizedString("", "a"), "a");
}

TEST_F(AppResourcesTest, StringListEntriesAreOneBasedLines)
{
    Write("StringLists/300.txt", "one\r\n\ntwo\\nlines \\\\ end\n");
    EXPECT_EQ(AppResources::GetIndString(300, 1), "one");
    EXPECT_EQ(AppResources::GetIndString(300, 2), "");
    EXPECT_EQ(AppResources::GetIndString(300, 3), "two\nlines \\ end");
    EXPECT_EQ(AppResources::GetIndString(300, 4), "");
    EXPECT_EQ(AppResources::GetIndString(300, 0), "");
    EXPECT_EQ(AppResources::GetIndString(300, -1), "");
    EXPECT_EQ(AppResources::GetIndString(301, 1), "");
}

// Uses no fixture, because SetUp would replace the folder under test.
TEST(AppResourcesFolder, FoundThroughTheEnvironment)
{
    // CTest and the test binaries point VELMORA_RESOURCES at the source tree.
    EXPECT_EQ(AppResources::GetResourcesFolder(), std::string(std::getenv("VELMORA_RESOURCES")));
    EXPECT_FALSE(AppResources::GetIndString(12000, 1).empty());
}

TEST(ScriptedAlertPresenter, AnswersQueuedButtonsThenTheDefault)
{
    ScriptedAlertPresenter alerts;
    AlertRequest request;
    request.message = "m";
    request.buttons[0] = AlertButton::DefaultText();
    request.buttons[1] = AlertButton::Text("Cancel");
    request.buttons[2] = AlertButton::Text("Other");
    std::int16_t pressed = 0;
    alerts.QueueAnswer(3);
    alerts.QueueAnswer(2);
    // The queue is answered in order, 3 then 2; the third alert finds it empty and gets the
    // default button, 1.
    for (std::int16_t expected : {3, 2, 1}) {
        EXPECT_EQ(alerts.RunModalAlert(request, pressed), 0);
        EXPECT_EQ(pressed, expected);
    }
    alerts.FailNext(-50);
    EXPECT_EQ(alerts.RunModalAlert(request, pressed), -50);
    // Four alerts were asked for, but the one that failed is not counted.
    EXPECT_EQ(alerts.GetCount(), 3u);

    std::int16_t sheetAnswer = 0;
    // A sheet returns at once and stays pending; its callback runs when a button is pressed. The
    // press settles it, so a second press finds no sheet and answers false.
    EXPECT_EQ(alerts.ShowSheet(request, &pressed, [&](std::int16_t inButton) { sheetAnswer = inButton; }), 0);
    EXPECT_EQ(alerts.GetPendingSheetCount(), 1u);
    EXPECT_TRUE(alerts.PressSheetButton(2));
    EXPECT_EQ(sheetAnswer, 2);
    EXPECT_FALSE(alerts.PressSheetButton(1));

    // A user can press only what the alert shows: with OK alone, a queued
    // Cancel is OK.
    AlertRequest okOnly;
    okOnly.message = "m";
    okOnly.buttons[0] = AlertButton::DefaultText();
    for (std::int16_t answer : {2, 3}) {
        alerts.QueueAnswer(answer);
        EXPECT_EQ(alerts.RunModalAlert(okOnly, pressed), 0);
        EXPECT_EQ(pressed, 1) << answer;
        ASSERT_EQ(alerts.ShowSheet(okOnly, &pressed, [&](std::int16_t inButton) { sheetAnswer = inButton; }), 0);
        EXPECT_TRUE(alerts.PressSheetButton(answer));
        EXPECT_EQ(sheetAnswer, 1) << answer;
    }
}
