#pragma once
// The keys a user types on after the key that opened a dialog (digits typed
// fast into a number field, or given by a number pad or a barcode reader),
// while the window manager has not yet given the dialog the keyboard: the
// window system still sends them to the window the user typed in, which the
// dialog blocks from the moment it shows. While it is alive and the dialog
// has not got the keyboard, each such key goes to the dialog's field with
// the focus, in the order typed; keys the dialog gets itself are left to it.

#include <vector>

#include <QObject>
#include <QPointer>

class QKeySequence;
class QShortcut;
class QWidget;

class TypedAheadKeys : public QObject {
public:
    explicit TypedAheadKeys(QWidget* inDialog);
    ~TypedAheadKeys() override;

private:
    // The keys caught: digits, signs, the point, the comma and the colon,
    // and the keys that edit, move in or end a field.
    static std::vector<QKeySequence> Keys();
    // Gives a key caught on its way to a blocked window to the dialog.
    void Deliver(const QKeySequence& inKey);
    // Once the dialog has the keyboard, its keys reach it as they come.
    void StopWhenActive();
    void SetEnabled(bool inEnabled);

    QPointer<QWidget> mDialog;
    std::vector<QPointer<QShortcut>> mShortcuts;
};
