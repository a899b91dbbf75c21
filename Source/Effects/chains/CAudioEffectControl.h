#pragma once
// CAudioEffectControl: one effect slot of a chain (or of an instrument
// document). It holds at most one effect at a time: a built-in effect made
// through the table of built-in creators, a VST plug-in through the VST
// manager or a plug-in unit through the unit manager (both reached through
// CSlotPlugInManager). It replaces and disposes the effect, forwards
// commands, programs, MIDI and the sample rate to it, owns its editor window
// (made through the window factory the application installs), runs it on
// the audio thread and stores itself in project data ('aeCt').
//
// Threads: ProcessAudioBuffers runs on the audio thread and never
// allocates, locks or throws; the MIDI input thread hands packets to a
// plug-in; everything else runs on the main thread. Every change of the
// effect or of the buffers raises the slot's lock and waits for the audio
// cycles under way to leave before it changes or frees anything; the audio
// thread answers 3290 for a locked slot.
//
// Reading project data builds the new effect apart and swaps it in only once
// the whole record has been read: a damaged record leaves the slot as it was.

#include <cstdint>
#include <memory>

#include "CAudioIOProcessor.h"
#include "CEffectSlotWindow.h"

class CAudioEffect;
class CPlugInFolder;
class CSlotPlugInManager;

// Commands of a slot (DoCommand).
constexpr std::int32_t kSlotCmdNewEffect = 133;         // CAudioEffectControl::NewEffectMsg*
constexpr std::int32_t kSlotCmdDisposeEffect = 134;
constexpr std::int32_t kSlotCmdSetProgram = 137;        // std::uint32_t* program
constexpr std::int32_t kSlotCmdSetProgramName = 138;    // length-byte string
constexpr std::int32_t kSlotCmdOpenEditWnd = 139;
constexpr std::int32_t kSlotCmdCloseEditWnd = 140;
constexpr std::int32_t kSlotCmdSetPreGainLeft = 141;    // float*
constexpr std::int32_t kSlotCmdSetPreGainRight = 142;   // float*
constexpr std::int32_t kSlotCmdSetVMeterMonitor = 143;  // std::int32_t*
constexpr std::int32_t kSlotCmdSetManagerToGainGUI = 144;
constexpr std::int32_t kSlotCmdLoadPreset = 145;
constexpr std::int32_t kSlotCmdSavePreset = 146;
constexpr std::int32_t kSlotCmdLoadBank = 147;
constexpr std::int32_t kSlotCmdSaveBank = 148;
// View message: the effect's settings changed as a whole.
constexpr std::int32_t kSlotMsgRefresh = 150;

class CAudioEffectControl : public CAudioIOProcessor {
public:
    static constexpr OSType kSlotIDCode = TypeCode("aeCt");
    static constexpr float kCAudioEffectControlProjectVers3 = 4.1f;
    static constexpr float kCAudioEffectControlProjectVers2 = 2.1f;
    static constexpr float kProjectVers1 = 1.1f;

    static constexpr OSStatus kStatusUnknownEffectID = -9374;
    static constexpr OSStatus kStatusNoInstance = 2415;
    static constexpr OSStatus kStatusNoEffectForProgram = -9377;
    static constexpr OSStatus kStatusZeroFrames = -9380;
    static constexpr OSStatus kStatusVSTNotInstalled = -9372;
    static constexpr OSStatus kStatusUnitNotInstalled = -9371;
    static constexpr OSStatus kStatusZeroLength = 2395;
    static constexpr OSStatus kStatusWrongKind = 5923;

    enum Kind : std::int32_t {
        kKindNone = 0,
        kKindBuiltIn = 1,
        kKindVSTEffect = 2,
        kKindVSTInstrument = 3,
        kKindUnitEffect = 4,
        kKindUnitInstrument = 5,
    };

    struct NewEffectMsg {
        std::int32_t kind = kKindNone;
        std::int32_t id = 0; // built-in ID for kind 1, list index for kinds 2 to 5
    };

    CAudioEffectControl();
    ~CAudioEffectControl() override;

    // Buffers for inFrames frames and 2 channels; with inChainSlots above 0 a
    // chain of that many slots of its own, switched on.
    virtual OSStatus Initialize(std::uint32_t inChainSlots, std::uint32_t inFrames);

    // ---- Queries ------------------------------------------------------------
    std::int32_t GetAudioEffectType() const { return mKind; }
    std::int32_t GetAudioEffectID() const { return mEffectID; }
    bool IsAudioEffectLoaded() const { return mEffect != nullptr; }
    CAudioEffect* GetAudioEffect() const { return mEffect; }
    CEffectSlotWindow* GetEditorWindow() const { return mWindow.get(); }
    // "No Effect" for an empty slot, else the effect's name.
    virtual OSStatus GetAudioEffectName(StringPtr outName) const;
    virtual std::uint32_t GetNumOfPrograms() const;
    virtual std::uint32_t GetCurrentProgram() const;
    virtual OSStatus GetProgramName(std::uint32_t inProgram, StringPtr outName) const;
    virtual std::int32_t GetVMeterMonitorFlag() const { return mMeterMonitor; }
    void GetPrecEffectChannelGain(float* outLeft, float* outRight) const;
    float GetEffectInputChannelGain(std::uint16_t inChannel) const;
    std::uint32_t GetBufferFrames() const { return mBufferFrames; }

    // Plug-in list access through the managers installed at the time of the
    // call (a slot made before start-up installs them offers them as well):
    // 0 or false without one, the names -10245.
    virtual std::uint32_t GetNumOfVSTEffects() const;
    virtual OSStatus GetVSTEffectName(std::uint32_t inIndex, StringPtr outName) const;
    virtual OSStatus GetVSTSynthName(std::uint32_t inIndex, StringPtr outName) const;
    virtual bool GetVSTIndexByUniqueID(std::uint16_t inInstrument, std::int32_t inUniqueID,
                                       std::uint32_t* outIndex) const;
    // The list index of the loaded VST effect (kind 2) or instrument (kind 3).
    virtual bool GetVSTEffxIndex(std::uint32_t* outIndex) const;
    virtual bool GetVSTInstIndex(std::uint32_t* outIndex) const;
    virtual std::uint32_t GetNumOfAUEffects() const;
    virtual OSStatus GetAUEffectName(std::uint32_t inIndex, StringPtr outName) const;
    virtual OSStatus GetAUSynthName(std::uint32_t inIndex, StringPtr outName) const;
    // The effects in vendor folders as the plug-in menus group them; null
    // without a manager or folders.
    const CPlugInFolder* GetVSTEffectFolders() const;
    const CPlugInFolder* GetAUEffectFolders() const;

    std::uint32_t GetIOLatency() const override;
    bool MustRenderRealTimeOnly() const override;

    // ---- Operations ---------------------------------------------------------
    virtual OSStatus AllocateAudioBuffers(std::uint32_t inFrames, std::uint32_t inChannels);
    virtual void DeallocateAudioBuffers();
    virtual OSStatus DoNewEffect(const NewEffectMsg* inMsg);
    virtual OSStatus DoDisposeEffect();
    virtual OSStatus DoNewIntEffect(std::int32_t inID);
    virtual OSStatus DoNewVSTPlugIn(std::int32_t inIndex, std::uint8_t inInstrument);
    virtual OSStatus DoNewAUPlugIn(std::int32_t inIndex, std::uint8_t inInstrument);
    virtual OSStatus DoSetProgram(std::uint32_t inProgram);
    virtual OSStatus DoSetProgramName(ConstStringPtr inName);
    virtual OSStatus DoOpenEditWnd();
    virtual OSStatus DoCloseEditWnd();
    // 0 when the stored gain changed, 2399 when unchanged or for a channel above 1.
    virtual OSStatus DoSetPrecEffectChannelGain(const SetGainMsg* inGain, std::uint16_t inChannel);
    virtual OSStatus DoSetVMeterMonitorFlag(std::int32_t inFlag);

    OSStatus DoTurnOn(std::uint8_t inOn) override;
    OSStatus DoClearProcessorHistorySelf() override;
    OSStatus DoSetSampleRate(std::uint32_t inRate) override;
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    using CManager::DoCommand;
    OSStatus DoReceiveMIDIPacket(const MIDIPacket* inPacket) override;

    // ---- Audio (audio thread) -----------------------------------------------
    using CAudioIOProcessor::ProcessAudioBuffers;
    OSStatus ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t* outProduced,
                                 std::uint8_t inAdd, float inSampleRate, std::uint8_t inAsync) override;
    // As a generator: processes the buffers in place.
    OSStatus FillAudioBuffers(std::uint32_t inPosition, float** ioBuffers, std::uint16_t inChannels,
                              std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd,
                              float inSampleRate) override;

    // ---- Project data -------------------------------------------------------
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    // Reads a record into this slot as it stands (the chain reads into fresh
    // slots it keeps only when the whole chain was read).
    OSStatus ReadRecordInPlace(CXStream* inStream);

private:
    static CSlotPlugInManager* VSTManager();
    static CSlotPlugInManager* AUManager();
    std::uint32_t CurrentSampleRate() const;
    // Makes the window of the effect through the installed factory.
    void MakeWindow(CEffectSlotWindow::Kind inKind, const char* inTitle);
    // Hands the effect back to where it came from and forgets it.
    void ReleaseEffect();
    // Writes the slot's buffers and its chain's once, under the slot's lock,
    // before an effect in the slot makes the audio thread use them: their
    // pages come from the system untouched, and a page fault on the audio
    // thread could wait for the address space's lock.
    void BringBuffersIn();
    // After a creator made an effect (or left the slot empty).
    void AfterNewEffect();
    // Takes the effect, window and settings of inOther (a slot that read a
    // record apart), leaving it empty.
    void TakeEffectFrom(CAudioEffectControl& inOther);

    // The manager that made the plug-in the slot holds (it takes it back).
    CSlotPlugInManager* mEffectManager = nullptr;
    CAudioEffect* mEffect = nullptr;
    std::unique_ptr<CEffectSlotWindow> mWindow;
    std::int32_t mKind = kKindNone;
    std::int32_t mEffectID = 0;
    float mPreGain[2] = {0.0f, 0.0f};
    std::int32_t mMeterMonitor = 1;
    float* mEffectOut[2] = {nullptr, nullptr};
    float* mChainOut[2] = {nullptr, nullptr};
    std::int32_t mBufferChannels = 0;
    std::uint32_t mBufferFrames = 0;
    bool mBuffersIn = false;
    std::uint32_t mSampleRate = 0;
    std::uint32_t mChainSlots = 0;
};
