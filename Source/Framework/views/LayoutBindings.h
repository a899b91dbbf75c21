#pragma once
// Bindings keep a view at its distance from the sides of its parent when the
// parent is resized. They are the widget properties bindTop, bindLeft,
// bindBottom and bindRight (a nonzero kind or true binds that side): a view
// bound left and right stretches with its parent, one bound right only moves
// with the right edge; the same holds vertically. Nothing bound stays put.

#include <cstdint>

#include <QObject>
#include <QSize>

class QWidget;

struct ViewBindings {
    std::uint16_t top = 0;
    std::uint16_t left = 0;
    std::uint16_t bottom = 0;
    std::uint16_t right = 0;
};

class LayoutBindings : public QObject {
public:
    static ViewBindings Get(const QWidget* inView);
    // Stores the bindings and makes sure the parent applies them.
    static void Set(QWidget* inView, const ViewBindings& inBindings);
    // Makes the parent apply the bindings of its children on every resize
    // (once per parent).
    static void Watch(QWidget* inParent);

protected:
    bool eventFilter(QObject* inObject, QEvent* inEvent) override;

private:
    explicit LayoutBindings(QWidget* inParent);
    QSize mLastSize;
};
