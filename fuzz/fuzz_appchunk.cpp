// Parses arbitrary bytes as a whole 'APPL' chunk held in memory: the reader
// stays within the bytes whatever its counts say; what it read is written
// back into a chunk, which must parse again.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CAppSpecificChunk.h"
#include "CAudioFileAIFFHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    CAppSpecificChunk record(1);
    // A copy of exactly the input, so that any read past it is caught.
    std::vector<std::uint8_t> chunk(inData, inData + inSize);
    CAudioFileAIFFHeader::ReadDataChunk(chunk.data(), chunk.size(), &record);
    std::vector<std::uint8_t> written;
    if (CAudioFileAIFFHeader::FillDataChunk(&record, &written) == 0) {
        CAppSpecificChunk again(1);
        if (CAudioFileAIFFHeader::ReadDataChunk(written.data(), written.size(), &again) != 0 ||
            again.GetMarkersCount() != record.GetMarkersCount() || again.GetRegionsCount() != record.GetRegionsCount())
            std::abort();
    }
    return 0;
}
