/*
 * Shows a time or length in one field, two bounds in a pair of fields, and a caption that says
 * what is shown. The focus kind decides the source: a marker's position with the transport cycle,
 * or the length and bounds of the selection or of the selected region. Manager messages change the
 * focus or refresh the fields, while a number entered in the position field goes the other way, as
 * a go-to command to the player. FinishCreate has to find the fields before anything can be shown.
 * Refreshes silence the fields first, so that a displayed value is not taken for user input.
 */
#include "CXPlaybackPositionGUI.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "CAudioFilePlayer.h"
#include "CAudioMarker.h"
#include "CAudioRegion.h"
#include "CAudioSelection.h"
#include "CMarkerManager.h"
#include "CNumericalUtilities.h"
#include "CRegionManager.h"
#include "CXMultiEditNumCntrl.h"
#include "CXTextControl.h"
#include "CXView.h"
#include "CXViewCreator.h"
#include "DeveloperLog.h"
#include "StatusCodes.h"
#include "TextEncoding.h"
#include "WaveformCommands.h"

namespace {

constexpr std::int32_t kFieldMaximum = std::numeric_limits<std::int32_t>::max();
constexpr OSStatus kStatusBadSampleRate = 2397;
constexpr OSStatus kStatusNoPlaybackMarker = 2400;
constexpr const char* kRefreshWhere = "Invalide SamplingFreq in CXPlaybackPositionGUI::RefreshTimeDisplay()";
constexpr const char* kListenWhere = "Invalide SamplingFreq in CXPlaybackPositionGUI::ListenFromManager()";

// A null marker counts as no region marker, so a drag message without one ends up in the marker
// focus methods.
bool IsRegionMarker(const CAudioMarker* inMarker)
{
    return inMarker != nullptr &&
           (inMarker->GetMarkerType() == kMarkerRegionStart || inMarker->GetMarkerType() == kMarkerRegionEnd);
}

std::string MarkerName(const CAudioMarker* inMarker)
{
    if (inMarker == nullptr || inMarker->GetMarkerName() == nullptr)
        return {};
    ConstStringPtr name = inMarker->GetMarkerName();
    // The name is a Pascal string: its first byte holds the length and the text starts after it. A
    // first byte of 5 means the 5 bytes from name + 1.
    return MacRomanToUTF8(std::string_view(reinterpret_cast<const char*>(name + 1), name[0]));
}

} // namespace

CXPlaybackPositionGUI::~CXPlaybackPositionGUI()
{
    SetFocusedMarker(nullptr);
}

// Translates the display mode into the fields' own numbering; modes 1 and 3 share a format. An
// unknown mode gives -1, for which callers leave the fields' format untouched.
std::int16_t CXPlaybackPositionGUI::FieldModeOf(std::int16_t inTimeMode)
{
    switch (inTimeMode) {
    case 0:
        return 2;
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return 0;
    default:
        return -1;
    }
}

OSStatus CXPlaybackPositionGUI::FinishCreate(QWidget* inRoot)
{
    const auto fail = [](OSStatus inStatus) {
        CXViewCreator::ReportFailure("CXPlaybackPositionGUI::FinishCreate() FAILED", inStatus);
        return inStatus;
    };
    if (inRoot == nullptr)
        return fail(kErrNilPointer);
    mPositionField = CXViewCreator::FindOrCreate<CXMultiEditNumCntrl>(inRoot, 1221);
    if (mPositionField == nullptr)
        return fail(kErrNilPointer);
    mPositionField->SetValueMessage(kMsgPositionField);
    mPositionField->AddListener(this);
    mFirstCycleField = CXViewCreator::FindOrCreate<CXMultiEditNumCntrl>(inRoot, 1230);
    mSecondCycleField = CXViewCreator::FindOrCreate<CXMultiEditNumCntrl>(inRoot, 1231);
    mCaption = CXViewCreator::FindOrCreate<CXTextControl>(inRoot, 1225);
    if (mFirstCycleField == nullptr || mSecondCycleField == nullptr || mCaption == nullptr)
        return fail(kErrNilPointer);
    const std::int16_t fieldMode = FieldModeOf(GetDisplayMode());
    StopDisplayBroadcasting();
    for (CXMultiEditNumCntrl* field : {mPositionField, mFirstCycleField, mSecondCycleField}) {
        if (fieldMode >= 0)
            field->SetDisplayMode(fieldMode);
        // The range is opened before the value is set, since a field holds its value within its
        // maximum.
        field->SetMinimum(0);
        field->SetMaximum(kFieldMaximum);
        field->SetValue(kFieldMaximum, false);
    }
    StartDisplayBroadcasting();
    return kStatusNoErr;
}

CAudioFilePlayer* CXPlaybackPositionGUI::GetPlayer() const
{
    // Null without a manager, and also when the manager is not a player, so callers test the
    // result.
    return dynamic_cast<CAudioFilePlayer*>(GetManager());
}

// Mode 1 shows plain frames, the other modes milliseconds: 66150 frames at 44100 Hz give 1500, and
// 1000 frames give 22.68, shown as 23. Without a usable sample rate the problem is logged and the
// frame number is returned unconverted. The result has 64 bits because a 32-bit unsigned frame
// number can exceed the fields' signed range.
std::int64_t CXPlaybackPositionGUI::Convert(std::uint32_t inFrames, const char* inWhere) const
{
    if (GetDisplayMode() == 1)
        return inFrames;
    CAudioFilePlayer* player = GetPlayer();
    const double rate = player != nullptr ? static_cast<double>(player->GetSamplingFreq()) : 0.0;
    if (!(rate > 0.0)) {
        Log_Message(1, "%s (%d)", inWhere, static_cast<int>(kStatusBadSampleRate));
        return inFrames;
    }
    // To the nearest millisecond, as the status line and the rulers show it.
    return static_cast<std::int64_t>(std::llround(CNumericalUtilities::FramesToMSec(inFrames, rate)));
}

std::int64_t CXPlaybackPositionGUI::ConvertCycle(std::uint32_t inFrames) const
{
    // Rounded as the position field rounds: a cycle that starts where the
    // playback stands shows the same time in both fields.
    return Convert(inFrames, kRefreshWhere);
}

void CXPlaybackPositionGUI::SetField(CXMultiEditNumCntrl* inField, std::int64_t inValue)
{
    // Cut to the field's range before the narrowing cast: 3000000000 frames are shown as
    // 2147483647 instead of turning negative.
    if (inField != nullptr)
        inField->SetValue(static_cast<std::int32_t>(std::clamp<std::int64_t>(inValue, 0, kFieldMaximum)), false);
}

// Needs a focused marker even while a length is shown, and does nothing without one. In region
// focus with no region selected, the marker's position is shown instead.
OSStatus CXPlaybackPositionGUI::RefreshTimeDisplay()
{
    CAudioFilePlayer* player = GetPlayer();
    if (player == nullptr || mFocusedMarker == nullptr || mPositionField == nullptr)
        return kStatusNoErr;
    std::uint32_t frames = mFocusedMarker->GetPosition();
    if (mFocusKind == kFocusSelection) {
        frames = player->GetAudioSelectionLength();
    } else if (mFocusKind == kFocusRegion) {
        if (const CAudioRegion* region = player->GetSelectedAudioRegion())
            frames = region->GetRegionLength();
    }
    const std::int64_t value = Convert(frames, kRefreshWhere);
    // The earlier state is remembered so that a caller that has already silenced the field, such
    // as SetDisplayModeSelf, finds it still silent afterwards.
    const bool wasBroadcasting = mPositionField->StopBroadcasting();
    SetField(mPositionField, value);
    if (wasBroadcasting)
        mPositionField->StartBroadcasting();
    return kStatusNoErr;
}

OSStatus CXPlaybackPositionGUI::RefreshCyclePoints()
{
    CAudioFilePlayer* player = GetPlayer();
    if (player == nullptr || mFirstCycleField == nullptr || mSecondCycleField == nullptr)
        return kStatusNoErr;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    // A region is looked up in region focus alone. If none is selected, the fields fall back to
    // the transport cycle.
    const CAudioRegion* region = mFocusKind == kFocusRegion ? player->GetSelectedAudioRegion() : nullptr;
    if (mFocusKind == kFocusSelection) {
        start = player->GetAudioSelectionStart();
        end = player->GetAudioSelectionEnd();
    } else if (region != nullptr) {
        start = region->GetRegionStart();
        end = region->GetRegionEnd();
    } else {
        // Naming the class calls that version of GetCycle directly, without virtual dispatch.
        player->CTransportUser::GetCycle(&start, &end);
    }
    StopDisplayBroadcasting();
    SetField(mFirstCycleField, ConvertCycle(start));
    SetField(mSecondCycleField, ConvertCycle(end));
    // Broadcasting is turned on here whatever its state was before, so SetDisplayModeSelf calls
    // this method as the last step of its silent section.
    StartDisplayBroadcasting();
    return kStatusNoErr;
}

OSStatus CXPlaybackPositionGUI::SetDisplayModeSelf()
{
    CAudioFilePlayer* player = GetPlayer();
    if (player == nullptr || mPositionField == nullptr || mFirstCycleField == nullptr || mSecondCycleField == nullptr)
        return kStatusNoErr;
    const std::int64_t position = Convert(player->GetPlaybackPosition(), kListenWhere);
    // Position and length are converted again because the unit may have changed: 441000 frames at
    // 44100 Hz become a maximum of 10000 in milliseconds. The cut to the field maximum keeps the
    // cast below within range.
    const std::int64_t length = std::min<std::int64_t>(Convert(player->GetNumOfFrames(), kListenWhere), kFieldMaximum);
    StopDisplayBroadcasting();
    // The maximum goes in before the values, or a value above the old maximum would be cut to it.
    for (CXMultiEditNumCntrl* field : {mPositionField, mFirstCycleField, mSecondCycleField})
        if (field->GetMaximum() != length)
            field->SetMaximum(static_cast<std::int32_t>(length));
    if (mPositionField->GetValue() == position)
        RefreshTimeDisplay();
    else
        SetField(mPositionField, position);
    RefreshCyclePoints();
    StartDisplayBroadcasting();
    const std::int16_t fieldMode = FieldModeOf(GetDisplayMode());
    if (fieldMode >= 0)
        for (CXMultiEditNumCntrl* field : {mPositionField, mFirstCycleField, mSecondCycleField})
            field->SetDisplayMode(fieldMode);
    return kStatusNoErr;
}

void CXPlaybackPositionGUI::SetFocusedMarker(CAudioMarker* inMarker)
{
    // The methods here change mFocusedMarker through this one alone, which keeps one reference for
    // the marker held. Without this early return, setting the same marker again would release it
    // before adding the new reference, and could drop the last one.
    if (mFocusedMarker == inMarker)
        return;
    if (mFocusedMarker != nullptr)
        mFocusedMarker->Release(this);
    mFocusedMarker = inMarker;
    if (mFocusedMarker != nullptr)
        mFocusedMarker->AddRef(this);
}

void CXPlaybackPositionGUI::ShowCaption()
{
    if (mCaption == nullptr)
        return;
    switch (mFocusKind) {
    case kFocusSelection:
        mCaption->SetDescriptor("Selection Length");
        break;
    case kFocusRegion:
        mCaption->SetDescriptor("Region Length");
        break;
    default:
        // The caption is empty when no marker is focused or the marker has no name.
        mCaption->SetDescriptor(MarkerName(mFocusedMarker));
        break;
    }
}

OSStatus CXPlaybackPositionGUI::SetupSetManager(CManager*)
{
    // The held marker came from the manager being replaced, so its reference is dropped.
    // SetManagerSelf takes the playback marker of the new player.
    SetFocusedMarker(nullptr);
    return kStatusNoErr;
}

OSStatus CXPlaybackPositionGUI::DetachManagerSelf()
{
    SetFocusedMarker(nullptr);
    return kStatusNoErr;
}

OSStatus CXPlaybackPositionGUI::SetManagerSelf()
{
    CAudioFilePlayer* player = GetPlayer();
    // A manager that is not a player is accepted and leaves the display as it is; a player without
    // a playback marker is an error.
    if (player == nullptr)
        return kStatusNoErr;
    CAudioMarker* playback = player->GetPlaybackMarker();
    if (playback == nullptr)
        return kStatusNoPlaybackMarker;
    SetFocusedMarker(playback);
    ShowCaption();
    RefreshTimeDisplay();
    RefreshCyclePoints();
    return kStatusNoErr;
}

OSStatus CXPlaybackPositionGUI::SetFocusOnMarker(CAudioMarker* inMarker)
{
    if (inMarker == nullptr)
        return kStatusNoErr;
    // Compares types, not markers: while a marker of one type has the focus, another of the same
    // type does not take it.
    if (mFocusedMarker != nullptr && mFocusedMarker->GetMarkerType() == inMarker->GetMarkerType())
        return kStatusNoErr;
    SetFocusedMarker(inMarker);
    // In selection or region focus the marker is just remembered. SwitchFocus shows it once the
    // focus returns to markers.
    if (mFocusKind == kFocusMarker) {
        ShowCaption();
        RefreshTimeDisplay();
    }
    return kStatusNoErr;
}

// Returns to the playback marker whichever marker was let go, so the argument is not needed. If
// that marker already has the focus, nothing is redrawn.
OSStatus CXPlaybackPositionGUI::SetFocusOffMarker(CAudioMarker*)
{
    if (mFocusedMarker != nullptr && mFocusedMarker->GetMarkerType() == kMarkerPlayback)
        return kStatusNoErr;
    CAudioFilePlayer* player = GetPlayer();
    SetFocusedMarker(player != nullptr ? player->GetPlaybackMarker() : nullptr);
    if (mFocusKind == kFocusMarker) {
        ShowCaption();
        RefreshTimeDisplay();
    }
    return kStatusNoErr;
}

OSStatus CXPlaybackPositionGUI::SetSelectionFocus(bool inOn)
{
    return SwitchFocus(kFocusSelection, inOn);
}

OSStatus CXPlaybackPositionGUI::SetRegionFocus(bool inOn)
{
    return SwitchFocus(kFocusRegion, inOn);
}

OSStatus CXPlaybackPositionGUI::SwitchFocus(std::int16_t inKind, bool inOn)
{
    const std::int16_t before = mFocusKind;
    // Switching a kind off has an effect only while it is the current one. If the region focus
    // came on after the selection focus, switching the selection off leaves the region shown.
    // Switching off goes back to the marker, not to the kind shown before.
    if (inOn)
        mFocusKind = inKind;
    else if (mFocusKind == inKind)
        mFocusKind = kFocusMarker;
    if (mFocusKind != before) {
        ShowCaption();
        RefreshTimeDisplay();
        RefreshCyclePoints();
    }
    return kStatusNoErr;
}

void CXPlaybackPositionGUI::StopDisplayBroadcasting()
{
    // The null tests allow this before FinishCreate has found the fields.
    for (CXMultiEditNumCntrl* field : {mPositionField, mFirstCycleField, mSecondCycleField})
        if (field != nullptr)
            field->StopBroadcasting();
}

void CXPlaybackPositionGUI::StartDisplayBroadcasting()
{
    for (CXMultiEditNumCntrl* field : {mPositionField, mFirstCycleField, mSecondCycleField})
        if (field != nullptr)
            field->StartBroadcasting();
}

OSStatus CXPlaybackPositionGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    // Messages other than the position field's are left to the base class. Entered numbers below 0
    // count as 0.
    if (inMessage != kMsgPositionField)
        return CManagerGUI::ListenToMessageFromController(inMessage, inParam);
    CAudioFilePlayer* player = GetPlayer();
    if (player == nullptr || inParam == nullptr)
        return kStatusNoErr;
    const std::int32_t value = std::max(0, *static_cast<const std::int32_t*>(inParam));
    // The value shown, given back untouched, leaves the position on its frame:
    // a millisecond is coarser than a frame, and a frame beyond the field's
    // range is shown as its largest number.
    if (value == std::min<std::int64_t>(Convert(player->GetPlaybackPosition(), kRefreshWhere), kFieldMaximum))
        return kStatusNoErr;
    double frames = value;
    // The entered number is in the displayed unit: 1500 ms at 44100 Hz become frame 66150. Frame
    // 1000 is shown as 23 ms, which would convert back to 1014, hence the test for an unchanged
    // value above. Without a sample rate the number is taken as frames, matching what Convert
    // shows then.
    if (GetDisplayMode() != 1) {
        const double rate = player->GetSamplingFreq();
        frames = rate > 0.0 ? std::trunc(CNumericalUtilities::MSecToFrames(value, rate)) : value;
    }
    // Limited to 32 bits before the cast, which would be undefined for a larger double.
    std::uint32_t frame = static_cast<std::uint32_t>(std::clamp(frames, 0.0, 4294967295.0));
    return player->DoCommand(GetViewID(), kTransportCmdGoTo, &frame, 1, 0);
}

void CXPlaybackPositionGUI::SetFieldsMaximum(std::uint32_t inFrames)
{
    const auto length =
        static_cast<std::int32_t>(std::min<std::int64_t>(Convert(inFrames, kListenWhere), kFieldMaximum));
    // The cycle fields show selection and region bounds as well: they take
    // the length too, or a bound past the old end would show the old end.
    for (CXMultiEditNumCntrl* field : {mPositionField, mFirstCycleField, mSecondCycleField})
        if (field != nullptr)
            field->SetMaximum(length);
}

void CXPlaybackPositionGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    // Lets a marker's message redraw the field only if a marker of that type is what it shows. In
    // selection or region focus the answer is false, since the field then holds a length.
    const auto focusedIs = [this](std::uint32_t inType) {
        return mFocusKind == kFocusMarker && mFocusedMarker != nullptr && mFocusedMarker->GetMarkerType() == inType;
    };
    switch (inMessage) {
    case kAGMsgAfterUndo:
        // Undo may give the file back another length (a trim or cut undone):
        // the fields take it first, or restored bounds past the edited end
        // would show as that end.
        if (CAudioFilePlayer* player = GetPlayer(); player != nullptr)
            SetFieldsMaximum(player->GetNumOfFrames());
        RefreshTimeDisplay();
        RefreshCyclePoints();
        break;
    case kTransportCmdSetCycle:
        // In the other two focus kinds the pair of fields normally shows selection or region
        // bounds, which a new cycle does not change.
        if (mFocusKind == kFocusMarker)
            RefreshCyclePoints();
        break;
    case kCmdUpdatePlaybackPosition:
        if (focusedIs(kMarkerPlayback))
            RefreshTimeDisplay();
        break;
    case kTransportCmdUpdateCycleMode:
        RefreshCyclePoints();
        break;
    case kPlayerCmdSetSelection:
        if (mFocusKind == kFocusSelection)
            RefreshTimeDisplay();
        break;
    case kPlayerCmdUpdateNumOfFrames: {
        if (inParam == nullptr || mPositionField == nullptr)
            break;
        // The parameter points to the new frame count. The maximum is set before the two
        // refreshes, so that bounds beyond the old length are shown in full.
        SetFieldsMaximum(*static_cast<const std::uint32_t*>(inParam));
        RefreshTimeDisplay();
        RefreshCyclePoints();
        break;
    }
    case kPlayerCmdStartMarkerDrag: {
        // The const is cast away because focusing a marker adds a reference to it. A region's
        // start or end switches the focus kind, so its length is shown; other markers become the
        // focused marker themselves.
        auto* marker = static_cast<CAudioMarker*>(const_cast<void*>(inParam));
        if (IsRegionMarker(marker))
            SetRegionFocus(true);
        else
            SetFocusOnMarker(marker);
        break;
    }
    // A drag that ends with a snap is treated like any other end, and undoes the focus its start
    // message set.
    case kPlayerCmdEndMarkerDragSnap:
    case kPlayerCmdEndMarkerDrag: {
        auto* marker = static_cast<CAudioMarker*>(const_cast<void*>(inParam));
        if (IsRegionMarker(marker))
            SetRegionFocus(false);
        else
            SetFocusOffMarker(marker);
        break;
    }
    case kViewCmdGestureBegins:
        // During a gesture the selection's length and bounds replace the marker's position and the
        // cycle; the end message brings those back.
        SetSelectionFocus(true);
        break;
    case kViewCmdGestureEnds:
        SetSelectionFocus(false);
        break;
    case kCmdSetLoopStartMarker:
        if (focusedIs(kMarkerLoopStart))
            RefreshTimeDisplay();
        break;
    case kCmdSetLoopEndMarker:
        if (focusedIs(kMarkerLoopEnd))
            RefreshTimeDisplay();
        break;
    case kCmdSetEditPosition:
        if (focusedIs(kMarkerEdit))
            RefreshTimeDisplay();
        break;
    case kCmdSetGenericMarkerPosition: {
        const auto* record = static_cast<const MarkerPositionParams*>(inParam);
        // Compares the marker itself, not its type, so moving another marker of the same type does
        // not redraw the field.
        if (mFocusKind == kFocusMarker && record != nullptr && record->marker != nullptr &&
            record->marker == mFocusedMarker)
            RefreshTimeDisplay();
        break;
    }
    case kCmdSetRegionPosition:
    case kCmdSetRegionStart:
    case kCmdSetRegionEnd:
        // Moving either end changes the region's length as well as a bound, so both displays are
        // refreshed.
        if (mFocusKind == kFocusRegion) {
            RefreshTimeDisplay();
            RefreshCyclePoints();
        }
        break;
    default:
        break;
    }
}
