#pragma once
// Test support of the audio engine: the audio hardware layer with Null
// devices only, and the driver router opened on them. A test that renders
// makes its devices synchronous and drives cycles with RunCycles:
//
//   NullAudioSetup audio({outputs: 4 channels, 256 frames});
//   audio.Open();                   // router, Core Audio driver, devices started
//   ... sign output managers to the router ...
//   std::vector<float> out;
//   audio.Device().RunCycles(100, nullptr, &out); // interleaved output kept
//
// The destructor disposes the router and removes the devices, so every test
// starts from an empty layer. TapRecorder stands as the master-output tap:
//
//   auto* tap = new TapRecorder();
//   tap->DoTurnOn(1);
//   CAudioDriverRouter::GetAudioDriverRouter()->AssignAudioMasterOutRecorder(tap);
//   tap->Release(nullptr);          // the driver holds the last reference

#include <memory>
#include <vector>

#include "CAudioDriverRouter.h"
#include "CAudioHardware.h"
#include "CAudioGeneratorTap.h"
#include "CCoreAudioDriver.h"
#include "CNullAudioBackend.h"

// Keeps every frame handed to the master-output tap, interleaved over the
// driver's output channels.
class TapRecorder : public CAudioGeneratorTap {
public:
    OSStatus FillAudioBuffToWrite(float* const* inBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                                  std::uint32_t* outWritten, float) override
    {
        for (std::uint32_t f = 0; f < inFrames; ++f)
            for (std::uint16_t c = 0; c < inChannels; ++c)
                frames.push_back(inBuffers[c][f]);
        if (outWritten != nullptr)
            *outWritten = inFrames;
        return 0;
    }
    std::vector<float> frames;
};

// A stereo Null device with one output stream and no input.
inline NullAudioDeviceConfig StereoNullDevice(std::uint32_t inFrames, double inRate)
{
    NullAudioDeviceConfig config;
    config.uid = "Stereo";
    config.name = "Stereo";
    config.inputStreams = {};
    config.outputStreams = {2};
    config.bufferFrames = inFrames;
    config.minBufferFrames = 16;
    config.sampleRate = inRate;
    return config;
}

// A Null device with two input and two output channels.
inline NullAudioDeviceConfig DuplexNullDevice(std::uint32_t inFrames, double inRate)
{
    NullAudioDeviceConfig config;
    config.uid = "Duplex";
    config.name = "Duplex";
    config.inputStreams = {2};
    config.outputStreams = {2};
    config.bufferFrames = inFrames;
    config.sampleRate = inRate;
    return config;
}

class NullAudioSetup {
public:
    explicit NullAudioSetup(std::vector<NullAudioDeviceConfig> inDevices = {NullAudioDeviceConfig{}},
                            bool inSynchronous = true)
    {
        CAudioHardware::RemoveAllBackends();
        mBackend = std::make_shared<CNullAudioBackend>();
        for (const NullAudioDeviceConfig& config : inDevices) {
            auto device = mBackend->AddDevice(config);
            device->SetSynchronousMode(inSynchronous);
            mDevices.push_back(device);
        }
        CAudioHardware::AddBackend(mBackend);
        CCoreAudioDriver::SetDefaults(1, "", "");
    }
    ~NullAudioSetup()
    {
        CAudioDriverRouter::DisposeAudioDriverRouterStaticInstance();
        CAudioHardware::RemoveAllBackends();
    }
    NullAudioSetup(const NullAudioSetup&) = delete;
    NullAudioSetup& operator=(const NullAudioSetup&) = delete;

    // Creates the router and opens the default driver on the defaults (the
    // first device of each direction unless the backend names others).
    OSStatus Open()
    {
        OSStatus status = CAudioDriverRouter::CreateAudioDriverRouterStaticInstance();
        if (status == 0)
            status = CAudioDriverRouter::GetAudioDriverRouter()->PreInitialize();
        if (status == 0)
            status = CAudioDriverRouter::GetAudioDriverRouter()->Initialize(nullptr);
        return status;
    }

    CCoreAudioDriver* Driver() const { return CCoreAudioDriver::GetCoreAudioDriver(); }
    CNullAudioBackend& Backend() { return *mBackend; }
    CNullAudioDevice& Device(std::size_t inIndex = 0) { return *mDevices.at(inIndex); }

private:
    std::shared_ptr<CNullAudioBackend> mBackend;
    std::vector<std::shared_ptr<CNullAudioDevice>> mDevices;
};
