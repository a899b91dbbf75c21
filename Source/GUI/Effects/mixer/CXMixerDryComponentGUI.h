#pragma once
// CXMixerDryComponentGUI: one strip of a sends mixer window, for one
// component of a chain of effect slots: component 0 is the chain as a whole
// (its owner's gain, the bypass of the whole chain, the chain menu with
// chain presets, copy, paste, reset and append), component n is effect slot n
// (the slot strip adds its own controls). The strip is a view of the chain;
// its gain and meter block is a view of the component's generator.
//
// Chain presets (".efx") are chosen through the file dialogs; the chain
// writes a preset beside the old file and renames it over, so a failed save
// leaves the old preset. Resetting all slots asks for confirmation first.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include <QFrame>

#include "CManagerGUI.h"
#include "CXFileNavigationClient.h"

class CAudioSendsMgr;
class CXAGVMetersGUI;
class CXMenu;
class QHBoxLayout;
class QLabel;
class QToolButton;

class CXMixerDryComponentGUI : public QFrame, public CManagerGUI, public CXFileNavigationClient {
public:
    static constexpr int kStripHeight = 100;
    static constexpr int kStripWidth = 900;
    static constexpr OSType kPresetFileType = TypeCode("VMef");
    static constexpr const char* kPresetExtension = ".efx";

    // Chain menu items (1-based, separators counted).
    enum ChainItem : std::int16_t {
        kItemLoadPreset = 1,
        kItemSavePreset = 2,
        kItemCopy = 4,
        kItemPaste = 5,
        kItemResetAll = 6,
        kItemAppend = 8,
    };
    // Commands and messages of the strip.
    static constexpr std::int32_t kCmdConfirmedReset = 3256;
    static constexpr std::int32_t kMsgChainOn = 108;

    explicit CXMixerDryComponentGUI(QWidget* inParent = nullptr);
    ~CXMixerDryComponentGUI() override;

    CAudioSendsMgr* GetChain() const;
    virtual OSStatus SetMixerComponentID(std::int32_t inComponent);
    std::int32_t GetMixerComponentID() const { return mMixerComponentID; }
    // Binds the gain and meter block to the strip's component.
    virtual OSStatus SetAEControlToManagerGUI();

    // Chain menu: runs an item; items without effect answer 0.
    OSStatus DoEffxSendCmds(std::int16_t inItem);
    OSStatus DoLoadPreset();
    OSStatus DoSavePreset();
    OSStatus DoLoadPreset(const std::string& inURL);
    OSStatus DoSavePreset(const std::string& inURL, bool inReplacing);

    bool SupportFileIdentifiedByDotExtension(const CXString& inFileName) override;
    bool SupportFileIdentifiedByOSType(OSType inFileType) override;
    DialogWindowRef GetWindow() override;

    CXAGVMetersGUI* GetVMetersGUI() const { return mVMetersGUI.get(); }
    CXMenu* GetMixerMenu() const { return mMixerMenu.get(); }
    QToolButton* GetGainOnButton() const { return mGainOnBtn; }
    QToolButton* GetBypassButton() const { return mBypassBtn; }
    QLabel* GetLabel() const { return mLabel; }
    // The strip's gain block (the sliders' and meters' container).
    QWidget* GetGainBlock() const { return mGainBlock; }

    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

protected:
    OSStatus SetManagerSelf() override;
    // Fills the chain menu (rebuilt on every binding).
    OSStatus SetupMixerIOControl();
    // Sends a command to the chain with this strip's view ID.
    OSStatus SendToChain(std::int32_t inCommand, void* inParam, bool inIncludeCaller);
    // A two-state button of the strip.
    QToolButton* MakeToggle(const char* inName, const char* inText);
    // Gain-on switched by the user: 0 and 0, or the sliders' gains.
    void GainOnChanged(bool inOn);

    QHBoxLayout* mRow = nullptr; // controls left of the gain block
    QLabel* mLabel = nullptr;
    QToolButton* mMenuButton = nullptr;
    std::unique_ptr<CXMenu> mMixerMenu;
    QToolButton* mGainOnBtn = nullptr;
    QToolButton* mBypassBtn = nullptr;
    QWidget* mGainBlock = nullptr;
    std::unique_ptr<CXAGVMetersGUI> mVMetersGUI;
    std::int32_t mMixerComponentID = 0;
};
