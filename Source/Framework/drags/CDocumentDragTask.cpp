/*
 * Publishes the document array even when null, but promises a file only for a non-null array.
 */
#include "CDocumentDragTask.h"

#include "CXDragMimeData.h"

void CDocumentDragTask::AddFlavors(CXDragMimeData& ioData)
{
    ioData.SetInProcess(kAddressFlavor, mDocuments);
    if (mDocuments != nullptr && mHasAudioEditorDoc)
        AddPromise(ioData, TypeCode("AIFF"), kPromisedFlavor, mWriter);
}
