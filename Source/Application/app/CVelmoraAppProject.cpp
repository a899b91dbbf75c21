// CVelmoraApp: the project menu commands, handed to the project manager.

#include "CVelmoraApp.h"

#include "CProjectManager.h"
#include "CRecentDocList.h"
#include "StatusCodes.h"

namespace {

// The project manager's command of a menu command; 0 for none.
std::int32_t ProjectManagerCommand(std::int32_t inCommand)
{
    switch (inCommand) {
    case CVelmoraApp::kCmdSaveProject:
        return CProjectManager::kCmdSave;
    case CVelmoraApp::kCmdSaveProjectAs:
        return CProjectManager::kCmdSaveAs;
    case CVelmoraApp::kCmdSaveProjectCopy:
        return CProjectManager::kCmdSaveACopyAs;
    case CVelmoraApp::kCmdRevertProject:
        return CProjectManager::kCmdRevert;
    case CVelmoraApp::kCmdNewProject:
        return CProjectManager::kCmdNew;
    default:
        return 0;
    }
}

} // namespace

// False means only that the command is not a project command; without a project manager the
// command still counts as handled.
bool CVelmoraApp::ObeyProjectCommand(std::int32_t inCommand)
{
    const std::int32_t command = ProjectManagerCommand(inCommand);
    if (command == 0)
        return false;
    CProjectManager* manager = CProjectManager::GetProjectManager();
    if (manager == nullptr)
        return true;
    manager->DoCommand(command, nullptr);
    // A project saved under a name is one to open again from the recent list.
    FSRef file;
    // The tests run in order: the path is inserted only once the project is known to have one, and
    // the menus are rebuilt only if the insertion succeeded. A new project skips all of it.
    if (command != CProjectManager::kCmdNew && manager->GetProjectSpecifier(&file) == kStatusNoErr &&
        !file.path.empty() && GetRecentDocList().Insert(file.path, CRecentDocList::kProjects) == kStatusNoErr)
        UpdateRecentDocMenus();
    return true;
}

bool CVelmoraApp::AskForProjectCommandStatus(std::int32_t inCommand, bool& outEnabled)
{
    // The same mapping as in ObeyProjectCommand decides what is a project command, so a command
    // added there is known to both.
    if (ProjectManagerCommand(inCommand) == 0)
        return false;
    const CProjectManager* manager = CProjectManager::GetProjectManager();
    // Without a manager everything is disabled. With an unchanged project, Save is off, Revert
    // follows canRevert, and Save As, Save a Copy and New stay on.
    switch (inCommand) {
    case kCmdSaveProject:
        outEnabled = manager != nullptr && manager->IsProjectDirty();
        break;
    case kCmdRevertProject:
        outEnabled = manager != nullptr && manager->canRevert();
        break;
    default:
        outEnabled = manager != nullptr;
        break;
    }
    return true;
}
