// The editor document's exports: its selection (or all of the file) written
// into a new file as it is, as mono (the channels mixed), as stereo (a mono
// file doubled), as two mono files of the left and right channels in a
// chosen folder (" - L" and " - R" before the extension), or as raw sample
// data without a header. The file dialogs ask for the destination; the
// processing engine's export writes it.
#include <filesystem>
#include <memory>

#include "CAudioFile.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioFileFactory.h"
#include "CAudioFileProcessor.h"
#include "CAudioFilePrms.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CXAlert.h"
#include "CXNavFileUtilities.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

constexpr OSType kRawFileType = TypeCode("RAW ");
// Thrown by WriteExport when the destination exists and the caller did not ask for it to be
// replaced.
constexpr OSStatus kStatusFileExists = -48;

// Gets from the dialogs' client interface back to the document. The result is null when the client
// is another class, and the callbacks below then answer -1.
CAudioFileEditorDoc* DocumentOf(CXFileNavigationClient* inClient)
{
    return dynamic_cast<CAudioFileEditorDoc*>(inClient);
}

// One channel in the new file, fed from both channels of the source, is what makes the export a
// mix. The dialog calls this with the chosen path.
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

// A channel count of 0 leaves the count of the source's own parameters in place; the last argument
// selects the headerless file type.
OSStatus ExportRaw(CXFileNavigationClient* inClient, const std::string& inURL, bool inReplacing, std::int32_t*)
{
    CAudioFileEditorDoc* document = DocumentOf(inClient);
    return document == nullptr ? -1 : document->WriteExport(inURL, inReplacing, 0, kChannelBoth, true);
}

OSStatus ExportLR(CXFileNavigationClient* inClient, const std::string& inURL, std::int32_t*)
{
    CAudioFileEditorDoc* document = DocumentOf(inClient);
    return document == nullptr ? -1 : document->WriteExportLR(inURL);
}

// The name with the text before its audio extension.
CXString WithSuffix(CXString inName, const char* inSuffix)
{
    // inName arrives by value, so the suffix goes into a copy and the caller's name stays as it
    // was.
    const CXString suffix(inSuffix);
    CAudioFileFactory::AppendToFileName(&inName, &suffix);
    return inName;
}

} // namespace

// Settles the range, then the proposed name, then runs the save dialog, whose callback does the
// writing through WriteExport. A null inSelection means the whole file, without a question.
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
        // The question is asked when the selection is not exactly the whole file. In a file of
        // 1000 frames 0 to 1000 passes silently, while 200 to 500 asks; so does an empty selection
        // at 0, since its end is not 1000.
        if (inSelection->GetStart() != 0 || inSelection->GetEnd() != frames) {
            const std::int16_t answer = CXAlert::DoWarning(
                "There is an audio selection. Do you wish to export the selection only or all the audio file?",
                nullptr, 0, "Selection", "Cancel", "All");
            // Button 3 widens the range to the whole file, button 1 keeps the selection, and every
            // other answer cancels before a dialog opens.
            if (answer == 3)
                range.SetAudioSelection(0, frames, inSelection->GetChannel());
            else if (answer != 1)
                return kStatusUserCanceled;
        }
    }
    CXString name = inName != nullptr ? *inName : CXString("Untitled");
    // Only the fallback name is given an extension here; a name passed in is proposed as it
    // stands.
    if (inName == nullptr) {
        CXString extension;
        CAudioFileFactory::AddExtension(&name, mSample->GetAudioFileType(), &extension);
    }
    // The static callbacks receive no range, so the document carries it in this member while the
    // dialog runs. It is released and set back to null afterwards, because WriteExport takes a
    // null member to mean the whole file.
    mExportSelection = new CAudioSelection(range);
    CXNavFileUtilities dialogs;
    const OSStatus status = dialogs.AskPutFile(name, GetFileType(), inCallback, nullptr, this);
    mExportSelection->Release(nullptr);
    mExportSelection = nullptr;
    return status;
}

// A null selection is accepted here and stands for the whole file, unlike in the three exports
// below, which refuse it.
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
    // Only the start and end are taken over. WriteExportLR picks the channel for each of the two
    // files itself.
    mExportSelection = new CAudioSelection(kChannelBoth, inSelection->GetStart(), inSelection->GetEnd());
    CXNavFileUtilities dialogs;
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
    CXString name = GetDescriptor();
    // The audio extension is removed before .raw is added, so the name does not end in both.
    CAudioFileFactory::RemoveExtension(&name);
    const CXString extension(".raw");
    CAudioFileFactory::AddExtension(&name, &extension);
    mExportSelection = new CAudioSelection(*inSelection);
    CXNavFileUtilities dialogs;
    const OSStatus status = dialogs.AskPutFile(name, kRawFileType, &ExportRaw, nullptr, this);
    mExportSelection->Release(nullptr);
    mExportSelection = nullptr;
    return status;
}

// Writes one file from the range in mExportSelection, or from the whole sample without one.
// inChannels is the channel count of the new file, with 0 for no fixed count; inChannelCode says
// which source channels are read. Failures are thrown inside and come back as status codes.
OSStatus CAudioFileEditorDoc::WriteExport(const std::string& inURL, bool inReplacing, std::uint16_t inChannels,
                                          std::uint16_t inChannelCode, bool inRaw)
{
    try {
        LException::ThrowIfNil(mSample);
        CAudioFileFactory* factory = LException::ThrowIfNil(CAudioFileFactory::GetAudioFileFactory());
        if (inURL.empty())
            LException::Throw(kStatusBadArgument);
        std::error_code error;
        if (!inReplacing && std::filesystem::exists(inURL, error))
            LException::Throw(kStatusFileExists);
        const std::uint32_t frames = mSample->GetNumOfFrames();
        CAudioSelection range(kChannelBoth, 0, frames);
        // Both ends are limited to the sample's present length: with 1000 frames, a selection of
        // 200 to 1500 exports 200 to 1000.
        if (mExportSelection != nullptr)
            range.SetAudioSelection(std::min(mExportSelection->GetStart(), frames),
                                    std::min(mExportSelection->GetEnd(), frames), kChannelBoth);
        // The channel of the stored selection is not used; the caller's channel code decides,
        // which lets WriteExportLR export the same range twice.
        range.SetChannel(inChannelCode);

        std::unique_ptr<CAudioFilePrms, void (*)(CAudioFilePrms*)> prms(
            LException::ThrowIfNil(mSample->GetAudioFilePrms()), [](CAudioFilePrms* inPrms) { inPrms->Release(nullptr); });
        // An explicit count wins. With 0, a single source channel gives a mono file, and both
        // channels keep the source's count.
        if (inChannels != 0)
            prms->SetNumOfChannels(inChannels);
        else if (inChannelCode != kChannelBoth)
            prms->SetNumOfChannels(1);
        // The file is created without frames; DoExport below supplies them.
        prms->SetNumOfFrames(0);
        if (inRaw)
            prms->SetFileType(kRawFileType);

        CAudioFile* destination = nullptr;
        LException::ThrowIfError(factory->GetNewEmptyAudioFile(&destination, inURL, prms.get(), 0,
                                                               CAudioFile::kPropSyncRead | CAudioFile::kPropSyncWrite,
                                                               0, 1, inRaw ? 1 : 0, nullptr));
        // Releases the new file on every way out, also when the export throws.
        std::unique_ptr<CAudioFile, void (*)(CAudioFile*)> held(destination,
                                                                [](CAudioFile* inFile) { inFile->Release(nullptr); });
        // Straight into the new file; the document's own file is only read.
        CAudioFileProcessor processor;
        std::uint32_t written = 0;
        LException::ThrowIfError(processor.DoExport(LException::ThrowIfNil(mSample->GetAudioFile()), &range,
                                                    destination, &written, 0, 1, 0));
        return kStatusNoErr;
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}

// The left file is written first, and a failure there ends the export before the right one is
// begun. When only the right one fails, the left file stays in the folder.
OSStatus CAudioFileEditorDoc::WriteExportLR(const std::string& inFolderURL)
{
    if (mSample == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    const std::filesystem::path folder(inFolderURL);
    const std::string name = mSample->GetName().GetUTF8();
    const std::string left = (folder / WithSuffix(CXString(name), " - L").GetUTF8()).string();
    const std::string right = (folder / WithSuffix(CXString(name), " - R").GetUTF8()).string();
    // Replacing is passed as true, so an existing file of that name does not end the export.
    if (const OSStatus status = WriteExport(left, true, 1, kChannelLeft, false); status != kStatusNoErr)
        return status;
    return WriteExport(right, true, 1, kChannelRight, false);
}
