#pragma once
// The rotary knob: a message slider drawn from a numbered series of
// pictures of Resources/Images (one per knob position: base name, number,
// ".jpg" for type 0 or ".png" for type 1, no extension for other types),
// turned by vertical and horizontal mouse motion (0.004 of the range per
// point: up and right turn it up). Properties under RotS: C001 first picture
// number, C002 number of pictures, C006 picture type, C003 base name.

#include <cstdint>
#include <string>

#include <QImage>

#include "CXMessageSlider.h"

struct CXRotarySliderPrms : CXMessageSliderPrms {
    std::int32_t mFirstPicture = 0;
    std::int32_t mPictureCount = 0;
    std::int32_t mPictureType = 0;
    std::string mBaseName;

    OSStatus GetProperties(const QObject* inPlaceholder) override;
    void PrepareInitialize(ParamBag& ioParams) const override;
};

class CXRotarySlider : public CXMessageSlider {
public:
    using Prms = CXRotarySliderPrms;
    static constexpr const char* kClassName = "CXRotarySlider";
    static constexpr OSType kKind = TypeCode("RotS");
    static constexpr float kTurnPerPoint = 0.004f;

    using CXMessageSlider::CXMessageSlider;
    OSType GetKind() const override { return kKind; }
    OSStatus Initialize(const ParamBag& inParams) override;

    OSStatus SetSliderPictures(const std::string& inBaseName, std::int32_t inFirst, std::int32_t inCount,
                               std::int32_t inType);
    // Loads the picture of the present value; -50 when it is not there.
    OSStatus AdjustActualPicture();
    void ReleasePictures() { mPicture = QImage(); }
    // The file name of the present value's picture (empty without pictures).
    std::string PictureName() const;
    bool HasPicture() const { return !mPicture.isNull(); }

    OSStatus RefreshSlider() override;
    void Draw(QPainter& ioPainter) override;
    OSStatus HotSpotAction(const QPointF& inPoint, const QPointF& inPrevious, bool inStillInPart,
                           std::uint32_t inModifiers) override;

private:
    std::string mBaseName;
    std::int32_t mFirstPicture = 0;
    std::int32_t mPictureCount = 0;
    std::int32_t mPictureType = 0;
    QImage mPicture;
};
