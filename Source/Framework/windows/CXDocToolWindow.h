#pragma once
// A window of a document that is a tool beside its main window (the loop
// editor): it hides while the application is in the background and, unlike
// a document window, bringing it to the front or sending it back does not
// tell the document.

#include <string>

#include "CXDocWindow.h"

class CXDocToolWindow : public CXDocWindow {
public:
    CXDocToolWindow(const std::string& inWindowName, const std::string& inFileName, CCommandHandler* inHandler,
                    QWidget* inParent = nullptr);

    OSStatus Activated() override { return 0; }
    OSStatus Deactivated() override { return 0; }
};
