/*
 * Holds audio regions in play order on a timeline counted in frames, together with the CD tracks
 * laid over it, and edits and mixes them. Play orders and CD indices count from 1, while region
 * IDs stay with a region when it moves. An edit that moves regions takes the lock, changes
 * offsets, then brings the total length, the playing region, the CD tracks and the dirty flag into
 * line. FillAudioBuffers runs on the audio thread and gives up at once while the lock is held. It
 * leaves its position, the region heard and a requested stop in shared state, which DoTimePoll
 * later turns into commands.
 */
#include "CPlayList.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <utility>

#include "AudioFileReadStatus.h"
#include "CAppError.h"
#include "CAudioCDROMBurner.h"
#include "CAudioFileFactory.h"
#include "CAudioFilePlayer.h"
#include "CAudioInsertChain.h"
#include "CLinearResampler.h"
#include "CPLNewTrackPrms.h"
#include "CPlayListDefaults.h"
#include "CPlayListCDTrackPrms.h"
#include "CPlayListRegion.h"
#include "CPlayListRegionPrms.h"
#include "CStrUtilities.h"
#include "LException.h"
#include "StatusCodes.h"
#include "Ticks.h"

namespace {

// The pause is in milliseconds and shared by all PlayLists. It becomes frames through
// MillisecondsToFrames when a track is added: 2000 ms at 44100 Hz is 88200 frames.
std::uint32_t gDefaultPauseMs = 2000;
std::uint8_t gUseDefaultPause = 0;
std::atomic<std::uint8_t> gDitherOnCDImage{1};
// While no factory is installed, regions are added without a view.
std::atomic<CPlayList::RegionViewFactory> gRegionViewFactory{nullptr};

// Runs an operation that throws its failures; reports and answers them.
template <class Body>
OSStatus Guarded(const char* inName, Body inBody)
{
    // Only LException is turned into a status. Other exceptions, std::bad_alloc among them, pass
    // through to the caller, and a status the body returns itself is handed on without a report.
    try {
        return inBody();
    } catch (const LException& e) {
        DoErrorDebug(inName, e.GetErrorCode());
        return e.GetErrorCode();
    }
}

// Offset sums are made in 64 bits and brought back here, so a negative result becomes frame 0
// instead of wrapping to a huge unsigned value: 100 - 150 gives 0. Callers also use it to turn a
// gap, which is a negative overlap, into an overlap of 0.
std::uint32_t ClampFrame(std::int64_t inValue)
{
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(inValue, 0, UINT32_MAX));
}

// What describes a track on the disc (texts, codes, flags) and its owner,
// taken over from another record; its place and pause stay.
void TakeTrackDescription(CPlayListCDTrackPrms& ioTrack, const CPlayListCDTrackPrms& inFrom)
{
    ioTrack.SetCDTrackTitle(inFrom.GetCDTrackTitle());
    ioTrack.SetCDTrackComment(inFrom.GetCDTrackComment());
    ioTrack.SetCDTextRecord(inFrom.GetCDTextRecord());
    ioTrack.SetCDTrackISRCCode(inFrom.GetCDTrackISRCCode());
    ioTrack.SetCDTrackCopyProtected(inFrom.IsCDTrackCopyProtected());
    ioTrack.SetCDTrackEmphasis(inFrom.HasCDTrackEmphasis());
    ioTrack.SetOwnerID(inFrom.GetOwnerID());
}

} // namespace

// ---- Lifecycle -------------------------------------------------------------------------------------------

CPlayList::CPlayList() : mLastTransportClick(0) {}

CPlayList::~CPlayList()
{
    // Steps still open when the PlayList goes are discarded.
    if (mDragAction != nullptr)
        ReleaseUndoRedoAction(-1, &mDragAction);
    if (mSheetAction != nullptr)
        ReleaseUndoRedoAction(-1, &mSheetAction);
    SetAudioManager(nullptr, 0);
    // Lock returns once the renders already inside have left, so none is still walking the regions
    // when they are deleted below.
    Lock();
    for (CPlayListRegionPrms* prms : mRegions)
        delete prms;
    mRegions.clear();
    for (CPlayListCDTrackPrms* track : mCDTracks)
        delete track;
    mCDTracks.clear();
    Dispose();
    Unlock();
}

void CPlayList::InstallRegionViewFactory(RegionViewFactory inFactory)
{
    gRegionViewFactory.store(inFactory);
}

std::uint8_t CPlayList::GetPLCDTrackCPDefaultValue() { return CPlayListDefaults::GetPLCDTrackCPDefaultValue(); }
void CPlayList::SetPLCDTrackCPDefaultValue(std::uint8_t inOn) { CPlayListDefaults::SetPLCDTrackCPDefaultValue(inOn); }
// The stored default has the opposite sense to the flag in a track record: a nonzero default gives
// 0 here, and zero gives 1.
std::uint8_t CPlayList::GetPLCDTrackCopyProtectedDefault()
{
    return CPlayListDefaults::GetPLCDTrackCPDefaultValue() != 0 ? 0 : 1;
}
std::uint8_t CPlayList::GetPLCDTrackPEDefaultValue() { return CPlayListDefaults::GetPLCDTrackPEDefaultValue(); }
void CPlayList::SetPLCDTrackPEDefaultValue(std::uint8_t inOn) { CPlayListDefaults::SetPLCDTrackPEDefaultValue(inOn); }
std::uint32_t CPlayList::GetPLDefaultPauseValue() { return gDefaultPauseMs; }
std::uint8_t CPlayList::GetPLDitherOnCDImage() { return gDitherOnCDImage.load(); }
void CPlayList::SetPLDitherOnCDImage(std::uint8_t inOn) { gDitherOnCDImage.store(inOn != 0 ? 1 : 0); }
void CPlayList::SetPLDefaultPauseValue(std::uint32_t inMilliseconds) { gDefaultPauseMs = inMilliseconds; }
std::uint8_t CPlayList::GetPLUseDefaultPauseValue() { return gUseDefaultPause; }
void CPlayList::SetPLUseDefaultPauseValue(std::uint8_t inOn) { gUseDefaultPause = inOn; }

// Makes the PlayList ready to render: scratch buffers, resampler, its own insert chain and the
// markers. A failure on the way disposes what was built and leaves mInitialized at 0. The lock
// must nest, because Dispose takes it again while it is held here.
OSStatus CPlayList::Initialize(CAudioCDROMBurner* inBurner, std::uint32_t inSlots, std::uint32_t inFrames,
                               std::uint8_t inDisposeFirst)
{
    StLockableLocker locker(*this);
    if (inDisposeFirst != 0)
        Dispose();
    try {
        if (inBurner != nullptr)
            LException::ThrowIfError(SetAudioCDROMBurner(inBurner));
        // The size stays 0 until every buffer has been allocated. If one allocation throws,
        // FillAudioBuffers still finds 0 and refuses to render.
        mBufferFrames = 0;
        // A block can need more source frames than it puts out, at double speed or when the source
        // rate is higher than the output rate. Blocks of 512 frames give buffers of 2048.
        const std::uint32_t capacity = 4 * std::max<std::uint32_t>(inFrames, 1);
        for (auto& buffer : mBuffers)
            buffer.assign(capacity, 0.0f);
        mBufferFrames = capacity;
        mResampler = std::make_unique<CLinearResampler>();
        mResampler->Initialize();
        mSlots = inSlots;
        // The PlayList's own chain over the sum of its regions.
        if (CAudioInsertChain::Factory factory = CAudioInsertChain::GetFactory(); factory != nullptr) {
            SetAudioSendsManager(std::unique_ptr<CAudioInsertChain>(factory(inFrames, inSlots)));
            // The chain now belongs to the sends manager slot, so it is fetched back from there
            // before it is switched on and given its owner.
            if (CAudioInsertChain* chain = GetAudioSendsManager(); chain != nullptr) {
                std::uint32_t on = 1;
                chain->DoCommand(kChainCmdTurnOn, &on);
                chain->SetChainOwner(this);
            }
        }
        LException::ThrowIfError(CMarkerManager::Initialize());
        DoTurnOn(1);
        // Set last, because FillAudioBuffers takes this flag as the sign that buffers, resampler
        // and chain exist.
        mInitialized.store(1);
        return kStatusNoErr;
    } catch (const LException& e) {
        Dispose();
        DoErrorDebug("CPlayList::Initialize failed", e.GetErrorCode());
        return e.GetErrorCode();
    } catch (const std::bad_alloc&) {
        Dispose();
        return kStatusMemFull;
    }
}

// Undoes Initialize and goes back to frame 0. The region and CD track lists are not emptied here;
// DoClearPlayList and the destructor do that. So Initialize can dispose first and still find its
// regions in place.
void CPlayList::Dispose()
{
    StLockableLocker locker(*this);
    mInitialized.store(0);
    mResampler.reset();
    SetAudioSendsManager(nullptr);
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    for (auto& buffer : mBuffers)
        std::vector<float>().swap(buffer);
    mBufferFrames = 0;
    SetPosition(0);
    SetLastStartPlayPosition(0);
    ReleaseAllMarkers();
    if (mBurner != nullptr) {
        mBurner->Release(nullptr);
        mBurner = nullptr;
    }
}

// Keeps a reference to the burner until it is replaced or Dispose runs. Null is refused, so this
// call cannot be used to drop the burner.
OSStatus CPlayList::SetAudioCDROMBurner(CAudioCDROMBurner* inBurner)
{
    if (inBurner == nullptr)
        return kStatusBadArgument;
    // The new reference is taken before the old one is given up. When the same burner is set
    // twice, its count then never touches zero in between.
    inBurner->AddRef(nullptr);
    if (mBurner != nullptr)
        mBurner->Release(nullptr);
    mBurner = inBurner;
    return kStatusNoErr;
}

void CPlayList::Lock()
{
    // The count must rise before the wait. The other way round, a render could enter between the
    // two steps and still be running when the edit starts.
    CTransportUser::Lock();
    // A render that entered before the count rose has left when this returns.
    WaitForReadersToLeave();
}

// The edit counter rises on each call with a nonzero value, so one user action made of several
// steps can raise it more than once. Clearing the flag leaves the counter as it is.
OSStatus CPlayList::DoSetDirty(std::uint8_t inDirty)
{
    if (inDirty != 0)
        ++mEdits;
    mDirty = inDirty;
    return CTransportUser::DoSetDirty(inDirty);
}

OSStatus CPlayList::DoClearPlayList()
{
    StLockableLocker locker(*this);
    // Regions go from the back, so no later region has to be shifted for each removal.
    while (!mRegions.empty()) {
        std::int32_t id = mRegions.back()->GetTrackID();
        // A region that cannot be removed by its ID, for example because the ID is negative, is
        // deleted directly. Without this the loop would never end.
        if (DoRemovePlayListRegion(id, true) != kStatusNoErr) {
            delete mRegions.back();
            mRegions.pop_back();
        }
    }
    SetPosition(0);
    mTotalLength.store(0);
    DoRemoveAllCDTracks();
    ResyncRegionPlayingID();
    return kStatusNoErr;
}

// Takes the end of the last region in play order as the total length. That holds because ends
// never decrease along the list, the rule CheckTimelineRules tests. Any edit that moves or resizes
// the last region must get here, or play range and cycle keep the old length.
OSStatus CPlayList::UpdatePlayListEnd()
{
    const std::uint32_t end = mRegions.empty() ? 0 : GetRegionEnd(GetRegionsCount());
    if (end == mTotalLength.load())
        return kStatusNoErr;
    mTotalLength.store(end);
    // When the list became shorter than the play position, the position is pulled back to the new
    // end and the playing region is counted again.
    if (mPosition.load() > end) {
        SetPosition(end);
        ResyncRegionPlayingID();
    }
    return CheckCycleMode();
}

// The first region speaks for the whole list, because a region with another rate is refused on
// insertion. An empty list, or a rate that is not positive, answers 44100.
float CPlayList::GetCurrentSampleRate() const
{
    if (mRegions.empty() || mRegions[0] == nullptr || mRegions[0]->GetPlayListRegionRef() == nullptr)
        return 44100.0f;
    const float rate = mRegions[0]->GetPlayListRegionRef()->GetSamplingFreq();
    return rate > 0.0f ? rate : 44100.0f;
}

// The product is made in double, since 100000 ms at 44100 Hz would pass 32 bits before the
// division. The fraction is cut off: 1 ms at 44100 Hz is 44 frames.
std::uint32_t CPlayList::MillisecondsToFrames(std::uint32_t inMilliseconds) const
{
    return static_cast<std::uint32_t>(static_cast<double>(inMilliseconds) *
                                      static_cast<double>(GetCurrentSampleRate()) / 1000.0);
}

// ---- Region queries --------------------------------------------------------------------------------------

CPlayListRegionPrms* CPlayList::GetRegionPrmsByPlayOrder(std::int32_t inPlayOrder) const
{
    // Order 1 is mRegions[0]. Order 0 answers null, so an unknown ID, which RegionIDToPlayOrder
    // turns into 0, arrives at null without a test of its own.
    if (inPlayOrder < 1 || inPlayOrder > static_cast<std::int32_t>(mRegions.size()))
        return nullptr;
    return mRegions[static_cast<std::size_t>(inPlayOrder - 1)];
}

CPlayListRegionPrms* CPlayList::GetRegionPrmsByID(std::int32_t inID) const
{
    return GetRegionPrmsByPlayOrder(RegionIDToPlayOrder(inID));
}

// A linear search that answers 0 when nothing matches. Negative IDs are turned away first, because
// PlayOrderToRegionID uses -1 for "no region".
std::int32_t CPlayList::RegionIDToPlayOrder(std::int32_t inID) const
{
    if (inID < 0)
        return 0;
    for (std::size_t i = 0; i < mRegions.size(); ++i)
        if (mRegions[i] != nullptr && mRegions[i]->GetTrackID() == inID)
            return static_cast<std::int32_t>(i + 1);
    return 0;
}

std::int32_t CPlayList::PlayOrderToRegionID(std::int32_t inPlayOrder) const
{
    const CPlayListRegionPrms* prms = GetRegionPrmsByPlayOrder(inPlayOrder);
    return prms != nullptr ? prms->GetTrackID() : -1;
}

// Answers 0 for a missing region as well as for one that starts at frame 0, so callers that must
// tell these apart check the order first.
std::uint32_t CPlayList::GetRegionStart(std::int32_t inPlayOrder) const
{
    const CPlayListRegionPrms* prms = GetRegionPrmsByPlayOrder(inPlayOrder);
    return prms != nullptr ? prms->GetTrackStart() : 0;
}

std::uint32_t CPlayList::GetRegionEnd(std::int32_t inPlayOrder) const
{
    const CPlayListRegionPrms* prms = GetRegionPrmsByPlayOrder(inPlayOrder);
    return prms != nullptr ? prms->GetTrackEnd() : 0;
}

std::uint32_t CPlayList::GetRegionLength(std::int32_t inPlayOrder) const
{
    const CPlayListRegionPrms* prms = GetRegionPrmsByPlayOrder(inPlayOrder);
    return prms != nullptr ? prms->GetTrackLength() : 0;
}

// Past the last region the total length stands in for a next start, which lets DoTrimTrack use the
// result for the last region too.
std::uint32_t CPlayList::GetNextRegionStart(std::int32_t inPlayOrder) const
{
    if (inPlayOrder >= static_cast<std::int32_t>(mRegions.size()))
        return GetTotalLength();
    return GetRegionStart(inPlayOrder + 1);
}

std::uint32_t CPlayList::GetPrevRegionEnd(std::int32_t inPlayOrder) const
{
    return inPlayOrder > 1 ? GetRegionEnd(inPlayOrder - 1) : 0;
}

// The result is signed: positive for an overlap, negative for a gap. If the previous region ends
// at 1000, a start at 800 gives 200 and a start at 1300 gives -300. The first region has no
// neighbour, so its distance from frame 0 counts as a gap.
std::int64_t CPlayList::GetPrevRegionOverlap(std::int32_t inPlayOrder) const
{
    if (inPlayOrder <= 1)
        return -static_cast<std::int64_t>(GetRegionStart(inPlayOrder));
    return static_cast<std::int64_t>(GetRegionEnd(inPlayOrder - 1)) - GetRegionStart(inPlayOrder);
}

// Signed like GetPrevRegionOverlap, but the last region answers 0 because nothing follows it.
std::int64_t CPlayList::GetNextRegionOverlap(std::int32_t inPlayOrder) const
{
    if (inPlayOrder < 1 || inPlayOrder >= static_cast<std::int32_t>(mRegions.size()))
        return 0;
    return static_cast<std::int64_t>(GetRegionEnd(inPlayOrder)) - GetRegionStart(inPlayOrder + 1);
}

bool CPlayList::IsItARegionStart(std::uint32_t inFrame) const
{
    return std::any_of(mRegions.begin(), mRegions.end(),
                       [&](const CPlayListRegionPrms* p) { return p != nullptr && p->GetTrackStart() == inFrame; });
}

bool CPlayList::IsARegionOverlapPoint(std::uint32_t inFrame) const
{
    CPlayListRegionPrms* first = nullptr;
    CPlayListRegionPrms* second = nullptr;
    GetRegionsPlayingAt(inFrame, &first, &second);
    return second != nullptr;
}

// Finds up to two regions sounding at a frame, in play order; either output may be null. A region
// covers its start but not its end: with regions 0 to 1000 and 800 to 2000, frame 900 gives both
// and frame 1000 gives only the second.
OSStatus CPlayList::GetRegionsPlayingAt(std::uint32_t inFrame, CPlayListRegionPrms** outFirst,
                                        CPlayListRegionPrms** outSecond) const
{
    if (outFirst != nullptr)
        *outFirst = nullptr;
    if (outSecond != nullptr)
        *outSecond = nullptr;
    int found = 0;
    for (CPlayListRegionPrms* prms : mRegions) {
        if (prms == nullptr)
            return kStatusNilPointer;
        if (prms->GetTrackStart() <= inFrame && inFrame < prms->GetTrackEnd()) {
            if (found == 0 && outFirst != nullptr)
                *outFirst = prms;
            if (found == 1 && outSecond != nullptr)
                *outSecond = prms;
            // Two are enough, since the timeline rules never let three regions share a frame.
            if (++found == 2)
                break;
        }
    }
    return kStatusNoErr;
}

// Answers an empty string when the timeline is consistent, else the first broken rule in words.
// Starts and ends must not decrease along the list, no region may reach back over the one two
// places before it, and the stored total must equal the last end. The moves, trims and overlap
// calculations here build on these rules.
std::string CPlayList::CheckTimelineRules() const
{
    const auto count = static_cast<std::int32_t>(mRegions.size());
    for (std::int32_t n = 2; n <= count; ++n) {
        if (GetRegionStart(n) < GetRegionStart(n - 1))
            return "start of region " + std::to_string(n) + " before its predecessor's";
        if (GetRegionEnd(n) < GetRegionEnd(n - 1))
            return "end of region " + std::to_string(n) + " before its predecessor's";
        if (n > 2 && GetRegionStart(n) < GetRegionEnd(n - 2))
            return "region " + std::to_string(n) + " reaches back over region " + std::to_string(n - 2);
    }
    const std::uint32_t end = count == 0 ? 0 : GetRegionEnd(count);
    if (end != GetTotalLength())
        return "total length " + std::to_string(GetTotalLength()) + " is not the last end " + std::to_string(end);
    return {};
}

// ---- Placement ----------------------------------------------------------------------------------------------

bool CPlayList::IsNewRegionCompatible(CAudioFilePlayer* inPlayer)
{
    if (inPlayer == nullptr)
        return false;
    // An empty list takes a file of any rate, and that file then sets the rate for those that
    // follow. The rates are compared exactly.
    if (!mRegions.empty() && inPlayer->GetSamplingFreq() != GetCurrentSampleRate()) {
        const LStr255 text("Sorry, you cannot mix files having different sample rates into the PlayList. "
                           "Use the resample function first. ");
        DoError(text.GetStringPtr(), kStatusPLOtherSampleRate, 0);
        return false;
    }
    return true;
}

bool CPlayList::RegionNameAlreadyExists(const CXString& inName) const
{
    return std::any_of(mRegions.begin(), mRegions.end(), [&](const CPlayListRegionPrms* p) {
        return p != nullptr && p->GetPlayListRegionRef() != nullptr &&
               p->GetPlayListRegionRef()->GetItemName().GetUTF8() == inName.GetUTF8();
    });
}

// Tries the name itself, then the name with a number: "Take", "Take - 1", "Take - 2". A limit of
// 1000 tries numbers up to 998. If all are taken, the name stays unchanged and an error is
// returned.
OSStatus CPlayList::GetNotExistingRegionName(CXString* ioName, std::uint32_t inLimit) const
{
    if (ioName == nullptr)
        return kStatusNilPointer;
    if (!RegionNameAlreadyExists(*ioName))
        return kStatusNoErr;
    for (std::uint32_t i = 1; i + 1 < inLimit; ++i) {
        const CXString candidate(ioName->GetUTF8() + " - " + std::to_string(i));
        if (!RegionNameAlreadyExists(candidate)) {
            *ioName = candidate;
            return kStatusNoErr;
        }
    }
    return kStatusBadArgument;
}

// Rounds both ends down to a whole CD sector. With the 588 frames of a CD audio sector, 1000
// becomes 588 and 2000 becomes 1764. The values are written back only at the end, so a user who
// cancels the warning leaves the caller's range as it was.
OSStatus CPlayList::AdjustRegionForRedBook(std::uint32_t* ioStart, std::uint32_t* ioEnd, bool inWarn)
{
    if (ioStart == nullptr || ioEnd == nullptr)
        return kStatusNilPointer;
    const std::uint32_t start = *ioStart / kFramesPerSector * kFramesPerSector;
    const std::uint32_t end = *ioEnd / kFramesPerSector * kFramesPerSector;
    // The order of the ends is tested first, because the unsigned difference would wrap to a large
    // length when the end lies before the start.
    if (inWarn && (end < start || end - start < kRedBookMinTrackLen)) {
        if (CAppError::DoWarningConfirmByID(12003, 5, kStatusGeneralFailure, kAlertDefaultPText, kAlertDefaultPText,
                                            nullptr) != kAlertStdAlertOKButton)
            return kStatusUserCanceled;
    }
    *ioStart = start;
    *ioEnd = end;
    return kStatusNoErr;
}

// Builds a region from the requested part of a file, inserts it by play order, then makes the CD
// tracks follow and applies pause and gap. On success the request carries back the region and the
// order it really got. The pause and gap come last, since they move a region that must already be
// in the list.
OSStatus CPlayList::DoAddPlayListRegion(CPLNewTrackPrms* ioRequest)
{
    StLockableLocker locker(*this);
    // Declared outside the guarded body, so the reference from its creation is released below
    // whether the body succeeds or throws.
    CPlayListRegion* region = nullptr;
    const OSStatus status = Guarded("CPlayList::DoAddPlayListRegion", [&]() -> OSStatus {
        CAudioFilePlayer* player = LException::ThrowIfNil(LException::ThrowIfNil(ioRequest)->GetAudioFilePlayer());
        if (!IsNewRegionCompatible(player))
            LException::Throw(kStatusAssertion);
        std::uint32_t from = static_cast<std::uint32_t>(ioRequest->GetTrackFrom());
        std::uint32_t to = static_cast<std::uint32_t>(ioRequest->GetTrackTo());
        if (ioRequest->IsWholeFile()) {
            from = 0;
            to = player->GetNumOfFrames();
        }
        // The file's own path, byte for byte (its name as text differs from
        // it when it is not UTF-8).
        FSRef file;
        if (player->GetAudioFile() != nullptr)
            player->GetAudioFile()->GetSpecifier(&file);
        CXString name = ioRequest->GetTrackName();
        // An empty name falls back on the player's name. The extension goes before the uniqueness
        // test, so the names compared are the ones the regions will carry. The status of that test
        // is not used: if no free number is found, the name is kept although it is taken.
        if (name.IsEmpty())
            name = player->GetName();
        CAudioFileFactory::RemoveExtension(&name);
        GetNotExistingRegionName(&name, 1000);

        region = LException::ThrowIfNil(new (std::nothrow) CPlayListRegion());
        LException::ThrowIfError(region->Initialize(file, from, to, name, mSlots, nullptr, nullptr));
        // Cleared before the insertion, so that a failed request does not still point at a region
        // from an earlier use.
        ioRequest->SetTrackRef(nullptr);

        const auto count = static_cast<std::int32_t>(mRegions.size());
        std::int32_t order = ioRequest->GetPlayOrder();
        std::uint32_t offset = 0;
        if (order == CPLNewTrack::kAfterLast) {
            offset = count == 0 ? 0 : GetRegionEnd(count);
            order = count + 1;
        } else if (order <= 1) {
            order = order <= 0 ? count + 1 : 1;
        } else {
            // In the middle of the list the new region starts where its predecessor ends. With
            // three regions and order 2, it begins at the end of region 1, and the insertion then
            // pushes the former regions 2 and 3 to the right.
            offset = order - 1 > count ? 0 : GetRegionEnd(order - 1);
        }
        // Measured before the insertion, which pulls the two neighbours apart and so makes their
        // overlap disappear. The CD tracks have to be moved by this amount as well. A gap counts
        // as 0.
        const std::uint32_t removedOverlap =
            order >= 2 && order <= count ? ClampFrame(GetPrevRegionOverlap(order)) : 0;

        const RegionViewFactory makeView = gRegionViewFactory.load();
        CReferenceable* view = makeView != nullptr ? makeView(region) : nullptr;
        auto* prms = new CPlayListRegionPrms(offset, region, player, view);
        if (view != nullptr)
            view->Release(nullptr);
        // From this call on the record belongs to the list or has been deleted by it; it must not
        // be deleted here.
        LException::ThrowIfError(DoInsertPlayListRegionAt(order, prms));
        // Looked up again, because an order out of range is turned into an append.
        const std::int32_t placed = RegionIDToPlayOrder(region->GetItemID());
        ioRequest->SetTrackRef(region);
        ioRequest->SetPlayOrder(placed);
        // The PlayList listens to the player for as long as one of its regions uses it;
        // DoRemovePlayListRegion ends that with the last such region.
        player->AddReceiver(this);
        const std::uint32_t length = to - from;

        // The CD tracks.
        const std::uint32_t regionStart = GetRegionStart(placed);
        // CD tracks still stand where they were before the overlap went. With regions 0 to 1000
        // and 800 to 2000 and a new one of 500 frames between them, the new region starts at 1000,
        // the anchor is 800 and the tracks move by 500 + 200. A track at 800 lands on 1500, the
        // new start of its region.
        const std::uint32_t anchor = removedOverlap >= regionStart ? regionStart : regionStart - removedOverlap;
        if (!ioRequest->WantsCDTrack()) {
            UpdatePlayListCDTracksBy(static_cast<std::int32_t>(anchor),
                                     static_cast<std::int32_t>(length + removedOverlap), true);
        } else {
            if (removedOverlap > 0)
                UpdatePlayListCDTracksBy(static_cast<std::int32_t>(anchor),
                                         static_cast<std::int32_t>(removedOverlap), true);
            // The default is in milliseconds and must be converted, while the request's own pause
            // is taken as frames already.
            const std::uint32_t defaultPause = MillisecondsToFrames(GetPLDefaultPauseValue());
            const std::uint32_t pause = ioRequest->GetMustUseDefaultPauseValue()
                                            ? defaultPause
                                            : static_cast<std::uint32_t>(ioRequest->GetPauseValue());
            std::string isrc;
            std::uint8_t emphasis = GetPLCDTrackPEDefaultValue();
            std::uint8_t copyProtected = GetPLCDTrackCopyProtectedDefault();
            ioRequest->GetTrackPQCodes(&isrc, &emphasis, &copyProtected);
            auto* track = new CPlayListCDTrackPrms(regionStart, 0, length, region->GetItemName(),
                                                   region->GetItemID(), isrc, copyProtected, emphasis);
            if (const CDTextRecord* texts = ioRequest->GetCDTextRecord(); texts != nullptr)
                track->SetCDTextRecord(*texts);
            LException::ThrowIfError(DoAddPlayListCDTrack(track));
            if (pause != 0) {
                // Before the first region there is nothing to move away from, so the pause is set
                // on CD track 1. For a later region the pause is made as a real gap, by moving the
                // region and everything after it to the right.
                if (placed == 1)
                    DoSetCDTrackPause(CDIndexToCDTrackID(1), pause, false);
                else
                    DoMoveTrackBy(region->GetItemID(), static_cast<std::int32_t>(pause), true);
            }
        }
        // This gap comes on top of the pause. It is signed, so a negative value pulls the region
        // over its predecessor, as far as GetMaximunTrackDeltaX allows. The first region ignores
        // it.
        if (placed >= 2 && ioRequest->GetPrevRegionGap() != 0)
            DoMoveTrackBy(region->GetItemID(), static_cast<std::int32_t>(ioRequest->GetPrevRegionGap()), true);
        DoSetDirty(1);
        return kStatusNoErr;
    });
    if (region != nullptr)
        region->Release(nullptr);
    return status;
}

// Takes ownership of the record in every case: a refused one is deleted here, so the caller must
// not touch it after an error. Orders below 1 or past the end append.
OSStatus CPlayList::DoInsertPlayListRegionAt(std::int32_t inPlayOrder, CPlayListRegionPrms* inPrms)
{
    StLockableLocker locker(*this);
    if (inPrms == nullptr || inPrms->GetPlayListRegionRef() == nullptr) {
        delete inPrms;
        return kStatusNilPointer;
    }
    if (!mRegions.empty() && inPrms->GetPlayListRegionRef()->GetSamplingFreq() != GetCurrentSampleRate()) {
        delete inPrms;
        return kStatusAssertion;
    }
    const auto count = static_cast<std::int32_t>(mRegions.size());
    std::int32_t order = inPlayOrder;
    if (order <= 0 || order > count) {
        mRegions.push_back(inPrms);
        order = count + 1;
    } else {
        // The regions now at this place and before it may overlap. Their fades are reset first,
        // which also moves the later ones right until the overlap is gone, so that the new region
        // goes between two regions that no longer share frames.
        ResetTrackFadeIn(order, false);
        if (order > 1)
            ResetTrackFadeOut(order - 1, false);
        mRegions.insert(mRegions.begin() + (order - 1), inPrms);
    }
    if (mRegions.size() == 1)
        UpdatePlayListEnd();
    const OSStatus status = UpdatePlayListOffsetsByItemInsertion(order);
    ResyncRegionPlayingID();
    DoSetDirty(1);
    return status;
}

// Makes room for a region just inserted. The later regions move by the distance from the previous
// end to the new region's end, so a gap in front of it counts too: with a previous end at 1000 and
// the new region from 1200 to 1700, the shift is 700 and a region at 1000 moves to 1700.
OSStatus CPlayList::UpdatePlayListOffsetsByItemInsertion(std::int32_t inPlayOrder)
{
    StLockableLocker locker(*this);
    const auto count = static_cast<std::int32_t>(mRegions.size());
    if (inPlayOrder < 1 || inPlayOrder > count)
        return kStatusAssertion;
    std::int64_t shift = GetRegionEnd(inPlayOrder);
    if (inPlayOrder > 1) {
        shift = static_cast<std::int64_t>(GetRegionEnd(inPlayOrder)) - GetRegionEnd(inPlayOrder - 1);
        // If the next region still begins before the previous one ends, that overlap is added to
        // the shift; otherwise the next region would land inside the new one.
        if (inPlayOrder < count && GetRegionStart(inPlayOrder + 1) < GetRegionEnd(inPlayOrder - 1))
            shift += static_cast<std::int64_t>(GetRegionEnd(inPlayOrder - 1)) - GetRegionStart(inPlayOrder + 1);
    }
    // A negative shift means the new region ends before its predecessor does, which the timeline
    // rules forbid.
    if (shift < 0)
        return kStatusAssertion;
    for (std::int32_t n = inPlayOrder + 1; n <= count; ++n)
        mRegions[static_cast<std::size_t>(n - 1)]->SetTrackOffset(ClampFrame(GetRegionStart(n) + shift));
    UpdatePlayListEnd();
    ResyncRegionPlayingID();
    DoSetDirty(1);
    return kStatusNoErr;
}

// Picks the regions by their place in the list, not by frame, so a following region that shares
// its start with this one moves too. Order 0 moves the whole list. Offsets that would go below
// zero stop at frame 0.
OSStatus CPlayList::UpdatePlayListOffsetsByPlayOrder(std::int32_t inPlayOrder, std::int32_t inDelta)
{
    if (inDelta == 0)
        return kStatusNoErr;
    StLockableLocker locker(*this);
    for (std::int32_t n = std::max(inPlayOrder + 1, 1); n <= static_cast<std::int32_t>(mRegions.size()); ++n)
        mRegions[static_cast<std::size_t>(n - 1)]->SetTrackOffset(
            ClampFrame(static_cast<std::int64_t>(GetRegionStart(n)) + inDelta));
    UpdatePlayListEnd();
    ResyncRegionPlayingID();
    DoSetDirty(1);
    return kStatusNoErr;
}

// Picks the regions by frame: those that start strictly after it move, and one that starts exactly
// there stays. DoCutTrackAt relies on this to pull back what follows a new region without moving
// that region.
OSStatus CPlayList::UpdatePlayListOffsetsBy(std::uint32_t inFrame, std::int32_t inDelta)
{
    if (inDelta == 0)
        return kStatusNoErr;
    StLockableLocker locker(*this);
    for (CPlayListRegionPrms* prms : mRegions)
        if (static_cast<std::int64_t>(prms->GetTrackStart()) > static_cast<std::int64_t>(inFrame))
            prms->SetTrackOffset(ClampFrame(static_cast<std::int64_t>(prms->GetTrackStart()) + inDelta));
    UpdatePlayListEnd();
    ResyncRegionPlayingID();
    DoSetDirty(1);
    return kStatusNoErr;
}

// The playing region is the last one whose start the position has reached. The loop may stop at
// the first later start because starts are in order. In a gap the region before it still counts,
// and ahead of the first region the answer is 0.
OSStatus CPlayList::ResyncRegionPlayingID()
{
    std::int32_t playing = 0;
    const std::uint32_t position = mPosition.load();
    for (const CPlayListRegionPrms* prms : mRegions) {
        if (prms->GetTrackStart() > position)
            break;
        ++playing;
    }
    // The audio thread's value is set as well. If it kept an older region, the next DoTimePoll
    // would announce that one again.
    mRegionHeard.store(playing);
    if (mRegionPlaying != playing) {
        mRegionPlaying = playing;
        DoCommand(kPLCmdRegionPlaying, &playing);
    }
    return kStatusNoErr;
}

// ---- Region edits -------------------------------------------------------------------------------------------

OSStatus CPlayList::GetMaximunTrackDeltaX(std::int32_t inID, std::int32_t* ioDelta, bool inFollow) const
{
    // Shortens a wanted move until the timeline rules still hold afterwards. A move left is
    // bounded by the regions before it. A move right is bounded only when the later regions stay
    // where they are. The caller's delta is changed only on success.
    if (ioDelta == nullptr)
        return kStatusNilPointer;
    const std::int32_t p = RegionIDToPlayOrder(inID);
    if (p == 0)
        return kStatusAssertion;
    const auto count = static_cast<std::int32_t>(mRegions.size());
    std::int64_t d = *ioDelta;
    // Takes how far the region can still go left before a rule breaks. A negative distance means
    // the rule is broken already, so nothing sensible can be answered and the throw ends the
    // method with an error.
    const auto bound = [&](std::int64_t inDistance) {
        if (inDistance < 0)
            LException::Throw(kStatusAssertion);
        d = std::max(d, -inDistance);
    };
    try {
        if (d < 0) {
            if (p == 1) {
                d = std::max<std::int64_t>(d, -static_cast<std::int64_t>(GetRegionStart(1)));
            } else {
                // For example, with a previous region from 0 to 1000 and this one from 1200 to
                // 1500 as the last, a move by -900 is cut to -500 by the rule on ends. The region
                // then lies at 700 to 1000 and overlaps by 300.
                bound(static_cast<std::int64_t>(GetRegionEnd(p)) - GetRegionEnd(p - 1));
                bound(static_cast<std::int64_t>(GetRegionStart(p)) - GetRegionStart(p - 1));
                if (p > 2)
                    bound(static_cast<std::int64_t>(GetRegionStart(p)) - GetRegionEnd(p - 2));
                // When the later regions follow, the next one comes left by the same amount. It
                // must not reach the region before this one, or three would meet.
                if (p < count)
                    bound(static_cast<std::int64_t>(GetRegionStart(p + 1)) - GetRegionEnd(p - 1));
            }
        } else if (!inFollow && p < count) {
            d = std::min<std::int64_t>(d, static_cast<std::int64_t>(GetRegionStart(p + 1)) - GetRegionStart(p));
            d = std::min<std::int64_t>(d, static_cast<std::int64_t>(GetRegionEnd(p + 1)) - GetRegionEnd(p));
            if (p + 1 < count)
                d = std::min<std::int64_t>(d, static_cast<std::int64_t>(GetRegionStart(p + 2)) - GetRegionEnd(p));
            // A bound can be negative when neighbours already lie oddly. It must not turn a move
            // right into a move left.
            d = std::max<std::int64_t>(d, 0);
        }
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    *ioDelta = static_cast<std::int32_t>(d);
    return kStatusNoErr;
}

// Limits a trim so that it does not eat into the overlaps at either end. Side 0 is the start,
// where a positive delta shortens, and side 1 is the end, where a negative one does. A delta that
// lengthens the region is not limited here.
OSStatus CPlayList::GetMaximunTrackTrimX(std::uint32_t inSide, std::int32_t inID, std::int32_t* ioDelta) const
{
    if (ioDelta == nullptr)
        return kStatusNilPointer;
    if (*ioDelta == 0)
        return kStatusNoErr;
    const std::int32_t p = RegionIDToPlayOrder(inID);
    if (p == 0)
        return kStatusAssertion;
    // With a length of 1000, an overlap of 200 before and one of 100 after, 700 frames may go: a
    // start trim of 900 becomes 700. Gaps are negative overlaps and count as 0.
    const std::int64_t room = static_cast<std::int64_t>(GetRegionLength(p)) -
                              std::max<std::int64_t>(0, p > 1 ? GetPrevRegionOverlap(p) : 0) -
                              std::max<std::int64_t>(0, GetNextRegionOverlap(p));
    if (room < 0)
        return kStatusAssertion;
    if (inSide == 0) {
        if (*ioDelta > 0)
            *ioDelta = static_cast<std::int32_t>(std::min<std::int64_t>(*ioDelta, room));
    } else if (inSide == 1) {
        if (*ioDelta < 0)
            *ioDelta = static_cast<std::int32_t>(std::max<std::int64_t>(*ioDelta, -room));
    } else {
        return kStatusBadArgument;
    }
    return kStatusNoErr;
}

// Moves a region by as much of the delta as the rules allow, then brings fades, CD tracks and
// cycle along. If nothing of the delta is left, it answers success and the PlayList is not marked
// as changed.
OSStatus CPlayList::DoMoveTrackBy(std::int32_t inID, std::int32_t inDelta, bool inFollow)
{
    StLockableLocker locker(*this);
    std::int32_t delta = inDelta;
    if (const OSStatus status = GetMaximunTrackDeltaX(inID, &delta, inFollow); status != kStatusNoErr)
        return status;
    if (delta == 0)
        return kStatusNoErr;
    const std::int32_t p = RegionIDToPlayOrder(inID);
    CPlayListRegionPrms* prms = GetRegionPrmsByPlayOrder(p);
    // Kept because the CD tracks and the cycle still lie where they were and are compared with the
    // old start further down.
    const std::uint32_t oldOffset = prms->GetTrackOffset();
    prms->SetTrackOffset(ClampFrame(static_cast<std::int64_t>(oldOffset) + delta));
    // When the later regions follow, their overlap with this one is unchanged. When they stay, the
    // overlap with the next region grows or shrinks, so that crossfade has to be set again.
    if (inFollow)
        UpdatePlayListOffsetsByPlayOrder(p, delta);
    else if (p < static_cast<std::int32_t>(mRegions.size()))
        UpdateTrackXFadeIn(p + 1);
    UpdateTrackXFadeIn(p);
    UpdatePlayListEnd();
    ResyncRegionPlayingID();
    DoUpdatePlayListCDTracksByRegionShift(inID, oldOffset, delta, inFollow);
    std::uint32_t cycleStart = 0, cycleEnd = 0;
    // A cycle that starts at or after the old start goes along: with the region moved from 1000 by
    // 500, a cycle from 1200 to 1800 becomes 1700 to 2300. One that starts earlier stays.
    if (CTransportUser::GetCycle(&cycleStart, &cycleEnd) != 0 && cycleStart >= oldOffset)
        SetCycleMode(3, ClampFrame(static_cast<std::int64_t>(cycleStart) + delta),
                     ClampFrame(static_cast<std::int64_t>(cycleEnd) + delta));
    DoSetDirty(1);
    return kStatusNoErr;
}

// The distance is made in 64 bits and clamped, since two 32-bit frames can lie further apart than
// a signed 32-bit delta holds. The region may stop short of the wanted frame, because
// DoMoveTrackBy applies its limits.
OSStatus CPlayList::DoMoveTrackTo(std::int32_t inID, std::uint32_t inFrame, bool inFollow)
{
    const CPlayListRegionPrms* prms = GetRegionPrmsByID(inID);
    if (prms == nullptr)
        return kStatusAssertion;
    const std::int64_t delta = static_cast<std::int64_t>(inFrame) - prms->GetTrackOffset();
    return DoMoveTrackBy(inID, static_cast<std::int32_t>(std::clamp<std::int64_t>(delta, INT32_MIN, INT32_MAX)),
                         inFollow);
}

// Trims one side of a region and closes or opens the timeline behind it. The region keeps its
// place in either case, so a trim at the start also shows as a change of its end.
OSStatus CPlayList::DoTrimTrack(std::uint32_t inSide, const TrackValueParams* inParams)
{
    if (inParams == nullptr)
        return kStatusNilPointer;
    if (inSide > 1)
        return kStatusBadArgument;
    auto delta = static_cast<std::int32_t>(inParams->value);
    if (delta == 0)
        return kStatusNoErr;
    StLockableLocker locker(*this);
    const std::int32_t p = RegionIDToPlayOrder(inParams->id);
    CPlayListRegionPrms* prms = GetRegionPrmsByPlayOrder(p);
    if (prms == nullptr)
        return kStatusAssertion;
    if (const OSStatus status = GetMaximunTrackTrimX(inSide, inParams->id, &delta); status != kStatusNoErr)
        return status;
    // Read before the trim, because the CD tracks still stand at the old positions when they are
    // shifted below.
    const std::uint32_t following = GetNextRegionStart(p);
    CPlayListRegion* region = prms->GetPlayListRegionRef();
    const OSStatus status = inSide == 0 ? region->DoTrimItemStart(&delta) : region->DoTrimItemEnd(&delta);
    // The region gets the delta by pointer and can reduce it, so the value is tested again and the
    // shift is made from what was really trimmed.
    if (status != kStatusNoErr || delta == 0)
        return status;
    // Trimming 300 frames off the start makes the region shorter, so the later ones move by -300.
    // At the end a positive delta makes it longer and they move right.
    const std::int32_t shift = inSide == 0 ? -delta : delta;
    // The regions after it in play order follow its end (one may share its start).
    UpdatePlayListOffsetsByPlayOrder(p, shift);
    UpdatePlayListEnd();
    ShiftCDTracksAfterRegionEdit(following, shift);
    DoSetDirty(1);
    return kStatusNoErr;
}

// CD track updates take signed 32-bit numbers. The frame and the distance are pinned to that range
// here instead of wrapping to the other sign.
OSStatus CPlayList::ShiftCDTracksAfterRegionEdit(std::uint32_t inPosition, std::int64_t inDelta)
{
    return UpdatePlayListCDTracksBy(static_cast<std::int32_t>(std::min<std::uint32_t>(inPosition, INT32_MAX)),
                                    static_cast<std::int32_t>(std::clamp<std::int64_t>(inDelta, INT32_MIN, INT32_MAX)),
                                    true);
}

OSStatus CPlayList::DoCutTrackAt(std::uint32_t inFrame)
{
    // Where two regions sound together it would not be clear which one to cut, so such a frame is
    // refused with a message.
    if (IsARegionOverlapPoint(inFrame)) {
        const LStr255 text("Sorry, it is no possible to cut regions on overlapping area");
        DoError(text.GetStringPtr(), kStatusBadArgument, 0);
        return kStatusBadArgument;
    }
    CPlayListRegionPrms* first = nullptr;
    GetRegionsPlayingAt(inFrame, &first, nullptr);
    if (first == nullptr || inFrame < first->GetTrackStart())
        return kStatusAssertion;
    // The other form of the cut counts from the start of the region, so the timeline frame is
    // turned into that distance.
    TrackValueParams params{first->GetTrackID(), static_cast<double>(inFrame - first->GetTrackStart()), 0.0};
    return DoCutTrackAt(&params);
}

// Cuts a region in two without moving anything audible. It shortens the region to its first part,
// adds the rest of the source range as a new region right behind it, and takes back the push this
// add gave the later ones. The fades at the outer edges are saved first and given back afterwards.
OSStatus CPlayList::DoCutTrackAt(const TrackValueParams* inParams)
{
    if (inParams == nullptr)
        return kStatusNilPointer;
    StLockableLocker locker(*this);
    return Guarded("CPlayList::DoCutTrackAt", [&]() -> OSStatus {
        const std::int32_t p = RegionIDToPlayOrder(inParams->id);
        CPlayListRegionPrms* prms = GetRegionPrmsByPlayOrder(p);
        if (prms == nullptr)
            LException::Throw(kStatusAssertion);
        const auto q = static_cast<std::uint32_t>(inParams->value);
        CPlayListRegion* region = prms->GetPlayListRegionRef();
        const std::uint32_t oldLength = prms->GetTrackLength();
        // A cut at the very start or at or past the end would leave an empty part, so it does
        // nothing and counts as success.
        if (q == 0 || q >= oldLength)
            return kStatusNoErr;
        const std::uint32_t cutFrame = prms->GetTrackStart() + q;
        if (IsARegionOverlapPoint(cutFrame)) {
            const LStr255 text("Sorry, it is no possible to cut regions on overlapping area");
            DoError(text.GetStringPtr(), kStatusNoErr, 0);
            return kStatusNoErr;
        }
        // Adding the rest resets the fades where it is inserted, so the fade-out of the whole
        // region and the next region's fade-in are kept here.
        const CPlayListRegion::Fade fadeOut = region->GetItemFade(CPlayListRegion::kFadeOut);
        CPlayListRegionPrms* next = GetRegionPrmsByPlayOrder(p + 1);
        const CPlayListRegion::Fade nextFadeIn = next != nullptr
                                                     ? next->GetPlayListRegionRef()->GetItemFade(CPlayListRegion::kFadeIn)
                                                     : CPlayListRegion::Fade{};
        const std::uint32_t sourceStart = region->GetItemStart();
        region->DoSetItemFadeLength(CPlayListRegion::kFadeOut, 0);
        LException::ThrowIfError(region->DoSetItemLocation(sourceStart, q));
        // The new region reads on where the first part stops in the same source: with a source
        // start of 5000, a length of 1000 and a cut at 400, it covers 5400 to 6000.
        CPLNewTrackPrms request(prms->GetAudioFileModifier(), p + 1, 0, sourceStart + q, sourceStart + oldLength, 0, 0,
                                0);
        // The rest keeps the place it had: the add pushes the later regions
        // and CD tracks by its length, the cut takes that back.
        LException::ThrowIfError(DoAddPlayListRegion(&request));
        const std::uint32_t restStart = GetRegionStart(p + 1);
        // With the region at 0 to 1000, the next one at 900 and a cut at 400, the add pushes the
        // next from 900 to 1500 and this step returns it by 600 to 900. The rest itself starts
        // exactly at the given frame and so stays.
        UpdatePlayListOffsetsBy(restStart, -static_cast<std::int32_t>(oldLength - q));
        ShiftCDTracksAfterRegionEdit(restStart, -static_cast<std::int64_t>(oldLength - q));
        // The second part now ends where the whole region ended, so it inherits the fade-out, and
        // its overlap with the next region works as before.
        if (CPlayListRegionPrms* rest = GetRegionPrmsByPlayOrder(p + 1); rest != nullptr)
            rest->GetPlayListRegionRef()->DoSetItemFade(CPlayListRegion::kFadeOut, fadeOut);
        if (CPlayListRegionPrms* after = GetRegionPrmsByPlayOrder(p + 2); after != nullptr)
            after->GetPlayListRegionRef()->DoSetItemFade(CPlayListRegion::kFadeIn, nextFadeIn);
        // A new CD track is begun at the cut unless the frame lies in a track's pause or already
        // starts a track, where a second one would collide.
        if (!IsItOnCDTrackPause(restStart, nullptr) && !IsItACDTrackStart(restStart)) {
            CPlayListRegionPrms* rest = GetRegionPrmsByPlayOrder(p + 1);
            const CPlayListCDTrackPrms record(restStart, 0, oldLength - q, rest->GetPlayListRegionRef()->GetItemName(),
                                              rest->GetTrackID(), std::string(), GetPLCDTrackCopyProtectedDefault(),
                                              GetPLCDTrackPEDefaultValue());
            DoCutPlayListCDTrack(restStart, &record, true);
        }
        DoGoTo(cutFrame);
        DoSetDirty(1);
        return kStatusNoErr;
    });
}

// Takes a region out and closes the hole. With inDispose false the record is not deleted and stays
// with the caller. With regions 0 to 1000, 800 to 1500 and 1400 to 2000, removing the second
// places the third directly at 1000, without a gap or an overlap.
OSStatus CPlayList::DoRemovePlayListRegion(std::int32_t inID, bool inDispose)
{
    StLockableLocker locker(*this);
    const std::int32_t p = RegionIDToPlayOrder(inID);
    CPlayListRegionPrms* prms = GetRegionPrmsByPlayOrder(p);
    if (prms == nullptr)
        return kStatusBadArgument;
    // The span removed: from the previous end when a gap separates them (from
    // frame 0 for the first region) to the region's end.
    const std::uint32_t start = prms->GetTrackStart();
    // The gap before the region goes with it: with a previous end at 1000 and the region from 1200
    // to 1500, the span is 1000 to 1500 and the later regions move left by 500.
    const std::uint32_t spanStart = p == 1 ? 0 : std::min(start, GetRegionEnd(p - 1));
    const std::uint32_t spanLength = prms->GetTrackEnd() - spanStart;
    SetPosition(std::min(spanStart, GetTotalLength()));
    // Both overlaps are measured now, because the fade resets below dissolve them by moving
    // regions right. The CD tracks do not take part in those moves, so their shift has to be
    // reduced by the same amounts.
    const auto overlapBefore = static_cast<std::uint32_t>(p > 1 ? std::max<std::int64_t>(0, GetPrevRegionOverlap(p)) : 0);
    const auto overlapAfter = static_cast<std::uint32_t>(std::max<std::int64_t>(0, GetNextRegionOverlap(p)));
    if (p > 1)
        ResetTrackFadeOut(p - 1, false);
    if (p < static_cast<std::int32_t>(mRegions.size()))
        ResetTrackFadeIn(p + 1, false);
    mRegions.erase(mRegions.begin() + (p - 1));
    if (CAudioFilePlayer* owner = prms->GetAudioFileModifier(); owner != nullptr) {
        // Another region may play from the same player. The PlayList stops listening to it only
        // when none is left.
        const bool stillUsed = std::any_of(mRegions.begin(), mRegions.end(), [&](const CPlayListRegionPrms* r) {
            return r->GetAudioFileModifier() == owner;
        });
        if (!stillUsed)
            owner->RemoveReceiver(this);
    }
    if (inDispose)
        delete prms;
    DoSetDirty(1);
    UpdatePlayListOffsetsBy(spanStart, -static_cast<std::int32_t>(spanLength));
    UpdatePlayListEnd();
    // The region's own CD tracks go before the others are shifted, so they cannot end up on top of
    // a track that moves left.
    DoRemoveCDTracksByOwnerID(inID);
    // In the example of three regions above, the span is 700 long with overlaps of 200 and 100, so
    // the tracks move by 400: one at 1400 lands on 1000, where its region now starts.
    const std::int64_t trackShift = static_cast<std::int64_t>(spanLength) - overlapBefore - overlapAfter;
    ShiftCDTracksAfterRegionEdit(spanStart + overlapBefore, -std::max<std::int64_t>(0, trackShift));
    UpdateAllCDTracksLengths();
    ResyncRegionPlayingID();
    CheckCycleMode();
    return kStatusNoErr;
}

OSStatus CPlayList::DoRemoveAllSelectedPlayListRegions()
{
    // The IDs are collected first, because each removal changes the list being walked. They are
    // taken from the back, so the later regions go first.
    std::vector<std::int32_t> ids;
    for (auto it = mRegions.rbegin(); it != mRegions.rend(); ++it)
        if ((*it)->GetPlayListRegionRef() != nullptr && (*it)->GetPlayListRegionRef()->IsItemSelected())
            ids.push_back((*it)->GetTrackID());
    for (std::int32_t id : ids)
        DoRemovePlayListRegion(id, true);
    return kStatusNoErr;
}

// Moves a region to another play order by copying its record, removing the original and inserting
// the copy. The gap that stood before it and the CD tracks it owns are saved before the removal
// and put back around the new place. Order 0 is ignored, while negative orders and those past the
// end go to the nearest valid place.
OSStatus CPlayList::DoSetRegionPlayOrder(std::int32_t inID, std::int32_t inPlayOrder)
{
    if (inPlayOrder == 0)
        return kStatusNoErr;
    StLockableLocker locker(*this);
    return Guarded("CPlayList::DoSetRegionPlayOrder", [&]() -> OSStatus {
        const std::int32_t p = RegionIDToPlayOrder(inID);
        CPlayListRegionPrms* prms = GetRegionPrmsByPlayOrder(p);
        if (prms == nullptr)
            LException::Throw(kStatusAssertion);
        std::int32_t n = std::min<std::int32_t>(inPlayOrder, static_cast<std::int32_t>(mRegions.size()));
        if (n < 1)
            n = 1;
        if (n == p)
            return kStatusNoErr;
        // The copy has to exist before the removal, which deletes the record. It stands for the
        // same region, so the ID finds it again after the insertion.
        auto* copy = new CPlayListRegionPrms(prms);
        const std::uint32_t oldOffset = prms->GetTrackOffset();
        const std::int64_t prevOverlap = GetPrevRegionOverlap(p);
        // A gap in front of the region travels with it. An overlap does not: it becomes a gap of
        // 0, and the region starts flush at its new place.
        const std::uint32_t gap = p == 1 ? oldOffset : (prevOverlap <= 0 ? static_cast<std::uint32_t>(-prevOverlap) : 0);
        std::vector<std::unique_ptr<CPlayListCDTrackPrms>> owned;
        // Copies are needed because the removal below deletes the tracks owned by this region.
        for (const CPlayListCDTrackPrms* track : mCDTracks)
            if (track->GetOwnerID() == inID)
                owned.push_back(std::make_unique<CPlayListCDTrackPrms>(track));
        const std::uint32_t length = prms->GetTrackLength();
        if (const OSStatus status = DoRemovePlayListRegion(inID, true); status != kStatusNoErr) {
            delete copy;
            return status;
        }
        const auto remaining = static_cast<std::int32_t>(mRegions.size());
        // These describe the new place before the insertion changes it: where the copy starts, the
        // frame from which CD tracks have to make room, and the neighbours' overlap that the
        // insertion dissolves.
        std::uint32_t offset = 0, reference = 0, dissolved = 0;
        std::uint32_t usedGap = gap;
        if (n == 1) {
            usedGap = 0;
        } else if (n <= remaining) {
            // With neighbours at 0 to 1000 and 900 to 1900, a length of 500 and a gap of 100, the
            // copy goes to 1100. The reference is 900 and the dissolved overlap 100, so CD tracks
            // move by 500 + 100 + 100, just as the second neighbour goes from 900 to 1600.
            offset = GetRegionEnd(n - 1) + gap;
            reference = std::min(GetRegionEnd(n - 1), GetRegionStart(n));
            dissolved = ClampFrame(GetPrevRegionOverlap(n));
        } else {
            offset = GetTotalLength() + gap;
            reference = GetTotalLength();
            dissolved = remaining > 1 ? ClampFrame(GetPrevRegionOverlap(remaining)) : 0;
        }
        copy->SetTrackOffset(offset);
        LException::ThrowIfError(DoInsertPlayListRegionAt(n, copy));
        if (n <= remaining || reference < GetTotalLength())
            ShiftCDTracksAfterRegionEdit(reference, static_cast<std::int64_t>(length) + usedGap + dissolved);
        UpdateAllCDTracksLengths();
        const std::uint32_t newOffset = GetRegionStart(RegionIDToPlayOrder(inID));
        if (reference == 0 && GetCDTracksCount() > 0 && GetCDTrackPrmsByCDIndex(1) != nullptr && n == 1 &&
            GetRegionsCount() > 1) {
            // The region that was first now comes second and needs a CD track at its new start. It
            // gets a copy of the disc's first track, with itself as the owner, unless a track
            // begins there already.
            CPlayListCDTrackPrms first(GetCDTrackPrmsByCDIndex(1));
            first.SetOwnerID(PlayOrderToRegionID(2));
            if (prevOverlap > 0)
                first.SetPauseAutoModeOn(0);
            if (!IsItACDTrackFrom(GetRegionStart(2)))
                DoCutPlayListCDTrack(GetRegionStart(2), &first, true);
        }
        for (auto& track : owned) {
            // A track keeps its distance from the region: if the region goes from 5000 to 1000,
            // its track at 5200 returns at 1200.
            const std::int64_t start = static_cast<std::int64_t>(track->GetCDTrackStart()) + newOffset - oldOffset;
            track->SetOwnerID(inID);
            const std::uint32_t at = ClampFrame(start);
            // The disc's first track stays at frame 0 with its pause; moved
            // to the front, the region's own track gives it its texts, codes
            // and flags (the region that was first took a copy of them).
            if (CPlayListCDTrackPrms* first = GetCDTrackPrmsByCDIndex(1);
                n == 1 && first != nullptr && at == first->GetCDTrackStart()) {
                TakeTrackDescription(*first, *track);
                continue;
            }
            // A saved track is put back only where there is room: inside the timeline, outside any
            // pause, and not on the start of another track.
            if (at < GetTotalLength() && !IsItOnCDTrackPause(at, nullptr) && !IsItACDTrackFrom(at) &&
                !IsItACDTrackStart(at))
                DoCutPlayListCDTrack(at, track.get(), true);
        }
        DoGoToRegion(RegionIDToPlayOrder(inID));
        ResyncRegionPlayingID();
        DoSetDirty(1);
        return kStatusNoErr;
    });
}

// Lists the region IDs sorted by name without regard to case. The sort is stable, so regions with
// equal names keep their play order and AreRegionsInNameOrder does not call them out of order.
std::vector<std::int32_t> CPlayList::GetRegionIDsByName() const
{
    std::vector<std::pair<std::string, std::int32_t>> named;
    const auto count = static_cast<std::int32_t>(mRegions.size());
    for (std::int32_t order = 1; order <= count; ++order) {
        const std::int32_t id = PlayOrderToRegionID(order);
        CXString name;
        GetRegionName(id, &name);
        named.emplace_back(name.GetUTF8(), id);
    }
    std::stable_sort(named.begin(), named.end(), [](const auto& inFirst, const auto& inSecond) {
        return CStrUtilities::CompareIgnoringCase(inFirst.first, inSecond.first) < 0;
    });
    std::vector<std::int32_t> ids;
    ids.reserve(named.size());
    for (const auto& each : named)
        ids.push_back(each.second);
    return ids;
}

bool CPlayList::AreRegionsInNameOrder() const
{
    const std::vector<std::int32_t> ids = GetRegionIDsByName();
    for (std::size_t index = 0; index < ids.size(); ++index)
        if (RegionIDToPlayOrder(ids[index]) != static_cast<std::int32_t>(index + 1))
            return false;
    return true;
}

OSStatus CPlayList::DoReorderRegionsByName()
{
    // Each region in turn to its place: the ones before it are in theirs.
    const std::vector<std::int32_t> ids = GetRegionIDsByName();
    for (std::size_t index = 0; index < ids.size(); ++index) {
        const auto order = static_cast<std::int32_t>(index + 1);
        // A region already in place is left alone, since each move also changes the play position.
        // From C, A, B, first A moves to the front, then B to the second place, and C needs no
        // move.
        if (RegionIDToPlayOrder(ids[index]) == order)
            continue;
        // A failure stops the sort where it is: the regions placed so far keep their new order.
        if (const OSStatus status = DoSetRegionPlayOrder(ids[index], order); status != kStatusNoErr)
            return status;
    }
    return kStatusNoErr;
}

// ---- Fades ----------------------------------------------------------------------------------------------------

OSStatus CPlayList::UpdateTrackXFadeIn(std::int32_t inPlayOrder)
{
    CPlayListRegionPrms* prms = GetRegionPrmsByPlayOrder(inPlayOrder);
    if (prms == nullptr)
        return kStatusAssertion;
    // The crossfade is as long as the overlap, and both sides get the same length: the fade-in
    // here and the fade-out of the region before. With an overlap of 200 both become 200, and with
    // a gap both become 0. A side in manual mode keeps the length the user gave it.
    const auto v = inPlayOrder > 1 ? ClampFrame(GetPrevRegionOverlap(inPlayOrder)) : 0u;
    CPlayListRegion* region = prms->GetPlayListRegionRef();
    if (!prms->GetFadeInLengthManualModeOn() && region->GetItemFadeLength(CPlayListRegion::kFadeIn) != v)
        region->DoSetItemFadeLength(CPlayListRegion::kFadeIn, v);
    if (CPlayListRegionPrms* prev = GetRegionPrmsByPlayOrder(inPlayOrder - 1);
        prev != nullptr && !prev->GetFadeOutLengthManualModeOn() &&
        prev->GetPlayListRegionRef()->GetItemFadeLength(CPlayListRegion::kFadeOut) != v)
        prev->GetPlayListRegionRef()->DoSetItemFadeLength(CPlayListRegion::kFadeOut, v);
    return kStatusNoErr;
}

// The end of a region and the start of the next form one crossfade, so the work is done from the
// next region's side. The last region has no partner and its automatic fade-out goes to 0.
OSStatus CPlayList::UpdateTrackXFadeOut(std::int32_t inPlayOrder)
{
    if (GetRegionPrmsByPlayOrder(inPlayOrder) == nullptr)
        return kStatusAssertion;
    if (GetRegionPrmsByPlayOrder(inPlayOrder + 1) != nullptr)
        return UpdateTrackXFadeIn(inPlayOrder + 1);
    CPlayListRegionPrms* prms = GetRegionPrmsByPlayOrder(inPlayOrder);
    if (!prms->GetFadeOutLengthManualModeOn())
        prms->GetPlayListRegionRef()->DoSetItemFadeLength(CPlayListRegion::kFadeOut, 0);
    return kStatusNoErr;
}

// Clears the fade-out and pulls the region apart from the next one if they overlap. Force
// overrides manual mode for this region only; the neighbour's manual fade is respected.
OSStatus CPlayList::ResetTrackFadeOut(std::int32_t inPlayOrder, bool inForce)
{
    CPlayListRegionPrms* prms = GetRegionPrmsByPlayOrder(inPlayOrder);
    if (prms == nullptr)
        return kStatusAssertion;
    StLockableLocker locker(*this);
    // Measured before the regions move, since the overlap is the distance they are moved by.
    const std::int64_t v = GetNextRegionOverlap(inPlayOrder);
    if (inForce || !prms->GetFadeOutLengthManualModeOn())
        prms->GetPlayListRegionRef()->DoSetItemFadeLength(CPlayListRegion::kFadeOut, 0);
    if (v > 0) {
        UpdatePlayListOffsetsBy(prms->GetTrackStart(), static_cast<std::int32_t>(v));
        CPlayListRegionPrms* next = GetRegionPrmsByPlayOrder(inPlayOrder + 1);
        if (next != nullptr && !next->GetFadeInLengthManualModeOn())
            next->GetPlayListRegionRef()->DoSetItemFadeLength(CPlayListRegion::kFadeIn, 0);
    }
    return kStatusNoErr;
}

// The counterpart of ResetTrackFadeOut for the start of a region. With the previous region ending
// at 1000 and this one at 800, this and the later regions move by 200, so it starts at 1000.
OSStatus CPlayList::ResetTrackFadeIn(std::int32_t inPlayOrder, bool inForce)
{
    CPlayListRegionPrms* prms = GetRegionPrmsByPlayOrder(inPlayOrder);
    if (prms == nullptr)
        return kStatusAssertion;
    StLockableLocker locker(*this);
    const std::int64_t v = inPlayOrder > 1 ? GetPrevRegionOverlap(inPlayOrder) : 0;
    if (inForce || !prms->GetFadeInLengthManualModeOn())
        prms->GetPlayListRegionRef()->DoSetItemFadeLength(CPlayListRegion::kFadeIn, 0);
    if (v > 0 && inPlayOrder > 1) {
        CPlayListRegionPrms* prev = GetRegionPrmsByPlayOrder(inPlayOrder - 1);
        // The region and every later one move right by the overlap.
        for (std::int32_t n = inPlayOrder; n <= static_cast<std::int32_t>(mRegions.size()); ++n)
            mRegions[static_cast<std::size_t>(n - 1)]->SetTrackOffset(ClampFrame(GetRegionStart(n) + v));
        UpdatePlayListEnd();
        if (!prev->GetFadeOutLengthManualModeOn())
            prev->GetPlayListRegionRef()->DoSetItemFadeLength(CPlayListRegion::kFadeOut, 0);
    }
    return kStatusNoErr;
}

// The length is in frames and its fraction is cut off. It does not switch manual mode on: while
// that is off, the next crossfade update sets the fade back to the overlap.
OSStatus CPlayList::DoSetRegionFadeLength(std::uint32_t inSide, std::int32_t inID, double inLength)
{
    if (inLength < 0.0)
        return kStatusAssertion;
    if (inSide > 1)
        return kStatusBadArgument;
    CPlayListRegionPrms* prms = GetRegionPrmsByID(inID);
    if (prms == nullptr)
        return kStatusNilPointer;
    prms->GetPlayListRegionRef()->DoSetItemFadeLength(inSide, static_cast<std::uint32_t>(inLength));
    DoSetDirty(1);
    return kStatusNoErr;
}

OSStatus CPlayList::DoSetRegionFadeControlPoint(std::uint32_t inSide, std::int32_t inID, float inX, float inY)
{
    if (inSide > 1)
        return kStatusBadArgument;
    CPlayListRegionPrms* prms = GetRegionPrmsByID(inID);
    if (prms == nullptr)
        return kStatusNilPointer;
    // The point 0, 0 is passed over as success and changes nothing.
    if (inX == 0.0f && inY == 0.0f)
        return kStatusNoErr;
    const OSStatus status = prms->GetPlayListRegionRef()->DoSetItemFadeControlPoint(inSide, inX, inY);
    if (status == kStatusNoErr)
        DoSetDirty(1);
    return status;
}

OSStatus CPlayList::DoSetRegionFadeLenManualMode(std::uint32_t inSide, std::int32_t inID, bool inOn)
{
    if (inSide > 1)
        return kStatusBadArgument;
    CPlayListRegionPrms* prms = GetRegionPrmsByID(inID);
    if (prms == nullptr)
        return kStatusAssertion;
    if (inSide == 0)
        prms->SetFadeInLengthManualModeOn(inOn);
    else
        prms->SetFadeOutLengthManualModeOn(inOn);
    const std::int32_t p = RegionIDToPlayOrder(inID);
    // Leaving manual mode must show at once, so both ends are worked out again. Sides still in
    // manual mode are passed over by these updates.
    UpdateTrackXFadeIn(p);
    UpdateTrackXFadeOut(p);
    DoSetDirty(1);
    return kStatusNoErr;
}

std::uint32_t CPlayList::GetRegionFadeLength(std::uint32_t inSide, std::int32_t inID) const
{
    const CPlayListRegionPrms* prms = GetRegionPrmsByID(inID);
    // An unknown ID answers 1, not 0, so the result alone does not tell whether the region exists.
    return prms != nullptr ? prms->GetPlayListRegionRef()->GetItemFadeLength(inSide) : 1;
}

// ---- Region properties --------------------------------------------------------------------------------------

OSStatus CPlayList::DoSetRegionGain(std::int32_t inID, float inGain)
{
    CPlayListRegionPrms* prms = GetRegionPrmsByID(inID);
    if (prms == nullptr)
        return kStatusNilPointer;
    DoSetDirty(1);
    return prms->GetPlayListRegionRef()->DoSetTrackGain(inGain);
}

OSStatus CPlayList::DoSetRegionName(std::int32_t inID, const CXString& inName)
{
    CPlayListRegionPrms* prms = GetRegionPrmsByID(inID);
    if (prms == nullptr)
        return kStatusNilPointer;
    // The region sheet sends its texts whether or not they changed: the same
    // text again leaves the PlayList as saved.
    if (prms->GetPlayListRegionRef()->GetItemName() == inName)
        return kStatusNoErr;
    // Through the region's command, so that its views (its effects window's
    // title) follow the name.
    CXString name(inName);
    prms->GetPlayListRegionRef()->DoCommand(kRegionCmdSetName, &name);
    DoSetDirty(1);
    return kStatusNoErr;
}

OSStatus CPlayList::DoSetRegionComment(std::int32_t inID, const CXString& inComment)
{
    CPlayListRegionPrms* prms = GetRegionPrmsByID(inID);
    if (prms == nullptr)
        return kStatusNilPointer;
    if (prms->GetPlayListRegionRef()->GetItemComment() == inComment)
        return kStatusNoErr;
    prms->GetPlayListRegionRef()->SetItemComment(inComment);
    DoSetDirty(1);
    return kStatusNoErr;
}

OSStatus CPlayList::DoSelectRegion(std::int32_t inID, bool inSelect)
{
    CPlayListRegionPrms* prms = GetRegionPrmsByID(inID);
    if (prms == nullptr)
        return kStatusAssertion;
    // Selection is not part of what is saved as an edit, so the PlayList is not marked as changed.
    prms->GetPlayListRegionRef()->SetItemSelected(inSelect);
    return kStatusNoErr;
}

// ---- Transport, cycle and navigation -------------------------------------------------------------------------

std::uint32_t CPlayList::GetPlayRangeEnd(std::uint32_t* outStart) const
{
    // The range is the whole list, or the cycle when one is on. An empty cycle is ignored, because
    // playback in it would reach its end at once.
    std::uint32_t start = 0, end = GetTotalLength();
    std::uint32_t cycleStart = 0, cycleEnd = 0;
    if (CTransportUser::GetCycle(&cycleStart, &cycleEnd) != 0 && cycleStart < cycleEnd) {
        start = cycleStart;
        end = cycleEnd;
    }
    if (outStart != nullptr)
        *outStart = start;
    return end;
}

OSStatus CPlayList::DoPlay(std::int16_t inDirection)
{
    std::uint32_t start = 0;
    const std::uint32_t end = GetPlayRangeEnd(&start);
    const std::uint32_t position = mPosition.load();
    // Playing on from the far end would stop immediately, so forward play at the end starts over
    // from the beginning of the range, and backward play at the beginning starts from its end.
    if (inDirection >= 0 && position >= end)
        SetPosition(start);
    else if (inDirection < 0 && position <= start)
        SetPosition(end);
    // The regions prepare their buffers for the current position, so this comes after the position
    // was corrected and before playback begins.
    DoPrepareIOLatencyBuffers();
    CTransportUser::DoPlay(inDirection < 0 ? -1 : 1);
    SetLastStartPlayPosition(mPosition.load());
    return kStatusNoErr;
}

OSStatus CPlayList::DoStop(std::uint8_t inReturnToStart)
{
    CTransportUser::DoStop(inReturnToStart);
    StLockableLocker locker(*this);
    // The meters are cleared, since no block follows that would bring them down. The buffers are
    // then prepared for the place where playback stands, ready for the next start.
    SetLastVMeterLevels(nullptr, 0, 0);
    return DoPrepareIOLatencyBuffers();
}

OSStatus CPlayList::DoPause()
{
    return DoStop(0);
}

OSStatus CPlayList::DoStartFastForward()
{
    StLockableLocker locker(*this);
    return CTransportUser::DoStartFastForward();
}

OSStatus CPlayList::DoStopFastForward()
{
    StLockableLocker locker(*this);
    return CTransportUser::DoStopFastForward();
}

OSStatus CPlayList::DoStartFastBackward()
{
    StLockableLocker locker(*this);
    return CTransportUser::DoStartFastBackward();
}

OSStatus CPlayList::DoStopFastBackward()
{
    StLockableLocker locker(*this);
    return CTransportUser::DoStopFastBackward();
}

// Sets the play position, kept within the list and the cycle, and tells the listeners. A frame at
// or past the end goes to the end even while a cycle is on; one before it is pulled into the
// cycle.
OSStatus CPlayList::DoGoTo(std::uint32_t inFrame)
{
    {
        StLockableLocker locker(*this);
        std::uint32_t frame = inFrame;
        const std::uint32_t total = GetTotalLength();
        std::uint32_t cycleStart = 0, cycleEnd = 0;
        if (frame >= total)
            frame = total;
        else if (CTransportUser::GetCycle(&cycleStart, &cycleEnd) != 0 && cycleEnd > cycleStart)
            frame = std::clamp(frame, cycleStart, cycleEnd);
        SetPosition(frame);
        // Recorded as published, because the command is sent below; otherwise the next DoTimePoll
        // would send the same position again.
        mLastPublishedPosition = frame;
        mSourceFraction = 0.0;
        DoPrepareIOLatencyBuffers();
    }
    // The command goes out after the lock taken above has been let go, so this method does not
    // keep renders out while its listeners work.
    std::uint32_t position = mPosition.load();
    DoCommand(kPLCmdPositionChanged, &position);
    return ResyncRegionPlayingID();
}

// Time display mode 0 steps through regions, mode 1 through CD tracks.
OSStatus CPlayList::DoGoToNextMarker()
{
    return mTimeDisplayMode == 0 ? DoGoToNextRegion() : DoGoToNextCDTrack();
}

OSStatus CPlayList::DoGoToPrevMarker()
{
    return mTimeDisplayMode == 0 ? DoGoToPrevRegion() : DoGoToPrevCDTrack();
}

OSStatus CPlayList::DoGoToRegion(std::int32_t inPlayOrder)
{
    if (inPlayOrder > static_cast<std::int32_t>(mRegions.size()) || inPlayOrder < 1) {
        DoErrorDebug("CPlayList::DoGoToRegion", kStatusBadArgument);
        return kStatusBadArgument;
    }
    std::uint32_t start = GetRegionStart(inPlayOrder);
    // Goes through the transport command instead of calling DoGoTo directly, as the other
    // navigation methods do.
    return DoCommand(kTransportCmdGoTo, &start);
}

OSStatus CPlayList::DoGoToNextRegion()
{
    // Ahead of the first region the playing order is 0 and the step leads to region 1. In the last
    // region the order cannot rise, so the position returns to the start of that region.
    std::int32_t n = mRegionPlaying;
    if (n < static_cast<std::int32_t>(mRegions.size()))
        ++n;
    return DoGoToRegion(n);
}

OSStatus CPlayList::DoGoToPrevRegion()
{
    std::int32_t n = mRegionPlaying;
    // From the middle of a region the first press returns to its start. The step to the region
    // before needs the position to be on a start already, or a second quick press. During playback
    // the position has moved on by then, which is why the quick press is needed.
    if (n > 1 && (IsItARegionStart(mPosition.load()) || IsDoubleClickOnTransport()))
        --n;
    return DoGoToRegion(n);
}

OSStatus CPlayList::DoGoToCDTrack(std::int32_t inIndex)
{
    const CPlayListCDTrackPrms* track = GetCDTrackPrmsByCDIndex(inIndex);
    if (track == nullptr)
        return kStatusAssertion;
    std::uint32_t from = track->GetCDTrackFrom();
    return DoCommand(kTransportCmdGoTo, &from);
}

OSStatus CPlayList::DoGoToNextCDTrack()
{
    std::int32_t index = GetCDTrackIndexAt(mPosition.load());
    if (index < static_cast<std::int32_t>(GetCDTracksCount()))
        ++index;
    return DoGoToCDTrack(index);
}

OSStatus CPlayList::DoGoToPrevCDTrack()
{
    std::int32_t index = GetCDTrackIndexAt(mPosition.load());
    if (index > 1 && (IsItACDTrackFrom(mPosition.load()) || IsDoubleClickOnTransport()))
        --index;
    return DoGoToCDTrack(index);
}

// Tells whether this call follows the last one within 30 ticks, half a second at 60 ticks a
// second. Each call records its own time, so it must be asked once per press. The first call
// answers false, as 0 stands for no earlier press.
bool CPlayList::IsDoubleClickOnTransport()
{
    const std::uint64_t now = TickCount();
    const bool twice = mLastTransportClick != 0 && now < mLastTransportClick + 30;
    mLastTransportClick = now;
    return twice;
}

OSStatus CPlayList::DoSetTransportTimeDisplayMode(std::int32_t inMode)
{
    if (inMode < 0 || inMode > 1)
        return kStatusBadArgument;
    mTimeDisplayMode = inMode;
    return kStatusNoErr;
}

// Mode 3 is a cycle over the given range; other modes switch it off and store the whole list as
// range. The ends may come in either order: with a total of 1000, a call with 1500 and 200 gives
// 200 to 1000.
OSStatus CPlayList::SetCycleMode(std::int16_t inMode, std::uint32_t inStart, std::uint32_t inEnd)
{
    const std::uint32_t total = GetTotalLength();
    if (inMode != 3) {
        CTransportUser::SetCycleMode(0, 0, total);
    } else {
        std::uint32_t end = std::min(std::max(inStart, inEnd), total);
        std::uint32_t start = std::min(std::min(inStart, inEnd), end);
        CTransportUser::SetCycleMode(3, start, end);
    }
    return CheckCycleMode();
}

// Fits the stored cycle to the present length, so it has to run after the total changes;
// UpdatePlayListEnd sees to that. The position and the last start are then moved into the range if
// they lie outside.
OSStatus CPlayList::CheckCycleMode()
{
    std::uint32_t start = 0, end = 0;
    const std::int16_t mode = CTransportUser::GetCycle(&start, &end);
    const std::uint32_t total = GetTotalLength();
    if (mode != 3) {
        start = 0;
        end = total;
        CTransportUser::SetCycleMode(0, 0, total);
    } else {
        end = std::min(end, total);
        start = std::min(start, end);
        CTransportUser::SetCycleMode(3, start, end);
    }
    // An empty range has no place to move the position to, so both are left alone.
    if (end <= start)
        return kStatusNoErr;
    if (GetLastStartPlayPosition() < start || GetLastStartPlayPosition() > end)
        SetLastStartPlayPosition(start);
    const std::uint32_t position = mPosition.load();
    if (position < start || position > end) {
        std::uint32_t goTo = start;
        DoCommand(kTransportCmdGoTo, &goTo);
    }
    return kStatusNoErr;
}

OSStatus CPlayList::SetCycleOn(std::uint32_t inStart, std::uint32_t inEnd, bool inExtend)
{
    std::uint32_t start = inStart, end = inEnd;
    std::uint32_t cycleStart = 0, cycleEnd = 0;
    // Extending joins both ranges and includes what lies between them: a cycle from 1000 to 2000
    // extended by 3000 to 4000 becomes 1000 to 4000.
    if (inExtend && CTransportUser::GetCycle(&cycleStart, &cycleEnd) != 0) {
        start = std::min(start, cycleStart);
        end = std::max(end, cycleEnd);
    }
    SetCycleMode(3, start, end);
    return DoCommand(kTransportCmdGoTo, &start);
}

OSStatus CPlayList::DoSetPlaybackCycleOnRegion(std::int32_t inID, bool inExtend)
{
    const CPlayListRegionPrms* prms = GetRegionPrmsByID(inID);
    return prms == nullptr ? kStatusAssertion : SetCycleOn(prms->GetTrackStart(), prms->GetTrackEnd(), inExtend);
}

OSStatus CPlayList::DoSetPlaybackCycleOnCDTrack(std::int32_t inID, bool inExtend)
{
    const CPlayListCDTrackPrms* track = GetCDTrackPrmsByID(inID);
    return track == nullptr ? kStatusAssertion : SetCycleOn(track->GetCDTrackFrom(), track->GetCDTrackTo(), inExtend);
}

OSStatus CPlayList::DoPrepareIOLatencyBuffers()
{
    StLockableLocker locker(*this);
    const std::int64_t position = mPosition.load();
    for (CPlayListRegionPrms* prms : mRegions) {
        if (prms == nullptr)
            return kStatusNilPointer;
        // The distance is negative for a region that begins after the position. A region that has
        // already ended is left out.
        const std::int64_t relative = position - prms->GetTrackOffset();
        // Only the regions the next seconds can reach are loaded.
        if (relative < prms->GetTrackLength())
            prms->GetPlayListRegionRef()->DoPrepareIOLatencyBuffers(
                static_cast<std::int32_t>(std::clamp<std::int64_t>(relative, INT32_MIN, INT32_MAX)));
    }
    return kStatusNoErr;
}

// Carries what the audio thread left behind into commands, on the thread that polls. While the
// PlayList is locked it does nothing and leaves the news for a later poll.
void CPlayList::DoTimePoll(EventRecord* inEvent)
{
    if (IsLocked())
        return;
    CTransportUser::DoTimePoll(inEvent);
    std::uint32_t position = mPosition.load();
    // Listeners hear of a position only when it differs from the last one sent, so a standing
    // playlist sends no commands.
    if (position != mLastPublishedPosition) {
        mLastPublishedPosition = position;
        DoCommand(kPLCmdPositionChanged, &position);
    }
    const std::int16_t requested = GetRequestedPlayingState();
    const std::int16_t state = GetPlayingState();
    // The render can only request a stop, for example at the end of the range; the state itself
    // changes here. Fast play is left out, because it ends through its own stop methods.
    if (requested != state && state != kPlayStateFastForward && state != kPlayStateFastBackward) {
        SetPlayingState(requested);
        std::uint32_t published = mLastPublishedPosition;
        DoCommand(kTransportCmdGoTo, &published);
    }
    std::int32_t heard = mRegionHeard.load();
    if (heard != mRegionPlaying) {
        mRegionPlaying = heard;
        DoCommand(kPLCmdRegionPlaying, &heard);
    }
    // The render cannot show a message itself. It leaves the file that ended early to be picked up
    // here, where the user can be told.
    if (const std::string cut = TakeSourceEndedBeforeItsLength(); !cut.empty())
        CAudioFileFactory::PostFileErrorMessage(kStatusPlaybackFileCutShort, cut);
}

// ---- Rendering (audio thread) ----------------------------------------------------------------------------------

OSStatus CPlayList::FillAudioBuffers(std::uint32_t, float** ioBuffers, std::uint16_t inChannels,
                                     std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd,
                                     float inSampleRate)
{
    return FillAudioBuffers(ioBuffers, inChannels, inFrames, outProduced, inAdd, inSampleRate, 1);
}

// Renders one block and moves the position on. It works out how many source frames the block
// needs, cuts that at the play range, sums the regions, runs the insert chain, converts the rate
// and writes or adds the result. It must never wait, since the audio device needs the block in
// time.
OSStatus CPlayList::FillAudioBuffers(float** ioBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                                     std::uint32_t* outProduced, std::uint8_t inAdd, float inSampleRate,
                                     std::uint8_t inChainMode)
{
    // Set first, so every early return below reports that nothing was produced.
    if (outProduced != nullptr)
        *outProduced = 0;
    // Only tries to enter. While an edit holds the lock, the block is given up with kStatusLocked,
    // which is better than stalling the audio thread, and the position stays where it is.
    StRealTimeTryReader reader(GetGuard());
    if (!reader.Entered()) {
        SetLastVMeterLevels(nullptr, 0, 0);
        return kStatusLocked;
    }
    if (inFrames == 0)
        return kStatusPLNoFrames;
    if (mInitialized.load() == 0 || mBufferFrames == 0 || !mResampler)
        return kStatusBuffersNotReady;
    if (ioBuffers == nullptr || ioBuffers[0] == nullptr)
        return kStatusMissingObject;
    const auto channels = static_cast<std::uint16_t>(std::min<std::uint16_t>(inChannels, 2));
    if (channels == 2 && ioBuffers[1] == nullptr)
        return kStatusMissingObject;
    // The caller's buffers are silenced before the stop test, so a stopped PlayList gives silence
    // and not old data. With inAdd set, they keep what others have mixed into them.
    if (inAdd == 0)
        for (std::uint16_t c = 0; c < channels; ++c)
            std::fill(ioBuffers[c], ioBuffers[c] + inFrames, 0.0f);
    // The rate test is written as a negation so that a value that is not a number is turned away
    // too.
    if (!IsAudioGeneratorOn() || channels == 0 || GetRequestedPlayingState() == kPlayStateStopped ||
        !(inSampleRate > 0.0f)) {
        SetLastVMeterLevels(nullptr, 0, 0);
        return kStatusNoErr;
    }

    const std::uint32_t p = mPosition.load();
    const float rate = GetCurrentSampleRate();
    std::uint32_t rangeStart = 0;
    const std::uint32_t rangeEnd = GetPlayRangeEnd(&rangeStart);
    const std::int16_t requested = GetRequestedPlayingState();
    const double speed = requested == kPlayStateFastForward || requested == kPlayStateFastBackward ? 2.0 : 1.0;
    const bool backward = GetPlaybackDirection() < 0;
    const std::uint32_t outFrames = std::min(inFrames, mBufferFrames);
    // Source frames used per output frame. A list at 44100 Hz on a 48000 Hz output gives 0.91875,
    // so 512 output frames need about 470 source frames; fast play doubles the ratio.
    const double ratio = speed * rate / inSampleRate;
    // At the output's rate the fraction of a source frame carries from block
    // to block; at another rate the resampler keeps one clock across blocks
    // (its step is the ratio) and asks for the source frames its phase needs.
    const bool resampling = ratio > 0.0 && ratio != 1.0;
    std::uint64_t n = 0;
    if (resampling) {
        n = mResampler->InputFramesFor(outFrames, ratio);
    } else {
        const double wanted = mSourceFraction + ratio * outFrames;
        n = ratio > 0.0 ? static_cast<std::uint64_t>(std::floor(wanted)) : 0;
        mSourceFraction = ratio > 0.0 ? wanted - static_cast<double>(n) : 0.0;
    }
    bool reachedEnd = false;
    bool cutShort = false;
    // With the position at 44000, 512 frames wanted and the range ending at 44100, only 100 are
    // read and the end is noted. The backward test adds on the right side instead of subtracting
    // on the left, as the unsigned position could otherwise go below zero.
    if (!backward && p + n >= rangeEnd) {
        n = p < rangeEnd ? rangeEnd - p : 0;
        reachedEnd = true;
    } else if (backward && p <= rangeStart + n) {
        n = p > rangeStart ? p - rangeStart : 0;
        reachedEnd = true;
    }
    if (reachedEnd)
        mSourceFraction = 0.0;
    n = std::min<std::uint64_t>(n, mBufferFrames);
    const auto frames = static_cast<std::uint32_t>(n);

    if (frames > 0) {
        // The scratch buffers are used in pairs: the first for the sum of the regions, the second
        // for the converted rate, the third for the output of the insert chain.
        float* sum[2] = {mBuffers[0].data(), mBuffers[1].data()};
        float* converted[2] = {mBuffers[2].data(), mBuffers[3].data()};
        std::fill(sum[0], sum[0] + frames, 0.0f);
        std::fill(sum[1], sum[1] + frames, 0.0f);
        // Backward play takes the frames just before the position, so the block starts that much
        // earlier.
        const std::int64_t blockStart = backward ? static_cast<std::int64_t>(p) - frames : p;
        std::int32_t heard = 0;
        for (std::size_t i = 0; i < mRegions.size(); ++i) {
            CPlayListRegionPrms* prms = mRegions[i];
            const std::int64_t relative = blockStart - prms->GetTrackOffset();
            // Regions that do not touch the block are skipped. The distance is negative when a
            // region begins inside the block, so both its end and the end of the block have to be
            // compared.
            if (relative >= static_cast<std::int64_t>(prms->GetTrackLength()) || relative + frames <= 0)
                continue;
            std::uint32_t produced = 0;
            const OSStatus read = prms->GetPlayListRegionRef()->FillAudioBuffers(
                static_cast<std::int32_t>(relative), sum, channels, frames, &produced, 1, rate, inChainMode);
            // A region's file ends on the disk before its length (it was cut
            // short after it was opened): playback stops here; the tick tells
            // the user which file.
            if (read == kStatusPlaybackFileCutShort)
                cutShort = true;
            // In an overlap the later region wins, so the display moves on as soon as the next
            // region begins to sound.
            if (produced > 0)
                heard = static_cast<std::int32_t>(i + 1);
        }
        float** mixed = sum;
        float* effected[2] = {mBuffers[4].data(), mBuffers[5].data()};
        // If the chain is absent, switched off or fails, the plain sum is used, so an effect that
        // fails does not silence the music.
        if (CAudioInsertChain* chain = GetAudioSendsManager();
            chain != nullptr && IsSendsManagerOn() && chain->WillProcessAudioBuffers()) {
            std::uint32_t done = frames;
            if (chain->ProcessAudioBuffersASync(static_cast<std::uint32_t>(std::max<std::int64_t>(blockStart, 0)), sum,
                                                effected, channels, frames, frames, &done, 0, rate) == kStatusNoErr)
                mixed = effected;
        }
        float** result = mixed;
        std::uint32_t produced = frames;
        if (ratio != 1.0) {
            produced = mResampler->ProcessAtStep(mixed, channels, frames, converted, outFrames, ratio);
            result = converted;
            // The linear resampler may fall a frame short of the block: the
            // last frame is held rather than leaving a frame of silence.
            const std::uint32_t wantedOut = reachedEnd ? produced : outFrames;
            for (std::uint16_t c = 0; c < channels && produced > 0; ++c)
                std::fill(converted[c] + produced, converted[c] + wantedOut, converted[c][produced - 1]);
            produced = std::max(produced, wantedOut);
        }
        // The meters show what the PlayList itself produced, after effects and conversion but
        // before it is added to what the caller's buffers hold.
        SetLastVMeterLevels(result, channels, produced);
        for (std::uint16_t c = 0; c < channels; ++c) {
            if (inAdd != 0)
                for (std::uint32_t f = 0; f < produced; ++f)
                    ioBuffers[c][f] += result[c][f];
            else
                std::copy(result[c], result[c] + produced, ioBuffers[c]);
        }
        // A block in a gap leaves the last region standing, the same answer ResyncRegionPlayingID
        // gives for a gap.
        if (heard != 0)
            mRegionHeard.store(heard);
        if (outProduced != nullptr)
            *outProduced = produced;
    }

    std::uint32_t next = backward ? p - frames : p + frames;
    // The stop is placed after the frames already delivered, and the next start is set to the same
    // place. When the range ended in the same block, the handling below decides instead.
    if (cutShort && !reachedEnd) {
        SetRequestedPlayingState(kPlayStateStopped);
        SetLastStartPlayPosition(next);
    }
    // A cycle jumps to its other end and goes on with the next block; the present block is not
    // filled up, and outProduced tells how far it reaches. Without a cycle the position rests
    // exactly on the end of the range and a stop is requested, which DoTimePoll then carries out.
    if (reachedEnd) {
        if (IsCycleON()) {
            next = backward ? rangeEnd : rangeStart;
        } else {
            next = backward ? rangeStart : rangeEnd;
            SetRequestedPlayingState(kPlayStateStopped);
            SetLastStartPlayPosition(next);
        }
    }
    SetPosition(next);
    return kStatusNoErr;
}

