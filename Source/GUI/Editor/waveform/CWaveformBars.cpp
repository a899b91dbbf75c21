#include "CWaveformBars.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QPaintEngine>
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

int CWaveformBars::RowsPerUnit(const QPainter& inPainter)
{
    // The engine's device: a widget drawn into a picture paints on the
    // picture, whatever the painter was opened on.
    const QPaintEngine* engine = inPainter.paintEngine();
    const QPaintDevice* device = engine != nullptr ? engine->paintDevice() : inPainter.device();
    if (device == nullptr)
        return 1;
    const qreal ratio = device->devicePixelRatio();
    const int whole = static_cast<int>(std::lround(ratio));
    return whole > 1 && std::abs(ratio - whole) < 1e-6 ? whole : 1;
}

void CWaveformBars::Begin(int inLeft, int inColumns, int inRowsPerUnit)
{
    mLeft = inLeft;
    mRowsPerUnit = std::max(inRowsPerUnit, 1);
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
    const int across = mRowsPerUnit;
    const int width = columns * across;
    if (mPicture.width() < width || mPicture.height() < rows)
        mPicture = QImage(std::max(width, mPicture.width()), std::max(rows, mPicture.height()),
                          QImage::Format_ARGB32_Premultiplied);
    if (mPicture.isNull())
        return;
    const int* tops = mTops.data();
    const int* bottoms = mBottoms.data();
    const QRgb* colours = mColours.data();
    if (across > 1) {
        Widen(across);
        tops = mWideTops.data();
        bottoms = mWideBottoms.data();
        colours = mWideColours.data();
    }
    for (int row = 0; row < rows; ++row)
        FillRow(reinterpret_cast<QRgb*>(mPicture.scanLine(row)), tops, bottoms, colours, width, top + row);
    if (across == 1) {
        mPicture.setDevicePixelRatio(1.0);
        ioPainter.drawImage(QPoint(mLeft, top), mPicture, QRect(0, 0, columns, rows));
        return;
    }
    // One pixel of the picture for each of the screen's.
    mPicture.setDevicePixelRatio(across);
    ioPainter.drawImage(QPointF(mLeft, static_cast<double>(top) / across), mPicture, QRectF(0, 0, width, rows));
}

void CWaveformBars::Widen(int inAcross)
{
    const std::size_t columns = mColours.size();
    const auto across = static_cast<std::size_t>(inAcross);
    mWideTops.resize(columns * across);
    mWideBottoms.resize(columns * across);
    mWideColours.resize(columns * across);
    for (std::size_t x = 0; x < columns; ++x)
        for (std::size_t k = 0; k < across; ++k) {
            mWideTops[x * across + k] = mTops[x];
            mWideBottoms[x * across + k] = mBottoms[x];
            mWideColours[x * across + k] = mColours[x];
        }
}
