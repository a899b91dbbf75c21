#include "CXPictureSlider.h"

#include <QPainter>

#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"

namespace {
constexpr OSType kCreator = TypeCode("PctS");
}

OSStatus CXPictureSliderPrms::GetProperties(const QObject* inPlaceholder)
{
    return PlaceholderProperties(inPlaceholder, kCreator, CXViewPrms::GetProperties(inPlaceholder))
        .Text(TypeCode("C001"), mTrackImage)
        .Text(TypeCode("C002"), mThumbImage)
        .Long(TypeCode("C003"), mImageKind)
        .Status();
}

void CXPictureSliderPrms::PrepareInitialize(ParamBag& ioParams) const
{
    CXViewPrms::PrepareInitialize(ioParams);
    ioParams.SetPStr(TypeCode("C001"), mTrackImage);
    ioParams.SetPStr(TypeCode("C002"), mThumbImage);
    ioParams.SetLong(TypeCode("C003"), mImageKind);
}

OSStatus CXPictureSlider::Initialize(const ParamBag& inParams)
{
    const OSStatus status = CXMessageSlider::Initialize(inParams);
    if (status != kStatusNoErr)
        return status;
    const std::int32_t kind = inParams.GetLong(TypeCode("C003")).value_or(1);
    if (const auto track = inParams.GetPStr(TypeCode("C001")))
        LoadCGImageFromMainBundle(*track, mTrack, kind);
    if (const auto thumb = inParams.GetPStr(TypeCode("C002")))
        LoadCGImageFromMainBundle(*thumb, mThumb, kind);
    return kStatusNoErr;
}

void CXPictureSlider::Draw(QPainter& ioPainter)
{
    if (mTrack.isNull() || mThumb.isNull()) {
        CXMessageSlider::Draw(ioPainter);
        return;
    }
    ioPainter.drawImage(QRectF(rect()), mTrack);
    const double position = GetSliderNormValue();
    if (IsVertical()) {
        const double y = (1.0 - position) * (height() - mThumb.height());
        ioPainter.drawImage(QPointF((width() - mThumb.width()) / 2.0, y), mThumb);
    } else {
        const double x = position * (width() - mThumb.width());
        ioPainter.drawImage(QPointF(x, (height() - mThumb.height()) / 2.0), mThumb);
    }
}
