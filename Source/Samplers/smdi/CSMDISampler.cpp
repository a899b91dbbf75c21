/*
 * Runs whole SMDI conversations with a sampler: sending a file's selection, fetching a sample into
 * a file, deleting, and reading headers and names. Each operation fills mMessage with a builder,
 * passes it to Exchange and acts on the code of the reply left in mReply. The operations of an
 * object share both buffers, so whatever is needed from a reply must be taken before the next
 * Exchange. Transfers first settle mPacketLength with the device, then move the audio packet by
 * packet. mSMDIID selects variations in identify, loop ends, packet numbers and closing messages.
 */
#include "CSMDISampler.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "BigEndian.h"
#include "CAppError.h"
#include "CAudioFile.h"
#include "CAudioFilePrms.h"
#include "CAudioLoop.h"
#include "CAudioMidiPrms.h"
#include "CAudioSelection.h"
#include "ReceivedSample.h"
#include "SampleWords.h"
#include "SelectionToSend.h"
#include "StatusCodes.h"
#include "Ticks.h"

namespace {
// Upper bound for the data bytes per packet when sending, shared by all samplers. ScsiTx reads it
// afresh for each transfer, so a change also reaches objects that already exist.
std::atomic<std::uint32_t> gNegSMDIBufferLength{4096};
} // namespace

OSStatus CSMDISampler::SetNegSMDIBufferLength(std::uint32_t inBytes)
{
    if (inBytes < 1 || inBytes > CSMDIMessage::kMaxPacketBytes)
        return kStatusBadArgument;
    gNegSMDIBufferLength = inBytes;
    return 0;
}

std::uint32_t CSMDISampler::GetNegSMDIBufferLength()
{
    return gNegSMDIBufferLength;
}

CSMDISampler::CSMDISampler(std::int16_t inSMDIID, const SCSIInterface* inAddress)
    : CSCSISampler(inAddress), mSMDIID(inSMDIID), mPacketLength(GetNegSMDIBufferLength()),
      mMessage(CSMDIMessage::kBufferBytes), mReply(CSMDIMessage::kBufferBytes)
{
}

bool CSMDISampler::IsSamplerThere()
{
    CSMDIMessage link(&mAddress);
    // With mSMDIID 2, readiness and INQUIRY are enough; with other values the device must also
    // answer the identify message.
    return link.IsSamplerThere(120, mSMDIID != 2);
}

// Sends one message and returns the first reply that is not WAIT, its code in outCode and its
// bytes in mReply. A result of 0 means only that a reply came: a reject or a non-SMDI reply also
// gives 0, so callers must test the code.
OSStatus CSMDISampler::Exchange(CSMDIMessage& ioLink, const std::uint8_t* inMessage, std::uint32_t inLength,
                                std::int16_t* outCode)
{
    OSStatus status = ioLink.SMSendData(inMessage, inLength, mReply.data(), static_cast<std::uint32_t>(mReply.size()),
                                        &mReplyLength);
    if (status != 0)
        return status;
    *outCode = CSMDIMessage::CheckMessage(mReply.data(), mReplyLength);
    // A sampler that only ever answers WAIT is given up after a minute.
    const std::uint32_t deadline = TickCount() + kMaxWaitTicks;
    while (*outCode == kSMDIWait) {
        // The signed difference stays right when the tick counter wraps: a deadline of 5 seen from
        // 0xFFFFFFF0 gives -21, not yet due.
        if (static_cast<std::int32_t>(TickCount() - deadline) > 0)
            return kScsiSamplerAbsent;
        Delay(60);
        status = ioLink.SMReceiveData(mReply.data(), static_cast<std::uint32_t>(mReply.size()), &mReplyLength);
        if (status != 0)
            return status;
        *outCode = CSMDIMessage::CheckMessage(mReply.data(), mReplyLength);
    }
    return 0;
}

// A null outHeader makes this a plain existence test, as ScsiTx uses it. A reject is taken to mean
// that the sample does not exist.
OSStatus CSMDISampler::GetASampleHeader(std::uint32_t inSampleNumber, CSMDIMessage::SampleHeader* outHeader)
{
    if (const OSStatus bad = CheckAddress(); bad != 0)
        return bad;
    CSMDIMessage link(&mAddress);
    std::int16_t code = 0;
    const std::uint32_t length = CSMDIMessage::BuildHdrRqst(mMessage.data(), inSampleNumber);
    OSStatus status = Exchange(link, mMessage.data(), length, &code);
    if (status != 0)
        return status;
    if (code == kSMDIMessageReject)
        return kScsiNoSuchSample;
    if (code != kSMDISampleHeader)
        return kUnexpectedReply;
    if (outHeader != nullptr)
        status = CSMDIMessage::GetSampleHeader(mReply.data(), mReplyLength, outHeader);
    return status;
}

OSStatus CSMDISampler::DeleteSample(std::uint32_t inSampleNumber)
{
    if (const OSStatus bad = CheckAddress(); bad != 0)
        return bad;
    CSMDIMessage link(&mAddress);
    std::int16_t code = 0;
    const OSStatus status =
        Exchange(link, mMessage.data(), CSMDIMessage::BuildDeleteSample(mMessage.data(), inSampleNumber), &code);
    if (status != 0)
        return status;
    // Success is an end-of-procedure reply here, whereas SendAbortMsg expects an ACK.
    return code == kSMDIEndOfProcedure ? 0 : code == kSMDIMessageReject ? kRejected : kUnexpectedReply;
}

// The messages go in a fixed order: sample header, transfer acknowledge with the packet length,
// begin transfer, send-next, then the data packets of TxSample. status carries the first failure
// past the remaining steps, each of which runs only while it is 0.
OSStatus CSMDISampler::ScsiTx(CAudioFile* inFile, CAudioSelection* inRange, std::uint16_t inSampleNumber,
                              const unsigned char* inName)
{
    if (inSampleNumber > kMaxSampleNumber)
        return kBadSampleNumber;
    if (const OSStatus bad = CheckAddress(); bad != 0) {
        DoErrorDebug("Error: inScsiBusID is not valid into CSMDISampler::ScsiTx", kStatusGeneralFailure);
        return bad;
    }
    SelectionToSend range;
    if (const OSStatus bad = range.Prepare(inFile, inRange); bad != 0)
        return bad;
    // 0 stands for a mono file, 1 for the first and 2 for the second channel of a multi-channel
    // file, 3 for both. TxSample picks its source buffer by this code.
    std::uint16_t code = 0;
    if (range.channels.size() > 1)
        code = 3;
    else if (inFile->GetNumOfChannels() > 1)
        code = range.channels[0] == 0 ? 1 : 2;
    const std::uint32_t start = range.start;
    const std::uint32_t end = range.end;
    const std::uint32_t length = range.length;
    if (length == 0)
        return kStatusBadArgument;
    // A rate the header cannot carry (its period in 3 bytes of ns) is refused.
    const std::uint32_t hz = range.rate;
    // The zero test guards the division after it. The slowest rate that passes is 60 Hz with a
    // period of 16666666 ns; 59 Hz gives 16949152, above the limit of 16777215.
    if (hz == 0 || 1000000000u / hz > 0xFFFFFFu)
        return kStatusBadArgument;

    CSMDIMessage::SampleHeader header;
    header.sampleNumber = inSampleNumber;
    header.bits = 16;
    header.channels = code == 3 ? 2 : 1;
    header.period = 1000000000u / hz;
    header.length = length;
    const CAudioLoop& loop = range.loop;
    if (!range.loopInside) {
        // Without a usable loop, 127 marks it as off and the points span the whole sample. length
        // is at least 1 here, so length - 1 cannot wrap.
        header.loopControl = 127;
        header.loopStart = 0;
        header.loopEnd = length - 1;
    } else {
        // Loop points in the file are absolute, those in the header relative to the first frame
        // sent: with start 1000, a loop of 1200 to 1500 becomes 200 to 500.
        header.loopStart = loop.GetLoopStart() - start;
        header.loopEnd = loop.GetLoopEnd() - start;
        header.loopControl = loop.GetLoopType() == kLoopReverse ? 1 : 0;
        const std::int32_t offset = GetUnknownSmplOffsetLoopsLen();
        // With the known-offset flag set, the end goes out one lower unless mSMDIID is 0 or 3, so
        // 500 becomes 499. Otherwise the unknown-offset setting, if on, shifts it by a signed
        // amount. SampleHdr2AudioFilePrms shifts the other way for values 1 and 2 and for the
        // unknown offset, so these rules must change together.
        if (mSMDIID != 3 && GetKnownSmplOffsetLoopsFlag() != 0) {
            if (mSMDIID != 0 && header.loopEnd > 1)
                header.loopEnd -= 1;
        } else if (GetUnknownSmplOffsetLoopsFlag() != 0 && offset != 0) {
            // 64-bit arithmetic lets a negative offset go below zero and be noticed. A move to 0
            // or below, or past length, is dropped and the end stays as it was.
            const std::int64_t moved = static_cast<std::int64_t>(header.loopEnd) + offset;
            if ((offset < 0 && moved > 0) || (offset > 0 && moved <= static_cast<std::int64_t>(length)))
                header.loopEnd = static_cast<std::uint32_t>(moved);
        }
    }
    header.pitch = range.baseNote;
    // inName is a length byte followed by characters. The name is cut to 16 and padded with
    // blanks, and nameLength is set to 16 either way, which keeps the announced size in step with
    // the 53 bytes sent.
    const std::uint8_t nameLength = inName != nullptr ? std::min<std::uint8_t>(inName[0], 16) : 0;
    header.nameLength = 16;
    std::memset(header.name, ' ', 16);
    if (nameLength > 0)
        std::memcpy(header.name, inName + 1, nameLength);

    OSStatus status = 0;
    // For mSMDIID 1 an existing sample of this number is deleted first. A failed header query is
    // taken as nothing to delete, while a failed delete stops the upload.
    if (mSMDIID == 1 && GetASampleHeader(inSampleNumber, nullptr) == 0)
        status = DeleteSample(inSampleNumber);
    CSMDIMessage link(&mAddress);
    std::int16_t reply = 0;
    if (status == 0) {
        if (link.SMWaitUntilReady(600) == 0)
            status = link.GetLastError();
    }
    if (status == 0)
        status = Exchange(link, mMessage.data(), CSMDIMessage::BuildSampleHeader(mMessage.data(), header), &reply);
    if (status == 0 && reply == kSMDITransferAck) {
        std::uint32_t offered = 0;
        if (CSMDIMessage::GetDataPckLength(mReply.data(), &offered) != 0 || offered == 0)
            status = kNotAccepted;
        // The smaller of the device's offer and the configured limit wins: with a limit of 4096,
        // an offer of 16384 gives 4096 and one of 2048 gives 2048. mSMDIID 0 uses the limit
        // whatever was offered.
        mPacketLength = (mSMDIID == 0 || offered > GetNegSMDIBufferLength()) ? GetNegSMDIBufferLength() : offered;
        if (status == 0)
            status = Exchange(link, mMessage.data(),
                              CSMDIMessage::BuildBeginTransfer(mMessage.data(), inSampleNumber, mPacketLength), &reply);
    } else if (status == 0 && reply == kSMDIMessageReject) {
        // The result of this closing message is dropped so that the caller sees the rejection.
        std::int16_t ignored = 0;
        Exchange(link, mMessage.data(), CSMDIMessage::BuildEndProc(mMessage.data()), &ignored);
        status = kRejected;
    }
    if (status == 0 && reply != kSMDISendNextPacket)
        status = kNotAccepted;
    if (status == 0)
        status = TxSample(link, inFile, start, end, code);
    if (status != 0)
        DoErrorDebug("ERROR in CSMDISampler::ScsiTx", status);
    return status;
}

OSStatus CSMDISampler::TxSample(CSMDIMessage& ioLink, CAudioFile* inFile, std::uint32_t inStart, std::uint32_t inEnd,
                                std::uint16_t inChannelCode)
{
    const std::uint16_t channels = inChannelCode == 3 ? 2 : 1;
    if (inChannelCode == 3 && inFile->GetNumOfChannels() < 2) {
        DoErrorDebug("ERROR into [CSMDISampler::TxSample]", kNotStereo);
        return kNotStereo;
    }
    // Whole frames, at least one per packet.
    const std::uint32_t frameBytes = 2u * channels;
    // A packet of 4096 bytes holds 1024 stereo frames of 4 bytes. For 2500 frames, packets rounds
    // up to 3 and the last one carries 452.
    const std::uint32_t perPacket = std::max<std::uint32_t>(1, mPacketLength / frameBytes);
    const std::uint32_t length = inEnd - inStart;
    const std::uint32_t packets = (length + perPacket - 1) / perPacket;
    // Both channels are read even if one is sent, since code 2 takes its words from the second
    // buffer.
    const std::uint16_t readChannels = inFile->GetNumOfChannels() > 1 ? 2 : 1;
    std::vector<float> left(perPacket), right(perPacket);
    float* buffers[2] = {left.data(), right.data()};
    ProgressInitialize(static_cast<std::int32_t>(packets), 20, CXString("Transmitting Samples..."),
                       CXString("Remaining packets:"), 1, 1);
    ProgressStart(0);
    OSStatus status = 0;
    std::uint32_t position = inStart;
    for (std::uint32_t i = 0; i < packets && status == 0; ++i) {
        const std::uint32_t frames = std::min(perPacket, inEnd - position);
        status = SelectionToSend::Read(inFile, readChannels, buffers, position, frames);
        if (status != 0)
            break;
        position += frames;
        // The words are written directly into the message, behind the 14 bytes BuildDataPck fills
        // afterwards, so it has nothing to move.
        std::uint8_t* data = mMessage.data() + 14;
        for (std::uint32_t f = 0; f < frames; ++f) {
            for (std::uint16_t c = 0; c < channels; ++c) {
                const float* source = inChannelCode == 2 ? right.data() : c == 0 ? left.data() : right.data();
                const auto word = static_cast<std::uint16_t>(SampleWords::FromFloat(source[f]));
                BigEndian::Put(data, word, 2);
                data += 2;
            }
        }
        std::int16_t reply = 0;
        status = Exchange(ioLink, mMessage.data(),
                          CSMDIMessage::BuildDataPck(mMessage.data(), i, mMessage.data() + 14, frames * frameBytes),
                          &reply);
        if (status != 0)
            break;
        // After a packet the device asks for the next or ends the procedure, and both count as
        // accepted. Progress is checked only then, so a refusal is reported in preference to a
        // cancel.
        if (reply == kSMDIAbortProcedure)
            status = kAborted;
        else if (reply == kSMDIMessageReject)
            status = kRejected;
        else if (reply != kSMDISendNextPacket && reply != kSMDIEndOfProcedure)
            status = kUnexpectedReply;
        else if (ProgressUpdate(static_cast<std::int32_t>(i)) != 0) {
            // Cancelling sends an abort without reading a reply. If that send fails, its error is
            // returned in place of the cancel code.
            const OSStatus sent = ioLink.SMSendData(mMessage.data(), CSMDIMessage::BuildAbort(mMessage.data()),
                                                    nullptr, 0, nullptr);
            status = sent != 0 ? sent : kStatusUserCanceled;
        }
    }
    // The loop leaves by break and not by return, so the progress display is closed on failure
    // too.
    ProgressEnd();
    return status;
}

// Collects the sample in memory and replaces the file's audio only after the last packet has
// arrived, so a failure or cancel during the transfer leaves inFile untouched.
OSStatus CSMDISampler::ScsiRx(CAudioFile* inFile, std::uint16_t inSampleNumber)
{
    if (inSampleNumber > kMaxSampleNumber)
        return kBadSampleNumber;
    if (const OSStatus bad = CheckAddress(); bad != 0) {
        DoErrorDebug("Error: inScsiBusID is not valid into CSMDISampler::ScsiRx", kStatusGeneralFailure);
        return bad;
    }
    if (inFile == nullptr)
        return kStatusNilPointer;
    CSMDIMessage::SampleHeader header;
    OSStatus status = GetASampleHeader(inSampleNumber, &header);
    if (status != 0)
        return status;
    mBitsPerSample = header.bits;
    // Bits round up to whole bytes: 12 and 16 take 2, 24 takes 3. More than 4 would not fit the
    // 32-bit value used below, and 0 would become a divisor.
    const std::uint32_t wordBytes = (static_cast<std::uint32_t>(header.bits) + 7) / 8;
    if (wordBytes == 0 || wordBytes > 4)
        return kBadWordSize;
    if (header.channels != 1)
        return kStatusUnsupported;
    CSMDIMessage link(&mAddress);
    std::int16_t reply = 0;
    mPacketLength = CSMDIMessage::kMaxPacketBytes;
    status = Exchange(link, mMessage.data(),
                      CSMDIMessage::BuildBeginTransfer(mMessage.data(), inSampleNumber, mPacketLength), &reply);
    if (status == 0 && reply == kSMDITransferAck) {
        std::uint32_t offered = 0;
        if (CSMDIMessage::GetDataPckLength(mReply.data(), &offered) != 0 || offered == 0)
            status = kNotAccepted;
        // The replies are read into a buffer of 16384 data bytes.
        mPacketLength = std::min(offered, CSMDIMessage::kMaxPacketBytes);
    } else if (status == 0) {
        status = reply == kSMDIMessageReject ? kRejected : kNotAccepted;
    }
    if (status != 0)
        return status;
    // Counts whole words only: 16384 bytes of 3-byte words give 5461.
    const std::uint32_t perPacket = std::max<std::uint32_t>(1, mPacketLength / wordBytes);
    const std::uint32_t packets = (header.length + perPacket - 1) / perPacket;
    std::vector<float> samples;
    // The length is what the device announced, so the reservation stops at 16777216 samples; a
    // longer sample still grows the vector as data comes in.
    samples.reserve(std::min<std::uint32_t>(header.length, 1u << 24));
    ProgressInitialize(static_cast<std::int32_t>(packets), 20, CXString("Receiving Samples..."),
                       CXString("Remaining packets:"), 1, 1);
    ProgressStart(0);
    for (std::uint32_t i = 0; i < packets && status == 0; ++i) {
        // With mSMDIID 2 the packets are requested as 0, 2, 4 and so on; other values count by
        // one.
        const std::uint32_t number = mSMDIID == 2 ? 2 * i : i;
        status = Exchange(link, mMessage.data(), CSMDIMessage::BuildSendNext(mMessage.data(), number), &reply);
        if (status != 0)
            break;
        if (reply != kSMDIDataPacket) {
            status = reply == kSMDIMessageReject ? kRejected : reply == kSMDIAbortProcedure ? kAborted : kUnexpectedReply;
            break;
        }
        const std::uint32_t want = std::min(perPacket, header.length - static_cast<std::uint32_t>(samples.size()));
        // The words the reply holds, never more than asked.
        const std::uint32_t held = mReplyLength > 14 ? (mReplyLength - 14) / wordBytes : 0;
        const std::uint8_t* word = mReply.data() + 14;
        for (std::uint32_t w = 0; w < std::min(want, held); ++w, word += wordBytes) {
            // The shift moves the word's sign bit to bit 31, so each word size shares one scale. A
            // 16-bit 0x4000 becomes 0x40000000 and gives 0.5; 0x8000 gives -1.0.
            const std::int32_t value = static_cast<std::int32_t>(BigEndian::Get(word, static_cast<int>(wordBytes))
                                                                 << (32 - 8 * wordBytes));
            samples.push_back(static_cast<float>(value / 2147483648.0));
        }
        // A packet with fewer words than due fails the transfer, as a gap would shift the samples
        // after it.
        if (held < want)
            status = kUnexpectedReply;
        else if (ProgressUpdate(static_cast<std::int32_t>(i)) != 0) {
            const OSStatus sent = link.SMSendData(mMessage.data(), CSMDIMessage::BuildAbort(mMessage.data()), nullptr,
                                                  0, nullptr);
            status = sent != 0 ? sent : kStatusUserCanceled;
        }
    }
    ProgressEnd();
    if (status != 0) {
        DoErrorDebug("ERROR in CSMDISampler::ScsiRx", status);
        return status;
    }
    CAudioFilePrms* prms = new CAudioFilePrms;
    header.length = static_cast<std::uint32_t>(samples.size());
    status = SampleHdr2AudioFilePrms(header, prms, nullptr);
    if (status == 0)
        status = ReceivedSample::ReplaceFileAudio(inFile, samples, *prms);
    prms->Release(nullptr);
    return status;
}

// Turns a received header into parameters for mono audio. The loop end is corrected first and
// checked after, so the corrected value is what gets tested against the frame count. A non-null
// outName needs room for the length byte and up to 255 characters.
OSStatus CSMDISampler::SampleHdr2AudioFilePrms(const CSMDIMessage::SampleHeader& inHeader, CAudioFilePrms* outPrms,
                                               unsigned char* outName)
{
    if (outPrms == nullptr)
        return kStatusNilPointer;
    mBitsPerSample = inHeader.bits;
    if (outName != nullptr) {
        outName[0] = inHeader.nameLength;
        std::memcpy(outName + 1, inHeader.name, inHeader.nameLength);
    }
    const std::uint32_t frames = inHeader.length;
    std::uint32_t loopStart = inHeader.loopStart;
    std::uint32_t loopEnd = inHeader.loopEnd;
    std::int16_t type = inHeader.loopControl == 0 ? kLoopForward : kLoopNone;
    if (type == kLoopForward) {
        const bool known = GetKnownSmplOffsetLoopsFlag() != 0 && mSMDIID != 3;
        if (known && (mSMDIID == 1 || mSMDIID == 2)) {
            if (loopEnd + 1 <= frames)
                loopEnd += 1;
        } else if (!known && GetUnknownSmplOffsetLoopsFlag() != 0) {
            // Takes off the signed offset that was added on sending: with -1, an end of 499
            // becomes 500.
            const std::int64_t offset = GetUnknownSmplOffsetLoopsLen();
            if (offset > 0 && offset < loopEnd)
                loopEnd -= static_cast<std::uint32_t>(offset);
            else if (offset < 0 && loopEnd - offset <= frames)
                loopEnd = static_cast<std::uint32_t>(loopEnd - offset);
        }
    }
    // An empty loop, or one reaching past the audio, is switched off and its points are clamped to
    // the frame count.
    if (loopStart == loopEnd || loopStart > frames || loopEnd > frames) {
        type = kLoopNone;
        loopStart = std::min(loopStart, frames);
        loopEnd = std::min(loopEnd, frames);
    }
    // A zero period gives rate 0 and no division. Whole-nanosecond periods cannot express 44100 Hz
    // exactly: 22675 ns reads back as 44101 and 22676 ns as 44099, so both are set to 44100.
    std::uint32_t rate = inHeader.period != 0 ? 1000000000u / inHeader.period : 0;
    if (rate == 44099 || rate == 44101)
        rate = 44100;
    CAudioMidiPrms midi;
    midi.mBaseNote = inHeader.pitch;
    const CAudioLoop loop(loopStart, loopEnd, type);
    outPrms->SetNumOfChannels(1);
    outPrms->SetNumOfFrames(frames);
    outPrms->SetSamplingFreq(static_cast<float>(rate));
    outPrms->SetAudioMidiPrms(&midi);
    outPrms->SetAudioLoop(&loop);
    return 0;
}

// Sends the end-of-procedure message, not the abort one, and counts an ACK as success.
OSStatus CSMDISampler::SendAbortMsg()
{
    if (const OSStatus bad = CheckAddress(); bad != 0)
        return bad;
    CSMDIMessage link(&mAddress);
    std::int16_t code = 0;
    const OSStatus status = Exchange(link, mMessage.data(), CSMDIMessage::BuildEndProc(mMessage.data()), &code);
    if (status != 0)
        return status;
    return code == kSMDIAck ? 0 : code == kSMDIMessageReject ? kRejected : kUnexpectedReply;
}

OSStatus CSMDISampler::GetSamplePrms(std::uint16_t inSampleNumber, CAudioFilePrms* outPrms, unsigned char* outName)
{
    if (inSampleNumber > kMaxSampleNumber)
        return kBadSampleNumber;
    if (const OSStatus bad = CheckAddress(); bad != 0)
        return bad;
    if (outPrms == nullptr)
        return kStatusNilPointer;
    if (!IsSamplerThere())
        return kScsiSamplerAbsent;
    CSMDIMessage::SampleHeader header;
    OSStatus status = GetASampleHeader(inSampleNumber, &header);
    if (status == 0)
        status = SampleHdr2AudioFilePrms(header, outPrms, outName);
    // mSMDIID 0 gets a closing message after the query. Its result is ignored because the header
    // is already in hand.
    if (status == 0 && mSMDIID == 0)
        SendAbortMsg();
    if (status != 0)
        DoErrorDebug("ERROR in CSMDISampler::GetSamplePrms", status);
    return status;
}

// Fills one 33-byte row per sample number from inFirst on, so outNames needs inCount rows. A
// number whose header cannot be read is handed to SetEmptyName and the listing goes on; only a
// cancel ends the loop early, leaving later rows unwritten.
OSStatus CSMDISampler::ListOfSampleNames(unsigned char (*outNames)[33], std::uint32_t inFirst, std::uint32_t inCount)
{
    if (outNames == nullptr)
        return kStatusNilPointer;
    if (!IsSamplerThere())
        return kScsiSamplerAbsent;
    ProgressInitialize(static_cast<std::int32_t>(inCount), 20, CXString("Receiving Sample Directory..."),
                       CXString("Remaining packets:"), 1, 1);
    ProgressStart(0);
    OSStatus status = 0;
    for (std::uint32_t i = 0; i < inCount && status == 0; ++i) {
        CSMDIMessage::SampleHeader header;
        if (GetASampleHeader(inFirst + i, &header) == 0) {
            // A length byte and 32 characters fill the row, so longer names are cut. Clearing the
            // row first leaves zeros behind a short name.
            const std::uint8_t length = std::min<std::uint8_t>(header.nameLength, 32);
            std::memset(outNames[i], 0, 33);
            outNames[i][0] = length;
            std::memcpy(outNames[i] + 1, header.name, length);
        } else {
            SetEmptyName(outNames[i]);
        }
        if (ProgressUpdate(static_cast<std::int32_t>(i)) != 0)
            status = kStatusUserCanceled;
    }
    // One closing message serves the whole list, also after a cancel.
    if (mSMDIID == 0)
        SendAbortMsg();
    ProgressEnd();
    return status;
}
