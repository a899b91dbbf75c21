#pragma once
// An icon whose pictures are made the first time it is drawn or measured.
// Qt's styles read and decode their standard icons' image files when the
// icon is asked for, even for a button that is never shown (each menu bar
// makes its extension button at once): such an icon costs nothing until it
// is seen.

#include <functional>
#include <optional>

#include <QIcon>
#include <QIconEngine>

class CXDeferredIconEngine : public QIconEngine {
public:
    explicit CXDeferredIconEngine(std::function<QIcon()> inMake);

    void paint(QPainter* inPainter, const QRect& inRect, QIcon::Mode inMode, QIcon::State inState) override;
    QSize actualSize(const QSize& inSize, QIcon::Mode inMode, QIcon::State inState) override;
    QPixmap pixmap(const QSize& inSize, QIcon::Mode inMode, QIcon::State inState) override;
    QPixmap scaledPixmap(const QSize& inSize, QIcon::Mode inMode, QIcon::State inState, qreal inScale) override;
    QList<QSize> availableSizes(QIcon::Mode inMode, QIcon::State inState) override;
    QString key() const override;
    QIconEngine* clone() const override;

    // Whether the icon has been made (for tests).
    bool IsMade() const { return mIcon.has_value(); }

private:
    const QIcon& Icon();

    std::function<QIcon()> mMake;
    std::optional<QIcon> mIcon;
};
