/*
 * Runs sampler transfers over MIDI and SCSI and turns a failed status into a message for the user.
 * A MIDI transfer makes its sampler for the one call and sets it up from the record; a SCSI
 * transfer borrows the sampler the record owns and first asks, through Answers, whether it
 * responds. The status of a transfer that was run is shown here and then returned, so a caller
 * need not show it again. The transfer methods that use their record return kStatusNilPointer for
 * a null one without a message.
 */
#include "CSamplerNetworkMngr.h"

#include "CAkaiSampler.h"
#include "CAppError.h"
#include "CMidiRolandRxTxPrms.h"
#include "CMidiSDSRxTxPrms.h"
#include "CRolandSampler.h"
#include "CS760RxTxPrms.h"
#include "CS760Sampler.h"
#include "CSCSIRxTxPrms.h"
#include "CSDSSampler.h"
#include "CSMDISampler.h"
#include "StatusCodes.h"

namespace {

CAudioFileNetworkMngr* MakeManager()
{
    // With std::nothrow a failed allocation gives the caller a null manager instead of an
    // exception.
    return new (std::nothrow) CSamplerNetworkMngr;
}

} // namespace

CAudioFileNetworkMngr::Factory CSamplerNetworkMngr::Install()
{
    return SetFactory(&MakeManager);
}

// Both index methods point into the one list, so their items are kept apart: MIDI uses 1 to 3 and
// 12 to 16, with 4 as last resort, and SCSI uses 5 to 8 and 11, with 9 as last resort.
std::int16_t CSamplerNetworkMngr::MidiMessageIndex(OSStatus inStatus)
{
    switch (inStatus) {
    case kSamplerNoReply: return 1;
    case kSamplerCancelled: return 2;
    case CSDSSampler::kOutOfSequence: return 3;
    case kSamplerNoMidiPort: return 12;
    case CSDSSampler::kNoSampleRate: return 13;
    case CSDSSampler::kHeaderBitsOutOfRange: return 14;
    case CSDSSampler::kDamagedHeader: return 15;
    case CSDSSampler::kCancelledBySampler: return 16;
    default: return 0;
    }
}

std::int16_t CSamplerNetworkMngr::ScsiMessageIndex(OSStatus inStatus)
{
    switch (inStatus) {
    case kScsiSamplerAbsent: return 5;
    case -10102: return 6;
    case CSMDISampler::kRejected: return 7;
    case kScsiNoSuchSample: return 8;
    case kStatusUserCanceled: return 11;
    default: return 0;
    }
}

void CSamplerNetworkMngr::ShowMidiFailure(OSStatus inStatus)
{
    if (const std::int16_t index = MidiMessageIndex(inStatus); index != 0)
        DoErrorByID(kMessageList, index, inStatus, 0);
    else if (!DoErrorByCode(inStatus, 0))
        DoErrorByID(kMessageList, 4, inStatus, 0);
}

void CSamplerNetworkMngr::ShowScsiFailure(OSStatus inStatus)
{
    // The lookup goes from the specific to the general: kScsiNoSuchSample gives item 8 at once,
    // while a status with index 0 goes to DoErrorByCode, and item 9 appears only when that returns
    // false.
    if (const std::int16_t index = ScsiMessageIndex(inStatus); index != 0)
        DoErrorByID(kMessageList, index, inStatus, 0);
    else if (!DoErrorByCode(inStatus, 0))
        DoErrorByID(kMessageList, 9, inStatus, 0);
}

OSStatus CSamplerNetworkMngr::DoMidiSDSTx(CAudioFile* inFile, CAudioSelection* inRange, CMidiSDSRxTxPrms* inPrms)
{
    if (inPrms == nullptr)
        return kStatusNilPointer;
    CSDSSampler* sampler = new (std::nothrow) CSDSSampler;
    if (sampler == nullptr)
        return kStatusNilPointer;
    sampler->SetUseMidiHandshaking(inPrms->mUseHandshaking);
    const OSStatus status = sampler->SDSMidiTx(inPrms->mInPort, inPrms->mOutPort, inFile, inRange,
                                               static_cast<std::uint16_t>(inPrms->mSampleNumber),
                                               inPrms->mBitsPerSample, inPrms->mDeviceID);
    // Release comes before the status is looked at, so the sampler is given up after success and
    // failure alike.
    sampler->Release(nullptr);
    if (status != 0)
        ShowMidiFailure(status);
    return status;
}

OSStatus CSamplerNetworkMngr::DoMidiSDSRx(CAudioFile* inFile, CMidiSDSRxTxPrms* inPrms)
{
    if (inPrms == nullptr)
        return kStatusNilPointer;
    CSDSSampler* sampler = new (std::nothrow) CSDSSampler;
    if (sampler == nullptr)
        return kStatusNilPointer;
    sampler->SetUseMidiHandshaking(inPrms->mUseHandshaking);
    const OSStatus status = sampler->SDSMidiRx(inPrms->mInPort, inPrms->mOutPort, inFile,
                                               static_cast<std::uint16_t>(inPrms->mSampleNumber), inPrms->mDeviceID);
    sampler->Release(nullptr);
    if (status != 0)
        ShowMidiFailure(status);
    return status;
}

OSStatus CSamplerNetworkMngr::DoMidiRolSamplerTx(CAudioFile*, CAudioSelection*, CMidiRolandRxTxPrms*)
{
    // Nothing is shown for this refusal; the caller has only the returned status to go by.
    return kStatusUnsupported;
}

OSStatus CSamplerNetworkMngr::DoMidiRolSamplerRx(CAudioFile* inFile, CMidiRolandRxTxPrms* inPrms)
{
    if (inPrms == nullptr)
        return kStatusNilPointer;
    std::uint8_t model = 0;
    if (inPrms->mSamplerID == 10) {
        model = 0x18;
    } else if (inPrms->mSamplerID == 11 || inPrms->mSamplerID == 12) {
        model = 0x1E;
    } else {
        DoErrorDebug("ERROR: unknown mSamplerID into CRolandMidiRxDLG::DoGetSampleList()", kStatusGeneralFailure);
        ShowMidiFailure(7);
        return 7;
    }
    // The model chosen above is fixed at construction, so the kind must be settled first; kinds 11
    // and 12 both arrive here as 0x1E.
    CRolandSampler sampler(model);
    sampler.SetDeviceID(inPrms->mDeviceID);
    sampler.SetUseMidiHandshaking(1);
    OSStatus status = 0;
    // The directory stays in the record, so a second transfer with the same record skips this
    // request. The flag is set only after a successful read, which means a failed one is tried
    // again next time.
    if (inPrms->mDirectoryRead == 0) {
        status = sampler.GetSampleList(inPrms->mInPort, inPrms->mOutPort, inPrms->mDirectory, 0);
        if (status == 0)
            inPrms->mDirectoryRead = 1;
    }
    if (status == 0)
        status = sampler.DoMidiRx(inPrms->mDirectory, inPrms->mInPort, inPrms->mOutPort, inFile, inPrms->mSampleIndex);
    if (status != 0)
        ShowMidiFailure(status);
    return status;
}

OSStatus CSamplerNetworkMngr::Answers(CSCSIRxTxPrms* inPrms, CSCSISampler* inSampler)
{
    // A null sampler is told apart by kind: kind 9 gives kStatusBadArgument, while a kind from 1
    // to 6, which should have one, gives kStatusNilPointer.
    if (inSampler == nullptr)
        return inPrms->GetSamplerID() >= 1 && inPrms->GetSamplerID() <= 6 ? kStatusNilPointer : kStatusBadArgument;
    if (auto* s760 = dynamic_cast<CS760Sampler*>(inSampler)) {
        // The S-760 is asked over its MIDI link, whose ports only a CS760RxTxPrms carries.
        // DoScsiTx and DoScsiRx rely on this check when they cast the record without testing it.
        auto* link = dynamic_cast<CS760RxTxPrms*>(inPrms);
        if (link == nullptr)
            return kStatusNilPointer;
        return s760->IsSamplerThere(link->mInPort, link->mOutPort, link->mDeviceID) ? 0 : kScsiSamplerAbsent;
    }
    return inSampler->IsSamplerThere() ? 0 : kScsiSamplerAbsent;
}

OSStatus CSamplerNetworkMngr::DoScsiTx(CAudioFile* inFile, CAudioSelection* inRange, CSCSIRxTxPrms* inPrms)
{
    if (inPrms == nullptr)
        return kStatusNilPointer;
    // A kind without a sampler is a failure, not a silent success.
    CSCSISampler* sampler = inPrms->GetSampler();
    OSStatus status = Answers(inPrms, sampler);
    if (status == 0) {
        const std::uint16_t number = inPrms->GetSampleNumber();
        const unsigned char* name = inPrms->GetSampleName();
        if (auto* smdi = dynamic_cast<CSMDISampler*>(sampler))
            status = smdi->ScsiTx(inFile, inRange, number, name);
        else if (auto* akai = dynamic_cast<CAkaiSampler*>(sampler))
            status = akai->ScsiTx(inFile, inRange, number, name);
        else if (auto* s760 = dynamic_cast<CS760Sampler*>(sampler)) {
            // The static_cast holds because Answers returned 0 for a CS760Sampler only after its
            // dynamic_cast of the same record succeeded.
            auto* link = static_cast<CS760RxTxPrms*>(inPrms);
            status = s760->ScsiTx(inFile, inRange, number, name, link->mInPort, link->mOutPort, link->mDeviceID);
        }
    }
    if (status != 0)
        ShowScsiFailure(status);
    return status;
}

OSStatus CSamplerNetworkMngr::DoScsiRx(CAudioFile* inFile, CSCSIRxTxPrms* inPrms)
{
    if (inPrms == nullptr || inFile == nullptr)
        return kStatusNilPointer;
    CSCSISampler* sampler = inPrms->GetSampler();
    OSStatus status = Answers(inPrms, sampler);
    if (status == 0) {
        const std::uint16_t number = inPrms->GetSampleNumber();
        if (auto* smdi = dynamic_cast<CSMDISampler*>(sampler))
            status = smdi->ScsiRx(inFile, number);
        else if (auto* s760 = dynamic_cast<CS760Sampler*>(sampler)) {
            auto* link = static_cast<CS760RxTxPrms*>(inPrms);
            status = s760->ScsiRx(inFile, number, link->mInPort, link->mOutPort, link->mDeviceID);
        } else if (auto* akai = dynamic_cast<CAkaiSampler*>(sampler)) {
            // Samples are numbered from 0: a number at or past the count in
            // the sampler's memory names none, and nothing is transferred.
            std::int16_t count = 0;
            akai->ListOfSampleNames(count);
            // The test for count <= 0 must come first, since a count of -1 cast to unsigned would
            // be 65535 and let nearly every number through. With a count of 3, numbers 0 to 2 are
            // received and 3 gives kScsiNoSuchSample.
            status = count <= 0 || number >= static_cast<std::uint16_t>(count) ? kScsiNoSuchSample
                                                                               : akai->ScsiRx(inFile, number);
        } else {
            status = kStatusUnsupported;
        }
    }
    if (status != 0)
        ShowScsiFailure(status);
    return status;
}

bool CSamplerNetworkMngr::IsSCSISamplerThere(CSCSIRxTxPrms* inPrms, std::uint8_t inShowErrors)
{
    // Asking makes the sampler if the record has none yet, and the record keeps it for the
    // transfer that follows.
    const OSStatus status = inPrms == nullptr ? kStatusNilPointer : Answers(inPrms, inPrms->GetSampler());
    if (status != 0 && inShowErrors != 0)
        ShowScsiFailure(status);
    return status == 0;
}
