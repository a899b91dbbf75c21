#pragma once
// Whether a view drawn again over a part of its own picture gives the same
// pixels there: a repaint that starts inside the view (a scroll, an exposed
// strip) must join its first columns to those before it as a full paint does.

#include <functional>

#include <QImage>
#include <QPainter>
#include <QRect>
#include <gtest/gtest.h>

inline ::testing::AssertionResult RepaintsAsAWhole(const QImage& inWhole, const QRect& inPart,
                                                   const std::function<void(QPainter&, const QRect&)>& inDraw)
{
    const QImage whole = inWhole.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage part = whole;
    {
        QPainter painter(&part);
        inDraw(painter, inPart);
    }
    for (int y = inPart.top(); y <= inPart.bottom(); ++y)
        for (int x = inPart.left(); x <= inPart.right(); ++x)
            if (part.pixel(x, y) != whole.pixel(x, y))
                return ::testing::AssertionFailure()
                       << "a repaint from column " << inPart.left() << " differs at " << x << "," << y;
    return ::testing::AssertionSuccess();
}
