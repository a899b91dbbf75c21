#pragma once
// CXTimeRulerView: the time scale above a waveform view: a short tick every
// 10 pixels of the waveform image and a long, labelled tick every 100, in the
// application-wide time display mode (0 clock time, 1 sample frames,
// 2 seconds, 3 milliseconds). Every tick is computed from the waveform
// view's image coordinates on each draw, so the ruler follows its scrolling
// and zoom. Dragging in the ruler drags the waveform sideways through the
// waveform view's hooks; the marker heads it shows are painted by the editor
// window's marker panes.

#include <cstdint>
#include <string>
#include <vector>

#include "CTimeDisplayer.h"
#include "CXRulerView.h"
#include "CXRulerViewPrms.h"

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
    };

    using Prms = CXRulerViewPrms;
    static constexpr const char* kClassName = "CXTimeRulerView";
    static constexpr OSType kKind = TypeCode("asTR");

    explicit CXTimeRulerView(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }

    // Conversions through the linked waveform view (0 without one).
    double XCoordToSampleFrame(double inX) const;
    double SampleFrameToXCoord(double inFrame) const;
    // The ticks over ruler x from inLeft to inRight (exclusive), with the
    // labelled tick left of inLeft whose text reaches into the span first.
    std::vector<Tick> TicksBetween(int inLeft, int inRight) const;
    // The label of the tick at ruler x in a display mode.
    std::string LabelAt(int inX, std::int16_t inMode) const;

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

    bool mDragging = false;
    double mLastX = 0.0;
};
