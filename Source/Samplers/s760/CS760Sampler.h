#pragma once
// CS760Sampler: the Roland S-760, reached over SCSI only while it is in
// remote mode, which a Roland exclusive message over MIDI opens and closes
// (acknowledged by a data set within 180 ticks). Sample parameters travel
// as a 56-byte block, sample data as segments of 4608 little-endian words.
// A rate the sampler's table does not hold is refused.

#include <cstdint>

#include "CSCSISampler.h"

class CAudioFile;
class CAudioFilePrms;
class CAudioSelection;
class CMIDIInPort;
class CMIDIOutPort;

class CS760Sampler : public CSCSISampler {
public:
    static constexpr OSStatus kBadSampleNumber = 2930;
    static constexpr OSStatus kNoRoom = -10102;
    static constexpr std::uint16_t kMaxSampleNumber = 512;
    static constexpr std::uint32_t kTicksAroundRemote = 30;

    explicit CS760Sampler(const SCSIInterface* inAddress);

    // Found only through its MIDI link.
    bool IsSamplerThere() override { return false; }
    using CSCSISampler::IsSamplerThere;
    bool IsSamplerThere(CMIDIInPort* inIn, CMIDIOutPort* inOut, std::uint8_t inDeviceID);
    OSStatus SetSCSIMIDIMode(std::uint8_t inOpen, CMIDIInPort* inIn, CMIDIOutPort* inOut, std::uint8_t inDeviceID);

    OSStatus ScsiTx(CAudioFile* inFile, CAudioSelection* inRange, std::uint16_t inSampleNumber,
                    const unsigned char* inName, CMIDIInPort* inIn, CMIDIOutPort* inOut, std::uint8_t inDeviceID);
    OSStatus ScsiRx(CAudioFile* inFile, std::uint16_t inSampleNumber, CMIDIInPort* inIn, CMIDIOutPort* inOut,
                    std::uint8_t inDeviceID);

    // A sample's parameters, opening and closing remote mode around the
    // read; the second form expects remote mode open.
    OSStatus GetSamplePrms(std::uint16_t inSampleNumber, CMIDIInPort* inIn, CMIDIOutPort* inOut,
                           CAudioFilePrms* outPrms, unsigned char* outName, std::uint8_t inDeviceID);
    OSStatus GetSamplePrms(std::uint16_t inSampleNumber, CAudioFilePrms* outPrms, unsigned char* outName);
    // The names of samples 0 to 511 as length-byte strings (" empty" for a free slot).
    OSStatus ListOfSampleNames(unsigned char (*outNames)[33], CMIDIInPort* inIn, CMIDIOutPort* inOut,
                               std::uint8_t inDeviceID);
    // From a 56-byte parameter block: one channel, rate, frames, base note, loop, name.
    static OSStatus SampleHdr2AudioFilePrms(const std::uint8_t* inBlock, CAudioFilePrms* outPrms,
                                            unsigned char* outName);
    // The 16-character name as a length-byte string; -10201 for an empty slot.
    static OSStatus SampleHdr2SampleName(const std::uint8_t* inBlock, unsigned char* outName);

    // The rate index of a rate in the sampler's table; false for another rate.
    static bool RateIndex(std::uint32_t inRate, std::uint8_t* outIndex);
    static std::uint32_t SamplingFreq(std::uint8_t inIndex);
};
