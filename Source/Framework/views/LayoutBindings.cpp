/*
 * Stores bindings as widget properties and applies them from an event filter on the parent. Each
 * resize shifts or stretches the children by the change since the last size seen, so their places
 * must already suit the parent's size when watching starts.
 */
#include "LayoutBindings.h"

#include <QResizeEvent>
#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kWatcherProperty = "velmoraBindingsWatcher";

std::uint16_t Kind(const QWidget* inView, const char* inName)
{
    const QVariant value = inView->property(inName);
    if (!value.isValid())
        return 0;
    // A true counts as kind 1; any other value is read as a number, and text that is no number
    // gives 0, unbound.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    return static_cast<std::uint16_t>(value.toUInt());
}
} // namespace

ViewBindings LayoutBindings::Get(const QWidget* inView)
{
    return {Kind(inView, "bindTop"), Kind(inView, "bindLeft"), Kind(inView, "bindBottom"), Kind(inView, "bindRight")};
}

void LayoutBindings::Set(QWidget* inView, const ViewBindings& inBindings)
{
    inView->setProperty("bindTop", static_cast<unsigned>(inBindings.top));
    inView->setProperty("bindLeft", static_cast<unsigned>(inBindings.left));
    inView->setProperty("bindBottom", static_cast<unsigned>(inBindings.bottom));
    inView->setProperty("bindRight", static_cast<unsigned>(inBindings.right));
    if (inView->parentWidget() != nullptr)
        Watch(inView->parentWidget());
}

void LayoutBindings::Watch(QWidget* inParent)
{
    // The property marks a parent that has its filter. A second filter would add the same change
    // to each bound child twice.
    if (inParent == nullptr || inParent->property(kWatcherProperty).isValid())
        return;
    inParent->setProperty(kWatcherProperty, true);
    // The parent owns the filter as its child object, so the two are destroyed together.
    inParent->installEventFilter(new LayoutBindings(inParent));
}

LayoutBindings::LayoutBindings(QWidget* inParent) : QObject(inParent), mLastSize(inParent->size()) {}

bool LayoutBindings::eventFilter(QObject* inObject, QEvent* inEvent)
{
    if (inEvent->type() != QEvent::Resize || inObject != parent())
        return false;
    auto* parentWidget = static_cast<QWidget*>(inObject);
    const QSize size = static_cast<QResizeEvent*>(inEvent)->size();
    const int dx = size.width() - mLastSize.width();
    const int dy = size.height() - mLastSize.height();
    mLastSize = size;
    if (dx == 0 && dy == 0)
        return false;
    for (QObject* child : parentWidget->children()) {
        auto* view = qobject_cast<QWidget*>(child);
        // Child windows such as dialogs are placed in screen coordinates, so the parent's change
        // in size does not apply to them.
        if (view == nullptr || view->isWindow())
            continue;
        const ViewBindings bindings = Get(view);
        QRect frame = view->geometry();
        // With the parent going from 400 to 450 wide, a view 100 wide and bound on both sides
        // becomes 150 wide; one bound right only moves from x 290 to 340.
        if (bindings.right != 0) {
            if (bindings.left != 0)
                frame.setWidth(frame.width() + dx);
            else
                frame.moveLeft(frame.left() + dx);
        }
        if (bindings.bottom != 0) {
            if (bindings.top != 0)
                frame.setHeight(frame.height() + dy);
            else
                frame.moveTop(frame.top() + dy);
        }
        if (frame != view->geometry())
            view->setGeometry(frame);
    }
    // False lets the parent go on to handle the resize itself.
    return false;
}
