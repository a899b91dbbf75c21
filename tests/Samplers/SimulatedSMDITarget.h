/*
 * Stands in for the SCSI driver in tests: Execute reads the command block of an sg_io request and
 * fills in its data, status and residual count. A SEND runs through Take, which keeps what arrived
 * in the public fields and leaves the answer in mReply; a later RECEIVE copies mReply out. A
 * header request starts the serving path and a sample header the taking path, and the
 * begin-transfer message that follows either one is answered according to mServing. Tests set the
 * public options first and read the recorded header, packets and counters afterwards.
 */
#pragma once
// A SCSI target that answers as an SMDI sampler, written from the SMDI
// specification: messages arrive by SEND (0x0A) and replies are read by
// RECEIVE (0x08), as often as asked, from the start of the prepared reply.
// It takes a sample (header, transfer acknowledge with its packet length,
// begin sample transfer, data packets each answered with "send next packet")
// and serves one, and can answer a RECEIVE with CHECK CONDITION.

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "ScsiTarget.h"

namespace samplertest {

class SimulatedSMDITarget : public ScsiTarget {
public:
    using Bytes = std::vector<std::uint8_t>;
    int presentTarget = 2;
    // Upper bound in bytes for a packet both ways: announced when a sample is taken, and the cap
    // on the size asked for when one is served.
    std::uint32_t offeredPacket = 8192;
    bool checkConditionOnReceive = false;
    int waitsBeforeHeader = 0;

    // What was taken.
    Bytes header;
    std::vector<Bytes> packets; // data bytes of each packet, by number
    std::vector<std::uint32_t> packetNumbers;
    int sends = 0;

    // The sample served: 16-bit words, mono.
    std::vector<std::int16_t> served;
    // Sample period in nanoseconds, about 44.1 kHz; it travels as three bytes, 00 58 93.
    std::uint32_t servedPeriod = 22675;
    std::uint32_t servedLoopStart = 10, servedLoopEnd = 90;
    // Header requests from this number on are rejected (no sample there).
    std::uint32_t firstEmpty = 0xFFFFFF;
    std::uint32_t endsOfProcedure = 0;

    // Bus and logical unit are ignored; the target number alone decides.
    bool IsPresent(int, int inTarget, int) const override { return inTarget == presentTarget; }

    void Execute(sg_io_hdr_t* ioHdr) override
    {
        const std::uint8_t* cdb = ioHdr->cmdp;
        auto* data = static_cast<std::uint8_t*>(ioHdr->dxferp);
        const std::uint32_t asked = ioHdr->dxfer_len;
        ioHdr->status = 0;
        ioHdr->resid = 0;
        switch (cdb[0]) {
        case 0x00:
            break;
        case 0x12: {
            // Device type 3 is a SCSI processor device; the vendor field starts at byte 8.
            std::uint8_t inquiry[36] = {0x03};
            std::memcpy(inquiry + 8, "SIMSMDI ", 8);
            const std::uint32_t n = std::min<std::uint32_t>(asked, 36);
            std::memcpy(data, inquiry, n);
            // The residual is what was asked for but not delivered: 96 asked gives 36 copied and
            // 60 left over.
            ioHdr->resid = static_cast<int>(asked - n);
            break;
        }
        case 0x0A:
            ++sends;
            // The reply is built before the SEND returns, so the next RECEIVE finds it ready.
            Take(Bytes(data, data + asked));
            break;
        case 0x08: {
            if (checkConditionOnReceive) {
                ioHdr->status = 2;
                ioHdr->driver_status = 0x08;
                // Fixed-format sense: key 5 is illegal request, and 0x24 an invalid field in the
                // command block. The additional length of 10 after the first 8 bytes makes the 18
                // copied, so sbp must have room for 18.
                std::uint8_t sense[18] = {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x24, 0x00};
                std::memcpy(ioHdr->sbp, sense, 18);
                ioHdr->sb_len_wr = 18;
                ioHdr->resid = static_cast<int>(asked);
                break;
            }
            // mReply is not consumed, so a caller may read the 11-byte message header first, learn
            // the length from it, and then receive again for the whole message.
            const std::uint32_t n = std::min<std::uint32_t>(asked, static_cast<std::uint32_t>(mReply.size()));
            std::memcpy(data, mReply.data(), n);
            ioHdr->resid = static_cast<int>(asked - n);
            break;
        }
        default:
            ioHdr->status = 2;
            break;
        }
    }

private:
    // Builds the 11-byte header (signature, two-byte ID and sub-ID, three-byte length) and appends
    // the body. The length counts the body alone: a three-byte body gives 00 00 03 and 14 bytes in
    // all, so bodies start at offset 11.
    static Bytes Message(std::uint16_t inID, std::uint16_t inSub, const Bytes& inBody)
    {
        Bytes m{'S', 'M', 'D', 'I', static_cast<std::uint8_t>(inID >> 8), static_cast<std::uint8_t>(inID),
                static_cast<std::uint8_t>(inSub >> 8), static_cast<std::uint8_t>(inSub),
                static_cast<std::uint8_t>(inBody.size() >> 16), static_cast<std::uint8_t>(inBody.size() >> 8),
                static_cast<std::uint8_t>(inBody.size())};
        for (const std::uint8_t b : inBody)
            m.push_back(b);
        return m;
    }
    static Bytes Three(std::uint32_t inValue)
    {
        return {static_cast<std::uint8_t>(inValue >> 16), static_cast<std::uint8_t>(inValue >> 8),
                static_cast<std::uint8_t>(inValue)};
    }
    // Reads a big-endian number of up to four bytes, the reverse of Three for a count of 3.
    static std::uint32_t Get(const std::uint8_t* inBytes, int inCount)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < inCount; ++i)
            v = (v << 8) | inBytes[i];
        return v;
    }
    void Take(const Bytes& inMessage)
    {
        if (inMessage.size() < 11 || std::memcmp(inMessage.data(), "SMDI", 4) != 0) {
            mReply = Message(0x0002, 0, {});
            return;
        }
        const std::uint16_t id = static_cast<std::uint16_t>(Get(inMessage.data() + 4, 2));
        switch (id) {
        case 0x0001:
            mReply = Message(0x0001, 1, {});
            break;
        case 0x0120: { // header request
            // The sample number is the first body field, bytes 11 to 13. With nothing to serve,
            // each number is rejected.
            if (served.empty() || Get(inMessage.data() + 11, 3) >= firstEmpty) {
                mReply = Message(0x0002, 0, {});
                break;
            }
            Bytes body = Three(Get(inMessage.data() + 11, 3));
            body.push_back(16);
            body.push_back(1);
            for (std::uint8_t b : Three(servedPeriod))
                body.push_back(b);
            // Length and loop points go out as four bytes each, high byte first, which puts the
            // length at message offset 19, where the sample header case below reads it.
            for (std::uint32_t v : {static_cast<std::uint32_t>(served.size()), servedLoopStart, servedLoopEnd})
                for (int s = 24; s >= 0; s -= 8)
                    body.push_back(static_cast<std::uint8_t>(v >> s));
            for (std::uint8_t b : Bytes{0, 0, 60, 0, 0, 4, 'T', 'e', 's', 't'})
                body.push_back(b);
            mReply = Message(0x0121, 0, body);
            mServing = true;
            break;
        }
        case 0x0121: // a sample header: accepted with our packet length
            header = inMessage;
            // Length in words per channel, times channels (byte 15), times two bytes a word: 300
            // mono words make 600 bytes. This total decides which data packet is the last.
            mExpected = Get(inMessage.data() + 19, 4) * inMessage[15] * 2;
            {
                Bytes body = Three(Get(inMessage.data() + 11, 3));
                for (std::uint8_t b : Three(offeredPacket))
                    body.push_back(b);
                mReply = Message(0x0122, 1, body);
            }
            break;
        case 0x0122: // begin sample transfer
            if (mServing) {
                Bytes body = Three(Get(inMessage.data() + 11, 3));
                // The smaller of both sides' sizes wins: 16384 asked against 8192 offered gives
                // 8192.
                mServePacket = std::min<std::uint32_t>(Get(inMessage.data() + 14, 3), offeredPacket);
                for (std::uint8_t b : Three(mServePacket))
                    body.push_back(b);
                mReply = Message(0x0122, 1, body);
            } else {
                // When taking, begin transfer is answered by asking for packet 0, which starts the
                // data flow.
                mReply = Message(0x0103, 0, Three(0));
            }
            break;
        case 0x0110: { // a data packet
            packetNumbers.push_back(Get(inMessage.data() + 11, 3));
            packets.emplace_back(inMessage.begin() + 14, inMessage.end());
            mReceived += static_cast<std::uint32_t>(inMessage.size() - 14);
            // Packets count from 0, so the number stored so far is the next one to ask for. With
            // 600 bytes expected in packets of 512, the first is answered with a request for
            // packet 1, and the second, bringing 88, with end of procedure.
            mReply = mReceived >= mExpected ? Message(0x0104, 0, {})
                                            : Message(0x0103, 0, Three(static_cast<std::uint32_t>(packets.size())));
            break;
        }
        case 0x0103: { // send next packet: serve it
            const std::uint32_t number = Get(inMessage.data() + 11, 3);
            const std::uint32_t words = mServePacket / 2;
            Bytes body = Three(number);
            // Packet n starts at word n * words and the last one is cut at the sample's end: 5000
            // words in packets of 8192 bytes give 4096 words, then 904. A packet past the end
            // carries just its number.
            for (std::uint32_t w = number * words; w < std::min<std::uint32_t>((number + 1) * words,
                                                                                static_cast<std::uint32_t>(served.size()));
                 ++w) {
                // High byte first; -2 goes out as FF FE.
                body.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(served[w]) >> 8));
                body.push_back(static_cast<std::uint8_t>(served[w]));
            }
            mReply = Message(0x0110, 0, body);
            break;
        }
        case 0x0124:
            mReply = Message(0x0104, 0, {});
            break;
        case 0x0104: // end of procedure
            ++endsOfProcedure;
            mReply = Message(0x0100, 0, {});
            break;
        default:
            mReply = Message(0x0002, 0, {});
            break;
        }
    }

    Bytes mReply;
    // Both totals are in bytes and leave out the message header and packet number.
    std::uint32_t mExpected = 0;
    std::uint32_t mReceived = 0;
    bool mServing = false;
    // Packet size in bytes, zero until begin transfer settles it, so that message must come before
    // the first packet request.
    std::uint32_t mServePacket = 0;
};

} // namespace samplertest
