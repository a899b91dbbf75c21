/*
 * Moves samples to and from the sampler over SCSI, while MIDI messages switch its remote mode on
 * before the transfer and off after it. Sending cuts a selection into fixed-size segments behind a
 * parameter block, one mono sample per channel; receiving reads the block, converts it to file
 * parameters and collects the segments. Once the mode is open, each public operation runs on to
 * the closing call even when a step fails, and returns the status of the work, not of the closing.
 */
#include "CS760Sampler.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CAppError.h"
#include "CAudioFile.h"
#include "CAudioFilePrms.h"
#include "CAudioLoop.h"
#include "CAudioMidiPrms.h"
#include "CAudioSelection.h"
#include "CMIDIInPort.h"
#include "CMIDIOutPort.h"
#include "CMidiRolandMsg.h"
#include "CRolandSCSIMsg.h"
#include "ReceivedSample.h"
#include "SampleWords.h"
#include "SelectionToSend.h"
#include "StatusCodes.h"
#include "Ticks.h"

namespace {

// The position in this table is the rate byte of the parameter block, used for sending and
// receiving, so the order must not change.
constexpr std::uint32_t kRates[8] = {48000, 44100, 24000, 22050, 30000, 15000, 32000, 16000};

} // namespace

CS760Sampler::CS760Sampler(const SCSIInterface* inAddress) : CSCSISampler(inAddress) {}

// Needs an exact match: 44100 gives 1, while 11025 is refused and outIndex stays untouched.
bool CS760Sampler::RateIndex(std::uint32_t inRate, std::uint8_t* outIndex)
{
    for (std::uint8_t i = 0; i < 8; ++i) {
        if (kRates[i] == inRate) {
            *outIndex = i;
            return true;
        }
    }
    return false;
}

// Uses the low three bits only, so a byte of any value stays inside the table; 9 reads as 1, 44100
// Hz.
std::uint32_t CS760Sampler::SamplingFreq(std::uint8_t inIndex)
{
    return kRates[inIndex & 7];
}

// Sends the open or close message and waits for an answer. Any message that arrives counts, as its
// content is not looked at; none at all is reported as an absent sampler.
OSStatus CS760Sampler::SetSCSIMIDIMode(std::uint8_t inOpen, CMIDIInPort* inIn, CMIDIOutPort* inOut,
                                       std::uint8_t inDeviceID)
{
    if (const OSStatus bad = CheckAddress(); bad != 0) {
        DoErrorDebug("Error: inScsiBusID is not valid into CS760Sampler::SetSCSIMIDIMode", kStatusGeneralFailure);
        return bad;
    }
    if (inIn == nullptr || inOut == nullptr)
        return kStatusNilPointer;
    CMidiRolandMsg message(0x34, kRolDT1);
    MIDIPacket* packet = message.GetMidiDataPacket();
    // The message is built straight into the packet's own data, and its length is set from the
    // returned count.
    packet->length = static_cast<std::uint16_t>(CRolandSCSIMsg::BuildRemoteModeMsg(packet->data, inDeviceID, inOpen != 0));
    // The pause lies on the SCSI side of the switch: before closing, and after the reply when
    // opening.
    if (inOpen == 0)
        Delay(kTicksAroundRemote);
    // Old input would otherwise pass for the reply.
    inIn->MidiFlush();
    OSStatus status = inOut->TxMessage(packet);
    if (status != 0)
        return status;
    CMidiRolandMsg reply(0x34, kRolDT1);
    if (inIn->WaitForMIDIMessage(&reply, 1, 1, 180) == 0)
        return kScsiSamplerAbsent;
    if (inOpen != 0)
        Delay(kTicksAroundRemote);
    return 0;
}

// Opens the remote mode, asks by SCSI and closes again whatever the answer. A failed open counts
// as not there.
bool CS760Sampler::IsSamplerThere(CMIDIInPort* inIn, CMIDIOutPort* inOut, std::uint8_t inDeviceID)
{
    if (SetSCSIMIDIMode(1, inIn, inOut, inDeviceID) != 0)
        return false;
    CRolandSCSIMsg link(&mAddress);
    const bool there = link.IsSamplerThere();
    SetSCSIMIDIMode(0, inIn, inOut, inDeviceID);
    return there;
}

// Stores each selected channel as a mono sample of its own under consecutive numbers, so a stereo
// selection sent to 10 fills 10 and 11. Range, rate and size are checked before the remote mode is
// opened.
OSStatus CS760Sampler::ScsiTx(CAudioFile* inFile, CAudioSelection* inRange, std::uint16_t inSampleNumber,
                              const unsigned char* inName, CMIDIInPort* inIn, CMIDIOutPort* inOut,
                              std::uint8_t inDeviceID)
{
    if (inSampleNumber > kMaxSampleNumber)
        return kBadSampleNumber;
    if (const OSStatus bad = CheckAddress(); bad != 0) {
        DoErrorDebug("Error: inScsiBusID is not valid into CS760Sampler::ScsiTx", kStatusGeneralFailure);
        return bad;
    }
    SelectionToSend range;
    if (const OSStatus bad = range.Prepare(inFile, inRange); bad != 0)
        return bad;
    std::uint8_t rateIndex = 0;
    if (!RateIndex(range.rate, &rateIndex))
        return kStatusBadArgument;
    const std::vector<std::uint16_t>& channels = range.channels;
    const std::uint32_t start = range.start;
    const std::uint32_t end = range.end;
    const std::uint32_t length = range.length;
    // Rounds up: 10000 frames need three segments, the last with 784 frames and zeros behind them.
    const std::uint32_t segments = (length + CRolandSCSIMsg::kSegmentWords - 1) / CRolandSCSIMsg::kSegmentWords;
    // The block and the segments hold this count in 16 bits.
    if (segments > 0xFFFF)
        return kStatusBadArgument;
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = length;
    if (range.loopInside) {
        // The sampler counts from the first frame sent. In a selection from 1000, a loop from 1500
        // to 4000 becomes 500 to 3000.
        loopStart = range.loop.GetLoopStart() - start;
        loopEnd = range.loop.GetLoopEnd() - start;
    }
    const std::int16_t type = range.loop.GetLoopType();
    const std::uint8_t loopMode = type == kLoopForward ? 0 : type == kLoopAlternate ? 4 : type == kLoopReverse ? 5 : 2;

    OSStatus status = SetSCSIMIDIMode(1, inIn, inOut, inDeviceID);
    if (status != 0)
        return status;
    CRolandSCSIMsg link(&mAddress);
    std::vector<std::uint8_t> segment(CRolandSCSIMsg::kSegmentBytes);
    std::vector<float> left(CRolandSCSIMsg::kSegmentWords), right(CRolandSCSIMsg::kSegmentWords);
    // Read fills the buffers of the channels it reads. Each pass of the channel loop reads the
    // range again and sends just one of them.
    float* buffers[2] = {left.data(), right.data()};
    const std::uint16_t readChannels = range.readChannels;
    for (std::size_t c = 0; c < channels.size() && status == 0; ++c) {
        const auto number = static_cast<std::int16_t>(inSampleNumber + c);
        std::uint8_t block[CRolandSCSIMsg::kBlockBytes] = {};
        // The current block is fetched first for its free segment count, and again for the second
        // channel, since the first has used some up by then.
        status = link.SMReceiveData(block, sizeof(block), 1, number);
        if (status != 0)
            break;
        if (static_cast<std::int32_t>(segments) > CRolandSCSIMsg::GetRemSegments(block)) {
            status = kNoRoom;
            break;
        }
        char name[16];
        std::memset(name, ' ', sizeof(name));
        // inName starts with its length byte. At most 16 characters are taken, over the blanks set
        // above.
        if (inName != nullptr)
            std::memcpy(name, inName + 1, std::min<std::size_t>(inName[0], 16));
        if (channels.size() > 1) {
            // The mark always sits at positions 13 and 14, over whatever the name has there:
            // "Piano" becomes Piano, eight blanks, "-L" and one blank.
            name[13] = '-';
            name[14] = c == 0 ? 'L' : 'R';
        }
        CRolandSCSIMsg::BuildSampleHeader(block, static_cast<std::uint16_t>(number), rateIndex,
                                          static_cast<std::uint16_t>(segments), loopStart, loopEnd, loopMode,
                                          range.baseNote, name);
        // A failure here is not tested at once; it keeps the segment loop below from starting.
        status = link.SMSendData(block, sizeof(block), 1, number);
        ProgressInitialize(static_cast<std::int32_t>(length / CRolandSCSIMsg::kSegmentWords), 20,
                           CXString("Transmitting Samples..."), CXString("Remaining packets:"), 1, 1);
        ProgressStart(0);
        std::uint16_t counter = 0;
        for (std::uint32_t position = start; position < end && status == 0;) {
            const std::uint32_t frames = std::min(CRolandSCSIMsg::kSegmentWords, end - position);
            status = SelectionToSend::Read(inFile, readChannels, buffers, position, frames);
            if (status != 0)
                break;
            position += frames;
            CRolandSCSIMsg::BuildWaveData(segment.data(), &counter, static_cast<std::uint16_t>(segments),
                                          channels[c] == 1 ? right.data() : left.data(), frames);
            status = link.SMSendData(segment.data(), CRolandSCSIMsg::kSegmentBytes, 0, number);
            // Only full segments report progress, in step with the total, which is rounded down:
            // 10000 frames give a total of 2 and reports 0 and 1. A cancel is therefore not seen
            // after a short last segment.
            if (status == 0 && frames == CRolandSCSIMsg::kSegmentWords && ProgressUpdate(counter - 1) != 0)
                status = kStatusUserCanceled;
        }
        ProgressEnd();
    }
    // Reached from every break above. Its result is dropped so that the first error is the one
    // returned.
    SetSCSIMIDIMode(0, inIn, inOut, inDeviceID);
    if (status != 0)
        DoErrorDebug("ERROR in CS760Sampler::ScsiTx", status);
    return status;
}

// Gives a length-prefixed name, always 16 characters with any padding, so outName needs 17 bytes.
// A first name byte of 0x7F marks a number without a sample.
OSStatus CS760Sampler::SampleHdr2SampleName(const std::uint8_t* inBlock, unsigned char* outName)
{
    if (inBlock == nullptr || outName == nullptr)
        return kStatusNilPointer;
    if (inBlock[8] == 0x7F)
        return kScsiNoSuchSample;
    outName[0] = 16;
    std::memcpy(outName + 1, inBlock + 8, 16);
    return 0;
}

// Turns a parameter block into file parameters. Without outName the mark for an empty number is
// not checked, so such callers must test byte 8 themselves, as GetSamplePrms and ScsiRx do.
OSStatus CS760Sampler::SampleHdr2AudioFilePrms(const std::uint8_t* inBlock, CAudioFilePrms* outPrms,
                                               unsigned char* outName)
{
    if (inBlock == nullptr || outPrms == nullptr)
        return kStatusNilPointer;
    if (outName != nullptr) {
        if (const OSStatus empty = SampleHdr2SampleName(inBlock, outName); empty != 0)
            return empty;
    }
    const std::uint32_t segments = static_cast<std::uint32_t>(inBlock[50] | (inBlock[51] << 8));
    // The block gives whole segments only, so the zeros that filled the last one count as audio:
    // 10000 frames sent come back as 13824.
    const std::uint32_t frames = segments * CRolandSCSIMsg::kSegmentWords;
    // The top byte is widened before its shift, because as an int it could run into the sign bit.
    const auto le32 = [&](int inAt) {
        return static_cast<std::uint32_t>(inBlock[inAt] | (inBlock[inAt + 1] << 8) | (inBlock[inAt + 2] << 16) |
                                          (static_cast<std::uint32_t>(inBlock[inAt + 3]) << 24));
    };
    // Drops the eight fraction bits that BuildSampleHeader adds.
    std::uint32_t loopStart = le32(28) / 256;
    std::uint32_t loopEnd = le32(32) / 256;
    const std::uint8_t mode = inBlock[44];
    std::int16_t type = mode == 0 ? kLoopForward : mode == 4 ? kLoopAlternate : mode == 6 ? kLoopReverse : kLoopNone;
    // A loop the sample cannot hold arrives as none.
    if (loopStart > frames || loopEnd > frames || loopEnd < loopStart) {
        loopStart = 0;
        // The end survives, cut to the sample: with 4608 frames, a loop from 100 to 5000 becomes 0
        // to 4608 with no loop type.
        loopEnd = std::min(loopEnd, frames);
        type = kLoopNone;
    }
    CAudioMidiPrms midi;
    midi.mBaseNote = inBlock[53];
    const CAudioLoop loop(loopStart, loopEnd, type);
    outPrms->SetNumOfChannels(1);
    outPrms->SetNumOfFrames(frames);
    outPrms->SetSamplingFreq(static_cast<float>(SamplingFreq(inBlock[52])));
    outPrms->SetAudioMidiPrms(&midi);
    outPrms->SetAudioLoop(&loop);
    return 0;
}

// Only the SCSI part. The overload with MIDI ports opens the remote mode around it.
OSStatus CS760Sampler::GetSamplePrms(std::uint16_t inSampleNumber, CAudioFilePrms* outPrms, unsigned char* outName)
{
    if (inSampleNumber > kMaxSampleNumber)
        return kBadSampleNumber;
    if (outPrms == nullptr)
        return kStatusNilPointer;
    CRolandSCSIMsg link(&mAddress);
    std::uint8_t block[CRolandSCSIMsg::kBlockBytes] = {};
    OSStatus status = link.SMReceiveData(block, sizeof(block), 1, static_cast<std::int16_t>(inSampleNumber));
    if (status == 0 && block[8] == 0x7F)
        status = kScsiNoSuchSample;
    if (status == 0)
        status = SampleHdr2AudioFilePrms(block, outPrms, outName);
    return status;
}

// Wraps the shorter overload in opening and closing the remote mode, and checks by inquiry that
// the sampler is there before asking for the block.
OSStatus CS760Sampler::GetSamplePrms(std::uint16_t inSampleNumber, CMIDIInPort* inIn, CMIDIOutPort* inOut,
                                     CAudioFilePrms* outPrms, unsigned char* outName, std::uint8_t inDeviceID)
{
    if (inSampleNumber > kMaxSampleNumber)
        return kBadSampleNumber;
    if (const OSStatus bad = CheckAddress(); bad != 0) {
        DoErrorDebug("Error: inScsiBusID is not valid into CS760Sampler::GetSamplePrms", kStatusGeneralFailure);
        return bad;
    }
    OSStatus status = SetSCSIMIDIMode(1, inIn, inOut, inDeviceID);
    if (status != 0)
        return status;
    CRolandSCSIMsg link(&mAddress);
    status = link.IsSamplerThere() ? GetSamplePrms(inSampleNumber, outPrms, outName) : kScsiSamplerAbsent;
    SetSCSIMIDIMode(0, inIn, inOut, inDeviceID);
    return status;
}

// Fills one row of outNames for each number below kMaxSampleNumber, so the caller must provide
// that many. A cancel leaves the remaining rows untouched.
OSStatus CS760Sampler::ListOfSampleNames(unsigned char (*outNames)[33], CMIDIInPort* inIn, CMIDIOutPort* inOut,
                                         std::uint8_t inDeviceID)
{
    if (outNames == nullptr || inIn == nullptr || inOut == nullptr)
        return kStatusNilPointer;
    if (SetSCSIMIDIMode(1, inIn, inOut, inDeviceID) != 0)
        return kScsiSamplerAbsent;
    CRolandSCSIMsg link(&mAddress);
    OSStatus status = link.IsSamplerThere() ? 0 : kScsiSamplerAbsent;
    if (status == 0) {
        ProgressInitialize(static_cast<std::int32_t>(kMaxSampleNumber), 20, CXString("Receiving Sample Directory..."),
                           CXString("Remaining packets:"), 1, 1);
        ProgressStart(0);
        for (std::uint16_t i = 0; i < kMaxSampleNumber && status == 0; ++i) {
            std::uint8_t block[CRolandSCSIMsg::kBlockBytes] = {};
            unsigned char name[17] = {};
            // A number that cannot be read or holds no sample gets the empty name and the scan
            // goes on; only a cancel ends it early.
            if (link.SMReceiveData(block, sizeof(block), 1, static_cast<std::int16_t>(i)) != 0 ||
                SampleHdr2SampleName(block, name) != 0)
                SetEmptyName(outNames[i]);
            else
                std::memcpy(outNames[i], name, 17);
            if (ProgressUpdate(static_cast<std::int32_t>(i)) != 0)
                status = kStatusUserCanceled;
        }
        ProgressEnd();
    }
    SetSCSIMIDIMode(0, inIn, inOut, inDeviceID);
    return status;
}

// Collects the whole sample in memory and changes inFile only at the end, so a failed transfer
// leaves the file as it was.
OSStatus CS760Sampler::ScsiRx(CAudioFile* inFile, std::uint16_t inSampleNumber, CMIDIInPort* inIn,
                              CMIDIOutPort* inOut, std::uint8_t inDeviceID)
{
    if (inSampleNumber > kMaxSampleNumber)
        return kBadSampleNumber;
    if (const OSStatus bad = CheckAddress(); bad != 0) {
        DoErrorDebug("Error: inScsiBusID is not valid into CS760Sampler::ScsiRx", kStatusGeneralFailure);
        return bad;
    }
    if (inFile == nullptr)
        return kStatusNilPointer;
    OSStatus status = SetSCSIMIDIMode(1, inIn, inOut, inDeviceID);
    if (status != 0)
        return status;
    CRolandSCSIMsg link(&mAddress);
    std::uint8_t block[CRolandSCSIMsg::kBlockBytes] = {};
    status = link.SMReceiveData(block, sizeof(block), 1, static_cast<std::int16_t>(inSampleNumber));
    // Tested here because the conversion below gets no name buffer and would skip the check.
    if (status == 0 && block[8] == 0x7F)
        status = kScsiNoSuchSample;
    std::vector<float> samples;
    CAudioFilePrms* prms = new CAudioFilePrms;
    if (status == 0)
        status = SampleHdr2AudioFilePrms(block, prms, nullptr);
    if (status == 0) {
        const std::uint32_t segments = prms->GetNumOfFrames() / CRolandSCSIMsg::kSegmentWords;
        std::vector<std::uint8_t> segment(CRolandSCSIMsg::kSegmentBytes);
        samples.reserve(prms->GetNumOfFrames());
        // The same command is repeated for each segment and carries no position, so the words are
        // appended in the order they arrive.
        for (std::uint32_t s = 0; s < segments && status == 0; ++s) {
            status = link.SMReceiveData(segment.data(), CRolandSCSIMsg::kSegmentBytes, 0,
                                        static_cast<std::int16_t>(inSampleNumber));
            // The status test keeps a failed read from being decoded. Words follow the eight
            // header bytes, low byte first: 34 12 is 0x1234.
            for (std::uint32_t w = 0; status == 0 && w < CRolandSCSIMsg::kSegmentWords; ++w)
                samples.push_back(SampleWords::ToFloat(
                    static_cast<std::int16_t>(segment[8 + 2 * w] | (segment[9 + 2 * w] << 8))));
        }
    }
    // The sampler is released before the file is rewritten, as nothing more is needed from it.
    SetSCSIMIDIMode(0, inIn, inOut, inDeviceID);
    if (status != 0) {
        prms->Release(nullptr);
        DoErrorDebug("ERROR in CS760Sampler::ScsiRx", status);
        return status;
    }
    status = ReceivedSample::ReplaceFileAudio(inFile, samples, *prms);
    prms->Release(nullptr);
    return status;
}
