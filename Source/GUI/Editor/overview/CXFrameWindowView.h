#pragma once
// The frame window: a bar over the overview strip that shows which frames
// the scrolling view shows, and with which the user moves or zooms it. A
// click centres the scrolling view on the click; a drag draws a new range
// that the scrolling view zooms to at release (Shift moves the nearer end,
// Alt or Ctrl drags the range itself); a double click zooms to the markers around
// the click, a triple click zooms fully out; the wheel scrolls
// (horizontal) or zooms by 2 (vertical). Ranges are in frames (double), so
// long files keep exact positions. Frames per pixel of 0 (an empty file)
// draw no bar and track nothing.

#include <cstdint>
#include <utility>

#include <QColor>

#include "CReceiver.h"
#include "CXControl.h"
#include "CXViewPrms.h"

class CXWaveformGUI;

class CXFrameWindowView : public CXControl, public CReceiver {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXFrameWindowView";
    static constexpr OSType kKind = TypeCode("fwWV");
    static const QColor kDefaultForegroundColor;
    static const QColor kDefaultBackgroundColor;
    static const QColor kDefaultFrameColor;

    explicit CXFrameWindowView(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }

    // Links the view it shows and drives, and follows its visible range.
    virtual void SetScrollingGUI(CXWaveformGUI* inView);
    CXWaveformGUI* GetScrollingGUI() const { return mScrolling; }
    virtual void SetForegroundColor(const QColor& inColor, bool inRedraw);
    virtual void SetBackgroundColor(const QColor& inColor, bool inRedraw);
    virtual void SetFrameColor(const QColor& inColor, bool inRedraw);
    const QColor& GetForegroundColor() const { return mForeground; }
    const QColor& GetBackgroundColor() const { return mBackground; }
    const QColor& GetFrameColor() const { return mFrame; }
    virtual void AudioFramesPerPixChanged(double inFramesPerPixel, double inImageWidth, bool inRedraw);
    virtual void ChangeFrameWindow(double inStart, double inEnd, bool inRedraw);
    virtual void ScrollFrameWindowBy(double inFrames, bool inRedraw);

    // The x of the bar's two ends: the visible range in the overview's
    // pixels, kept within the file (the scrolling view may show past its
    // end). Only meaningful with frames per pixel above 0.
    std::pair<double, double> GetBarEnds() const;

    double GetFrameStart() const { return mStart; }
    double GetFrameEnd() const { return mEnd; }
    double GetFramesPerPixel() const { return mFramesPerPixel; }
    bool IsDragging() const { return mDragging; }

    OSStatus StartTracking(const QPointF& inPoint, std::uint32_t inModifiers) override;
    OSStatus HotSpotAction(const QPointF& inPoint, const QPointF& inPrevious, bool inStillInPart,
                           std::uint32_t inModifiers) override;
    OSStatus EndTracking(std::int16_t inStartPart, std::int16_t inFinalPart, std::uint32_t inModifiers) override;
    // The cursor for the modifiers held: a hand while a drag would move the range.
    void ChooseCursor(std::uint32_t inModifiers);
    OSStatus AdjustMouse() override;
    // One wheel event: axis 0 horizontal, 1 vertical.
    OSStatus HandleMouseWheelMoved(int inAxis, int inDelta);

    void Draw(QPainter& ioPainter) override;

    // The scrolling view's visible range (its kMsgVisibleFramesChanged).
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;

protected:
    void Track(const QPointF& inPoint, int inClickCount) override;
    void wheelEvent(QWheelEvent* inEvent) override;

private:
    // A frame kept inside the file shown (or the overview's image).
    double ClampToFile(double inFrame) const;

    double mStart = 0.0;
    double mEnd = 0.0;
    double mAnchor = 0.0;
    // The range the scrolling view showed when the drag began.
    double mShownStart = 0.0;
    double mShownEnd = 0.0;
    std::uint32_t mMoveMode = 0;
    bool mDragging = false;
    QColor mForeground = kDefaultForegroundColor;
    QColor mBackground = kDefaultBackgroundColor;
    QColor mFrame = kDefaultFrameColor;
    CXWaveformGUI* mScrolling = nullptr;
    double mFramesPerPixel = 0.0;
    double mImageWidth = 0.0;
    int mClicks = 0;
    std::uint64_t mLastClickMs = 0;
    QPointF mLastClickPoint;
};
