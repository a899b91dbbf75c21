#pragma once
// CVELMOPrefManager: the program's preference manager. Owns the five
// preference groups and the preferences file ("Velmora 3.0 Preferences",
// version 1.0.0 final): on a first start it writes the values the program
// starts with; afterwards it loads and applies them, and a file it cannot
// load is rebuilt from the running values. Saved on command 1250 and after
// a confirmed preferences dialog, never at quit.

#include <array>
#include <memory>

#include "CPrefManager.h"

class CAppPreference;
class CGeneralVELMOPref;
class CVELMOEditorPref;
class CVELMONetworkPref;
class CVELMOPlugInsPref;
class CVELMOAudioPref;

class CVELMOPrefManager : public CPrefManager {
public:
    static constexpr NumVersion kPreferenceVersion{1, 0, 0x80, 0};
    static constexpr OSType kSignature = TypeCode("QrM+");

    CVELMOPrefManager();
    ~CVELMOPrefManager() override;

    // The file name: the application name, " 3.0", " Preferences".
    static std::string PreferencesFileName();

    OSStatus Initialize(const char* inFileName);
    OSStatus DoSavePreferences() override;
    // The preferences dialog on the groups as they are in force: after OK
    // every group is applied and the file written (a failed write is
    // alerted); after Cancel nothing is. Answers 0.
    OSStatus ExecuteDialog();

    OSStatus BroadcastData();
    OSStatus CollectData();
    OSStatus CollectDataToBroadcast();
    OSStatus SaveDataToFile();
    OSStatus LoadDataFromFile();

    CGeneralVELMOPref* GetGeneral() const { return mGeneral.get(); }
    CVELMOEditorPref* GetEditor() const { return mEditor.get(); }
    CVELMONetworkPref* GetNetwork() const { return mNetwork.get(); }
    CVELMOPlugInsPref* GetPlugIns() const { return mPlugIns.get(); }
    CVELMOAudioPref* GetAudio() const { return mAudio.get(); }

private:
    // The groups in the order they are stored and applied.
    std::array<CAppPreference*, 5> Groups() const;
    OSStatus MakeNewFile(const char* inFileName);
    void MakeGroups();
    OSStatus ForEachGroup(OSStatus (CAppPreference::*inOperation)());

    std::unique_ptr<CGeneralVELMOPref> mGeneral;
    std::unique_ptr<CVELMONetworkPref> mNetwork;
    std::unique_ptr<CVELMOEditorPref> mEditor;
    std::unique_ptr<CVELMOPlugInsPref> mPlugIns;
    std::unique_ptr<CVELMOAudioPref> mAudio;
};
