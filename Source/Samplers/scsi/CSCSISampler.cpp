/*
 * Stores a sampler's SCSI address as a private copy and tests it on request. Construction lays
 * down defaults and then the caller's address; CheckAddress later turns an unusable one into a
 * status and records it as the unit error.
 */
#include "CSCSISampler.h"

#include <cstring>

#include "StatusCodes.h"

CSCSISampler::CSCSISampler(const SCSIInterface* inAddress)
{
    // Defaults come first because a null inAddress makes the next call return with mAddress
    // untouched.
    InitSCSIInterface(&mAddress, 0, 0, 0);
    SetSCSIInterface(inAddress);
}

OSStatus CSCSISampler::InitSCSIInterface(SCSIInterface* ioAddress, std::uint8_t inSCSIID, std::uint8_t inBus,
                                         std::uint8_t inUseTask)
{
    if (ioAddress == nullptr)
        return kStatusBadArgument;
    ioAddress->bus = inBus;
    ioAddress->scsiID = inSCSIID;
    ioAddress->lun = 0;
    ioAddress->useTaskDeviceInterface = inUseTask;
    ioAddress->peripheralDeviceType = 3;
    return 0;
}

OSStatus CSCSISampler::SetSCSIInterface(const SCSIInterface* inAddress)
{
    if (inAddress == nullptr)
        return kStatusBadArgument;
    mAddress = *inAddress;
    return 0;
}

OSStatus CSCSISampler::GetSCSIInterface(SCSIInterface* outAddress) const
{
    if (outAddress == nullptr)
        return kStatusBadArgument;
    *outAddress = mAddress;
    return 0;
}

bool CSCSISampler::IsSamplerThere(const SCSIInterface* inAddress)
{
    // A null address keeps the one already held; the test itself is left to the derived class.
    if (inAddress != nullptr)
        SetSCSIInterface(inAddress);
    return IsSamplerThere();
}

bool CSCSISampler::IsScsiIDValid() const
{
    return mAddress.useTaskDeviceInterface != 0 || mAddress.scsiID <= 7;
}

OSStatus CSCSISampler::CheckAddress()
{
    if (IsScsiIDValid())
        return 0;
    // -10101 fits in 16 bits, so the narrowing loses nothing.
    mUnitError = static_cast<std::int16_t>(kScsiBadAddress);
    return kScsiBadAddress;
}

void CSCSISampler::SetEmptyName(unsigned char* outSlot)
{
    static constexpr char kEmpty[] = " empty";
    std::memset(outSlot, 0, 33);
    // The length byte is 6: the text without its terminator.
    outSlot[0] = sizeof(kEmpty) - 1;
    std::memcpy(outSlot + 1, kEmpty, sizeof(kEmpty) - 1);
}
