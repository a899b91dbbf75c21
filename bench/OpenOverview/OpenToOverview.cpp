// velmora_open_to_overview FILE: opens the audio file as the editor opens a
// document (with its waveform overview, editable), waits until the overview
// is ready and ends: 0 when it opened with its overview, 1 otherwise. A
// benchmark helper, timed as a whole process beside `cat FILE > /dev/null`
// (scripts/open-beside-cat.sh).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "CAudioFile.h"
#include "CAudioFileFactory.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    // The factory's folders go in a folder of this run, never the user's.
    std::error_code ignored;
    fs::path home;
    if (std::getenv("VELMORA_HOME") == nullptr) {
        home = fs::temp_directory_path(ignored) / ("velmora-open-" + std::to_string(::getpid()));
        fs::create_directories(home, ignored);
        ::setenv("VELMORA_HOME", home.c_str(), 1);
    }
    int result = 1;
    if (CAudioFileFactory::CreateAudioFileFactoryStaticInstance() == 0) {
        FSRef ref{argv[1]};
        CAudioFile* file = nullptr;
        const OSStatus status =
            CAudioFileFactory::GetAudioFileFactory()->GetAudioFileFromFile(&file, &ref, 1, 3, 0, 1, 0, nullptr);
        if (status == 0 && file != nullptr && file->HasGraphicOverview())
            result = 0;
        else
            std::fprintf(stderr, "%s did not open with its overview (status %d)\n", argv[1], static_cast<int>(status));
        if (file != nullptr)
            file->Release(nullptr);
        CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
    }
    if (!home.empty())
        fs::remove_all(home, ignored);
    return result;
}
