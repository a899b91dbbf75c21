/*
 * Keeps the control states of a file dialog's panel in a map by control ID. User changes enter
 * through the User methods, which store the new state and then call the ControlChanged hook. The
 * protected setters change the state without calling the hook, so a hook can adjust other controls
 * without triggering itself again.
 */
#include "FileDialogArea.h"

FileDialogAreaControl* FileDialogArea::FindControl(std::int32_t inID)
{
    auto found = mControls.find(inID);
    return found != mControls.end() ? &found->second : nullptr;
}

const FileDialogAreaControl* FileDialogArea::FindControl(std::int32_t inID) const
{
    auto found = mControls.find(inID);
    return found != mControls.end() ? &found->second : nullptr;
}

// Changes to an unknown or disabled control are dropped, and the hook is not called.
void FileDialogArea::UserSetsValue(FileDialogHost& ioHost, std::int32_t inID, std::int32_t inValue)
{
    FileDialogAreaControl* control = FindControl(inID);
    if (control == nullptr || !control->enabled)
        return;
    // Stored before the hook runs, so that ValueOf inside ControlChanged already answers the new
    // value.
    control->value = inValue;
    ControlChanged(ioHost, inID);
}

void FileDialogArea::UserSetsText(FileDialogHost& ioHost, std::int32_t inID, const std::string& inText)
{
    FileDialogAreaControl* control = FindControl(inID);
    if (control == nullptr || !control->enabled)
        return;
    control->text = inText;
    ControlChanged(ioHost, inID);
}

void FileDialogArea::UserClicks(FileDialogHost& ioHost, std::int32_t inID)
{
    FileDialogAreaControl* control = FindControl(inID);
    if (control == nullptr || !control->enabled)
        return;
    ControlChanged(ioHost, inID);
}

// Adding an ID that exists resets that control completely, including enabled, which goes back to
// true.
void FileDialogArea::AddControl(std::int32_t inID, FileDialogAreaControl::Kind inKind, std::int32_t inValue,
                                const std::string& inText)
{
    FileDialogAreaControl control;
    control.kind = inKind;
    control.value = inValue;
    control.text = inText;
    mControls[inID] = control;
}

// A missing control answers 0, the same as a control whose value is 0; FindControl tells them
// apart.
std::int32_t FileDialogArea::ValueOf(std::int32_t inID) const
{
    const FileDialogAreaControl* control = FindControl(inID);
    return control != nullptr ? control->value : 0;
}

std::string FileDialogArea::TextOf(std::int32_t inID) const
{
    const FileDialogAreaControl* control = FindControl(inID);
    return control != nullptr ? control->text : std::string();
}

// Works on disabled controls too and ignores an unknown ID.
void FileDialogArea::SetValue(std::int32_t inID, std::int32_t inValue)
{
    if (FileDialogAreaControl* control = FindControl(inID))
        control->value = inValue;
}

void FileDialogArea::SetText(std::int32_t inID, const std::string& inText)
{
    if (FileDialogAreaControl* control = FindControl(inID))
        control->text = inText;
}

void FileDialogArea::SetEnabled(std::int32_t inID, bool inEnabled)
{
    if (FileDialogAreaControl* control = FindControl(inID))
        control->enabled = inEnabled;
}
