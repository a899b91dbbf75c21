#pragma once
// CXAudioEffectControlGUI: the small panel that shows one effect slot and
// lets the user pick what it holds: the effect menu (nothing, one of the
// program's own effects, an LV2 unit or a VST plug-in from their submenus),
// the on/off button, the edit button that shows the effect's window, the
// program menu and the effect's name. The plug-in submenus group the
// plug-ins in vendor folders as the Plug-ins menu does, and are made again
// when the menu opens after the installed plug-ins changed. It is a view of the slot
// (CAudioEffectControl): every change goes to the slot as a command and the
// panel follows the slot's announcements. Hosted by the effect slot strips of
// the sends mixer and by the instrument window. Main thread only.
//
// A slot keeps its effect when a new one cannot be made (the slot alerts the
// user); the panel then shows the effect that is still there.

#include <cstdint>
#include <memory>

#include <QWidget>

#include "CAudioGeneratorGUI.h"
#include "CCommandHandler.h"

class CAudioEffectControl;
class CMIDIInPort;
class CXMenu;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

class CXAudioEffectControlGUI : public QWidget, public CAudioGeneratorGUI, public CCommandHandler {
public:
    // Value messages of the panel's controls.
    static constexpr std::int32_t kMsgEditButton = 2003;
    // Slot commands.
    static constexpr std::int32_t kCmdNewEffect = 133;
    static constexpr std::int32_t kCmdDisposeEffect = 134;
    static constexpr std::int32_t kCmdSetProgram = 137;
    static constexpr std::int32_t kCmdOpenEditWnd = 139;
    // Plug-in menu commands (as the plug-in menus number them).
    static constexpr std::int32_t kFirstVSTCommand = 8000;
    static constexpr std::int32_t kFirstUnitCommand = 6000;
    static constexpr OSStatus kStatusProgramOutOfRange = -9378;

    // Opens the sheet of an effect's MIDI input port and channel on a window
    // (parent window, owner, port); the application installs it. Without
    // one, Edit MIDI Prms on an effect with MIDI input answers 2394.
    using MIDIPrmsSheet = OSStatus (*)(QWidget* inParentWindow, CCommandHandler* inOwner, CMIDIInPort* inPort);
    static MIDIPrmsSheet sMIDIPrmsSheet;

    explicit CXAudioEffectControlGUI(QWidget* inParent = nullptr);
    ~CXAudioEffectControlGUI() override;

    CAudioEffectControl* GetSlot() const;
    bool IsAudioEffectLoaded() const;
    // Writes the slot number into the number label.
    OSStatus SetAudioEffCntrlID(std::int16_t inNumber);

    // Rebuilds the effect menu: 26 items, the plug-ins in their submenus.
    OSStatus DoUpdateEffectsMenuList();
    // Marks the item of the slot's effect and shows its name.
    OSStatus DoUpdateEffectsMenuItem();
    OSStatus DoUpdateProgramsMenuList();
    // A menu item (inKind 0), a plug-in menu command (1), a VST (2) or LV2
    // unit (3) list index. 0, the slot's failure, or 2397 for a refused item.
    OSStatus DoUserSelectedEffectCntrl(std::int32_t inValue, std::int32_t inKind);
    OSStatus DoUserSelectedProgramCntrl(std::int32_t inItem);
    OSStatus DoAdvanceProgramBy(std::int32_t inDelta);
    // The MIDI parameters of the slot's effect: opens the sheet of its MIDI
    // input port on the panel's window, the panel as owner. An effect
    // without a MIDI input, or an empty slot, is reported to the user and
    // answers 2394; otherwise the sheet's status.
    OSStatus DoEffxSetMIDIPrms();

    // The item that shows the slot's effect (1-based), its text, the menu.
    std::int16_t GetSelectedEffectItem() const { return mSelectedItem; }
    CXMenu* GetEffectsMenu() const { return mEffectsMenu.get(); }
    QToolButton* GetEffectsButton() const { return mEffectsButton; }
    QToolButton* GetOnOffButton() const { return mOnOff; }
    QPushButton* GetEditButton() const { return mEdit; }
    QComboBox* GetProgramMenu() const { return mPrograms; }
    QLabel* GetEffectNameLabel() const { return mEffectName; }
    QLabel* GetNumberLabel() const { return mNumber; }

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

protected:
    OSStatus SetManagerSelf() override;

private:
    OSStatus SendToSlot(std::int32_t inCommand, void* inParam, bool inIncludeCaller);
    void FillPlugInSubmenu(QMenu* inMenu, bool inVST);
    void ShowEffectName();
    void ShowOnState();

    QLabel* mNumber = nullptr;
    QToolButton* mEffectsButton = nullptr;
    std::unique_ptr<CXMenu> mEffectsMenu;
    QToolButton* mOnOff = nullptr;
    QPushButton* mEdit = nullptr;
    QComboBox* mPrograms = nullptr;
    QLabel* mEffectName = nullptr;
    std::int16_t mSelectedItem = 1;
    // The unit and VST effect counts the submenus were built with.
    std::uint32_t mPlugInCounts[2] = {0, 0};
};
