#pragma once
// CVelmoEffect: the base of the effects the program implements itself
// (equaliser, delays, chorus, stereoizer, envelopes and the others). Beside
// the effect base it keeps the program names, the program count and current
// program, and the location of the effect type's default bank file in the
// "Effect Banks" folder (only read, never written).
//
// The contract every built-in effect follows:
// - Its programs are rows of values inside the effect; a program change
//   replays the row to the effect itself as its own setter commands (through
//   DoCommand), so the views follow each value; while a replay runs the
//   program-applied flag is clear and the setters do not record into the row.
// - It processes through one frame (ProcessAudioBuffers here): status checks,
//   the input copied to the work buffers, the effect's kernel (unless
//   bypassed), the program balance when the effect has one, then the output
//   filled with the channel gains and the processor balance.
// - A program or bank reaches it only when its parameter count is the
//   effect's own: the feedback Delay and the DualDelay share one unique ID,
//   and the one's data would otherwise load into the other.
//
// Main thread: everything but ProcessAudioBuffers, which runs on the audio
// thread (or the off-line processing call) and neither allocates, locks nor
// throws.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "CAlgorithmInPlace.h"
#include "CBuiltInProgramRows.h"
#include "CAudioEffect.h"
#include "FSRef.h"

// Status codes of the built-in effects.
constexpr OSStatus kStatusBuiltInIndexPastEnd = 2407;     // program, parameter or band index past the end
constexpr OSStatus kStatusBuiltInTooManyChannels = -9379; // more channels than the effect has buffers for
constexpr OSStatus kStatusBuiltInEffectOff = -9382;       // the effect is switched off
constexpr OSStatus kStatusBuiltInZeroFrames = -9380;      // a block of 0 frames

// String lists of the built-in effects: their names, and program names.
constexpr std::int16_t kBuiltInEffectNamesStringList = 1004;
constexpr std::int16_t kBuiltInProgramNamesStringList = 6188;
constexpr std::int16_t kDefaultNamesStringList = 6003;

class CVelmoEffect : public CAudioEffect {
public:
    static constexpr std::uint32_t kDefaultNumOfPrograms = 16;
    static constexpr std::uint32_t kWorkChannels = 2;

    CVelmoEffect() = default;
    ~CVelmoEffect() override;

    // ---- The folder of the default banks (main thread, once at start-up) ----
    // Null answers 2397; otherwise the folder becomes the given one.
    static OSStatus SetVelmoEffectFolderFSRef(const FSRef* inFolder);
    // With a folder: as SetVelmoEffectFolderFSRef. Without: the program's
    // "Effect Banks" folder, created when missing.
    static OSStatus InitVelmoEffectFolderFSRef(const FSRef* inFolder);
    static bool IsVelmoEffectFolderInitialized();
    // Forgets the folder (tests that move VELMORA_HOME).
    static void ResetVelmoEffectFolderFSRef();

    // ---- Programs -----------------------------------------------------------
    // n entries named with the default program name (0 counts as 1); the
    // current program index is kept.
    virtual OSStatus InitializePrgNamesArray(std::uint32_t inNumOfPrograms);
    // The effect's program rows from their defaults (each effect its own).
    virtual OSStatus InitializePrgBank() { return 0; }
    // The default bank file's location: the effect's name followed by ".bnk"
    // in the folder of the default banks.
    virtual OSStatus InitDefaultBankRef();

    bool UseDefaultBankFile() const override { return mUseDefaultBank != 0; }
    OSStatus GetDefaultBankFileFSRef(FSRef* outFile) const override;
    std::uint32_t GetNumOfPrograms() const override { return mNumOfPrograms; }
    std::uint32_t GetCurrentProgram() const override { return mCurrentProgram; }
    OSStatus GetProgramName(std::uint32_t inIndex, StringPtr outName) override;
    OSStatus GetProgramName(StringPtr outName) override;
    OSStatus DoSetProgramName(ConstStringPtr inName) override;
    bool GetIfFeatureNeeded(std::int16_t inFeature) const override;

    // A program or bank of another parameter count is refused (-9377); one
    // with a value the effect's setters refuse (out of the parameter's range)
    // is refused with kStatusFxBadRecord and the effect is left as it was.
    using CAudioEffect::DoLoadBank;
    using CAudioEffect::DoLoadPreset;
    OSStatus DoLoadBank(const CAudioEffectBnk* inBank) override;
    OSStatus DoLoadPreset(const CAudioEffectPrg* inProgram) override;
    // A project's bank loads as it was stored, a value the effect leaves aside
    // included (it was aside when the project was saved too): the effect is
    // not lost from the project for it.
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    // A new rate replays the current program, so that what is set in hertz
    // and milliseconds sounds the same at the new rate.
    OSStatus DoSetSampleRate(std::uint32_t inRate) override;

    // ---- Processing (the built-in frame) ------------------------------------
    using CAudioEffect::ProcessAudioBuffers;
    OSStatus ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t* outProduced,
                                 std::uint8_t inAdd, float inSampleRate, std::uint8_t inAsync) override;

    // The default program name: text 3 of list 6188, else "Untitled".
    static std::string GetDefaultProgramName();
    // Text inIndex of list inList, else the fallback, as a length-byte string.
    static void GetListStringOrFallback(std::int16_t inList, std::int16_t inIndex, const char* inFallback,
                                        StringPtr outName);

protected:
    // The kernel: the work buffers hold the input on entry (inInput is the
    // input itself); the kernel leaves the processed signal in them.
    virtual void ProcessKernel(float* const* inInput, float* const* ioWork, std::uint16_t inChannels,
                               std::uint32_t inFrames) = 0;
    // Whether the DSP objects the kernel needs exist.
    virtual bool HasDSPObjects() const = 0;
    // The status of missing DSP objects, and whether that check comes before
    // the buffer checks (the last failing check wins).
    virtual OSStatus GetMissingDSPStatus() const { return kStatusBuffersNotReady; }
    virtual bool ChecksDSPObjectsFirst() const { return false; }
    // The program balance mixed back after the kernel; 1.0 or more: none.
    virtual float GetKernelProgramBalance() const { return 1.0f; }
    // Remakes what is sized in samples for the sample rate just set, before
    // the current program replays at that rate.
    virtual OSStatus RemakeForSampleRate() { return 0; }

    // The end of a built-in effect's Initialize: 16 programs, the bank,
    // work buffers of 8192 frames for 2 channels, then the time poller.
    OSStatus InitializeProgramsAndBuffers();
    // Clears the history of each DSP object given (null ones are skipped) with
    // the audio thread kept out; answers 0.
    OSStatus ClearAlgorithmHistories(std::initializer_list<CAlgorithmInPlace*> inAlgorithms);
    // A bank of program rows from one default row: 16 rows, the default
    // program names, the default bank's location, program 0 replayed.
    OSStatus InitializeRowBank(CBuiltInProgramRows& ioRows, const float* inDefaults, std::uint32_t inFields);
    // Every program of the name table (when there is one) takes the name.
    void NameAllPrograms(const std::string& inName);
    // Sends a replayed value to the effect itself; a gain command that changes
    // nothing still reaches the views. A setter that answers
    // kStatusBadArgument refused the value: the load being replayed is refused.
    OSStatus ReplayCommand(std::int32_t inCommand, void* inValue);
    // A setter that leaves a value out of its range aside without saying so
    // in its answer notes it here, so that the load being replayed is refused.
    void NoteRefusedValue() { mReplayRefused = true; }
    // Commands 104 and 105 with the "nothing changed" answer turned into 0,
    // so the views follow the replay of an unchanged gain.
    OSStatus PassChannelGainCommand(std::int32_t inCommand, void* inParam);

    std::uint8_t mProgramApplied = 1;
    std::uint32_t mCurrentProgram = 0;

private:
    std::unique_ptr<Str255[]> mProgramNames;
    std::uint32_t mNumOfPrograms = 0;
    std::uint8_t mUseDefaultBank = 0;
    FSRef mDefaultBank;
    bool mReplayRefused = false; // a replay since the last program or bank load met a refused value
    bool mReadingProject = false;
};
