/*
 * Gives tool buttons that open a menu on a plain press their own room for the arrow, beside the
 * name. sizeFromContents widens the button by ArrowPlace, and drawComplexControl keeps the same
 * width free of the label and draws the arrow in it, so the two must use the same test and
 * measure. Other controls go to the base style unchanged. Apart from that, the toolbar extension
 * icons are handed out as deferred icons.
 */
#include "CXMenuButtonStyle.h"

#include <algorithm>

#include <QApplication>
#include <QPointer>
#include <QStyleOptionToolButton>

#include "CXDeferredIconEngine.h"

namespace {

constexpr int kSmallestArrow = 5;

} // namespace

CXMenuButtonStyle::CXMenuButtonStyle(QStyle* inBase) : QProxyStyle(inBase) {}

void CXMenuButtonStyle::InstallOnApplication()
{
    // Setting a style needs a QApplication; a plain core application has none, and before any
    // application exists the instance is null.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    // Keeps a second call from replacing the style already installed. QApplication owns the style
    // it is given.
    if (dynamic_cast<CXMenuButtonStyle*>(QApplication::style()) != nullptr)
        return;
    QApplication::setStyle(new CXMenuButtonStyle);
}

bool CXMenuButtonStyle::HasInstantMenu(const QStyleOptionToolButton& inButton)
{
    // A button with MenuButtonPopup has a separate arrow section, which the base style draws.
    return (inButton.features & QStyleOptionToolButton::HasMenu) != 0 &&
           (inButton.features & QStyleOptionToolButton::MenuButtonPopup) == 0;
}

int CXMenuButtonStyle::ArrowSize(const QStyleOption* inOption, const QWidget* inWidget) const
{
    // An indicator of 12 gives an arrow of 7; one of 8 would give 3 and is raised to 5.
    return std::max(kSmallestArrow, pixelMetric(PM_MenuButtonIndicator, inOption, inWidget) - 5);
}

int CXMenuButtonStyle::ArrowPlace(const QStyleOption* inOption, const QWidget* inWidget) const
{
    // One gap lies between label and arrow, the other between arrow and frame.
    return ArrowSize(inOption, inWidget) + 2 * kAir;
}

void CXMenuButtonStyle::drawComplexControl(ComplexControl inControl, const QStyleOptionComplex* inOption,
                                           QPainter* inPainter, const QWidget* inWidget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(inOption);
    if (inControl != CC_ToolButton || button == nullptr || !HasInstantMenu(*button)) {
        QProxyStyle::drawComplexControl(inControl, inOption, inPainter, inWidget);
        return;
    }
    // The frame and the face as the base style draws them, without the name
    // or the arrow.
    QStyleOptionToolButton face = *button;
    // With this flag set the base style could draw a menu arrow of its own under ours.
    face.features &= ~QStyleOptionToolButton::HasMenu;
    face.text.clear();
    face.icon = QIcon();
    face.arrowType = Qt::NoArrow;
    QProxyStyle::drawComplexControl(inControl, &face, inPainter, inWidget);

    const int frame = pixelMetric(PM_DefaultFrameWidth, button, inWidget);
    const int place = ArrowPlace(button, inWidget);
    const QRect inside = button->rect.adjusted(frame, frame, -frame, -frame);
    QStyleOptionToolButton label = *button;
    label.features &= ~QStyleOptionToolButton::HasMenu;
    // Laid out for left-to-right and then mirrored by visualRect, so in right-to-left layouts the
    // arrow's room is on the left.
    label.rect = visualRect(button->direction, button->rect, inside.adjusted(0, 0, -place, 0));
    if ((button->state & (State_Sunken | State_On)) != 0) {
        label.rect.translate(pixelMetric(PM_ButtonShiftHorizontal, button, inWidget),
                             pixelMetric(PM_ButtonShiftVertical, button, inWidget));
    }
    drawControl(CE_ToolButtonLabel, &label, inPainter, inWidget);

    const int size = ArrowSize(button, inWidget);
    // Copies just the common part of the option, which carries the state, palette and direction
    // the arrow is drawn with.
    QStyleOption arrow = *button;
    arrow.rect = visualRect(button->direction, button->rect,
                            QRect(inside.right() + 1 - kAir - size, inside.center().y() - size / 2 + 1, size, size));
    drawPrimitive(PE_IndicatorArrowDown, &arrow, inPainter, inWidget);
}

QSize CXMenuButtonStyle::sizeFromContents(ContentsType inType, const QStyleOption* inOption, const QSize& inSize,
                                          const QWidget* inWidget) const
{
    QSize size = QProxyStyle::sizeFromContents(inType, inOption, inSize, inWidget);
    const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(inOption);
    // Only the width grows, by exactly what drawing takes away from the label.
    if (inType == CT_ToolButton && button != nullptr && HasInstantMenu(*button))
        size.rwidth() += ArrowPlace(inOption, inWidget);
    return size;
}

QIcon CXMenuButtonStyle::standardIcon(StandardPixmap inIcon, const QStyleOption* inOption,
                                      const QWidget* inWidget) const
{
    if ((inIcon != SP_ToolBarHorizontalExtensionButton && inIcon != SP_ToolBarVerticalExtensionButton) ||
        inOption != nullptr)
        return QProxyStyle::standardIcon(inIcon, inOption, inWidget);
    // Made without the widget, which may be gone by then (the arrows do not
    // depend on it), and by no style once the base style is gone.
    const QPointer<QStyle> base(baseStyle());
    // The base style is asked directly; this style, asked without an option, would only return
    // another deferred icon. The QIcon owns the engine.
    return QIcon(new CXDeferredIconEngine([base, inIcon] { return base ? base->standardIcon(inIcon) : QIcon(); }));
}
