#pragma once
// CAudioFileFactory: the single factory of audio files. This part of it is
// the program's knowledge of audio file types, name extensions and its own
// folders, and the naming of new, temporary and recording files: static
// functions and module settings that the file dialogs, recorders, the batch
// processor, the preferences and the start-up call directly, plus the two
// naming operations GetTempFileCFURL and GetNewRecCFURL. The physical file
// asks it for a file's type.
//
// A URL is a file's path (UTF-8); an empty URL is the null answer. A folder
// reference (FSRef) whose path is empty has not been set up.
//
// Two services of the layers above (the audio engine's output sample rate
// and the recorder's settings of new recordings) reach the factory through
// hooks that those layers install at start; until then the factory answers
// the defaults (44100, AIFF, 16 bits). Main thread only, except the hooks,
// which may be read from any thread.

#include <atomic>
#include <cstdint>
#include <string>

#include "CXString.h"
#include "FSRef.h"
#include "LString.h"
#include "MacTypes.h"
#include "TPPArray.h"

class CAudioFile;
class CAudioFilePrms;
class CFile;
class CPhysicalFile;

// Codes of the factory.
constexpr OSStatus kStatusFolderMissing = 23490;
constexpr OSStatus kStatusFileNotRegistered = 23478;         // the disk file is not in the registry
constexpr OSStatus kStatusPhysicalFileNotRegistered = 23487; // the physical file is not in the registry
constexpr OSStatus kStatusPhysicalFileStillUsed = 23488;     // still referenced by audio files; stays registered
constexpr OSStatus kStatusFileLoadedCannotDelete = 23489;    // the file is loaded and cannot be deleted
constexpr OSStatus kStatusPhysicalFileUnprepared = 23491;    // the physical file has not been prepared

// Types the factory knows.
constexpr OSType kAudioFileTypeAIFF = TypeCode("AIFF");
constexpr OSType kAudioFileTypeAIFC = TypeCode("AIFC");
constexpr OSType kAudioFileTypeWAVE = TypeCode("WAVE");
constexpr OSType kAudioFileTypeSDII = TypeCode("Sd2f");
constexpr OSType kAudioFileTypeMP3 = TypeCode("MPG3");
constexpr OSType kAudioFileTypeRawData = TypeCode("BIN ");
constexpr OSType kAudioFileTypeUnknown = TypeCode("****");
constexpr OSType kAudioFileCreator = TypeCode("QrM+");

class CAudioFileFactory {
public:
    // The strings table of the factory's folder names and messages.
    static constexpr const char* kStringsTable = "AudioFileFactory";
    // The string list whose entries ask for another folder when one cannot
    // be read and written, and the entries of each folder.
    static constexpr std::int16_t kFolderAccessStringList = 12007;
    static constexpr std::int16_t kTempFolderAccessEntry = 6;
    static constexpr std::int16_t kOvrwFolderAccessEntry = 7;
    static constexpr std::int16_t kRecFolderAccessEntry = 8;
    static constexpr std::int16_t kSuppFolderAccessEntry = 13;
    // The recordings' numbering limit.
    static constexpr std::int32_t kMaxRecordingNumber = 2147483647;
    // The output sample rate while no audio driver answers.
    static constexpr float kDefaultOutSampleRate = 44100.0f;
    // The recorder's settings while no recorder answers: AIFF, 16 bits.
    static constexpr std::int16_t kDefaultNewRecFormatID = 1;
    static constexpr std::int16_t kDefaultNewRecResolutionID = 2;

    CAudioFileFactory() = default;
    CAudioFileFactory(const CAudioFileFactory&) = delete;
    CAudioFileFactory& operator=(const CAudioFileFactory&) = delete;
    // Releases everything the registry holds (ReleaseAll).
    virtual ~CAudioFileFactory();

    // ---- Types and extensions --------------------------------------------------
    // True for 'AIFF', 'WAVE', 'Sd2f'.
    static bool IsAudioFileOSTypeSupported(OSType inType);
    // True when the name ends with one of the 15 extensions of the native types.
    static bool IsAudioFileNameExtSupported(const CXString* inName);
    // True when the file's name ends with ".mp3", ".Mp3" or ".MP3".
    static bool IsAudioFileFormatSupportedByImport(const FSRef* inFileRef);
    // True and the type when the name has a known extension ('MPG3' for the
    // importable ones); the extension tables are case-sensitive.
    static bool ExtensionToOSType(const CXString* inName, OSType* outType);
    // The file's type: its Finder type when that is a native one (an AIFC
    // file counts as 'AIFF'), else the type of its name's extension. False
    // when neither gives a type; outType then holds the Finder type ('****'
    // when even that could not be read).
    static bool GetAudioFileType(const FSRef* inFileRef, OSType* outType);
    // True when GetAudioFileType finds one of the three native types.
    static bool IsAudioFileFormatSupported(const FSRef* inFileRef);
    // True when the name has a known extension (native first, then
    // importable); outExtension (may be null) receives it.
    static bool HasExtension(const CXString* inName, CXString* outExtension);
    // Removes the known extension at the end of the name; true when one was.
    static bool RemoveExtension(CXString* ioName);
    // Removes a known extension, then appends the text. 0.
    static OSStatus AddExtension(CXString* ioName, const CXString* inExtension);
    // Inserts the text before the known extension, or appends it. 0.
    static OSStatus AppendToFileName(CXString* ioName, const CXString* inText);
    // Gives the name the configured extension of the type: a name that ends
    // with an extension of that type keeps it; one of another type is
    // removed; a type without an extension appends nothing. outExtension
    // (may be null) receives the extension the name now ends with.
    static OSStatus AddExtension(CXString* ioName, OSType inType, CXString* outExtension);
    // Format ID 1 'AIFF', 2 'WAVE', 3 'Sd2f', any other '****'.
    static OSType AudioFileFormatID2Type(std::int16_t inFormatID);
    // Bit-depth ID 1 to 4: 8, 16, 24, 32 bits; 5: 32-bit floats. Any other
    // ID, or a null destination: 2397.
    static OSStatus AudioFileBitSampleID2BitSample(std::int16_t inID, std::uint32_t* outBits,
                                                   std::uint8_t* outFloats);

    // The extensions given to new files, as length-byte strings (Mac Roman).
    static ConstStringPtr GetAIFFFileExtension();
    static ConstStringPtr GetWAVEFileExtension();
    static ConstStringPtr GetSDIIFileExtension();
    // A null string is ignored.
    static void SetAIFFFileExtension(ConstStringPtr inExtension);
    static void SetWAVEFileExtension(ConstStringPtr inExtension);
    static void SetSDIIFileExtension(ConstStringPtr inExtension);

    // Defaults of a new file from the recorder's settings and the audio
    // driver's rate; a given name becomes "Untitled" with the type's
    // extension. Null parameters: 'nilP' (16-bit).
    static OSStatus GetNewAudioFileDefaults(CAudioFilePrms* outPrms, CXString* outName);

    // ---- Folders -------------------------------------------------------------
    // Sets up the temporary, overview, new audio files and support folders in
    // their default places, in this order; the first failure stops it.
    static OSStatus InitializeFolderFSSpecFromApp();
    // With a folder: its setter. With null: the default place (made when missing).
    static OSStatus InitializeSuppFolderFSSpec(const FSSpec* inFolder);
    static OSStatus InitializeOvrwFolderFSSpec(const FSSpec* inFolder);
    static OSStatus InitializeTempFolderFSSpec(const FSSpec* inFolder);
    static OSStatus InitializeRecFolderFSSpec(const FSSpec* inFolder);
    // Checks and takes a folder: one that is missing and cannot be made is
    // refused with an alert and 23490; one the user may not read and write
    // (after the user was asked for another) is refused with an alert and 0.
    // A refused folder leaves the setting as it was.
    static OSStatus SetSuppFolderFSSpec(const FSSpec& inFolder);
    static OSStatus SetOvrwFolderFSSpec(const FSSpec& inFolder);
    static OSStatus SetTempFolderFSSpec(const FSSpec& inFolder);
    static OSStatus SetRecFolderFSSpec(const FSSpec& inFolder);
    static OSStatus SetBatchProcFolderFSSpec(const FSSpec& inFolder);
    // The same without asking for another folder; null: 2397.
    static OSStatus SetBatchProcFolderFSRef(const FSRef* inFolder);
    // Copies of the settings; a null destination: 2397.
    static OSStatus GetSuppFolderFSRef(FSRef* outFolder);
    static OSStatus GetOvrwFolderFSRef(FSRef* outFolder);
    static OSStatus GetTempFolderFSRef(FSRef* outFolder);
    static OSStatus GetRecFolderFSRef(FSRef* outFolder);
    static OSStatus GetBatchProcFolderFSRef(FSRef* outFolder);
    static OSStatus GetTempFolderFSSpec(FSSpec* outFolder);
    static OSStatus GetOvrwFolderFSSpec(FSSpec* outFolder);
    static OSStatus GetRecFolderFSSpec(FSSpec* outFolder);
    static OSStatus GetBatchProcFolderFSSpec(FSSpec* outFolder);
    // The volume of a folder; 0 when it is not set up.
    static std::int16_t GetTempFoldervRefNum();
    static std::int16_t GetOvrwFoldervRefNum();
    static std::int16_t GetRecFoldervRefNum();
    // The application's folder in Application Support (made when missing),
    // checked for reading and writing with the string-list entry.
    static OSStatus GetApplicationSupportFolder(FSSpec* outFolder, long inAccessEntry);
    // Always 0: each folder is checked when it is set up.
    static OSStatus VerifyRdWrPrivilegesAccessToFolders();
    // When a flagged folder's volume has at most inMinimumBytes free, asks
    // whether to go on: -128 when the user declines, else 0.
    static OSStatus DoWarningLowHDSpace(std::uint8_t inOverviewFolder, std::uint8_t inTempFolder,
                                        std::uint8_t inRecFolder, std::uint32_t inMinimumBytes);

    // ---- Settings --------------------------------------------------------------
    static std::uint8_t GetDelOvrwFilesOnDispose();
    static void SetDelOvrwFilesOnDispose(std::uint8_t inDelete);
    static std::uint8_t GetSetFileCreatorOnOpen();
    static void SetSetFileCreatorOnOpen(std::uint8_t inSet);

    // ---- Names -------------------------------------------------------------------
    // A path for a new temporary file named by a decimal number: in the
    // temporary-files folder for a volume of 0 or above (set up first when it
    // is not), in the temporary folder for a negative one. Empty on failure.
    virtual std::string GetTempFileCFURL(std::int16_t inVolume);
    // The first free path for a new recording in the new audio files folder
    // (set up first when it is not): the name ("New Recording" for null),
    // " - 001" and so on, and the extension of the recorder's format. Empty
    // on failure.
    virtual std::string GetNewRecCFURL(const CXString* inName);

    // ---- Services of the layers above ----------------------------------------
    using OutSampleRateSource = float (*)();
    using RecorderSettingSource = std::int16_t (*)();
    // The audio engine installs the source of its current output rate; null
    // restores the default.
    static void SetOutSampleRateSource(OutSampleRateSource inSource);
    // The current audio driver's output sample rate; without an installed
    // source a debug report and 44100.
    static float GetAudioDriverOutSampleRate();
    // The recorder installs the sources of its format and bit-depth IDs for
    // new recordings; null restores the defaults.
    static void SetNewRecSettingsSources(RecorderSettingSource inFormatID, RecorderSettingSource inResolutionID);
    static std::int16_t GetNewRecAudioFileFormat();
    static std::int16_t GetNewRecSampleResolution();

    // One folder setting with its name, access entry and messages (the
    // module's own records).
    struct FolderSetting;

    // ==== Creation and registry ===============================================
    // The factory keeps a registry of the physical files it opened, so that
    // one disk file is opened once however many audio files use it, and of
    // the temporary files made with registration (overview caches). Each
    // entry carries one reference owned by the factory. Main thread only.
    //
    // Properties flags of new audio files: 1 synchronous reading, 2 playback,
    // 4 synchronous writing, 8 recording; the physical file is opened for
    // reading and writing when 4 or 8 is set.
    static constexpr std::uint16_t kPropertiesInfo = 1;
    static constexpr std::uint16_t kPropertiesShared = 7;
    static constexpr std::uint16_t kPropertiesAll = 15;
    // The string lists of the file error messages.
    static constexpr std::int16_t kFileErrorStringList = 12001;
    static constexpr std::int16_t kFileErrorDefaultEntry = 10;

    // The one instance: made (an existing one is disposed first; 'nilP' when
    // none could be made), reached and disposed.
    static OSStatus CreateAudioFileFactoryStaticInstance();
    static CAudioFileFactory* GetAudioFileFactory();
    static void DisposeAudioFileFactoryStaticInstance();

    // The audio file of a disk file: a new audio file on the registered
    // physical file when there is one, else a newly opened streamed file.
    // Failures are shown to the user (PostFileErrorMessage) and answered.
    virtual OSStatus GetAudioFileFromFile(CAudioFile** outFile, const FSRef* inFileRef, std::uint8_t inWithOverview,
                                          std::uint16_t inProperties, std::uint8_t inRegister, std::uint8_t inEditable,
                                          std::uint8_t inRaw, const CAudioFilePrms* inRawPrms);
    // GetNewAudioFileFSRef, then CreateNewAudioFileHD (not temporary).
    virtual OSStatus GetNewEmptyAudioFile(CAudioFile** outFile, const std::string& inURL, const CAudioFilePrms* inPrms,
                                          std::uint8_t inWithOverview, std::uint16_t inProperties,
                                          std::uint8_t inRegister, std::uint8_t inEditable, std::uint8_t inRaw,
                                          CPhysicalFile* inSource);
    // Creates an empty audio file at the URL with the parameters (the
    // source's header data carried over when given). An existing file keeps
    // its place and gets a new empty header; its old content is cut off.
    virtual OSStatus GetNewAudioFileFSRef(const std::string& inURL, const CAudioFilePrms* inPrms, FSRef* outFileRef,
                                          CPhysicalFile* inSource);
    // An empty audio file at a new temporary path, with the parameters or
    // the new-file defaults.
    virtual OSStatus GetNewEmptyTempAudioFileFSRef(FSRef* outFileRef, const CAudioFilePrms* inPrms,
                                                   std::int16_t inVolume);
    virtual OSStatus GetNewEmptyTempAudioFile(CAudioFile** outFile, const CAudioFilePrms* inPrms,
                                              std::int16_t inVolume);
    // A new recording: a direct, unregistered file without overview,
    // properties 15, at the given file or a new name in the recordings folder.
    virtual OSStatus GetNewRecAudioFile(CAudioFile** outFile, const CXString* inName, const FSRef* inFileRef,
                                        const CAudioFilePrms* inPrms);
    // A new streamed audio file on a prepared physical file.
    virtual OSStatus GetAudioFileFromPhFile(CAudioFile** outFile, CPhysicalFile* inPhysicalFile,
                                            std::uint16_t inProperties);
    // A new temporary file (deleted with its last reference), opened for
    // reading and writing; with inRegister kept in the registry until no
    // one else refers to it when a physical file is released, or ReleaseAll.
    virtual OSStatus GetTempFile(CFile** outFile, std::int16_t inVolume, std::uint8_t inRegister, OSType inType,
                                 OSType inCreator);
    // A temporary physical file, not registered, with the reference it was
    // made with.
    virtual OSStatus GetTempPhysicalFile(CPhysicalFile** outFile, const CAudioFilePrms* inPrms, std::uint8_t inEditable,
                                         std::uint8_t inWithOverview, std::uint8_t inWithSampleBuffer,
                                         std::int16_t inVolume);
    // A new registered overview cache file in the temporary-files folder.
    virtual OSStatus GetOvrwFile(CFile** outFile);
    // Lets go of inOwner's reference on a temporary file; a registered one
    // that the registry alone still refers to then leaves it and goes (an
    // overview's cache file it no longer uses). A file still in use stays.
    void ReleaseTempFile(CFile* inFile, void* inOwner);
    // The parameters of a disk file's header, from the registered physical
    // file when it is loaded, else read without registering it.
    virtual OSStatus GetAudioFileInfo(const FSRef* inFileRef, CAudioFilePrms* outPrms);
    virtual OSStatus GetAudioFileInfo(const FSSpec* inSpec, CAudioFilePrms* outPrms);
    // True when a registered physical file is that disk file.
    virtual bool IsAudioFileLoaded(const FSRef* inFileRef) const;
    virtual bool IsAudioFileLoaded(const FSSpec* inSpec) const;
    // Unregisters and releases a physical file that only the registry still
    // refers to: 23487 when not registered, 23488 while audio files use it.
    // The registered temporary files that nothing uses any more go with it.
    virtual OSStatus ReleasePhysicalFile(CPhysicalFile* inPhysicalFile);
    // Releases every registered physical and temporary file and, with the
    // setting on, deletes the overview folder's 'VMov' files.
    virtual OSStatus ReleaseAll();
    // A new audio file on the registered physical file of the disk file
    // (in memory: a CAudioFileRAM), or 23478.
    virtual OSStatus SearchForFSRef(CAudioFile** outFile, const FSRef* inFileRef, std::uint16_t inProperties,
                                    std::uint8_t inWithOverview, std::uint8_t inInMemory);
    // Opens the disk file as a new physical file and a new streamed audio file.
    virtual OSStatus CreateNewAudioFileHD(CAudioFile** outFile, const FSRef* inFileRef, std::uint8_t inWithOverview,
                                          std::uint16_t inProperties, std::uint8_t inRegister,
                                          std::uint8_t inEditable, std::uint8_t inTemporary, std::uint8_t inRaw,
                                          const CAudioFilePrms* inRawPrms);

    // Deletes a file that is not loaded; a loaded one is refused with an
    // alert and 23489.
    static OSStatus DeleteFile(const FSRef* inFileRef);
    static OSStatus DeleteFile(const FSSpec* inSpec);
    // The refusal of DeleteFile without the deletion, for the commands that
    // put a new file in place of an existing one: 23489 and the alert when
    // the file is loaded, else 0.
    static OSStatus RefuseReplacingLoadedFile(const FSRef* inFileRef);
    // Shows the error alert for a file error (nothing for 0): what went
    // wrong in words, after the file's name when a path is given.
    static void PostFileErrorMessage(OSStatus inCode, const std::string& inPath = {});
    // The alert's text: "“name”: " before the reason when a path is given.
    static std::string FileErrorText(OSStatus inCode, const std::string& inPath);
    // A new temporary file without a factory instance (the overview cache of
    // a physical file made outside the factory).
    static OSStatus MakeTempFile(CFile** outFile, std::int16_t inVolume, OSType inType, OSType inCreator);

    // The registry, for the callers that walk it.
    const TPPArray<CPhysicalFile*>& GetRegistry() const { return mRegistry; }
    const TPPArray<CFile*>& GetRegisteredTempFiles() const { return mTempFiles; }

private:
    static OSStatus InitializeFolderInDefaultPlace(FolderSetting& ioFolder, bool inInMusicFolder);
    static OSStatus SetFolder(FolderSetting& ioFolder, const FSSpec& inFolder);
    static OSStatus CopyFolderRef(const FolderSetting& inFolder, FSRef* outFolder);
    static OSStatus CopyFolderSpec(const FolderSetting& inFolder, FSSpec* outFolder);
    static std::int16_t FolderVolume(const FolderSetting& inFolder);

    // ==== Creation and registry ===============================================
    // A new editable or direct physical file (one reference, the caller's).
    static CPhysicalFile* NewPhysicalFile(bool inEditable);
    // Releases the registered temporary files whose only reference is the
    // registry's (the cache of an overview that is gone).
    void ReleaseUnusedTempFiles();

    TPPArray<CPhysicalFile*> mRegistry;
    TPPArray<CFile*> mTempFiles;
};
