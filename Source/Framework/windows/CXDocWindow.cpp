#include "CXDocWindow.h"

#include "CAppError.h"
#include "CCommandHandler.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {
bool sDisposeOnClose = true;

CXDocWindow::MenuBarMaker& MenuBarMakerOfWindows()
{
    static CXDocWindow::MenuBarMaker sMaker;
    return sMaker;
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
    if (IsLoaded() && MenuBarMakerOfWindows())
        SetMenuBar(MenuBarMakerOfWindows()(*this));
}

void CXDocWindow::SetMenuBarMaker(MenuBarMaker inMaker)
{
    MenuBarMakerOfWindows() = std::move(inMaker);
}

CXDocWindow::~CXDocWindow()
{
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
