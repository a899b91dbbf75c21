// Decodes arbitrary bytes as a CD-Text file (18-byte packs): CRCs, types,
// blocks, track numbers, pack counts and item lengths that lie must end in a
// status, never in a crash or an over-read. What decodes is encoded again.

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "CCDTextEncoder.h"
#include "CDDPCDTextManager.h"
#include "FuzzMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    FuzzMemoryStream stream(inData, inSize);
    CDDPCDTextManager manager;
    if (CCDTextEncoder::Decode(manager, &stream) == 0) {
        CCDTextEncoder encoder;
        encoder.Encode(manager);
    }
    // The same bytes with every CRC made right, so that the decoding itself runs.
    const std::size_t count = inSize / CCDTextEncoder::kPackSize;
    if (count > 0 && count <= 2048) {
        std::vector<CCDTextEncoder::Pack> packs(count);
        for (std::size_t i = 0; i < count; ++i) {
            std::copy_n(inData + i * CCDTextEncoder::kPackSize, CCDTextEncoder::kPackSize, packs[i].begin());
            const std::uint16_t crc = CCDTextEncoder::PackCRC(packs[i].data());
            packs[i][16] = static_cast<std::uint8_t>(crc >> 8);
            packs[i][17] = static_cast<std::uint8_t>(crc);
        }
        CDDPCDTextManager fixed;
        if (CCDTextEncoder::Decode(packs.data(), packs.size(), fixed) == 0) {
            CCDTextEncoder encoder;
            encoder.Encode(fixed);
        }
    }
    return 0;
}
