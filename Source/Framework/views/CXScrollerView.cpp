/*
 * Couples one scrollable content view with up to two scroll bars, in both directions. A bar's
 * action goes through DoScrollAction to the content's ScrollBy or ScrollTo; the content's messages
 * and SubImageChanged come back and set the bars' range, page and value. The mScrolling flag
 * breaks this circle while a bar action is under way. Bar values are image positions divided by a
 * factor for each axis, so the factors have to be set before the bars are adjusted.
 */
#include "CXScrollerView.h"

#include <algorithm>
#include <climits>

#include <QScrollBar>

#include "CAppError.h"
#include "CXScrollableView.h"
#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"

namespace {
constexpr OSType kTagC001 = TypeCode("C001");
constexpr OSType kTagC002 = TypeCode("C002");
constexpr OSType kTagC003 = TypeCode("C003");
constexpr OSType kTagC004 = TypeCode("C004");
constexpr std::int32_t kArrowStep = 5;

// Sets a flag for a scope and puts the former value back.
class ValueChanger {
public:
    ValueChanger(bool& ioValue, bool inNew) : mValue(ioValue), mOld(ioValue) { mValue = inNew; }
    // Restores the former value instead of clearing the flag, so a nested scope leaves the outer
    // one in force.
    ~ValueChanger() { mValue = mOld; }
    ValueChanger(const ValueChanger&) = delete;
    ValueChanger& operator=(const ValueChanger&) = delete;

private:
    bool& mValue;
    bool mOld;
};
} // namespace

OSStatus CXScrollerViewPrms::GetProperties(const QObject* inPlaceholder)
{
    const OSStatus status = CXViewPrms::GetProperties(inPlaceholder);
    return PlaceholderProperties(inPlaceholder, CXScrollerView::kKind, status)
        .Long(kTagC001, mC001)
        .Long(kTagC002, mHorizontalBarID)
        .Long(kTagC003, mVerticalBarID)
        .Bool(kTagC004, mC004)
        .Status();
}

void CXScrollerViewPrms::PrepareInitialize(ParamBag& ioParams) const
{
    CXViewPrms::PrepareInitialize(ioParams);
    ioParams.SetLong(kTagC001, mC001);
    ioParams.SetLong(kTagC002, mHorizontalBarID);
    ioParams.SetLong(kTagC003, mVerticalBarID);
    ioParams.SetBool(kTagC004, mC004);
}

CXScrollerView::CXScrollerView(QWidget* inParent) : CXView(inParent) {}

CXScrollerView::~CXScrollerView() = default;

OSStatus CXScrollerView::Initialize(const ParamBag& inParams)
{
    const OSStatus status = CXView::Initialize(inParams);
    if (status != kStatusNoErr)
        return status;
    // A missing tag leaves the value already in mPrms, which starts with the defaults of the
    // struct.
    mPrms.mC001 = inParams.GetLong(kTagC001).value_or(mPrms.mC001);
    mPrms.mHorizontalBarID = inParams.GetLong(kTagC002).value_or(mPrms.mHorizontalBarID);
    mPrms.mVerticalBarID = inParams.GetLong(kTagC003).value_or(mPrms.mVerticalBarID);
    mPrms.mC004 = inParams.GetBool(kTagC004).value_or(mPrms.mC004);
    return kStatusNoErr;
}

OSStatus CXScrollerView::FinishCreate(QWidget* inPlaceholder)
{
    CXView::FinishCreate(inPlaceholder);
    QWidget* super = parentWidget();
    auto find = [&](std::int32_t inID) -> QScrollBar* {
        // A negative ID means that no bar is wanted. A widget that is found but is not a
        // QScrollBar also gives null through the cast, and the scroller then works without that
        // bar.
        if (inID < 0)
            return nullptr;
        QWidget* root = window() != nullptr ? window() : super;
        return qobject_cast<QScrollBar*>(FindHIViewByID(root, {kKind, inID}, super != nullptr, super));
    };
    SetScrollBars(find(mPrms.mHorizontalBarID), find(mPrms.mVerticalBarID));
    if (super != nullptr)
        SetBindingsKind(1, 2, 1, 2);
    return kStatusNoErr;
}

void CXScrollerView::SetScrollBars(QScrollBar* inHorizontal, QScrollBar* inVertical)
{
    mHorizontalBar = inHorizontal;
    mVerticalBar = inVertical;
    ConnectBar(mHorizontalBar);
    ConnectBar(mVerticalBar);
    AdjustScrollBars();
}

void CXScrollerView::ConnectBar(QScrollBar* inBar)
{
    if (inBar == nullptr)
        return;
    // Tracking makes Qt send SliderMove during the drag, so the content follows the thumb live and
    // not just on release.
    inBar->setTracking(true);
    inBar->setSingleStep(kArrowStep);
    // Listens to actions and not to value changes, because an action arrives before the bar takes
    // its new value, and DoScrollAction can still correct the slider. Setting a bar's value from
    // AdjustBar or the sync method triggers no action. The scroller as context object ends the
    // connection when it is deleted.
    QObject::connect(inBar, &QAbstractSlider::actionTriggered, this, [this, inBar](int inAction) {
        switch (inAction) {
        case QAbstractSlider::SliderSingleStepSub:
            DoScrollAction(inBar, kScrollPartLineUp);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            DoScrollAction(inBar, kScrollPartLineDown);
            break;
        case QAbstractSlider::SliderPageStepSub:
            DoScrollAction(inBar, kScrollPartPageUp);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            DoScrollAction(inBar, kScrollPartPageDown);
            break;
        case QAbstractSlider::SliderMove:
            DoScrollAction(inBar, kScrollPartThumb);
            break;
        default: // to the minimum or maximum: the bar's value is the position
            DoScrollAction(inBar, kScrollPartThumb);
            break;
        }
    });
}

OSStatus CXScrollerView::InstallView(CXScrollableView* inView)
{
    if (inView == nullptr) {
        DoErrorDebug("CXScrollerView::InstallView FAILED", kErrNilPointer);
        return kErrNilPointer;
    }
    // The former content is detached only if it is still a child here; someone else may have given
    // it a new parent meanwhile. Without a parent it is no longer deleted along with the scroller.
    if (mContent != nullptr && mContent != inView) {
        mContent->RemoveReceiver(this);
        if (mContent->parentWidget() == this) {
            mContent->hide();
            mContent->setParent(nullptr);
        }
    }
    inView->setParent(this);
    inView->setGeometry(0, 0, width(), height());
    // Qt hides a widget when its parent changes, so it has to be shown again.
    inView->show();
    mContent = inView;
    mContent->AddReceiver(this);
    // The factors come first, since SubImageChanged adjusts the bars with them. It also needs
    // mContent set, as it ignores other views.
    SetScrollFactor(FactorFor(mContent->GetImageWidth()), FactorFor(mContent->GetImageHeight()));
    SubImageChanged(inView);
    return kStatusNoErr;
}

// Doubles the factor until the length fits: 5,000,000,000 is too long at 1 and 2 and fits at 4, as
// 1,250,000,000. Lengths up to INT_MAX, and zero, keep 1.
std::int64_t CXScrollerView::FactorFor(std::int64_t inLength)
{
    std::int64_t factor = 1;
    while (inLength / factor > INT_MAX)
        factor *= 2;
    return factor;
}

void CXScrollerView::SetScrollFactor(std::int64_t inX, std::int64_t inY)
{
    // A factor of at least 1 keeps the divisions in the bar methods defined.
    mFactorX = std::max<std::int64_t>(1, inX);
    mFactorY = std::max<std::int64_t>(1, inY);
}

void CXScrollerView::AdjustBar(QScrollBar* inBar, std::int64_t inMaximum, std::int64_t inExtent,
                               std::int64_t inPosition, std::int64_t inFactor)
{
    if (inBar == nullptr)
        return;
    // Keeps the bar's valueChanged and rangeChanged signals quiet while its numbers are only being
    // brought up to date.
    const QSignalBlocker blocker(inBar);
    inBar->setMinimum(0);
    inBar->setMaximum(static_cast<int>(inMaximum / inFactor));
    // A page is at least 1 even when the frame is smaller than the factor, as with an extent of 1
    // at factor 2.
    const auto page = static_cast<int>(std::clamp<std::int64_t>(inExtent / inFactor, 1, INT_MAX));
    inBar->setPageStep(page);
    // Set last, because the bar limits a value to its current range. The position may lie beyond
    // the maximum when the content scrolls past its edges; the bar then rests at its end.
    inBar->setValue(static_cast<int>(std::min(inPosition, inMaximum) / inFactor));
}

void CXScrollerView::AdjustScrollBars()
{
    if (mContent == nullptr) {
        for (QScrollBar* bar : {mHorizontalBar, mVerticalBar}) {
            if (bar != nullptr) {
                const QSignalBlocker blocker(bar);
                // Without content an empty range leaves the bars nothing to scroll.
                bar->setRange(0, 0);
            }
        }
        return;
    }
    // During a bar action the slider already holds the wanted position, and setting the bar from
    // here would interfere with it.
    if (mScrolling)
        return;
    AdjustBar(mVerticalBar, mContent->GetScrollingMaxY(), mContent->height(), mContent->GetOriginY(), mFactorY);
    AdjustBar(mHorizontalBar, mContent->GetScrollingMaxX(), mContent->width(), mContent->GetOriginX(), mFactorX);
}

void CXScrollerView::SyncScrollBarsToScrollableView()
{
    if (mContent == nullptr)
        return;
    if (mVerticalBar != nullptr) {
        const QSignalBlocker blocker(mVerticalBar);
        // Just the value follows a scroll; range and page depend on the image and frame sizes and
        // are left to AdjustScrollBars.
        mVerticalBar->setValue(static_cast<int>(mContent->GetOriginY() / mFactorY));
    }
    if (mHorizontalBar != nullptr) {
        const QSignalBlocker blocker(mHorizontalBar);
        mHorizontalBar->setValue(static_cast<int>(mContent->GetOriginX() / mFactorX));
    }
}

OSStatus CXScrollerView::ListenToMessageFromController(std::int32_t inMessage, void*)
{
    if (inMessage == kMsgImageResized && mContent != nullptr) {
        // A new image size can need another factor, so both are worked out again before the bars
        // use them.
        SetScrollFactor(FactorFor(mContent->GetImageWidth()), FactorFor(mContent->GetImageHeight()));
        AdjustScrollBars();
    } else if (inMessage == kMsgImageScrolled && !mScrolling) {
        SyncScrollBarsToScrollableView();
    }
    return kStatusNoErr;
}

void CXScrollerView::SubImageChanged(CXView* inSubview)
{
    if (inSubview != nullptr && inSubview == mContent)
        AdjustScrollBars();
}

// Works out a step in bar units, limited to what is left in the range, then moves slider and
// content together. At value 100 of 1000 with an extent of 300 and factor 1, a page down is 299;
// with a maximum of 300 it is cut to 200.
OSStatus CXScrollerView::DoScrollAction(QScrollBar* inBar, std::int16_t inPart)
{
    if (mContent == nullptr)
        return kErrNilPointer;
    if (inBar == nullptr)
        return kStatusNoErr;
    const bool horizontal = inBar == mHorizontalBar;
    // The bar has moved its slider already; the value is still the former one.
    const std::int64_t value = inBar->value();
    const std::int64_t minimum = inBar->minimum();
    const std::int64_t maximum = inBar->maximum();
    const std::int64_t extent = horizontal ? mContent->width() : mContent->height();
    std::int64_t step = 0;
    switch (inPart) {
    case kScrollPartLineUp:
        step = value > minimum ? std::max<std::int64_t>(minimum - value, -kArrowStep) : 0;
        break;
    case kScrollPartLineDown:
        step = value < maximum ? std::min<std::int64_t>(maximum - value, kArrowStep) : 0;
        break;
    case kScrollPartPageUp:
        step = value > minimum ? std::max<std::int64_t>(minimum - value, -(extent - 1)) : 0;
        break;
    case kScrollPartPageDown:
        step = value < maximum ? std::min<std::int64_t>(maximum - value, extent - 1) : 0;
        break;
    default:
        break;
    }
    // The content broadcasts its scroll before ScrollBy or ScrollTo returns, and the flag makes
    // the scroller ignore that message.
    const ValueChanger scrolling(mScrolling, true);
    const std::int64_t factor = horizontal ? mFactorX : mFactorY;
    if (step != 0) {
        inBar->setSliderPosition(static_cast<int>(value + step));
        // ScrollBy takes the movement of the image, hence the minus: a line down of 5 units at
        // factor 2 passes -10 and raises the origin by 10.
        if (horizontal)
            mContent->ScrollBy(-step * factor, 0, true);
        else
            mContent->ScrollBy(0, -step * factor, true);
    } else if (inPart == kScrollPartThumb) {
        // The thumb gives an absolute position: slider 1500 at factor 2 scrolls to 3000. The other
        // axis keeps its origin.
        const std::int64_t position = (static_cast<std::int64_t>(inBar->sliderPosition()) - minimum) * factor;
        if (horizontal)
            mContent->ScrollTo(position, mContent->GetOriginY(), true);
        else
            mContent->ScrollTo(mContent->GetOriginX(), position, true);
    } else {
        // No step: the bar stays where it was.
        inBar->setSliderPosition(static_cast<int>(value));
    }
    return kStatusNoErr;
}

void CXScrollerView::resizeEvent(QResizeEvent* inEvent)
{
    CXView::resizeEvent(inEvent);
    // The content's own resizeEvent then limits its origin and reports back through
    // SubImageChanged, so the bars follow from there.
    if (mContent != nullptr)
        mContent->setGeometry(0, 0, width(), height());
}
