/*
 * Forwards drive scans and missing-library questions to two installed function pointers, answering
 * empty results while none is installed.
 */
#include "CDBurnerDevice.h"

#include <atomic>

namespace {

std::atomic<CDBurnerDeviceList::Scanner> gScanner{nullptr};
std::atomic<CDBurnerDeviceList::Lack> gLack{nullptr};

} // namespace

void CDBurnerDeviceList::InstallScanner(Scanner inScanner, Lack inLack)
{
    gScanner.store(inScanner);
    gLack.store(inLack);
}

std::vector<std::shared_ptr<CDBurnerDevice>> CDBurnerDeviceList::Scan()
{
    // One load, so the pointer tested is the one called even if InstallScanner runs meanwhile.
    const Scanner scanner = gScanner.load();
    return scanner != nullptr ? scanner() : std::vector<std::shared_ptr<CDBurnerDevice>>{};
}

std::string CDBurnerDeviceList::WhatIsMissing()
{
    const Lack lack = gLack.load();
    return lack != nullptr ? lack() : std::string();
}
