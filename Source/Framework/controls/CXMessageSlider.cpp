/*
 * Turns drags and key presses into value messages and leaves the decision to the owner. A gesture
 * runs StartMoving, then MoveSlider for each movement, then StopMoving; MoveSlider broadcasts the
 * wanted position, and the slider follows once the owner answers with SetSliderNormValue.
 * Positions run from 0 to 1. With a steps count, messages and redraws go by the nearest step,
 * while movements too small to reach another step are stored silently. A value entered in the
 * attached display takes the same route through ListenToMessageFromController.
 */
#include "CXMessageSlider.h"

#include <cmath>

#include "CAppError.h"
#include "KeyModifiers.h"
#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"

namespace {
bool sModKeyFlag = true;
constexpr OSStatus kStatusInvalidSteps = -3026;
} // namespace

OSStatus CXMessageSliderPrms::GetProperties(const QObject* inPlaceholder)
{
    bool elastic = mElastic != 0;
    const OSStatus status = PlaceholderProperties(inPlaceholder, TypeCode("MsgS"), CXViewPrms::GetProperties(inPlaceholder))
                                .Bool(TypeCode("B003"), elastic)
                                .Status();
    mElastic = elastic ? 1 : 0;
    return status;
}

void CXMessageSliderPrms::PrepareInitialize(ParamBag& ioParams) const
{
    CXViewPrms::PrepareInitialize(ioParams);
    ioParams.SetLong(TypeCode("B003"), mElastic);
}

CXMessageSlider::CXMessageSlider(QWidget* inParent) : CXControl(inParent)
{
    // Tab reaches the slider for its keys; this policy does not give it the focus on a click.
    setFocusPolicy(Qt::TabFocus);
}

CXMessageSlider::~CXMessageSlider() = default;

bool CXMessageSlider::GetModKeyFlag()
{
    return sModKeyFlag;
}

void CXMessageSlider::SetModKeyFlag(bool inFlag)
{
    sModKeyFlag = inFlag;
}

OSStatus CXMessageSlider::Initialize(const ParamBag& inParams)
{
    const OSStatus status = CXControl::Initialize(inParams);
    if (status != kStatusNoErr) {
        DoErrorDebug("CXMessageSlider::Initialize FAILED", status);
        return status;
    }
    // Without the parameter the present setting stays. Only the low byte counts: 1 turns elastic
    // on, 0x100 turns it off.
    if (const auto elastic = inParams.GetLong(TypeCode("B003")))
        SetElastic((*elastic & 0xFF) != 0);
    return kStatusNoErr;
}

OSStatus CXMessageSlider::FinishCreate(QWidget*)
{
    return kStatusNoErr;
}

OSStatus CXMessageSlider::SetValueDisplay(std::int32_t inKind, std::int32_t inID)
{
    // Tested before the kind, so an ID of 0 succeeds even with a kind that is refused below.
    if (inID == 0)
        return kStatusNoErr;
    if (inKind == kDisplayText)
        return kStatusNoErr;
    if (inKind != kDisplayInteger && inKind != kDisplayFloat)
        return kStatusBadArgument;
    OSStatus status = kStatusNoErr;
    QWidget* placeholder =
        FindControlByID({inKind == kDisplayFloat ? TypeCode("flEc") : TypeCode("Enct"), inID}, false);
    CXEditNumCntrl* field =
        placeholder != nullptr ? MakeValueDisplay(inKind, placeholder, parentWidget(), status) : nullptr;
    if (field == nullptr) {
        // An error set by MakeValueDisplay is kept; a missing placeholder, or a missing field
        // without an error, is reported as kErrNilPointer.
        status = status != kStatusNoErr ? status : kErrNilPointer;
        DoErrorDebug("CXMessageSlider::SetValueDisplay FAILED", status);
        return status;
    }
    return CXSlider::SetValueDisplay(inKind, field);
}

OSStatus CXMessageSlider::SetSliderNormValue(double inValue, const std::string* inText)
{
    // NaN fails both comparisons of the range check, so it has to be replaced before them.
    double value = std::isnan(inValue) ? 0.0 : inValue;
    if (value < 0.0 || value > 1.0) {
        DoErrorDebug("WARNING: CXMessageSlider::SetSliderNormValue() parameter out of boundaries!",
                     kStatusBadArgument);
        value = value < 0.0 ? 0.0 : 1.0;
    }
    if (value == GetSliderNormValue())
        return kStatusNoErr;
    // The old step is taken before the base gets the new position. With 5 steps, going from 0.30
    // to 0.33 stays in step 2 and needs no redraw. Without steps both numbers are 0, hence the
    // separate test of mStepsCount.
    const std::uint32_t step = GetSliderStepValue();
    CXSlider::SetSliderNormValue(value, inText);
    if (mStepsCount == 0 || step != GetSliderStepValue()) {
        RefreshSlider();
        RefreshValueDisplay(inText, GetSliderTableValue());
    }
    return kStatusNoErr;
}

void CXMessageSlider::SetStepsCount(std::uint16_t inCount)
{
    if (inCount == mStepsCount)
        return;
    // The position is not moved onto a step; only the step number read from it changes.
    mStepsCount = inCount;
    RefreshSlider();
}

std::uint32_t CXMessageSlider::GetSliderStepValue() const
{
    if (mStepsCount == 0)
        return 0;
    // Adding 0.5 rounds to the nearest step: 5 steps at 0.4 give floor(1.6 + 0.5) + 1 = 3.
    // MoveSlider and StartMoving repeat this formula, and the three must stay alike or messages
    // and redraws would disagree about the step.
    return static_cast<std::uint32_t>(std::floor((mStepsCount - 1) * GetSliderNormValue() + 0.5)) + 1;
}

double CXMessageSlider::ConvertStepValue(std::uint32_t inStep) const
{
    // One step has a single position: 0.
    if (mStepsCount <= 1)
        return 0.0;
    // Steps count from 1, so step 3 of 5 lies at 2 / 4 = 0.5.
    return static_cast<double>(inStep - 1U) / static_cast<double>(mStepsCount - 1);
}

OSStatus CXMessageSlider::SetSliderStepValue(std::uint32_t inStep, const std::string* inText)
{
    if (mStepsCount == 0) {
        DoErrorDebug("WARNING: invalid steps count in CXMessageSlider::SetSliderStepValue()!", kStatusBadArgument);
        return kStatusInvalidSteps;
    }
    std::uint32_t step = inStep;
    if (step > mStepsCount) {
        DoErrorDebug("WARNING: parameter out of boundaries in CXMessageSlider::mStepsCount() !", kStatusBadArgument);
        step = mStepsCount;
    }
    // The division below would be by zero with a single step.
    if (mStepsCount == 1)
        return SetSliderNormValue(0.0, inText);
    return SetSliderNormValue(static_cast<double>(step - 1U) / static_cast<double>(mStepsCount - 1), inText);
}

OSStatus CXMessageSlider::MoveSlider(double inValue)
{
    double value = std::isnan(inValue) ? 0.0 : std::fmin(1.0, std::fmax(0.0, inValue));
    if (value == GetSliderNormValue())
        return kStatusAlreadyOpen;
    if (mStepsCount == 0) {
        BroadcastSliderValue(*this, GetValueMessage(), value, 0);
        return kStatusNoErr;
    }
    // With 5 steps and the slider at 0.25 (step 2), a move to 0.30 is still step 2 and is only
    // stored. A move to 0.40 reaches step 3 and broadcasts that step's own position, 0.5.
    const std::uint32_t step = static_cast<std::uint32_t>(std::floor((mStepsCount - 1) * value + 0.5)) + 1;
    if (step == GetSliderStepValue()) {
        CXSlider::SetSliderNormValue(value, nullptr); // movements within a step add up
        return kStatusAlreadyOpen;
    }
    value = ConvertStepValue(step);
    BroadcastSliderValue(*this, GetValueMessage(), value, step);
    return kStatusNoErr;
}

bool CXMessageSlider::StartMoving(std::uint32_t inModifiers)
{
    if (mStartDragMessage != 0)
        BroadcastMessage(mStartDragMessage, nullptr);
    // The default is broadcast without MoveSlider's test for a change, so the message goes out
    // even when the slider is already there.
    if ((inModifiers & kModifierCtrl) != 0) {
        const std::uint32_t step =
            mStepsCount == 0 ? 0
                             : static_cast<std::uint32_t>(std::floor((mStepsCount - 1) * mDefaultNormValue + 0.5)) + 1;
        BroadcastSliderValue(*this, GetValueMessage(), mDefaultNormValue, step);
    }
    return true;
}

void CXMessageSlider::StopMoving(std::uint32_t inModifiers)
{
    if (mEndDragMessage != 0)
        BroadcastMessage(mEndDragMessage, nullptr);
    if (!mElastic)
        return;
    const bool controlKey = (inModifiers & kModifierMeta) != 0;
    // With the flag set the slider returns unless the key is held; with it clear, only if the key
    // is held. Keyboard drags pass no modifiers, so they return only while the flag is set.
    if (sModKeyFlag ? !controlKey : controlKey)
        MoveSlider(mDefaultNormValue);
}

OSStatus CXMessageSlider::RefreshSlider()
{
    update();
    return kStatusNoErr;
}

OSStatus CXMessageSlider::ListenToMessageFromController(std::int32_t inMessage, void*)
{
    if (inMessage != kMsgSliderDisplayValue)
        return kStatusNoErr;
    const double value = DisplayedValue();
    // Any other status means no value message went out, so no answer from the owner will update
    // the display; it is refreshed here instead.
    if (MoveSlider(TableValue2Norm(value)) != kStatusNoErr)
        RefreshValueDisplay(nullptr, value);
    return kStatusNoErr;
}

OSStatus CXMessageSlider::StartTracking(const QPointF& inPoint, std::uint32_t inModifiers)
{
    // Comes before the base's tracking so that the start message precedes the value messages of
    // the drag.
    StartMoving(inModifiers);
    return CXControl::StartTracking(inPoint, inModifiers);
}

OSStatus CXMessageSlider::EndTracking(std::int16_t, std::int16_t, std::uint32_t inModifiers)
{
    StopMoving(inModifiers);
    return kStatusNoErr;
}

bool CXMessageSlider::UsesKey(int inKey, Qt::KeyboardModifiers inModifiers) const
{
    // The keypad bit is masked out because some platforms set it for the arrow keys too.
    if ((inModifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (inKey) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

void CXMessageSlider::KeyDown(int inKey, bool)
{
    // With 5 steps an arrow moves by 0.25, and a page key by 2.5, which the clamp at the end cuts
    // to 0 or 1. The target starts from the stored position, so a held key gets further only as
    // the owner sets the values back.
    const double step = mStepsCount > 1 ? 1.0 / static_cast<double>(mStepsCount - 1) : 0.01;
    const double value = GetSliderNormValue();
    double target = value;
    switch (inKey) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        target = value + step;
        break;
    case Qt::Key_Down:
    case Qt::Key_Left:
        target = value - step;
        break;
    case Qt::Key_PageUp:
        target = value + 10.0 * step;
        break;
    case Qt::Key_PageDown:
        target = value - 10.0 * step;
        break;
    case Qt::Key_Home:
        target = 0.0;
        break;
    case Qt::Key_End:
        target = 1.0;
        break;
    default:
        return;
    }
    // A held key arrives here repeatedly; the flag lets only the first press open the drag.
    if (!mKeyMoving) {
        mKeyMoving = true;
        StartMoving(0);
    }
    MoveSlider(std::fmin(1.0, std::fmax(0.0, target)));
}

void CXMessageSlider::KeyUp(int)
{
    // The release of whichever key ends the drag. A further call, as when the focus leaves
    // afterwards, finds the flag clear and sends nothing.
    if (!mKeyMoving)
        return;
    mKeyMoving = false;
    StopMoving(0);
}

void CXMessageSlider::focusOutEvent(QFocusEvent* inEvent)
{
    KeyUp(0); // a key held while the focus left ends its drag
    CXControl::focusOutEvent(inEvent);
}
