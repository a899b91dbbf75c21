#pragma once
// The records and codes of the audio hardware layer (CAudioHardware and its
// devices): device and stream IDs, the buffer list that the I/O procedure
// receives (interleaved 32-bit floats, one buffer per stream), stream formats,
// ranges, time stamps, the property codes that listeners are told, and the
// procedure types. The audio engine's Core Audio driver and device are
// written against these.

#include <cstdint>

#include "LException.h"
#include "MacTypes.h"

using AudioDeviceID = std::uint32_t;
using AudioStreamID = std::uint32_t;
using AudioDevicePropertyID = std::uint32_t;
using AudioHardwarePropertyID = std::uint32_t;

constexpr AudioDeviceID kAudioDeviceUnknown = 0;

struct AudioTimeStamp {
    double mSampleTime = 0.0;   // frames since the device started
    std::uint64_t mHostTime = 0; // CLOCK_MONOTONIC nanoseconds
};

// One buffer of interleaved 32-bit floats.
struct AudioBuffer {
    std::uint32_t mNumberChannels = 0;
    std::uint32_t mDataByteSize = 0;
    void* mData = nullptr;
};

constexpr std::uint32_t kAudioBufferListMaxBuffers = 8;

struct AudioBufferList {
    std::uint32_t mNumberBuffers = 0;
    AudioBuffer mBuffers[kAudioBufferListMaxBuffers];
};

struct AudioStreamBasicDescription {
    double mSampleRate = 0.0;
    std::uint32_t mFormatID = 0;
    std::uint32_t mFormatFlags = 0;
    std::uint32_t mBytesPerPacket = 0;
    std::uint32_t mFramesPerPacket = 0;
    std::uint32_t mBytesPerFrame = 0;
    std::uint32_t mChannelsPerFrame = 0;
    std::uint32_t mBitsPerChannel = 0;
    std::uint32_t mReserved = 0;
};

struct AudioValueRange {
    double mMinimum = 0.0;
    double mMaximum = 0.0;
};

constexpr std::uint32_t kAudioFormatLinearPCM = FourCC("lpcm");
constexpr std::uint32_t kAudioFormatFlagIsFloat = 1u << 0;
constexpr std::uint32_t kAudioFormatFlagIsPacked = 1u << 3;

// Property codes told to the listeners.
constexpr AudioHardwarePropertyID kAudioHardwarePropertyDevices = FourCC("dev#");
constexpr AudioHardwarePropertyID kAudioHardwarePropertyDefaultOutputDevice = FourCC("dOut");
constexpr AudioHardwarePropertyID kAudioHardwarePropertyDefaultInputDevice = FourCC("dIn ");
constexpr AudioDevicePropertyID kAudioDevicePropertyDeviceIsAlive = FourCC("livn");
constexpr AudioDevicePropertyID kAudioDevicePropertyDeviceIsRunning = FourCC("goin");
constexpr AudioDevicePropertyID kAudioDevicePropertyNominalSampleRate = FourCC("nsrt");
constexpr AudioDevicePropertyID kAudioDevicePropertyBufferFrameSize = FourCC("fsiz");
constexpr AudioDevicePropertyID kAudioDevicePropertyBufferSizeRange = FourCC("bsz#");
constexpr AudioDevicePropertyID kAudioDevicePropertyStreamFormat = FourCC("sfmt");
constexpr AudioDevicePropertyID kAudioDevicePropertyDataSource = FourCC("ssrc");
constexpr AudioDevicePropertyID kAudioDevicePropertyClockSource = FourCC("csrc");
constexpr AudioDevicePropertyID kAudioDevicePropertyPlayThru = FourCC("thru");

// Statuses of the layer.
constexpr OSStatus kAudioHardwareUnknownPropertyError = FourCC("who?");
constexpr OSStatus kAudioHardwareBadDeviceError = FourCC("!dev");
constexpr OSStatus kAudioHardwareBadStreamError = FourCC("!str");
constexpr OSStatus kAudioHardwareIllegalOperationError = FourCC("nope");
constexpr OSStatus kAudioHardwareUnsupportedOperationError = FourCC("unop");
constexpr OSStatus kAudioDeviceUnsupportedFormatError = FourCC("!dat");

// Data sources and clock sources are asked with the same operations.
enum class AudioSourceKind : std::uint8_t { kData, kClock };
// The source that a device without selectable sources lists ("Unavailable"),
// and its one clock ("Internal").
constexpr std::uint32_t kAudioSourceUnavailable = FourCC("unav");
constexpr std::uint32_t kAudioClockInternal = FourCC("intl");

// The I/O procedure: called once per device cycle on the device's I/O thread
// with the device's input (null for a device without input) and output (null
// for one without output). It must not allocate, lock, throw, log or do I/O.
using AudioDeviceIOProc = OSStatus (*)(AudioDeviceID inDevice, const AudioTimeStamp* inNow,
                                       const AudioBufferList* inInputData, const AudioTimeStamp* inInputTime,
                                       AudioBufferList* outOutputData, const AudioTimeStamp* inOutputTime,
                                       void* inClientData);
// A device property changed (channel 0, direction 1 input / 0 output).
using AudioDevicePropertyListenerProc = OSStatus (*)(AudioDeviceID inDevice, std::uint32_t inChannel,
                                                     std::uint8_t inIsInput, AudioDevicePropertyID inProperty,
                                                     void* inClientData);
// A property of the whole layer changed (the device list, the defaults).
using AudioHardwarePropertyListenerProc = OSStatus (*)(AudioHardwarePropertyID inProperty, void* inClientData);
