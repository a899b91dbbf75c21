#pragma once
// The base of the program's controls: a value clamped to minimum and maximum
// and mouse tracking in steps. A press inside the control starts tracking
// (StartTracking); while the button is held every mouse move and, when the
// mouse rests, a timer firing after the time-out (0.1 s) run HotSpotAction
// with the point, the previous point and whether the point is still in the
// pressed part; the release runs a last step and EndTracking with the part
// where the mouse was let go (0 outside). A double click broadcasts the
// double-click message before tracking starts.
// The keyboard: a control that takes the focus by Tab shows a focus frame
// and takes the keys it uses (UsesKey), without modifiers; every other key
// goes on to its window. A control that Space presses (SetSpacePresses)
// tracks the press and the release of the key as a click in its middle.

#include <cstdint>

#include <QPointF>
#include <Qt>

#include "CXScrollableView.h"

class QTimer;

class CXControl : public CXScrollableView {
public:
    explicit CXControl(QWidget* inParent = nullptr);
    ~CXControl() override;

    void SetValue(std::int32_t inValue, bool inForce = false) override;

    void SetMouseTrackingTimeOut(double inSeconds);
    double GetMouseTrackingTimeOut() const { return mTimeOut; }
    void SetDoubleClickMessage(std::int32_t inMessage) { mDoubleClickMessage = inMessage; }
    std::int32_t GetDoubleClickMessage() const { return mDoubleClickMessage; }

    virtual OSStatus StartTracking(const QPointF& inPoint, std::uint32_t inModifiers);
    // Nonzero stops the tracking.
    virtual OSStatus HotSpotAction(const QPointF& inPoint, const QPointF& inPrevious, bool inStillInPart,
                                   std::uint32_t inModifiers);
    virtual OSStatus EndTracking(std::int16_t inStartPart, std::int16_t inFinalPart, std::uint32_t inModifiers);
    virtual OSStatus DoDoubleClick(std::int16_t inPart);

    // Space presses the control; it then takes the focus by Tab.
    void SetSpacePresses(bool inPresses);
    bool GetSpacePresses() const { return mSpacePresses; }
    // Whether the control acts on the key when it has the focus.
    bool UsesKey(int inKey, Qt::KeyboardModifiers inModifiers) const override;

    bool IsTracking() const { return mTracking; }
    // One step of a press held still, as the time-out timer runs it; tests
    // call it to count steps without waiting.
    void TrackingTimeOut() { TrackStep(mPoint); }
    // The event time in seconds, from the tick clock (1/60 s).
    static double GetCurrentEventTime();

protected:
    // The point tracking works with for a mouse position in the view (the
    // view's own coordinates unless a control tracks in others).
    virtual QPointF TrackingPoint(const QPointF& inLocal) const { return inLocal; }
    // A press with its click count (1 or 2); the text control overrides it.
    virtual void Track(const QPointF& inPoint, int inClickCount);
    // The tracking steps; also usable by subclasses that track themselves.
    void BeginTracking(const QPointF& inPoint);
    void TrackStep(const QPointF& inPoint);
    void FinishTracking(const QPointF& inPoint);
    void UpdateFocusFrame();

    // A key UsesKey answered for: pressed (again when the key repeats) and
    // released. The base presses and lets go with Space.
    virtual void KeyDown(int inKey, bool inRepeat);
    virtual void KeyUp(int inKey);

    // Whether the control draws the focus frame.
    bool ShowsFocus() const;
    void paintEvent(QPaintEvent* inEvent) override;
    void keyPressEvent(QKeyEvent* inEvent) override;
    void keyReleaseEvent(QKeyEvent* inEvent) override;
    void focusInEvent(QFocusEvent* inEvent) override;
    void focusOutEvent(QFocusEvent* inEvent) override;
    void mousePressEvent(QMouseEvent* inEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* inEvent) override;
    void mouseMoveEvent(QMouseEvent* inEvent) override;
    void mouseReleaseEvent(QMouseEvent* inEvent) override;

private:
    double mTimeOut = 0.1;
    std::int32_t mDoubleClickMessage = 0;
    bool mTracking = false;
    bool mSpacePresses = false;
    bool mKeyTracking = false; // the tracking runs for Space held down
    std::int16_t mStartPart = 0;
    std::int16_t mCurrentPart = 0;
    QPointF mPoint;
    QTimer* mTimer = nullptr;
};
