/*
 * Turns drags, double clicks, typed digits, arrow buttons and little arrows into changes of one
 * integer value. SetValue() lets the base class store the value and then rewrites the shown text,
 * and the user's paths follow the change with BroadcastValueMessage(). In a drag, StartTracking()
 * measures the distance from mCenterLine, HotSpotAction() applies the resulting step at each call
 * and EndTracking() stops it. HitTest() or SetCntrlZero() has to set mCenterLine before a distance
 * is measured, or the step is taken from an old centre.
 */
#include "CXEditNumCntrl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <QCursor>
#include <QPixmap>
#include <QPixmapCache>

#include "CAppError.h"
#include "CXLittleArrows.h"
#include "CXTextInputDLG.h"
#include "CXPressButton.h"
#include "CXViewCreator.h"
#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"

OSStatus CXEditNumCntrlPrms::GetProperties(const QObject* inPlaceholder)
{
    return PlaceholderProperties(inPlaceholder, TypeCode("Enct"), CXTextControlPrms::GetProperties(inPlaceholder))
        .Long(TypeCode("D001"), mReserved1)
        .Long(TypeCode("D002"), mReserved2)
        .Long(TypeCode("D003"), mUpCursorID)
        .Long(TypeCode("D004"), mDownCursorID)
        .Status();
}

void CXEditNumCntrlPrms::PrepareInitialize(ParamBag& ioParams) const
{
    CXTextControlPrms::PrepareInitialize(ioParams);
    ioParams.SetLong(TypeCode("D001"), mReserved1);
    ioParams.SetLong(TypeCode("D002"), mReserved2);
    ioParams.SetLong(TypeCode("D003"), mUpCursorID);
    ioParams.SetLong(TypeCode("D004"), mDownCursorID);
}

CXEditNumCntrl::CXEditNumCntrl(QWidget* inParent) : CXTextControl(inParent)
{
    SetMouseTrackingTimeOut(0.02);
    SetText("0");
}

CXEditNumCntrl::~CXEditNumCntrl() = default;

OSStatus CXEditNumCntrl::Initialize(const ParamBag& inParams)
{
    const OSStatus status = CXTextControl::Initialize(inParams);
    if (status != kStatusNoErr)
        return status;
    // A property missing from the bag leaves the member as it was, so the cursors stay 1517 and
    // 1518 by default.
    mReserved1 = inParams.GetLong(TypeCode("D001")).value_or(mReserved1);
    mReserved2 = inParams.GetLong(TypeCode("D002")).value_or(mReserved2);
    mUpCursorID = inParams.GetLong(TypeCode("D003")).value_or(mUpCursorID);
    mDownCursorID = inParams.GetLong(TypeCode("D004")).value_or(mDownCursorID);
    ShowValueText(); // the field shows its value, not a title
    return kStatusNoErr;
}

void CXEditNumCntrl::Initialize(std::int32_t inRange, bool inQuadratic, double inTimeOut)
{
    // A negative range would turn the clamp around; none counts as no drag.
    mDragRange = std::max<std::int32_t>(0, inRange);
    mQuadratic = inQuadratic;
    // A zero, negative or non-finite time-out is ignored and the earlier one stays, at first the
    // 0.02 s set by the constructor.
    if (std::isfinite(inTimeOut) && inTimeOut > 0.0)
        SetMouseTrackingTimeOut(inTimeOut);
}

OSStatus CXEditNumCntrl::FinishCreate(QWidget* inPlaceholder)
{
    const OSStatus status = CXTextControl::FinishCreate(inPlaceholder);
    if (status != kStatusNoErr) {
        // The buttons are only forgotten, not deleted: the field refers to them through QPointer
        // and does not own them.
        mUpArrow = nullptr;
        mDownArrow = nullptr;
        DoErrorDebug("CXEditNumCntrl::FinishCreate() FAILED.", status);
    }
    return status;
}

// The maximum is tested first, so its text wins when both ends are equal and both flags are set.
// The result points into this object and must not be kept beyond a change of the text.
const std::string* CXEditNumCntrl::SpecialText(bool inAtMaximum, bool inAtMinimum) const
{
    if (inAtMaximum && mUseMaxText)
        return &mMaxText;
    if (inAtMinimum && mUseMinText)
        return &mMinText;
    return nullptr;
}

void CXEditNumCntrl::SetValue(std::int32_t inValue, bool inForce)
{
    // The stored value is compared before and after, not inValue, so what the base class made of
    // the request decides whether the text is rewritten. inForce rewrites it even when the value
    // is the same.
    const std::int32_t before = GetValue();
    CXTextControl::SetValue(inValue, inForce);
    if (GetValue() == before && !inForce)
        return;
    ShowValueText();
}

void CXEditNumCntrl::ShowValueText()
{
    const std::string* special = SpecialText(GetValue() == GetMaximum(), GetValue() == GetMinimum());
    SetText(special != nullptr ? *special : std::to_string(GetValue()));
}

void CXEditNumCntrl::SetValue(double inValue, bool inForce)
{
    // What is not a number, or beyond what the field holds, is refused: the
    // field keeps its value.
    if (!std::isfinite(inValue) || inValue < double(INT32_MIN) || inValue > double(INT32_MAX))
        return;
    // The fraction is cut towards zero: 2.9 gives 2 and -2.9 gives -2. The range test above has to
    // come first, because converting a double that does not fit the integer is undefined.
    SetValue(static_cast<std::int32_t>(std::trunc(inValue)), inForce);
}

void CXEditNumCntrl::SetMinimum(std::int32_t inMinimum)
{
    // The limit is stored before the value is moved, because ShowValueText() compares the value
    // with it to choose the special text. With the value 5, a minimum of 10 raises the value to
    // 10.
    CXTextControl::SetMinimum(inMinimum);
    if (GetValue() < inMinimum)
        SetValue(inMinimum, true);
    update();
}

void CXEditNumCntrl::SetMaximum(std::int32_t inMaximum)
{
    CXTextControl::SetMaximum(inMaximum);
    if (GetValue() > inMaximum)
        SetValue(inMaximum, true);
    update();
}

void CXEditNumCntrl::UseMaxValueSpecialStr(bool inUse, const std::string& inText)
{
    mUseMaxText = inUse;
    mMaxText = inText.substr(0, 255);
}

void CXEditNumCntrl::UseMinValueSpecialStr(bool inUse, const std::string& inText)
{
    mUseMinText = inUse;
    mMinText = inText.substr(0, 255);
}

OSStatus CXEditNumCntrl::SetUpDwArrowsControl(CXPressButton* inUp, CXPressButton* inDown)
{
    // Both pointers are checked before anything is changed, so a failed call keeps the earlier
    // pair.
    if (inUp == nullptr || inDown == nullptr) {
        DoErrorDebug("CXEditNumCntrl::SetUpDwArrowsControl() FAILED.", kErrNilPointer);
        return kErrNilPointer;
    }
    if (mUpArrow != nullptr || mDownArrow != nullptr)
        DoErrorDebug("WARNING in CXEditNumCntrl::SetUpDwArrowsControl()", kStatusGeneralFailure);
    mUpArrow = inUp;
    mDownArrow = inDown;
    inUp->SetFirstMessage(kMsgEditNumIncrement);
    inUp->SetPressMessage(kMsgEditNumIncrement);
    inUp->AddListener(this);
    inDown->SetFirstMessage(kMsgEditNumDecrement);
    inDown->SetPressMessage(kMsgEditNumDecrement);
    inDown->AddListener(this);
    return kStatusNoErr;
}

OSStatus CXEditNumCntrl::SetUpDwArrowsControl(QWidget* inUpPlaceholder, QWidget* inDownPlaceholder, QWidget* inParent)
{
    if (inUpPlaceholder == nullptr || inDownPlaceholder == nullptr) {
        DoErrorDebug("CXEditNumCntrl::SetUpDwArrowsControl() FAILED.", kErrNilPointer);
        return kErrNilPointer;
    }
    auto* up = CXViewCreator::Create<CXPressButton>(inUpPlaceholder, inParent);
    auto* down = CXViewCreator::Create<CXPressButton>(inDownPlaceholder, inParent);
    if (up == nullptr || down == nullptr) {
        DoErrorDebug("CXEditNumCntrl::SetUpDwArrowsControl() FAILED.", kErrNilPointer);
        return kErrNilPointer;
    }
    return SetUpDwArrowsControl(up, down);
}

OSStatus CXEditNumCntrl::SetLittleArrowsControl(CXLittleArrows* inArrows)
{
    if (inArrows == nullptr) {
        DoErrorDebug("CXEditNumCntrl::SetLittleArrowsControl() FAILED.", kErrNilPointer);
        return kErrNilPointer;
    }
    // The arrows reach the field only while it exists.
    QPointer<CXEditNumCntrl> field(this);
    inArrows->SetAction([field, inArrows](std::int16_t inPart) {
        // The increment is read at each step, so a later change of it in the arrows takes effect
        // without a new action.
        if (field != nullptr)
            field->LittleArrowsAction(inPart, inArrows->GetIncrement());
    });
    return kStatusNoErr;
}

void CXEditNumCntrl::LittleArrowsAction(std::int16_t inPart, std::int32_t inIncrement)
{
    if (inPart == CXLittleArrows::kPartUp)
        IncrementValue(static_cast<float>(inIncrement));
    else if (inPart == CXLittleArrows::kPartDown)
        IncrementValue(-static_cast<float>(inIncrement));
    else
        return;
    BroadcastValueMessage();
}

OSStatus CXEditNumCntrl::ListenToMessageFromController(std::int32_t inMessage, void*)
{
    if (inMessage != kMsgEditNumIncrement && inMessage != kMsgEditNumDecrement)
        return kStatusNoErr;
    // The sum is made in 64 bits so that a step at the limit cannot overflow: 2147483647 + 1 is
    // clamped back to 2147483647.
    const std::int64_t value = static_cast<std::int64_t>(GetValue()) + (inMessage == kMsgEditNumIncrement ? 1 : -1);
    SetValue(static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX)), false);
    BroadcastValueMessage();
    return kStatusNoErr;
}

std::int16_t CXEditNumCntrl::HitTest(const QPointF& inPoint) const
{
    // The centre is refreshed even for a point outside and although the method is const, so a drag
    // after a resize measures from the current middle.
    mCenterLine = height() / 2;
    if (!QRectF(rect()).contains(inPoint))
        return 0;
    return inPoint.y() < height() / 2.0 ? 1 : 2;
}

void CXEditNumCntrl::SetCntrlZero()
{
    mCenterLine = height() / 2;
}

// Distance is positive above the centre line, as y grows downwards. With the range 200 a band is
// 200 / 9 = 22 pixels, so a distance of 50 gives index 2 and a step of 10; 200 gives 9.09, limited
// to 8, and a step of 500. The quadratic law gives 0.05 x 20 x 20 = 20 at a distance of 20.
void CXEditNumCntrl::AdjustCurrentDistanceFromCntrlZero(const QPointF& inPoint)
{
    const double y = std::clamp(std::trunc(inPoint.y()), -1.0e6, 1.0e6); // the pointer may be far outside
    const std::int32_t distance = std::clamp(mCenterLine - static_cast<std::int32_t>(y), -mDragRange, mDragRange);
    mCurrentDistance = distance;
    float increment = 0.0f;
    if (mQuadratic) {
        increment = 0.05f * static_cast<float>(distance) * static_cast<float>(distance);
    } else if (distance != 0) {
        // A range below 9 makes the band 0; the last step of the table is then used instead of
        // dividing by zero.
        const std::int32_t band = mDragRange / 9;
        const float index = band > 0 ? static_cast<float>(std::abs(distance)) / static_cast<float>(band) : 8.0f;
        increment = static_cast<float>(kStepTable[static_cast<int>(std::min(index, 8.0f))]);
    }
    // Both laws lose the sign of the distance, so it is put back here.
    mDragIncrement = distance < 0 ? -increment : increment;
}

void CXEditNumCntrl::ShowCursor(std::int32_t inID)
{
    // HotSpotAction() calls this at every step, so an unchanged ID returns before the cursor is
    // built again.
    if (inID == mShownCursor)
        return;
    mShownCursor = inID;
    if (inID == 0) {
        unsetCursor();
        return;
    }
    setCursor(ResourceCursor(inID, Qt::SizeVerCursor));
}

OSStatus CXEditNumCntrl::StartTracking(const QPointF& inPoint, std::uint32_t)
{
    AdjustCurrentDistanceFromCntrlZero(inPoint);
    // The increment may already be non-zero after a press away from the centre, but the value must
    // not change until the pointer moves.
    mMoving = false;
    return kStatusNoErr;
}

OSStatus CXEditNumCntrl::HotSpotAction(const QPointF& inPoint, const QPointF& inPrevious, bool, std::uint32_t)
{
    ShowCursor(static_cast<std::int32_t>(std::trunc(inPoint.y())) < mCenterLine ? mUpCursorID : mDownCursorID);
    if (inPoint != inPrevious) {
        mMoving = true;
        AdjustCurrentDistanceFromCntrlZero(inPoint);
    }
    // mMoving stays set until EndTracking(), so a resting pointer keeps applying the last
    // increment. Back on the centre line the increment is 0, and neither a change nor a message
    // follows.
    if (mMoving && mDragIncrement != 0.0f) {
        IncrementValue(mDragIncrement);
        BroadcastValueMessage();
    }
    return kStatusNoErr;
}

OSStatus CXEditNumCntrl::EndTracking(std::int16_t, std::int16_t, std::uint32_t)
{
    mMoving = false;
    ShowCursor(0);
    return kStatusNoErr;
}

QPointF CXEditNumCntrl::DialogCorner() const
{
    QPointF corner(0.0, 0.0);
    LocalToGlobalCoord(&corner);
    return corner;
}

namespace {

// The character a key types into a number, or 0.
char TypedNumberChar(int inKey, Qt::KeyboardModifiers inModifiers)
{
    // Ctrl, Alt and Meta combinations are left out so that shortcuts do not count as typing; Shift
    // is allowed because many keyboards need it for the plus sign.
    if ((inModifiers & ~(Qt::KeypadModifier | Qt::ShiftModifier)) != Qt::NoModifier)
        return 0;
    if (inKey >= Qt::Key_0 && inKey <= Qt::Key_9)
        return static_cast<char>('0' + (inKey - Qt::Key_0));
    if (inKey == Qt::Key_Minus)
        return '-';
    if (inKey == Qt::Key_Plus)
        return '+';
    return 0;
}

} // namespace

bool CXEditNumCntrl::UsesKey(int inKey, Qt::KeyboardModifiers inModifiers) const
{
    // Kind 2 is left out because Track() opens no dialog for it.
    if (EditsByDialog() && GetEditingKind() != 2 && TypedNumberChar(inKey, inModifiers) != 0)
        return true;
    return CXTextControl::UsesKey(inKey, inModifiers);
}

void CXEditNumCntrl::KeyDown(int inKey, bool inRepeat)
{
    const char typed = TypedNumberChar(inKey, Qt::NoModifier);
    if (typed == 0 || IsTracking()) {
        CXTextControl::KeyDown(inKey, inRepeat);
        return;
    }
    // The character is handed to the dialog class before a double click is simulated at the
    // field's centre. It is cleared afterwards, even if no dialog opened, so that a later double
    // click does not start with it.
    CXTextInputDLG::SetTypedStart(std::string(1, typed));
    Track(QRectF(rect()).center(), 2);
    CXTextInputDLG::SetTypedStart({});
}

void CXEditNumCntrl::Track(const QPointF& inPoint, int inClickCount)
{
    const std::int32_t mode = GetEditingKind();
    if (mode == 0) {
        BroadcastMessage(kMsgEditNumClicked, nullptr);
        return;
    }
    // Kind 2 allows only the drag, kind 3 only the dialog, and other non-zero kinds both. Click
    // counts above 2 do nothing.
    if (inClickCount == 1 && mode != 3) {
        CXTextControl::Track(inPoint, inClickCount);
    } else if (inClickCount == 2 && mode != 2) {
        // The dialog works on a local copy, so a result of 0 leaves the field untouched and sends
        // no message.
        std::int32_t value = GetValue();
        if (CXIntegerNumericalTextInputDLG::ExecuteDialog(value, DialogCorner()) != 0) {
            SetValue(value, false);
            BroadcastValueMessage();
        }
    }
}
