// Reads arbitrary bytes as a batch preset. A preset that fails must leave
// the settings exactly as they were; one that reads is written back and must
// read again to the same settings.

#include <cstdint>
#include <cstdlib>

#include "CBatchProcessor.h"
#include "FuzzMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    CBatchProcessor batch;
    std::uint32_t marker = 9;
    batch.DoCommand(kBPCmdSwitchOn, &marker);
    const BatchSettings before = batch.GetSettings();
    FuzzMemoryStream stream(inData, inSize);
    if (batch.DoReadPresetData(&stream, nullptr) != 0) {
        if (!(batch.GetSettings() == before))
            std::abort();
        return 0;
    }
    const BatchSettings read = batch.GetSettings();
    FuzzMemoryStream written(nullptr, 0);
    if (batch.DoWritePresetData(&written, nullptr) != 0)
        std::abort();
    written.SetMarker(0, CXStream::kFromStart);
    CBatchProcessor again;
    if (again.DoReadPresetData(&written, nullptr) != 0)
        std::abort();
    // NaN levels and exponents compare unequal to themselves: compare bytes.
    const BatchSettings copy = again.GetSettings();
    if (copy.out != read.out || copy.switches != read.switches || copy.fadeIn != read.fadeIn ||
        copy.fadeOut != read.fadeOut)
        std::abort();
    return 0;
}
