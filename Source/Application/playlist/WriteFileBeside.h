#pragma once
// Writes a whole file through a temporary beside it: the writer fills the
// open temporary, which replaces the target only when everything was
// written (a crash leaves the old file or the new one). An existing target
// is replaced only with inReplacing (else -48). The file gets the type and
// the program's creator.

#include <string>

#include "AtomicReplace.h"
#include "CSaveFile.h"
#include "FileForks.h"
#include "FileSystem.h"
#include "LException.h"
#include "StatusCodes.h"

template <class Writer>
OSStatus WriteFileBeside(const std::string& inPath, bool inReplacing, OSType inType, Writer inWrite)
{
    if (FileSystem::Exists(inPath) && !inReplacing)
        return kStatusDuplicateFile;
    AtomicReplace save(inPath);
    FileInfo info{};
    info.fileType = inType;
    info.fileCreator = TypeCode("QrM+");
    if (const OSStatus status = save.Begin(&info); status != kStatusNoErr)
        return status;
    auto* file = new CSaveFile(FSRef{save.GetTempPath()});
    OSStatus status = file->OpenDataFork(FileForks::kReadWritePermission);
    if (status == kStatusNoErr) {
        try {
            status = inWrite(*file);
        } catch (const LException& e) {
            status = e.GetErrorCode();
        }
        if (status == kStatusNoErr)
            status = file->GetWriteFailure();
        const OSStatus closed = file->CloseDataFork();
        if (status == kStatusNoErr)
            status = closed;
    }
    file->Release(nullptr);
    return status == kStatusNoErr ? save.Commit() : status;
}
