/*
 * Drives an Akai sampler on the SCSI bus: identifies it, lists and deletes its samples, and moves
 * audio between it and a CAudioFile. ScsiTx sends a header for each channel, waits for the
 * sampler's go-ahead and lets TxSample stream the words. ScsiRx reads a header, turns it into
 * parameters and lets RxSample fetch the frames before the file is replaced. Methods build their
 * own CAkaiSCSIMsg from the shared mAddress, and several end by switching the sampler's mode to
 * (0, 0), so a caller that needs a mode must set it after calling them.
 */
#include "CAkaiSampler.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CAkaiSCSIMsg.h"
#include "CAppError.h"
#include "BigEndian.h"
#include "CAudioFile.h"
#include "CAudioFilePrms.h"
#include "CAudioMidiPrms.h"
#include "CAudioLoop.h"
#include "CAudioSelection.h"
#include "ReceivedSample.h"
#include "SampleWords.h"
#include "SelectionToSend.h"
#include "StatusCodes.h"
#include "Ticks.h"

CAkaiSampler::CAkaiSampler(const SCSIInterface* inAddress) : CSCSISampler(inAddress) {}

bool CAkaiSampler::IsSamplerThere()
{
    CAkaiSCSIMsg link(&mAddress);
    OSStatus status = link.TestUnitReady();
    // mUnitError keeps the outcome of this test, then of the first inquiry; the later steps do not
    // change it.
    mUnitError = static_cast<std::int16_t>(status);
    if (status != 0)
        return false;
    std::uint8_t inquiry[36] = {};
    // Nine bytes reach just to index 8, the last one used below. The array starts zeroed, so bytes
    // that a short answer leaves out read as 0.
    status = link.Inquiry(9, inquiry);
    mUnitError = static_cast<std::int16_t>(status);
    if (status != 0)
        return false;
    if (inquiry[0] == 0xC7 && inquiry[6] == 0x48) {
        mModel = inquiry[7] > 9 ? TypeCode("S300") : inquiry[7] >= 5 ? TypeCode("S110") : TypeCode("S100");
        mVersion = static_cast<std::uint16_t>(inquiry[7] * 256 + inquiry[8]);
        if (mModel == TypeCode("S300")) {
            // Byte 7 is at least 0x0A here, so the subtraction cannot go below zero: bytes 0B 05
            // give 0x0B05 - 0xA00 = 0x0105.
            mVersion = static_cast<std::uint16_t>(mVersion - 0xA00);
            // 0xFF lies outside kModels, so if the request fails and item stays untouched, the
            // model becomes UNKN.
            std::uint8_t item = 0xFF;
            link.SMMiscData(1, 20, &item);
            static const OSType kModels[4] = {TypeCode("S280"), TypeCode("S320"), TypeCode("S300"), TypeCode("CD30")};
            mModel = item < 4 ? kModels[item] : TypeCode("UNKN");
        }
        return true;
    }
    // Other devices are accepted by the vendor text at byte 8 of the standard inquiry data, but
    // their model stays UNKN.
    mModel = TypeCode("UNKN");
    if (link.Inquiry(36, inquiry) != 0)
        return false;
    return std::memcmp(inquiry + 8, "AKAI E", 6) == 0;
}

OSStatus CAkaiSampler::GetDescriptor(unsigned char* outText)
{
    if (outText == nullptr)
        return kStatusNilPointer;
    // The text is a Pascal string. It is made empty first, so the caller has a valid one even when
    // the sampler is absent.
    outText[0] = 0;
    if (!IsSamplerThere())
        return kScsiSamplerAbsent;
    const char* text = "Unknown";
    switch (mModel) {
    case TypeCode("S100"): text = " S1000 "; break;
    case TypeCode("S110"): text = " S1100 "; break;
    case TypeCode("S280"): text = " S2800 "; break;
    case TypeCode("S300"): text = " S3000 "; break;
    case TypeCode("S320"): text = " S3200 "; break;
    case TypeCode("CD30"): text = "CD3000 "; break;
    case TypeCode("S200"): text = " S2000 "; break;
    default: break;
    }
    // Each text above is exactly 7 characters, padded with spaces where needed; a new one must be
    // too, or the length byte and the copy no longer fit it.
    outText[0] = 7;
    std::memcpy(outText + 1, text, 7);
    return 0;
}

OSStatus CAkaiSampler::SamplesInMemory(std::int16_t& outCount)
{
    outCount = 0;
    if (const OSStatus bad = CheckAddress(); bad != 0)
        return bad;
    CAkaiSCSIMsg link(&mAddress);
    return link.SamplesInMemory(outCount);
}

OSStatus CAkaiSampler::DeleteSample(std::uint8_t inChannel, std::int16_t inSampleNumber)
{
    if (const OSStatus bad = CheckAddress(); bad != 0)
        return bad;
    CAkaiSCSIMsg link(&mAddress);
    std::vector<std::uint8_t> buffer(CAkaiSCSIMsg::kReplyBytes);
    const std::uint32_t length = CMidiAkaiMsg::BuildCommand(buffer.data(), nullptr, inChannel, 20,
                                                            static_cast<std::uint16_t>(inSampleNumber), 0, 0, 0);
    if (!link.SetSCSIMIDIMode(1, 0))
        return kScsiSamplerAbsent;
    std::uint32_t replyLength = 0;
    const OSStatus status = link.SMSendData(0, buffer.data(), buffer.data(), length, &replyLength);
    link.SetSCSIMIDIMode(0, 0);
    if (status != 0)
        DoErrorDebug("ERROR in CAkaiSampler::DeleteSample", status);
    return status;
}

OSStatus CAkaiSampler::ScsiTx(CAudioFile* inFile, CAudioSelection* inRange, std::uint16_t inSampleNumber,
                              const unsigned char* inName)
{
    if (inSampleNumber > kMaxSampleNumber)
        return kBadSampleNumber;
    if (const OSStatus bad = CheckAddress(); bad != 0) {
        DoErrorDebug("Error: inScsiBusID is not valid into CAkaiSampler::ScsiTx", kStatusGeneralFailure);
        return bad;
    }
    SelectionToSend range;
    if (const OSStatus bad = range.Prepare(inFile, inRange); bad != 0)
        return bad;
    // The header keeps 16 bits of the rate: a rate above them is refused, never sent as another.
    const std::uint32_t hz = range.rate;
    if (hz == 0 || hz > 65535)
        return kStatusBadArgument;
    const std::vector<std::uint16_t>& channels = range.channels;
    const std::uint32_t start = range.start;
    const std::uint32_t end = range.end;
    const std::uint32_t length = range.length;
    // Both points stay 0 unless a forward loop lies inside the range.
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;
    if (range.loopInside && range.loop.GetLoopType() == kLoopForward) {
        // Loop points count from the start of the range sent: with start 1000, a loop from 1500 to
        // 3000 becomes 500 to 2000.
        loopStart = range.loop.GetLoopStart() - start;
        loopEnd = range.loop.GetLoopEnd() - start;
    }

    OSStatus status = 0;
    std::vector<std::uint8_t> buffer(CAkaiSCSIMsg::kReplyBytes);
    for (std::size_t i = 0; i < channels.size() && status == 0; ++i) {
        std::int16_t inMemory = 0;
        status = SamplesInMemory(inMemory);
        if (status != 0)
            break;
        // inMemory serves both as the count and as the number the new sample gets. With 5 in
        // memory and number 2, sample 2 is deleted, the count drops to 4 and the header is sent
        // for number 4. A number not below the count deletes nothing.
        if (inMemory > static_cast<std::int16_t>(inSampleNumber + i)) {
            status = DeleteSample(0, static_cast<std::int16_t>(inSampleNumber + i));
            if (status != 0)
                break;
            --inMemory;
        }
        char name[12];
        std::memset(name, ' ', sizeof(name));
        if (inName != nullptr)
            std::memcpy(name, inName + 1, std::min<std::size_t>(inName[0], 12));
        if (channels.size() > 1) {
            // With several channels the last two places mark the side, whatever the name held
            // there: Piano becomes Piano, five spaces and -L.
            name[10] = '-';
            name[11] = i == 0 ? 'L' : 'R';
        }
        std::uint8_t header[CMidiAkaiMsg::kSampleHeaderBytes];
        CMidiAkaiMsg::BuildSampleHeader(header, length, 0, length, loopStart, loopEnd, hz,
                                        range.baseNote, name);
        const std::uint32_t commandLength = CMidiAkaiMsg::BuildCommand(
            buffer.data(), header, 0, 11, static_cast<std::uint16_t>(inMemory), 0, 0, CMidiAkaiMsg::kSampleHeaderBytes);
        CAkaiSCSIMsg link(&mAddress);
        // The mode is set only now because SamplesInMemory and DeleteSample both end by switching
        // it to (0, 0).
        if (!link.SetSCSIMIDIMode(1, 1)) {
            status = kScsiSamplerAbsent;
            break;
        }
        std::uint32_t replyLength = 0;
        status = link.SMSendData(0, buffer.data(), buffer.data(), commandLength, &replyLength);
        const std::uint32_t began = TickCount();
        // Reply 0x7C keeps the wait going, and each pass reads the next reply. For the first 600
        // ticks there is a pause of 5 ticks before each read, then none, and after 3600 ticks the
        // wait is given up.
        while (status == CMidiAkaiMsg::kUnhandledReply && link.GetUnhandledReply() == 0x7C) {
            if (static_cast<std::int32_t>(TickCount() - began) < 600)
                Delay(5);
            else if (static_cast<std::int32_t>(TickCount() - began) > 3600) {
                status = kScsiSamplerAbsent;
                break;
            }
            status = link.SMDispatchReply(buffer.data(), &replyLength);
        }
        // Reply 0x7F is the go-ahead for the data. It arrives as kUnhandledReply, so here that
        // status is the expected one and not a failure.
        if (status == CMidiAkaiMsg::kUnhandledReply && link.GetUnhandledReply() == 0x7F)
            status = TxSample(link, inFile, start, end, channels[i]);
        else if (status == 0)
            // The header was answered, but not with the acknowledge that asks for the data: nothing was sent.
            status = CMidiAkaiMsg::kUnhandledReply;
        link.SetSCSIMIDIMode(0, 0);
    }
    if (status != 0)
        DoErrorDebug("ERROR in CAkaiSampler::ScsiTx", status);
    return status;
}

OSStatus CAkaiSampler::TxSample(CAkaiSCSIMsg& ioLink, CAudioFile* inFile, std::uint32_t inStart, std::uint32_t inEnd,
                                std::uint16_t inChannel)
{
    const std::uint32_t length = inEnd - inStart;
    // Counts whole blocks only; a shorter last block is sent but not reported as progress.
    const std::uint32_t full = length / kBlockFrames;
    // A file with more than one channel is read two channels at a time, even though only one is
    // sent.
    const std::uint16_t readChannels = inFile->GetNumOfChannels() > 1 ? 2 : 1;
    std::vector<float> left(kBlockFrames), right(kBlockFrames);
    float* buffers[2] = {left.data(), right.data()};
    std::vector<std::uint8_t> data(kBlockFrames * 2);
    ProgressInitialize(static_cast<std::int32_t>(full), 20, CXString("Transmitting Akai SCSI Sample Dump..."),
                       CXString("Remaining packets:"), 1, 1);
    ProgressStart(0);
    OSStatus status = 0;
    std::uint32_t position = inStart;
    for (std::uint32_t block = 0; position < inEnd && status == 0; ++block) {
        const std::uint32_t frames = std::min(kBlockFrames, inEnd - position);
        status = SelectionToSend::Read(inFile, readChannels, buffers, position, frames);
        if (status != 0)
            break;
        position += frames;
        const float* source = inChannel == 1 ? right.data() : left.data();
        for (std::uint32_t f = 0; f < frames; ++f) {
            // Low byte first: the word 0x1234 goes out as 34 12, the same order in which
            // SMGetSampleData reads words back.
            const auto word = static_cast<std::uint16_t>(SampleWords::FromFloat(source[f]));
            data[2 * f] = static_cast<std::uint8_t>(word & 0xFF);
            data[2 * f + 1] = static_cast<std::uint8_t>(word >> 8);
        }
        // Sent raw, with two bytes a frame and no reply to wait for. This relies on the raw mode
        // ScsiTx has set.
        status = ioLink.SMSendData(1, data.data(), nullptr, frames * 2, nullptr);
        // A nonzero result from the progress display cancels the transfer between blocks.
        if (status == 0 && block < full && ProgressUpdate(static_cast<std::int32_t>(block)) != 0)
            status = kStatusUserCanceled;
    }
    ProgressEnd();
    return status;
}

OSStatus CAkaiSampler::ProgramsInMemory(std::int16_t& outCount)
{
    outCount = 0;
    if (const OSStatus bad = CheckAddress(); bad != 0)
        return bad;
    CAkaiSCSIMsg link(&mAddress);
    return link.ProgramsInMemory(outCount);
}

std::vector<std::uint8_t> CAkaiSampler::ListOfSampleNames(std::int16_t& outCount)
{
    outCount = 0;
    if (CheckAddress() != 0 || !IsSamplerThere())
        return {};
    CAkaiSCSIMsg link(&mAddress);
    return link.ListOfSampleNames2(outCount);
}

OSStatus CAkaiSampler::ListOfSampleNames(unsigned char (*outNames)[16], unsigned long* outCount)
{
    if (outNames == nullptr || outCount == nullptr)
        return kStatusNilPointer;
    *outCount = 0;
    if (!IsSamplerThere())
        return kScsiSamplerAbsent;
    std::int16_t count = 0;
    const std::vector<std::uint8_t> block = ListOfSampleNames(count);
    // An empty or failed list leaves count at 0: all slots are then cleared and the status is
    // still 0. Names beyond kNameSlots are dropped.
    const std::uint32_t names = std::min<std::uint32_t>(count > 0 ? static_cast<std::uint32_t>(count) : 0, kNameSlots);
    for (std::uint32_t i = 0; i < kNameSlots; ++i) {
        std::memset(outNames[i], 0, 16);
        if (i < names) {
            // A slot is a Pascal string: length byte 12, the characters, then 3 zero bytes. Name i
            // starts at 2 + 12 * i, so name 3 starts at byte 38.
            outNames[i][0] = 12;
            std::memcpy(outNames[i] + 1, block.data() + 2 + 12 * i, 12);
        }
    }
    *outCount = names;
    return 0;
}

void CAkaiSampler::ListOfProgramNames(std::int16_t& outCount)
{
    outCount = 0;
    if (CheckAddress() != 0)
        return;
    CAkaiSCSIMsg link(&mAddress);
    if (link.ListOfProgramNames(outCount).empty())
        DoErrorDebug("ERROR in CAkaiSampler::ListOfProgramNames", kStatusNilPointer);
}

OSStatus CAkaiSampler::GetSampleData(std::int16_t inSampleNumber, std::uint32_t inFirst, std::uint32_t inCount,
                                     std::int16_t* outWords)
{
    if (const OSStatus bad = CheckAddress(); bad != 0)
        return bad;
    CAkaiSCSIMsg link(&mAddress);
    return link.SMGetSampleData(inSampleNumber, inFirst, inCount, outWords);
}

OSStatus CAkaiSampler::GetASampleHeader(std::uint8_t* outReply, std::int16_t inSampleNumber, bool inSwitchMode)
{
    if (outReply == nullptr)
        return kStatusNilPointer;
    CAkaiSCSIMsg link(&mAddress);
    // With inSwitchMode false the caller must have set the mode and must switch it back, as ScsiRx
    // and GetSamplePrms do.
    if (inSwitchMode && !link.SetSCSIMIDIMode(1, 0))
        return kScsiSamplerAbsent;
    std::uint8_t request[16];
    const std::uint32_t length =
        CMidiAkaiMsg::BuildRequest(request, 0, 10, static_cast<std::uint16_t>(inSampleNumber), 0, 0, 0);
    std::uint32_t replyLength = 0;
    // outReply must hold kReplyBytes, not just the size of a header, because the whole reply is
    // gathered there before it is unpacked.
    OSStatus status = link.SMSendData(0, request, outReply, length, &replyLength);
    // A reply that is not a whole header is no header.
    if (status == 0 && replyLength < CMidiAkaiMsg::kSampleHeaderBytes)
        status = CMidiAkaiMsg::kBadReply;
    if (inSwitchMode)
        link.SetSCSIMIDIMode(0, 0);
    return status;
}

OSStatus CAkaiSampler::SampleHdr2AudioFilePrms(const std::uint8_t* inHeader, CAudioFilePrms* outPrms,
                                               unsigned char* outName)
{
    if (inHeader == nullptr || outPrms == nullptr)
        return kStatusNilPointer;
    if (outName != nullptr) {
        outName[0] = 12;
        std::memcpy(outName + 1, inHeader + 3, 12);
    }
    CAudioMidiPrms midi;
    midi.mBaseNote = inHeader[2];
    const std::uint32_t length = BigEndian::Get32(inHeader + 26);
    const std::uint32_t at = BigEndian::Get32(inHeader + 38);
    std::uint32_t loopEnd = at;
    // The header holds the loop's end point and its length, so the start is derived: an end of
    // 1000 and a length of 400 give a loop from 600 to 1000.
    std::uint32_t loopStart = at - BigEndian::Get32(inHeader + 44);
    std::int16_t type = kLoopForward;
    if (inHeader[19] == 2) {
        type = kLoopNone;
    } else if (GetKnownSmplOffsetLoopsFlag() == 0 && GetUnknownSmplOffsetLoopsFlag() != 0) {
        // The offset moves the loop end only: 5 turns an end of 1000 into 995, -5 into 1005. It is
        // skipped where the end would reach 0 or pass the sample length. The negation runs in 64
        // bits since the lowest 32-bit value has no positive counterpart.
        const std::int32_t offset = GetUnknownSmplOffsetLoopsLen();
        if (offset > 0 && static_cast<std::uint32_t>(offset) < loopEnd)
            loopEnd -= static_cast<std::uint32_t>(offset);
        else if (offset < 0 && loopEnd + static_cast<std::uint32_t>(-static_cast<std::int64_t>(offset)) <= length)
            loopEnd += static_cast<std::uint32_t>(-static_cast<std::int64_t>(offset));
    }
    // A loop longer than its "at" point wraps below zero and lies beyond the sample.
    if (loopStart > length || loopEnd > length) {
        // An end of 1000 with a loop length of 1200 gives a start of 4294967096, which is caught
        // here. Only the loop is dropped; the other parameters are still set and the status is 0.
        DoErrorDebug("WRONG loop data into CAkaiSampler::SampleHdr2AudioFilePrms", kStatusGeneralFailure);
        loopStart = 0;
        loopEnd = 0;
        type = kLoopNone;
    }
    outPrms->SetNumOfChannels(1);
    outPrms->SetSamplingFreq(static_cast<float>(BigEndian::Get16(inHeader + 138)));
    outPrms->SetNumOfFrames(length);
    outPrms->SetAudioMidiPrms(&midi);
    const CAudioLoop loop(loopStart, loopEnd, type);
    outPrms->SetAudioLoop(&loop);
    return 0;
}

OSStatus CAkaiSampler::GetSamplePrms(std::uint16_t inSampleNumber, CAudioFilePrms* outPrms, unsigned char* outName)
{
    if (inSampleNumber > kMaxSampleNumber)
        return kBadSampleNumber;
    if (const OSStatus bad = CheckAddress(); bad != 0) {
        DoErrorDebug("Error: inScsiBusID is not valid into CAkaiSampler::GetSamplePrms", kStatusGeneralFailure);
        return bad;
    }
    if (outPrms == nullptr)
        return kStatusNilPointer;
    CAkaiSCSIMsg link(&mAddress);
    // A sampler that refuses SCSI operation has no parameters to give.
    if (!link.SetSCSIMIDIMode(1, 1))
        return kScsiSamplerAbsent;
    std::vector<std::uint8_t> reply(CAkaiSCSIMsg::kReplyBytes);
    OSStatus status = GetASampleHeader(reply.data(), static_cast<std::int16_t>(inSampleNumber), false);
    if (status == 0)
        status = SampleHdr2AudioFilePrms(reply.data(), outPrms, outName);
    link.SetSCSIMIDIMode(0, 0);
    if (status != 0)
        DoErrorDebug("ERROR in CAkaiSampler::GetSamplePrms", status);
    return status;
}

OSStatus CAkaiSampler::ScsiRx(CAudioFile* inFile, std::uint16_t inSampleNumber)
{
    if (inSampleNumber > kMaxSampleNumber)
        return kBadSampleNumber;
    if (const OSStatus bad = CheckAddress(); bad != 0) {
        DoErrorDebug("Error: inScsiBusID is not valid into CAkaiSampler::ScsiRx", kStatusGeneralFailure);
        return bad;
    }
    if (inFile == nullptr)
        return kStatusNilPointer;
    CAudioFilePrms* prms = new CAudioFilePrms;
    std::vector<float> samples;
    // This stays the result if the sampler cannot be switched to SCSI mode.
    OSStatus status = kScsiSamplerAbsent;
    {
        CAkaiSCSIMsg link(&mAddress);
        if (link.SetSCSIMIDIMode(1, 1)) {
            std::vector<std::uint8_t> reply(CAkaiSCSIMsg::kReplyBytes);
            status = GetASampleHeader(reply.data(), static_cast<std::int16_t>(inSampleNumber), false);
            if (status == 0)
                status = SampleHdr2AudioFilePrms(reply.data(), prms, nullptr);
            // The samples come last: the GetSampleData calls in RxSample switch the mode
            // themselves and leave it at (0, 0).
            if (status == 0)
                status = RxSample(inSampleNumber, prms->GetNumOfFrames(), samples);
            link.SetSCSIMIDIMode(0, 0);
        }
    }
    if (status == 0) {
        // The file is replaced only when every frame has arrived; a failed or cancelled transfer
        // leaves its audio alone.
        status = ReceivedSample::ReplaceFileAudio(inFile, samples, *prms);
    }
    prms->Release(nullptr);
    if (status != 0)
        DoErrorDebug("ERROR in CAkaiSampler::ScsiRx", status);
    return status;
}

OSStatus CAkaiSampler::RxSample(std::uint32_t inSampleNumber, std::uint32_t inFrames, std::vector<float>& outSamples)
{
    outSamples.clear();
    // Frames are only kept once they arrived; the length the sampler names
    // does not reserve memory up front.
    outSamples.reserve(std::min<std::uint32_t>(inFrames, 1u << 22));
    std::vector<std::int16_t> words(kReceiveBlockWords);
    const std::uint32_t full = inFrames / kReceiveBlockWords;
    ProgressInitialize(static_cast<std::int32_t>(full), 20, CXString("Receiving Akai SCSI Sample Dump..."),
                       CXString("Remaining packets:"), 1, 1);
    ProgressStart(0);
    OSStatus status = 0;
    // The size of outSamples doubles as the read position, so each block asks for the frames that
    // follow those already kept.
    for (std::uint32_t block = 0; outSamples.size() < inFrames && status == 0; ++block) {
        const std::uint32_t position = static_cast<std::uint32_t>(outSamples.size());
        const std::uint32_t count = std::min(kReceiveBlockWords, inFrames - position);
        status = GetSampleData(static_cast<std::int16_t>(inSampleNumber), position, count, words.data());
        if (status != 0)
            break;
        // Scales to the range from -1.0 to just below 1.0: 16384 gives 0.5 and -32768 gives -1.0.
        for (std::uint32_t i = 0; i < count; ++i)
            outSamples.push_back(static_cast<float>(words[i]) / 32768.0f);
        if (block < full && ProgressUpdate(static_cast<std::int32_t>(block)) != 0)
            status = kStatusUserCanceled;
    }
    ProgressEnd();
    // On failure outSamples still holds the frames that came before, so the caller must check the
    // status before using them.
    return status;
}
