// The program answers file questions with real dialogs, unless dialogs were
// installed before it (a test's).
#include <gtest/gtest.h>

#include "FileDialogs.h"
#include "ProgramDialogs.h"
#include "QtFileDialogs.h"
#include "ScriptedFileDialogs.h"

TEST(ProgramDialogsTest, InstallsTheQtDialogsOnlyWhereNoneWereInstalled)
{
    FileDialogs* const before = FileDialogs::Install(nullptr);
    {
        const ProgramDialogs dialogs;
        EXPECT_NE(dynamic_cast<QtFileDialogs*>(&FileDialogs::Get()), nullptr);
    }
    EXPECT_EQ(dynamic_cast<QtFileDialogs*>(&FileDialogs::Get()), nullptr) << "gone with the program";
    ScriptedFileDialogs scripted;
    FileDialogs::Install(&scripted);
    {
        const ProgramDialogs dialogs;
        EXPECT_EQ(&FileDialogs::Get(), &scripted) << "dialogs installed first stay";
    }
    EXPECT_EQ(&FileDialogs::Get(), &scripted);
    FileDialogs::Install(before);
}
