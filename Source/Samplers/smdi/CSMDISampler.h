#pragma once
// CSMDISampler: a sampler that speaks SMDI over SCSI. It identifies the
// sampler, reads a sample header, sends the selection of an audio file as a
// sample (header, transfer acknowledge with the packet length, begin sample
// transfer, then data packets of whole frames, 16-bit big-endian, each
// answered by "send next packet") and receives a mono sample (collected
// whole before it replaces the file's audio). The SMDI sampler ID (0 to 3)
// switches the few behaviours in which sampler models differ.

#include <cstdint>
#include <vector>

#include "CSCSISampler.h"
#include "CSMDIMessage.h"

class CAudioFile;
class CAudioFilePrms;
class CAudioSelection;

class CSMDISampler : public CSCSISampler {
public:
    static constexpr OSStatus kRejected = -10202;
    static constexpr OSStatus kUnexpectedReply = 10929;
    static constexpr OSStatus kAborted = 10932;
    static constexpr OSStatus kNotAccepted = 10933;
    static constexpr OSStatus kBadWordSize = 10934;
    static constexpr OSStatus kNotStereo = 10935;
    static constexpr OSStatus kBadSampleNumber = 2930;
    static constexpr std::uint32_t kMaxSampleNumber = 8191;
    // Consecutive WAIT replies are accepted for this long (ticks).
    static constexpr std::uint32_t kMaxWaitTicks = 3600;

    CSMDISampler(std::int16_t inSMDIID, const SCSIInterface* inAddress);

    bool IsSamplerThere() override;
    using CSCSISampler::IsSamplerThere;

    OSStatus ScsiTx(CAudioFile* inFile, CAudioSelection* inRange, std::uint16_t inSampleNumber,
                    const unsigned char* inName);
    OSStatus ScsiRx(CAudioFile* inFile, std::uint16_t inSampleNumber);

    // The sample header of a number into outHeader (-10201: none there).
    OSStatus GetASampleHeader(std::uint32_t inSampleNumber, CSMDIMessage::SampleHeader* outHeader);
    OSStatus DeleteSample(std::uint32_t inSampleNumber);
    // The names of inCount samples from inFirst as length-byte strings of at
    // most 32 characters (" empty" where no header came).
    OSStatus ListOfSampleNames(unsigned char (*outNames)[33], std::uint32_t inFirst, std::uint32_t inCount);
    OSStatus GetSamplePrms(std::uint16_t inSampleNumber, CAudioFilePrms* outPrms, unsigned char* outName);
    // From a header: one channel, rate, frames, base note and the loop with
    // the offset this sampler kind's loop ends need; the name as a length-byte string.
    OSStatus SampleHdr2AudioFilePrms(const CSMDIMessage::SampleHeader& inHeader, CAudioFilePrms* outPrms,
                                     unsigned char* outName);
    // End of procedure: 0 when acknowledged.
    OSStatus SendAbortMsg();

    std::uint32_t GetPacketLength() const { return mPacketLength; }
    // The packet length offered when sending: 1 to 16384 bytes (2397 otherwise).
    static OSStatus SetNegSMDIBufferLength(std::uint32_t inBytes);
    static std::uint32_t GetNegSMDIBufferLength();

private:
    // Sends a message and reads its reply, waiting 60 ticks per WAIT; the
    // reply's code, or a negative status below -1 / a positive status.
    OSStatus Exchange(CSMDIMessage& ioLink, const std::uint8_t* inMessage, std::uint32_t inLength,
                      std::int16_t* outCode);
    OSStatus TxSample(CSMDIMessage& ioLink, CAudioFile* inFile, std::uint32_t inStart, std::uint32_t inEnd,
                      std::uint16_t inChannelCode);

    std::int16_t mSMDIID;
    std::uint8_t mBitsPerSample = 16;
    std::uint32_t mPacketLength;
    std::vector<std::uint8_t> mMessage;
    std::vector<std::uint8_t> mReply;
    std::uint32_t mReplyLength = 0;
};
