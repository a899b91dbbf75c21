/*
 * Offers the sample to this process and a promised file beside it, unless null.
 */
#include "CSelectionDragTask.h"

#include "CXDragMimeData.h"

void CSelectionDragTask::AddFlavors(CXDragMimeData& ioData)
{
    if (mSample == nullptr)
        return;
    ioData.SetInProcess(kAddressFlavor, mSample);
    AddPromise(ioData, mFileType, kPromisedFlavor, mWriter);
}
