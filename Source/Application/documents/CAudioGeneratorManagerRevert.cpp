// The document manager's revert of an editor document: the document is
// closed without asking (the user has already agreed to lose the changes)
// and its file is opened again once the closed document is gone, so the new
// document reads the file as it is on disk.
#include <QCoreApplication>
#include <QTimer>

#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioGeneratorManager.h"
#include "StatusCodes.h"

namespace {

constexpr std::int32_t C(const char (&inCode)[5])
{
    return static_cast<std::int32_t>(TypeCode(inCode));
}

} // namespace

OSStatus CAudioGeneratorManager::DoRevertAudioFileEditorDoc(const CloseDocumentParams* inParams)
{
    if (inParams == nullptr || inParams->document == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    CAudioGeneratorDoc* document = inParams->document;
    if (inParams->flag1 != 0) {
        document->ObeyCommand(C("rvrt"), nullptr);
        return kStatusNoErr;
    }
    if (document->IsClosed() || !document->IsModified())
        return kStatusNoErr;
    FSRef file;
    if (const OSStatus status = document->GetFileSpecifier(&file); status != kStatusNoErr)
        return status;
    const CloseDocumentParams close{1, 1, document};
    if (const OSStatus status = CloseDocument(&close); status != kStatusNoErr)
        return status;
    // The closed document is deleted by a zero timer queued before this one.
    QTimer::singleShot(0, QCoreApplication::instance(), [file] {
        if (CAudioGeneratorManager* manager = GetAudioGeneratorManager(); manager != nullptr)
            manager->OpenAudioFileEditorDoc(file, 0, nullptr);
    });
    return kStatusNoErr;
}
