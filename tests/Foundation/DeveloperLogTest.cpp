// The developer log: prefixes, line feeds, verbosity and the fatal levels.
#include <gtest/gtest.h>

#include <string>

#include "DeveloperLog.h"

TEST(DeveloperLog, PrefixesAndLineFeeds)
{
    Log_Init();
    struct Case {
        int level;
        const char* format;
        const char* written;
    };
    const Case cases[] = {
        {-1, "disk %d", "WARNING: disk 3\n"},
        {-2, "disk %d", "ERROR: disk 3\n"},
        {-3, "disk %d", "INTERNAL ERROR: disk 3\n"},
        {-4, "disk %d", "FATAL ERROR: disk 3\n"},
        {-9, "disk %d", "FATAL ERROR: disk 3\n"},
        {-1, "disk %d ", "WARNING: disk 3 "},   // a trailing blank: no line feed
        {-1, "disk %d\r", "WARNING: disk 3\r"}, // nor after a carriage return
        {-1, "", "WARNING: \n"},
        {0, "level %d", "level 3\n"},
        {1, "level %d", ""},                    // above the verbosity
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        Log_Message(c.level, c.format, 3);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.written) << c.level << " " << c.format;
    }
}

TEST(DeveloperLogDeathTest, LevelMinusTenAndBelowEndTheProcess)
{
    EXPECT_EXIT(Log_Message(-10, "gone %s", "now"), ::testing::ExitedWithCode(1), "FATAL ERROR: gone now");
    EXPECT_EXIT(Log_Message(-200, "gone"), ::testing::ExitedWithCode(1), "FATAL ERROR: gone");
}
