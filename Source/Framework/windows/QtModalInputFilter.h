#pragma once
// Keeps the user's input away from every window but one while it is
// installed: what an application-modal window does, without asking the
// window manager to focus and stack that window. The progress window uses
// it while an operation works on a document, so that no key, click, menu
// key or close box reaches the document (or the program) under the
// operation.

#include <QObject>
#include <QPointer>

class QEvent;
class QWidget;

class QtModalInputFilter final : public QObject {
public:
    // Installs itself on the application; inOpen keeps its input.
    explicit QtModalInputFilter(QWidget* inOpen);
    ~QtModalInputFilter() override;

    bool eventFilter(QObject* inWatched, QEvent* inEvent) override;

    // Whether a filter is installed: an operation is running that the
    // program must not be ended or changed under.
    static bool IsAnyInstalled();

private:
    bool IsInOpenWindow(QObject* inObject) const;
    // The object a shortcut event belongs to.
    static QObject* ShortcutOwner(QObject* inReceiver);

    QPointer<QWidget> mOpen;
    static int sInstalled;
};
