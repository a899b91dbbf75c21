/*
 * Shows one CD track of the PlayList, picked by its 1-based CD index in mNumber, and turns edits
 * into PlayList commands. FinishCreate binds the controls and Fill loads them from the track. A
 * changed time or box arrives in ListenToMessageFromController, is sent at once, and Fill then
 * reads the track back. The texts wait for DoCollectDLGValues, which sends them together once the
 * ISRC code is accepted. The shift setting is static, so it carries over from one sheet to the
 * next.
 */
#include "CXPlayListCDTrackPrmsDLG.h"

#include <algorithm>
#include <string>

#include <QLineEdit>

#include "CAppError.h"
#include "CAudioCDROMBurner.h"
#include "CAudioCDTrackInfo.h"
#include "CPlayList.h"
#include "CPlayListCDTrackPrms.h"
#include "CXControlWrapper.h"
#include "CXMultiEditNumCntrl.h"
#include "CXStaticTextWrapper.h"
#include "CXView.h"
#include "ISRCQuestion.h"
#include "StatusCodes.h"
#include "TextEncoding.h"

namespace {

using Sheet = CXPlayListCDTrackPrmsDLG;
// The positions are used directly elsewhere: mTimes[0] is the length, [1] the start and [2] the
// pause.
constexpr std::int32_t kTimeIDs[3] = {Sheet::kLength, Sheet::kStart, Sheet::kPause};
// Texts first (title, comment, ISRC, the five CD-Text texts), then the
// boxes and the step buttons.
constexpr std::int32_t kWrapperIDs[15] = {Sheet::kTitle,     Sheet::kComment,    Sheet::kISRC,     Sheet::kPerformer,
                                          Sheet::kSongwriter, Sheet::kComposer,  Sheet::kArranger, Sheet::kMessage,
                                          Sheet::kAutoPause, Sheet::kShift,      Sheet::kCopy,     Sheet::kEmphasis,
                                          Sheet::kPrevious,  Sheet::kNext,       0};
// The loops stop before the closing 0, so no control is made for it and an ID of 0 is not found.
constexpr int kWrapperCount = 14;

int IndexOf(std::int32_t inID)
{
    for (int index = 0; index < kWrapperCount; ++index)
        if (kWrapperIDs[index] == inID)
            return index;
    return -1;
}

} // namespace

CXPlayListCDTrackPrmsDLG::CXPlayListCDTrackPrmsDLG(QWidget* inParentWindow, CCommandHandler* inHandler)
    : CXPlayListItemSheet(kWindowName, inParentWindow, inHandler, kPLCmdBeginCDTrackSheet, kPLCmdEndCDTrackSheet)
{
}

CXPlayListCDTrackPrmsDLG::~CXPlayListCDTrackPrmsDLG() = default;

std::uint32_t CXPlayListCDTrackPrmsDLG::ItemCount() const
{
    return mPlayList != nullptr ? mPlayList->GetCDTracksCount() : 0;
}

OSStatus CXPlayListCDTrackPrmsDLG::ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inHandler,
                                                 CPlayList* inPlayList, std::uint32_t inIndex,
                                                 CXPlayListCDTrackPrmsDLG** outSheet)
{
    // A null PlayList is counted as 0 tracks here, so it can still be passed on for Execute to
    // judge.
    return Execute(inParentWindow, inHandler, inPlayList, inPlayList != nullptr ? inPlayList->GetCDTracksCount() : 0,
                   inIndex, " CXPlayListCDTrackPrmsDLG::ExecuteDialog failed", outSheet);
}

CXMultiEditNumCntrl* CXPlayListCDTrackPrmsDLG::GetTimeField(std::int32_t inID) const
{
    for (int index = 0; index < 3; ++index)
        if (kTimeIDs[index] == inID)
            return mTimes[index];
    return nullptr;
}

CXControlWrapper* CXPlayListCDTrackPrmsDLG::GetWrapper(std::int32_t inID) const
{
    const int index = IndexOf(inID);
    return index >= 0 ? mWrappers[index].get() : nullptr;
}

OSStatus CXPlayListCDTrackPrmsDLG::FinishCreate()
{
    const auto fail = [](OSStatus inStatus) {
        DoErrorDebug("CXPlayListCDTrackPrmsDLG::FinishCreate failed", inStatus);
        return inStatus;
    };
    // The PlayList has to be set before creation, because the last step below already fills the
    // controls from it.
    if (mPlayList == nullptr || GetRootControl() == nullptr)
        return fail(kErrNilPointer);
    if (const OSStatus status = CXSheetDLG::FinishCreate(); status != kStatusNoErr)
        return fail(status);
    QWidget* label = CXView::FindHIViewByID(GetRootControl(), {TypeCode("plTk"), kIndexLabel});
    if (label == nullptr)
        return fail(kErrNilPointer);
    mIndexLabel = std::make_unique<CXStaticTextWrapper>(label);
    for (int index = 0; index < 3; ++index) {
        mTimes[index] = MakeTimeField(kTimeIDs[index], kTimeIDs[index] != kLength);
        if (mTimes[index] == nullptr)
            return fail(kErrNilPointer);
    }
    for (int index = 0; index < kWrapperCount; ++index) {
        mWrappers[index].reset(MakeWrapper(kWrapperIDs[index]));
        if (mWrappers[index] == nullptr)
            return fail(kErrNilPointer);
    }
    // Set once here and not in Fill, because the choice belongs to the run and not to a track;
    // Fill only enables or disables the box.
    GetWrapper(kShift)->SetValue(sShiftRegions);
    BeginStep();
    UpdateValues(mNumber);
    return kStatusNoErr;
}

OSStatus CXPlayListCDTrackPrmsDLG::UpdateValues(std::uint32_t inIndex)
{
    return Fill(inIndex, true);
}

OSStatus CXPlayListCDTrackPrmsDLG::Fill(std::uint32_t inIndex, bool inAll)
{
    if (mPlayList == nullptr || mTimes[0] == nullptr || mWrappers[0] == nullptr)
        return kErrNilPointer;
    // Messages are stopped while the controls are written, so that loading a track is not taken
    // for the user's edits. The former state is put back at the end, since a caller may have
    // stopped them already.
    const bool wasReceiving = IsReceiving();
    StopReceiving();
    OSStatus status = kStatusNoErr;
    const float rate = mPlayList->GetCurrentSampleRate();
    const CPlayListCDTrackPrms* track = mPlayList->GetCDTrackPrmsByCDIndex(static_cast<std::int32_t>(inIndex));
    // An index past the end, such as 4 with 3 tracks, is no error: the controls keep what they
    // show. This is tested before the null track, which would otherwise be reported.
    if (inIndex > mPlayList->GetCDTracksCount()) {
        status = kStatusNoErr;
    } else if (static_cast<std::uint32_t>(rate) == 0) {
        // A rate below 1 truncates to 0, and without a rate frames cannot be turned into
        // milliseconds.
        status = kStatusAssertion;
    } else if (track == nullptr) {
        status = kErrNilPointer;
    } else {
        const bool first = inIndex == 1;
        const auto setTime = [](CXMultiEditNumCntrl* inField, std::int32_t inValue) {
            if (inField->GetValue() != inValue)
                inField->SetValue(inValue, false);
        };
        // After a time or box edit inAll is false: the texts typed so far have not been sent yet,
        // and reloading them from the track would lose them.
        if (inAll) {
            mIndexLabel->SetDescriptor(std::to_string(inIndex));
            // A local copy, because the array below keeps pointers to its members until the loop
            // is done.
            const CDTextRecord text = track->GetCDTextRecord();
            // Same order as the first eight entries of kWrapperIDs. Slot 2 is null because the
            // ISRC code comes as a std::string; the loop picks it by index and does not touch the
            // null.
            const CXString* texts[8] = {&track->GetCDTrackTitle(), &track->GetCDTrackComment(), nullptr,
                                        &text.performer,          &text.songwriter,            &text.composer,
                                        &text.arranger,           &text.message};
            for (int index = 0; index < 8; ++index)
                LineEdit(mWrappers[index].get())
                    ->setText(QString::fromStdString(index == 2 ? track->GetCDTrackISRCCode()
                                                                : texts[index]->GetUTF8()));
        }
        setTime(mTimes[0], FramesToFieldMs(track->GetCDTrackLength(), rate));
        setTime(mTimes[1], FramesToFieldMs(track->GetCDTrackStart(), rate));
        setTime(mTimes[2], FramesToFieldMs(ShownPause(track->GetCDTrackItemID()), rate));
        // The first track's start cannot be edited, and its automatic pause and shift boxes are
        // disabled below. Its pause field stays usable.
        mTimes[1]->setEnabled(!first);
        GetWrapper(kAutoPause)->SetValue(track->GetPauseAutoModeOn() != 0 ? 1 : 0);
        for (const std::int32_t id : {kAutoPause, kShift}) {
            if (first)
                GetWrapper(id)->Disable();
            else
                GetWrapper(id)->Enable();
        }
        GetWrapper(kCopy)->SetValue(track->IsCDTrackCopyProtected() != 0 ? 1 : 0);
        GetWrapper(kEmphasis)->SetValue(track->HasCDTrackEmphasis() != 0 ? 1 : 0);
        EnableSteps(GetWrapper(kPrevious), GetWrapper(kNext));
    }
    if (status != kStatusNoErr)
        DoErrorDebug("CXPlayListCDTrackPrmsDLG::GetControlVaues failed", status);
    if (wasReceiving)
        StartReceiving();
    return status;
}

std::uint32_t CXPlayListCDTrackPrmsDLG::ShownPause(std::int32_t inID) const
{
    const auto pause = static_cast<std::int32_t>(mPlayList->GetCDTrackPause(inID));
    // The value is read as signed so that the clamp can work: a pause of -150 is shown as 0, one
    // of 300 stays 300.
    return static_cast<std::uint32_t>(std::max(0, pause));
}

void CXPlayListCDTrackPrmsDLG::Send(std::int32_t inCommand, double inValue)
{
    // The commands want the track's ID, while the sheet counts by CD index, so the index is
    // translated at each send.
    CPlayList::TrackValueParams params{mPlayList->CDIndexToCDTrackID(static_cast<std::int32_t>(mNumber)), inValue, 0.0};
    mPlayList->DoCommand(inCommand, &params);
}

OSStatus CXPlayListCDTrackPrmsDLG::ListenToMessageFromController(std::int32_t inMessage, void*)
{
    if (mPlayList == nullptr || mTimes[0] == nullptr || mWrappers[0] == nullptr)
        return kStatusNoErr;
    const float rate = mPlayList->GetCurrentSampleRate();
    // Only the value 1 counts as on; another state of the box is sent as 0.
    const auto box = [this](std::int32_t inID) { return GetWrapper(inID)->GetValue() == 1 ? 1.0 : 0.0; };
    const CPlayListCDTrackPrms* track = mPlayList->GetCDTrackPrmsByCDIndex(static_cast<std::int32_t>(mNumber));
    switch (inMessage) {
    case kPause: {
        // A time confirmed as the field shows it keeps the frame it stands for.
        const double frames =
            track != nullptr
                ? FieldMsToFrames(mTimes[2]->GetValue(), rate, ShownPause(track->GetCDTrackItemID()))
                : FieldMsToFrames(mTimes[2]->GetValue(), rate);
        // Track 1 gets a plain pause command whatever the shift setting. For later tracks the
        // setting decides: 0 switches the automatic pause off and then sets the pause, otherwise
        // the single move command is sent. The frames are worked out before the first command, so
        // they rest on the pause the field was showing.
        if (mNumber == 1) {
            Send(kPLCmdSetCDTrackPause, frames);
        } else if (sShiftRegions == 0) {
            Send(kPLCmdSetCDTrackPauseAuto, 0.0);
            Send(kPLCmdSetCDTrackPause, frames);
        } else {
            Send(kPLCmdSetCDTrackPauseMove, frames);
        }
        break;
    }
    case kStart:
        // A typed start also ends the automatic pause, and that command goes first.
        Send(kPLCmdSetCDTrackPauseAuto, 0.0);
        Send(kPLCmdSetCDTrackStart, track != nullptr
                                        ? FieldMsToFrames(mTimes[1]->GetValue(), rate, track->GetCDTrackStart())
                                        : FieldMsToFrames(mTimes[1]->GetValue(), rate));
        break;
    case kAutoPause:
        Send(kPLCmdSetCDTrackPauseAuto, box(kAutoPause));
        break;
    case kCopy:
        Send(kPLCmdSetCDTrackCopyProt, box(kCopy));
        break;
    case kEmphasis:
        Send(kPLCmdSetCDTrackEmphasis, box(kEmphasis));
        break;
    case kShift:
        // Only the static changes, not the track, so there is nothing to send or to refill.
        sShiftRegions = GetWrapper(kShift)->GetValue();
        return kStatusNoErr;
    default:
        // Messages without a case of their own, among them those of the Previous and Next buttons,
        // are left to Step.
        Step(inMessage);
        return kStatusNoErr;
    }
    // One edit can change other values, as a new start also clears the automatic pause box, so the
    // times and boxes are read back from the PlayList.
    Fill(mNumber, false);
    return kStatusNoErr;
}

OSStatus CXPlayListCDTrackPrmsDLG::DoCollectDLGValues()
{
    // With the track no longer in the PlayList there is nowhere to store the texts; this is not
    // treated as an error.
    if (mPlayList == nullptr || mWrappers[0] == nullptr || mNumber > mPlayList->GetCDTracksCount())
        return kStatusNoErr;
    const bool wasReceiving = IsReceiving();
    // Each way out from here has to restore receiving, the refusal of the ISRC code included,
    // since the sheet then stays in use.
    StopReceiving();
    // The number is a position in kWrapperIDs: 0 is the title, 1 the comment, 2 the ISRC code, 3
    // to 7 the performer to the message.
    const auto text = [this](int inIndex) { return LineEdit(mWrappers[inIndex].get())->text().toStdString(); };
    // Upper-cased first, so the check and the stored code see the same text. An empty code is
    // accepted without a question, and a refusal comes before the first command, leaving the
    // track's texts untouched.
    const std::string isrc = ASCIIUpper(text(2));
    // Return and Escape both keep the sheet open: only "Keep it" stores an
    // invalid code.
    if (!isrc.empty() && !CAudioCDROMBurner::CheckISRCCode(isrc, false) && !KeepInvalidISRCCode()) {
        DoErrorDebug("CXPlayListCDTrackPrmsDLG::GetControlVaues failed", kStatusAssertion);
        if (wasReceiving)
            StartReceiving();
        return kStatusAssertion;
    }
    const std::int32_t id = mPlayList->CDIndexToCDTrackID(static_cast<std::int32_t>(mNumber));
    // The parameter blocks hold pointers to these locals, so they have to stay alive until the
    // last DoCommand has returned.
    const CXString title(text(0));
    const CXString comment(text(1));
    const CXString code(isrc);
    const std::uint32_t noCheck = 0;
    CPlayList::TextParams titleParams{id, &title};
    CPlayList::TextParams commentParams{id, &comment};
    CPlayList::ISRCParams isrcParams{id, &code, &noCheck};
    mPlayList->DoCommand(kPLCmdSetCDTrackTitle, &titleParams);
    mPlayList->DoCommand(kPLCmdSetCDTrackComment, &commentParams);
    mPlayList->DoCommand(kPLCmdSetCDTrackISRC, &isrcParams);
    CDTextRecord record;
    // The title is sent twice: by its own command above and as part of the CD-Text.
    record.title = title;
    record.performer = CXString(text(3));
    record.songwriter = CXString(text(4));
    record.composer = CXString(text(5));
    record.arranger = CXString(text(6));
    record.message = CXString(text(7));
    CPlayList::CDTextParams textParams{id, &record};
    mPlayList->DoCommand(kPLCmdSetCDTrackCDText, &textParams);
    if (wasReceiving)
        StartReceiving();
    return kStatusNoErr;
}

OSStatus CXPlayListCDTrackPrmsDLG::DoClose()
{
    // The box is missing when the sheet closes before its controls were made; the static then
    // keeps its value.
    if (CXControlWrapper* shift = GetWrapper(kShift))
        sShiftRegions = shift->GetValue();
    return CXPlayListItemSheet::DoClose();
}
