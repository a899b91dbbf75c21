// Reads arbitrary bytes as an AIFF or AIFC file: the header loads or refuses
// them with a status, its program data chunk is read, then written back with
// what was read; nothing may crash, leak or read out of bounds.

#include <cstdint>
#include <memory>

#include "CAppSpecificChunk.h"
#include "CAudioFileAIFFHeader.h"
#include "CAudioFilePrms.h"
#include "FuzzMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    FuzzMemoryStream stream(inData, inSize);
    auto* prms = new CAudioFilePrms();
    {
        CAudioFileAIFFHeader header;
        header.SetDataStream(&stream);
        header.Initialize(prms, nullptr);
        header.Load();
        header.IsOrgAudioFileHeaderCompatible();
        std::unique_ptr<CAppSpecificChunk> record(header.LoadAppChunk());
        if (header.IsOrgAppSpecificChunkCompatible() && record != nullptr)
            header.SaveAppChunk(record.get());
    }
    prms->Release(nullptr);
    return 0;
}
