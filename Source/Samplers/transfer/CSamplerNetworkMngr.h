#pragma once
// CSamplerNetworkMngr: the transfer manager the editing model's commands
// 200 to 203 reach (Install puts its factory in place). It makes the sampler
// of the requested protocol for one transfer, runs it, shows the failure
// from string list 12012 (the code's own text when it has one) and returns
// the status.

#include <cstdint>

#include "CAudioFileNetworkMngr.h"

class CMidiSDSRxTxPrms;
class CSCSIRxTxPrms;
class CMidiRolandRxTxPrms;
class CSCSISampler;

class CSamplerNetworkMngr : public CAudioFileNetworkMngr {
public:
    static constexpr std::int16_t kMessageList = 12012;

    // Installs the factory of this manager; answers the one it replaced.
    static Factory Install();

    OSStatus DoMidiSDSTx(CAudioFile* inFile, CAudioSelection* inRange, CMidiSDSRxTxPrms* inPrms) override;
    OSStatus DoMidiSDSRx(CAudioFile* inFile, CMidiSDSRxTxPrms* inPrms) override;
    OSStatus DoScsiTx(CAudioFile* inFile, CAudioSelection* inRange, CSCSIRxTxPrms* inPrms) override;
    // Sending to a Roland sampler is not offered: 2394.
    OSStatus DoMidiRolSamplerTx(CAudioFile* inFile, CAudioSelection* inRange, CMidiRolandRxTxPrms* inPrms) override;

    OSStatus DoMidiRolSamplerRx(CAudioFile* inFile, CMidiRolandRxTxPrms* inPrms);
    OSStatus DoScsiRx(CAudioFile* inFile, CSCSIRxTxPrms* inPrms);
    // True when the record's sampler answers; failures shown only with inShowErrors.
    bool IsSCSISamplerThere(CSCSIRxTxPrms* inPrms, std::uint8_t inShowErrors);

    // The message index of a MIDI or SCSI failure (0: the code's own text first, then 4 or 9).
    static std::int16_t MidiMessageIndex(OSStatus inStatus);
    static std::int16_t ScsiMessageIndex(OSStatus inStatus);
    // Shows a MIDI transfer's failure (or cancel) with its message of list 12012.
    static void ShowMidiFailure(OSStatus inStatus);

private:
    // 0 when the record's sampler answers, -10200 when it does not, 'nilP'
    // or (for a kind without a sampler) 2397.
    static OSStatus Answers(CSCSIRxTxPrms* inPrms, CSCSISampler* inSampler);
    static void ShowScsiFailure(OSStatus inStatus);
};
