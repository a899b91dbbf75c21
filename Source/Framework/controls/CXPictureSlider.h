#pragma once
// A linear slider drawn from pictures of Resources/Images: a base picture
// (the track) stretched over the view and a knob picture moving along it,
// with an optional picture of the knob while held. Vertical (value grows
// upwards) unless horizontal; the knob is scaled with the view in proportion
// to the base picture unless the resize flag is clear. The pointer moves the
// knob by its own movement while held; a press on the track beside the knob
// makes it jump towards the press. Properties under PctS: C001 base, C002
// knob, C003 pressed-knob picture names, C004 resize knob, C005 horizontal,
// C006 picture format (0 JPEG, 1 PNG, other any format).

#include <cstdint>
#include <string>

#include <QImage>
#include <QRectF>

#include "CXMessageSlider.h"

struct CXPictureSliderPrms : CXMessageSliderPrms {
    std::string mBaseImage;
    std::string mKnobImage;
    std::string mPressedKnobImage;
    bool mResizeKnob = true;
    bool mHorizontal = false;
    std::int32_t mImageKind = 0;

    OSStatus GetProperties(const QObject* inPlaceholder) override;
    void PrepareInitialize(ParamBag& ioParams) const override;
};

class CXPictureSlider : public CXMessageSlider {
public:
    using Prms = CXPictureSliderPrms;
    static constexpr const char* kClassName = "CXPictureSlider";
    static constexpr OSType kKind = TypeCode("PctS");

    using CXMessageSlider::CXMessageSlider;
    OSType GetKind() const override { return kKind; }
    OSStatus Initialize(const ParamBag& inParams) override;
    OSStatus FinishCreate(QWidget* inPlaceholder) override;

    // Loads the pictures (empty names: none); the first failure is answered,
    // what loaded before it stays.
    OSStatus SetGraphics(const std::string& inBase, const std::string& inKnob, const std::string& inPressedKnob,
                         std::int32_t inKind);
    // The same with pictures in hand.
    void SetGraphics(const QImage& inBase, const QImage& inKnob, const QImage& inPressedKnob);
    void ReleaseGraphics();
    void SetResizeSliderFlag(bool inFlag) { mResizeKnob = inFlag; }
    void SetHorizontal(bool inFlag) { mHorizontal = inFlag; }
    bool IsHorizontal() const { return mHorizontal; }
    void AdjustBaseAndSliderRects();
    bool PointInKnob(const QPointF& inPoint) const { return HitTest(inPoint) == 2; }
    const QRectF& GetKnobRect() const { return mKnobRect; }
    const QRectF& GetBaseRect() const { return mBaseRect; }
    // Points to value: 1 / the knob's travel; 0 when the knob cannot move.
    float GetFactor() const { return mFactor; }

    // 2 on the knob, 1 on the base, 0 outside.
    std::int16_t HitTest(const QPointF& inPoint) const override;
    void Draw(QPainter& ioPainter) override;
    OSStatus RefreshSlider() override;
    OSStatus StartTracking(const QPointF& inPoint, std::uint32_t inModifiers) override;
    OSStatus HotSpotAction(const QPointF& inPoint, const QPointF& inPrevious, bool inStillInPart,
                           std::uint32_t inModifiers) override;
    OSStatus EndTracking(std::int16_t inStartPart, std::int16_t inFinalPart, std::uint32_t inModifiers) override;

protected:
    void resizeEvent(QResizeEvent* inEvent) override;

private:
    QImage mBase;
    QImage mKnob;
    QImage mPressedKnob;
    QRectF mBaseRect;
    QRectF mKnobRect;
    float mFactor = 0.0f;
    float mTravel = 0.0f; // 1 / factor: points the knob can move
    float mGrabOffset = 0.0f;
    bool mResizeKnob = true;
    bool mHorizontal = false;
    bool mPressed = false;
};
