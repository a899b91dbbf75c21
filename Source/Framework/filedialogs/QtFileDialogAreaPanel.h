#pragma once
// QtFileDialogAreaPanel: shows a FileDialogArea inside a QFileDialog. It
// loads the area's interface window, puts its pane ("afFu_100") under the
// file list, keeps the widgets named "afFu_<ID>" in step with the area's
// control states, hands the user's changes to the area and tells it of
// selection changes. It is the dialog's side of the area (FileDialogHost).

#include <QObject>

#include "FileDialogArea.h"
#include "MacTypes.h"

class QFileDialog;
class QWidget;

class QtFileDialogAreaPanel : public QObject, public FileDialogHost {
public:
    // inArea (not owned) must outlive the dialog.
    QtFileDialogAreaPanel(QFileDialog& ioDialog, FileDialogArea* inArea);

    // Loads and places the pane and starts the area; the load's status
    // (a dialog without an area answers 0).
    OSStatus Attach();
    // The user accepted the dialog.
    void Accepting();
    void Finished();

    std::string GetSaveFileName() const override;
    void SetSaveFileName(const std::string& inName) override;
    std::vector<std::string> GetSelection() const override;
    void BringToFront() override;

    // The pane's widget of a control; null when it has none.
    QWidget* FindWidget(std::int32_t inID) const;

protected:
    // A click on the pane's buttons while the name field's completions are
    // shown closes them and clicks the button.
    bool eventFilter(QObject* inWatched, QEvent* inEvent) override;

private:
    void Connect();
    // Shows the area's control states.
    void Refresh();

    QFileDialog& mDialog;
    FileDialogArea* mArea;
    QWidget* mPane = nullptr;
    bool mRefreshing = false;
};
