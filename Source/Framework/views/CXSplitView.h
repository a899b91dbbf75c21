#pragma once
// Two panes, A and B, side by side (vertical splitter, A on the left) or one
// above the other (horizontal splitter, A on top), with a splitter bar
// between them that the user drags. The panes are views the owner hands
// over (they become subviews); their frames follow one number, the split
// ratio: A gets (length - splitter) x ratio, truncated, B the rest. The
// splitter's thickness is the size of its image (VSplitter.png wide,
// HSplitter.png high), shared by every split view. Placeholder properties
// (creator splW): B001 vertical (default true), B002 ratio (default 0.5,
// clamped to 0..1).

#include <cstdint>

#include <QPointer>
#include <QRect>

#include "CXView.h"
#include "CXViewPrms.h"

struct CXSplitViewPrms : CXViewPrms {
    bool mVertical = true;
    double mRatio = 0.5;

    OSStatus GetProperties(const QObject* inPlaceholder) override;
    void PrepareInitialize(ParamBag& ioParams) const override;
};

// Control data of a split view.
constexpr OSType kSplitViewPaneA = TypeCode("sv_a");    // QWidget*
constexpr OSType kSplitViewPaneB = TypeCode("sv_b");    // QWidget*
constexpr OSType kSplitViewVertical = TypeCode("svot"); // std::uint8_t
constexpr OSType kSplitViewRatio = TypeCode("svsr");    // float
constexpr OSStatus kStatusDataSizeMismatch = -30591;

class CXSplitView : public CXView {
public:
    using Prms = CXSplitViewPrms;
    static constexpr const char* kClassName = "CXSplitView";
    static constexpr OSType kKind = TypeCode("splW");

    // Part codes.
    enum : std::int16_t { kPartNone = 0, kPartPaneA = 1, kPartSplitter = 2, kPartPaneB = 3 };

    explicit CXSplitView(QWidget* inParent = nullptr);
    ~CXSplitView() override;
    OSType GetKind() const override { return kKind; }
    OSStatus Initialize(const ParamBag& inParams) override;
    // Loads the shared splitter images when no split view has.
    OSStatus FinishCreate(QWidget* inPlaceholder) override;

    // 'nilP' for null.
    virtual OSStatus SetSubViewA(QWidget* inView);
    virtual OSStatus SetSubViewB(QWidget* inView);
    QWidget* GetSubViewA() const { return mPaneA; }
    QWidget* GetSubViewB() const { return mPaneB; }
    // Control data: a null pointer answers 0 and changes nothing; a size
    // other than the tag's answers kStatusDataSizeMismatch.
    OSStatus SetData(OSType inTag, const void* inData, std::size_t inSize);
    OSStatus GetData(OSType inTag, void* outData, std::size_t inSize, std::size_t* outSize) const;

    bool IsVertical() const { return mVertical; }
    float GetSplitRatio() const { return mRatio; }

    void CalculateRects(QRect* outA, QRect* outB, QRect* outSplitter) const;
    void SetSubViewBounds();
    static float GetVSplitterWidth();
    static float GetHSplitterHeight();
    std::int16_t HitTest(const QPointF& inPoint) const override;
    // The part of the last drag's release (2 when let go over the splitter).
    std::int16_t GetLastTrackPart() const { return mLastTrackPart; }

    void Draw(QPainter& ioPainter) override;

protected:
    void resizeEvent(QResizeEvent* inEvent) override;
    void mousePressEvent(QMouseEvent* inEvent) override;
    void mouseMoveEvent(QMouseEvent* inEvent) override;
    void mouseReleaseEvent(QMouseEvent* inEvent) override;

private:
    static void ReleaseImages();
    OSStatus AdoptPane(QPointer<QWidget>& ioPane, QWidget* inView);

    float mRatio = 0.5f;
    bool mVertical = false;
    QPointer<QWidget> mPaneA;
    QPointer<QWidget> mPaneB;
    bool mImageClient = false;
    // Dragging.
    bool mDragging = false;
    double mGrab = 0.0;
    double mFar = 0.0;
    double mLast = 0.0;
    std::int16_t mHilite = 0;
    std::int16_t mLastTrackPart = 0;
};
