#pragma once
// CXTimeRulerView: the time scale above a waveform view: a short tick every
// 10 pixels of the waveform image and a long, labelled tick every 100, in the
// application-wide time display mode (0 clock time, 1 sample frames,
// 2 seconds, 3 milliseconds). Over a view of one file the scale stops where
// the file ends, with a long tick labelled with the file's end; a label that
// would run into that one is left out. Every tick is computed from the waveform
// view's image coordinates on each draw, so the ruler follows its scrolling
// and zoom. Dragging in the ruler drags the waveform sideways through the
// waveform view's hooks; the marker heads it shows are painted by the editor
// window's marker panes, and a label gives way to a head rather than lie
// under it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QLine>
#include <QRectF>

#include "CTimeDisplayer.h"
#include "CXRulerView.h"
#include "CXRulerViewPrms.h"

class QFontMetricsF;

class CXTimeRulerView : public CXRulerView, public CTimeDisplayer {
public:
    static constexpr std::int32_t kTickSpacing = 10;
    static constexpr std::int32_t kTicksPerLabel = 10;
    static constexpr std::int32_t kShortTick = 2;
    static constexpr std::int32_t kLongTick = 16;
    // The cursor over a ruler whose waveform can be dragged.
    static constexpr std::int32_t kDragCursorID = 1523;

    struct Tick {
        int x = 0;          // ruler x
        bool labelled = false;
        bool end = false;   // the end of the file
    };
    struct Label {
        std::string text;
        QRectF box;
    };
    // The spans (ruler x, width) of the marker heads painted over the ruler.
    using HeadSpans = std::function<std::vector<std::pair<std::int64_t, std::int32_t>>()>;

    using Prms = CXRulerViewPrms;
    static constexpr const char* kClassName = "CXTimeRulerView";
    static constexpr OSType kKind = TypeCode("asTR");

    explicit CXTimeRulerView(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }

    // Conversions through the linked waveform view (0 without one).
    double XCoordToSampleFrame(double inX) const;
    double SampleFrameToXCoord(double inFrame) const;
    // The ticks over ruler x from inLeft to inRight (exclusive), with the
    // labelled tick left of inLeft whose text reaches into the span first,
    // up to the file's end and its tick.
    std::vector<Tick> TicksBetween(int inLeft, int inRight) const;
    // The label of the tick at ruler x in a display mode.
    std::string LabelAt(int inX, std::int16_t inMode) const;
    // The label of a tick's time: the end's exact time for the end's tick.
    std::string LabelOf(const Tick& inTick, std::int16_t inMode) const;
    // Where the tick's label is drawn: right of the tick, or left of the
    // end's tick when the ruler has no room right of it.
    QRectF LabelBox(const Tick& inTick, const std::string& inText, const QFontMetricsF& inMetrics) const;
    // The labels drawn over ruler x from inLeft to inRight and where: each
    // clear of the marker heads and of the end's label, else left out.
    std::vector<Label> LabelsBetween(int inLeft, int inRight, const QFontMetricsF& inMetrics) const;
    // The tick lines over ruler x from inLeft to inRight and the base line,
    // with the labels drawn there.
    std::vector<QLine> TickLinesBetween(int inLeft, int inRight, const std::vector<Label>& inLabels) const;
    // Where the marker heads over the ruler are; none by default.
    void SetHeadSpans(HeadSpans inSpans) { mHeadSpans = std::move(inSpans); }

    // The drag cursor while the linked waveform scrolls, else the arrow.
    OSStatus AdjustMouse() override;
    void paintEvent(QPaintEvent* inEvent) override;
    void Draw(QPainter& ioPainter) override;

protected:
    OSStatus SetDisplayModeSelf() override;
    void enterEvent(QEnterEvent* inEvent) override;
    // The background under the ticks; the base fills it with the ruler's
    // colour and image.
    virtual void DrawBackPlane(QPainter& ioPainter, const QRect& inRect);
    void mousePressEvent(QMouseEvent* inEvent) override;
    void mouseMoveEvent(QMouseEvent* inEvent) override;
    void mouseReleaseEvent(QMouseEvent* inEvent) override;

private:
    void DrawSpan(QPainter& ioPainter, int inLeft, int inRight);
    std::string LabelAtImage(double inImageX, std::int16_t inMode) const;
    // The ruler x of the file's end; none over a view without one.
    std::optional<double> EndX() const;

    bool mDragging = false;
    double mLastX = 0.0;
    HeadSpans mHeadSpans;
};
