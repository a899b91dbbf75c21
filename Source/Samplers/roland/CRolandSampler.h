#pragma once
// CRolandSampler: exchanges samples with Roland S-5xx samplers over MIDI by
// Roland's handshaking exclusive messages. It reads the 32-entry sample
// directory (each entry requested, its data sets decoded from nibbles and
// acknowledged until end of data) and receives the wave data of one entry
// (each wave segment requested, 64 samples per data set). Model 0x18 uses
// 3-byte addresses, model 0x1E 4-byte ones. Data beyond what an entry or
// the entry's segments hold is dropped, never written past them; the
// received sample reaches the file only when the reception is complete.

#include <cstdint>
#include <vector>

#include "CMIDISampler.h"
#include "RolSamplerDirPrm.h"

class CAudioFile;
class CAudioLoop;
class CMidiRolandMsg;

class CRolandSampler : public CMIDISampler {
public:
    static constexpr OSStatus kUnexpectedMessage = 10003;
    static constexpr OSStatus kUnknownMessage = 10004;
    static constexpr OSStatus kUnknownModel = 10005;
    static constexpr OSStatus kNoWaveData = 10006;
    static constexpr OSStatus kSamplerError = 10008;
    static constexpr OSStatus kSamplerRejected = 10009;
    static constexpr OSStatus kBadIndex = 2930;
    // Samples per wave segment.
    static constexpr std::uint32_t kSegmentSamples = 12288;

    explicit CRolandSampler(std::uint8_t inModelID);

    std::uint8_t GetDeviceID() const { return mDeviceID; }
    void SetDeviceID(std::uint8_t inDeviceID) { mDeviceID = inDeviceID; }
    std::uint8_t GetModelID() const { return mModelID; }

    // Reads all 32 entries of the area's directory.
    OSStatus GetSampleList(CMIDIInPort* inIn, CMIDIOutPort* inOut, RolSamplerDirPrm* ioDirectory, std::uint8_t inArea);
    // Receives the wave data of one entry into the file (mono).
    OSStatus DoMidiRx(const RolSamplerDirPrm* inDirectory, CMIDIInPort* inIn, CMIDIOutPort* inOut, CAudioFile* inFile,
                      std::uint16_t inIndex);
    // The same without a file: the samples between the entry's start and end points.
    OSStatus RxWave(const RolSamplerDirPrm* inDirectory, CMIDIInPort* inIn, CMIDIOutPort* inOut, std::uint16_t inIndex,
                    std::vector<float>* outSamples);

    // Waits for a Roland message: 0 when its command is inExpected, 10003
    // for another known command, 10004 for an unknown one, 10000 past the
    // wait time.
    OSStatus GetRolandMidiMessage(CMIDIInPort* inIn, CMidiRolandMsg& ioMessage, std::uint8_t inExpected,
                                  std::uint8_t* outReceived);
    // Address of entry inIndex of inSize units from inBase, in 7-bit groups.
    OSStatus GetNewAddress(std::uint32_t inBase, std::uint32_t inIndex, std::uint32_t inSize,
                           std::uint32_t* outAddress) const;

    // 15000 or 30000 Hz by byte 11.
    static std::uint32_t GetSamplingFreq(const RolSamplerDirPrm& inEntry);
    // The loop relative to the start point; the loop type (3: none).
    static std::int16_t GetLoop(const RolSamplerDirPrm& inEntry, std::uint32_t* outStart, std::uint32_t* outEnd);

private:
    // Waits for the next data set of an exchange and acknowledges it: 0
    // (outEnd set at the end of data), or the failure (an error or
    // rejection from the sampler, or the wait's status).
    OSStatus NextDataSet(CMIDIInPort* inIn, CMIDIOutPort* inOut, CMidiRolandMsg& ioReceived, CMidiRolandMsg& inAck,
                         bool* outEnd);
    // The base address of a wave memory area, in 7-bit groups; false when the model has no such area.
    bool AreaBase(std::uint8_t inArea, std::uint32_t* outBase) const;

    std::uint8_t mModelID;
    std::uint8_t mDeviceID = 0;
};
