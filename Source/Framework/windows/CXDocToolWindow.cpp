#include "CXDocToolWindow.h"

CXDocToolWindow::CXDocToolWindow(const std::string& inWindowName, const std::string& inFileName,
                                 CCommandHandler* inHandler, QWidget* inParent)
    : CXDocWindow(inWindowName, inFileName, inHandler, inParent)
{
    SetHideOnDeactivated(true);
    // A tool beside the document's window: the menus are on that window.
    SetMenuBar(nullptr);
}
