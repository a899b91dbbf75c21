/*
 * Keeps the list of one driver kind's drivers and passes open and close requests to the driver as
 * commands. Initialize runs BuildDriversList, which a subclass can override to fill the list, and
 * marks the manager selectable on success. The lookups then work on that list with one-based
 * indexes, and a name that is not found gives 0. Open and close need mDriver, which is null until
 * a subclass sets it.
 */
#include "CAudioDriverManager.h"

#include "CAppError.h"
#include "CAudioDriver.h"
#include "CResourceUtilities.h"
#include "CXString.h"
#include "StatusCodes.h"

OSStatus CAudioDriverManager::Initialize()
{
    const OSStatus status = BuildDriversList(nullptr);
    if (status != 0) {
        DoErrorDebug("CAudioDriverManager::Initialize FAILED", status);
        return status;
    }
    mSelectable = 1;
    return 0;
}

OSStatus CAudioDriverManager::BuildDriversList(const FSSpec*)
{
    return 0;
}

OSStatus CAudioDriverManager::GetDriverName(std::uint32_t inIndex, std::string& outName) const
{
    // Set before the checks, so a caller that ignores the status still has a name to show.
    outName = CResourceUtilities::GetStringByID("Localizable", "None").GetUTF8();
    if (outName.size() > 255)
        outName.resize(255);
    if (inIndex > GetNumOfDrivers())
        return kStatusIndexPastEnd;
    AudioDriverDescription description;
    if (!mDriverList.FetchItemAt(inIndex, description))
        return kStatusBadArgument;
    outName = description.name;
    return 0;
}

OSStatus CAudioDriverManager::GetDriverFSSpec(std::uint32_t inIndex, FSSpec& outSpec) const
{
    if (inIndex > GetNumOfDrivers())
        return kStatusIndexPastEnd;
    if (!mDriverList.FetchItemAt(inIndex, outSpec))
        return kStatusBadArgument;
    return 0;
}

std::uint32_t CAudioDriverManager::GetDriverIndexByName(const std::string& inName) const
{
    for (std::uint32_t i = 1; i <= mDriverList.GetCount(); ++i)
        if (mDriverList[i].name == inName)
            return i;
    return 0;
}

std::uint32_t CAudioDriverManager::GetDriverIndexByFSpec(const FSSpec& inSpec) const
{
    return mDriverList.FetchIndexOf(inSpec);
}

std::int32_t CAudioDriverManager::GetCurrentDriverIndex() const
{
    return mDriver == nullptr ? 1 : mDriver->GetCurrentDriverIndex();
}

OSStatus CAudioDriverManager::DoOpenDriver(const FSSpec* inSpec)
{
    if (mDriver == nullptr)
        return kStatusMissingObject;
    // The spec travels by pointer and may be null; the cast only fits it to the command's
    // parameter.
    return mDriver->DoCommand(kAudioDriverCmdOpen, const_cast<FSSpec*>(inSpec));
}

OSStatus CAudioDriverManager::DoCloseDriver()
{
    if (mDriver == nullptr)
        return kStatusMissingObject;
    return mDriver->DoCommand(kAudioDriverCmdClose, nullptr);
}

bool CAudioDriverManager::ValidateAddRefCaller(void* inCaller)
{
    // A null caller is let through first: while mDriver is null too, the comparison alone would
    // refuse it.
    return inCaller == nullptr || inCaller != static_cast<void*>(mDriver);
}

bool CAudioDriverManager::ValidateReleaseCaller(void* inCaller)
{
    return inCaller == nullptr || inCaller != static_cast<void*>(mDriver);
}
