#pragma once
// The application's style for buttons that open a menu at a click (a tool
// button in instant-popup mode, "Zoom", "Slot", "Chain"): the down arrow
// gets a place of its own at the right of the button, the name is centred in
// what is left, and the button's natural width grows by that place. The base
// style draws the arrow over the name's right end otherwise. Everything else
// is drawn by the base style unchanged.

#include <QProxyStyle>

class QStyleOptionToolButton;

class CXMenuButtonStyle : public QProxyStyle {
public:
    // Air between the name and the arrow, and between the arrow and the frame.
    static constexpr int kAir = 4;

    explicit CXMenuButtonStyle(QStyle* inBase = nullptr);

    // Installs the style on the application once (QApplication takes it);
    // no-op without a widget application or when it is installed already.
    static void InstallOnApplication();

    void drawComplexControl(ComplexControl inControl, const QStyleOptionComplex* inOption, QPainter* inPainter,
                            const QWidget* inWidget = nullptr) const override;
    QSize sizeFromContents(ContentsType inType, const QStyleOption* inOption, const QSize& inSize,
                           const QWidget* inWidget = nullptr) const override;
    // The extension arrows of menu bars and tool bars are read from their
    // image files when first drawn: every menu bar asks for its arrow as it
    // is made, and most never show it.
    QIcon standardIcon(StandardPixmap inIcon, const QStyleOption* inOption = nullptr,
                       const QWidget* inWidget = nullptr) const override;

private:
    static bool HasInstantMenu(const QStyleOptionToolButton& inButton);
    // The side of the square the arrow is drawn in.
    int ArrowSize(const QStyleOption* inOption, const QWidget* inWidget) const;
    // The width taken at the right for the arrow and the air on both sides.
    int ArrowPlace(const QStyleOption* inOption, const QWidget* inWidget) const;
};
