#include "MidiMessageSplitter.h"

#include <algorithm>

namespace {

bool IsStatus(std::uint8_t inByte) { return (inByte & 0x80u) != 0; }
bool IsRealTime(std::uint8_t inByte) { return inByte >= 0xF8u; }

// The full length of a message that starts with inStatus (not F0, not real time).
std::size_t MessageLength(std::uint8_t inStatus)
{
    switch (inStatus & 0xF0u) {
    case 0xC0u:
    case 0xD0u:
        return 2;
    case 0xF0u:
        switch (inStatus) {
        case 0xF1u:
        case 0xF3u:
            return 2;
        case 0xF2u:
            return 3;
        default:
            return 1;
        }
    default:
        return 3;
    }
}

// Emits inBytes[from, to) in packets of at most 256 bytes.
void EmitChunks(const std::uint8_t* inBytes, std::size_t inFrom, std::size_t inTo,
                const std::function<void(const std::uint8_t*, std::size_t)>& inEmit)
{
    while (inFrom < inTo) {
        const std::size_t count = std::min(inTo - inFrom, kMIDIPacketMaxData);
        inEmit(inBytes + inFrom, count);
        inFrom += count;
    }
}

} // namespace

void SplitMidiBytes(const std::uint8_t* inBytes, std::size_t inCount,
                    const std::function<void(const std::uint8_t*, std::size_t)>& inEmit)
{
    if (inBytes == nullptr)
        return;
    std::size_t i = 0;
    while (i < inCount) {
        const std::uint8_t first = inBytes[i];
        if (IsRealTime(first)) {
            inEmit(inBytes + i, 1);
            ++i;
            continue;
        }
        if (first == 0xF0u || !IsStatus(first)) {
            // A system-exclusive message or its continuation: up to F7 or the
            // next status byte. Real-time bytes inside it go out on their own
            // after the part before them.
            std::size_t end = i + 1;
            while (end < inCount && !IsStatus(inBytes[end]))
                ++end;
            if (end < inCount && IsRealTime(inBytes[end])) {
                EmitChunks(inBytes, i, end, inEmit);
                i = end;
                continue;
            }
            if (end < inCount && inBytes[end] == 0xF7u)
                ++end;
            EmitChunks(inBytes, i, end, inEmit);
            i = end;
            continue;
        }
        std::size_t end = std::min(inCount, i + MessageLength(first));
        // A status byte inside a short message ends it early.
        for (std::size_t j = i + 1; j < end; ++j)
            if (IsStatus(inBytes[j])) {
                end = j;
                break;
            }
        inEmit(inBytes + i, end - i);
        i = end;
    }
}

bool SplitMidiBytesIntoList(const std::uint8_t* inBytes, std::size_t inCount, MIDITimeStamp inTime,
                            MIDIPacketList* outList, std::size_t inListSize)
{
    MIDIPacket* current = MIDIPacketListInit(outList);
    bool fitted = true;
    SplitMidiBytes(inBytes, inCount, [&](const std::uint8_t* inData, std::size_t inLength) {
        if (!fitted)
            return;
        MIDIPacket* next = MIDIPacketListAdd(outList, inListSize, current, inTime, inLength, inData);
        if (next == nullptr)
            fitted = false;
        else
            current = next;
    });
    return fitted;
}
