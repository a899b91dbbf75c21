/*
 * Moves samples between audio files and a MIDI sampler, with a Dump as the form in between. The
 * file entry points turn a selection into dumps or a dump into a file; TxDumps and RxDump exchange
 * the header and then hand over to TxSample and RxSample for the packets. Replies are read through
 * GetSDSMidiMessage, which polls the input port against a deadline. mWaitProgress is the shared
 * state: it is set to the display's count before a wait and returned to -1 before the display
 * closes.
 */
#include "CSDSSampler.h"

#include <algorithm>

#include "CAppError.h"
#include "CAudioFile.h"
#include "CAudioLoop.h"
#include "CAudioSelection.h"
#include "CMIDIInPort.h"
#include "CMIDIOutPort.h"
#include "CMidiSDSHandshake.h"
#include "CMidiSDSHeader.h"
#include "CMidiSDSPacket.h"
#include "ReceivedSample.h"
#include "SelectionToSend.h"
#include "StatusCodes.h"
#include "Ticks.h"


OSStatus CSDSSampler::GetSDSMidiMessage(CMIDIInPort* inIn, CMidiSDSMessage& ioMessage, std::uint8_t inExpected,
                                        std::uint8_t* outReceived)
{
    // The deadline is taken once, before the loop, and renewed only by a WAIT, so unrelated
    // system-exclusive traffic does not prolong the wait.
    std::uint32_t deadline = Deadline();
    for (;;) {
        bool timedOut = false;
        // False without a timeout is an idle pass: nothing usable has arrived yet, and the time
        // goes to the display and its Stop button.
        if (!NextSysEx(inIn, ioMessage, deadline, &timedOut)) {
            if (timedOut)
                return kSamplerNoReply;
            if (mWaitProgress >= 0 && ProgressUpdate(mWaitProgress) != 0)
                return kSamplerCancelled;
            continue;
        }
        if (!ioMessage.IsMidiSampleDumpStandard())
            continue;
        const std::uint8_t command = ioMessage.GetMidiSDSMsgType();
        // Stored before the verdict, so a caller given kUnexpectedMessage can still tell a NAK
        // from a CANCEL. After a timeout with no message it is unchanged, which is why callers
        // start it at 0.
        if (outReceived != nullptr)
            *outReceived = command;
        if (command == kSDSWait && inExpected != kSDSWait) {
            deadline = Deadline();
            continue;
        }
        // A known command ends the wait whether or not it is the expected one. An unknown one ends
        // it too, with its own code, whereas messages outside the standard were skipped above.
        switch (command) {
        case kSDSWait:
        case kSDSHeader:
        case kSDSPacket:
        case kSDSRequest:
        case kSDSCancel:
        case kSDSNak:
        case kSDSAck:
            return command == inExpected ? 0 : kUnexpectedMessage;
        default:
            DoErrorDebug(" ERROR: Unknown SDS message into CSDSSampler::GetSDSMidiMessage", kUnknownMessage);
            return kUnknownMessage;
        }
    }
}

// Builds one model dump with the word size, rate and loop, then gives each channel a copy with its
// own samples. The whole selection is read into memory before anything is sent, so a read error
// never interrupts a transfer halfway.
OSStatus CSDSSampler::SDSMidiTx(CMIDIInPort* inIn, CMIDIOutPort* inOut, CAudioFile* inFile, CAudioSelection* inRange,
                                std::uint16_t inSampleNumber, std::uint8_t inBits, std::uint8_t inDeviceID)
{
    if (inSampleNumber > CMidiSDSHeader::kMaxSampleNumber)
        return kBadSampleNumber;
    SelectionToSend range;
    if (const OSStatus bad = range.Prepare(inFile, inRange); bad != 0)
        return bad;
    const std::uint32_t length = range.length;
    if (length > CMidiSDSHeader::kMaxWords)
        return kStatusBadArgument;

    // The loop, when it lies wholly inside the selection.
    Dump model;
    model.bits = inBits;
    model.rate = range.rate;
    if (range.loopInside) {
        // Loop points are sent relative to the selection. With the selection at 800 and a loop of
        // 500 frames at 1000, they become 200 and 700.
        model.loopStart = range.loop.GetLoopStart() - range.start;
        model.loopEnd = model.loopStart + range.loop.GetLoopLength();
        model.loopCode = range.loop.GetLoopType() == kLoopAlternate ? 0x01 : 0x00;
        // The optional shift of the loop end applies to forward loops only. It is worked out in 64
        // bits so a negative result does not wrap, and dropped if it falls below 0 or past the
        // length. An offset of -1 turns 700 into 699; ReceivedLoop subtracts the same offset to
        // undo it.
        const std::int32_t offset = GetUnknownSmplOffsetLoopsLen();
        if (model.loopCode == 0x00 && GetUnknownSmplOffsetLoopsFlag() != 0 && offset != 0) {
            const std::int64_t moved = static_cast<std::int64_t>(model.loopEnd) + offset;
            if ((offset < 0 && moved >= 0) || (offset > 0 && moved <= static_cast<std::int64_t>(length)))
                model.loopEnd = static_cast<std::uint32_t>(moved);
        }
        // A negative offset larger than the loop would put the end before the start: start 200,
        // length 3 and offset -5 give 198, raised here to 200.
        if (model.loopEnd < model.loopStart)
            model.loopEnd = model.loopStart;
    } else {
        model.loopCode = 0x7F;
        model.loopStart = 0;
        model.loopEnd = length;
    }

    // The whole range of every channel sent.
    std::vector<std::vector<float>> data;
    if (const OSStatus status = range.ReadRange(inFile, &data); status != 0)
        return status;
    std::vector<Dump> dumps;
    // The model has no samples yet, so copying it is cheap. Each channel's buffer is then moved
    // out of data, not duplicated.
    for (const std::uint16_t c : range.channels) {
        dumps.push_back(model);
        dumps.back().samples = std::move(data[c]);
    }
    return TxDumps(inIn, inOut, dumps, inSampleNumber, inDeviceID);
}

// All the checks run before the flush and the first message, so a fault in the second dump refuses
// the first as well and the sampler receives nothing.
OSStatus CSDSSampler::TxDumps(CMIDIInPort* inIn, CMIDIOutPort* inOut, const std::vector<Dump>& inDumps,
                              std::uint16_t inSampleNumber, std::uint8_t inDeviceID)
{
    if (inOut == nullptr || (inIn == nullptr && mUseHandshaking != 0))
        return kStatusNilPointer;
    if (const OSStatus ports = PortsChosen(inIn, inOut, mUseHandshaking != 0); ports != 0)
        return ports;
    // This must precede the range check below, where no dumps and sample number 0 would make the
    // last number wrap. Two dumps starting at 16383 are refused there, since the second would need
    // 16384.
    if (inDumps.empty())
        return kStatusBadArgument;
    // Every sample number sent must fit 14 bits.
    if (static_cast<std::uint32_t>(inSampleNumber) + inDumps.size() - 1 > CMidiSDSHeader::kMaxSampleNumber)
        return kBadSampleNumber;
    for (const Dump& dump : inDumps) {
        if (CMidiSDSPacket::BytesPerWord(dump.bits) == 0)
            return kBadBits;
        if (dump.samples.size() > CMidiSDSHeader::kMaxWords || dump.loopStart > CMidiSDSHeader::kMaxWords ||
            dump.loopEnd > CMidiSDSHeader::kMaxWords)
            return kStatusBadArgument;
    }
    // Replies left over from earlier traffic would otherwise be taken for the answer to this
    // header.
    if (inIn != nullptr)
        inIn->MidiFlush();
    CMidiSDSHeader header;
    CMidiSDSHandshake reply(kSDSAck);
    OSStatus status = 0;
    for (std::size_t c = 0; c < inDumps.size() && status == 0; ++c) {
        const Dump& dump = inDumps[c];
        header.IMidiSDSHeader(static_cast<std::uint16_t>(inSampleNumber + c), dump.bits, dump.rate,
                              static_cast<std::uint32_t>(dump.samples.size()), dump.loopStart, dump.loopEnd,
                              dump.loopCode, inDeviceID);
        if (mUseHandshaking != 0) {
            // The header's acknowledge is awaited with the progress display
            // open, so that a sampler that never answers can be stopped.
            ProgressInitialize(1, 20, CXString("Transmitting Samples..."), CXString("Remaining packets:"), 1, 1);
            ProgressStart(1);
        }
        status = Send(inOut, header);
        if (status == 0 && mUseHandshaking != 0) {
            // A count of 0 or more makes the wait update the display; -1 straight afterwards stops
            // later waits from doing so until a new count is set.
            mWaitProgress = 0;
            const OSStatus answer = GetSDSMidiMessage(inIn, reply, kSDSAck, nullptr);
            mWaitProgress = -1;
            if (answer == kSamplerCancelled) {
                CMidiSDSHandshake cancel(kSDSCancel);
                cancel.IMidiSDSHandshake(0, inDeviceID);
                Send(inOut, cancel);
                status = kSamplerCancelled;
            } else if (answer != 0) {
                // A NAK, a CANCEL or an unknown message in place of the header's ACK is also
                // reported as no reply. Unlike a packet, the header is not sent again.
                status = kSamplerNoReply;
            }
        } else if (status == 0) {
            // Nothing is read back in this mode, so a fixed pause stands in for the acknowledge.
            Delay(120);
        }
        // Only the handshaking branch opened a display, so only then is it closed here. On success
        // it stays open and TxSample takes it over and closes it.
        if (status != 0) {
            if (mUseHandshaking != 0)
                ProgressEnd();
            break;
        }
        if (status == 0)
            status = TxSample(inIn, inOut, dump, inDeviceID);
    }
    if (status != 0)
        DoErrorDebug("ERROR in CSDSSampler::SDSMidiTx", status);
    return status;
}

// Turns a NAK into 1, which asks the caller to resend and is not an error code. The packet number
// in the reply is not compared, so the caller must have only one packet outstanding.
OSStatus CSDSSampler::AwaitPacketReply(CMIDIInPort* inIn)
{
    CMidiSDSHandshake reply(kSDSAck);
    std::uint8_t command = 0;
    const OSStatus status = GetSDSMidiMessage(inIn, reply, kSDSAck, &command);
    if (status == 0)
        return 0;
    if (status == kUnexpectedMessage && command == kSDSNak)
        return 1;
    if (status == kUnexpectedMessage && command == kSDSCancel)
        return kCancelledBySampler;
    return status;
}

OSStatus CSDSSampler::TxSample(CMIDIInPort* inIn, CMIDIOutPort* inOut, const Dump& inDump, std::uint8_t inDeviceID)
{
    const std::uint32_t words = CMidiSDSPacket::WordsPerPacket(inDump.bits);
    if (words == 0) {
        DoErrorDebug("Error kBitPerSampleCodeErr is wrong into CSDSSampler::TxSample", kBadBits);
        return kBadBits;
    }
    const std::uint32_t length = static_cast<std::uint32_t>(inDump.samples.size());
    // Rounds up, so a partly filled last packet counts: 100 words at 40 per packet give (100 + 39)
    // / 40 = 3. An empty sample gives 0 packets and the loop below does not run.
    const std::uint32_t packets = (length + words - 1) / words;
    CMidiSDSPacket packet;
    packet.IMidiSDSPacket(0, inDeviceID);
    CMidiSDSHandshake cancel(kSDSCancel);
    cancel.IMidiSDSHandshake(0, inDeviceID);
    ProgressInitialize(static_cast<std::int32_t>(packets), 20, CXString("Transmitting Samples..."),
                       CXString("Remaining packets:"), 1, 1);
    ProgressStart(1);
    OSStatus status = 0;
    for (std::uint32_t i = 0; i < packets && status == 0; ++i) {
        mWaitProgress = static_cast<std::int32_t>(i);
        const std::uint32_t first = i * words;
        // Keeps the last packet within the sample: of 100 words at 40 per packet, the third starts
        // at 80 and takes 20.
        const std::uint32_t count = std::min(words, length - first);
        packet.SetDataPacket(inDump.samples.data() + first, count, inDump.bits);
        const bool last = i + 1 == packets;
        int resends = 0;
        // Each pass sends the same packet under the same running number. Eight NAKs lead to
        // resends, so a packet goes out at most nine times; the ninth NAK ends the send as no
        // reply.
        for (;;) {
            status = Send(inOut, packet);
            if (status != 0)
                break;
            if (mUseHandshaking == 0) {
                Delay(5);
                break;
            }
            if (!last)
                Delay(3);
            const OSStatus reply = AwaitPacketReply(inIn);
            if (reply == 1 && ++resends <= kMaxResends)
                continue;
            status = reply == 1 ? kSamplerNoReply : reply;
            // A sampler that cancelled has already ended the transfer and gets no CANCEL back.
            // After a timeout, a user stop or an unexpected message it is told.
            if (status != 0 && status != kCancelledBySampler) {
                cancel.SetPacketNumber(packet.GetRunningPacket());
                Send(inOut, cancel);
            }
            break;
        }
        if (status != 0)
            break;
        // The wait looks at the Stop button only on idle passes, and without handshaking there is
        // no wait at all, so it is checked again after each packet.
        if (ProgressUpdate(static_cast<std::int32_t>(i)) != 0) {
            cancel.SetPacketNumber(packet.GetRunningPacket());
            Send(inOut, cancel);
            status = kSamplerCancelled;
            break;
        }
        // Advanced only once the packet is done with, so a resend keeps its number.
        packet.IncRunningPacket();
    }
    mWaitProgress = -1;
    ProgressEnd();
    return status;
}

OSStatus CSDSSampler::SDSMidiRx(CMIDIInPort* inIn, CMIDIOutPort* inOut, CAudioFile* inFile,
                                std::uint16_t inSampleNumber, std::uint8_t inDeviceID)
{
    if (inFile == nullptr)
        return kStatusNilPointer;
    if (inSampleNumber > CMidiSDSHeader::kMaxSampleNumber)
        return kBadSampleNumber;
    // A dump carries one channel, so a file with more is refused before the sampler is asked for
    // anything.
    if (inFile->GetNumOfChannels() > 1)
        return kNotMono;
    Dump dump;
    OSStatus status = RxDump(inIn, inOut, inSampleNumber, inDeviceID, &dump);
    if (status != 0)
        return status;

    // The whole sample arrived: it replaces the file's audio.
    return ReceivedSample::ReplaceFileAudio(inFile, dump.samples, static_cast<float>(dump.rate), ReceivedLoop(dump));
}

OSStatus CSDSSampler::SDSMidiRx(CMIDIInPort* inIn, CMIDIOutPort* inOut, const std::string& inPath,
                                std::uint16_t inSampleNumber, std::uint8_t inDeviceID)
{
    if (inPath.empty())
        return kStatusNilPointer;
    Dump dump;
    const OSStatus status = RxDump(inIn, inOut, inSampleNumber, inDeviceID, &dump);
    if (status != 0)
        return status;
    return ReceivedSample::WriteNewFile(inPath, dump.samples, static_cast<float>(dump.rate), ReceivedLoop(dump));
}

// Converts the header's loop into one that fits the received frames: undo the end offset, put the
// points in order, then bring them inside the sample.
CAudioLoop CSDSSampler::ReceivedLoop(const Dump& dump)
{
    const std::uint32_t frames = static_cast<std::uint32_t>(dump.samples.size());
    std::uint32_t loopStart = dump.loopStart;
    std::uint32_t loopEnd = dump.loopEnd;
    std::int16_t type = kLoopNone;
    if (dump.loopCode == 0x01) {
        type = kLoopAlternate;
    } else if (dump.loopCode == 0x00) {
        type = kLoopForward;
        const std::int32_t offset = GetUnknownSmplOffsetLoopsLen();
        if (GetUnknownSmplOffsetLoopsFlag() != 0 && offset != 0) {
            // The reverse of the shift made when sending: with an offset of -1, 699 becomes 700
            // again. A result outside 0 to the frame count leaves the end as received.
            const std::int64_t moved = static_cast<std::int64_t>(loopEnd) - offset;
            if ((offset > 0 && moved >= 0) || (offset < 0 && moved <= static_cast<std::int64_t>(frames)))
                loopEnd = static_cast<std::uint32_t>(moved);
        }
    } else {
        // Any code other than 00 and 01, not just 7F, means no loop, and the points span the whole
        // sample.
        loopStart = 0;
        loopEnd = frames;
    }
    if (loopEnd < loopStart)
        loopEnd = loopStart;
    // A loop reaching past the data is switched off, not shortened, though its points are still
    // brought inside. With 1000 frames, a loop from 900 to 1200 is stored as 900 to 1000 with type
    // none.
    if (type != kLoopNone) {
        if (loopStart > frames) {
            loopStart = 0;
            type = kLoopNone;
        }
        if (loopEnd > frames) {
            loopEnd = frames;
            type = kLoopNone;
        }
    }
    return CAudioLoop(loopStart, loopEnd, type);
}

// Requests the sample, checks the header, acknowledges it and collects the packets. outDump's
// loop, rate and word size are filled before the last checks, so its contents count only when 0 is
// returned.
OSStatus CSDSSampler::RxDump(CMIDIInPort* inIn, CMIDIOutPort* inOut, std::uint16_t inSampleNumber,
                             std::uint8_t inDeviceID, Dump* outDump)
{
    if (inIn == nullptr || inOut == nullptr || outDump == nullptr)
        return kStatusNilPointer;
    // Receiving always answers the sampler, so true is passed here where sending passes the
    // handshaking setting.
    if (const OSStatus ports = PortsChosen(inIn, inOut, true); ports != 0)
        return ports;
    if (inSampleNumber > CMidiSDSHeader::kMaxSampleNumber)
        return kBadSampleNumber;
    CMidiSDSHeader header;
    CMidiSDSHandshake ack(kSDSAck);
    ack.IMidiSDSHandshake(0, inDeviceID);
    CMidiSDSHandshake request(kSDSRequest);
    request.IMidiSDSRqst(inSampleNumber, inDeviceID);
    // Flushed before the request goes out, so that a header from an earlier dump is not taken for
    // the answer.
    inIn->MidiFlush();
    // The progress display opens with the request: a sampler that never
    // answers it can be stopped during the wait for its header, and the
    // windows stay live. The packets' wait takes the display over.
    ProgressInitialize(1, 20, CXString("Receiving Samples..."), CXString("Remaining packets:"), 1, 1);
    ProgressStart(1);
    OSStatus status = Send(inOut, request);
    if (status == 0) {
        mWaitProgress = 0;
        std::uint8_t received = 0;
        status = GetSDSMidiMessage(inIn, header, kSDSHeader, &received);
        mWaitProgress = -1;
        if (status == kUnexpectedMessage && received == kSDSCancel)
            status = kCancelledBySampler; // a sampler without that sample, say
    }
    // A header that cannot be taken (cut short, a word size outside 1 to 28
    // bits, no rate): the sampler is told by a CANCEL instead of an ACK, and
    // nothing is taken.
    auto refuse = [&](OSStatus inStatus) {
        CMidiSDSHandshake cancel(kSDSCancel);
        cancel.IMidiSDSHandshake(0, inDeviceID);
        Send(inOut, cancel);
        ProgressEnd();
        return inStatus;
    };
    if (status == 0 && !header.IsComplete())
        return refuse(kDamagedHeader);
    if (status != 0) {
        if (status == kUnexpectedMessage)
            DoErrorDebug("ERROR into CSDSSampler::SDSMidiRx", status);
        if (status == kSamplerCancelled) {
            // Stopped before the header: a sampler that answers late is told.
            CMidiSDSHandshake cancel(kSDSCancel);
            cancel.IMidiSDSHandshake(0, inDeviceID);
            Send(inOut, cancel);
        }
        ProgressEnd();
        return status;
    }
    outDump->bits = header.GetBitPerSample();
    outDump->rate = header.GetSampleFrequency();
    header.GetLoop(&outDump->loopStart, &outDump->loopEnd, &outDump->loopCode);
    // Checked before the ACK: RxSample divides by the words per packet, and the sampler can still
    // be refused while it waits for its header to be answered.
    if (CMidiSDSPacket::BytesPerWord(outDump->bits) == 0)
        return refuse(kHeaderBitsOutOfRange);
    if (header.GetSamplePeriod() == 0)
        return refuse(kNoSampleRate);
    // The ACK lets the packets start. From here RxSample closes the display, so this method closes
    // it only when the ACK could not be sent.
    status = Send(inOut, ack);
    if (status == 0)
        status = RxSample(inIn, inOut, header.GetSampleLength(), outDump->bits, inDeviceID, &outDump->samples);
    else
        ProgressEnd();
    return status;
}

OSStatus CSDSSampler::RxSample(CMIDIInPort* inIn, CMIDIOutPort* inOut, std::uint32_t inLength, std::uint8_t inBits,
                               std::uint8_t inDeviceID, std::vector<float>* outSamples)
{
    outSamples->clear();
    const std::uint32_t words = CMidiSDSPacket::WordsPerPacket(inBits);
    if (words == 0) {
        DoErrorDebug("Error kBitPerSampleCodeErr is wrong into CSDSSampler::RxSample", kBadBits);
        return kBadBits;
    }
    // The length came in 21 bits: at most 2^21 - 1 words.
    outSamples->resize(inLength);
    // The buffer already has its full size, so each packet is written straight to its place. A
    // length of 0 needs no packets and returns 0 with an empty sample.
    const std::uint32_t packets = (inLength + words - 1) / words;
    CMidiSDSPacket packet;
    CMidiSDSHandshake ack(kSDSAck);
    ack.IMidiSDSHandshake(0, inDeviceID);
    CMidiSDSHandshake nak(kSDSNak);
    nak.IMidiSDSHandshake(0, inDeviceID);
    CMidiSDSHandshake cancel(kSDSCancel);
    cancel.IMidiSDSHandshake(0, inDeviceID);
    ProgressInitialize(static_cast<std::int32_t>(packets), 20, CXString("Receiving Samples..."),
                       CXString("Remaining packets:"), 1, 1);
    ProgressStart(1);
    OSStatus status = 0;
    // Counts only the packets accepted in order. The expected number, the write position and the
    // display all derive from it.
    std::uint32_t taken = 0;
    while (taken < packets) {
        // Running numbers have 7 bits and wrap after 127, so with 130 packets taken the next one
        // expected is 2.
        const std::uint8_t expected = static_cast<std::uint8_t>(taken & 0x7F);
        mWaitProgress = static_cast<std::int32_t>(taken);
        std::uint8_t received = 0;
        status = GetSDSMidiMessage(inIn, packet, kSDSPacket, &received);
        if (status == kUnexpectedMessage && received == kSDSCancel)
            status = kCancelledBySampler;
        if (status == kSamplerCancelled) {
            // Stopped while waiting: the sampler is told, as after a packet.
            cancel.SetPacketNumber(expected);
            Send(inOut, cancel);
            break;
        }
        if (status != 0) {
            if (status == kUnexpectedMessage)
                DoErrorDebug("ERROR into CSDSSampler::SDSMidiRx", status);
            break;
        }
        // The distance from the expected number, modulo 128; the upper half counts as behind.
        // Expecting 2 and getting 1 gives 127, a repeat. Expecting 127 and getting 0 gives 1, a
        // packet too far ahead.
        const std::uint8_t ahead = static_cast<std::uint8_t>((packet.GetRunningPacket() - expected) & 0x7F);
        // Tested before the distance is used, because a damaged packet's own number may be wrong
        // too. The NAK therefore names the expected one.
        if (!packet.IsIntact()) {
            // Damaged: asked for again, nothing kept.
            nak.SetPacketNumber(expected);
            status = Send(inOut, nak);
        } else if (ahead >= 64) {
            // A repeat of one already taken (its ACK was lost): nothing kept.
        } else if (ahead != 0) {
            // A packet in between was missed. Going on would leave a hole in the sample, so the
            // transfer ends.
            cancel.SetPacketNumber(expected);
            Send(inOut, cancel);
            status = kOutOfSequence;
        } else {
            const std::uint32_t first = taken * words;
            // The minimum stops the last packet from writing past the buffer when fewer words
            // remain than a packet holds.
            packet.GetSamples(outSamples->data() + first, std::min(words, inLength - first), inBits);
            ack.SetPacketNumber(expected);
            status = Send(inOut, ack);
            ++taken;
        }
        if (status != 0)
            break;
        // Checked after repeats and damaged packets as well as good ones. A stop here discards the
        // sample even if the last packet has just been taken.
        if (ProgressUpdate(static_cast<std::int32_t>(taken)) != 0) {
            cancel.SetPacketNumber(expected);
            Send(inOut, cancel);
            status = kSamplerCancelled;
            break;
        }
    }
    mWaitProgress = -1;
    ProgressEnd();
    // The buffer was sized in advance, so after a failure it would look complete with unfilled
    // words at its end; it is emptied instead.
    if (status != 0)
        outSamples->clear();
    return status;
}
