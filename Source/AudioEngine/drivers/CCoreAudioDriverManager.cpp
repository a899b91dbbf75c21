/*
 * Ties the driver singleton's lifetime to this manager. Initialize creates the singleton, opens it
 * for use and then runs the base set-up, undoing everything if a step fails; the destructor
 * disposes what is still held. The list and the current index both go by driver name.
 */
#include "CCoreAudioDriverManager.h"

#include "CAudioHardware.h"
#include "CCoreAudioDriver.h"
#include "CMacOSUtilities.h"
#include "StatusCodes.h"

CCoreAudioDriverManager::~CCoreAudioDriverManager()
{
    // The comparison keeps the manager from disposing an instance that is not the one it holds.
    if (mDriver != nullptr && mDriver == CCoreAudioDriver::GetCoreAudioDriver())
        CCoreAudioDriver::DisposeCoreAudioDriverStaticInstance();
    mDriver = nullptr;
}

OSStatus CCoreAudioDriverManager::Initialize()
{
    if (!CMacOSUtilities::RunningOnCarbonX()) {
        mSelectable = 0;
        return kStatusNotSupportedHere;
    }
    OSStatus status = CCoreAudioDriver::CreateCoreAudioDriverStaticInstance();
    CCoreAudioDriver* driver = status == 0 ? CCoreAudioDriver::GetCoreAudioDriver() : nullptr;
    if (status == 0 && driver == nullptr)
        status = kStatusNilPointer;
    if (status == 0) {
        // Stored before the driver's own Initialize, because the clean-up below disposes the
        // singleton only when mDriver is set.
        mDriver = driver;
        status = driver->Initialize();
    }
    if (status == 0)
        status = CAudioDriverManager::Initialize();
    if (status != 0) {
        if (mDriver != nullptr)
            CCoreAudioDriver::DisposeCoreAudioDriverStaticInstance();
        mDriver = nullptr;
        mSelectable = 0;
    }
    return status;
}

OSStatus CCoreAudioDriverManager::BuildDriversList(const FSSpec*)
{
    // Emptied first, so building the list again does not double its entries.
    mDriverList.RemoveAllItems();
    std::vector<std::string> names = CAudioHardware::GetDriverNames();
    if (names.empty())
        names.emplace_back(kDriverName);
    for (const std::string& name : names) {
        AudioDriverDescription description;
        description.name = name;
        mDriverList.AddItem(description);
    }
    return 0;
}

std::int32_t CCoreAudioDriverManager::GetCurrentDriverIndex() const
{
    if (mDriver == nullptr)
        return 0;
    const std::string name = static_cast<const CCoreAudioDriver*>(mDriver)->GetCurrentDriverName();
    return name.empty() ? 0 : static_cast<std::int32_t>(GetDriverIndexByName(name));
}
