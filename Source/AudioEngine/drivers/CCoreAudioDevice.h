#pragma once
// CCoreAudioDevice: one device of the audio hardware layer as the Core Audio
// driver sees it. The driver makes one for every device the layer lists and
// asks it what it needs to know: unique ID and name, channels and streams of
// each direction, stream formats with their display names, the names of its
// channels, data sources and clock sources, buffer frame size and range,
// nominal rate and play-through. The device registers the driver's I/O path
// as the hardware's I/O procedure, starts and stops it (device commands 3752
// and 3753), and passes the hardware's property notifications to the driver
// as command 2822.
//
// Every answer is read from the layer when asked; the device keeps only its
// ID and whether it runs. When the layer reports the device dead its ID
// becomes 0 and every operation then fails softly ('nilP', false, 0 or an
// empty list). Main thread, except the I/O procedure (audio thread) and the
// listener (the thread that notifies).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "AudioHardwareTypes.h"
#include "AudioNameList.h"
#include "CManager.h"
#include "MacTypes.h"

class CAudioHardwareDevice;
class CCoreAudioDriver;

// Device commands.
constexpr std::int32_t kCoreAudioDeviceCmdStart = 3752;
constexpr std::int32_t kCoreAudioDeviceCmdStop = 3753;
constexpr std::int32_t kCoreAudioDeviceCmdSetProperty = 3754;

// The string list of channel, direction and stream words.
constexpr std::int16_t kChannelNamesStringList = 6186;

class CCoreAudioDevice : public CManager {
public:
    // Directions of the operations that take one.
    static constexpr std::uint8_t kInput = 1;
    static constexpr std::uint8_t kOutput = 0;

    CCoreAudioDevice();
    // Removes the I/O procedure and the listener.
    ~CCoreAudioDevice() override;

    // 3752 DoStart, 3753 DoStop, 3754 nothing; every code answers 0.
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;

    // 'nilP' without a driver or with ID 0; the listener, the I/O procedure
    // and the device's unique ID must be had, and the first stream of each
    // direction that has channels.
    virtual OSStatus Initialize(AudioDeviceID inID, CCoreAudioDriver* inDriver);
    AudioDeviceID GetDeviceID() const { return mDeviceID.load(); }
    CCoreAudioDriver* GetDriver() const { return mDriver; }

    // ---- Identity ----------------------------------------------------------------------
    virtual OSStatus GetDeviceUID(std::string& outUID) const;
    // "None" when the name can't be read; with the suffix flag " (In)" for a
    // device with inputs only and " (Out)" for one with outputs only.
    virtual OSStatus GetDeviceName(std::string& outName, bool inSuffix) const;

    // ---- Channels and streams -------------------------------------------------------------
    virtual OSStatus GetTotalChannels(std::uint32_t* outCount, std::uint8_t inDirection) const;
    virtual OSStatus GetTotalNumOfOutputChannels(std::uint32_t* outCount) const;
    virtual OSStatus GetTotalNumOfInputChannels(std::uint32_t* outCount) const;
    virtual bool HasInputChannels() const;
    virtual bool HasOutputChannels() const;
    virtual OSStatus GetNumOfStreams(std::uint32_t* outCount, std::uint8_t inDirection) const;
    virtual OSStatus GetNumOfInputStreams(std::uint32_t* outCount) const;
    virtual OSStatus GetNumOfOutputStreams(std::uint32_t* outCount) const;
    // 1-based stream index; 2397 for 0 or past the list; 'asrt' for a
    // direction without streams.
    virtual OSStatus GetDeviceStreamID(std::int16_t inIndex, AudioStreamID* outStream, std::uint8_t inDirection) const;
    virtual OSStatus GetPhysicalFormatCount(std::int16_t inIndex, std::uint32_t* outCount, std::uint8_t inDirection) const;
    virtual OSStatus GetActualFormatCount(std::int16_t inIndex, std::uint32_t* outCount, std::uint8_t inDirection) const;

    // ---- Formats ------------------------------------------------------------------------------
    virtual OSStatus GetStreamActualFormat(AudioStreamID inStream, AudioStreamBasicDescription* outFormat) const;
    virtual OSStatus GetStreamPhysicalFormat(AudioStreamID inStream, AudioStreamBasicDescription* outFormat) const;
    virtual OSStatus GetStreamFormats(AudioStreamID inStream, AudioStreamBasicDescription* outActual,
                                      AudioStreamBasicDescription* outPhysical) const;
    // Answer 0 without writing when the format is not writable.
    virtual OSStatus SetStreamActualFormat(AudioStreamID inStream, const AudioStreamBasicDescription& inFormat);
    virtual OSStatus SetStreamPhysicalFormat(AudioStreamID inStream, const AudioStreamBasicDescription& inFormat);
    // 0-based format index; 2397 past the list.
    virtual OSStatus GetStreamBasicDescriptionAt(AudioStreamID inStream, std::uint32_t inIndex, bool inActual,
                                                 AudioStreamBasicDescription* outFormat) const;
    // 1-based position of the current format in the list, 0 when none equals it.
    virtual OSStatus GetCurrentFormatID(AudioStreamID inStream, bool inActual, std::uint32_t* outIndex) const;
    // Appends "2Ch-44100-16bit-lpcm" per format.
    virtual OSStatus GetStreamFormatsList(AudioNameList& ioList, AudioStreamID inStream, bool inActual) const;
    static OSStatus StreamFormatToText(std::uint32_t inFormatID, std::string& outText);

    // ---- Names ----------------------------------------------------------------------------------
    // Empties the list; one name per device channel in the driver's order.
    virtual OSStatus GetChannelNamesList(AudioNameList* ioList, std::uint8_t inDirection) const;
    virtual OSStatus GetOutputChannelNamesList(AudioNameList* ioList) const;
    virtual OSStatus GetInputChannelNamesList(AudioNameList* ioList) const;
    // Appends one name per stream.
    virtual OSStatus GetStreamNamesList(AudioNameList& ioList, std::uint8_t inDirection) const;

    // ---- Data and clock sources (appending lists, 0-based indexes) ------------------------------
    virtual OSStatus GetSourceNamesList(AudioNameList& ioList, std::uint8_t inDirection) const;
    virtual OSStatus GetCurrentSourceIndex(std::uint32_t* outIndex, std::uint8_t inDirection) const;
    virtual OSStatus GetSourceIDAt(std::uint32_t inIndex, std::uint32_t* outID, std::uint8_t inDirection) const;
    virtual OSStatus SetSourceByID(std::uint32_t inID, std::uint8_t inDirection);
    virtual OSStatus GetClockNamesList(AudioNameList& ioList, std::uint8_t inDirection) const;
    virtual OSStatus GetCurrentClockIndex(std::uint32_t* outIndex, std::uint8_t inDirection) const;
    virtual OSStatus GetClockIDAt(std::uint32_t inIndex, std::uint32_t* outID, std::uint8_t inDirection) const;
    virtual OSStatus SetClockByID(std::uint32_t inID, std::uint8_t inDirection);

    // ---- Play-through -----------------------------------------------------------------------------
    virtual bool HasPlayThru() const;
    virtual bool IsPlayingThru() const;
    // A failure shows alert (12019, 1) with the status and answers it.
    virtual OSStatus SetPlayThru(std::uint32_t inChannel, std::uint8_t inOn);

    // ---- Buffer size and rate ---------------------------------------------------------------------
    virtual OSStatus GetAudioBufferFrameSize(std::uint32_t* outFrames, std::uint8_t inDirection) const;
    virtual OSStatus SetAudioBufferFrameSize(std::uint32_t inFrames, std::uint8_t inDirection);
    virtual OSStatus GetAudioBufferFrameSizeRange(AudioValueRange* outRange, std::uint8_t inDirection) const;
    virtual bool CanAudioBufferFrameSize(std::uint32_t inFrames, std::uint8_t inDirection) const;
    virtual OSStatus GetSampleRate(float* outRate, std::uint8_t inDirection) const;
    virtual bool GetIsDeviceRunning();

    // ---- I/O ----------------------------------------------------------------------------------------
    virtual OSStatus DoStart();
    virtual OSStatus DoStop();

    // The I/O procedure (client data: the driver) and the property listener
    // (client data: the device).
    static OSStatus IOCallbackProc(AudioDeviceID inDevice, const AudioTimeStamp* inNow,
                                   const AudioBufferList* inInputData, const AudioTimeStamp* inInputTime,
                                   AudioBufferList* outOutputData, const AudioTimeStamp* inOutputTime,
                                   void* inClientData);
    static OSStatus DeviceListenerProc(AudioDeviceID inDevice, std::uint32_t inChannel, std::uint8_t inIsInput,
                                       AudioDevicePropertyID inProperty, void* inClientData);

private:
    std::shared_ptr<CAudioHardwareDevice> Hardware() const;
    OSStatus StreamOf(AudioStreamID inStream, std::shared_ptr<CAudioHardwareDevice>& outDevice, bool& outInput,
                      std::uint32_t& outIndex) const;
    OSStatus GetFormatList(AudioStreamID inStream, bool inActual,
                           std::vector<AudioStreamBasicDescription>& outFormats) const;
    OSStatus SetStreamFormat(AudioStreamID inStream, bool inPhysical, const AudioStreamBasicDescription& inFormat);
    OSStatus GetNamesOfSources(AudioSourceKind inKind, AudioNameList& ioList, std::uint8_t inDirection) const;
    OSStatus GetCurrentIndexOfSource(AudioSourceKind inKind, std::uint32_t* outIndex, std::uint8_t inDirection) const;
    OSStatus GetIDOfSourceAt(AudioSourceKind inKind, std::uint32_t inIndex, std::uint32_t* outID,
                             std::uint8_t inDirection) const;
    OSStatus SetSource(AudioSourceKind inKind, std::uint32_t inID, std::uint8_t inDirection);

    std::atomic<AudioDeviceID> mDeviceID{0};
    // The layer's device, kept while this object lives (also once it is dead).
    std::shared_ptr<CAudioHardwareDevice> mHardware;
    CCoreAudioDriver* mDriver = nullptr;
    std::atomic<std::uint32_t> mIsRunning{0};
    bool mListening = false;
    bool mIOProcAdded = false;
};
