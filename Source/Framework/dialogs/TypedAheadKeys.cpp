#include "TypedAheadKeys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

namespace {

// The text a key types, as the keyboard gives it with the key.
QString TextOf(int inKey)
{
    if ((inKey >= Qt::Key_0 && inKey <= Qt::Key_9) || inKey == Qt::Key_Plus || inKey == Qt::Key_Minus ||
        inKey == Qt::Key_Period || inKey == Qt::Key_Comma || inKey == Qt::Key_Colon)
        return QString(QChar(inKey));
    switch (inKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Escape:
        return QString(QChar(27));
    case Qt::Key_Backspace:
        return QString(QChar(8));
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Delete:
        return QString(QChar(127));
    default:
        return {};
    }
}

} // namespace

std::vector<QKeySequence> TypedAheadKeys::Keys()
{
    std::vector<QKeySequence> keys;
    for (int digit = Qt::Key_0; digit <= Qt::Key_9; ++digit)
        keys.emplace_back(digit);
    for (const int key : {Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Period, Qt::Key_Comma, Qt::Key_Colon, Qt::Key_Return,
                          Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Tab,
                          Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End})
        keys.emplace_back(key);
    keys.emplace_back(QKeyCombination(Qt::ShiftModifier, Qt::Key_Backtab));
    return keys;
}

TypedAheadKeys::TypedAheadKeys(QWidget* inDialog) : mDialog(inDialog)
{
    if (inDialog == nullptr)
        return;
    // A key on its way to a window the dialog blocks never reaches that
    // window, nor any event filter; it still goes through the
    // application's shortcuts, where the dialog, not blocked itself, takes
    // it. A key sent to the dialog is taken by its field before any
    // shortcut is looked at.
    for (const QKeySequence& key : Keys()) {
        auto* shortcut = new QShortcut(key, inDialog);
        shortcut->setContext(Qt::ApplicationShortcut);
        QObject::connect(shortcut, &QShortcut::activated, this, [this, key] { Deliver(key); });
        mShortcuts.push_back(shortcut);
    }
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { StopWhenActive(); });
    StopWhenActive();
}

TypedAheadKeys::~TypedAheadKeys()
{
    for (const QPointer<QShortcut>& shortcut : mShortcuts)
        delete shortcut.data();
}

void TypedAheadKeys::SetEnabled(bool inEnabled)
{
    for (const QPointer<QShortcut>& shortcut : mShortcuts)
        if (shortcut != nullptr)
            shortcut->setEnabled(inEnabled);
}

void TypedAheadKeys::StopWhenActive()
{
    SetEnabled(mDialog != nullptr &&
               (mDialog->windowHandle() == nullptr || QGuiApplication::focusWindow() != mDialog->windowHandle()));
}

void TypedAheadKeys::Deliver(const QKeySequence& inKey)
{
    if (mDialog == nullptr || inKey.isEmpty())
        return;
    QWidget* target = mDialog->focusWidget() != nullptr ? mDialog->focusWidget() : mDialog.data();
    const QKeyCombination combination = inKey[0];
    const QString text = TextOf(combination.key());
    // A key sent to a widget goes through the shortcuts too when the widget
    // does not claim it (Return in a field): not through these again.
    SetEnabled(false);
    QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers(), text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers(), text);
    QCoreApplication::sendEvent(target, &release);
    StopWhenActive();
}
