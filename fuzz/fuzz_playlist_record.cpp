// Reads arbitrary bytes as the PlayList's stored record, as a PlayList file
// or a project hands it over. A record that reads must write and read
// again to the same bytes. Missing source files abort the read without a question.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CPlayList.h"
#include "FuzzMemoryStream.h"

namespace {

std::int32_t AbortOnMissingFile(std::int32_t, const CXString&, const CXString&, const std::string&, FSRef*, FSRef*)
{
    return 2;
}

std::vector<std::uint8_t> Written(CPlayList* inPlayList)
{
    FuzzMemoryStream stream(nullptr, 0);
    if (inPlayList->WriteProjectData(&stream, nullptr) != 0)
        std::abort();
    return stream.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    CPlayList::InstallMissingFileResolver(&AbortOnMissingFile);
    auto* playList = new CPlayList();
    if (playList->Initialize(nullptr, 0, CPlayList::kDefaultBufferFrames, 0) != 0)
        std::abort();
    FuzzMemoryStream stream(inData, inSize);
    if (playList->ReadProjectData(&stream, nullptr) == 0) {
        const std::vector<std::uint8_t> first = Written(playList);
        FuzzMemoryStream again(first.data(), first.size());
        if (playList->ReadProjectData(&again, nullptr) != 0 || Written(playList) != first)
            std::abort();
    }
    playList->Release(nullptr);
    return 0;
}
