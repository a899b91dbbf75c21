#pragma once
// CSDSSampler: sends the selection of an audio file to a sampler, or
// receives one sample from it, by the MIDI Sample Dump Standard: a dump
// header, data packets of 120 bytes, and ACK, NAK, CANCEL and WAIT replies.
// Everything runs on the main thread; replies are polled from the input
// port's system-exclusive queue with the progress display's Cancel live.
//
// Sending: one header per channel (a stereo selection of both channels goes
// as sample n and n + 1); with handshaking each packet waits for its ACK, a
// NAK sends it again and a missing ACK ends the send with 10000; without
// handshaking 120 ticks follow the header and 5 ticks each packet.
// Receiving: the request, the header, then each packet checked (length, F7,
// checksum, running number): a damaged packet is answered with a NAK and
// not kept, a repeat of one already taken is dropped, and a packet from
// beyond the expected one cancels. A CANCEL from the sampler, in answer to
// the request or to a packet, ends the transfer with kCancelledBySampler. The
// sample is collected in memory and reaches the file only when it is whole,
// so a failed or cancelled receive leaves the file as it was.

#include <cstdint>
#include <string>
#include <vector>

#include "CMIDISampler.h"

class CAudioFile;
class CAudioLoop;
class CAudioSelection;
class CMidiSDSMessage;

class CSDSSampler : public CMIDISampler {
public:
    static constexpr OSStatus kOutOfSequence = 10001;
    static constexpr OSStatus kBadBits = 10003;
    static constexpr OSStatus kBadSampleNumber = 10004;
    static constexpr OSStatus kNotMono = 10005;
    static constexpr OSStatus kUnexpectedMessage = 10006;
    static constexpr OSStatus kUnknownMessage = 10007;
    // A received header whose sample period is 0: it gives no rate.
    static constexpr OSStatus kNoSampleRate = 10011;
    // A received header that is cut short or longer than a header.
    static constexpr OSStatus kDamagedHeader = 10012;
    // A received header whose word size is 0 or more than 28 bits.
    static constexpr OSStatus kHeaderBitsOutOfRange = 10013;
    // The sampler answered with a CANCEL: it ended the transfer itself.
    static constexpr OSStatus kCancelledBySampler = 10014;
    // A NAKed packet is sent again at most this many times.
    static constexpr int kMaxResends = 8;

    // One sample as it travels: its words as floats, rate and loop (the
    // Sample Dump Standard's loop code: 00 forward, 01 alternating, 7F none).
    struct Dump {
        std::vector<float> samples;
        std::uint32_t rate = 44100;
        std::uint32_t loopStart = 0;
        std::uint32_t loopEnd = 0;
        std::uint8_t loopCode = 0x7F;
        std::uint8_t bits = 16;
    };

    OSStatus SDSMidiTx(CMIDIInPort* inIn, CMIDIOutPort* inOut, CAudioFile* inFile, CAudioSelection* inRange,
                       std::uint16_t inSampleNumber, std::uint8_t inBits, std::uint8_t inDeviceID);
    OSStatus SDSMidiRx(CMIDIInPort* inIn, CMIDIOutPort* inOut, CAudioFile* inFile, std::uint16_t inSampleNumber,
                       std::uint8_t inDeviceID);
    // Receives into a new AIFF file at the path, which replaces a file
    // there only when the sample arrived whole.
    OSStatus SDSMidiRx(CMIDIInPort* inIn, CMIDIOutPort* inOut, const std::string& inPath,
                       std::uint16_t inSampleNumber, std::uint8_t inDeviceID);

    // The dumps without a file: sends one or more channels as consecutive
    // samples from inSampleNumber; receives one sample.
    OSStatus TxDumps(CMIDIInPort* inIn, CMIDIOutPort* inOut, const std::vector<Dump>& inDumps,
                     std::uint16_t inSampleNumber, std::uint8_t inDeviceID);
    OSStatus RxDump(CMIDIInPort* inIn, CMIDIOutPort* inOut, std::uint16_t inSampleNumber, std::uint8_t inDeviceID,
                    Dump* outDump);

    // Waits for a Sample Dump Standard message: 0 when its command is
    // inExpected, 10006 for another known command, 10007 for an unknown one,
    // 10000 past the wait time, 10002 when the user stops the transfer
    // during the wait. A WAIT restarts the wait unless awaited.
    OSStatus GetSDSMidiMessage(CMIDIInPort* inIn, CMidiSDSMessage& ioMessage, std::uint8_t inExpected,
                               std::uint8_t* outReceived);

private:
    // The loop of a received dump as the file stores it.
    static CAudioLoop ReceivedLoop(const Dump& inDump);
    OSStatus TxSample(CMIDIInPort* inIn, CMIDIOutPort* inOut, const Dump& inDump, std::uint8_t inDeviceID);
    OSStatus RxSample(CMIDIInPort* inIn, CMIDIOutPort* inOut, std::uint32_t inLength, std::uint8_t inBits,
                      std::uint8_t inDeviceID, std::vector<float>* outSamples);
    // The reply to a data packet with handshaking: 0 on ACK, 1 on NAK, or a status.
    OSStatus AwaitPacketReply(CMIDIInPort* inIn);

    // While a receive's header or the packets are awaited, the progress display's count: a wait for a
    // reply keeps updating the display with it, so its Stop button is live
    // and the window answers while a silent sampler is waited out. Negative
    // while no display is open.
    std::int32_t mWaitProgress = -1;
};
