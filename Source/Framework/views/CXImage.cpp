/*
 * Carries an image name and kind from a placeholder's properties to the screen. GetProperties
 * fills the record, PrepareInitialize copies it into a parameter bag under the same two tags, and
 * Initialize reads them back and calls SetGraphics. That goes through LoadCachedPixmap, so views
 * naming the same image and kind share a cache entry, and Draw paints the pixmap kept.
 */
#include "CXImage.h"

#include <QPainter>
#include <QPixmapCache>

#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"

namespace {
constexpr OSType kTagB001 = TypeCode("B001");
constexpr OSType kTagB002 = TypeCode("B002");
} // namespace

OSStatus CXImagePrms::GetProperties(const QObject* inPlaceholder)
{
    const OSStatus status = CXViewPrms::GetProperties(inPlaceholder);
    return PlaceholderProperties(inPlaceholder, CXImage::kKind, status)
        .Text(kTagB001, mImageName)
        .Long(kTagB002, mImageKind)
        .Status();
}

void CXImagePrms::PrepareInitialize(ParamBag& ioParams) const
{
    CXViewPrms::PrepareInitialize(ioParams);
    ioParams.SetPStr(kTagB001, mImageName);
    ioParams.SetLong(kTagB002, mImageKind);
}

CXImage::CXImage(QWidget* inParent) : CXScrollableView(inParent) {}

OSStatus CXImage::Initialize(const ParamBag& inParams)
{
    const OSStatus status = CXScrollableView::Initialize(inParams);
    if (status != kStatusNoErr)
        return status;
    const auto name = inParams.GetPStr(kTagB001);
    const auto kind = inParams.GetLong(kTagB002);
    if (name && kind)
        SetGraphics(*name, *kind); // a missing image leaves the view without one
    return kStatusNoErr;
}

OSStatus CXImage::LoadCachedPixmap(const std::string& inName, std::int32_t inKind, QPixmap& outPixmap)
{
    outPixmap = QPixmap();
    if (inName.empty())
        return kStatusNoErr;
    // The kind is part of the key, so one name asked for as kind 0 and as kind 1 makes two
    // entries.
    const QString key = QStringLiteral("velmora-image:%1:%2").arg(QString::fromStdString(inName)).arg(inKind);
    if (QPixmapCache::find(key, &outPixmap))
        return kStatusNoErr;
    QImage image;
    const OSStatus status = LoadCGImageFromMainBundle(inName, image, inKind);
    // A null image counts as a failure even when the loader reports success. Nothing is cached
    // then, so the next call tries again.
    if (status != kStatusNoErr || image.isNull())
        return status != kStatusNoErr ? status : kStatusParamErr;
    outPixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(key, outPixmap);
    return kStatusNoErr;
}

OSStatus CXImage::SetGraphics(const std::string& inName, std::int32_t inKind)
{
    mImage = QPixmap();
    const OSStatus status = LoadCachedPixmap(inName, inKind, mImage);
    // Repaints after a failure too, because the old image is already gone.
    update();
    return status;
}

void CXImage::Draw(QPainter& ioPainter)
{
    if (!mImage.isNull())
        ioPainter.drawPixmap(rect(), mImage);
    DrawText(ioPainter);
}
