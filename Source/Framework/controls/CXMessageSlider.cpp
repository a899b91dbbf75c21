#include "CXMessageSlider.h"

#include <algorithm>

#include <QPainter>

#include "CXFloatEditCntrl.h"
#include "CXViewCreator.h"
#include "StatusCodes.h"

CXMessageSlider::CXMessageSlider(QWidget* inParent) : CXControl(inParent) {}

CXMessageSlider::~CXMessageSlider() = default;

void CXMessageSlider::SetSliderNormValue(double inPosition, bool* outChanged)
{
    const double position = std::clamp(inPosition, 0.0, 1.0);
    const bool changed = position != mPosition;
    if (changed) {
        mPosition = position;
        update();
        RefreshDisplay();
    }
    if (outChanged != nullptr)
        *outChanged = changed;
}

void CXMessageSlider::SetSliderTableValue(double inValue, bool* outChanged)
{
    SetSliderNormValue(TableValue2Norm(inValue), outChanged);
}

void CXMessageSlider::UseMinValueSpecialStr(bool inUse, const std::string& inText)
{
    mUseSpecial = inUse;
    mSpecialText = inText;
    if (mDisplay != nullptr)
        mDisplay->UseMinValueSpecialStr(inUse, inText);
}

OSStatus CXMessageSlider::SetValueDisplay(std::int32_t inKind, std::int32_t inID)
{
    if (inKind == 2)
        return kStatusNoErr;
    if (inKind != 0 && inKind != 1)
        return kStatusBadArgument;
    QWidget* placeholder = FindHIViewByID(window(), {inKind == 1 ? TypeCode("flEc") : TypeCode("Enct"), inID});
    if (placeholder == nullptr)
        return kStatusMissingObject;
    OSStatus status = kStatusNoErr;
    CXView* view = CXViewCreator::CreateInPlace(CXFloatEditCntrl::kClassName, placeholder, nullptr, true, &status);
    mDisplay = dynamic_cast<CXFloatEditCntrl*>(view);
    if (mDisplay == nullptr)
        return status != kStatusNoErr ? status : kErrNilPointer;
    mDisplay->SetValueMessage(kMsgSliderDisplayValue);
    mDisplay->AddListener(this);
    mDisplay->UseMinValueSpecialStr(mUseSpecial, mSpecialText);
    SetTableSelf();
    return kStatusNoErr;
}

OSStatus CXMessageSlider::SetTableSelf()
{
    if (mDisplay != nullptr && HasTable()) {
        mDisplay->SetMinimum(Norm2TableValue(0.0));
        mDisplay->SetMaximum(Norm2TableValue(1.0));
    }
    RefreshDisplay();
    return kStatusNoErr;
}

void CXMessageSlider::RefreshDisplay()
{
    if (mDisplay != nullptr && HasTable())
        mDisplay->SetValue(Norm2TableValue(mPosition), false);
}

bool CXMessageSlider::MoveSlider(double inPosition)
{
    const double position = std::clamp(inPosition, 0.0, 1.0);
    if (position == mPosition)
        return false;
    SliderMsg message{position, HasTable() ? Norm2TableValue(position) : position, 0};
    if (GetValueMessage() != 0)
        BroadcastMessageToReceivers(GetValueMessage(), &message);
    return true;
}

OSStatus CXMessageSlider::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (inMessage == kMsgSliderDisplayValue && inParam != nullptr) {
        const double value = *static_cast<const float*>(inParam);
        if (!MoveSlider(HasTable() ? TableValue2Norm(value) : value))
            RefreshDisplay();
        else if (GetValueMessage() == 0)
            RefreshDisplay();
    }
    return kStatusNoErr;
}

double CXMessageSlider::PositionOfPoint(const QPointF& inPoint) const
{
    if (IsVertical())
        return height() > 1 ? 1.0 - inPoint.y() / (height() - 1) : 0.0;
    return width() > 1 ? inPoint.x() / (width() - 1) : 0.0;
}

OSStatus CXMessageSlider::StartTracking(const QPointF& inPoint, std::uint32_t inModifiers)
{
    if (mStartDragMessage != 0)
        BroadcastMessageToReceivers(mStartDragMessage, nullptr);
    return HotSpotAction(inPoint, inPoint, true, inModifiers);
}

OSStatus CXMessageSlider::HotSpotAction(const QPointF& inPoint, const QPointF&, bool, std::uint32_t)
{
    MoveSlider(PositionOfPoint(inPoint));
    return kStatusNoErr;
}

OSStatus CXMessageSlider::EndTracking(std::int16_t, std::int16_t, std::uint32_t)
{
    if (mEndDragMessage != 0)
        BroadcastMessageToReceivers(mEndDragMessage, nullptr);
    return kStatusNoErr;
}

void CXMessageSlider::Draw(QPainter& ioPainter)
{
    const QRectF bounds = rect();
    ioPainter.fillRect(bounds, QColor(40, 40, 40));
    if (IsVertical()) {
        const double y = (1.0 - mPosition) * (bounds.height() - 6.0);
        ioPainter.fillRect(QRectF(bounds.width() / 2 - 1, 3, 2, bounds.height() - 6), QColor(90, 90, 90));
        ioPainter.fillRect(QRectF(0, y, bounds.width(), 6), QColor(200, 200, 200));
    } else {
        const double x = mPosition * (bounds.width() - 6.0);
        ioPainter.fillRect(QRectF(3, bounds.height() / 2 - 1, bounds.width() - 6, 2), QColor(90, 90, 90));
        ioPainter.fillRect(QRectF(x, 0, 6, bounds.height()), QColor(200, 200, 200));
    }
}
