#pragma once
// Frames one scrollable view and connects it to a horizontal and a vertical
// scroll bar of its window (QScrollBar widgets found by their IDs, signature
// 'sClV'). It keeps the bars in step with the content (range, page, value)
// and turns arrow, page and thumb actions into scrolling, live while the
// thumb is dragged. A QScrollBar counts in int: an image longer than that is
// shown at a scale, the smallest power of two that brings its maximum into
// int, so one bar unit is that many points. An arrow scrolls 5 bar units, a
// page the content's extent less one.
// Placeholder properties (creator sClV): C002 horizontal bar ID, C003
// vertical bar ID (negative: none); C001 and C004 are carried.

#include <cstdint>

#include "CReceiver.h"
#include "CXView.h"
#include "CXViewPrms.h"

class CXScrollableView;
class QScrollBar;

struct CXScrollerViewPrms : CXViewPrms {
    std::int32_t mC001 = 0;
    std::int32_t mHorizontalBarID = -1;
    std::int32_t mVerticalBarID = -1;
    bool mC004 = true;

    OSStatus GetProperties(const QObject* inPlaceholder) override;
    void PrepareInitialize(ParamBag& ioParams) const override;
};

// Scroll bar parts of an action.
enum : std::int16_t {
    kScrollPartLineUp = 20,
    kScrollPartLineDown = 21,
    kScrollPartPageUp = 22,
    kScrollPartPageDown = 23,
    kScrollPartThumb = 129,
};

class CXScrollerView : public CXView, public CReceiver {
public:
    using Prms = CXScrollerViewPrms;
    static constexpr const char* kClassName = "CXScrollerView";
    static constexpr OSType kKind = TypeCode("sClV");

    explicit CXScrollerView(QWidget* inParent = nullptr);
    ~CXScrollerView() override;
    OSType GetKind() const override { return kKind; }

    OSStatus Initialize(const ParamBag& inParams) override;
    // Finds the bars (moved into the scroller's superview) and binds the
    // scroller to its superview's four sides.
    OSStatus FinishCreate(QWidget* inPlaceholder) override;

    // Installs the content (not owned; a former content leaves); 'nilP' for null.
    virtual OSStatus InstallView(CXScrollableView* inView);
    CXScrollableView* GetInstalledView() const { return mContent; }
    virtual void AdjustScrollBars();
    virtual void SyncScrollBarsToScrollableView();
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void SubImageChanged(CXView* inSubview) override;
    // One step of an action on a bar (parts 20 to 23, 129).
    virtual OSStatus DoScrollAction(QScrollBar* inBar, std::int16_t inPart);

    // Bar units per point, each a power of two, at least 1.
    void SetScrollFactor(std::int64_t inX, std::int64_t inY);
    std::int64_t GetScrollFactorX() const { return mFactorX; }
    std::int64_t GetScrollFactorY() const { return mFactorY; }
    // The smallest power of two that brings a length into int.
    static std::int64_t FactorFor(std::int64_t inLength);

    QScrollBar* GetHorizontalBar() const { return mHorizontalBar; }
    QScrollBar* GetVerticalBar() const { return mVerticalBar; }
    // Bars given by code (a window without interface file).
    void SetScrollBars(QScrollBar* inHorizontal, QScrollBar* inVertical);

protected:
    void resizeEvent(QResizeEvent* inEvent) override;

private:
    void ConnectBar(QScrollBar* inBar);
    void AdjustBar(QScrollBar* inBar, std::int64_t inMaximum, std::int64_t inExtent, std::int64_t inPosition,
                   std::int64_t inFactor);

    CXScrollableView* mContent = nullptr;
    QScrollBar* mHorizontalBar = nullptr;
    QScrollBar* mVerticalBar = nullptr;
    std::int64_t mFactorX = 1;
    std::int64_t mFactorY = 1;
    bool mScrolling = false;
    Prms mPrms;
};
