/*
 * Turns a file the user names into an open editor document, either by making a new audio file
 * first or by reading existing data as raw samples. The Ask methods run a dialog; the two file
 * dialogs are given this object as client and a static callback, which casts the client back and
 * calls the matching Do method. Both Do methods end in OpenInEditor, where the raw flag and the
 * parameters tell the two kinds apart. Without a document manager the Ask methods quietly answer
 * no error, while the Do methods answer a nil pointer status.
 */
#include "CAppFileCreator.h"

#include "CAppError.h"
#include "CAudioFileFactory.h"
#include "CAudioFilePrms.h"
#include "CAudioGeneratorManager.h"
#include "CXAudioFileFactoryUtilities.h"
#include "CXNavRawAudioFile.h"
#include "CXRawFileFormatDLG.h"
#include "CXString.h"
#include "DeveloperLog.h"
#include "LString.h"
#include "NewAudioFile.h"
#include "StatusCodes.h"

namespace {

// Opens the file in an editor document, its window shown unless inShow is 0;
// the document manager alerts a file it cannot open itself, so the request
// answers 0.
OSStatus OpenInEditor(const std::string& inPath, std::uint8_t inRaw, CAudioFilePrms* inPrms, std::uint8_t inShow = 1)
{
    CAudioGeneratorManager* manager = CAudioGeneratorManager::GetAudioGeneratorManager();
    if (manager == nullptr)
        return kStatusNilPointer;
    manager->OpenAudioFileEditorDoc(FSRef{inPath}, inRaw, inPrms, nullptr, inShow != 0);
    return kStatusNoErr;
}

} // namespace

OSStatus CAppFileCreator::AskNewAudioFileByUser()
{
    if (CAudioGeneratorManager::GetAudioGeneratorManager() == nullptr)
        return kStatusNoErr;
    auto* prms = new CAudioFilePrms;
    CXString name;
    // Fills both the parameters and the proposed name; if it fails, the dialog is skipped but the
    // release below still runs.
    OSStatus status = CAudioFileFactory::GetNewAudioFileDefaults(prms, &name);
    if (status == kStatusNoErr) {
        CXAudioFileFactoryUtilities dialogs;
        status = dialogs.AskPutFile(CXAudioFileFactoryUtilities::kKindNewFile, prms, name, prms->GetAudioFileType(),
                                    &CXAFFactoryDoNewAudioFile, nullptr, this, nullptr);
    }
    // Given up with Release rather than delete, and on the failure path as well as after the
    // dialog.
    prms->Release(nullptr);
    if (status != kStatusNoErr)
        DoErrorDebug("CAppFileCreator::AskNewAudioFileByUser", status);
    return status;
}

OSStatus CAppFileCreator::CXAFFactoryDoNewAudioFile(const std::string& inURL, bool inReplacing, CAudioFilePrms* inPrms,
                                                    CXFileNavigationClient* inClient, std::int32_t*)
{
    // The cast yields null both for a null client and for a client of another class, so one test
    // covers the two.
    auto* creator = dynamic_cast<CAppFileCreator*>(inClient);
    if (creator == nullptr)
        return kNoClient;
    return creator->DoNewAudioFileByUser(inURL, inReplacing, inPrms);
}

OSStatus CAppFileCreator::DoNewAudioFileByUser(const std::string& inURL, bool inReplacing, const CAudioFilePrms* inPrms)
{
    // The manager is checked before the file is made, so that no new file is left on disk with
    // nothing to open it.
    if (inURL.empty() || inPrms == nullptr || CAudioGeneratorManager::GetAudioGeneratorManager() == nullptr)
        return kStatusNilPointer;
    const OSStatus status = NewAudioFile::Make(inURL, inReplacing, *inPrms);
    // The order of the tests picks the message: a loaded file's refusal skips both alerts, and the
    // general text appears only when DoErrorByCode answers false.
    if (status != kStatusNoErr) {
        // The user learns that no file was made (and that an old one stayed);
        // a loaded file's refusal has told it already.
        if (status != kStatusFileLoadedCannotDelete && !CAppError::DoErrorByCode(status, 0))
            DoError(LStr255("Sorry, the new audio file could not be created."), status, 0);
        return status;
    }
    // Raw flag 0 and no parameters: the new file is opened like any ordinary audio file, with its
    // window shown.
    return OpenInEditor(inURL, 0, nullptr);
}

OSStatus CAppFileCreator::AskImportRawAudioFile(std::uint8_t inShow)
{
    if (CAudioGeneratorManager::GetAudioGeneratorManager() == nullptr)
        return kStatusNoErr;
    // One dialog: the file and, in its panel, the description of its data.
    CXNavRawAudioFile dialogs;
    // inShow is handed to the dialog, whose callback passes the value it receives on to
    // DoOpenRawAudioFile.
    return dialogs.AskChooseOneFile(inShow, &NavDoOpenRawDataCallback, nullptr, nullptr, nullptr, this, nullptr);
}

OSStatus CAppFileCreator::NavDoOpenRawDataCallback(const std::string& inURL, std::uint8_t inShow,
                                                   CAudioFilePrms* inPrms, CXFileNavigationClient* inClient,
                                                   std::int32_t*)
{
    auto* creator = dynamic_cast<CAppFileCreator*>(inClient);
    if (creator == nullptr)
        return kNoClient;
    return creator->DoOpenRawAudioFile(inURL, inShow, inPrms);
}

OSStatus CAppFileCreator::AskRawFormatAndOpen(const std::string& inURL, std::uint8_t inShow)
{
    if (CAudioGeneratorManager::GetAudioGeneratorManager() == nullptr)
        return kStatusNoErr;
    CXRawFileFormatDLG::Format format;
    const OSStatus status = CXRawFileFormatDLG::ExecuteDialog(format);
    // Leaves before the parameters are allocated, so a cancelled dialog has nothing to release.
    if (status != kStatusNoErr)
        return status;
    auto* prms = new CAudioFilePrms;
    CXRawFileFormatDLG::ToAudioFilePrms(format, *prms);
    // The status is kept in a variable so that the parameters can be released after the open,
    // whether or not it succeeded.
    const OSStatus opened = DoOpenRawAudioFile(inURL, inShow, prms);
    prms->Release(nullptr);
    return opened;
}

OSStatus CAppFileCreator::DoOpenRawAudioFile(const std::string& inURL, std::uint8_t inShow, CAudioFilePrms* inPrms)
{
    if (inURL.empty() || inPrms == nullptr || CAudioGeneratorManager::GetAudioGeneratorManager() == nullptr)
        return kStatusNilPointer;
    // Raw flag 1 makes the parameters the description of the data.
    return OpenInEditor(inURL, 1, inPrms, inShow);
}
