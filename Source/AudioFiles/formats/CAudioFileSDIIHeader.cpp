/*
 * Keeps the header of Sound Designer II files, which lives in resources while the data fork holds
 * samples from byte 0. InitializeAudioFilePrms turns the parameters into three texts and a loop
 * record, which Save and SaveTo put into the fork; Load reads them back and derives the frame
 * count from the data fork's length. Markers, regions and CD information travel separately through
 * SaveAppChunk and LoadAppChunk. Each operation works on a ForkSession's resources in memory, and
 * changes reach the open fork only through Store. A session is closed before the next one opens
 * the same file.
 */
#include "CAudioFileSDIIHeader.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <memory>
#include <new>

#include "AppleDouble.h"
#include "AudioFormatStatus.h"
#include "CAppError.h"
#include "CAppSpecificChunk.h"
#include "CAudioFilePrms.h"
#include "CAudioLoop.h"
#include "CByteReader.h"
#include "CByteWriter.h"
#include "CFile.h"
#include "CPhysicalFile.h"
#include "CResourceFork.h"
#include "FileSystem.h"
#include "LException.h"
#include "LString.h"
#include "SampleRateLimits.h"
#include "StatusCodes.h"
#include "StoredName.h"
#include "TextEncoding.h"

namespace {

constexpr std::int16_t kReadPermission = 1;
constexpr std::int16_t kReadWritePermission = 3;
// The status of a file that has no resource fork. Open answers it by creating an empty fork when
// writing, and CopyForeignChunksTo takes it to mean that there is nothing to copy.
constexpr OSStatus kResFileNotFound = -193;

// Sizes of new format resources: a length byte and one character, or a
// length byte and the rate text in 12 bytes.
constexpr std::size_t kShortStringSize = 2;
constexpr std::size_t kRateStringSize = 12;
// Six digits are the most that fit: "999999.0000" has 11 characters, which with the length byte
// fill the 12 bytes of kRateStringSize exactly.
constexpr double kMaxRateIntegerPart = 999999.0;

constexpr std::uint16_t kMarkersVersion = 1;
// Written into each marker record and skipped when reading, as are the region tags and
// kRegionsHeadField below.
constexpr std::uint16_t kMarkerRecordTag = 0x5F6E;
constexpr std::uint16_t kRegionsVersion = 1;
constexpr std::uint32_t kRegionsHeadField = 12;
constexpr std::uint32_t kRegionRecordTag1 = 0x035CBAF0;
constexpr std::uint32_t kRegionRecordTag2 = 0x035CBA30;
// The count is stored in 16 bits and read back as a signed number. A count of 0x8000 would return
// as -32768 and be taken for no markers.
constexpr std::size_t kMaxMarkers = 0x7FFF;

const char* const kSampleSizeName = "sample-size";
const char* const kSampleRateName = "sample-rate";
const char* const kChannelsName = "channels";
const char* const kLoopName = "Loops";

// The resource fork of one file, open for the length of one operation: it
// is closed (and, when it was changed, written to the companion) when the
// session ends, also after a failure.
class ForkSession {
public:
    // The session does not own the file, which has to outlive it because the destructor still uses
    // it.
    explicit ForkSession(CFile* inFile) : mFile(inFile) {}
    // A copy would close the same fork a second time.
    ForkSession(const ForkSession&) = delete;
    ForkSession& operator=(const ForkSession&) = delete;
    // The status of this close is lost, so the writing methods call Close themselves and answer
    // its failure; the destructor covers the early returns.
    ~ForkSession() { Close(); }

    // Opens and reads the fork. For writing, a file without a resource fork
    // gets an empty one first. A damaged fork answers -199 and is never
    // written over.
    OSStatus Open(std::int16_t inPermission)
    {
        OSStatus status = mFile->OpenResourceFork(inPermission);
        // An end-of-file status can mean that the companion is not in the AppleDouble form. The
        // bare form is tried before the fork counts as unreadable.
        if (status == kStatusEndOfFile)
            status = OpenBareCompanion(inPermission);
        // A fork is created only for writing and only beside a file that is on disk. A reader gets
        // the not-found status back and leaves the disk as it was.
        if (status == kResFileNotFound && inPermission != kReadPermission && mFile->ExistsOnDisk()) {
            status = AppleDouble::WriteResourceFork(mFile->GetFileRef().path, {});
            if (status == kStatusNoErr)
                status = mFile->OpenResourceFork(inPermission);
        }
        if (status != kStatusNoErr)
            return status;
        // A bare image is parsed from memory with no fork open, so mOpen stays false and Close has
        // nothing to do.
        if (mReadOnlyImage)
            return fork.Read(mBareImage);
        // Set before the fork is parsed, so that a fork that opens but cannot be read is still
        // closed.
        mOpen = true;
        return fork.ReadFromOpenFork(mFile->GetResourceForkRefNum());
    }
    // Puts the changed resources into the open fork.
    OSStatus Store() { return fork.WriteToOpenFork(mFile->GetResourceForkRefNum()); }
    // Can be called more than once: only the first call after a successful open closes the fork.
    // Later calls, the destructor's among them, answer 0.
    OSStatus Close()
    {
        if (!mOpen)
            return kStatusNoErr;
        // Cleared before the close, so that a close that fails is not tried again by the
        // destructor.
        mOpen = false;
        return mFile->CloseResourceFork();
    }

    // The resources in memory, filled by Open and changed by the caller. Leaving out Store
    // discards the changes.
    CResourceFork fork;

private:
    // A companion that holds a bare resource fork (as libsndfile writes it)
    // is read as it is; before a write it becomes an AppleDouble companion
    // holding that fork.
    OSStatus OpenBareCompanion(std::int16_t inPermission)
    {
        std::vector<std::uint8_t> bytes;
        // When the companion is not a bare fork either, the caller gets the same end-of-file
        // status that led here.
        if (CResourceFork::ReadBareCompanion(mFile->GetFileRef().path, bytes) != kStatusNoErr)
            return kStatusEndOfFile;
        // Reading converts nothing on disk; the bytes are kept in mBareImage for Open to parse.
        if (inPermission == kReadPermission) {
            mReadOnlyImage = true;
            mBareImage = std::move(bytes);
            return kStatusNoErr;
        }
        // The new companion gets a Finder info entry of zeros, as the bare form has none to take
        // over, and the old bytes unchanged as its resource fork.
        const std::vector<AppleDouble::Entry> entries{
            AppleDouble::Entry{AppleDouble::kFinderInfoEntry, std::vector<std::uint8_t>(AppleDouble::kFinderInfoSize, 0)},
            AppleDouble::Entry{AppleDouble::kResourceForkEntry, std::move(bytes)}};
        if (const OSStatus status = AppleDouble::WriteEntries(mFile->GetFileRef().path, entries);
            status != kStatusNoErr)
            return status;
        // With the companion rewritten, the ordinary open can now succeed, and the session goes on
        // as for any other file.
        return mFile->OpenResourceFork(inPermission);
    }

    CFile* mFile;
    // True when the fork came from a bare companion opened for reading. There is then no open fork
    // behind the session.
    bool mReadOnlyImage = false;
    std::vector<std::uint8_t> mBareImage;
    bool mOpen = false;
};

// Gives the existing resource the data, or adds a new one.
OSStatus PutResource(CResourceFork& ioFork, OSType inType, std::int16_t inID, const std::string& inName,
                     std::vector<std::uint8_t> inData)
{
    // The name is passed on only when the resource is added, not when an existing one gets new
    // data.
    if (ioFork.Find(inType, inID) != nullptr)
        return ioFork.SetData(inType, inID, std::move(inData));
    return ioFork.Add(inType, inID, &inName, std::move(inData));
}

// A length-byte string resource; a new one has a fixed size.
OSStatus PutString(CResourceFork& ioFork, std::int16_t inID, const char* inName, const std::string& inText,
                   std::size_t inNewSize)
{
    // One length byte can count at most 255 characters, so a longer text is cut.
    const std::size_t length = std::min<std::size_t>(inText.size(), 255);
    std::vector<std::uint8_t> data;
    data.push_back(static_cast<std::uint8_t>(length));
    data.insert(data.end(), inText.begin(), inText.begin() + static_cast<std::ptrdiff_t>(length));
    // Only a new resource is padded. "44100.0000" makes 1 + 10 = 11 bytes and gets one zero to
    // reach 12, while an existing resource is set to the 11 bytes alone.
    if (ioFork.Find(CAudioFileSDIIHeader::kStringType, inID) == nullptr && data.size() < inNewSize)
        data.resize(inNewSize, 0);
    return PutResource(ioFork, CAudioFileSDIIHeader::kStringType, inID, inName, std::move(data));
}

// The text of a length-byte string resource, cut to the bytes it holds.
bool GetString(const CResourceFork& inFork, std::int16_t inID, std::string& outText)
{
    // False means only that the resource is missing. One without any bytes answers true with an
    // empty text, which the caller then judges like any other value.
    const CResourceFork::Resource* resource = inFork.Find(CAudioFileSDIIHeader::kStringType, inID);
    if (resource == nullptr)
        return false;
    outText.clear();
    if (!resource->data.empty()) {
        // The length byte may claim more than the resource holds: a length of 10 in a resource of
        // 5 bytes gives the 4 characters that are there.
        const std::size_t length = std::min<std::size_t>(resource->data[0], resource->data.size() - 1);
        outText.assign(reinterpret_cast<const char*>(resource->data.data() + 1), length);
    }
    return true;
}

// The decimal digits at the start of a text ("44100.0000" gives 44100),
// saturated at the largest 32-bit value.
std::uint32_t LeadingInteger(const std::string& inText)
{
    // A text that does not start with a digit gives 0.
    std::uint64_t value = 0;
    for (const char c : inText) {
        if (c < '0' || c > '9')
            break;
        // Capping at every digit keeps the next multiplication by 10 far inside 64 bits, however
        // long the text is.
        value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(c - '0'),
                                        std::numeric_limits<std::uint32_t>::max());
    }
    return static_cast<std::uint32_t>(value);
}

std::uint32_t Clamp32(std::uint64_t inValue)
{
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(inValue, std::numeric_limits<std::uint32_t>::max()));
}

// The Mac OS clock: local time in seconds since 1 January 1904.
std::uint32_t MacSecondsNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // The offset from UTC includes daylight saving time, so the result is the local clock reading
    // that the Mac OS epoch calls for. The cast keeps the low 32 bits.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(now) + local.tm_gmtoff + FileSystem::kMacEpochOffset);
}

// A stored Mac Roman name as the record's UTF-8 length-byte string.
LStr255 NameFromStored(const std::uint8_t* inBytes, std::size_t inLength)
{
    return LStr255::FromUTF8Bytes(MacRomanToUTF8(std::string_view(reinterpret_cast<const char*>(inBytes), inLength)));
}

std::string StoredFromName(const unsigned char* inName)
{
    // Callers convert a name before they measure or cut it, so stored lengths count Mac Roman
    // bytes: an accented e is one byte there but two in UTF-8.
    return UTF8ToMacRoman(NameText(inName));
}

// Runs the filling or reading of a resource body: a thrown status is logged
// under inWhere and answered (16-bit), no memory as -108.
template <typename Body>
OSStatus Guarded(const char* inWhere, Body&& inBody)
{
    // Lets the bodies throw from any depth while their callers see only status codes. Exceptions
    // of other types pass through.
    try {
        return inBody();
    } catch (const LException& inException) {
        DoErrorDebug(inWhere, inException.GetErrorCode());
        return ToShortStatus(inException.GetErrorCode());
    } catch (const std::bad_alloc&) {
        DoErrorDebug(inWhere, kStatusMemFull);
        return kStatusMemFull;
    }
}

} // namespace

// ---- The header image --------------------------------------------------------------------

CFile* CAudioFileSDIIHeader::DiskFile() const
{
    // A file set on this header takes precedence over the physical file's own. With neither, the
    // answer is null, which the entry points test before they use it.
    if (mDiskFile != nullptr)
        return mDiskFile;
    return GetPhysicalFile() != nullptr ? GetPhysicalFile()->GetOrgFile() : nullptr;
}

OSStatus CAudioFileSDIIHeader::InitializeAudioFilePrms(CAudioFilePrms* inPrms)
{
    const CAudioFilePrms* prms = AdoptAudioFilePrms(inPrms);
    if (prms == nullptr)
        return kStatusMissingObject;

    // The text is the number of whole bytes that a sample takes, so 12 bits are stored as "2" and
    // 20 bits as "3". Reading gives the full width back, 16 and 24.
    const std::uint16_t bits = prms->GetBitPerSample();
    if (bits <= 8)
        mSampleSizeText = "1";
    else if (bits <= 16)
        mSampleSizeText = "2";
    else if (bits <= 24)
        mSampleSizeText = "3";
    else if (bits <= 32)
        mSampleSizeText = "4";
    else
        DoErrorDebug("Bits per sample not supported in CAudioFile::InitSDIIChunks()", kStatusGeneralFailure);

    // The integer part of the rate (at most 6 digits, so that a new resource
    // holds it), then ".0000".
    const double rate = prms->GetSamplingFreq();
    // The fraction is dropped, so 22254.5 becomes "22254.0000". A rate that is not finite becomes
    // 0, because converting it to an integer would be undefined.
    const double integerPart = std::isfinite(rate) ? std::clamp(std::trunc(rate), 0.0, kMaxRateIntegerPart) : 0.0;
    mSampleRateText = std::to_string(static_cast<std::uint32_t>(integerPart)) + ".0000";

    mChannelsText = prms->GetNumOfChannels() == 1 ? "1" : "2";

    // The positions are copied even without a loop; the number of loops decides whether a reader
    // uses them.
    mLoop.start = prms->GetLoopStart();
    mLoop.end = prms->GetLoopEnd();
    switch (static_cast<std::int16_t>(prms->GetLoopType())) {
    case kLoopForward:
        mLoop.numberOfLoops = 1;
        mLoop.mode = kLoopModeForward;
        break;
    case kLoopAlternate:
        mLoop.numberOfLoops = 1;
        mLoop.mode = kLoopModeAlternate;
        break;
    default:
        // Zero loops marks the loop as absent. The mode can keep its earlier value, since
        // ReadFormatResources does not look at it in that case.
        mLoop.numberOfLoops = 0;
        break;
    }
    return kStatusNoErr;
}

// ---- The format resources ------------------------------------------------------------------

OSStatus CAudioFileSDIIHeader::WriteFormatResources(CFile* inFile)
{
    ForkSession session(inFile);
    // From here on each step runs only if the one before succeeded. The changes stay in memory
    // until Store, so a failed step leaves the resources of an existing fork as they were.
    OSStatus status = session.Open(kReadWritePermission);
    if (status == kStatusNoErr)
        status = PutString(session.fork, kSampleSizeID, kSampleSizeName, mSampleSizeText, kShortStringSize);
    if (status == kStatusNoErr)
        status = PutString(session.fork, kSampleRateID, kSampleRateName, mSampleRateText, kRateStringSize);
    if (status == kStatusNoErr)
        status = PutString(session.fork, kChannelsID, kChannelsName, mChannelsText, kShortStringSize);
    if (status == kStatusNoErr) {
        std::vector<std::uint8_t> record;
        CByteWriter writer(record);
        // The big-endian fields make 22 bytes: the number of loops at byte 6, the start at 8, the
        // end at 12 and the mode at 18. ReadFormatResources relies on these positions. The
        // numbered fields are written back with the values that mLoop holds.
        writer.BE16(mLoop.field0);
        writer.BE16(mLoop.field1);
        writer.BE16(mLoop.field2);
        writer.BE16(static_cast<std::uint16_t>(mLoop.numberOfLoops));
        writer.BE32(mLoop.start);
        writer.BE32(mLoop.end);
        writer.BE16(mLoop.field16);
        writer.BE16(mLoop.mode);
        writer.BE16(mLoop.field20);
        // Fills the record up to its fixed size behind the 22 bytes written so far.
        writer.Zeros(kLoopRecordSize - writer.Size());
        status = PutResource(session.fork, kLoopType, kLoopID, kLoopName, std::move(record));
    }
    if (status == kStatusNoErr)
        status = session.Store();
    // A fork that cannot be written back is a failed save.
    const OSStatus closed = session.Close();
    // The first failure is the one answered. After a failed open the close above does nothing and
    // answers 0.
    return status != kStatusNoErr ? status : closed;
}

OSStatus CAudioFileSDIIHeader::Save()
{
    // Null keeps the current record and rebuilds the texts and the loop, so that parameters
    // changed since the last call reach the file.
    InitializeAudioFilePrms(nullptr);
    CFile* file = DiskFile();
    const OSStatus status = file != nullptr ? WriteFormatResources(file) : kStatusNilPointer;
    if (status != kStatusNoErr)
        DoErrorDebug("CAudioFileSDIIHeader::Save FAILED", status);
    return ToShortStatus(status);
}

OSStatus CAudioFileSDIIHeader::SaveTo(CFile* inFile)
{
    InitializeAudioFilePrms(nullptr);
    // Writes into the given file and not into DiskFile. Only its resource fork is touched, because
    // the format has no header bytes in front of the samples.
    const OSStatus status = inFile != nullptr ? WriteFormatResources(inFile) : kStatusNilPointer;
    if (status != kStatusNoErr)
        DoErrorDebug("CAudioFileSDIIHeader::SaveTo FAILED", status);
    return ToShortStatus(status);
}

// Checks all three format texts before it changes any parameter, so a refused file leaves the
// record as it was. TakeSDIIResources has already made sure that the parameters and the disk file
// exist.
OSStatus CAudioFileSDIIHeader::ReadFormatResources(const CResourceFork& inFork)
{
    CAudioFilePrms* prms = GetAudioFilePrms();
    std::string text;
    if (!GetString(inFork, kSampleSizeID, text))
        return kStatusSDIIResourceMissing;
    std::uint16_t bits = 0;
    // The text has to match exactly. It counts bytes per sample, so "16" is refused although it
    // looks like a width in bits.
    if (text == "1")
        bits = 8;
    else if (text == "2")
        bits = 16;
    else if (text == "3")
        bits = 24;
    else if (text == "4")
        bits = 32;
    else
        return kStatusBadBitsPerSample;

    if (!GetString(inFork, kSampleRateID, text))
        return kStatusSDIIResourceMissing;
    // Only the digits before the point count: "44100.0000" gives 44100.
    const std::uint32_t rate = LeadingInteger(text);
    if (!SampleRateLimits::IsUsable(rate))
        return kStatusBadSampleRate;

    if (!GetString(inFork, kChannelsID, text))
        return kStatusSDIIResourceMissing;
    const std::uint32_t channels = LeadingInteger(text);
    if (channels != 1 && channels != 2)
        return kStatusBadNumOfChannels;

    prms->SetBitPerSample(bits);
    // The resources give only a sample's width, so four bytes are taken as integers.
    prms->Set32BitsAreFloats(0);
    prms->SetSamplingFreq(static_cast<float>(rate));
    prms->SetNumOfChannels(static_cast<std::uint16_t>(channels));
    const std::uint64_t bytesPerSample = bits / 8;
    // No resource holds the length; it follows from the size of the data fork. For 16-bit stereo,
    // 1000003 bytes give 500001 samples and 250000 frames, and the incomplete frame at the end is
    // dropped.
    const std::uint64_t dataBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(DiskFile()->GetLength(), 0));
    const std::uint64_t samples = bytesPerSample != 0 ? dataBytes / bytesPerSample : 0;
    const std::uint32_t frames = Clamp32(samples / channels);
    prms->SetNumOfFrames(frames);

    // The loop resource is optional. Without it the reader gets zero bytes, and the file loads as
    // one without a loop.
    const CResourceFork::Resource* loop = inFork.Find(kLoopType, kLoopID);
    std::int16_t numberOfLoops = 0;
    CByteReader reader(loop != nullptr ? loop->data.data() : nullptr, loop != nullptr ? loop->data.size() : 0,
                       kStatusEndOfFile);
    // A record too short to hold the mode counts as no loop.
    if (reader.Has(20)) {
        // Steps over three 16-bit fields to the number of loops at byte 6. The 20 bytes checked
        // above also cover the later reads, which end with the mode at bytes 18 and 19.
        reader.Skip(6);
        numberOfLoops = static_cast<std::int16_t>(reader.BE16());
    }
    // Without a loop the range is set to the whole sound, whatever positions the record holds.
    if (numberOfLoops < 1) {
        prms->SetLoopType(static_cast<std::uint16_t>(kLoopNone));
        prms->SetLoopStart(0);
        prms->SetLoopEnd(frames);
    } else {
        // The reader stands at byte 8 here, so the start has to be read before the end. The
        // positions are stored unchecked; Load fits them to the frames afterwards.
        prms->SetLoopStart(reader.BE32());
        prms->SetLoopEnd(reader.BE32());
        // Passes the field at byte 16 to reach the mode at byte 18.
        reader.Skip(2);
        const std::uint16_t mode = reader.BE16();
        // An unknown mode gives no loop type but keeps the positions just read.
        const std::int16_t type =
            mode == kLoopModeForward ? kLoopForward : (mode == kLoopModeAlternate ? kLoopAlternate : kLoopNone);
        prms->SetLoopType(static_cast<std::uint16_t>(type));
    }
    return kStatusNoErr;
}

OSStatus CAudioFileSDIIHeader::TakeSDIIResources()
{
    CFile* file = DiskFile();
    if (file == nullptr || GetAudioFilePrms() == nullptr)
        return ToShortStatus(kStatusNilPointer);
    ForkSession session(file);
    OSStatus status = session.Open(kReadPermission);
    if (status == kStatusNoErr)
        status = ReadFormatResources(session.fork);
    // Nothing was written, so the status of the close has no bearing on the result.
    session.Close();
    return status;
}

OSStatus CAudioFileSDIIHeader::TakeSDIISoundData()
{
    // The samples start at the first byte of the data fork.
    mSoundStartMarker = 0;
    return kStatusNoErr;
}

OSStatus CAudioFileSDIIHeader::Load()
{
    CAudioFilePrms* prms = GetAudioFilePrms();
    OSStatus status = DiskFile() != nullptr && prms != nullptr ? kStatusNoErr : kStatusNilPointer;
    if (status == kStatusNoErr)
        status = TakeSDIIResources();
    if (status == kStatusNoErr)
        status = TakeSDIISoundData();
    if (status != kStatusNoErr) {
        DoErrorDebug("CAudioFileSDIIHeader::Load FAILED", status);
        return ToShortStatus(status);
    }
    // Needs the frame count that TakeSDIIResources has set, so it cannot run earlier.
    FitLoopToFrames(*prms);
    // The codec takes its byte order from the parameters, and this format's samples are
    // big-endian.
    prms->SetByteOrder(kByteOrderBigEndian);
    return kStatusNoErr;
}

// ---- The application resources ---------------------------------------------------------------

OSStatus CAudioFileSDIIHeader::FillMarkersDataChunk(CAppSpecificChunk* inChunk)
{
    if (inChunk == nullptr)
        return ToShortStatus(kStatusNilPointer);
    const ArrayIndex count = inChunk->GetMarkersCount();
    // A larger count would not survive the signed 16-bit field, so the save fails before anything
    // is written.
    if (count > kMaxMarkers) {
        DoErrorDebug("CAudioFileSDIIHeader::FillDataChunk FAILED", kErrAssertion);
        return ToShortStatus(kErrAssertion);
    }
    // The body grows in a local buffer and replaces mMarkersBody only when it is complete, so a
    // failure halfway leaves no partial body there.
    return Guarded("CAudioFileSDIIHeader::FillDataChunk FAILED", [&]() -> OSStatus {
        std::vector<std::uint8_t> body;
        CByteWriter writer(body);
        // The head takes 2 + 4 + 2 = 8 bytes and is written for an empty list too. Saving a
        // document without markers thus replaces the old markers by a count of 0.
        writer.BE16(kMarkersVersion);
        writer.BE32(0);
        writer.BE16(static_cast<std::uint16_t>(count));
        // Markers are numbered from 1 in the chunk, and the same number goes into the record.
        for (ArrayIndex index = 1; index <= count; ++index) {
            MarkerPositionParams marker;
            LException::ThrowIfError(inChunk->GetMarkerData(index, marker));
            const std::string name = StoredFromName(marker.name);
            // A record is 20 bytes and then the name without padding, so a marker named "Intro"
            // takes 25 bytes. The position is at byte 4 and the name length at byte 16, where
            // ReadMarkersDataChunk expects them.
            writer.BE16(1);
            writer.BE16(1);
            writer.BE32(marker.position);
            writer.BE32(0);
            writer.BE16(kMarkerRecordTag);
            writer.BE16(static_cast<std::uint16_t>(index));
            writer.BE32(static_cast<std::uint32_t>(name.size()));
            writer.Bytes(name.data(), name.size());
        }
        mMarkersBody = std::move(body);
        return kStatusNoErr;
    });
}

OSStatus CAudioFileSDIIHeader::FillRegionsDataChunk(CAppSpecificChunk* inChunk)
{
    if (inChunk == nullptr)
        return ToShortStatus(kStatusNilPointer);
    const ArrayIndex count = inChunk->GetRegionsCount();
    return Guarded("CAudioFileSDIIHeader::FillDataChunk FAILED", [&]() -> OSStatus {
        std::vector<std::uint8_t> body;
        CByteWriter writer(body);
        // The head takes 18 bytes: the version, the head field, the record size, the time and the
        // count.
        writer.BE16(kRegionsVersion);
        writer.BE32(kRegionsHeadField);
        writer.BE32(static_cast<std::uint32_t>(kRegionRecordSize));
        writer.BE32(MacSecondsNow());
        // The stored count is one more than the number of regions, so 3 regions are written as 4.
        writer.BE32(count + 1);
        for (ArrayIndex index = 1; index <= count; ++index) {
            AudioRegionParams region;
            LException::ThrowIfError(inChunk->GetRegionData(index, region));
            std::string name = StoredFromName(region.name);
            // Cutting after the conversion cannot split a character, because Mac Roman uses one
            // byte for each.
            name.resize(std::min(name.size(), kRegionNameLength));
            // Six 32-bit fields make 24 bytes, followed by the length byte and a name field of
            // fixed size. Equal record sizes let the reader step through without a count.
            writer.BE32(index);
            writer.BE32(region.start);
            writer.BE32(region.end);
            writer.BE32(0);
            writer.BE32(kRegionRecordTag1);
            writer.BE32(kRegionRecordTag2);
            writer.U8(static_cast<std::uint8_t>(name.size()));
            writer.Bytes(name.data(), name.size());
            // Fills the name field, so that the next record starts at its fixed distance.
            writer.Zeros(kRegionNameLength - name.size());
        }
        mRegionsBody = std::move(body);
        return kStatusNoErr;
    });
}

OSStatus CAudioFileSDIIHeader::ReadMarkersDataChunk(const void* inBody, unsigned long inLength,
                                                    CAppSpecificChunk* ioRecord)
{
    if (inBody == nullptr || ioRecord == nullptr)
        return ToShortStatus(kStatusNilPointer);
    // Cleared before anything is read, so a body that fails halfway leaves the markers added up to
    // then. LoadAppChunk discards the whole record in that case.
    ioRecord->ClearMarkersData();
    CByteReader reader(inBody, inLength, kStatusEndOfFile);
    return Guarded("CAudioFileSDIIHeader::ReadDataChunk FAILED", [&]() -> OSStatus {
        const std::uint16_t version = reader.BE16();
        reader.BE32();
        const auto count = static_cast<std::int16_t>(reader.BE16());
        // Another version, or a count that is zero or negative, loads as no markers and is not an
        // error.
        if (version != kMarkersVersion || count <= 0)
            return kStatusNoErr;
        // The count asks for at least this many bytes.
        if (static_cast<std::uint64_t>(count) * kMarkerRecordSize > reader.Remaining())
            LException::Throw(kStatusEndOfFile);
        for (std::int16_t index = 0; index < count; ++index) {
            // Passes the two leading 16-bit fields. Together with the 8 bytes skipped after the
            // position this mirrors the 20-byte record of FillMarkersDataChunk.
            reader.Skip(4);
            MarkerPositionParams marker;
            marker.position = reader.BE32();
            reader.Skip(8);
            const std::uint32_t nameLength = reader.BE32();
            // The record's names are length-byte strings, which cannot hold more than 255
            // characters.
            if (nameLength > 255)
                LException::Throw(kStatusBadArgument);
            // Has to come before the name is converted, because the conversion reads straight from
            // the buffer at the current position.
            reader.Need(nameLength);
            const LStr255 name = NameFromStored(reader.Here(), nameLength);
            reader.Skip(nameLength);
            // The file stores no channel for a marker, so each one read gets the same code.
            marker.channelCode = 2;
            // Points into the local string, which has to stay alive until AddMarkerData has
            // returned.
            marker.name = name.GetStringPtr();
            LException::ThrowIfError(ioRecord->AddMarkerData(marker));
        }
        return kStatusNoErr;
    });
}

OSStatus CAudioFileSDIIHeader::ReadRegionsDataChunk(const void* inBody, unsigned long inLength,
                                                    CAppSpecificChunk* ioRecord)
{
    if (inBody == nullptr || ioRecord == nullptr)
        return ToShortStatus(kStatusNilPointer);
    // As with the markers, the old regions go first, also when the version below is not known.
    ioRecord->ClearRegionsData();
    CByteReader reader(inBody, inLength, kStatusEndOfFile);
    return Guarded("CAudioFileSDIIHeader::ReadDataChunk FAILED", [&]() -> OSStatus {
        // Asks for the whole head at once, so a resource shorter than that fails even if its
        // version could be read.
        reader.Need(kRegionsHeadSize);
        const std::uint16_t version = reader.BE16();
        // The version has already taken 2 bytes of the head.
        reader.Skip(kRegionsHeadSize - 2);
        if (version != kRegionsVersion)
            return kStatusNoErr;
        // Whole records up to the end of the resource; the head's count is not used.
        while (reader.Has(kRegionRecordSize)) {
            reader.Skip(4);
            AudioRegionParams region;
            region.start = reader.BE32();
            region.end = reader.BE32();
            // Passes the zero field and the two record tags, 3 times 4 bytes.
            reader.Skip(12);
            const std::size_t stored = reader.U8();
            // The length byte can say more than the field holds. The limit keeps the name inside
            // its own record.
            const std::size_t length = std::min(stored, kRegionNameLength);
            const LStr255 name = NameFromStored(reader.Here(), length);
            // Skips the whole field and not just the name, as the next record starts behind the
            // padding.
            reader.Skip(kRegionNameLength);
            region.name = name.GetStringPtr();
            LException::ThrowIfError(ioRecord->AddRegionData(region));
        }
        return kStatusNoErr;
    });
}

OSStatus CAudioFileSDIIHeader::WriteApplicationResources(CFile* inFile, CAppSpecificChunk* inChunk)
{
    // Both bodies are built before the fork is opened, so a failure here leaves the file
    // untouched. A null chunk also ends here, with the status from FillMarkersDataChunk, and is
    // not used further down.
    OSStatus status = FillMarkersDataChunk(inChunk);
    if (status == kStatusNoErr && inChunk->GetRegionsCount() > 0)
        status = FillRegionsDataChunk(inChunk);
    if (status != kStatusNoErr)
        return status;
    if (mMarkersBody.empty() || (inChunk->GetRegionsCount() > 0 && mRegionsBody.empty()))
        return kErrAssertion;

    ForkSession session(inFile);
    status = session.Open(kReadWritePermission);
    if (status == kStatusNoErr)
        status = PutResource(session.fork, kMarkersType, kMarkersID, std::string(), mMarkersBody);
    if (status == kStatusNoErr) {
        // Without regions the old resource has to go, or the next load would bring the deleted
        // regions back.
        if (inChunk->GetRegionsCount() == 0) {
            session.fork.Remove(kRegionsType, kRegionsID);
        } else {
            status = PutResource(session.fork, kRegionsType, kRegionsID, std::string(), mRegionsBody);
        }
    }
    // Markers and regions are stored together: if either could not be put in place, neither goes
    // to the fork.
    if (status == kStatusNoErr)
        status = session.Store();
    const OSStatus closed = session.Close();
    return status != kStatusNoErr ? status : closed;
}

namespace {

// The resources the program writes from the document: the format, the loop,
// the markers, the regions and the CD information.
bool IsProgramsResource(OSType inType, std::int16_t inID)
{
    // String resources are told apart by ID, so strings under other IDs count as foreign and are
    // copied. The remaining types belong to the program under every ID.
    switch (inType) {
    case CAudioFileSDIIHeader::kStringType:
        return inID == CAudioFileSDIIHeader::kSampleSizeID || inID == CAudioFileSDIIHeader::kSampleRateID ||
               inID == CAudioFileSDIIHeader::kChannelsID;
    case CAudioFileSDIIHeader::kLoopType:
    case CAudioFileSDIIHeader::kMarkersType:
    case CAudioFileSDIIHeader::kRegionsType:
    case CAudioFileSDIIHeader::kDiscInfoType:
    case CAudioFileSDIIHeader::kTrackInfoType:
        return true;
    default:
        return false;
    }
}

} // namespace

OSStatus CAudioFileSDIIHeader::CopyForeignChunksTo(CAudioFileHeader& ioDestination, bool& outCopied)
{
    outCopied = false;
    // Resources can only go to another Sound Designer II header. For any other format there is
    // nothing to copy, which is a success.
    auto* destination = dynamic_cast<CAudioFileSDIIHeader*>(&ioDestination);
    if (destination == nullptr)
        return kStatusNoErr;
    CFile* sourceFile = DiskFile();
    CFile* targetFile = destination->DiskFile();
    if (sourceFile == nullptr || targetFile == nullptr)
        return ToShortStatus(kStatusNilPointer);
    ForkSession source(sourceFile);
    OSStatus status = source.Open(kReadPermission);
    if (status == kResFileNotFound || status == kStatusEndOfFile)
        return kStatusNoErr; // no resource fork: nothing besides the sound
    if (status != kStatusNoErr)
        return status;
    std::vector<CResourceFork::Resource> others;
    for (const CResourceFork::Resource& resource : source.fork.GetResources())
        if (!IsProgramsResource(resource.type, resource.id))
            others.push_back(resource);
    // Closed before the target is opened, so the two forks are not open at the same time.
    source.Close();
    if (others.empty())
        return kStatusNoErr;

    ForkSession target(targetFile);
    status = target.Open(kReadWritePermission);
    for (CResourceFork::Resource& resource : others) {
        if (status != kStatusNoErr)
            break;
        // A resource that the new file already has under this type and ID is kept as it is.
        if (target.fork.Find(resource.type, resource.id) != nullptr)
            continue;
        // Only the data is moved out; the type, ID and attributes of the entry are still needed
        // below.
        status = target.fork.Add(resource.type, resource.id, resource.hasName ? &resource.name : nullptr,
                                 std::move(resource.data));
        if (status != kStatusNoErr)
            break;
        // Add takes no attributes, so they are set on the added resource afterwards.
        if (CResourceFork::Resource* added = target.fork.Find(resource.type, resource.id); added != nullptr)
            added->attributes = resource.attributes;
        outCopied = true;
    }
    // When every resource was already there, the fork is closed without being written.
    if (status == kStatusNoErr && outCopied)
        status = target.Store();
    const OSStatus closed = target.Close();
    return status != kStatusNoErr ? status : closed;
}

OSStatus CAudioFileSDIIHeader::SaveAppChunk(CAppSpecificChunk* inChunk)
{
    // No chunk means that there is nothing to store, which counts as success.
    if (inChunk == nullptr)
        return kStatusNoErr;
    CFile* file = DiskFile();
    const OSStatus status = file != nullptr ? WriteApplicationResources(file, inChunk) : kStatusNilPointer;
    if (status != kStatusNoErr) {
        DoErrorDebug("CAudioFileSDIIHeader::SaveAppChunk FAILED", status);
        return ToShortStatus(status);
    }
    // The CD information is written after the markers and regions; its
    // failure is reported but does not fail the save.
    SaveAdaptecCDInfo(inChunk);
    return kStatusNoErr;
}

OSStatus CAudioFileSDIIHeader::SaveAdaptecCDInfo(CAppSpecificChunk* inChunk)
{
    CFile* file = DiskFile();
    if (inChunk == nullptr || file == nullptr) {
        DoErrorDebug("CAudioFileSDIIHeader::SaveAppChunk FAILED", kStatusNilPointer);
        return ToShortStatus(kStatusNilPointer);
    }
    const ArrayIndex regions = inChunk->GetRegionsCount();
    if (regions == 0)
        return kStatusNoErr;
    // Each region's description uses the region's number as its resource ID, a signed 16-bit
    // value, so 0x7FFF is the last number that can be used.
    if (regions > 0x7FFF) {
        DoErrorDebug("CAudioFileSDIIHeader::SaveAppChunk FAILED", kStatusBadArgument);
        return kStatusBadArgument;
    }

    ForkSession session(file);
    OSStatus status = session.Open(kReadWritePermission);
    if (status == kStatusNoErr) {
        DiscImageDiscInfo disc;
        inChunk->SDII_GetDiscImageDiscInfo(disc);
        // The record starts as zeros, so bytes behind the catalogue code are defined.
        std::vector<std::uint8_t> data(kDiscInfoSize, 0);
        std::copy(std::begin(disc.catalogCode), std::end(disc.catalogCode), data.begin());
        status = PutResource(session.fork, kDiscInfoType, kDiscInfoID, std::string(), std::move(data));
    }
    for (ArrayIndex index = 1; status == kStatusNoErr && index <= regions; ++index) {
        DiscImageTrackInfo track;
        // A region without a CD description still gets a resource, with copying permitted and the
        // other fields at their defaults. The IDs thus run from 1 to the number of regions without
        // a gap.
        if (inChunk->SDII_GetDiscImageTrackInfo(index, track) != kStatusNoErr) {
            track = DiscImageTrackInfo{};
            track.copyPermitted = 1;
        }
        std::vector<std::uint8_t> data;
        // The stored form is the pre-emphasis byte, the copy byte and then the ISRC.
        // LoadAdaptecCDInfo reads them at the same places.
        data.push_back(track.preEmphasis);
        data.push_back(track.copyPermitted);
        data.insert(data.end(), std::begin(track.isrc), std::end(track.isrc));
        status = PutResource(session.fork, kTrackInfoType, static_cast<std::int16_t>(index), std::string(),
                             std::move(data));
    }
    // Track descriptions of an earlier save with more regions would come
    // back at the next load as descriptions of regions that are gone.
    std::vector<std::int16_t> stale;
    // The IDs are collected first, because removing a resource would change the list being walked.
    for (const CResourceFork::Resource& resource : session.fork.GetResources())
        if (resource.type == kTrackInfoType && resource.id > static_cast<std::int32_t>(regions))
            stale.push_back(resource.id);
    for (const std::int16_t id : stale)
        session.fork.Remove(kTrackInfoType, id);
    // The disc record, the track descriptions and the removals reach the fork in one step, or not
    // at all after a failure.
    if (status == kStatusNoErr)
        status = session.Store();
    const OSStatus closed = session.Close();
    if (status == kStatusNoErr)
        status = closed;
    if (status != kStatusNoErr)
        DoErrorDebug("CAudioFileSDIIHeader::SaveAppChunk FAILED", status);
    return ToShortStatus(status);
}

OSStatus CAudioFileSDIIHeader::ReadApplicationResources(const CResourceFork& inFork, CAppSpecificChunk* ioRecord)
{
    // Both resources are optional: a file without one of them simply adds nothing to the record
    // for it.
    if (const CResourceFork::Resource* markers = inFork.Find(kMarkersType, kMarkersID); markers != nullptr) {
        const OSStatus status = ReadMarkersDataChunk(markers->data.data(), markers->data.size(), ioRecord);
        if (status != kStatusNoErr)
            return status;
    }
    if (const CResourceFork::Resource* regions = inFork.Find(kRegionsType, kRegionsID); regions != nullptr) {
        const OSStatus status = ReadRegionsDataChunk(regions->data.data(), regions->data.size(), ioRecord);
        if (status != kStatusNoErr)
            return status;
    }
    return kStatusNoErr;
}

OSStatus CAudioFileSDIIHeader::LoadAdaptecCDInfo(CAppSpecificChunk* inChunk)
{
    CFile* file = DiskFile();
    if (inChunk == nullptr || file == nullptr) {
        DoErrorDebug("CAudioFileSDIIHeader::SaveAppChunk FAILED", kStatusNilPointer);
        return ToShortStatus(kStatusNilPointer);
    }
    ForkSession session(file);
    OSStatus status = session.Open(kReadPermission);
    if (status == kStatusNoErr) {
        const CResourceFork& fork = session.fork;
        // A resource shorter than its record is damaged and skipped.
        if (const CResourceFork::Resource* disc = fork.Find(kDiscInfoType, kDiscInfoID);
            disc != nullptr && disc->data.size() >= sizeof(DiscImageDiscInfo::catalogCode)) {
            DiscImageDiscInfo info;
            // Copies just the catalogue code; any bytes behind it in the resource are not used.
            std::copy_n(disc->data.begin(), sizeof info.catalogCode, info.catalogCode);
            status = inChunk->SDII_SetDiscImageDiscInfo(info);
        }
        // The number of track resources serves as the highest ID to look for, which fits the
        // gapless numbering from 1 that SaveAdaptecCDInfo writes. The limit keeps the ID within a
        // signed 16-bit value.
        const std::size_t tracks = std::min<std::size_t>(fork.CountResources(kTrackInfoType), 0x7FFF);
        for (std::size_t index = 1; status == kStatusNoErr && index <= tracks; ++index) {
            const CResourceFork::Resource* track = fork.Find(kTrackInfoType, static_cast<std::int16_t>(index));
            if (track == nullptr || track->data.size() < kTrackInfoSize)
                continue;
            DiscImageTrackInfo info;
            info.preEmphasis = track->data[0];
            info.copyPermitted = track->data[1];
            // The ISRC starts behind the two flag bytes.
            std::copy_n(track->data.begin() + 2, sizeof info.isrc, info.isrc);
            status = inChunk->SDII_AddDiscImageTrackInfo(info);
        }
    }
    session.Close();
    if (status != kStatusNoErr)
        DoErrorDebug("CAudioFileSDIIHeader::SaveAppChunk FAILED", status);
    return ToShortStatus(status);
}

CAppSpecificChunk* CAudioFileSDIIHeader::LoadAppChunk()
{
    CFile* file = DiskFile();
    if (file == nullptr) {
        DoErrorDebug("CAudioFileSDIIHeader::LoadAppChunk FAILED", kStatusNilPointer);
        return nullptr;
    }
    // The pointer frees the record on every failure below; only a complete one is released to the
    // caller.
    std::unique_ptr<CAppSpecificChunk> record(new (std::nothrow) CAppSpecificChunk(1));
    if (record == nullptr) {
        DoErrorDebug("CAudioFileSDIIHeader::LoadAppChunk FAILED", kStatusMemFull);
        return nullptr;
    }
    OSStatus status = kStatusNoErr;
    {
        // The block ends this session before LoadAdaptecCDInfo opens the same fork in a session of
        // its own.
        ForkSession session(file);
        status = session.Open(kReadPermission);
        if (status == kStatusNoErr)
            status = ReadApplicationResources(session.fork, record.get());
    }
    if (status == kStatusNoErr)
        status = LoadAdaptecCDInfo(record.get());
    if (status != kStatusNoErr) {
        DoErrorDebug("CAudioFileSDIIHeader::LoadAppChunk FAILED", status);
        return nullptr;
    }
    return record.release();
}
