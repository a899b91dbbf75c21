#pragma once
// CAudioHardwareDevice: one audio device of the platform layer, as the audio
// engine's Core Audio device sees it: identity (unique ID and name), the
// stream configuration of each direction (one interleaved 32-bit float buffer
// per stream), stream formats, buffer frame size and its range, nominal rate,
// data and clock sources, play-through, the registered I/O procedures with
// their start and stop, and the property listeners.
//
// Subclasses: CNullAudioDevice (our own clock-driven device) and
// CPortAudioDevice (a PortAudio device of the ALSA or JACK host API). They
// implement the hardware start and stop and call RunIOProcs once per cycle
// from their I/O thread.
//
// Threads: everything but RunIOProcs runs on the main thread or on the
// thread that notifies; RunIOProcs runs on the I/O thread and never
// allocates, locks or waits. RemoveIOProc and StopIOProc return only after
// the I/O thread has left the procedure.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "AudioHardwareTypes.h"
#include "CRealTimeGuard.h"
#include "MacTypes.h"

class CAudioHardwareDevice {
public:
    static constexpr std::uint32_t kMaxIOProcs = 4;

    CAudioHardwareDevice() = default;
    CAudioHardwareDevice(const CAudioHardwareDevice&) = delete;
    CAudioHardwareDevice& operator=(const CAudioHardwareDevice&) = delete;
    virtual ~CAudioHardwareDevice();

    // ---- Identity ----------------------------------------------------------------
    // The ID of this run; CAudioHardware gives it (the same for a unique ID
    // for the life of the process). 0 before.
    AudioDeviceID GetID() const { return mID.load(); }
    void SetID(AudioDeviceID inID) { mID.store(inID); }
    // Stable across restarts: host API and card id with device number, or
    // the JACK server and client name; never an index of the library.
    virtual std::string GetUID() const = 0;
    virtual std::string GetName() const = 0;
    // The driver the device belongs to, as the driver list names it
    // ("PortAudio/ALSA", "PortAudio/JACK", "Null").
    virtual std::string GetDriverName() const = 0;
    bool IsAlive() const { return mAlive.load(); }
    // Marks the device gone: stops its I/O and tells the listeners 'livn'.
    void MarkDead();

    // ---- Streams -------------------------------------------------------------------
    // Channels of each buffer the I/O procedure receives in that direction.
    virtual void GetStreamConfiguration(bool inInput, std::vector<std::uint32_t>& outChannels) const = 0;
    std::uint32_t GetTotalChannels(bool inInput) const;
    // Stream IDs of this run: unique per device, direction and 0-based index.
    AudioStreamID GetStreamID(bool inInput, std::uint32_t inIndex) const;
    // Decodes a stream ID of this device; false when it is not one.
    bool DecodeStreamID(AudioStreamID inStream, bool& outInput, std::uint32_t& outIndex) const;
    static AudioDeviceID DeviceOfStream(AudioStreamID inStream) { return inStream >> 8; }

    // Formats of a stream (physical: what the hardware offers; actual: what
    // the I/O procedure receives). The base offers one format: packed 32-bit
    // float linear PCM at the nominal rate with the stream's channels.
    virtual OSStatus GetAvailableFormats(bool inInput, std::uint32_t inIndex, bool inPhysical,
                                         std::vector<AudioStreamBasicDescription>& outFormats) const;
    virtual OSStatus GetFormat(bool inInput, std::uint32_t inIndex, bool inPhysical,
                               AudioStreamBasicDescription& outFormat) const;
    virtual bool IsFormatWritable(bool inInput, std::uint32_t inIndex, bool inPhysical) const;
    virtual OSStatus SetFormat(bool inInput, std::uint32_t inIndex, bool inPhysical,
                               const AudioStreamBasicDescription& inFormat);

    // ---- Buffer size and rate ---------------------------------------------------------
    virtual OSStatus GetBufferFrameSize(bool inInput, std::uint32_t& outFrames) const = 0;
    // Sizes outside the range are refused; listeners are told 'fsiz'.
    virtual OSStatus SetBufferFrameSize(bool inInput, std::uint32_t inFrames) = 0;
    virtual OSStatus GetBufferFrameSizeRange(bool inInput, AudioValueRange& outRange) const = 0;
    // Whether SetBufferFrameSize would take the size; the base looks at the
    // range only.
    virtual bool CanBufferFrameSize(bool inInput, std::uint32_t inFrames) const;
    virtual OSStatus GetNominalSampleRate(bool inInput, double& outRate) const = 0;

    // ---- Sources and clocks ----------------------------------------------------------
    // The base lists one data source "Unavailable" and one clock "Internal",
    // neither writable.
    virtual OSStatus GetSources(AudioSourceKind inKind, bool inInput, std::vector<std::uint32_t>& outIDs) const;
    virtual OSStatus GetCurrentSource(AudioSourceKind inKind, bool inInput, std::uint32_t& outID) const;
    virtual bool IsSourceWritable(AudioSourceKind inKind, bool inInput) const;
    virtual OSStatus SetCurrentSource(AudioSourceKind inKind, bool inInput, std::uint32_t inID);
    virtual OSStatus GetSourceName(AudioSourceKind inKind, bool inInput, std::uint32_t inID,
                                   std::string& outName) const;

    // ---- Play-through ---------------------------------------------------------------
    // The base has none: reads answer kAudioHardwareUnknownPropertyError.
    virtual OSStatus GetPlayThru(std::uint32_t inChannel, std::uint32_t& outOn) const;
    virtual OSStatus SetPlayThru(std::uint32_t inChannel, std::uint32_t inOn);

    // ---- I/O procedures ---------------------------------------------------------------
    OSStatus AddIOProc(AudioDeviceIOProc inProc, void* inClientData);
    OSStatus RemoveIOProc(AudioDeviceIOProc inProc);
    // The first started procedure starts the hardware, the last stopped one
    // stops it.
    OSStatus StartIOProc(AudioDeviceIOProc inProc);
    OSStatus StopIOProc(AudioDeviceIOProc inProc);
    bool IsRunning() const { return mHardwareRunning.load(); }

    // ---- Listeners ----------------------------------------------------------------------
    OSStatus AddPropertyListener(AudioDevicePropertyListenerProc inProc, void* inClientData);
    OSStatus RemovePropertyListener(AudioDevicePropertyListenerProc inProc, void* inClientData);
    // Tells every listener (on the calling thread).
    void NotifyPropertyChanged(std::uint32_t inChannel, bool inInput, AudioDevicePropertyID inProperty);
    // Tells the listeners that the data source or the clock changed.
    void NotifySourceChanged(AudioSourceKind inKind, bool inInput);

protected:
    virtual OSStatus StartHardware() = 0;
    // Returns once no further cycle will run.
    virtual void StopHardware() = 0;

    // One cycle (I/O thread): every started procedure in registration order.
    void RunIOProcs(const AudioTimeStamp& inNow, const AudioBufferList* inInput, AudioBufferList* outOutput);

private:
    struct IOProcSlot {
        std::atomic<AudioDeviceIOProc> proc{nullptr};
        std::atomic<void*> client{nullptr};
        std::atomic<bool> started{false};
    };
    struct Listener {
        AudioDevicePropertyListenerProc proc;
        void* client;
    };

    IOProcSlot* FindSlot(AudioDeviceIOProc inProc);
    void WaitForIOToLeave() const;
    bool AnyStarted() const;

    std::atomic<AudioDeviceID> mID{0};
    std::atomic<bool> mAlive{true};
    std::atomic<bool> mHardwareRunning{false};
    IOProcSlot mIOProcs[kMaxIOProcs];
    // The I/O cycles are its readers.
    CRealTimeGuard mIOGuard;
    std::recursive_mutex mListenersMutex;
    std::vector<Listener> mListeners;
};
