// Reads a DDP folder whose description files come from the input: the input
// is split at the line "--8<--" into DDPID, DDPMS, PQDESCR, CDTEXT.BIN,
// CHECKSUM.MD5 and IMAGE.DAT (missing parts are missing files). Names, times,
// lengths and checksums that lie must end in a status, never in a crash, an
// over-read or a read outside the folder.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "CAudioCDTrackInfo.h"
#include "CDDPFileManager.h"
#include "TPPArray.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    static const fs::path folder = fs::temp_directory_path() / ("velmora-fuzz-ddp-" + std::to_string(::getpid()));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);

    static const char* const kNames[] = {"DDPID", "DDPMS", "PQDESCR", "CDTEXT.BIN", "CHECKSUM.MD5", "IMAGE.DAT"};
    const std::string_view input(reinterpret_cast<const char*>(inData), inSize);
    constexpr std::string_view kCut = "--8<--\n";
    std::size_t start = 0;
    for (const char* name : kNames) {
        if (start > input.size())
            break;
        std::size_t end = input.find(kCut, start);
        if (end == std::string_view::npos)
            end = input.size();
        std::ofstream(folder / name, std::ios::binary).write(input.data() + start, static_cast<std::streamsize>(end - start));
        start = end + kCut.size();
    }

    CDDPFileManager manager;
    CAudioCDTrackInfo* disc = nullptr;
    TPPArray<CAudioCDTrackInfo*> tracks;
    manager.ReadDDPFiles(folder.string(), &disc, &tracks);
    if (disc != nullptr)
        disc->Release(nullptr);
    CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&tracks);
    return 0;
}
