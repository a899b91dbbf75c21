#pragma once
// The application's commands of audio set-up: the device settings dialog
// (1340), the master outputs (5000), the default inputs (5001) and the
// open-documents drawer (4014).

#include <cstdint>

#include "MacTypes.h"

class CAudioGeneratorManager;
class CXAudioGeneratorMgrWnd;
class QMainWindow;

namespace AppSetupCommands {

constexpr std::int32_t kCmdAudioDeviceSettings = 1340;
constexpr std::int32_t kCmdSetMasterOutputs = 5000;
constexpr std::int32_t kCmdSetDefaultInputs = 5001;
constexpr std::int32_t kCmdShowHideDocumentsDrawer = 4014;

inline bool IsSetupCommand(std::int32_t inCommand)
{
    return inCommand == kCmdAudioDeviceSettings || inCommand == kCmdSetMasterOutputs ||
           inCommand == kCmdSetDefaultInputs || inCommand == kCmdShowHideDocumentsDrawer;
}

// Lets the driver router open the device settings dialog.
void Install();
// Puts the audio control window inside the main window over the document
// manager's master mix and outputs, and lets the project store its record.
// Answers the failure of its building (the window stays, partly built).
OSStatus AddAudioControlWnd(QMainWindow& ioMainWindow, CAudioGeneratorManager* inDocManager);
// Gives the main window the size the audio control window will give it,
// with an empty place in its stead (the window that places itself below the
// main window before the control window is built finds the main window as
// it will be).
void ReserveAudioControlWnd(QMainWindow& ioMainWindow);
// Gives the main window its open-documents drawer over the document
// manager, made closed when it is first wanted (shown, or its place stored
// in a project), and lets the project store its record.
OSStatus AddDocumentsDrawer(QMainWindow& ioMainWindow, CAudioGeneratorManager* inDocManager);
// The drawer, made now if it is still to be made; null without a main
// window or when it cannot be made.
CXAudioGeneratorMgrWnd* GetDocumentsDrawer();
// True when the drawer is made and open on the screen (it is not made for
// the asking).
bool IsDocumentsDrawerShown();

// True when the command is one of these; *outStatus gets its status.
bool Obey(std::int32_t inCommand, CAudioGeneratorManager* inDocManager, OSStatus* outStatus = nullptr);

// The master-outputs dialog on the document manager's main outputs (-10245
// without a document manager); changes act at once.
OSStatus DoSetMasterOutputs(CAudioGeneratorManager* inDocManager);
// The default-inputs dialog on a temporary input manager sized by the
// current driver; after OK its channels 0 and 1 become the default assigned
// inputs.
OSStatus DoSetDefaultInputs();
// The routing dialog on a temporary input (or output) manager sized by the
// current driver, starting from ioLeft and ioRight; after OK they receive
// the device channels of its channels 0 and 1 and the answer is 1. 0 after
// Cancel; 'nilP' without a driver.
OSStatus AskAssignedChannels(bool inInputs, std::int32_t& ioLeft, std::int32_t& ioRight);

} // namespace AppSetupCommands
