#include "CXCommandActions.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>

#include "CXDocWindow.h"
#include "CXDrawerWindow.h"
#include "CXWindowedApplication.h"
#include "ControlID.h"
#include "MacTypes.h"

namespace {

constexpr std::int32_t C(const char (&inCode)[5])
{
    return static_cast<std::int32_t>(TypeCode(inCode));
}

CXCommandActions* sCurrent = nullptr;
// The document window that was active last: the menu bar lives in the main
// window, and a click in it makes the main window active, yet its commands
// are meant for the document in front.
QPointer<CXDocWindow> sLastDocWindow;

// The window commands go to: the active window (for a drawer, the window
// it belongs to), or the window behind the active sheet; with another
// window active (the main window with the menu bar), the document window
// active last, while it is shown.
CXWindow* TargetWindow()
{
    QWidget* active = QApplication::activeWindow();
    // A drawer belongs to its window: the menus and keys used while it has
    // the focus act on that window (it carries no menu bar of its own).
    if (const auto* drawer = dynamic_cast<CXDrawerWindow*>(active); drawer != nullptr)
        if (auto* owner = dynamic_cast<CXWindow*>(drawer->GetDrawerParent()); owner != nullptr)
            return owner;
    if (auto* window = dynamic_cast<CXWindow*>(active))
        return window;
    if (active != nullptr && active->parentWidget() != nullptr)
        if (auto* window = dynamic_cast<CXWindow*>(active->parentWidget()->window()))
            return window;
    if (active != nullptr && sLastDocWindow != nullptr && sLastDocWindow->isVisible())
        return sLastDocWindow.data();
    return nullptr;
}

constexpr std::int32_t kCloseCommand = C("clos");

// The text an item was made with: shown again whenever the status answer
// names none, so that a text one document gave its item ("Hide PlayList",
// "Undo Cut") does not stay once another window, or none, answers for it.
constexpr const char* kItemTextProperty = "itemText";

void ShowStatusText(QAction* ioAction, const std::string& inText)
{
    if (!inText.empty()) {
        // A status text is plain text: its '&' is shown, not taken as a mnemonic.
        ioAction->setText(QString::fromStdString(inText).replace(QLatin1Char('&'), QStringLiteral("&&")));
        return;
    }
    const QVariant itemText = ioAction->property(kItemTextProperty);
    if (itemText.isValid())
        ioAction->setText(itemText.toString());
}

// A window of its own that is none of the framework's (an effects mixer, a
// plug-in's editor): Close is meant for it, not for the document window
// behind it. The main window with the menu bar is not one.
QWidget* LooseActiveWindow()
{
    QWidget* active = QApplication::activeWindow();
    if (active == nullptr || dynamic_cast<CXWindow*>(active) != nullptr || qobject_cast<QMainWindow*>(active) != nullptr)
        return nullptr;
    if (active->parentWidget() != nullptr && dynamic_cast<CXWindow*>(active->parentWidget()->window()) != nullptr)
        return nullptr;
    return active;
}

// The menu bar a window shows, if any.
QMenuBar* MenuBarOf(QWidget* inWindow)
{
    if (auto* main = qobject_cast<QMainWindow*>(inWindow))
        return qobject_cast<QMenuBar*>(main->menuWidget());
    if (auto* window = dynamic_cast<CXWindow*>(inWindow))
        return window->GetMenuBar();
    return nullptr;
}

// The menu bar the menu keys open: the active window's; for a window without
// one (a drawer, an effects window), that of the window it belongs to or
// its commands go to, else the main window's.
QMenuBar* MenuBarForKeys()
{
    QWidget* active = QApplication::activeWindow();
    if (active == nullptr)
        return nullptr;
    if (QMenuBar* bar = MenuBarOf(active); bar != nullptr && bar->isVisible())
        return bar;
    if (const auto* drawer = dynamic_cast<CXDrawerWindow*>(active); drawer != nullptr)
        if (QMenuBar* bar = MenuBarOf(drawer->GetDrawerParent()); bar != nullptr && bar->isVisible())
            return bar;
    if (active->parentWidget() != nullptr)
        if (QMenuBar* bar = MenuBarOf(active->parentWidget()->window()); bar != nullptr && bar->isVisible())
            return bar;
    if (QMenuBar* bar = MenuBarOf(TargetWindow()); bar != nullptr && bar->isVisible())
        return bar;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(window) != nullptr)
            if (QMenuBar* bar = MenuBarOf(window); bar != nullptr && bar->isVisible())
                return bar;
    return nullptr;
}

// The menu a key opens in the menu bar, as in the desktop's other programs:
// F10 the first menu; Alt and a letter, in a window without a menu bar of
// its own (a drawer, an effects window), the menu whose title marks that
// letter (a window with a bar has its bar take these). The arrows then go
// through the menus. Nothing while a menu or a dialog has the keyboard.
bool OpenMenuBarByKey(const QKeyEvent& inKey)
{
    const bool f10 = inKey.key() == Qt::Key_F10 && inKey.modifiers() == Qt::NoModifier;
    const bool mnemonic = inKey.modifiers() == Qt::AltModifier &&
                          ((inKey.key() >= Qt::Key_A && inKey.key() <= Qt::Key_Z) ||
                           (inKey.key() >= Qt::Key_0 && inKey.key() <= Qt::Key_9));
    if ((!f10 && !mnemonic) || inKey.isAutoRepeat())
        return false;
    if (QApplication::activePopupWidget() != nullptr || QApplication::activeModalWidget() != nullptr)
        return false;
    if (CXWindow* window = TargetWindow(); window != nullptr && window->HasOpenSheet())
        return false;
    if (QMenuBar* own = MenuBarOf(QApplication::activeWindow()); mnemonic && own != nullptr && own->isVisible())
        return false;
    QMenuBar* bar = MenuBarForKeys();
    if (bar == nullptr)
        return false;
    const QKeySequence pressed(Qt::ALT | static_cast<Qt::Key>(inKey.key()));
    for (QAction* action : bar->actions())
        if (action->menu() != nullptr && action->isVisible() && action->isEnabled() &&
            (f10 || QKeySequence::mnemonic(action->text()) == pressed)) {
            bar->setActiveAction(action);
            return true;
        }
    return false;
}

} // namespace

CXCommandActions* CXCommandActions::GetCurrent()
{
    return sCurrent;
}

void CXCommandActions::AttachTo(QWidget* ioWindow)
{
    if (sCurrent == nullptr || ioWindow == nullptr)
        return;
    for (QAction* action : sCurrent->mActions)
        ioWindow->addAction(action);
}

CXCommandActions::CXCommandActions(QObject* inParent) : QObject(inParent)
{
    Add(C("new "), "New", QKeySequence::New);
    Add(C("open"), "Open...", QKeySequence::Open);
    Add(C("clos"), "Close", QKeySequence(Qt::CTRL | Qt::Key_W));
    Add(C("save"), "Save", QKeySequence(Qt::CTRL | Qt::Key_S));
    Add(C("svas"), "Save As...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    Add(1110, "Save a Copy As...", QKeySequence());
    Add(C("rvrt"), "Revert to Saved", QKeySequence());
    Add(C("pref"), "Preferences...", QKeySequence(Qt::CTRL | Qt::Key_Comma));
    Add(C("abou"), "About Velmora", QKeySequence());
    Add(C("quit"), "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q));
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->installEventFilter(this);
    sCurrent = this;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (dynamic_cast<CXWindow*>(window) != nullptr)
            AttachTo(window);
}

CXCommandActions::~CXCommandActions()
{
    if (sCurrent == this)
        sCurrent = nullptr;
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeEventFilter(this);
    for (QAction* action : mActions)
        delete action;
}

std::int32_t CXCommandActions::CommandOf(const QObject* inAction)
{
    if (inAction == nullptr)
        return 0;
    const QVariant command = inAction->property("command");
    bool isNumber = false;
    const int number = command.toInt(&isNumber);
    if (isNumber)
        return number;
    const std::string text = command.toString().toStdString();
    if (text.size() != 4)
        return 0;
    std::uint32_t code = 0;
    for (char each : text)
        code = (code << 8) | static_cast<unsigned char>(each);
    return static_cast<std::int32_t>(code);
}

QAction* CXCommandActions::Find(std::int32_t inCommand) const
{
    const auto found = mByCommand.find(inCommand);
    return found != mByCommand.end() ? found->second : nullptr;
}

QAction* CXCommandActions::Add(std::int32_t inCommand, const std::string& inText, const QKeySequence& inShortcut)
{
    auto* action = new QAction(QString::fromStdString(inText));
    action->setProperty(kItemTextProperty, action->text());
    const std::string code = ControlID::SignatureText(static_cast<OSType>(inCommand));
    const bool printable = std::all_of(code.begin(), code.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    if (inCommand > 0xFFFFFF && printable)
        action->setProperty("command", QString::fromStdString(code));
    else
        action->setProperty("command", inCommand);
    // A key belongs to one action: the one added last (the menu bar's item
    // that shows it) takes it from an earlier one, which would otherwise
    // make the key ambiguous and leave it doing nothing.
    if (!inShortcut.isEmpty())
        for (QAction* other : mActions)
            if (other->shortcut() == inShortcut)
                other->setShortcut(QKeySequence());
    action->setShortcut(inShortcut);
    action->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(action, &QAction::triggered, action, [inCommand] { Route(inCommand); });
    mActions.push_back(action);
    mByCommand.emplace(CommandOf(action), action);
    return action;
}

QMenu* CXCommandActions::BuildFileMenu(QMenuBar* inMenuBar)
{
    QMenu* menu = inMenuBar->addMenu(QStringLiteral("File"));
    for (QAction* action : mActions)
        menu->addAction(action);
    QObject::connect(menu, &QMenu::aboutToShow, this, [this] { UpdateStatus(); });
    return menu;
}

bool CXCommandActions::Route(std::int32_t inCommand)
{
    if (inCommand == kCloseCommand)
        if (QWidget* loose = LooseActiveWindow(); loose != nullptr)
            return loose->close();
    CXWindow* window = TargetWindow();
    if (window != nullptr && window->HasOpenSheet())
        return false;
    if (window != nullptr && window->HandleCommand(inCommand))
        return true;
    if (CXWindowedApplication* application = CXWindowedApplication::GetWindowedApplication())
        return application->HandleCommand(inCommand);
    return false;
}

void CXCommandActions::UpdateStatus(QAction* ioAction)
{
    const std::int32_t command = CommandOf(ioAction);
    bool enabled = false;
    bool mark = false;
    std::string text;
    bool answered = false;
    CXWindow* window = TargetWindow();
    if (command == kCloseCommand && LooseActiveWindow() != nullptr) {
        ioAction->setEnabled(true);
        ShowStatusText(ioAction, std::string());
        return;
    }
    if (window != nullptr && window->HasOpenSheet()) {
        answered = true; // everything off behind a sheet
    } else if (window != nullptr) {
        enabled = ioAction->isEnabled();
        answered = window->UpdateCommandStatus(command, enabled, mark, text);
        if (answered && dynamic_cast<CXDocWindow*>(window) != nullptr &&
            static_cast<CXDocWindow*>(window)->GetCommandHandler() == nullptr)
            return; // a window without a handler leaves the item as it is
    }
    if (!answered) {
        enabled = false;
        mark = false;
        text.clear();
        if (CXWindowedApplication* application = CXWindowedApplication::GetWindowedApplication())
            answered = application->UpdateCommandStatus(command, enabled, mark, text);
    }
    // A command that nobody in the road takes is off: an item never stays
    // enabled for a command that changes nothing.
    if (!answered) {
        enabled = false;
        mark = false;
        text.clear();
    }
    ioAction->setEnabled(enabled);
    ioAction->setCheckable(mark || ioAction->isCheckable());
    ioAction->setChecked(mark);
    ShowStatusText(ioAction, text);
}

void CXCommandActions::UpdateStatus()
{
    for (QAction* action : mActions)
        UpdateStatus(action);
}

bool CXCommandActions::eventFilter(QObject* inObject, QEvent* inEvent)
{
    if (inEvent->type() == QEvent::WindowActivate) {
        if (auto* window = dynamic_cast<CXDocWindow*>(inObject))
            sLastDocWindow = window;
        return false;
    }
    if (inEvent->type() == QEvent::KeyPress)
        return OpenMenuBarByKey(*static_cast<QKeyEvent*>(inEvent));
    if (inEvent->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(inEvent);
        if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) {
            UpdateStatus();
        } else {
            // A plain key of an item (Del for Clear) is asked too: its status
            // from the last time may be that of another selection.
            const QKeySequence pressed(key->keyCombination());
            for (QAction* action : mActions)
                if (action->shortcut() == pressed)
                    UpdateStatus(action);
        }
    }
    return false;
}
