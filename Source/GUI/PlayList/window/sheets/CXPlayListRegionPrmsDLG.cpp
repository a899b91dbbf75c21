/*
 * Edits one region at a time, with the PlayList as the source of what the fields show.
 * FinishCreate builds the controls, opens the undo step and fills the fields. An edited number or
 * box arrives in ListenToMessageFromController, goes out through Send as a PlayList command and is
 * then read back by Fill, so the field ends up with the value the PlayList holds. Name and comment
 * take another path: they wait in their edits until DoCollectDLGValues stores them. The control
 * arrays are addressed by fixed positions, which must agree with the ID tables.
 */
#include "CXPlayListRegionPrmsDLG.h"

#include <cmath>
#include <limits>
#include <string>

#include <QLineEdit>

#include "CAppError.h"
#include "CNumericalUtilities.h"
#include "CPlayList.h"
#include "CPlayListRegion.h"
#include "CPlayListRegionPrms.h"
#include "CXControlWrapper.h"
#include "CXFloatEditCntrl.h"
#include "CXMultiEditNumCntrl.h"
#include "CXStaticTextWrapper.h"
#include "CXTextControl.h"
#include "CXView.h"
#include "CXViewCreator.h"
#include "SheetControls.h"
#include "StatusCodes.h"

namespace {

constexpr OSType kStandardSignature = TypeCode("plTk");
constexpr OSType kFieldSignature = TypeCode("TxCT");
// The order sets the positions in mTimes, which Fill and the message handler use as plain numbers:
// 0 length, 1 start, 2 fade-in length, 3 fade-out length. Moving an entry here means changing
// those numbers too.
constexpr std::int32_t kTimeIDs[4] = {CXPlayListRegionPrmsDLG::kLength, CXPlayListRegionPrmsDLG::kStart,
                                      CXPlayListRegionPrmsDLG::kFadeInLength, CXPlayListRegionPrmsDLG::kFadeOutLength};
// Positions in mFloats and mArrows alike: 0 is the gain, 1 and 2 the fade-in point, 3 and 4 the
// fade-out point.
constexpr std::int32_t kFloatIDs[5] = {CXPlayListRegionPrmsDLG::kGain, CXPlayListRegionPrmsDLG::kFadeInX,
                                       CXPlayListRegionPrmsDLG::kFadeInY, CXPlayListRegionPrmsDLG::kFadeOutX,
                                       CXPlayListRegionPrmsDLG::kFadeOutY};
// Positions in mWrappers. The code relies on 0 and 1 for the two texts, 2 and 3 for previous and
// next, and 4 and 6 for the automatic boxes.
constexpr std::int32_t kWrapperIDs[8] = {CXPlayListRegionPrmsDLG::kName,        CXPlayListRegionPrmsDLG::kComment,
                                         CXPlayListRegionPrmsDLG::kPrevious,    CXPlayListRegionPrmsDLG::kNext,
                                         CXPlayListRegionPrmsDLG::kFadeInAuto,  CXPlayListRegionPrmsDLG::kFadeInReset,
                                         CXPlayListRegionPrmsDLG::kFadeOutAuto, CXPlayListRegionPrmsDLG::kFadeOutReset};

// Gives the position of an ID in its table, or -1 when it is not there, which the getters below
// turn into a null pointer.
template <std::size_t N> int IndexOf(const std::int32_t (&inIDs)[N], std::int32_t inID)
{
    for (std::size_t index = 0; index < N; ++index)
        if (inIDs[index] == inID)
            return static_cast<int>(index);
    return -1;
}

} // namespace

CXPlayListRegionPrmsDLG::CXPlayListRegionPrmsDLG(QWidget* inParentWindow, CCommandHandler* inHandler)
    : CXPlayListItemSheet(kWindowName, inParentWindow, inHandler, kPLCmdBeginRegionSheet, kPLCmdEndRegionSheet)
{
}

CXPlayListRegionPrmsDLG::~CXPlayListRegionPrmsDLG() = default;

std::uint32_t CXPlayListRegionPrmsDLG::ItemCount() const
{
    // Without a PlayList the count is 0, so Step cannot move on to a next item.
    return mPlayList != nullptr ? mPlayList->GetRegionsCount() : 0;
}

OSStatus CXPlayListRegionPrmsDLG::ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inHandler,
                                                CPlayList* inPlayList, std::uint32_t inPlayOrder,
                                                CXPlayListRegionPrmsDLG** outSheet)
{
    // The count is worked out before Execute can check the pointer, hence the test for a null
    // PlayList here.
    return Execute(inParentWindow, inHandler, inPlayList, inPlayList != nullptr ? inPlayList->GetRegionsCount() : 0,
                   inPlayOrder, " CXPlayListRegionPrmsDLG::ExecuteDialog failed", outSheet);
}

OSStatus CXPlayListRegionPrmsDLG::FinishCreate()
{
    // Each failure is reported here and returned. Execute then deletes the sheet, whose destructor
    // gives back the PlayList reference.
    const auto fail = [](OSStatus inStatus) {
        DoErrorDebug("CXPlayListRegionPrmsDLG::FinishCreate failed", inStatus);
        return inStatus;
    };
    if (mPlayList == nullptr)
        return fail(kErrNilPointer);
    if (const OSStatus status = CXSheetDLG::FinishCreate(); status != kStatusNoErr)
        return fail(status);
    QWidget* root = GetRootControl();
    if (root == nullptr)
        return fail(kErrNilPointer);
    QWidget* label = CXView::FindHIViewByID(root, {kStandardSignature, kPlayOrderLabel});
    if (label == nullptr)
        return fail(kErrNilPointer);
    mPlayOrderLabel = std::make_unique<CXStaticTextWrapper>(label);
    for (int index = 0; index < 4; ++index) {
        // The length is shown only: a number typed there changes nothing.
        mTimes[index] = MakeTimeField(kTimeIDs[index], kTimeIDs[index] != kLength);
        if (mTimes[index] == nullptr)
            return fail(kErrNilPointer);
        // Nor can it be dragged or typed into: the field would show a
        // length the region does not have.
        if (kTimeIDs[index] == kLength)
            mTimes[index]->SetEditingProperties(0);
    }
    for (int index = 0; index < 5; ++index) {
        QWidget* place = CXView::FindHIViewByID(root, {kFieldSignature, kFloatIDs[index]});
        mFloats[index] = place != nullptr ? CXViewCreator::Create<CXFloatEditCntrl>(place) : nullptr;
        if (mFloats[index] == nullptr)
            return fail(kErrNilPointer);
        const bool gain = kFloatIDs[index] == kGain;
        mFloats[index]->Initialize(gain ? 3 : 1, gain ? 2 : 3, gain, false, 200, false, 0.5);
        // The gain is edited in decibels, from -128 to 24, while the PlayList keeps an amplitude,
        // so Fill and the kGain message convert between the two. The fade points are plain
        // fractions from 0 to 1 and pass unconverted.
        mFloats[index]->SetMinMax(gain ? -128.0 : 0.0, gain ? 24.0 : 1.0);
        mFloats[index]->SetValue(gain ? 0.0 : 0.5, true);
        mFloats[index]->SetValueMessage(kFloatIDs[index]);
        // Added after the starting value is set, so that value is not sent to the PlayList as an
        // edit.
        mFloats[index]->AddListener(this);
        // Each value steps with its little arrows too.
        mArrows[index] = SheetControls::AttachLittleArrows(mFloats[index], root, kFloatIDs[index]);
        if (mArrows[index] == nullptr)
            return fail(kErrNilPointer);
    }
    for (int index = 0; index < 8; ++index) {
        // MakeWrapper hands over ownership, which the unique_ptr takes here.
        mWrappers[index].reset(MakeWrapper(kWrapperIDs[index]));
        if (mWrappers[index] == nullptr)
            return fail(kErrNilPointer);
    }
    QWidget* pathPlace = CXView::FindHIViewByID(root, {kFieldSignature, kPath});
    mPath = pathPlace != nullptr ? CXViewCreator::Create<CXTextControl>(pathPlace) : nullptr;
    if (mPath == nullptr)
        return fail(kErrNilPointer);
    // The undo step opens once nothing more can fail, so a sheet given up earlier has sent no
    // begin command. The status of the first fill does not stop the sheet from opening.
    BeginStep();
    UpdateValues(mNumber);
    return kStatusNoErr;
}

CXMultiEditNumCntrl* CXPlayListRegionPrmsDLG::GetTimeField(std::int32_t inID) const
{
    const int index = IndexOf(kTimeIDs, inID);
    return index >= 0 ? mTimes[index] : nullptr;
}

CXFloatEditCntrl* CXPlayListRegionPrmsDLG::GetFloatField(std::int32_t inID) const
{
    const int index = IndexOf(kFloatIDs, inID);
    return index >= 0 ? mFloats[index] : nullptr;
}

CXLittleArrows* CXPlayListRegionPrmsDLG::GetArrows(std::int32_t inID) const
{
    const int index = IndexOf(kFloatIDs, inID);
    return index >= 0 ? mArrows[index] : nullptr;
}

CXControlWrapper* CXPlayListRegionPrmsDLG::GetWrapper(std::int32_t inID) const
{
    const int index = IndexOf(kWrapperIDs, inID);
    return index >= 0 ? mWrappers[index].get() : nullptr;
}

QLineEdit* CXPlayListRegionPrmsDLG::GetNameEdit() const
{
    return LineEdit(mWrappers[0].get());
}

QLineEdit* CXPlayListRegionPrmsDLG::GetCommentEdit() const
{
    return LineEdit(mWrappers[1].get());
}

OSStatus CXPlayListRegionPrmsDLG::UpdateValues(std::uint32_t inPlayOrder)
{
    return Fill(inPlayOrder, true);
}

void CXPlayListRegionPrmsDLG::UpdateLengthValues(std::uint32_t inPlayOrder)
{
    // Refreshes the start, gain and fade fields as well as the length, but leaves the texts alone.
    // A name typed and not yet stored would otherwise be overwritten as soon as another field
    // changed.
    Fill(inPlayOrder, false);
}

OSStatus CXPlayListRegionPrmsDLG::Fill(std::uint32_t inPlayOrder, bool inAll)
{
    if (mPlayList == nullptr || mTimes[0] == nullptr || mFloats[0] == nullptr || mWrappers[0] == nullptr)
        return kErrNilPointer;
    // Receiving is paused so that values written here are not taken for edits and sent back. The
    // earlier state is remembered, so a caller that had already paused stays paused afterwards.
    const bool wasReceiving = IsReceiving();
    StopReceiving();
    OSStatus status = kStatusNoErr;
    const auto order = static_cast<std::int32_t>(inPlayOrder);
    const float rate = mPlayList->GetCurrentSampleRate();
    const CPlayListRegionPrms* prms = mPlayList->GetRegionPrmsByPlayOrder(order);
    const CPlayListRegion* region = prms != nullptr ? prms->GetPlayListRegionRef() : nullptr;
    // A number past the last region, as after regions were removed, is no error: the fields keep
    // what they show and nothing is reported.
    if (inPlayOrder > mPlayList->GetRegionsCount()) {
        status = kStatusNoErr;
    } else if (static_cast<std::uint32_t>(rate) == 0) {
        // A rate below 1, such as 0.5, cuts to 0. FramesToFieldMs would show each time as 0 at
        // such a rate, so the fields are left as they are.
        status = kStatusAssertion;
    } else if (prms == nullptr || region == nullptr) {
        status = kErrNilPointer;
    } else {
        const std::int32_t id = prms->GetTrackID();
        // Leaves a field alone when it already shows the value.
        const auto setTime = [](CXMultiEditNumCntrl* inField, std::int32_t inValue) {
            if (inField->GetValue() != inValue)
                inField->SetValue(inValue, false);
        };
        CXString text;
        if (inAll) {
            mPlayOrderLabel->SetDescriptor(std::to_string(inPlayOrder));
            mPlayList->GetRegionName(id, &text);
            GetNameEdit()->setText(QString::fromStdString(text.GetUTF8()));
            mPath->SetDescriptor(const_cast<CPlayListRegion*>(region)->GetFullPathName().GetUTF8());
            mPlayList->GetRegionComment(id, &text);
            GetCommentEdit()->setText(QString::fromStdString(text.GetUTF8()));
        }
        setTime(mTimes[0], FramesToFieldMs(prms->GetTrackLength(), rate));
        setTime(mTimes[1], FramesToFieldMs(prms->GetTrackStart(), rate));
        // The PlayList's amplitude is shown in decibels, so an amplitude of 1.0 reads as 0.
        const double gain = CNumericalUtilities::AmpTodB(mPlayList->GetRegionGain(id));
        if (mFloats[0]->GetDoubleValue() != gain)
            mFloats[0]->SetValue(gain, false);
        // Index 0 is the fade-in and 1 the fade-out, the same numbering that GetRegionFadeLength
        // takes in the message handler.
        const CPlayListRegion::Fade fadeIn = region->GetItemFade(0);
        const CPlayListRegion::Fade fadeOut = region->GetItemFade(1);
        mFloats[1]->SetValue(static_cast<double>(fadeIn.x), true);
        mFloats[2]->SetValue(static_cast<double>(fadeIn.y), true);
        mFloats[3]->SetValue(static_cast<double>(fadeOut.x), true);
        mFloats[4]->SetValue(static_cast<double>(fadeOut.y), true);
        setTime(mTimes[2], FramesToFieldMs(fadeIn.length, rate));
        // The box says "automatic" while the region stores "manual", so the value is turned round:
        // manual mode on shows as 0. The kFadeInAuto message turns it back the same way.
        mWrappers[4]->SetValue(prms->GetFadeInLengthManualModeOn() ? 0 : 1);
        setTime(mTimes[3], FramesToFieldMs(fadeOut.length, rate));
        mWrappers[6]->SetValue(prms->GetFadeOutLengthManualModeOn() ? 0 : 1);
        // The buttons follow mNumber, not inPlayOrder, which is why Step changes mNumber before it
        // calls UpdateValues.
        EnableSteps(mWrappers[2].get(), mWrappers[3].get());
    }
    if (status != kStatusNoErr)
        DoErrorDebug("CXPlayListRegionPrmsDLG::GetControlVaues failed", status);
    if (wasReceiving)
        StartReceiving();
    return status;
}

void CXPlayListRegionPrmsDLG::Send(std::int32_t inCommand, double inValue, double inValue2)
{
    // The region ID is looked up from mNumber for each command, because commands name a region by
    // its ID while the sheet remembers a place in the play order. The caller must have checked
    // mPlayList.
    CPlayList::TrackValueParams params{mPlayList->PlayOrderToRegionID(static_cast<std::int32_t>(mNumber)), inValue,
                                       inValue2};
    // The two reset commands take a pointer to the bare ID; the others sent from here take the
    // whole record.
    if (inCommand == kPLCmdResetFadeInCurve || inCommand == kPLCmdResetFadeOutCurve)
        mPlayList->DoCommand(inCommand, &params.id);
    else
        mPlayList->DoCommand(inCommand, &params);
}

// The edits handled below share one pattern: send the command, leave the switch, and refill the
// number fields from the PlayList. The values come from the controls themselves, so the message
// parameter is not used.
OSStatus CXPlayListRegionPrmsDLG::ListenToMessageFromController(std::int32_t inMessage, void*)
{
    if (mPlayList == nullptr || mTimes[0] == nullptr || mFloats[0] == nullptr || mWrappers[0] == nullptr)
        return kStatusNoErr;
    const float rate = mPlayList->GetCurrentSampleRate();
    const std::int32_t id = mPlayList->PlayOrderToRegionID(static_cast<std::int32_t>(mNumber));
    const CPlayListRegionPrms* prms = mPlayList->GetRegionPrmsByID(id);
    // A time confirmed as the field shows it keeps the frame it stands for.
    const auto frames = [&](std::int32_t inField, std::uint32_t inShown) {
        return FieldMsToFrames(mTimes[inField]->GetValue(), rate, inShown);
    };
    switch (inMessage) {
    case kStart:
        // Passing the present start lets a field confirmed without a change keep its exact frame,
        // instead of moving the region to the start of the shown millisecond.
        if (prms != nullptr)
            Send(kPLCmdMoveRegionTo, frames(1, prms->GetTrackStart()), 1.0);
        break;
    case kGain:
        Send(kPLCmdSetRegionGain,
             CNumericalUtilities::dBToAmp(static_cast<float>(mFloats[0]->GetDoubleValue())));
        break;
    case kFadeInLength:
        // Typing a length means leaving the automatic one, so manual mode is switched on first.
        // The length compared with the field is read after that switch, and the refill below then
        // brings the automatic box into line.
        Send(kPLCmdSetFadeInManual, 1.0);
        Send(kPLCmdSetFadeInLength, frames(2, mPlayList->GetRegionFadeLength(0, id)));
        break;
    case kFadeInX:
    case kFadeInY:
        // The PlayList takes the curve point as a pair, so a change of either coordinate sends
        // both, the untouched one as its field shows it.
        Send(kPLCmdSetFadeInPoint, mFloats[1]->GetDoubleValue(), mFloats[2]->GetDoubleValue());
        break;
    case kFadeInAuto:
        // An unticked box (0) asks for manual mode, sent as 1.0; a ticked one sends 0.0.
        Send(kPLCmdSetFadeInManual, mWrappers[4]->GetValue() == 0 ? 1.0 : 0.0);
        break;
    case kFadeInReset:
        Send(kPLCmdResetFadeInCurve);
        break;
    case kFadeOutLength:
        Send(kPLCmdSetFadeOutManual, 1.0);
        Send(kPLCmdSetFadeOutLength, frames(3, mPlayList->GetRegionFadeLength(1, id)));
        break;
    case kFadeOutX:
    case kFadeOutY:
        Send(kPLCmdSetFadeOutPoint, mFloats[3]->GetDoubleValue(), mFloats[4]->GetDoubleValue());
        break;
    case kFadeOutAuto:
        Send(kPLCmdSetFadeOutManual, mWrappers[6]->GetValue() == 0 ? 1.0 : 0.0);
        break;
    case kFadeOutReset:
        Send(kPLCmdResetFadeOutCurve);
        break;
    default:
        // Previous and next end up here. Step refills the whole sheet itself, so the refresh after
        // the switch is skipped. Messages from the name and comment edits also arrive here and
        // change nothing, as those texts are stored later.
        Step(inMessage);
        return kStatusNoErr;
    }
    // Reads the values back, so that a value the PlayList adjusted or refused does not stay in its
    // field.
    UpdateLengthValues(mNumber);
    return kStatusNoErr;
}

// Stores only the two texts, since the numbers and boxes were sent when they changed. Step calls
// this before moving on, and a missing edit or a number past the last region still returns no
// error, so it does not hold up the step.
OSStatus CXPlayListRegionPrmsDLG::DoCollectDLGValues()
{
    if (mPlayList == nullptr || GetNameEdit() == nullptr || GetCommentEdit() == nullptr)
        return kStatusNoErr;
    const bool wasReceiving = IsReceiving();
    StopReceiving();
    if (mNumber <= mPlayList->GetRegionsCount()) {
        const std::int32_t id = mPlayList->PlayOrderToRegionID(static_cast<std::int32_t>(mNumber));
        const CXString name(GetNameEdit()->text().toStdString());
        const CXString comment(GetCommentEdit()->text().toStdString());
        // The records hold pointers to the local strings, which therefore have to stay alive until
        // both commands have run.
        CPlayList::TextParams nameParams{id, &name};
        CPlayList::TextParams commentParams{id, &comment};
        mPlayList->DoCommand(kPLCmdSetRegionName, &nameParams);
        mPlayList->DoCommand(kPLCmdSetRegionComment, &commentParams);
    }
    if (wasReceiving)
        StartReceiving();
    return kStatusNoErr;
}

