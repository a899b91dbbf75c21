#include "CWaveformBars.h"

#include <algorithm>
#include <climits>

#include <QPainter>

namespace {

// One pixel of row inY: the column's colour where its bar covers the row,
// else transparent. Without a branch, so that a row is filled several
// pixels at a time.
inline QRgb BarPixel(int inY, int inTop, int inBottom, QRgb inColour)
{
    const auto y = static_cast<unsigned>(inY);
    const auto top = static_cast<unsigned>(inTop);
    const QRgb inside = y - top <= static_cast<unsigned>(inBottom) - top;
    return inColour & (0u - inside);
}

// Row inY of the picture, eight columns at a time, then the rest.
void FillRow(QRgb* __restrict outPixels, const int* __restrict inTops, const int* __restrict inBottoms,
             const QRgb* __restrict inColours, int inColumns, int inY)
{
    constexpr int kGroup = 8;
    int x = 0;
    for (; x + kGroup <= inColumns; x += kGroup)
        for (int k = 0; k < kGroup; ++k)
            outPixels[x + k] = BarPixel(inY, inTops[x + k], inBottoms[x + k], inColours[x + k]);
    for (; x < inColumns; ++x)
        outPixels[x] = BarPixel(inY, inTops[x], inBottoms[x], inColours[x]);
}

} // namespace

void CWaveformBars::Begin(int inLeft, int inColumns)
{
    mLeft = inLeft;
    const auto columns = static_cast<std::size_t>(std::max(inColumns, 0));
    mTops.assign(columns, INT_MAX);
    mBottoms.assign(columns, INT_MIN);
    mColours.assign(columns, 0);
}

void CWaveformBars::Set(int inColumn, int inFrom, int inTo, QRgb inColour)
{
    if (inColumn < 0 || static_cast<std::size_t>(inColumn) >= mColours.size())
        return;
    const auto at = static_cast<std::size_t>(inColumn);
    mTops[at] = std::min(inFrom, inTo);
    mBottoms[at] = std::max(inFrom, inTo);
    // A fully transparent colour leaves the column as it is, as a line would.
    mColours[at] = qAlpha(inColour) == 0 ? 0 : qPremultiply(inColour);
}

void CWaveformBars::Draw(QPainter& ioPainter)
{
    const int columns = static_cast<int>(mColours.size());
    int top = INT_MAX;
    int bottom = INT_MIN;
    for (int x = 0; x < columns; ++x) {
        if (mColours[static_cast<std::size_t>(x)] == 0)
            continue;
        top = std::min(top, mTops[static_cast<std::size_t>(x)]);
        bottom = std::max(bottom, mBottoms[static_cast<std::size_t>(x)]);
    }
    if (top > bottom)
        return;
    const int rows = bottom - top + 1;
    if (mPicture.width() < columns || mPicture.height() < rows)
        mPicture = QImage(std::max(columns, mPicture.width()), std::max(rows, mPicture.height()),
                          QImage::Format_ARGB32_Premultiplied);
    if (mPicture.isNull())
        return;
    const int* tops = mTops.data();
    const int* bottoms = mBottoms.data();
    const QRgb* colours = mColours.data();
    for (int row = 0; row < rows; ++row)
        FillRow(reinterpret_cast<QRgb*>(mPicture.scanLine(row)), tops, bottoms, colours, columns, top + row);
    ioPainter.drawImage(QPoint(mLeft, top), mPicture, QRect(0, 0, columns, rows));
}
