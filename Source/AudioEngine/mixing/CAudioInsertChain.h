#pragma once
// What a generator and a mix ask of their chain of effect slots: its slot
// count, its commands, its share of the project data and, for a mix, the
// processing between the generator list and the aux list. The effect chain of
// the effect subsystem implements it. A mix makes its chain through the
// installed factory; with none installed mixes run without inserts.

#include <cstdint>

#include "MacTypes.h"

class CAudioGenerator;
class CXStream;

// Chain commands the engine sends: switch on or off (std::uint32_t* flag) and
// remove every effect.
constexpr std::int32_t kChainCmdTurnOn = 108;
constexpr std::int32_t kChainCmdClearAllEffects = 1139;

class CAudioInsertChain {
public:
    // A new chain for buffers of inFrames frames with inSlots effect slots,
    // or null when it cannot be made.
    using Factory = CAudioInsertChain* (*)(std::uint32_t inFrames, std::uint32_t inSlots);

    virtual ~CAudioInsertChain() = default;

    static Factory GetFactory();
    // Installs the factory; answers the previous one.
    static Factory SetFactory(Factory inFactory);

    virtual std::uint32_t GetNumOfEffectSlots() const = 0;
    // The generator the chain belongs to (a player, a live input), which the
    // mixer views see in the chain's place; none for a mix's chain.
    virtual void SetChainOwner(CAudioGenerator*) {}
    virtual OSStatus DoCommand(std::int32_t inCommand, void* inParam) = 0;
    virtual OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) = 0;
    virtual OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) = 0;

    // Audio thread: whether a processing call would change the signal.
    virtual bool WillProcessAudioBuffers() = 0;
    // Audio thread: the delay in frames between the chain's input and its
    // output (a player that compensates it reads that far ahead).
    virtual std::uint32_t GetChainLatency() const { return 0; }
    // Audio thread: processes inFrames frames from inInput into outOutput;
    // never allocates, locks or throws.
    virtual OSStatus ProcessAudioBuffersASync(std::uint32_t inPosition, float** inInput, float** outOutput,
                                              std::uint16_t inChannels, std::uint32_t inFrames,
                                              std::uint32_t inOutFrames, std::uint32_t* ioProduced,
                                              std::uint8_t inAdd, float inSampleRate) = 0;
};
