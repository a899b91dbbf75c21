/*
 * Keeps the sampler transfer settings in one record, collects them from the MIDI, SCSI and sampler
 * classes and broadcasts them back. The two SysEx port objects are editing copies: they are made
 * from the record on request, reset from it by ResetPortChoices, and read back by
 * CollectDataToBroadcast, which has to run before BroadcastData for a new port choice to take
 * effect.
 */
#include "CVELMONetworkPref.h"

#include <filesystem>

#include "CMIDIPortChoice.h"
#include "MidiStatus.h"

#include "CMIDIInOutPortSysExMngr.h"
#include "CMIDISampler.h"
#include "CMidiSDSRxTxPrms.h"
#include "CSCSIRxTxPrms.h"
#include "CSMDISampler.h"
#include "CSampler.h"
#include "StatusCodes.h"

// Sets fixed defaults without asking the running program, so the record differs from it until
// CollectData or a load.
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

// A port that was never requested is still null and is skipped.
CVELMONetworkPref::~CVELMONetworkPref()
{
    for (CMIDIPortChoice* port : {mSysExIn, mSysExOut})
        if (port != nullptr)
            port->Release(this);
}

// Makes the port on the first call and returns the same object afterwards. The group keeps it and
// releases it in its destructor, so the pointer must not be used after the group is gone.
CMIDIPort* CVELMONetworkPref::GetMIDIMidiSysexInPort()
{
    if (mSysExIn == nullptr)
        mSysExIn = CMIDIPortChoice::Make(kMIDIPortTypeIn, Get32(kSysExInPort));
    return mSysExIn;
}

CMIDIPort* CVELMONetworkPref::GetMIDIMidiSysexOutPort()
{
    if (mSysExOut == nullptr)
        mSysExOut = CMIDIPortChoice::Make(kMIDIPortTypeOut, Get32(kSysExOutPort));
    return mSysExOut;
}

// Ports not yet made need no reset, because the getters read the record when they make them.
void CVELMONetworkPref::ResetPortChoices()
{
    if (mSysExIn != nullptr)
        mSysExIn->Reset(Get32(kSysExInPort));
    if (mSysExOut != nullptr)
        mSysExOut->Reset(Get32(kSysExOutPort));
}

// Writes a port's device only where TakeChange reports a change, so an untouched port leaves its
// stored index alone.
OSStatus CVELMONetworkPref::CollectDataToBroadcast()
{
    std::int32_t device = -1;
    if (mSysExIn != nullptr && mSysExIn->TakeChange(device))
        Set32(kSysExInPort, static_cast<std::uint32_t>(device));
    if (mSysExOut != nullptr && mSysExOut->TakeChange(device))
        Set32(kSysExOutPort, static_cast<std::uint32_t>(device));
    return kStatusNoErr;
}

// Counts the entries of class/scsi_host below the given root, by default /sys/class/scsi_host.
std::uint32_t CVELMONetworkPref::CountScsiBuses(const std::string& inSysRoot)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::uint32_t count = 0;
    // Errors go into the error code instead of being thrown. A missing folder gives 0, and an
    // error midway ends the loop with the count so far.
    for (fs::directory_iterator it(fs::path(inSysRoot) / "class" / "scsi_host", error), end; !error && it != end;
         it.increment(error))
        ++count;
    return count;
}

std::uint32_t CVELMONetworkPref::LayoutBytesFor(float inStoredVersion) const
{
    // 36 bytes end just before kMidiWaitTicks at offset 36, so an older record does not reach that
    // field.
    return inStoredVersion < kVersion ? 36 : kRecordSize;
}

OSStatus CVELMONetworkPref::LoadDataFromFile(CXStream* inFile)
{
    float stored = 0.0f;
    return ReadRecord(inFile, kVersion, stored);
}

// Bytes 16 to 18 have no source here and keep their record values.
OSStatus CVELMONetworkPref::CollectData()
{
    Set32(0, CMIDIInOutPortSysExMngr::GetMIDIDefaultSysExInPortID());
    Set32(4, CMIDIInOutPortSysExMngr::GetMIDIDefaultSysExOutPortID());
    Set8(8, CMidiSDSRxTxPrms::GetDefaultSDSUseHandshaking());
    Set8(9, CSCSIRxTxPrms::GetDefaultScsiID());
    Set8(10, static_cast<std::uint8_t>(CSCSIRxTxPrms::GetDefaultScsiBusID()));
    // Counted afresh each time; BroadcastData does not send it anywhere, as it describes the
    // machine and not a setting.
    Set32(kBusCount, CountScsiBuses());
    Set32(20, CSCSIRxTxPrms::GetSMDISamplerMaxSampleID());
    Set32(24, CSMDISampler::GetNegSMDIBufferLength());
    Set8(28, CSampler::GetKnownSmplOffsetLoopsFlag());
    Set8(29, CSampler::GetUnknownSmplOffsetLoopsFlag());
    Set32(32, static_cast<std::uint32_t>(CSampler::GetUnknownSmplOffsetLoopsLen()));
    Set32(36, CMIDISampler::GetTicksToWaitMidiMsg());
    return kStatusNoErr;
}

// The counterpart of CollectData, using the same literal offsets; a field that moves must be
// changed in both, in the constructor and in the command table.
OSStatus CVELMONetworkPref::BroadcastData()
{
    CMIDIInOutPortSysExMngr::SetMIDIDefaultSysExInPortID(Get32(0));
    CMIDIInOutPortSysExMngr::SetMIDIDefaultSysExOutPortID(Get32(4));
    CMidiSDSRxTxPrms::SetDefaultSDSUseHandshaking(Get8(8));
    CSCSIRxTxPrms::SetDefaultScsiBusID(Get8(10));
    CSCSIRxTxPrms::SetDefaultScsiID(Get8(9));
    CSCSIRxTxPrms::SetSMDISamplerMaxSampleID(Get32(20));
    CSMDISampler::SetNegSMDIBufferLength(Get32(24));
    CSampler::SetKnownSmplOffsetLoopsFlag(Get8(28));
    CSampler::SetUnknownSmplOffsetLoopsFlag(Get8(29));
    CSampler::SetUnknownSmplOffsetLoopsLen(static_cast<std::int32_t>(Get32(32)));
    CMIDISampler::SetTicksToWaitMidiMsg(Get32(36));
    return kStatusNoErr;
}

OSStatus CVELMONetworkPref::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // Each row gives command, offset and size in bytes. The commands do not follow the field
    // order: 4026 stores the packet length at 24, and 4029 comes before 4028.
    static constexpr CommandField kFields[] = {{4021, 0, 4},  {4022, 4, 4},  {4023, 8, 1},  {4024, 9, 1},
                                               {4025, 10, 1}, {4027, 16, 1}, {4029, 17, 1}, {4028, 18, 1},
                                               {4030, 20, 4}, {4026, 24, 4}, {4031, 28, 1}, {4032, 29, 1},
                                               {4033, 32, 4}, {4034, 36, 4}};
    OSStatus status = kStatusNoErr;
    // Commands the table does not know go on to the base class.
    if (StoreCommandValue(kFields, inMessage, inParam, kStatusNoErr, status))
        return status;
    return CAppPreference::DoCommandSelf(inMessage, inParam);
}
