/*
 * Runs the save, open and choose dialogs for audio files: each call fills a question, attaches the
 * panel of the kind and turns the answer into a status, a callback call or output values. The save
 * calls meet in RunAudioPut, where a parameter record is shared by the panel, which writes the
 * choices into it, and the answer handler, which reads them. The open calls meet in RunOpen, which
 * makes the preview player first, because the open panel keeps a plain pointer to it. Failures are
 * handed back as status codes, and a cancel is one of them.
 */
#include "CXAudioFileFactoryUtilities.h"

#include <vector>

#include "CAppError.h"
#include "CAudioGeneratorManagerBase.h"
#include "CAudioSamplePlayer.h"
#include "CXAudioOpenArea.h"
#include "CXAudioPutArea.h"
#include "FileDialogs.h"
#include "LException.h"
#include "StatusCodes.h"

// A cancel skips the debug report but is still returned unchanged, so callers can tell it from a
// completed choice.
OSStatus CXAudioFileFactoryUtilities::Reported(const char* inWhere, OSStatus inStatus)
{
    if (inStatus != kStatusNoErr && inStatus != kStatusUserCanceled)
        DoErrorDebug(inWhere, inStatus);
    return inStatus;
}

CXAudioFileFactoryUtilities::CXAudioFileFactoryUtilities()
{
    // The order matters: CXAudioPutArea::SwapExtension takes the value of its format pop-up minus
    // one as the index into this list. A pop-up value of 2 picks index 1, ".sd2"; moving an entry
    // changes the extension put on file names.
    InitFileExtensionCFArray({".aif", ".sd2", ".wav", ".aiff", ".wave", ".sd2f", ".raw"});
}

// Defined here because the header only forward-declares the player and the open panel, and their
// unique_ptr members need the complete types to delete them. Members go in reverse order of
// declaration, so the panel is destroyed before the player it points to.
CXAudioFileFactoryUtilities::~CXAudioFileFactoryUtilities() = default;

// RunAudioPut takes the empty name as the sign to build no panel, so a new kind shows one only
// after it gets a case here.
std::string CXAudioFileFactoryUtilities::PutAreaWindow(std::int32_t inKind)
{
    switch (inKind) {
    case kKindStandard:
    case kKindNewFromClipboard:
        return "Put Custom Area";
    case kKindNewFile:
        return "New File Custom Area";
    case kKindNewRecording:
        return "New Rec Custom Area";
    default:
        return std::string();
    }
}

// Kinds other than kKindStandard get an empty name, and RunOpen then builds no panel for them;
// their callback is reached only with the files the dialog answers.
std::string CXAudioFileFactoryUtilities::OpenAreaWindow(std::int32_t inKind)
{
    return inKind == kKindStandard ? "Get Custom Area" : std::string();
}

OSStatus CXAudioFileFactoryUtilities::RunAudioPut(std::int32_t inKind, const CAudioFilePrms* inPrms,
                                                  const CXString& inDefaultName, OSType inFileType,
                                                  DialogWindowRef inParent, CXFileNavigationClient* inClient,
                                                  const char* inMessage, AudioPutChosen inOnChosen)
{
    const std::string window = PutAreaWindow(inKind);
    const std::vector<std::string> extensions = GetFileExtensions();
    // The maker captures the locals of this function by reference. That holds because the other
    // overload calls the maker before it returns and does not keep it; inOnChosen, which a sheet
    // needs later, is handed over by value.
    return RunAudioPut(inPrms, inDefaultName, inFileType, inParent, inClient, inMessage,
                       [&](CAudioFilePrms* ioPrms) -> std::unique_ptr<FileDialogArea> {
                           if (window.empty())
                               return nullptr;
                           return std::make_unique<CXAudioPutArea>(window, ioPrms, inFileType, extensions);
                       },
                       std::move(inOnChosen));
}

OSStatus CXAudioFileFactoryUtilities::RunAudioPut(const CAudioFilePrms* inPrms, const CXString& inDefaultName,
                                                  OSType inFileType, DialogWindowRef inParent,
                                                  CXFileNavigationClient* inClient, const char* inMessage,
                                                  const PutAreaMaker& inMakeArea, AudioPutChosen inOnChosen)
{
    // The record and the panel live as long as the dialog's answer handler,
    // which a sheet keeps after this call returns.
    struct PutState {
        // Declared before the panel so that it is destroyed after it: the panel holds a pointer to
        // this record.
        CAudioFilePrms prms;
        std::unique_ptr<FileDialogArea> area;
    };
    auto state = std::make_shared<PutState>();
    // The dialog works on a copy, so the caller's record keeps its values whatever the user picks.
    if (inPrms != nullptr)
        state->prms = CAudioFilePrms(*inPrms);
    // The panel keeps this address. The record lives in the shared heap block, so the address
    // stays good for as long as something holds the state.
    if (inMakeArea)
        state->area = inMakeArea(&state->prms);

    PutFileQuestion question;
    question.defaultName = inDefaultName.GetUTF8();
    question.fileType = inFileType;
    if (inMessage != nullptr)
        question.texts.emplace_back(inMessage);
    // A plain pointer without ownership; the panel belongs to the state.
    question.area = state->area.get();
    // Capturing the state by value is what keeps the record and the panel alive for a sheet; a
    // capture by reference would dangle once this function has returned.
    auto onChosen = [state, inOnChosen](const PutFileAnswer& inAnswer) { return inOnChosen(inAnswer, state->prms); };
    return Reported("CXAudioFileFactoryUtilities::AskPutFile", RunPutFile(question, inParent, inClient, onChosen));
}

OSStatus CXAudioFileFactoryUtilities::AskPutFile(std::int32_t inKind, const CAudioFilePrms* inPrms,
                                                 const CXString& inDefaultName, OSType inFileType,
                                                 AudioSaveAsCallback inSaveAsCallback, DialogWindowRef inParent,
                                                 CXFileNavigationClient* inClient, std::int32_t* ioContext,
                                                 const char* inMessage)
{
    // The callback, client and context are copied as pointers, since a sheet may answer after this
    // call is over; what they point to must last until then. A null callback counts as success.
    return RunAudioPut(inKind, inPrms, inDefaultName, inFileType, inParent, inClient, inMessage,
                       [=](const PutFileAnswer& inAnswer, CAudioFilePrms& ioPrms) {
                           return inSaveAsCallback != nullptr
                                      ? inSaveAsCallback(inAnswer.path, inAnswer.replacing, &ioPrms, inClient, ioContext)
                                      : kStatusNoErr;
                       });
}

OSStatus CXAudioFileFactoryUtilities::ModalAskPutFile(std::int32_t inKind, const CAudioFilePrms* inPrms,
                                                      const CXString& inDefaultName, OSType inFileType,
                                                      CXFileNavigationClient* inClient, AudioSaveAnswer& outAnswer,
                                                      const char* inMessage)
{
    // The null parent asks for the modal form, and the reference to outAnswer depends on it: the
    // handler has to run before this call returns. outAnswer is written only in the handler and
    // otherwise keeps the caller's values.
    return RunAudioPut(inKind, inPrms, inDefaultName, inFileType, nullptr, inClient, inMessage,
                       [&outAnswer](const PutFileAnswer& inAnswer, CAudioFilePrms& ioPrms) {
                           outAnswer.path = inAnswer.path;
                           outAnswer.replacing = inAnswer.replacing;
                           // Copied out because the record goes away with the dialog's state.
                           outAnswer.prms = ioPrms;
                           return kStatusNoErr;
                       });
}

OSStatus CXAudioFileFactoryUtilities::MakePreviewPlayer()
{
    // Stays null when there is no generator manager or it has no bus 0; both cases end in
    // kStatusNilPointer below, while a thrown LException becomes its own error code.
    CAudioManager* master = nullptr;
    try {
        if (CAudioGeneratorManagerBase* manager = CAudioGeneratorManagerBase::GetAudioGeneratorManager())
            master = manager->GetAudioManagerByBusID(0);
    } catch (const LException& inError) {
        return inError.GetErrorCode();
    }
    if (master == nullptr)
        return kStatusNilPointer;
    auto player = std::make_unique<CAudioSamplePlayer>();
    if (const OSStatus status = player->Initialize(master); status != kStatusNoErr)
        return status;
    // Stored only after Initialize succeeded, so a failure leaves the member as it was.
    mPreviewPlayer = std::move(player);
    return kStatusNoErr;
}

OSStatus CXAudioFileFactoryUtilities::RunOpen(std::int32_t inKind, std::uint8_t inOption, bool inMultiple,
                                              AudioOpenCallback inCallback, NavTypeFilterCallback inTypeFilter,
                                              NavNameFilterCallback inNameFilter, CXFileNavigationClient* inClient,
                                              std::int32_t* ioContext, const char* inMessage,
                                              std::vector<std::string>& outPaths, std::uint8_t& outOption)
{
    // Both outputs are set before anything can fail, so after an early return the caller sees no
    // paths and the option it passed in.
    outPaths.clear();
    outOption = inOption;
    // Comes before the panel, which takes the player's pointer in its constructor. Without a
    // player no dialog is shown at all.
    if (const OSStatus status = MakePreviewPlayer(); status != kStatusNoErr)
        return status;
    ChooseQuestion question;
    question.message = inMessage != nullptr ? inMessage : "";
    question.multiple = inMultiple;
    const std::string window = OpenAreaWindow(inKind);
    if (!window.empty()) {
        // This handler runs while the dialog is still open, for files opened from the panel. A
        // null callback answers kStatusNilPointer here, which ends the panel's run at its first
        // file.
        mOpenArea = std::make_unique<CXAudioOpenArea>(
            window, mPreviewPlayer.get(), inOption, [=](const std::string& inPath, std::uint8_t inOpenOption) {
                return inCallback != nullptr ? inCallback(inPath, inOpenOption, inClient, ioContext)
                                             : kStatusNilPointer;
            });
        question.area = mOpenArea.get();
    }
    ChooseAnswer answer;
    const OSStatus status = RunChooseFile(question, inTypeFilter, inNameFilter, inClient, answer);
    // Read before the status test, so the checkbox state reaches the caller after a cancel too.
    if (mOpenArea != nullptr)
        outOption = mOpenArea->GetOption();
    if (status != kStatusNoErr)
        return status;
    // Success in the single case leaves exactly one path in outPaths; the callers rely on that
    // when they take paths.front().
    if (!inMultiple) {
        outPaths.push_back(answer.path);
        return kStatusNoErr;
    }
    outPaths = SortedByName(answer.paths);
    return kStatusNoErr;
}

OSStatus CXAudioFileFactoryUtilities::AskGetFileList(std::int32_t inKind, std::uint8_t inOption,
                                                     AudioOpenCallback inOpenCallback,
                                                     NavTypeFilterCallback inTypeFilter,
                                                     NavNameFilterCallback inNameFilter, DialogWindowRef,
                                                     CXFileNavigationClient* inClient, std::int32_t* ioContext)
{
    std::vector<std::string> paths;
    std::uint8_t option = inOption;
    OSStatus status = RunOpen(inKind, inOption, true, inOpenCallback, inTypeFilter, inNameFilter, inClient, ioContext,
                              nullptr, paths, option);
    // After a cancel or failure the list is empty and the status of RunOpen passes through. With
    // three paths and a callback that fails on the second, the third is not tried, the first stays
    // opened and the second's status is the answer.
    for (const std::string& path : paths) {
        if (status != kStatusNoErr)
            break;
        status = inOpenCallback != nullptr ? inOpenCallback(path, option, inClient, ioContext) : kStatusNoErr;
    }
    return Reported("CXAudioFileFactoryUtilities::AskGetFileList", status);
}

OSStatus CXAudioFileFactoryUtilities::AskChooseOneFile(std::int32_t inKind, std::uint8_t inOption,
                                                       AudioOpenCallback inChooseCallback,
                                                       NavTypeFilterCallback inTypeFilter,
                                                       NavNameFilterCallback inNameFilter, DialogWindowRef,
                                                       CXFileNavigationClient* inClient, std::int32_t* ioContext,
                                                       const char* inMessage)
{
    std::vector<std::string> paths;
    std::uint8_t option = inOption;
    OSStatus status = RunOpen(inKind, inOption, false, inChooseCallback, inTypeFilter, inNameFilter, inClient,
                              ioContext, inMessage, paths, option);
    // Without a callback a successful choice just answers kStatusNoErr, and the path is dropped.
    if (status == kStatusNoErr && inChooseCallback != nullptr)
        status = inChooseCallback(paths.front(), option, inClient, ioContext);
    return Reported("CXAudioFileFactoryUtilities::AskChooseOneFile", status);
}

OSStatus CXAudioFileFactoryUtilities::ModalAskChooseOneFile(std::int32_t inKind, std::uint8_t* ioOption,
                                                            FSRef* outFile, NavTypeFilterCallback inTypeFilter,
                                                            NavNameFilterCallback inNameFilter,
                                                            CXFileNavigationClient* inClient, std::int32_t* ioContext,
                                                            const char* inMessage)
{
    if (outFile == nullptr)
        return kStatusNilPointer;
    outFile->Clear();
    std::vector<std::string> paths;
    // Without an option from the caller the panel starts with its checkbox on.
    std::uint8_t option = ioOption != nullptr ? *ioOption : 1;
    // No callback is passed, so opening at once from the panel opens nothing here; the file comes
    // back only through outFile.
    const OSStatus status = RunOpen(inKind, option, false, nullptr, inTypeFilter, inNameFilter, inClient, ioContext,
                                    inMessage, paths, option);
    // Written before the status test: the user's setting is kept even when the dialog was
    // cancelled.
    if (ioOption != nullptr)
        *ioOption = option;
    if (status != kStatusNoErr)
        return Reported("CXAudioFileFactoryUtilities::ModalAskChooseOneFile", status);
    outFile->path = paths.front();
    return kStatusNoErr;
}
