#pragma once
// The window of a document: it hands its commands, menu status requests,
// keys, activation and close box to its command handler (the document).
// The close box sends the document command 4 (close) when windows are
// disposed on closing (the default) and 1209 (hide) otherwise.
// The document's keys reach it whichever control of the window has the
// focus (a text field keeps the keys it edits with), and the window's
// buttons do not take the focus.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CXWindow.h"

class CCommandHandler;
class QMenuBar;

constexpr std::int32_t kCmdCloseDocument = 4;
constexpr std::int32_t kCmdHideDocumentWindow = 1209;

class CXDocWindow : public CXWindow {
public:
    CXDocWindow(const std::string& inWindowName, const std::string& inFileName, CCommandHandler* inHandler,
                QWidget* inParent = nullptr);
    ~CXDocWindow() override;

    virtual OSStatus SetCommandHandler(CCommandHandler* inHandler);
    CCommandHandler* GetCommandHandler() const { return mHandler; }

    // The menu bar every document window made from now on carries (the
    // program's menus, so that they stay at hand whichever window is in
    // front); none leaves new windows without a bar.
    using MenuBarMaker = std::function<QMenuBar*(CXDocWindow&)>;
    static void SetMenuBarMaker(MenuBarMaker inMaker);

    static void SetDisposeOnClosingWndFlag(bool inDispose);
    static bool GetDisposeOnClosingWndFlag();

    bool HandleCommand(std::int32_t inCommand) override;
    bool UpdateCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark, std::string& outText) override;
    OSStatus HandleKeyPress(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                            std::uint32_t inKeyboard) override;
    OSStatus HandleKeyDown(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                           std::uint32_t inKeyboard) override;
    OSStatus HandleKeyUp(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                         std::uint32_t inKeyboard) override;
    void Close() override;
    OSStatus Activated() override;
    OSStatus Deactivated() override;

    // The first show places the window (PlaceOnFirstShow) before it is made
    // on the screen: the window manager then puts its frame where asked.
    void setVisible(bool inVisible) override;

protected:
    bool eventFilter(QObject* inWatched, QEvent* inEvent) override;
    void showEvent(QShowEvent* inEvent) override;
    // Where the window goes when it is shown for the first time: a stored
    // place is kept, else it cascades on the window in front below the
    // main window (CWindowPlacement::PlaceNew).
    virtual void PlaceOnFirstShow();

private:
    CCommandHandler* mHandler = nullptr;
    bool mShownOnce = false;
    // Keys whose press the document took from a control.
    std::vector<int> mTakenKeys;
};
