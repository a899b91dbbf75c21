#pragma once
// The window of a dialog or a sheet: a CXWindow shown inside a QDialog (its
// host), so that it runs application-modal through the modal runner or
// window-modal on its parent window as a sheet. The host's close box and
// Escape come to the window as the commands 'clos' and 'not!'; Return and
// Enter press its default button, OK unless the interface marks another,
// whichever button has the focus; Tab goes through the controls row by row;
// it opens with the focus in its first field that takes typing, or on its
// default button, and the host shows the window's title.
// Destroying the window destroys its host;
// a host destroyed with its parent window takes the window with it.

#include <cstdint>
#include <string>
#include <vector>

#include "CXWindow.h"

class QDialog;

// The commands every dialog and sheet takes.
constexpr std::int32_t kCmdDialogOK = static_cast<std::int32_t>(TypeCode("ok  "));
constexpr std::int32_t kCmdDialogCancel = static_cast<std::int32_t>(TypeCode("not!"));
constexpr std::int32_t kCmdDialogClose = static_cast<std::int32_t>(TypeCode("clos"));
// The OK and Cancel buttons of a dialog.
constexpr ControlID kDialogOKButtonID{TypeCode("cxDL"), 1000};
constexpr ControlID kDialogCancelButtonID{TypeCode("cxDL"), 1001};

class CXDialogWindow : public CXWindow {
public:
    CXDialogWindow(const std::string& inWindowName, const std::string& inFileName, QWidget* inParentWindow);
    ~CXDialogWindow() override;

    QDialog* GetHost() const { return mHost; }
    // The dialog window of a widget inside it; null for others.
    static CXDialogWindow* FromWidget(QWidget* inWidget);
    // Sends a command to the window as its buttons and keys do.
    bool ProcessCommand(std::int32_t inCommand) { return HandleCommand(inCommand); }

    // The close box: Cancel.
    void Close() override;

protected:
    // The dialog sets its order when it shows (SetUpTabOrder).
    bool focusNextPrevChild(bool inNext) override { return QWidget::focusNextPrevChild(inNext); }

private:
    friend class CXDialogHost;
    // Wires the OK and Cancel buttons (IDs 'cxDL' 1000 and 1001).
    void ConnectButtons();
    // Return and Enter press the default button (OK unless another is
    // marked), whichever button has the focus.
    void SetUpReturnKey();
    // Tab goes through the controls by their place: row by row from the
    // top, left to right within a row (the interface files and the panels
    // put in later give no order of their own).
    void SetUpTabOrder();
    // The controls that take the focus by Tab, row by row.
    std::vector<QWidget*> ControlsInTabOrder() const;
    // The window opens with the focus in its first field, or on its
    // default button when it has none.
    void SetUpFirstFocus();

    QDialog* mHost = nullptr;
};
