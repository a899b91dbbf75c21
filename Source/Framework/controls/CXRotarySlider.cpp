/*
 * Shows a value as one picture out of a numbered series and turns mouse motion into value changes.
 * PictureName maps the present value to a file name, AdjustActualPicture loads that file into the
 * single picture held, and Draw stretches it over the view. SetSliderPictures and RefreshSlider
 * both go through this load and ask for a repaint when it succeeds.
 */
#include "CXRotarySlider.h"

#include <cmath>

#include <QPainter>

#include "CAppError.h"
#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"

namespace {
constexpr OSType kCreator = TypeCode("RotS");
}

OSStatus CXRotarySliderPrms::GetProperties(const QObject* inPlaceholder)
{
    return PlaceholderProperties(inPlaceholder, kCreator, CXMessageSliderPrms::GetProperties(inPlaceholder))
        .Text(TypeCode("C003"), mBaseName)
        .Long(TypeCode("C001"), mFirstPicture)
        .Long(TypeCode("C002"), mPictureCount)
        .Long(TypeCode("C006"), mPictureType)
        .Status();
}

void CXRotarySliderPrms::PrepareInitialize(ParamBag& ioParams) const
{
    CXMessageSliderPrms::PrepareInitialize(ioParams);
    ioParams.SetPStr(TypeCode("C003"), mBaseName);
    ioParams.SetLong(TypeCode("C001"), mFirstPicture);
    ioParams.SetLong(TypeCode("C002"), mPictureCount);
    ioParams.SetLong(TypeCode("C006"), mPictureType);
}

OSStatus CXRotarySlider::Initialize(const ParamBag& inParams)
{
    const OSStatus status = CXMessageSlider::Initialize(inParams);
    if (status != kStatusNoErr)
        return status;
    // A picture that is not there leaves the knob blank; creation goes on.
    SetSliderPictures(inParams.GetPStr(TypeCode("C003")).value_or(""), inParams.GetLong(TypeCode("C001")).value_or(0),
                      inParams.GetLong(TypeCode("C002")).value_or(0), inParams.GetLong(TypeCode("C006")).value_or(0));
    return kStatusNoErr;
}

OSStatus CXRotarySlider::SetSliderPictures(const std::string& inBaseName, std::int32_t inFirst, std::int32_t inCount,
                                           std::int32_t inType)
{
    // The series is stored before loading because PictureName reads these fields. They stay after
    // a failed load, so a later RefreshSlider tries the same series again.
    mBaseName = inBaseName;
    mFirstPicture = inFirst;
    mPictureCount = inCount;
    mPictureType = inType;
    const OSStatus status = AdjustActualPicture();
    if (status != kStatusNoErr) {
        ReleasePictures();
        return status;
    }
    update();
    return kStatusNoErr;
}

std::string CXRotarySlider::PictureName() const
{
    if (mPictureCount <= 0)
        return {};
    // The value is spread over the steps between the pictures and rounded to the nearest one:
    // first number 100 with 31 pictures gives 115 at value 0.5 (15 steps) and 116 at 0.52 (15.6
    // steps). The 64-bit sums keep a large first number from overflowing.
    const double position = static_cast<double>(static_cast<float>(mPictureCount - 1)) * GetSliderNormValue();
    std::int64_t index = static_cast<std::int64_t>(mFirstPicture) + static_cast<std::int64_t>(std::floor(position + 0.5));
    const std::int64_t last = static_cast<std::int64_t>(mFirstPicture) + mPictureCount;
    if (index > last)
        index = last;
    const char* extension = mPictureType == 0 ? ".jpg" : (mPictureType == 1 ? ".png" : "");
    return mBaseName + std::to_string(index) + extension;
}

OSStatus CXRotarySlider::AdjustActualPicture()
{
    // Released before loading, so that a failure leaves no picture held rather than one of an
    // earlier value. A count of zero or less then ends as success without a picture.
    ReleasePictures();
    if (mPictureCount <= 0)
        return kStatusNoErr;
    const OSStatus status = LoadCGImageFromMainBundle(PictureName(), mPicture, mPictureType);
    if (status != kStatusNoErr) {
        mPicture = QImage();
        DoErrorDebug("CXRotarySlider::AdjustActualPicture() failed", status);
    }
    return status;
}

OSStatus CXRotarySlider::RefreshSlider()
{
    const OSStatus status = AdjustActualPicture();
    if (status == kStatusNoErr)
        update();
    return status;
}

void CXRotarySlider::Draw(QPainter& ioPainter)
{
    if (!mPicture.isNull())
        ioPainter.drawImage(QRectF(rect()), mPicture);
}

OSStatus CXRotarySlider::HotSpotAction(const QPointF& inPoint, const QPointF& inPrevious, bool, std::uint32_t)
{
    if (inPoint == inPrevious)
        return kStatusNoErr;
    // Both axes add up: 10 points up and 5 to the right give 0.04 + 0.02 = 0.06, while 10 up and
    // 10 to the left cancel out.
    float value = static_cast<float>(GetSliderNormValue());
    if (inPoint.y() != inPrevious.y())
        value += static_cast<float>(inPrevious.y() - inPoint.y()) * kTurnPerPoint;
    if (inPoint.x() != inPrevious.x())
        value += static_cast<float>(inPoint.x() - inPrevious.x()) * kTurnPerPoint;
    MoveSlider(value);
    update();
    return kStatusNoErr;
}
