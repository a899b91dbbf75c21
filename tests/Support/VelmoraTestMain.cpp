// The main of every test binary: each run gets its own VELMORA_HOME in a fresh
// temporary folder, so no test reads or writes the user's real folders, and
// finds the program's resources in the source tree.
#include <gtest/gtest.h>

#include "TestHome.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const TestHome home;
    if (!home.Ok())
        return 2;
    return RUN_ALL_TESTS();
}
