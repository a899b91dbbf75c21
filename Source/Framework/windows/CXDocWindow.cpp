#include "CXDocWindow.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

#include "CAppError.h"
#include "CCommandHandler.h"
#include "CWindowPlacement.h"
#include "CXView.h"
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

constexpr const char* kReachedByTab = "velmoraReachedByTab";

// A control the user reached with Tab keeps the keys it acts on (Space on a
// button or a menu button, the arrows on a slider or in a table).
bool UsedByControl(const QWidget* inWidget, const QKeyEvent& inKey)
{
    if (const auto* view = dynamic_cast<const CXView*>(inWidget))
        return view->UsesKey(inKey.key(), inKey.modifiers());
    const auto* tool = qobject_cast<const QToolButton*>(inWidget);
    return tool != nullptr && tool->menu() != nullptr && tool->property(kReachedByTab).toBool() &&
           inKey.key() == Qt::Key_Space && (inKey.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Notes on a menu button whether the user reached it with Tab: only then
// does Space open its menu; given the focus any other way it leaves the
// space bar to the document. Coming back to it (its menu closed, its window
// activated again) changes nothing.
void NoteHowReached(QWidget* inWidget, Qt::FocusReason inReason)
{
    const auto* tool = qobject_cast<const QToolButton*>(inWidget);
    if (tool == nullptr || tool->menu() == nullptr || inReason == Qt::PopupFocusReason ||
        inReason == Qt::ActiveWindowFocusReason)
        return;
    inWidget->setProperty(kReachedByTab, inReason == Qt::TabFocusReason || inReason == Qt::BacktabFocusReason);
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
    if (type == QEvent::FocusIn) {
        if (auto* widget = qobject_cast<QWidget*>(inWatched); widget != nullptr && widget->window() == this)
            NoteHowReached(widget, static_cast<QFocusEvent*>(inEvent)->reason());
        return false;
    }
    if (type == QEvent::ShortcutOverride) {
        // A key the focused control acts on is not a menu shortcut (Space on
        // the Zoom menu button).
        auto* focused = qobject_cast<QWidget*>(inWatched);
        if (focused == nullptr || focused != QApplication::focusWidget() || focused->window() != this ||
            !UsedByControl(focused, *static_cast<QKeyEvent*>(inEvent)))
            return false;
        inEvent->accept();
        return true;
    }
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
    // A menu button (the Zoom menu) is in the Tab round: Space opens its
    // menu once Tab reached it, which has no other way from the keyboard.
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        const auto* tool = qobject_cast<QToolButton*>(button);
        button->setFocusPolicy(tool != nullptr && tool->menu() != nullptr ? Qt::TabFocus : Qt::NoFocus);
    }
    if (QWidget* focus = focusWidget(); focus == nullptr || qobject_cast<QAbstractButton*>(focus) != nullptr)
        setFocus(Qt::OtherFocusReason);
}
