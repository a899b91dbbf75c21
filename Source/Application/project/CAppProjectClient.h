#pragma once
// CAppProjectClient: the application's share of a project file. It is the
// first client of the project manager (ID code 'QrM+') and writes the
// application's client record (version 2.0, big-endian):
//   'QrM+' (4), 2.0 (float), level and time display modes (4 each), then
//   present flags (4 each) of the audio control window and the documents
//   drawer, each followed by its window record when 1, and of the
//   master-output recorder (0: this program does not store it),
//   the master mix's flag and project data, the output manager's flag (0),
//   a reserved word and rectangle, the document manager's flag (0), a
//   reserved word and the drawer's visibility (0).
// It also writes and reads the body of the closing 'PrjC' record: 'QrM+',
// 1.1 (float), a present flag (4) and the PlayList document's record.
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "CProjectClient.h"

class CAudioManager;
class CAudioMasterOutRecDoc;
class CPlayListDoc;
class CXStream;

class CAppProjectClient : public CProjectClient {
public:
    static constexpr OSType kIDCode = TypeCode("QrM+");
    static constexpr float kRecordVersion = 2.0f;
    static constexpr float kEndRecordVersion = 1.1f;

    // The master mix and the PlayList document are looked up when needed.
    CAppProjectClient();

    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    // The 'PrjC' body.
    OSStatus ProjectSaveEnd(CXStream* inStream);
    OSStatus ProjectLoadEnd(CXStream* inStream);

    // Where the two live (installed by the application).
    using MixGetter = CAudioManager* (*)();
    using PlayListGetter = CPlayListDoc* (*)();
    static void InstallLookups(MixGetter inMix, PlayListGetter inPlayList);
    // The audio control window whose record the application's record holds
    // (null: none is stored).
    static void SetControlWindow(CProjectClient* inWindow);
    // The documents drawer whose record follows the control window's (null:
    // none is stored, and none is made).
    static void SetDocumentsDrawer(CProjectClient* inDrawer);
    // Makes the documents drawer when its record is first written or read
    // (the drawer is built when first wanted); it sets the drawer itself.
    using DrawerMaker = CProjectClient* (*)();
    static void SetDocumentsDrawerMaker(DrawerMaker inMake);
    // The application's master-output recorder document, and the one that
    // replaces it when a record is read (the old one deleted, a new one made
    // but not initialised; null when it cannot be made).
    using MasterRecorderGetter = CAudioMasterOutRecDoc* (*)();
    using MasterRecorderRenewer = CAudioMasterOutRecDoc* (*)();
    static void InstallMasterRecorder(MasterRecorderGetter inGet, MasterRecorderRenewer inRenew);

    // The PlayList's texts that the last ProjectSaveEnd could not store as
    // typed (CPlayList::FindTextsNotKeptAsTyped), handed over once.
    std::vector<std::string> TakeTextsNotKeptAsTyped();

private:
    std::vector<std::string> mTextsNotKept;
};
