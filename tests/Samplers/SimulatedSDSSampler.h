#pragma once
// A sampler that speaks the MIDI Sample Dump Standard, written from the MMA
// specification: it takes dumps (header, then 120-byte packets whose
// checksum is the XOR of the bytes from 7E to the last data byte; each
// answered with ACK when handshaking) and serves a dump request (header,
// then packets, each sent on the ACK of the one before; a NAK asks for a
// packet again). Faults can be scripted on the served packets.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "SamplerTestSupport.h"

namespace samplertest {

class SimulatedSDSSampler {
public:
    using Send = std::function<void(const Bytes&)>;
    explicit SimulatedSDSSampler(Send inSend) : mSend(std::move(inSend)) {}

    // Received dumps.
    struct Received {
        Bytes header;
        std::vector<Bytes> packets;
    };
    std::vector<Received> dumps;
    bool handshake = true;
    int badChecksums = 0;
    // Packets answered with a NAK the first time they arrive.
    std::set<int> nakOnce;
    // Packets answered with a CANCEL (a sampler that gives up on the dump).
    std::set<int> cancelOn;

    // The sample served on request: words of the given bits, offset binary.
    std::uint8_t serveBits = 14;
    std::vector<std::uint32_t> serveWords;
    std::uint32_t servePeriod = 22675;
    // The served loop: start and end in words, and its code (7F: none, which
    // sends 0 and the length).
    std::uint32_t serveLoopStart = 0;
    std::uint32_t serveLoopEnd = 0;
    std::uint8_t serveLoopCode = 0x7F;
    // A fault of the served header: this many of its bytes before the F7 left out.
    std::size_t serveHeaderCut = 0;
    // Faults of the served packets: sent twice, sent damaged first, a WAIT
    // before it with the packet itself only after inWaitTicks.
    std::set<int> repeat, corruptOnce, waitBefore;
    std::uint32_t waitTicks = 500;
    // Served packets replaced by a CANCEL; a request answered with one
    // (a sample the sampler does not have).
    std::set<int> cancelServing;
    bool cancelRequest = false;
    std::function<void(std::uint32_t, std::function<void()>)> later;
    std::vector<Bytes> received; // everything we got while serving
    bool cancelled = false;

    void Take(const Bytes& inBytes)
    {
        if (inBytes.size() < 5 || inBytes[0] != 0xF0 || inBytes[1] != 0x7E)
            return;
        const std::uint8_t cc = inBytes[2];
        switch (inBytes[3]) {
        case 0x01:
            dumps.push_back({inBytes, {}});
            if (handshake)
                mSend({0xF0, 0x7E, cc, 0x7F, 0x00, 0xF7});
            break;
        case 0x02: {
            std::uint8_t sum = 0;
            for (std::size_t i = 1; i < 125 && i < inBytes.size(); ++i)
                sum ^= inBytes[i];
            if (inBytes.size() != 127 || (sum & 0x7F) != inBytes[125])
                ++badChecksums;
            const int number = inBytes[4];
            if (cancelOn.count(number) != 0) {
                if (handshake)
                    mSend({0xF0, 0x7E, cc, 0x7D, inBytes[4], 0xF7});
                break;
            }
            if (nakOnce.erase(number) != 0) {
                if (handshake)
                    mSend({0xF0, 0x7E, cc, 0x7E, inBytes[4], 0xF7});
                break;
            }
            if (!dumps.empty())
                dumps.back().packets.push_back(inBytes);
            if (handshake)
                mSend({0xF0, 0x7E, cc, 0x7F, inBytes[4], 0xF7});
            break;
        }
        case 0x03:
            received.push_back(inBytes);
            mDevice = cc;
            mRequested[0] = inBytes[4];
            mRequested[1] = inBytes.size() > 5 ? inBytes[5] : 0;
            mServing = true;
            mStarted = false;
            mNextIndex = 0;
            if (cancelRequest) {
                mServing = false;
                mSend({0xF0, 0x7E, cc, 0x7D, 0x00, 0xF7});
                break;
            }
            mSend(ServeHeader());
            break;
        case 0x7F:
            received.push_back(inBytes);
            if (mServing)
                ServeNext(inBytes[4], true);
            break;
        case 0x7E:
            received.push_back(inBytes);
            if (mServing)
                ServeNext(inBytes[4], false);
            break;
        case 0x7D:
            received.push_back(inBytes);
            cancelled = true;
            mServing = false;
            break;
        default:
            break;
        }
    }

    std::uint32_t WordsPerPacket() const
    {
        const int size = serveBits < 8 ? 1 : serveBits < 15 ? 2 : serveBits < 22 ? 3 : 4;
        return 120 / static_cast<std::uint32_t>(size);
    }

private:
    Bytes ServeHeader() const
    {
        const std::uint32_t n = static_cast<std::uint32_t>(serveWords.size());
        auto seven = [](std::uint32_t v, int i) { return static_cast<std::uint8_t>((v >> (7 * i)) & 0x7F); };
        const std::uint32_t start = serveLoopCode == 0x7F ? 0 : serveLoopStart;
        const std::uint32_t end = serveLoopCode == 0x7F ? n : serveLoopEnd;
        Bytes header{0xF0, 0x7E, mDevice, 0x01, mRequested[0], mRequested[1], serveBits, seven(servePeriod, 0),
                     seven(servePeriod, 1), seven(servePeriod, 2), seven(n, 0), seven(n, 1), seven(n, 2),
                     seven(start, 0), seven(start, 1), seven(start, 2), seven(end, 0), seven(end, 1), seven(end, 2),
                     serveLoopCode, 0xF7};
        header.erase(header.end() - 1 - static_cast<std::ptrdiff_t>(std::min(serveHeaderCut, header.size() - 5)),
                     header.end() - 1);
        return header;
    }
    Bytes Packet(std::uint32_t inIndex, bool inDamaged) const
    {
        Bytes p(127, 0);
        p[0] = 0xF0;
        p[1] = 0x7E;
        p[2] = mDevice;
        p[3] = 0x02;
        p[4] = static_cast<std::uint8_t>(inIndex & 0x7F);
        const int size = serveBits < 8 ? 1 : serveBits < 15 ? 2 : serveBits < 22 ? 3 : 4;
        const std::uint32_t words = WordsPerPacket();
        for (std::uint32_t w = 0; w < words; ++w) {
            const std::uint32_t at = inIndex * words + w;
            if (at >= serveWords.size())
                break;
            // Left-justified in size * 7 bits.
            const std::uint32_t word = serveWords[at] << (size * 7 - serveBits);
            for (int b = 0; b < size; ++b)
                p[5 + w * size + b] = static_cast<std::uint8_t>((word >> (7 * (size - 1 - b))) & 0x7F);
        }
        std::uint8_t sum = 0;
        for (int i = 1; i < 125; ++i)
            sum ^= p[i];
        p[125] = static_cast<std::uint8_t>(sum & 0x7F);
        p[126] = 0xF7;
        if (inDamaged)
            p[20] ^= 0x11;
        return p;
    }
    std::uint32_t Packets() const
    {
        return static_cast<std::uint32_t>((serveWords.size() + WordsPerPacket() - 1) / WordsPerPacket());
    }
    void ServeNext(std::uint8_t inNumber, bool inAck)
    {
        // ACK of the header (number 0, nothing sent yet) or of a packet: the
        // next one; a NAK: the packet named again.
        std::uint32_t index;
        if (inAck)
            index = mNextIndex == 0 && !mStarted ? 0 : mNextIndex;
        else
            index = (mNextIndex & ~0x7Fu) | inNumber;
        mStarted = true;
        if (index >= Packets()) {
            mServing = false;
            return;
        }
        mNextIndex = index + 1;
        const int i = static_cast<int>(index);
        if (cancelServing.count(i) != 0) {
            mServing = false;
            mSend({0xF0, 0x7E, mDevice, 0x7D, static_cast<std::uint8_t>(index & 0x7F), 0xF7});
            return;
        }
        if (corruptOnce.erase(i) != 0) {
            mSend(Packet(index, true));
            return;
        }
        if (waitBefore.erase(i) != 0 && later) {
            // Silent for 400 ticks, then WAIT, then the packet: longer in all than one wait time.
            const std::uint8_t number = static_cast<std::uint8_t>(index & 0x7F);
            later(400, [this, number] { mSend({0xF0, 0x7E, mDevice, 0x7C, number, 0xF7}); });
            later(400 + waitTicks, [this, index] { mSend(Packet(index, false)); });
            return;
        }
        mSend(Packet(index, false));
        if (repeat.erase(i) != 0)
            mSend(Packet(index, false));
    }

    Send mSend;
    std::uint8_t mDevice = 0;
    std::uint8_t mRequested[2] = {0x05, 0x00};
    bool mServing = false;
    bool mStarted = false;
    std::uint32_t mNextIndex = 0;
};

} // namespace samplertest
