// Reads arbitrary bytes as a resource fork and as a file's "._" companion
// (an AppleDouble file or a bare resource fork): the fork reader refuses
// what it cannot read and never reads outside the bytes; a fork it accepts
// is written and read again to the same resources; the Sound Designer II
// header loads its format and application resources from the companion,
// and parses the bytes as marker and region bodies.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "AppleDouble.h"
#include "CAppSpecificChunk.h"
#include "CAudioFilePrms.h"
#include "CAudioFileSDIIHeader.h"
#include "CFile.h"
#include "CResourceFork.h"

namespace {

const std::string& Folder()
{
    static const std::string folder = [] {
        std::string path = "/tmp/fuzz_resource_fork-XXXXXX";
        if (::mkdtemp(path.data()) == nullptr)
            std::abort();
        return path;
    }();
    return folder;
}

void WriteFile(const std::string& inPath, const std::uint8_t* inData, std::size_t inSize)
{
    const int descriptor = ::open(inPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (descriptor < 0)
        std::abort();
    std::size_t done = 0;
    while (done < inSize) {
        const ssize_t put = ::write(descriptor, inData + done, inSize - done);
        if (put <= 0)
            std::abort();
        done += static_cast<std::size_t>(put);
    }
    ::close(descriptor);
}

// The resources as comparable tuples: writing groups them by type, so only
// the order may change.
std::vector<std::tuple<OSType, std::int16_t, bool, std::string, std::uint8_t, std::vector<std::uint8_t>>>
Sorted(const CResourceFork& inFork)
{
    std::vector<std::tuple<OSType, std::int16_t, bool, std::string, std::uint8_t, std::vector<std::uint8_t>>> all;
    for (const CResourceFork::Resource& r : inFork.GetResources())
        all.emplace_back(r.type, r.id, r.hasName, r.name, r.attributes, r.data);
    std::sort(all.begin(), all.end());
    return all;
}

void CheckRoundTrip(const std::uint8_t* inData, std::size_t inSize)
{
    CResourceFork fork;
    if (fork.Read(inData, inSize) != 0) {
        if (!fork.IsEmpty())
            std::abort();
        return;
    }
    std::vector<std::uint8_t> image;
    if (fork.Write(image) != 0)
        return; // more than the format's offsets hold
    CResourceFork again;
    if (again.Read(image) != 0 || Sorted(again) != Sorted(fork))
        std::abort();
}

void LoadThroughTheHeader(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string path = Folder() + "/take.sd2";
    static const std::uint8_t samples[64] = {};
    WriteFile(path, samples, sizeof samples);
    WriteFile(AppleDouble::CompanionPath(path), inData, inSize);

    CFile file(FSRef{path});
    if (file.OpenDataFork(1) != 0)
        std::abort();
    auto* prms = new CAudioFilePrms;
    {
        CAudioFileSDIIHeader header;
        header.Initialize(prms, nullptr);
        header.SetDiskFile(&file);
        header.Load();
        delete header.LoadAppChunk();
    }
    prms->Release(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    CheckRoundTrip(inData, inSize);
    CAppSpecificChunk record(0);
    CAudioFileSDIIHeader::ReadMarkersDataChunk(inData, inSize, &record);
    CAudioFileSDIIHeader::ReadRegionsDataChunk(inData, inSize, &record);
    LoadThroughTheHeader(inData, inSize);
    return 0;
}
