/*
 * Connects the batch processor with the audio file editors. Make creates the batch document and
 * gives it callbacks that find, open, close or show the editor of a sample; Obey passes
 * application commands on to that document. The callbacks search the open documents anew at each
 * call and keep no editor pointer, so an editor closed in between is simply not found.
 */
#include "CBatchProcessorAppLink.h"

#include "BatchNewItemPrms.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CBatchProcessor.h"
#include "CBatchProcessorDoc.h"
#include "CXBatchProcessorDocWnd.h"
#include "StatusCodes.h"

namespace BatchAppLink {

namespace {

constexpr std::uint32_t kBatchEffectSlots = 8;

// The open editor of the file, or null when no document has it or the one that does is of another
// kind.
CAudioFileEditorDoc* EditorOf(const std::string& inPath)
{
    const FSRef file{inPath};
    return dynamic_cast<CAudioFileEditorDoc*>(CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(&file));
}

} // namespace

CBatchProcessorDoc* Make(OpenInEditor inOpen)
{
    auto* doc = new CBatchProcessorDoc();
    if (doc->Initialize(kBatchEffectSlots) != kStatusNoErr) {
        delete doc;
        return nullptr;
    }
    doc->SetOpener([open = std::move(inOpen)](const std::string& inPath) -> CAudioFilePlayer* {
        // An editor already open is used as it is. Otherwise the file is opened and looked up
        // again, because inOpen reports only a status.
        CAudioFileEditorDoc* editor = EditorOf(inPath);
        if (editor == nullptr && open && open(inPath) == kStatusNoErr)
            editor = EditorOf(inPath);
        return editor != nullptr ? editor->GetAudioSample() : nullptr;
    });
    // Set on the class, not on this document, so each Make replaces the callback for the whole
    // program.
    CBatchProcessor::SetCloseOwnerDocument([](CAudioFilePlayer* inOwner) -> OSStatus {
        for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
            if (auto* editor = dynamic_cast<CAudioFileEditorDoc*>(document);
                editor != nullptr && editor->GetAudioSample() == inOwner)
                return editor->CloseGeneratorDoc(0);
        // No editor holds the sample, so there is nothing to close and that counts as success; the
        // shower below reports the same case as an error.
        return kStatusNoErr;
    });
    doc->SetShower([](CAudioFilePlayer* inOwner, const CAudioSelection& inRange) -> OSStatus {
        for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList()) {
            auto* editor = dynamic_cast<CAudioFileEditorDoc*>(document);
            if (editor == nullptr || editor->GetAudioSample() != inOwner)
                continue;
            editor->Show();
            // A copy, because inRange is const and the call takes a pointer to a selection it may
            // change.
            CAudioSelection range(inRange);
            return editor->GetAudioSample()->DoSetSelection(&range, 0);
        }
        return kStatusNilPointer;
    });
    return doc;
}

QWidget* Window(CBatchProcessorDoc* inDoc) { return inDoc != nullptr ? inDoc->GetBatchWindow() : nullptr; }

bool Obey(CBatchProcessorDoc* inDoc, std::int32_t inCommand, void* ioParam)
{
    // Without a batch document the command still counts as handled, whatever its number.
    if (inDoc == nullptr)
        return true;
    switch (inCommand) {
    case kAppCmdAddFilesToBatch:
        inDoc->ObeyCommand(kBPDocCmdAddFiles, nullptr);
        break;
    case kAppCmdAddBatchItem:
        // ioParam is cast unchecked, so the caller must pass the type that belongs to the command.
        inDoc->DoAddNewTrackByEditorRequest(static_cast<BatchNewItemPrms*>(ioParam));
        break;
    case kAppCmdAddFileToBatchAt:
        if (auto* request = static_cast<BatchAddFileRequest*>(ioParam); request != nullptr)
            inDoc->DoAddNewTrackFromFile(request->path, request->selection, request->position);
        break;
    default:
        return false;
    }
    return true;
}

} // namespace BatchAppLink
