#include "CCoreAudioDriverManager.h"

#include "CCoreAudioDriver.h"
#include "CMacOSUtilities.h"
#include "StatusCodes.h"

CCoreAudioDriverManager::~CCoreAudioDriverManager()
{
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
    mDriverList.RemoveAllItems();
    AudioDriverDescription description;
    description.name = kDriverName;
    mDriverList.AddItem(description);
    return 0;
}
