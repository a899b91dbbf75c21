// CVelmoraApp: the project menu commands, handed to the project manager.

#include "CVelmoraApp.h"

#include "CProjectManager.h"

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

bool CVelmoraApp::ObeyProjectCommand(std::int32_t inCommand)
{
    const std::int32_t command = ProjectManagerCommand(inCommand);
    if (command == 0)
        return false;
    if (CProjectManager* manager = CProjectManager::GetProjectManager())
        manager->DoCommand(command, nullptr);
    return true;
}

bool CVelmoraApp::AskForProjectCommandStatus(std::int32_t inCommand, bool& outEnabled)
{
    if (ProjectManagerCommand(inCommand) == 0)
        return false;
    outEnabled = CProjectManager::GetProjectManager() != nullptr;
    return true;
}
