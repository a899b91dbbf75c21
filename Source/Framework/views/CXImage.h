#pragma once
// A scrollable view that draws one image of Resources/Images stretched over
// its bounds, with the view's title on top. Placeholder properties (creator
// cImg): B001 image name, B002 image kind (0 JPEG, 1 PNG, other: any format
// Qt reads). Images are shared through QPixmapCache.

#include <cstdint>
#include <string>

#include <QPixmap>

#include "CXScrollableView.h"
#include "CXViewPrms.h"

struct CXImagePrms : CXViewPrms {
    std::string mImageName;
    std::int32_t mImageKind = 0;

    OSStatus GetProperties(const QObject* inPlaceholder) override;
    void PrepareInitialize(ParamBag& ioParams) const override;
};

class CXImage : public CXScrollableView {
public:
    using Prms = CXImagePrms;
    static constexpr const char* kClassName = "CXImage";
    static constexpr OSType kKind = TypeCode("cImg");

    explicit CXImage(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus Initialize(const ParamBag& inParams) override;

    // Replaces the image; an empty name leaves none (0). A missing or
    // undecodable image leaves none and answers the loader's status.
    virtual OSStatus SetGraphics(const std::string& inName, std::int32_t inKind);
    bool HasImage() const { return !mImage.isNull(); }

    void Draw(QPainter& ioPainter) override;

    // An image of Resources/Images through QPixmapCache: 0, or the loader's
    // status (the pixmap is then null).
    static OSStatus LoadCachedPixmap(const std::string& inName, std::int32_t inKind, QPixmap& outPixmap);

private:
    QPixmap mImage;
};
