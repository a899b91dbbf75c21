// The document manager on the open documents as a group or one by one:
// finding the document of a file, taking in a document made elsewhere,
// showing, hiding, bringing one to the front by its unique ID, closing and
// saving them all. Every walk goes over a copy of the list, because a
// closing document leaves it while the walk goes on.
#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioGeneratorManager.h"
#include "CAppError.h"
#include "NavDLGModalOnlySetter.h"
#include "StatusCodes.h"

namespace {

bool IsInList(const CAudioGeneratorDoc* inDocument)
{
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
        if (document == inDocument)
            return true;
    return false;
}

} // namespace

OSStatus CAudioGeneratorManager::DocumentsCommand(std::int32_t inCommand, void* inParam)
{
    switch (inCommand) {
    case kAGMgrCmdFindDocumentOfFile: {
        auto* request = static_cast<DocumentRequest*>(inParam);
        if (request == nullptr || request->file == nullptr)
            return static_cast<OSStatus>(kErrNilPointer);
        request->document = CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(request->file);
        return request->document != nullptr ? kStatusNoErr : kStatusNoSuchDocument;
    }
    case kAGMgrCmdTakeInDocument:
        // The views follow the list of open documents: nothing more to do.
        return kStatusNoErr;
    case kAGMgrCmdNewXYSynthesizer:
        return kStatusNoErr;
    case kAGMgrCmdRolandS7xxReceive:
    case kAGMgrCmdRolandS330Receive:
    case kAGMgrCmdRolandS5xxReceive:
        return kStatusUnsupported;
    case kAGMgrCmdPutInFront:
        return DoPutInFrontDocByUniqueID(static_cast<const PutInFrontDocumentParams*>(inParam));
    case kAGMgrCmdShowDocument:
    case kAGMgrCmdHideDocument: {
        auto* document = static_cast<CAudioGeneratorDoc*>(inParam);
        if (document == nullptr)
            return kStatusNoErr;
        if (!IsInList(document))
            return kStatusNoSuchDocument;
        if (inCommand == kAGMgrCmdShowDocument)
            document->MakeCurrent();
        else if (document->AskPermToHideWhenHideAllDocs() != 0)
            document->HideDocumentWindow();
        return kStatusNoErr;
    }
    case kAGMgrCmdShowAll:
    case kAGMgrCmdHideAll:
        return DoShowHideAllDocuments(inCommand == kAGMgrCmdShowAll);
    case kAGMgrCmdCloseAll:
        return DoCloseAllDocuments(static_cast<const CloseDocumentParams*>(inParam));
    case kAGMgrCmdSaveAll: {
        const auto* record = static_cast<const CloseDocumentParams*>(inParam);
        const std::vector<CAudioGeneratorDoc*> documents = CAudioGeneratorDoc::GetAudioGeneratorDocList();
        for (CAudioGeneratorDoc* document : documents) {
            if (!IsInList(document) || document->IsClosed() || !document->IsModified())
                continue;
            // Without a record, or with its ask flag, the documents are only asked.
            if (record == nullptr || record->flag1 != 0)
                continue;
            if (const OSStatus status = document->DoSave(); status != kStatusNoErr)
                return status;
        }
        return kStatusNoErr;
    }
    default:
        if (inCommand >= kAGMgrCmdSCSIReceiveFirst && inCommand <= kAGMgrCmdSCSIReceiveLast)
            return kStatusUnsupported;
        return kStatusCommandNotTaken;
    }
}

OSStatus CAudioGeneratorManager::DoCloseAllDocuments(const CloseDocumentParams* inParams)
{
    CloseDocumentParams close;
    close.flag1 = inParams != nullptr ? inParams->flag1 : 1;
    close.flag2 = inParams != nullptr ? inParams->flag2 : 0;
    // Each save question is answered before the walk goes on to the next
    // document: a sheet would leave it waiting, and the walk would end there
    // with the documents after it neither asked nor closed.
    NavDLGModalOnlySetter modalOnly;
    const std::vector<CAudioGeneratorDoc*> documents = CAudioGeneratorDoc::GetAudioGeneratorDocList();
    for (CAudioGeneratorDoc* document : documents) {
        if (!IsInList(document) || document->IsPermanent() || document->IsClosed())
            continue;
        close.document = document;
        const OSStatus status = DoCommand(kAGMgrCmdCloseDocument, &close);
        if (status == kStatusNoErr)
            continue;
        // A file the PlayList or the batch processor plays may be hidden
        // instead of closed: that is the user's answer for this document,
        // not a cancel of the walk.
        const auto* editor = dynamic_cast<const CAudioFileEditorDoc*>(document);
        if (editor != nullptr && IsInList(document) && !document->IsClosed() && editor->WasHiddenInsteadOfClosed())
            continue;
        return status;
    }
    return kStatusNoErr;
}

OSStatus CAudioGeneratorManager::DoShowHideAllDocuments(bool inShow)
{
    const std::vector<CAudioGeneratorDoc*> documents = CAudioGeneratorDoc::GetAudioGeneratorDocList();
    for (CAudioGeneratorDoc* document : documents) {
        if (!IsInList(document) || document->IsClosed())
            continue;
        if (inShow)
            document->MakeCurrent();
        else if (document->AskPermToHideWhenHideAllDocs() != 0)
            document->HideDocumentWindow();
    }
    return kStatusNoErr;
}

OSStatus CAudioGeneratorManager::DoPutInFrontDocByUniqueID(const PutInFrontDocumentParams* inParams)
{
    if (inParams == nullptr) {
        CAppError::DoErrorDebug("CAudioGeneratorManager::DoPutInFrontDocByUniqueID FAILED.", kErrNilPointer);
        return static_cast<OSStatus>(kErrNilPointer);
    }
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList()) {
        if (document->GetUniqueID() != inParams->uniqueID || document->IsClosed())
            continue;
        document->MakeCurrent();
        if (inParams->command != 0)
            document->ObeyCommand(inParams->command, inParams->param);
        return kStatusNoErr;
    }
    return kStatusNoSuchDocument;
}
