/*
 * Paints the corner in one pass from top to bottom: the image's height becomes the row where the
 * fill and the two edge lines start, or row 0 without an image.
 */
#include "CXRulerCornerView.h"

#include <algorithm>

#include <QPainter>

namespace {
// 0x8D00 of 0xFFFF.
const QColor kLeftLineGrey = QColor::fromRgba64(0x8D00, 0x8D00, 0x8D00);
} // namespace

void CXRulerCornerView::Draw(QPainter& ioPainter)
{
    if (GetWaveformView() == nullptr)
        return;
    ioPainter.save();
    const QImage& image = GetImage();
    int top = 0;
    if (!image.isNull()) {
        ioPainter.drawImage(QPoint(0, 0), image);
        top = image.height();
    }
    // Comes to 0 when the image is at least as tall as the view; then neither fill nor lines are
    // drawn.
    const int remaining = std::max(0, height() - top);
    if (remaining > 0) {
        ioPainter.setRenderHint(QPainter::Antialiasing, false);
        const RGBColor& back = GetBackgroundColor();
        ioPainter.fillRect(QRect(0, top, width(), remaining), QColor::fromRgba64(back.red, back.green, back.blue));
        ioPainter.setPen(QPen(kLeftLineGrey, 0));
        ioPainter.drawLine(0, top + 1, 0, height() - 1);
        ioPainter.setPen(QPen(Qt::black, 0));
        ioPainter.drawLine(width() - 2, top + 1, width() - 2, height() - 1);
    }
    ioPainter.restore();
}
