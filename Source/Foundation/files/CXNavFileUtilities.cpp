/*
 * Puts the client's file questions to FileDialogs::Get() and turns the answers into callbacks and
 * OSStatus values. The save-changes, discard-changes and save dialogs may run as sheets, so their
 * handlers copy what they need and share ownership of the command lock; the choose dialogs hand
 * their answer straight back. The asking functions that take an open callback wrap the modal ones
 * and pass the chosen path on. The client's command lock is dropped before a callback that acts on
 * the answer runs, while the filter callbacks can run with it held.
 */
#include "CXNavFileUtilities.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "CXFileUtilities.h"
#include "FileDialogArea.h"
#include "FileDialogs.h"
#include "StatusCodes.h"
#include "TextEncoding.h"
#include "TPPArray.h"

namespace {

// Nulls are dropped rather than kept as blanks: a null first text and a second text "B" give a
// list holding just "B", so a position in the list does not tell which argument it came from.
std::vector<std::string> Texts(const char* inFirst, const char* inSecond)
{
    std::vector<std::string> texts;
    for (const char* text : {inFirst, inSecond}) {
        if (text != nullptr)
            texts.emplace_back(text);
    }
    return texts;
}

// A null callback counts as success, so a chain such as save then close goes on past a step the
// caller left out. What the callback writes through its last argument is discarded.
OSStatus Run(NavClientCallback inCallback, CXFileNavigationClient* inClient)
{
    std::int32_t unused = 0;
    return inCallback != nullptr ? inCallback(inClient, &unused) : kStatusNoErr;
}

// Raises the client's command lock from the start of a dialog until the
// user answers (Release), also while a sheet waits for its answer.
class CommandLock {
public:
    // A null client is allowed and turns every step of the lock into a no-op.
    explicit CommandLock(CXFileNavigationClient* inClient) : mClient(inClient)
    {
        if (mClient != nullptr)
            mClient->LockCmds();
    }
    // Covers a handler that is destroyed without ever being called: the commands are unlocked when
    // the last owner of the lock goes.
    ~CommandLock() { Release(); }
    // A copy would unlock a second time for a single LockCmds, so handlers share one lock through
    // a shared_ptr instead.
    CommandLock(const CommandLock&) = delete;
    CommandLock& operator=(const CommandLock&) = delete;

    // May be called repeatedly. Clearing mClient makes later calls, including the destructor's, do
    // nothing, so each LockCmds gets one UnlockCmds.
    void Release()
    {
        if (mClient != nullptr)
            mClient->UnlockCmds();
        mClient = nullptr;
    }

private:
    // Not owned; null without a client or once the lock is released.
    CXFileNavigationClient* mClient;
};

} // namespace

// The flag is read at each call, so a NavDLGModalOnlySetter affects the questions asked during its
// life and not a sheet that is already up.
bool CXNavFileUtilities::RunsModal(DialogWindowRef inParent, bool inQuitting)
{
    return inParent == nullptr || inQuitting || CXFileNavigationClient::GetFileNavigationDLGShouldBeModalOnly() != 0;
}

// Uses two separate handlers. The modal one writes to a local through a reference and so must be
// called before FileDialogs returns; the sheet's may run long after this function has ended and
// copies everything.
OSStatus CXNavFileUtilities::AskSaveChanges(std::uint8_t inQuitting, const CXString& inDocumentName,
                                            bool inCloseAfterSave, NavClientCallback inSaveCallback,
                                            NavClientCallback inCloseCallback, DialogWindowRef inParent,
                                            CXFileNavigationClient* inClient, const char* inText1, const char* inText2)
{
    SaveChangesQuestion question;
    question.quitting = inQuitting != 0;
    question.documentName = inDocumentName.GetUTF8();
    question.asSheet = !RunsModal(inParent, question.quitting);
    // A modal question gets no parent even when the caller gave one, for example while quitting.
    question.parent = question.asSheet ? inParent : nullptr;
    question.texts = Texts(inText1, inText2);

    // Shared because the sheet's handler holds a copy that must outlive this call.
    auto lock = std::make_shared<CommandLock>(inClient);
    if (!question.asSheet) {
        // Stays at cancelled if the dialog ends without calling the handler.
        OSStatus result = kStatusUserCanceled;
        FileDialogs::Get().AskSaveChanges(question, [&](SaveChangesChoice inChoice) {
            // Unlocked first, so that the save and close callbacks run with the client's commands
            // available.
            lock->Release();
            if (inChoice == SaveChangesChoice::kCancel) {
                result = kStatusUserCanceled;
            } else if (inChoice == SaveChangesChoice::kDontSave) {
                // The close callback is not run here, unlike in the sheet: a modal caller gets the
                // 0 and can go on by itself.
                result = kStatusNoErr;
            } else {
                result = Run(inSaveCallback, inClient);
                // A failed save skips the close, so the document is not closed with its changes
                // unsaved, and the save's status is what the caller sees.
                if (result == kStatusNoErr && inCloseAfterSave)
                    result = Run(inCloseCallback, inClient);
            }
        });
        return result;
    }
    // Copies the callbacks, the client pointer and the lock. The client itself is not kept alive,
    // so it must still exist when the user answers.
    FileDialogs::Get().AskSaveChanges(question, [=](SaveChangesChoice inChoice) {
        lock->Release();
        if (inChoice == SaveChangesChoice::kSave) {
            // The statuses end here, since the caller has long had its 0; a failing save still
            // prevents the close.
            if (Run(inSaveCallback, inClient) == kStatusNoErr && inCloseAfterSave)
                Run(inCloseCallback, inClient);
        } else if (inChoice == SaveChangesChoice::kDontSave) {
            Run(inCloseCallback, inClient);
        }
    });
    // Says only that the question was put, not what the user chose.
    return kStatusNoErr;
}

OSStatus CXNavFileUtilities::AskDiscardChanges(const CXString& inDocumentName, NavClientCallback inRevertCallback,
                                               DialogWindowRef inParent, CXFileNavigationClient* inClient)
{
    DiscardChangesQuestion question;
    question.documentName = inDocumentName.GetUTF8();
    question.asSheet = !RunsModal(inParent);
    question.parent = question.asSheet ? inParent : nullptr;
    auto lock = std::make_shared<CommandLock>(inClient);
    // Also remains 0 when the user keeps the changes, so 0 covers both that and a revert that
    // succeeded.
    OSStatus result = kStatusNoErr;
    const bool modal = !question.asSheet;
    // result is captured by reference but is a local of this function, so a sheet's handler must
    // not touch it; the copied modal flag guards the write.
    FileDialogs::Get().AskDiscardChanges(question, [=, &result](bool inDiscard) {
        lock->Release();
        if (!inDiscard)
            return;
        const OSStatus status = Run(inRevertCallback, inClient);
        if (modal)
            result = status;
    });
    return result;
}

// Shared by the one-file and the several-file dialogs. The callbacks are wrapped in lambdas that
// supply the client and read any nonzero answer as acceptance; a null callback leaves its filter
// unset.
OSStatus CXNavFileUtilities::RunChooseFile(ChooseQuestion& ioQuestion, NavTypeFilterCallback inTypeFilter,
                                           NavNameFilterCallback inNameFilter, CXFileNavigationClient* inClient,
                                           ChooseAnswer& outAnswer)
{
    if (inNameFilter != nullptr) {
        ioQuestion.filter.acceptsName = [=](const std::string& inName) {
            std::int32_t unused = 0;
            return inNameFilter(CXString(inName), inClient, &unused) != 0;
        };
    }
    if (inTypeFilter != nullptr) {
        ioQuestion.filter.acceptsType = [=](OSType inType) {
            std::int32_t unused = 0;
            return inTypeFilter(inType, inClient, &unused) != 0;
        };
    }
    ioQuestion.startFolder = GetStartFolder();
    // An area set by the caller wins over the one the subclass supplies.
    if (ioQuestion.area == nullptr)
        ioQuestion.area = GetOpenArea();
    {
        // The inner scope ends the lock as soon as the dialog returns, so callers can run their
        // open callback unlocked. The filters are called while it is held.
        CommandLock lock(inClient);
        outAnswer = FileDialogs::Get().ChooseFile(ioQuestion);
    }
    // An answer that fills only the single path is copied into the list, so after a choice paths
    // is never empty and ModalAskGetFileList can rely on it alone.
    if (outAnswer.chosen && outAnswer.paths.empty())
        outAnswer.paths.push_back(outAnswer.path);
    return outAnswer.chosen ? kStatusNoErr : kStatusUserCanceled;
}

OSStatus CXNavFileUtilities::ModalAskChooseOneFile(FSRef& outFileRef, NavTypeFilterCallback inTypeFilter,
                                                   NavNameFilterCallback inNameFilter, CXFileNavigationClient* inClient,
                                                   const char* inMessage, const char* inText)
{
    // Cleared first, so that a cancelled dialog does not leave an earlier file in the caller's
    // reference.
    outFileRef.Clear();
    ChooseQuestion question;
    question.message = inMessage != nullptr ? inMessage : "";
    question.texts = Texts(inText, nullptr);
    ChooseAnswer answer;
    if (const OSStatus status = RunChooseFile(question, inTypeFilter, inNameFilter, inClient, answer);
        status != kStatusNoErr)
        return status;
    outFileRef.path = answer.path;
    return kStatusNoErr;
}

OSStatus CXNavFileUtilities::ModalAskGetFileList(std::vector<FSRef>& outFiles, NavTypeFilterCallback inTypeFilter,
                                                 NavNameFilterCallback inNameFilter, CXFileNavigationClient* inClient,
                                                 const char* inMessage)
{
    // Emptied before the dialog: after a cancel the list holds nothing rather than the files of an
    // earlier call.
    outFiles.clear();
    ChooseQuestion question;
    question.message = inMessage != nullptr ? inMessage : "";
    question.multiple = true;
    ChooseAnswer answer;
    if (const OSStatus status = RunChooseFile(question, inTypeFilter, inNameFilter, inClient, answer);
        status != kStatusNoErr)
        return status;
    for (const std::string& path : SortedByName(answer.paths)) {
        FSRef file;
        file.path = path;
        outFiles.push_back(file);
    }
    return kStatusNoErr;
}

// Nothing is compared here: the order comes from how CXFileUtilities::AddFSRefToFSRefList places
// each file in the list, which is then read back.
std::vector<std::string> CXNavFileUtilities::SortedByName(const std::vector<std::string>& inPaths)
{
    TPPArray<FSRef> sorted;
    for (const std::string& path : inPaths) {
        FSRef file;
        file.path = path;
        CXFileUtilities::AddFSRefToFSRefList(&file, &sorted);
    }
    std::vector<std::string> paths;
    // TPPArray counts from 1, so the last index is GetCount() itself; an empty list skips the
    // loop.
    for (ArrayIndex index = 1; index <= sorted.GetCount(); ++index)
        paths.push_back(sorted[index].path);
    return paths;
}

OSStatus CXNavFileUtilities::AskGetFileList(NavOpenCallback inOpenCallback, NavTypeFilterCallback inTypeFilter,
                                            NavNameFilterCallback inNameFilter, DialogWindowRef,
                                            CXFileNavigationClient* inClient, const char* inMessage)
{
    std::vector<FSRef> files;
    if (const OSStatus status = ModalAskGetFileList(files, inTypeFilter, inNameFilter, inClient, inMessage);
        status != kStatusNoErr)
        return status;
    for (const FSRef& file : files) {
        std::int32_t unused = 0;
        // Files before a failure stay handled: if the second of three fails, the first has been
        // passed on and the third never is. Without a callback each file counts as a success.
        const OSStatus status = inOpenCallback != nullptr ? inOpenCallback(inClient, file.path, &unused) : kStatusNoErr;
        if (status != kStatusNoErr)
            return status;
    }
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
    // RunChooseFile has already released the command lock by now.
    return inOpenCallback != nullptr ? inOpenCallback(inClient, file.path, &unused) : kStatusNoErr;
}

// Takes no client and therefore no command lock; AskChooseFolder puts one around this call.
OSStatus CXNavFileUtilities::ModalAskChooseFolder(FSRef& outFolderRef, const char* inMessage)
{
    outFolderRef.Clear();
    ChooseQuestion question;
    question.message = inMessage != nullptr ? inMessage : "";
    question.startFolder = GetStartFolder();
    const ChooseAnswer answer = FileDialogs::Get().ChooseFolder(question);
    if (!answer.chosen)
        return kStatusUserCanceled;
    outFolderRef.path = answer.path;
    return kStatusNoErr;
}

OSStatus CXNavFileUtilities::AskChooseFolder(NavOpenCallback inChooseCallback, DialogWindowRef,
                                           CXFileNavigationClient* inClient, const char* inMessage)
{
    FSRef folder;
    OSStatus status = kStatusNoErr;
    {
        // Held for the dialog only and gone before the callback below.
        CommandLock lock(inClient);
        status = ModalAskChooseFolder(folder, inMessage);
    }
    if (status != kStatusNoErr)
        return status;
    std::int32_t unused = 0;
    return inChooseCallback != nullptr ? inChooseCallback(inClient, folder.path, &unused) : kStatusNoErr;
}

OSStatus CXNavFileUtilities::AskCreateNewFolder(NavOpenCallback inChooseCallback, DialogWindowRef inParent,
                                                CXFileNavigationClient* inClient, const char* inMessage)
{
    return AskChooseFolder(inChooseCallback, inParent, inClient, inMessage);
}

std::int32_t CXNavFileUtilities::AskReviewDocuments(std::uint32_t inDocumentCount)
{
    // The choice's numeric value is passed on unchanged, so the enumerators must keep the values
    // that the header lists.
    return static_cast<std::int32_t>(FileDialogs::Get().AskReviewDocuments(inDocumentCount));
}

// One handler serves both forms of the dialog. It unlocks, runs the cancel callback or inOnChosen,
// and stores a status only for the modal form, which is read after PutFile returns.
OSStatus CXNavFileUtilities::RunPutFile(PutFileQuestion& ioQuestion, DialogWindowRef inParent,
                                        CXFileNavigationClient* inClient,
                                        std::function<OSStatus(const PutFileAnswer&)> inOnChosen)
{
    ioQuestion.asSheet = !RunsModal(inParent);
    ioQuestion.parent = ioQuestion.asSheet ? inParent : nullptr;
    ioQuestion.startFolder = GetStartFolder();
    if (ioQuestion.area == nullptr)
        ioQuestion.area = GetPutArea();
    // The answer is handled unlocked.
    auto lock = std::make_shared<CommandLock>(inClient);
    const bool modal = !ioQuestion.asSheet;
    // On the heap and shared, so that a sheet's handler never refers to a stack variable that is
    // gone.
    auto result = std::make_shared<OSStatus>(kStatusUserCanceled);
    // Copied to a local because naming the member inside the lambda would capture this, and the
    // object may be destroyed before a sheet is answered. A modal caller learns of the cancel from
    // the status instead.
    const NavClientCallback cancelCallback = modal ? nullptr : mCancelCallback;
    FileDialogs::Get().PutFile(ioQuestion, [=](const PutFileAnswer& inAnswer) {
        lock->Release();
        if (!inAnswer.chosen && cancelCallback != nullptr)
            Run(cancelCallback, inClient);
        const OSStatus status = inAnswer.chosen && inOnChosen ? inOnChosen(inAnswer) : kStatusUserCanceled;
        // A chosen file without an inOnChosen leaves status at cancelled, so that case is turned
        // into 0 here.
        if (modal)
            *result = inAnswer.chosen && !inOnChosen ? kStatusNoErr : status;
    });
    if (!modal)
        return kStatusNoErr;
    // Unlocks even if the handler was never called, in which case the result is still cancelled;
    // after a normal answer this does nothing.
    lock->Release();
    return *result;
}

// Existence is tested for each dialog, so a folder removed since SetDefaultLocation gives an empty
// string and not a stale path.
std::string CXNavFileUtilities::GetStartFolder() const
{
    return !mDefaultLocation.IsEmpty() && CXFileUtilities::ExistsOnDisk(&mDefaultLocation) ? mDefaultLocation.path
                                                                                           : std::string();
}

OSStatus CXNavFileUtilities::SetDefaultLocation(const FSRef* inLocation)
{
    // A null reference leaves the earlier location in place.
    if (inLocation == nullptr)
        return kStatusNilPointer;
    mDefaultLocation = *inLocation;
    return kStatusNoErr;
}

// With the list {".aif", ".wav"} and index 0, "Take.WAV" matches ".wav" and becomes "Take.aif",
// while "Take" matches nothing and also becomes "Take.aif". An index outside the list returns the
// name unchanged.
std::string CXNavFileUtilities::SwapExtension(const std::string& inName, const std::vector<std::string>& inExtensions,
                                              std::size_t inIndex)
{
    if (inIndex >= inExtensions.size())
        return inName;
    auto endsWith = [&](const std::string& inExtension) {
        // An empty extension would match every name and end the search early. The length test
        // keeps the iterator below from going before the start of the name.
        if (inExtension.empty() || inExtension.size() > inName.size())
            return false;
        return std::equal(inExtension.begin(), inExtension.end(), inName.end() - static_cast<std::ptrdiff_t>(inExtension.size()),
                          [](char inA, char inB) { return ASCIILower(inA) == ASCIILower(inB); });
    };
    // The first match wins, so list order matters: with ".gz" ahead of ".tar.gz", "a.tar.gz" loses
    // only ".gz".
    for (const std::string& extension : inExtensions) {
        if (endsWith(extension))
            return inName.substr(0, inName.size() - extension.size()) + inExtensions[inIndex];
    }
    return inName + inExtensions[inIndex];
}

OSStatus CXNavFileUtilities::SetCurrentFileFileFormat(FileDialogHost* inDialog, std::int32_t inIndex)
{
    if (inDialog == nullptr || mExtensions.empty())
        return kStatusNilPointer;
    if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= mExtensions.size())
        return kStatusBadArgument;
    constexpr std::size_t kMaxNameLength = 255;
    // The cut counts bytes and comes before the swap, so the new extension is added whole.
    const std::string name = inDialog->GetSaveFileName().substr(0, kMaxNameLength);
    inDialog->SetSaveFileName(SwapExtension(name, mExtensions, static_cast<std::size_t>(inIndex)));
    return kStatusNoErr;
}

OSStatus CXNavFileUtilities::AskPutFile(const CXString& inDefaultName, OSType inFileType,
                                        NavSaveAsCallback inSaveAsCallback, DialogWindowRef inParent,
                                        CXFileNavigationClient* inClient, const char* inMessage)
{
    PutFileQuestion question;
    question.defaultName = inDefaultName.GetUTF8();
    question.fileType = inFileType;
    question.texts = Texts(inMessage, nullptr);
    // Left empty without a callback; RunPutFile then answers 0 for a file chosen in a modal
    // dialog.
    std::function<OSStatus(const PutFileAnswer&)> onChosen;
    if (inSaveAsCallback != nullptr) {
        onChosen = [=](const PutFileAnswer& inAnswer) {
            std::int32_t unused = 0;
            return inSaveAsCallback(inClient, inAnswer.path, inAnswer.replacing, &unused);
        };
    }
    return RunPutFile(question, inParent, inClient, onChosen);
}
