/*
 * Carries the shared life of a built-in effect: naming its programs, finding its default bank,
 * loading programs and banks, and running one block of audio through the kernel. Loads go through
 * the base class, and values replayed from the rows come back through ReplayCommand, which raises
 * mReplayRefused when a setter rejects one. The load functions clear that flag, load, then read it
 * to decide whether to restore the snapshot taken before. The default bank folder is shared by all
 * effects and looked up at most once unless reset. Programs and names must be set up before rows
 * are filled and program 0 is replayed.
 */
#include "CVelmoEffect.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "AppResources.h"
#include "CAppError.h"
#include "CAudioEffectBnk.h"
#include "CAudioEffectPrg.h"
#include "AudioEngineStatus.h"
#include "CNumericalUtilities.h"
#include "CRealTimeGuard.h"
#include "CTimePoller.h"
#include "FileSystem.h"
#include "UserFolders.h"

namespace {

// The folder of the default banks, fixed at start-up; empty when unset.
FSRef gVelmoEffectFolder;
// Records that a lookup was made, even a failed one, so that InitDefaultBankRef does not try to
// create the folder again for each new effect.
bool gVelmoEffectFolderTried = false;

// Writes a length byte followed by the text, without a terminator. A text of 300 bytes is cut to
// 255, the most a length byte can count and a Str255 can hold.
void CopyToStr255(const std::string& inText, StringPtr outName)
{
    const std::size_t length = std::min<std::size_t>(inText.size(), 255);
    outName[0] = static_cast<unsigned char>(length);
    std::memcpy(outName + 1, inText.data(), length);
}

} // namespace

CVelmoEffect::~CVelmoEffect() = default;

// ---- Folder ---------------------------------------------------------------------

OSStatus CVelmoEffect::SetVelmoEffectFolderFSRef(const FSRef* inFolder)
{
    if (inFolder == nullptr)
        return kStatusBadArgument;
    gVelmoEffectFolder = *inFolder;
    gVelmoEffectFolderTried = true;
    return 0;
}

OSStatus CVelmoEffect::InitVelmoEffectFolderFSRef(const FSRef* inFolder)
{
    if (inFolder != nullptr)
        return SetVelmoEffectFolderFSRef(inFolder);
    // Set before the folder is created, so a failure counts as a try as well.
    gVelmoEffectFolderTried = true;
    const std::string folder = FileSystem::Join(
        FileSystem::Join(UserFolders::GetDataRoot(), UserFolders::kApplicationName), UserFolders::kEffectBanksFolderName);
    if (!FileSystem::IsFolder(folder)) {
        if (const OSStatus status = FileSystem::CreateFolders(folder); status != 0) {
            DoErrorDebug(" InitVelmoEffectFolderFSRef() FAILED", status);
            return status;
        }
    }
    gVelmoEffectFolder.path = folder;
    return 0;
}

// Looks at the disk on each call, so a folder removed after start-up no longer counts as
// initialized.
bool CVelmoEffect::IsVelmoEffectFolderInitialized()
{
    return !gVelmoEffectFolder.IsEmpty() && FileSystem::IsFolder(gVelmoEffectFolder.path);
}

void CVelmoEffect::ResetVelmoEffectFolderFSRef()
{
    gVelmoEffectFolder.Clear();
    // Lets the next InitDefaultBankRef look the folder up again.
    gVelmoEffectFolderTried = false;
}

// ---- Programs -------------------------------------------------------------------

std::string CVelmoEffect::GetDefaultProgramName()
{
    std::string name = AppResources::GetIndString(kBuiltInProgramNamesStringList, 3);
    return name.empty() ? std::string("Untitled") : name;
}

void CVelmoEffect::GetListStringOrFallback(std::int16_t inList, std::int16_t inIndex, const char* inFallback,
                                           StringPtr outName)
{
    if (outName == nullptr)
        return;
    std::string text = AppResources::GetIndString(inList, inIndex);
    CopyToStr255(text.empty() ? std::string(inFallback) : text, outName);
}

// Drops the old table and sets the count to 0 before allocating, so a failure leaves the effect
// with no programs rather than a count without names behind it.
OSStatus CVelmoEffect::InitializePrgNamesArray(std::uint32_t inNumOfPrograms)
{
    mProgramNames.reset();
    mNumOfPrograms = 0;
    if (inNumOfPrograms == 0) {
        DoErrorDebug("inNumOfPrograms == 0 into CVelmoEffect::InitializePrgNamesArray!!", kStatusBadArgument);
        inNumOfPrograms = 1;
    }
    mProgramNames.reset(new (std::nothrow) Str255[inNumOfPrograms]);
    if (!mProgramNames) {
        DoErrorDebug("CVelmoEffect::InitializePrgNamesArray FAILED!!", kStatusMemFull);
        return kStatusMemFull;
    }
    mNumOfPrograms = inNumOfPrograms;
    NameAllPrograms(GetDefaultProgramName());
    return 0;
}

// Each step runs only if the one before it succeeded. The poller comes last, so an effect whose
// set-up failed is never registered with it.
OSStatus CVelmoEffect::InitializeProgramsAndBuffers()
{
    OSStatus status = InitializePrgNamesArray(kDefaultNumOfPrograms);
    if (status == 0)
        status = InitializePrgBank();
    if (status == 0)
        status = AllocateAudioBuffers(kDefaultFrameCapacity, kWorkChannels);
    if (status == 0)
        CTimePoller::AddReceiverToTimePoller(this);
    return status;
}

OSStatus CVelmoEffect::ClearAlgorithmHistories(std::initializer_list<CAlgorithmInPlace*> inAlgorithms)
{
    // Held over the whole loop, so no block is processed with some histories cleared and others
    // still old.
    StLockableLocker lock(*this);
    for (CAlgorithmInPlace* algorithm : inAlgorithms)
        if (algorithm != nullptr)
            algorithm->ClearHistory();
    return 0;
}

// Expects InitializePrgNamesArray to have run, since NameAllPrograms does nothing without a name
// table. The rows are filled before program 0 is selected because the selection replays their
// values.
OSStatus CVelmoEffect::InitializeRowBank(CBuiltInProgramRows& ioRows, const float* inDefaults, std::uint32_t inFields)
{
    OSStatus status = ioRows.Initialize(kDefaultNumOfPrograms, inDefaults, inFields);
    if (status == 0) {
        NameAllPrograms(GetDefaultProgramName());
        status = InitDefaultBankRef();
    }
    if (status == 0)
        status = DoSetCurrentProgram(0);
    if (status != 0)
        DoErrorDebug("Error: [CVelmoEffect::InitializeRowBank] FAILED", status);
    return status;
}

void CVelmoEffect::NameAllPrograms(const std::string& inName)
{
    if (!mProgramNames)
        return;
    for (std::uint32_t i = 0; i < mNumOfPrograms; ++i)
        CopyToStr255(inName, mProgramNames[i]);
}

// Works out where the default bank would lie without asking whether the file exists;
// GetDefaultBankFileFSRef checks that at each call. Having no usable folder or file name is not an
// error: the answer is 0 and mUseDefaultBank stays 0.
OSStatus CVelmoEffect::InitDefaultBankRef()
{
    Str255 name = {0};
    const OSStatus status = GetEffectName(name);
    if (status != 0) {
        DoErrorDebug(" GetDefaultBankFileFSSpec() FAILED", status);
        return status;
    }
    mUseDefaultBank = 0;
    mDefaultBank.Clear();
    if (!gVelmoEffectFolderTried)
        InitVelmoEffectFolderFSRef(nullptr);
    if (!IsVelmoEffectFolderInitialized())
        return 0;
    // name[0] is the length and the text starts at name[1], so the length has to be passed: an
    // effect named "Echo" gives 4 and "Echo.bnk".
    std::string fileName(reinterpret_cast<const char*>(name + 1), name[0]);
    fileName += ".bnk";
    if (!FileSystem::IsValidName(fileName))
        return 0;
    mDefaultBank.path = FileSystem::Join(gVelmoEffectFolder.path, fileName);
    mUseDefaultBank = 1;
    return 0;
}

OSStatus CVelmoEffect::GetDefaultBankFileFSRef(FSRef* outFile) const
{
    if (outFile == nullptr) {
        DoErrorDebug(" GetDefaultBankFileFSRef() FAILED", kStatusNilPointer);
        return kStatusNilPointer;
    }
    if (mDefaultBank.IsEmpty() || !FileSystem::Exists(mDefaultBank.path) || FileSystem::IsFolder(mDefaultBank.path))
        return kStatusUnsupported;
    *outFile = mDefaultBank;
    return 0;
}

// The fallback name is written first, so outName holds a valid string even when the answer is an
// error.
OSStatus CVelmoEffect::GetProgramName(std::uint32_t inIndex, StringPtr outName)
{
    if (outName == nullptr)
        return kStatusNilPointer;
    GetListStringOrFallback(kDefaultNamesStringList, 12, "Untitled", outName);
    if (!mProgramNames)
        return kStatusUnsupported;
    if (inIndex >= mNumOfPrograms)
        return kStatusBuiltInIndexPastEnd;
    // Copies the length byte and the text only: 5 bytes for a name of 4.
    std::memcpy(outName, mProgramNames[inIndex], static_cast<std::size_t>(mProgramNames[inIndex][0]) + 1);
    return 0;
}

OSStatus CVelmoEffect::GetProgramName(StringPtr outName)
{
    if (outName == nullptr)
        return kStatusNilPointer;
    GetListStringOrFallback(kDefaultNamesStringList, 12, "Untitled", outName);
    if (!mProgramNames)
        return kStatusUnsupported;
    // A table that exists has at least one entry, so the subtraction cannot wrap. An index past
    // the end shows the last name here, where the indexed overload answers an error.
    const std::uint32_t index = std::min(mCurrentProgram, mNumOfPrograms - 1);
    std::memcpy(outName, mProgramNames[index], static_cast<std::size_t>(mProgramNames[index][0]) + 1);
    return 0;
}

OSStatus CVelmoEffect::DoSetProgramName(ConstStringPtr inName)
{
    if (!mProgramNames)
        return kStatusUnsupported;
    if (inName == nullptr)
        return kStatusBadArgument;
    // InitializePrgNamesArray keeps mCurrentProgram, so a smaller table can leave it past the end.
    if (mCurrentProgram >= mNumOfPrograms)
        return kStatusBuiltInIndexPastEnd;
    std::memcpy(mProgramNames[mCurrentProgram], inName, static_cast<std::size_t>(inName[0]) + 1);
    return 0;
}

bool CVelmoEffect::GetIfFeatureNeeded(std::int16_t inFeature) const
{
    if (inFeature == 1)
        return true;
    if (inFeature == 2)
        return GetNumOfPrograms() != 0;
    return false;
}

OSStatus CVelmoEffect::DoLoadBank(const CAudioEffectBnk* inBank)
{
    if (inBank == nullptr)
        return kStatusNilPointer;
    // Compares parameter counts before anything is changed, so a bank refused here needs no
    // restoring. Program positions in a bank start at 1. Chunk banks and banks with another unique
    // ID are not checked here and go on to the base.
    if (!inBank->IsUsingChunk() && inBank->GetEffUniqueID() == GetEffUniqueID()) {
        for (std::int32_t i = 1; i <= inBank->GetNumOfPrograms(); ++i) {
            CAudioEffectPrg* program = nullptr;
            if (inBank->GetAudioEffectPrgAt(i, &program) != 0 || program == nullptr ||
                program->GetNumOfPrms() != static_cast<std::int32_t>(GetNumOfParameters()))
                return kStatusFxForeignEffect;
        }
    }
    if (inBank->IsUsingChunk() || mReadingProject)
        return CAudioEffect::DoLoadBank(inBank);
    // The bank as it is, put back when the effect refuses a value of the new
    // one: a damaged bank would otherwise be half in effect, its refused
    // values kept in the programs and shown while the sound goes on without
    // them.
    CAudioEffectBnk before;
    const bool kept = before.Initialize(this) == 0;
    // Cleared so that a refusal from an earlier replay is not blamed on this bank.
    mReplayRefused = false;
    OSStatus status = CAudioEffect::DoLoadBank(inBank);
    if (status == 0) {
        // Only the current program is replayed by the load: each of the
        // others is replayed once so that its values meet the setters too.
        const std::uint32_t current = GetCurrentProgram();
        // Only programs present on both sides are replayed: a bank of 20 loaded into 16 programs
        // replays 16.
        const std::int64_t count =
            std::min<std::int64_t>(inBank->GetNumOfPrograms(), static_cast<std::int64_t>(GetNumOfPrograms()));
        for (std::int64_t i = 0; i < count; ++i) {
            auto index = static_cast<std::uint32_t>(i);
            if (index != current)
                DoCommand(kEffCmdSetCurrentProgram, &index);
        }
        // Selected last, so the effect ends on the program that the load left current, with that
        // program's values in force.
        std::uint32_t index = current;
        DoCommand(kEffCmdSetCurrentProgram, &index);
    }
    if (status == 0 && mReplayRefused) {
        // Calls the base directly, so the old bank goes back without passing through these checks
        // again.
        if (kept)
            CAudioEffect::DoLoadBank(&before);
        status = kStatusFxBadRecord;
    }
    // Putting the old bank back replays values too and may raise the flag once more.
    mReplayRefused = false;
    return status;
}

// Follows DoLoadBank for a single program: the count check comes first, then a snapshot of the
// current program, the load, and the snapshot put back if a value was refused.
OSStatus CVelmoEffect::DoLoadPreset(const CAudioEffectPrg* inProgram)
{
    if (inProgram == nullptr)
        return kStatusNilPointer;
    if (!inProgram->IsUsingChunk() && inProgram->GetEffUniqueID() == GetEffUniqueID() &&
        inProgram->GetNumOfPrms() != static_cast<std::int32_t>(GetNumOfParameters()))
        return kStatusFxForeignEffect;
    if (inProgram->IsUsingChunk())
        return CAudioEffect::DoLoadPreset(inProgram);
    // The program as it is, put back when the effect refuses a value of the
    // new one (see DoLoadBank).
    CAudioEffectPrg before;
    const bool kept = before.Initialize(this, GetCurrentProgram()) == 0;
    mReplayRefused = false;
    OSStatus status = CAudioEffect::DoLoadPreset(inProgram);
    if (status == 0 && mReplayRefused) {
        if (kept)
            CAudioEffect::DoLoadPreset(&before);
        status = kStatusFxBadRecord;
    }
    mReplayRefused = false;
    return status;
}

OSStatus CVelmoEffect::DoSetSampleRate(std::uint32_t inRate)
{
    const float before = mSampleRate;
    const OSStatus status = CAudioEffect::DoSetSampleRate(inRate);
    // Without a real change of rate, or before any programs exist, there is nothing to remake or
    // replay.
    if (status != 0 || mSampleRate == before || mNumOfPrograms == 0)
        return status;
    // Has to come before the replay, whose values are set on the objects remade here.
    if (const OSStatus remade = RemakeForSampleRate(); remade != 0)
        return remade;
    // A value the lines cannot hold at the new rate stays as it was; that is
    // no refusal of a later program or bank load.
    const bool refused = mReplayRefused;
    DoSetCurrentProgram(mCurrentProgram);
    mReplayRefused = refused;
    return 0;
}

OSStatus CVelmoEffect::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    // While this is set, DoLoadBank hands the bank straight to the base, so a refused value does
    // not undo the load. It is cleared whether or not the read succeeds.
    mReadingProject = true;
    const OSStatus status = CAudioEffect::ReadProjectData(inStream, outLength);
    mReadingProject = false;
    return status;
}

// ---- Replay ---------------------------------------------------------------------

OSStatus CVelmoEffect::ReplayCommand(std::int32_t inCommand, void* inValue)
{
    const OSStatus status = DoCommand(inCommand, inValue);
    // Only this status marks the load as refused; other failures are just returned to the caller.
    if (status == kStatusBadArgument)
        mReplayRefused = true;
    return status;
}

OSStatus CVelmoEffect::PassChannelGainCommand(std::int32_t inCommand, void* inParam)
{
    const OSStatus status = CAudioEffect::DoCommandSelf(inCommand, inParam);
    return status == kStatusNothingChanged ? 0 : status;
}

// ---- The built-in processing frame ---------------------------------------------------

OSStatus CVelmoEffect::ProcessAudioBuffers(std::uint32_t, float** inInput, float** outOutput,
                                           std::uint16_t inChannels, std::uint32_t inFrames,
                                           std::uint32_t* outProduced, std::uint8_t inAdd, float, std::uint8_t)
{
    // Set first, so every early return reports 0 frames produced.
    if (outProduced != nullptr)
        *outProduced = 0;
    if (inFrames == 0)
        return kStatusBuiltInZeroFrames;
    // A change of what the kernel reads waits for this call to leave.
    const StRealTimeTryReader entry(GetGuard());
    OSStatus status = entry.Entered() ? 0 : kStatusLocked;
    // Channels beyond the two work buffers are left out: a block of 6 is processed as 2.
    const std::uint16_t channels = std::min<std::uint16_t>(inChannels, kWorkChannels);
    float** work = GetOutputBuffers();
    // Later checks overwrite the status of earlier ones. With both DSP objects and buffers
    // missing, an effect that checks its objects first answers kStatusMissingObject, and one that
    // checks them last answers its own missing-object status.
    if (ChecksDSPObjectsFirst() && !HasDSPObjects())
        status = GetMissingDSPStatus();
    if (GetInputBuffers() == nullptr || work == nullptr)
        status = kStatusMissingObject;
    if (channels > GetChannelCount())
        status = kStatusBuiltInTooManyChannels;
    if (!ChecksDSPObjectsFirst() && !HasDSPObjects())
        status = GetMissingDSPStatus();
    // The caller keeps blocks within the buffers; a longer one is refused.
    if (status == 0 && inFrames > GetFrameCapacity())
        status = kStatusFewerFramesCopied;
    // Being switched off outranks every other status. The meters are reset so that they do not go
    // on showing the last block.
    if (!IsAudioGeneratorOn() || status != 0) {
        SetLastVMeterLevels(nullptr, 0, 0);
        return IsAudioGeneratorOn() ? status : kStatusBuiltInEffectOff;
    }
    if (inInput == nullptr || outOutput == nullptr || channels == 0)
        return 0;
    for (std::uint16_t c = 0; c < channels; ++c) {
        if (inInput[c] == nullptr || outOutput[c] == nullptr)
            return 0;
    }
    CNumericalUtilities::CopyBufferArray(inInput, work, channels, inFrames, 0);
    // Bypass skips the kernel and the program balance only; the output stage below still applies
    // the channel gains and the processor balance.
    if (!IsEffectBypassON()) {
        ProcessKernel(inInput, work, channels, inFrames);
        const float balance = GetKernelProgramBalance();
        if (balance < 1.0f) {
            const float dry = 1.0f - balance;
            // Mixes against the untouched input: with a balance of 0.25, a processed 0.8 and an
            // input of 0.4 give 0.2 + 0.3 = 0.5.
            for (std::uint16_t c = 0; c < channels; ++c)
                for (std::uint32_t i = 0; i < inFrames; ++i)
                    work[c][i] = balance * work[c][i] + dry * inInput[c][i];
        }
    }
    FillOutBufferArray(inInput, work, outOutput, channels, inFrames, inAdd, GetExfBalance());
    if (outProduced != nullptr)
        *outProduced = inFrames;
    // Measured after the output is filled, so the meters show the signal with gains and balance
    // applied.
    SetLastVMeterLevels(outOutput, channels, inFrames);
    return 0;
}
