#pragma once
// CAudioExtSendsMgr: the chain of effect slots every mix, player, live input
// and hosting slot runs. It owns an ordered list of slots (1-based wherever a
// position crosses an interface) and runs the slots that are on one after
// the other on the audio thread, each taking the previous one's output, the
// slot's channel gains applied after it and its meters fed from its output
// when asked. Towards the mixer views it is a row of components (0 the
// owner, n slot n). It stores itself under 'asnM', reads and writes chain
// presets (".efx", the same bytes) and copies to and pastes from the chain
// clipboard. Never made by itself: every chain is a CAudioSendsMgr.
//
// Threads: ProcessAudioBuffers runs on the audio thread and never
// allocates, locks or throws; it walks the last published slot list. Every
// structural change (add, remove, move, clear, read) runs on the main thread
// under the chain's lock, which waits for the audio cycles under way to
// leave, publishes the new list and frees what it replaced only then; the
// audio thread passes a locked chain's input through unchanged.
//
// Reading (project data, a preset, the clipboard) reads the whole chain
// into new slots first and swaps them in only when everything was read: a
// wrong or damaged file leaves the chain as it was, still sounding.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZeroedFloats.h"
#include "CAudioIOProcessor.h"
#include "TPublishedSnapshot.h"

class CAudioEffectControl;
class CManagerGUI;

// Commands of a chain (DoCommand).
constexpr std::int32_t kChainCmdSetSndChGain = 1133;      // ComponentGainsMsg*
constexpr std::int32_t kChainCmdSetSndChGainLeft = 1134;  // ComponentGainMsg*
constexpr std::int32_t kChainCmdSetSndChGainRight = 1135; // ComponentGainsMsg*
constexpr std::int32_t kChainCmdSetRetGain = 1136;        // ComponentGainsMsg*
constexpr std::int32_t kChainCmdSetVMeterMon = 1137;      // ComponentFlagMsg*
constexpr std::int32_t kChainCmdSetDryChannel = 1138;     // std::uint32_t*
constexpr std::int32_t kChainCmdClearAll = 1139;
constexpr std::int32_t kChainCmdLoadPreset = 1140;        // const char* path
constexpr std::int32_t kChainCmdSavePreset = 1141;        // const char* path
constexpr std::int32_t kChainCmdCopyPreset = 1142;
constexpr std::int32_t kChainCmdPastePreset = 1143;
constexpr std::int32_t kChainCmdClearAllToo = 1144;
constexpr std::int32_t kChainCmdAddSlot = 1145;           // std::uint32_t* position
constexpr std::int32_t kChainCmdRemoveSlot = 1146;        // std::uint32_t* position
constexpr std::int32_t kChainCmdMoveSlot = 1147;          // std::uint32_t[2] from, to
// View messages.
constexpr std::int32_t kChainMsgSlotCount = 1148;         // std::uint32_t*
constexpr std::int32_t kChainMsgChanged = 114;

class CAudioExtSendsMgr : public CAudioIOProcessor {
public:
    static constexpr OSType kChainIDCode = TypeCode("asnM");
    static constexpr float kChainProjectVersion = 1.1f;
    static constexpr OSStatus kStatusBadComponent = -23398;
    static constexpr OSStatus kStatusNotInChain = -23400;
    static constexpr OSStatus kStatusWrongKind = 5923;
    static constexpr OSStatus kStatusWrongVersion = 5925;

    struct ComponentGainMsg {
        std::int32_t component = 0;
        SetGainMsg gain;
    };
    struct ComponentGainsMsg {
        std::int32_t component = 0;
        SetGainMsg gain0;
        SetGainMsg gain1;
    };
    struct ComponentFlagMsg {
        std::int32_t component = 0;
        std::int16_t flag = 0;
    };

    ~CAudioExtSendsMgr() override;

    virtual OSStatus Initialize(std::uint32_t inFrames, std::uint32_t inSlots, std::uint8_t inMayAddRemove);
    virtual OSStatus SetNumOfAudioEffectControls(std::uint32_t inCount, std::uint8_t inNotify);
    virtual bool CanAddRemoveEffxSlot() const { return mMayAddRemove != 0; }
    virtual void SetCanAddRemoveEffxSlot(std::uint8_t inFlag) { mMayAddRemove = inFlag; }
    virtual OSStatus SetAEControlToManagerGUI(std::int32_t inComponent, CManagerGUI* inView);
    virtual bool IsDryChannelOn() const { return mDryChannel != 0; }
    virtual std::int16_t GetEfxConnectionsConfig() const { return mConnections; }
    virtual OSStatus GetMixerComponentSndChGain(std::int32_t inComponent, SetGainMsg* outGain,
                                                std::uint16_t inChannel) const;
    virtual OSStatus GetMixerComponentRetGain(std::int32_t inComponent, float* outGain0, float* outGain1) const;
    virtual OSStatus GetMixerComponentVMeterMon(std::int32_t inComponent, std::int16_t* outFlag) const;
    // Audio thread: 0 while locked, else whether a slot is on or a chain
    // without an owner has an output gain other than unity.
    virtual bool WillProcessAudioBuffers();
    using CAudioIOProcessor::GetMIDIInPort;
    virtual void* GetMIDIInPort(std::uint32_t inPosition) const;
    virtual OSStatus AttachAudioEffect(CAudioEffectControl* inSlot);
    virtual OSStatus DetachAudioEffect(CAudioEffectControl* inSlot);
    virtual OSStatus DetachAllAudioEffects();
    virtual OSStatus DoSetMixerComponentSndChGain(std::int32_t inComponent, const SetGainMsg* inGain,
                                                  std::uint16_t inChannel);
    virtual OSStatus DoSetMixerComponentRetGain(std::int32_t inComponent, const SetGainMsg* inGain0,
                                                const SetGainMsg* inGain1);
    virtual OSStatus DoSetMixerComponentVMeterMon(std::int32_t inComponent, std::int16_t inFlag);
    virtual OSStatus DoSavePreset(const std::string& inPath);
    virtual OSStatus DoLoadPreset(const std::string& inPath);
    virtual OSStatus DoCopyPreset();
    virtual OSStatus DoPastePreset();
    virtual OSStatus DoClearAllEffects();
    virtual OSStatus DoAddEffectControl(std::uint32_t inPosition);
    virtual OSStatus DoRemoveEffectControl(std::uint32_t inPosition);
    virtual OSStatus DoMoveEffectControl(std::uint32_t inFrom, std::uint32_t inTo);

    // The slot at a 1-based position, or null (main thread).
    CAudioEffectControl* GetEffectControl(std::uint32_t inPosition) const;
    std::uint32_t GetNumOfAudioEffectControls() const;
    std::uint32_t GetBufferFrames() const { return mBufferFrames; }
    // Writes the work buffers once (main thread), before the audio thread
    // first runs the chain: their pages come from the system untouched, and
    // a page fault on the audio thread could wait for the address space's
    // lock. A slot's chain does it when the slot gets an effect; a chain of
    // its own (a generator's, a send's) takes buffers in use from the start.
    void BringBuffersIn();

    // While one lives on this thread, a chain read that leaves the slot of a
    // plug-in that is not installed empty does not tell the user (a read that
    // only checks the data before the real one).
    class StQuietRead {
    public:
        StQuietRead();
        ~StQuietRead();
        StQuietRead(const StQuietRead&) = delete;
        StQuietRead& operator=(const StQuietRead&) = delete;
    };
    // While one lives on this thread, the message about a plug-in that is
    // not installed says where the chain was read from: each names one
    // level, the innermost first in the message (e.g. "of “Tone.wav”"
    // inside "in the project “Effects.prj”").
    class StReadOrigin {
    public:
        explicit StReadOrigin(std::string inWhere);
        ~StReadOrigin();
        StReadOrigin(const StReadOrigin&) = delete;
        StReadOrigin& operator=(const StReadOrigin&) = delete;
    };

    // ---- Overrides ----------------------------------------------------------
    // A slot whose plug-in is not installed is left empty, the user is told
    // which, and the rest of the chain is read.
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus DoTurnOn(std::uint8_t inOn) override;
    std::uint32_t GetIOLatency() const override;
    bool MustRenderRealTimeOnly() const override;
    OSStatus DoClearProcessorHistorySelf() override;
    OSStatus DoSetSampleRate(std::uint32_t inRate) override;
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    using CManager::DoCommand;
    using CAudioIOProcessor::ProcessAudioBuffers;
    OSStatus ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t* outProduced,
                                 std::uint8_t inAdd, float inSampleRate, std::uint8_t inAsync) override;

protected:
    CAudioExtSendsMgr();

    // The generator of component 0: the owner, or the chain itself.
    virtual CAudioGenerator* GetComponentZero();
    virtual const CAudioGenerator* GetComponentZero() const;

    std::int16_t mConnections = 0;

    // Set before Initialize by a chain that runs from the start: its buffers
    // come from the heap, written, instead of untouched pages.
    bool mBuffersInUseAtOnce = false;

private:
    // A chain without an owner (a mix's, with its slots): its output carries
    // the chain's own gain and meters, also while no slot is on.
    bool IsAMixsChain();
    using SlotList = std::vector<CAudioEffectControl*>;

    // A new slot for this chain (initialised, not listed).
    std::unique_ptr<CAudioEffectControl> MakeSlot() const;
    // Publishes inNext under the lock the caller holds, then frees inFreed.
    void PublishSlots(std::unique_ptr<SlotList> inNext, std::vector<CAudioEffectControl*> inFreed);
    void FreeBuffers();
    CAudioEffectControl* SlotAt(std::int32_t inComponent) const;
    OSStatus ReadChain(CXStream* inStream, std::uint32_t* outLength);

    TPublishedSnapshot<SlotList> mSlots;
    ZeroedFloats mWork[2];
    ZeroedFloats mScratch[2];
    std::uint32_t mBufferFrames = 0;
    bool mBuffersIn = false;
    std::uint8_t mDryChannel = 1;
    std::uint8_t mMayAddRemove = 0;
};
