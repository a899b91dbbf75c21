/*
 * Lays out an audio disc as DDP records and writes the complete set of image files into a delivery
 * folder. WriteImage drives the export: it has WriteFileset fill a staging folder, renames that
 * folder to mark it complete, and lets FinishInterruptedExport move the files into place.
 * WriteFileset first calls BuildRecords, which checks the tracks and leaves the lead-in, first
 * index and image length in members that WriteAudio and the map record then read, so this order is
 * fixed. Positions arrive in sample frames and are turned into sectors of 588 frames. Problems
 * that do not stop the export are collected as warnings, the others come back as a status.
 */
#include "CDDPImageWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "AtomicReplace.h"
#include "CAudioCDTrackInfo.h"
#include "CCDTextEncoder.h"
#include "CCDTextItem.h"
#include "CDCodeCheck.h"
#include "CDDPFileManager.h"
#include "CFile.h"
#include "CMD5Encoder.h"
#include "DDPStatus.h"
#include "DeveloperLog.h"
#include "FileSystem.h"
#include "LException.h"
#include "StatusCodes.h"
#include "TextEncoding.h"

namespace {

constexpr std::uint64_t kSectorsPerMinute = 60 * 75;
constexpr std::uint64_t kSectorsPerSecond = 75;
// 588 frames of 4 bytes make 2352 bytes, the unit to which the audio image is padded.
constexpr std::uint64_t kBytesPerSector = CDDPFileManager::kFramesPerSector * CDDPFileManager::kBytesPerFrame;

struct Time {
    std::uint32_t minutes;
    std::uint32_t seconds;
    std::uint32_t frames;
};

// Splits a sector count into minutes, seconds and the 75ths left over. 4683 sectors give 4683 /
// 4500 = 1 minute, 4683 / 75 = 62, modulo 60 = 2 seconds, and 4683 % 75 = 33 frames. Minutes are
// not wrapped, so the caller has to bound the count.
Time SectorsToTime(std::uint64_t inSectors)
{
    return {static_cast<std::uint32_t>(inSectors / kSectorsPerMinute),
            static_cast<std::uint32_t>(inSectors / kSectorsPerSecond % 60),
            static_cast<std::uint32_t>(inSectors % kSectorsPerSecond)};
}

// The narrowing to bytes relies on BuildRecords having checked the image length against
// kMaxSectors before it asks for these records; no track start lies beyond that length.
CDDPFileManager::TOC_INFORecord TOCRecord(std::uint32_t inNumber, std::uint64_t inSectors)
{
    const Time time = SectorsToTime(inSectors);
    return {inNumber, static_cast<std::uint8_t>(time.minutes), static_cast<std::uint8_t>(time.seconds),
            static_cast<std::uint8_t>(time.frames)};
}

// One track laid out in sectors of the image.
struct TrackLayout {
    // Both positions count from the image's first sector and already include any lead-in silence
    // once BuildRecords has shifted them.
    std::uint64_t pauseStart = 0; // index 00; equal to start when the track has none
    std::uint64_t start = 0;      // index 01
    // Empty when the track has no ISRC or an invalid one, so the PQ records and the CD-Text take
    // the same checked value.
    std::string isrc;
    std::uint8_t control = 0;
};

// A file of the folder opened for writing from its start, emptied.
OSStatus OpenForWriting(const std::string& inPath, std::unique_ptr<CFile>& outFile)
{
    if (!FileSystem::Exists(inPath))
        if (OSStatus status = FileSystem::CreateFile(inPath, nullptr, false); status != kStatusNoErr)
            return status;
    outFile = std::make_unique<CFile>(FSRef{inPath});
    OSStatus status = outFile->OpenDataFork(3);
    if (status == kStatusNoErr)
        status = outFile->SetLength(0);
    return status;
}

// Opens the file, runs inWrite on it and closes it whenever it was opened, also after a failed
// write. The first failure wins: a closing error is returned only when everything before it
// succeeded. The length is taken while the file is still open and is left unset on failure.
template <typename Write>
OSStatus WriteFile(const std::string& inPath, Write inWrite, std::int64_t* outLength)
{
    std::unique_ptr<CFile> file;
    OSStatus status = OpenForWriting(inPath, file);
    if (status == kStatusNoErr)
        status = inWrite(file.get());
    if (status == kStatusNoErr && outLength != nullptr)
        *outLength = file->GetLength();
    if (file && file->IsFileOpen()) {
        const OSStatus closed = file->CloseDataFork();
        if (status == kStatusNoErr)
            status = closed;
    }
    return status;
}

// MD5 of a stream of blocks on a worker thread, one block behind the writer,
// so that digesting the audio image overlaps its copying. A block handed over
// stays untouched until the next Submit returns.
class BackgroundDigest {
public:
    BackgroundDigest() : mWorker([this] { Run(); }) {}
    ~BackgroundDigest() { Stop(); }

    // Waits until the previous block is digested, then hands over the pointer without copying the
    // bytes. When it returns, the block of the call before is free for reuse, but the one just
    // passed is not.
    void Submit(const std::uint8_t* inBytes, std::size_t inCount)
    {
        std::unique_lock lock(mMutex);
        mIdle.wait(lock, [&] { return mPending == nullptr; });
        mPending = inBytes;
        mPendingCount = inCount;
        mWork.notify_one();
    }

    // Stop lets the last block through and joins the worker, so the encoder can be finalized here
    // without the lock. No Submit may follow: no worker is left to take the block, and the Submit
    // after that would wait forever.
    CMD5Encoder::Digest Finish()
    {
        Stop();
        mEncoder.MD5Finalize();
        return mEncoder.GetDigest();
    }

private:
    void Stop()
    {
        // Finish has already joined the worker when the destructor calls this again; the second
        // call then does nothing.
        if (!mWorker.joinable())
            return;
        {
            std::unique_lock lock(mMutex);
            // The pending block has to be consumed before the stop flag is set, so that the digest
            // covers everything submitted.
            mIdle.wait(lock, [&] { return mPending == nullptr; });
            mStopping = true;
        }
        mWork.notify_one();
        mWorker.join();
    }

    void Run()
    {
        std::unique_lock lock(mMutex);
        for (;;) {
            // The condition is tested before sleeping, so a block submitted before the worker
            // first gets here is not missed.
            mWork.wait(lock, [&] { return mPending != nullptr || mStopping; });
            if (mPending == nullptr)
                return;
            const std::uint8_t* bytes = mPending;
            const std::size_t count = mPendingCount;
            lock.unlock();
            mEncoder.MD5Update(bytes, count);
            lock.lock();
            // The pointer doubles as the busy flag and is cleared only after the digest has read
            // the bytes. Clearing it earlier would let the writer refill the buffer while it is
            // still being read.
            mPending = nullptr;
            mIdle.notify_one();
        }
    }

    CMD5Encoder mEncoder;
    std::mutex mMutex;
    std::condition_variable mWork;
    std::condition_variable mIdle;
    // Guarded by mMutex, like the count and the stop flag; null means that the worker is idle.
    const std::uint8_t* mPending = nullptr;
    std::size_t mPendingCount = 0;
    bool mStopping = false;
    // Declared last because members are initialized in order of declaration: the thread starts at
    // once in Run and uses the mutex, the conditions and the flags above.
    std::thread mWorker;
};

} // namespace

void CDDPImageWriter::Warn(std::string inText)
{
    // Logged before the move below empties the text. The fixed "%s" format keeps a percent sign in
    // a title from being read as a format directive.
    Log_Message(-1, "%s", inText.c_str());
    mWarnings.push_back(std::move(inText));
}

// Returns the first fault and its 1-based track number, or kNone and 0. Comparing in sectors finds
// tracks that differ in frames but would share a PQ time: starts at frames 5900 and 6400 both fall
// into sector 10 (5880 to 6467). Null entries are skipped here; BuildRecords refuses them itself.
CDDPImageWriter::OrderFault CDDPImageWriter::FindOrderFault(const TPPArray<CAudioCDTrackInfo*>& inTracks,
                                                            std::uint32_t* outTrack)
{
    if (outTrack != nullptr)
        *outTrack = 0;
    std::uint64_t previousStart = 0;
    for (std::uint32_t i = 1; i <= inTracks.GetCount(); ++i) {
        const CAudioCDTrackInfo* info = inTracks[i];
        if (info == nullptr)
            continue;
        // The indices as the PQ records hold them: rounded down to a sector.
        const std::uint64_t start = info->GetStart() / CDDPFileManager::kFramesPerSector;
        const std::uint64_t pause = info->GetPause();
        // A pause longer than the stretch before the start would make the unsigned subtraction
        // wrap around, so it counts as no pause. BuildRecords applies the same rule and rounding;
        // the two must stay alike, or the order checked here is not the order written.
        const std::uint64_t pauseStart =
            pause != 0 && pause <= info->GetStart() ? (info->GetStart() - pause) / CDDPFileManager::kFramesPerSector
                                                    : start;
        OrderFault fault = OrderFault::kNone;
        if (i > 1 && start <= previousStart)
            fault = OrderFault::kSameSector;
        else if (i > 1 && pauseStart < previousStart)
            fault = OrderFault::kPauseBeforePrevious;
        if (fault != OrderFault::kNone) {
            if (outTrack != nullptr)
                *outTrack = i;
            return fault;
        }
        previousStart = start;
    }
    return OrderFault::kNone;
}

// Makes the PQ descriptors and, on request, the CD-Text in ioManager, whose earlier content is
// dropped. It also sets mLeadInSectors, mFirstIndexSectors and mImageSectors, which the later
// writing steps depend on. The map records are not made here because they need the lengths of the
// written files.
OSStatus CDDPImageWriter::BuildRecords(CDDPFileManager& ioManager, const CAudioCDTrackInfo& inDisc,
                                       const TPPArray<CAudioCDTrackInfo*>& inTracks, std::uint64_t inAudioFrames,
                                       bool inWithCDText)
{
    mWarnings.clear();
    ioManager.Reset();
    const std::uint32_t count = inTracks.GetCount();
    if (count < 1 || count > CDDPCDTextManager::kMaxTrack)
        return kStatusDDPTooManyTracks;

    if (FindOrderFault(inTracks, nullptr) != OrderFault::kNone)
        return kStatusDDPTimeOrder;
    // Every index rounded down to its sector once.
    std::vector<TrackLayout> tracks(count);
    // The track array counts from 1 and the layout vector from 0, hence the i - 1 here and in the
    // loops below.
    for (std::uint32_t i = 1; i <= count; ++i) {
        const CAudioCDTrackInfo* info = inTracks[i];
        if (info == nullptr)
            return kStatusNilPointer;
        TrackLayout& track = tracks[i - 1];
        track.start = info->GetStart() / CDDPFileManager::kFramesPerSector;
        const std::uint64_t pause = info->GetPause();
        // The subtraction is done in frames and rounded afterwards. A start at frame 1676 with a
        // pause of 300 gives 1676 / 588 = 2 and 1376 / 588 = 2: the pause vanishes within one
        // sector and gets no index 00.
        track.pauseStart = pause != 0 && pause <= info->GetStart()
                               ? (info->GetStart() - pause) / CDDPFileManager::kFramesPerSector
                               : track.start;
        const std::string isrc = info->GetISRC().GetUTF8();
        if (CDCodeCheck::IsValidISRC(isrc))
            track.isrc = isrc;
        else if (!isrc.empty())
            Warn("Track " + std::to_string(i) + ": the ISRC \"" + isrc + "\" is invalid and was left out.");
        // The two bits combine: a track with pre-emphasis and copying permitted gets 1 | 2 = 3.
        track.control = static_cast<std::uint8_t>((info->GetPreEmphasis() != 0 ? CDDPFileManager::kControlPreEmphasis : 0) |
                                                  (info->GetCopyPermitted() != 0 ? CDDPFileManager::kControlCopyPermitted : 0));
        if (info->GetStart() > inAudioFrames)
            return kStatusDDPTimeOrder;
    }

    // The first track's index 01 at 00:02:00 at the earliest.
    mLeadInSectors = tracks[0].start < kMinFirstIndexSectors ? kMinFirstIndexSectors - tracks[0].start : 0;
    // The missing sectors become silence that WriteAudio puts before the audio, so every track
    // moves by the same amount. With two seconds being 150 sectors, a first start at sector 100
    // gives a lead-in of 50, and a second track at 5000 moves to 5050.
    if (mLeadInSectors != 0) {
        Warn("The first track's pause is shorter than 2 seconds: it was lengthened to 2 seconds.");
        for (TrackLayout& track : tracks) {
            track.start += mLeadInSectors;
            track.pauseStart += mLeadInSectors;
        }
        // The added silence belongs to the first track's pause, so its index 00 goes to the very
        // start of the image rather than behind the silence.
        tracks[0].pauseStart = 0;
    }
    mFirstIndexSectors = tracks[0].start;
    // This position becomes the pre-gap of the map's main record, so it is bounded here, before
    // any file is written.
    if (mFirstIndexSectors > kMaxMapPreGapSectors)
        return kStatusDDPBadTime;
    // The audio is never cut: its last partial sector is padded.
    mImageSectors = mLeadInSectors + (inAudioFrames + CDDPFileManager::kFramesPerSector - 1) / CDDPFileManager::kFramesPerSector;
    if (mImageSectors > kMaxSectors)
        return kStatusDDPBadTime;
    // A track, its pause included, lasts at least 4 seconds on a CD.
    for (std::uint32_t i = 1; i <= count; ++i) {
        // With i counted from 1, tracks[i] is the following track; a track ends where the next
        // one's pause begins, the last one at the image's end. The order check above keeps the
        // unsigned difference below from wrapping.
        const std::uint64_t end = i < count ? tracks[i].pauseStart : mImageSectors;
        if (end - tracks[i - 1].pauseStart < kMinTrackSectors)
            Warn("Track " + std::to_string(i) + " is shorter than 4 seconds, the shortest a CD track may be.");
    }

    // The disc description carries its UPC/EAN in the ISRC field. An invalid code is emptied once
    // here, so the DDPID record, the disc's PQ record and its CD-Text code agree.
    std::string ean = inDisc.GetISRC().GetUTF8();
    if (!CDCodeCheck::IsValidEAN(ean)) {
        if (!ean.empty())
            Warn("The disc's UPC/EAN \"" + ean + "\" is invalid and was left out.");
        ean.clear();
    }
    ioManager.SetEANUPCCode(ean);

    // PQ descriptors: the disc, each track's index 00 (when it has a pause)
    // and 01, the lead-out twice.
    CDDPFileManager::PQDescriptorRecord record;
    const auto addPQ = [&](bool inLeadOut, std::uint32_t inTrack, std::uint32_t inIndex, std::uint64_t inSectors,
                           std::uint8_t inControl, std::string_view inISRC, std::string_view inEAN) {
        const Time time = SectorsToTime(inSectors);
        const OSStatus status = CDDPFileManager::InitPQDescriptorRecord(
            record, inLeadOut, inTrack, inIndex, time.minutes, time.seconds, time.frames, inControl, inISRC, inEAN);
        if (status == kStatusNoErr)
            ioManager.AddPQDescriptorRecord(record);
        return status;
    };
    OSStatus status = addPQ(false, 0, 0, 0, 0, {}, ean);
    for (std::uint32_t i = 1; status == kStatusNoErr && i <= count; ++i) {
        const TrackLayout& track = tracks[i - 1];
        // Index 00 is written only when it falls into an earlier sector than index 01; otherwise
        // both records would carry the same time.
        if (track.pauseStart < track.start)
            status = addPQ(false, i, 0, track.pauseStart, track.control, track.isrc, {});
        if (status == kStatusNoErr)
            status = addPQ(false, i, 1, track.start, track.control, track.isrc, {});
    }
    // The lead-out begins at the first sector after the image, which is its length in sectors.
    for (int copy = 0; status == kStatusNoErr && copy < 2; ++copy)
        status = addPQ(true, 0, 0, mImageSectors, 0, {}, {});
    if (status != kStatusNoErr || !inWithCDText)
        return status;

    // CD-Text: the six texts and the code of the disc and of every track (an
    // empty text stays an empty string), then the table of contents. CD-Text
    // holds ISO-8859-1 texts of at most kMaxCDTextLength characters: a text
    // that has to be cut, or whose characters become '?', is written so and
    // the user is told which one.
    const auto addTexts = [&](std::uint32_t inTrack, const CDTextRecord& inText, const std::string& inCode) {
        // Both tables are indexed by the pack type minus kTitle, so their order must follow the
        // type codes from kTitle to kMessage.
        const CXString* texts[] = {&inText.title,    &inText.performer, &inText.songwriter,
                                   &inText.composer, &inText.arranger,  &inText.message};
        static const char* const kNames[] = {"title", "performer", "songwriter", "composer", "arranger", "message"};
        OSStatus result = kStatusNoErr;
        for (std::uint8_t type = CCDTextItem::kTitle; result == kStatusNoErr && type <= CCDTextItem::kMessage; ++type) {
            const std::string text = texts[type - CCDTextItem::kTitle]->GetUTF8();
            // Converted here only to find what will be lost; AddCDTextRecord receives the UTF-8
            // text. If converting back does not restore the original, some character was replaced.
            // The length is measured on this form because it holds one byte per character: 79
            // letters "é" are 158 bytes in UTF-8 but still fit.
            const std::string latin1 = UTF8ToLatin1(text);
            const std::string owner = inTrack == 0 ? "The disc's " : "Track " + std::to_string(inTrack) + ": the ";
            const std::string name = kNames[type - CCDTextItem::kTitle];
            if (Latin1ToUTF8(latin1) != text)
                Warn(owner + name + " holds characters that CD-Text cannot carry: they were written as \"?\".");
            if (latin1.size() > CDDPFileManager::kMaxCDTextLength)
                Warn(owner + name + " is longer than the " + std::to_string(CDDPFileManager::kMaxCDTextLength) +
                     " characters CD-Text holds: it was cut.");
            result = ioManager.AddCDTextRecord(text, inTrack, type);
        }
        if (result == kStatusNoErr)
            result = ioManager.AddCDTextRecord(inCode, inTrack, CCDTextItem::kCode);
        return result;
    };
    status = addTexts(0, *inDisc.GetCDTextRecord(), ean);
    for (std::uint32_t i = 1; status == kStatusNoErr && i <= count; ++i)
        status = addTexts(i, *inTracks[i]->GetCDTextRecord(), tracks[i - 1].isrc);
    if (status != kStatusNoErr)
        return status;
    std::vector<CDDPFileManager::TOC_INFORecord> toc;
    for (std::uint32_t i = 1; i <= count; ++i)
        toc.push_back(TOCRecord(i, tracks[i - 1].start));
    // The header entry pairs the track count with the lead-out time; the track entries hold the
    // index 01 times, lead-in included.
    status = ioManager.AddCDTextTOC_INFORecords(TOCRecord(count, mImageSectors), toc);
    if (status != kStatusNoErr)
        return status;
    // Texts too long for the packs are found before any file is written.
    CCDTextEncoder encoder;
    // Only the status of this trial run is used; the encoder and its packs are dropped.
    return encoder.Encode(ioManager.CDTextManager());
}

// Writes the lead-in silence, the audio and the final padding as one stream and digests the same
// bytes on the way, so the image need not be read again for its checksum. BuildRecords must have
// set mLeadInSectors. The digest is set only on success.
OSStatus CDDPImageWriter::WriteAudio(const std::string& inPath, CXStream* inAudio, std::uint64_t inAudioFrames,
                                     CMD5Encoder::Digest& outDigest) const
{
    return WriteFile(
        inPath,
        [&](CFile* inFile) -> OSStatus {
            // Turning the exception into a status inside the callback lets WriteFile still close
            // the file and report the error.
            try {
                // Two copy buffers: one is digested while the other is filled.
                const std::unique_ptr<std::uint8_t[]> zeros(new std::uint8_t[kCopyChunk]());
                const std::unique_ptr<std::uint8_t[]> buffers[2] = {std::unique_ptr<std::uint8_t[]>(new std::uint8_t[kCopyChunk]),
                                                                    std::unique_ptr<std::uint8_t[]>(new std::uint8_t[kCopyChunk])};
                // Declared after the buffers so that it is destroyed before them: when a read or
                // write throws, its destructor waits for the worker before the memory it reads is
                // freed.
                BackgroundDigest digest;
                const auto writeZeros = [&](std::uint64_t inBytes) {
                    while (inBytes > 0) {
                        const auto count = static_cast<std::int64_t>(std::min<std::uint64_t>(inBytes, kCopyChunk));
                        inFile->WriteBlock(zeros.get(), count);
                        // The same zero block may be submitted repeatedly without harm, since
                        // nothing ever writes to it.
                        digest.Submit(zeros.get(), static_cast<std::size_t>(count));
                        inBytes -= static_cast<std::uint64_t>(count);
                    }
                };
                writeZeros(mLeadInSectors * kBytesPerSector);
                if (OSStatus status = inAudio->SetMarker(0, CXStream::kFromStart); status != kStatusNoErr)
                    return status;
                const std::uint64_t audioBytes = inAudioFrames * CDDPFileManager::kBytesPerFrame;
                std::uint64_t remaining = audioBytes;
                for (int which = 0; remaining > 0; which ^= 1) {
                    const auto count = static_cast<std::int64_t>(std::min<std::uint64_t>(remaining, kCopyChunk));
                    inAudio->ReadBlock(buffers[which].get(), count);
                    inFile->WriteBlock(buffers[which].get(), count);
                    // Handing over this buffer waits until the other one is digested, which is
                    // what allows the next round to read into the other one. With a single buffer
                    // the next read could overwrite bytes still being digested.
                    digest.Submit(buffers[which].get(), static_cast<std::size_t>(count));
                    remaining -= static_cast<std::uint64_t>(count);
                }
                // 1000 frames are 4000 bytes; 4000 % 2352 = 1648, so 704 zero bytes complete the
                // second sector. The outer modulo turns the 2352 of an already full sector into 0.
                writeZeros((kBytesPerSector - audioBytes % kBytesPerSector) % kBytesPerSector);
                outDigest = digest.Finish();
                return kStatusNoErr;
            } catch (const LException& error) {
                return error.GetErrorCode();
            }
        },
        nullptr);
}

OSStatus CDDPImageWriter::WriteImage(const std::string& inFolder, CXStream* inAudio, const CAudioCDTrackInfo& inDisc,
                                     const TPPArray<CAudioCDTrackInfo*>& inTracks, std::uint64_t inAudioFrames,
                                     bool inWithCDText)
{
    if (inAudio == nullptr)
        return kStatusNilPointer;
    OSStatus status = kStatusNoErr;
    if (!FileSystem::IsFolder(inFolder))
        if (status = FileSystem::CreateFolders(inFolder); status != kStatusNoErr)
            return status;
    // The new fileset is written whole beside the old one, in a folder of
    // its own inside the delivery folder (the same disk, so the renames
    // below cannot fail for that), and synced; only then does it replace the
    // old files. Until that moment the old image stays untouched; a failure
    // removes the new files. What a stopped export left goes first.
    if (status = FinishInterruptedExport(inFolder); status != kStatusNoErr)
        return status;
    // The staging folder marks an unfinished fileset and is discarded by a later run; the ready
    // folder marks a complete one, which a later run moves in. The rename between them is the
    // point where the new image takes over.
    const std::string staging = FileSystem::Join(inFolder, kStagingFolderName);
    std::error_code ignored;
    status = FileSystem::CreateFolder(staging);
    if (status == kStatusNoErr)
        status = WriteFileset(staging, inAudio, inDisc, inTracks, inAudioFrames, inWithCDText);
    // The order here is the order of the list file, and so the order in which
    // FinishInterruptedExport moves the files in.
    std::vector<const char*> names = {CDDPFileManager::kImageFileName, CDDPFileManager::kPQFileName};
    if (inWithCDText)
        names.push_back(CDDPFileManager::kCDTextFileName);
    // The map and the identification last: a reader finds the image by them.
    for (const char* name : {CDDPFileManager::kChecksumFileName, CDDPFileManager::kDDPMSFileName,
                             CDDPFileManager::kDDPIDFileName})
        names.push_back(name);
    if (status == kStatusNoErr) {
        std::string list;
        // One name per line, the form in which FinishInterruptedExport reads the list back. It
        // travels inside the folder, so a later run knows which files belong to the image without
        // this call's arguments.
        for (const char* name : names)
            list += std::string(name) + "\n";
        const std::string listPath = FileSystem::Join(staging, kFilesetListName);
        std::ofstream file(listPath, std::ios::binary | std::ios::trunc);
        file << list;
        // Closing flushes the buffered text and marks the stream on failure, so it has to come
        // before the test of the stream.
        file.close();
        status = file ? AtomicReplace::SyncFile(listPath) : kStatusIOErr;
    }
    // The files are synced first, then the folder holding them, and only then is the folder
    // renamed: a ready folder must not appear before its content is on disk.
    for (std::size_t n = 0; status == kStatusNoErr && n < names.size(); ++n)
        status = AtomicReplace::SyncFile(FileSystem::Join(staging, names[n]));
    if (status == kStatusNoErr)
        status = AtomicReplace::SyncFile(staging);
    // The new image replaces the old one here, in one rename; moving its
    // files in is finished by the next export or import if this one stops.
    if (status == kStatusNoErr) {
        std::error_code error;
        // A rename onto a folder that still has files in it would fail; the call to
        // FinishInterruptedExport at the start has already cleared an earlier ready folder.
        std::filesystem::rename(staging, FileSystem::Join(inFolder, kReadyFolderName), error);
        if (error)
            status = kStatusIOErr;
    }
    if (status == kStatusNoErr)
        status = AtomicReplace::SyncFile(inFolder);
    if (status != kStatusNoErr) {
        std::filesystem::remove_all(staging, ignored);
        return status;
    }
    return FinishInterruptedExport(inFolder);
}

// Brings the folder to a settled state from wherever an export stopped: staged files are thrown
// away, a ready image is moved in. It can be repeated, since files already moved are skipped, and
// with neither folder present it changes nothing.
OSStatus CDDPImageWriter::FinishInterruptedExport(const std::string& inFolder)
{
    std::error_code ignored;
    std::filesystem::remove_all(FileSystem::Join(inFolder, kStagingFolderName), ignored);
    const std::string ready = FileSystem::Join(inFolder, kReadyFolderName);
    if (!FileSystem::IsFolder(ready))
        return kStatusNoErr;
    // The files of the new image, in the order they are moved in; only the
    // image's own names are taken from the list.
    const std::vector<const char*> known = {CDDPFileManager::kImageFileName,    CDDPFileManager::kPQFileName,
                                            CDDPFileManager::kCDTextFileName,   CDDPFileManager::kChecksumFileName,
                                            CDDPFileManager::kDDPMSFileName,    CDDPFileManager::kDDPIDFileName};
    std::vector<std::string> names;
    {
        std::ifstream list(FileSystem::Join(ready, kFilesetListName));
        // Unknown lines and repeated names are dropped. A list that cannot be opened yields no
        // names and is handled like an empty one.
        for (std::string line; std::getline(list, line);)
            if (std::any_of(known.begin(), known.end(), [&](const char* k) { return line == k; }) &&
                std::find(names.begin(), names.end(), line) == names.end())
                names.push_back(line);
    }
    if (names.empty()) {
        // A ready folder without its list is none of ours to finish.
        std::filesystem::remove_all(ready, ignored);
        return kStatusNoErr;
    }
    for (const std::string& name : names) {
        const std::string from = FileSystem::Join(ready, name);
        if (!FileSystem::Exists(from))
            continue; // moved in before the stop
        std::error_code error;
        std::filesystem::rename(from, FileSystem::Join(inFolder, name), error);
        if (error)
            return error.value() == ENOSPC ? kStatusDiskFull : kStatusIOErr;
    }
    // An old image's file that the new one has not (its CD-Text) is no part
    // of it.
    for (const char* name : known)
        if (std::find(names.begin(), names.end(), name) == names.end())
            std::filesystem::remove(FileSystem::Join(inFolder, name), ignored);
    // The ready folder goes last, because its list is what lets a later call resume. By this point
    // every listed file has left it.
    const OSStatus status = AtomicReplace::SyncFile(inFolder);
    std::filesystem::remove_all(ready, ignored);
    return status;
}

// Writes all files of the image into inFolder in the order of their dependencies: the records are
// checked before anything is written, the map needs the lengths of the subcode files, and the
// checksums need every other file finished. On failure the partial files stay for WriteImage to
// remove.
OSStatus CDDPImageWriter::WriteFileset(const std::string& inFolder, CXStream* inAudio, const CAudioCDTrackInfo& inDisc,
                                       const TPPArray<CAudioCDTrackInfo*>& inTracks, std::uint64_t inAudioFrames,
                                       bool inWithCDText)
{
    try {
        CDDPFileManager manager;
        OSStatus status = BuildRecords(manager, inDisc, inTracks, inAudioFrames, inWithCDText);
        if (status != kStatusNoErr)
            return status;
        const auto path = [&](const char* inName) { return FileSystem::Join(inFolder, inName); };

        CMD5Encoder::Digest imageDigest{};
        status = WriteAudio(path(CDDPFileManager::kImageFileName), inAudio, inAudioFrames, imageDigest);
        if (status != kStatusNoErr)
            return status;
        // Filled in by WriteFile and passed on to the map record as the stream's length in bytes.
        std::int64_t pqLength = 0;
        status = WriteFile(path(CDDPFileManager::kPQFileName),
                           [&](CFile* inFile) { return manager.WriteSUBCODESToFile(inFile); }, &pqLength);
        if (status != kStatusNoErr)
            return status;
        std::int64_t cdTextLength = 0;
        if (inWithCDText) {
            status = WriteFile(path(CDDPFileManager::kCDTextFileName),
                               [&](CFile* inFile) { return manager.WriteCDTEXTToFile(inFile); }, &cdTextLength);
            if (status != kStatusNoErr)
                return status;
        }

        // The map: subcode streams in bytes, the audio image in sectors with
        // the first track's index 01 as its pre-gap.
        CDDPFileManager::DDPMSRecord record;
        status = CDDPFileManager::InitDDPMSSubcodeRecord(record, static_cast<std::uint64_t>(pqLength), 0,
                                                         CDDPFileManager::kSubcodePQ, CDDPFileManager::kPQFileName, 0);
        if (status != kStatusNoErr)
            return status;
        manager.AddDDPMSRecord(record);
        if (inWithCDText) {
            status = CDDPFileManager::InitDDPMSSubcodeRecord(record, static_cast<std::uint64_t>(cdTextLength), 0,
                                                             CDDPFileManager::kSubcodeCDText,
                                                             CDDPFileManager::kCDTextFileName, 0);
            if (status != kStatusNoErr)
                return status;
            manager.AddDDPMSRecord(record);
        }
        // mImageSectors and mFirstIndexSectors come from BuildRecords and include the lead-in,
        // matching the file WriteAudio produced.
        status = CDDPFileManager::InitDDPMSMainRecord(record, CDDPFileManager::kStreamTypeD0, mImageSectors,
                                                      mFirstIndexSectors, CDDPFileManager::kImageFileName, 0);
        if (status != kStatusNoErr)
            return status;
        manager.AddDDPMSRecord(record);
        status = WriteFile(path(CDDPFileManager::kDDPMSFileName),
                           [&](CFile* inFile) { return manager.WriteDDPMSToFile(inFile); }, nullptr);
        if (status == kStatusNoErr)
            status = WriteFile(path(CDDPFileManager::kDDPIDFileName),
                               [&](CFile* inFile) { return manager.WriteDDPIDToFile(inFile); }, nullptr);
        if (status != kStatusNoErr)
            return status;

        // The checksum text over every file of the image, one line each; the
        // audio image's digest was made while it was written.
        return WriteFile(
            path(CDDPFileManager::kChecksumFileName),
            [&](CFile* inFile) -> OSStatus {
                const std::string imageLine =
                    CMD5Encoder::ToHex(imageDigest) + " - " + CDDPFileManager::kImageFileName;
                inFile->WriteBlock(imageLine.data(), static_cast<std::int64_t>(imageLine.size()));
                // These files are opened again and digested from disk, which works because
                // WriteFile has closed each of them. The checksum file itself is not listed.
                for (const char* name : {CDDPFileManager::kPQFileName, CDDPFileManager::kCDTextFileName,
                                         CDDPFileManager::kDDPMSFileName, CDDPFileManager::kDDPIDFileName}) {
                    // This compares addresses, not characters; it holds because the list takes its
                    // pointer from the same constant.
                    if (name == CDDPFileManager::kCDTextFileName && !inWithCDText)
                        continue;
                    CFile file(FSRef{path(name)});
                    OSStatus result = file.OpenDataFork(1);
                    if (result == kStatusNoErr) {
                        // A new encoder for each file keeps one file's bytes out of the next
                        // digest.
                        CMD5Encoder encoder;
                        result = encoder.AppendEncode(&file, inFile);
                        file.CloseDataFork();
                    }
                    if (result != kStatusNoErr)
                        return result;
                }
                return kStatusNoErr;
            },
            nullptr);
    } catch (const LException& error) {
        // Returned as a status, the error lets WriteImage go on to delete the staging folder; an
        // exception passing through would skip that step.
        return error.GetErrorCode();
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
}
