/*
 * Plays one audio file and keeps what the user does with it: selection, loop, markers, regions,
 * undo steps and project data. Messages arrive in DoCommandSelf, which handles the player's own,
 * offers the rest to MarkerRegionCommand and finally to the transport base. DoUpdateCycleMode
 * turns the selection, selected region or loop into the play range that RenderPiece reads on the
 * audio thread. Rendering needs a finished Initialize and an unlocked player, and it only requests
 * a stop, which DoTimePoll carries out. Undo steps and project records share the list format of
 * WriteLists and ReadListsFromStream.
 */
#include "CAudioFilePlayer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "AudioEngineStatus.h"
#include "AudioFileReadStatus.h"
#include "CAppError.h"
#include "CAppSpecificChunk.h"
#include "CAudioFileFactory.h"
#include "CAudioFileHD.h"
#include "CAudioFileProcessor.h"
#include "CAudioInsertChain.h"
#include "CAudioLoop.h"
#include "CAudioMarker.h"
#include "CAudioRegion.h"
#include "CAudioSelection.h"
#include "CFile.h"
#include "CFileUtilities.h"
#include "CLinearResampler.h"
#include "CMemoryStream.h"
#include "CPhysicalFile.h"
#include "CStateVariableFilter.h"
#include "CUndoRedoAction.h"
#include "CUndoRedoManagerBase.h"
#include "CXStream.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// Both settings apply to all players at once. DoEndOfMarkerPositioning reads them: the first
// switches snapping to a zero crossing on, the second picks the direction of the search.
std::uint8_t gAutoZeroPosition = 0;
std::uint8_t gAutoZeroLookingForward = 0;

constexpr float kAntiAliasCutOff = 0.015873017f; // 1/63 of the rate

// Undo step IDs of the player.
constexpr std::uint32_t kUndoMoveMarker = 1000;
// IsPlayerAction accepts 1000 to 1026 as a whole, so a new step needs a number inside that range
// to count as the player's own. Unused numbers such as 1011 and 1016 to 1019 pass the test too.
constexpr std::uint32_t kUndoAddMarker = 1001;
constexpr std::uint32_t kUndoRemoveMarkers = 1002;
constexpr std::uint32_t kUndoLoopPoints = 1003;
constexpr std::uint32_t kUndoLoopOnOff = 1004;
constexpr std::uint32_t kUndoLockLoopLength = 1005;
constexpr std::uint32_t kUndoMarkerName = 1006;
constexpr std::uint32_t kUndoLockMarker = 1007;
constexpr std::uint32_t kUndoUnlockMarker = 1008;
constexpr std::uint32_t kUndoAddRegion = 1009;
constexpr std::uint32_t kUndoRemoveRegions = 1010;
constexpr std::uint32_t kUndoRegionName = 1012;
constexpr std::uint32_t kUndoEditRegion = 1013;
constexpr std::uint32_t kUndoLockRegionLength = 1014;
constexpr std::uint32_t kUndoUnlockRegionLength = 1015;
constexpr std::uint32_t kUndoLockRegionStart = 1020;
constexpr std::uint32_t kUndoUnlockRegionStart = 1021;
constexpr std::uint32_t kUndoLockRegionEnd = 1022;
constexpr std::uint32_t kUndoUnlockRegionEnd = 1023;
constexpr std::uint32_t kUndoRegionOrder = 1024;
constexpr std::uint32_t kUndoRegionsFromMarkers = 1025;
constexpr std::uint32_t kUndoFilePrms = 1026;

// PrepareUndoSelf stores the answer as the action's user data, 1 or 0, and GetActionBeforeUndo
// looks at it again when the step is undone.
bool IsPlayerAction(std::uint32_t inID)
{
    return (inID >= 1000 && inID <= 1026) || inID == kAGMoveGainUndoActionID;
}

// Common end of the catch blocks here: the failure is reported under the given text and goes back
// to the caller as a status instead of an exception.
OSStatus Caught(const char* inReport, ExceptionCode inCode)
{
    DoErrorDebug(inReport, inCode);
    return ToShortStatus(inCode);
}

// Lowest cut-off the slow-speed filters get. RenderPiece uses it when there is nothing to read and
// as the floor below a speed of 0.1, where half the squared speed drops under 0.005.
constexpr float kRingOutCutOff = 0.005f;

} // namespace

CAudioFilePlayer::CAudioFilePlayer()
{
    mIDCode = kPlayerIDCode;
}

CAudioFilePlayer::~CAudioFilePlayer()
{
    // MayRender turns a locked player away, so the lock covers both leaving the audio manager and
    // freeing the file and buffers. The regions are released separately, because Dispose releases
    // the markers but not the regions.
    Lock();
    SetAudioManager(nullptr, 0);
    Dispose();
    Unlock();
    ReleaseAllRegions();
}

// ---- Lifecycle ---------------------------------------------------------------------------------------------

OSStatus CAudioFilePlayer::Initialize(std::uint32_t inSlots, std::uint32_t inBufferFrames, std::uint8_t inDisposeFirst)
{
    // The calls below that take the lock again (InitializeTempAudioBuffer, Dispose) run inside
    // this one, so the lock has to nest on one thread. Each way out of the function must unlock
    // exactly once.
    Lock();
    try {
        // With 0 a file that was set beforehand stays, as CAudioFileClipboard::InstallFile needs
        // it; with any other value Dispose releases it along with everything else.
        if (inDisposeFirst != 0)
            Dispose();
        mSelection = LException::ThrowIfNil(new (std::nothrow) CAudioSelection(kChannelBoth, 0, 0));
        mPrevSelection = LException::ThrowIfNil(new (std::nothrow) CAudioSelection(kChannelBoth, 0, 0));
        // Reads mSelection, so it has to follow the creation of the two selections.
        StoreSelectionChannel();
        auto resampler = std::make_unique<CLinearResampler>();
        resampler->Initialize();
        SetPlaySpeedResampler(std::move(resampler));
        auto left = std::make_unique<CStateVariableFilter>();
        auto right = std::make_unique<CStateVariableFilter>();
        for (CStateVariableFilter* filter : {left.get(), right.get()}) {
            filter->SetFilterType(CStateVariableFilter::kLowPass);
            filter->SetFilterCutOffFreq(kAntiAliasCutOff);
        }
        SetLowPassFilters(std::move(left), std::move(right));
        LException::ThrowIfError(InitializeTempAudioBuffer(inBufferFrames));
        // The insert chain is optional. Without an installed factory the player has none, which is
        // why each use of the chain in this code tests for null.
        if (CAudioInsertChain::Factory factory = CAudioInsertChain::GetFactory(); factory != nullptr)
            SetAudioSendsManager(std::unique_ptr<CAudioInsertChain>(factory(inBufferFrames, inSlots)));
        // The markers must exist before the file's loop is copied onto them. A player without a
        // file gets a missing-object status from that copy, which is ignored so that an empty
        // player can be initialized too.
        LException::ThrowIfError(CMarkerManager::Initialize());
        AudioLoop2LoopMarkers();
        DoActivateLoopMarkers(IsAudioLoopOn() ? 1 : 0);
        DoUpdateCycleMode();
        // The range is worked out first and cycling is then switched off, so a new player has a
        // valid range but does not repeat it until told to.
        DoSetCycleOnOff(0);
        CAudioGenerator::SetGainMsg unity{1.0f};
        DoSetChannelGain(&unity, 0);
        DoSetChannelGain(&unity, 1);
        if (CAudioInsertChain* chain = GetAudioSendsManager(); chain != nullptr) {
            std::uint32_t on = 1;
            chain->DoCommand(kChainCmdTurnOn, &on);
            chain->SetChainOwner(this);
        }
        // Set last, because MayRender refuses a player that is not initialized and nothing
        // half-built may be rendered.
        mInitialized.store(1);
        Unlock();
        return kStatusNoErr;
    } catch (const LException& e) {
        // Takes back whatever was built so far. This releases the file as well, even when it was
        // set before the call.
        Dispose();
        Unlock();
        return Caught("Error in CAudioFilePlayer::Initialize()", e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        Dispose();
        Unlock();
        return Caught("Error in CAudioFilePlayer::Initialize()", kStatusMemFull);
    }
}

OSStatus CAudioFilePlayer::InitializeTempAudioBuffer(std::uint32_t inFrames)
{
    StLockableLocker locker(*this);
    // The size drops to 0 before the buffers are touched and gets its new value only after all of
    // them have memory. A size other than 0 therefore means that every buffer is that long.
    mBufferFrames.store(0);
    // Swapping with an empty vector gives the memory back, which clear() alone would not do.
    for (auto& buffer : mStreaming)
        std::vector<float>().swap(buffer);
    // A size of 0 is a valid request that just frees the buffers; MayRender then answers that they
    // are not ready.
    if (inFrames == 0)
        return kStatusNoErr;
    try {
        for (auto& buffer : mStreaming)
            buffer.assign(inFrames, 0.0f);
    } catch (const std::bad_alloc&) {
        for (auto& buffer : mStreaming)
            std::vector<float>().swap(buffer);
        return kStatusMemFull;
    }
    mBufferFrames.store(inFrames);
    return kStatusNoErr;
}

void CAudioFilePlayer::Dispose()
{
    StLockableLocker locker(*this);
    // Cleared first, so the player counts as uninitialized before any of its parts goes.
    mInitialized.store(0);
    if (mAudioFile != nullptr) {
        CAudioFile* file = mAudioFile;
        // The member is cleared before the release, so that code reached from the release finds no
        // file instead of one on its way out.
        mAudioFile = nullptr;
        file->Release(nullptr);
    }
    SetLowPassFilters(nullptr, nullptr);
    SetAudioSendsManager(nullptr);
    mBufferFrames.store(0);
    for (auto& buffer : mStreaming)
        std::vector<float>().swap(buffer);
    ReleaseAllMarkers();
    if (mSelection != nullptr)
        mSelection->Release(nullptr);
    if (mPrevSelection != nullptr)
        mPrevSelection->Release(nullptr);
    // Cleared after the release, so a second Dispose, as from the destructor after a failed
    // Initialize, finds nothing left to release.
    mSelection = nullptr;
    mPrevSelection = nullptr;
    mCurrentPosition.store(0);
}

OSStatus CAudioFilePlayer::AskPermissionToDispose(std::uint8_t inForce)
{
    // A forced disposal does not ask. Otherwise the receivers are asked and their status is the
    // answer, so the caller must check it before disposing.
    if (inForce != 0)
        return kStatusNoErr;
    return BroadcastMessageToReceiversWErr(kPlayerMsgMayDispose, this);
}

OSStatus CAudioFilePlayer::BroadcastItWillDispose()
{
    BroadcastMessageToReceivers(kPlayerMsgWillDispose, this);
    return kStatusNoErr;
}

// ---- File ---------------------------------------------------------------------------------------------------

std::uint32_t CAudioFilePlayer::GetNumOfFrames()
{
    // Without a file, this getter and those below answer a neutral value such as 0, false, null or
    // an empty string, so callers need no test of their own for an empty player.
    return mAudioFile != nullptr ? mAudioFile->GetNumOfFrames() : 0;
}

std::uint16_t CAudioFilePlayer::GetNumOfChannels()
{
    return mAudioFile != nullptr ? mAudioFile->GetNumOfChannels() : 0;
}

float CAudioFilePlayer::GetSamplingFreq()
{
    // The fallback is a usable rate rather than 0, so that a caller may divide by it even when no
    // file is open.
    return mAudioFile != nullptr ? mAudioFile->GetSamplingFreq() : 44100.0f;
}

float CAudioFilePlayer::GetClipMaxSignalLevel() const
{
    const int bits = mAudioFile != nullptr ? mAudioFile->GetNumOfBitsPerSample() : 0;
    // At 1 bit the divisor below would be 0, and without a file the bit count is 0, so both cases
    // answer full scale.
    if (bits < 2)
        return 1.0f;
    // One part in the largest sample value below full scale: 16 bits give 1 - 1/32767, about
    // 0.99997, and 8 bits give 1 - 1/127, about 0.9921.
    return static_cast<float>(1.0 - 1.0 / (std::ldexp(1.0, bits - 1) - 1.0));
}

OSType CAudioFilePlayer::GetAudioFileType()
{
    return mAudioFile != nullptr ? mAudioFile->GetAudioFileType() : TypeCode("****");
}

CAudioFilePrms* CAudioFilePlayer::GetAudioFilePrms()
{
    return mAudioFile != nullptr ? mAudioFile->GetAudioFilePrms() : nullptr;
}

std::uint16_t CAudioFilePlayer::GetNumOfBitsPerSample()
{
    return mAudioFile != nullptr ? mAudioFile->GetNumOfBitsPerSample() : 0;
}

std::uint16_t CAudioFilePlayer::GetNumOfBytesPerSample()
{
    return mAudioFile != nullptr ? mAudioFile->GetNumOfBytesPerSample() : 0;
}

std::uint8_t CAudioFilePlayer::GetAre32BitsFloats()
{
    return mAudioFile != nullptr ? mAudioFile->GetAre32BitsFloats() : 0;
}

CXString CAudioFilePlayer::GetName()
{
    return mAudioFile != nullptr ? mAudioFile->GetName() : CXString();
}

CXString CAudioFilePlayer::GetFullPathName()
{
    return mAudioFile != nullptr ? mAudioFile->GetFullPathName() : CXString();
}

float CAudioFilePlayer::GetBPMTempo()
{
    return mAudioFile != nullptr ? mAudioFile->GetBPMTempo() : 0.0f;
}

bool CAudioFilePlayer::GetNextZeroCrossing(std::uint32_t inFrom, std::uint32_t* outFrame, std::int32_t inDistance)
{
    return mAudioFile != nullptr && mAudioFile->GetNextZeroCrossing(inFrom, outFrame, inDistance);
}

bool CAudioFilePlayer::GetPrevZeroCrossing(std::uint32_t inFrom, std::uint32_t* outFrame, std::int32_t inDistance)
{
    return mAudioFile != nullptr && mAudioFile->GetPrevZeroCrossing(inFrom, outFrame, inDistance);
}

bool CAudioFilePlayer::CanSave()
{
    return mAudioFile != nullptr && mAudioFile->CanSave();
}

bool CAudioFilePlayer::CanSaveIntoOriginal()
{
    return mAudioFile != nullptr && mAudioFile->CanSaveIntoOriginal();
}

bool CAudioFilePlayer::IsAudioFileDirty()
{
    return mAudioFile != nullptr && mAudioFile->IsDirty();
}

CAppSpecificChunk* CAudioFilePlayer::LoadAppChunk()
{
    return mAudioFile != nullptr ? mAudioFile->LoadAppChunk() : nullptr;
}

bool CAudioFilePlayer::HasGraphicOverview()
{
    return mAudioFile != nullptr && mAudioFile->HasGraphicOverview();
}

OSStatus CAudioFilePlayer::GetOverviews(COverviewBuffer* outBuffer, std::uint32_t inCount)
{
    // Refused instead of waiting, since RebuildGraphicOverview holds the lock while it changes the
    // overviews.
    if (IsLocked())
        return kStatusLocked;
    if (mAudioFile == nullptr)
        return kStatusMissingObject;
    return mAudioFile->GetOverviews(outBuffer, inCount);
}

OSStatus CAudioFilePlayer::GetCurrentHDFreeSpace(std::uint64_t* outFree, std::uint64_t* outTotal)
{
    // Both results are zeroed before anything can fail, so a caller that ignores the status does
    // not see old numbers.
    if (outFree != nullptr)
        *outFree = 0;
    if (outTotal != nullptr)
        *outTotal = 0;
    FSSpec spec;
    if (mAudioFile == nullptr || mAudioFile->GetSpecifier(spec) != kStatusNoErr)
        return kStatusMissingObject;
    return CFileUtilities::GetDiskSpace(spec.vRefNum, outFree, outTotal);
}

std::int16_t CAudioFilePlayer::GetCycle(CAudioLoop* outLoop)
{
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    // Asks the transport base for the range in force, which may come from a selection or region
    // and need not be the file's own loop.
    const std::int16_t mode = CTransportUser::GetCycle(&start, &end);
    if (outLoop != nullptr)
        outLoop->SetLoop(start, end, mode != 0 ? kLoopForward : kLoopNone);
    return mode;
}

OSStatus CAudioFilePlayer::GetAudioFilePeakStatistic(CAudioSelection* inSelection,
                                                     CAudioFile::PeakStatistics* outStatistics)
{
    if (mAudioFile == nullptr || inSelection == nullptr)
        return ToShortStatus(kErrNilPointer);
    return mAudioFile->GetAudioFilePeakStatistic(inSelection, outStatistics);
}

OSStatus CAudioFilePlayer::RebuildGraphicOverview(std::uint32_t inFrom, std::uint32_t inTo)
{
    if (mAudioFile == nullptr)
        return kStatusMissingObject;
    OSStatus status = kStatusNoErr;
    {
        // The lock covers only the rebuilding. The redraw message goes out after its release,
        // because a view that fetches the overviews in answer to it would be refused by
        // GetOverviews on a locked player.
        StLockableLocker locker(*this);
        status = mAudioFile->RebuildGraphicOverview(inFrom, inTo);
    }
    BroadcastMessageToGUI(kPlayerMsgRedraw, nullptr, 0, 0);
    return status;
}

OSStatus CAudioFilePlayer::DoUpdateNumOfFrames(std::uint32_t* ioFrames)
{
    // The parameter is both input and output: the caller passes the count it knows and gets the
    // present one back. Only a real difference answers kStatusDoneTellViews.
    const std::uint32_t frames = GetNumOfFrames();
    if (ioFrames == nullptr || *ioFrames == frames)
        return kStatusNoErr;
    *ioFrames = frames;
    return kStatusDoneTellViews;
}

OSStatus CAudioFilePlayer::BroadcastNumOfFrames()
{
    std::uint32_t frames = GetNumOfFrames();
    BroadcastMessageToGUI(kPlayerCmdUpdateNumOfFrames, &frames, 0, 0);
    return kStatusNoErr;
}

bool CAudioFilePlayer::IsDirty() const
{
    // The document counts as changed when any of three parts is: the file, the markers or the
    // regions. Each keeps its own mark.
    return (mAudioFile != nullptr && mAudioFile->IsDirty()) || IsMarkerManagerDirty() || IsRegionManagerDirty();
}

OSStatus CAudioFilePlayer::DoSetDirty(std::uint8_t inDirty)
{
    // The file's own mark is only set here and not cleared: with 0 just the markers, the regions
    // and the generator lose theirs.
    if (mAudioFile != nullptr && inDirty != 0)
        mAudioFile->SetDirty();
    CMarkerManager::DoSetMarkerManagerDirty(inDirty);
    CRegionManager::DoSetRegionManagerDirty(inDirty);
    return CAudioGenerator::DoSetDirty(inDirty);
}

// ---- Transport ------------------------------------------------------------------------------------------------

OSStatus CAudioFilePlayer::DoPlay(std::int16_t inDirection)
{
    // Any direction is reduced to 1 or -1, with 0 counting as forward. The position is then marked
    // as the start through the base's handler directly.
    CTransportUser::DoPlay(inDirection >= 0 ? 1 : -1);
    CTransportUser::DoCommandSelf(kTransportCmdMarkStartPosition, nullptr);
    return kStatusNoErr;
}

OSStatus CAudioFilePlayer::DoStop(std::uint8_t inReturnToStart)
{
    CTransportUser::DoStop(inReturnToStart);
    // No more blocks arrive after a stop to bring the level meters down, so they are emptied here;
    // the chain is told as well.
    DoDischargeVMeters();
    if (CAudioInsertChain* chain = GetAudioSendsManager(); chain != nullptr)
        chain->DoCommand(kTransportCmdStop, nullptr);
    return kStatusNoErr;
}

OSStatus CAudioFilePlayer::DoPause()
{
    CTransportUser::DoPause();
    // Going to the present position looks idle, but DoGoTo brings it back into the selection or
    // region and sends the position command that the display follows.
    return DoGoTo(mCurrentPosition.load());
}

OSStatus CAudioFilePlayer::DoGoTo(std::uint32_t inPosition)
{
    std::uint32_t target = inPosition;
    // The selection wins over a selected region. With a selection of 200 to 400, a request for 900
    // ends at 400 and one for 50 at 200.
    if (IsThereAudioSelection()) {
        target = std::clamp(target, mSelection->GetStart(), mSelection->GetEnd());
    } else if (const CAudioRegion* region = GetSelectedAudioRegion(); region != nullptr) {
        // The upper bound is raised to at least the start because std::clamp must not be given
        // bounds in the wrong order.
        target = std::clamp(target, region->GetRegionStart(), std::max(region->GetRegionStart(), region->GetRegionEnd()));
    }
    if (mAudioFile == nullptr) {
        mCurrentPosition.store(0);
        return kStatusNoErr;
    }
    {
        StLockableLocker locker(*this);
        // A selection or region may reach past the end of the file, so the length limits the
        // position once more.
        mCurrentPosition.store(std::min(target, GetNumOfFrames()));
    }
    // Sent after the lock is gone and with the position really reached, not the one asked for.
    std::uint32_t position = mCurrentPosition.load();
    DoCommand(kCmdUpdatePlaybackPosition, &position);
    return kStatusNoErr;
}

std::uint32_t CAudioFilePlayer::FindNextStop(std::uint32_t inPosition, bool inUseSelection)
{
    // The end of the file is the last resort, and each nearer stop replaces it. From 100, with a
    // selection at 200, a region start at 150 and a marker at 120, the candidate goes 200, 150,
    // 120.
    std::uint32_t candidate = GetNumOfFrames();
    if (inUseSelection && IsThereAudioSelection()) {
        if (inPosition < mSelection->GetStart())
            candidate = mSelection->GetStart();
        else if (inPosition < mSelection->GetEnd())
            candidate = mSelection->GetEnd();
    }
    // The start is tried before the end, as it comes first in a forward search; the end counts
    // when the start is already behind or not nearer than the candidate.
    if (const CAudioRegion* region = GetSelectedAudioRegion(); region != nullptr) {
        if (region->GetRegionStart() > inPosition && region->GetRegionStart() < candidate)
            candidate = region->GetRegionStart();
        else if (region->GetRegionEnd() > inPosition && region->GetRegionEnd() < candidate)
            candidate = region->GetRegionEnd();
    }
    if (const CAudioMarker* marker = GetNextMarker(inPosition); marker != nullptr && marker->GetPosition() < candidate)
        candidate = marker->GetPosition();
    return candidate;
}

std::uint32_t CAudioFilePlayer::FindPreviousStop(std::uint32_t inPosition, bool inUseSelection)
{
    // Mirror image of FindNextStop: begins with the start of the file, takes the largest stop
    // below the position and tries the ends before the starts.
    std::uint32_t candidate = 0;
    if (inUseSelection && IsThereAudioSelection()) {
        if (inPosition > mSelection->GetEnd())
            candidate = mSelection->GetEnd();
        else if (inPosition > mSelection->GetStart())
            candidate = mSelection->GetStart();
    }
    if (const CAudioRegion* region = GetSelectedAudioRegion(); region != nullptr) {
        if (region->GetRegionEnd() < inPosition && region->GetRegionEnd() > candidate)
            candidate = region->GetRegionEnd();
        else if (region->GetRegionStart() < inPosition && region->GetRegionStart() > candidate)
            candidate = region->GetRegionStart();
    }
    if (const CAudioMarker* marker = GetPreviousMarker(inPosition);
        marker != nullptr && marker->GetPosition() > candidate)
        candidate = marker->GetPosition();
    return candidate;
}

OSStatus CAudioFilePlayer::DoGoToNextMarker()
{
    // DoGoTo still limits the result to the selection. With 200 to 400 selected and the position
    // at 400, a marker at 900 is found but the position stays at 400.
    return DoGoTo(FindNextStop(mCurrentPosition.load(), true));
}

OSStatus CAudioFilePlayer::DoGoToPrevMarker()
{
    return DoGoTo(FindPreviousStop(mCurrentPosition.load(), true));
}

OSStatus CAudioFilePlayer::SetCycleMode(std::int16_t inMode, std::uint32_t inStart, std::uint32_t inEnd)
{
    const std::uint32_t frames = GetNumOfFrames();
    // The whole file is the default range. Modes 0 and 2 keep it, mode 1 replaces it by the file's
    // loop and mode 3 by the given range.
    std::uint32_t start = 0;
    std::uint32_t end = frames;
    switch (inMode) {
    case 0:
    case 2:
        break;
    case 1: {
        // Without a file there is no loop to ask for, so only the mode changes and the present
        // range is kept.
        if (mAudioFile == nullptr) {
            std::uint32_t oldStart = 0;
            std::uint32_t oldEnd = 0;
            CTransportUser::GetCycle(&oldStart, &oldEnd);
            return CTransportUser::SetCycleMode(inMode, oldStart, oldEnd);
        }
        CAudioLoop loop;
        // Only a forward loop sets the range; with any other type, or when the loop cannot be
        // read, the whole file remains.
        if (GetAudioLoop(&loop) == kStatusNoErr && loop.GetLoopType() == kLoopForward) {
            start = loop.GetLoopStart();
            end = loop.GetLoopEnd();
        }
        break;
    }
    case 3:
        // The bounds may come in either order: 900 and 100 become the range 100 to 900.
        start = std::min(inStart, inEnd);
        end = std::max(inStart, inEnd);
        break;
    default:
        return kStatusBadCycleMode;
    }
    CTransportUser::SetCycleMode(inMode, start, end);
    // The file has to know the range as well, since its forward read stops at the range's end by
    // itself. RenderPiece relies on the two being the same.
    if (mAudioFile != nullptr)
        mAudioFile->SetCycle(start, end);
    return kStatusNoErr;
}

OSStatus CAudioFilePlayer::DoUpdateCycleMode()
{
    // Order of precedence: the selection, then the selected region, then the file's loop, then the
    // whole file. Whatever changes one of these has to send the update command, or playback keeps
    // the old range.
    if (IsThereAudioSelection())
        return SetCycleMode(3, mSelection->GetStart(), mSelection->GetEnd());
    if (const CAudioRegion* region = GetSelectedAudioRegion(); region != nullptr) {
        // A position before the region is moved to its start. One behind the region is left alone
        // here.
        if (mCurrentPosition.load() < region->GetRegionStart()) {
            std::uint32_t start = region->GetRegionStart();
            DoCommand(kTransportCmdGoTo, &start);
        }
        CAudioLoop loop;
        // A loop lying entirely inside the region is cycled instead of it. For a region of 1000 to
        // 5000, a loop of 2000 to 3000 is taken, while one of 500 to 3000 is not and the region
        // itself repeats.
        if (IsAudioLoopOn() && GetAudioLoop(&loop) == kStatusNoErr && loop.GetLoopStart() >= region->GetRegionStart() &&
            loop.GetLoopEnd() <= region->GetRegionEnd())
            return SetCycleMode(3, loop.GetLoopStart(), loop.GetLoopEnd());
        return SetCycleMode(3, region->GetRegionStart(), region->GetRegionEnd());
    }
    return SetCycleMode(IsAudioLoopOn() ? 1 : 2, 0, 0);
}

void CAudioFilePlayer::DoTimePoll(EventRecord* inEvent)
{
    CAudioGenerator::DoTimePoll(inEvent);
    // The audio thread moves the position on its own, so each poll passes it on as a command for
    // the display to follow.
    std::uint32_t position = mCurrentPosition.load();
    DoCommand(kCmdUpdatePlaybackPosition, &position);
    // RenderPiece cannot change the transport from the audio thread and only leaves a request. It
    // becomes the real playing state here.
    const std::int16_t requested = GetRequestedPlayingState();
    if (requested != GetPlayingState())
        SetPlayingState(requested);
    // Playback stopped where the samples on the disk end: the user is told
    // which file, once the transport shows the stop.
    if (auto* streamed = dynamic_cast<CAudioFileHD*>(mAudioFile);
        streamed != nullptr && streamed->TakeEndedBeforeItsLength()) {
        const CFile* file = streamed->GetPhysicalFile() != nullptr ? streamed->GetPhysicalFile()->GetOrgFile() : nullptr;
        CAudioFileFactory::PostFileErrorMessage(kStatusPlaybackFileCutShort,
                                                file != nullptr ? file->GetFullPathName().GetUTF8() : std::string());
    }
}

// ---- Selection -----------------------------------------------------------------------------------------------

void CAudioFilePlayer::StoreSelectionChannel()
{
    // Keeps the channel as a plain value apart from the selection object. It has to be called
    // after each change of mSelection or of its channel, as Initialize, DoSetSelection and the
    // undo do.
    mSelectionChannel.store(mSelection != nullptr ? mSelection->GetChannel() : kChannelBoth);
}

OSStatus CAudioFilePlayer::DoSetSelection(CAudioSelection* ioSelection, std::uint8_t inRemember)
{
    if (ioSelection == nullptr || mSelection == nullptr)
        return ToShortStatus(kErrNilPointer);
    // Checked before anything changes, so a refused selection leaves both the present and the
    // previous one as they were.
    if (ioSelection->GetChannel() == kChannelRight && GetNumOfChannels() < 2) {
        DoErrorDebug("Error: cannot select right channel for mono samples in CAudioFilePlayer::SetAudioSelection()",
                     kStatusRightOfMono);
        return kStatusRightOfMono;
    }
    // Nothing to do for the same range and channel. The previous selection must not be overwritten
    // either, or restoring it would lead back to the present one.
    if (*ioSelection == *mSelection)
        return kStatusAlreadyOpen;
    // The old selection is saved before the new one is copied in. Without the flag the memory is
    // emptied, so that a restore does not bring back an older range.
    if (inRemember != 0)
        DoStorePrevSelection();
    else
        DoResetPrevSelection();
    mSelection->SetAudioSelection(*ioSelection, 1);
    OSStatus result = kStatusNoErr;
    const std::uint32_t frames = GetNumOfFrames();
    // Cut to the file's length. With 1000 frames, 400 to 1500 becomes 400 to 1000, and 1200 to
    // 1500 becomes the empty range at 1000.
    if (frames < mSelection->GetStart()) {
        mSelection->SetAudioFrame(frames, frames);
        result = kStatusDoneTellViews;
    } else if (frames < mSelection->GetEnd()) {
        mSelection->SetEnd(frames);
        result = kStatusDoneTellViews;
    }
    // The caller's object receives the shortened range too, so after kStatusDoneTellViews the
    // sender holds what was really selected.
    if (result == kStatusDoneTellViews)
        ioSelection->SetAudioSelection(*mSelection, 1);
    StoreSelectionChannel();
    // The selection comes first when the play range is chosen, so each change, also to an empty
    // one, needs the range worked out again.
    DoCommand(kTransportCmdUpdateCycleMode, nullptr);
    return result;
}

OSStatus CAudioFilePlayer::DoResetPrevSelection()
{
    if (mPrevSelection != nullptr)
        mPrevSelection->SetAudioSelection(0, 0, kChannelBoth);
    return kStatusNoErr;
}

OSStatus CAudioFilePlayer::DoStorePrevSelection()
{
    if (mPrevSelection != nullptr && mSelection != nullptr)
        *mPrevSelection = *mSelection;
    return kStatusNoErr;
}

OSStatus CAudioFilePlayer::DoRestorePrevSelection()
{
    if (mPrevSelection == nullptr)
        return ToShortStatus(kErrNilPointer);
    // The copy is needed because DoSetSelection, asked to remember, overwrites mPrevSelection
    // before it reads the new range; passing the member itself would change nothing. Since the
    // present selection is remembered, a second restore swaps the two back.
    CAudioSelection copy(*mPrevSelection);
    SelectionCmdParams params{&copy, 1};
    return DoCommand(kPlayerCmdSetSelection, &params);
}

CAudioSelection* CAudioFilePlayer::GetAudioSelection() const
{
    // A new object that the caller has to release; changing it does not touch the player's
    // selection. Null without a selection object or when memory runs out.
    return mSelection != nullptr ? new (std::nothrow) CAudioSelection(*mSelection) : nullptr;
}

std::uint32_t CAudioFilePlayer::GetAudioSelectionStart() const
{
    return mSelection != nullptr ? mSelection->GetStart() : 0;
}

std::uint32_t CAudioFilePlayer::GetAudioSelectionEnd() const
{
    return mSelection != nullptr ? mSelection->GetEnd() : 0;
}

std::uint32_t CAudioFilePlayer::GetAudioSelectionLength() const
{
    return mSelection != nullptr ? mSelection->GetSelectionLength() : 0;
}

bool CAudioFilePlayer::IsThereAudioSelection() const
{
    return mSelection != nullptr && !mSelection->IsEmpty();
}

OSStatus CAudioFilePlayer::SelectAll()
{
    // May live on the stack, because DoSetSelection copies the values and keeps no pointer to it.
    CAudioSelection all(kChannelBoth, 0, GetNumOfFrames());
    SelectionCmdParams params{&all, 1};
    return DoCommand(kPlayerCmdSetSelection, &params);
}

OSStatus CAudioFilePlayer::SelectLoop()
{
    if (!IsAudioLoopOn())
        return kStatusLoopOff;
    CAudioLoop loop;
    GetAudioLoop(&loop);
    // Reads the loop only after IsAudioLoopOn has said yes, so the range is that of a loop in use.
    // The selection takes both channels.
    CAudioSelection range(kChannelBoth, loop.GetLoopStart(), loop.GetLoopEnd());
    SelectionCmdParams params{&range, 1};
    return DoCommand(kPlayerCmdSetSelection, &params);
}

OSStatus CAudioFilePlayer::LoopSelection()
{
    if (!IsThereAudioSelection())
        return kStatusNoLoopSelection;
    // A locked loop length would stand in the way of a range of another length. The lock is
    // therefore toggled off for the change and toggled back after it, and only if it was on.
    const bool locked = IsLoopLengthLocked();
    if (locked)
        DoLockLoopMarkers(kLoopLockToggle);
    CAudioLoop loop(mSelection->GetStart(), mSelection->GetEnd(), kLoopForward);
    DoCommand(kPlayerCmdSetLoop, &loop);
    if (locked)
        DoLockLoopMarkers(kLoopLockToggle);
    return kStatusNoErr;
}

// ---- Loop and file parameters ---------------------------------------------------------------------------------

OSStatus CAudioFilePlayer::GetAudioLoop(CAudioLoop* outLoop)
{
    if (mAudioFile == nullptr)
        return kStatusMissingObject;
    return mAudioFile->GetAudioLoop(outLoop);
}

OSStatus CAudioFilePlayer::SetAudioLoop(const CAudioLoop* inLoop)
{
    if (mAudioFile == nullptr || inLoop == nullptr)
        return ToShortStatus(kErrNilPointer);
    return mAudioFile->SetAudioLoop(inLoop);
}

bool CAudioFilePlayer::IsAudioLoopOn()
{
    CAudioLoop loop;
    // Any loop type but kLoopNone counts as on, and an empty player as off, because it has no loop
    // to read.
    return GetAudioLoop(&loop) == kStatusNoErr && loop.GetLoopType() != kLoopNone;
}

std::int16_t CAudioFilePlayer::GetAudioLoopMode()
{
    CAudioLoop loop;
    return GetAudioLoop(&loop) == kStatusNoErr ? loop.GetLoopType() : kLoopNone;
}

OSStatus CAudioFilePlayer::DoSetAudioLoop(const CAudioLoop* inLoop)
{
    // The loop has to be in the file first, since both the play range and the loop markers are
    // then derived from what the file holds.
    SetAudioLoop(inLoop);
    DoCommand(kTransportCmdUpdateCycleMode, nullptr);
    const OSStatus status = AudioLoop2LoopMarkers();
    DoSetDirty(1);
    return status;
}

OSStatus CAudioFilePlayer::DoSetAudioLoopMode(std::int16_t inType)
{
    CAudioLoop loop;
    if (const OSStatus status = GetAudioLoop(&loop); status != kStatusNoErr)
        return status;
    // Choosing the type already in force changes nothing and must not mark the document as
    // modified. The caller tells this case by the status.
    if (loop.GetLoopType() == inType)
        return kStatusAlreadyOpen;
    std::uint32_t active = inType != kLoopNone ? 1 : 0;
    // Loop markers are active exactly while the loop is on, so they are switched with the type:
    // kLoopNone turns them off, each other type turns them on.
    DoCommand(kCmdActivateLoopMarkers, &active);
    loop.SetLoopType(inType);
    const OSStatus status = SetAudioLoop(&loop);
    DoCommand(kTransportCmdUpdateCycleMode, nullptr);
    DoSetDirty(1);
    return status;
}

OSStatus CAudioFilePlayer::LoopMarkers2AudioLoop()
{
    CAudioLoop loop;
    // Read first so that the loop keeps its type; only the two bounds are taken from the markers.
    GetAudioLoop(&loop);
    loop.SetLoopStart(GetLoopStartPosition());
    loop.SetLoopEnd(GetLoopEndPosition());
    const OSStatus status = SetAudioLoop(&loop);
    DoCommand(kTransportCmdUpdateCycleMode, nullptr);
    return status;
}

OSStatus CAudioFilePlayer::AudioLoop2LoopMarkers()
{
    CAudioLoop loop;
    // The opposite of LoopMarkers2AudioLoop: the file's loop is the source and the markers follow
    // it. If it cannot be read the markers stay where they are.
    if (const OSStatus status = GetAudioLoop(&loop); status != kStatusNoErr)
        return status;
    AdjustLoopMarkers(&loop);
    return kStatusNoErr;
}

OSStatus CAudioFilePlayer::DoSetSamplingFreq(std::uint32_t inHz)
{
    if (mAudioFile == nullptr)
        return ToShortStatus(kErrNilPointer);
    // A rate of 0 would make the read ratio in RenderPiece 0 and silence the file, so it is
    // refused.
    if (inHz == 0)
        return kStatusBadArgument;
    {
        // The render path reads the rate.
        StLockableLocker locker(*this);
        mAudioFile->SetSamplingFreq(static_cast<float>(inHz));
    }
    DoSetDirty(1);
    return kStatusNoErr;
}

OSStatus CAudioFilePlayer::DoSetMidiParameters(const CAudioMidiPrms* inMidi)
{
    if (mAudioFile == nullptr || inMidi == nullptr)
        return ToShortStatus(kErrNilPointer);
    // The change mark is set only after the file has accepted the values.
    if (const OSStatus status = mAudioFile->SetAudioMidiPrms(inMidi); status != kStatusNoErr)
        return status;
    DoSetDirty(1);
    return kStatusNoErr;
}

OSStatus CAudioFilePlayer::DoSetBPMTempo(float inTempo)
{
    if (mAudioFile == nullptr)
        return kStatusMissingObject;
    const OSStatus status = mAudioFile->SetBPMTempo(inTempo);
    DoSetDirty(1);
    return status;
}

OSStatus CAudioFilePlayer::DoSetTune(float inTune)
{
    // The limits fit scrubbing, where RenderFile subtracts 1 and so gets speeds from -1 to 1. A
    // value outside them, or not a number, is ignored without an error and the old one stays.
    if (inTune >= 0.0f && inTune <= 2.0f)
        mTune.store(inTune);
    return kStatusNoErr;
}

// ---- Commands ----------------------------------------------------------------------------------------------------

template <class Handler>
OSStatus CAudioFilePlayer::WithUndoStep(const char* inText, std::uint32_t inActionID, Handler inHandler)
{
    CUndoRedoAction* action = nullptr;
    // Set up before the handler runs, because the step has to hold the state from before the
    // change. A failed set-up does not keep the change from being made; it just has no undo.
    const OSStatus setup = SetupUndoRedoAction(&action, CXString(inText), inActionID);
    const OSStatus status = inHandler();
    // A failure passes a value other than 0 when the action is released. The status is or-ed with
    // 1 before it is cut to 16 bits, since one like 0x10000 would otherwise turn into 0 and look
    // like success.
    if (setup == kStatusNoErr && action != nullptr) {
        // A change that was made with a clipped value is a change all the same.
        const OSErr kept = (status == kStatusNoErr || status == kStatusDoneTellViews) ? 0 : static_cast<OSErr>(status | 1);
        ReleaseUndoRedoAction(kept, &action);
    }
    // A change of the markers, regions or loop leaves the samples as they
    // were, yet the document is modified all the same: its window's title
    // says so, as it does after an edit of the samples.
    if ((status == kStatusNoErr || status == kStatusDoneTellViews) && IsDirty())
        CAudioGenerator::DoSetDirty(1);
    return status;
}

OSStatus CAudioFilePlayer::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    try {
        // The parameter carries no type of its own: each case casts it to what its message stands
        // for, so a sender must pass a pointer to exactly that.
        switch (inMessage) {
        case kCmdUpdatePlaybackPosition:
            if (inParam == nullptr)
                return kStatusBadArgument;
            return DoUpdatePlaybackPosition(static_cast<std::uint32_t*>(inParam));
        case kPlayerCmdSetTune:
            return inParam == nullptr ? kStatusBadArgument : DoSetTune(*static_cast<float*>(inParam));
        case kPlayerCmdSetTempo:
            return inParam == nullptr ? kStatusBadArgument : DoSetBPMTempo(*static_cast<float*>(inParam));
        case kPlayerCmdSetLoopMode:
            if (inParam == nullptr)
                return kStatusBadArgument;
            // Choosing the present mode again answers kStatusAlreadyOpen, which WithUndoStep
            // counts as a failed change when it releases the action.
            return WithUndoStep("Turn Loop On/Off", kUndoLoopOnOff,
                                [&] { return DoSetAudioLoopMode(*static_cast<std::int16_t*>(inParam)); });
        case kPlayerCmdSetSelection: {
            auto* params = static_cast<SelectionCmdParams*>(inParam);
            if (params == nullptr)
                return kStatusBadArgument;
            // The range is passed by pointer, so a selection that had to be cut comes back to the
            // sender in its own object.
            return DoSetSelection(params->selection, params->rememberPrevious);
        }
        case kPlayerCmdSetMidiPrms:
            return inParam == nullptr ? 0 : DoSetMidiParameters(static_cast<const CAudioMidiPrms*>(inParam));
        case kPlayerCmdSetLoop:
            return inParam == nullptr ? kStatusBadArgument : DoSetAudioLoop(static_cast<const CAudioLoop*>(inParam));
        case kPlayerCmdResetPrevSelection:
            return DoResetPrevSelection();
        case kPlayerCmdStorePrevSelection:
            return DoStorePrevSelection();
        case kPlayerCmdRestorePrevSelection:
            return DoRestorePrevSelection();
        case kPlayerCmdSetSyncMode:
            if (inParam != nullptr)
                mSyncMode = static_cast<std::uint8_t>(*static_cast<std::uint32_t*>(inParam) & 0xFF);
            return kStatusNoErr;
        case kPlayerCmdSyncOn:
            mSyncMode = 1;
            return kStatusNoErr;
        case kPlayerCmdSyncOff:
            mSyncMode = 0;
            return kStatusNoErr;
        case kPlayerCmdSetSampleRate:
            return inParam == nullptr ? 0 : DoSetSamplingFreq(*static_cast<std::uint32_t*>(inParam));
        case kPlayerCmdRegionsFromMarkers:
            if (inParam == nullptr)
                return kStatusNoErr;
            return WithUndoStep("Create Regions From Mrks", kUndoRegionsFromMarkers, [&] {
                return DoCreateRegionsFromMarkerList(
                    static_cast<std::uint8_t>(*static_cast<std::uint32_t*>(inParam) & 0xFF));
            });
        case kPlayerCmdRebuildOverview:
            return RebuildGraphicOverview(0, GetNumOfFrames());
        case kPlayerCmdChangeFilePrms:
            if (mAudioFile == nullptr)
                return kStatusNoErr;
            // The handler does nothing: the step just records the state at the moment of the
            // command, so it has to be sent before the change it covers.
            return WithUndoStep("Change File Prms", kUndoFilePrms, [] { return kStatusNoErr; });
        case kPlayerCmdUpdateNumOfFrames:
            return inParam == nullptr ? 0 : DoUpdateNumOfFrames(static_cast<std::uint32_t*>(inParam));
        case kPlayerCmdStartMarkerDrag:
            return inParam == nullptr ? 0 : DoStartOfMarkerPositioning(static_cast<CAudioMarker*>(inParam));
        case kPlayerCmdEndMarkerDragSnap:
        case kPlayerCmdEndMarkerDrag: {
            if (inParam == nullptr)
                return 0;
            // Both messages end a drag, and only the first allows the marker to snap to a zero
            // crossing.
            const OSStatus status = DoEndOfMarkerPositioning(static_cast<CAudioMarker*>(inParam),
                                                             inMessage == kPlayerCmdEndMarkerDragSnap ? 1 : 0);
            // A positioning that could not move its marker (a locked one)
            // has ended all the same: the views told of its start (the
            // position display follows the marker until then) hear of it.
            if (status != kStatusNoErr && status != kStatusDoneTellViews)
                BroadcastMessageToGUI(inMessage, inParam, 0, true);
            return status;
        }
        default:
            break;
        }
        // The flag is needed because a status alone cannot tell a handled command that returned 0
        // from one that was not known here. Only unknown ones go on to the transport base.
        bool taken = false;
        const OSStatus status = MarkerRegionCommand(inMessage, inParam, &taken);
        if (taken)
            return status;
        return CTransportUser::DoCommandSelf(inMessage, inParam);
    } catch (const LException& e) {
        return Caught("Error in CAudioFilePlayer::DoCommandSelf()", e.GetErrorCode());
    }
}

OSStatus CAudioFilePlayer::MarkerRegionCommand(std::int32_t inMessage, void* inParam, bool* outTaken)
{
    *outTaken = true;
    // These helpers read through the parameter when they are called, not when they are made. They
    // may therefore be used only below the null test.
    const auto regionID = [inParam] { return *static_cast<std::int16_t*>(inParam); };
    const auto flagByte = [inParam] { return static_cast<std::uint8_t>(*static_cast<std::uint32_t*>(inParam) & 0xFF); };
    // The change is made while the argument is evaluated, so it is complete when the play range is
    // worked out again; its status is passed through.
    const auto thenRange = [this](OSStatus inStatus) {
        DoCommand(kTransportCmdUpdateCycleMode, nullptr);
        return inStatus;
    };
    // Commands without a parameter.
    switch (inMessage) {
    case kCmdRemoveSelectedMarkers:
        return WithUndoStep("Remove Marker(s)", kUndoRemoveMarkers, [&] { return DoRemoveSelectedMarkers(); });
    case kCmdRemoveAllGenericMarkers:
        // An empty list returns before a step is set up, so the undo history gets no entry that
        // would change nothing.
        if (GetNumOfGenericMarkers() == 0)
            return kStatusNoErr;
        // One step for the whole list: the removals of the single markers
        // must not each record a step of their own, or an undo would bring
        // back only the last marker removed.
        return WithUndoStep("Remove Marker(s)", kUndoRemoveMarkers, [&] {
            DisableUndoRedo();
            const OSStatus status = DoRemoveAllGenericMrks();
            EnableUndoRedo();
            return status;
        });
    case kCmdDeselectAllMarkers:
        return DoDeselectAllMarkers();
    case kCmdRemoveSelectedRegion: {
        const CAudioRegion* selected = GetSelectedAudioRegion();
        if (selected == nullptr)
            return kStatusNoErr;
        // Goes out as the ordinary remove command, so that the undo step and the message to the
        // receivers come from one place. The number is copied because the region itself will be
        // gone by then.
        std::int16_t id = selected->GetRegionID();
        return DoCommand(kCmdRemoveRegion, &id);
    }
    case kCmdRemoveAllRegions:
        return WithUndoStep("Remove Region(s)", kUndoRemoveRegions, [&] {
            DisableUndoRedo();
            const OSStatus status = DoRemoveAllRegions();
            EnableUndoRedo();
            BroadcastMessageToReceivers(kPlayerMsgAllRegionsRemoved, this);
            return status;
        });
    default:
        break;
    }
    // The number ranges only sort out candidates. One without a case below is handed back as not
    // taken, provided it brought a parameter.
    const bool isMarkerOrRegion = (inMessage >= 2001 && inMessage <= 2018) || (inMessage >= 2501 && inMessage <= 2522);
    if (!isMarkerOrRegion) {
        *outTaken = false;
        return kStatusNoErr;
    }
    // Everything below reads through the parameter. A command without one counts as taken and does
    // nothing.
    if (inParam == nullptr)
        return kStatusNoErr;
    switch (inMessage) {
    case kCmdSetLoopStartMarker:
        return DoSetLoopStartMarker(static_cast<std::uint32_t*>(inParam));
    case kCmdSetLoopEndMarker:
        return DoSetLoopEndMarker(static_cast<std::uint32_t*>(inParam));
    case kCmdSetEditPosition:
        return DoSetEditPosition(static_cast<std::uint32_t*>(inParam));
    case kCmdAddPositionMarker:
        return WithUndoStep("Add Marker", kUndoAddMarker,
                            [&] { return DoAddPositionMarker(static_cast<MarkerPositionParams*>(inParam)); });
    case kCmdAddGenericMarker:
        return WithUndoStep("Add Marker", kUndoAddMarker,
                            [&] { return DoAddGenericMarker(static_cast<MarkerPositionParams*>(inParam)); });
    case kCmdAddAudioMarker:
        return WithUndoStep("Add Marker", kUndoAddMarker,
                            [&] { return DoAddAudioMarker(static_cast<MarkerReferenceParams*>(inParam)); });
    case kCmdRemoveGenericMarker:
        return WithUndoStep("Remove Marker(s)", kUndoRemoveMarkers,
                            [&] { return DoRemoveGenericMarker(*static_cast<std::int32_t*>(inParam)); });
    case kCmdSetGenericMarkerPosition:
        return DoSetGenericMarkerPosition(static_cast<MarkerPositionParams*>(inParam));
    case kCmdSetGenericMarkerName:
        return WithUndoStep("Change Marker Name", kUndoMarkerName,
                            [&] { return DoSetGenericMarkerName(static_cast<MarkerNameParams*>(inParam)); });
    case kCmdSelectMarker:
        return DoSelectMarker(static_cast<MarkerStatusParams*>(inParam));
    case kCmdSwitchMarkerSelection:
        return DoSwitchMarkerSelection(static_cast<MarkerStatusParams*>(inParam));
    case kCmdSwitchMarkerFixed: {
        auto* params = static_cast<MarkerStatusParams*>(inParam);
        return WithUndoStep("Unlock Marker", params->flag != 0 ? kUndoLockMarker : kUndoUnlockMarker,
                            [&] { return DoSwitchMarkerFixed(params); });
    }
    case kCmdLockLoopMarkers:
        return WithUndoStep("Lock Loop Length", kUndoLockLoopLength, [&] {
            // Only the low 16 bits are used as the lock code, whose value kLoopLockToggle appears
            // in LoopSelection.
            return DoLockLoopMarkers(static_cast<std::uint16_t>(*static_cast<std::uint32_t*>(inParam) & 0xFFFF));
        });
    case kCmdActivateLoopMarkers:
        return DoActivateLoopMarkers(flagByte());
    case kCmdSetMarkerManagerDirty:
        DoSetMarkerManagerDirty(flagByte());
        return kStatusNoErr;
    case kCmdAddRegion:
        return WithUndoStep("Add Region", kUndoAddRegion,
                            [&] { return thenRange(DoAddRegion(static_cast<AudioRegionParams*>(inParam))); });
    case kCmdInsertRegion:
        return thenRange(DoInsertRegion(static_cast<AudioRegionParams*>(inParam)));
    case kCmdRemoveRegion:
        return WithUndoStep("Remove Region(s)", kUndoRemoveRegions, [&] {
            // Copied before the removal, since the message to the receivers still needs it
            // afterwards.
            const std::int16_t id = regionID();
            const OSStatus status = thenRange(DoRemoveRegion(id));
            RegionMsgParams message{id, this};
            BroadcastMessageToReceivers(kPlayerMsgRegionRemoved, &message);
            return status;
        });
    case kCmdSelectRegion: {
        const OSStatus status = DoSelectRegion(regionID(), true);
        // A selection would keep its precedence in DoUpdateCycleMode and the region would not be
        // played. It is therefore emptied, and the previous selection with it, as the flag is 0.
        if (IsThereAudioSelection()) {
            CAudioSelection none(kChannelBoth, 0, 0);
            SelectionCmdParams params{&none, 0};
            DoCommand(kPlayerCmdSetSelection, &params);
        }
        return thenRange(status);
    }
    case kCmdDeselectRegion:
        return thenRange(DoSelectRegion(regionID(), false));
    case kCmdFixRegionLength:
        return WithUndoStep("Lock Region Length", kUndoLockRegionLength,
                            [&] { return DoFixRegionLength(regionID(), true); });
    case kCmdReleaseRegionLength:
        return WithUndoStep("Unlock Region Length", kUndoUnlockRegionLength,
                            [&] { return DoFixRegionLength(regionID(), false); });
    case kCmdSelectRegionStart:
    case kCmdDeselectRegionStart:
        // Each pair of messages shares a case; which one came decides between selecting and
        // deselecting the point.
        return DoSelectRegionPoint(regionID(), kRegionPointStart, inMessage == kCmdSelectRegionStart);
    case kCmdSelectRegionEnd:
    case kCmdDeselectRegionEnd:
        return DoSelectRegionPoint(regionID(), kRegionPointEnd, inMessage == kCmdSelectRegionEnd);
    case kCmdFixRegionStart:
        return WithUndoStep("Lock Region Start", kUndoLockRegionStart,
                            [&] { return DoFixRegionPoint(regionID(), kRegionPointStart, true); });
    case kCmdReleaseRegionStart:
        return WithUndoStep("Unlock Region Start", kUndoUnlockRegionStart,
                            [&] { return DoFixRegionPoint(regionID(), kRegionPointStart, false); });
    case kCmdFixRegionEnd:
        // Fixing an end of the region is followed by an update of the play range, unlike fixing
        // its start.
        return WithUndoStep("Lock Region End", kUndoLockRegionEnd,
                            [&] { return thenRange(DoFixRegionPoint(regionID(), kRegionPointEnd, true)); });
    case kCmdReleaseRegionEnd:
        return WithUndoStep("Unlock Region End", kUndoUnlockRegionEnd,
                            [&] { return thenRange(DoFixRegionPoint(regionID(), kRegionPointEnd, false)); });
    case kCmdSetRegionPlayOrder:
        return WithUndoStep("Change Region Order", kUndoRegionOrder,
                            [&] { return DoSetRegionPlayOrder(static_cast<AudioRegionValueParams*>(inParam)); });
    case kCmdSetRegionName:
        return WithUndoStep("Region Name", kUndoRegionName,
                            [&] { return DoSetRegionName(static_cast<AudioRegionParams*>(inParam)); });
    case kCmdSetRegionPosition:
        return thenRange(DoSetRegionPosition(static_cast<AudioRegionParams*>(inParam)));
    case kCmdSetRegionStart:
        return thenRange(DoSetRegionStart(static_cast<AudioRegionParams*>(inParam)));
    case kCmdSetRegionEnd:
        return thenRange(DoSetRegionEnd(static_cast<AudioRegionParams*>(inParam)));
    default:
        *outTaken = false;
        return kStatusNoErr;
    }
}

OSStatus CAudioFilePlayer::CheckMarkersMovement(CAudioMarker* inMoved, std::uint32_t inDistance,
                                                std::uint16_t inBackward)
{
    // The marker manager decides first. If it refuses the move, the region must not move either.
    if (const OSStatus status = CMarkerManager::CheckMarkersMovement(inMoved, inDistance, inBackward);
        status != kStatusNoErr)
        return status;
    CAudioRegion* region = GetSelectedAudioRegion();
    if (region == nullptr)
        return kStatusNoErr;
    AudioRegionParams params;
    params.regionID = region->GetRegionID();
    params.start = region->GetRegionStart();
    params.end = region->GetRegionEnd();
    const auto move = [&](std::uint32_t inValue) {
        // Backward moves stop at 0 instead of wrapping round in unsigned arithmetic: 100 moved
        // back by 150 gives 0, while moved back by 30 it gives 70.
        if (inBackward == 0)
            return inValue + inDistance;
        return inDistance > inValue ? 0u : inValue - inDistance;
    };
    // Each end moves only if its own marker is selected, so one selected end changes the length
    // and two shift the region as a whole.
    if (const CAudioMarker* start = region->GetRegionStartMarker(); start != nullptr && start->IsSelected())
        params.start = move(params.start);
    if (const CAudioMarker* end = region->GetRegionEndMarker(); end != nullptr && end->IsSelected())
        params.end = move(params.end);
    // Start and end go out together in one command, so the region never passes through a state
    // with just one end moved.
    DoCommand(kCmdSetRegionPosition, &params);
    return kStatusNoErr;
}

OSStatus CAudioFilePlayer::DoStartOfMarkerPositioning(CAudioMarker* inMarker)
{
    if (inMarker == nullptr)
        return ToShortStatus(kErrNilPointer);
    // Kept even when there is no undo manager, because the end of the drag compares against it to
    // tell whether the marker moved at all.
    mDragStartPosition = inMarker->GetPosition();
    CUndoRedoManagerBase* manager = GetUndoRedoManager();
    if (manager == nullptr)
        return kStatusNoErr;
    // An action left over from a drag that was never ended is disposed of here; overwriting the
    // pointer would lose it.
    if (mMrkMovementUndoRedoAction != nullptr) {
        DoErrorDebug("A marker drag was still pending in CAudioFilePlayer::DoStartOfMarkerPositioning()",
                     kStatusGeneralFailure);
        manager->DisposeUndoRedoAction(&mMrkMovementUndoRedoAction);
        mMrkMovementUndoRedoAction = nullptr;
    }
    const char* text = nullptr;
    std::uint32_t id = 0;
    switch (inMarker->GetMarkerType()) {
    case kMarkerKindEdit:
        text = "Move Edit Marker";
        id = kUndoMoveMarker;
        break;
    case kMarkerKindLoopStart:
    case kMarkerKindLoopEnd:
        text = "Change Loop Point(s)";
        id = kUndoLoopPoints;
        break;
    case kMarkerKindGeneric:
        text = "Move Generic Marker";
        id = kUndoMoveMarker;
        break;
    // The region's start (6) and end (7) markers share one step, as both change the same region.
    case 6:
    case 7:
        text = "Edit Region";
        id = kUndoEditRegion;
        break;
    // Moving the playback position changes nothing that is stored, so it gets no undo step.
    case kMarkerKindPlayback:
        return kStatusNoErr;
    default:
        DoErrorDebug("Unknown marker type in CAudioFilePlayer::DoStartOfMarkerPositioning()", kStatusGeneralFailure);
        return kStatusNoErr;
    }
    // Prepared at the start of the drag, because the marker moves while it lasts and the state
    // from before would be lost. It joins the history only when the drag ends.
    if (IsUndoRedoEnabled())
        manager->PrepareUndo(&mMrkMovementUndoRedoAction, CXString(text), id, 0, nullptr);
    return kStatusNoErr;
}

OSStatus CAudioFilePlayer::DoEndOfMarkerPositioning(CAudioMarker* inMarker, std::uint8_t inSnap)
{
    if (inMarker == nullptr)
        return ToShortStatus(kErrNilPointer);
    OSStatus result = kStatusNoErr;
    if (mAudioFile == nullptr) {
        result = kStatusMissingObject;
    } else if (inMarker->IsFixed()) {
        result = kStatusLocked;
    } else if (inSnap != 0 && IsAutoZeroPositionEnabled()) {
        std::uint32_t found = 0;
        // The search begins at the place where the marker was dropped; if it finds nothing, the
        // marker stays there.
        const bool ok = IsAutoZeroLookingForward()
                            ? mAudioFile->GetNextZeroCrossing(inMarker->GetPosition(), &found, -1)
                            : mAudioFile->GetPrevZeroCrossing(inMarker->GetPosition(), &found, -1);
        if (ok) {
            const std::uint32_t type = inMarker->GetMarkerType();
            std::uint32_t position = found;
            // Snapping goes through the same commands as any other move, so checks, views and
            // dependent ranges follow. Which command is used depends on the kind of marker.
            switch (type) {
            case kMarkerKindPlayback:
                DoCommand(kTransportCmdGoTo, &position);
                break;
            case kMarkerKindEdit:
                DoCommand(kCmdSetEditPosition, &position);
                break;
            case kMarkerKindLoopStart:
                DoCommand(kCmdSetLoopStartMarker, &position);
                break;
            case kMarkerKindLoopEnd:
                DoCommand(kCmdSetLoopEndMarker, &position);
                break;
            case kMarkerKindGeneric: {
                MarkerPositionParams params;
                params.markerID = inMarker->GetMarkerID();
                params.position = found;
                DoCommand(kCmdSetGenericMarkerPosition, &params);
                break;
            }
            case 6:
            case 7: {
                AudioRegionParams params;
                params.start = found;
                params.end = found;
                DoCommand(type == 6 ? kCmdSetRegionStart : kCmdSetRegionEnd, &params);
                break;
            }
            default:
                DoErrorDebug("Unknown marker type in CAudioFilePlayer::DoEndOfMarkerPositioning()",
                             kStatusGeneralFailure);
                break;
            }
            if (type >= kMarkerKindEdit && type <= 7)
                DoSetDirty(1);
        }
    }
    CUndoRedoManagerBase* manager = GetUndoRedoManager();
    if (mMrkMovementUndoRedoAction != nullptr && manager != nullptr) {
        // Only a drag that succeeded and left the marker elsewhere becomes an undo step. The test
        // comes after snapping, so a marker that snapped back to where it began counts as not
        // moved.
        if (result == kStatusNoErr && inMarker->GetPosition() != mDragStartPosition) {
            UndoRedoAddActionRecord record;
            record.action = mMrkMovementUndoRedoAction;
            result = manager->DoUndoRedoCommand(kUndoRedoCmdAddAction, &record);
        } else {
            manager->DisposeUndoRedoAction(&mMrkMovementUndoRedoAction);
        }
    }
    // Cleared in every case, so that the next drag does not take this action for one still
    // pending.
    mMrkMovementUndoRedoAction = nullptr;
    // A marker, loop point or region end moved by the mouse is a change of
    // what the file stores: the document is modified and its title says so.
    if (result == kStatusNoErr && inMarker->GetPosition() != mDragStartPosition) {
        const std::uint32_t type = inMarker->GetMarkerType();
        if (type == 6 || type == 7)
            CRegionManager::DoSetRegionManagerDirty(1);
        else if (type >= kMarkerKindLoopStart && type <= kMarkerKindGeneric)
            CMarkerManager::DoSetMarkerManagerDirty(1);
        if (IsDirty())
            CAudioGenerator::DoSetDirty(1);
    }
    if (inMarker->GetPosition() != mDragStartPosition &&
        (inMarker->GetMarkerType() == 6 || inMarker->GetMarkerType() == 7)) {
        // Sent whenever a region end has moved, whatever the result of recording the step, because
        // the region on the screen has changed either way.
        RegionMsgParams message{GetSelectedAudioRegionID(), this};
        BroadcastMessageToReceivers(kPlayerMsgRegionPointDragged, &message);
    }
    return result;
}

OSStatus CAudioFilePlayer::DoCreateRegionsFromMarkerList(std::uint8_t inRemoveFirst)
{
    // Each region added below would otherwise record a step of its own. The command that leads
    // here has already set up one step for the whole change.
    DisableUndoRedo();
    if (inRemoveFirst != 0)
        DoCommand(kCmdRemoveAllRegions, nullptr);
    const std::uint32_t frames = GetNumOfFrames();
    // Holds a Pascal string: byte 0 is the length and the text follows. A copy takes length + 1
    // bytes, at most 256, which just fits.
    unsigned char name[256] = {0};
    std::uint32_t current = 0;
    bool started = false;
    // Looked up separately because the loop below starts with the next marker after 0. Without a
    // marker at 0 the audio before the first marker gets no region.
    if (const CAudioMarker* atZero = GetGenericMarkerAt(0); atZero != nullptr) {
        std::copy(atZero->GetMarkerName(), atZero->GetMarkerName() + atZero->GetMarkerName()[0] + 1, name);
        started = true;
    }
    // Each region runs from one marker to the next and carries the name of the marker at its
    // start. In a file of 5000 frames, markers at 0, 1000 and 3000 give 0 to 1000, 1000 to 3000
    // and, after the loop, 3000 to 5000.
    for (const CAudioMarker* marker = GetNextGenericMarker(0); marker != nullptr;
         marker = GetNextGenericMarker(marker->GetPosition())) {
        if (started && marker->GetPosition() > current) {
            AudioRegionParams params;
            params.start = current;
            params.end = marker->GetPosition();
            params.name = name;
            DoCommand(kCmdAddRegion, &params);
        }
        started = true;
        current = marker->GetPosition();
        std::copy(marker->GetMarkerName(), marker->GetMarkerName() + marker->GetMarkerName()[0] + 1, name);
    }
    // The last marker's region reaches to the end of the file. A marker at or behind the end adds
    // none, as the region would be empty.
    if (started && current < frames) {
        AudioRegionParams params;
        params.start = current;
        params.end = frames;
        params.name = name;
        DoCommand(kCmdAddRegion, &params);
    }
    DoSetDirty(1);
    EnableUndoRedo();
    return kStatusNoErr;
}

std::uint8_t CAudioFilePlayer::SetAutoZeroPositionFlag(std::uint8_t inOn)
{
    // The old value is returned so that a caller can change the setting for a while and put it
    // back.
    const std::uint8_t previous = gAutoZeroPosition;
    gAutoZeroPosition = inOn;
    return previous;
}

bool CAudioFilePlayer::IsAutoZeroPositionEnabled()
{
    return gAutoZeroPosition != 0;
}

void CAudioFilePlayer::SetAutoZeroLookingForward(std::uint8_t inOn)
{
    gAutoZeroLookingForward = inOn;
}

bool CAudioFilePlayer::IsAutoZeroLookingForward()
{
    return gAutoZeroLookingForward != 0;
}

// ---- Undo and project data: the lists --------------------------------------------------------------------------

namespace {

// Markers and regions read from a stream, released with the holder.
struct ReadLists {
    ReadLists() = default;
    // Copying is ruled out because two holders would release the same objects twice.
    ReadLists(const ReadLists&) = delete;
    ReadLists& operator=(const ReadLists&) = delete;
    ~ReadLists()
    {
        // The holder releases only its own references, also when reading throws half-way.
        for (CAudioMarker* marker : markers)
            marker->Release(nullptr);
        for (CAudioRegion* region : regions)
            region->Release(nullptr);
    }
    std::vector<CAudioMarker*> markers;
    std::vector<CAudioRegion*> regions;
    std::uint32_t regionNameCounter = 0;
};

} // namespace

void CAudioFilePlayer::WriteLists(CXStream* inStream)
{
    // Assembled in memory and written in one piece: every undo step writes
    // the whole lists, and field by field into its file that cost a system
    // call a value (a second an edit with thousands of markers).
    CMemoryStream lists;
    // The order is fixed: marker count, markers, name counter, region count, regions.
    // ReadListsFromStream reads the same sequence, so a change in one needs the same change in the
    // other.
    lists << GetNumOfGenericMarkers();
    // The list access counts from 1, hence the index plus 1.
    for (std::uint32_t i = 0; i < GetNumOfGenericMarkers(); ++i)
        LException::ThrowIfError(GetGenericMarkerAtIndex(static_cast<std::int32_t>(i) + 1)->WriteToStream(&lists));
    lists << GetRegionNameCounter() << GetNumOfRegions();
    for (std::uint32_t i = 0; i < GetNumOfRegions(); ++i)
        LException::ThrowIfError(GetAudioRegionAtIndex(static_cast<std::int32_t>(i) + 1)->WriteToStream(&lists));
    inStream->WriteBlock(lists.Bytes().data(), static_cast<std::int64_t>(lists.Bytes().size()));
}

// Reads the generic markers and the regions completely before anything is
// applied, so that a damaged record changes no list. Throws on failure.
static void ReadListsFromStream(CXStream* inStream, ReadLists& outLists)
{
    std::uint32_t markerCount = 0;
    *inStream >> markerCount;
    for (std::uint32_t i = 0; i < markerCount; ++i) {
        auto* marker = LException::ThrowIfNil(new (std::nothrow) CAudioMarker());
        // Stored in the holder before it is read, so that a failing read cannot leak the new
        // object.
        outLists.markers.push_back(marker);
        LException::ThrowIfError(marker->ReadFromStream(inStream));
    }
    std::uint32_t regionCount = 0;
    *inStream >> outLists.regionNameCounter >> regionCount;
    for (std::uint32_t i = 0; i < regionCount; ++i) {
        auto* region = LException::ThrowIfNil(new (std::nothrow) CAudioRegion());
        outLists.regions.push_back(region);
        LException::ThrowIfError(region->ReadFromStream(inStream));
    }
}

void CAudioFilePlayer::ReplaceLists(const std::vector<CAudioMarker*>& inMarkers,
                                    const std::vector<CAudioRegion*>& inRegions, std::uint32_t inMarkerCounter,
                                    std::uint32_t inRegionNameCounter)
{
    // Taking the lists of an undo block or a project record is no edit of the
    // user's: nothing of it becomes an undo step.
    DisableUndoRedo();
    DoCommand(kCmdRemoveAllGenericMarkers, nullptr);
    // The record's regions replace those the player held (a file's
    // application chunk brings the same ones on every load).
    const bool broadcasting = StopBroadcasting();
    // Done without messages, since the same regions usually come back right after. Broadcasting is
    // resumed only if it was on before, so a caller's own pause is kept.
    DoRemoveAllRegions();
    if (broadcasting)
        StartBroadcasting();
    for (CAudioMarker* marker : inMarkers) {
        MarkerReferenceParams add{marker, nullptr};
        DoCommand(kCmdAddAudioMarker, &add);
    }
    // Set after the markers are added, so that the recorded value stands whatever the adding did
    // to the counter. The region name counter below follows the same rule.
    SetGenericMarkerCounter(inMarkerCounter);
    for (CAudioRegion* region : inRegions) {
        AudioRegionParams insert;
        insert.region = region;
        DoCommand(kCmdInsertRegion, &insert);
    }
    SetRegionNameCounter(inRegionNameCounter);
    EnableUndoRedo();
}

// ---- Undo ------------------------------------------------------------------------------------------------------------

OSStatus CAudioFilePlayer::PrepareUndoSelf(CUndoRedoAction* inAction)
{
    try {
        if (inAction == nullptr || mAudioFile == nullptr || inAction->GetDataStream() == nullptr)
            return ToShortStatus(kErrNilPointer);
        CXStream* stream = inAction->GetDataStream();
        // The place of the block's length is remembered and a 0 written there; UpdateBlockLength
        // receives that place once the block is complete.
        const std::int64_t lengthAt = stream->GetMarker();
        *stream << 0u;
        // Set before the file prepares its own part, so the file is handed an action that already
        // says whether this is a player step.
        inAction->SetUserData(IsPlayerAction(inAction->GetUndoActionID()) ? 1 : 0);
        LException::ThrowIfError(PrepareFullDataUndoSelf(inAction, stream));
        LException::ThrowIfError(UpdateBlockLength(stream, lengthAt));
        // The file adds its part last, after the player's block is closed. Undoing keeps the same
        // order.
        return mAudioFile->PrepareUndo(inAction);
    } catch (const LException& e) {
        return Caught("Error in CAudioFilePlayer::PrepareUndoSelf()", e.GetErrorCode());
    }
}

OSStatus CAudioFilePlayer::PrepareFullDataUndoSelf(CUndoRedoAction* inAction, CXStream* inStream)
{
    // The fields below have no tags or names. DoFullDataUndoSelf has to read them in the same
    // order and with the same types, from the position to the dirty flags at the end.
    LException::ThrowIfError(CAudioGenerator::PrepareFullDataUndoSelf(inAction, inStream));
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    // Taken from the base, so that mode and bounds are stored as they are in force and need not be
    // derived again.
    const std::int16_t mode = CTransportUser::GetCycle(&start, &end);
    *inStream << mCurrentPosition.load() << mSyncMode << mTune.load() << mode << start << end;
    LException::ThrowIfError(mSelection->WriteToStream(inStream));
    *inStream << static_cast<int>(GetGenericMarkerCounter()) << IsLoopLengthLocked();
    // The four fixed markers always exist after Initialize; a missing one throws, as the reader
    // expects exactly four.
    for (CAudioMarker* marker : {GetPlaybackMarker(), GetEditMarker(), GetLoopStartMarker(), GetLoopEndMarker()})
        LException::ThrowIfError(LException::ThrowIfNil(marker)->WriteToStream(inStream));
    WriteLists(inStream);
    *inStream << GetDirtyFlags();
    return kStatusNoErr;
}

std::uint8_t CAudioFilePlayer::GetDirtyFlags() const
{
    // Collects four separate marks in one byte: two from the physical file, one for the markers
    // and one for the regions. Without a file the first two stay clear.
    const CPhysicalFile* file = mAudioFile != nullptr ? mAudioFile->GetPhysicalFile() : nullptr;
    std::uint8_t flags = 0;
    if (file != nullptr && file->AreAudioFilePrmsDirty())
        flags |= kDirtyFilePrms;
    if (file != nullptr && file->AreAudioFileSamplesDirty())
        flags |= kDirtyFileSamples;
    if (IsMarkerManagerDirty())
        flags |= kDirtyMarkers;
    if (IsRegionManagerDirty())
        flags |= kDirtyRegions;
    return flags;
}

void CAudioFilePlayer::RestoreDirtyFlags(std::uint8_t inFlags)
{
    // Has to run after ReplaceLists, whose commands change the lists and with them the marks that
    // are set here.
    if (CPhysicalFile* file = mAudioFile != nullptr ? mAudioFile->GetPhysicalFile() : nullptr; file != nullptr) {
        file->DoSetAudioFilePrmsDirty((inFlags & kDirtyFilePrms) != 0);
        file->DoSetAudioFileSamplesDirty((inFlags & kDirtyFileSamples) != 0);
    }
    CMarkerManager::DoSetMarkerManagerDirty(inFlags & kDirtyMarkers);
    CRegionManager::DoSetRegionManagerDirty(inFlags & kDirtyRegions);
    // The document's title follows: an undo back to the saved state takes
    // its change mark away, the redo after it brings the mark back.
    CAudioGenerator::DoSetDirty(IsDirty() ? 1 : 0);
}

OSStatus CAudioFilePlayer::DoUndoSelf(CUndoRedoAction* inAction)
{
    // Taking back a step must not record steps of its own. Both ways out of the function switch
    // recording on again.
    DisableUndoRedo();
    try {
        if (inAction == nullptr || mAudioFile == nullptr || inAction->GetDataStream() == nullptr)
            LException::Throw(kErrNilPointer);
        const std::uint32_t userData = inAction->GetUserData();
        // GetActionBeforeUndo asked for a full undo, so the action carries 0 while it is applied
        // and gets its own value back afterwards; the same action can be used again.
        if (mForceFullUndo != 0)
            inAction->SetUserData(0);
        const OSStatus status = DoFullDataUndoSelf(inAction, inAction->GetDataStream());
        mForceFullUndo = 0;
        inAction->SetUserData(userData);
        LException::ThrowIfError(status);
        // Sent only after everything is restored, so receivers that read the player see the
        // finished state.
        BroadcastMessageToReceivers(kPlayerMsgUndoApplied, this);
        EnableUndoRedo();
        return kStatusNoErr;
    } catch (const LException& e) {
        EnableUndoRedo();
        return Caught("Error in CAudioFilePlayer::DoUndoSelf()", e.GetErrorCode());
    }
}

OSStatus CAudioFilePlayer::DoFullDataUndoSelf(CUndoRedoAction* inAction, CXStream* inStream)
{
    LException::ThrowIfError(CAudioGenerator::DoFullDataUndoSelf(inAction, inStream));
    std::uint32_t position = 0;
    float tune = 1.0f;
    std::int16_t mode = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    *inStream >> position >> mSyncMode >> tune >> mode >> start >> end;
    mCurrentPosition.store(position);
    mTune.store(tune);
    // The base's version is called on purpose, as it is given the saved bounds directly. The
    // player's own would derive them from the file, which is put back only further down.
    CTransportUser::SetCycleMode(mode, start, end);
    LException::ThrowIfError(mSelection->ReadFromStream(inStream));
    // The selection was read straight into the object and not through DoSetSelection, so its
    // channel has to be stored separately.
    StoreSelectionChannel();
    int counter = 0;
    bool locked = false;
    *inStream >> counter >> locked;
    SetLoopLengthLocked(locked);
    for (CAudioMarker* marker : {GetPlaybackMarker(), GetEditMarker(), GetLoopStartMarker(), GetLoopEndMarker()})
        LException::ThrowIfError(LException::ThrowIfNil(marker)->ReadFromStream(inStream));
    ReadLists lists;
    // Read into temporary lists: if the record turns out damaged here, the player's generic
    // markers and regions are still the old ones.
    ReadListsFromStream(inStream, lists);
    // The step holds whether the file was changed before it: undone, the
    // document is changed exactly as it was then.
    std::uint8_t dirty = 0;
    *inStream >> dirty;
    // The file is undone after the player's block has been read to its end, just as
    // PrepareUndoSelf wrote the file's part last.
    LException::ThrowIfError(mAudioFile->DoUndo(inAction));
    ReplaceLists(lists.markers, lists.regions, static_cast<std::uint32_t>(counter), lists.regionNameCounter);
    RestoreDirtyFlags(dirty);
    BroadcastMessageToGUI(kAGMsgAfterUndo, inAction, 0, 0);
    return kStatusNoErr;
}

OSStatus CAudioFilePlayer::DisposeUndoRedoActionSelf(CUndoRedoAction* inAction)
{
    if (inAction == nullptr)
        return ToShortStatus(kErrNilPointer);
    // The player keeps nothing outside the action's own data, so only the file may have something
    // to free.
    return mAudioFile != nullptr ? mAudioFile->DisposeUndoRedoAction(inAction) : kStatusNoErr;
}

OSStatus CAudioFilePlayer::GetActionBeforeUndo(CUndoRedoAction* inAction)
{
    if (inAction == nullptr)
        return ToShortStatus(kErrNilPointer);
    // A user data of 0 means the step was not one of the player's own; the flag makes the next
    // DoUndoSelf apply it in full.
    if (inAction->GetUserData() == 0)
        mForceFullUndo = 1;
    return kStatusNoErr;
}

// ---- Project data ------------------------------------------------------------------------------------------------------

OSStatus CAudioFilePlayer::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    try {
        LException::ThrowIfNil(inStream);
        LException::ThrowIfNil(mSelection);
        // The length is the distance the stream moves from here, so it includes what the base
        // class writes.
        const std::int64_t start = inStream->GetMarker();
        LException::ThrowIfError(CAudioGenerator::WriteProjectData(inStream, nullptr));
        *inStream << static_cast<int>(kPlayerIDCode) << kDefaultProjectVersion << mCurrentPosition.load()
                  << static_cast<std::uint32_t>(mSyncMode) << mTune.load()
                  << static_cast<std::uint32_t>(IsCycleON() ? 1 : 0);
        // The record has a fixed order without tags, like the undo block but with other fields.
        // ReadProjectData must follow each change, and the version is there to tell formats apart.
        LException::ThrowIfError(mSelection->WriteToStream(inStream));
        *inStream << static_cast<int>(GetGenericMarkerCounter()) << static_cast<std::uint8_t>(IsLoopLengthLocked())
                  << GetPlaybackPosition() << GetEditPosition();
        WriteLists(inStream);
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        return Caught("Error in CAudioFilePlayer::WriteProjectData()", e.GetErrorCode());
    }
}

OSStatus CAudioFilePlayer::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    try {
        LException::ThrowIfNil(inStream);
        const std::int64_t start = inStream->GetMarker();
        // A status from the base is returned as it is and nothing of the player's record has been
        // read.
        if (const OSStatus status = CAudioGenerator::ReadProjectData(inStream, nullptr); status != kStatusNoErr)
            return status;
        int idCode = 0;
        float version = 0.0f;
        *inStream >> idCode;
        // The code at the start tells whether the record belongs to a player at all; without it
        // the following bytes must not be taken for its fields.
        if (static_cast<OSType>(idCode) != kPlayerIDCode)
            return kStatusProjectDataForeign;
        *inStream >> version;
        // Only exactly this version is read. The comparison of floats is sound because the same
        // constant was written.
        if (version != kDefaultProjectVersion)
            return kStatusProjectVersionUnreadable;
        std::uint32_t position = 0;
        std::uint32_t sync = 0;
        float tune = 1.0f;
        std::uint32_t cycle = 0;
        *inStream >> position >> sync >> tune >> cycle;
        // Everything is read into local objects first and applied afterwards, so a record that
        // breaks off changes none of the player's own values.
        CAudioSelection selection;
        LException::ThrowIfError(selection.ReadFromStream(inStream));
        int counter = 0;
        std::uint8_t locked = 0;
        std::uint32_t playback = 0;
        std::uint32_t edit = 0;
        *inStream >> counter >> locked >> playback >> edit;
        ReadLists lists;
        ReadListsFromStream(inStream, lists);

        // From here the values go through the usual commands, so that checks, views and the play
        // range follow as if the user had set them.
        DoCommand(kTransportCmdGoTo, &position);
        DoCommand(sync == 0 ? kPlayerCmdSyncOff : kPlayerCmdSyncOn, nullptr);
        mTune.store(tune);
        std::uint32_t cycleFlag = cycle & 0xFF;
        DoCommand(kTransportCmdSetCycle, &cycleFlag);
        // The flag is 0: a selection from before the project was loaded must not come back through
        // a restore.
        SelectionCmdParams params{&selection, 0};
        DoCommand(kPlayerCmdSetSelection, &params);
        SetLoopLengthLocked(locked != 0);
        DoCommand(kCmdUpdatePlaybackPosition, &playback);
        DoCommand(kCmdSetEditPosition, &edit);
        ReplaceLists(lists.markers, lists.regions, static_cast<std::uint32_t>(counter), lists.regionNameCounter);
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        return Caught("Error in CAudioFilePlayer::ReadProjectData()", e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        return Caught("Error in CAudioFilePlayer::ReadProjectData()", kStatusMemFull);
    }
}

// ---- Rendering the file (audio thread) ----------------------------------------------------------------

bool CAudioFilePlayer::MayRender(float** ioBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                                 std::uint16_t* outChannels, OSStatus* outStatus)
{
    *outStatus = kStatusNoErr;
    // The lock is tested first, because buffers and file may be changing while it is held. The
    // render call gives up instead of waiting for the main thread.
    if (IsLocked())
        *outStatus = kStatusLocked;
    else if (inFrames == 0)
        *outStatus = kStatusBlockReadFailed;
    else if (!IsInitialized() || GetStreamingBufferFrames() == 0)
        *outStatus = kStatusBuffersNotReady;
    else if (ioBuffers == nullptr || ioBuffers[0] == nullptr || (inChannels >= 2 && ioBuffers[1] == nullptr))
        *outStatus = kStatusMissingObject;
    if (*outStatus != kStatusNoErr)
        return false;
    *outChannels = static_cast<std::uint16_t>(std::min<std::uint16_t>(inChannels, 2));
    // A generator that is switched off, or a request for no channels, answers false with a status
    // of 0: nothing is to be rendered, yet nothing failed. At most two channels are served.
    return IsAudioGeneratorOn() && *outChannels > 0;
}

OSStatus CAudioFilePlayer::RenderFile(float** ioBuffers, std::uint16_t channels, std::uint32_t inFrames,
                                      std::uint8_t inAdd, float inSampleRate, bool inRewindAtEnd)
{
    // The caller must have passed MayRender first, a file must be set and the output rate must not
    // be 0, since it is the divisor below.
    const std::uint32_t capacity = GetStreamingBufferFrames();
    float speed = GetTune();
    std::int16_t direction = GetPlaybackDirection() < 0 ? -1 : 1;
    const std::int16_t state = GetPlayingState();
    // While scrubbing, the tune value works as a lever with its middle at 1: 0.25 gives -0.75,
    // played as a speed of 0.75 backward, and 1 stands still.
    if (state == kPlayStateScrubbing) {
        direction = 1;
        speed -= 1.0f;
        if (speed < 0.0f) {
            speed = -speed;
            direction = -1;
        }
    } else if (state == kPlayStateFastForward || state == kPlayStateFastBackward) {
        speed *= 2.0f;
    }
    // File frames needed for each output frame. A 96000 Hz file at speed 1 on a 48000 Hz output
    // gives 2.
    const double ratio = static_cast<double>(speed) * mAudioFile->GetSamplingFreq() / inSampleRate;
    // Pieces whose reads fit the streaming buffers.
    std::uint32_t piece = capacity;
    // The reads of a piece may not exceed the buffers. With 8192 frames and a ratio of 2 a piece
    // is floor(8191 / 2) = 4095 output frames. The one frame held back leaves room for the
    // resampler's phase, and the lower limit of 1 keeps the loop moving.
    if (ratio > 1.0)
        piece = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::floor((capacity - 1) / ratio)));
    OSStatus status = kStatusNoErr;
    for (std::uint32_t done = 0; done < inFrames;) {
        // The last piece takes just what is left, so the request is filled exactly whatever its
        // size.
        const std::uint32_t frames = std::min(piece, inFrames - done);
        status = RenderPiece(ioBuffers, channels, done, frames, inAdd, inSampleRate, speed, direction, inRewindAtEnd);
        done += frames;
    }
    // Reaching the end of the range is a normal end of playback; the rest of the block is already
    // silent, so the caller sees success.
    return status == kStatusEndOfPlayRange ? kStatusNoErr : status;
}

OSStatus CAudioFilePlayer::RenderPiece(float** ioBuffers, std::uint16_t inChannels, std::uint32_t inOffset,
                                   std::uint32_t inFrames, std::uint8_t inAdd, float inSampleRate, float inSpeed,
                                   std::int16_t inDirection, bool inRewindAtEnd)
{
    const std::uint32_t capacity = GetStreamingBufferFrames();
    const double ratio =
        inSpeed > 0.0f ? static_cast<double>(inSpeed) * mAudioFile->GetSamplingFreq() / inSampleRate : 0.0;
    // Another rate than the output's is read on one clock across blocks:
    // the resampler's step is the ratio, and it is given the file frames
    // that its phase needs for this block.
    CLinearResampler* resampler = GetPlaySpeedResampler();
    // Equal rates at speed 1 need no resampler, and a speed of 0 has nothing to resample.
    const bool resampling = ratio > 0.0 && ratio != 1.0 && resampler != nullptr;
    std::uint32_t toRead = 0;
    if (resampling) {
        toRead = std::min(resampler->InputFramesFor(inFrames, ratio), capacity);
    } else {
        // Without resampling the whole frames are read and the fraction is carried on. At a ratio
        // of 0.5 and 3 frames a block, 1.5 are wanted: 1 is read and 0.5 kept, so the next block
        // wants 2.0 and reads 2.
        const double wanted = mReadFraction + ratio * inFrames;
        toRead = static_cast<std::uint32_t>(std::min<double>(std::floor(wanted), capacity));
        mReadFraction = ratio > 0.0 ? std::min(wanted - toRead, 1.0) : 0.0;
    }
    float* read[2] = {ReadBuffer(0), ReadBuffer(1)};
    float* resampled[2] = {ResampledBuffer(0), ResampledBuffer(1)};
    CStateVariableFilter* filters[2] = {GetLeftLowPassFilter(), GetRightLowPassFilter()};
    OSStatus status = kStatusNoErr;

    // With nothing to read, the filters still run over zeros at the lowest cut-off, so what they
    // hold fades out instead of breaking off with a click.
    if (toRead == 0 || ratio <= 0.0) {
        for (std::uint16_t c = 0; c < inChannels; ++c) {
            std::fill(resampled[c], resampled[c] + inFrames, 0.0f);
            if (filters[c] != nullptr) {
                filters[c]->SetFilterCutOffFreq(kRingOutCutOff);
                filters[c]->ProcessInPlace(resampled[c], inFrames, nullptr);
            }
        }
    } else {
        std::uint32_t cycleStart = 0;
        std::uint32_t cycleEnd = 0;
        const std::int16_t mode = CTransportUser::GetCycle(&cycleStart, &cycleEnd);
        // The range must not be empty: wrapping inside one would deliver no frames and the loop
        // below would not end.
        const bool cycling = IsCycleON() && mode != 0 && cycleEnd > cycleStart;
        std::uint32_t got = 0;
        bool ended = false;
        // Worked on as a local copy and written back once after the loop, so that no position from
        // the middle of a wrap is seen outside.
        std::uint32_t position = GetCurrentRelativePosition();
        // One block may need several reads, because each wrap of the cycle ends one. Each read
        // appends behind the frames already there.
        while (got < toRead && !ended) {
            float* into[2] = {read[0] + got, read[1] + got};
            unsigned long delivered = 0;
            // The file ends a forward read at the range's end itself; a
            // backward read is ended here at the range's start.
            std::uint32_t request = toRead - got;
            if (inDirection < 0)
                request = std::min(request, position > cycleStart ? position - cycleStart : 0u);
            if (request > 0)
                status = mAudioFile->ReadASync(into, inChannels, request, &delivered, position, 0, inDirection);
            got += static_cast<std::uint32_t>(delivered);
            // Moves by what was delivered and not by what was asked for, so a short read skips
            // nothing. The backward step is limited to keep the unsigned position from wrapping
            // below 0.
            if (inDirection > 0)
                position += static_cast<std::uint32_t>(delivered);
            else
                position -= std::min<std::uint32_t>(position, static_cast<std::uint32_t>(delivered));
            if (status == kStatusPlaybackFileCutShort) {
                // The file's samples end before its length (it was cut short
                // on the disk): playback stops where they end, also in a cycle.
                SetRequestedPlayingState(kPlayStateStopped);
                ended = true;
                break;
            }
            const bool atEnd = inDirection > 0 ? position >= cycleEnd : position <= cycleStart;
            if (atEnd) {
                // Goes on at the other end of the range within the same block, so the repeat has
                // no gap. The end-of-range status has served its purpose and is cleared.
                if (cycling) {
                    position = inDirection > 0 ? cycleStart : cycleEnd;
                    if (status == kStatusEndOfPlayRange)
                        status = kStatusNoErr;
                } else {
                    // Only a request, since the transport belongs to the main thread; DoTimePoll
                    // turns it into the real state.
                    SetRequestedPlayingState(kPlayStateStopped);
                    if (inRewindAtEnd)
                        position = cycleStart;
                    ended = true;
                }
            } else if (status != kStatusEndOfPlayRange || delivered == 0) {
                // Full delivery, a failure or a block not loaded yet all end the reading. Another
                // round is worth it only if the file reported the end of a range, delivered
                // something and the cycle's end is not reached yet.
                break;
            }
        }
        // Written after the loop in every case, so the next block continues right behind the last
        // frame delivered.
        SetCurrentPosition(position);
        // What could not be read (the end of the range, a block not loaded
        // yet) is silence, never a stretch of what came.
        for (std::uint16_t c = 0; c < inChannels; ++c)
            std::fill(read[c] + got, read[c] + toRead, 0.0f);
        // As many file frames as output frames and no rate change: the samples are copied
        // unaltered.
        if (!resampling && toRead == inFrames) {
            for (std::uint16_t c = 0; c < inChannels; ++c)
                std::copy(read[c], read[c] + inFrames, resampled[c]);
        } else if (resampler != nullptr) {
            // ProcessAtStep keeps its phase from block to block at the given ratio, while Process
            // fits the frames read to the frames wanted in this block alone.
            const std::uint32_t made =
                resampling ? resampler->ProcessAtStep(read, inChannels, toRead, resampled, inFrames, ratio)
                           : resampler->Process(read, inChannels, toRead, resampled, inFrames, 0);
            // If fewer frames were made than wanted, the last one is held: with 510 of 512 the
            // final two repeat it. A jump to zero there would click. If none were made the block
            // is silent.
            for (std::uint16_t c = 0; c < inChannels; ++c)
                std::fill(resampled[c] + std::min(made, inFrames), resampled[c] + inFrames,
                          made > 0 ? resampled[c][std::min(made, inFrames) - 1] : 0.0f);
        }
        // Near normal speed the filters are not used. Their history is emptied, so that a later
        // slow passage does not begin with remains of old audio.
        if (inSpeed >= 0.75f) {
            for (CStateVariableFilter* filter : filters)
                if (filter != nullptr)
                    filter->ClearHistory();
        } else {
            // Slower playback gets a lower cut-off, half the square of the speed: 0.5 gives 0.125
            // and 0.2 gives 0.02. From 0.1 downward the floor of 0.005 holds.
            const float cutOff = std::max(inSpeed * inSpeed * 0.5f, kRingOutCutOff);
            for (std::uint16_t c = 0; c < inChannels; ++c) {
                if (filters[c] != nullptr) {
                    filters[c]->SetFilterCutOffFreq(cutOff);
                    filters[c]->ProcessInPlace(resampled[c], inFrames, nullptr);
                }
            }
        }
    }

    // Listening to one channel of a stereo file.
    if (inChannels == 2 && mAudioFile->GetNumOfChannels() > 1) {
        // The chosen channel is copied over the other one, so that it is heard on both sides. This
        // comes before the chain, whose effects then also get only the chosen channel.
        const std::uint16_t code = GetAudioSelectionChannel();
        if (code == kChannelLeft)
            std::copy(resampled[0], resampled[0] + inFrames, resampled[1]);
        else if (code == kChannelRight)
            std::copy(resampled[1], resampled[1] + inFrames, resampled[0]);
    }

    // The plain signal is the result unless the chain runs and succeeds. A chain that fails is
    // left out of this block instead of silencing it.
    float** result = resampled;
    float* effected[2] = {EffectBuffer(0), EffectBuffer(1)};
    if (CAudioInsertChain* chain = GetAudioSendsManager();
        chain != nullptr && IsSendsManagerOn() && chain->WillProcessAudioBuffers()) {
        std::uint32_t produced = inFrames;
        if (chain->ProcessAudioBuffersASync(GetCurrentRelativePosition(), resampled, effected, inChannels, inFrames,
                                            inFrames, &produced, 0, inSampleRate) == kStatusNoErr)
            result = effected;
    }
    // Gains come after the chain and the meters after the gains, so the meters show the level that
    // leaves the player.
    ApplyChannelGains(result, inChannels, inFrames);
    SetLastVMeterLevels(result, inChannels, inFrames);
    for (std::uint16_t c = 0; c < inChannels; ++c) {
        // The offset places this piece behind the earlier ones of the same request. With inAdd the
        // samples are summed onto what other generators left in the buffer; otherwise they replace
        // it.
        float* out = ioBuffers[c] + inOffset;
        if (inAdd != 0)
            for (std::uint32_t i = 0; i < inFrames; ++i)
                out[i] += result[c][i];
        else
            std::copy(result[c], result[c] + inFrames, out);
    }
    (void)capacity;
    return status;
}
