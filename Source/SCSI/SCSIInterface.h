#pragma once
// SCSIInterface: the address of one SCSI device. With the task flag set the
// SCSI ID is an index: the N-th device of the peripheral type, counted in
// H:C:T:L order; otherwise bus, SCSI ID and LUN name host, target and LUN
// (channel 0).

#include <cstdint>

struct SCSIInterface {
    std::uint8_t reserved = 0;
    std::uint8_t bus = 0;
    std::uint8_t scsiID = 0;
    std::uint8_t lun = 0;
    std::uint8_t useTaskDeviceInterface = 0;
    std::int32_t peripheralDeviceType = 3;
};

// Data directions of a command.
constexpr std::int16_t kScsiDirNone = 0;
constexpr std::int16_t kScsiDirToDevice = 1;
constexpr std::int16_t kScsiDirFromDevice = 2;
