#pragma once
// Keeps the user's input away from every window but one while it is
// installed: what an application-modal window does, without asking the
// window manager to focus and stack that window. The progress window uses
// it while an operation works on a document, so that no key, click, menu
// key or close box reaches the document (or the program) under the
// operation. A question that comes up while it is installed (the operation
// waits for its answer) takes input as the open window does.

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
    // Whether the input is for the open window or a question asked since.
    bool IsInOpenWindow(QObject* inObject) const;
    static bool IsIn(QObject* inObject, const QWidget* inWindow);
    // The modal dialog on top, when it came up after the filter: null otherwise.
    QWidget* QuestionAskedSince() const;
    // The object a shortcut event belongs to.
    static QObject* ShortcutOwner(QObject* inReceiver);

    QPointer<QWidget> mOpen;
    QPointer<QWidget> mModalBefore;
    static int sInstalled;
};
