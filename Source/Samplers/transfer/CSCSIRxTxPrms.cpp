/*
 * Builds the record of one SCSI transfer and, on demand, the sampler object that carries it out.
 * The constructor takes the address from process-wide defaults, so a later change of a default
 * leaves existing records alone. GetSampler turns the kind into a sampler once and keeps it, and
 * an address set after that is passed on to it as well.
 */
#include "CSCSIRxTxPrms.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "CAkaiSampler.h"
#include "CS760Sampler.h"
#include "CSMDISampler.h"
#include "StatusCodes.h"

namespace {
std::atomic<std::uint32_t> gSMDISamplerMaxSampleID{512};
std::atomic<std::uint32_t> gUnitSCSIBusID{0};
std::atomic<std::uint8_t> gUnitSCSIID{0};
} // namespace

CSCSIRxTxPrms::CSCSIRxTxPrms(std::int16_t inSamplerID, std::uint16_t inSampleNumber)
    : mSamplerID(inSamplerID), mSampleNumber(inSampleNumber)
{
    CSCSISampler::InitSCSIInterface(&mAddress, gUnitSCSIID, static_cast<std::uint8_t>(gUnitSCSIBusID.load()), 1);
}

CSCSIRxTxPrms::~CSCSIRxTxPrms() = default;

void CSCSIRxTxPrms::SetSampleName(const unsigned char* inName)
{
    std::memset(mSampleName, 0, sizeof(mSampleName));
    if (inName == nullptr)
        return;
    // The cut to 16 keeps the copy within the 17-byte field: a length byte of 20 is stored as 16
    // and 16 characters follow it.
    const std::uint8_t length = std::min<std::uint8_t>(inName[0], 16);
    mSampleName[0] = length;
    std::memcpy(mSampleName + 1, inName + 1, length);
}

OSStatus CSCSIRxTxPrms::GetSCSIInterface(SCSIInterface* outAddress) const
{
    if (outAddress == nullptr)
        return kStatusBadArgument;
    *outAddress = mAddress;
    return 0;
}

void CSCSIRxTxPrms::SetSCSIInterface(const SCSIInterface& inAddress)
{
    mAddress = inAddress;
    // A sampler already made was given the earlier address; one made later takes mAddress in
    // GetSampler.
    if (mSampler != nullptr)
        mSampler->SetSCSIInterface(&mAddress);
}

CSCSISampler* CSCSIRxTxPrms::GetSampler()
{
    // Kinds 2 to 5 share one class and differ in the ID: kind 3 makes a CSMDISampler with ID 1.
    // Kind 9 matches no branch and leaves the pointer null.
    if (mSampler == nullptr && mSamplerID >= 2 && mSamplerID <= 5)
        mSampler = std::make_unique<CSMDISampler>(SamplerID2SMDISamplerID(mSamplerID), &mAddress);
    else if (mSampler == nullptr && mSamplerID == 1)
        mSampler = std::make_unique<CAkaiSampler>(&mAddress);
    else if (mSampler == nullptr && mSamplerID == 6)
        mSampler = std::make_unique<CS760Sampler>(&mAddress);
    return mSampler.get();
}

std::int16_t CSCSIRxTxPrms::SamplerID2SMDISamplerID(std::int16_t inKind)
{
    switch (inKind) {
    case 2: return 0;
    case 3: return 1;
    case 4: return 2;
    default: return 3;
    }
}

void CSCSIRxTxPrms::SetSMDISamplerMaxSampleID(std::uint32_t inMax) { gSMDISamplerMaxSampleID = inMax; }
std::uint32_t CSCSIRxTxPrms::GetSMDISamplerMaxSampleID() { return gSMDISamplerMaxSampleID; }
void CSCSIRxTxPrms::SetDefaultScsiBusID(std::uint32_t inBus) { gUnitSCSIBusID = inBus; }
std::uint32_t CSCSIRxTxPrms::GetDefaultScsiBusID() { return gUnitSCSIBusID; }
void CSCSIRxTxPrms::SetDefaultScsiID(std::uint8_t inID) { gUnitSCSIID = inID; }
std::uint8_t CSCSIRxTxPrms::GetDefaultScsiID() { return gUnitSCSIID; }
