#include "CAppFileImporter.h"

#include <memory>

#include "AudioFormatStatus.h"
#include "CAppError.h"
#include "CAudioFileFactory.h"
#include "CAudioGeneratorManager.h"
#include "CFile.h"
#include "CQTUtilities.h"
#include "CXAlert.h"
#include "CXNavFileUtilities.h"
#include "CXString.h"
#include "DeveloperLog.h"
#include "FileSystem.h"
#include "StatusCodes.h"

namespace {

struct MovieCloser {
    void operator()(CQTMovie* inMovie) const { CQTUtilities::DisposeMovie(inMovie); }
};
using MoviePtr = std::unique_ptr<CQTMovie, MovieCloser>;

// The source's name with its extension replaced by ".aif".
std::string ProposedName(const std::string& inPath)
{
    CXString name(FileSystem::GetName(inPath));
    if (!CAudioFileFactory::RemoveExtension(&name)) {
        const std::string plain = name.GetUTF8();
        const std::size_t dot = plain.find_last_of('.');
        if (dot != std::string::npos && dot > 0)
            name = CXString(plain.substr(0, dot));
    }
    const CXString extension(".aif");
    CAudioFileFactory::AddExtension(&name, &extension);
    return name.GetUTF8();
}

void AlertFailure(OSStatus inStatus)
{
    DoErrorByID(CAppFileImporter::kFailureList, CAppFileImporter::kFailureEntry, inStatus);
}

// Converts the movie into the chosen file and opens it. A new file is made
// empty first, so that the name stays taken while the sound is converted;
// it goes again when the conversion fails.
OSStatus ConvertAndOpen(CQTMovie* inMovie, const std::string& inTarget, bool inReplacing)
{
    const bool made = !inReplacing || !FileSystem::Exists(inTarget);
    // The user agreed to replace a file, but not the audio that an open
    // document or a PlayList region still reads from it.
    if (!made) {
        const FSRef existing{inTarget};
        if (const OSStatus refused = CAudioFileFactory::RefuseReplacingLoadedFile(&existing); refused != kStatusNoErr)
            return refused;
    }
    if (made) {
        FSRef created;
        if (const OSStatus status = CFile::CreateFileUsingCFURL(&created, inTarget, CQTUtilities::kAIFFType,
                                                               CQTUtilities::kCreator, false);
            status != kStatusNoErr) {
            if (!CAppError::DoErrorByCode(status, 0))
                AlertFailure(status);
            return status;
        }
    }
    const FSSpec target{0, FileSystem::GetParent(inTarget), FileSystem::GetName(inTarget)};
    if (const OSStatus converted = CQTUtilities::SaveMovieToAIFF(inMovie, &target); converted != kStatusNoErr) {
        if (made)
            CAudioFileFactory::DeleteFile(&target);
        // Stopped by the user: nothing to tell.
        if (converted != kStatusUserCanceled)
            AlertFailure(kStatusGeneralFailure);
        return kStatusNoErr;
    }
    CAudioGeneratorManager* manager = CAudioGeneratorManager::GetAudioGeneratorManager();
    if (manager != nullptr)
        manager->OpenAudioFileEditorDoc(FSRef{inTarget}, 0, nullptr, nullptr, true);
    return kStatusNoErr;
}

} // namespace

bool CAppFileImporter::AskToConvert()
{
    return DoWarningConfirmByID(
               "AudioFileFactory",
               "This audio file needs to be converted to a standard audio file to work with it. Do you wish to proceed?",
               0, nullptr, kAlertDefaultText, kAlertDefaultText, nullptr) == kAlertStdAlertOKButton;
}

OSStatus CAppFileImporter::DoImportByQuickTime()
{
    if (CAudioGeneratorManager::GetAudioGeneratorManager() == nullptr)
        return kStatusNilPointer;
    CXNavFileUtilities dialogs;
    FSRef file;
    if (const OSStatus status = dialogs.ModalAskChooseOneFile(file, nullptr, nullptr, this); status != kStatusNoErr)
        return status;
    return DoImportByQuickTime(file.path);
}

OSStatus CAppFileImporter::DoImportByQuickTime(const std::string& inPath)
{
    if (inPath.empty() || CAudioGeneratorManager::GetAudioGeneratorManager() == nullptr)
        return kStatusNilPointer;
    // The sound is looked at before anything is asked or made.
    const FSSpec source{0, FileSystem::GetParent(inPath), FileSystem::GetName(inPath)};
    OSStatus status = kStatusNoErr;
    const MoviePtr movie(CQTUtilities::OpenMovie(&source, &status));
    if (!movie || !CQTUtilities::HasSoundTrack(movie.get())) {
        DoErrorDebug("CAppFileImporter: the file cannot be decoded", status);
        AlertFailure(status != kStatusNoErr ? status : kStatusGeneralFailure);
        return kStatusNoErr;
    }
    // The program edits mono and stereo sound only: a sound of more channels
    // is refused before a file is made that could not be opened.
    if (movie->GetNumOfChannels() > 2) {
        CAudioFileFactory::PostFileErrorMessage(kStatusBadNumOfChannels, inPath);
        return kStatusNoErr;
    }
    // The converted file goes beside its source unless the user says otherwise.
    CXNavFileUtilities dialogs;
    const FSRef folder{source.parent};
    dialogs.SetDefaultLocation(&folder);
    mMovie = movie.get();
    status = dialogs.AskPutFile(CXString(ProposedName(inPath)), CQTUtilities::kAIFFType, &PutFileChosen, nullptr,
                                this);
    mMovie = nullptr;
    if (status != kStatusNoErr)
        DoErrorDebug("CAppFileImporter::DoImportByQuickTime", status);
    return status;
}

OSStatus CAppFileImporter::PutFileChosen(CXFileNavigationClient* inClient, const std::string& inURL, bool inReplacing,
                                         std::int32_t*)
{
    auto* importer = dynamic_cast<CAppFileImporter*>(inClient);
    if (importer == nullptr || importer->mMovie == nullptr)
        return kNoClient;
    return ConvertAndOpen(importer->mMovie, inURL, inReplacing);
}
