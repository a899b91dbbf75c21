#include "CAudioRecorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <utility>

#include "AudioEngineStatus.h"
#include "AudioFileReadStatus.h"
#include "AudioFormatStatus.h"
#include "CAppError.h"
#include "CAppSpecificChunk.h"
#include "CAudioDriver.h"
#include "CAudioDriverRouter.h"
#include "CAudioFileFactory.h"
#include "CAudioFilePrms.h"
#include "CPhysicalFile.h"
#include "CPhysicalFileSaver.h"
#include "CXAlert.h"
#include "CXFileUtilities.h"
#include "CXNavFileUtilities.h"
#include "CXStream.h"
#include "FileForks.h"
#include "LException.h"
#include "PlayerAppChunk.h"
#include "SaveTemporary.h"
#include "StatusCodes.h"

namespace {

std::atomic<std::int16_t> gNewRecAudioFileFormat{1};
std::atomic<std::int16_t> gNewRecSampleResolution{2};
std::atomic<std::int16_t> gNewRecStereoMonoID{1};
std::atomic<std::uint8_t> gDitherApplyOnRecord{0};

constexpr std::int32_t kRecorderCmdEdit = 195;
constexpr std::int32_t kDriverMsgSuspend = 2804;
constexpr std::int32_t kDriverMsgOutRate = 2805;
constexpr std::int32_t kDriverMsgInRate = 2806;
constexpr std::int32_t kDriverMsgPrmsUpdated = 2815;
constexpr std::int32_t kDriverMsgRatesChanged = 2816;

// The text of a recording stopped by a full file: string list 12001.
constexpr std::int16_t kFileErrorStrings = 12001;
constexpr std::int16_t kFileFullEntry = 22;

OSStatus Report(const char* inText, OSStatus inCode)
{
    CAppError::DoErrorDebug(inText, inCode);
    return inCode;
}

// A file's own path, byte for byte: its name as text differs from it when
// the name is not UTF-8 (a recordings folder in such a home folder).
std::string OwnPath(CAudioFile& inFile)
{
    FSRef file;
    return inFile.GetSpecifier(&file) == kStatusNoErr ? file.path : std::string();
}

std::string RateText(float inRate)
{
    return std::to_string(static_cast<long>(std::lround(inRate))) + " Hz";
}

// The data fork the file is open on; -1 when it has none.
std::int16_t ForkOf(CAudioFile* inFile)
{
    const CPhysicalFile* physical = inFile != nullptr ? inFile->GetPhysicalFile() : nullptr;
    return physical != nullptr ? physical->GetOrgFileDataForkRefNum() : std::int16_t{-1};
}

// The descriptor the file is open on; -1 when it has none.
int DescriptorOf(CAudioFile* inFile)
{
    return inFile != nullptr ? FileForks::GetDescriptor(ForkOf(inFile)) : -1;
}

OSStatus StatusOfErrno(int inError)
{
    switch (inError) {
    case ENOSPC:
        return kStatusDiskFull;
    case EACCES:
    case EPERM:
        return kStatusPermissionErr;
    case EROFS:
        return kStatusWriteProtected;
    default:
        return kStatusIOErr;
    }
}

// Copies everything the open descriptor holds into a new file of the folder,
// under the name or, when that is taken, the name with a number; the new
// file's path in outPath.
OSStatus CopyIntoNewFile(int inDescriptor, const std::filesystem::path& inFolder, const std::filesystem::path& inName,
                         std::string* outPath)
{
    struct stat info {};
    if (::fstat(inDescriptor, &info) != 0)
        return StatusOfErrno(errno);
    int target = -1;
    std::filesystem::path path;
    for (int n = 1; n < 1000 && target < 0; ++n) {
        path = inFolder / (n == 1 ? inName.string()
                                  : inName.stem().string() + " " + std::to_string(n) + inName.extension().string());
        target = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (target < 0 && errno != EEXIST)
            return StatusOfErrno(errno);
    }
    if (target < 0)
        return kStatusIOErr;
    std::vector<char> buffer(1 << 20);
    OSStatus status = kStatusNoErr;
    for (off_t at = 0; at < info.st_size && status == kStatusNoErr;) {
        const ssize_t got = ::pread(inDescriptor, buffer.data(), buffer.size(), at);
        if (got <= 0) {
            status = got == 0 ? kStatusIOErr : StatusOfErrno(errno);
            break;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(target, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                status = StatusOfErrno(errno);
                break;
            }
            done += put;
        }
        at += got;
    }
    if (status == kStatusNoErr && ::fsync(target) != 0)
        status = StatusOfErrno(errno);
    ::close(target);
    if (status != kStatusNoErr) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return status;
    }
    *outPath = path.string();
    return kStatusNoErr;
}

} // namespace

std::int16_t CAudioRecorder::GetNewRecAudioFileFormat() { return gNewRecAudioFileFormat.load(); }
void CAudioRecorder::SetNewRecAudioFileFormat(std::int16_t inID) { gNewRecAudioFileFormat.store(inID); }
std::int16_t CAudioRecorder::GetNewRecSampleResolution() { return gNewRecSampleResolution.load(); }
void CAudioRecorder::SetNewRecSampleResolution(std::int16_t inID) { gNewRecSampleResolution.store(inID); }
std::int16_t CAudioRecorder::GetNewRecStereoMonoID() { return gNewRecStereoMonoID.load(); }
void CAudioRecorder::SetNewRecStereoMonoID(std::int16_t inID) { gNewRecStereoMonoID.store(inID); }
std::uint8_t CAudioRecorder::GetDitherApplyOnRecord() { return gDitherApplyOnRecord.load(); }
void CAudioRecorder::SetDitherApplyOnRecord(std::uint8_t inOn) { gDitherApplyOnRecord.store(inOn); }

CAudioRecorder::~CAudioRecorder()
{
    Dispose();
}

// ---- Life ----------------------------------------------------------------------------------------

OSStatus CAudioRecorder::Initialize(std::uint32_t inSlots, std::uint32_t inBufferFrames, std::uint8_t inDisposeFirst)
{
    Lock();
    try {
        if (inDisposeFirst != 0)
            Dispose();
        mName = CXString("New Recording");
        mMonoBuffer.assign(std::max<std::uint32_t>(inBufferFrames, 1), 0.0f);
        LException::ThrowIfError(MakeRecordingFile());
        LException::ThrowIfError(CAudioFilePlayer::Initialize(inSlots, inBufferFrames, 0));
        if (!mJoinedDrivers && CAudioDriverRouter::sAddReceiverToAudioDrivers(this) == kStatusNoErr)
            mJoinedDrivers = true;
        Unlock();
        return kStatusNoErr;
    } catch (const LException& e) {
        Dispose();
        Unlock();
        return Report("Error in CAudioRecorder::Initialize()", static_cast<OSStatus>(e.GetErrorCode()));
    } catch (const std::bad_alloc&) {
        Dispose();
        Unlock();
        return Report("Error in CAudioRecorder::Initialize()", kStatusMemFull);
    }
}

OSStatus CAudioRecorder::MakeRecordingFile(const FSRef* inFile)
{
    CAudioFileFactory* factory = CAudioFileFactory::GetAudioFileFactory();
    if (factory == nullptr)
        return kStatusNilPointer;
    CAudioFilePrms prms;
    if (const OSStatus status = GetNewAudioFileDefaults(&prms, nullptr); status != kStatusNoErr)
        return status;
    CAudioFile* file = nullptr;
    if (const OSStatus status = factory->GetNewRecAudioFile(&file, &mName, inFile, &prms); status != kStatusNoErr)
        return status;
    if (file == nullptr)
        return kStatusNilPointer;
    SetAudioFile(file);
    // Holding no sound yet, it goes at the next start when this run is
    // killed before it records into it or removes it.
    SaveTemporary::NoteMadeFile(OwnPath(*file));
    mLostFrames.store(0);
    mLastWriteStatus.store(0);
    mReportedLost = 0;
    return kStatusNoErr;
}

void CAudioRecorder::Dispose()
{
    Lock();
    if (mJoinedDrivers) {
        CAudioDriverRouter::sRemoveReceiverFromAudioDrivers(this);
        mJoinedDrivers = false;
    }
    ReleaseAudioFile(0);
    CAudioFilePlayer::Dispose();
    Unlock();
}

// ---- Settings ------------------------------------------------------------------------------------

std::uint16_t CAudioRecorder::GetNewFileChannels() const
{
    const std::int32_t format = mMonoStereo.load();
    if (format >= 2 && format <= 4)
        return 1;
    return gNewRecStereoMonoID.load() == 1 ? 2 : 1;
}

OSStatus CAudioRecorder::GetNewAudioFileDefaults(CAudioFilePrms* outPrms, CXString* outName)
{
    if (outPrms == nullptr)
        return kStatusNilPointer;
    std::uint32_t bits = 16;
    std::uint8_t floats = 0;
    if (const OSStatus status =
            CAudioFileFactory::AudioFileBitSampleID2BitSample(gNewRecSampleResolution.load(), &bits, &floats);
        status != kStatusNoErr)
        return Report("Error in CAudioRecorder::GetNewAudioFileDefaults()", status);
    const std::int16_t format = gNewRecAudioFileFormat.load();
    if (format >= 1 && format <= 3) {
        const OSType type = CAudioFileFactory::AudioFileFormatID2Type(format);
        outPrms->SetFileType(type);
        outPrms->SetByteOrder(format == 2 ? kByteOrderLittleEndian : kByteOrderBigEndian);
    }
    outPrms->SetBitPerSample(static_cast<std::uint16_t>(bits));
    outPrms->Set32BitsAreFloats(floats);
    outPrms->SetSamplingFreq(GetRecSampleRate());
    outPrms->SetNumOfChannels(GetNewFileChannels());
    if (outName != nullptr) {
        *outName = GetName();
        CAudioFileFactory::AddExtension(outName, outPrms->GetAudioFileType(), nullptr);
    }
    return kStatusNoErr;
}

std::int16_t CAudioRecorder::GetAudioFormatID()
{
    switch (GetAudioFileType()) {
    case TypeCode("AIFF"):
        return 1;
    case TypeCode("WAVE"):
        return 2;
    case TypeCode("Sd2f"):
        return 3;
    default:
        return 0;
    }
}

const char* CAudioRecorder::GetMonoStereoCodeText(std::int32_t inCode) const
{
    switch (inCode) {
    case 1:
        return "Stereo";
    case 2:
        return "Mono (Left + Right)";
    case 3:
        return "Mono (Left)";
    case 4:
        return "Mono (Right)";
    default:
        return "";
    }
}

float CAudioRecorder::GetRecSampleRate() const
{
    return RecordsInput() ? CAudioDriverRouter::sGetAudioDriverInSampleRate()
                          : CAudioDriverRouter::sGetAudioDriverOutSampleRate();
}

std::uint32_t CAudioRecorder::GetCurrentWritingPosition()
{
    return mAudioFile != nullptr ? static_cast<std::uint32_t>(mAudioFile->GetCurrentWritingPosition()) : 0;
}

OSStatus CAudioRecorder::DoSetMonoStereoFormat(std::int32_t inCode)
{
    const std::int32_t old = mMonoStereo.exchange(inCode);
    const bool wasMono = old >= 2 && old <= 4;
    const bool isMono = inCode >= 2 && inCode <= 4;
    // A recording file not yet written takes the channel count of the format.
    if (wasMono != isMono && mAudioFile != nullptr && GetRequestedPlayingState() != kPlayStateRecording &&
        mAudioFile->GetNumOfFrames() == 0 && GetCurrentWritingPosition() == 0 &&
        mAudioFile->GetNumOfChannels() != GetNewFileChannels()) {
        if (const OSStatus status = ReplaceRecordingFile(); status != kStatusNoErr)
            return Report("Error in CAudioRecorder::DoSetMonoStereoFormat()", status);
    }
    return kStatusNoErr;
}

// ---- Audio thread --------------------------------------------------------------------------------

OSStatus CAudioRecorder::FillAudioBuffToWrite(float* const* inBuffers, std::uint16_t inChannels,
                                              std::uint32_t inFrames, std::uint32_t* outWritten, float)
{
    if (outWritten != nullptr)
        *outWritten = 0;
    if (IsLocked())
        return kStatusLocked;
    CAudioFile* file = mAudioFile;
    if (!IsAudioGeneratorOn() || GetRequestedPlayingState() != kPlayStateRecording || file == nullptr ||
        inBuffers == nullptr || inFrames == 0 || inChannels == 0)
        return kStatusNoErr;

    const std::uint16_t fileChannels = file->GetNumOfChannels();
    const std::int32_t format = mMonoStereo.load(std::memory_order_relaxed);
    // Frames beyond the most the file's format holds are not written.
    const std::uint64_t position = file->GetCurrentWritingPosition();
    const std::uint64_t maxFrames = mMaxFrames.load(std::memory_order_relaxed);
    const auto room = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(inFrames, position < maxFrames ? maxFrames - position : 0));
    std::uint32_t done = 0;
    OSStatus status = kStatusNoErr;
    while (done < room && status == kStatusNoErr) {
        float* channels[2] = {nullptr, nullptr};
        std::uint16_t count = 0;
        std::uint32_t frames = room - done;
        if (inChannels == 1 || fileChannels == 1) {
            // One channel written: the incoming one, or the one the format picks.
            count = 1;
            if (inChannels == 1 || format == 3 || format == 1) {
                channels[0] = inBuffers[0] + done;
            } else if (format == 4) {
                channels[0] = inBuffers[1] + done;
            } else {
                frames = std::min<std::uint32_t>(frames, static_cast<std::uint32_t>(mMonoBuffer.size()));
                const float* left = inBuffers[0] + done;
                const float* right = inBuffers[1] + done;
                float* mix = mMonoBuffer.data();
                for (std::uint32_t f = 0; f < frames; ++f)
                    mix[f] = (left[f] + right[f]) * 0.5f;
                channels[0] = mix;
            }
        } else {
            count = std::min<std::uint16_t>(inChannels, 2);
            channels[0] = inBuffers[0] + done;
            channels[1] = count > 1 ? inBuffers[1] + done : nullptr;
        }
        unsigned long taken = 0;
        status = file->SaveOrigASync(channels, count, frames, &taken, gDitherApplyOnRecord.load());
        done += static_cast<std::uint32_t>(taken);
        if (taken < frames && status == kStatusNoErr)
            status = kStatusIOBufferMissing;
    }
    if (done < inFrames) {
        mLostFrames.fetch_add(inFrames - done, std::memory_order_relaxed);
        if (status == kStatusNoErr && done == room) {
            status = kStatusTooLongForFormat;
            mFileFull.store(1, std::memory_order_relaxed);
        }
        mLastWriteStatus.store(status, std::memory_order_relaxed);
        // Negative codes come from the file system: the file takes no more.
        if (status < 0)
            mWriteFailure.store(status, std::memory_order_relaxed);
    }
    if (outWritten != nullptr)
        *outWritten = done;
    // A full file ends the recording on the next tick: not a failure of the audio.
    return status == kStatusTooLongForFormat ? kStatusNoErr : status;
}

// ---- Transport -----------------------------------------------------------------------------------

OSStatus CAudioRecorder::DoRec()
{
    if (mAudioFile == nullptr)
        return kStatusNoRecordingFile;
    // Takes of a file holding audio at another rate than the device's now
    // would play back at the wrong speed: the new take goes into a fresh file
    // at the device's rate, and the file of the ended takes stays on disk.
    if (GetRequestedPlayingState() != kPlayStateRecording && mAudioFile->GetNumOfFrames() > 0 &&
        mAudioFile->GetCurrentWritingPosition() == 0 && GetRecSampleRate() > 0.0f &&
        GetRecSampleRate() != GetSamplingFreq()) {
        if (const OSStatus status = ReplaceRecordingFile(); status != kStatusNoErr)
            return status;
        if (mAudioFile == nullptr)
            return kStatusNoRecordingFile;
        DoUpdateCycleMode();
        DoCommand(kRecorderMsgFileInfo, nullptr);
    }
    // A new take goes on after the takes the file holds already, never over
    // them (the writing position is back at 0 once a take has ended).
    if (GetRequestedPlayingState() != kPlayStateRecording && mAudioFile->GetCurrentWritingPosition() == 0 &&
        mAudioFile->GetNumOfFrames() > 0)
        mAudioFile->SetCurrentWritingPosition(mAudioFile->GetNumOfFrames());
    mLostFrames.store(0);
    mLastWriteStatus.store(0);
    mReportedLost = 0;
    mFileFull.store(0);
    mWriteFailure.store(0);
    if (CAudioFilePrms* prms = mAudioFile->GetAudioFilePrms(); prms != nullptr) {
        mMaxFrames.store(CPhysicalFileSaver::GetMaxFrames(*prms));
        prms->Release(nullptr);
    }
    return EnterPlayState(kPlayStateRecording);
}

OSStatus CAudioRecorder::DoStop(std::uint8_t)
{
    const std::int16_t before = GetPlayingState();
    const std::int16_t requested = GetRequestedPlayingState();
    const bool wasRecording = before == kPlayStateRecording || requested == kPlayStateRecording ||
                              (before == kPlayStatePaused && GetPreviousPlayingState() == kPlayStateRecording);
    CAudioFilePlayer::DoStop(0);
    if (wasRecording)
        mEndPending.store(1);
    return kStatusNoErr;
}

void CAudioRecorder::DoTimePoll(EventRecord* inEvent)
{
    if (mAudioFile == nullptr)
        return;
    CAudioFilePlayer::DoTimePoll(inEvent);
    const std::uint64_t lost = mLostFrames.load();
    if (lost != mReportedLost) {
        mReportedLost = lost;
        CAppError::DoErrorDebug("Error: the recording file did not take every frame [CAudioRecorder]",
                                mLastWriteStatus.load());
    }
    // The file holds all its format can: the take ends there, and is kept.
    if (mFileFull.exchange(0) != 0) {
        DoCommand(kTransportCmdStop, nullptr);
        CAppError::DoErrorByID(kFileErrorStrings, kFileFullEntry, kStatusTooLongForFormat, 0);
    }
    // The disk refused a write: the take ends there and keeps what reached the disk.
    if (const OSStatus failure = mWriteFailure.exchange(0); failure != 0) {
        DoCommand(kTransportCmdStop, nullptr);
        if (failure == kStatusDiskFull)
            mDiskFullToTell = true;
        else if (!CAppError::DoErrorByCode(failure, 0))
            CAppError::DoErrorText("The recording stopped: its file could not be written.", failure);
    }
    // The device changed its rate during a take, which ended there. Told
    // here rather than amid the driver's change.
    if (const float rate = std::exchange(mTakeEndedAtRate, 0.0f); rate > 0.0f)
        CAppError::DoErrorText("The recording stopped: the audio device now runs at " + RateText(rate) +
                                   ", the recording file at " + RateText(mTakeEndedFileRate) + ".",
                               kStatusBadSampleRate);
    // The file was deleted (or its folder): what is recorded from here would
    // go nowhere anyone can find. The take ends, and is saved again below.
    if (GetPlayingState() == kPlayStateRecording && HasLostItsName())
        DoCommand(kTransportCmdStop, nullptr);
    if (GetPlayingState() == kPlayStateRecording) {
        // The header follows the take on the disk: a take cut short by a
        // crash or a kill stays readable up to there. A write the disk
        // refuses is told by the data's own writes.
        mAudioFile->SaveWrittenLength();
        DoCommand(kRecorderMsgRecording, nullptr);
        std::uint32_t position = GetCurrentWritingPosition();
        DoCommand(kRecorderMsgWritingPosition, &position);
    } else if (mEndPending.load() != 0) {
        DoEndRecording();
    }
    // A full disk is told once the take has ended, the window showing what
    // its file kept, and the user learns where the take is.
    if (mDiskFullToTell && mEndPending.load() == 0 && mAudioFile != nullptr) {
        mDiskFullToTell = false;
        const std::string name = std::filesystem::path(mAudioFile->GetFullPathName().GetUTF8()).filename().string();
        CAppError::DoErrorText("The disk is full: the recording stopped. The take up to there is kept in \u201C" +
                                   name + "\u201D.",
                               kStatusDiskFull);
    }
    if (mDeviceGoneToTell && mEndPending.load() == 0 && mAudioFile != nullptr) {
        mDeviceGoneToTell = false;
        const std::string name = std::filesystem::path(mAudioFile->GetFullPathName().GetUTF8()).filename().string();
        const std::string message =
            "The audio device went away: the recording stopped. The take up to there is kept in \u201C" + name +
            "\u201D.";
        CXAlert::DoError(message.c_str(), nullptr, 0);
    }
}

OSStatus CAudioRecorder::DoEndRecording()
{
    if (mAudioFile == nullptr || mEndPending.load() == 0)
        return kStatusNoErr;
    const OSStatus status = mAudioFile->EndSaveOrigASync();
    if (status != kStatusNoErr)
        Report("Error in CAudioRecorder::DoEndRecording()", status);
    std::uint32_t frames = mAudioFile->GetNumOfFrames();
    DoUpdateNumOfFrames(&frames);
    DoCommand(kRecorderMsgWritingPosition, &frames);
    mAudioFile->ResetCurrentWritingPosition();
    DoCommand(kRecorderMsgRecording, nullptr);
    DoUpdateCycleMode();
    mEndPending.store(0);
    DoRecMrksToGenericMrkrs();
    if (HasLostItsName())
        RescueTakeWithoutName();
    return status;
}

bool CAudioRecorder::HasLostItsName() const
{
    const int descriptor = DescriptorOf(mAudioFile);
    struct stat info {};
    return descriptor >= 0 && ::fstat(descriptor, &info) == 0 && info.st_nlink == 0;
}

OSStatus CAudioRecorder::RescueTakeWithoutName()
{
    if (mAudioFile == nullptr || mAudioFile->GetNumOfFrames() == 0)
        return kStatusNoErr;
    // The path the file was opened at (the file's own answer needs the file there).
    const std::filesystem::path lost(FileForks::GetPath(ForkOf(mAudioFile)));
    // The markers go with the audio.
    SaveMarkersInto(*mAudioFile);
    std::vector<std::filesystem::path> folders{lost.parent_path()};
    FSRef folder;
    if (CAudioFileFactory::GetRecFolderFSRef(&folder) == kStatusNoErr && !folder.IsEmpty())
        folders.emplace_back(folder.path);
    folder.Clear();
    if (CAudioFileFactory::GetTempFolderFSRef(&folder) == kStatusNoErr && !folder.IsEmpty())
        folders.emplace_back(folder.path);
    const int descriptor = DescriptorOf(mAudioFile);
    OSStatus status = kStatusIOErr;
    std::string saved;
    for (std::size_t i = 0; i < folders.size() && saved.empty(); ++i) {
        std::error_code error;
        // The recordings folder is made again when it was deleted with the file.
        if (i == 1)
            std::filesystem::create_directories(folders[i], error);
        if (folders[i].empty() || !std::filesystem::is_directory(folders[i], error))
            continue;
        status = CopyIntoNewFile(descriptor, folders[i], lost.filename(), &saved);
    }
    const std::string name = lost.filename().string();
    if (saved.empty()) {
        // The recorder keeps the take in its open file: it can still be
        // played, and saved once there is room again.
        CAppError::DoErrorText("The file of the recording \u201C" + name +
                                   "\u201D was deleted while recording, and its take could not be saved again.",
                               status);
        return status;
    }
    mRescuedTakePath = saved;
    // The take is safe on disk: the recorder goes on in a fresh file.
    const OSStatus next = ReplaceRecordingFile();
    if (next == kStatusNoErr) {
        DoUpdateCycleMode();
        DoCommand(kRecorderMsgFileInfo, nullptr);
    }
    const std::string message = "The file of the recording \u201C" + name +
                                "\u201D was deleted while recording. The recording stopped, and its take was saved as \u201C" +
                                saved + "\u201D.";
    CXAlert::DoError(message.c_str(), nullptr, 0);
    return next;
}

// ---- Record markers ------------------------------------------------------------------------------

OSStatus CAudioRecorder::DoAddRecMarker(MarkerPositionParams* ioParams)
{
    if (ioParams != nullptr)
        ioParams->markerID = 0;
    if (mAudioFile == nullptr)
        return kStatusNoRecordingFile;
    const std::uint32_t n = GetGenericMarkerCounter() + 1;
    Marker marker;
    marker.id = static_cast<std::int16_t>(n);
    marker.position = GetCurrentWritingPosition();
    marker.name = CXString("GenericMarker - " + std::to_string(n));
    mRecMarkers.push_back(marker);
    mLastRecMarkerPosition = marker.position;
    if (ioParams != nullptr)
        ioParams->position = marker.position;
    SetGenericMarkerCounter(n);
    return kStatusNoErr;
}

OSStatus CAudioRecorder::DoRecMrksToGenericMrkrs()
{
    DoCommand(kCmdRemoveAllGenericMarkers, nullptr);
    if (mRecMarkers.empty())
        return kStatusNothingToChange;
    for (const Marker& marker : mRecMarkers) {
        Str255 name{};
        marker.name.GetPString(name);
        MarkerPositionParams params;
        params.channelCode = 2;
        params.position = marker.position;
        params.name = name;
        DoCommand(kCmdAddGenericMarker, &params);
    }
    mRecMarkers.clear();
    return kStatusNoErr;
}

// ---- The file ------------------------------------------------------------------------------------

OSStatus CAudioRecorder::ReleaseAudioFile(std::uint8_t)
{
    if (mAudioFile != nullptr && GetPlayingState() != kPlayStateStopped)
        DoStop(0);
    if (mEndPending.load() != 0)
        DoEndRecording();
    Lock();
    mRecMarkers.clear();
    OSStatus status = kStatusNoErr;
    if (mAudioFile != nullptr)
        status = DeleteAudioFile();
    Unlock();
    return status;
}

OSStatus CAudioRecorder::DeleteAudioFile()
{
    Lock();
    OSStatus status = kStatusNoErr;
    CAudioFile* file = mAudioFile;
    SetAudioFile(nullptr);
    if (file != nullptr) {
        if (file->GetNumOfReferences() < 2) {
            const std::string path = OwnPath(*file);
            file->Release(this);
            std::error_code error;
            if (!path.empty() && !std::filesystem::remove(path, error) && error)
                status = kStatusIOErr;
        } else {
            file->Release(this);
            status = Report("Error: more than one references into mAudioFile [CAudioRecorder::DeleteAudioFile()]",
                            kStatusRecorderFileShared);
        }
    }
    Unlock();
    return status;
}

OSStatus CAudioRecorder::DoNewFile(void* inWindow)
{
    DoCommand(kTransportCmdStop, nullptr);
    if (CAudioFileFactory::GetAudioFileFactory() == nullptr || mAudioFile == nullptr)
        return kStatusNilPointer;
    CAudioFilePrms prms;
    if (const OSStatus status = GetNewAudioFileDefaults(&prms, nullptr); status != kStatusNoErr)
        return status;
    // A name not taken yet in the folder of the current recording.
    const std::filesystem::path current(OwnPath(*mAudioFile));
    const FSRef folder{current.parent_path().string()};
    CXString withExtension(mName);
    CXString extension;
    CAudioFileFactory::AddExtension(&withExtension, prms.GetAudioFileType(), &extension);
    const CXString name = CXFileUtilities::GetNotExistingFileName(&folder, &withExtension, &extension, 1, 10000);
    CXNavFileUtilities dialogs;
    // The dialog opens where that name is free.
    dialogs.SetDefaultLocation(&folder);
    return dialogs.AskPutFile(name.GetLength() > 0 ? name : withExtension, prms.GetAudioFileType(),
                              &NewFileCallback, inWindow, this);
}

OSStatus CAudioRecorder::DoNextFile()
{
    DoCommand(kTransportCmdStop, nullptr);
    if (mAudioFile == nullptr)
        return kStatusNoRecordingFile;
    if (mEndPending.load() == 0 && mAudioFile->GetNumOfFrames() == 0)
        return kStatusNoErr;
    if (const OSStatus status = ReplaceRecordingFile(); status != kStatusNoErr)
        return Report("Error in CAudioRecorder::DoNextFile()", status);
    DoUpdateCycleMode();
    DoCommand(kRecorderMsgFileInfo, nullptr);
    return kStatusNoErr;
}

OSStatus CAudioRecorder::NewFileCallback(CXFileNavigationClient* inClient, const std::string& inURL,
                                         bool inReplacing, std::int32_t*)
{
    return inClient != nullptr ? inClient->DoSaveAs(inURL, inReplacing) : CXFileNavigationClient::kNoClient;
}

OSStatus CAudioRecorder::DoSaveAs(const std::string& inURL, bool)
{
    if (inURL.empty())
        return kStatusNilPointer;
    const FSRef file{inURL};
    if (const OSStatus status = ReplaceRecordingFile(&file); status != kStatusNoErr)
        return Report("Error in CAudioRecorder::DoSaveAs()", status);
    DoUpdateCycleMode();
    // The views show the new file.
    DoCommand(kRecorderMsgFileInfo, nullptr);
    return kStatusNoErr;
}

void CAudioRecorder::SaveMarkersInto(CAudioFile& ioTake)
{
    if (GetNumOfGenericMarkers() == 0)
        return;
    try {
        const std::unique_ptr<CAppSpecificChunk> chunk = MakePlayerAppChunk(*this);
        LException::ThrowIfError(ioTake.SaveAppChunk(chunk.get()));
    } catch (const LException& e) {
        CAppError::DoErrorDebug("The take's markers were not saved [CAudioRecorder]",
                                static_cast<OSStatus>(e.GetErrorCode()));
    }
}

OSStatus CAudioRecorder::ReplaceRecordingFile(const FSRef* inFile)
{
    // A take still being ended is finished first, so that its file is whole
    // and its length known.
    if (mEndPending.load() != 0)
        DoEndRecording();
    Lock();
    if (mAudioFile != nullptr && mAudioFile->GetNumOfFrames() > 0) {
        // A finished take is the user's audio: the recorder lets go of it
        // and it stays on disk, its markers in it, where an editor finds
        // them. Only a file that holds nothing is deleted.
        CAudioFile* take = mAudioFile;
        SaveMarkersInto(*take);
        SetAudioFile(nullptr);
        take->Release(this);
    } else {
        DeleteAudioFile();
    }
    // The next file starts without the markers of the last one. This is no
    // step the user can undo: the take they belonged to is gone from the
    // recorder, and without a file no undo data can be kept for it.
    DisableUndoRedo();
    DoCommand(kCmdRemoveAllGenericMarkers, nullptr);
    EnableUndoRedo();
    const OSStatus status = MakeRecordingFile(inFile);
    Unlock();
    return status;
}

// ---- Messages and commands -----------------------------------------------------------------------

OSStatus CAudioRecorder::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    // A take is written at its file's rate: once the device this recorder
    // takes its frames from runs at another rate, what comes would play back
    // at the wrong speed. The take ends there, is kept, and the user is told.
    const auto takeRuns = [this] {
        return mAudioFile != nullptr &&
               (GetPlayingState() == kPlayStateRecording || GetRequestedPlayingState() == kPlayStateRecording ||
                (GetPlayingState() == kPlayStatePaused && GetPreviousPlayingState() == kPlayStateRecording));
    };
    const auto endTakeAtOtherRate = [this, &takeRuns](float inRate) {
        if (!takeRuns() || !(inRate > 0.0f) || inRate == GetSamplingFreq())
            return;
        mTakeEndedFileRate = GetSamplingFreq();
        DoCommand(kTransportCmdStop, nullptr);
        mTakeEndedAtRate = inRate;
    };
    switch (inMessage) {
    case kDriverMsgSuspend:
        DoCommand(kTransportCmdStop, nullptr);
        return kStatusNoErr;
    case kDriverMsgOutRate:
        if (inParam == nullptr)
            return kStatusNoErr;
        if (!RecordsInput())
            endTakeAtOtherRate(*static_cast<float*>(inParam));
        return DoSetOutputSampleRate(*static_cast<float*>(inParam));
    case kDriverMsgInRate:
        if (inParam == nullptr)
            return kStatusNoErr;
        if (RecordsInput())
            endTakeAtOtherRate(*static_cast<float*>(inParam));
        return DoSetInputSampleRate(*static_cast<float*>(inParam));
    case kDriverMsgRatesChanged:
        endTakeAtOtherRate(GetRecSampleRate());
        if (mAudioFile != nullptr && GetRecSampleRate() != GetSamplingFreq())
            return RecordsInput() ? DoSetInputSampleRate(GetRecSampleRate())
                                  : DoSetOutputSampleRate(GetRecSampleRate());
        return kStatusNoErr;
    case kAudioDriverMsgDeviceGone: {
        // Nothing comes any more from a device that went away: the take ends
        // where it is, its file finished with what was recorded.
        const std::uint32_t side = RecordsInput() ? kAudioDriverSideInput : kAudioDriverSideOutput;
        if (inParam != nullptr && (*static_cast<std::uint32_t*>(inParam) & side) != 0 && takeRuns()) {
            DoCommand(kTransportCmdStop, nullptr);
            // Our alert says it all, and which file keeps the take.
            mDeviceGoneToTell = true;
            *static_cast<std::uint32_t*>(inParam) |= kAudioDriverGoneTold;
        }
        return kStatusNoErr;
    }
    case kDriverMsgPrmsUpdated: // another driver or device opened
        endTakeAtOtherRate(GetRecSampleRate());
        return CAudioFilePlayer::ListenToMessageFromController(inMessage, inParam);
    default:
        return CAudioFilePlayer::ListenToMessageFromController(inMessage, inParam);
    }
}

OSStatus CAudioRecorder::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kRecorderCmdEdit:
    case 204:
    case 205:
        return kStatusNoErr;
    case kRecorderCmdEndRecording:
        return DoEndRecording();
    case kRecorderCmdNewFile:
        return DoNewFile(nullptr);
    case kRecorderCmdNextFile:
        return DoNextFile();
    case kRecorderCmdSetMonitor:
        if (inParam != nullptr)
            SetAudioMonitorOn(static_cast<std::uint8_t>(*static_cast<std::uint32_t*>(inParam) & 0xFF));
        return kStatusNoErr;
    case kRecorderCmdSetMonoStereo:
        if (inParam != nullptr)
            DoSetMonoStereoFormat(static_cast<std::int32_t>(*static_cast<std::uint32_t*>(inParam)));
        return kStatusNoErr;
    case kRecorderCmdReleaseFile:
        return ReleaseAudioFile(0);
    case kCmdAddPositionMarker:
        return DoAddRecMarker(static_cast<MarkerPositionParams*>(inParam));
    case kRecorderMsgFileInfo:
    case kRecorderMsgRecording:
    case kRecorderMsgWritingPosition:
        return kStatusNoErr; // messages to the views only
    default:
        return CAudioFilePlayer::DoCommandSelf(inMessage, inParam);
    }
}

// ---- Project data --------------------------------------------------------------------------------

OSStatus CAudioRecorder::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    const std::int64_t start = inStream->GetMarker();
    if (const OSStatus status = CAudioFilePlayer::WriteProjectData(inStream, nullptr); status != kStatusNoErr)
        return status;
    *inStream << static_cast<int>(kRecorderIDCode) << kRecorderProjectVersion
              << static_cast<int>(IsAudioMonitorOn() ? 1 : 0);
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
    return kStatusNoErr;
}

OSStatus CAudioRecorder::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    try {
        const std::int64_t start = inStream->GetMarker();
        if (const OSStatus status = CAudioFilePlayer::ReadProjectData(inStream, nullptr); status != kStatusNoErr)
            return status;
        int idCode = 0;
        float version = 0.0f;
        int monitor = 0;
        *inStream >> idCode;
        if (static_cast<OSType>(idCode) != kRecorderIDCode)
            return kStatusProjectDataForeign;
        *inStream >> version;
        if (version != kRecorderProjectVersion)
            return kStatusProjectVersionUnreadable;
        *inStream >> monitor;
        std::uint32_t on = static_cast<std::uint32_t>(monitor);
        DoCommand(kRecorderCmdSetMonitor, &on);
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        return Report("Error in CAudioRecorder::ReadProjectData()", static_cast<OSStatus>(e.GetErrorCode()));
    }
}
