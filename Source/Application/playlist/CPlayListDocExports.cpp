// The PlayList document's exports: the CD images, the track listing and
// the DDP image.

#include "CPlayListDoc.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "AtomicReplace.h"
#include "CAppSpecificChunk.h"
#include "CAudioCDTrackInfo.h"
#include "CAppError.h"
#include "CAudioCDROMBurner.h"
#include "CAudioFile.h"
#include "CAudioFileFactory.h"
#include "CAudioFilePrms.h"
#include "CAudioSample.h"
#include "CDDPCDTextManager.h"
#include "CDDPFileManager.h"
#include "CDDPImageWriter.h"
#include "CPLNewTrack.h"
#include "CPLNewTrackPrms.h"
#include "CFile.h"
#include "CPhysicalFile.h"
#include "CPhysicalFileSaver.h"
#include "CSaveFile.h"
#include "CXDataUtilities.h"
#include "ProcessorBlocks.h"
#include "SaveTemporary.h"
#include "WriteFileBeside.h"
#include "CPlayList.h"
#include "CProgressBarUser.h"
#include "CXAlert.h"
#include "CXPLResamplingQIDDLG.h"
#include "DDPStatus.h"
#include "FileForks.h"
#include "FileSystem.h"
#include "LException.h"
#include "LString.h"
#include "StatusCodes.h"

namespace {

constexpr const char* kTable = "PlayList";
constexpr const char* kExportError = "Sorry, it was not possible to export the PlayList.";
constexpr const char* kDDPWritten = "The DDP image was written. Please note:";

OSStatus ShowExportFailure(OSStatus inStatus)
{
    if (inStatus != kStatusNoErr && inStatus != kStatusUserCanceled)
        DoErrorByID(kTable, kExportError, inStatus);
    return inStatus;
}

// A file some region reads that another program rewrote in place since it
// was opened would put a sound nobody made on the image or disc: refused,
// by the file's name, before anything is rendered. 0 when there is none.
OSStatus RefuseSourcesChangedElsewhere(const CPlayList& inPlayList)
{
    const std::string path = inPlayList.FindSourceChangedElsewhere();
    if (path.empty())
        return kStatusNoErr;
    CAudioFileFactory::PostFileErrorMessage(kStatusChangedByAnotherProgram, path);
    return kStatusChangedByAnotherProgram;
}

// The longest CD: its lead-out starts at 79:59:74 (minutes:seconds:sectors).
constexpr const char* kThisPlayList = "this PlayList";
constexpr std::uint64_t kLongestDiscSectors = (79 * 60 + 59) * 75 + 74;

std::string CDTime(std::uint64_t inSectors)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(inSectors / (60 * 75)),
                  static_cast<unsigned long long>(inSectors / 75 % 60), static_cast<unsigned long long>(inSectors % 75));
    return text;
}

// A disc longer than a CD holds is refused with an alert that names its
// length and the limit, before anything is rendered: no drive could burn it
// and no plant would press its image. inLeadFrames: the silence before
// track 1 on the image (a disc has at least 2 seconds of it), inWhat: what
// the disc is made of ("this PlayList"), inNothingDone: what the alert ends
// on. 0 when the disc fits.
OSStatus RefuseDiscLongerThanACD(const CPlayList& inPlayList, std::uint32_t inLeadFrames, const char* inWhat,
                                 const char* inNothingDone)
{
    constexpr std::uint64_t kDiscLeadFrames = 150 * CPlayList::kFramesPerSector;
    const std::uint64_t frames = std::max<std::uint64_t>(inLeadFrames, kDiscLeadFrames) +
                                 inPlayList.ToCDImageFrames(inPlayList.GetTotalLength());
    const std::uint64_t sectors = (frames + CPlayList::kFramesPerSector - 1) / CPlayList::kFramesPerSector;
    if (sectors <= kLongestDiscSectors)
        return kStatusNoErr;
    const std::string what = inWhat;
    const std::string text = "The disc of " + what + " lasts " + CDTime(sectors) +
                             " (minutes:seconds:frames) and a CD holds at most " + CDTime(kLongestDiscSectors) +
                             ". Please shorten " + what + ": " + inNothingDone;
    DoErrorByID(kTable, text.c_str(), kStatusDDPDiscTooLong);
    return kStatusDDPDiscTooLong;
}

// A layout that a disc cannot hold (longer than a CD, more than 99 tracks,
// two track starts in one CD sector, a pause that begins before the
// previous track starts) is refused with an alert that names the track and
// what to do, before anything is rendered; inLeadFrames: the silence before
// track 1 on the image, inNothingDone: what the alert ends on. 0 when the
// layout can be written.
OSStatus RefuseLayoutOffADisc(const CPlayList& inPlayList, std::uint32_t inLeadFrames, const char* inNothingDone)
{
    if (const OSStatus refused = RefuseDiscLongerThanACD(inPlayList, inLeadFrames, kThisPlayList, inNothingDone);
        refused != kStatusNoErr)
        return refused;
    if (const std::uint32_t tracks = inPlayList.GetCDTracksCount(); tracks > CDDPCDTextManager::kMaxTrack) {
        const std::string text = "A CD holds at most 99 tracks and this PlayList has " + std::to_string(tracks) +
                                 ". Please remove or join tracks: " + inNothingDone;
        DoErrorByID(kTable, text.c_str(), kStatusDDPTooManyTracks);
        return kStatusDDPTooManyTracks;
    }
    TPPArray<CAudioCDTrackInfo*> tracks;
    std::uint32_t track = 0;
    CDDPImageWriter::OrderFault fault = CDDPImageWriter::OrderFault::kNone;
    if (inPlayList.GetCDImageLayout(nullptr, inLeadFrames, nullptr, &tracks) == kStatusNoErr)
        fault = CDDPImageWriter::FindOrderFault(tracks, &track);
    CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&tracks);
    if (fault == CDDPImageWriter::OrderFault::kNone)
        return kStatusNoErr;
    const std::string number = std::to_string(track);
    const std::string previous = std::to_string(track - 1);
    std::string text;
    if (fault == CDDPImageWriter::OrderFault::kSameSector)
        text = "CD track " + number + " starts less than 1/75 of a second after CD track " + previous +
               ": on a CD both would start in the same sector. Please move the start of track " + number +
               " later or remove one of the two tracks: " + inNothingDone;
    else
        text = "The pause of CD track " + number + " begins before CD track " + previous +
               " starts. Please shorten that pause or move the start of track " + number + " later: " +
               inNothingDone;
    DoErrorByID(kTable, text.c_str(), kStatusDDPTimeOrder);
    return kStatusDDPTimeOrder;
}

constexpr std::uint32_t kExportBlock = 8192;
constexpr std::uint32_t kCDRate = 44100;
constexpr const char* kBurnDone = "The audio CD has been burned.";

// The raw image's 16-bit little-endian frames, block by block, as floats.
template <class Put>
OSStatus CopyImageInto(CFile& ioImage, std::uint64_t inFrames, Put inPut)
{
    std::vector<char> bytes(static_cast<std::size_t>(kExportBlock) * 4);
    std::vector<float> left(kExportBlock), right(kExportBlock);
    // The copy is as long as the render before it: it shows its progress
    // too, and the user's stop ends it with kStatusUserCanceled. The display
    // goes when the copy ends, also by the writer's exception.
    CProgressBarUser progress;
    afproc::ProgressRun shown(progress,
                              static_cast<std::uint32_t>(std::min<std::uint64_t>(inFrames / kExportBlock + 1, 0x7FFFFFFF)),
                              "Saving...", "Blocks to process:");
    OSStatus status = kStatusNoErr;
    for (std::uint64_t done = 0, block = 0; done < inFrames && status == kStatusNoErr;) {
        const auto frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(kExportBlock, inFrames - done));
        std::int64_t count = static_cast<std::int64_t>(frames) * 4;
        status = ioImage.GetBytes(bytes.data(), count);
        if (status == kStatusNoErr && count != static_cast<std::int64_t>(frames) * 4)
            status = kStatusIOErr;
        if (status != kStatusNoErr)
            break;
        CXDataUtilities::Int16Interleaved2ToFloat(bytes.data(), frames, left.data(), right.data(),
                                                  CXDataUtilities::kLittleEndian, 0);
        status = inPut(left.data(), right.data(), frames);
        if (status == kStatusNoErr)
            status = progress.ProgressUpdate(static_cast<std::uint32_t>(std::min<std::uint64_t>(++block, 0x7FFFFFFF)));
        done += frames;
    }
    return status;
}

// The new file's header tells its length.
OSStatus FinishAudioFile(CAudioFile& ioFile, std::uint32_t inFrames)
{
    CAudioFilePrms* prms = ioFile.GetAudioFilePrms();
    if (prms == nullptr)
        return kStatusNilPointer;
    prms->SetNumOfFrames(inFrames);
    OSStatus status = ioFile.SetAudioFilePrms(prms);
    prms->Release(nullptr);
    if (status == kStatusNoErr && ioFile.GetPhysicalFile() != nullptr)
        status = ioFile.GetPhysicalFile()->SaveAudioFileHeader();
    return status;
}

void ReleaseImage(CFile* inImage)
{
    if (inImage != nullptr) {
        inImage->CloseDataFork();
        inImage->Release(nullptr);
    }
}

// The image's CD tracks in the file: one region per track, from its start
// to its end (the pauses lie between them), each with its ISRC, flags and
// CD-Text, and the disc's description. An editor adds the image to a
// PlayList again track by track from them.
OSStatus SaveImageLayout(const CPlayList& inPlayList, CAudioFile& ioFile)
{
    TPPArray<CAudioCDTrackInfo*> tracks;
    CAudioCDTrackInfo* disc = nullptr;
    const auto lead = static_cast<std::uint32_t>(inPlayList.ToCDImageFrames(inPlayList.GetFirstCDTrackPause()));
    OSStatus status = inPlayList.GetCDImageLayout(nullptr, lead, &disc, &tracks);
    if (status == kStatusNoErr) {
        CAppSpecificChunk chunk(1);
        if (disc != nullptr)
            status = chunk.SetDiscImageDiscInfo(disc);
        for (ArrayIndex index = 1; status == kStatusNoErr && index <= tracks.GetCount(); ++index) {
            const CAudioCDTrackInfo* track = tracks[index];
            if (track->GetEnd() > UINT32_MAX)
                status = kStatusUnsupported;
            const CXString& title = track->GetCDTextRecord()->title;
            const LStr255 name(title.GetByteLength() > 0 ? title.GetUTF8().c_str()
                                                         : ("Track " + std::to_string(index)).c_str());
            AudioRegionParams region;
            region.start = static_cast<std::uint32_t>(track->GetStart());
            region.end = static_cast<std::uint32_t>(track->GetEnd());
            region.name = name.GetStringPtr();
            if (status == kStatusNoErr)
                status = chunk.AddRegionData(region);
            if (status == kStatusNoErr)
                status = chunk.AddDiscImageTrackInfo(track);
        }
        if (status == kStatusNoErr)
            status = ioFile.SaveAppChunk(&chunk);
    }
    if (disc != nullptr)
        disc->Release(nullptr);
    CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&tracks);
    return status;
}

} // namespace

OSStatus CPlayListDoc::AskConverterQuality(double inRate)
{
    if (inRate == static_cast<double>(mPlayList->GetCurrentSampleRate()))
        return kStatusNoErr;
    std::int32_t quality = mPlayList->GetSampleRateConverterQualityID();
    if (CXPLResamplingQIDDLG::ExecuteDialog(&quality) == 0)
        return kStatusUserCanceled;
    return mPlayList->SetSampleRateConverterQualityID(quality);
}

OSStatus CPlayListDoc::RenderCDImageInto(const std::string& inRawPath, CFile** outImage, std::uint64_t* outFrames)
{
    *outImage = nullptr;
    *outFrames = 0;
    auto* image = new CSaveFile(FSRef{inRawPath});
    *outImage = image;
    OSStatus status = image->OpenDataFork(FileForks::kReadWritePermission);
    if (status == kStatusNoErr) {
        const std::uint64_t leadFrames = mPlayList->ToCDImageFrames(mPlayList->GetFirstCDTrackPause());
        status = mPlayList->RenderCDImage(image, static_cast<std::uint32_t>(leadFrames), outFrames);
        if (status == kStatusNoErr)
            status = image->GetWriteFailure();
    }
    if (status == kStatusNoErr)
        status = image->SetMarker(0, CXStream::kFromStart);
    return status;
}

OSStatus CPlayListDoc::DoExportPlayListAsAIFFAudioCDImage(const std::string& inURL, bool inReplacing)
{
    return ExportCDImage(inURL, inReplacing, kAudioFileTypeAIFF);
}

OSStatus CPlayListDoc::DoExportPlayListAsSDIIAudioCDImage(const std::string& inURL, bool inReplacing)
{
    return ExportCDImage(inURL, inReplacing, kAudioFileTypeSDII);
}

OSStatus CPlayListDoc::ExportCDImage(const std::string& inURL, bool inReplacing, OSType inFileType)
{
    if (inURL.empty() || mPlayList == nullptr)
        return kStatusNilPointer;
    const auto lead = static_cast<std::uint32_t>(mPlayList->ToCDImageFrames(mPlayList->GetFirstCDTrackPause()));
    if (const OSStatus refused = RefuseDiscLongerThanACD(*mPlayList, lead, kThisPlayList, "no CD image was written.");
        refused != kStatusNoErr)
        return refused;
    auto* prms = new CAudioFilePrms;
    prms->SetFileType(inFileType);
    prms->SetBitPerSample(16);
    prms->SetNumOfChannels(2);
    prms->SetSamplingFreq(44100.0f);
    prms->SetByteOrder(kByteOrderBigEndian);
    const OSStatus status = DoExportPlayListAsAudioFile(inURL, inReplacing, prms, true);
    prms->Release(nullptr);
    return status;
}

OSStatus CPlayListDoc::DoExportPlayListAsAudioFile(const std::string& inURL, bool inReplacing,
                                                   const CAudioFilePrms* inPrms, bool inImage)
{
    if (inURL.empty() || inPrms == nullptr || mPlayList == nullptr)
        return kStatusNilPointer;
    CAudioFileFactory* factory = CAudioFileFactory::GetAudioFileFactory();
    if (factory == nullptr)
        return kStatusNilPointer;
    if (FileSystem::Exists(inURL) && !inReplacing)
        return ShowExportFailure(kStatusDuplicateFile);
    if (const OSStatus refused = RefuseSourcesChangedElsewhere(*mPlayList); refused != kStatusNoErr)
        return refused;
    // Never in place of a file that is loaded: the PlayList's own regions
    // may be reading it.
    const FSRef target{inURL};
    if (const OSStatus refused = CAudioFileFactory::RefuseReplacingLoadedFile(&target); refused != kStatusNoErr)
        return refused;
    // The PlayList plays at its own rate; a file at another rate is made
    // only at 44.1 kHz, through the CD image's converter.
    // Exact rates: a 22254.545 Hz PlayList written unconverted into a 22254 Hz
    // file would play at the wrong speed.
    const auto rate = static_cast<double>(inPrms->GetSamplingFreq());
    const bool convert = rate != static_cast<double>(mPlayList->GetCurrentSampleRate());
    if (!inImage && convert && rate != static_cast<double>(kCDRate))
        return ShowExportFailure(kStatusUnsupported);
    if (const OSStatus asked = AskConverterQuality(rate); asked != kStatusNoErr)
        return asked;

    // The image is rendered into a scratch file of its own beside the
    // destination: never a name the user may hold there already.
    SaveTemporary raw;
    CFile* image = nullptr;
    std::uint64_t imageFrames = 0;
    OSStatus status = inImage ? raw.Create(inURL, nullptr) : kStatusNoErr;
    if (status == kStatusNoErr && inImage)
        status = RenderCDImageInto(raw.GetPath(), &image, &imageFrames);
    if (status == kStatusNoErr) {
        // The new file is made beside the old one and renamed over it once
        // it is whole, its companion with it.
        AtomicReplace save(inURL);
        status = save.Begin();
        CAudioFile* destination = nullptr;
        if (status == kStatusNoErr)
            status = factory->GetNewEmptyAudioFile(&destination, save.GetTempPath(), inPrms, 0,
                                                   CAudioFile::kPropSyncRead | CAudioFile::kPropSyncWrite, 0, 1, 0,
                                                   nullptr);
        if (status == kStatusNoErr) {
            try {
                std::uint64_t written = 0;
                afproc::BlockWriter writer(destination, kExportBlock, 0, 0);
                const auto put = [&](const float* inLeft, const float* inRight, std::uint64_t inFrames) -> OSStatus {
                    float* channels[2] = {const_cast<float*>(inLeft), const_cast<float*>(inRight)};
                    std::vector<float> silence;
                    if (inLeft == nullptr) {
                        silence.assign(inFrames, 0.0f);
                        channels[0] = channels[1] = silence.data();
                    }
                    for (std::uint64_t done = 0; done < inFrames;) {
                        const auto frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(kExportBlock, inFrames - done));
                        float* at[2] = {channels[0] + done, channels[1] + done};
                        writer.Write(written, frames, at);
                        done += frames;
                        written += frames;
                    }
                    return kStatusNoErr;
                };
                if (inImage)
                    status = CopyImageInto(*image, imageFrames, put);
                else
                    status = mPlayList->RenderTimeline(put, convert);
                if (status == kStatusNoErr && written > UINT32_MAX)
                    status = kStatusUnsupported;
                if (status == kStatusNoErr)
                    status = FinishAudioFile(*destination, static_cast<std::uint32_t>(written));
                // The AIFF image keeps its tracks and their CD-Text in the
                // program's chunk.
                if (status == kStatusNoErr && inImage && inPrms->GetAudioFileType() == kAudioFileTypeAIFF)
                    status = SaveImageLayout(*mPlayList, *destination);
            } catch (const LException& e) {
                status = static_cast<OSStatus>(e.GetErrorCode());
            }
        }
        if (destination != nullptr)
            destination->Release(nullptr);
        if (status == kStatusNoErr)
            status = save.Commit();
    }
    ReleaseImage(image);
    raw.Delete();
    return ShowExportFailure(status);
}

OSStatus CPlayListDoc::DoExportTracksAsTextFile(const std::string& inURL, bool inReplacing)
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    const OSStatus status = WriteFileBeside(inURL, inReplacing, TypeCode("TEXT"), [&](CXStream& ioFile) {
        return mPlayList->PrintOnTextFile(&ioFile, CXString(FileSystem::GetName(inURL)));
    });
    return ShowExportFailure(status);
}

OSStatus CPlayListDoc::DoExportPlayListAsDDP(const std::string& inFolderURL)
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    const auto lead = static_cast<std::uint32_t>(mPlayList->ToCDImageFrames(mPlayList->GetFirstCDTrackPause()));
    if (const OSStatus refused = RefuseLayoutOffADisc(*mPlayList, lead, "no DDP image was written.");
        refused != kStatusNoErr)
        return refused;
    if (const OSStatus refused = RefuseSourcesChangedElsewhere(*mPlayList); refused != kStatusNoErr)
        return refused;
    // Never over the image of an imported DDP the PlayList's regions read.
    const FSRef image{FileSystem::Join(inFolderURL, CDDPFileManager::kImageFileName)};
    if (const OSStatus refused = CAudioFileFactory::RefuseReplacingLoadedFile(&image); refused != kStatusNoErr)
        return refused;
    if (const OSStatus asked = AskConverterQuality(kCDRate); asked != kStatusNoErr)
        return asked;
    std::vector<std::string> warnings;
    const OSStatus status = mPlayList->DoExportAsDDP(inFolderURL, &warnings);
    // What the image changed or left out (a lengthened first pause, an
    // invalid ISRC or UPC/EAN) is told once the image is written.
    if (status == kStatusNoErr && !warnings.empty()) {
        std::string text = kDDPWritten;
        for (const std::string& warning : warnings)
            text += "\n" + warning;
        // The image is there: a caution, not the stop alert of a failure.
        DoWarningConfirmByID(kTable, text.c_str(), 0, nullptr, kAlertDefaultText, nullptr, nullptr);
    }
    return ShowExportFailure(status);
}

std::string CPlayListDoc::BurnImagePath()
{
    FSRef folder;
    if (CAudioFileFactory::GetTempFolderFSRef(&folder) != kStatusNoErr)
        return {};
    return (std::filesystem::path(folder.path) / "PlayList CD Image").string();
}

void CPlayListDoc::TellBurnDone() const
{
    // What the disc changed or left out (a lengthened first pause, an
    // invalid code, a CD-Text text cut) is told with the news.
    std::string text = kBurnDone;
    if (mBurner != nullptr && !mBurner->GetWarnings().empty()) {
        text += " Please note:";
        for (const std::string& warning : mBurner->GetWarnings())
            text += "\n" + warning;
    }
    DoErrorByID("CDROM Burner", text.c_str(), 0);
}

OSStatus CPlayListDoc::DoBurnAudioCDROM(const std::string& inImagePath)
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    if (const OSStatus refused = RefuseLayoutOffADisc(*mPlayList, mPlayList->BurnLeadFrames(), "nothing was burned.");
        refused != kStatusNoErr)
        return refused;
    if (const OSStatus refused = RefuseSourcesChangedElsewhere(*mPlayList); refused != kStatusNoErr)
        return refused;
    // Without a drive the user hears so before the image is made.
    if (mBurner != nullptr)
        if (const OSStatus status = mBurner->CheckForDevices(); status != kStatusNoErr)
            return status;
    if (const OSStatus asked = AskConverterQuality(kCDRate); asked != kStatusNoErr)
        return asked;
    const OSStatus status = mPlayList->DoBurnAudioCDROM(inImagePath);
    // The image is only the burn's: it goes once the disc is written or not.
    FileSystem::Delete(inImagePath);
    if (status == kStatusNoErr)
        TellBurnDone();
    return status;
}

OSStatus CPlayListDoc::DoBurnAudioFile(const std::string& inFile, const std::string& inImagePath)
{
    if (mBurner == nullptr)
        return kStatusNilPointer;
    if (const OSStatus status = mBurner->CheckForDevices(); status != kStatusNoErr)
        return status;
    // A disc of one track: the whole file on a PlayList of its own, which
    // leaves the user's PlayList as it is.
    auto* playList = new (std::nothrow) CPlayList();
    if (playList == nullptr)
        return kStatusMemFull;
    auto* sample = new (std::nothrow) CAudioSample();
    if (sample == nullptr) {
        playList->Release(nullptr);
        return kStatusMemFull;
    }
    OSStatus status = playList->Initialize(mBurner, 0, CPlayList::kDefaultBufferFrames, 0);
    if (status == kStatusNoErr)
        status = sample->Initialize(FSRef{inFile}, 0, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr);
    if (status == kStatusNoErr) {
        CPLNewTrackPrms request(sample, CPLNewTrack::kAfterLast, 1, 0, 0, 0, 1, 0);
        status = playList->DoCommand(kPLCmdAddRegion, &request);
    }
    if (status == kStatusNoErr && playList->GetCDTracksCount() == 0)
        status = kStatusAssertion;
    if (status == kStatusNoErr)
        status = RefuseDiscLongerThanACD(*playList, playList->BurnLeadFrames(), "this audio file", "nothing was burned.");
    if (status == kStatusNoErr)
        status = playList->DoBurnAudioCDROM(inImagePath);
    FileSystem::Delete(inImagePath);
    sample->Release(nullptr);
    playList->Release(nullptr);
    if (status == kStatusNoErr)
        TellBurnDone();
    else if (status != kStatusUserCanceled && status != kStatusBurnNoDevice && status != kStatusBurnFailed &&
             status != kStatusBurnMediaReserved && status != kStatusDDPDiscTooLong)
        DoErrorByID("CDROM Burner", "Sorry, it was not possible to burn this audio file.", status);
    return status;
}
