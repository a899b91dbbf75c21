/*
 * Nine image names and a kind pass from the placeholder's properties through a ParamBag to
 * Initialize, which loads them with SetGraphics; Draw then stretches them into the rectangles of
 * PieceRects. The names, tags, images and rectangles share one order, row by row from the top left
 * at 0 to the bottom right at 8, so a change to one must be made in the others.
 */
#include "CXBackSquareView.h"

#include <QPainter>

#include "CXImage.h"
#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"

namespace {
// The last character of the tag is its low byte, so place 0 gives C001 and place 8 gives C009.
// Counting on would not reach C010, which has its own constant.
OSType NameTag(std::size_t inPlace)
{
    return TypeCode("C001") + static_cast<OSType>(inPlace);
}
constexpr OSType kTagC010 = TypeCode("C010");
} // namespace

OSStatus CXBackSquareViewPrms::GetProperties(const QObject* inPlaceholder)
{
    PlaceholderProperties properties(inPlaceholder, CXBackSquareView::kKind, CXViewPrms::GetProperties(inPlaceholder));
    for (std::size_t i = 0; i < mNames.size(); ++i)
        properties.Text(NameTag(i), mNames[i]);
    return properties.Long(kTagC010, mImageKind).Status();
}

void CXBackSquareViewPrms::PrepareInitialize(ParamBag& ioParams) const
{
    CXViewPrms::PrepareInitialize(ioParams);
    for (std::size_t i = 0; i < mNames.size(); ++i)
        ioParams.SetPStr(NameTag(i), mNames[i]);
    ioParams.SetLong(kTagC010, mImageKind);
}

CXBackSquareView::CXBackSquareView(QWidget* inParent) : CXControl(inParent) {}

OSStatus CXBackSquareView::Initialize(const ParamBag& inParams)
{
    const OSStatus status = CXControl::Initialize(inParams);
    if (status != kStatusNoErr)
        return status;
    std::array<std::string, 9> names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto name = inParams.GetPStr(NameTag(i));
        if (!name)
            return kStatusNoErr; // without all ten the view has no images
        names[i] = *name;
    }
    // A failed load does not fail Initialize; the view exists but draws nothing while a place is
    // empty.
    if (const auto kind = inParams.GetLong(kTagC010))
        SetGraphics(names, *kind);
    return kStatusNoErr;
}

OSStatus CXBackSquareView::SetGraphics(const std::array<std::string, 9>& inNames, std::int32_t inKind)
{
    for (std::size_t i = 0; i < inNames.size(); ++i) {
        QPixmap image;
        const OSStatus status = CXImage::LoadCachedPixmap(inNames[i], inKind, image);
        if (status != kStatusNoErr)
            return status;
        mImages[i] = image;
    }
    update();
    return kStatusNoErr;
}

// With a width of 100 and corners 10 wide, x3 is 100 - 10 - 1 = 89: the right corner covers
// columns 89 to 98 and column 99 stays free. The top edge is 80 wide and covers 10 to 89, so the
// corner, drawn after it, lies over the shared column.
std::array<QRect, 9> CXBackSquareView::PieceRects(int inWidth, int inHeight) const
{
    auto w = [this](std::size_t inPlace) { return mImages[inPlace].width(); };
    auto h = [this](std::size_t inPlace) { return mImages[inPlace].height(); };
    const int W = inWidth;
    const int H = inHeight;
    const int x3 = W - w(2) - 1;
    const int x6 = W - w(5) - 1;
    const int y7 = H - h(6) - 1;
    const int x9 = W - w(8) - 1;
    auto sized = [](int inX, int inY, int inW, int inH) {
        // In a view too small for its corners an edge or the centre would get no size or a
        // negative one; it becomes an empty rectangle, which Draw skips.
        return inW > 0 && inH > 0 ? QRect(inX, inY, inW, inH) : QRect();
    };
    return {
        QRect(0, 0, w(0), h(0)),
        sized(w(0), 0, W - (w(0) + w(2)), h(1)),
        QRect(x3, 0, w(2), h(2)),
        sized(0, h(0), w(3), H - (h(0) + h(6))),
        sized(w(3), h(1), W - (w(3) + w(5)), H - (h(1) + h(7))),
        sized(x6, h(2), w(5), H - (h(2) + h(8))),
        QRect(0, y7, w(6), h(6)),
        sized(w(6), y7, W - (w(6) + w(8)), h(7)),
        QRect(x9, y7, w(8), h(8)),
    };
}

void CXBackSquareView::Draw(QPainter& ioPainter)
{
    // The sizes of the images determine the layout, so one missing image stops the whole drawing.
    for (const QPixmap& image : mImages)
        if (image.isNull())
            return;
    const std::array<QRect, 9> rects = PieceRects(width(), height());
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (!rects[i].isEmpty())
            ioPainter.drawPixmap(rects[i], mImages[i]);
}
