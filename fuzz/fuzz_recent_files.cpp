// Reads arbitrary bytes as the recent-documents file: the reader stays within
// the bytes whatever its counts and lengths say, keeps at most ten entries a
// list, and lists that read are written back and read again unchanged.

#include <cstdint>
#include <cstdlib>

#include "CRecentDocList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    CRecentDocList::Lists lists;
    const OSStatus status = CRecentDocList::Parse(inData, inSize, lists);
    for (const auto& list : lists)
        if (list.size() > CRecentDocList::kLimit)
            std::abort();
    if (status != 0)
        return 0;
    const std::vector<std::uint8_t> written = CRecentDocList::Serialize(lists);
    CRecentDocList::Lists again;
    if (CRecentDocList::Parse(written.data(), written.size(), again) != 0 || again != lists)
        std::abort();
    return 0;
}
