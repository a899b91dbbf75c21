/*
 * Builds, writes and reads the record files of a DDP 2.00 disc image: the DDPID header, the DDPMS
 * stream map, the PQ descriptors and the CD-Text. The Init functions fill single records of
 * blank-padded text, and the Write functions send the stored records to a stream. Reading goes
 * through ReadDDPFiles: it loads header and map first, because the map names the other files, then
 * the PQ list and the CD-Text, and checks times and checksums before it creates track objects.
 * Header, map, PQ list and CD-Text are members shared by all these steps, so the lookups describe
 * whatever was last built or read. Failures come back as OSStatus values, and several record
 * helpers leave a partly filled record behind them.
 */
#include "CDDPFileManager.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "CAudioCDTrackInfo.h"
#include "CCDTextEncoder.h"
#include "CCDTextItem.h"
#include "CDCodeCheck.h"
#include "CFile.h"
#include "CMD5Encoder.h"
#include "CXAlert.h"
#include "CXString.h"
#include "DDPStatus.h"
#include "DeveloperLog.h"
#include "FileSystem.h"
#include "LException.h"
#include "StatusCodes.h"
#include "TextEncoding.h"

namespace {

constexpr char kBlank = ' ';
constexpr int kLogWarning = -1;

// DDPID fields.
constexpr std::size_t kDDPIDVersionAt = 0;
constexpr std::string_view kDDPIDVersion = "DDP 2.00";
// Positions count bytes from 0. The version text takes bytes 0 to 7, so the EAN field follows it
// directly.
constexpr std::size_t kDDPIDEANAt = 8;
constexpr std::size_t kDDPIDCDAt = 87;
constexpr std::string_view kDDPIDCD = "CD";

// DDPMS fields.
constexpr std::string_view kMapMagic = "VVVM";
// Byte positions in a map record; the widths stand in the calls that write the fields. Type takes
// 2 bytes, length, start and subcode 8 each, so 14 + 8 = 22, 22 + 8 = 30 and 30 + 8 = 38. Moving
// one position means checking its neighbours too, since nothing detects fields that overlap.
constexpr std::size_t kMapTypeAt = 4;
constexpr std::size_t kMapLengthAt = 14;
constexpr std::size_t kMapStartAt = 22;
constexpr std::size_t kMapSubcodeAt = 30;
constexpr std::size_t kMapDAAt = 38;
constexpr std::size_t kMapPreGapAt = 46;
constexpr std::size_t kMapCDTextModeAt = 55;
constexpr std::size_t kMapNameLengthAt = 71;
constexpr std::size_t kMapNameAt = 74;
constexpr std::size_t kMapOffsetAt = 104;
// Indexed by the type code of InitDDPMSMainRecord. There is no D1 entry, so code 1 gives D2 and
// code 3 gives D4.
constexpr std::string_view kStreamTypes[] = {"D0", "D2", "D3", "D4"};
constexpr std::string_view kSubcodeStream = "S0";
// Indexed by the kSubcode constants, so the order must match them. Each entry is padded to eight
// characters because IsMapRecord compares the whole eight-byte field; an unpadded entry would
// never match.
constexpr std::string_view kSubcodeIdentifiers[] = {"PQ DESCR", "RW2CXX  ", "RW24XI  ", "RW24PI  ",
                                                    "RW24PX  ", "RW18XX  ", "WR24XX  ", "WR24XI  ",
                                                    "WR24PI  ", "WR24PX  ", "WR18XX  ", "CDTEXT  "};

// PQ fields.
constexpr std::string_view kPQMagic = "VVVS";
// Track, index, hours, minutes, seconds and frames are two digits each, from byte 4 to byte 15.
// Control and mode take one byte each, and the twelve characters of an ISRC from byte 20 end just
// before the EAN at 32.
constexpr std::size_t kPQTrackAt = 4;
constexpr std::size_t kPQIndexAt = 6;
constexpr std::size_t kPQHoursAt = 8;
constexpr std::size_t kPQMinutesAt = 10;
constexpr std::size_t kPQSecondsAt = 12;
constexpr std::size_t kPQFramesAt = 14;
constexpr std::size_t kPQControlAt = 16;
constexpr std::size_t kPQModeAt = 17;
constexpr std::size_t kPQISRCAt = 20;
constexpr std::size_t kPQEANAt = 32;
// Shares its byte with the '1' that InitPQDescriptorRecord writes; ParsePQRecord looks for this
// mark there, and FillAudioCDTrackInfoArray then reports copying as not permitted.
constexpr char kProtectedMark = 'S';

constexpr std::uint32_t kMaxTrackNumber = 99;
constexpr std::uint32_t kMaxMinutes = 99;
constexpr std::uint32_t kSecondsPerMinute = 60;
constexpr std::uint32_t kCDFramesPerSecond = 75;

// Copies the text without a terminator and without a bounds check, so the caller must know that
// position plus length fits the record. Bytes after the text keep their old value, which is why
// records are blanked first.
template <std::size_t N>
void Put(std::array<char, N>& ioRecord, std::size_t inAt, std::string_view inText)
{
    std::copy(inText.begin(), inText.end(), ioRecord.begin() + inAt);
}

// The view points into the record and is not terminated: it must not outlive the record, and
// position plus width must lie inside it.
template <std::size_t N>
std::string_view Field(const std::array<char, N>& inRecord, std::size_t inAt, std::size_t inWidth)
{
    return std::string_view(inRecord.data() + inAt, inWidth);
}

template <std::size_t N>
OSStatus PutNumber(std::array<char, N>& ioRecord, std::size_t inAt, std::uint64_t inValue, std::size_t inWidth)
{
    return CDDPFileManager::NumToASCIIBuffer(inValue, ioRecord.data() + inAt, inWidth);
}

// An empty subcode matches any record of the type, which is how the main stream is found. The type
// must have two characters and a subcode eight, as the comparison covers the whole field.
bool IsMapRecord(const CDDPFileManager::DDPMSRecord& inRecord, std::string_view inType, std::string_view inSubcode)
{
    return Field(inRecord, kMapTypeAt, 2) == inType &&
           (inSubcode.empty() || Field(inRecord, kMapSubcodeAt, 8) == inSubcode);
}

// Cuts at the first blank or zero byte, not just at trailing ones, so a field that begins with a
// blank gives an empty string. "IMAGE.DAT" followed by blanks gives "IMAGE.DAT"; a field without
// either byte is returned whole.
std::string TrimmedField(std::string_view inField)
{
    // The explicit length 2 keeps the zero byte in the search set; without it the literal would
    // end at that byte and only blanks would be found.
    const std::size_t end = inField.find_first_of(std::string_view(" \0", 2));
    return std::string(inField.substr(0, end));
}

// Returns -1 for anything but a hexadecimal digit, so callers test the sign before they use the
// value.
int HexDigitValue(char inDigit)
{
    if (inDigit >= '0' && inDigit <= '9')
        return inDigit - '0';
    if (inDigit >= 'A' && inDigit <= 'F')
        return inDigit - 'A' + 10;
    if (inDigit >= 'a' && inDigit <= 'f')
        return inDigit - 'a' + 10;
    return -1;
}

// Converts a disc time to a position in sample frames, the unit of every position in PQEntry. At
// the CD rate of 44100 frames a second and 588 a sector, 01:02:03 is 62 * 44100 + 3 * 588 =
// 2735964.
std::uint64_t CDTimeToFrames(std::uint64_t inMinutes, std::uint64_t inSeconds, std::uint64_t inFrames)
{
    return (inMinutes * kSecondsPerMinute + inSeconds) * CDDPFileManager::kSampleRate +
           inFrames * CDDPFileManager::kFramesPerSector;
}

// Reads a file of fixed-size records, keeping those that start with the magic;
// a short tail ends the read; more than the maximum is refused.
template <std::size_t N>
OSStatus ReadRecords(const std::string& inPath, std::string_view inMagic, std::size_t inMax,
                     std::vector<std::array<char, N>>& outRecords)
{
    CFile file(FSRef{inPath});
    OSStatus status = file.OpenDataFork(1);
    if (status != kStatusNoErr)
        return status;
    // Checking the size first bounds the memory that a huge file could claim. The division drops
    // an incomplete last record, so a file of exactly the maximum plus a short tail is still read.
    if (file.GetLength() / static_cast<std::int64_t>(N) > static_cast<std::int64_t>(inMax)) {
        file.CloseDataFork();
        return kStatusDDPBadRecord;
    }
    for (;;) {
        // A fresh record each time, so a short read leaves zero bytes in it rather than data of
        // the record before.
        std::array<char, N> record{};
        std::int64_t count = N;
        file.GetBytes(record.data(), count);
        if (count < static_cast<std::int64_t>(N))
            break;
        // A record with another magic is skipped without an error. Records are appended, so the
        // callers clear their list before the call.
        if (Field(record, 0, inMagic.size()) == inMagic)
            outRecords.push_back(record);
    }
    file.CloseDataFork();
    // A file in which no record had the magic counts as a failure, so success means at least one
    // record.
    return outRecords.empty() ? kStatusAssertion : kStatusNoErr;
}

// The flag changes the wording alone; the caller gets the same status from LocateFile in both
// cases and decides whether to go on.
void ShowMissingFileAlert(const std::string& inName, bool inWarningOnly)
{
    const std::string message = inWarningOnly
                                    ? "WARNING: it was not possible to locate the " + inName +
                                          " file in the given folder. The DDP import may result incomplete"
                                    : "ERROR: it was not possible to locate the " + inName +
                                          " file in the given folder.";
    CXAlert::DoError(message.c_str(), nullptr, kStatusDDPFileMissing);
}

} // namespace

CDDPFileManager::CDDPFileManager()
{
    Reset();
}

// Leaves a header that already passes the tests of ReadDDPIDFromFile, with all its other fields
// blank. The order matters: the fill would wipe the version and the CD mark if it came after them.
void CDDPFileManager::Reset()
{
    mDDPMS.clear();
    mPQ.clear();
    mDDPID.fill(kBlank);
    Put(mDDPID, kDDPIDVersionAt, kDDPIDVersion);
    Put(mDDPID, kDDPIDCDAt, kDDPIDCD);
    mCDTextManager.Reset();
    mCDTextStatus = kStatusNoErr;
}

// ---- Records ----------------------------------------------------------------

OSStatus CDDPFileManager::NumToASCIIBuffer(std::uint64_t inValue, char* outBuffer, std::size_t inWidth)
{
    // Writes the number right-aligned with leading zeros and no terminator, so 123 in width 5
    // becomes "00123".
    if (outBuffer == nullptr)
        return kStatusNilPointer;
    if (inWidth == 0)
        return kStatusBadArgument;
    // Works from the last digit back to the first. The index is lowered inside the condition, so
    // the unsigned counter stops at 0 instead of wrapping round.
    for (std::size_t i = inWidth; i-- > 0;) {
        outBuffer[i] = static_cast<char>('0' + inValue % 10);
        inValue /= 10;
    }
    // Anything left over did not fit. The low digits are in the buffer by then: 123 in width 2
    // leaves "23" and returns an error, so a caller must not use the field after a failure.
    return inValue == 0 ? kStatusNoErr : kStatusBadArgument;
}

OSStatus CDDPFileManager::ASCIIBufferToNum(const char* inBuffer, std::size_t inCount, std::uint64_t& outValue)
{
    // Set before any test, so the caller reads 0 after each kind of failure. A blank field is a
    // failure too, since a blank is no digit.
    outValue = 0;
    if (inBuffer == nullptr)
        return kStatusNilPointer;
    if (inCount < 1 || inCount > 254)
        return kStatusBadArgument;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < inCount; ++i) {
        // The limit is tested before the multiplication: at (UINT64_MAX - 9) / 10 or less, value *
        // 10 + 9 still fits. It is slightly strict, as a few numbers just below the 64-bit maximum
        // are refused as well.
        if (inBuffer[i] < '0' || inBuffer[i] > '9' || value > (UINT64_MAX - 9) / 10)
            return kStatusBadArgument;
        value = value * 10 + static_cast<std::uint64_t>(inBuffer[i] - '0');
    }
    outValue = value;
    return kStatusNoErr;
}

// Names come from the image itself and are joined to the folder path, so separators and ".." are
// refused to keep the path inside that folder. "..", "a/b" and "a..b" fail, "IMAGE.DAT" passes. A
// blank is refused also because TrimmedField would cut the name there when it is read back.
bool CDDPFileManager::IsSafeStreamName(std::string_view inName)
{
    if (inName.empty() || inName.size() > kMaxStreamNameLength || inName == "." ||
        inName.find("..") != std::string_view::npos)
        return false;
    return std::none_of(inName.begin(), inName.end(), [](char c) {
        // With a signed char, bytes from 0x80 up would be negative and fall under the 0x20 test;
        // the cast lets them pass.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F || c == '/' || c == '\\';
    });
}

OSStatus CDDPFileManager::SetDataStreamIdentifier(DDPMSRecord& ioRecord, std::string_view inName)
{
    // An empty name is allowed and blanks both the three length digits and the name, so a record
    // without a file reads back as an empty name.
    if (inName.empty()) {
        std::fill_n(ioRecord.begin() + kMapNameLengthAt, 3 + kMaxStreamNameLength, kBlank);
        return kStatusNoErr;
    }
    if (!IsSafeStreamName(inName))
        return kStatusBadArgument;
    // The length field gets this fixed text whatever the length of the name. The name field is
    // blanked before the copy, so a shorter name leaves no rest of a longer one.
    Put(ioRecord, kMapNameLengthAt, "017");
    std::fill_n(ioRecord.begin() + kMapNameAt, kMaxStreamNameLength, kBlank);
    Put(ioRecord, kMapNameAt, inName);
    return kStatusNoErr;
}

std::string CDDPFileManager::GetDataStreamIdentifier(const DDPMSRecord& inRecord)
{
    return TrimmedField(Field(inRecord, kMapNameAt, kMaxStreamNameLength));
}

OSStatus CDDPFileManager::InitDDPMSMainRecord(DDPMSRecord& outRecord, int inTypeCode, std::uint64_t inLength,
                                              std::uint64_t inPreGap, std::string_view inName, std::uint64_t inOffset)
{
    // Blanked before the type code is tested, so a refused code leaves an empty record and not the
    // caller's old content.
    outRecord.fill(kBlank);
    if (inTypeCode < 0 || inTypeCode > 3)
        return kStatusBadArgument;
    Put(outRecord, 0, kMapMagic);
    Put(outRecord, kMapTypeAt, kStreamTypes[inTypeCode]);
    Put(outRecord, kMapDAAt, "DA71");
    // Each step runs only while the status is good, so the first failure is the one returned.
    // Eight digits hold a length up to 99999999; a larger one ends the chain here and leaves
    // pre-gap, name and offset blank.
    OSStatus status = PutNumber(outRecord, kMapLengthAt, inLength, 8);
    if (status == kStatusNoErr)
        status = PutNumber(outRecord, kMapPreGapAt, inPreGap, 4);
    if (status == kStatusNoErr)
        status = SetDataStreamIdentifier(outRecord, inName);
    if (status == kStatusNoErr)
        status = PutNumber(outRecord, kMapOffsetAt, inOffset, 9);
    return status;
}

OSStatus CDDPFileManager::InitDDPMSSubcodeRecord(DDPMSRecord& outRecord, std::uint64_t inLength, std::uint64_t inStart,
                                                 int inSubcode, std::string_view inName, std::uint64_t inOffset)
{
    outRecord.fill(kBlank);
    if (inSubcode < 0 || inSubcode > kSubcodeCDText)
        return kStatusBadArgument;
    Put(outRecord, 0, kMapMagic);
    Put(outRecord, kMapTypeAt, kSubcodeStream);
    Put(outRecord, kMapSubcodeAt, kSubcodeIdentifiers[inSubcode]);
    if (inSubcode == kSubcodeCDText)
        Put(outRecord, kMapCDTextModeAt, "00");
    OSStatus status = PutNumber(outRecord, kMapLengthAt, inLength, 8);
    // A start of 0 leaves the field blank instead of writing eight zeros.
    if (status == kStatusNoErr && inStart != 0)
        status = PutNumber(outRecord, kMapStartAt, inStart, 8);
    if (status == kStatusNoErr)
        status = SetDataStreamIdentifier(outRecord, inName);
    if (status == kStatusNoErr)
        status = PutNumber(outRecord, kMapOffsetAt, inOffset, 9);
    return status;
}

OSStatus CDDPFileManager::InitPQDescriptorRecord(PQDescriptorRecord& outRecord, bool inLeadOut, std::uint32_t inTrack,
                                                 std::uint32_t inIndex, std::uint32_t inMinutes,
                                                 std::uint32_t inSeconds, std::uint32_t inFrames,
                                                 std::uint8_t inControl, std::string_view inISRC,
                                                 std::string_view inEAN)
{
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    outRecord.fill(kBlank);
    // All ranges are tested before anything is written, which is why the results of the PutNumber
    // calls below can be ignored: no value that passes needs more than two digits. Track and index
    // are not tested for a lead-out, because they are not used there.
    if (inSeconds >= kSecondsPerMinute || inFrames >= kCDFramesPerSecond || inMinutes > kMaxMinutes ||
        inControl > 15 || (!inLeadOut && (inTrack > kMaxTrackNumber || inIndex > kMaxTrackNumber)))
        return kStatusBadArgument;
    Put(outRecord, 0, kPQMagic);
    if (inLeadOut) {
        // Fills the track and the index field in one go: "AA" at byte 4 and "01" at byte 6.
        Put(outRecord, kPQTrackAt, "AA01");
    } else {
        PutNumber(outRecord, kPQTrackAt, inTrack, 2);
        PutNumber(outRecord, kPQIndexAt, inIndex, 2);
    }
    Put(outRecord, kPQHoursAt, "00");
    PutNumber(outRecord, kPQMinutesAt, inMinutes, 2);
    PutNumber(outRecord, kPQSecondsAt, inSeconds, 2);
    PutNumber(outRecord, kPQFramesAt, inFrames, 2);
    // One hexadecimal digit holds the four control bits, so 10 is written as 'A'; ParsePQRecord
    // turns it back with HexDigitValue.
    outRecord[kPQControlAt] = kHexDigits[inControl];
    outRecord[kPQModeAt] = '1';
    // An ISRC or EAN that fails its check leaves the field blank and the record still succeeds, so
    // the caller gets no sign that a code was dropped.
    if (CDCodeCheck::IsValidISRC(inISRC))
        Put(outRecord, kPQISRCAt, inISRC);
    if (CDCodeCheck::IsValidEAN(inEAN))
        Put(outRecord, kPQEANAt, inEAN);
    return kStatusNoErr;
}

// An empty or overlong code is ignored without a status. The characters are not checked here;
// FillCDAudioDiscInfo drops an invalid EAN when the header is read.
void CDDPFileManager::SetEANUPCCode(std::string_view inCode)
{
    if (inCode.empty() || inCode.size() > kEANLength)
        return;
    Put(mDDPID, kDDPIDEANAt, inCode);
}

// Returns the full width of the field with its blanks, so a header without a code gives a string
// of blanks and not an empty one.
std::string CDDPFileManager::GetEANUPCCode() const
{
    return std::string(Field(mDDPID, kDDPIDEANAt, kEANLength));
}

OSStatus CDDPFileManager::AddCDTextRecord(std::string_view inUTF8, std::uint32_t inTrack, std::uint8_t inPackType)
{
    try {
        // Converted before the length test: Latin-1 has one byte per character, so the cut below
        // counts characters and cannot split one, as a cut in UTF-8 could.
        std::string text = UTF8ToLatin1(inUTF8);
        if (text.size() > kMaxCDTextLength) {
            Log_Message(kLogWarning, "CD-Text of track %u cut to %zu characters.", inTrack, kMaxCDTextLength);
            text.resize(kMaxCDTextLength);
        }
        return mCDTextManager.AddCDTextItem(inTrack, CCDTextItem(inPackType, 0, text));
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
}

OSStatus CDDPFileManager::AddCDTextRecord(std::uint32_t inTrack, const CCDTextItem& inItem)
{
    return mCDTextManager.AddCDTextItem(inTrack, inItem);
}

OSStatus CDDPFileManager::AddCDTextTOC_INFORecords(const TOC_INFORecord& inHeader,
                                                   const std::vector<TOC_INFORecord>& inTracks)
{
    const std::uint32_t count = inHeader.number;
    // The track list may be longer than the count but not shorter, since the loop below reads one
    // entry for each track.
    if (count < 1 || count > kMaxTrackNumber || inTracks.size() < count)
        return kStatusAssertion;
    // The six bytes not listed are zero. With 12 tracks and a time of 48:30:10 the item is 1, 12,
    // 0, 48, 30, 10 and six zeros.
    const std::uint8_t disc[12] = {1, static_cast<std::uint8_t>(count), 0, inHeader.minutes, inHeader.seconds,
                                   inHeader.frames};
    OSStatus status = mCDTextManager.AddCDTextItem(0, CCDTextItem(CCDTextItem::kTOCInfo1, 0, disc, sizeof disc));
    // Tracks go in ascending order because the text manager adds a missing track only when it is
    // one past the last. The first failure ends the loop, and items added before it stay.
    for (std::uint32_t track = 1; status == kStatusNoErr && track <= count; ++track) {
        const TOC_INFORecord& record = inTracks[track - 1];
        const std::uint8_t time[3] = {record.minutes, record.seconds, record.frames};
        status = mCDTextManager.AddCDTextItem(track, CCDTextItem(CCDTextItem::kTOCInfo1, 0, time, sizeof time));
    }
    return status;
}

// Changes the first D0 record in place, so InitDDPMSMainRecord can run before the final length is
// known. Without a D0 record it fails; a length of more than eight digits fails too, but its low
// digits are already in the field.
OSStatus CDDPFileManager::SetMainDDPMSRecordStreamLength(std::uint64_t inLength)
{
    for (DDPMSRecord& record : mDDPMS)
        if (IsMapRecord(record, kStreamTypes[kStreamTypeD0], {}))
            return PutNumber(record, kMapLengthAt, inLength, 8);
    return kStatusAssertion;
}

// ---- Writing -------------------------------------------------------------------

namespace {

// Writes the raw bytes of the records one after another with no separator and turns a stream
// exception into a status. Records written before a failure stay in the stream.
template <typename Records>
OSStatus WriteRecords(CXStream* inStream, const Records& inRecords)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    try {
        for (const auto& record : inRecords)
            inStream->WriteBlock(record.data(), static_cast<std::int64_t>(record.size()));
        return kStatusNoErr;
    } catch (const LException& error) {
        return error.GetErrorCode();
    }
}

} // namespace

OSStatus CDDPFileManager::WriteDDPIDToFile(CXStream* inStream) const
{
    // The single header is wrapped in an array of one, so it takes the same path as the lists.
    return WriteRecords(inStream, std::array<DDPIDRecord, 1>{mDDPID});
}

OSStatus CDDPFileManager::WriteDDPMSToFile(CXStream* inStream) const
{
    return WriteRecords(inStream, mDDPMS);
}

OSStatus CDDPFileManager::WriteSUBCODESToFile(CXStream* inStream) const
{
    return WriteRecords(inStream, mPQ);
}

OSStatus CDDPFileManager::WriteCDTEXTToFile(CXStream* inStream) const
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    // Without tracks nothing is written and the call succeeds, even when the disc itself has
    // items.
    if (mCDTextManager.GetNumOfTracks() == 0)
        return kStatusNoErr;
    // Findings are logged but do not stop the encoding, not even at the error level; the status
    // returned is that of the encoder.
    if (mCDTextManager.CheckCDTextData() != CDDPCDTextManager::kCheckOK)
        Log_Message(0, "CDDPFileManager::WriteCDTEXTToFile - mCDTextManager.CheckCDTextData() failed");
    CCDTextEncoder encoder;
    return encoder.Encode(mCDTextManager, inStream);
}

OSStatus CDDPFileManager::WriteMD5ToFile(CXStream* const* inSources, std::size_t inCount, CXStream* inDestination)
{
    CMD5Encoder encoder;
    return encoder.Encode(inSources, inCount, inDestination);
}

// ---- Finding records ------------------------------------------------------------

const CDDPFileManager::DDPMSRecord* CDDPFileManager::GetMainDDPMSRecord() const
{
    for (const DDPMSRecord& record : mDDPMS)
        if (IsMapRecord(record, kStreamTypes[kStreamTypeD0], {}))
            return &record;
    return nullptr;
}

const CDDPFileManager::DDPMSRecord* CDDPFileManager::GetPQ_DESCRSubcodeRecord() const
{
    for (const DDPMSRecord& record : mDDPMS)
        if (IsMapRecord(record, kSubcodeStream, kSubcodeIdentifiers[kSubcodePQ]))
            return &record;
    return nullptr;
}

const CDDPFileManager::DDPMSRecord* CDDPFileManager::GetCDTEXTSubcodeRecord() const
{
    for (const DDPMSRecord& record : mDDPMS)
        if (IsMapRecord(record, kSubcodeStream, kSubcodeIdentifiers[kSubcodeCDText]))
            return &record;
    return nullptr;
}

// Gives an empty string both when the record is missing and when its name field is blank; the same
// holds for the two lookups below.
std::string CDDPFileManager::GetAudioFileName() const
{
    const DDPMSRecord* record = GetMainDDPMSRecord();
    return record != nullptr ? GetDataStreamIdentifier(*record) : std::string();
}

std::string CDDPFileManager::GetSUBCodesFileName() const
{
    const DDPMSRecord* record = GetPQ_DESCRSubcodeRecord();
    return record != nullptr ? GetDataStreamIdentifier(*record) : std::string();
}

std::string CDDPFileManager::GetCDTextFileName() const
{
    const DDPMSRecord* record = GetCDTEXTSubcodeRecord();
    return record != nullptr ? GetDataStreamIdentifier(*record) : std::string();
}

// ---- Reading ----------------------------------------------------------------------

OSStatus CDDPFileManager::LocateFile(const std::string& inFolder, const std::string& inName, bool inWarningOnly,
                                     std::string& outPath) const
{
    // A refused name returns before the path is built and shows no alert. The output path may be
    // set on a later failure too, so it counts only when the status is good.
    if (!IsSafeStreamName(inName))
        return kStatusDDPBadName;
    outPath = FileSystem::Join(inFolder, inName);
    if (!FileSystem::Exists(outPath)) {
        ShowMissingFileAlert(inName, inWarningOnly);
        return kStatusDDPFileMissing;
    }
    // A link could lead out of the folder; a folder is no stream.
    if (FileSystem::IsAlias(outPath) || FileSystem::IsFolder(outPath))
        return kStatusDDPBadName;
    return kStatusNoErr;
}

OSStatus CDDPFileManager::ReadDDPIDFromFile(const std::string& inFolder)
{
    if (!FileSystem::IsFolder(inFolder))
        return kStatusAssertion;
    std::string path;
    if (const OSStatus status = LocateFile(inFolder, kDDPIDFileName, false, path); status != kStatusNoErr)
        return status;
    CFile file(FSRef{path});
    OSStatus status = file.OpenDataFork(1);
    if (status != kStatusNoErr)
        return status;
    DDPIDRecord record{};
    std::int64_t count = kDDPIDSize;
    status = file.GetBytes(record.data(), count);
    file.CloseDataFork();
    if (status != kStatusNoErr)
        return status;
    // The file must carry the version text and the CD mark. The member is replaced only after this
    // test, so a refused file leaves the earlier header as it was.
    if (Field(record, kDDPIDVersionAt, kDDPIDVersion.size()) != kDDPIDVersion ||
        Field(record, kDDPIDCDAt, kDDPIDCD.size()) != kDDPIDCD)
        return kStatusAssertion;
    mDDPID = record;
    return kStatusNoErr;
}

OSStatus CDDPFileManager::ReadDDPMSFromFile(const std::string& inFolder)
{
    // Cleared before the file is looked for, so a failed read does not leave the map of an earlier
    // image behind.
    mDDPMS.clear();
    std::string path;
    if (const OSStatus status = LocateFile(inFolder, kDDPMSFileName, false, path); status != kStatusNoErr)
        return status;
    return ReadRecords(path, kMapMagic, kMaxDDPMSRecords, mDDPMS);
}

OSStatus CDDPFileManager::ReadPQ_DESCRFromFile(const std::string& inFolder)
{
    mPQ.clear();
    // Needs ReadDDPMSFromFile to have run, because the name of the PQ file comes from the map.
    if (GetPQ_DESCRSubcodeRecord() == nullptr)
        return kStatusNilPointer;
    std::string path;
    if (const OSStatus status = LocateFile(inFolder, GetSUBCodesFileName(), false, path); status != kStatusNoErr)
        return status;
    return ReadRecords(path, kPQMagic, kMaxPQRecords, mPQ);
}

OSStatus CDDPFileManager::ReadCDTEXTFromFile(const std::string& inFolder)
{
    if (GetCDTEXTSubcodeRecord() == nullptr)
        return kStatusNilPointer;
    std::string path;
    // The alert is worded as a warning here, since ReadDDPFiles goes on without CD-Text when this
    // fails.
    if (const OSStatus status = LocateFile(inFolder, GetCDTextFileName(), true, path); status != kStatusNoErr)
        return status;
    mCDTextManager.Reset();
    CFile file(FSRef{path});
    OSStatus status = file.OpenDataFork(1);
    if (status != kStatusNoErr)
        return status;
    status = CCDTextEncoder::Decode(mCDTextManager, &file);
    file.CloseDataFork();
    return status;
}

bool CDDPFileManager::AudioFileImageExists(const std::string& inFolder, std::string* outPath)
{
    const std::string name = GetAudioFileName();
    const std::string path = FileSystem::Join(inFolder, name);
    // A link or a folder under the right name does not count as the audio image. The alert below
    // appears only when nothing exists under that name; the other cases are just logged.
    if (IsSafeStreamName(name) && FileSystem::Exists(path) && !FileSystem::IsAlias(path) &&
        !FileSystem::IsFolder(path)) {
        if (outPath != nullptr)
            *outPath = path;
        return true;
    }
    Log_Message(0, "CDDPFileManager::AudioFileImageExists FAILED.");
    if (IsSafeStreamName(name) && !FileSystem::Exists(path)) {
        const std::string explanation = "Audio image file: " + name;
        CXAlert::DoError("ERROR: it was not possible to locate the DDP audio image file in the given folder.",
                         explanation.c_str(), kStatusDDPFileMissing);
    }
    return false;
}

OSStatus CDDPFileManager::VerifyChecksums(const std::string& inFolder)
{
    const std::string path = FileSystem::Join(inFolder, kChecksumFileName);
    // The checksum file is optional, so an image without one passes.
    if (!FileSystem::Exists(path))
        return kStatusNoErr;
    if (FileSystem::IsAlias(path) || FileSystem::IsFolder(path))
        return kStatusDDPBadName;
    std::string text;
    {
        CFile file(FSRef{path});
        OSStatus status = file.OpenDataFork(1);
        if (status != kStatusNoErr)
            return status;
        const std::int64_t length = file.GetLength();
        // The whole file is read into one string, so its size is limited before memory is taken
        // for it.
        if (length > kMaxChecksumFileSize) {
            file.CloseDataFork();
            return kStatusDDPBadChecksumFile;
        }
        text.resize(static_cast<std::size_t>(length));
        std::int64_t count = length;
        status = file.GetBytes(text.data(), count);
        file.CloseDataFork();
        if (status != kStatusNoErr)
            return status;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        // The last line may lack its newline. In that case start ends up one past the size, which
        // also ends the loop.
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        // Drops the carriage return of CRLF line ends, which would otherwise become part of the
        // file name.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        // "digest - NAME" as written here, or md5sum's "digest  NAME" / "digest *NAME".
        if (line.size() < 35 || !std::all_of(line.begin(), line.begin() + 32, [](char c) { return HexDigitValue(c) >= 0; }))
            return kStatusDDPBadChecksumFile;
        std::string_view name;
        if (line.substr(32, 3) == " - ")
            name = line.substr(35);
        else if (line.substr(32, 2) == "  " || line.substr(32, 2) == " *")
            name = line.substr(34);
        else
            return kStatusDDPBadChecksumFile;
        std::string filePath;
        // These names come from the checksum file and not from the map, so they go through the
        // same tests as the stream names before a path is opened.
        if (!IsSafeStreamName(name))
            return kStatusDDPBadName;
        filePath = FileSystem::Join(inFolder, std::string(name));
        if (!FileSystem::Exists(filePath))
            return kStatusDDPFileMissing;
        if (FileSystem::IsAlias(filePath) || FileSystem::IsFolder(filePath))
            return kStatusDDPBadName;
        CFile file(FSRef{filePath});
        OSStatus status = file.OpenDataFork(1);
        if (status != kStatusNoErr)
            return status;
        CMD5Encoder encoder;
        status = encoder.DigestStream(&file);
        file.CloseDataFork();
        if (status != kStatusNoErr)
            return status;
        // Letters A to F are folded to lower case before the comparison, while HexDigitValue above
        // accepts both cases. The first file that differs ends the check.
        std::string expected(line.substr(0, 32));
        std::transform(expected.begin(), expected.end(), expected.begin(),
                       [](char c) { return static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c); });
        if (CMD5Encoder::ToHex(encoder.GetDigest()) != expected)
            return kStatusDDPChecksumMismatch;
    }
    return kStatusNoErr;
}

OSStatus CDDPFileManager::ParsePQRecord(const PQDescriptorRecord& inRecord, PQEntry& outEntry)
{
    // Reset first, so a lead-out keeps the default track and index, and a failed parse leaves no
    // values of an earlier record.
    outEntry = PQEntry{};
    std::uint64_t minutes = 0, seconds = 0, frames = 0;
    // The hours field is not read. Minutes can be any two digits, while seconds stop at 59 and
    // frames at 74.
    if (ASCIIBufferToNum(inRecord.data() + kPQMinutesAt, 2, minutes) != kStatusNoErr ||
        ASCIIBufferToNum(inRecord.data() + kPQSecondsAt, 2, seconds) != kStatusNoErr ||
        ASCIIBufferToNum(inRecord.data() + kPQFramesAt, 2, frames) != kStatusNoErr || seconds >= kSecondsPerMinute ||
        frames >= kCDFramesPerSecond)
        return kStatusDDPBadTime;
    outEntry.position = CDTimeToFrames(minutes, seconds, frames);
    const std::string_view track = Field(inRecord, kPQTrackAt, 2);
    // One 'A' is enough to take the lead-out path, but the branch below then insists on "AA", so
    // "1A" is refused as a bad record and not read as a number.
    outEntry.leadOut = track.find('A') != std::string_view::npos;
    if (!outEntry.leadOut) {
        std::uint64_t number = 0, index = 0;
        if (ASCIIBufferToNum(track.data(), 2, number) != kStatusNoErr ||
            ASCIIBufferToNum(inRecord.data() + kPQIndexAt, 2, index) != kStatusNoErr)
            return kStatusDDPBadRecord;
        outEntry.track = static_cast<std::uint32_t>(number);
        outEntry.index = static_cast<std::uint32_t>(index);
    } else if (track != "AA") {
        return kStatusDDPBadRecord;
    }
    const int control = HexDigitValue(inRecord[kPQControlAt]);
    if (control < 0)
        return kStatusDDPBadRecord;
    outEntry.control = static_cast<std::uint8_t>(control);
    outEntry.protectedMark = inRecord[kPQModeAt] == kProtectedMark;
    const std::string isrc(Field(inRecord, kPQISRCAt, kISRCLength));
    // An invalid or blank ISRC does not fail the record; the entry just keeps its default.
    if (CDCodeCheck::IsValidISRC(isrc))
        outEntry.isrc = isrc;
    return kStatusNoErr;
}

// Leaves out records that do not parse and reports nothing, so the result can be shorter than the
// stored list. ReadDDPFiles runs CheckPQDescriptors first, which fails on such a record.
std::vector<CDDPFileManager::PQEntry> CDDPFileManager::ParsedPQ() const
{
    std::vector<PQEntry> entries;
    entries.reserve(mPQ.size());
    for (const PQDescriptorRecord& record : mPQ) {
        PQEntry entry;
        if (ParsePQRecord(record, entry) == kStatusNoErr)
            entries.push_back(entry);
    }
    return entries;
}

OSStatus CDDPFileManager::CheckPQDescriptors(std::uint64_t inImageFrames) const
{
    std::uint64_t lastPosition = 0;
    std::uint32_t lastTrack = 0;
    std::uint32_t lastIndex = 0;
    bool leadOutSeen = false;
    for (const PQDescriptorRecord& record : mPQ) {
        PQEntry entry;
        if (const OSStatus status = ParsePQRecord(record, entry); status != kStatusNoErr)
            return status;
        // A position equal to the image length is allowed, since a lead-out may sit exactly at its
        // end.
        if (entry.position > inImageFrames)
            return kStatusDDPTimePastImage;
        // Equal positions pass; only a step back is refused.
        if (entry.position < lastPosition)
            return kStatusDDPTimeOrder;
        if (entry.leadOut) {
            leadOutSeen = true;
        } else {
            // Tracks run 0 (the disc), 1, 2 ... without a gap, each track's
            // indices rise, and nothing but lead-outs follows a lead-out.
            if (leadOutSeen || entry.track > kMaxTrackNumber || entry.track < lastTrack ||
                entry.track > lastTrack + 1 || (entry.track == lastTrack && entry.index < lastIndex))
                return kStatusDDPTimeOrder;
            lastTrack = entry.track;
            lastIndex = entry.index;
        }
        lastPosition = entry.position;
    }
    return kStatusNoErr;
}

// Searches from the end for the last record that is no lead-out and takes its track number as the
// count. This holds because CheckPQDescriptors demands track numbers without gaps. A list ending
// with "04" and then "AA" gives 4; an unreadable number gives 0.
std::uint32_t CDDPFileManager::GetNumOfTracks() const
{
    for (auto it = mPQ.rbegin(); it != mPQ.rend(); ++it) {
        const std::string_view track = Field(*it, kPQTrackAt, 2);
        if (track.find('A') != std::string_view::npos)
            continue;
        std::uint64_t number = 0;
        return ASCIIBufferToNum(track.data(), 2, number) == kStatusNoErr ? static_cast<std::uint32_t>(number) : 0;
    }
    return 0;
}

// The position of the last lead-out is the length in sample frames; without a lead-out it is 0.
std::uint64_t CDDPFileManager::GetAudioCDLength() const
{
    const std::vector<PQEntry> entries = ParsedPQ();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->leadOut)
            return it->position;
    return 0;
}

// Keeps the order of the file, on which FillAudioCDTrackInfoArray relies when it expects the pause
// entry first.
std::vector<CDDPFileManager::PQEntry> CDDPFileManager::GetTrackPQDescriptorRecordList(std::uint32_t inTrack) const
{
    std::vector<PQEntry> entries = ParsedPQ();
    std::erase_if(entries, [&](const PQEntry& entry) { return entry.leadOut || entry.track != inTrack; });
    return entries;
}

void CDDPFileManager::GetTrackCDTexts(std::uint32_t inTrack, CAudioCDTrackInfo& ioInfo) const
{
    CDTextRecord text;
    const auto take = [&](std::uint8_t inType, CXString& outText) {
        // Reads block 0 alone, so texts in other language blocks do not reach the track info.
        const CCDTextItem* item = mCDTextManager.GetCDTextItem(inTrack, 0, inType);
        // An item that is missing, not in text mode or of at most one byte leaves the field as the
        // new record had it.
        if (item != nullptr && item->dataMode() == CCDTextItem::kTextMode && item->dataLen() > 1)
            outText.AssignUTF8(item->UTF8Text());
    };
    take(CCDTextItem::kTitle, text.title);
    take(CCDTextItem::kPerformer, text.performer);
    take(CCDTextItem::kSongwriter, text.songwriter);
    take(CCDTextItem::kComposer, text.composer);
    take(CCDTextItem::kArranger, text.arranger);
    take(CCDTextItem::kMessage, text.message);
    text.genreCode = CAudioCDTrackInfo::kDefaultGenreCode;
    if (const CCDTextItem* genre = mCDTextManager.GetCDTextItem(inTrack, 0, CCDTextItem::kGenre);
        genre != nullptr && genre->dataLen() >= 2) {
        // The code is stored with its high byte first: 0x00 0x0A gives 10. Values outside 1 to 28
        // leave the default genre in place.
        const int code = (genre->data()[0] << 8) | genre->data()[1];
        if (code >= 1 && code <= 28)
            text.genreCode = code;
    }
    ioInfo.SetCDTextRecord(&text);
}

namespace {

// The code of the CD-Text item (0x8E) of a track or the disc when it is valid.
std::string CDTextCode(const CDDPCDTextManager& inManager, std::uint32_t inTrack, bool inDisc)
{
    const CCDTextItem* item = inManager.GetCDTextItem(inTrack, 0, CCDTextItem::kCode);
    if (item == nullptr)
        return {};
    // The check depends on the level: a disc code must be a valid EAN, a track code a valid ISRC.
    // An empty result tells the callers to keep the code they already have.
    const std::string code = item->Latin1Text();
    return (inDisc ? CDCodeCheck::IsValidEAN(code) : CDCodeCheck::IsValidISRC(code)) ? code : std::string();
}

} // namespace

OSStatus CDDPFileManager::FillCDAudioDiscInfo(const std::string& inImagePath, CAudioCDTrackInfo** outDisc) const
{
    if (outDisc == nullptr)
        return kStatusNilPointer;
    const DDPMSRecord* main = GetMainDDPMSRecord();
    if (main == nullptr)
        return 1;
    std::uint64_t preGap = 0;
    // A blank or unreadable pre-gap counts as none and does not fail the import.
    if (ASCIIBufferToNum(main->data() + kMapPreGapAt, 4, preGap) != kStatusNoErr)
        preGap = 0;
    std::string ean = TrimmedField(Field(mDDPID, kDDPIDEANAt, kEANLength));
    if (!CDCodeCheck::IsValidEAN(ean))
        ean.clear();
    // A valid code in the CD-Text takes precedence over the one in the header.
    if (std::string code = CDTextCode(mCDTextManager, 0, true); !code.empty())
        ean = code;
    try {
        const FSRef image{inImagePath};
        const LStr255 code(ean.c_str());
        // The pre-gap field counts sectors and the object takes sample frames: "0150" is 150
        // sectors, or 88200 frames at 588 a sector. The new object passes to the caller, who
        // releases it.
        auto* disc = new CAudioCDTrackInfo(&image, preGap * kFramesPerSector, 0, GetAudioCDLength(),
                                           code.GetStringPtr(), 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, CAudioCDTrackInfo::kDefaultGenreCode);
        GetTrackCDTexts(0, *disc);
        *outDisc = disc;
        return kStatusNoErr;
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
}

OSStatus CDDPFileManager::FillAudioCDTrackInfoArray(const std::string& inImagePath,
                                                    TPPArray<CAudioCDTrackInfo*>* ioTracks) const
{
    if (ioTracks == nullptr)
        return kStatusNilPointer;
    // Objects already in the array are released first, so after an early error it does not hold
    // tracks of an earlier image.
    CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(ioTracks);
    const std::uint32_t count = GetNumOfTracks();
    if (count > kMaxTrackNumber)
        return kStatusDDPTooManyTracks;

    // main points into the entries of the same struct. It stays valid because the list of marks
    // gets its full size at once and the entries do not change after the pointer is set.
    struct TrackMarks {
        std::uint64_t pauseStart = 0;
        std::uint64_t start = 0;
        const PQEntry* main = nullptr;
        std::vector<PQEntry> entries;
    };
    std::vector<TrackMarks> marks(count);
    // A first pass collects and checks the marks of all tracks before any object is created. The
    // second pass needs them, because a track ends where the pause of the next one starts.
    for (std::uint32_t track = 1; track <= count; ++track) {
        TrackMarks& mark = marks[track - 1];
        mark.entries = GetTrackPQDescriptorRecordList(track);
        if (mark.entries.empty())
            return kStatusDDPBadRecord;
        // Index 0 marks a pause before the track and is optional; index 1 must come next, or first
        // when there is no pause. Without a pause, pauseStart equals start and the pause length is
        // 0.
        const bool hasPause = mark.entries[0].index == 0;
        const std::size_t mainAt = hasPause ? 1 : 0;
        if (mainAt >= mark.entries.size() || mark.entries[mainAt].index != 1)
            return kStatusAssertion;
        mark.main = &mark.entries[mainAt];
        mark.start = mark.main->position;
        mark.pauseStart = hasPause ? mark.entries[0].position : mark.start;
        // The pause may not start before the previous track does, otherwise that track would end
        // before its own start.
        if (mark.pauseStart > mark.start || (track > 1 && mark.pauseStart < marks[track - 2].start))
            return kStatusDDPTimeOrder;
    }
    // The lead-out is the end of the last track, so it may not lie before that track's start.
    if (count > 0 && GetAudioCDLength() < marks[count - 1].start)
        return kStatusDDPTimeOrder;

    const FSRef image{inImagePath};
    const std::uint64_t leadOut = GetAudioCDLength();
    try {
        for (std::uint32_t track = 1; track <= count; ++track) {
            const TrackMarks& mark = marks[track - 1];
            // Example: if track 2 has index 0 at 1000000 and index 1 at 1088200, track 1 ends at
            // 1000000 and track 2 starts at 1088200 with a pause of 88200 frames.
            const std::uint64_t end = track < count ? marks[track].pauseStart : leadOut;
            std::string isrc = mark.main->isrc;
            if (std::string code = CDTextCode(mCDTextManager, track, false); !code.empty())
                isrc = code;
            const std::uint8_t preEmphasis = (mark.main->control & kControlPreEmphasis) != 0 ? 1 : 0;
            // Copying counts as permitted only when the control bit is set and the record does not
            // carry the 'S' mark.
            const std::uint8_t copyPermitted =
                (mark.main->control & kControlCopyPermitted) != 0 && !mark.main->protectedMark ? 1 : 0;
            const LStr255 code(isrc.c_str());
            auto* info = new CAudioCDTrackInfo(&image, mark.start - mark.pauseStart, mark.start, end,
                                               code.GetStringPtr(), preEmphasis, copyPermitted, nullptr, nullptr,
                                               nullptr, nullptr, nullptr, nullptr,
                                               CAudioCDTrackInfo::kDefaultGenreCode);
            GetTrackCDTexts(track, *info);
            ioTracks->AddItem(info);
        }
        return kStatusNoErr;
    } catch (const std::bad_alloc&) {
        // Tracks added before memory ran out are released, so the caller gets either the full list
        // or an empty one.
        CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(ioTracks);
        return kStatusMemFull;
    }
}

// Both outputs are optional; a null pointer skips that part, but all checks still run. The order
// of the steps is fixed by what they need: the map before the named files, and the size of the
// audio image before the PQ times can be checked against it.
OSStatus CDDPFileManager::ReadDDPFiles(const std::string& inFolder, CAudioCDTrackInfo** outDisc,
                                       TPPArray<CAudioCDTrackInfo*>* ioTracks)
{
    try {
        if (inFolder.empty())
            return kStatusNilPointer;
        mCDTextManager.Reset();
        if (OSStatus status = ReadDDPIDFromFile(inFolder); status != kStatusNoErr)
            return status;
        if (OSStatus status = ReadDDPMSFromFile(inFolder); status != kStatusNoErr)
            return status;
        const DDPMSRecord* main = GetMainDDPMSRecord();
        if (main == nullptr)
            return kStatusAssertion;
        // Every name of the map is checked before any of its files is opened.
        for (const std::string& name : {GetAudioFileName(), GetSUBCodesFileName(), GetCDTextFileName()})
            if (!name.empty() && !IsSafeStreamName(name))
                return kStatusDDPBadName;
        // A blank name is tolerated in the loop above but not for the audio stream, which the
        // import cannot do without.
        if (GetAudioFileName().empty())
            return kStatusDDPBadName;
        if (OSStatus status = ReadPQ_DESCRFromFile(inFolder); status != kStatusNoErr)
            return status;
        // A CD-Text failure does not end the import. The status is kept in the member, and the
        // text manager is emptied so that half-read texts do not reach the tracks.
        mCDTextStatus = GetCDTEXTSubcodeRecord() != nullptr ? ReadCDTEXTFromFile(inFolder) : kStatusNoErr;
        if (mCDTextStatus != kStatusNoErr) {
            Log_Message(kLogWarning, "The DDP image's CD-Text could not be read (%d).", static_cast<int>(mCDTextStatus));
            mCDTextManager.Reset();
        }
        if (FileSystem::IsAlias(FileSystem::Join(inFolder, GetAudioFileName())))
            return kStatusDDPBadName;
        std::string imagePath;
        // If something does exist under the name here, it was refused for what it is, such as a
        // folder, so the status differs from that of a missing file.
        if (!AudioFileImageExists(inFolder, &imagePath))
            return FileSystem::Exists(FileSystem::Join(inFolder, GetAudioFileName())) ? kStatusAssertion
                                                                                       : kStatusDDPFileMissing;
        std::uint64_t imageFrames = 0;
        {
            CFile image(FSRef{imagePath});
            if (OSStatus status = image.OpenDataFork(1); status != kStatusNoErr)
                return status;
            // The division drops an incomplete frame at the end of the image, so no PQ time may
            // point into it.
            imageFrames = static_cast<std::uint64_t>(image.GetLength()) / kBytesPerFrame;
            image.CloseDataFork();
        }
        if (OSStatus status = CheckPQDescriptors(imageFrames); status != kStatusNoErr)
            return status;
        // Runs after the cheap checks because it reads the listed files in full, and before any
        // object is created.
        if (OSStatus status = VerifyChecksums(inFolder); status != kStatusNoErr)
            return status;
        if (outDisc != nullptr)
            if (OSStatus status = FillCDAudioDiscInfo(imagePath, outDisc); status != kStatusNoErr)
                return status;
        if (ioTracks != nullptr)
            if (OSStatus status = FillAudioCDTrackInfoArray(imagePath, ioTracks); status != kStatusNoErr) {
                // The disc object was already handed out, so it is released and the pointer
                // cleared; after a failure the caller has nothing to free.
                if (outDisc != nullptr && *outDisc != nullptr) {
                    (*outDisc)->Release(nullptr);
                    *outDisc = nullptr;
                }
                return status;
            }
        return kStatusNoErr;
    } catch (const LException& error) {
        // The steps above can throw from the file classes or on allocation; the exception becomes
        // a status here, so callers have just the return value to test.
        return error.GetErrorCode();
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
}
