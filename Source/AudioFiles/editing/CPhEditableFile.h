#pragma once
// CPhEditableFile: the physical file of every audio file the user edits. Its
// sample data is read through an edit list (CMultiAudioFileManager); cut,
// trim, paste, replace and every processing change only the edit list and,
// where new samples arise, a temporary AIFF edit file in the file's own
// sample encoding. Nothing is written into the disk file before the file is
// saved: parameter changes only update the record and mark it dirty.
//
// The processing road: BeginEdit makes an empty edit file, the processor
// writes the new samples into it from sample frame 0 (WriteEditSync),
// EndEdit puts it in place of the edited range, moves the loop, marks the
// samples dirty, patches the overview and sends message 5724; AbortEdit
// drops an edit file that is not wanted.
//
// Threads: edits, undo and saves run on the main thread. Asynchronous reads
// and writes come from the audio I/O thread; while the object's lock
// counter is raised they are refused with 3290, and Dispose waits until the
// I/O thread has left the object before it frees the edit list.

#include <atomic>
#include <cstdint>

#include "CPhysicalFile.h"

class CMultiAudioFileManager;
class CPhDirectFile;

// Codes of the edits.
constexpr OSStatus kStatusNoEditOpen = 9203;       // AbortEdit, ReadEditSync, WriteEditSync without an edit
constexpr OSStatus kStatusEditAlreadyOpen = 9204;  // BeginEdit while an edit is open
constexpr OSStatus kStatusNothingToTrim = 2399;    // DoTrim of a selection covering the whole file

class CPhEditableFile : public CPhysicalFile {
public:
    CPhEditableFile();
    ~CPhEditableFile() override;

    OSStatus Prepare(const FSRef* inFileRef, bool inTemporary, std::int16_t* ioPermission, bool inRaw,
                     const CAudioFilePrms* inRawPrms) override;
    OSStatus Dispose() override;
    // As the base, with the edit list made ready first and given the disk
    // file's sample data as its one section. A failure disposes the object.
    OSStatus Initialize(bool inOverview, bool inSampleBuffer, CFile* inOverviewCache, bool inReuseCache) override;

    // Copies the record into the file's own and marks it dirty; the disk
    // file is written only by a save.
    OSStatus SetAudioFilePrms(const CAudioFilePrms* inPrms) override;

    // The open edit file's transfers. A memory block's position counts from
    // the edit file's first sample byte (negative: at its marker); a file
    // buffer's position likewise. 9203 without an open edit.
    OSStatus ReadEditSync(void* outData, unsigned long inCount, unsigned long* outDone,
                          std::int32_t inPosition) override;
    OSStatus ReadEditSync(CFileBuffer* ioBuffer) override;
    OSStatus WriteEditSync(const void* inData, unsigned long inCount, unsigned long* outDone,
                           std::int32_t inPosition) override;
    OSStatus WriteEditSync(CFileBuffer* ioBuffer) override;

    OSStatus DoCut(const CAudioSelection* inSelection) override;
    OSStatus DoTrim(const CAudioSelection* inSelection) override;
    OSStatus DoPaste(std::uint32_t inPosition, CPhysicalFile* inSource, std::uint8_t inPasteFlag) override;
    OSStatus DoReplace(const CAudioSelection* inSelection, CPhysicalFile* inSource,
                       std::uint8_t inPasteFlag) override;
    // Makes the empty edit file (the arguments are not used: the edit file
    // always takes this file's parameters).
    OSStatus BeginEdit(std::uint8_t inFlag, std::int32_t inSampleResolution) override;
    OSStatus EndEdit(std::uint32_t inFramesWritten, std::uint32_t inFrom, std::uint32_t inTo,
                     std::uint8_t inScalePositions) override;
    OSStatus AbortEdit() override;
    virtual OSStatus ReleaseEditFile();
    // Frame count from the edit list, loop moved across the edited range.
    virtual OSStatus UpdateAudioFilePrms(std::uint32_t inNewFrames, std::uint32_t inFrom, std::uint32_t inTo,
                                         std::uint8_t inScalePositions, std::uint8_t inPasteFlag);

    CMultiAudioFileManager* GetEditList() const { return mEditList.load(); }
    // The format header of any physical file, for the saves.
    static CAudioFileHeader* GetHeaderOf(const CPhysicalFile& inFile) { return inFile.*(&CPhEditableFile::mHeader); }
    bool IsEditOpen() const { return mEditFile != nullptr; }

protected:
    OSStatus IOFunc(CFileBuffer* ioBuffer, std::int16_t inOperation) override;
    OSStatus IOSyncFunc(void* ioData, unsigned long inCount, unsigned long* outCount,
                        std::int16_t inOperation) override;

    OSStatus DisposeUndoRedoActionSelf(CUndoRedoAction* inAction) override;
    OSStatus PrepareUndoSelf(CUndoRedoAction* inAction) override;
    OSStatus DoUndoSelf(CUndoRedoAction* inAction) override;

private:
    // A new empty temporary AIFF file with the parameters, in the program's
    // temporary folder.
    static OSStatus MakeEmptyEditFile(CAudioFilePrms* inPrms, FSRef* outFileRef);
    // Raises the lock counter and waits until the transfers that entered
    // IOFunc before have left.
    void LockAndWaitForIO();
    // Overview steps, only while the overview is in use.
    OSStatus PatchOverview(std::uint32_t inFrom, std::uint32_t inTo, std::uint32_t inNewLength, bool inCut);

    std::atomic<CMultiAudioFileManager*> mEditList{nullptr};
    CPhDirectFile* mEditFile = nullptr;
};
