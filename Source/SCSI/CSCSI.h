#pragma once
// CSCSI: carries one SCSI command with its data phase to one device and back,
// synchronously (SG_IO on /dev/sg*, opened with O_EXCL for the command only,
// 10 s time-out, 18 sense bytes). The task road takes the N-th device whose
// /sys/class/scsi_generic/*/device/type is the peripheral type, counted in
// H:C:T:L order; the manager road the device at host = bus, channel 0,
// target = SCSI ID, LUN. No device there is -10200. A CHECK CONDITION prints
// its sense line to standard error.

#include <cstdint>
#include <string>
#include <vector>

#include "MacTypes.h"
#include "SCSIInterface.h"
#include "SgIo.h"

class ScsiTarget;

class CSCSI {
public:
    struct Device {
        int host = 0, channel = 0, target = 0, lun = 0;
        std::string path; // /dev/sgN
    };

    // Runs the command; ioLength in: bytes asked, out: bytes transferred.
    static OSStatus Exec(const SCSIInterface& inAddress, const std::uint8_t* inCdb, std::uint8_t inCdbLength,
                         void* ioData, std::uint32_t* ioLength, std::int16_t inDirection, bool inAllowShort = false);

    // The generic SCSI devices of a peripheral type in H:C:T:L order.
    static std::vector<Device> ListDevices(int inPeripheralType, const std::string& inSysRoot = "/sys");
    // Sorts "H:C:T:L" names in that order; false for a malformed name.
    static bool ParseHCTL(const std::string& inName, Device* outDevice);

    // Routes every command to the target instead of the devices (null: the devices).
    static void SetSimulatedTarget(ScsiTarget* inTarget);

    // "Key: $05, ASC: $24, ASCQ: $00  Illegal Request, Invalid field in CDB".
    static std::string SenseString(const std::uint8_t* inSense, bool inVerbose);
};
