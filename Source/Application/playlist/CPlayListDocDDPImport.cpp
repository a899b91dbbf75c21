// The PlayList document's import of a DDP image: every track of the image
// becomes a region of the image file with its CD track. The whole folder is
// read and checked before the PlayList is touched, so a folder that cannot
// be imported leaves the PlayList as it was.

#include "CPlayListDoc.h"

#include <memory>
#include <string>
#include <vector>

#include "CAppError.h"
#include "CXAlert.h"
#include "CAudioCDROMBurner.h"
#include "CAudioCDTrackInfo.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioFilePrms.h"
#include "CAudioGeneratorManager.h"
#include "CAudioSample.h"
#include "CDCodeCheck.h"
#include "CDDPFileManager.h"
#include "CDDPImageWriter.h"
#include "CPLNewTrackPrms.h"
#include "DDPStatus.h"
#include "CPlayList.h"
#include "CPlayListRegion.h"
#include "FileSystem.h"
#include "LException.h"
#include "StUndoRecordingOff.h"
#include "StatusCodes.h"

namespace {

constexpr const char* kTable = "PlayList";
constexpr const char* kImportError = "Sorry, it was not possible to import the DDP image into the PlayList.";
constexpr std::uint64_t kImageFrameBytes = 4; // 16-bit stereo

// One track of the image as the PlayList takes it: the region plays the
// image from the start of the track's pause, so that audio in a pause stays.
struct ImportedTrack {
    std::uint64_t regionFrom = 0;
    std::uint64_t start = 0; // index 1 on the image
    std::uint64_t end = 0;
    std::uint32_t pause = 0;
    std::string isrc;
    std::uint8_t preEmphasis = 0;
    std::uint8_t copyProtected = 0;
    CDTextRecord texts;
};

struct DDPImport {
    std::string image;
    std::string ean;
    bool hasDisc = false;
    CDTextRecord discTexts;
    std::uint32_t firstPause = 0;
    std::vector<ImportedTrack> tracks;
};

// The descriptions of the reader, released however the read ends.
struct DDPDescriptions {
    CAudioCDTrackInfo* disc = nullptr;
    TPPArray<CAudioCDTrackInfo*> tracks;
    ~DDPDescriptions()
    {
        if (disc != nullptr)
            disc->Release(nullptr);
        CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&tracks);
    }
};

// Reads the folder and checks everything the import relies on: the image
// file, the EAN, every track's times against each other and the image.
OSStatus ReadImport(const std::string& inFolder, DDPImport& outImport)
{
    // An export of ours stopped while it replaced the image is finished
    // first, so that the files read are of one image (a folder that cannot
    // be written is read as it is).
    CDDPImageWriter::FinishInterruptedExport(inFolder);
    CDDPFileManager reader;
    reader.Reset();
    DDPDescriptions read;
    if (const OSStatus status = reader.ReadDDPFiles(inFolder, &read.disc, &read.tracks); status != kStatusNoErr)
        return status;
    if (!reader.AudioFileImageExists(inFolder, &outImport.image))
        return kStatusDDPFileMissing; // the reader has told the user
    FileSystem::CatalogInfo info;
    if (const OSStatus status = FileSystem::GetCatalogInfo(outImport.image, info); status != kStatusNoErr)
        return status;
    if (info.isFolder || info.dataLogicalSize < 0)
        return kStatusAssertion;
    const std::uint64_t imageFrames = static_cast<std::uint64_t>(info.dataLogicalSize) / kImageFrameBytes;
    if (imageFrames > UINT32_MAX)
        return kStatusUnsupported; // past what the PlayList's positions hold
    if (read.tracks.GetCount() == 0)
        return kStatusAssertion;

    if (read.disc != nullptr) {
        outImport.hasDisc = true;
        outImport.ean = read.disc->GetISRC().GetUTF8();
        if (!outImport.ean.empty() && !CDCodeCheck::IsValidEAN(outImport.ean))
            return kStatusAssertion;
        outImport.discTexts = *read.disc->GetCDTextRecord();
    }
    std::uint64_t previousEnd = 0;
    for (std::int32_t n = 1; n <= static_cast<std::int32_t>(read.tracks.GetCount()); ++n) {
        const CAudioCDTrackInfo* info = read.tracks[n];
        if (info == nullptr)
            return kStatusNilPointer;
        ImportedTrack track;
        track.start = info->GetStart();
        track.end = info->GetEnd();
        const std::uint64_t pause = info->GetPause();
        if (track.start >= track.end || track.end > imageFrames || pause > track.start)
            return kStatusAssertion;
        if (n == 1) {
            // The first pause is the silence before the first track: the
            // region starts at the track.
            std::uint64_t first = pause;
            if (read.disc != nullptr && static_cast<std::int32_t>(read.disc->GetPause() & 0xFFFFFFFF) >= 0)
                first = read.disc->GetPause() & 0xFFFFFFFF;
            outImport.firstPause = static_cast<std::uint32_t>(std::min<std::uint64_t>(first, UINT32_MAX));
            track.regionFrom = track.start;
        } else {
            track.regionFrom = track.start - pause;
            if (track.regionFrom < previousEnd)
                return kStatusAssertion;
        }
        track.pause = static_cast<std::uint32_t>(pause);
        track.isrc = info->GetISRC().GetUTF8();
        track.preEmphasis = info->GetPreEmphasis();
        // The description holds whether copying is permitted.
        track.copyProtected = info->GetCopyPermitted() != 0 ? 0 : 1;
        track.texts = *info->GetCDTextRecord();
        previousEnd = track.end;
        outImport.tracks.push_back(track);
    }
    return kStatusNoErr;
}

// Adds the track's region with its CD track. The request cuts the CD track
// in at the region's start; past the first track it then moves to the
// track's start, so that the pause before it plays the image's own audio.
OSStatus AddImportedTrack(CPlayList& ioPlayList, CAudioSample* inImage, const ImportedTrack& inTrack, bool inFirst,
                          std::uint32_t inFirstPause)
{
    CPLNewTrackPrms request(inImage, -1, 0, inTrack.regionFrom, inTrack.end, inFirst ? inFirstPause : 0, 1, 0);
    request.SetTrackPQCodes(inTrack.isrc, inTrack.preEmphasis, inTrack.copyProtected);
    request.SetCDTextRecord(&inTrack.texts);
    if (const OSStatus status = ioPlayList.DoCommand(kPLCmdAddRegion, &request); status != kStatusNoErr)
        return status;
    if (inFirst || inTrack.pause == 0)
        return kStatusNoErr;
    const std::int32_t trackID = ioPlayList.CDIndexToCDTrackID(static_cast<std::int32_t>(ioPlayList.GetCDTracksCount()));
    const std::uint32_t regionStart = ioPlayList.GetRegionStart(request.GetPlayOrder());
    if (const OSStatus status = ioPlayList.DoSetCDTrackStart(trackID, regionStart + inTrack.pause);
        status != kStatusNoErr)
        return status;
    return ioPlayList.DoSetCDTrackPause(trackID, inTrack.pause, false);
}

} // namespace

OSStatus CPlayListDoc::DoImportDDP(const std::string& inFolder)
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    if (inFolder.empty() || !FileSystem::IsFolder(inFolder))
        return kStatusAssertion;
    CAudioGeneratorManager* manager = CAudioGeneratorManager::GetAudioGeneratorManager();
    if (manager == nullptr)
        return kStatusNilPointer;
    // A missing file the reader has shown already.
    const auto fail = [](OSStatus inStatus) {
        if (inStatus != kStatusDDPFileMissing)
            DoErrorByID(kTable, kImportError, inStatus);
        return inStatus;
    };

    DDPImport import;
    if (const OSStatus status = ReadImport(inFolder, import); status != kStatusNoErr)
        return fail(status);

    // The image, hidden, as raw CD samples.
    auto* prms = new CAudioFilePrms;
    prms->SetSamplingFreq(44100.0f);
    prms->SetBitPerSample(16);
    prms->SetNumOfChannels(2);
    prms->SetFileType(TypeCode("RAW "));
    prms->SetByteOrder(kByteOrderLittleEndian);
    OSStatus status = kStatusNoErr;
    CAudioFileEditorDoc* image = manager->OpenAudioFileEditorDoc(FSRef{import.image}, 1, prms, &status, false);
    prms->Release(nullptr);
    if (image == nullptr)
        return status != kStatusNoErr ? status : kStatusNilPointer; // the manager has shown its alert
    CAudioSample* sample = image->GetAudioSample();
    if (sample == nullptr || sample->GetNumOfFrames() < import.tracks.back().end)
        return fail(kStatusAssertion);

    if (status = DoNewPlayList(false); status != kStatusNoErr)
        return fail(status);
    if (import.hasDisc) {
        CAudioCDROMBurner::SetEAN_UPCCode(import.ean, true);
        CAudioCDROMBurner::SetDiscCDTextRecord(&import.discTexts);
    }
    {
        StUndoRecordingOff noUndo(*mPlayList);
        for (std::size_t n = 0; n < import.tracks.size() && status == kStatusNoErr; ++n)
            status = AddImportedTrack(*mPlayList, sample, import.tracks[n], n == 0, import.firstPause);
    }
    return status != kStatusNoErr ? fail(status) : kStatusNoErr;
}

OSStatus CPlayListDoc::DoAddNewTrack(CPLNewTrackPrms* ioRequest)
{
    if (mPlayList == nullptr || ioRequest == nullptr)
        return kStatusNilPointer;
    return mPlayList->DoCommand(kPLCmdAddRegion, ioRequest);
}
