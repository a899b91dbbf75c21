#pragma once
// CVelmoraProject: the program's project manager. It gives the project file
// its layout, a flat run of chunks (big-endian):
//   'VMpj' (4), length 4 (4), N (4): the number of client records;
//   N client records: the client's ID code (4), the length L of what follows
//   (4, the pad byte counted), the client's record and one zero byte when
//   that record has an odd length;
//   'PrjC', its length and the application's closing record (the PlayList),
//   padded the same way.
// Loading re-creates the documents of the records it knows (editor
// documents, ID code 1), lets the application read its own record, lets a
// standing client (the batch document) read the record with its ID code and
// skips any other record by its stored length. The save itself goes through the
// base: written beside the old file and renamed over it. Main thread only.

#include <cstdint>
#include <string>

#include "CProjectManager.h"

class CAppProjectClient;
class CAudioGeneratorDoc;

class CVelmoraProject : public CProjectManager {
public:
    static constexpr OSType kFileChunkID = TypeCode("VMpj");
    static constexpr OSType kEndChunkID = TypeCode("PrjC");
    // A document whose missing file the user chose to skip.
    static constexpr OSStatus kStatusSkipped = 22944;
    static constexpr OSStatus kStatusFileMissing = 2403;

    // Disposes an existing manager first; the new one becomes the single one.
    static OSStatus CreateProjectManagerStaticInstance(CAppProjectClient* inAppClient);

    explicit CVelmoraProject(CAppProjectClient* inAppClient);

    bool IsProjectDirty() const override { return true; }
    // True when a new or loaded project would close something: an open
    // document (the permanent ones stay), or a modified PlayList holding
    // regions, which is cleared. An empty workspace is replaced without a
    // question.
    bool MustAskSaveChanges() const override;
    // Empties the workspace: the PlayList cleared, every document closed
    // without a question.
    OSStatus DoCloseAll(std::uint8_t inFirst, std::uint8_t inQuitting, std::uint8_t inThird) override;
    OSStatus DoSaveSelf() override;
    // The saves of the base; once the file is written, a caution names the
    // PlayList texts it could not store as typed.
    OSStatus DoSave() override;
    OSStatus DoSaveAs(const std::string& inURL, bool inReplacing) override;
    using CProjectManager::DoSaveAs;
    OSStatus DoSaveACopyAs(const std::string& inURL, bool inReplacing) override;
    using CProjectManager::DoSaveACopyAs;
    OSStatus DoLoadSelf() override;
    // The file's chunks, each whole within the file: the header chunk, the
    // records it counts and the closing record when there is one.
    OSStatus DoCheckSelf(CFile& inFile) override;

    // How a loaded document joins the program (the document manager shows
    // it); installed by the application. The default shows the document.
    using AdoptDocument = void (*)(CAudioGeneratorDoc* inDocument);
    static void InstallAdopter(AdoptDocument inAdopter);

private:
    OSStatus LoadRecords();
    // Tells the texts the save just made could not keep, when it succeeded.
    OSStatus TellTextsNotKeptAsTyped(OSStatus inSaved);
    CAppProjectClient* mAppClient = nullptr; // not owned
};
