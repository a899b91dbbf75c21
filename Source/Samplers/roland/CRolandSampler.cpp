/*
 * Runs the receiving side of the sampler's handshake for directory entries and wave data.
 * GetSampleList and RxWave both send a request per entry or segment, then call NextDataSet until
 * it reports the end of data, and close through EndExchange. NextDataSet relies on
 * GetRolandMidiMessage to wait and classify, and does the acknowledging and retrying itself.
 * DoMidiRx takes its samples from RxWave and its loop from the same directory entry, so the
 * directory must have been read before. Statuses are passed up unchanged, with 0 for success.
 */
#include "CRolandSampler.h"

#include <algorithm>
#include <cstring>

#include "CAppError.h"
#include "CAudioFile.h"
#include "CAudioLoop.h"
#include "CMIDIInPort.h"
#include "CMidiRolandMsg.h"
#include "ReceivedSample.h"
#include "StatusCodes.h"

namespace {

std::uint32_t Get3(const std::uint8_t* inBytes)
{
    // These are plain 8-bit bytes, high byte first, unlike the 7-bit groups that Data2Long reads.
    return (static_cast<std::uint32_t>(inBytes[0]) << 16) | (static_cast<std::uint32_t>(inBytes[1]) << 8) | inBytes[2];
}

} // namespace

CRolandSampler::CRolandSampler(std::uint8_t inModelID) : mModelID(inModelID)
{
    mUseHandshaking = 1;
}

OSStatus CRolandSampler::GetNewAddress(std::uint32_t inBase, std::uint32_t inIndex, std::uint32_t inSize,
                                       std::uint32_t* outAddress) const
{
    // The two models take different kinds of base. For 0x18 it is a plain number, regrouped after
    // the addition: 0x2800 + 0x100 becomes 0x5200. For 0x1E it is already in 7-bit groups, so just
    // the offset is regrouped: 0x30000 with offset 0x100 becomes 0x30200.
    if (mModelID == 0x18)
        *outAddress = CMidiSystemCommonMsg::SetLData(inBase + inIndex * inSize);
    else if (mModelID == 0x1E)
        *outAddress = inBase + CMidiSystemCommonMsg::SetLData(inIndex * inSize);
    else
        return kUnknownModel;
    return 0;
}

bool CRolandSampler::AreaBase(std::uint8_t inArea, std::uint32_t* outBase) const
{
    if (mModelID == 0x18 && inArea < 2) {
        *outBase = inArea == 0 ? 0x080000u : 0x280000u;
        return true;
    }
    // Areas lie 0x00200000 apart, so area 1 starts at 0x01200000.
    if (mModelID == 0x1E && inArea < 4) {
        *outBase = 0x01000000u + static_cast<std::uint32_t>(inArea) * 0x00200000u;
        return true;
    }
    return false;
}

OSStatus CRolandSampler::WaveBase(const RolSamplerDirPrm& inEntry, std::uint32_t* outBase) const
{
    // Byte 15 is the segment count and is tested first, so an entry without segments gives
    // kNoWaveData even for an unknown model.
    if (inEntry.bytes[15] == 0)
        return kNoWaveData;
    if (mModelID != 0x18 && mModelID != 0x1E) {
        DoErrorDebug("ERROR: kRolandUnknownSamplerErr", kUnknownModel);
        return kUnknownModel;
    }
    return AreaBase(inEntry.bytes[13], outBase) ? 0 : kStatusBadArgument;
}

OSStatus CRolandSampler::EndExchange(OSStatus inStatus, const char* inFailure)
{
    // The progress display is closed on success as well as failure, so once it has been started
    // each way out has to pass here.
    ProgressEnd();
    if (inStatus != 0)
        DoErrorDebug(inFailure, inStatus);
    return inStatus;
}

OSStatus CRolandSampler::GetRolandMidiMessage(CMIDIInPort* inIn, CMidiRolandMsg& ioMessage, std::uint8_t inExpected,
                                              std::uint8_t* outReceived)
{
    // The deadline is fixed once for the whole wait, so foreign messages that are skipped do not
    // extend it.
    const std::uint32_t deadline = Deadline();
    for (;;) {
        bool timedOut = false;
        if (!NextSysEx(inIn, ioMessage, deadline, &timedOut)) {
            if (timedOut)
                return kSamplerNoReply;
            continue;
        }
        if (!ioMessage.IsMidiRolandSysEx())
            continue;
        const std::uint8_t command = ioMessage.GetMidiRolandMsgType();
        // The command is handed out even when the status is a failure; NextDataSet needs it to
        // tell the end of data from an error or a rejection.
        if (outReceived != nullptr)
            *outReceived = command;
        switch (command) {
        case kRolRQ1:
        case kRolDT1:
        case kRolWSD:
        case kRolRQD:
        case kRolDAT:
        case kRolACK:
        case kRolEOD:
        case kRolERR:
        case kRolRJC:
            return command == inExpected ? 0 : kUnexpectedMessage;
        default:
            return kUnknownMessage;
        }
    }
}

OSStatus CRolandSampler::NextDataSet(CMIDIInPort* inIn, CMIDIOutPort* inOut, CMidiRolandMsg& ioReceived,
                                     CMidiRolandMsg& inAck, bool* outEnd)
{
    *outEnd = false;
    std::uint8_t command = 0;
    OSStatus got = GetRolandMidiMessage(inIn, ioReceived, kRolDAT, &command);
    // The count starts afresh for each data set. Eight damaged ones are answered with an error,
    // and the ninth in a row brings the rejection.
    for (int retries = 0; got == 0 && !ioReceived.IsIntactDataSet(); ++retries) {
        if (retries == kMaxDataSetRetries) {
            CMidiRolandMsg reject(mModelID, kRolRJC);
            reject.BuildRolandMidiMessage(mDeviceID, kRolRJC, 0, 0);
            Send(inOut, reject);
            return kSamplerError;
        }
        CMidiRolandMsg error(mModelID, kRolERR);
        error.BuildRolandMidiMessage(mDeviceID, kRolERR, 0, 0);
        if (const OSStatus sent = Send(inOut, error); sent != 0)
            return sent;
        got = GetRolandMidiMessage(inIn, ioReceived, kRolDAT, &command);
    }
    if (got == 0)
        return Send(inOut, inAck);
    // Only kUnexpectedMessage comes with a known command worth examining; a timeout or unknown
    // message goes straight to the caller.
    if (got != kUnexpectedMessage)
        return got;
    switch (command) {
    case kRolEOD:
        *outEnd = true;
        // The end of data is acknowledged like a data set.
        return Send(inOut, inAck);
    case kRolERR:
        return kSamplerError;
    case kRolRJC:
        return kSamplerRejected;
    default:
        return got;
    }
}

OSStatus CRolandSampler::GetSampleList(CMIDIInPort* inIn, CMIDIOutPort* inOut, RolSamplerDirPrm* ioDirectory,
                                       std::uint8_t inArea)
{
    if (ioDirectory == nullptr || inIn == nullptr || inOut == nullptr)
        return kStatusNilPointer;
    std::uint32_t base = 0;
    if (mModelID == 0x18) {
        // Plain for this model but in 7-bit groups for the other, as GetNewAddress expects. The
        // area is not used here.
        base = 0x2800;
    } else if (mModelID == 0x1E) {
        if (inArea >= 4)
            return kStatusBadArgument;
        base = CMidiSystemCommonMsg::SetLData(inArea * 0x2000u) + 0x30000u;
    } else {
        DoErrorDebug("ERROR: kRolandUnknownSamplerErr", kUnknownModel);
        return kUnknownModel;
    }
    ProgressInitialize(kRolandDirectoryEntries, 20, CXString("Receiving Sample Headers..."),
                       CXString("Remaining packets:"), 0, 1);
    ProgressStart(1);
    CMidiRolandMsg received(mModelID);
    CMidiRolandMsg request(mModelID, kRolRQD);
    CMidiRolandMsg ack(mModelID, kRolACK);
    ack.BuildRolandMidiMessage(mDeviceID, kRolACK, 0, 0);
    // Flushing has to precede the first request, or it could discard the reply.
    inIn->MidiFlush();
    OSStatus status = 0;
    for (std::uint16_t i = 0; i < kRolandDirectoryEntries && status == 0; ++i) {
        std::uint32_t address = 0;
        status = GetNewAddress(base, i, 0x100, &address);
        if (status != 0)
            break;
        // The size is in 7-bit groups too: 0x0200 is 2 * 128 = 256 units, the distance between two
        // entries.
        request.BuildRolandMidiMessage(mDeviceID, kRolRQD, address, 0x000200);
        status = Send(inOut, request);
        std::uint32_t filled = 0;
        for (bool end = false; status == 0 && !end;) {
            status = NextDataSet(inIn, inOut, received, ack, &end);
            // 64 bytes as 128 nibbles; what would pass the entry's end is dropped.
            if (status == 0 && !end)
                filled += received.UnNibblelizeData(ioDirectory[i].bytes + filled,
                                                    static_cast<std::uint32_t>(sizeof(ioDirectory[i].bytes)) - filled);
        }
        // Cancelling is looked at between entries, after the end of data has been acknowledged.
        if (status == 0 && ProgressUpdate(static_cast<std::int32_t>(i)) != 0)
            status = kSamplerCancelled;
    }
    return EndExchange(status, "CS550Sampler::GetSampleList FAILED.");
}

std::uint32_t CRolandSampler::GetSamplingFreq(const RolSamplerDirPrm& inEntry)
{
    return inEntry.bytes[11] != 0 ? 15000u : 30000u;
}

std::int16_t CRolandSampler::GetLoop(const RolSamplerDirPrm& inEntry, std::uint32_t* outStart, std::uint32_t* outEnd)
{
    const std::uint32_t s = Get3(inEntry.bytes + 16);
    const std::uint32_t e = Get3(inEntry.bytes + 19);
    const std::uint32_t p = Get3(inEntry.bytes + 22);
    // Both differences are unsigned and would wrap if the start lay behind the end or the loop
    // point. Start 100, end 1100 and loop point 600 give a loop from 500 to 1000.
    if (s <= e && s <= p) {
        *outStart = p - s;
        *outEnd = e - s;
        const std::uint8_t mode = inEntry.bytes[25];
        return mode <= 2 ? static_cast<std::int16_t>(mode) : kLoopNone;
    }
    DoErrorDebug("WRONG loop data into CRolandSampler::GetLoop", kStatusGeneralFailure);
    *outStart = 0;
    *outEnd = 0;
    return kLoopNone;
}

OSStatus CRolandSampler::RxWave(const RolSamplerDirPrm* inDirectory, CMIDIInPort* inIn, CMIDIOutPort* inOut,
                                std::uint16_t inIndex, std::vector<float>* outSamples)
{
    // Cleared before any check, so that a failure leaves the caller with no old samples.
    outSamples->clear();
    if (inDirectory == nullptr || inIn == nullptr || inOut == nullptr)
        return kStatusNilPointer;
    if (inIndex >= kRolandDirectoryEntries)
        return kBadIndex;
    const RolSamplerDirPrm& entry = inDirectory[inIndex];
    const std::uint32_t segments = entry.bytes[15];
    std::uint32_t base = 0;
    if (const OSStatus bad = WaveBase(entry, &base); bad != 0)
        return bad;
    // The count is one byte, so the product stays far below 32 bits: two segments give 24576
    // samples.
    const std::uint32_t capacity = segments * kSegmentSamples;
    std::vector<float> wave;
    wave.reserve(capacity);
    ProgressInitialize(static_cast<std::int32_t>(capacity), 20, CXString("Receiving Samples..."),
                       CXString("Remaining packets:"), 1, 1);
    ProgressStart(1);
    CMidiRolandMsg reject(mModelID, kRolRJC);
    reject.BuildRolandMidiMessage(mDeviceID, kRolRJC, 0, 0);
    CMidiRolandMsg received(mModelID);
    CMidiRolandMsg request(mModelID, kRolRQD);
    CMidiRolandMsg ack(mModelID, kRolACK);
    ack.BuildRolandMidiMessage(mDeviceID, kRolACK, 0, 0);
    inIn->MidiFlush();
    OSStatus status = 0;
    for (std::uint32_t k = 0; k < segments && status == 0; ++k) {
        // A segment spans 0x6000 units, two per sample. Segment number 1 gives the offset 0x014000
        // in 7-bit groups, the same figure as the size requested below.
        const std::uint32_t address = base + CMidiSystemCommonMsg::SetLData((entry.bytes[14] + k) * 0x6000u);
        request.BuildRolandMidiMessage(mDeviceID, kRolRQD, address, 0x014000);
        status = Send(inOut, request);
        // This segment's samples end here, whatever the sampler sends.
        const std::size_t segmentEnd = static_cast<std::size_t>(k + 1) * kSegmentSamples;
        for (bool end = false; status == 0 && !end;) {
            status = NextDataSet(inIn, inOut, received, ack, &end);
            if (status == 0 && !end) {
                const std::size_t had = wave.size();
                // The vector is widened to the segment's end to give the decoder room, then cut
                // back to what it really wrote. Once the segment is full the room is 0, and
                // further data sets are acknowledged without being stored.
                wave.resize(segmentEnd);
                wave.resize(had + received.UnpacketSamples(wave.data() + had,
                                                           static_cast<std::uint32_t>(segmentEnd - had)));
            }
            if (status == 0 && !end && ProgressUpdate(static_cast<std::int32_t>(wave.size())) != 0) {
                // The sampler is still in the middle of a segment, so it is told to stop. The
                // result of this send is ignored because the exchange ends as cancelled either
                // way.
                Send(inOut, reject);
                status = kSamplerCancelled;
            }
        }
    }
    if (EndExchange(status, "CS550Sampler::DoMidiRx FAILED.") != 0)
        return status;
    const std::uint32_t s = Get3(entry.bytes + 16);
    const std::uint32_t e = Get3(entry.bytes + 19);
    const std::uint32_t n = static_cast<std::uint32_t>(wave.size());
    // The start must lie inside the received samples for the iterators to be valid, and the end is
    // clipped to them. Start 100 and end 5000 give 4900 samples; otherwise the output stays empty
    // with status 0.
    if (n > s && s < e)
        outSamples->assign(wave.begin() + s, wave.begin() + std::min(e, n));
    return 0;
}

OSStatus CRolandSampler::DoMidiRx(const RolSamplerDirPrm* inDirectory, CMIDIInPort* inIn, CMIDIOutPort* inOut,
                                  CAudioFile* inFile, std::uint16_t inIndex)
{
    if (inFile == nullptr)
        return kStatusNilPointer;
    std::vector<float> samples;
    OSStatus status = RxWave(inDirectory, inIn, inOut, inIndex, &samples);
    // With no samples the file is left as it was, even when the status is 0.
    if (status != 0 || samples.empty())
        return status;
    const std::uint32_t frames = static_cast<std::uint32_t>(samples.size());
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;
    std::int16_t type = GetLoop(inDirectory[inIndex], &loopStart, &loopEnd);
    const std::int32_t offset = GetUnknownSmplOffsetLoopsLen();
    if (GetKnownSmplOffsetLoopsFlag() == 0 && GetUnknownSmplOffsetLoopsFlag() != 0 && offset != 0) {
        // Signed 64-bit arithmetic lets a negative offset move the end up: from 1000, an offset of
        // 1 gives 999 and -1 gives 1001. The move is made only if the end stays above 0 or, going
        // up, within the frames.
        const std::int64_t moved = static_cast<std::int64_t>(loopEnd) - offset;
        if ((offset > 0 && static_cast<std::uint32_t>(offset) < loopEnd) ||
            (offset < 0 && moved <= static_cast<std::int64_t>(frames)))
            loopEnd = static_cast<std::uint32_t>(moved);
    }
    // The start is settled before the end, because an end past the last frame falls back to the
    // start. Either correction also turns the loop off.
    if (loopStart > frames) {
        loopStart = 0;
        type = kLoopNone;
    }
    if (loopEnd > frames) {
        loopEnd = loopStart;
        type = kLoopNone;
    }
    return ReceivedSample::ReplaceFileAudio(inFile, samples, static_cast<float>(GetSamplingFreq(inDirectory[inIndex])),
                                            CAudioLoop(loopStart, loopEnd, type));
}
