#pragma once
// The drives a test plugs in: recording doubles that the burner finds when it
// scans (install ScanRecordingDrives as the scanner; clear the list and the
// scanner after the test).

#include <memory>
#include <vector>

#include "CDBurnerDevice.h"
#include "CRecordingBurnerDevice.h"

inline std::vector<std::shared_ptr<CRecordingBurnerDevice>>& RecordingDrives()
{
    static std::vector<std::shared_ptr<CRecordingBurnerDevice>> drives;
    return drives;
}

inline std::vector<std::shared_ptr<CDBurnerDevice>> ScanRecordingDrives()
{
    const auto& drives = RecordingDrives();
    return {drives.begin(), drives.end()};
}
