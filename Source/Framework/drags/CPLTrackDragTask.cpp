/*
 * Balances the constructor's AddRef on destruction; a null region adds no flavour and needs no
 * release.
 */
#include "CPLTrackDragTask.h"

#include "CXDragMimeData.h"

CPLTrackDragTask::~CPLTrackDragTask()
{
    if (mReference != nullptr)
        mReference->Release(nullptr);
}

void CPLTrackDragTask::AddFlavors(CXDragMimeData& ioData)
{
    if (mRegion != nullptr)
        ioData.SetInProcess(kAddressFlavor, mRegion);
}
