#pragma once
// CCoreAudioDriver: the audio driver of driver kind 2 (Core Audio), served on
// Linux by the audio hardware layer (PortAudio's ALSA and JACK devices and
// the Null device). It owns one CCoreAudioDevice per device the layer lists,
// chooses the input and output devices (the system's defaults or the devices
// whose unique IDs the preferences stored), derives the driver-wide channel
// counts, buffer sizes, rates and planar buffers from them, and runs the I/O
// path on the audio thread: device input into planar floats and every input
// manager; the output managers' mix into the output buffers, the
// master-output recorder and the device's buffers. It turns the layer's
// notifications into flags that its tick shows as alerts and broadcasts, and
// it carries the set-up dialog's commands and queries.
//
// Threads: commands, queries and the tick on the main thread; the I/O path on
// each started device's I/O thread (with two different devices, input and
// output passes run on two threads); the listeners on the thread that
// notifies (the tick for the device list). The I/O path never allocates,
// locks, throws or logs; it skips a cycle that finds the driver locked.

#include <atomic>
#include <cstdint>
#include <string>

#include "AudioHardwareTypes.h"
#include "CAudioDriver.h"
#include "CTimerHost.h"
#include "TPPArray.h"

class CCoreAudioDevice;

// Commands of this driver.
constexpr std::int32_t kCoreAudioDriverCmdSetInputDevice = 2818;   // AudioDeviceID*
constexpr std::int32_t kCoreAudioDriverCmdSetOutputDevice = 2819;  // AudioDeviceID*
constexpr std::int32_t kCoreAudioDriverCmdSetPlayThru = 2820;      // CoreAudioDriverCmd*
constexpr std::int32_t kCoreAudioDriverCmdSetBufferFrameSize = 2821; // CoreAudioDriverCmd*
constexpr std::int32_t kCoreAudioDriverCmdPropertyNotification = 2822; // CoreAudioDriverCmd*
constexpr std::int32_t kCoreAudioDriverCmdSetPhysicalFormat = 2823; // CoreAudioDriverCmd*
constexpr std::int32_t kCoreAudioDriverCmdSetActualFormat = 2824;  // CoreAudioDriverCmd*
constexpr std::int32_t kCoreAudioDriverCmdSetSource = 2825;        // CoreAudioDriverCmd*
constexpr std::int32_t kCoreAudioDriverCmdSetSyncIOChoice = 2826;  // std::uint32_t*
constexpr std::int32_t kCoreAudioDriverCmdResetIODevices = 2827;
constexpr std::int32_t kCoreAudioDriverCmdSetClock = 2828;         // CoreAudioDriverCmd*

// Codes of this driver.
constexpr OSStatus kStatusStoredDeviceMissing = -10084;
constexpr OSStatus kStatusDeviceListMissing = -10093;
constexpr OSStatus kStatusDeviceInUse = -10094;
constexpr OSStatus kStatusDriverExists = -10098;
constexpr OSStatus kStatusDriverNotRunning = -10099;
constexpr OSStatus kStatusDriverNotClosed = -10100;
constexpr OSStatus kStatusDriverClosed = -10101;
constexpr OSStatus kStatusDeviceOpenRefused = -10083;

// States between closed (0) and running (4).
constexpr std::uint16_t kCoreAudioDriverStateOpening = 2;
constexpr std::uint16_t kCoreAudioDriverStateStopped = 3;

class CCoreAudioDriver : public CAudioDriver {
public:
    // The record of the driver's own commands and of device notifications.
    struct CoreAudioDriverCmd {
        std::uint32_t deviceID = 0;
        std::uint32_t channel = 0; // or 1-based stream index (low 16 bits)
        std::uint8_t direction = 0; // 1 input, 0 output
        std::uint32_t* value = nullptr;
    };

    CCoreAudioDriver();
    // Closes the driver when it is open.
    ~CCoreAudioDriver() override;

    // ---- The single instance ------------------------------------------------------------
    static OSStatus CreateCoreAudioDriverStaticInstance(); // -10098 when it exists
    static CCoreAudioDriver* GetCoreAudioDriver();
    static void DisposeCoreAudioDriverStaticInstance();

    // Installs the platform's devices when none are; 2413 when not supported.
    virtual OSStatus Initialize();

    // ---- The stored device choice ----------------------------------------------------------
    static OSStatus GetDefaults(std::uint8_t* outUseDefault, std::string* outInputUID, std::string* outOutputUID);
    static void SetDefaults(std::uint8_t inUseDefault, const std::string& inInputUID, const std::string& inOutputUID);
    static std::uint8_t GetUseDefaultIODevicesFlag();
    static void SetUseDefaultIODevicesFlag(std::uint8_t inFlag);
    OSStatus SetInputDeviceUIDToCurrent();
    OSStatus SetOutputDeviceUIDToCurrent();

    // ---- Commands and the tick ------------------------------------------------------------
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    void DoTimePoll(EventRecord* inEvent) override;

    // ---- I/O path (audio thread) --------------------------------------------------------------
    OSStatus FillIOAudioBuffers(AudioDeviceID inDevice, const AudioTimeStamp* inNow, const AudioBufferList* inInput,
                                const AudioTimeStamp* inInputTime, AudioBufferList* outOutput,
                                const AudioTimeStamp* inOutputTime);
    OSStatus AudioBufferListToInputBuffers(const AudioBufferList* inList);
    OSStatus OutputBuffersToAudioBufferList(AudioBufferList* ioList);

    // ---- Queries --------------------------------------------------------------------------------
    bool CanSamplingFrequency(float inRate) const override;
    float GetOutputSampleRate() const override;
    float GetInputSampleRate() const override;
    OSStatus GetInputChannelsList(AudioNameList& outList) override;
    OSStatus GetOutputChannelsList(AudioNameList& outList) override;

    bool GetSyncIODeviceChoiceFlag() const { return mSyncIODeviceChoice.load() != 0; }
    std::uint32_t GetNumOfDevices() const { return mDeviceList.GetCount(); }
    OSStatus GetDeviceList(AudioNameList& outList, bool inSuffix) const;
    OSStatus GetInputDeviceList(AudioNameList& outList, bool inSuffix) const;
    OSStatus GetOutputDeviceList(AudioNameList& outList, bool inSuffix) const;
    OSStatus GetAudioDeviceIDAt(std::uint32_t inIndex, AudioDeviceID* outID) const;
    OSStatus GetCurrentInputDeviceIndex(std::uint32_t* outIndex) const;
    OSStatus GetCurrentOutputDeviceIndex(std::uint32_t* outIndex) const;
    OSStatus GetCurrentInputDeviceName(std::string& outName, bool inSuffix) const;
    OSStatus GetCurrentOutputDeviceName(std::string& outName, bool inSuffix) const;
    OSStatus GetAudioDeviceUID(AudioDeviceID inDevice, std::string& outUID) const;
    OSStatus GetCurrentInputDeviceUID(std::string& outUID) const;
    OSStatus GetCurrentOutputDeviceUID(std::string& outUID) const;
    // The driver of the open output device (of the input device without
    // one); empty when the driver is closed.
    std::string GetCurrentDriverName() const;
    OSStatus GetStreamsList(AudioDeviceID inDevice, AudioNameList& outList, std::uint8_t inDirection) const;
    OSStatus GetInputStreamsList(AudioDeviceID inDevice, AudioNameList& outList) const;
    OSStatus GetOutputStreamsList(AudioDeviceID inDevice, AudioNameList& outList) const;
    OSStatus GetSourcesList(AudioDeviceID inDevice, AudioNameList& outList, std::uint8_t inDirection) const;
    OSStatus GetInputSourcesList(AudioDeviceID inDevice, AudioNameList& outList) const;
    OSStatus GetOutputSourcesList(AudioDeviceID inDevice, AudioNameList& outList) const;
    OSStatus GetCurrentSourceIndex(AudioDeviceID inDevice, std::uint32_t* outIndex, std::uint8_t inDirection) const;
    OSStatus GetClocksList(AudioDeviceID inDevice, AudioNameList& outList, std::uint8_t inDirection) const;
    OSStatus GetInputClocksList(AudioDeviceID inDevice, AudioNameList& outList) const;
    OSStatus GetOutputClocksList(AudioDeviceID inDevice, AudioNameList& outList) const;
    OSStatus GetCurrentClockIndex(AudioDeviceID inDevice, std::uint32_t* outIndex, std::uint8_t inDirection) const;
    bool GetHasPlayThru(AudioDeviceID inDevice) const;
    bool GetIsPlayingThru(AudioDeviceID inDevice) const;
    bool GetHasInputChannels(AudioDeviceID inDevice) const;
    bool GetHasOutputChannels(AudioDeviceID inDevice) const;
    OSStatus GetStreamFormats(AudioDeviceID inDevice, std::int16_t inStream, std::uint8_t inDirection,
                              AudioStreamBasicDescription* outActual, AudioStreamBasicDescription* outPhysical) const;
    OSStatus GetStreamPhysicalFormat(AudioDeviceID inDevice, std::int16_t inStream, std::uint8_t inDirection,
                                     AudioStreamBasicDescription* outFormat) const;
    OSStatus GetStreamActualFormat(AudioDeviceID inDevice, std::int16_t inStream, std::uint8_t inDirection,
                                   AudioStreamBasicDescription* outFormat) const;
    OSStatus GetStreamFormatsList(AudioDeviceID inDevice, std::int16_t inStream, std::uint8_t inDirection,
                                  bool inActual, AudioNameList& outList) const;
    OSStatus GetCurrentFormatID(AudioDeviceID inDevice, std::int16_t inStream, std::uint8_t inDirection,
                                bool inActual, std::uint32_t* outIndex) const;
    OSStatus GetStreamBasicDescriptionAt(AudioDeviceID inDevice, AudioStreamID inStream, std::uint32_t inIndex,
                                         bool inActual, AudioStreamBasicDescription* outFormat) const;
    OSStatus GetAudioBufferFrameSize(AudioDeviceID inDevice, std::uint32_t* outFrames, std::uint8_t inDirection) const;
    OSStatus GetAudioBufferFrameSizeRange(AudioDeviceID inDevice, AudioValueRange* outRange,
                                          std::uint8_t inDirection) const;
    bool CanAudioBufferFrameSize(AudioDeviceID inDevice, std::uint32_t inFrames, std::uint8_t inDirection) const;
    OSStatus GetCurrentSampleRate(AudioDeviceID inDevice, std::uint8_t inDirection, float* outRate) const;
    AudioDeviceID GetInputAudioDeviceID() const { return mInputDeviceID.load(); }
    AudioDeviceID GetOutputAudioDeviceID() const { return mOutputDeviceID.load(); }
    std::uint32_t GetNumOfDrivers() const { return 1; }
    OSStatus GetAudioDeviceByID(AudioDeviceID inDevice, CCoreAudioDevice** outDevice) const;
    OSStatus RemoveAudioDevice(CCoreAudioDevice* inDevice);

    // The layer's device-list listener (client data: the driver).
    static OSStatus HardwareListenerProc(AudioHardwarePropertyID inProperty, void* inClientData);

protected:
    OSStatus DoStart() override;
    OSStatus DoStop() override;
    OSStatus DoOpenDriver(const FSSpec* inSpec) override;
    OSStatus DoCloseDriver() override;
    OSStatus DoSetOutputSampleRate(float inRate) override;
    OSStatus DoSetInputSampleRate(float inRate) override;
    OSStatus DoChangeAudioBufferSize(std::uint32_t inFrames) override;
    OSStatus DoUpdateAudioDriverList() override;

    virtual OSStatus UpdateDriverPrms();
    virtual OSStatus SyncIODeviceChoice(bool inInputChanged);
    virtual OSStatus GetDefaultDevicePrms();
    // The devices of the named driver; kStatusStoredDeviceMissing when it has
    // none.
    OSStatus GetDriverDevicePrms(const std::string& inDriver);
    virtual OSStatus GetIODeviceUIDPrms();
    virtual OSStatus DoSetCurrentOutputDriver(AudioDeviceID inDevice);
    virtual OSStatus DoSetCurrentInputDriver(AudioDeviceID inDevice);
    virtual OSStatus DoSetPlayThruOnOff(const CoreAudioDriverCmd* inCmd);
    virtual OSStatus DoSetAudioBufferFrameSize(AudioDeviceID inDevice, std::uint32_t inFrames, std::uint8_t inDirection);
    virtual OSStatus DoGetPropertyNotification(const CoreAudioDriverCmd* inCmd);
    virtual OSStatus DoSetIOFormatByID(const CoreAudioDriverCmd* inCmd, bool inActual);
    virtual OSStatus DoSetSourceByID(const CoreAudioDriverCmd* inCmd);
    virtual OSStatus DoSetClockByID(const CoreAudioDriverCmd* inCmd);
    virtual OSStatus DoResetIODevices();
    virtual OSStatus BuildAudioDeviceList();
    virtual void DisposeAudioDeviceList();

private:
    OSStatus AddHardwareListeners();
    void RemoveHardwareListeners();
    OSStatus DoSetCurrentDevice(AudioDeviceID inDevice, bool inInput);
    // The chosen devices are in the list again after an update that found
    // one of them missing before: their parameters are taken again and a
    // running driver starts them.
    void TakeBackChosenDevices();
    // Hot-plug: the backends are polled and what ran on a device that went
    // away is ended. The tick does it; so does a watch of its own on the main
    // event loop, but only while no tick comes (a modal alert shown on a tick
    // holds every tick back until the user dismisses it), so that a device
    // that comes back meanwhile plays again at once.
    void WatchHardware();
    void StartHardwareWatch();
    void StopHardwareWatch();
    OSStatus GetDeviceListOf(AudioNameList& outList, bool inSuffix, int inWhich) const;
    OSStatus GetCurrentDeviceIndex(std::uint32_t* outIndex, bool inInput) const;
    OSStatus FindStream(AudioDeviceID inDevice, std::int16_t inStream, std::uint8_t inDirection,
                        CCoreAudioDevice*& outDevice, AudioStreamID& outStream) const;
    using DeviceNamesGetter = OSStatus (CCoreAudioDevice::*)(AudioNameList&, std::uint8_t) const;
    using DeviceIndexGetter = OSStatus (CCoreAudioDevice::*)(std::uint32_t*, std::uint8_t) const;
    OSStatus GetDeviceNames(AudioDeviceID inDevice, AudioNameList& outList, std::uint8_t inDirection,
                            DeviceNamesGetter inGetter) const;
    OSStatus GetDeviceIndex(AudioDeviceID inDevice, std::uint32_t* outIndex, std::uint8_t inDirection,
                            DeviceIndexGetter inGetter) const;
    CCoreAudioDevice* FindDevice(AudioDeviceID inDevice) const;
    void SendToDevice(AudioDeviceID inDevice, std::int32_t inCommand);
    bool StateBelowOpening() const { return mState.load() < kCoreAudioDriverStateOpening; }

    TPPArray<CCoreAudioDevice*> mDeviceList;
    std::atomic<AudioDeviceID> mInputDeviceID{0};
    std::atomic<AudioDeviceID> mOutputDeviceID{0};
    std::atomic<std::uint8_t> mDeviceListChanged{0};
    // The sides (kAudioDriverSideInput, kAudioDriverSideOutput) whose chosen
    // device went away, told to the receivers on the tick.
    std::atomic<std::uint32_t> mChosenDevicesGone{0};
    std::atomic<std::uint8_t> mRatesDiffer{0};
    std::atomic<std::uint8_t> mInputRateChanged{0};
    std::atomic<std::uint8_t> mOutputRateChanged{0};
    std::atomic<std::uint8_t> mSyncIODeviceChoice{1};
    bool mHardwareListening = false;
    bool mInTimePoller = false;
    CTimerHost* mWatchHost = nullptr;
    CTimerHost::TimerID mWatchTimer = 0;
    bool mTickedSinceWatch = false;
    bool mWatchingHardware = false;
};
