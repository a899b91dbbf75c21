#include "CXVelmoraPrefDLG.h"

#include <QTabWidget>

#include "CAppError.h"
#include "CGeneralVELMOPref.h"
#include "CVELMOAudioPref.h"
#include "CVELMOEditorPref.h"
#include "CVELMOPlugInsPref.h"
#include "CXGeneralVELMOPrefGUI.h"
#include "CXVELMOAudioPrefGUI.h"
#include "CXVELMOEditorPrefGUI.h"
#include "CXVELMOPlugInsPrefGUI.h"
#include "StatusCodes.h"

namespace {
// The tab the dialog opens on; lasts the run only.
std::int16_t gDefaultPanelID = 1;
} // namespace

CXVelmoraPrefDLG::CXVelmoraPrefDLG() : CXDialog("CXPreferencesDLG", "Setup") {}

CXVelmoraPrefDLG::~CXVelmoraPrefDLG()
{
    if (mTabs != nullptr)
        gDefaultPanelID = static_cast<std::int16_t>(mTabs->currentIndex() + 1);
    mGeneral.reset();
    mAudio.reset();
    mEditor.reset();
    mPlugIns.reset();
}

std::int16_t CXVelmoraPrefDLG::GetDefaultPanelID()
{
    return gDefaultPanelID;
}

OSStatus CXVelmoraPrefDLG::FinishCreate()
{
    if (!IsLoaded())
        return GetLoadStatus() != kStatusNoErr ? GetLoadStatus() : kStatusNilPointer;
    CXDialog::FinishCreate();
    mTabs = qobject_cast<QTabWidget*>(FindControlByID(kSignature, kTabControlID));
    if (mTabs == nullptr) {
        CAppError::DoErrorDebug("ERROR into CXPreferencesDLG::FinishCreate", kStatusNilPointer);
        return kStatusNilPointer;
    }
    if (gDefaultPanelID >= 1 && gDefaultPanelID <= mTabs->count())
        mTabs->setCurrentIndex(gDefaultPanelID - 1);
    return kStatusNoErr;
}

OSStatus CXVelmoraPrefDLG::Initialize(const VELMOPrefManagerData* inData)
{
    OSStatus status = inData != nullptr && inData->general != nullptr && inData->audio != nullptr &&
                              inData->editor != nullptr && inData->plugIns != nullptr
                          ? kStatusNoErr
                          : kStatusNilPointer;
    if (status == kStatusNoErr) {
        QWidget* pane = FindControlByID(CXGeneralVELMOPrefGUI::kSignature, CXGeneralVELMOPrefGUI::kPaneID);
        mGeneral = std::make_unique<CXGeneralVELMOPrefGUI>();
        status = mGeneral->FinishCreate(pane);
        if (status == kStatusNoErr)
            status = mGeneral->SetManager(inData->general);
    }
    if (status == kStatusNoErr) {
        QWidget* pane = FindControlByID(CXVELMOAudioPrefGUI::kSignature, CXVELMOAudioPrefGUI::kPaneID);
        mAudio = std::make_unique<CXVELMOAudioPrefGUI>();
        status = mAudio->FinishCreate(pane);
        if (status == kStatusNoErr)
            status = mAudio->SetManager(inData->audio);
    }
    if (status == kStatusNoErr) {
        QWidget* pane = FindControlByID(CXVELMOEditorPrefGUI::kSignature, CXVELMOEditorPrefGUI::kPaneID);
        mEditor = std::make_unique<CXVELMOEditorPrefGUI>();
        status = mEditor->FinishCreate(pane);
        if (status == kStatusNoErr)
            status = mEditor->SetManager(inData->editor);
    }
    if (status == kStatusNoErr) {
        QWidget* pane = FindControlByID(CXVELMOPlugInsPrefGUI::kSignature, CXVELMOPlugInsPrefGUI::kPaneID);
        mPlugIns = std::make_unique<CXVELMOPlugInsPrefGUI>();
        status = mPlugIns->FinishCreate(pane);
        if (status == kStatusNoErr)
            status = mPlugIns->SetManager(inData->plugIns);
    }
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
