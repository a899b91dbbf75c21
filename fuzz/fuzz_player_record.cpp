// Reads arbitrary bytes as the project record of a file player without a
// file: the reader stays within the bytes whatever its counts say, and a
// record that reads is written back and must read again to the same lists.

#include <cstdint>
#include <cstdlib>

#include "CAudioFilePlayer.h"
#include "FuzzMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    auto* player = new CAudioFilePlayer();
    if (player->Initialize(0, 0, 0) == 0) {
        FuzzMemoryStream stream(inData, inSize);
        if (player->ReadProjectData(&stream, nullptr) == 0) {
            FuzzMemoryStream written(nullptr, 0);
            if (player->WriteProjectData(&written, nullptr) != 0)
                std::abort();
            auto* again = new CAudioFilePlayer();
            again->Initialize(0, 0, 0);
            written.SetMarker(0, CXStream::kFromStart);
            if (again->ReadProjectData(&written, nullptr) != 0 ||
                again->GetNumOfGenericMarkers() != player->GetNumOfGenericMarkers() ||
                again->GetNumOfRegions() != player->GetNumOfRegions())
                std::abort();
            again->Release(nullptr);
        }
    }
    player->Release(nullptr);
    return 0;
}
