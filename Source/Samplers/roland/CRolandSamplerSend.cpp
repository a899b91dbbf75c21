// The sending side of CRolandSampler: writing a directory entry and sending
// a selection into the wave memory of an entry.
#include <algorithm>

#include "CAppError.h"
#include "CAudioFile.h"
#include "CAudioFilePrms.h"
#include "CAudioLoop.h"
#include "CMIDIInPort.h"
#include "CMidiRolandMsg.h"
#include "CRolandSampler.h"
#include "SelectionToSend.h"
#include "StatusCodes.h"

namespace {

// Half of a 256-byte entry. SetSampleList splits it into two packets of 64 bytes and announces 256
// address units, two for each byte.
constexpr std::size_t kEntryBytesSent = 128;
// A full packet moves the wave address on by 128 units, since each sample takes two.
constexpr std::uint32_t kSamplesPerDataSet = 64;

// Stores the low 24 bits, highest byte first: 0x012345 becomes 01 23 45. Higher bits are dropped,
// so a point has to stay below 2^24.
void Put3(std::uint8_t* outBytes, std::uint32_t inValue)
{
    outBytes[0] = static_cast<std::uint8_t>(inValue >> 16);
    outBytes[1] = static_cast<std::uint8_t>(inValue >> 8);
    outBytes[2] = static_cast<std::uint8_t>(inValue);
}

} // namespace

// Gives exactly eight characters, trailing blanks included. DoMidiTx passes them back through
// SetSamplePrms, so an entry keeps its name while its other values change.
std::string CRolandSampler::GetSampleName(const RolSamplerDirPrm& inEntry)
{
    return std::string(reinterpret_cast<const char*>(inEntry.bytes), 8);
}

// Cuts the name at eight characters or fills it up with spaces. No terminating zero is stored,
// which is why GetSampleName has to pass a length.
void CRolandSampler::SetSampleName(RolSamplerDirPrm* ioEntry, const std::string& inName)
{
    for (std::size_t i = 0; i < 8; ++i)
        ioEntry->bytes[i] = i < inName.size() ? static_cast<std::uint8_t>(inName[i]) : static_cast<std::uint8_t>(' ');
}

// Rewrites only the fields that depend on the new audio. The first segment (byte 14) and segment
// count (byte 15) stay as they were, because DoMidiTx places the wave by them.
void CRolandSampler::SetSamplePrms(RolSamplerDirPrm* ioEntry, float inRate, const CAudioLoop& inLoop,
                                   std::uint8_t inBaseNote, float inFineTune, const std::string& inName)
{
    SetSampleName(ioEntry, inName);
    ioEntry->bytes[11] = inRate <= 15000.0f ? 1 : 0;
    const std::int16_t type = inLoop.GetLoopType();
    ioEntry->bytes[25] = type >= 0 && type <= 2 ? static_cast<std::uint8_t>(type) : static_cast<std::uint8_t>(kLoopNone);
    Put3(ioEntry->bytes + 16, 0);
    // When there is no loop, DoMidiTx passes one from 0 to the length, so the end stored here is
    // then the full length.
    Put3(ioEntry->bytes + 19, inLoop.GetLoopEnd());
    Put3(ioEntry->bytes + 22, inLoop.GetLoopStart());
    ioEntry->bytes[12] = inBaseNote;
    // Hundredths in one byte: 0.25 gives 25, and -0.5 gives -50, stored as 0xCE. The signed step
    // is needed because converting a negative float straight to an unsigned type is undefined.
    ioEntry->bytes[37] = static_cast<std::uint8_t>(static_cast<std::int32_t>(inFineTune * 100.0f));
}

// Sends one directory entry by handshake: a request, then one packet for each acknowledge, then
// end of data. The port, index and model checks come first, so a refused call sends nothing.
OSStatus CRolandSampler::SetSampleList(CMIDIInPort* inIn, CMIDIOutPort* inOut, const RolSamplerDirPrm* inDirectory,
                                       std::uint16_t inIndex, std::uint8_t inArea)
{
    if (inDirectory == nullptr || inIn == nullptr || inOut == nullptr)
        return kStatusNilPointer;
    if (inIndex >= kRolandDirectoryEntries)
        return kBadIndex;
    std::uint32_t entry = 0;
    if (mModelID == 0x18) {
        // Entries lie 0x100 apart, so index 3 starts at 0x2B00. The area is ignored for this
        // model.
        entry = 0x2800u + inIndex * 0x100u;
    } else if (mModelID == 0x1E) {
        if (inArea >= 4)
            return kStatusBadArgument;
        // Index and area are converted separately and then added to the fixed base.
        entry = CMidiSystemCommonMsg::SetLData(inIndex * 0x100u) + CMidiSystemCommonMsg::SetLData(inArea * 0x2000u) +
                0x30000u;
    } else {
        DoErrorDebug("ERROR: kRolandUnknownSamplerErr", kUnknownModel);
        return kUnknownModel;
    }
    std::uint32_t address = 0;
    if (const OSStatus status = GetNewAddress(entry, 0, 0, &address); status != 0)
        return status;
    ProgressInitialize(2, 20, CXString("Transmitting Sample Header..."), CXString("Remaining packets:"), 0, 1);
    ProgressStart(1);
    CMidiRolandMsg received(mModelID);
    CMidiRolandMsg data(mModelID, kRolDAT);
    data.BuildRolandMidiMessage(mDeviceID, kRolDAT, 0, 0);
    CMidiRolandMsg reject(mModelID, kRolRJC);
    reject.BuildRolandMidiMessage(mDeviceID, kRolRJC, 0, 0);
    CMidiRolandMsg end(mModelID, kRolEOD);
    end.BuildRolandMidiMessage(mDeviceID, kRolEOD, 0, 0);
    CMidiRolandMsg wantToSend(mModelID, kRolWSD);
    wantToSend.BuildRolandMidiMessage(mDeviceID, kRolWSD, address,
                                      CMidiSystemCommonMsg::SetLData(2 * kEntryBytesSent));
    // Drops old input before the request, so that a stale message is not taken for the first
    // acknowledge.
    inIn->MidiFlush();
    // Nothing is flushed after the request: the acknowledge may already be queued.
    OSStatus status = Send(inOut, wantToSend);
    // Each acknowledge brings the next 64 bytes as nibbles (two address units
    // a byte); the one after the last brings end of data.
    for (std::uint32_t half = 0; status == 0; ++half) {
        status = GetRolandMidiMessage(inIn, received, kRolACK, nullptr);
        if (status != 0) {
            Send(inOut, reject);
            break;
        }
        // The acknowledges met at half 0 and 1 bring bytes 0 to 63 and 64 to 127. The third, at
        // half 2, ends the loop with the status of the last send.
        if (half * 64 >= kEntryBytesSent) {
            status = Send(inOut, end);
            break;
        }
        std::uint32_t at = 0;
        status = GetNewAddress(entry, half * 64, 2, &at);
        if (status == 0) {
            data.SetDataPacket(at, inDirectory[inIndex].bytes + half * 64, 64);
            status = Send(inOut, data);
        }
        if (status == 0 && ProgressUpdate(1) != 0) {
            Send(inOut, reject);
            status = kSamplerCancelled;
        }
    }
    return EndExchange(status, "CS550Sampler::SetSampleList FAILED.");
}

// Checks that the selection fits the wave memory the entry already owns, rewrites the entry, then
// sends the entry and after it the samples. The entry changes in the caller's directory before the
// first message, so a later failure leaves the new values there.
OSStatus CRolandSampler::DoMidiTx(RolSamplerDirPrm* ioDirectory, CMIDIInPort* inIn, CMIDIOutPort* inOut,
                                  CAudioFile* inFile, CAudioSelection* inRange, std::uint16_t inIndex)
{
    if (ioDirectory == nullptr || inIn == nullptr || inOut == nullptr)
        return kStatusNilPointer;
    if (inIndex >= kRolandDirectoryEntries)
        return kBadIndex;
    SelectionToSend range;
    if (const OSStatus bad = range.Prepare(inFile, inRange); bad != 0)
        return bad;
    RolSamplerDirPrm& entry = ioDirectory[inIndex];
    const std::uint32_t segments = entry.bytes[15];
    std::uint32_t base = 0;
    if (const OSStatus bad = WaveBase(entry, &base); bad != 0)
        return bad;
    if (range.channels.size() != 1) {
        DoErrorByID(kSendMessageList, kBothChannelsMessage, kBothChannels, 0);
        return kBothChannels;
    }
    const std::uint32_t length = range.length;
    // The product is taken in 64 bits so it cannot wrap. An entry with no segments admits only an
    // empty selection.
    if (static_cast<std::uint64_t>(segments) * kSegmentSamples < length) {
        DoErrorByID(kSendMessageList, kTooLongMessage, kSelectionTooLong, 0);
        return kSelectionTooLong;
    }

    // The file's loop when it lies inside the selection, else none over the whole.
    CAudioLoop loop(0, length, kLoopNone);
    if (range.loopInside) {
        const std::uint32_t start = range.loop.GetLoopStart() - range.start;
        std::uint32_t end = start + range.loop.GetLoopLength();
        const std::int32_t offset = GetUnknownSmplOffsetLoopsLen();
        if (GetKnownSmplOffsetLoopsFlag() == 0 && GetUnknownSmplOffsetLoopsFlag() != 0 && offset != 0) {
            const std::int64_t moved = static_cast<std::int64_t>(end) + offset;
            // A move is dropped, not clamped, when it leaves the selection. With end 500 and
            // length 520, an offset of 10 gives 510, while 30 would give 530 and leaves 500.
            if ((offset < 0 && moved > 0) || (offset > 0 && moved <= static_cast<std::int64_t>(length)))
                end = static_cast<std::uint32_t>(moved);
        }
        // A negative offset can carry the end below the start; the loop then becomes empty at its
        // start. Start 100 and end 50 give 100 to 100.
        loop = CAudioLoop(start, std::max(start, end), range.loop.GetLoopType());
    }
    CAudioFilePrms* prms = inFile->GetAudioFilePrms();
    if (prms == nullptr)
        return kStatusNilPointer;
    const float fineTune = prms->GetFineTune();
    prms->Release(nullptr);
    // Must precede SetSampleList, which reads the entry out of the same directory.
    SetSamplePrms(&entry, static_cast<float>(range.rate), loop, range.baseNote, fineTune, GetSampleName(entry));

    // The audio is read before any message goes out, so a failed read never leaves a transfer half
    // done.
    std::vector<std::vector<float>> data;
    if (const OSStatus status = range.ReadRange(inFile, &data); status != 0)
        return status;
    if (const OSStatus status = SetSampleList(inIn, inOut, ioDirectory, inIndex, 0); status != 0)
        return status;
    // A segment spans 0x6000 address units, which is 12288 samples; first segment 2 starts at unit
    // 0xC000.
    return TxWave(inIn, inOut, data[range.channels[0]], base, entry.bytes[14] * 0x6000u);
}

// Sends the samples one packet per acknowledge. Unlike SetSampleList it reads messages itself, so
// it can skip unrelated ones and notice a cancel while it waits.
OSStatus CRolandSampler::TxWave(CMIDIInPort* inIn, CMIDIOutPort* inOut, const std::vector<float>& inSamples,
                                std::uint32_t inBase, std::uint32_t inFirstUnit)
{
    const std::uint32_t length = static_cast<std::uint32_t>(inSamples.size());
    // Rounds up: 130 samples need three packets, the last holding two. With no samples, the first
    // acknowledge is answered with end of data.
    const std::uint32_t packets = (length + kSamplesPerDataSet - 1) / kSamplesPerDataSet;
    ProgressInitialize(static_cast<std::int32_t>(length / kSamplesPerDataSet), 20, CXString("Transmitting Samples..."),
                       CXString("Remaining packets:"), 1, 1);
    ProgressStart(1);
    CMidiRolandMsg reject(mModelID, kRolRJC);
    reject.BuildRolandMidiMessage(mDeviceID, kRolRJC, 0, 0);
    CMidiRolandMsg data(mModelID, kRolDAT);
    data.BuildRolandMidiMessage(mDeviceID, kRolDAT, 0, 0);
    CMidiRolandMsg end(mModelID, kRolEOD);
    end.BuildRolandMidiMessage(mDeviceID, kRolEOD, 0, 0);
    CMidiRolandMsg wantToSend(mModelID, kRolWSD);
    wantToSend.BuildRolandMidiMessage(mDeviceID, kRolWSD, inBase + CMidiSystemCommonMsg::SetLData(inFirstUnit),
                                      CMidiSystemCommonMsg::SetLData(length * 2));
    CMidiRolandMsg received(mModelID);
    inIn->MidiFlush();
    OSStatus status = Send(inOut, wantToSend);
    std::uint32_t sent = 0;
    std::uint32_t deadline = Deadline();
    bool done = false;
    while (status == 0 && !done) {
        bool timedOut = false;
        // A false result without a timeout just means nothing has arrived yet, and the loop goes
        // round again.
        if (!NextSysEx(inIn, received, deadline, &timedOut)) {
            if (timedOut) {
                Send(inOut, reject);
                status = kSamplerNoReply;
            }
        } else if (received.IsMidiRolandSysEx()) {
            switch (received.GetMidiRolandMsgType()) {
            case kRolERR:
                Send(inOut, reject);
                DoErrorDebug("Roland ERROR message received!", kSamplerError);
                status = kSamplerError;
                break;
            case kRolRJC:
                Send(inOut, reject);
                DoErrorDebug("Roland Rejection message received!", kSamplerRejected);
                status = kSamplerRejected;
                break;
            case kRolACK:
                // All packets are out and the last one is acknowledged. This break leaves only the
                // switch; done ends the loop.
                if (sent == packets) {
                    status = Send(inOut, end);
                    done = true;
                    break;
                }
                data.SetSamplesPacket(inBase + CMidiSystemCommonMsg::SetLData(inFirstUnit + 2 * sent * kSamplesPerDataSet),
                                      inSamples.data() + static_cast<std::size_t>(sent) * kSamplesPerDataSet,
                                      std::min(kSamplesPerDataSet, length - sent * kSamplesPerDataSet));
                status = Send(inOut, data);
                ++sent;
                // Only a packet sent renews the deadline, so a stream of other messages cannot
                // keep the transfer waiting for ever.
                deadline = Deadline();
                break;
            default:
                break;
            }
        }
        if (status == 0 && !done && ProgressUpdate(static_cast<std::int32_t>(sent)) != 0) {
            Send(inOut, reject);
            status = kSamplerCancelled;
        }
    }
    return EndExchange(status, "CS550Sampler::DoMidiTx FAILED.");
}
