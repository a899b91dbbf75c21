// The editor document's exports: its selection (or all of the file) written
// into a new file as it is, as mono (the channels mixed), as stereo (a mono
// file doubled), as two mono files of the left and right channels in a
// chosen folder (" - L" and " - R" before the extension), or as raw sample
// data without a header, or the saved file in another format through the
// media library. The file dialogs ask for the destination, starting in the
// edited file's folder; the processing engine's export writes it. A file is
// written beside its destination and put in place only once it is whole, so
// a failure leaves no new file and the one it was to replace as it was; the
// file of an open document is never replaced. The menu commands start them
// on the selection (the whole file without one).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CAudioFile.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioFileFactory.h"
#include "CAudioFileProcessor.h"
#include "CAudioFilePrms.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CPhysicalFile.h"
#include "CPhysicalFileSaver.h"
#include "AtomicReplace.h"
#include "CAppError.h"
#include "CFile.h"
#include "CQTUtilities.h"
#include "CResourceUtilities.h"
#include "CXAlert.h"
#include "CXAudioPutArea.h"
#include "CXNavFileUtilities.h"
#include "CXNavRawAudioFile.h"
#include "FileSystem.h"
#include "LException.h"
#include "StatusCodes.h"
#include "TextEncoding.h"

namespace {

constexpr OSType kRawFileType = TypeCode("RAW ");
constexpr OSStatus kStatusFileExists = -48;

CAudioFileEditorDoc* DocumentOf(CXFileNavigationClient* inClient)
{
    return dynamic_cast<CAudioFileEditorDoc*>(inClient);
}

OSStatus ExportMono(CXFileNavigationClient* inClient, const std::string& inURL, bool inReplacing, std::int32_t*)
{
    CAudioFileEditorDoc* document = DocumentOf(inClient);
    return document == nullptr ? -1 : document->WriteExport(inURL, inReplacing, 1, kChannelBoth, false);
}

OSStatus ExportStereo(CXFileNavigationClient* inClient, const std::string& inURL, bool inReplacing, std::int32_t*)
{
    CAudioFileEditorDoc* document = DocumentOf(inClient);
    return document == nullptr ? -1 : document->WriteExport(inURL, inReplacing, 2, kChannelBoth, false);
}

OSStatus ExportRaw(const std::string& inURL, bool inReplacing, CAudioFilePrms* inPrms, CXFileNavigationClient* inClient,
                   std::int32_t*)
{
    CAudioFileEditorDoc* document = DocumentOf(inClient);
    if (document == nullptr)
        return -1;
    if (inPrms == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    return document->WriteExport(inURL, inReplacing, inPrms->GetNumOfChannels(), kChannelBoth, true, inPrms);
}

OSStatus ExportAsIs(CXFileNavigationClient* inClient, const std::string& inURL, bool inReplacing, std::int32_t*)
{
    CAudioFileEditorDoc* document = DocumentOf(inClient);
    return document == nullptr ? -1 : document->WriteExport(inURL, inReplacing, 0, kChannelBoth, false);
}

OSStatus ExportLR(CXFileNavigationClient* inClient, const std::string& inURL, std::int32_t*)
{
    CAudioFileEditorDoc* document = DocumentOf(inClient);
    return document == nullptr ? -1 : document->WriteExportLR(inURL);
}

// The folder of the edited file, where the export dialogs start; empty when
// there is none (the dialogs then choose). Paths are taken byte for byte: a
// name as text differs from it when it is not UTF-8.
FSRef FolderOf(CAudioFileEditorDoc& inDocument, CAudioSample* inSample)
{
    FSRef file;
    std::string path;
    if (inDocument.GetFileSpecifier(&file) == kStatusNoErr)
        path = file.path;
    else if (const CAudioFile* audio = inSample != nullptr ? inSample->GetAudioFile() : nullptr;
             audio != nullptr && audio->GetPhysicalFile() != nullptr &&
             audio->GetPhysicalFile()->GetOrgFile() != nullptr &&
             audio->GetPhysicalFile()->GetOrgFile()->GetSpecifier(&file) == kStatusNoErr)
        path = file.path;
    const std::string folder = path.empty() ? std::string() : FileSystem::GetParent(path);
    return FSRef{!folder.empty() && FileSystem::IsFolder(folder) ? folder : std::string()};
}

void StartInFolderOf(CXNavFileUtilities& ioDialogs, CAudioFileEditorDoc& inDocument, CAudioSample* inSample)
{
    const FSRef folder = FolderOf(inDocument, inSample);
    if (!folder.path.empty())
        ioDialogs.SetDefaultLocation(&folder);
}

// Starts the file that is put in place of inURL once it is whole. A Sound
// Designer II file has its companion from the start, as a new one made there
// would; the other formats need none.
OSStatus BeginBeside(AtomicReplace& ioFile, OSType inType)
{
    FileInfo info;
    info.fileType = inType;
    info.fileCreator = kAudioFileCreator;
    return ioFile.Begin(inType == kAudioFileTypeSDII ? &info : nullptr);
}

// The format an export writes: the one the destination's extension names
// (a ".aif" name holds an AIFF file, whatever the edited file is), else the
// edited file's own.
OSType ExportTypeOf(const std::string& inURL, OSType inOwnType)
{
    switch (CXAudioPutArea::FormatItemOfName(FileSystem::GetName(inURL))) {
    case CXAudioPutArea::kFormatAIFF:
        return kAudioFileTypeAIFF;
    case CXAudioPutArea::kFormatSD2:
        return kAudioFileTypeSDII;
    case CXAudioPutArea::kFormatWAVE:
        return kAudioFileTypeWAVE;
    default:
        return inOwnType;
    }
}

// The name with the text before its audio extension.
CXString WithSuffix(CXString inName, const char* inSuffix)
{
    const CXString suffix(inSuffix);
    CAudioFileFactory::AppendToFileName(&inName, &suffix);
    return inName;
}

// The edited file's sound as the media library's exports read it.
class EditedFileMovie : public CQTMovie {
public:
    explicit EditedFileMovie(CAudioFile* inFile) : mFile(inFile) {}
    std::uint32_t GetNumOfChannels() const override { return mFile->GetNumOfChannels(); }
    double GetSampleRate() const override { return mFile->GetSamplingFreq(); }
    std::int64_t GetNumOfFrames() const override { return mFile->GetNumOfFrames(); }
    OSStatus Rewind() override
    {
        mPosition = 0;
        return kStatusNoErr;
    }
    std::int64_t ReadFrames(float* outInterleaved, std::int64_t inFrames) override
    {
        const std::uint16_t channels = std::min<std::uint16_t>(mFile->GetNumOfChannels(), 2);
        const std::uint32_t total = mFile->GetNumOfFrames();
        if (channels == 0 || outInterleaved == nullptr || inFrames < 0)
            return -1;
        const auto frames = static_cast<std::uint32_t>(
            std::min<std::int64_t>({inFrames, static_cast<std::int64_t>(total) - mPosition, kBlockFrames}));
        if (frames == 0)
            return 0;
        float* planes[2] = {mPlanes[0].data(), mPlanes[1].data()};
        unsigned long delivered = 0;
        const OSStatus status = mFile->ReadSync(planes, channels, frames, &delivered, mPosition, 0, 1);
        if ((status != kStatusNoErr && status != kStatusEndOfFile) || delivered == 0)
            return -1;
        for (unsigned long f = 0; f < delivered; ++f)
            for (std::uint16_t c = 0; c < channels; ++c)
                outInterleaved[f * channels + c] = planes[c][f];
        mPosition += static_cast<std::uint32_t>(delivered);
        return static_cast<std::int64_t>(delivered);
    }

private:
    static constexpr std::int64_t kBlockFrames = 8192;
    CAudioFile* mFile;
    std::uint32_t mPosition = 0;
    std::vector<float> mPlanes[2] = {std::vector<float>(kBlockFrames), std::vector<float>(kBlockFrames)};
};

// The movie whose export dialog runs (main thread only).
CQTMovie* gExportMovie = nullptr;

// The file the running export writes (the one the user chose, not its
// temporary), for its failure's alert; main thread only.
std::string gExportDestination;

// The chosen name's extension picks the format; 2397 for a name of none.
OSStatus ExportMovieTo(CXFileNavigationClient*, const std::string& inURL, bool, std::int32_t*)
{
    if (gExportMovie == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    gExportDestination = inURL;
    return CQTUtilities::ExportMovieToFile(gExportMovie, inURL);
}

// The texts of the file error list telling a format that cannot hold the
// sound's rate (^0 the format, ^1 the rate) or its channels (^1 their count).
constexpr std::int16_t kRateRefusedEntry = 25;
constexpr std::int16_t kChannelsRefusedEntry = 26;

std::string WithParameters(std::string inText, const std::string& inFormat, const std::string& inValue)
{
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"^0", inFormat}, {"^1", inValue}})
        for (std::size_t at = inText.find(mark); at != std::string::npos; at = inText.find(mark, at + value.size()))
            inText.replace(at, mark.size(), value);
    return inText;
}

// The alert of a format whose encoder cannot hold the sound: the file, the
// format (its extension in capitals) and what it cannot hold.
void ShowMediaRefusal(OSStatus inStatus, const std::string& inDestination, double inRate, std::uint32_t inChannels)
{
    std::string format = FileSystem::GetName(inDestination);
    const std::size_t dot = format.find_last_of('.');
    format = dot == std::string::npos ? std::string() : ASCIIUpper(std::string_view(format).substr(dot + 1));
    const bool rate = inStatus == CQTUtilities::kStatusMediaRateRefused;
    const std::string value = rate ? std::to_string(std::lround(inRate)) : std::to_string(inChannels);
    const std::string reason = WithParameters(
        CAppError::GetListTextWithFallback(CAudioFileFactory::kFileErrorStringList,
                                           rate ? kRateRefusedEntry : kChannelsRefusedEntry),
        format, value);
    CAppError::DoErrorText("\u201C" + FileSystem::GetName(inDestination) + "\u201D: " + reason, inStatus);
}

// A name whose extension chooses no export format: the user is told the
// extensions that do (the generic "could not be read or written" said
// nothing of what was wrong).
void ShowNoExportFormat(const std::string& inDestination)
{
    std::string extensions;
    for (const char* extension : {"mp3", "flac", "ogg", "opus"})
        if (CQTUtilities::IsExportFormatAvailable(extension))
            extensions += (extensions.empty() ? "." : ", .") + std::string(extension);
    CAppError::DoErrorText("\u201C" + FileSystem::GetName(inDestination) +
                               "\u201D: the name's extension chooses the format of the export, and this one "
                               "names none of its formats. Name the file with one of " +
                               extensions + ".",
                           kStatusBadArgument);
}

// A failure the user should hear of: a file error about the document's file
// names it, one about the written file names the file the user chose; else
// the code's own message, else the editor's general one.
void ShowExportFailure(OSStatus inStatus, const std::string& inSourcePath = std::string(),
                       const std::string& inDestination = std::string())
{
    // The refusal to replace an open document's file has shown its own alert.
    if (inStatus == kStatusNoErr || inStatus == kStatusUserCanceled || inStatus == kStatusFileLoadedCannotDelete)
        return;
    if (inStatus == kStatusChangedByAnotherProgram) {
        CAudioFileFactory::PostFileErrorMessage(inStatus, inSourcePath);
        return;
    }
    if (!inDestination.empty()) {
        CAudioFileFactory::PostFileErrorMessage(inStatus, inDestination);
        return;
    }
    if (!CAppError::DoErrorByCode(inStatus, 0))
        CAppError::DoErrorByID(12001, 13, inStatus, 0);
}

} // namespace

bool CAudioFileEditorDoc::ObeyExportCommand(std::int32_t inCommand, const CAudioSelection& inSelection)
{
    OSStatus status = kStatusNoErr;
    gExportDestination.clear();
    switch (inCommand) {
    case EditorCmd::kExportToFile:
        status = DoExportToFile(&inSelection, nullptr, &ExportAsIs);
        break;
    case EditorCmd::kExportMonoToStereo:
        status = DoExportMonoToStereo(&inSelection);
        break;
    case EditorCmd::kExportStereoToMono:
        status = DoExportStereoToMono(&inSelection);
        break;
    case EditorCmd::kExportStereoToLR:
        status = DoExportStereoToLR(&inSelection);
        break;
    case EditorCmd::kExportRawData:
        status = DoExportRawData(&inSelection);
        break;
    case EditorCmd::kExportOtherFormat:
        // Shows its own failures.
        DoExportQuickTime(&inSelection);
        return true;
    default:
        return false;
    }
    FSRef source;
    ShowExportFailure(status, GetFileSpecifier(&source) == kStatusNoErr ? source.path : std::string(),
                      gExportDestination);
    gExportDestination.clear();
    return true;
}

OSStatus CAudioFileEditorDoc::DoExportQuickTime(const CAudioSelection*)
{
    if (mSample == nullptr)
        return kStatusNoErr;
    MakeCurrent();
    OSStatus status = kStatusNoErr;
    if (mSample->IsDirty()) {
        const std::string save = CResourceUtilities::GetStringByID("Localizable", "Save").GetUTF8();
        const std::string cancel = CResourceUtilities::GetStringByID("Localizable", "Cancel").GetUTF8();
        const std::string saveAs = CResourceUtilities::GetStringByID("Localizable", "SaveAs").GetUTF8();
        const std::int16_t answer = CXAlert::DoWarning(
            "Before to export this Audio File, you need to 'Save' or 'SaveAs' it.", nullptr, 0, save.c_str(),
            cancel.c_str(), saveAs.c_str());
        if (answer == 1)
            status = DoSave();
        else if (answer == 3)
            status = DoSaveAs();
        else
            return kStatusUserCanceled;
        if (status != kStatusNoErr) {
            ShowExportFailure(status);
            return status;
        }
    }
    CAudioFile* file = mSample->GetAudioFile();
    if (file == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    EditedFileMovie movie(file);
    CXString name = GetProposedFileName();
    CAudioFileFactory::RemoveExtension(&name);
    const CXString extension(".flac");
    CAudioFileFactory::AddExtension(&name, &extension);
    gExportMovie = &movie;
    gExportDestination.clear();
    CXNavFileUtilities dialogs;
    StartInFolderOf(dialogs, *this, mSample);
    status = dialogs.AskPutFile(name, 0, &ExportMovieTo, nullptr, this);
    gExportMovie = nullptr;
    if (status == CQTUtilities::kStatusMediaRateRefused || status == CQTUtilities::kStatusMediaChannelsRefused)
        ShowMediaRefusal(status, gExportDestination, movie.GetSampleRate(), movie.GetNumOfChannels());
    else if (status == kStatusBadArgument && !gExportDestination.empty())
        ShowNoExportFormat(gExportDestination);
    else
        ShowExportFailure(status, std::string(), gExportDestination);
    gExportDestination.clear();
    return status;
}

OSStatus CAudioFileEditorDoc::DoExportToFile(const CAudioSelection* inSelection, const CXString* inName,
                                             NavSaveAsCallback inCallback)
{
    if (inCallback == nullptr || mSample == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    MakeCurrent();
    const std::uint32_t frames = mSample->GetNumOfFrames();
    CAudioSelection range(kChannelBoth, 0, frames);
    if (inSelection != nullptr) {
        range = *inSelection;
        if (inSelection->GetStart() != 0 || inSelection->GetEnd() != frames) {
            const std::int16_t answer = CXAlert::DoWarning(
                "There is an audio selection. Do you wish to export the selection only or all the audio file?",
                nullptr, 0, "Selection", "Cancel", "All");
            // All of the file: every channel, whichever the selection covers.
            if (answer == 3)
                range.SetAudioSelection(0, frames, kChannelBoth);
            else if (answer != 1)
                return kStatusUserCanceled;
        }
    }
    CXString name = inName != nullptr ? *inName : CXString("Untitled");
    if (inName == nullptr) {
        CXString extension;
        CAudioFileFactory::AddExtension(&name, mSample->GetAudioFileType(), &extension);
    }
    mExportSelection = new CAudioSelection(range);
    CXNavFileUtilities dialogs;
    StartInFolderOf(dialogs, *this, mSample);
    const OSStatus status = dialogs.AskPutFile(name, GetFileType(), inCallback, nullptr, this);
    mExportSelection->Release(nullptr);
    mExportSelection = nullptr;
    return status;
}

OSStatus CAudioFileEditorDoc::DoExportMonoToStereo(const CAudioSelection* inSelection)
{
    if (mSample == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    const CXString name = WithSuffix(mSample->GetName(), " - Stereo");
    return DoExportToFile(inSelection, &name, &ExportStereo);
}

OSStatus CAudioFileEditorDoc::DoExportStereoToMono(const CAudioSelection* inSelection)
{
    if (mSample == nullptr || inSelection == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    const CXString name = WithSuffix(mSample->GetName(), " - Mono");
    return DoExportToFile(inSelection, &name, &ExportMono);
}

OSStatus CAudioFileEditorDoc::DoExportStereoToLR(const CAudioSelection* inSelection)
{
    if (mSample == nullptr || inSelection == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    MakeCurrent();
    mExportSelection = new CAudioSelection(kChannelBoth, inSelection->GetStart(), inSelection->GetEnd());
    CXNavFileUtilities dialogs;
    StartInFolderOf(dialogs, *this, mSample);
    const OSStatus status = dialogs.AskChooseFolder(&ExportLR, nullptr, this);
    mExportSelection->Release(nullptr);
    mExportSelection = nullptr;
    return status;
}

OSStatus CAudioFileEditorDoc::DoExportRawData(const CAudioSelection* inSelection)
{
    if (mSample == nullptr || inSelection == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    MakeCurrent();
    CXString name = GetProposedFileName();
    CAudioFileFactory::RemoveExtension(&name);
    const CXString extension(".raw");
    CAudioFileFactory::AddExtension(&name, &extension);
    // The panel proposes the file's own sample format, channels and byte order.
    std::unique_ptr<CAudioFilePrms, void (*)(CAudioFilePrms*)> prms(
        mSample->GetAudioFilePrms(), [](CAudioFilePrms* inPrms) {
            if (inPrms != nullptr)
                inPrms->Release(nullptr);
        });
    if (prms == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    prms->SetFileType(kRawFileType);
    mExportSelection = new CAudioSelection(*inSelection);
    CXNavRawAudioFile dialogs;
    StartInFolderOf(dialogs, *this, mSample);
    const OSStatus status =
        dialogs.AskPutFile(prms.get(), name, GetFileType(), &ExportRaw, nullptr, this, nullptr);
    mExportSelection->Release(nullptr);
    mExportSelection = nullptr;
    return status;
}

bool CAudioFileEditorDoc::RefuseMediaFormatName(const std::string& inURL)
{
    const std::string name = FileSystem::GetName(inURL);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0 || !CQTUtilities::IsExportFormatExtension(name.substr(dot + 1)))
        return false;
    const std::string format = ASCIIUpper(std::string_view(name).substr(dot + 1));
    CAppError::DoErrorText("\u201C" + name + "\u201D: this command writes AIFF, WAVE and Sound Designer II files, not " +
                               format + ". Export to Other Formats writes " + format + " files.",
                           kStatusBadArgument);
    return true;
}

OSStatus CAudioFileEditorDoc::WriteExport(const std::string& inURL, bool inReplacing, std::uint16_t inChannels,
                                          std::uint16_t inChannelCode, bool inRaw, const CAudioFilePrms* inFormat)
{
    if (mSample == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    if (inURL.empty())
        return kStatusBadArgument;
    // Told already: nothing more to say.
    if (!inRaw && RefuseMediaFormatName(inURL))
        return kStatusUserCanceled;
    gExportDestination = inURL;
    std::error_code error;
    if (!inReplacing && std::filesystem::exists(inURL, error))
        return kStatusFileExists;
    // Never in place of the file this or another document reads.
    const FSRef target{inURL};
    if (const OSStatus refused = CAudioFileFactory::RefuseReplacingLoadedFile(&target); refused != kStatusNoErr)
        return refused;
    AtomicReplace file(inURL);
    const OSType type = inRaw ? kRawFileType : ExportTypeOf(inURL, mSample->GetAudioFileType());
    OSStatus status = BeginBeside(file, type);
    if (status == kStatusNoErr)
        status = WriteExportFile(file.GetTempPath(), inChannels, inChannelCode, inRaw, inFormat, type);
    if (status == kStatusNoErr)
        status = file.Commit();
    return status;
}

OSStatus CAudioFileEditorDoc::WriteExportFile(const std::string& inPath, std::uint16_t inChannels,
                                              std::uint16_t inChannelCode, bool inRaw, const CAudioFilePrms* inFormat,
                                              OSType inFileType)
{
    try {
        LException::ThrowIfNil(mSample);
        CAudioFileFactory* factory = LException::ThrowIfNil(CAudioFileFactory::GetAudioFileFactory());
        // Another program's rewrite of the file mixed into the export would
        // be a sound nobody made.
        CAudioFile* source = LException::ThrowIfNil(mSample->GetAudioFile());
        if (const CPhysicalFile* physical = source->GetPhysicalFile();
            physical != nullptr && CPhysicalFileSaver::ReadsAnotherProgramsChange(*physical))
            LException::Throw(kStatusChangedByAnotherProgram);
        const std::uint32_t frames = mSample->GetNumOfFrames();
        CAudioSelection range(kChannelBoth, 0, frames);
        if (mExportSelection != nullptr)
            range.SetAudioSelection(std::min(mExportSelection->GetStart(), frames),
                                    std::min(mExportSelection->GetEnd(), frames), kChannelBoth);
        // A selection of one channel of a stereo file gives that channel
        // alone: as it is into a mono file, and as the mono mix of the
        // channels selected, which is that one.
        std::uint16_t channel = inChannelCode;
        if (channel == kChannelBoth && !inRaw && inChannels <= 1 && mExportSelection != nullptr &&
            source->GetNumOfChannels() > 1 && mExportSelection->GetChannel() != kChannelBoth)
            channel = mExportSelection->GetChannel();
        range.SetChannel(channel);

        std::unique_ptr<CAudioFilePrms, void (*)(CAudioFilePrms*)> prms(
            LException::ThrowIfNil(mSample->GetAudioFilePrms()), [](CAudioFilePrms* inPrms) { inPrms->Release(nullptr); });
        if (inChannels != 0)
            prms->SetNumOfChannels(inChannels);
        else if (channel != kChannelBoth)
            prms->SetNumOfChannels(1);
        prms->SetNumOfFrames(0);
        if (inFileType != 0)
            prms->SetFileType(inFileType);
        if (inRaw) {
            prms->SetFileType(kRawFileType);
            // The sample format and byte order the user chose for the data.
            if (inFormat != nullptr) {
                prms->SetBitPerSample(inFormat->GetBitPerSample());
                prms->Set32BitsAreFloats(inFormat->GetAre32BitsFloats());
                prms->SetByteOrder(inFormat->GetByteOrder());
            }
        }

        // Made without the factory's alert: the failure is told once, by
        // the command, and never by the temporary's name.
        FSRef made;
        LException::ThrowIfError(factory->GetNewAudioFileFSRef(inPath, prms.get(), &made, nullptr));
        CAudioFile* destination = nullptr;
        LException::ThrowIfError(factory->CreateNewAudioFileHD(&destination, &made, 0,
                                                               CAudioFile::kPropSyncRead | CAudioFile::kPropSyncWrite,
                                                               0, 1, 0, inRaw ? 1 : 0, prms.get()));
        std::unique_ptr<CAudioFile, void (*)(CAudioFile*)> held(destination,
                                                                [](CAudioFile* inFile) { inFile->Release(nullptr); });
        // Straight into the new file; the document's own file is only read.
        CAudioFileProcessor processor;
        std::uint32_t written = 0;
        LException::ThrowIfError(processor.DoExport(source, &range, destination, &written, 0, 1, 0));
        return kStatusNoErr;
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}

OSStatus CAudioFileEditorDoc::WriteExportLR(const std::string& inFolderURL)
{
    if (mSample == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    const std::filesystem::path folder(inFolderURL);
    const std::string name = mSample->GetName().GetUTF8();
    const std::string paths[2] = {(folder / WithSuffix(CXString(name), " - L").GetUTF8()).string(),
                                  (folder / WithSuffix(CXString(name), " - R").GetUTF8()).string()};
    // The user chose a folder, not these names: files there already are
    // replaced only when the user agrees, and never an open document's.
    std::vector<std::string> existing;
    for (const std::string& path : paths) {
        const FSRef target{path};
        if (const OSStatus refused = CAudioFileFactory::RefuseReplacingLoadedFile(&target); refused != kStatusNoErr)
            return refused;
        // A folder of that name is no file to replace: writing fails below.
        if (FileSystem::Exists(path) && !FileSystem::IsFolder(path))
            existing.push_back("\u201C" + FileSystem::GetName(path) + "\u201D");
    }
    if (!existing.empty()) {
        const std::string question =
            existing.size() == 1
                ? existing[0] + " already exists in this folder. Do you want to replace it?"
                : existing[0] + " and " + existing[1] + " already exist in this folder. Do you want to replace them?";
        if (CXAlert::DoWarning(question.c_str(), nullptr, 0, "Replace", "Cancel", nullptr) != 1)
            return kStatusUserCanceled;
    }
    // Both are written before either is put in place: a failure leaves
    // neither, and no half of the pair.
    AtomicReplace left(paths[0]);
    AtomicReplace right(paths[1]);
    // A failure names the file of the two that it struck.
    gExportDestination = paths[0];
    OSStatus status = BeginBeside(left, mSample->GetAudioFileType());
    if (status == kStatusNoErr) {
        gExportDestination = paths[1];
        status = BeginBeside(right, mSample->GetAudioFileType());
    }
    if (status == kStatusNoErr) {
        gExportDestination = paths[0];
        status = WriteExportFile(left.GetTempPath(), 1, kChannelLeft, false);
    }
    if (status == kStatusNoErr) {
        gExportDestination = paths[1];
        status = WriteExportFile(right.GetTempPath(), 1, kChannelRight, false);
    }
    if (status == kStatusNoErr) {
        gExportDestination = paths[0];
        status = left.Commit();
    }
    if (status == kStatusNoErr) {
        gExportDestination = paths[1];
        status = right.Commit();
    }
    return status;
}
