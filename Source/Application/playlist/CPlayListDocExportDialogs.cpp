// The PlayList document's export and import dialogs: each asks for its
// destination (or source) and runs the file step with the chosen path.

#include "CPlayListDoc.h"

#include "CAudioFileFactory.h"
#include "CAudioFilePrms.h"
#include "CPlayList.h"
#include "CXAlert.h"
#include "CXAudioFileFactoryUtilities.h"
#include "CXNavFileUtilities.h"
#include "FileSystem.h"
#include "StatusCodes.h"

namespace {

// Puts a dialog in front of each PlayList export and of the DDP import. The document methods check
// that a PlayList exists, make the document current, then give a navigation dialog a callback from
// this namespace with the document itself as client. The callback turns that client back into a
// CPlayListDoc and passes the chosen path to the method that does the file work. The choice
// between the AIFF and SDII images takes one more step, through ObeyCommand.
constexpr const char* kTable = "PlayList";
constexpr const char* kFormatQuestion = "Please choose the file format for the AudioCD image file:";
constexpr const char* kFormatExplanation = "- SDII is compatible with other applications like Jam/Toast but it does "
                                           "not include CDTexts\n- AIFF includes also CDTexts.";
constexpr const char* kImportQuestion =
    "WARNING: This operation will clear the PlayList, do you wish to proceed without saving?";
constexpr const char* kImportFolderMessage = "Please select the source folder for DDP Files:";
constexpr const char* kExportFolderMessage = "Please select the destination folder:";

// Gives null when the client is null or not a CPlayListDoc; the callbacks below then return -1
// without touching a file.
CPlayListDoc* DocumentOf(CXFileNavigationClient* inClient)
{
    return dynamic_cast<CPlayListDoc*>(inClient);
}

OSStatus ExportAudioFile(const std::string& inURL, bool inReplacing, CAudioFilePrms* inPrms,
                         CXFileNavigationClient* inClient, std::int32_t*)
{
    CPlayListDoc* document = DocumentOf(inClient);
    // The final false asks for the PlayList's timeline at the rate in inPrms, not the 44.1 kHz CD
    // image that ExportCDImage requests with true.
    return document == nullptr ? -1 : document->DoExportPlayListAsAudioFile(inURL, inReplacing, inPrms, false);
}

OSStatus ExportSDII(CXFileNavigationClient* inClient, const std::string& inURL, bool inReplacing, std::int32_t*)
{
    CPlayListDoc* document = DocumentOf(inClient);
    return document == nullptr ? -1 : document->DoExportPlayListAsSDIIAudioCDImage(inURL, inReplacing);
}

// Must keep the same signature as ExportSDII, because DoExportPlayList(inKind) picks one of the
// two with a conditional expression.
OSStatus ExportAIFF(CXFileNavigationClient* inClient, const std::string& inURL, bool inReplacing, std::int32_t*)
{
    CPlayListDoc* document = DocumentOf(inClient);
    return document == nullptr ? -1 : document->DoExportPlayListAsAIFFAudioCDImage(inURL, inReplacing);
}

OSStatus ExportText(CXFileNavigationClient* inClient, const std::string& inURL, bool inReplacing, std::int32_t*)
{
    CPlayListDoc* document = DocumentOf(inClient);
    return document == nullptr ? -1 : document->DoExportTracksAsTextFile(inURL, inReplacing);
}

OSStatus ExportDDP(CXFileNavigationClient* inClient, const std::string& inURL, std::int32_t*)
{
    CPlayListDoc* document = DocumentOf(inClient);
    return document == nullptr ? -1 : document->DoExportPlayListAsDDP(inURL);
}

OSStatus ImportDDP(CXFileNavigationClient* inClient, const std::string& inURL, std::int32_t*)
{
    CPlayListDoc* document = DocumentOf(inClient);
    return document == nullptr ? -1 : document->DoImportDDP(inURL);
}

} // namespace

CXString CPlayListDoc::GetExportName() const
{
    std::string name = mFilePath.empty() ? std::string("PlayList") : FileSystem::GetName(mFilePath);
    const std::string extension = kExtension;
    // The extension is cut only if something remains before it: with a 4-character extension, a
    // 9-character name keeps 5, while a name of exactly 4 stays whole. The size test also keeps
    // the unsigned subtraction from wrapping. The comparison is case-sensitive.
    if (name.size() > extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
        name.resize(name.size() - extension.size());
    return CXString(name);
}

OSStatus CPlayListDoc::DoExportPlayList()
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    MakeCurrent();
    // The answer follows the order of the button titles: 1 is AIFF, 2 is SDII, and any other value
    // counts as cancelled.
    switch (CXAlert::DoChoice(kFormatQuestion, kFormatExplanation, 0, "AIFF", "SDII", nullptr)) {
    case 1:
        ObeyCommand(kCmdExportAIFFImage, nullptr);
        // Tells only that the command was issued; the outcome of the export is not passed back
        // here.
        return kStatusNoErr;
    case 2:
        ObeyCommand(kCmdExportSDIIImage, nullptr);
        return kStatusNoErr;
    default:
        return kStatusUserCanceled;
    }
}

OSStatus CPlayListDoc::DoExportPlayList(std::int32_t inKind)
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    MakeCurrent();
    CXString name = GetExportName();
    switch (inKind) {
    case kExportAudioFile: {
        auto* prms = new CAudioFilePrms;
        CXString defaultName;
        OSStatus status = CAudioFileFactory::GetNewAudioFileDefaults(prms, &defaultName);
        if (status == kStatusNoErr) {
            // Replaces the default rate with the PlayList's own before the dialog opens. If the
            // rate stays so, DoExportPlayListAsAudioFile neither converts nor asks for a converter
            // quality.
            prms->SetSamplingFreq(mPlayList->GetCurrentSampleRate());
            CAudioFileFactory::AddExtension(&name, prms->GetAudioFileType(), nullptr);
            CXAudioFileFactoryUtilities dialogs;
            status = dialogs.AskPutFile(CXAudioFileFactoryUtilities::kKindStandard, prms, name,
                                        prms->GetAudioFileType(), &ExportAudioFile, nullptr, this, nullptr);
        }
        // Reached on success and on failure alike, and only after AskPutFile has returned, since
        // the dialog works with these parameters.
        prms->Release(nullptr);
        return status;
    }
    case kExportSDIIImage:
    case kExportAIFFImage: {
        // The type sets the extension and the dialog's file type, so this test must agree with the
        // one that picks the callback below.
        const OSType type = inKind == kExportSDIIImage ? TypeCode("Sd2f") : TypeCode("AIFF");
        CAudioFileFactory::AddExtension(&name, type, nullptr);
        CXNavFileUtilities dialogs;
        return dialogs.AskPutFile(name, type, inKind == kExportSDIIImage ? &ExportSDII : &ExportAIFF, nullptr, this);
    }
    default:
        // An unknown kind opens no dialog and is not reported as an error.
        return kStatusNoErr;
    }
}

OSStatus CPlayListDoc::DoExportTracksAsTextFile()
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    MakeCurrent();
    CXString name = GetExportName();
    name.AppendUTF8(".txt");
    CXNavFileUtilities dialogs;
    return dialogs.AskPutFile(name, TypeCode("TEXT"), &ExportText, nullptr, this);
}

OSStatus CPlayListDoc::DoExportPlayListAsDDP()
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    MakeCurrent();
    CXNavFileUtilities dialogs;
    return dialogs.AskChooseFolder(&ExportDDP, nullptr, this, kExportFolderMessage);
}

OSStatus CPlayListDoc::DoImportPlayListAsDDP()
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    MakeCurrent();
    // The question comes up only when there are unsaved changes and at least one region; otherwise
    // the folder dialog opens at once. Any answer but 1 cancels before a folder is chosen, leaving
    // the PlayList as it is.
    if (IsModified() && GetRegionsCount() > 0 &&
        DoWarningConfirmByID(kTable, kImportQuestion, 0, nullptr, "Proceed", kAlertDefaultText, nullptr) != 1)
        return kStatusUserCanceled;
    CXNavFileUtilities dialogs;
    return dialogs.AskChooseFolder(&ImportDDP, nullptr, this, kImportFolderMessage);
}
