// The main of every test binary: each run gets its own VELMORA_HOME in a fresh
// temporary folder, so no test reads or writes the user's real folders, and
// finds the program's resources in the source tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    const char* home = ::mkdtemp(pattern.data());
    if (home == nullptr)
        return 2;
    ::setenv("VELMORA_HOME", home, 1);
    // The program's string tables, also when a test binary is run by hand.
    ::setenv("VELMORA_RESOURCES", VELMORA_RESOURCES, 0);

    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
