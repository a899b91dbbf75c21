// CPlayList: the properties of single regions beside their place on the
// timeline (length, fade curves, selection) and the queries the windows and
// sheets read them through.

#include "CPlayList.h"

#include <algorithm>
#include <atomic>

#include "CAppError.h"
#include "CAudioFile.h"
#include "CPlayListRegion.h"
#include "CPlayListRegionPrms.h"
#include "CPlayListRegionView.h"
#include "StatusCodes.h"

namespace {

// One value for the whole process rather than one per PlayList; SetMouseRegionClickMode lets only
// 0, 1 and 2 in.
std::atomic<std::int32_t> gMouseRegionClickMode{0};

} // namespace

// The new length is set first and judged afterwards, because CheckTimelineRules looks at the
// PlayList as it stands. A refusal therefore has to put the old length back.
OSStatus CPlayList::DoSetRegionLength(const TrackValueParams* inParams)
{
    if (inParams == nullptr)
        return kStatusNilPointer;
    StLockableLocker locker(*this);
    CPlayListRegionPrms* prms = GetRegionPrmsByID(inParams->id);
    if (prms == nullptr)
        return kStatusNilPointer;
    CPlayListRegion* region = prms->GetPlayListRegionRef();
    const std::uint32_t oldLength = region->GetItemLength();
    // The step through a signed 64-bit integer drops a fraction, so 1000.9 becomes 1000, and gives
    // a negative value a defined wrap, -1 becoming 4294967295.
    std::uint32_t length = static_cast<std::uint32_t>(static_cast<std::int64_t>(inParams->value));
    // An unchanged length ends here, so the PlayList is not marked dirty for nothing.
    if (length == oldLength)
        return kStatusNoErr;
    if (const OSStatus status = region->DoCommand(kRegionCmdSetLength, &length); status != kStatusNoErr)
        return status;
    // Later regions stay where they are, so a length that would end this one
    // after the next region's end (or shorten it below its neighbours'
    // order) is refused and the old length kept.
    if (!CheckTimelineRules().empty()) {
        // The command takes a pointer to data it may write, so the const oldLength needs a copy.
        // The PlayList's end, the CD track lengths and the dirty state have not been touched yet
        // at this point.
        std::uint32_t restore = oldLength;
        region->DoCommand(kRegionCmdSetLength, &restore);
        return kStatusBadArgument;
    }
    // Both depend on the region lengths, so they are brought up to date only once the new length
    // has passed the check.
    UpdatePlayListEnd();
    UpdateAllCDTracksLengths();
    DoSetDirty(1);
    return kStatusNoErr;
}

// Selection does not count as an edit here: the dirty state is left alone.
OSStatus CPlayList::DoUnselectAllTracks()
{
    for (CPlayListRegionPrms* prms : mRegions)
        prms->GetPlayListRegionRef()->SetItemSelected(false);
    return kStatusNoErr;
}

// Moves the point relative to where it is now, in hundredths of the fade's unit square. With x at
// 0.5, a value of 10 gives 0.6, while 70 gives 1.2 and is held at 1.0.
OSStatus CPlayList::DoMoveTrackFadeControlPointBy(std::uint32_t inSide, const TrackValueParams* inParams)
{
    if (inParams == nullptr)
        return kStatusNilPointer;
    if (inSide > 1)
        return kStatusBadArgument;
    // A move by nothing succeeds before the ID is looked up, so it does so for an unknown ID too.
    if (inParams->value == 0.0 && inParams->value2 == 0.0)
        return kStatusNoErr;
    const CPlayListRegionPrms* prms = GetRegionPrmsByID(inParams->id);
    if (prms == nullptr)
        return kStatusNilPointer;
    const CPlayListRegion::Fade fade = prms->GetPlayListRegionRef()->GetItemFade(inSide);
    const auto x = static_cast<float>(fade.x + inParams->value * 0.01);
    const auto y = static_cast<float>(fade.y + inParams->value2 * 0.01);
    return DoSetRegionFadeControlPoint(inSide, inParams->id, std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f));
}

// Puts the point in the middle of the square, by the same setter a move ends in; the checks of
// side and ID are left to that setter.
OSStatus CPlayList::DoResetTrackFadeCurve(std::uint32_t inSide, std::int32_t inID)
{
    return DoSetRegionFadeControlPoint(inSide, inID, 0.5f, 0.5f);
}

// An unknown ID counts as not selected.
bool CPlayList::IsRegionSelected(std::int32_t inID) const
{
    const CPlayListRegionPrms* prms = GetRegionPrmsByID(inID);
    return prms != nullptr && prms->GetPlayListRegionRef()->IsItemSelected();
}

std::uint32_t CPlayList::GetSelectedRegionCount() const
{
    return static_cast<std::uint32_t>(std::count_if(mRegions.begin(), mRegions.end(), [](const auto* prms) {
        return prms->GetPlayListRegionRef()->IsItemSelected();
    }));
}

// The counter is 1-based and follows the order of mRegions. With the first and third of three
// regions selected, 1 gives the first, 2 the third, and 3 gives null. 0 gives null as well, since
// seen is already 1 at the first comparison.
CPlayListRegionPrms* CPlayList::GetSelectedRegionPrmsByCounter(std::uint32_t inCounter) const
{
    std::uint32_t seen = 0;
    for (CPlayListRegionPrms* prms : mRegions)
        if (prms->GetPlayListRegionRef()->IsItemSelected() && ++seen == inCounter)
            return prms;
    return nullptr;
}

// An empty name is shown as "Untitled" without changing the region itself. On an error outName
// keeps its old content.
OSStatus CPlayList::GetRegionName(std::int32_t inID, CXString* outName) const
{
    const CPlayListRegionPrms* prms = GetRegionPrmsByID(inID);
    if (outName == nullptr || prms == nullptr)
        return kStatusNilPointer;
    const CXString& name = prms->GetPlayListRegionRef()->GetItemName();
    *outName = name.IsEmpty() ? CXString("Untitled") : name;
    return kStatusNoErr;
}

// Unlike the name, an empty comment is handed out as it is, with no substitute text.
OSStatus CPlayList::GetRegionComment(std::int32_t inID, CXString* outComment) const
{
    const CPlayListRegionPrms* prms = GetRegionPrmsByID(inID);
    if (outComment == nullptr || prms == nullptr)
        return kStatusNilPointer;
    *outComment = prms->GetPlayListRegionRef()->GetItemComment();
    return kStatusNoErr;
}

// An unknown ID gives 1.0, which a caller cannot tell from a region whose gain is 1.0.
float CPlayList::GetRegionGain(std::int32_t inID) const
{
    const CPlayListRegionPrms* prms = GetRegionPrmsByID(inID);
    return prms != nullptr ? prms->GetPlayListRegionRef()->GetPlayListItemGain() : 1.0f;
}

// The -1.0 for an unknown ID cannot be mistaken for a real sample rate.
float CPlayList::GetRegionSampleRate(std::int32_t inID) const
{
    const CPlayListRegionPrms* prms = GetRegionPrmsByID(inID);
    return prms != nullptr ? prms->GetPlayListRegionRef()->GetSamplingFreq() : -1.0f;
}

// 0 stands both for an unknown ID and for a region without an offset; callers who must know the
// difference have to check the ID first.
std::uint32_t CPlayList::GetRegionOffsetByID(std::int32_t inID) const
{
    const CPlayListRegionPrms* prms = GetRegionPrmsByID(inID);
    return prms != nullptr ? prms->GetTrackOffset() : 0;
}

// Last means last in mRegions. The empty test has to come first, because back() on an empty
// container is undefined.
bool CPlayList::IsItTheLastRegion(std::int32_t inID) const
{
    return !mRegions.empty() && inID >= 0 && mRegions.back()->GetTrackID() == inID;
}

// Lengths are taken as end minus start of each descriptor. The early return keeps the UINT32_MAX
// the search starts from from being reported as a length when there are no regions.
std::uint32_t CPlayList::GetRegionMinLength() const
{
    if (mRegions.empty())
        return 0;
    std::uint32_t shortest = UINT32_MAX;
    for (const CPlayListRegionPrms* prms : mRegions)
        shortest = std::min(shortest, prms->GetTrackEnd() - prms->GetTrackStart());
    return shortest;
}

// Needs no test for an empty PlayList: the starting value 0 is then already the answer.
std::uint32_t CPlayList::GetRegionMaxLength() const
{
    std::uint32_t longest = 0;
    for (const CPlayListRegionPrms* prms : mRegions)
        longest = std::max(longest, prms->GetTrackEnd() - prms->GetTrackStart());
    return longest;
}

// A mode outside 0 to 2 is refused and the current one stays in force.
OSStatus CPlayList::SetMouseRegionClickMode(std::int32_t inMode)
{
    if (inMode < 0 || inMode > 2)
        return kStatusBadArgument;
    gMouseRegionClickMode.store(inMode);
    return kStatusNoErr;
}

std::int32_t CPlayList::GetMouseRegionClickMode()
{
    return gMouseRegionClickMode.load();
}

OSStatus CPlayList::DoSetRegionFade(std::int32_t inID, const CAudioTrackItemFadePrms* inFade)
{
    CPlayListRegionPrms* prms = GetRegionPrmsByID(inID);
    if (inFade == nullptr || prms == nullptr)
        return kStatusNilPointer;
    // DoCommand has one non-const parameter for all commands, hence the cast for a fade this
    // method receives as const.
    const OSStatus status =
        prms->GetPlayListRegionRef()->DoCommand(kRegionCmdSetFade, const_cast<CAudioTrackItemFadePrms*>(inFade));
    if (status == kStatusNoErr)
        DoSetDirty(1);
    return status;
}

// Looks the region up by play order, not by ID. The checks come before the first write, so a
// failed call leaves outInfo as it was.
OSStatus CPlayList::GetRegionInfo(std::int32_t inPlayOrder, PlayListRegionInfo& outInfo) const
{
    if (PlayOrderToRegionID(inPlayOrder) < 0)
        return kStatusAssertion;
    const CPlayListRegionPrms* prms = GetRegionPrmsByPlayOrder(inPlayOrder);
    if (prms == nullptr)
        return kStatusAssertion;
    const CPlayListRegion* region = prms->GetPlayListRegionRef();
    if (region == nullptr)
        return kStatusNilPointer;
    outInfo.id = region->GetItemID();
    outInfo.start = region->GetItemStart();
    outInfo.length = region->GetItemLength();
    outInfo.file = region->GetFileRef();
    // The file the region's audio comes from now: a Save As of the file's
    // document under another name moves it, edits and all, to the new file.
    if (CAudioFile* audio = region->GetAudioFile(); audio != nullptr) {
        FSRef current;
        // Only a specifier that was read without error and is not empty replaces the region's own
        // file reference set above.
        if (audio->GetSpecifier(&current) == kStatusNoErr && !current.IsEmpty())
            outInfo.file = current;
    }
    const CXString& name = region->GetItemName();
    outInfo.name = name.IsEmpty() ? CXString("Untitled") : name;
    outInfo.offset = prms->GetTrackOffset();
    outInfo.gain = region->GetPlayListItemGain();
    outInfo.fadeIn = CPlayListRegion::FadeToItemPrms(CPlayListRegion::kFadeIn,
                                                     region->GetItemFade(CPlayListRegion::kFadeIn));
    outInfo.fadeOut = CPlayListRegion::FadeToItemPrms(CPlayListRegion::kFadeOut,
                                                      region->GetItemFade(CPlayListRegion::kFadeOut));
    outInfo.fadeInManual = prms->GetFadeInLengthManualModeOn() ? 1 : 0;
    outInfo.fadeOutManual = prms->GetFadeOutLengthManualModeOn() ? 1 : 0;
    // Both are fixed here, whatever the state of the disk, and overwrite what a reused outInfo may
    // still hold.
    outInfo.fileFound = 1;
    outInfo.storedPath = CXString();
    return kStatusNoErr;
}

OSStatus CPlayList::DoShowHideTrackEffxWnd(std::int32_t inID, bool inShow)
{
    const CPlayListRegionPrms* prms = GetRegionPrmsByID(inID);
    if (prms == nullptr) {
        DoErrorDebug("CPlayList::DoShowHideTrackEffxWnd: no region has the ID", kStatusBadArgument);
        return kStatusBadArgument;
    }
    // A region without a view, or with a view of another class, has no window to switch and counts
    // as success.
    if (auto* view = dynamic_cast<CPlayListRegionView*>(prms->GetPlayListItemGUI()); view != nullptr)
        return view->ShowHideMixerWnd(inShow);
    return kStatusNoErr;
}

// A failure does not stop the loop; the status of the last one that failed is returned. Each step
// counts the selected regions from the start again, so the selection must not change while this
// runs.
OSStatus CPlayList::DoShowHideSelectedTrackEffxWnd(bool inShow)
{
    OSStatus result = kStatusNoErr;
    for (std::uint32_t n = 1; const CPlayListRegionPrms* prms = GetSelectedRegionPrmsByCounter(n); ++n)
        if (const OSStatus status = DoShowHideTrackEffxWnd(prms->GetTrackID(), inShow); status != kStatusNoErr)
            result = status;
    return result;
}
