/*
 * Adds the object first, then the file promise; a null sample leaves both out.
 */
#include "CRegionDragTask.h"

#include "CXDragMimeData.h"

void CRegionDragTask::AddFlavors(CXDragMimeData& ioData)
{
    if (mSample == nullptr)
        return;
    ioData.SetInProcess(kAddressFlavor, mSample);
    AddPromise(ioData, mFileType, kPromisedFlavor, mWriter);
}
