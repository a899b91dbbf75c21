#pragma once
// The preferences dialog: one tab per pane (general, editor, editor 2,
// sampler transfer, plug-ins, audio), each pane bound to its preference
// group. The panes write into the groups' records; whether the records are
// applied is the caller's decision after OK (1) or Cancel (0). The dialog
// opens on the tab that was shown when it last closed, for the run of the
// program.

#include <cstdint>
#include <memory>

#include "CXDialog.h"

class CGeneralVELMOPref;
class CVELMOAudioPref;
class CVELMOEditorPref;
class CVELMONetworkPref;
class CVELMOPlugInsPref;
class CXGeneralVELMOPrefGUI;
class CXVELMOAudioPrefGUI;
class CXVELMOEditor2PrefGUI;
class CXVELMOEditorPrefGUI;
class CXVELMONetworkPrefGUI;
class CXVELMOPlugInsPrefGUI;
class QTabWidget;

// The groups the dialog edits (not owned), in the manager's order.
struct VELMOPrefManagerData {
    CGeneralVELMOPref* general = nullptr;
    CVELMONetworkPref* network = nullptr;
    CVELMOEditorPref* editor = nullptr;
    CVELMOPlugInsPref* plugIns = nullptr;
    CVELMOAudioPref* audio = nullptr;
};

class CXVelmoraPrefDLG : public CXDialog {
public:
    static constexpr OSType kSignature = TypeCode("prfD");
    static constexpr std::int32_t kTabControlID = 2000;

    CXVelmoraPrefDLG();
    // Remembers the shown tab for the next opening.
    ~CXVelmoraPrefDLG() override;

    // The OK and Cancel titles, the tab control ('nilP' without) and the
    // remembered tab.
    OSStatus FinishCreate() override;
    // Binds the panes to the groups ('nilP' without data or a pane).
    OSStatus Initialize(const VELMOPrefManagerData* inData);

    // 1 after OK; 0 after Cancel or a failure.
    static std::uint8_t ExecuteDialog(const VELMOPrefManagerData* inData);

    QTabWidget* GetTabs() const { return mTabs; }
    CXGeneralVELMOPrefGUI* GetGeneralPane() const { return mGeneral.get(); }
    CXVELMOAudioPrefGUI* GetAudioPane() const { return mAudio.get(); }
    CXVELMOEditorPrefGUI* GetEditorPane() const { return mEditor.get(); }
    CXVELMOEditor2PrefGUI* GetEditor2Pane() const { return mEditor2.get(); }
    CXVELMONetworkPrefGUI* GetNetworkPane() const { return mNetwork.get(); }
    CXVELMOPlugInsPrefGUI* GetPlugInsPane() const { return mPlugIns.get(); }
    // The 1-based tab the next dialog opens on.
    static std::int16_t GetDefaultPanelID();

private:
    // Makes the pane on its view of the window and binds it to the group.
    template <class Pane, class Group> OSStatus BindPane(std::unique_ptr<Pane>& outPane, Group* inGroup);

    QTabWidget* mTabs = nullptr;
    std::unique_ptr<CXGeneralVELMOPrefGUI> mGeneral;
    std::unique_ptr<CXVELMOAudioPrefGUI> mAudio;
    std::unique_ptr<CXVELMOEditorPrefGUI> mEditor;
    std::unique_ptr<CXVELMOEditor2PrefGUI> mEditor2;
    std::unique_ptr<CXVELMONetworkPrefGUI> mNetwork;
    std::unique_ptr<CXVELMOPlugInsPrefGUI> mPlugIns;
};
