/*
 * Puts the raw-data panel into the save and open dialogs and hands the user's answer to a
 * callback. Saving goes through RunAudioPut, which gets a factory for the panel and a closure for
 * the answer. The two open calls share RunRawOpen, which keeps one record and one panel alive for
 * the whole question, then calls back for the chosen files in turn until one fails.
 */
#include "CXNavRawAudioFile.h"

#include <memory>
#include <vector>

#include "CXRawDataArea.h"
#include "FileDialogs.h"
#include "StatusCodes.h"

namespace {

constexpr OSType kRawFileType = TypeCode("RAW ");

} // namespace

// The answer closure captures by value because a sheet is answered after this function has
// returned. For the same reason inClient and ioContext must stay valid until the answer comes.
OSStatus CXNavRawAudioFile::AskPutFile(const CAudioFilePrms* inPrms, const CXString& inDefaultName,
                                       OSType inFileType, AudioSaveAsCallback inSaveAsCallback,
                                       DialogWindowRef inParent, CXFileNavigationClient* inClient,
                                       std::int32_t* ioContext, const char* inMessage)
{
    CAudioFilePrms raw;
    raw.SetFileType(kRawFileType);
    return Reported("CXNavRawAudioFile::AskPutFile",
                    RunAudioPut(inPrms != nullptr ? inPrms : &raw, inDefaultName, inFileType, inParent, inClient,
                                inMessage,
                                [](CAudioFilePrms* ioPrms) { return std::make_unique<CXRawDataArea>(ioPrms, false); },
                                [=](const PutFileAnswer& inAnswer, CAudioFilePrms& ioPrms) {
                                    // Without a callback an accepted dialog counts as success.
                                    return inSaveAsCallback != nullptr
                                               ? inSaveAsCallback(inAnswer.path, inAnswer.replacing, &ioPrms,
                                                                  inClient, ioContext)
                                               : kStatusNoErr;
                                }));
}

OSStatus CXNavRawAudioFile::RunRawOpen(std::uint8_t inOption, bool inMultiple, RawOpenCallback inCallback,
                                       NavTypeFilterCallback inTypeFilter, NavNameFilterCallback inNameFilter,
                                       CXFileNavigationClient* inClient, std::int32_t* ioContext,
                                       const char* inMessage)
{
    CAudioFilePrms prms;
    prms.SetFileType(kRawFileType);
    // The panel keeps a pointer to prms, so the record must be declared first and outlive it.
    CXRawDataArea area(&prms, true, inOption);
    ChooseQuestion question;
    question.message = inMessage != nullptr ? inMessage : "";
    question.multiple = inMultiple;
    question.area = &area;
    ChooseAnswer answer;
    OSStatus status = RunChooseFile(question, inTypeFilter, inNameFilter, inClient, answer);
    // A cancelled or failed dialog leaves here, before any callback runs.
    if (status != kStatusNoErr)
        return status;
    // Read after the dialog has run, since the user may have changed the checkbox; it is 0 or 1,
    // so an inOption of 5 left checked comes back as 1.
    const std::uint8_t option = area.GetOption();
    const std::vector<std::string> paths = inMultiple ? SortedByName(answer.paths)
                                                      : std::vector<std::string>{answer.path};
    for (const std::string& path : paths) {
        // Each call gets the same record, so a change one callback makes to it is seen by the
        // next.
        status = inCallback != nullptr ? inCallback(path, option, &prms, inClient, ioContext) : kStatusNoErr;
        if (status != kStatusNoErr)
            break;
    }
    return status;
}

OSStatus CXNavRawAudioFile::AskGetFileList(std::uint8_t inOption, RawOpenCallback inOpenCallback,
                                           NavTypeFilterCallback inTypeFilter, NavNameFilterCallback inNameFilter,
                                           DialogWindowRef, CXFileNavigationClient* inClient, std::int32_t* ioContext)
{
    return Reported("CXNavRawAudioFile::AskGetFileList",
                    RunRawOpen(inOption, true, inOpenCallback, inTypeFilter, inNameFilter, inClient, ioContext,
                               nullptr));
}

// Asks with multiple off, so the callback runs at most once. The parent window is not used.
OSStatus CXNavRawAudioFile::AskChooseOneFile(std::uint8_t inOption, RawOpenCallback inChooseCallback,
                                             NavTypeFilterCallback inTypeFilter, NavNameFilterCallback inNameFilter,
                                             DialogWindowRef, CXFileNavigationClient* inClient,
                                             std::int32_t* ioContext, const char* inMessage)
{
    // A failure of the callback is the caller's to report.
    const OSStatus status =
        RunRawOpen(inOption, false, inChooseCallback, inTypeFilter, inNameFilter, inClient, ioContext, inMessage);
    return status;
}
