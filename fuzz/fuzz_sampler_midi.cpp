// Feeds arbitrary bytes to the decoders of received sampler messages: as a
// Sample Dump Standard header and data packet (recognised, checked and
// decoded at every word size) and as a Roland data set (directory bytes
// from nibbles and packed samples, each bounded by its buffer). The first
// byte chooses the bits per sample and the Roland model. Nothing may crash
// or write past a buffer.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CMidiRolandMsg.h"
#include "CMidiSDSHeader.h"
#include "CMidiSDSPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    if (inSize < 1)
        return 0;
    const std::uint8_t choice = inData[0];
    MIDIPacket packet{};
    packet.length = static_cast<std::uint16_t>(inSize - 1 > 256 ? 256 : inSize - 1);
    std::memcpy(packet.data, inData + 1, packet.length);

    CMidiSDSHeader header;
    header.AssignMidiDataPacket(&packet);
    if (header.CompareType()) {
        std::uint32_t start = 0, end = 0;
        std::uint8_t type = 0;
        header.GetLoop(&start, &end, &type);
        if (header.GetSampleLength() > CMidiSDSHeader::kMaxWords || header.GetSampleFrequency() == 0)
            std::abort();
    }
    CMidiSDSPacket data;
    data.AssignMidiDataPacket(&packet);
    float samples[120] = {};
    const std::uint8_t bits = static_cast<std::uint8_t>(choice % 32);
    if (data.IsIntact() || data.CompareType())
        data.GetSamples(samples, 120, bits);
    for (float s : samples)
        if (!(s >= -1.0f && s <= 1.0f))
            std::abort();

    CMidiRolandMsg roland((choice & 0x80) != 0 ? 0x1E : 0x18);
    roland.AssignMidiDataPacket(&packet);
    std::uint8_t entry[256];
    const std::uint32_t room = choice % 257u;
    if (roland.UnNibblelizeData(entry, room) > room)
        std::abort();
    float wave[64];
    const std::uint32_t capacity = choice % 65u;
    if (roland.UnpacketSamples(wave, capacity) > capacity)
        std::abort();
    return 0;
}
