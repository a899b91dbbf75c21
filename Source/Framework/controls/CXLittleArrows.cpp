/*
 * Turns presses of two child buttons into calls of Trigger, which does nothing until an action is
 * set. A held button emits pressed again after 500 ms and then every 50 ms.
 */
#include "CXLittleArrows.h"

#include <QToolButton>

CXLittleArrows::CXLittleArrows(QWidget* inParent)
    : QWidget(inParent), mUp(new QToolButton(this)), mDown(new QToolButton(this))
{
    mUp->setArrowType(Qt::UpArrow);
    mDown->setArrowType(Qt::DownArrow);
    for (QToolButton* each : {mUp, mDown}) {
        each->setAutoRepeat(true);
        each->setAutoRepeatDelay(500);
        each->setAutoRepeatInterval(50);
        // A press leaves the keyboard focus where it was.
        each->setFocusPolicy(Qt::NoFocus);
    }
    QObject::connect(mUp, &QToolButton::pressed, this, [this] { Trigger(kPartUp); });
    QObject::connect(mDown, &QToolButton::pressed, this, [this] { Trigger(kPartDown); });
    resize(13, 22);
}

void CXLittleArrows::Trigger(std::int16_t inPart)
{
    if (mAction)
        mAction(inPart);
}

void CXLittleArrows::resizeEvent(QResizeEvent*)
{
    const int half = height() / 2;
    mUp->setGeometry(0, 0, width(), half);
    // The lower button takes the odd pixel: a height of 23 splits into 11 and 12.
    mDown->setGeometry(0, half, width(), height() - half);
}
