/*
 * Shows the general group's folders and switches and turns the user's actions into commands to
 * that group. FinishCreate must come first, as it finds the texts and controls that the other
 * methods look up by ID. SetManagerSelf then fills them from the group. A click passes through
 * ListenToMessageFromController to the manager, and a changed folder comes back through
 * ListenFromManager, which redraws the paths.
 */
#include "CXGeneralVELMOPrefGUI.h"

#include <QWidget>

#include "CAppError.h"
#include "CGeneralVELMOPref.h"
#include "CXControlWrapper.h"
#include "CXNavFileUtilities.h"
#include "CXStaticTextWrapper.h"
#include "CXView.h"
#include "StatusCodes.h"

namespace {

// Texts are wrapped apart from the controls. FinishCreate fails if the pane lacks one of them.
constexpr std::int32_t kTextIDs[] = {CXGeneralVELMOPrefGUI::kTempFolderText, CXGeneralVELMOPrefGUI::kRecFolderText,
                                     CXGeneralVELMOPrefGUI::kBatchFolderText};
constexpr std::int32_t kControlIDs[] = {
    CXGeneralVELMOPrefGUI::kTempFolderButton, CXGeneralVELMOPrefGUI::kRecFolderButton,
    CXGeneralVELMOPrefGUI::kBatchFolderButton, CXGeneralVELMOPrefGUI::kCloseKeepsDocument,
    CXGeneralVELMOPrefGUI::kLinkSliders,      CXGeneralVELMOPrefGUI::kKeepPeak,
    CXGeneralVELMOPrefGUI::kFastRebuild,      CXGeneralVELMOPrefGUI::kPeakDetection};

// A folder text, its button, the group's folder and the command that sets it.
struct FolderRow {
    std::int32_t text;
    std::int32_t button;
    CGeneralVELMOPref::Folder folder;
    std::int32_t command;
};
// One table serves both directions: ShowFolders goes from folder to text, ChooseFolder from button
// to command. Button 1301, for instance, sets kRecFolder with command 4023, and its path appears
// in text 1300.
constexpr FolderRow kFolderRows[] = {
    {CXGeneralVELMOPrefGUI::kTempFolderText, CXGeneralVELMOPrefGUI::kTempFolderButton, CGeneralVELMOPref::kTempFolder,
     4021},
    {CXGeneralVELMOPrefGUI::kRecFolderText, CXGeneralVELMOPrefGUI::kRecFolderButton, CGeneralVELMOPref::kRecFolder,
     4023},
    {CXGeneralVELMOPrefGUI::kBatchFolderText, CXGeneralVELMOPrefGUI::kBatchFolderButton,
     CGeneralVELMOPref::kBatchFolder, 4024}};

} // namespace

CXGeneralVELMOPrefGUI::CXGeneralVELMOPrefGUI() : CXPrefPaneGUI(kSignature) {}

CXGeneralVELMOPrefGUI::~CXGeneralVELMOPrefGUI() = default;

CGeneralVELMOPref* CXGeneralVELMOPrefGUI::Group() const
{
    // Null when no manager is set or when it is of another type, so the entry points test this
    // before they use the group.
    return dynamic_cast<CGeneralVELMOPref*>(GetManager());
}

CXStaticTextWrapper* CXGeneralVELMOPrefGUI::GetText(std::int32_t inID) const
{
    const auto found = mTexts.find(inID);
    return found != mTexts.end() ? found->second.get() : nullptr;
}

OSStatus CXGeneralVELMOPrefGUI::FinishCreate(QWidget* inPane)
{
    if (inPane == nullptr)
        return kStatusNilPointer;
    mPane = inPane;
    // Drops the wrappers of an earlier call, which belong to the previous pane's widgets. If a
    // text is missing, those found before it stay in the map.
    mTexts.clear();
    for (std::int32_t id : kTextIDs) {
        QWidget* text = CXView::FindHIViewByID(inPane, {kSignature, id});
        if (text == nullptr) {
            CAppError::DoErrorDebug("CXGeneralVELMOPrefGUI::FinishCreate() FAILED", kStatusNilPointer);
            return kStatusNilPointer;
        }
        mTexts[id] = std::make_unique<CXStaticTextWrapper>(text);
    }
    return WrapControls(inPane, kControlIDs, "CXGeneralVELMOPrefGUI::FinishCreate() FAILED");
}

OSStatus CXGeneralVELMOPrefGUI::SetManagerSelf()
{
    if (Group() == nullptr)
        return kStatusMissingObject;
    // Receiving is off while the pane is filled, so that values set here are not taken for the
    // user's changes. The test above returns before this point, which keeps stop and start paired.
    StopReceiving();
    ShowFolders();
    ShowFlags();
    StartReceiving();
    return kStatusNoErr;
}

void CXGeneralVELMOPrefGUI::ShowFolders()
{
    for (const FolderRow& row : kFolderRows) {
        CXStaticTextWrapper* text = GetText(row.text);
        const std::string path = Group()->GetFolderPath(row.folder);
        // With an empty path the text keeps what it showed before.
        if (text != nullptr && !path.empty())
            text->SetDescriptor(path);
    }
}

void CXGeneralVELMOPrefGUI::ShowFlags()
{
    // Not tested for null here. SetManagerSelf has done so before calling.
    CGeneralVELMOPref* group = Group();
    struct Shown {
        std::int32_t id;
        std::int32_t value;
    };
    // The close box shows the opposite of the stored flag: a dispose flag of 0 shows as 1. Fast
    // rebuild is on for values above 0, so -1 shows off, and peak detection is on for code 1
    // alone, so a 2 shows off.
    for (const Shown& shown : {Shown{kCloseKeepsDocument, group->GetDisposeDocOnCloseFlag() == 0 ? 1 : 0},
                               Shown{kLinkSliders, group->GetLinkLRSlidersCntrlsFlag() != 0 ? 1 : 0},
                               Shown{kKeepPeak, group->GetKeepValueForPeakLevelFlag() != 0 ? 1 : 0},
                               Shown{kFastRebuild, group->GetFastRebuildField() > 0 ? 1 : 0},
                               Shown{kPeakDetection, group->GetPeakDetectionCode() == 1 ? 1 : 0}})
        ShowValue(shown.id, shown.value);
}

OSStatus CXGeneralVELMOPrefGUI::ChooseFolder(std::int32_t inButton)
{
    for (const FolderRow& row : kFolderRows) {
        if (row.button != inButton)
            continue;
        CXNavFileUtilities dialog;
        FSRef current;
        current.path = Group()->GetFolderPath(row.folder);
        // The dialog starts at the folder in force, if there is one, and otherwise at its own
        // default.
        if (!current.path.empty())
            dialog.SetDefaultLocation(&current);
        FSRef chosen;
        const OSStatus status = dialog.ModalAskChooseFolder(chosen, "Please select the destination folder:");
        // Any answer other than kStatusNoErr ends here, before a command is sent, so the stored
        // folder stays.
        if (status != kStatusNoErr)
            return status;
        // The text is not updated here. That happens when the manager reports the command to
        // ListenFromManager.
        return GetManager()->DoCommand(GetViewID(), row.command, &chosen, 1, 1);
    }
    return kStatusNoErr;
}

OSStatus CXGeneralVELMOPrefGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    // The message is the control's own ID, because WrapControls gave it that ID as its command.
    // Messages without a control here belong to the base class.
    CXControlWrapper* control = GetControl(inMessage);
    if (control == nullptr)
        return CXPrefPaneGUI::ListenToMessageFromController(inMessage, inParam);
    if (Group() == nullptr)
        return kStatusNoErr;
    const std::int32_t value = control->GetValue();
    std::int32_t flag = 0;
    switch (inMessage) {
    case kTempFolderButton:
    case kRecFolderButton:
    case kBatchFolderButton:
        return ChooseFolder(inMessage);
    case kCloseKeepsDocument:
        // Undoes the inversion of ShowFlags: a ticked box, value 1, sends a dispose flag of 0.
        flag = value == 0 ? 1 : 0;
        return GetManager()->DoCommand(GetViewID(), 4026, &flag, 1, 0);
    case kLinkSliders:
        flag = value;
        return GetManager()->DoCommand(GetViewID(), 4027, &flag, 1, 0);
    case kKeepPeak:
        flag = value;
        return GetManager()->DoCommand(GetViewID(), 4029, &flag, 1, 0);
    case kPeakDetection:
        // Sends 1 or 0 and nothing else, in step with ShowFlags, which shows code 1 as on.
        flag = value == 1 ? 1 : 0;
        return GetManager()->DoCommand(4032, &flag);
    case kFastRebuild:
        flag = value;
        return GetManager()->DoCommand(4031, &flag);
    default:
        return kStatusNoErr;
    }
}

void CXGeneralVELMOPrefGUI::ListenFromManager(std::int32_t inMessage, const void*)
{
    // These are the commands in kFolderRows. A folder added there needs its command here too, or
    // its text would keep the old path after a choice.
    if ((inMessage == 4021 || inMessage == 4023 || inMessage == 4024) && Group() != nullptr)
        ShowFolders();
}
