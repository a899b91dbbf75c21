/*
 * Drawing and measuring requests go through Icon(), which runs the stored function on first use,
 * keeps the icon it returns and hands each request on to that icon.
 */
#include "CXDeferredIconEngine.h"

#include <utility>

#include <QPainter>

CXDeferredIconEngine::CXDeferredIconEngine(std::function<QIcon()> inMake) : mMake(std::move(inMake)) {}

const QIcon& CXDeferredIconEngine::Icon()
{
    // An empty function leaves a null QIcon here, so the optional is filled either way and this
    // engine does not try again.
    if (!mIcon)
        mIcon = mMake ? mMake() : QIcon();
    return *mIcon;
}

void CXDeferredIconEngine::paint(QPainter* inPainter, const QRect& inRect, QIcon::Mode inMode, QIcon::State inState)
{
    Icon().paint(inPainter, inRect, Qt::AlignCenter, inMode, inState);
}

QSize CXDeferredIconEngine::actualSize(const QSize& inSize, QIcon::Mode inMode, QIcon::State inState)
{
    return Icon().actualSize(inSize, inMode, inState);
}

QPixmap CXDeferredIconEngine::pixmap(const QSize& inSize, QIcon::Mode inMode, QIcon::State inState)
{
    return Icon().pixmap(inSize, inMode, inState);
}

QPixmap CXDeferredIconEngine::scaledPixmap(const QSize& inSize, QIcon::Mode inMode, QIcon::State inState,
                                           qreal inScale)
{
    return Icon().pixmap(inSize, inScale, inMode, inState);
}

QList<QSize> CXDeferredIconEngine::availableSizes(QIcon::Mode inMode, QIcon::State inState)
{
    return Icon().availableSizes(inMode, inState);
}

QString CXDeferredIconEngine::key() const { return QStringLiteral("CXDeferredIconEngine"); }

QIconEngine* CXDeferredIconEngine::clone() const
{
    auto* copy = new CXDeferredIconEngine(mMake);
    // A copy taken before the first use will run the function itself; one taken later starts with
    // the icon already made.
    copy->mIcon = mIcon;
    return copy;
}
