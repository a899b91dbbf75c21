#pragma once
// CPlayListDoc: the document of the program's one PlayList. It owns the
// PlayList model, opens and saves PlayList files and stores the PlayList in
// projects. It is made at start-up and never closed, only hidden and shown.
//
// PlayList file (type 'VMpl', extension ".pls"): the document's record,
// big-endian: ID code 7 (4), version 4.1 (float), the PlayList's data, then
// (from 4.1) the window: present (4) [bounds (4 x 2), visible (4)] and the
// insert-effects window the same way. A save writes the whole file beside the
// old one and renames it over it, so a crash leaves the old or the new file.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "CAudioGeneratorDoc.h"

class CAudioCDROMBurner;
class CAudioManager;
class CBurnDialogs;
class CPlayList;
class CXStream;

class CPlayListDoc : public CAudioGeneratorDoc {
public:
    static constexpr float kProjectVersion = 4.1f;
    static constexpr OSType kFileType = TypeCode("VMpl");
    static constexpr const char* kExtension = ".pls";
    // Commands.
    static constexpr std::int32_t kCmdClearPlayList = 1708;
    static constexpr std::int32_t kCmdOpenPlayList = 1721;
    static constexpr std::int32_t kCmdNewPlayList = 1728;
    static constexpr std::int32_t kCmdOpenPlayListNoAsk = 1732;
    static constexpr std::int32_t kCmdSaveACopy = 1110;
    static constexpr std::int32_t kCmdOpenOldLayout = 17250;

    CPlayListDoc();
    ~CPlayListDoc() override;

    // Makes the PlayList on the master mix; 'nilP' without a mix.
    OSStatus Initialize(CAudioManager* inMix, CAudioCDROMBurner* inBurner, std::uint32_t inEffectSlots);
    OSStatus SetAudioCDROMBurner(CAudioCDROMBurner* inBurner);
    // Makes the PlayList window the first time and shows it.
    OSStatus OpenWindow();

    std::uint32_t GetType() const override { return kDocTypePlayList; }
    CXString GetTypeDescriptor() override { return CXString("Playlist"); }
    float GetProjectVersion() const override { return kProjectVersion; }
    CAudioGenerator* GetAudioGeneratorRef() override;
    CPlayList* GetPlayList() const { return mPlayList; }
    std::uint32_t GetRegionsCount() const;
    std::uint32_t GetCDTracksCount() const;
    // 2404 when the document has no file.
    OSStatus GetFileSpecifier(FSRef* outFile) override;
    bool IsModified() const override;
    std::uint8_t AskPermToHideWhenHideAllDocs() override { return 0; }
    OSType GetFileType() override { return kFileType; }
    bool SupportFileIdentifiedByOSType(OSType inFileType) override { return inFileType == kFileType; }
    bool SupportFileIdentifiedByDotExtension(const CXString& inFileName) override;

    // ---- Files -------------------------------------------------------------------
    // Reads the PlayList file; a failure shows one alert and is answered.
    OSStatus DoOpen(const std::string& inURL) override;
    using CAudioGeneratorDoc::DoOpen;
    // Writes into the PlayList file; without one asks for a file first.
    OSStatus DoSave() override;
    // The file becomes the PlayList file (".pls" appended to a new name
    // without it); inReplacing must be set to replace an existing file.
    OSStatus DoSaveAs(const std::string& inURL, bool inReplacing) override;
    using CAudioGeneratorDoc::DoSaveAs;
    OSStatus DoSaveACopyAs(const std::string& inURL, bool inReplacing) override;
    using CAudioGeneratorDoc::DoSaveACopyAs;
    // Opens the PlayList file again; 0 without one.
    OSStatus DoRevert() override;
    // The document is never closed.
    OSStatus DoClose() override { return 0; }
    // Empties the PlayList (after the question, when asked and modified).
    OSStatus DoClearPlayList(bool inAsk);
    // The path of the file a save under inURL writes: ".pls" added to a
    // name that has no extension of its own.
    static std::string PlayListFilePath(const std::string& inURL);

    // ---- Exports (the file steps) ------------------------------------------------------
    // Each writes beside an existing file and renames over it on success; a
    // file that cannot be written shows one alert and leaves the old one.
    // The CD image as an AIFF file: 16-bit stereo at 44.1 kHz, the first
    // track's pause first.
    OSStatus DoExportPlayListAsAIFFAudioCDImage(const std::string& inURL, bool inReplacing);
    // The listing of the CD tracks and regions as text.
    OSStatus DoExportTracksAsTextFile(const std::string& inURL, bool inReplacing);
    // The DDP image into the folder.
    OSStatus DoExportPlayListAsDDP(const std::string& inFolderURL);

    // ---- Project data --------------------------------------------------------------
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;

    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override;
    bool AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark, std::string& outText) override;

private:
    // Writes the whole record into inPath through a temporary beside it.
    OSStatus WriteFile(const std::string& inPath);
    void ShowOpenFailure(OSStatus inCode);

    CPlayList* mPlayList = nullptr;
    CAudioCDROMBurner* mBurner = nullptr;
    // The burner's dialogs while this document holds the burner.
    std::unique_ptr<CBurnDialogs> mBurnDialogs;
    std::string mFilePath;
    std::uint8_t mReadOldLayout = 0;
};
