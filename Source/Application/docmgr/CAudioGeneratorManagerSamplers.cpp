// The document manager's receive of a sample into a new file: the sample
// dump arrives whole before the file is written, so a failed or cancelled
// transfer never replaces a file the user chose to overwrite, and the user
// sees the transfer's message of its failure.
#include <memory>
#include <string>

#include "CAudioFileFactory.h"
#include "CAudioGeneratorManager.h"
#include "CMIDIClient.h"
#include "CMIDIInOutPortMngr.h"
#include "CMIDIInOutPortSysExMngr.h"
#include "CMIDIInPort.h"
#include "CMIDIOutPort.h"
#include "CMidiSDSRxTxPrms.h"
#include "CSDSSampler.h"
#include "CSamplerNetworkMngr.h"
#include "CXMidiSDSRxDLG.h"
#include "CXNavFileUtilities.h"
#include "FSRef.h"
#include "StatusCodes.h"

namespace {

constexpr OSType kAIFFType = TypeCode("AIFF");
constexpr std::uint32_t kSysExQueue = 128;

// The path the save dialog answered (main thread only).
std::string gChosenPath;

OSStatus TakeChosenPath(CXFileNavigationClient*, const std::string& inURL, bool, std::int32_t*)
{
    gChosenPath = inURL;
    return kStatusNoErr;
}

// Ports of the transfer: the sampler ports when they exist, else a pair made
// on the current MIDI client for this transfer only.
OSStatus TransferPorts(CMidiSDSRxTxPrms& ioPrms, std::unique_ptr<CMIDIInOutPortMngr>& outOwned)
{
    if (CMIDIInOutPortSysExMngr* ports = CMIDIInOutPortSysExMngr::GetMIDIInOutPortSysExMngr()) {
        ioPrms.mInPort = ports->GetMIDIInPort();
        ioPrms.mOutPort = ports->GetMIDIOutPort();
        return ioPrms.mInPort != nullptr && ioPrms.mOutPort != nullptr ? kStatusNoErr : kStatusNilPointer;
    }
    CMIDIClient* client = CMIDIClient::GetCurrentMIDIClient();
    if (client == nullptr)
        return kStatusNilPointer;
    outOwned = std::make_unique<CMIDIInOutPortMngr>();
    OSStatus status = outOwned->Initialize(client, 0);
    if (status == kStatusNoErr && (outOwned->GetMIDIInPort() == nullptr || outOwned->GetMIDIOutPort() == nullptr))
        status = kStatusNilPointer;
    if (status == kStatusNoErr)
        status = outOwned->GetMIDIInPort()->Initialize(client, 0, kSysExQueue,
                                                        CMIDIInOutPortSysExMngr::GetMIDIDefaultSysExInPortID());
    if (status == kStatusNoErr)
        status = outOwned->GetMIDIOutPort()->Initialize(client, 0, 0,
                                                         CMIDIInOutPortSysExMngr::GetMIDIDefaultSysExOutPortID());
    ioPrms.mInPort = outOwned->GetMIDIInPort();
    ioPrms.mOutPort = outOwned->GetMIDIOutPort();
    return status;
}

} // namespace

OSStatus CAudioGeneratorManager::DoMidiSDSRxIntoNewFile(FSRef* outFile)
{
    CMidiSDSRxTxPrms prms;
    std::unique_ptr<CMIDIInOutPortMngr> owned;
    if (const OSStatus status = TransferPorts(prms, owned); status != kStatusNoErr) {
        CSamplerNetworkMngr::ShowMidiFailure(status);
        return status;
    }
    if (CXMidiSDSRxDLG::ExecuteDialog(&prms) == 0)
        return kStatusUserCanceled;
    prms.SaveDefaultValues();
    // Nothing can come from a sampler without a device on both ports: said
    // before the user is asked where to put the sample.
    if (const OSStatus ports = CMIDISampler::PortsChosen(prms.mInPort, prms.mOutPort, true); ports != kStatusNoErr) {
        CSamplerNetworkMngr::ShowMidiFailure(ports);
        return ports;
    }

    CXString name("MIDI SDS - " + std::to_string(prms.mSampleNumber & 0xFFFF));
    CXString extension;
    CAudioFileFactory::AddExtension(&name, kAIFFType, &extension);
    gChosenPath.clear();
    CXNavFileUtilities dialogs;
    OSStatus status = dialogs.AskPutFile(name, kAIFFType, &TakeChosenPath, nullptr, nullptr);
    if (status != kStatusNoErr)
        return status;
    if (gChosenPath.empty())
        return kStatusNilPointer;

    CSDSSampler sampler;
    status = sampler.SDSMidiRx(prms.mInPort, prms.mOutPort, gChosenPath, static_cast<std::uint16_t>(prms.mSampleNumber),
                               prms.mDeviceID);
    if (status != kStatusNoErr) {
        // A failed or cancelled receive tells the user why, as the editor's
        // transfers do.
        CSamplerNetworkMngr::ShowMidiFailure(status);
        return status;
    }
    const FSRef received{gChosenPath};
    if (outFile != nullptr)
        *outFile = received;
    if (sOpenAfterRx)
        OpenAudioFileEditorDoc(received, 0, nullptr, &status);
    return status;
}
