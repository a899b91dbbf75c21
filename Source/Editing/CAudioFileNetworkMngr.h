#pragma once
// CAudioFileNetworkMngr: what the audio sample asks of the sampler transfers.
// A manager is made for one transfer and deleted after it; it runs
// synchronously on the main thread. The sampler subsystem installs the
// factory; until then no manager can be made and the sample's transfer
// commands answer 2394.

#include "MacTypes.h"

class CAudioFile;
class CAudioSelection;

// The transfer records; the sampler subsystem defines them.
class CMidiSDSRxTxPrms;
class CSCSIRxTxPrms;
class CMidiRolandRxTxPrms;

class CAudioFileNetworkMngr {
public:
    // A new manager the caller deletes, or null.
    using Factory = CAudioFileNetworkMngr* (*)();

    virtual ~CAudioFileNetworkMngr() = default;

    static Factory GetFactory();
    // Installs the factory; answers the previous one.
    static Factory SetFactory(Factory inFactory);
    static CAudioFileNetworkMngr* Create();

    // Sends the range by MIDI Sample Dump Standard.
    virtual OSStatus DoMidiSDSTx(CAudioFile* inFile, CAudioSelection* inRange, CMidiSDSRxTxPrms* inPrms) = 0;
    // Receives a sample into the file.
    virtual OSStatus DoMidiSDSRx(CAudioFile* inFile, CMidiSDSRxTxPrms* inPrms) = 0;
    // Sends the range over SCSI.
    virtual OSStatus DoScsiTx(CAudioFile* inFile, CAudioSelection* inRange, CSCSIRxTxPrms* inPrms) = 0;
    // Sends the range by Roland MIDI sample dump.
    virtual OSStatus DoMidiRolSamplerTx(CAudioFile* inFile, CAudioSelection* inRange, CMidiRolandRxTxPrms* inPrms) = 0;
};
