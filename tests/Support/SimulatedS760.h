#pragma once
// A Roland S-760 as one simulated device behind both the MIDI link and the
// SCSI transport, written from Roland's remote-mode exclusive message and the
// S-760's SCSI data types. Remote mode gates SCSI: commands outside it are
// refused with CHECK CONDITION. It takes a sample (the sample parameter
// block and the wave segments by SEND), serves one by RECEIVE, and lists
// its sample directory. Its MIDI side answers each remote-mode data set with
// a data set; the test routes the bytes between it and the loopback network.
// SCSI target 1; every command is logged as "scsi", every MIDI message as
// "midi".

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ScsiTarget.h"
#include "SgIo.h"

namespace samplertest {

class SimulatedS760 : public ScsiTarget {
public:
    using Bytes = std::vector<std::uint8_t>;
    static constexpr int kTarget = 1;
    static constexpr std::uint32_t kSegmentWords = 4608;

    explicit SimulatedS760(std::vector<std::string>* ioEvents = nullptr) : mEvents(ioEvents) {}
    bool remote = false;
    bool checkOnDataReceive = false;
    std::int16_t freeSegments = 40;
    std::vector<Bytes> blocks, segments;
    std::vector<std::int16_t> served; // 2 segments of the sample served
    std::uint16_t namedSamples = 0;   // samples 0 to n - 1 hold "WAVE <n>", the others are free

    // MIDI: the remote-mode data set, answered with a data set.
    Bytes TakeMidi(const Bytes& inBytes)
    {
        Log("midi");
        if (inBytes.size() == 13 && inBytes[1] == 0x41 && inBytes[3] == 0x34 && inBytes[4] == 0x12 && inBytes[8] == 0x08)
            remote = inBytes[10] == 1;
        if (inBytes.size() < 13)
            return {};
        return {0xF0, 0x41, inBytes[2], 0x34, 0x12, 0x01, 0x00, 0x00, 0x08, 0x00, inBytes[10], inBytes[11], 0xF7};
    }
    bool IsPresent(int, int inTarget, int) const override { return inTarget == kTarget; }
    void Execute(sg_io_hdr_t* ioHdr) override
    {
        const std::uint8_t* cdb = ioHdr->cmdp;
        auto* data = static_cast<std::uint8_t*>(ioHdr->dxferp);
        Log("scsi");
        ioHdr->status = 0;
        ioHdr->resid = 0;
        if (!remote || (checkOnDataReceive && cdb[0] == 0x08)) {
            ioHdr->status = 2;
            ioHdr->resid = static_cast<int>(ioHdr->dxfer_len);
            return;
        }
        switch (cdb[0]) {
        case 0x00:
            return;
        case 0x12: {
            std::uint8_t inquiry[36] = {};
            std::memcpy(inquiry + 8, "Roland  S-760", 13);
            std::memcpy(data, inquiry, std::min<std::uint32_t>(36, ioHdr->dxfer_len));
            return;
        }
        case 0x0A:
            (cdb[1] == 1 ? blocks : segments).emplace_back(data, data + ioHdr->dxfer_len);
            return;
        case 0x08:
            std::memset(data, 0, ioHdr->dxfer_len);
            if (cdb[1] == 1) {
                data[4] = static_cast<std::uint8_t>(freeSegments >> 8);
                data[5] = static_cast<std::uint8_t>(freeSegments);
                const int number = (cdb[2] << 8) | cdb[3];
                if (number < namedSamples) {
                    const std::string name = "WAVE " + std::to_string(number) + std::string(16, ' ');
                    std::memcpy(data + 8, name.data(), 16);
                } else if (served.empty()) {
                    data[8] = 0x7F;
                }
                if (!served.empty()) {
                    data[50] = 2;
                    data[52] = 3; // 22050 Hz
                    data[53] = 72;
                    data[29] = 0x10; // loop 16 to 9000, forward
                    data[32] = 0x00;
                    data[33] = static_cast<std::uint8_t>((9000 * 256) >> 8);
                    data[34] = static_cast<std::uint8_t>((9000 * 256) >> 16);
                }
            } else {
                for (std::uint32_t w = 0; w < kSegmentWords; ++w) {
                    const auto v = static_cast<std::uint16_t>(served[mServedSegment * kSegmentWords + w]);
                    data[8 + 2 * w] = static_cast<std::uint8_t>(v);
                    data[9 + 2 * w] = static_cast<std::uint8_t>(v >> 8);
                }
                ++mServedSegment;
            }
            return;
        default:
            ioHdr->status = 2;
        }
    }

    // The 16-bit word at a frame of the sample taken (mono), from its
    // segments: 8 header bytes, then little-endian words.
    std::int16_t TakenWord(std::size_t inFrame) const
    {
        const Bytes& segment = segments.at(inFrame / kSegmentWords);
        const std::size_t at = 8 + (inFrame % kSegmentWords) * 2;
        return static_cast<std::int16_t>(segment.at(at) | (segment.at(at + 1) << 8));
    }

private:
    void Log(const char* inEvent)
    {
        if (mEvents != nullptr)
            mEvents->push_back(inEvent);
    }

    std::vector<std::string>* mEvents;
    std::uint32_t mServedSegment = 0;
};

} // namespace samplertest
