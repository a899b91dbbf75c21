#pragma once
// CRolandSampler: exchanges samples with Roland S-5xx samplers over MIDI by
// Roland's handshaking exclusive messages. It reads the 32-entry sample
// directory (each entry requested, its data sets decoded from nibbles and
// acknowledged until end of data), writes one entry, receives the wave data
// of one entry (each wave segment requested, 64 samples per data set) and
// sends one channel of a selection into the wave memory an entry names. Model 0x18 uses
// 3-byte addresses, model 0x1E 4-byte ones. Data beyond what an entry or
// the entry's segments hold is dropped, never written past them; the
// received sample reaches the file only when the reception is complete.

#include <cstdint>
#include <string>
#include <vector>

#include "CMIDISampler.h"
#include "RolSamplerDirPrm.h"

class CAudioFile;
class CAudioLoop;
class CAudioSelection;
class CMidiRolandMsg;

class CRolandSampler : public CMIDISampler {
public:
    static constexpr OSStatus kUnexpectedMessage = 10003;
    static constexpr OSStatus kUnknownMessage = 10004;
    static constexpr OSStatus kUnknownModel = 10005;
    static constexpr OSStatus kNoWaveData = 10006;
    static constexpr OSStatus kSamplerError = 10008;
    static constexpr OSStatus kSamplerRejected = 10009;
    static constexpr OSStatus kSelectionTooLong = 10007;
    static constexpr OSStatus kBadIndex = 2930;
    static constexpr OSStatus kBothChannels = 2931;
    // The user messages of a send (list and indexes).
    static constexpr std::int16_t kSendMessageList = 12013;
    static constexpr std::int16_t kTooLongMessage = 4;
    static constexpr std::int16_t kBothChannelsMessage = 5;
    // Samples per wave segment.
    static constexpr std::uint32_t kSegmentSamples = 12288;
    // Damaged data sets in a row that are asked for again before the
    // exchange is given up.
    static constexpr int kMaxDataSetRetries = 8;

    explicit CRolandSampler(std::uint8_t inModelID);

    std::uint8_t GetDeviceID() const { return mDeviceID; }
    void SetDeviceID(std::uint8_t inDeviceID) { mDeviceID = inDeviceID; }
    std::uint8_t GetModelID() const { return mModelID; }

    // Reads all 32 entries of the area's directory.
    OSStatus GetSampleList(CMIDIInPort* inIn, CMIDIOutPort* inOut, RolSamplerDirPrm* ioDirectory, std::uint8_t inArea);
    // Writes bytes 0 to 127 of entry inIndex (want to send, two data sets of
    // 64 bytes as nibbles, each awaiting an acknowledge, end of data).
    // Entries lie 0x100 address units apart for both models, as when the
    // directory is read, so that an entry written reads back where it went.
    OSStatus SetSampleList(CMIDIInPort* inIn, CMIDIOutPort* inOut, const RolSamplerDirPrm* inDirectory,
                           std::uint16_t inIndex, std::uint8_t inArea);
    // Sends one channel of the selection into the wave memory of entry
    // inIndex (its area, first segment and segment count), after writing the
    // entry filled from the file's parameters: 2931 for a selection of both
    // channels of a stereo file, 10007 when the segments cannot hold it
    // (each shown to the user), 10006 for an entry without segments.
    OSStatus DoMidiTx(RolSamplerDirPrm* ioDirectory, CMIDIInPort* inIn, CMIDIOutPort* inOut, CAudioFile* inFile,
                      CAudioSelection* inRange, std::uint16_t inIndex);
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

    // The 8 name characters of an entry; a name of up to 8 characters, the
    // rest spaces.
    static std::string GetSampleName(const RolSamplerDirPrm& inEntry);
    static void SetSampleName(RolSamplerDirPrm* ioEntry, const std::string& inName);
    // Fills an entry: name, rate (byte 11 set up to 15000 Hz), loop type,
    // start 0, end at the loop end, loop start, base note, fine tune x 100.
    static void SetSamplePrms(RolSamplerDirPrm* ioEntry, float inRate, const CAudioLoop& inLoop,
                              std::uint8_t inBaseNote, float inFineTune, const std::string& inName);
    // 15000 or 30000 Hz by byte 11.
    static std::uint32_t GetSamplingFreq(const RolSamplerDirPrm& inEntry);
    // The loop relative to the start point; the loop type (3: none).
    static std::int16_t GetLoop(const RolSamplerDirPrm& inEntry, std::uint32_t* outStart, std::uint32_t* outEnd);

private:
    // Waits for the next data set of an exchange and acknowledges it: 0
    // (outEnd set at the end of data), or the failure (an error or
    // rejection from the sampler, or the wait's status). A damaged data set
    // (cut short or with a wrong checksum) is answered with an error so that
    // the sampler sends it again; after too many in a row the exchange is
    // rejected and fails with kSamplerError.
    OSStatus NextDataSet(CMIDIInPort* inIn, CMIDIOutPort* inOut, CMidiRolandMsg& ioReceived, CMidiRolandMsg& inAck,
                         bool* outEnd);
    // The base address of a wave memory area, in 7-bit groups; false when the model has no such area.
    bool AreaBase(std::uint8_t inArea, std::uint32_t* outBase) const;
    // The base address of an entry's wave memory: 10006 without segments,
    // 10005 for an unknown model, 'parm' for an area the model lacks.
    OSStatus WaveBase(const RolSamplerDirPrm& inEntry, std::uint32_t* outBase) const;
    // Ends an exchange: closes the progress display and logs a failure.
    OSStatus EndExchange(OSStatus inStatus, const char* inFailure);
    // The data sets of a send after the want-to-send message: each
    // acknowledge brings the next 64 samples, the last one end of data;
    // sample i goes to inBase + the 7-bit groups of inFirstUnit + 2 i.
    OSStatus TxWave(CMIDIInPort* inIn, CMIDIOutPort* inOut, const std::vector<float>& inSamples,
                    std::uint32_t inBase, std::uint32_t inFirstUnit);

    std::uint8_t mModelID;
    std::uint8_t mDeviceID = 0;
};
