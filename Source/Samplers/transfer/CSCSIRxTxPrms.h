#pragma once
// CSCSIRxTxPrms: the SCSI transfer record: the sampler kind (1: Akai; 2 to 5: SMDI
// with SMDI sampler ID 0 to 3; 6: Roland S-760), sample number and name, and the address,
// which starts from the stored SCSI defaults. It owns the sampler that
// serves it, made on first use for its kind and address.

#include <cstdint>
#include <memory>

#include "CNetworkTxRxPrms.h"
#include "MacTypes.h"
#include "SCSIInterface.h"

class CSCSISampler;

class CSCSIRxTxPrms : public CNetworkTxRxPrms {
public:
    CSCSIRxTxPrms(std::int16_t inSamplerID, std::uint16_t inSampleNumber);
    ~CSCSIRxTxPrms() override;

    std::int16_t GetSamplerID() const { return mSamplerID; }
    std::uint16_t GetSampleNumber() const { return mSampleNumber; }
    // A length-byte string of at most 16 characters.
    const unsigned char* GetSampleName() const { return mSampleName; }
    void SetSampleName(const unsigned char* inName);
    OSStatus GetSCSIInterface(SCSIInterface* outAddress) const;
    void SetSCSIInterface(const SCSIInterface& inAddress);
    // The sampler of the kind on the address, or null for a kind without one.
    CSCSISampler* GetSampler();

    // Kind 2 gives SMDI sampler ID 0, 3 gives 1, 4 gives 2, any other 3.
    static std::int16_t SamplerID2SMDISamplerID(std::int16_t inKind);

    static void SetSMDISamplerMaxSampleID(std::uint32_t inMax);
    static std::uint32_t GetSMDISamplerMaxSampleID();
    static void SetDefaultScsiBusID(std::uint32_t inBus);
    static std::uint32_t GetDefaultScsiBusID();
    static void SetDefaultScsiID(std::uint8_t inID);
    static std::uint8_t GetDefaultScsiID();

private:
    std::int16_t mSamplerID;
    std::uint16_t mSampleNumber;
    unsigned char mSampleName[17] = {};
    SCSIInterface mAddress;
    std::unique_ptr<CSCSISampler> mSampler;
};
