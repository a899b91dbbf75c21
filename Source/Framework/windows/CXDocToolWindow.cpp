#include "CXDocToolWindow.h"

CXDocToolWindow::CXDocToolWindow(const std::string& inWindowName, const std::string& inFileName,
                                 CCommandHandler* inHandler, QWidget* inParent)
    : CXDocWindow(inWindowName, inFileName, inHandler, inParent)
{
    SetHideOnDeactivated(true);
}
