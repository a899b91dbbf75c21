// Reads arbitrary bytes as a project file through the project manager's
// loader: the chunk frame, the application's record and the closing
// PlayList record. Records of editor documents are renamed to an unknown
// client first (their reader opens windows; it has its own tests), so that
// the loader's walk over the records by their stored lengths is what runs.
// Records of the plug-in instrument documents are read up to the plug-in
// they name, which no plug-in manager here knows: their header and identity
// fields are what runs.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "CAppProjectClient.h"
#include "CVelmoraProject.h"

namespace {

std::uint32_t BE32(const std::vector<std::uint8_t>& inBytes, std::size_t inAt)
{
    return static_cast<std::uint32_t>(inBytes[inAt]) << 24 | static_cast<std::uint32_t>(inBytes[inAt + 1]) << 16 |
           static_cast<std::uint32_t>(inBytes[inAt + 2]) << 8 | inBytes[inAt + 3];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    std::vector<std::uint8_t> bytes(inData, inData + inSize);
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        if (BE32(bytes, at) == 1)
            bytes[at + 3] = 2;
        const std::uint64_t length = BE32(bytes, at + 4);
        at += 8 + length + (length & 1);
    }
    static const std::string path = "/tmp/velmora-fuzz-project-" + std::to_string(::getpid()) + ".prj";
    // The file goes when the run ends.
    static const struct Remover {
        ~Remover() { std::remove(path.c_str()); }
    } remover;
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    } else {
        return 0;
    }
    CAppProjectClient client;
    if (CVelmoraProject::CreateProjectManagerStaticInstance(&client) != 0)
        std::abort();
    const FSRef file{path};
    CProjectManager::GetProjectManager()->DoLoad(&file);
    CProjectManager::DisposeProjectManagerStaticInstance();
    return 0;
}
