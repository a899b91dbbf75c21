#pragma once
// CSCSISampler: the base of the samplers reached over SCSI. It keeps the
// sampler's address (its own copy of a SCSIInterface) and the unit error of
// the last operation that checked the address.

#include <cstdint>

#include "CSampler.h"
#include "SCSIInterface.h"

// Status codes shared by the SCSI samplers.
constexpr OSStatus kScsiSamplerAbsent = -10200;
constexpr OSStatus kScsiNoSuchSample = -10201;
constexpr OSStatus kScsiBadAddress = -10101;

class CSCSISampler : public CSampler {
public:
    explicit CSCSISampler(const SCSIInterface* inAddress);

    // Bus, SCSI ID and task flag; LUN 0 and peripheral type 3; the reserved byte is kept.
    static OSStatus InitSCSIInterface(SCSIInterface* ioAddress, std::uint8_t inSCSIID, std::uint8_t inBus,
                                      std::uint8_t inUseTask);
    virtual OSStatus SetSCSIInterface(const SCSIInterface* inAddress);
    virtual OSStatus GetSCSIInterface(SCSIInterface* outAddress) const;
    virtual bool IsSamplerThere(const SCSIInterface* inAddress);
    virtual bool IsSamplerThere() = 0;
    std::int16_t GetUnitSCSIError() const { return mUnitError; }
    // The task road takes any index; otherwise SCSI IDs 0 to 7.
    virtual bool IsScsiIDValid() const;

protected:
    // The address check of every operation: -10101 (kept as the unit error) or 0.
    OSStatus CheckAddress();
    // A directory slot of 33 bytes for a sample that could not be read: " empty".
    static void SetEmptyName(unsigned char* outSlot);

    SCSIInterface mAddress;
    std::int16_t mUnitError = 0;
};
