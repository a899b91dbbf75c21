/*
 * Joins the views of an instrument window to one effect slot and keeps the gain view on the slot's
 * current effect. Initialize makes the views and then a watcher; the watcher turns slot messages
 * into EffectChanged, which binds or unbinds the gain view and then tells the document through its
 * callback. The slot is borrowed, not owned.
 */
#include "CXInstrumentWnd.h"

#include <QVBoxLayout>

#include "CAudioEffectControl.h"
#include "CManagerGUI.h"
#include "CXAudioBusSetterGUI.h"
#include "CXAudioEffectControlGUI.h"
#include "CXAudioGeneratorGainCtrlGUI.h"
#include "StatusCodes.h"

namespace {

constexpr std::int32_t kCmdOK = static_cast<std::int32_t>(TypeCode("ok  "));

} // namespace

// Hears the slot's announcements: a new or disposed effect rebinds the gain
// view.
class CXInstrumentWnd::SlotWatcher : public CManagerGUI {
public:
    explicit SlotWatcher(CXInstrumentWnd& inWindow) : mWindow(inWindow) {}
    void ListenFromManager(std::int32_t inMessage, const void*) override
    {
        // Both messages lead to the same call, since EffectChanged asks the slot itself whether it
        // holds an effect now.
        if (inMessage == kSlotCmdNewEffect || inMessage == kSlotCmdDisposeEffect)
            mWindow.EffectChanged();
    }

private:
    CXInstrumentWnd& mWindow;
};

CXInstrumentWnd::CXInstrumentWnd(const std::string& inWindowName, const std::string& inFileName,
                                 CCommandHandler* inHandler)
    : CXDocWindow(inWindowName, inFileName, inHandler)
{
}

CXInstrumentWnd::~CXInstrumentWnd()
{
    // The gain view first, then the panel, then the bus view.
    mWatcher.reset();
    mGain.reset();
    // Deleted by hand to keep its place in the order; Qt takes a deleted child out of its parent,
    // so the parent does not delete it again.
    delete mPanel;
    mPanel = nullptr;
    mBus.reset();
}

OSStatus CXInstrumentWnd::Initialize(CAudioEffectControl* inSlot)
{
    if (inSlot == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    QWidget* root = GetRootControl();
    if (root == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    mSlot = inSlot;
    mGain = std::make_unique<CXAudioGeneratorGainCtrlGUI>();
    if (const OSStatus status = mGain->FinishCreate(root); status != kStatusNoErr)
        return status;

    QWidget* holder = root->findChild<QWidget*>("slotPanel");
    // Without a "slotPanel" placeholder the panel becomes a direct child of the root and gets no
    // layout.
    mPanel = new CXAudioEffectControlGUI(holder != nullptr ? holder : root);
    if (holder != nullptr) {
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(mPanel);
    }
    mPanel->SetManager(inSlot);

    mBus = std::make_unique<CXAudioBusSetterGUI>();
    if (const OSStatus status = mBus->FinishCreate(root); status != kStatusNoErr)
        return status;
    if (const OSStatus status = mBus->SetManager(inSlot); status != kStatusNoErr)
        return status;

    // The watcher comes last, so no announcement reaches EffectChanged while views are still
    // missing; the destructor drops it first for the same reason.
    mWatcher = std::make_unique<SlotWatcher>(*this);
    mWatcher->SetManager(inSlot);
    return kStatusNoErr;
}

OSStatus CXInstrumentWnd::SetEffGainControlGUI(CAudioEffectControl* inSlot)
{
    if (inSlot == nullptr || !mGain)
        return static_cast<OSStatus>(kErrNilPointer);
    // The command's argument is untyped, so the pointer is first made a CManagerGUI pointer; the
    // address of the derived object need not be the same.
    return inSlot->DoCommand(kSlotCmdSetManagerToGainGUI, static_cast<CManagerGUI*>(mGain.get()));
}

void CXInstrumentWnd::EffectChanged()
{
    if (!mGain || mSlot == nullptr)
        return;
    // With no effect left the gain view is unbound, so its sliders do not refer to one that is
    // gone.
    if (mSlot->GetAudioEffect() != nullptr)
        SetEffGainControlGUI(mSlot);
    else
        mGain->SetManager(nullptr);
    // Empty while the document is still being built, as the first plug-in is made before the
    // action is set.
    if (mEffectChanged)
        mEffectChanged();
}

bool CXInstrumentWnd::HandleCommand(std::int32_t inCommand)
{
    // Return neither closes the window nor reaches the application.
    if (inCommand == kCmdOK)
        return true;
    return CXDocWindow::HandleCommand(inCommand);
}
