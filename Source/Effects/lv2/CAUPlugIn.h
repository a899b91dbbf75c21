#pragma once
// CAUPlugIn: hosts one LV2 plug-in (effect, MIDI effect or instrument) from
// the program's lilv world and presents it as an effect. Every port is
// connected: the first two audio inputs and outputs to the effect's work
// buffers, further audio ports to silence or scratch, control inputs to the
// parameter values, control, CV and atom outputs to scratch, the MIDI input
// to a sequence filled from the instrument's MIDI queue before each run.
//
// Parameters are the control inputs in port order, values normalised to
// 0...1 (logarithmic ports on a log scale); programs are the plug-in's
// presets, and a plug-in that has any is loaded on the first; presets, banks
// and project data hold its whole state as Turtle
// text behind the 'AuMg' header; a plug-in with an X11 editor opens it inside
// a window the caller gives.
//
// Threads: the instance changes (load, reset, program, state) only under the
// effect's lock, whose Lock waits for the audio thread to leave its cycle.
// Parameter values cross to the audio thread through atomics; MIDI through a
// queue made at load. The audio thread never allocates, locks or blocks.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CAudioEffect.h"
#include "CLV2Worker.h"
#include "CMacOSUtilities.h"
#include "MidiPackets.h"

class CMIDIQueue;
class CLV2Editor;

// A parameter's description, in the layout of a plug-in component's
// parameter information.
struct AUParameterInfo {
    char name[52] = {0};
    std::uint32_t unit = 0;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float defaultValue = 0.0f;
    std::uint32_t flags = 0;
};

class CAUPlugIn : public CAudioEffect {
public:
    static constexpr OSStatus kStatusProcessRefused = -30199;
    static constexpr OSStatus kStatusParameterRange = -9373;
    static constexpr OSStatus kStatusPresetRange = -9374;
    static constexpr OSStatus kStatusForeignPreset = -9377;
    static constexpr OSStatus kStatusTooManyChannels = -9379;
    static constexpr OSStatus kStatusNoInstance = -30200; // the plug-in gave no instance
    static constexpr OSType kPresetTag = TypeCode("AuMg");
    static constexpr OSType kProgramTag = TypeCode("CcnK");
    static constexpr float kHostVersion = 2.1f;
    static constexpr std::uint32_t kMaxBlock = 8192;
    static constexpr std::uint32_t kMIDIQueueLength = 128;
    static constexpr std::uint32_t kSequenceBytes = 1u << 16;
    // The longest latency believed (about 24 s at 44.1 kHz): a plug-in
    // reporting more, or a value that is not a number, is taken as having none,
    // so that its delay line and off-line tail stay within reason.
    static constexpr std::uint32_t kMaxLatency = 1u << 20;

    // Parameter units, as plug-in components number them.
    enum : std::uint32_t {
        kUnitGeneric = 0, kUnitIndexed = 1, kUnitBoolean = 2, kUnitPercent = 3, kUnitSeconds = 4,
        kUnitSampleFrames = 5, kUnitPhase = 6, kUnitHertz = 8, kUnitCents = 9, kUnitRelativeSemiTones = 10,
        kUnitMIDINoteNumber = 11, kUnitDecibels = 13, kUnitDegrees = 15, kUnitMeters = 19, kUnitOctaves = 21,
        kUnitBPM = 22, kUnitBeats = 23, kUnitMilliseconds = 24,
    };

    CAUPlugIn();
    ~CAUPlugIn() override;

    // Instantiates the plug-in of that identity at the sample rate (0 or less:
    // the driver's output rate), loads its default state, activates it and
    // empties its MIDI queue. 2415 when no installed plug-in has the identity
    // or the plug-in cannot be instantiated.
    virtual OSStatus Load(const ComponentDescription& inDescription, float inSampleRate, std::int16_t inEffectType);
    bool IsLoaded() const { return mInstance != nullptr; }
    const ComponentDescription& GetComponentDescription() const { return mDescription; }
    const std::string& GetPlugInURI() const { return mURI; }

    // Whether MIDI events get offsets from their arrival times (off by
    // default); every plug-in without an editor of its own is shown in the
    // generic parameter window.
    static void SetAUDispatchTimeStamp(bool inOn);
    static bool GetAUDispatchTimeStamp();
    static bool GetAUNoEditorsUseAppleGUI() { return false; }

    // ---- Identity -------------------------------------------------------------
    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return mDescription.componentType; }
    float GetEffVersion() const override { return 1.0f; }
    std::uint32_t GetNumOfInputs() const override { return mInstance != nullptr ? mHostChannels : 0; }
    std::uint32_t GetNumOfOutputs() const override { return mInstance != nullptr ? mHostChannels : 0; }
    bool GetIfFeatureNeeded(std::int16_t inFeature) const override;
    std::uint32_t GetIOLatency() const override { return mLatency; }
    std::uint32_t GetNumOfFramesOnBufferOut() const override { return 0; }
    std::uint32_t GetNumOfAudioInputPorts() const { return static_cast<std::uint32_t>(mAudioIn.size()); }
    std::uint32_t GetNumOfAudioOutputPorts() const { return static_cast<std::uint32_t>(mAudioOut.size()); }

    // ---- Parameters -------------------------------------------------------------
    std::uint32_t GetNumOfParameters() const override { return static_cast<std::uint32_t>(mParameters.size()); }
    float GetParameterValue(std::uint32_t inIndex) const override;
    OSStatus GetParameterName(std::uint32_t inIndex, StringPtr outText) const override;
    OSStatus GetParameterLabel(std::uint32_t inIndex, StringPtr outText) const override;
    OSStatus GetParameterDisplay(std::uint32_t inIndex, StringPtr outText) const override;
    OSStatus DoSetParameterValue(std::int32_t inIndex, float inValue) override;
    virtual OSStatus GetParameterInfo(std::uint32_t inIndex, AUParameterInfo* outInfo) const;
    virtual OSStatus GetParameterValueStrings(std::uint32_t inIndex, std::vector<std::string>* outStrings) const;
    virtual bool IsIndexedParameter(std::uint32_t inIndex) const;
    virtual bool IsBooleanParameter(std::uint32_t inIndex) const;
    virtual float AUParameterValueToLinear(float inValue, std::uint32_t inIndex) const;
    virtual float AUParameterValueFromLinear(float inValue, std::uint32_t inIndex) const;
    // The port's own value and symbol (no conversion).
    float GetAUParameterValue(std::uint32_t inIndex) const;
    std::string GetParameterSymbol(std::uint32_t inIndex) const;
    // Whether the plug-in takes parameters as messages on an atom port
    // (patch:writable properties) rather than as control ports: the host
    // offers none of those.
    bool HasMessageParameters() const;

    // ---- Programs (the plug-in's presets) -------------------------------------------
    std::uint32_t GetAUNumOfPrograms() const { return static_cast<std::uint32_t>(mPresetURIs.size()); }
    std::uint32_t GetNumOfPrograms() const override { return static_cast<std::uint32_t>(mProgramNames.size()); }
    // The URI of preset k (empty past the end).
    std::string GetPresetURI(std::uint32_t inIndex) const
    {
        return inIndex < mPresetURIs.size() ? mPresetURIs[inIndex] : std::string();
    }
    OSStatus GetProgramName(std::uint32_t inIndex, StringPtr outName) override;
    OSStatus GetProgramName(StringPtr outName) override;
    std::uint32_t GetCurrentProgram() const override { return mCurrentProgram; }
    OSStatus DoSetCurrentProgram(std::uint32_t inIndex) override;
    OSStatus DoSetProgramName(ConstStringPtr inName) override;

    // ---- State, presets and banks ('AuMg') ---------------------------------------------
    // The whole state as Turtle text (empty without an instance).
    std::string GetStateText();
    // Restores a state written by GetStateText: 2397 when it does not parse
    // or belongs to another plug-in, and nothing changes then.
    OSStatus SetStateText(const std::string& inText);
    OSStatus DoSavePreset(CXStream* inStream) override;
    OSStatus DoSavePresetSelf(CXStream* inStream) override;
    OSStatus DoLoadPreset(CXStream* inStream) override;
    virtual OSStatus DoLoadPresetSelf2(CXStream* inStream);
    OSStatus DoLoadPresetSelf(CXStream* inStream) override;
    OSStatus DoSaveBank(CXStream* inStream) override { return DoSavePreset(inStream); }
    OSStatus DoSaveBankSelf(CXStream* inStream) override { return DoSavePresetSelf(inStream); }
    OSStatus DoLoadBank(CXStream* inStream) override;
    OSStatus DoLoadBankSelf(CXStream* inStream) override { return DoLoadPresetSelf(inStream); }
    using CAudioEffect::DoLoadBank;
    using CAudioEffect::DoLoadPreset;

    // ---- Editor ----------------------------------------------------------------------
    bool HasCustomEditor() const override { return mHasX11UI; }
    bool IsEditorOpen() const override;
    // Opens the plug-in's X11 editor inside the X11 window whose id inParent
    // carries: 'nilP' for no window, -10245 without an instance or editor,
    // 2415 when the editor cannot be made.
    OSStatus EditorOpen(void* inParent) override;
    OSStatus EditorClose() override;
    // The size the open editor asked for (ui:resize); empty before it asked.
    OSStatus GetEditorRect(Rect* outRect) override;
    // On the tick: the editor's idle call, and the parameter values it shows.
    OSStatus EditorIdle() override;
    // The tick: tells the views when the plug-in's values changed, idles the
    // editor, passes a size the editor asked for on as command 139 (width and
    // height), then runs the generator's tick.
    void DoTimePoll(EventRecord* inEvent) override;

    // ---- Processing --------------------------------------------------------------------
    using CAudioEffect::ProcessAudioBuffers;
    OSStatus ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t* outProduced,
                                 std::uint8_t inAdd, float inSampleRate, std::uint8_t inAsync) override;
    // The instrument document's form: in place.
    OSStatus FillAudioBuffers(std::uint32_t inPosition, float** ioBuffers, std::uint16_t inChannels,
                              std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd,
                              float inSampleRate) override;
    OSStatus DoClearProcessorHistorySelf() override;
    // An LV2 instance keeps the rate it was made for: a new rate makes a new
    // instance that takes over the whole state, program and switch.
    OSStatus DoSetSampleRate(std::uint32_t inRate) override;
    OSStatus DoResetBeforeOffLine() override { return CAudioIOProcessor::DoClearProcessorHistory(); }
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;

    // ---- MIDI ----------------------------------------------------------------------------
    // Queues a packet for the next run (any thread but the audio thread).
    OSStatus DoReceiveMIDIPacket(const MIDIPacket* inPacket) override;
    // Audio thread: turns the waiting packets into the MIDI input sequence.
    OSStatus DoMidiPacketsToAUPlugIn(std::uint32_t inSampleRate, std::uint32_t inFrames);
    // The first atom output's sequence after the last run (null without one).
    const LV2_Atom_Sequence* GetOutputSequence() const;

private:
    struct Parameter {
        std::uint32_t port = 0;
        std::string symbol;
        std::string name;
        float minValue = 0.0f;
        float maxValue = 1.0f;
        float defaultValue = 0.0f;
        // The range the plug-in declares (unbounded where it declares none):
        // no value outside it reaches the port.
        float lowest = -HUGE_VALF;
        float highest = HUGE_VALF;
        std::uint32_t unit = kUnitGeneric;
        bool logarithmic = false;
        bool integer = false;
        std::vector<std::pair<float, std::string>> scalePoints;
    };

    void Unload();
    // A preset or bank record: the VST layouts through the effect base,
    // 'AuMg' here, any other tag -9377.
    OSStatus LoadRecord(CXStream* inStream, bool inBank);
    OSStatus SetupPorts();
    void SetupPresets();
    // Restores preset inIndex into the plug-in and makes it the current
    // program; the views are not told.
    OSStatus RestorePreset(std::uint32_t inIndex);
    void ConnectPorts();
    void RestoreState(const LilvState* inState);
    void ApplyControlValues();
    std::uint32_t MeasureLatency();
    const LV2_Feature* const* GetFeatures() const { return mFeatureList.data(); }
    static void SetPortValue(const char* inSymbol, void* inUserData, const void* inValue, std::uint32_t inSize,
                             std::uint32_t inType);
    static const void* GetPortValue(const char* inSymbol, void* inUserData, std::uint32_t* outSize,
                                    std::uint32_t* outType);
    std::int32_t FindControlPort(const char* inSymbol) const;
    // Hands the editor every control value it has not seen yet.
    void SendValuesToEditor();

    const LilvPlugin* mPlugin = nullptr;
    LilvInstance* mInstance = nullptr;
    ComponentDescription mDescription{};
    std::string mURI;
    Str255 mName = {0};
    std::uint32_t mHostChannels = 0;
    std::uint32_t mLatency = 0;
    std::int32_t mLatencyPort = -1;
    bool mHasX11UI = false;

    // Ports by role (port indices).
    std::vector<std::uint32_t> mAudioIn;
    std::vector<std::uint32_t> mAudioOut;
    std::vector<std::uint32_t> mAtomIn;
    std::vector<std::uint32_t> mAtomOut;
    std::vector<std::uint32_t> mControlOut; // control outputs, the latency port among them
    std::int32_t mMidiInPort = -1;
    std::vector<Parameter> mParameters;
    // Per port: its value (control ports) and the value the main thread asks
    // for (control inputs), copied into the port before each run; for a
    // control output, the value the last run left, for the editor.
    std::unique_ptr<float[]> mPortValues;
    std::unique_ptr<std::atomic<float>[]> mPortTargets;
    std::uint32_t mPortCount = 0;
    std::vector<std::int32_t> mParameterOfPort; // -1 for a port that is no parameter
    std::unique_ptr<float[]> mSilence;
    std::unique_ptr<float[]> mScratch;
    std::unique_ptr<float[]> mDry[2];
    std::vector<std::unique_ptr<std::uint64_t[]>> mAtomBuffers; // per atom port, 8-byte aligned
    std::vector<std::uint32_t> mAtomPortOfBuffer;

    // MIDI.
    std::unique_ptr<CMIDIQueue> mMIDIQueue;
    std::uint64_t mLastDispatchTime = 0;

    // Features.
    float mFeatureSampleRate = 44100.0f;
    LV2_Options_Option mOptions[5]{};
    LV2_Log_Log mLog{};
    LV2_State_Map_Path mMapPath{};
    LV2_State_Make_Path mMakePath{};
    std::string mStateFolder;
    std::vector<LV2_Feature> mFeatures;
    std::vector<const LV2_Feature*> mFeatureList;
    CLV2Worker mWorker;

    // Programs.
    std::vector<std::string> mPresetURIs;
    std::vector<std::string> mProgramNames;
    std::uint32_t mCurrentProgram = 0;

    std::unique_ptr<CLV2Editor> mEditor;
};
