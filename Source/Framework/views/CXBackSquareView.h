#pragma once
// A framed background panel of any size from nine images of
// Resources/Images: four corners at their own size, four edges stretched
// along the sides and a centre stretched over the middle. With any of the
// nine missing nothing is drawn. The right column and the bottom row sit one
// point in from the right and bottom edges. Placeholder properties (creator
// bsVi): C001 to C009 the names (top-left, top, top-right, left, centre,
// right, bottom-left, bottom, bottom-right), C010 the image kind.

#include <array>
#include <cstdint>
#include <string>

#include <QPixmap>

#include "CXControl.h"
#include "CXViewPrms.h"

struct CXBackSquareViewPrms : CXViewPrms {
    std::array<std::string, 9> mNames;
    std::int32_t mImageKind = 0;

    OSStatus GetProperties(const QObject* inPlaceholder) override;
    void PrepareInitialize(ParamBag& ioParams) const override;
};

class CXBackSquareView : public CXControl {
public:
    using Prms = CXBackSquareViewPrms;
    static constexpr const char* kClassName = "CXBackSquareView";
    static constexpr OSType kKind = TypeCode("bsVi");

    explicit CXBackSquareView(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus Initialize(const ParamBag& inParams) override;

    // Loads the nine places in order; an empty name empties its place. The
    // first failure stops the walk and is answered: the places before it
    // hold their new images, those after it keep theirs.
    virtual OSStatus SetGraphics(const std::array<std::string, 9>& inNames, std::int32_t inKind);
    bool HasImage(std::size_t inPlace) const { return inPlace < 9 && !mImages[inPlace].isNull(); }

    void Draw(QPainter& ioPainter) override;
    // Where each of the nine is drawn in a view of the size (for tests and
    // Draw); empty rectangles are not drawn.
    std::array<QRect, 9> PieceRects(int inWidth, int inHeight) const;

private:
    std::array<QPixmap, 9> mImages;
};
