#pragma once
// CAudioIOProcessor: the audio generator that transforms an input signal
// instead of producing one; the base of every effect, of the effect slot and
// of the effect chain. It adds the processing entry points, two input gains
// with their own gain stage, the effect balance between dry and processed
// signal, a bypass flag, a latency-compensation delay, the sample-rate and
// history hooks, the commands 125 to 131, an optional link to a MIDI input
// port (whose messages reach the processor on the MIDI input thread as
// message 37870), the operations that fit mono and one-channel selections to
// a two-channel effect, and its share of the project file. The base processes
// nothing.
//
// A subclass whose DoReceiveMIDIPacket uses its own members unlinks
// (UnsignToMIDIIn) in its own destructor: the base unlinks only after the
// subclass's part is gone.

#include <atomic>
#include <cstdint>
#include <memory>

#include "CAudioGenerator.h"
#include "MidiPackets.h"

class CAmplifier;
class CDigitalDelay;
class CMIDIInPort;
class CMIDI_IRQController;

// Commands of the processor (DoCommand).
constexpr std::int32_t kAIOPCmdSetInputGainLeft = 125;  // float* gain
constexpr std::int32_t kAIOPCmdSetInputGainRight = 126; // float* gain
constexpr std::int32_t kAIOPCmdClearHistory = 127;
constexpr std::int32_t kAIOPCmdResetBeforeOffLine = 128;
constexpr std::int32_t kAIOPCmdSetBypass = 129;         // std::uint32_t* flag
constexpr std::int32_t kAIOPCmdSetBalance = 130;        // double* balance
constexpr std::int32_t kAIOPCmdSetSampleRate = 131;     // std::uint32_t* rate

class CAudioIOProcessor : public CAudioGenerator {
public:
    static constexpr OSType kProcessorIDCode = TypeCode("aIOp");
    static constexpr float kProcessorDataVersion = 5.0f;

    // Mix modes of GetMixMode.
    enum : std::int16_t {
        kMixLeftToMono = 0,
        kMixLeftToStereo = 1,
        kMixRightToMono = 2,
        kMixRightToStereo = 3,
        kMixMonoToMono = 4,
        kMixMonoToStereo = 5,
        kMixNone = 6,
        kMixStereoToMono = 7,
    };

    // Throws the failure of making the input gain stage.
    CAudioIOProcessor();
    ~CAudioIOProcessor() override;

    // ---- Processing ---------------------------------------------------------
    virtual OSStatus ProcessAudioBuffersSync(std::uint32_t inPosition, float** inInput, float** outOutput,
                                             std::uint16_t inChannels, std::uint32_t inFrames,
                                             std::uint32_t inOutputCapacity, std::uint32_t* outProduced,
                                             std::uint8_t inAdd, float inSampleRate);
    virtual OSStatus ProcessAudioBuffersASync(std::uint32_t inPosition, float** inInput, float** outOutput,
                                              std::uint16_t inChannels, std::uint32_t inFrames,
                                              std::uint32_t inOutputCapacity, std::uint32_t* outProduced,
                                              std::uint8_t inAdd, float inSampleRate);
    virtual double GetIORatio() const { return 1.0; }
    virtual std::uint32_t GetIOLatency() const { return 0; }
    virtual std::uint32_t GetNumOfFramesOnBufferOut() const { return 0; }
    virtual OSStatus GetAudioBufferOut(float** outBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                                       std::uint32_t inPosition, std::uint32_t* outDelivered);
    virtual bool NeedsSampleAccurateCycling() const { return false; }
    virtual bool MustRenderRealTimeOnly() const { return false; }

    virtual float GetExfBalance() const { return mBalance.load(std::memory_order_relaxed); }
    virtual void SetEffectBypassFlag(std::uint8_t inBypass) { mBypass.store(inBypass); }
    virtual bool IsEffectBypassON() const { return mBypass.load(std::memory_order_relaxed) != 0; }

    // ---- MIDI link ----------------------------------------------------------
    virtual CMIDIInPort* GetMIDIInPort() const { return mMIDIInPort; }
    virtual bool IsItSignedToMIDIIn() const { return mMIDIInPort != nullptr; }
    // Unlinks, then, when a current MIDI client exists, makes a port without
    // queues on the default input device and an IRQ controller on it, and
    // listens to it. 0 (unlinked) without a client.
    virtual OSStatus SignToMIDIIn();
    // Stops listening, deletes the controller and drops the port; returns
    // once the MIDI input thread can no longer reach the processor.
    virtual OSStatus UnsignToMIDIIn();

    virtual OSStatus ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                         std::uint16_t inChannels, std::uint32_t inFrames,
                                         std::uint32_t inOutputCapacity, std::uint32_t* outProduced,
                                         std::uint8_t inAdd, float inSampleRate, std::uint8_t inAsync);
    // The form subclasses override; the base processes nothing.
    virtual OSStatus ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                         std::uint16_t inChannels, std::uint32_t inFrames,
                                         std::uint32_t* outProduced, std::uint8_t inAdd, float inSampleRate,
                                         std::uint8_t inAsync);

    // ---- Latency delay ------------------------------------------------------
    virtual OSStatus AllocateIOLatencyDelay(std::uint32_t inFrames);
    virtual OSStatus DeallocateIOLatencyDelay();
    virtual OSStatus ProcessIOLatencyDelay(float** inInput, float** outOutput, std::uint16_t inChannels,
                                           std::uint32_t inFrames);

    // ---- Operations ---------------------------------------------------------
    // Clamped to 0...1; a value outside answers 2397.
    virtual OSStatus DoSetExfBalance(float inBalance);
    virtual OSStatus DoClearProcessorHistory();
    virtual OSStatus DoClearProcessorHistorySelf() { return 0; }
    virtual OSStatus DoResetBeforeOffLine() { return DoClearProcessorHistory(); }
    // Channel 0 left, 1 right; an unchanged gain or another channel answers 2399.
    virtual OSStatus DoSetInputChannelGain(const SetGainMsg* inGain, std::uint16_t inChannel);
    virtual OSStatus DoSetSampleRate(std::uint32_t) { return 0; }

    float GetInputChannelGain(std::uint16_t inChannel) const;
    void GetInputChannelGain(float* outLeft, float* outRight) const;
    CAmplifier* GetInputAmplifier() const { return mInputAmp.get(); }

    OSStatus DoTurnOn(std::uint8_t inOn) override;
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    using CManager::DoCommand;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;

    // Message 37870 (MIDI input thread) goes to DoReceiveMIDIPacket; the
    // rest to the generator.
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    // A MIDI message of the linked port, valid only during the call (MIDI
    // input thread); nothing in the base.
    virtual OSStatus DoReceiveMIDIPacket(const MIDIPacket*) { return 0; }

    // ---- Selections through a two-channel effect ----------------------------
    static std::int16_t GetMixMode(std::uint16_t inSourceChannels, std::uint16_t inDestChannels,
                                   std::int16_t inSelectionChannel);
    static OSStatus ProcessInputBufferByMixMode(float** ioBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                                                std::int16_t inMode);
    static OSStatus ProcessOutputBufferByMixMode(float** ioBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                                                 std::int16_t inMode);
    static std::uint8_t GetMonoInputUseFlag();

private:
    CMIDIInPort* mMIDIInPort = nullptr;
    std::unique_ptr<CMIDI_IRQController> mMIDIController;
    std::unique_ptr<CAmplifier> mInputAmp;
    std::atomic<float> mLeftInputGain{1.0f};
    std::atomic<float> mRightInputGain{1.0f};
    std::atomic<float> mBalance{1.0f};
    std::atomic<std::uint8_t> mBypass{0};
    std::unique_ptr<CDigitalDelay> mLeftLatency;
    std::unique_ptr<CDigitalDelay> mRightLatency;
};
