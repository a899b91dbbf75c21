#include "CXNavFileUtilities.h"

#include <vector>

#include "FileDialogs.h"
#include "StatusCodes.h"

namespace {

std::vector<std::string> Texts(const char* inFirst, const char* inSecond)
{
    std::vector<std::string> texts;
    for (const char* text : {inFirst, inSecond}) {
        if (text != nullptr)
            texts.emplace_back(text);
    }
    return texts;
}

OSStatus Run(NavClientCallback inCallback, CXFileNavigationClient* inClient)
{
    std::int32_t unused = 0;
    return inCallback != nullptr ? inCallback(inClient, &unused) : kStatusNoErr;
}

// Raises the client's command lock while a dialog is up.
class CommandLock {
public:
    explicit CommandLock(CXFileNavigationClient* inClient) : mClient(inClient)
    {
        if (mClient != nullptr)
            mClient->LockCmds();
    }
    ~CommandLock()
    {
        if (mClient != nullptr)
            mClient->UnlockCmds();
    }
    CommandLock(const CommandLock&) = delete;
    CommandLock& operator=(const CommandLock&) = delete;

private:
    CXFileNavigationClient* mClient;
};

} // namespace

bool CXNavFileUtilities::RunsModal(DialogWindowRef inParent, bool inQuitting)
{
    return inParent == nullptr || inQuitting || CXFileNavigationClient::GetFileNavigationDLGShouldBeModalOnly() != 0;
}

OSStatus CXNavFileUtilities::AskSaveChanges(std::uint8_t inQuitting, const CXString& inDocumentName,
                                            bool inCloseAfterSave, NavClientCallback inSaveCallback,
                                            NavClientCallback inCloseCallback, DialogWindowRef inParent,
                                            CXFileNavigationClient* inClient, const char* inText1, const char* inText2)
{
    SaveChangesQuestion question;
    question.quitting = inQuitting != 0;
    question.documentName = inDocumentName.GetUTF8();
    question.asSheet = !RunsModal(inParent, question.quitting);
    question.parent = question.asSheet ? inParent : nullptr;
    question.texts = Texts(inText1, inText2);

    CommandLock lock(inClient);
    if (!question.asSheet) {
        OSStatus result = kStatusUserCanceled;
        FileDialogs::Get().AskSaveChanges(question, [&](SaveChangesChoice inChoice) {
            if (inChoice == SaveChangesChoice::kCancel) {
                result = kStatusUserCanceled;
            } else if (inChoice == SaveChangesChoice::kDontSave) {
                result = kStatusNoErr;
            } else {
                result = Run(inSaveCallback, inClient);
                if (result == kStatusNoErr && inCloseAfterSave)
                    result = Run(inCloseCallback, inClient);
            }
        });
        return result;
    }
    FileDialogs::Get().AskSaveChanges(question, [=](SaveChangesChoice inChoice) {
        if (inChoice == SaveChangesChoice::kSave) {
            if (Run(inSaveCallback, inClient) == kStatusNoErr && inCloseAfterSave)
                Run(inCloseCallback, inClient);
        } else if (inChoice == SaveChangesChoice::kDontSave) {
            Run(inCloseCallback, inClient);
        }
    });
    return kStatusNoErr;
}

OSStatus CXNavFileUtilities::AskDiscardChanges(const CXString& inDocumentName, NavClientCallback inRevertCallback,
                                               DialogWindowRef inParent, CXFileNavigationClient* inClient)
{
    DiscardChangesQuestion question;
    question.documentName = inDocumentName.GetUTF8();
    question.asSheet = !RunsModal(inParent);
    question.parent = question.asSheet ? inParent : nullptr;
    CommandLock lock(inClient);
    OSStatus result = kStatusNoErr;
    const bool modal = !question.asSheet;
    FileDialogs::Get().AskDiscardChanges(question, [=, &result](bool inDiscard) {
        if (!inDiscard)
            return;
        const OSStatus status = Run(inRevertCallback, inClient);
        if (modal)
            result = status;
    });
    return result;
}

OSStatus CXNavFileUtilities::ModalAskChooseOneFile(FSRef& outFileRef, NavTypeFilterCallback inTypeFilter,
                                                   NavNameFilterCallback inNameFilter, CXFileNavigationClient* inClient,
                                                   const char* inMessage, const char* inText)
{
    outFileRef.Clear();
    ChooseQuestion question;
    question.message = inMessage != nullptr ? inMessage : "";
    question.texts = Texts(inText, nullptr);
    if (inNameFilter != nullptr) {
        question.filter.acceptsName = [=](const std::string& inName) {
            std::int32_t unused = 0;
            return inNameFilter(CXString(inName), inClient, &unused) != 0;
        };
    }
    if (inTypeFilter != nullptr) {
        question.filter.acceptsType = [=](OSType inType) {
            std::int32_t unused = 0;
            return inTypeFilter(inType, inClient, &unused) != 0;
        };
    }
    CommandLock lock(inClient);
    const ChooseAnswer answer = FileDialogs::Get().ChooseFile(question);
    if (!answer.chosen)
        return kStatusUserCanceled;
    outFileRef.path = answer.path;
    return kStatusNoErr;
}

OSStatus CXNavFileUtilities::AskChooseOneFile(NavOpenCallback inOpenCallback, NavTypeFilterCallback inTypeFilter,
                                              NavNameFilterCallback inNameFilter, DialogWindowRef,
                                              CXFileNavigationClient* inClient, const char* inMessage)
{
    FSRef file;
    const OSStatus status = ModalAskChooseOneFile(file, inTypeFilter, inNameFilter, inClient, inMessage);
    if (status != kStatusNoErr)
        return status;
    std::int32_t unused = 0;
    return inOpenCallback != nullptr ? inOpenCallback(inClient, file.path, &unused) : kStatusNoErr;
}

OSStatus CXNavFileUtilities::ModalAskChooseFolder(FSRef& outFolderRef, const char* inMessage)
{
    outFolderRef.Clear();
    ChooseQuestion question;
    question.message = inMessage != nullptr ? inMessage : "";
    const ChooseAnswer answer = FileDialogs::Get().ChooseFolder(question);
    if (!answer.chosen)
        return kStatusUserCanceled;
    outFolderRef.path = answer.path;
    return kStatusNoErr;
}

OSStatus CXNavFileUtilities::AskPutFile(const CXString& inDefaultName, OSType inFileType,
                                        NavSaveAsCallback inSaveAsCallback, DialogWindowRef inParent,
                                        CXFileNavigationClient* inClient, const char* inMessage)
{
    PutFileQuestion question;
    question.defaultName = inDefaultName.GetUTF8();
    question.fileType = inFileType;
    question.asSheet = !RunsModal(inParent);
    question.parent = question.asSheet ? inParent : nullptr;
    question.texts = Texts(inMessage, nullptr);
    CommandLock lock(inClient);
    OSStatus result = kStatusNoErr;
    const bool modal = !question.asSheet;
    FileDialogs::Get().PutFile(question, [=, &result](const PutFileAnswer& inAnswer) {
        OSStatus status = kStatusUserCanceled;
        if (inAnswer.chosen) {
            std::int32_t unused = 0;
            status = inSaveAsCallback != nullptr ? inSaveAsCallback(inClient, inAnswer.path, inAnswer.replacing, &unused)
                                                 : kStatusNoErr;
        }
        if (modal)
            result = status;
    });
    return result;
}
