/*
 * Shows where the playback position lies within the region or CD track under it, and turns typed
 * positions and toggle presses into PlayList commands. RefreshTrackData fills the start, end and
 * name and then calls RefreshTimeDisplay for the position, its sign and the toggles; a position
 * change within the same item takes only the second step. Positions are kept in frames and
 * converted at the fields, by FramesToShown on the way out and TypedValueToFrame on the way in.
 * The refresh methods suspend receiving while they set controls, so that their own changes are not
 * taken for user input.
 */
#include "CXPlayListPositionGUI.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "CPlayList.h"
#include "CPlayListCDTrackPrms.h"
#include "CPlayListRegion.h"
#include "CPlayListRegionPrms.h"
#include "CXMultiEditNumCntrl.h"
#include "CXPlaybackPositionGUI.h"
#include "CXTextControl.h"
#include "CXToggleButton.h"
#include "CXView.h"
#include "CXViewCreator.h"
#include "DeveloperLog.h"
#include "StatusCodes.h"

namespace {

// The limit of the fields' 32-bit values: about 24.8 days in milliseconds, or about 13.5 hours in
// frames at 44100 Hz.
constexpr std::int32_t kFieldMaximum = std::numeric_limits<std::int32_t>::max();
const std::string kNoName = " -- ";
// Written to the sign field and compared again when a position is typed, so both uses must keep
// the same text.
const std::string kMinus = "-";
const std::string kNoSign;

// Writes a field's value without letting it broadcast the change.
void ShowValue(CXMultiEditNumCntrl* inField, std::int64_t inValue)
{
    if (inField == nullptr)
        return;
    // Clamped in 64 bits before the narrowing cast: a start of 4294967295 frames shows as
    // 2147483647 instead of wrapping to -1.
    const auto value = static_cast<std::int32_t>(std::clamp<std::int64_t>(inValue, 0, kFieldMaximum));
    // An equal value returns here, leaving both the control and its broadcasting state untouched.
    if (inField->GetValue() == value)
        return;
    // Broadcasting resumes only if it was on, so a field that a caller had already silenced stays
    // silent.
    const bool wasBroadcasting = inField->StopBroadcasting();
    inField->SetValue(value, false);
    if (wasBroadcasting)
        inField->StartBroadcasting();
}

} // namespace

std::uint32_t CXPlayListPositionGUI::TypedValueToFrame(std::int64_t inValue, std::int16_t inTimeMode, double inRate)
{
    constexpr double kLast = std::numeric_limits<std::uint32_t>::max();
    double frames = static_cast<double>(std::max<std::int64_t>(inValue, 0));
    // In mode 1, or without a usable rate, the typed value already counts as frames. Otherwise the
    // fraction is cut: 1 ms at 44100 Hz is 44.1 and gives frame 44.
    if (inTimeMode != 1 && inRate > 0.0)
        frames = std::trunc(frames * (inRate / 1000.0));
    // The clamp has to come before the cast, because converting a double outside the target's
    // range is undefined. The field's maximum of 2147483647 ms at 48000 Hz is about 103 billion
    // frames and ends at 4294967295.
    return static_cast<std::uint32_t>(std::clamp(frames, 0.0, kLast));
}

std::uint32_t CXPlayListPositionGUI::TypedOffsetToFrame(std::uint32_t inStart, std::uint32_t inOffset, bool inBefore)
{
    // Signed 64-bit arithmetic lets the result go below 0 before it is clamped: 150 frames before
    // frame 100 is -50 and becomes 0, where unsigned 32-bit arithmetic would wrap to a huge frame.
    const std::int64_t frame = inBefore ? static_cast<std::int64_t>(inStart) - inOffset
                                        : static_cast<std::int64_t>(inStart) + inOffset;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(frame, 0, std::numeric_limits<std::uint32_t>::max()));
}

// The sign of inFrames is kept, since a position in a gap is negative: -48000 frames at 48000 Hz
// give -1000 ms. The caller splits off the sign.
std::int64_t CXPlayListPositionGUI::FramesToShown(std::int64_t inFrames, std::int16_t inTimeMode, float inRate)
{
    // The negated comparison also sends a NaN rate down this path.
    if (inTimeMode == 1 || !(inRate > 0.0f))
        return inFrames;
    // Milliseconds per frame in single precision; the product in double so
    // that long PlayLists are not cut to float's 24 bits; to the nearest
    // millisecond, as the lists show it.
    return std::llround(static_cast<double>(inFrames) * static_cast<double>(1000.0f / inRate));
}

// Null while no manager is set or when the manager is not a CPlayList, so each caller tests the
// result.
CPlayList* CXPlayListPositionGUI::GetPlayList() const
{
    return dynamic_cast<CPlayList*>(GetManager());
}

std::int32_t CXPlayListPositionGUI::GetTimeDisplayMode() const
{
    const CPlayList* playList = GetPlayList();
    return playList != nullptr ? playList->GetTransportTimeDisplayMode() : 0;
}

// An early return leaves the members after the missing control null; ApplyFieldMode and the
// refresh methods test for that.
OSStatus CXPlayListPositionGUI::FinishCreate(QWidget* inRoot)
{
    const auto fail = [](OSStatus inStatus) {
        CXViewCreator::ReportFailure("CXPlayListPositionGUI::FinishCreate() FAILED", inStatus);
        return inStatus;
    };
    if (inRoot == nullptr)
        return fail(kErrNilPointer);
    mPosition = CXViewCreator::FindOrCreate<CXMultiEditNumCntrl>(inRoot, 1221);
    if (mPosition == nullptr)
        return fail(kErrNilPointer);
    // Only the position field gets a message and this object as listener. The start and end fields
    // are filled by the refresh but not listened to here.
    mPosition->SetValueMessage(kMsgPositionField);
    mPosition->AddListener(this);
    mStart = CXViewCreator::FindOrCreate<CXMultiEditNumCntrl>(inRoot, 1230);
    if (mStart == nullptr)
        return fail(kErrNilPointer);
    mEnd = CXViewCreator::FindOrCreate<CXMultiEditNumCntrl>(inRoot, 1231);
    if (mEnd == nullptr)
        return fail(kErrNilPointer);
    mSign = CXViewCreator::FindOrCreate<CXTextControl>(inRoot, 1227);
    if (mSign == nullptr)
        return fail(kErrNilPointer);
    mName = CXViewCreator::FindOrCreate<CXTextControl>(inRoot, 1225);
    mRegionToggle = CXViewCreator::FindOrCreate<CXToggleButton>(inRoot, kMsgRegionToggle);
    mCDTrackToggle = CXViewCreator::FindOrCreate<CXToggleButton>(inRoot, kMsgCDTrackToggle);
    if (mRegionToggle == nullptr || mCDTrackToggle == nullptr)
        return fail(kErrNilPointer);
    StopReceiving();
    // The toggles' control IDs double as their messages, which ListenToMessageFromController
    // compares against.
    mRegionToggle->SetValueMessage(kMsgRegionToggle);
    mCDTrackToggle->SetValueMessage(kMsgCDTrackToggle);
    // The region toggle starts on, in line with mode 0, which GetTimeDisplayMode also gives
    // without a PlayList.
    mRegionToggle->SetValue(1, false);
    mCDTrackToggle->SetValue(0, false);
    StartReceiving();
    mRegionToggle->AddListener(this);
    mCDTrackToggle->AddListener(this);
    ApplyFieldMode();
    StopReceiving();
    // The three pointers need no test, as a missing field has already returned. A minimum of 0 is
    // enough because a negative position is shown as its magnitude, with the minus in mSign.
    for (CXMultiEditNumCntrl* field : {mPosition, mStart, mEnd}) {
        field->SetMinimum(0);
        field->SetMaximum(kFieldMaximum);
        ShowValue(field, 0);
    }
    StartReceiving();
    RefreshTrackData();
    return kStatusNoErr;
}

void CXPlayListPositionGUI::ApplyFieldMode()
{
    // A negative result means there is no field format for this display mode, and the fields keep
    // the one they have.
    const std::int16_t fieldMode = CXPlaybackPositionGUI::FieldModeOf(GetDisplayMode());
    if (fieldMode < 0)
        return;
    for (CXMultiEditNumCntrl* field : {mPosition, mStart, mEnd})
        if (field != nullptr)
            field->SetDisplayMode(fieldMode);
}

// The outputs are written only when an item is found, and outName stays as passed if a region's
// prms hold no region. Callers therefore pass in zeros and an empty name. Modes other than 0 and 1
// find nothing.
bool CXPlayListPositionGUI::ItemUnderPosition(std::uint32_t inPosition, std::int64_t& outRelative,
                                              std::uint32_t& outStart, std::uint32_t& outEnd,
                                              std::string& outName) const
{
    const CPlayList* playList = GetPlayList();
    if (playList == nullptr)
        return false;
    const std::int32_t mode = GetTimeDisplayMode();
    if (mode == 0) {
        // The region heard at the position (the later one in a cross-fade),
        // or in a gap the region that the playback reaches next.
        const CPlayListRegionPrms* found = nullptr;
        // Play orders count from 1, and stopping at the first region beyond the position relies on
        // them following the track start. With regions 0-1000 and 900-2000, position 950 matches
        // both and the later one wins. With regions 0-1000 and 1500-2500, position 1200 matches
        // neither, so the second is taken as the next one. Past the last region nothing is found.
        for (std::int32_t order = 1; order <= static_cast<std::int32_t>(playList->GetRegionsCount()); ++order) {
            const CPlayListRegionPrms* prms = playList->GetRegionPrmsByPlayOrder(order);
            if (prms == nullptr)
                continue;
            if (prms->GetTrackStart() <= inPosition && inPosition < prms->GetTrackEnd())
                found = prms;
            else if (prms->GetTrackStart() > inPosition) {
                if (found == nullptr)
                    found = prms;
                break;
            }
        }
        if (found == nullptr)
            return false;
        outStart = found->GetTrackStart();
        outEnd = found->GetTrackEnd();
        // Widened first, so that a gap gives a negative distance: position 1200 before a region
        // starting at 1500 is -300.
        outRelative = static_cast<std::int64_t>(inPosition) - outStart;
        if (const CPlayListRegion* region = found->GetPlayListRegionRef())
            outName = region->GetItemName().GetUTF8();
        return true;
    }
    if (mode == 1) {
        // CD track indexes count from 1; 0 or less is taken as no track at this position.
        const std::int32_t index = playList->GetCDTrackIndexAt(inPosition);
        const CPlayListCDTrackPrms* track = index > 0 ? playList->GetCDTrackPrmsByCDIndex(index) : nullptr;
        if (track == nullptr)
            return false;
        outStart = track->GetCDTrackStart();
        outEnd = track->GetCDTrackTo();
        outRelative = static_cast<std::int64_t>(inPosition) - outStart;
        outName = track->GetCDTrackTitle().GetUTF8();
        return true;
    }
    return false;
}

OSStatus CXPlayListPositionGUI::RefreshTrackData()
{
    const bool wasReceiving = IsReceiving();
    StopReceiving();
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::int64_t relative = 0;
    std::string name;
    const CPlayList* playList = GetPlayList();
    const bool found =
        playList != nullptr && ItemUnderPosition(playList->GetCurrentRelativePosition(), relative, start, end, name);
    if (!found) {
        start = 0;
        end = 0;
        name.clear();
    }
    // Kept in frames, not in shown values, so that ItemUnderPositionChanged can compare exactly.
    // Without an item the limits are 0, the same values that method starts from.
    mShownItem = {found, start, end};
    const float rate = playList != nullptr ? playList->GetCurrentSampleRate() : 0.0f;
    if (mStart != nullptr && mEnd != nullptr) {
        ShowValue(mStart, FramesToShown(start, GetDisplayMode(), rate));
        ShowValue(mEnd, FramesToShown(end, GetDisplayMode(), rate));
    }
    if (mName != nullptr)
        mName->SetDescriptor(name.empty() ? kNoName : name);
    // Restored before RefreshTimeDisplay runs, which saves and suspends receiving by itself.
    if (wasReceiving)
        StartReceiving();
    return RefreshTimeDisplay();
}

OSStatus CXPlayListPositionGUI::RefreshTimeDisplay()
{
    std::int64_t position = 0;
    const CPlayList* playList = GetPlayList();
    if (playList != nullptr) {
        const std::uint32_t absolute = playList->GetCurrentRelativePosition();
        position = absolute;
        const std::int32_t mode = GetTimeDisplayMode();
        // In these two modes the position counts from the item, or is 0 when there is none. In
        // another mode it stays absolute and the toggles are left alone.
        if (mode == 0 || mode == 1) {
            std::uint32_t start = 0;
            std::uint32_t end = 0;
            std::string name;
            std::int64_t relative = 0;
            position = ItemUnderPosition(absolute, relative, start, end, name) ? relative : 0;
            if (mRegionToggle != nullptr && mCDTrackToggle != nullptr) {
                const bool wasReceiving = IsReceiving();
                StopReceiving();
                mRegionToggle->SetValue(mode == 0 ? 1 : 0, false);
                mCDTrackToggle->SetValue(mode == 1 ? 1 : 0, false);
                if (wasReceiving)
                    StartReceiving();
            }
        }
    }
    const float rate = playList != nullptr ? playList->GetCurrentSampleRate() : 0.0f;
    position = FramesToShown(position, GetDisplayMode(), rate);
    // Taken after the conversion, so a distance that rounds to 0 shows no minus: -10 frames at
    // 48000 Hz are -0.2 ms and appear as a plain 0.
    const std::string& sign = position < 0 ? kMinus : kNoSign;
    if (position < 0)
        position = -position;
    if (mSign != nullptr && mSign->GetDescriptor() != sign)
        mSign->SetDescriptor(sign);
    ShowValue(mPosition, position);
    return kStatusNoErr;
}

OSStatus CXPlayListPositionGUI::SetManagerSelf()
{
    RefreshTrackData();
    return kStatusNoErr;
}

OSStatus CXPlayListPositionGUI::SetDisplayModeSelf()
{
    CPlayList* playList = GetPlayList();
    if (mPosition == nullptr || playList == nullptr)
        return kStatusNoErr;
    // Only logged: the refresh goes on, and FramesToShown passes frames through unconverted at a
    // rate of 0.
    if (GetDisplayMode() != 1 && playList->GetCurrentSampleRate() == 0.0f)
        Log_Message(1, "Invalide SamplingFreq in CXPlayListPositionGUI::ListenFromManager() (%d)",
                    static_cast<int>(kStatusBadArgument));
    RefreshTrackData();
    ApplyFieldMode();
    return kStatusNoErr;
}

void CXPlayListPositionGUI::ListenFromManager(std::int32_t inMessage, const void*)
{
    // Other messages may mean new limits, a new name or another mode, so they refill everything
    // even if the position stands still.
    if (inMessage == kPLCmdPositionChanged && !ItemUnderPositionChanged())
        RefreshTimeDisplay();
    else
        RefreshTrackData();
}

bool CXPlayListPositionGUI::ItemUnderPositionChanged() const
{
    const CPlayList* playList = GetPlayList();
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::int64_t relative = 0;
    std::string name;
    const bool found =
        playList != nullptr && ItemUnderPosition(playList->GetCurrentRelativePosition(), relative, start, end, name);
    // An item is recognised by its limits alone; the name fetched along with them is not compared.
    return found != mShownItem.found || start != mShownItem.start || end != mShownItem.end;
}

OSStatus CXPlayListPositionGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (inMessage != kMsgRegionToggle && inMessage != kMsgCDTrackToggle && inMessage != kMsgPositionField)
        return CManagerGUI::ListenToMessageFromController(inMessage, inParam);
    CPlayList* playList = GetPlayList();
    if (playList == nullptr)
        return kStatusNoErr;
    if (inMessage == kMsgPositionField) {
        if (inParam == nullptr)
            return kStatusNoErr;
        // For this message the parameter points to the field's 32-bit value, in milliseconds or
        // frames as the display mode says.
        const std::int64_t typed = *static_cast<const std::int32_t*>(inParam);
        const std::uint32_t offset = TypedValueToFrame(typed, GetDisplayMode(), playList->GetCurrentSampleRate());
        // The field shows the position counted from the region or CD track
        // under it, before or after its start as the sign says: a typed
        // value counts the same way, so that typing what is shown stays put.
        std::uint32_t frame = offset;
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        std::int64_t relative = 0;
        std::string name;
        // The item is looked up at the current playback position, not at the typed one. At 48000
        // Hz with an item starting at frame 48000, typing 500 ms goes to frame 72000, or to 24000
        // while the minus shows. Without an item the typed value stays an absolute frame.
        if (ItemUnderPosition(playList->GetCurrentRelativePosition(), relative, start, end, name)) {
            // The field cannot hold a negative value, so the direction comes from the sign on
            // display, or from the current distance if there is no sign field.
            const bool before = mSign != nullptr ? mSign->GetDescriptor() == kMinus : relative < 0;
            frame = TypedOffsetToFrame(start, offset, before);
        }
        playList->DoCommand(GetViewID(), kTransportCmdGoTo, &frame, 1, 0);
        return kStatusNoErr;
    }
    // The message alone picks the mode, not the toggle's new value, so pressing the toggle that is
    // already on asks for the same mode again.
    std::int32_t mode = inMessage == kMsgRegionToggle ? 0 : 1;
    playList->DoCommand(kPLCmdSetTimeDisplayMode, &mode);
    return kStatusNoErr;
}
