/*
 * Builds the preferences window, binds its panes to the preference groups and runs it modally.
 * ExecuteDialog sets the order: FinishCreate finds the tab control and restores the tab,
 * Initialize then makes the panes through BindPane, and the answer of RunModal goes back to the
 * caller. The file-wide tab number links one dialog to the next: the destructor writes it and the
 * next FinishCreate reads it.
 */
#include "CXVelmoraPrefDLG.h"

#include <QDialog>
#include <QTabWidget>

#include "CAppError.h"
#include "CGeneralVELMOPref.h"
#include "CVELMOAudioPref.h"
#include "CVELMOEditorPref.h"
#include "CVELMONetworkPref.h"
#include "CVELMOPlugInsPref.h"
#include "CXGeneralVELMOPrefGUI.h"
#include "CXVELMOAudioPrefGUI.h"
#include "CXVELMOEditor2PrefGUI.h"
#include "CXVELMOEditorPrefGUI.h"
#include "CXVELMONetworkPrefGUI.h"
#include "CXVELMOPlugInsPrefGUI.h"
#include "StatusCodes.h"

namespace {
// The tab the dialog opens on; lasts the run only.
std::int16_t gDefaultPanelID = 1;
} // namespace

CXVelmoraPrefDLG::CXVelmoraPrefDLG() : CXDialog("CXPreferencesDLG", "Setup") {}

CXVelmoraPrefDLG::~CXVelmoraPrefDLG()
{
    // Without a tab control the remembered number stays as it was. Qt answers -1 for an empty tab
    // widget, which becomes 0 here and is then refused by the range test in FinishCreate.
    if (mTabs != nullptr)
        gDefaultPanelID = static_cast<std::int16_t>(mTabs->currentIndex() + 1);
    mGeneral.reset();
    mAudio.reset();
    mEditor.reset();
    mEditor2.reset();
    mNetwork.reset();
    mPlugIns.reset();
}

std::int16_t CXVelmoraPrefDLG::GetDefaultPanelID()
{
    return gDefaultPanelID;
}

OSStatus CXVelmoraPrefDLG::FinishCreate()
{
    // A window that is not loaded but reports no error must still give a failure, so the nil
    // status takes its place.
    if (!IsLoaded())
        return GetLoadStatus() != kStatusNoErr ? GetLoadStatus() : kStatusNilPointer;
    CXDialog::FinishCreate();
    mTabs = qobject_cast<QTabWidget*>(FindControlByID(kSignature, kTabControlID));
    if (mTabs == nullptr) {
        CAppError::DoErrorDebug("ERROR into CXPreferencesDLG::FinishCreate", kStatusNilPointer);
        return kStatusNilPointer;
    }
    // The number counts from 1 and Qt from 0, so 3 selects index 2. A number outside the tabs
    // leaves the current tab alone.
    if (gDefaultPanelID >= 1 && gDefaultPanelID <= mTabs->count())
        mTabs->setCurrentIndex(gDefaultPanelID - 1);
    // The panes are laid out at one size: a larger window would only show
    // empty space beside them, so the window keeps the size they are made for.
    if (QDialog* host = GetHost())
        host->setFixedSize(host->sizeHint());
    return kStatusNoErr;
}

template <class Pane, class Group>
OSStatus CXVelmoraPrefDLG::BindPane(std::unique_ptr<Pane>& outPane, Group* inGroup)
{
    QWidget* view = FindControlByID(Pane::kSignature, Pane::kPaneID);
    // The pane is stored before its status is known, so after a failure the dialog still owns and
    // frees it.
    outPane = std::make_unique<Pane>();
    const OSStatus status = outPane->FinishCreate(view);
    return status != kStatusNoErr ? status : outPane->SetManager(inGroup);
}

OSStatus CXVelmoraPrefDLG::Initialize(const VELMOPrefManagerData* inData)
{
    OSStatus status = inData != nullptr && inData->general != nullptr && inData->audio != nullptr &&
                              inData->editor != nullptr && inData->plugIns != nullptr &&
                              inData->network != nullptr
                          ? kStatusNoErr
                          : kStatusNilPointer;
    if (status == kStatusNoErr)
        status = BindPane(mGeneral, inData->general);
    if (status == kStatusNoErr)
        status = BindPane(mEditor, inData->editor);
    // Both editor panes are bound to the same group and so edit the same preferences.
    if (status == kStatusNoErr)
        status = BindPane(mEditor2, inData->editor);
    if (status == kStatusNoErr)
        status = BindPane(mNetwork, inData->network);
    if (status == kStatusNoErr)
        status = BindPane(mPlugIns, inData->plugIns);
    if (status == kStatusNoErr)
        status = BindPane(mAudio, inData->audio);
    if (status != kStatusNoErr)
        CAppError::DoErrorDebug("ERROR into CXVelmoraPrefDLG::Initialize", status);
    return status;
}

std::uint8_t CXVelmoraPrefDLG::ExecuteDialog(const VELMOPrefManagerData* inData)
{
    CXVelmoraPrefDLG dialog;
    if (dialog.FinishCreate() != kStatusNoErr || dialog.Initialize(inData) != kStatusNoErr)
        return 0;
    return dialog.RunModal();
}
