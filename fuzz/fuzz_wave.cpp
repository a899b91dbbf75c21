// Reads arbitrary bytes as a WAVE file: the header loads or refuses them with
// a status, its cue and list chunks are read into a record, which is written
// back when the file allows it; nothing may crash, leak or read out of bounds.

#include <cstdint>
#include <memory>

#include "CAppSpecificChunk.h"
#include "CAudioFilePrms.h"
#include "CAudioFileWAVEHeader.h"
#include "FuzzMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    FuzzMemoryStream stream(inData, inSize);
    auto* prms = new CAudioFilePrms();
    {
        CAudioFileWAVEHeader header;
        header.SetDataStream(&stream);
        header.Initialize(prms, nullptr);
        header.Load();
        header.TakeCueChunk();
        std::unique_ptr<CAppSpecificChunk> record(header.LoadAppChunk());
        if (header.IsOrgAppSpecificChunkCompatible() && record != nullptr) {
            header.SaveAppChunk(record.get());
            header.Save();
        }
    }
    prms->Release(nullptr);
    return 0;
}
