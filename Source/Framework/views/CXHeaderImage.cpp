/*
 * Paints the inherited image and title first, then a line down column 0, so the border lies over
 * the picture.
 */
#include "CXHeaderImage.h"

#include <QPainter>

void CXHeaderImage::SetLeftBorderColor(const RGBColor& inColor)
{
    mLeftBorderColor = inColor;
    update();
}

void CXHeaderImage::Draw(QPainter& ioPainter)
{
    CXImage::Draw(ioPainter);
    ioPainter.save();
    ioPainter.setRenderHint(QPainter::Antialiasing, false);
    // Channels run from 0 to 65535: the default 7500 becomes about 0.114.
    ioPainter.setPen(QColor::fromRgbF(mLeftBorderColor.red / 65535.0f, mLeftBorderColor.green / 65535.0f,
                                      mLeftBorderColor.blue / 65535.0f));
    ioPainter.drawLine(0, 0, 0, height() - 1);
    ioPainter.restore();
}
