#pragma once
// The application's one set of menu and key commands: QActions whose
// property "command" holds the command (a number or four characters). A
// triggered action goes to the active document window, which offers it to
// its document, which passes what it does not take to the application.
// Status is asked along the same road when a menu is about to show and, by
// a filter on shortcut events, before every key equivalent, so a disabled
// command's key does nothing. A window with an open sheet takes no command.
// The same filter opens the menu bar on F10, and on Alt and a menu's letter
// in a window without a menu bar of its own.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <QObject>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

class CXCommandActions : public QObject {
public:
    explicit CXCommandActions(QObject* inParent = nullptr);
    ~CXCommandActions() override;

    // The command of an action; 0 for none.
    static std::int32_t CommandOf(const QObject* inAction);
    QAction* Find(std::int32_t inCommand) const;
    const std::vector<QAction*>& Actions() const { return mActions; }
    // Adds a command; the shortcut may be empty.
    QAction* Add(std::int32_t inCommand, const std::string& inText, const QKeySequence& inShortcut);

    // Gives a window the keys of the current action set (every CXWindow
    // takes them when made).
    static void AttachTo(QWidget* ioWindow);
    static CXCommandActions* GetCurrent();

    // A File menu with the framework's commands, status asked on aboutToShow.
    QMenu* BuildFileMenu(QMenuBar* inMenuBar);

    // Runs a command along the road; true when someone took it.
    static bool Route(std::int32_t inCommand);
    // Asks the state of every action along the road and applies it.
    void UpdateStatus();
    static void UpdateStatus(QAction* ioAction);

protected:
    bool eventFilter(QObject* inObject, QEvent* inEvent) override;

private:
    std::vector<QAction*> mActions;
    // The first action of each command: menus of a few hundred items ask
    // for each one as they are built.
    std::unordered_map<std::int32_t, QAction*> mByCommand;
};
