/*
 * Joins a QSlider to the slider logic in two ways: a view that builds its own slider from a
 * property record, and a wrapper put around a slider that already exists. In both, a user action
 * runs through DoTrackAction and BroadcastValue and leaves the stored position alone, while
 * SetSliderNormValue stores a position, moves the slider and refreshes the display without
 * broadcasting. The view must go through Initialize before FinishCreate, since the slider is built
 * from the record made there. A number typed into the value display takes a third path,
 * ListenToMessageFromController, which stores first and then broadcasts.
 */
#include "CXStandardSlider.h"

#include <algorithm>

#include <QAbstractSlider>
#include <QSlider>

#include "CAppError.h"
#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"

namespace {
constexpr OSType kCreator = TypeCode("stSL");
// The order is shared with the field arrays in GetProperties, PrepareInitialize and Initialize,
// which pair tag and field by index. A change here has to be made in all three.
constexpr OSType kTags[7] = {TypeCode("B002"), TypeCode("B003"), TypeCode("B004"), TypeCode("B005"),
                             TypeCode("B006"), TypeCode("B007"), TypeCode("B008")};

OSStatus ValueDisplayFailed(OSStatus inStatus)
{
    DoErrorDebug("CXMessageSlider::SetValueDisplay FAILED", inStatus);
    return inStatus;
}
} // namespace

OSStatus CXStandardSliderPrms::GetProperties(const QObject* inPlaceholder)
{
    std::int32_t* fields[7] = {&mInitialValue, &mMinimum,      &mMaximum,    &mOrientation,
                               &mTickMarks,    &mLiveTracking, &mControlSize};
    PlaceholderProperties properties(inPlaceholder, kCreator, CXViewPrms::GetProperties(inPlaceholder));
    for (int each = 0; each < 7; ++each)
        properties.Long(kTags[each], *fields[each]);
    return properties.Status();
}

// Writes the record under the tags that Initialize reads back.
void CXStandardSliderPrms::PrepareInitialize(ParamBag& ioParams) const
{
    CXViewPrms::PrepareInitialize(ioParams);
    const std::int32_t fields[7] = {mInitialValue, mMinimum,      mMaximum,    mOrientation,
                                    mTickMarks,    mLiveTracking, mControlSize};
    for (int each = 0; each < 7; ++each)
        ioParams.SetLong(kTags[each], fields[each]);
}

CXStandardSlider::CXStandardSlider(QWidget* inParent) : CXView(inParent) {}

CXStandardSlider::~CXStandardSlider() = default;

OSStatus CXStandardSlider::Initialize(const ParamBag& inParams)
{
    const OSStatus status = CXView::Initialize(inParams);
    if (status != kStatusNoErr)
        return status;
    // Made only after the base class has succeeded; FinishCreate takes a missing record as a
    // failure.
    mParameters = std::make_unique<CXStandardSliderPrms>();
    std::int32_t* fields[7] = {&mParameters->mInitialValue, &mParameters->mMinimum,      &mParameters->mMaximum,
                               &mParameters->mOrientation,  &mParameters->mTickMarks,    &mParameters->mLiveTracking,
                               &mParameters->mControlSize};
    // A tag absent from the bag keeps the record's default: without B004 the maximum stays 100.
    for (int each = 0; each < 7; ++each)
        *fields[each] = inParams.GetLong(kTags[each]).value_or(*fields[each]);
    return kStatusNoErr;
}

// Null until FinishCreate has handed the slider to mSlider, so callers have to test the result.
QSlider* CXStandardSlider::GetSystemSlider() const
{
    return qobject_cast<QSlider*>(mSlider.GetControlRef());
}

OSStatus CXStandardSlider::FinishCreate(QWidget* inPlaceholder)
{
    OSStatus status = CXView::FinishCreate(inPlaceholder);
    if (status == kStatusNoErr && !mParameters)
        status = kErrNilPointer;
    if (status != kStatusNoErr) {
        DoErrorDebug("CXStandardSlider::FinishCreate() FAILED.", status);
        return status;
    }
    const CXStandardSliderPrms& record = *mParameters;
    // The view's shape decides the direction, not the orientation property, which only places the
    // ticks: 200 by 20 gives a horizontal slider, 20 by 200 a vertical one, and a square counts as
    // horizontal. The view is the slider's Qt parent and deletes it.
    auto* slider = new QSlider(width() >= height() ? Qt::Horizontal : Qt::Vertical, this);
    slider->setGeometry(0, 0, width(), height());
    // A range given upside down counts as empty.
    const std::int32_t maximum = std::max(record.mMinimum, record.mMaximum);
    slider->setRange(record.mMinimum, maximum);
    // std::clamp needs its limits in order, which the corrected maximum ensures. An initial value
    // of 150 on a range of 0 to 100 starts at 100.
    slider->setValue(std::clamp(record.mInitialValue, record.mMinimum, maximum));
    // Only the low 16 bits count, read as signed: 65547 gives 11 ticks, and 65535 gives -1 and so
    // no ticks.
    const std::int16_t ticks = static_cast<std::int16_t>(record.mTickMarks & 0xFFFF);
    const std::int16_t orientation = static_cast<std::int16_t>(record.mOrientation & 0xFFFF);
    // At least two ticks are needed, which also keeps the divisor below from being zero.
    if (ticks > 1 && orientation != 2) {
        slider->setTickPosition(orientation == 0 ? QSlider::TicksBelow : QSlider::TicksAbove);
        // Taken in 64 bits because the distance between two 32-bit limits can exceed 32 bits. With
        // 0 to 100 and 11 ticks the interval is 100 / 10 = 10; with 0 to 5 the division gives 0
        // and is raised to 1.
        const std::int64_t span = static_cast<std::int64_t>(maximum) - record.mMinimum;
        slider->setTickInterval(static_cast<int>(std::max<std::int64_t>(1, span / (ticks - 1))));
    }
    // Only the low byte counts, so 256 means off. With tracking off Qt raises the move action when
    // a drag ends, so the broadcast comes then and not during the drag.
    slider->setTracking((record.mLiveTracking & 0xFF) != 0);
    slider->show();
    mSlider.InitControlRef(slider);
    // The drag reaches the view only while both exist.
    QObject::connect(slider, &QAbstractSlider::actionTriggered, this, [this] { DoTrackAction(); });
    return kStatusNoErr;
}

// Qt emits actionTriggered when the slider's position has already moved but its value has not, so
// the position is what gets reported.
void CXStandardSlider::DoTrackAction()
{
    if (QSlider* slider = GetSystemSlider())
        BroadcastValue(NormOfSliderPosition(slider));
}

OSStatus CXStandardSlider::BroadcastValue(double inNormValue)
{
    BroadcastSliderValue(*this, GetValueMessage(), inNormValue, 0);
    return kStatusNoErr;
}

// The base call comes first because it clamps and stores; the slider and the display are then set
// from the stored position, not from inValue. Before FinishCreate there is no slider to move and
// the value is only stored.
OSStatus CXStandardSlider::SetSliderNormValue(double inValue, const std::string* inText)
{
    CXSlider::SetSliderNormValue(inValue, inText);
    if (mSlider.GetControlRef() != nullptr)
        MoveSystemSlider(mSlider);
    RefreshValueDisplay(inText, GetSliderTableValue());
    return kStatusNoErr;
}

OSStatus CXStandardSlider::ListenToMessageFromController(std::int32_t inMessage, void*)
{
    if (inMessage != kMsgSliderDisplayValue)
        return kStatusNoErr;
    // The broadcast carries the position read back after storing, not the typed number, and goes
    // out whatever the status of the store.
    const OSStatus status = SetSliderTableValue(DisplayedValue());
    BroadcastValue(GetSliderNormValue());
    return status;
}

OSStatus CXStandardSlider::SetValueDisplay(std::int32_t inKind, std::int32_t inID)
{
    // Tested before the kind, so an ID of 0 succeeds even with an unknown kind. A display already
    // attached stays.
    if (inID == 0 || inKind == kDisplayText)
        return kStatusNoErr;
    if (inKind != kDisplayInteger && inKind != kDisplayFloat)
        return ValueDisplayFailed(kStatusBadArgument);
    QWidget* placeholder =
        FindControlByID({inKind == kDisplayFloat ? TypeCode("flEc") : TypeCode("Enct"), inID}, false);
    if (placeholder == nullptr)
        return ValueDisplayFailed(kErrNilPointer);
    OSStatus status = kStatusNoErr;
    CXEditNumCntrl* field = MakeValueDisplay(inKind, placeholder, parentWidget(), status);
    if (field == nullptr)
        return ValueDisplayFailed(status);
    return CXSlider::SetValueDisplay(inKind, field);
}

CXSliderController::CXSliderController(QWidget* inSlider) : CXControlWrapper(inSlider)
{
    // The connection has no context object to end it with the controller, so it is handed to
    // AddConnection. A widget that is not a slider is left unconnected.
    if (auto* slider = qobject_cast<QAbstractSlider*>(inSlider))
        AddConnection(QObject::connect(slider, &QAbstractSlider::actionTriggered, [this] { DoTrackAction(); }));
}

// The wrapper's destructor cuts the connections: a drag after the
// controller is gone reaches nothing.
CXSliderController::~CXSliderController() = default;

// Looks only at where the command came from, not at its ID. The drag has already been broadcast by
// DoTrackAction under the same number.
bool CXSliderController::HandleCommand(const HICommandExtended& inCommand)
{
    return inCommand.attributes == kCommandFromControl;
}

void CXSliderController::DoTrackAction()
{
    if (auto* slider = qobject_cast<QAbstractSlider*>(GetControlRef()))
        BroadcastValue(NormOfSliderPosition(slider));
}

OSStatus CXSliderController::BroadcastValue(double inNormValue)
{
    BroadcastSliderValue(*this, static_cast<std::int32_t>(GetControlCommandID()), inNormValue, 0);
    return kStatusNoErr;
}

// Works as the view's version does, except that the controller is itself the wrapper whose slider
// is moved.
OSStatus CXSliderController::SetSliderNormValue(double inValue, const std::string* inText)
{
    CXSlider::SetSliderNormValue(inValue, inText);
    if (GetControlRef() != nullptr)
        MoveSystemSlider(*this);
    RefreshValueDisplay(inText, GetSliderTableValue());
    return kStatusNoErr;
}

OSStatus CXSliderController::ListenToMessageFromController(std::int32_t inMessage, void*)
{
    if (inMessage != kMsgSliderDisplayValue)
        return kStatusNoErr;
    const OSStatus status = SetSliderTableValue(DisplayedValue());
    BroadcastValue(GetSliderNormValue());
    return status;
}

OSStatus CXSliderController::SetValueDisplay(std::int32_t inKind, QWidget* inPlaceholder)
{
    // Unlike the view's version, the missing placeholder is tested first, so null fails even for a
    // text display.
    if (inPlaceholder == nullptr)
        return ValueDisplayFailed(kErrNilPointer);
    if (inKind == kDisplayText)
        return kStatusNoErr;
    if (inKind != kDisplayInteger && inKind != kDisplayFloat)
        return ValueDisplayFailed(kStatusBadArgument);
    OSStatus status = kStatusNoErr;
    CXEditNumCntrl* field = MakeValueDisplay(inKind, inPlaceholder, nullptr, status);
    if (field == nullptr)
        return ValueDisplayFailed(status);
    return CXSlider::SetValueDisplay(inKind, field);
}
