/*
 * Divides a view into two panes with a draggable splitter between them. The layout rests on
 * mVertical and mRatio alone: CalculateRects turns them into rectangles, which placing the panes,
 * hit testing, dragging and drawing all share. SetData and the mouse handlers change these values
 * and then call SetSubViewBounds to move the panes. The splitter's thickness comes from images
 * shared by the split views, loaded in FinishCreate and released when the last counted view is
 * destroyed.
 */
#include "CXSplitView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <QMouseEvent>
#include <QPainter>

#include "CAppError.h"
#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"

namespace {
constexpr OSType kTagB001 = TypeCode("B001");
constexpr OSType kTagB002 = TypeCode("B002");

// Indexes both the image array and kImageNames, so the two lists must keep the same order;
// kImageCount stays last because it sizes them.
enum : std::size_t {
    kHSplitter,
    kVSplitter,
    kHRidges,
    kVRidges,
    kHSplitterDisabled,
    kVSplitterDisabled,
    kHRidgesDisabled,
    kVRidgesDisabled,
    kImageCount
};
constexpr std::array<const char*, kImageCount> kImageNames = {
    "HSplitter.png",         "VSplitter.png",         "HRidges.png",         "VRidges.png",
    "HSplitterDisabled.png", "VSplitterDisabled.png", "HRidgesDisabled.png", "VRidgesDisabled.png"};

// Shared by every split view; main thread only.
struct SplitterImages {
    std::array<QImage, kImageCount> images;
    bool loaded = false;
    // Counts the views that went through FinishCreate and are still alive.
    int clients = 0;
};
SplitterImages& Images()
{
    static SplitterImages images;
    return images;
}

// Limits a ratio to 0 to 1, so 1.2 becomes 1. NaN and infinity give an even split, as clamp would
// let NaN through into the layout.
float ClampRatio(double inRatio)
{
    return std::isfinite(inRatio) ? static_cast<float>(std::clamp(inRatio, 0.0, 1.0)) : 0.5f;
}
} // namespace

OSStatus CXSplitViewPrms::GetProperties(const QObject* inPlaceholder)
{
    const OSStatus status = CXViewPrms::GetProperties(inPlaceholder);
    return PlaceholderProperties(inPlaceholder, CXSplitView::kKind, status)
        .Bool(kTagB001, mVertical)
        .Double(kTagB002, mRatio)
        .Status();
}

void CXSplitViewPrms::PrepareInitialize(ParamBag& ioParams) const
{
    CXViewPrms::PrepareInitialize(ioParams);
    ioParams.SetBool(kTagB001, mVertical);
    ioParams.SetDouble(kTagB002, mRatio);
}

CXSplitView::CXSplitView(QWidget* inParent) : CXView(inParent) {}

CXSplitView::~CXSplitView()
{
    // A view that never reached FinishCreate was not counted and must not lower the count.
    if (mImageClient && --Images().clients == 0)
        ReleaseImages();
}

void CXSplitView::ReleaseImages()
{
    for (QImage& image : Images().images)
        image = QImage();
    // Clearing the flag lets the next FinishCreate load the images again. Until then Draw paints
    // nothing and the thickness getters return -1.
    Images().loaded = false;
}

OSStatus CXSplitView::Initialize(const ParamBag& inParams)
{
    const OSStatus status = CXView::Initialize(inParams);
    if (status != kStatusNoErr)
        return status;
    mVertical = inParams.GetBool(kTagB001).value_or(true);
    mRatio = ClampRatio(inParams.GetDouble(kTagB002).value_or(0.5));
    return kStatusNoErr;
}

OSStatus CXSplitView::FinishCreate(QWidget* inPlaceholder)
{
    CXView::FinishCreate(inPlaceholder);
    OSStatus first = kStatusNoErr;
    if (!Images().loaded) {
        for (std::size_t i = 0; i < kImageCount; ++i) {
            // A failed image does not stop the others from loading; the first error is kept and
            // returned at the end.
            const OSStatus status = LoadCGImageFromMainBundle(kImageNames[i], Images().images[i], 1);
            if (status != kStatusNoErr && first == kStatusNoErr)
                first = status;
        }
        // Set even after a failure, so later views do not try again while the set is in use. Draw
        // leaves out images that are null.
        Images().loaded = true;
    }
    // Each view counts once, however often FinishCreate runs, to match the single decrement in the
    // destructor.
    if (!mImageClient) {
        mImageClient = true;
        ++Images().clients;
    }
    if (first != kStatusNoErr)
        DoErrorDebug("CXSplitView::FinishCreate failed", first);
    // The panes are placed after loading, because the thickness is known only now.
    SetSubViewBounds();
    return first;
}

// Returns -1 before the images are loaded, and 0 when this one could not be read.
float CXSplitView::GetVSplitterWidth()
{
    return Images().loaded ? static_cast<float>(Images().images[kVSplitter].width()) : -1.0f;
}

float CXSplitView::GetHSplitterHeight()
{
    return Images().loaded ? static_cast<float>(Images().images[kHSplitter].height()) : -1.0f;
}

// The pane is held by a QPointer, which turns null by itself if the widget is deleted elsewhere.
// As its Qt parent, the split view deletes a pane that is still its child.
OSStatus CXSplitView::AdoptPane(QPointer<QWidget>& ioPane, QWidget* inView)
{
    ioPane = inView;
    inView->setParent(this);
    // Changing the parent hides a widget, so it is shown again.
    inView->show();
    SetSubViewBounds();
    return kStatusNoErr;
}

OSStatus CXSplitView::SetSubViewA(QWidget* inView)
{
    if (inView == nullptr) {
        DoErrorDebug("CXSplitView::SetSubViewA failed", kErrNilPointer);
        return kErrNilPointer;
    }
    // Goes through SetData, so a pane set by method and one set by tag take the same path. The
    // data is the pointer itself, hence its address and size.
    return SetData(kSplitViewPaneA, &inView, sizeof inView);
}

OSStatus CXSplitView::SetSubViewB(QWidget* inView)
{
    if (inView == nullptr) {
        DoErrorDebug("CXSplitView::SetSubViewB failed", kErrNilPointer);
        return kErrNilPointer;
    }
    return SetData(kSplitViewPaneB, &inView, sizeof inView);
}

namespace {
// The exact byte count of each tag's data; 0 marks an unknown tag, which both SetData and GetData
// refuse first.
std::size_t DataSize(OSType inTag)
{
    switch (inTag) {
    case kSplitViewPaneA:
    case kSplitViewPaneB:
        return sizeof(QWidget*);
    case kSplitViewVertical:
        return 1;
    case kSplitViewRatio:
        return sizeof(float);
    default:
        return 0;
    }
}
} // namespace

OSStatus CXSplitView::SetData(OSType inTag, const void* inData, std::size_t inSize)
{
    const std::size_t size = DataSize(inTag);
    if (size == 0)
        return kStatusUnsupported;
    // Null data for a known tag is accepted and changes nothing, whatever size is given.
    if (inData == nullptr)
        return kStatusNoErr;
    if (inSize != size)
        return kStatusDataSizeMismatch;
    switch (inTag) {
    case kSplitViewPaneA:
    case kSplitViewPaneB: {
        QWidget* view = nullptr;
        std::memcpy(&view, inData, sizeof view);
        if (view == nullptr)
            return kErrNilPointer;
        // Returns directly, since AdoptPane lays out the panes itself.
        return AdoptPane(inTag == kSplitViewPaneA ? mPaneA : mPaneB, view);
    }
    case kSplitViewVertical:
        mVertical = *static_cast<const std::uint8_t*>(inData) != 0;
        break;
    // Only the ratio can get here, because unknown tags were refused above. The same holds for the
    // default case in GetData.
    default: {
        float ratio = 0.0f;
        std::memcpy(&ratio, inData, sizeof ratio);
        mRatio = ClampRatio(ratio);
        break;
    }
    }
    SetSubViewBounds();
    return kStatusNoErr;
}

OSStatus CXSplitView::GetData(OSType inTag, void* outData, std::size_t inSize, std::size_t* outSize) const
{
    const std::size_t size = DataSize(inTag);
    if (size == 0)
        return kStatusUnsupported;
    // The size is reported before the buffer is looked at, so a caller can pass a null buffer to
    // ask for it first.
    if (outSize != nullptr)
        *outSize = size;
    if (outData == nullptr)
        return kStatusNoErr;
    if (inSize != size)
        return kStatusDataSizeMismatch;
    switch (inTag) {
    case kSplitViewPaneA:
    case kSplitViewPaneB: {
        // Gives a null pointer when the pane was never set or has since been deleted.
        QWidget* view = inTag == kSplitViewPaneA ? mPaneA.data() : mPaneB.data();
        std::memcpy(outData, &view, sizeof view);
        break;
    }
    case kSplitViewVertical:
        *static_cast<std::uint8_t*>(outData) = mVertical ? 1 : 0;
        break;
    default:
        std::memcpy(outData, &mRatio, sizeof mRatio);
        break;
    }
    return kStatusNoErr;
}

// Shares out what the splitter leaves. At a width of 206 with a 5 wide splitter, 201 remain; ratio
// 0.5 gives 100.5, cut to 100 for A. The splitter starts at 100, and B starts at 105 with the
// other 101, so no pixel is lost to rounding.
void CXSplitView::CalculateRects(QRect* outA, QRect* outB, QRect* outSplitter) const
{
    // The -1 of images not yet loaded counts as no thickness.
    const int s = static_cast<int>(std::max(0.0f, mVertical ? GetVSplitterWidth() : GetHSplitterHeight()));
    const int length = mVertical ? width() : height();
    // In a view thinner than the splitter both panes get zero length.
    const int available = std::max(0, length - s);
    const int a = static_cast<int>(std::trunc(static_cast<double>(available) * mRatio));
    QRect paneA;
    QRect paneB;
    QRect splitter;
    if (mVertical) {
        paneA = QRect(0, 0, a, height());
        splitter = QRect(a, 0, s, height());
        paneB = QRect(a + s, 0, available - a, height());
    } else {
        paneA = QRect(0, 0, width(), a);
        splitter = QRect(0, a, width(), s);
        paneB = QRect(0, a + s, width(), available - a);
    }
    if (outA != nullptr)
        *outA = paneA;
    if (outB != nullptr)
        *outB = paneB;
    if (outSplitter != nullptr)
        *outSplitter = splitter;
}

void CXSplitView::SetSubViewBounds()
{
    QRect a;
    QRect b;
    CalculateRects(&a, &b, nullptr);
    // A pane may be missing or already deleted; the other one still keeps to its own share.
    if (mPaneA)
        mPaneA->setGeometry(a);
    if (mPaneB)
        mPaneB->setGeometry(b);
    update();
}

std::int16_t CXSplitView::HitTest(const QPointF& inPoint) const
{
    QRect a;
    QRect b;
    QRect splitter;
    CalculateRects(&a, &b, &splitter);
    // QRectF counts its edges as inside, so the order decides shared ones: with A 100 wide and a
    // splitter of 5, x = 100 is pane A and x = 105 the splitter.
    if (QRectF(a).contains(inPoint))
        return kPartPaneA;
    if (QRectF(splitter).contains(inPoint))
        return kPartSplitter;
    if (QRectF(b).contains(inPoint))
        return kPartPaneB;
    return kPartNone;
}

void CXSplitView::resizeEvent(QResizeEvent* inEvent)
{
    CXView::resizeEvent(inEvent);
    SetSubViewBounds();
}

void CXSplitView::mousePressEvent(QMouseEvent* inEvent)
{
    const QPointF point = inEvent->position();
    if (inEvent->button() != Qt::LeftButton || HitTest(point) != kPartSplitter) {
        mLastTrackPart = kPartNone;
        CXView::mousePressEvent(inEvent);
        return;
    }
    QRect splitter;
    CalculateRects(nullptr, nullptr, &splitter);
    const double along = mVertical ? point.x() : point.y();
    const double thickness = mVertical ? splitter.width() : splitter.height();
    // mGrab and mFar are the distances from the pointer to the splitter's near and far edges. They
    // stay fixed through the drag, so the splitter keeps its place under the pointer.
    mGrab = along - (mVertical ? splitter.left() : splitter.top());
    mFar = thickness - mGrab;
    mLast = along;
    mDragging = true;
    mHilite = kPartSplitter;
    update();
}

void CXSplitView::mouseMoveEvent(QMouseEvent* inEvent)
{
    if (!mDragging) {
        CXView::mouseMoveEvent(inEvent);
        return;
    }
    const QPointF point = inEvent->position();
    const double extent = mVertical ? width() : height();
    const double available = extent - std::max(0.0f, mVertical ? GetVSplitterWidth() : GetHSplitterHeight());
    double along = mVertical ? point.x() : point.y();
    // Stops the splitter at the view's ends. With a width of 205, a splitter of 5 and a grab at 2,
    // the pointer counts from 2 to 202, which puts the splitter's near edge between 0 and 200. The
    // inner max keeps the bounds in order in a very small view.
    along = std::clamp(along, mGrab, std::max(mGrab, extent - mFar));
    if (along != mLast && available > 0.0) {
        // Turns the distance since mLast into a share of the free length: from 102 to 122 with 200
        // available, 0.5 becomes 0.6.
        const float ratio = ClampRatio(mRatio - (mLast - along) / available);
        if (ratio != mRatio) {
            mRatio = ratio;
            SetSubViewBounds();
            // Advances only when the ratio changed, so moves too small for a float to show add up
            // until they do.
            mLast = along;
        }
    }
    // Tested after the panes moved, against the new layout.
    mHilite = HitTest(point);
}

void CXSplitView::mouseReleaseEvent(QMouseEvent* inEvent)
{
    if (!mDragging) {
        CXView::mouseReleaseEvent(inEvent);
        return;
    }
    mDragging = false;
    // Keeps the part under the pointer at the last move, or the splitter if the pointer did not
    // move after the press.
    mLastTrackPart = mHilite;
    mHilite = kPartNone;
    update();
}

void CXSplitView::Draw(QPainter& ioPainter)
{
    if (!Images().loaded)
        return;
    // The disabled images also serve a view whose window is not the active one.
    const bool active = isEnabled() && isActiveWindow();
    QRect splitter;
    CalculateRects(nullptr, nullptr, &splitter);
    const QImage& bar = Images().images[mVertical ? (active ? kVSplitter : kVSplitterDisabled)
                                                  : (active ? kHSplitter : kHSplitterDisabled)];
    const QImage& grip = Images().images[mVertical ? (active ? kVRidges : kVRidgesDisabled)
                                                   : (active ? kHRidges : kHRidgesDisabled)];
    // The bar image is stretched over the whole splitter, while the grip below keeps its own size
    // in the middle.
    if (!bar.isNull())
        ioPainter.drawImage(splitter, bar);
    if (!grip.isNull()) {
        const QPoint topLeft = splitter.center() - QPoint(grip.width() / 2, grip.height() / 2);
        ioPainter.drawImage(topLeft, grip);
    }
    // A vertical splitter gets a dark line across its top and bottom ends. QRect's right and
    // bottom are the last pixels inside, so both lines stay within the splitter.
    if (mVertical) {
        ioPainter.save();
        ioPainter.setPen(QColor(0x22, 0x22, 0x22));
        ioPainter.drawLine(splitter.left(), splitter.top(), splitter.right(), splitter.top());
        ioPainter.drawLine(splitter.left(), splitter.bottom(), splitter.right(), splitter.bottom());
        ioPainter.restore();
    }
}
