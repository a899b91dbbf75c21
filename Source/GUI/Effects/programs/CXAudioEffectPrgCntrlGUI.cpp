/*
 * Lets the user choose, rename, load and save an effect's programs through a
 * CAudioEffectPrgControl. FinishCreate finds the controls, and binding a manager fills them
 * through DoUpdateProgramsMenuList. User actions arrive in ListenToMessageFromController and
 * become commands to the manager; its announcements arrive in ListenFromManager and change the
 * display. Programs count from 0 in the manager but from 1 in the menu and the number field, so
 * each crossing adds or subtracts one.
 */
#include "CXAudioEffectPrgCntrlGUI.h"

#include <algorithm>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

#include "CAppError.h"
#include "CAudioEffectPrgControl.h"
#include "CXEditNumCntrl.h"
#include "CXMenuController.h"
#include "CXView.h"
#include "CXViewCreator.h"
#include "StatusCodes.h"
#include "StoredName.h"

namespace {

constexpr OSType kMenuKind = TypeCode("ctrW");
constexpr std::int16_t kNoProgramsList = 6003;
constexpr std::int16_t kNoProgramsItem = 11;

// Wraps the control with this ID in a controller that suits its widget: a combo box gets a popup
// controller, any other widget a bevel one, and a missing control gives null. The caller owns the
// result.
std::unique_ptr<CXMenuController> MakeMenu(QWidget* inRoot, std::int32_t inID, CReceiver* inListener)
{
    QWidget* control = CXView::FindHIViewByID(inRoot, {kMenuKind, inID});
    std::unique_ptr<CXMenuController> menu;
    if (auto* box = qobject_cast<QComboBox*>(control); box != nullptr)
        menu = std::make_unique<CXPopupMenuController>(box);
    else if (control != nullptr)
        menu = std::make_unique<CXBevelController>(control);
    if (menu != nullptr) {
        // The control's ID doubles as its command ID, which is why the message switch below can
        // use kProgramMenu and kFileMenu as cases.
        menu->SetControlCommandID(static_cast<std::uint32_t>(inID));
        menu->AddReceiver(inListener);
    }
    return menu;
}

} // namespace

CXAudioEffectPrgCntrlGUI::CXAudioEffectPrgCntrlGUI() = default;

CXAudioEffectPrgCntrlGUI::~CXAudioEffectPrgCntrlGUI() = default;

CAudioEffectPrgControl* CXAudioEffectPrgCntrlGUI::GetControl() const
{
    return dynamic_cast<CAudioEffectPrgControl*>(GetManager());
}

OSStatus CXAudioEffectPrgCntrlGUI::FinishCreate(QWidget* inRoot)
{
    if (inRoot == nullptr) {
        DoErrorDebug("CXAudioEffectPrgCntrlGUI::FinishCreateSelf() FAILED", kErrNilPointer);
        return kErrNilPointer;
    }
    // Kept because the file commands take the window as their parameter.
    mWindow = inRoot->window();
    mNumberField = CXViewCreator::FindOrCreate<CXEditNumCntrl>(inRoot, kNumberField);
    if (mNumberField != nullptr) {
        mNumberField->SetUpDwArrowsControl(CXView::FindHIViewByID(inRoot, {TypeCode("pBtn"), 2801}),
                                           CXView::FindHIViewByID(inRoot, {TypeCode("pBtn"), 2802}), nullptr);
        mNumberField->Initialize(1000, false, 15.0);
        mNumberField->SetValueMessage(kNumberField);
        // A placeholder range until a manager is bound; DoUpdateProgramsMenuList then sets the
        // real one.
        mNumberField->SetMinMax(0, 0);
        mNumberField->AddReceiver(this);
    }
    mFileMenu = MakeMenu(inRoot, kFileMenu, this);
    mProgramMenu = MakeMenu(inRoot, kProgramMenu, this);
    mNameField = qobject_cast<QLineEdit*>(CXView::FindHIViewByID(inRoot, {TypeCode("TxCT"), kNameField}));
    // Qt emits editingFinished on Return or when the field loses focus, so a rename is sent once
    // per edit and not per keystroke. It takes the same route as the other controls' messages,
    // with no parameter because the handler reads the field.
    if (mNameField != nullptr)
        QObject::connect(mNameField, &QLineEdit::editingFinished, [this] {
            ListenToMessageFromController(kNameField, nullptr);
        });
    return kStatusNoErr;
}

void CXAudioEffectPrgCntrlGUI::SetNameText(const std::string& inText)
{
    if (mNameField != nullptr) {
        // Text set from code must not look like an edit to whatever listens to the field; the
        // blocker restores the signals when it leaves the scope.
        const QSignalBlocker quiet(mNameField);
        mNameField->setText(QString::fromStdString(inText));
    }
}

OSStatus CXAudioEffectPrgCntrlGUI::SetManagerSelf()
{
    const OSStatus status = DoUpdateProgramsMenuList();
    if (status != kStatusNoErr)
        DoErrorDebug("CXAudioEffectPrgCntrlGUI::SetManager FAILED", status);
    return status;
}

// Rebuilds the menu from the manager and then brings the name and number fields into line with it.
// Without a manager or a program menu it changes nothing, the number field included, and still
// reports success.
OSStatus CXAudioEffectPrgCntrlGUI::DoUpdateProgramsMenuList()
{
    CAudioEffectPrgControl* control = GetControl();
    if (control == nullptr || mProgramMenu == nullptr)
        return kStatusNoErr;
    const std::uint32_t count = control->GetNumOfPrograms();
    const std::uint32_t current = control->GetCurrentProgram();
    mProgramMenu->DeleteAllMenuItems();
    if (count < 1) {
        mProgramMenu->AppendMenu(StringListEntry(kNoProgramsList, kNoProgramsItem, "Unknown"), true);
    } else {
        for (std::uint32_t i = 0; i < count; ++i) {
            Str255 name{};
            control->GetProgramName(i, name);
            mProgramMenu->AppendMenu(NameText(name), true);
        }
    }
    // Program 4 is item 5. An empty list selects item 1, the placeholder added above.
    mProgramMenu->SetCurrentMenuItem(static_cast<std::uint16_t>(count < 1 ? 1 : current + 1));
    SetNameText(mProgramMenu->GetMenuItemText(mProgramMenu->GetCurrentMenuItem()));
    if (mNumberField != nullptr) {
        // Setting the value could send this object a kNumberField message, which would go out as a
        // new program command. Reception is off while the field is only being brought up to date.
        StopReceiving();
        // No programs: nothing to number, and a field from 1 to 0 would be
        // an empty range.
        mNumberField->SetMinMax(1, static_cast<std::int32_t>(std::max<std::uint32_t>(count, 1)));
        mNumberField->SetValue(static_cast<std::int32_t>(current + 1));
        mNumberField->setEnabled(count >= 1);
        StartReceiving();
    }
    return kStatusNoErr;
}

// Asks the manager for the program behind a 1-based menu item, then shows what the manager reports
// and not what was asked for, so a refused choice leaves the old program's name and number on
// display.
OSStatus CXAudioEffectPrgCntrlGUI::DoUserSelectedProgramCntrl(std::int32_t inItem)
{
    CAudioEffectPrgControl* control = GetControl();
    if (control == nullptr || mProgramMenu == nullptr)
        return -10245;
    auto index = static_cast<std::uint32_t>(inItem - 1);
    const OSStatus status = GetManager()->DoCommand(GetViewID(), kPrgCmdSetProgram, &index, 1, 0);
    // Read after the command, so it is the new program on success and the unchanged one on
    // failure.
    const std::uint32_t current = control->GetCurrentProgram();
    // The menu already stands on the item the user picked, so a failure has to move it back.
    if (status != kStatusNoErr)
        mProgramMenu->SetCurrentMenuItem(static_cast<std::uint16_t>(current + 1));
    Str255 name{};
    control->GetProgramName(name);
    SetNameText(NameText(name));
    if (mNumberField != nullptr) {
        StopReceiving();
        mNumberField->SetValue(static_cast<std::int32_t>(current + 1));
        StartReceiving();
    }
    return status;
}

OSStatus CXAudioEffectPrgCntrlGUI::DoAdvanceProgramBy(std::int32_t inDelta)
{
    CAudioEffectPrgControl* control = GetControl();
    if (control == nullptr)
        return -10245;
    // Signed 64-bit arithmetic keeps a step below the first program negative: 0 - 1 is -1, where
    // unsigned arithmetic would wrap to a huge index.
    const std::int64_t next = static_cast<std::int64_t>(control->GetCurrentProgram()) + inDelta;
    // Steps do not wrap round: with 16 programs, +1 from index 15 gives 16 and is refused.
    if (next < 0 || next >= static_cast<std::int64_t>(control->GetNumOfPrograms()))
        return -9378;
    auto index = static_cast<std::uint32_t>(next);
    // Nothing on display changes here; that happens when the manager announces the program to
    // ListenFromManager.
    return control->DoCommand(kPrgCmdSetProgram, &index);
}

// Display only: it selects the menu item and copies its text to the name field, without sending a
// command. This makes it fit to answer the manager's own announcement.
OSStatus CXAudioEffectPrgCntrlGUI::DoSetProgram(std::int32_t inIndex)
{
    if (mProgramMenu == nullptr)
        return kStatusNoErr;
    mProgramMenu->SetCurrentMenuItem(static_cast<std::uint16_t>(inIndex + 1));
    SetNameText(mProgramMenu->GetMenuItemText(mProgramMenu->GetCurrentMenuItem()));
    return kStatusNoErr;
}

OSStatus CXAudioEffectPrgCntrlGUI::SendFileCommand(std::int32_t inCommand, const char* inFailure)
{
    CAudioEffectPrgControl* control = GetControl();
    if (control == nullptr)
        return kErrNilPointer;
    const OSStatus status = control->DoCommand(inCommand, mWindow);
    // Cancelling the file dialog is a normal outcome: the caller gets the status, but it is not
    // logged as an error.
    if (status != kStatusNoErr && status != kStatusUserCanceled)
        DoErrorDebug(inFailure, status);
    return status;
}

OSStatus CXAudioEffectPrgCntrlGUI::DoEffxFileIO(std::int32_t inItem)
{
    CAudioEffectPrgControl* control = GetControl();
    // With no effect loaded there is nothing to read or write, and the choice is ignored without
    // an error.
    if (control == nullptr || !control->IsAudioEffectLoaded())
        return kStatusNoErr;
    switch (inItem) {
    case 1:
        return SendFileCommand(kPrgCmdLoadPreset, "CXAudioEffectPrgCntrlGUI::DoLoadPreset() Failed");
    case 2:
        return SendFileCommand(kPrgCmdSavePreset, "CXAudioEffectPrgCntrlGUI::DoSavePreset() Failed");
    case 3:
        return SendFileCommand(kPrgCmdLoadBank, "CXAudioEffectPrgCntrlGUI::DoLoadBank() Failed");
    case 4:
        return SendFileCommand(kPrgCmdSaveBank, "CXAudioEffectPrgCntrlGUI::DoSaveBank() Failed");
    default:
        return kStatusNoErr;
    }
}

OSStatus CXAudioEffectPrgCntrlGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    CAudioEffectPrgControl* control = GetControl();
    switch (inMessage) {
    case kProgramMenu:
        // The status can be dropped, as a failed choice has already been undone on the menu.
        if (mProgramMenu != nullptr && inParam != nullptr)
            DoUserSelectedProgramCntrl(*static_cast<std::int32_t*>(inParam));
        return kStatusNoErr;
    case kNameField:
        if (control != nullptr && mNameField != nullptr && mProgramMenu != nullptr) {
            // A Str255 holds its length in byte 0 and up to 255 bytes of text after it. The cut
            // keeps both the copy and the length byte in range: "Hall" stores 4 and then four
            // bytes, and a 300-byte name stores 255.
            const std::string name = mNameField->text().toStdString().substr(0, 255);
            Str255 pascal{};
            pascal[0] = static_cast<unsigned char>(name.size());
            std::copy(name.begin(), name.end(), pascal + 1);
            control->DoCommand(GetViewID(), kPrgCmdSetProgramName, pascal, 1, 0);
            // Renaming the item in place keeps the selection and spares a rebuild of the whole
            // list.
            mProgramMenu->SetMenuItemText(mProgramMenu->GetCurrentMenuItem(), name);
        }
        return kStatusNoErr;
    case kNumberField:
        if (control != nullptr && inParam != nullptr) {
            // The field counts from 1, so 1 asks for program 0.
            auto index = static_cast<std::uint32_t>(*static_cast<std::int32_t*>(inParam) - 1);
            control->DoCommand(kPrgCmdSetProgram, &index);
        }
        return kStatusNoErr;
    case kFileMenu:
        if (mFileMenu != nullptr && inParam != nullptr)
            DoEffxFileIO(*static_cast<std::int32_t*>(inParam));
        return kStatusNoErr;
    default:
        return CManagerGUI::ListenToMessageFromController(inMessage, inParam);
    }
}

void CXAudioEffectPrgCntrlGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    // A changed program only moves the selection, while a changed list needs the full rebuild.
    if (inMessage == kPrgCmdSetProgram && inParam != nullptr)
        DoSetProgram(static_cast<std::int32_t>(*static_cast<const std::uint32_t*>(inParam)));
    else if (inMessage == kPrgMsgProgramsChanged)
        DoUpdateProgramsMenuList();
}
