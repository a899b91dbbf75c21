/*
 * Shows the stored editor defaults in the pane's controls and sends changes to the preferences
 * group as commands. Constant tables tie a control ID to its command and to its stored offset or
 * menu modes, and both directions use the same tables. FinishCreate has to come first, because it
 * makes the trim fields and swatches. SetManagerSelf then fills the controls from the group while
 * receiving is off, and ListenToMessageFromController looks a message's ID up in one table after
 * another. A trim field or swatch sits in its member array at the index of its table row.
 */
#include "CXVELMOEditorPrefGUI.h"

#include <iterator>

#include "CAppError.h"
#include "CVELMOEditorPref.h"
#include "CXColorSwatchControl.h"
#include "CXControlWrapper.h"
#include "CXEditNumCntrl.h"
#include "RGBColor.h"
#include "SheetControls.h"
#include "StatusCodes.h"

namespace {

using Pane = CXVELMOEditorPrefGUI;
using Group = CVELMOEditorPref;

// Per menu: its group command and the mode of each item, item 1 first.
struct ModeMenu {
    std::int32_t menu;
    std::int32_t command;
    std::int16_t modes[4];
    // The number of modes in use. The level menu has 3, so its fourth slot is filler, and
    // ModeOfItem gives -1 for item 4 instead of that filler 0.
    std::int32_t count;
};
// The time menu lists the time display modes in order (clock time, sample
// frames, seconds, milliseconds); the playback-marker menu lists modes 0, 2,
// 1.
constexpr ModeMenu kModeMenus[] = {
    {Pane::kTimeMenu, 4022, {0, 1, 2, 3}, 4},
    {Pane::kLevelMenu, 4021, {0, 1, 2, 0}, 3},
    {Pane::kPlaybackMarkerMenu, 4023, {0, 2, 1, 0}, 3},
};

// The switches: each shows its 8-bit flag and sends its command. The first
// four send 1 for any value but 0, the last two the control's value.
struct Switch {
    std::int32_t control;
    std::int32_t command;
    std::uint32_t offset;
    bool asFlag;
};
constexpr Switch kSwitches[] = {
    {Pane::kAutoZero, 4024, Group::kAutoZero, true},
    {Pane::kModKey, 4025, Group::kModKey, true},
    {Pane::kCycle, 4026, Group::kCycle, true},
    {Pane::kSetCreator, 4027, Group::kSetCreator, true},
    {Pane::kClipboardMarkers, 4035, Group::kClipboardMarkers, false},
    {Pane::kReturnToStart, 4036, Group::kReturnToStart, false},
};

// The controls that FinishCreate wraps. A new menu or switch needs its ID here as well as a row in
// its own table, since its value is read through GetControl. Trim fields and swatches are absent
// because they are made separately.
constexpr std::int32_t kControlIDs[] = {
    Pane::kTimeMenu,   Pane::kLevelMenu,         Pane::kPlaybackMarkerMenu, Pane::kAutoZero,
    Pane::kModKey,     Pane::kCycle,             Pane::kSetCreator,         Pane::kClipboardMarkers,
    Pane::kReturnToStart, Pane::kDefaultColors};

struct Trim {
    std::int32_t control;
    std::int32_t command;
    std::uint32_t offset;
};
// Row i belongs to mTrims[i], so the number of rows must not exceed the size of that array.
constexpr Trim kTrims[] = {
    {Pane::kTrimBefore, 4028, Group::kTrimBefore},
    {Pane::kTrimAfter, 4029, Group::kTrimAfter},
};

// In the order the default-colours button sets them.
struct Swatch {
    std::int32_t control;
    std::int32_t command;
    std::uint32_t offset;
    // Colour components are 16 bits wide. Each value here repeats one 8-bit level in both bytes,
    // so 0x59 is written 0x5959.
    RGBColor standard;
    const char* prompt;
};
// Row i belongs to mSwatches[i], which has five places; a sixth row needs a larger array in the
// class.
constexpr Swatch kSwatches[] = {
    {Pane::kWaveformSwatch, 4030, Group::kWaveformColor, {0x5959, 0x9A9A, 0x9999}, "Waveform colour"},
    {Pane::kSelectionSwatch, 4031, Group::kSelectionColor, {0x4747, 0x4747, 0x4747}, "Selection colour"},
    {Pane::kBackSwatch, 4032, Group::kBackColor, {0x3131, 0x3131, 0x3131}, "Background colour"},
    {Pane::kSelectionBackSwatch, 4033, Group::kSelectionBackColor, {0x9999, 0x9999, 0x9999},
     "Selection background colour"},
    {Pane::kXAxisSwatch, 4034, Group::kXAxisColor, {0x7070, 0x7070, 0x7070}, "X axis colour"},
};

constexpr const char* kFailure = "CXVELMOEditorPrefGUI::FinishCreate() FAILED";

const ModeMenu* FindMenu(std::int32_t inMenu)
{
    for (const ModeMenu& menu : kModeMenus)
        if (menu.menu == inMenu)
            return &menu;
    return nullptr;
}

} // namespace

CXVELMOEditorPrefGUI::CXVELMOEditorPrefGUI() : CXPrefPaneGUI(kSignature) {}

CXVELMOEditorPrefGUI::~CXVELMOEditorPrefGUI() = default;

CVELMOEditorPref* CXVELMOEditorPrefGUI::Group() const
{
    // Null when no manager is set and also when the manager is a different kind of group, so one
    // test by the callers covers both.
    return dynamic_cast<CVELMOEditorPref*>(GetManager());
}

// Items count from 1 and table slots from 0. Item 2 of the playback-marker menu reads modes[1],
// which is mode 2; an unknown menu or an item out of range gives -1, which is no valid mode.
std::int16_t CXVELMOEditorPrefGUI::ModeOfItem(std::int32_t inMenu, std::int32_t inItem)
{
    const ModeMenu* menu = FindMenu(inMenu);
    return menu != nullptr && inItem >= 1 && inItem <= menu->count ? menu->modes[inItem - 1] : -1;
}

// The reverse search over the same row: playback-marker mode 1 is found in the third slot and
// gives item 3. An unknown menu skips the loop and ends at 0, as does a mode that is not in the
// row.
std::int32_t CXVELMOEditorPrefGUI::ItemOfMode(std::int32_t inMenu, std::int16_t inMode)
{
    const ModeMenu* menu = FindMenu(inMenu);
    for (std::int32_t item = 1; menu != nullptr && item <= menu->count; ++item)
        if (menu->modes[item - 1] == inMode)
            return item;
    return 0;
}

RGBColor CXVELMOEditorPrefGUI::DefaultColor(std::int32_t inID)
{
    for (const Swatch& swatch : kSwatches)
        if (swatch.control == inID)
            return swatch.standard;
    return RGBColor{0, 0, 0};
}

// Returns null for an ID that is not a trim field, and also for a trim field that FinishCreate has
// not made.
CXEditNumCntrl* CXVELMOEditorPrefGUI::GetTrimField(std::int32_t inID) const
{
    for (std::size_t i = 0; i < std::size(kTrims); ++i)
        if (kTrims[i].control == inID)
            return mTrims[i];
    return nullptr;
}

CXColorSwatchControl* CXVELMOEditorPrefGUI::GetSwatch(std::int32_t inID) const
{
    for (std::size_t i = 0; i < std::size(kSwatches); ++i)
        if (kSwatches[i].control == inID)
            return mSwatches[i];
    return nullptr;
}

OSStatus CXVELMOEditorPrefGUI::FinishCreate(QWidget* inPane)
{
    // A failure here ends the call before any swatch or trim field is made.
    if (const OSStatus status = WrapControls(inPane, kControlIDs, kFailure); status != kStatusNoErr)
        return status;
    for (std::size_t i = 0; i < std::size(kSwatches); ++i) {
        mSwatches[i] = SheetControls::Make<CXColorSwatchControl>(inPane, CXColorSwatchControl::kKind,
                                                                 kSwatches[i].control);
        if (mSwatches[i] == nullptr) {
            CAppError::DoErrorDebug(kFailure, kStatusNilPointer);
            return kStatusNilPointer;
        }
        // The swatch reports under its own control ID, which is how ListenToMessageFromController
        // finds its row again.
        mSwatches[i]->SetValueMessage(kSwatches[i].control);
        mSwatches[i]->SetDescriptor(kSwatches[i].prompt);
        mSwatches[i]->AddReceiver(this);
    }
    for (std::size_t i = 0; i < std::size(kTrims); ++i) {
        // The field accepts 0 to 1000 frames.
        mTrims[i] = SheetControls::MakeNumField(inPane, kTrims[i].control, 0, kMaxTrim, 0, this);
        if (mTrims[i] == nullptr) {
            CAppError::DoErrorDebug(kFailure, kStatusNilPointer);
            return kStatusNilPointer;
        }
    }
    return kStatusNoErr;
}

OSStatus CXVELMOEditorPrefGUI::SetManagerSelf()
{
    CVELMOEditorPref* group = Group();
    // Tested before StopReceiving, so that this early return cannot leave the pane with receiving
    // switched off.
    if (group == nullptr)
        return kStatusNilPointer;
    // Filling the controls sends nothing back (a swatch broadcasts when its
    // colour is set).
    StopReceiving();
    struct Shown {
        std::int32_t menu;
        std::int16_t mode;
    };
    // A stored mode that its menu does not list gives item 0, and that menu then keeps what it
    // showed before. Level mode 1, for example, shows item 2.
    for (const Shown& shown : {Shown{kLevelMenu, group->GetLevelDisplayMode()},
                               Shown{kTimeMenu, group->GetTimeDisplayMode()},
                               Shown{kPlaybackMarkerMenu, group->GetPlaybackMarkerMode()}})
        if (const std::int32_t item = ItemOfMode(shown.menu, shown.mode); item != 0)
            ShowValue(shown.menu, item);
    for (std::size_t i = 0; i < std::size(kTrims); ++i)
        ShowNumber(mTrims[i], static_cast<std::int32_t>(group->Get32(kTrims[i].offset)));
    for (std::size_t i = 0; i < std::size(kSwatches); ++i)
        if (mSwatches[i] != nullptr)
            mSwatches[i]->SetSwatchColor(group->GetColor(kSwatches[i].offset));
    // A stored flag may hold any non-zero byte for on; the control gets exactly 0 or 1.
    for (const Switch& each : kSwitches)
        ShowValue(each.control, group->Get8(each.offset) != 0 ? 1 : 0);
    StartReceiving();
    return kStatusNoErr;
}

OSStatus CXVELMOEditorPrefGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    // A group that passes this test also proves that GetManager() is not null, which the DoCommand
    // calls below rely on.
    if (Group() == nullptr)
        return kStatusNoErr;
    if (const ModeMenu* menu = FindMenu(inMessage)) {
        CXControlWrapper* control = GetControl(inMessage);
        // -1 stands for a missing control as well as for an item outside the table, so the one
        // test below ends both cases without a command.
        const std::int16_t mode = control != nullptr ? ModeOfItem(inMessage, control->GetValue()) : -1;
        if (mode < 0)
            return kStatusNoErr;
        // DoCommand is handed the address of a 32-bit value, as for the switches and trim fields,
        // so the 16-bit mode is widened first.
        std::int32_t value = mode;
        return GetManager()->DoCommand(menu->command, &value);
    }
    for (const Switch& each : kSwitches) {
        if (each.control != inMessage)
            continue;
        CXControlWrapper* control = GetControl(inMessage);
        if (control == nullptr)
            return kStatusNoErr;
        std::int32_t value = control->GetValue();
        // A control value of 2 goes out as 1 for the first four switches and as 2 for the last
        // two.
        if (each.asFlag)
            value = value != 0 ? 1 : 0;
        return GetManager()->DoCommand(each.command, &value);
    }
    for (std::size_t i = 0; i < std::size(kTrims); ++i) {
        if (kTrims[i].control != inMessage)
            continue;
        if (mTrims[i] == nullptr)
            return kStatusNoErr;
        std::int32_t value = mTrims[i]->GetValue();
        return GetManager()->DoCommand(kTrims[i].command, &value);
    }
    for (std::size_t i = 0; i < std::size(kSwatches); ++i) {
        if (kSwatches[i].control != inMessage)
            continue;
        if (mSwatches[i] == nullptr)
            return kStatusNoErr;
        // The colour is the swatch's own, not the broadcast parameter.
        RGBColor color;
        mSwatches[i]->GetSwatchColor(color);
        return GetManager()->DoCommand(kSwatches[i].command, &color);
    }
    // Receiving must be on for this button to work, since the commands are sent by the nested
    // calls that the swatches cause and not by this branch.
    if (inMessage == kDefaultColors) {
        // Each swatch broadcasts its new colour, which comes back here as
        // its colour command.
        for (std::size_t i = 0; i < std::size(kSwatches); ++i)
            if (mSwatches[i] != nullptr)
                mSwatches[i]->SetSwatchColor(kSwatches[i].standard);
        return kStatusNoErr;
    }
    return CXPrefPaneGUI::ListenToMessageFromController(inMessage, inParam);
}
