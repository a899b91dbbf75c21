#pragma once
// CPortAudioDevice: a device of PortAudio's ALSA or JACK host API. Its unique
// ID is the host API with the ALSA card id and device number (or the JACK
// server and client name), never PortAudio's index, which changes whenever
// PortAudio is reopened. A device with inputs and outputs runs one duplex
// stream; the stream delivers interleaved 32-bit floats, one buffer per
// direction. The formats it supports are probed once, when it is found, and
// kept.
//
// The stream callback runs on PortAudio's I/O thread: it clears the output,
// runs the I/O procedures and nothing else (no allocation, lock or I/O).
//
// A JACK device's buffer size is the server's period, which only the server
// changes: the device keeps a small client of its own on the server that
// reads the period and hears of each change (told to the device's listeners
// as a buffer-size change, from JACK's thread); the only size it accepts is
// that period. The client's callbacks reach the device through a small link
// that outlives it where they may: a client whose server went away is never
// closed by the device (libjack closes and frees such clients itself when the
// program next opens one), so its shutdown may be told after the device was
// freed, and the link it writes into is then kept for good.
//
// PortAudio gives each JACK stream it opens new ports ("out_2" after
// "out_0") and cuts every connection of a stream's ports when it stops it,
// connecting the server's own ports again when it starts. A JACK device's
// stream therefore stays open while it is stopped (it is closed for a new
// rate or size, and before PortAudio is reopened): its ports keep their
// names, and the connections they had before a stop or a start are put back
// after it through the period client.
//
// An ALSA device reads its capture data sources and its clocks from the
// card's mixer, where the card has such enumerated controls (a "Capture
// Source", a "Clock Source"); the source IDs are the items' places from 1.
// Without them it answers as the base ("Unavailable", "Internal").

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <portaudio.h>

#include <memory>

#include "CAudioHardwareDevice.h"
#include "CAudioMixerControls.h"

struct _jack_client;

class CPortAudioDevice : public CAudioHardwareDevice {
public:
    struct Description {
        std::string uid;
        std::string name;
        int paIndex = -1;
        bool isJack = false;
        std::uint32_t inputChannels = 0;
        std::uint32_t outputChannels = 0;
        double defaultRate = 44100.0;
        double lowInputLatency = 0.0;
        double lowOutputLatency = 0.0;
        // Rates that the device accepts, probed once.
        std::vector<double> rates;
    };

    static constexpr std::uint32_t kMinBufferFrames = 16;
    static constexpr std::uint32_t kMaxBufferFrames = 4096;
    static constexpr std::uint32_t kDefaultBufferFrames = 512;

    explicit CPortAudioDevice(Description inDescription);
    ~CPortAudioDevice() override;

    // After PortAudio was reopened: the device's new index.
    void SetPortAudioIndex(int inIndex) { mDescription.paIndex = inIndex; }
    const Description& GetDescription() const { return mDescription; }
    bool IsJack() const { return mDescription.isJack; }
    // True when the stream was started and PortAudio no longer runs it (the
    // server or the card went away).
    bool HasStreamDied() const;
    // The JACK server's socket is gone: the stream is never closed through
    // PortAudio (its JACK client may not know yet, and would abort the
    // program on the server's absence).
    void ServerWentAway();
    // Closes the stream a stopped JACK device keeps open, before PortAudio
    // is terminated or left for a fresh instance (either would free it).
    void CloseStoppedStream();

    // Streams left open because their JACK server went away: PortAudio can
    // neither close them nor be terminated while they exist.
    static std::uint32_t GetAbandonedStreamCount() { return sAbandonedStreams.load(); }
    // A fresh instance of PortAudio took over: the streams abandoned belong to
    // the instance that is no longer called.
    static void ForgetAbandonedStreams() { sAbandonedStreams.store(0); }

    std::string GetUID() const override { return mDescription.uid; }
    std::string GetDriverName() const override { return IsJack() ? "PortAudio/JACK" : "PortAudio/ALSA"; }
    std::string GetName() const override { return mDescription.name; }
    void GetStreamConfiguration(bool inInput, std::vector<std::uint32_t>& outChannels) const override;

    OSStatus GetAvailableFormats(bool inInput, std::uint32_t inIndex, bool inPhysical,
                                 std::vector<AudioStreamBasicDescription>& outFormats) const override;
    bool IsFormatWritable(bool inInput, std::uint32_t inIndex, bool inPhysical) const override;
    OSStatus SetFormat(bool inInput, std::uint32_t inIndex, bool inPhysical,
                       const AudioStreamBasicDescription& inFormat) override;

    OSStatus GetBufferFrameSize(bool inInput, std::uint32_t& outFrames) const override;
    OSStatus SetBufferFrameSize(bool inInput, std::uint32_t inFrames) override;
    OSStatus GetBufferFrameSizeRange(bool inInput, AudioValueRange& outRange) const override;
    OSStatus GetNominalSampleRate(bool inInput, double& outRate) const override;

    OSStatus GetSources(AudioSourceKind inKind, bool inInput, std::vector<std::uint32_t>& outIDs) const override;
    OSStatus GetCurrentSource(AudioSourceKind inKind, bool inInput, std::uint32_t& outID) const override;
    bool IsSourceWritable(AudioSourceKind inKind, bool inInput) const override;
    OSStatus SetCurrentSource(AudioSourceKind inKind, bool inInput, std::uint32_t inID) override;
    OSStatus GetSourceName(AudioSourceKind inKind, bool inInput, std::uint32_t inID,
                           std::string& outName) const override;
    // The ALSA card id of the device ("PCH" of "ALSA:PCH,0"); empty for JACK.
    std::string GetCardID() const;

protected:
    OSStatus StartHardware() override;
    void StopHardware() override;

private:
    static int StreamCallback(const void* inInput, void* outOutput, unsigned long inFrames,
                              const PaStreamCallbackTimeInfo* inTimeInfo, PaStreamCallbackFlags inStatusFlags,
                              void* inUserData);
    int OnCycle(const void* inInput, void* outOutput, unsigned long inFrames);
    // The period client of a JACK device (nothing when the server does not
    // answer).
    void OpenPeriodClient();
    void ClosePeriodClient();
    struct PeriodClientLink;
    static int PeriodChanged(std::uint32_t inFrames, void* inLink);
    static void ServerShutDown(void* inLink);
    // The links of the clients left to libjack, whose callbacks may still come.
    static void KeepForGood(std::shared_ptr<PeriodClientLink> inLink);
    // The server's period, or 0 when it is not known.
    std::uint32_t ServerPeriod() const;
    OSStatus OpenStream();
    void CloseStream();
    // Each port of the stream's JACK client by full name, with the full names
    // of the ports it is connected to; empty without a period client.
    using JackLinks = std::vector<std::pair<std::string, std::vector<std::string>>>;
    JackLinks ReadJackLinks() const;
    // Makes the connections of those ports what they were.
    void RestoreJackLinks(const JackLinks& inLinks) const;
    // Stops and reopens a running stream after a change of size or rate.
    OSStatus Restart();

    // The mixer's control that serves as the source of that kind, read now.
    bool FindSourceControl(AudioSourceKind inKind, bool inInput, CAudioMixerControls::Enumerated& outControl) const;
    // The card's mixer, opened on first use; null without one.
    CAudioMixerControls* Mixer() const;

    static std::atomic<std::uint32_t> sAbandonedStreams;

    Description mDescription;
    std::atomic<double> mRate;
    std::atomic<std::uint32_t> mBufferFrames{kDefaultBufferFrames};
    PaStream* mStream = nullptr;
    std::uint32_t mOpenInputs = 0;
    std::uint32_t mOpenOutputs = 0;
    std::atomic<bool> mStarted{false};
    std::atomic<bool> mAskedForRealTime{false};
    std::atomic<std::uint64_t> mFramesRun{0};
    AudioBufferList mInputList;
    AudioBufferList mOutputList;
    _jack_client* mPeriodClient = nullptr;
    // The server's period and whether it went away, which the period client's
    // callbacks write.
    std::shared_ptr<PeriodClientLink> mPeriodLink;
    mutable std::unique_ptr<CAudioMixerControls> mMixer;
    mutable bool mMixerOpened = false;
};
