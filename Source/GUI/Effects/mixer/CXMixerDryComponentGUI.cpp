/*
 * Builds one mixer strip with its label, chain menu, Gain button and gain block, and links it to a
 * component of the chain. User actions go to the chain as commands through SendToChain; the
 * chain's state comes back through SetManagerSelf and ListenFromManager. mMixerComponentID selects
 * the component whose generator the meters and sliders are bound to. The Gain button's state is
 * shared with the meters object through two callbacks. When the strip sets a button to match the
 * chain, it blocks the button's signals so that no command goes out.
 */
#include "CXMixerDryComponentGUI.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

#include "CAudioSendsMgr.h"
#include "CNumericalUtilities.h"
#include "CXAGVMetersGUI.h"
#include "CXAlert.h"
#include "CXInterfaceFile.h"
#include "CXMenu.h"
#include "CXMessageSlider.h"
#include "CXNavFileUtilities.h"
#include "StatusCodes.h"

namespace {

constexpr const char* kGainPanelFile = "Effx";
constexpr const char* kGainPanelWindow = "CXMixerStripGain";
constexpr const char* kResetQuestion =
    "Do you really want to reset all the Effx slots? this operation is not undoable.";

// Gives null for a client that is not a strip; the two callbacks below then report kNoClient.
CXMixerDryComponentGUI* StripOf(CXFileNavigationClient* inClient)
{
    return dynamic_cast<CXMixerDryComponentGUI*>(inClient);
}

OSStatus LoadCallback(CXFileNavigationClient* inClient, const std::string& inURL, std::int32_t*)
{
    CXMixerDryComponentGUI* strip = StripOf(inClient);
    return strip != nullptr ? strip->DoLoadPreset(inURL) : CXFileNavigationClient::kNoClient;
}

OSStatus SaveCallback(CXFileNavigationClient* inClient, const std::string& inURL, bool inReplacing, std::int32_t*)
{
    CXMixerDryComponentGUI* strip = StripOf(inClient);
    return strip != nullptr ? strip->DoSavePreset(inURL, inReplacing) : CXFileNavigationClient::kNoClient;
}

// The bottom of the slider has to be handled apart, because no finite dB value converts to a gain
// of exactly 0. A missing slider also counts as 0.
float GainOf(const CXMessageSlider* inSlider)
{
    if (inSlider == nullptr || inSlider->GetSliderNormValue() <= 0.0)
        return 0.0f;
    return CNumericalUtilities::dBToAmp(static_cast<float>(inSlider->GetSliderTableValue()));
}

} // namespace

// The button belongs to the strip, but the caller still has to put it into a layout.
QToolButton* CXMixerDryComponentGUI::MakeToggle(const char* inName, const char* inText)
{
    auto* button = new QToolButton(this);
    button->setObjectName(inName);
    button->setText(inText);
    button->setCheckable(true);
    return button;
}

CXMixerDryComponentGUI::CXMixerDryComponentGUI(QWidget* inParent) : QFrame(inParent)
{
    setFrameShape(QFrame::StyledPanel);
    setFixedSize(kStripWidth, kStripHeight);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 2, 4, 2);
    outer->setSpacing(6);
    // The row takes the spare width through its stretch of 1, while the gain block, added with 0,
    // keeps its own size.
    mRow = new QHBoxLayout();
    mRow->setSpacing(4);
    outer->addLayout(mRow, 1);

    mLabel = new QLabel(this);
    mLabel->setObjectName("stripLabel");
    mLabel->setMinimumWidth(80);
    mRow->addWidget(mLabel);
    mMenuButton = new QToolButton(this);
    mMenuButton->setObjectName("chainMenu");
    mMenuButton->setText("Chain");
    mMenuButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(mMenuButton);
    mMenuButton->setMenu(menu);
    mMixerMenu = std::make_unique<CXMenu>(menu);
    // Commands are told apart by position alone, counted from 1: "Load Preset" is 1 and "Save
    // Preset" 2. Separators are actions of a QMenu too and take up numbers, so the order in
    // SetupMixerIOControl must match the kItem constants.
    QObject::connect(menu, &QMenu::triggered, this, [this, menu](QAction* inAction) {
        DoEffxSendCmds(static_cast<std::int16_t>(menu->actions().indexOf(inAction) + 1));
    });
    mRow->addWidget(mMenuButton);
    mGainOnBtn = MakeToggle("gainOn", "Gain");
    // Checked before the signal is connected, so that building the strip does not run
    // GainOnChanged.
    mGainOnBtn->setChecked(true);
    QObject::connect(mGainOnBtn, &QToolButton::toggled, this, [this](bool inOn) { GainOnChanged(inOn); });
    mRow->addWidget(mGainOnBtn);

    mVMetersGUI = std::make_unique<CXAGVMetersGUI>([this] { return mGainOnBtn->isChecked(); },
                                                   [this] {
                                                       // Without the blocker, checking the button would run
                                                       // GainOnChanged and send both channels' gains. The
                                                       // meters object restores the channel that did not
                                                       // move by itself and passes the moved one on.
                                                       const QSignalBlocker blocker(mGainOnBtn);
                                                       mGainOnBtn->setChecked(true);
                                                   });
    // The block is built as a window of its own, so that its sliders find
    // their own value fields and not those of another strip, then moved in.
    OSStatus status = kStatusNoErr;
    mGainBlock = CXInterfaceFile::Load(kGainPanelFile, kGainPanelWindow, nullptr, &status);
    // If the panel cannot be loaded, the strip is still built, just without a gain block.
    if (mGainBlock != nullptr) {
        mVMetersGUI->FinishCreate(mGainBlock);
        mGainBlock->setParent(this);
        mGainBlock->setFixedSize(mGainBlock->size());
        outer->addWidget(mGainBlock, 0, Qt::AlignVCenter);
    }
}

CXMixerDryComponentGUI::~CXMixerDryComponentGUI()
{
    // The gain block's controls go with the strip's widgets: unbind first.
    mVMetersGUI.reset();
}

CAudioSendsMgr* CXMixerDryComponentGUI::GetChain() const
{
    return dynamic_cast<CAudioSendsMgr*>(GetManager());
}

// Only stores the number. The meters stay with their present generator until
// SetAEControlToManagerGUI runs.
OSStatus CXMixerDryComponentGUI::SetMixerComponentID(std::int32_t inComponent)
{
    mMixerComponentID = inComponent;
    return kStatusNoErr;
}

// The chain binds the meters to the component's generator, and the sliders then show its actual
// gains. The Gain button therefore goes back to on, with its signals blocked so that binding sends
// no gains.
OSStatus CXMixerDryComponentGUI::SetAEControlToManagerGUI()
{
    CAudioSendsMgr* chain = GetChain();
    if (chain == nullptr)
        return kErrNilPointer;
    const OSStatus status = chain->SetAEControlToManagerGUI(mMixerComponentID, mVMetersGUI.get());
    const QSignalBlocker blocker(mGainOnBtn);
    mGainOnBtn->setChecked(true);
    return status;
}

OSStatus CXMixerDryComponentGUI::SendToChain(std::int32_t inCommand, void* inParam, bool inIncludeCaller)
{
    CAudioSendsMgr* chain = GetChain();
    if (chain == nullptr)
        return kErrNilPointer;
    return chain->DoCommand(GetViewID(), inCommand, inParam, 1, inIncludeCaller ? 1 : 0);
}

// Runs when the manager changes. Losing the chain leaves the controls as they are. The bypass
// button is optional, and it is checked when the chain is off, the reverse of IsAudioGeneratorOn.
OSStatus CXMixerDryComponentGUI::SetManagerSelf()
{
    CAudioSendsMgr* chain = GetChain();
    if (chain == nullptr)
        return kStatusNoErr;
    if (mBypassBtn != nullptr) {
        const QSignalBlocker blocker(mBypassBtn);
        mBypassBtn->setChecked(!chain->IsAudioGeneratorOn());
    }
    SetupMixerIOControl();
    return SetAEControlToManagerGUI();
}

// Rebuilds the menu from scratch, as the chain decides whether slots can be added. The append item
// comes last, so leaving it out does not shift the numbers of the others.
OSStatus CXMixerDryComponentGUI::SetupMixerIOControl()
{
    CAudioSendsMgr* chain = GetChain();
    if (chain == nullptr)
        return kErrNilPointer;
    mMixerMenu->DeleteAllMenuItems();
    for (const char* text : {"Load Preset", "Save Preset"})
        mMixerMenu->AppendMenu(text, true);
    mMixerMenu->AppendMenu("-", false);
    for (const char* text : {"Copy", "Paste", "Reset All Effx Slots"})
        mMixerMenu->AppendMenu(text, true);
    if (chain->CanAddRemoveEffxSlot()) {
        mMixerMenu->AppendMenu("-", false);
        mMixerMenu->AppendMenu("Append Empty Effx Slot", true);
    }
    return kStatusNoErr;
}

// Switching off sends 0 for both channels but does not touch the sliders, which is why switching
// on can read the former gains back from them. The meters object is checked because the destructor
// frees it before the button goes.
void CXMixerDryComponentGUI::GainOnChanged(bool inOn)
{
    if (GetChain() == nullptr || mVMetersGUI == nullptr)
        return;
    CAudioExtSendsMgr::ComponentGainsMsg gains;
    gains.component = mMixerComponentID;
    gains.gain0.gain = inOn ? GainOf(mVMetersGUI->GetLeftSlider()) : 0.0f;
    gains.gain1.gain = inOn ? GainOf(mVMetersGUI->GetRightSlider()) : 0.0f;
    SendToChain(kChainCmdSetSndChGain, &gains, false);
}

OSStatus CXMixerDryComponentGUI::DoEffxSendCmds(std::int16_t inItem)
{
    CAudioSendsMgr* chain = GetChain();
    if (chain == nullptr)
        return kStatusNoErr;
    switch (inItem) {
    case kItemLoadPreset:
        return DoLoadPreset();
    case kItemSavePreset:
        return DoSavePreset();
    case kItemCopy:
        return SendToChain(kChainCmdCopyPreset, nullptr, true);
    case kItemPaste:
        return SendToChain(kChainCmdPastePreset, nullptr, true);
    case kItemResetAll:
        // Any answer but OK, including a cancelled alert, leaves the slots untouched.
        if (DoWarningConfirmByID("Plugins", kResetQuestion, 0, nullptr, kAlertDefaultText, kAlertDefaultText,
                                 nullptr) != kAlertStdAlertOKButton)
            return kStatusNoErr;
        return SendToChain(kChainCmdClearAllToo, nullptr, true);
    case kItemAppend:
        // The chain is asked again, since the menu shows only what it allowed when the menu was
        // built.
        if (!chain->CanAddRemoveEffxSlot())
            return kStatusNoErr;
        {
            // Slot numbers start at 1, so with four slots the new one is number 5.
            std::uint32_t position = chain->GetNumOfAudioEffectControls() + 1;
            return SendToChain(kChainCmdAddSlot, &position, true);
        }
    default:
        return kStatusNoErr;
    }
}

// The dialog gets this strip as its client and hands the chosen file to LoadCallback, which calls
// the overload that takes a URL. Cancelling is reported as success, so callers see only real
// failures.
OSStatus CXMixerDryComponentGUI::DoLoadPreset()
{
    CXNavFileUtilities dialogs;
    const OSStatus status = dialogs.AskChooseOneFile(&LoadCallback, &NavNavSupportFileByOSTypeCallback,
                                                     &NavNavSupportFileByDotExtCallback, GetWindow(), this);
    return status == kStatusUserCanceled ? kStatusNoErr : status;
}

// Works like loading, but through SaveCallback, and proposes "Untitled" with the preset extension
// as the name.
OSStatus CXMixerDryComponentGUI::DoSavePreset()
{
    CXNavFileUtilities dialogs;
    const OSStatus status = dialogs.AskPutFile(CXString(std::string("Untitled") + kPresetExtension), kPresetFileType,
                                               &SaveCallback, GetWindow(), this);
    return status == kStatusUserCanceled ? kStatusNoErr : status;
}

// The command's parameter is a plain void pointer, hence the cast. The characters belong to inURL,
// so the pointer holds only as long as that string does. An empty URL gives the same error as a
// missing chain.
OSStatus CXMixerDryComponentGUI::DoLoadPreset(const std::string& inURL)
{
    if (GetChain() == nullptr || inURL.empty())
        return kErrNilPointer;
    return SendToChain(kChainCmdLoadPreset, const_cast<char*>(inURL.c_str()), true);
}

OSStatus CXMixerDryComponentGUI::DoSavePreset(const std::string& inURL, bool)
{
    // The chain replaces an existing preset only once the new one is whole.
    if (GetChain() == nullptr || inURL.empty())
        return kErrNilPointer;
    return SendToChain(kChainCmdSavePreset, const_cast<char*>(inURL.c_str()), true);
}

// The comparison is case-sensitive and looks only at the end of the name. The length test must
// come first: for a shorter name the unsigned subtraction would wrap round and compare would
// throw.
bool CXMixerDryComponentGUI::SupportFileIdentifiedByDotExtension(const CXString& inFileName)
{
    const std::string& name = inFileName.GetUTF8();
    const std::string extension = kPresetExtension;
    return name.size() >= extension.size() && name.compare(name.size() - extension.size(), extension.size(),
                                                           extension) == 0;
}

bool CXMixerDryComponentGUI::SupportFileIdentifiedByOSType(OSType inFileType)
{
    return inFileType == kPresetFileType;
}

DialogWindowRef CXMixerDryComponentGUI::GetWindow()
{
    return window();
}

void CXMixerDryComponentGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    switch (inMessage) {
    case kMsgChainOn:
        // Only the low byte of the value counts: 1 unchecks the bypass button, while 0 or 0x100
        // checks it.
        if (mBypassBtn != nullptr && inParam != nullptr) {
            const QSignalBlocker blocker(mBypassBtn);
            mBypassBtn->setChecked((*static_cast<const std::uint32_t*>(inParam) & 0xFFu) == 0);
        }
        break;
    // Binds the meters to the component again, which also puts the Gain button back to on.
    case 115:
        SetAEControlToManagerGUI();
        break;
    default:
        break;
    }
}
