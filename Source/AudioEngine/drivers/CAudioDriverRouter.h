#pragma once
// CAudioDriverRouter: the single object between the application and the audio
// drivers. It holds one driver manager per driver kind (only the Core Audio
// kind has one: on Linux it is served by PortAudio and the Null device), opens
// the default kind's driver at start-up with fall-back to the previous one,
// suspends and resumes the driver with a nesting count, hands I/O managers and
// receivers to the drivers, and answers the current rates and buffer sizes
// through static accessors that give sensible defaults when no driver is open.
//
// Main thread, except the static rate and buffer-size accessors, which any
// thread may call (plug-ins ask them from their own threads): without a
// driver they answer the defaults silently.

#include <cstdint>

#include "AudioNameList.h"
#include "FSRef.h"
#include "MacTypes.h"
#include "StatusCodes.h"

class CAudioDriver;
class CAudioDriverManager;
class CAudioInputManager;
class CAudioOutputManager;
class CAudioMasterOutTap;
class CReceiver;


// Driver kinds.
constexpr std::int32_t kSoundMgrAudioDriverID = 0;
constexpr std::int32_t kASIOAudioDriverID = 1;
constexpr std::int32_t kCoreAudioDriverID = 2;
constexpr std::int32_t kNumOfAudioDriverKinds = 3;

// Codes of the router.
constexpr OSStatus kStatusSoundMgrDriverUnavailable = -5258;
constexpr OSStatus kStatusASIODriverUnavailable = -5259;
constexpr OSStatus kStatusNoAudioDriverRouter = -5260;
constexpr OSStatus kStatusNoAudioDriver = -5261;

// Answers of the static accessors when there is no driver.
constexpr std::uint32_t kDefaultAudioBufferSize = 512;
constexpr float kDefaultAudioSampleRate = 44100.0f;

class CAudioDriverRouter {
public:
    CAudioDriverRouter();
    CAudioDriverRouter(const CAudioDriverRouter&) = delete;
    CAudioDriverRouter& operator=(const CAudioDriverRouter&) = delete;
    // Releases the three driver managers.
    virtual ~CAudioDriverRouter();

    // 2397 for a missing manager; each hands the manager to the driver of
    // every kind that has one and answers 0.
    virtual OSStatus AddAudioInputManager(CAudioInputManager* inManager);
    virtual OSStatus AddAudioOutputManager(CAudioOutputManager* inManager);
    virtual OSStatus RemoveAudioInputManager(CAudioInputManager* inManager);
    virtual OSStatus RemoveAudioOutputManager(CAudioOutputManager* inManager);

    // ---- The single instance -------------------------------------------------
    static OSStatus CreateAudioDriverRouterStaticInstance();
    static CAudioDriverRouter* GetAudioDriverRouter();
    static void DisposeAudioDriverRouterStaticInstance();

    // ---- Settings --------------------------------------------------------------
    static OSStatus SetDefaultAudioDriverID(std::int32_t inKind); // 2397 above 2
    static std::int32_t GetDefaultAudioDriverID();
    static void SetStartupAsioDriverFSSpec(const FSSpec& inSpec);
    static const FSSpec& GetStartupAsioDriverFSSpec();

    // ---- Drivers -----------------------------------------------------------------
    CAudioDriver* GetCurrentAudioDriver() const;
    static CAudioDriver* sGetAudioDriver();
    CAudioDriverManager* GetAudioDriverManager(std::int32_t inKind) const;
    std::int32_t GetCurrentAudioDriverKind() const { return mAudioDriverManagerType; }
    std::int32_t GetCurrentAudioDriverIndexInKind() const { return mCurrentDriverIndex; }
    std::int32_t GetSuspendDepth() const { return mSuspendDepth; }

    OSStatus CreateSoundMgrDriverManager();   // -5258
    OSStatus CreateASIODriverManager();       // -5259
    OSStatus CreateCoreAudioDriverManager();
    // Creates the managers (ASIO, Sound Manager, Core Audio); answers 0.
    OSStatus PreInitialize();
    OSStatus BuildAudioDriversMenu();
    // Creates missing managers and opens the default kind's driver; on failure
    // shows the alert, releases every manager and answers the code. The output
    // manager is not used.
    OSStatus Initialize(CAudioOutputManager* inOutputManager);
    // Closes the current driver and opens kind inKind at inIndex; a failure
    // reopens the previous kind and index.
    OSStatus OpenAudioDriver(std::int32_t inKind, std::int32_t inIndex);

    // Suspension nests: every suspend stops the driver; the resume that ends
    // the outermost suspension starts it again.
    OSStatus SuspendAudioDriver();
    OSStatus ResumeAudioDriver();
    static OSStatus sSuspendAudioDriver(); // -5260 without a router
    static OSStatus sResumeAudioDriver();

    // ---- Static accessors (any thread) ------------------------------------------
    // Without a router or driver: 512 frames, and 44100.0 Hz.
    static std::uint32_t sGetAudioDriverBufferInputSize();
    static std::uint32_t sGetAudioDriverBufferOutputSize();
    static float sGetAudioDriverOutSampleRate();
    static float sGetAudioDriverInSampleRate();

    // ---- Receivers and recorders ---------------------------------------------------
    OSStatus AddReceiverToAudioDrivers(CReceiver* inReceiver);
    static OSStatus sAddReceiverToAudioDrivers(CReceiver* inReceiver);
    OSStatus RemoveReceiverFromAudioDrivers(CReceiver* inReceiver);
    static OSStatus sRemoveReceiverFromAudioDrivers(CReceiver* inReceiver);
    OSStatus AssignAudioMasterOutRecorder(CAudioMasterOutTap* inRecorder);

    // ---- Queries ---------------------------------------------------------------------
    bool IsAudioDriverManagerSelectable(std::int32_t inKind) const;
    std::int32_t GetAudioDriverIndex(std::int32_t inKind) const;
    std::int32_t GetCurrentAudioDriverIndex() const;
    // The current driver's channel names; -5261 without a driver.
    OSStatus GetOutputChannelsList(AudioNameList& outList) const;
    OSStatus GetInputChannelsList(AudioNameList& outList) const;

    // Runs the device dialog on the Core Audio driver with the driver
    // suspended. The set-up windows install the dialog; without one nothing
    // is shown.
    OSStatus SetAudioDevice();
    using DeviceDialogRunner = OSStatus (*)(CAudioDriver* inCoreAudioDriver);
    static void SetDeviceDialogRunner(DeviceDialogRunner inRunner);
    // The render pass of the application's idle time when the driver does not
    // render in its I/O callback.
    OSStatus FillAudioBuffersNoIRQ();

private:
    OSStatus CreateMissingManagers();
    void ReleaseManagers();

    std::int32_t mAudioDriverManagerType = -1;
    std::int32_t mCurrentDriverIndex = 0;
    CAudioDriverManager* mAudioDriverManagerList[kNumOfAudioDriverKinds] = {};
    std::int32_t mSuspendDepth = 0;
};
