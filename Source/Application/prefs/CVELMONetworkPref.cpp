#include "CVELMONetworkPref.h"

CVELMONetworkPref::CVELMONetworkPref() : CAppPreference(TypeCode("ntpD"), kVersion, kRecordSize)
{
    Set8(8, 1);      // Sample Dump handshake
    Set8(9, 5);      // SCSI ID of the sampler
    Set32(12, 1);    // SCSI busses found
    Set8(16, 1);     // open the file after a receive
    Set8(17, 1);
    Set8(18, 1);
    Set32(20, 512);  // highest SMDI sample ID
    Set32(24, 4096); // SMDI packet length
    Set8(28, 1);     // offset the loops of known samplers
    Set32(36, 600);  // ticks to wait for a MIDI message
}

std::uint32_t CVELMONetworkPref::LayoutBytesFor(float inStoredVersion) const
{
    return inStoredVersion < kVersion ? 36 : kRecordSize;
}

OSStatus CVELMONetworkPref::LoadDataFromFile(CXStream* inFile)
{
    float stored = 0.0f;
    return ReadRecord(inFile, kVersion, stored);
}
