#include "TestHome.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

TestHome::TestHome(bool inPrivateRuntimeDir)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    const char* home = ::mkdtemp(pattern.data());
    if (home == nullptr)
        return;
    mHome = home;
    ::setenv("VELMORA_HOME", home, 1);
    // The program's string tables, also when a test binary is run by hand.
    ::setenv("VELMORA_RESOURCES", VELMORA_RESOURCES, 0);
    // The backends are chosen here, not found on the machine: a JACK server
    // or a sound card left running never changes a result. A test that
    // wants JACK asks for it itself.
    ::setenv("VELMORA_MIDI", "loopback", 1);
    ::setenv("VELMORA_AUDIO_BACKEND", "null", 1);
    if (inPrivateRuntimeDir) {
        const std::string runtime = mHome + "/runtime";
        ::mkdir(runtime.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
}

TestHome::~TestHome()
{
    if (mHome.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(mHome, ignored);
}
