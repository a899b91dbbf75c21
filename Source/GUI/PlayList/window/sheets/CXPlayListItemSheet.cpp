/*
 * Shared machinery for a sheet that edits one PlayList item at a time. Initialize takes a
 * reference on the PlayList and the item number, then runs FinishCreate, in which the subclass
 * makes its controls through MakeTimeField and MakeWrapper and calls BeginStep. Previous and next
 * messages go through Step, which stores the texts, moves mNumber and refills the fields. DoClose
 * or the destructor sends the end command, and mStepOpen keeps it to one end for one begin.
 */
#include "CXPlayListItemSheet.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QLineEdit>

#include "CAppError.h"
#include "CNumericalUtilities.h"
#include "CPlayList.h"
#include "CXControlWrapper.h"
#include "CXMultiEditNumCntrl.h"
#include "CXView.h"
#include "CXViewCreator.h"
#include "StatusCodes.h"

namespace {
constexpr std::int32_t kFieldMaximum = std::numeric_limits<std::int32_t>::max();
} // namespace

CXPlayListItemSheet::CXPlayListItemSheet(const std::string& inWindowName, QWidget* inParentWindow,
                                         CCommandHandler* inHandler, std::int32_t inBeginCommand,
                                         std::int32_t inEndCommand)
    : CXSheetDLG(inWindowName, kInterfaceFile, inParentWindow, inHandler), mBeginCommand(inBeginCommand),
      mEndCommand(inEndCommand)
{
}

CXPlayListItemSheet::~CXPlayListItemSheet()
{
    // Covers a sheet destroyed without DoClose. The end command must go out before the Release
    // below, while the sheet's reference still holds the PlayList.
    if (mStepOpen && mPlayList != nullptr)
        mPlayList->DoCommand(mEndCommand, nullptr);
    if (mPlayList != nullptr)
        mPlayList->Release(nullptr);
}

std::int32_t CXPlayListItemSheet::FramesToFieldMs(std::uint32_t inFrames, float inRate)
{
    // Written as a negated test so that a NaN rate is refused as well as one below 1.
    if (!(inRate >= 1.0f))
        return 0;
    // To the nearest millisecond at the rate as it is (typed times are read
    // back at it), as the lists and the readouts show it.
    const double ms = std::round(CNumericalUtilities::FramesToMSec(inFrames, inRate));
    // Limited while still a double, because casting a value beyond the 32-bit range is undefined:
    // 4294967295 frames at 1000 Hz would be 4294967295 ms and become 2147483647.
    return static_cast<std::int32_t>(std::min<double>(ms, kFieldMaximum));
}

double CXPlayListItemSheet::FieldMsToFrames(std::int32_t inMilliseconds, float inRate)
{
    // A negative time counts as 0. The fraction of a frame is dropped, so 2 ms at 44100 Hz, which
    // is 88.2 frames, gives 88.
    const double frames = CNumericalUtilities::MSecToFrames(std::max(0, inMilliseconds), inRate);
    return std::min(std::trunc(frames), static_cast<double>(std::numeric_limits<std::uint32_t>::max()));
}

double CXPlayListItemSheet::FieldMsToFrames(std::int32_t inMilliseconds, float inRate, std::uint32_t inShownFrames)
{
    // At 44100 Hz a field showing 100 frames reads 2 ms (2.27 rounded). Confirming that 2 returns
    // 100, where the plain conversion would move the item to 88.
    if (inMilliseconds == FramesToFieldMs(inShownFrames, inRate))
        return inShownFrames;
    return FieldMsToFrames(inMilliseconds, inRate);
}

OSStatus CXPlayListItemSheet::Check(QWidget* inParentWindow, CCommandHandler* inHandler, CPlayList* inPlayList,
                                    std::uint32_t inCount)
{
    // Pointers are tested before the count, since a caller without a PlayList passes a count of 0
    // and should get the nil status, not kStatusNoItems.
    if (inParentWindow == nullptr || inHandler == nullptr || inPlayList == nullptr)
        return kErrNilPointer;
    return inCount == 0 ? kStatusNoItems : kStatusNoErr;
}

void CXPlayListItemSheet::Report(const char* inFailure, OSStatus inStatus)
{
    if (inStatus != kStatusNoErr)
        DoErrorDebug(inFailure, inStatus);
}

OSStatus CXPlayListItemSheet::Initialize(CPlayList* inPlayList, std::uint32_t inNumber)
{
    if (inPlayList == nullptr)
        return kErrNilPointer;
    // The new reference is taken before the old one is dropped, so passing the PlayList already
    // held cannot release its last reference in between.
    inPlayList->AddRef(nullptr);
    if (mPlayList != nullptr)
        mPlayList->Release(nullptr);
    mPlayList = inPlayList;
    if (inNumber != 0)
        mNumber = inNumber;
    // Comes last because the subclass's FinishCreate reads mPlayList and mNumber to fill the
    // sheet.
    return FinishCreate();
}

void CXPlayListItemSheet::BeginStep()
{
    if (mPlayList == nullptr || mStepOpen)
        return;
    mPlayList->DoCommand(mBeginCommand, nullptr);
    mStepOpen = true;
}

OSStatus CXPlayListItemSheet::DoClose()
{
    if (mStepOpen && mPlayList != nullptr) {
        // Cleared before the command is sent, so neither a nested close nor the destructor sends a
        // second end.
        mStepOpen = false;
        mPlayList->DoCommand(mEndCommand, nullptr);
    }
    return CXSheetDLG::DoClose();
}

CXMultiEditNumCntrl* CXPlayListItemSheet::MakeTimeField(std::int32_t inID, bool inListen)
{
    QWidget* place = GetRootControl() != nullptr ? CXView::FindHIViewByID(GetRootControl(), {TypeCode("TxCT"), inID})
                                                 : nullptr;
    CXMultiEditNumCntrl* field = place != nullptr ? CXViewCreator::Create<CXMultiEditNumCntrl>(place) : nullptr;
    if (field == nullptr)
        return nullptr;
    field->SetMinimum(0);
    field->SetMaximum(kFieldMaximum);
    field->SetValue(0, false);
    field->SetValueMessage(inID);
    // Listening starts after the range and the first value are set, so this setup cannot reach the
    // sheet as an edit.
    if (inListen)
        field->AddListener(this);
    return field;
}

CXControlWrapper* CXPlayListItemSheet::MakeWrapper(std::int32_t inID)
{
    QWidget* control =
        GetRootControl() != nullptr ? CXView::FindHIViewByID(GetRootControl(), {TypeCode("plTk"), inID}) : nullptr;
    if (control == nullptr)
        return nullptr;
    // The caller owns the returned wrapper.
    auto* wrapper = new CXControlWrapper(control);
    wrapper->SetControlCommandID(static_cast<std::uint32_t>(inID));
    wrapper->AddReceiver(this);
    return wrapper;
}

QLineEdit* CXPlayListItemSheet::LineEdit(const CXControlWrapper* inWrapper)
{
    return inWrapper != nullptr ? qobject_cast<QLineEdit*>(inWrapper->GetControlRef()) : nullptr;
}

bool CXPlayListItemSheet::Step(std::int32_t inMessage)
{
    // DoCollectDLGValues stores the texts under mNumber, so it must run before the number moves;
    // if it fails, the sheet stays on the item. At either end of the list the message still counts
    // as handled, but nothing is stored or moved.
    if (inMessage == kPrevious) {
        if (mNumber >= 2 && DoCollectDLGValues() == kStatusNoErr)
            UpdateValues(--mNumber);
        return true;
    }
    if (inMessage == kNext) {
        if (mNumber < ItemCount() && DoCollectDLGValues() == kStatusNoErr)
            UpdateValues(++mNumber);
        return true;
    }
    return false;
}

void CXPlayListItemSheet::EnableSteps(CXControlWrapper* inPrevious, CXControlWrapper* inNext) const
{
    // Both wrappers must exist. With a single item both buttons end up disabled.
    if (mNumber >= 2)
        inPrevious->Enable();
    else
        inPrevious->Disable();
    if (mNumber < ItemCount())
        inNext->Enable();
    else
        inNext->Disable();
}
