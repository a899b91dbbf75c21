// Reads arbitrary bytes as a PlayList CD-track record: its internal data
// (first byte even) or its project data (odd). A record that reads is
// written back and must read again to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CPlayListCDTrackPrms.h"
#include "FuzzMemoryStream.h"

namespace {

std::vector<std::uint8_t> Written(const CPlayListCDTrackPrms& inRecord, bool inProject)
{
    FuzzMemoryStream stream(nullptr, 0);
    const OSStatus status =
        inProject ? inRecord.WriteProjectData(&stream, nullptr) : inRecord.WriteInternalDataToStream(&stream);
    if (status != 0)
        std::abort();
    return stream.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    if (inSize < 1)
        return 0;
    const bool project = (inData[0] & 1) != 0;
    FuzzMemoryStream stream(inData + 1, inSize - 1);
    CPlayListCDTrackPrms record(nullptr);
    const OSStatus status =
        project ? record.ReadProjectData(&stream, nullptr) : record.ReadInternalDataFromStream(&stream);
    if (status != 0)
        return 0;
    if (record.GetCDTrackPause() > record.GetCDTrackStart())
        std::abort();
    const std::vector<std::uint8_t> first = Written(record, project);
    FuzzMemoryStream again(first.data(), first.size());
    CPlayListCDTrackPrms reread(nullptr);
    if ((project ? reread.ReadProjectData(&again, nullptr) : reread.ReadInternalDataFromStream(&again)) != 0 ||
        Written(reread, project) != first)
        std::abort();
    return 0;
}
