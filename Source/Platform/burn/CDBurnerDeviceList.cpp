#include "CDBurnerDevice.h"

#include <atomic>

namespace {

std::atomic<CDBurnerDeviceList::Scanner> gScanner{nullptr};

} // namespace

void CDBurnerDeviceList::InstallScanner(Scanner inScanner)
{
    gScanner.store(inScanner);
}

std::vector<std::shared_ptr<CDBurnerDevice>> CDBurnerDeviceList::Scan()
{
    const Scanner scanner = gScanner.load();
    return scanner != nullptr ? scanner() : std::vector<std::shared_ptr<CDBurnerDevice>>{};
}
