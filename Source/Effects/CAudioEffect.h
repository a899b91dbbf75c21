#pragma once
// CAudioEffect: the base of every effect the system runs (built-in effects
// and hosted plug-ins). It is an audio processor that owns a pair of planar
// work buffers and defines the one interface through which the rest of the
// system sees any effect: identity, programs, parameters, opaque state
// chunks, an optional editor, the commands that change programs and
// parameters (133 to 136), saving and loading of programs and banks in the
// fxProgram and fxBank layouts, and its share of the project file.
//
// Programs and parameters change only through the commands, so the views
// follow every step of a load. The work buffers change only under the lock
// (which waits for the audio thread to leave its cycle); nothing on the
// processing path allocates.

#include <cstdint>

#include "CAudioIOProcessor.h"
#include "CEffxPresetUser.h"
#include "CReferenceable.h"
#include "FSRef.h"
#include "StatusCodes.h"

class CAudioEffectBnk;
class CAudioEffectPrg;

// Commands of an effect (DoCommand).
constexpr std::int32_t kEffCmdSetCurrentProgram = 133;  // std::uint32_t* index
constexpr std::int32_t kEffCmdSetParameterValue = 134;  // SetParameterMsg*
constexpr std::int32_t kEffCmdSetProgramName = 135;     // length-byte string
constexpr std::int32_t kEffCmdIdle = 136;
// Notifications that only reach the views.
constexpr std::int32_t kEffMsgChunkReplaced = 137;
constexpr std::int32_t kEffMsgProgramsReplaced = 138;
// The editor asked for a new size (const float[2]: width, height).
constexpr std::int32_t kEffCmdEditorResize = 139;

class CAudioEffect : public CAudioIOProcessor, public CEffxPresetUser, public CReferenceable {
public:
    static constexpr OSType kEffectIDCode = TypeCode("aEff");
    static constexpr float kEffectProjectVersion = 1.1f;
    static constexpr std::uint32_t kDefaultFrameCapacity = 8192;
    static constexpr OSStatus kStatusZeroAllocation = 2395;
    static constexpr OSStatus kStatusProjectWrongKind = 5923;
    static constexpr OSStatus kStatusProjectNewer = 5925;

    struct SetParameterMsg {
        std::int32_t index = 0;
        float value = 0.0f;
    };

    CAudioEffect() = default;
    ~CAudioEffect() override;

    // Buffers of 8192 frames for inChannels channels; 0 channels: 'nilP'.
    virtual OSStatus Initialize(std::uint32_t inChannels);

    // ---- Identity -----------------------------------------------------------
    virtual OSStatus GetEffectName(StringPtr) const { return kStatusUnsupported; }
    virtual OSType GetEffUniqueID() const { return TypeCode("xxxx"); }
    virtual float GetEffVersion() const { return 1.0f; }
    virtual std::int16_t GetEffectType() const { return mEffectType; }
    virtual std::uint32_t GetNumOfInputs() const { return 0; }
    // Output frames per input frame the effect will produce once it runs:
    // an effect whose ratio only takes hold with its first block (a time
    // stretcher) answers the ratio set on it; the others their I/O ratio.
    virtual double GetOffLineIORatio() const { return GetIORatio(); }
    virtual std::uint32_t GetNumOfOutputs() const { return 0; }
    virtual bool GetIfFeatureNeeded(std::int16_t) const { return false; }

    // ---- Programs and parameters --------------------------------------------
    virtual std::uint32_t GetNumOfPrograms() const { return 0; }
    virtual OSStatus GetProgramName(std::uint32_t, StringPtr) { return kStatusUnsupported; }
    virtual OSStatus GetProgramName(StringPtr) { return kStatusUnsupported; }
    virtual std::uint32_t GetCurrentProgram() const { return 0; }
    virtual std::uint32_t GetNumOfParameters() const { return 0; }
    virtual float GetParameterValue(std::uint32_t) const { return 0.0f; }
    virtual OSStatus GetParameterName(std::uint32_t, StringPtr) const { return kStatusUnsupported; }
    virtual OSStatus GetParameterLabel(std::uint32_t, StringPtr) const { return kStatusUnsupported; }
    virtual OSStatus GetParameterDisplay(std::uint32_t, StringPtr) const { return kStatusUnsupported; }
    virtual OSStatus GetIOBufferSize(std::uint32_t* outA, std::uint32_t* outB, std::uint32_t* outC,
                                     std::uint32_t* outD) const;

    // ---- Chunks -------------------------------------------------------------
    virtual bool AcceptsProgramChunks() const { return false; }
    // Hands out the effect's own buffer (valid until the next call) and its
    // length; inPreset 1 for the current program, 0 for the bank.
    virtual OSStatus GetChunk(void** /*outData*/, std::uint8_t /*inPreset*/, std::int32_t* /*outLength*/)
    {
        return kStatusUnsupported;
    }
    virtual OSStatus SetChunk(const void*, std::uint8_t, std::int32_t) { return kStatusUnsupported; }

    // ---- Editor -------------------------------------------------------------
    virtual bool HasCustomEditor() const { return false; }
    virtual bool IsNeedingEditorIdle() const { return mNeedsEditorIdle != 0; }
    virtual bool IsEditorOpen() const { return false; }
    // The editor lives in the window the caller gives (an X11 window id on
    // Linux); the base has none and answers 0 doing nothing.
    virtual OSStatus GetEditorRect(Rect*) { return 0; }
    virtual OSStatus EditorOpen(void*) { return 0; }
    virtual OSStatus EditorClose() { return 0; }
    virtual OSStatus EditorIdle() { return 0; }
    virtual OSStatus EditorDraw(const Rect*) { return 0; }
    virtual OSStatus EditorActivate() { return 0; }
    virtual OSStatus EditorDeactivate() { return 0; }
    virtual OSStatus EditorMouseClick(std::int16_t /*inV*/, std::int16_t /*inH*/) { return 0; }
    virtual OSStatus EditorKeyDownEvent(std::uint32_t, std::uint8_t, std::uint8_t) { return 0; }
    virtual OSStatus EditorKeyUpEvent(std::uint32_t, std::uint8_t, std::uint8_t) { return 0; }
    virtual bool ItIsLoopCompatible() const { return true; }
    virtual bool NeedsKeyStroke() const { return false; }

    virtual float GetSampleRate() const { return mSampleRate; }

    // ---- Banks and programs (presets) ---------------------------------------
    // The effect's default bank file: whether it has a location for one, and
    // that file when it exists (2394 otherwise).
    virtual bool UseDefaultBankFile() const { return false; }
    virtual OSStatus GetDefaultBankFileFSRef(FSRef*) const { return kStatusUnsupported; }
    // Loads the default bank file as a bank when there is one; else nothing.
    virtual OSStatus DoLoadDefaultBank();
    virtual OSStatus DoSaveBank(CXStream* inStream);
    virtual OSStatus DoSavePreset(CXStream* inStream);
    virtual OSStatus DoLoadBank(CXStream* inStream);
    virtual OSStatus DoLoadBank(const CAudioEffectBnk* inBank);
    virtual OSStatus DoLoadPreset(CXStream* inStream);
    virtual OSStatus DoLoadPreset(const CAudioEffectPrg* inProgram);
    // Files: a save replaces the file as a whole (a failed save leaves the old
    // one), programs with type 'AFxP', banks 'AFxB'; a failed load shows its
    // alert (another effect, missing chunk, unreadable), -128 none.
    using CEffxPresetUser::DoLoadBank;
    using CEffxPresetUser::DoLoadPreset;
    using CEffxPresetUser::DoSaveBank;
    using CEffxPresetUser::DoSavePreset;
    OSStatus DoSaveBank(const std::string& inURL, bool inReplacing) override;
    OSStatus DoSavePreset(const std::string& inURL, bool inReplacing) override;
    OSStatus DoLoadBank(const std::string& inURL) override;
    OSStatus DoLoadPreset(const std::string& inURL) override;

    // ---- Buffers ------------------------------------------------------------
    virtual void DeallocateAudioBuffers();
    virtual OSStatus AllocateAudioBuffers(std::uint32_t inFrames, std::uint32_t inChannels);
    std::uint32_t GetChannelCount() const { return mChannels; }
    std::uint32_t GetFrameCapacity() const { return mFrameCapacity; }

    // ---- Operations behind the commands -------------------------------------
    virtual OSStatus DoSetCurrentProgram(std::uint32_t) { return kStatusUnsupported; }
    virtual OSStatus DoSetProgramName(ConstStringPtr) { return kStatusUnsupported; }
    virtual OSStatus DoSetParameterValue(std::int32_t, float) { return kStatusUnsupported; }
    virtual OSStatus DoSaveBankSelf(CXStream*) { return 0; }
    virtual OSStatus DoLoadBankSelf(CXStream*) { return 0; }
    virtual OSStatus DoSavePresetSelf(CXStream*) { return 0; }
    virtual OSStatus DoLoadPresetSelf(CXStream*) { return 0; }
    virtual OSStatus DoEffectIdle() { return 0; }

    // Mixes processed with dry: channel gains on the processed signal, then
    // a copy (balance 1 or more) or m × processed + (1 − m) × dry.
    virtual OSStatus FillOutBufferArray(float* const* inDry, float* const* inProcessed, float* const* outOutput,
                                        std::uint16_t inChannels, std::uint32_t inFrames, std::uint8_t inAdd,
                                        float inBalance);

    // ---- Overrides ----------------------------------------------------------
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    using CAudioIOProcessor::ProcessAudioBuffers;
    // The pass-through of an effect that does not process.
    OSStatus ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t* outProduced,
                                 std::uint8_t inAdd, float inSampleRate, std::uint8_t inAsync) override;
    OSStatus DoClearProcessorHistorySelf() override;
    OSStatus DoSetSampleRate(std::uint32_t inRate) override;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;

protected:
    float** GetInputBuffers() const { return mInputBuffers; }
    float** GetOutputBuffers() const { return mOutputBuffers; }

    std::uint8_t mNeedsEditorIdle = 0;
    std::uint8_t mDisplayChanged = 0;
    std::int16_t mEffectType = 2;
    float mSampleRate = 44100.0f;

private:
    std::uint32_t mChannels = 0;
    float** mInputBuffers = nullptr;
    float** mOutputBuffers = nullptr;
    std::uint32_t mFrameCapacity = 0;
};
