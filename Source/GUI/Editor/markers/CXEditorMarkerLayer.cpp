/*
 * Keeps marker lines and heads in step with the sample, the view and the mouse. Messages from the
 * sample arrive in ListenFromManager, those about scrolling and zooming in
 * ListenToMessageFromController, and mouse events in eventFilter; all of them are passed on to the
 * one CXWaveformMarkers object. Whatever may move a head ends in UpdateHeadMask, which fits the
 * head layer's mouse area to the heads' new places. Drags are tracked in the view's coordinates,
 * so points from the head layer are converted first.
 */
#include "CXEditorMarkerLayer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include "CAudioMarker.h"
#include "CAudioSample.h"
#include "CXAudioSampleScrollingGUI.h"
#include "CXAudioSampleWaveformGUI.h"
#include "CXMarkerHeadPane.h"
#include "CXTimeRulerView.h"
#include "CXWaveformMarkers.h"
#include "KeyModifiers.h"
#include "StatusCodes.h"

namespace {

std::uint32_t ModifiersOf(const QInputEvent* inEvent)
{
    std::uint32_t modifiers = 0;
    if (inEvent->modifiers() & Qt::ShiftModifier)
        modifiers |= kModifierShift;
    if (inEvent->modifiers() & Qt::ControlModifier)
        modifiers |= kModifierCtrl;
    if (inEvent->modifiers() & Qt::AltModifier)
        modifiers |= kModifierAlt;
    return modifiers;
}

// The transparent layer over the ruler in which the heads are painted.
class HeadLayer : public QWidget {
public:
    HeadLayer(QWidget* inRuler, CXWaveformMarkers& inMarkers) : QWidget(inRuler), mMarkers(inMarkers)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        // Without tracking, moves would arrive only while a button is held, and eventFilter could
        // not set a head's tool tip on hovering.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        mMarkers.DrawHeads(painter, height());
    }

private:
    CXWaveformMarkers& mMarkers;
};

} // namespace

CXEditorMarkerLayer::CXEditorMarkerLayer(CXAudioSampleWaveformGUI& inView, QWidget* inRuler)
    : mView(inView), mRuler(inRuler)
{
    // Made before the head layer, which keeps a reference to it. The zoom is passed as a function,
    // so it is read from the view at each call and not stored here.
    mMarkers = std::make_unique<CXWaveformMarkers>(inView, *this, [this] {
        return static_cast<double>(mView.GetAudioFramesPerPix());
    });
    if (mRuler != nullptr) {
        mHeadLayer = new HeadLayer(mRuler, *mMarkers);
        mHeadLayer->setGeometry(mRuler->rect());
        mHeadLayer->installEventFilter(this);
        mRuler->installEventFilter(this);
        mHeadLayer->show();
        mMarkers->SetTimeRuler(mHeadLayer);
        if (auto* timeRuler = dynamic_cast<CXTimeRulerView*>(mRuler))
            timeRuler->SetHeadSpans([this] { return mMarkers->HeadSpans(); });
    }
    mView.installEventFilter(this);
    mView.AddListener(this);
}

CXEditorMarkerLayer::~CXEditorMarkerLayer()
{
    mView.removeEventFilter(this);
    SetManager(nullptr);
}

OSStatus CXEditorMarkerLayer::Initialize(CAudioSample* inSample)
{
    // Each step runs only if the one before succeeded: binding to the sample, then the markers,
    // then the region panes. The mask is brought up to date even when the last step fails, because
    // the heads exist by then.
    if (const OSStatus status = SetManager(inSample); status != kStatusNoErr)
        return status;
    if (const OSStatus status = mMarkers->InitMarkers(); status != kStatusNoErr)
        return status;
    const OSStatus status = mMarkers->InitRegionPanes();
    UpdateHeadMask();
    return status;
}

void CXEditorMarkerLayer::UpdateHeadMask()
{
    if (mHeadLayer == nullptr)
        return;
    // A head is hit over its whole width and the ruler's height.
    QRegion region;
    std::vector<std::pair<std::int64_t, std::int32_t>> spans = mMarkers->HeadSpans();
    // Heads wholly outside the layer are left out. A head 9 pixels wide at x = -4 still shows 5
    // pixels and counts; at x = -9 the sum is 0 and it is dropped.
    for (const auto& [x, width] : spans)
        if (x + width > 0 && x < mHeadLayer->width())
            region += QRect(static_cast<int>(x), 0, width, mHeadLayer->height());
    // Qt treats an empty region as no mask at all, which would let the layer take the mouse over
    // the whole ruler. One pixel outside the layer keeps the mask in force with nothing to hit.
    if (region.isEmpty())
        region = QRect(-1, -1, 1, 1);
    mHeadLayer->setMask(region);
    mHeadLayer->update();
    // The ruler is repainted only when a head's place or width differs from the last call. mRuler
    // cannot be null here, since the head layer is made only with a ruler.
    if (spans != mHeadSpans) {
        mHeadSpans = std::move(spans);
        mRuler->update();
    }
}

void CXEditorMarkerLayer::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    // A change of selection is not passed to the markers and costs no new mask.
    if (inMessage == kPlayerCmdSetSelection)
        return;
    mMarkers->ListenFromManager(inMessage, inParam);
    if (inMessage == kCmdSelectRegion || inMessage == kCmdRemoveRegion || inMessage == kAGMsgAfterUndo)
        mMarkers->UpdateRegionState();
    ScheduleHeadMask();
}

void CXEditorMarkerLayer::ScheduleHeadMask()
{
    if (mHeadLayer == nullptr || mHeadMaskPending)
        return;
    mHeadMaskPending = true;
    // Passing this as context makes Qt drop the call if the layer is destroyed first. The flag is
    // cleared before the update, so that a message arriving during it can schedule another pass.
    QTimer::singleShot(0, this, [this] {
        mHeadMaskPending = false;
        UpdateHeadMask();
    });
}

OSStatus CXEditorMarkerLayer::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (inMessage == kMsgImageScrolled || inMessage == CXAudioSampleScrollingGUI::kMsgVisibleFramesChanged ||
        inMessage == kMsgImageResized) {
        // Positions come first, because the mask is built from them. This runs at once, not
        // through ScheduleHeadMask, so the heads' mouse areas follow each scroll or zoom step
        // directly.
        mMarkers->UpdateAllMarkersPosition();
        UpdateHeadMask();
        return kStatusNoErr;
    }
    return CManagerGUI::ListenToMessageFromController(inMessage, inParam);
}

QPointF CXEditorMarkerLayer::HeadToView(const QPointF& inPoint) const
{
    // The ruler is the view's sibling, not its ancestor: map through the
    // screen.
    return mView.mapFromGlobal(mHeadLayer->mapToGlobal(inPoint));
}

// Returning false lets the watched widget handle the event as usual; true ends it here.
bool CXEditorMarkerLayer::eventFilter(QObject* inWatched, QEvent* inEvent)
{
    // No layout sizes the head layer, so it copies the ruler's size here. The event still goes on
    // to the ruler.
    if (inWatched == mRuler && inEvent->type() == QEvent::Resize && mHeadLayer != nullptr) {
        mHeadLayer->setGeometry(mRuler->rect());
        UpdateHeadMask();
        return false;
    }
    const bool fromView = inWatched == &mView;
    const bool fromHeads = mHeadLayer != nullptr && inWatched == mHeadLayer;
    if (!fromView && !fromHeads)
        return false;
    switch (inEvent->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(inEvent);
        if (mouse->button() != Qt::LeftButton)
            return false;
        QPointF point = mouse->position();
        if (fromHeads) {
            // The head is looked up in the layer's own coordinates; only afterwards is the point
            // converted for the drag.
            CXMarkerHeadPane* head = mMarkers->HeadAt(point);
            if (head == nullptr)
                return false;
            point = HeadToView(point);
            return mMarkers->BeginDrag(head->GetAudioMarkerRef(), point, ModifiersOf(mouse));
        }
        // The third click on a line is the view's, as the second (a double
        // click event) is: it selects the whole file.
        if (mView.ContinuesClicks(point))
            return false;
        return mMarkers->MousePress(point, ModifiersOf(mouse));
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(inEvent);
        if (fromHeads && !mMarkers->IsDragging()) {
            if (CXMarkerHeadPane* head = mMarkers->HeadAt(mouse->position()))
                mHeadLayer->setToolTip(QString::fromStdString(head->GetHelpText()));
            return false;
        }
        // Without a drag, moves over the view go on to it; during one they end here, so the view
        // does not act on them as well.
        if (!mMarkers->IsDragging())
            return false;
        mMarkers->MouseMove(fromHeads ? HeadToView(mouse->position()) : mouse->position());
        UpdateHeadMask();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!mMarkers->IsDragging())
            return false;
        auto* mouse = static_cast<QMouseEvent*>(inEvent);
        mMarkers->MouseRelease(fromHeads ? HeadToView(mouse->position()) : mouse->position());
        UpdateHeadMask();
        return true;
    }
    case QEvent::MouseButtonDblClick:
        return false;
    default:
        return false;
    }
}
