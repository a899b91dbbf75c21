#pragma once
// FileDialogArea: the panel of a file dialog under its file list (the
// format choices of a save dialog, the file information and pre-listen of
// an open dialog). The area keeps the state of its controls here, by
// control ID, and its rules in its hooks; the dialog implementation shows
// the controls (the Qt dialogs load the area's interface window and bind
// the widgets named "afFu_<ID>") and reports the user's changes back. The
// scripted dialogs drive the same hooks, so the rules are tested without a
// display.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What an area may ask of the dialog it sits in.
class FileDialogHost {
public:
    virtual ~FileDialogHost() = default;
    // The name in the save dialog's name field; empty in an open dialog.
    virtual std::string GetSaveFileName() const = 0;
    virtual void SetSaveFileName(const std::string& inName) = 0;
    // The paths selected in the file list, in the list's order.
    virtual std::vector<std::string> GetSelection() const = 0;
    virtual void BringToFront() {}
};

// One control of an area.
struct FileDialogAreaControl {
    enum class Kind { kPopup, kText, kNumberEdit, kCheckbox, kButton };
    Kind kind = Kind::kText;
    std::int32_t value = 0;     // pop-up item (from 1), checkbox state
    std::string text;           // text and edit field contents
    bool enabled = true;
};

class FileDialogArea {
public:
    virtual ~FileDialogArea() = default;

    // The interface file and window that show the area.
    virtual std::string GetInterfaceFile() const = 0;
    virtual std::string GetWindowName() const = 0;

    // The dialog is shown; the area sets up its controls.
    virtual void Start(FileDialogHost& ioHost) = 0;
    // The selection of the file list changed.
    virtual void SelectionChanged(FileDialogHost&, const std::vector<std::string>&) {}
    // The user changed a control (the new value or text is already stored)
    // or clicked a button.
    virtual void ControlChanged(FileDialogHost& ioHost, std::int32_t inID) = 0;
    // The user accepted the dialog; the area reads its settings.
    virtual void Accepting(FileDialogHost&) {}
    // The dialog closed, whatever the answer.
    virtual void Finished() {}

    const std::map<std::int32_t, FileDialogAreaControl>& GetControls() const { return mControls; }
    // Null for an ID the area does not have.
    FileDialogAreaControl* FindControl(std::int32_t inID);
    const FileDialogAreaControl* FindControl(std::int32_t inID) const;

    // What the user does: the dialogs call these, then ControlChanged.
    void UserSetsValue(FileDialogHost& ioHost, std::int32_t inID, std::int32_t inValue);
    void UserSetsText(FileDialogHost& ioHost, std::int32_t inID, const std::string& inText);
    void UserClicks(FileDialogHost& ioHost, std::int32_t inID);

protected:
    void AddControl(std::int32_t inID, FileDialogAreaControl::Kind inKind, std::int32_t inValue = 0,
                    const std::string& inText = std::string());
    std::int32_t ValueOf(std::int32_t inID) const;
    std::string TextOf(std::int32_t inID) const;
    void SetValue(std::int32_t inID, std::int32_t inValue);
    void SetText(std::int32_t inID, const std::string& inText);
    void SetEnabled(std::int32_t inID, bool inEnabled);

private:
    std::map<std::int32_t, FileDialogAreaControl> mControls;
};
