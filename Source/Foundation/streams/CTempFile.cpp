/*
 * Ties a file on disk to the life of its object: the release at zero references closes both forks,
 * and the destructor then deletes the file by its path.
 */
#include "CTempFile.h"

#include "CAppError.h"
#include "FileSystem.h"
#include "StatusCodes.h"

CTempFile::CTempFile(const FSRef* inFileRef) : CFile(inFileRef) {}

CTempFile::CTempFile(const FSRef& inFileRef) : CFile(inFileRef) {}

void CTempFile::ReleaseSelf()
{
    if (GetNumOfReferences() == 0) {
        CloseDataFork();
        CloseResourceFork();
    }
    CFile::ReleaseSelf();
}

CTempFile::~CTempFile()
{
    if (IsFileOpen()) {
        DoErrorDebug("ERROR: CTempFile is still open calling ~CTempFile", kStatusFileBusy);
        return;
    }
    CloseResourceFork();
    // An empty reference names no file, so there is nothing to delete.
    if (mFileRef.IsEmpty())
        return;
    if (const OSStatus status = FileSystem::Delete(mFileRef.path); status != kStatusNoErr)
        DoErrorDebug("Error deleting ~CTempFile from HD", status);
}
