/*
 * Gives an audio effect its default behaviour: work buffers, a pass-through process call,
 * parameter and program commands, and storage of banks, presets and project data. The buffers
 * change under the object's lock, and processing refuses a call while that lock is held. Loading
 * runs in layers: a path is opened as a file, the file is parsed as a stream into a bank or
 * program object, and that object is applied through DoCommand or SetChunk. Saving to a path
 * writes a temporary file that replaces the target at the end.
 */
#include "CAudioEffect.h"

#include <algorithm>

#include "AtomicReplace.h"
#include "CAppError.h"
#include "CAudioEffectBnk.h"
#include "CAudioEffectPrg.h"
#include "CFile.h"
#include "CNumericalUtilities.h"
#include "CUtilities.h"
#include "CXStream.h"
#include "EffectAlerts.h"
#include "FileForks.h"
#include "FileSystem.h"
#include "LException.h"
#include "StatusCodes.h"

CAudioEffect::~CAudioEffect()
{
    DeallocateAudioBuffers();
}

// Releases the old buffers before checking the channel count, so a call with zero channels fails
// and leaves the effect without buffers. The calls inside take the lock again, so it has to nest.
OSStatus CAudioEffect::Initialize(std::uint32_t inChannels)
{
    StLockableLocker lock(*this);
    DeallocateAudioBuffers();
    if (inChannels == 0)
        return kStatusNilPointer;
    return AllocateAudioBuffers(kDefaultFrameCapacity, inChannels);
}

void CAudioEffect::DeallocateAudioBuffers()
{
    StLockableLocker lock(*this);
    const auto channels = static_cast<std::uint16_t>(mChannels);
    CUtilities::DisposeBufferArray(mInputBuffers, channels);
    CUtilities::DisposeBufferArray(mOutputBuffers, channels);
    mChannels = 0;
    mFrameCapacity = 0;
}

OSStatus CAudioEffect::AllocateAudioBuffers(std::uint32_t inFrames, std::uint32_t inChannels)
{
    DeallocateAudioBuffers();
    StLockableLocker lock(*this);
    if (inFrames == 0 || inChannels == 0 || inChannels > UINT16_MAX)
        return kStatusZeroAllocation;
    const auto channels = static_cast<std::uint16_t>(inChannels);
    OSStatus status = CUtilities::AllocateBufferArray(mInputBuffers, channels, inFrames);
    if (status == 0)
        status = CUtilities::AllocateBufferArray(mOutputBuffers, channels, inFrames);
    // Either allocation may have failed, so both arrays are disposed and the counts stay at the
    // zero DeallocateAudioBuffers left: the effect has a full pair of arrays or none.
    if (status != 0) {
        CUtilities::DisposeBufferArray(mInputBuffers, channels);
        CUtilities::DisposeBufferArray(mOutputBuffers, channels);
        return status;
    }
    mChannels = inChannels;
    mFrameCapacity = inFrames;
    return 0;
}

OSStatus CAudioEffect::GetIOBufferSize(std::uint32_t* outA, std::uint32_t* outB, std::uint32_t* outC,
                                       std::uint32_t* outD) const
{
    if (outA != nullptr)
        *outA = 0;
    if (outB != nullptr)
        *outB = mFrameCapacity;
    if (outC != nullptr)
        *outC = mFrameCapacity;
    if (outD != nullptr)
        *outD = 1;
    return 0;
}

// Copies the input to the output through mInputBuffers, applying the channel gains on the way.
// Zero frames succeed before any pointer is checked and leave outProduced untouched; once the
// pointers are checked it is 0 on every path but the last.
OSStatus CAudioEffect::ProcessAudioBuffers(std::uint32_t, float** inInput, float** outOutput,
                                           std::uint16_t inChannels, std::uint32_t inFrames,
                                           std::uint32_t* outProduced, std::uint8_t inAdd, float, std::uint8_t)
{
    if (inFrames == 0)
        return 0;
    if (inInput == nullptr || outOutput == nullptr || mInputBuffers == nullptr || outProduced == nullptr)
        return kStatusNilPointer;
    *outProduced = 0;
    // A held lock means the buffers may be changing in another call, so this one fails at once
    // instead of waiting.
    if (IsLocked()) {
        SetLastVMeterLevels(nullptr, 0, 0);
        return kStatusAssertion;
    }
    // A switched-off generator is no error: the call succeeds with no frames produced and the
    // output left as it was.
    if (!IsAudioGeneratorOn() || inChannels == 0) {
        SetLastVMeterLevels(nullptr, 0, 0);
        return 0;
    }
    // Nothing is split here: with a capacity of 512 frames a call for 513 is refused whole, so the
    // caller has to cut longer blocks.
    if (inFrames > mFrameCapacity || inChannels > mChannels) {
        SetLastVMeterLevels(nullptr, 0, 0);
        return kStatusAssertion;
    }
    CNumericalUtilities::CopyBufferArray(inInput, mInputBuffers, inChannels, inFrames, 0);
    // The gains work on the internal copy, so they do not scale the caller's input.
    ApplyChannelGains(mInputBuffers, inChannels, inFrames);
    CNumericalUtilities::CopyBufferArray(mInputBuffers, outOutput, inChannels, inFrames, inAdd);
    SetLastVMeterLevels(outOutput, inChannels, inFrames);
    *outProduced = inFrames;
    return 0;
}

// Mixes dry and processed audio by inBalance, clamped to 0 to 1. The gains change inProcessed in
// place and leave the dry part alone. At a balance of 0.25, a processed sample of 0.8 after gains
// and a dry one of 0.4 give 0.2 + 0.3 = 0.5; with inAdd set and 0.1 already in the output, the
// result is 0.6.
OSStatus CAudioEffect::FillOutBufferArray(float* const* inDry, float* const* inProcessed, float* const* outOutput,
                                          std::uint16_t inChannels, std::uint32_t inFrames, std::uint8_t inAdd,
                                          float inBalance)
{
    if (inDry == nullptr || inProcessed == nullptr || outOutput == nullptr)
        return kStatusMissingObject;
    ApplyChannelGains(inProcessed, inChannels, inFrames);
    if (inBalance >= 1.0f) {
        CNumericalUtilities::CopyBufferArray(inProcessed, outOutput, inChannels, inFrames, inAdd);
        return 0;
    }
    const float wet = inBalance > 0.0f ? inBalance : 0.0f;
    const float dry = 1.0f - wet;
    for (std::uint16_t c = 0; c < inChannels; ++c) {
        for (std::uint32_t i = 0; i < inFrames; ++i) {
            const float mixed = wet * inProcessed[c][i] + dry * inDry[c][i];
            outOutput[c][i] = inAdd != 0 ? outOutput[c][i] + mixed : mixed;
        }
    }
    return 0;
}

// Silences both arrays over their whole capacity, not just the frames last used. With no channels
// allocated the loop does nothing.
OSStatus CAudioEffect::DoClearProcessorHistorySelf()
{
    StLockableLocker lock(*this);
    for (std::uint32_t c = 0; c < mChannels; ++c) {
        if (mInputBuffers != nullptr)
            std::fill_n(mInputBuffers[c], mFrameCapacity, 0.0f);
        if (mOutputBuffers != nullptr)
            std::fill_n(mOutputBuffers[c], mFrameCapacity, 0.0f);
    }
    return 0;
}

OSStatus CAudioEffect::DoSetSampleRate(std::uint32_t inRate)
{
    // An unchanged rate returns early and so keeps the history.
    if (static_cast<float>(inRate) == mSampleRate)
        return 0;
    {
        StLockableLocker lock(*this);
        mSampleRate = static_cast<float>(inRate);
    }
    // Sent after the new rate is stored and the lock released, so whatever handles the command
    // already sees that rate.
    DoCommand(kAIOPCmdClearHistory, nullptr);
    return 0;
}

// The message code decides what inParam points to: a program index, a SetParameterMsg or a Pascal
// string, with null refused for these. Codes not listed go on to the base class.
OSStatus CAudioEffect::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kEffCmdSetCurrentProgram:
        if (inParam == nullptr)
            return kStatusBadArgument;
        return DoSetCurrentProgram(*static_cast<const std::uint32_t*>(inParam));
    case kEffCmdSetParameterValue: {
        if (inParam == nullptr)
            return kStatusBadArgument;
        const auto* message = static_cast<const SetParameterMsg*>(inParam);
        return DoSetParameterValue(message->index, message->value);
    }
    case kEffCmdSetProgramName:
        if (inParam == nullptr)
            return kStatusBadArgument;
        return DoSetProgramName(static_cast<ConstStringPtr>(inParam));
    case kEffCmdIdle:
        return DoEffectIdle();
    default:
        return CAudioIOProcessor::DoCommandSelf(inMessage, inParam);
    }
}

// ---- Banks and programs -------------------------------------------------------

OSStatus CAudioEffect::DoSaveBank(CXStream* inStream)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    CAudioEffectBnk bank;
    OSStatus status = bank.Initialize(this);
    if (status == 0)
        status = bank.Save(inStream);
    // The effect's own data follows the bank in the stream. DoLoadBank reads the two in the same
    // order, so both must change together.
    if (status == 0)
        status = DoSaveBankSelf(inStream);
    return status;
}

OSStatus CAudioEffect::DoSavePreset(CXStream* inStream)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    CAudioEffectPrg program;
    OSStatus status = program.Initialize(this, GetCurrentProgram());
    if (status == 0)
        status = program.Save(inStream);
    if (status == 0)
        status = DoSavePresetSelf(inStream);
    return status;
}

// Having no default bank file, or failing to locate it, counts as success; a failure to open or
// read it is returned. The stream overload is used, so ReportLoadFailure is not reached.
OSStatus CAudioEffect::DoLoadDefaultBank()
{
    if (!UseDefaultBankFile())
        return 0;
    FSRef bankFile;
    if (GetDefaultBankFileFSRef(&bankFile) != 0)
        return 0;
    CFile file(bankFile);
    OSStatus status = file.OpenDataFork(1);
    if (status == 0) {
        status = DoLoadBank(&file);
        file.CloseDataFork();
    }
    return status;
}

OSStatus CAudioEffect::DoLoadBank(CXStream* inStream)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    CAudioEffectBnk bank;
    OSStatus status = bank.Load(inStream);
    if (status == 0)
        status = DoLoadBankSelf(inStream);
    if (status == 0)
        status = DoLoadBank(&bank);
    return status;
}

// Applies a parsed bank only if it carries this effect's ID. A chunk is handed over in one call;
// otherwise the programs are filled one by one through DoCommand.
OSStatus CAudioEffect::DoLoadBank(const CAudioEffectBnk* inBank)
{
    if (inBank == nullptr)
        return kStatusNilPointer;
    if (inBank->GetEffUniqueID() != GetEffUniqueID())
        return kStatusFxForeignEffect;
    if (inBank->IsUsingChunk()) {
        if (inBank->GetChunk() == nullptr || inBank->GetChunkLength() <= 0)
            return kStatusFxChunkMissing;
        const OSStatus status = SetChunk(inBank->GetChunk(), 0, inBank->GetChunkLength());
        if (status != 0)
            return status;
        BroadcastMessageToGUI(kEffMsgChunkReplaced, nullptr, 0, 0);
        return 0;
    }
    // A bank of more programs than the effect has fills only the effect's own.
    const std::int64_t count =
        std::min<std::int64_t>(inBank->GetNumOfPrograms(), static_cast<std::int64_t>(GetNumOfPrograms()));
    if (count <= 0)
        return 0;
    std::uint32_t current = GetCurrentProgram();
    OSStatus status = 0;
    for (std::int64_t i = 0; i < count && status == 0; ++i) {
        auto index = static_cast<std::uint32_t>(i);
        // The parameter and name commands carry no program index, so the program has to be
        // selected first.
        DoCommand(kEffCmdSetCurrentProgram, &index);
        CAudioEffectPrg* program = nullptr;
        // Programs in the bank count from 1, the effect's from 0: i = 0 selects program 0 and
        // fetches entry 1.
        status = inBank->GetAudioEffectPrgAt(static_cast<std::int32_t>(i + 1), &program);
        if (status != 0)
            break;
        for (std::int32_t j = 0; j < program->GetNumOfPrms(); ++j) {
            SetParameterMsg message{j, program->GetParameter(j)};
            DoCommand(kEffCmdSetParameterValue, &message);
        }
        Str255 name = {0};
        program->GetProgramName(name);
        DoCommand(kEffCmdSetProgramName, name);
    }
    // Reached after a failed fetch too: the earlier selection is restored and the GUI is told of
    // the programs already replaced, while the error is still returned.
    DoCommand(kEffCmdSetCurrentProgram, &current);
    BroadcastMessageToGUI(kEffMsgProgramsReplaced, nullptr, 0, 0);
    return status;
}

OSStatus CAudioEffect::DoLoadPreset(CXStream* inStream)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    CAudioEffectPrg program;
    OSStatus status = program.Load(inStream);
    if (status == 0)
        status = DoLoadPresetSelf(inStream);
    if (status == 0)
        status = DoLoadPreset(&program);
    return status;
}

OSStatus CAudioEffect::DoLoadPreset(const CAudioEffectPrg* inProgram)
{
    if (inProgram == nullptr)
        return kStatusNilPointer;
    if (inProgram->GetEffUniqueID() != GetEffUniqueID())
        return kStatusFxForeignEffect;
    // The effect, not the preset, decides which form is read. One that takes no program chunks
    // gets the parameters one by one, and a preset without parameters is refused.
    if (!AcceptsProgramChunks()) {
        if (inProgram->GetNumOfPrms() <= 0)
            return kStatusFxChunkMissing;
        for (std::int32_t j = 0; j < inProgram->GetNumOfPrms(); ++j) {
            SetParameterMsg message{j, inProgram->GetParameter(j)};
            DoCommand(kEffCmdSetParameterValue, &message);
        }
        Str255 name = {0};
        inProgram->GetProgramName(name);
        DoCommand(kEffCmdSetProgramName, name);
        std::uint32_t current = GetCurrentProgram();
        DoCommand(kEffCmdSetCurrentProgram, &current);
        BroadcastMessageToGUI(kEffMsgProgramsReplaced, nullptr, 0, 0);
        return 0;
    }
    if (inProgram->GetChunkLength() <= 0 || inProgram->GetChunk() == nullptr)
        return kStatusFxChunkMissing;
    // The second argument is 1 for a single program, where DoLoadBank passes 0 for a whole bank.
    const OSStatus status = SetChunk(inProgram->GetChunk(), 1, inProgram->GetChunkLength());
    if (status != 0)
        return status;
    BroadcastMessageToGUI(kEffMsgChunkReplaced, nullptr, 0, 0);
    return 0;
}

// ---- Project data ---------------------------------------------------------------

OSStatus CAudioEffect::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    try {
        LException::ThrowIfNil(inStream);
        // Taken before the base class writes, so outLength covers its part as well as the
        // effect's.
        const std::int64_t start = inStream->GetMarker();
        LException::ThrowIfError(CAudioIOProcessor::WriteProjectData(inStream, nullptr));
        *inStream << static_cast<int>(kEffectIDCode) << kEffectProjectVersion
                  << static_cast<int>(GetCurrentProgram());
        LException::ThrowIfError(DoSaveBank(inStream));
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return 0;
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}

OSStatus CAudioEffect::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    try {
        LException::ThrowIfNil(inStream);
        const std::int64_t start = inStream->GetMarker();
        LException::ThrowIfError(CAudioIOProcessor::ReadProjectData(inStream, nullptr));
        int idCode = 0;
        float version = 0.0f;
        *inStream >> idCode;
        if (static_cast<OSType>(idCode) != kEffectIDCode)
            return kStatusProjectWrongKind;
        *inStream >> version;
        if (version > kEffectProjectVersion)
            return kStatusProjectNewer;
        int current = 0;
        *inStream >> current;
        auto index = static_cast<std::uint32_t>(current);
        // Selected before the bank is loaded, because DoLoadBank returns to whichever program was
        // current when it began filling programs. With a stored index of 3, programs are filled
        // from 0 up and 3 is selected again at the end.
        DoCommand(kEffCmdSetCurrentProgram, &index);
        LException::ThrowIfError(DoLoadBank(inStream));
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return 0;
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}

// ---- Program and bank files ---------------------------------------------------

namespace {

void ReportLoadFailure(OSStatus inStatus)
{
    if (inStatus == 0 || inStatus == kStatusUserCanceled)
        return;
    // Statuses other than the two named here, such as those for a missing file or an empty path,
    // share the unreadable alert.
    const std::int16_t item = inStatus == kStatusFxForeignEffect ? kAlertForeignEffect
                              : inStatus == kStatusFxChunkMissing ? kAlertChunkMissing
                                                                                : kAlertUnreadable;
    DoErrorByID(kEffectAlertsList, item, inStatus);
}

// Writes a new file through inWrite into a temporary beside the target and
// puts it in the target's place only when every byte was written.
template <typename Write>
OSStatus SaveEffectFile(const std::string& inURL, OSType inType, Write inWrite)
{
    if (inURL.empty())
        return kStatusNilPointer;
    AtomicReplace save(inURL);
    FileInfo info;
    info.fileType = inType;
    info.fileCreator = CEffxPresetUser::kEffectFileCreator;
    OSStatus status = save.Begin(&info);
    if (status != 0)
        return status;
    {
        CFile file(FSRef{save.GetTempPath()});
        status = file.OpenDataFork(FileForks::kReadWritePermission);
        if (status == 0) {
            status = inWrite(&file);
            const OSStatus closed = file.CloseDataFork();
            // A failed close fails the save, but an earlier write error takes precedence.
            if (status == 0)
                status = closed;
        }
    }
    // The CFile is destroyed at the end of the block above, before Commit puts the temporary in
    // place. After an error Commit is not called.
    return status == 0 ? save.Commit() : status;
}

// Hands an existing file to inRead as an open stream. A missing path or a folder is refused before
// opening, and the result of closing is dropped.
template <typename Read>
OSStatus LoadEffectFile(const std::string& inURL, Read inRead)
{
    if (inURL.empty())
        return kStatusNilPointer;
    if (!FileSystem::Exists(inURL) || FileSystem::IsFolder(inURL))
        return kStatusAssertion;
    CFile file(FSRef{inURL});
    OSStatus status = file.OpenDataFork(FileForks::kReadPermission);
    if (status == 0) {
        status = inRead(&file);
        file.CloseDataFork();
    }
    return status;
}

} // namespace

OSStatus CAudioEffect::DoSaveBank(const std::string& inURL, bool)
{
    const OSStatus status =
        SaveEffectFile(inURL, kBankFileType, [this](CXStream* inStream) { return DoSaveBank(inStream); });
    if (status != 0 && status != kStatusUserCanceled)
        DoErrorByID(kEffectAlertsList, kAlertBankNotSaved, status);
    return status;
}

// Shows no alert of its own on failure, unlike DoSaveBank, so the caller has to act on the status.
OSStatus CAudioEffect::DoSavePreset(const std::string& inURL, bool)
{
    return SaveEffectFile(inURL, kPresetFileType, [this](CXStream* inStream) { return DoSavePreset(inStream); });
}

// Failures are both reported and returned, as in DoLoadPreset below, so a caller showing its own
// alert would report them twice.
OSStatus CAudioEffect::DoLoadBank(const std::string& inURL)
{
    const OSStatus status = LoadEffectFile(inURL, [this](CXStream* inStream) { return DoLoadBank(inStream); });
    ReportLoadFailure(status);
    return status;
}

OSStatus CAudioEffect::DoLoadPreset(const std::string& inURL)
{
    const OSStatus status = LoadEffectFile(inURL, [this](CXStream* inStream) { return DoLoadPreset(inStream); });
    ReportLoadFailure(status);
    return status;
}
