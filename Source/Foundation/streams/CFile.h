#pragma once
// CFile: the stream on one disk file. Its transfers, marker and length act on
// the file's data fork; it can also open the file's resource fork (held in
// the AppleDouble companion) for the Sound Designer II resources. Around the
// stream it carries the file operations its users need: names and paths,
// the FSSpec, creation with Mac type and creator, rename, alias resolution,
// existence, and the storage of a file reference inside another stream as
// its full UTF-8 path. Used by the preferences, undo, project and overview
// files and by the audio files.

#include <cstdint>
#include <string>

#include "CXStream.h"
#include "CXString.h"
#include "FSRef.h"
#include "MacTypes.h"

class CFile : public CXStream {
public:
    static constexpr std::int16_t kClosed = -1;
    // The longest stored path that LoadFSRefFromStream accepts.
    static constexpr std::uint32_t kMaxStoredPathLength = 4096;
    // LoadFSRefFromStream: the stored path holds a NUL byte (a damaged record).
    static constexpr OSStatus kStatusBadStoredPath = -50;

    explicit CFile(const FSRef& inFileRef);
    explicit CFile(const FSRef* inFileRef);
    ~CFile() override;

    // ---- Stream on the data fork ---------------------------------------------
    // Mode 2 counts a positive offset back from the end. A closed fork: -51.
    OSStatus SetMarker(std::int64_t inOffset, std::uint16_t inMode) override;
    // 0 when the fork is closed.
    std::int64_t GetMarker() const override;
    // 0 when the fork is closed.
    std::int64_t GetLength() const override;
    // Sets the data fork's length (truncating or extending the file).
    OSStatus SetLength(std::int64_t inLength) override;
    virtual OSStatus SetLength(std::int64_t inLength, std::uint16_t inMode);
    CXString GetDescriptor() const override;
    OSStatus PutBytes(const void* inBuffer, std::int64_t& ioCount) override;
    OSStatus GetBytes(void* outBuffer, std::int64_t& ioCount) override;
    // Reads at a position from the start of the data fork; the marker is kept.
    virtual OSStatus GetBytesAt(std::int64_t inPosition, void* outBuffer, std::int64_t& ioCount);

    // ---- Names and references -------------------------------------------------
    // The POSIX path as a length-byte string (Mac Roman), at most 255 characters.
    virtual OSStatus GetFullPathName(StringPtr outPath) const;
    // The name in Mac Roman; stays empty when the name has characters Mac Roman lacks.
    virtual OSStatus GetFileName(StringPtr outName) const;
    virtual OSStatus GetSpecifier(FSSpec& outSpec) const;
    virtual CXString GetFullPathName() const;
    virtual CXString GetFileName() const;
    virtual OSStatus GetSpecifier(FSRef* outFileRef) const;
    const FSRef& GetFileRef() const { return mFileRef; }

    // The object's own file reference stored in, or read from, a stream.
    virtual OSStatus LoadFSRefFromStream(CXStream* inStream, CXString* outPath);
    virtual OSStatus SaveFSRefToStream(CXStream* inStream);

    // ---- Forks ---------------------------------------------------------------
    virtual std::int16_t GetDataForkRefNum() const { return mDataForkRefNum; }
    virtual std::int16_t GetDataPrivileges() const { return mDataPermission; }
    virtual std::int16_t GetResourceForkRefNum() const { return mResourceForkRefNum; }
    virtual std::int16_t GetResourcePrivileges() const { return mResourcePermission; }
    // 1 read, 2 write, 3 read and write. An open fork refuses with 'asrt'.
    virtual OSStatus OpenDataFork(std::int16_t inPermission);
    virtual OSStatus OpenResourceFork(std::int16_t inPermission);
    virtual OSStatus CloseDataFork();
    virtual OSStatus CloseResourceFork();
    virtual bool IsFileOpen() const { return mDataForkRefNum != kClosed; }
    virtual OSStatus FlushForks();
    virtual OSStatus FlushResourceFork();
    virtual OSStatus FlushDataFork();

    // ---- File system -----------------------------------------------------------
    virtual OSStatus Rename(const HFSUniStr255* inNewName);
    // A Mac Roman length-byte name.
    virtual OSStatus Rename(ConstStringPtr inNewName);
    virtual bool ExistsOnDisk() const;
    virtual OSStatus ResolveFileAlias();
    virtual std::int16_t GetVRefNum() const;

    // ---- Static operations -------------------------------------------------------
    // Creates the file named by the URL (a path) in its parent folder, with
    // an empty resource fork too when asked. A URL whose parent folder is
    // missing answers -120.
    static OSStatus CreateFileUsingCFURL(FSRef* outFileRef, const std::string& inURL, std::uint32_t inWhichInfo,
                                         const FSCatalogInfo* inCatalogInfo, bool inWithResourceFork);
    static OSStatus CreateFileUsingCFURL(FSRef* outFileRef, const std::string& inURL, OSType inFileType,
                                         OSType inCreator, bool inWithResourceFork);
    // Stores the reference's full UTF-8 path (after alias resolution) as a C
    // string. A reference that cannot be made into a path writes an empty C
    // string (so the record stays readable) and answers the failure.
    static OSStatus SaveFSRefToStream(CXStream* inStream, const FSRef* inFileRef);
    // Reads a stored reference; outPath (may be null) receives the stored path
    // even when the file is gone, which answers 'asrt'; kStatusBadStoredPath
    // for a path that no file can have.
    static OSStatus LoadFSRefFromStream(CXStream* inStream, FSRef* outFileRef, CXString* outPath);

protected:
    FSRef mFileRef;
    std::int16_t mDataForkRefNum = kClosed;
    std::int16_t mResourceForkRefNum = kClosed;
    std::int16_t mDataPermission = kClosed;
    std::int16_t mResourcePermission = kClosed;
};
