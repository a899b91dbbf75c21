/*
 * Makes new audio files from the audio clipboard or by joining a left and a right file into
 * stereo, and opens the result in an editor document. Both jobs run in two halves: the first
 * checks or asks for the sources and shows the save dialog, and a static callback then finds the
 * maker again and calls the second half with the chosen path. There NewAudioFile::Make creates the
 * file and a lambda fills it with one edit. The join carries its two source files between the
 * halves in mPending, which is set only while the save dialog call runs.
 */
#include "CAGMgrNewFileMaker.h"

#include <vector>

#include "CAppError.h"
#include "CAudioFile.h"
#include "CAudioFileClipboard.h"
#include "CAudioFileFactory.h"
#include "CAudioFilePrms.h"
#include "CAudioGeneratorManager.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CXAudioFileFactoryUtilities.h"
#include "CXString.h"
#include "FileSystem.h"
#include "LString.h"
#include "NewAudioFile.h"
#include "StReleaser.h"
#include "StatusCodes.h"

namespace {

void AlertEmptyClipboard()
{
    DoError(LStr255("Sorry, the audio file clipboard is empty."), CAGMgrNewFileMaker::kClipboardEmpty, 0);
}

// Opens the audio file of a disk file for the edit; null with the status.
CAudioFile* OpenForEdit(const std::string& inPath, std::uint16_t inProperties, OSStatus& outStatus)
{
    // The caller gets a file that it has to release, which the callers here do with StReleaser. A
    // null result always comes with an error in outStatus.
    CAudioFileFactory* factory = CAudioFileFactory::GetAudioFileFactory();
    if (factory == nullptr) {
        outStatus = kStatusNilPointer;
        return nullptr;
    }
    const FSRef file{inPath};
    CAudioFile* audio = nullptr;
    outStatus = factory->GetAudioFileFromFile(&audio, &file, 0, inProperties, 1, 1, 0, nullptr);
    // Success without an object is turned into an error, so the callers need to test only the
    // status.
    if (outStatus == kStatusNoErr && audio == nullptr)
        outStatus = kStatusNilPointer;
    return outStatus == kStatusNoErr ? audio : nullptr;
}

// The made file in an editor document: the open's status.
OSStatus OpenMadeFile(const std::string& inPath)
{
    CAudioGeneratorManager* manager = CAudioGeneratorManager::GetAudioGeneratorManager();
    // Starts as an error, so a missing manager is reported; otherwise the manager writes the
    // status of the open through the pointer.
    OSStatus status = kStatusNilPointer;
    if (manager != nullptr)
        manager->OpenAudioFileEditorDoc(FSRef{inPath}, 0, nullptr, &status);
    return status;
}

} // namespace

bool CAGMgrNewFileMaker::SupportFileIdentifiedByDotExtension(const CXString& inFileName)
{
    return CAudioFileFactory::IsAudioFileNameExtSupported(&inFileName);
}

bool CAGMgrNewFileMaker::SupportFileIdentifiedByOSType(OSType inFileType)
{
    return CAudioFileFactory::IsAudioFileOSTypeSupported(inFileType);
}

// Looks for a capital L directly before a dot, in the file name without its folders: "Voice L.wav"
// matches, "Voice R.wav" does not.
bool CAGMgrNewFileMaker::SecondIsLeft(const std::string& inSecondPath)
{
    return FileSystem::GetName(inSecondPath).rfind("L.") != std::string::npos;
}

// ---- From the clipboard --------------------------------------------------------------------------------------------

OSStatus CAGMgrNewFileMaker::DoNewAudioFileFromClip()
{
    CAudioFileClipboard* clipboard = CAudioFileClipboard::GetAudioFileClipboard();
    if (clipboard == nullptr)
        return kStatusNilPointer;
    // Tested before the dialog, so the user is not asked for a name when there is nothing to save.
    if (clipboard->IsClipboardEmpty()) {
        AlertEmptyClipboard();
        return kClipboardEmpty;
    }
    return AskWhereToSave("Clipboard", &CXAFFactoryDoNewAudioFileFromClip);
}

// Shared by both jobs: the callback decides which one continues. It starts from the factory's
// default parameters and name; a given name replaces the default one and gets the extension of the
// default file type, while null keeps the default name, as the join does.
OSStatus CAGMgrNewFileMaker::AskWhereToSave(const char* inName, AudioSaveAsCallback inCallback)
{
    StReleaser<CAudioFilePrms> prms(new CAudioFilePrms);
    CXString name;
    const OSStatus status = CAudioFileFactory::GetNewAudioFileDefaults(prms.object, &name);
    if (status != kStatusNoErr)
        return status;
    if (inName != nullptr) {
        name.Assign(inName);
        CAudioFileFactory::AddExtension(&name, prms.object->GetAudioFileType(), nullptr);
    }
    CXAudioFileFactoryUtilities dialogs;
    return dialogs.AskPutFile(CXAudioFileFactoryUtilities::kKindNewFromClipboard, prms.object, name,
                              prms.object->GetAudioFileType(), inCallback, nullptr, this, nullptr);
}

OSStatus CAGMgrNewFileMaker::CXAFFactoryDoNewAudioFileFromClip(const std::string& inURL, bool inReplacing,
                                                               CAudioFilePrms* inPrms, CXFileNavigationClient* inClient,
                                                               std::int32_t*)
{
    // The dialog knows its client only by the base class. The cast also fails for null, so a lost
    // client ends in kNoClient before anything is created.
    auto* maker = dynamic_cast<CAGMgrNewFileMaker*>(inClient);
    if (maker == nullptr)
        return kNoClient;
    return maker->DoNewAudioFileFromClip(inURL, inReplacing, inPrms);
}

OSStatus CAGMgrNewFileMaker::DoNewAudioFileFromClip(const std::string& inURL, bool inReplacing, CAudioFilePrms* inPrms)
{
    if (inURL.empty() || inPrms == nullptr)
        return kStatusNilPointer;
    CAudioFileClipboard* clipboard = CAudioFileClipboard::GetAudioFileClipboard();
    if (clipboard == nullptr)
        return kStatusNilPointer;
    // Tested again because this half runs after the dialog, on whatever the clipboard holds by
    // then.
    if (clipboard->IsClipboardEmpty()) {
        AlertEmptyClipboard();
        return kClipboardEmpty;
    }
    CAudioFile* source = clipboard->GetClipboardAudioFile();
    if (source == nullptr)
        return kStatusNilPointer;
    // Works on a copy, so the caller's parameters stay as they were. Rate and channel count then
    // follow the clipboard, whatever was passed in: a mono clipboard at 48000 Hz makes a mono file
    // at 48000 Hz.
    CAudioFilePrms prms(*inPrms);
    prms.SetSamplingFreq(source->GetSamplingFreq());
    prms.SetNumOfChannels(source->GetNumOfChannels());
    const std::uint32_t frames = clipboard->GetClipboardLength();
    bool told = false;
    // The lambda writes to the path that Make hands it, while the error message and the final open
    // use inURL, the name the user chose; keep the two apart. Its status becomes part of Make's
    // result, and told remembers whether the user has already seen the error.
    const OSStatus status = NewAudioFile::Make(inURL, inReplacing, prms, [&](const std::string& inPath) {
        OSStatus opened = kStatusNoErr;
        StReleaser<CAudioFile> dest(OpenForEdit(inPath, CAudioFile::kPropSyncWrite, opened));
        // The opening has shown its failure.
        told = opened != kStatusNoErr;
        if (opened != kStatusNoErr)
            return opened;
        // Covers both channels from frame 0 over the clipboard's whole length. Locals are
        // destroyed in reverse order, so the edit parameters are released before the selection and
        // the destination they point to.
        StReleaser<CAudioSelection> all(new CAudioSelection(kChannelBoth, 0, frames));
        StReleaser<CEPrmsExport> exportPrms(new CEPrmsExport);
        exportPrms.object->mSelection = all.object;
        exportPrms.object->mDestination = dest.object;
        exportPrms.object->mDirectWrite = 1;
        // The export runs on the source and finds its destination in the parameters. The join
        // below does the opposite: it runs on the destination and finds its sources there.
        return source->DoEdit(kOpCodeExport, exportPrms.object);
    });
    // As for a join: a file that could not be made or written is told once,
    // by the name the user chose; a Stop or a refused replace is not.
    if (status != kStatusNoErr && !told && status != kStatusUserCanceled && status != kStatusFileLoadedCannotDelete)
        CAudioFileFactory::PostFileErrorMessage(status, inURL);
    if (status != kStatusNoErr)
        return status;
    // Reached only after Make has returned, when the lambda's hold on the new file has been
    // released.
    return OpenMadeFile(inURL);
}

// ---- Left and right to stereo --------------------------------------------------------------------------------------

OSStatus CAGMgrNewFileMaker::DoLRToStereo()
{
    if (CAudioFileFactory::GetAudioFileFactory() == nullptr)
        return kStatusNilPointer;
    CXNavFileUtilities dialogs;
    LRToStereoCallbackStruct files;
    // Asks until there is a usable pair. One file leads to a second question, two files are
    // enough, and three or more bring a warning after which the user may choose again.
    for (;;) {
        std::vector<FSRef> chosen;
        OSStatus status = dialogs.ModalAskGetFileList(chosen, &NavNavSupportFileByOSTypeCallback,
                                                      &NavNavSupportFileByDotExtCallback, this,
                                                      "Please select first L then R channels");
        if (status != kStatusNoErr)
            return status;
        if (chosen.empty())
            return kStatusUserCanceled;
        if (chosen.size() == 1) {
            // A single choice is taken as the left channel whatever its name, and the second
            // dialog asks only for the right one.
            files.left = chosen[0];
            status = dialogs.ModalAskChooseOneFile(files.right, &NavNavSupportFileByOSTypeCallback,
                                                   &NavNavSupportFileByDotExtCallback, this, "Please select R channel");
            if (status != kStatusNoErr)
                return status;
            break;
        }
        if (chosen.size() == 2) {
            // Only the second name is examined. If "Voice R.wav" and "Voice L.wav" are chosen in
            // that order, the second matches, so the pair is swapped and "Voice L.wav" becomes
            // left. Without a match the order of the list stands.
            const bool swap = SecondIsLeft(chosen[1].path);
            files.left = chosen[swap ? 1 : 0];
            files.right = chosen[swap ? 0 : 1];
            break;
        }
        const std::int16_t answer = CAppError::DoWarningConfirm(
            LStr255("Please select only two audio files, respectively for left and right channels."), 0, nullptr,
            nullptr, nullptr);
        // Answer 1 goes round the loop again; any other answer ends as a cancel.
        if (answer != 1)
            return kStatusUserCanceled;
    }
    // mPending points at a local variable, so it is valid only until this method returns and is
    // cleared straight after the dialog. The callback has to run inside that call; later it would
    // find null and the join would end with kStatusNilPointer.
    mPending = &files;
    const OSStatus status = AskWhereToSave(nullptr, &CXAFFactoryDoLRToStereo);
    mPending = nullptr;
    return status;
}

OSStatus CAGMgrNewFileMaker::CXAFFactoryDoLRToStereo(const std::string& inURL, bool inReplacing, CAudioFilePrms* inPrms,
                                                     CXFileNavigationClient* inClient, std::int32_t*)
{
    auto* maker = dynamic_cast<CAGMgrNewFileMaker*>(inClient);
    if (maker == nullptr)
        return kNoClient;
    return maker->DoLRToStereo(inURL, inReplacing, inPrms, maker->mPending);
}

OSStatus CAGMgrNewFileMaker::DoLRToStereo(const std::string& inURL, bool inReplacing, CAudioFilePrms* inPrms,
                                          const LRToStereoCallbackStruct* inFiles)
{
    // The last test also catches a callback that arrives when no join is pending.
    if (inURL.empty() || inPrms == nullptr || inFiles == nullptr)
        return kStatusNilPointer;
    OSStatus status = kStatusNoErr;
    // Both sources are opened before the new file is made, so an unreadable source leaves nothing
    // behind on the disk. If the right one fails, the left one is released on return.
    StReleaser<CAudioFile> left(OpenForEdit(inFiles->left.path, CAudioFile::kPropSyncRead, status));
    if (status != kStatusNoErr)
        return status;
    StReleaser<CAudioFile> right(OpenForEdit(inFiles->right.path, CAudioFile::kPropSyncRead, status));
    if (status != kStatusNoErr)
        return status;
    CAudioFilePrms prms(*inPrms);
    // The new file takes its rate from the left file, and it has two channels whatever the
    // parameters from the dialog say.
    prms.SetSamplingFreq(left.object->GetSamplingFreq());
    prms.SetNumOfChannels(2);
    bool told = false;
    status = NewAudioFile::Make(inURL, inReplacing, prms, [&](const std::string& inPath) {
        OSStatus opened = kStatusNoErr;
        StReleaser<CAudioFile> dest(OpenForEdit(inPath, CAudioFile::kPropSyncWrite, opened));
        // The opening has shown its failure.
        told = opened != kStatusNoErr;
        if (opened != kStatusNoErr)
            return opened;
        StReleaser<CAudioSelection> selection(new CAudioSelection);
        StReleaser<CEPrmsLRToStereo> join(new CEPrmsLRToStereo);
        join.object->mSelection = selection.object;
        join.object->mLeft = left.object;
        join.object->mRight = right.object;
        join.object->mWriteIntoFile = 1;
        join.object->mDirectWrite = 1;
        // left and right belong to the enclosing method and outlive this edit; the destination and
        // the parameters are released when the lambda ends.
        return dest.object->DoEdit(kOpCodeLRToStereo, join.object);
    });
    // A file that could not be made or written (a full disk, a folder that
    // cannot be written) is told, by the name the user chose; a refusal to
    // replace an open file has shown its own alert, a Stop needs none.
    if (status != kStatusNoErr && !told && status != kStatusUserCanceled && status != kStatusFileLoadedCannotDelete)
        CAudioFileFactory::PostFileErrorMessage(status, inURL);
    if (status != kStatusNoErr)
        return status;
    return OpenMadeFile(inURL);
}
