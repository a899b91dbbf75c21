/*
 * Routes the application's requests to the driver of the current kind, found through
 * mAudioDriverManagerType and the manager list. Initialize creates the managers and calls
 * OpenAudioDriver, which sets the kind; before that the kind is -1 and GetCurrentAudioDriver
 * answers null. I/O managers and receivers go to the driver of each kind instead of the current
 * one alone. The static methods reach the one router through an atomic pointer and have to cope
 * with its absence. The managers are reference-counted, and ReleaseManagers gives up the router's
 * references.
 */
#include "CAudioDriverRouter.h"

#include <atomic>
#include <new>

#include "CAppError.h"
#include "CAudioDriver.h"
#include "CAudioDriverManager.h"
#include "CCoreAudioDriverManager.h"
#include "CMacOSUtilities.h"
#include "LException.h"

namespace {

// Atomic because the static accessors read it from other threads while the main thread may replace
// it.
std::atomic<CAudioDriverRouter*> gAudioDriverRouter{nullptr};
std::atomic<std::int32_t> gDefaultAudioDriverID{kCoreAudioDriverID};
FSSpec gStartupAsioDriverFSSpec;
CAudioDriverRouter::DeviceDialogRunner gDeviceDialogRunner = nullptr;

constexpr std::int16_t kDriverAlertList = 12002;

// Guards the index into the manager list. The initial kind -1 fails here too, which is how the
// lookups answer null before a driver has been opened.
bool ValidKind(std::int32_t inKind)
{
    return inKind >= 0 && inKind < kNumOfAudioDriverKinds;
}

} // namespace

CAudioDriverRouter::CAudioDriverRouter() = default;

CAudioDriverRouter::~CAudioDriverRouter()
{
    ReleaseManagers();
}

void CAudioDriverRouter::ReleaseManagers()
{
    // The loop variable refers to the slot itself, so setting it to null clears the list and a
    // second call releases nothing twice.
    for (CAudioDriverManager*& manager : mAudioDriverManagerList) {
        if (manager != nullptr)
            manager->Release(this);
        manager = nullptr;
    }
}

// ---- The single instance ---------------------------------------------------------

OSStatus CAudioDriverRouter::CreateAudioDriverRouterStaticInstance()
{
    // A second call replaces the router. The old one goes first, so a failed allocation leaves no
    // router at all.
    DisposeAudioDriverRouterStaticInstance();
    auto* router = new (std::nothrow) CAudioDriverRouter();
    if (router == nullptr)
        return kStatusNilPointer;
    gAudioDriverRouter.store(router);
    return 0;
}

CAudioDriverRouter* CAudioDriverRouter::GetAudioDriverRouter()
{
    return gAudioDriverRouter.load();
}

void CAudioDriverRouter::DisposeAudioDriverRouterStaticInstance()
{
    // The pointer is cleared before the delete, so calls made during destruction find no router,
    // and disposing twice deletes null, which does nothing.
    delete gAudioDriverRouter.exchange(nullptr);
}

// ---- Settings ------------------------------------------------------------------------

OSStatus CAudioDriverRouter::SetDefaultAudioDriverID(std::int32_t inKind)
{
    if (inKind > kCoreAudioDriverID)
        return kStatusBadArgument;
    gDefaultAudioDriverID.store(inKind);
    return 0;
}

std::int32_t CAudioDriverRouter::GetDefaultAudioDriverID()
{
    return gDefaultAudioDriverID.load();
}

void CAudioDriverRouter::SetStartupAsioDriverFSSpec(const FSSpec& inSpec)
{
    gStartupAsioDriverFSSpec = inSpec;
}

const FSSpec& CAudioDriverRouter::GetStartupAsioDriverFSSpec()
{
    return gStartupAsioDriverFSSpec;
}

void CAudioDriverRouter::SetDeviceDialogRunner(DeviceDialogRunner inRunner)
{
    gDeviceDialogRunner = inRunner;
}

// ---- I/O managers ---------------------------------------------------------------------

OSStatus CAudioDriverRouter::AddAudioInputManager(CAudioInputManager* inManager)
{
    if (inManager == nullptr)
        return kStatusBadArgument;
    // Only drivers that exist now are told, and the router keeps no record, so a driver made later
    // does not learn of this manager. The drivers' own results are not passed on.
    for (CAudioDriverManager* manager : mAudioDriverManagerList)
        if (manager != nullptr && manager->GetAudioDriver() != nullptr)
            manager->GetAudioDriver()->AddAudioInputManager(inManager);
    return 0;
}

OSStatus CAudioDriverRouter::AddAudioOutputManager(CAudioOutputManager* inManager)
{
    if (inManager == nullptr)
        return kStatusBadArgument;
    for (CAudioDriverManager* manager : mAudioDriverManagerList)
        if (manager != nullptr && manager->GetAudioDriver() != nullptr)
            manager->GetAudioDriver()->AddAudioOutputManager(inManager);
    return 0;
}

OSStatus CAudioDriverRouter::RemoveAudioInputManager(CAudioInputManager* inManager)
{
    for (CAudioDriverManager* manager : mAudioDriverManagerList)
        if (manager != nullptr && manager->GetAudioDriver() != nullptr)
            manager->GetAudioDriver()->RemoveAudioInputManager(inManager);
    return 0;
}

OSStatus CAudioDriverRouter::RemoveAudioOutputManager(CAudioOutputManager* inManager)
{
    for (CAudioDriverManager* manager : mAudioDriverManagerList)
        if (manager != nullptr && manager->GetAudioDriver() != nullptr)
            manager->GetAudioDriver()->RemoveAudioOutputManager(inManager);
    return 0;
}

// ---- Drivers -------------------------------------------------------------------------------

CAudioDriverManager* CAudioDriverRouter::GetAudioDriverManager(std::int32_t inKind) const
{
    return ValidKind(inKind) ? mAudioDriverManagerList[inKind] : nullptr;
}

CAudioDriver* CAudioDriverRouter::GetCurrentAudioDriver() const
{
    CAudioDriverManager* manager = GetAudioDriverManager(mAudioDriverManagerType);
    return manager != nullptr ? manager->GetAudioDriver() : nullptr;
}

CAudioDriver* CAudioDriverRouter::sGetAudioDriver()
{
    CAudioDriverRouter* router = gAudioDriverRouter.load();
    return router != nullptr ? router->GetCurrentAudioDriver() : nullptr;
}

OSStatus CAudioDriverRouter::CreateSoundMgrDriverManager()
{
    // The slot is left as it is whatever happens here, so this kind cannot be opened:
    // OpenAudioDriver finds no manager for it.
    if (mAudioDriverManagerList[kSoundMgrAudioDriverID] != nullptr)
        DoErrorDebug("CAudioDriverRouter::CreateSoundMgrDriverManager: already created", 0);
    return kStatusSoundMgrDriverUnavailable;
}

OSStatus CAudioDriverRouter::CreateASIODriverManager()
{
    if (mAudioDriverManagerList[kASIOAudioDriverID] != nullptr)
        DoErrorDebug("CAudioDriverRouter::CreateASIODriverManager: already created", 0);
    return kStatusASIODriverUnavailable;
}

OSStatus CAudioDriverRouter::CreateCoreAudioDriverManager()
{
    if (mAudioDriverManagerList[kCoreAudioDriverID] != nullptr) {
        DoErrorDebug("CAudioDriverRouter::CreateCoreAudioDriverManager: already created", 0);
        return 0;
    }
    auto* manager = new (std::nothrow) CCoreAudioDriverManager();
    if (manager == nullptr)
        return kStatusNilPointer;
    // Stored before Initialize, so code that runs inside it can already find the manager through
    // the router. The result of Initialize is not passed on: the manager keeps its slot either
    // way.
    mAudioDriverManagerList[kCoreAudioDriverID] = manager;
    manager->Initialize();
    return 0;
}

OSStatus CAudioDriverRouter::PreInitialize()
{
    // The ASIO and Sound Manager calls answer their unavailable codes; ignoring them lets start-up
    // go on with the Core Audio kind.
    CreateASIODriverManager();
    CreateSoundMgrDriverManager();
    CreateCoreAudioDriverManager();
    return 0;
}

OSStatus CAudioDriverRouter::BuildAudioDriversMenu()
{
    return 0;
}

OSStatus CAudioDriverRouter::CreateMissingManagers()
{
    // Testing the slots first avoids the "already created" message when PreInitialize has filled
    // the Core Audio one. Only the Core Audio result counts, since the other two kinds always
    // answer an error.
    if (mAudioDriverManagerList[kASIOAudioDriverID] == nullptr)
        CreateASIODriverManager();
    if (mAudioDriverManagerList[kSoundMgrAudioDriverID] == nullptr)
        CreateSoundMgrDriverManager();
    if (mAudioDriverManagerList[kCoreAudioDriverID] == nullptr)
        return CreateCoreAudioDriverManager();
    return 0;
}

OSStatus CAudioDriverRouter::Initialize(CAudioOutputManager*)
{
    OSStatus status = CreateMissingManagers();
    if (status == 0) {
        BuildAudioDriversMenu();
        // Index 0 asks for the stored devices rather than a listed driver. When RunningOnCarbonX
        // answers false, no driver is opened and the status stays 0.
        if (CMacOSUtilities::RunningOnCarbonX())
            status = OpenAudioDriver(gDefaultAudioDriverID.load(), 0);
    }
    if (status != 0) {
        if (!DoErrorByCode(status, 0))
            DoErrorByID(kDriverAlertList, 1, status, 0);
        ReleaseManagers();
    }
    return status;
}

OSStatus CAudioDriverRouter::OpenAudioDriver(std::int32_t inKind, std::int32_t inIndex)
{
    CAudioDriverManager* target = GetAudioDriverManager(inKind);
    // Checked before anything is closed, so a bad request leaves the current driver as it was. The
    // index runs from 0 to the count: with two listed drivers 0, 1 and 2 pass and 3 is refused.
    if (target == nullptr || inIndex < 0 || static_cast<std::uint32_t>(inIndex) > target->GetNumOfDrivers()) {
        DoErrorDebug("CAudioDriverRouter::OpenAudioDriver: invalid kind or index", kStatusBadArgument);
        return kStatusBadArgument;
    }
    const std::int32_t previousKind = mAudioDriverManagerType;
    const std::int32_t previousIndex = mCurrentDriverIndex;
    OSStatus status = 0;
    if (previousKind == kCoreAudioDriverID && mAudioDriverManagerList[kCoreAudioDriverID] != nullptr)
        status = mAudioDriverManagerList[kCoreAudioDriverID]->DoCloseDriver();
    // Set before the open, so code that runs while the driver opens already sees the new kind and
    // its driver as current.
    mAudioDriverManagerType = inKind;
    mCurrentDriverIndex = inIndex;
    // Index 0 opens the kind's driver on its stored devices; a listed driver
    // opens it on that driver's devices.
    FSSpec driver;
    const bool listed = inIndex > 0 && target->GetDriverFSSpec(static_cast<std::uint32_t>(inIndex), driver) == 0;
    if (inKind == kCoreAudioDriverID)
        status = target->DoOpenDriver(listed ? &driver : nullptr);
    // Falls back to the kind and index in use before. Clearing the kind to -1 makes the nested
    // call skip the close and, should it fail as well, stop instead of falling back again. For
    // example, with kind 2 open at index 0 and index 1 failing, the nested call opens kind 2 at
    // index 0 and its status is returned, so a 0 can mean that the old driver is back;
    // GetCurrentAudioDriverIndexInKind tells which. The first open has a previous kind of -1 and
    // returns its failure directly.
    if (status != 0 && previousKind != -1) {
        mAudioDriverManagerType = -1;
        mCurrentDriverIndex = 0;
        return OpenAudioDriver(previousKind, previousIndex);
    }
    return status;
}

// ---- Suspend and resume ---------------------------------------------------------------------

OSStatus CAudioDriverRouter::SuspendAudioDriver()
{
    CAudioDriver* driver = GetCurrentAudioDriver();
    if (driver == nullptr)
        return kStatusNoAudioDriver;
    const OSStatus status = driver->DoCommand(kAudioDriverCmdStop, nullptr);
    // Counted only when the stop worked, so a failed suspend needs no matching resume.
    if (status == 0)
        ++mSuspendDepth;
    return status;
}

OSStatus CAudioDriverRouter::ResumeAudioDriver()
{
    if (mSuspendDepth <= 0)
        return 0;
    OSStatus status = 0;
    // Two suspends bring the depth to 2: the first resume only lowers it to 1, the second sends
    // the start command and ends at 0. A failed start leaves the depth at 1, so the resume can be
    // tried again.
    if (mSuspendDepth == 1) {
        CAudioDriver* driver = GetCurrentAudioDriver();
        status = driver != nullptr ? driver->DoCommand(kAudioDriverCmdStart, nullptr) : kStatusNoAudioDriver;
    }
    if (status == 0)
        --mSuspendDepth;
    return status;
}

OSStatus CAudioDriverRouter::sSuspendAudioDriver()
{
    CAudioDriverRouter* router = gAudioDriverRouter.load();
    return router != nullptr ? router->SuspendAudioDriver() : kStatusNoAudioDriverRouter;
}

OSStatus CAudioDriverRouter::sResumeAudioDriver()
{
    CAudioDriverRouter* router = gAudioDriverRouter.load();
    return router != nullptr ? router->ResumeAudioDriver() : kStatusNoAudioDriverRouter;
}

// ---- Static accessors -----------------------------------------------------------------------
// Plug-ins ask these from their own threads: without a driver they answer the
// defaults and show nothing.

std::uint32_t CAudioDriverRouter::sGetAudioDriverBufferInputSize()
{
    CAudioDriver* driver = sGetAudioDriver();
    return driver != nullptr ? driver->GetCurrentAudioBufferInSize() : kDefaultAudioBufferSize;
}

std::uint32_t CAudioDriverRouter::sGetAudioDriverBufferOutputSize()
{
    CAudioDriver* driver = sGetAudioDriver();
    return driver != nullptr ? driver->GetCurrentAudioBufferOutSize() : kDefaultAudioBufferSize;
}

float CAudioDriverRouter::sGetAudioDriverOutSampleRate()
{
    CAudioDriver* driver = sGetAudioDriver();
    return driver != nullptr ? driver->GetOutputSampleRate() : kDefaultAudioSampleRate;
}

float CAudioDriverRouter::sGetAudioDriverInSampleRate()
{
    CAudioDriver* driver = sGetAudioDriver();
    return driver != nullptr ? driver->GetInputSampleRate() : kDefaultAudioSampleRate;
}

// ---- Receivers and recorders ----------------------------------------------------------------

OSStatus CAudioDriverRouter::AddReceiverToAudioDrivers(CReceiver* inReceiver)
{
    for (CAudioDriverManager* manager : mAudioDriverManagerList)
        if (manager != nullptr && manager->GetAudioDriver() != nullptr)
            manager->GetAudioDriver()->AddReceiver(inReceiver);
    return 0;
}

OSStatus CAudioDriverRouter::sAddReceiverToAudioDrivers(CReceiver* inReceiver)
{
    CAudioDriverRouter* router = gAudioDriverRouter.load();
    // A null receiver or an absent router is passed over and answers 0, unlike the static suspend
    // and resume, which report -5260.
    if (inReceiver != nullptr && router != nullptr)
        router->AddReceiverToAudioDrivers(inReceiver);
    return 0;
}

OSStatus CAudioDriverRouter::RemoveReceiverFromAudioDrivers(CReceiver* inReceiver)
{
    for (CAudioDriverManager* manager : mAudioDriverManagerList)
        if (manager != nullptr && manager->GetAudioDriver() != nullptr)
            manager->GetAudioDriver()->RemoveReceiver(inReceiver);
    return 0;
}

OSStatus CAudioDriverRouter::sRemoveReceiverFromAudioDrivers(CReceiver* inReceiver)
{
    CAudioDriverRouter* router = gAudioDriverRouter.load();
    if (inReceiver != nullptr && router != nullptr)
        router->RemoveReceiverFromAudioDrivers(inReceiver);
    return 0;
}

OSStatus CAudioDriverRouter::AssignAudioMasterOutRecorder(CAudioMasterOutTap* inRecorder)
{
    // Goes to the current driver alone, unlike receivers; a driver that becomes current later is
    // not told of the recorder.
    if (CAudioDriver* driver = GetCurrentAudioDriver())
        driver->AssignAudioMasterOutRecorder(inRecorder);
    return 0;
}

// ---- Queries ---------------------------------------------------------------------------------

bool CAudioDriverRouter::IsAudioDriverManagerSelectable(std::int32_t inKind) const
{
    CAudioDriverManager* manager = GetAudioDriverManager(inKind);
    return manager != nullptr && manager->IsAudioDriverSelectable();
}

std::int32_t CAudioDriverRouter::GetAudioDriverIndex(std::int32_t inKind) const
{
    CAudioDriverManager* manager = GetAudioDriverManager(inKind);
    return manager != nullptr ? manager->GetCurrentDriverIndex() : 0;
}

std::int32_t CAudioDriverRouter::GetCurrentAudioDriverIndex() const
{
    CAudioDriver* driver = GetCurrentAudioDriver();
    return driver != nullptr ? driver->GetCurrentDriverIndex() : 0;
}

OSStatus CAudioDriverRouter::GetOutputChannelsList(AudioNameList& outList) const
{
    CAudioDriver* driver = GetCurrentAudioDriver();
    return driver != nullptr ? driver->GetOutputChannelsList(outList) : kStatusNoAudioDriver;
}

OSStatus CAudioDriverRouter::GetInputChannelsList(AudioNameList& outList) const
{
    CAudioDriver* driver = GetCurrentAudioDriver();
    return driver != nullptr ? driver->GetInputChannelsList(outList) : kStatusNoAudioDriver;
}

OSStatus CAudioDriverRouter::SetAudioDevice()
{
    // The dialog runs between a suspend and a resume, so it nests: under an outer suspension the
    // depth goes from 1 to 2 and back to 1, and the driver stays stopped afterwards. The dialog's
    // result is not passed on.
    SuspendAudioDriver();
    CAudioDriverManager* manager = mAudioDriverManagerList[kCoreAudioDriverID];
    if (mAudioDriverManagerType == kCoreAudioDriverID && manager != nullptr) {
        if (gDeviceDialogRunner != nullptr)
            gDeviceDialogRunner(manager->GetAudioDriver());
    } else {
        DoErrorDebug("mAudioDriverManagerType Undefined into SetAudioDevice", 0);
    }
    ResumeAudioDriver();
    return 0;
}

OSStatus CAudioDriverRouter::FillAudioBuffersNoIRQ()
{
    CAudioDriver* driver = GetCurrentAudioDriver();
    if (driver == nullptr)
        return kStatusNoAudioDriver;
    // When the driver renders in its I/O callback this must do nothing, or the audio would be
    // rendered from two places.
    if (!CAudioDriver::IsUsingIRQ())
        driver->FillAudioBuffersNoIRQ();
    return 0;
}
