#include "CXDocWindow.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTextEdit>

#include <algorithm>

#include "CAppError.h"
#include "CCommandHandler.h"
#include "CWindowPlacement.h"
#include "CXControl.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {
bool sDisposeOnClose = true;

CXDocWindow::MenuBarMaker& MenuBarMakerOfWindows()
{
    static CXDocWindow::MenuBarMaker sMaker;
    return sMaker;
}

// A control that edits text keeps its keys.
bool EditsText(const QWidget* inWidget)
{
    if (qobject_cast<const QLineEdit*>(inWidget) != nullptr || qobject_cast<const QAbstractSpinBox*>(inWidget) != nullptr)
        return !inWidget->property("readOnly").toBool();
    if (const auto* box = qobject_cast<const QComboBox*>(inWidget))
        return box->isEditable();
    if (qobject_cast<const QTextEdit*>(inWidget) != nullptr || qobject_cast<const QPlainTextEdit*>(inWidget) != nullptr)
        return !inWidget->property("readOnly").toBool();
    return false;
}

// A drawn control the user reached with Tab keeps the keys it acts on (Space
// on a button, the arrows on a slider).
bool UsedByControl(const QWidget* inWidget, const QKeyEvent& inKey)
{
    const auto* control = dynamic_cast<const CXControl*>(inWidget);
    return control != nullptr && control->UsesKey(inKey.key(), inKey.modifiers());
}

template <typename F> OSStatus Forward(CCommandHandler* inHandler, F inCall)
{
    if (inHandler == nullptr)
        return kStatusCommandNotTaken;
    try {
        return inCall(*inHandler);
    } catch (const LException& inException) {
        return inException.GetErrorCode();
    } catch (...) {
        return kStatusGeneralFailure;
    }
}
} // namespace

CXDocWindow::CXDocWindow(const std::string& inWindowName, const std::string& inFileName, CCommandHandler* inHandler,
                         QWidget* inParent)
    : CXWindow(inWindowName, inFileName, inParent), mHandler(inHandler)
{
    setFocusPolicy(Qt::StrongFocus);
    qApp->installEventFilter(this);
    if (IsLoaded() && MenuBarMakerOfWindows())
        SetMenuBar(MenuBarMakerOfWindows()(*this));
}

void CXDocWindow::SetMenuBarMaker(MenuBarMaker inMaker)
{
    MenuBarMakerOfWindows() = std::move(inMaker);
}

CXDocWindow::~CXDocWindow()
{
    qApp->removeEventFilter(this);
    if (mHandler != nullptr)
        mHandler->UnregisterCaller(this);
    mHandler = nullptr;
}

OSStatus CXDocWindow::SetCommandHandler(CCommandHandler* inHandler)
{
    if (mHandler != nullptr)
        mHandler->UnregisterCaller(this);
    mHandler = inHandler;
    return kStatusNoErr;
}

void CXDocWindow::SetDisposeOnClosingWndFlag(bool inDispose)
{
    sDisposeOnClose = inDispose;
}

bool CXDocWindow::GetDisposeOnClosingWndFlag()
{
    return sDisposeOnClose;
}

bool CXDocWindow::HandleCommand(std::int32_t inCommand)
{
    if (mHandler != nullptr && !HasOpenSheet() && mHandler->ObeyCommand(inCommand, nullptr))
        return true;
    return CXWindow::HandleCommand(inCommand);
}

bool CXDocWindow::UpdateCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark, std::string& outText)
{
    if (mHandler == nullptr)
        return true; // handled, nothing changed
    outEnabled = false;
    outMark = false;
    outText.clear();
    if (HasOpenSheet())
        return true; // the sheet takes the window's commands: all off
    if (!mHandler->AskForCommandStatus(inCommand, outEnabled, outMark, outText))
        return CXWindow::UpdateCommandStatus(inCommand, outEnabled, outMark, outText);
    return true;
}

OSStatus CXDocWindow::HandleKeyPress(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                                     std::uint32_t inKeyboard)
{
    return Forward(mHandler, [&](CCommandHandler& inHandler) {
        return inHandler.HandleKeyPress(inChar, inKeyCode, inModifiers, inKeyboard);
    });
}

OSStatus CXDocWindow::HandleKeyDown(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                                    std::uint32_t inKeyboard)
{
    return Forward(mHandler, [&](CCommandHandler& inHandler) {
        return inHandler.HandleKeyDown(inChar, inKeyCode, inModifiers, inKeyboard);
    });
}

OSStatus CXDocWindow::HandleKeyUp(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                                  std::uint32_t inKeyboard)
{
    return Forward(mHandler, [&](CCommandHandler& inHandler) {
        return inHandler.HandleKeyUp(inChar, inKeyCode, inModifiers, inKeyboard);
    });
}

void CXDocWindow::Close()
{
    if (mHandler == nullptr) {
        CXWindow::Close();
        return;
    }
    mHandler->ObeyCommand(sDisposeOnClose ? kCmdCloseDocument : kCmdHideDocumentWindow, nullptr);
}

OSStatus CXDocWindow::Activated()
{
    return mHandler != nullptr ? mHandler->Activated() : kStatusNoErr;
}

OSStatus CXDocWindow::Deactivated()
{
    return mHandler != nullptr ? mHandler->Deactivated() : kStatusNoErr;
}

bool CXDocWindow::eventFilter(QObject* inWatched, QEvent* inEvent)
{
    const QEvent::Type type = inEvent->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    // Once per key: at the control that has the focus, before the control
    // (a button would take the space bar, a menu button open its menu).
    auto* control = qobject_cast<QWidget*>(inWatched);
    if (control == nullptr || control == this || control != QApplication::focusWidget() || control->window() != this ||
        EditsText(control))
        return false;
    auto* key = static_cast<QKeyEvent*>(inEvent);
    // The release of a key the document took is its too (a button would
    // click on it).
    const bool tookPress = type == QEvent::KeyRelease && std::erase(mTakenKeys, key->key()) > 0;
    if (!tookPress && UsedByControl(control, *key))
        return false;
    if (!OfferKey(key) && !tookPress)
        return false;
    if (type == QEvent::KeyPress && !key->isAutoRepeat())
        mTakenKeys.push_back(key->key());
    key->accept();
    return true;
}

void CXDocWindow::PlaceOnFirstShow()
{
    CWindowPlacement::PlaceNew(this);
}

void CXDocWindow::setVisible(bool inVisible)
{
    if (inVisible && !mShownOnce && !isVisible()) {
        mShownOnce = true;
        PlaceOnFirstShow();
    }
    CXWindow::setVisible(inVisible);
}

void CXDocWindow::showEvent(QShowEvent* inEvent)
{
    CXWindow::showEvent(inEvent);
    // Buttons are pressed with the mouse; the keys stay with the document.
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        button->setFocusPolicy(Qt::NoFocus);
    if (QWidget* focus = focusWidget(); focus == nullptr || qobject_cast<QAbstractButton*>(focus) != nullptr)
        setFocus(Qt::OtherFocusReason);
}
