#pragma once
// A message slider drawn from two images of Resources/Images (the track and
// the thumb); without images it draws a plain track and thumb. Properties
// under PctS: C001 track image, C002 thumb image, C003 image kind.

#include <cstdint>
#include <string>

#include <QImage>

#include "CXMessageSlider.h"

struct CXPictureSliderPrms : CXViewPrms {
    std::string mTrackImage;
    std::string mThumbImage;
    std::int32_t mImageKind = 1;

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
    void Draw(QPainter& ioPainter) override;

private:
    QImage mTrack;
    QImage mThumb;
};
