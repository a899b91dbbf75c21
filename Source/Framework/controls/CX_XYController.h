#pragma once
// A small drag handle: while dragged it broadcasts the mouse motion of each
// tracking step as its value message, a pair of floats (points right, points
// up; an axis that is off counts 0; no broadcast when both are 0), with its
// first message at the press and its last message at the release. Positions
// are taken in window coordinates, so the motion stays right while the owner
// moves the handle along. Drawn as a dark disc in a light ring unless it has
// button pictures; an invisible handle draws nothing but still works.
// Tab reaches a handle with an axis on; with the focus, each press of an
// arrow along an axis that is on moves it by one point, as a drag of one
// point would (first message, the motion, last message).

#include <cstdint>

#include "CXButton.h"

struct XYMotion {
    float horizontal = 0.0f; // points, positive to the right
    float vertical = 0.0f;   // points, positive upwards
};

class CX_XYController : public CXButton {
public:
    using Prms = CXButtonPrms;
    static constexpr const char* kClassName = "CX_XYController";
    static constexpr OSType kKind = TypeCode("xyCt");

    explicit CX_XYController(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }

    using CXButton::Initialize;
    OSStatus Initialize(bool inXEnabled, bool inYEnabled, bool inVisible);
    bool IsXEnabled() const { return mXEnabled; }
    bool IsYEnabled() const { return mYEnabled; }
    bool IsInvisible() const { return mInvisible; }
    OSStatus SetXEnabled(bool inFlag);
    OSStatus SetYEnabled(bool inFlag);
    OSStatus MakeItInvisible(bool inFlag);

    OSStatus AdjustMouse() override;
    void Draw(QPainter& ioPainter) override;
    OSStatus StartTracking(const QPointF& inPoint, std::uint32_t inModifiers) override;
    OSStatus HotSpotAction(const QPointF& inPoint, const QPointF& inPrevious, bool inStillInPart,
                           std::uint32_t inModifiers) override;
    OSStatus EndTracking(std::int16_t inStartPart, std::int16_t inFinalPart, std::uint32_t inModifiers) override;

    // The arrows along the axes that are on.
    bool UsesKey(int inKey, Qt::KeyboardModifiers inModifiers) const override;

protected:
    QPointF TrackingPoint(const QPointF& inLocal) const override;
    void KeyDown(int inKey, bool inRepeat) override;

private:
    // The handle takes the focus by Tab while an axis is on.
    void AdjustFocus();

private:
    bool mXEnabled = true;
    bool mYEnabled = true;
    bool mInvisible = false;
};
