#pragma once
// CVSTPlugIn: hosts one VST 2.4 plug-in (effect or instrument) from a shared
// object and presents it as an effect. The executable is loaded with dlopen
// and never unloaded; its entry point is "VSTPluginMain", else "main". MIDI
// from the MIDI input thread becomes one VST event per message, handed to
// the plug-in at the start of the next processing call.
//
// Calls that change the instance (open, close, mains, rate, block size,
// program, chunk) are made under the effect's lock, whose Lock waits for the
// audio thread to leave its cycle, so they never run beside processing. The
// host callback may be called from any thread: it only reads fields or sets
// flags that the tick reads.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "CAudioEffect.h"
#include "CVSTMidiEventQueue.h"
#include "MidiPackets.h"
#include "VSTPlugInDescription.h"
#include "VstInterface.h"

class CVSTPlugIn : public CAudioEffect {
public:
    static constexpr OSStatus kStatusNoEntryPoint = -30200;
    static constexpr OSStatus kStatusProcessRefused = -30199;
    static constexpr OSStatus kStatusNoEvents = -30198;
    static constexpr OSStatus kStatusParameterRange = -9373;
    static constexpr OSStatus kStatusEditorState = -9372;
    static constexpr std::uint32_t kEventQueueLength = 4096;
    static constexpr std::uint32_t kMaxBlock = 8192;
    static constexpr std::int32_t kHostVersion = 2400;
    static constexpr std::int32_t kMaxChannels = 32;
    // More inputs or outputs, parameters or programs than this is a broken
    // effect record, not a plug-in (a sampler's direct outputs stay well
    // below): each channel gets a buffer, and the generic view and the
    // program menu make one row per parameter and program. A caller's own
    // channels stay within kMaxChannels.
    static constexpr std::int32_t kMaxPlugInChannels = 256;
    static constexpr std::int32_t kMaxParameters = 1 << 16;
    static constexpr std::int32_t kMaxPrograms = 1 << 16;

    CVSTPlugIn();
    ~CVSTPlugIn() override;

    // Loads and opens the plug-in at inPath: 2397 for an empty path, 2415
    // when the executable cannot be loaded, -30200 without an entry point or
    // a valid effect record (absurd channel, parameter or program counts
    // included).
    virtual OSStatus Load(const std::string& inPath, float inSampleRate);
    // Opens the plug-in at inPath once to describe it, then closes it; the
    // object keeps no plug-in. -30200 when it cannot be loaded or has no
    // entry point or valid effect record, by the same rules as Load, so that
    // the scan never lists a plug-in that Load refuses.
    virtual OSStatus GetPlugInInfo(const std::string& inPath, VSTPlugInDescription* outDescription);
    // The plug-in's file name without ".so" (its bundle name).
    static std::string GetBundleName(const std::string& inPath);
    // Whether the effect record can be hosted: the magic, a dispatcher and a
    // replacing process, and counts within the limits above.
    static bool IsUsableEffect(const AEffect* inEffect);
    // Closes an effect record refused by IsUsableEffect when it can be closed.
    static void CloseRefusedEffect(AEffect* ioEffect);
    AEffect* GetAEffect() const { return mEffect; }
    const std::string& GetPath() const { return mPath; }

    VstIntPtr Dispatcher(VstInt32 inOpcode, VstInt32 inIndex, VstIntPtr inValue, void* inPtr, float inOpt);
    float GetParameter(VstInt32 inIndex);
    void SetParameter(VstInt32 inIndex, float inValue);
    VstInt32 GetEffVSTVersion();
    bool CanProcessReplacing() const;

    // ---- Effect interface -----------------------------------------------------
    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override;
    float GetEffVersion() const override;
    std::uint32_t GetNumOfInputs() const override;
    std::uint32_t GetNumOfOutputs() const override;
    std::uint32_t GetNumOfPrograms() const override;
    std::uint32_t GetNumOfParameters() const override;
    std::uint32_t GetIOLatency() const override;
    bool GetIfFeatureNeeded(std::int16_t inFeature) const override;
    std::uint32_t GetCurrentProgram() const override;
    // The current program's name (opcode 5).
    OSStatus GetProgramName(StringPtr outName) override;
    // Asks opcode 29 first; only a plug-in without it has its program
    // switched, and then under the lock.
    OSStatus GetProgramName(std::uint32_t inIndex, StringPtr outName) override;
    float GetParameterValue(std::uint32_t inIndex) const override;
    OSStatus GetParameterName(std::uint32_t inIndex, StringPtr outText) const override;
    OSStatus GetParameterLabel(std::uint32_t inIndex, StringPtr outText) const override;
    OSStatus GetParameterDisplay(std::uint32_t inIndex, StringPtr outText) const override;
    bool AcceptsProgramChunks() const override;
    OSStatus GetChunk(void** outData, std::uint8_t inPreset, std::int32_t* outLength) override;
    OSStatus SetChunk(const void* inData, std::uint8_t inPreset, std::int32_t inLength) override;
    // A plug-in's parameter values lie in 0.0 to 1.0: a program or bank of
    // this plug-in with a value outside is damaged and refused
    // (kStatusFxBadRecord) before any value reaches the plug-in.
    using CAudioEffect::DoLoadBank;
    using CAudioEffect::DoLoadPreset;
    OSStatus DoLoadBank(const CAudioEffectBnk* inBank) override;
    OSStatus DoLoadPreset(const CAudioEffectPrg* inProgram) override;
    // Only where an X11 display is named ($DISPLAY): the editors need one.
    bool HasCustomEditor() const override;
    bool IsEditorOpen() const override { return mEditorOpen != 0; }
    OSStatus GetEditorRect(Rect* outRect) override;
    // inWindow carries the X11 window id the editor opens in.
    OSStatus EditorOpen(void* inWindow) override;
    OSStatus EditorClose() override;
    OSStatus EditorIdle() override;
    OSStatus EditorKeyDownEvent(std::uint32_t inCharacter, std::uint8_t inVirtualKey, std::uint8_t inModifiers) override;
    OSStatus EditorKeyUpEvent(std::uint32_t inCharacter, std::uint8_t inVirtualKey, std::uint8_t inModifiers) override;
    // The tick: editor idle, a changed display (137) and a size request
    // (command 139, once) reach the views, then the meters.
    void DoTimePoll(EventRecord* inEvent) override;

    OSStatus DoSetCurrentProgram(std::uint32_t inIndex) override;
    OSStatus DoSetProgramName(ConstStringPtr inName) override;
    OSStatus DoSetParameterValue(std::int32_t inIndex, float inValue) override;
    OSStatus DoTurnOn(std::uint8_t inOn) override;
    OSStatus DoClearProcessorHistorySelf() override;
    // Clears the history as every effect does, after one block of silence
    // through the plug-in: a plug-in may set its initial delay only once it
    // has processed, and off-line processing asks for it right after this.
    OSStatus DoResetBeforeOffLine() override;
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;

    using CAudioEffect::ProcessAudioBuffers;
    OSStatus ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t* outProduced,
                                 std::uint8_t inAdd, float inSampleRate, std::uint8_t inAsync) override;

    // ---- MIDI -------------------------------------------------------------------
    OSStatus AllocateVSTMidiEventQueue(std::uint32_t inLength);
    void DisposeVSTMidiEventQueue();
    // One event per channel-voice message, by its status's length; running
    // status is not used by packets, system messages and dumps are dropped,
    // and nothing past the packet's length is read.
    OSStatus DoMidiPacketToVSTPlugIn(const MIDIPacket* inPacket);
    OSStatus DoReceiveMIDIPacket(const MIDIPacket* inPacket) override { return DoMidiPacketToVSTPlugIn(inPacket); }
    // Moves the waiting events into the list handed to the plug-in: 0 with
    // events, -30198 without, -10245 without queues.
    OSStatus DoPrepareVSTEventsToProcess();
    const VstEvents* GetEventList() const { return mEventList; }

    // ---- Host callback ----------------------------------------------------------
    static VstIntPtr AudioMaster(AEffect* inEffect, VstInt32 inOpcode, VstInt32 inIndex, VstIntPtr inValue,
                                 void* inPtr, float inOpt);
    virtual VstIntPtr PlugInAudioMaster(VstInt32 inOpcode, VstInt32 inIndex, VstIntPtr inValue, void* inPtr,
                                        float inOpt);
    // Whether the plug-in asked for host idle since the last call (cleared).
    bool TakeHostIdleRequest() { return mHostIdleRequested.exchange(0) != 0; }

private:
    // Opens the editor in inWindow, or closes it for null.
    OSStatus SwitchEditor(void* inWindow);
    OSStatus EditorKeyEvent(VstInt32 inOpcode, std::uint32_t inCharacter, std::uint8_t inVirtualKey,
                            std::uint8_t inModifiers);
    OSStatus GetParameterText(VstInt32 inOpcode, std::uint32_t inIndex, StringPtr outText) const;
    // Delays the dry signal by the plug-in's initial delay, so that a mix of
    // dry and processed signal lines up (no delay while it reports none).
    void MatchDryDelay();

    AEffect* mEffect = nullptr;
    std::string mPath;
    std::string mDirectory;
    std::unique_ptr<CVSTMidiEventQueue> mInputQueue;
    std::unique_ptr<CVSTMidiEventQueue> mDeliveryQueue;
    VstEvents* mEventList = nullptr;
    std::uint32_t mEventListCapacity = 0;
    VstTimeInfo mTimeInfo{};
    std::atomic<std::uint8_t> mHostIdleRequested{0};
    std::atomic<std::uint8_t> mResizeRequested{0};
    std::atomic<std::uint8_t> mDisplayChangeRequested{0};
    std::atomic<float> mRequestedWidth{0.0f};
    std::atomic<float> mRequestedHeight{0.0f};
    std::uint8_t mEditorOpen = 0;
    void* mEditorWindow = nullptr;
    std::uint32_t mDryDelay = 0;      // frames the dry signal is delayed by
    std::unique_ptr<float[]> mDry[2]; // one block of the delayed dry signal
};
