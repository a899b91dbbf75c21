#include "CXVELMOEditorPrefGUI.h"

#include "CVELMOEditorPref.h"
#include "CXControlWrapper.h"
#include "StatusCodes.h"

namespace {

// Per menu: its group command and the mode of each item, item 1 first.
struct ModeMenu {
    std::int32_t menu;
    std::int32_t command;
    std::int16_t modes[4];
    std::int32_t count;
};
// The time menu lists the time display modes in order (clock time, sample
// frames, seconds, milliseconds); the playback-marker menu lists modes 0, 2,
// 1.
constexpr ModeMenu kModeMenus[] = {
    {CXVELMOEditorPrefGUI::kTimeMenu, 4022, {0, 1, 2, 3}, 4},
    {CXVELMOEditorPrefGUI::kLevelMenu, 4021, {0, 1, 2, 0}, 3},
    {CXVELMOEditorPrefGUI::kPlaybackMarkerMenu, 4023, {0, 2, 1, 0}, 3},
};
constexpr std::int32_t kControlIDs[] = {CXVELMOEditorPrefGUI::kTimeMenu, CXVELMOEditorPrefGUI::kLevelMenu,
                                        CXVELMOEditorPrefGUI::kPlaybackMarkerMenu};

const ModeMenu* FindMenu(std::int32_t inMenu)
{
    for (const ModeMenu& menu : kModeMenus)
        if (menu.menu == inMenu)
            return &menu;
    return nullptr;
}

} // namespace

CXVELMOEditorPrefGUI::CXVELMOEditorPrefGUI() : CXPrefPaneGUI(kSignature) {}

CVELMOEditorPref* CXVELMOEditorPrefGUI::Group() const
{
    return dynamic_cast<CVELMOEditorPref*>(GetManager());
}

std::int16_t CXVELMOEditorPrefGUI::ModeOfItem(std::int32_t inMenu, std::int32_t inItem)
{
    const ModeMenu* menu = FindMenu(inMenu);
    return menu != nullptr && inItem >= 1 && inItem <= menu->count ? menu->modes[inItem - 1] : -1;
}

std::int32_t CXVELMOEditorPrefGUI::ItemOfMode(std::int32_t inMenu, std::int16_t inMode)
{
    const ModeMenu* menu = FindMenu(inMenu);
    for (std::int32_t item = 1; menu != nullptr && item <= menu->count; ++item)
        if (menu->modes[item - 1] == inMode)
            return item;
    return 0;
}

OSStatus CXVELMOEditorPrefGUI::FinishCreate(QWidget* inPane)
{
    return WrapControls(inPane, kControlIDs, "CXVELMOEditorPrefGUI::FinishCreate() FAILED");
}

OSStatus CXVELMOEditorPrefGUI::SetManagerSelf()
{
    CVELMOEditorPref* group = Group();
    if (group == nullptr)
        return kStatusNilPointer;
    StopReceiving();
    struct Shown {
        std::int32_t menu;
        std::int16_t mode;
    };
    for (const Shown& shown : {Shown{kLevelMenu, group->GetLevelDisplayMode()},
                               Shown{kTimeMenu, group->GetTimeDisplayMode()},
                               Shown{kPlaybackMarkerMenu, group->GetPlaybackMarkerMode()}})
        if (const std::int32_t item = ItemOfMode(shown.menu, shown.mode); item != 0)
            ShowValue(shown.menu, item);
    StartReceiving();
    return kStatusNoErr;
}

OSStatus CXVELMOEditorPrefGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    CXControlWrapper* control = GetControl(inMessage);
    const ModeMenu* menu = FindMenu(inMessage);
    if (control == nullptr || menu == nullptr || Group() == nullptr)
        return CXPrefPaneGUI::ListenToMessageFromController(inMessage, inParam);
    const std::int16_t mode = ModeOfItem(inMessage, control->GetValue());
    if (mode < 0)
        return kStatusNoErr;
    std::int32_t value = mode;
    return GetManager()->DoCommand(menu->command, &value);
}
