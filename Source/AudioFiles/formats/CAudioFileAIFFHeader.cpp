/*
 * Reads and writes the header of AIFF and AIFC files and the 'APPL' chunk with the program's
 * markers, regions and CD descriptions. Loading takes FORM first, as its type decides how COMM is
 * read; INST then looks up loop ends in the slots that MARK filled, and SSND needs the sample
 * format from COMM. For saving, InitializeAudioFilePrms copies the parameters into members and
 * HeaderBytes lays out the header from them. FillDataChunk and ReadDataChunk must keep the same
 * record layout. The methods use mChunkPosition64 and mChunkLength right after a search, so
 * another search in between would change what they refer to.
 */
#include "CAudioFileAIFFHeader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "AudioFormatStatus.h"
#include "CAppError.h"
#include "CAppSpecificChunk.h"
#include "CAudioCDTrackInfo.h"
#include "CAudioChunkWalker.h"
#include "CAudioFilePrms.h"
#include "CByteReader.h"
#include "CByteWriter.h"
#include "CFile.h"
#include "CXStream.h"
#include "LException.h"
#include "SampleRateLimits.h"
#include "StatusCodes.h"
#include "StoredName.h"
#include "TextEncoding.h"

namespace {

constexpr std::uint32_t kFORM = TypeCode("FORM");
constexpr std::uint32_t kAIFF = TypeCode("AIFF");
constexpr std::uint32_t kAIFC = TypeCode("AIFC");
constexpr std::uint32_t kFVER = TypeCode("FVER");
constexpr std::uint32_t kCOMM = TypeCode("COMM");
constexpr std::uint32_t kMARK = TypeCode("MARK");
constexpr std::uint32_t kINST = TypeCode("INST");
constexpr std::uint32_t kSSND = TypeCode("SSND");
constexpr std::uint32_t kAPPL = TypeCode("APPL");
constexpr std::uint32_t kJUNK = TypeCode("JUNK");
constexpr std::uint32_t kNONE = TypeCode("NONE");
constexpr std::uint32_t kTwos = TypeCode("twos");
constexpr std::uint32_t kSowt = TypeCode("sowt");
constexpr std::uint32_t kFl32 = TypeCode("fl32");
constexpr std::uint32_t kFL32 = TypeCode("FL32");

// Seven fields of 4 bytes make the 28. They are not all at the front: the region count stands
// behind the marker records, and the CD block count behind the region records.
constexpr std::uint32_t kAppHeaderSize = 28; // ID, length, signature, version, M, R, T + 1
constexpr std::size_t kNameFieldSize = 256;
// One length byte and at most 33 characters. Together with the compression ID this makes the AIFC
// body of COMM 18 + 4 + 34 = 56 bytes.
constexpr std::size_t kCompressionNameFieldSize = 34;

const CAudioChunkWalker& Walker()
{
    // The false selects big-endian lengths. With FORM as a container, a search from 0 steps into
    // the form and meets the chunks inside it.
    static const CAudioChunkWalker walker(false, {kFORM});
    return walker;
}

std::uint32_t Clamp32(std::uint64_t inValue)
{
    // The format's length fields have 32 bits; a larger size is stored as 0xFFFFFFFF, where a
    // plain cast would wrap it to a small, misleading number.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(inValue, std::numeric_limits<std::uint32_t>::max()));
}

// Whether the chunk at inPosition is an 'APPL' chunk with the program's signature.
bool IsProgramsAppChunk(CXStream& inStream, std::int64_t inPosition)
{
    // Holds the ID, the length and the signature, 4 bytes each. A chunk too close to the end of
    // the file for all three is not taken as the program's.
    std::uint8_t bytes[12];
    if (CAudioChunkWalker::ReadAt(inStream, inPosition, bytes, sizeof bytes) != kStatusNoErr)
        return false;
    CByteReader reader(bytes, sizeof bytes, kStatusEndOfFile);
    const std::uint32_t id = reader.ID();
    reader.Skip(4);
    return id == kAPPL && reader.ID() == CAudioFileAIFFHeader::kAppSignature;
}

// The end of the body of the last chunk that another program added behind
// the sample data (a tag, say), before our application chunk, which stays
// outside the form; 0 when there is none or the bytes there are no chunks.
std::int64_t EndOfChunksFrom(CXStream& inStream, std::int64_t inFrom)
{
    const std::int64_t length = inStream.GetLength();
    std::int64_t position = inFrom;
    std::int64_t end = 0;
    while (position < length) {
        std::uint32_t id = 0;
        std::uint32_t chunkLength = 0;
        if (Walker().ReadHeader(inStream, position, id, chunkLength) != kStatusNoErr)
            return 0;
        if (id == kAPPL && IsProgramsAppChunk(inStream, position))
            break;
        // A body that runs past the end of the file counts up to the file's end.
        end = std::min(CAudioChunkWalker::BodyEnd(position, chunkLength), length);
        if (Walker().NextChunk(inStream, position, position) != kStatusNoErr)
            return 0;
    }
    // The walk may end one byte behind the file, when an odd last body has no pad byte: a file of
    // 1001 bytes whose last body ends at 1001 gives position 1002, which still counts. A position
    // further out means that a length pointed past the end, and the bytes are then taken as no
    // chunks.
    return position <= length + 1 ? end : 0;
}

// Gives the play mode numbers of the INST chunk: 0 for no loop, 1 for forward, 2 for forward and
// backward. TakeINSTChunk maps them back, so both must change together. An unknown loop type is
// written as no loop.
std::uint16_t LoopTypeToPlayMode(std::int32_t inLoopType)
{
    switch (inLoopType) {
    case kLoopForward:
        return 1;
    case kLoopAlternate:
        return 2;
    default:
        return 0;
    }
}

// A UTF-8 length-byte name into a 256-byte field: a Mac Roman length-byte
// string, the rest of the field zero.
void WriteNameField(CByteWriter& ioWriter, const unsigned char* inName)
{
    std::string macRoman = UTF8ToMacRoman(NameText(inName));
    // One length byte can count no more than 255 characters, so the rest of a longer name is lost.
    if (macRoman.size() > 255)
        macRoman.resize(255);
    ioWriter.U8(static_cast<std::uint8_t>(macRoman.size()));
    ioWriter.Bytes(macRoman.data(), macRoman.size());
    // Fills each field to the same 256 bytes, on which the fixed record sizes rest: a name of 8
    // characters is followed by 256 - 1 - 8 = 247 zeros.
    ioWriter.Zeros(kNameFieldSize - 1 - macRoman.size());
}

// A 256-byte name field (Mac Roman) as a UTF-8 length-byte string.
LStr255 ReadNameField(CByteReader& ioReader)
{
    std::uint8_t field[kNameFieldSize];
    ioReader.Bytes(field, sizeof field);
    // The length byte needs no test, since its highest value, 255, just fills the field.
    const std::string macRoman(reinterpret_cast<const char*>(field + 1), field[0]);
    return LStr255::FromUTF8Bytes(MacRomanToUTF8(macRoman));
}

// Each text goes out at its full field size, so blocks do not differ in length and FillDataChunk
// can reckon with kStoredSize. ReadCDBlock reads the fields back in the same order.
void WriteCDBlock(CByteWriter& ioWriter, const CAudioFileHeader::CDText& inBlock)
{
    for (const Str255& text : inBlock.texts)
        ioWriter.Bytes(text, CAudioFileHeader::CDText::kTextFieldSize);
    ioWriter.U8(inBlock.preEmphasis);
    ioWriter.U8(inBlock.copyPermitted);
    ioWriter.U8(inBlock.genreCode);
    ioWriter.U8(inBlock.reserved);
}

void ReadCDBlock(CByteReader& ioReader, CAudioFileHeader::CDText& outBlock)
{
    // Tests for the whole block at once, so a block cut by the end of the data throws before
    // outBlock is changed.
    ioReader.Need(CAudioFileHeader::CDText::kStoredSize);
    for (Str255& text : outBlock.texts)
        ioReader.Bytes(text, CAudioFileHeader::CDText::kTextFieldSize);
    outBlock.preEmphasis = ioReader.U8();
    outBlock.copyPermitted = ioReader.U8();
    outBlock.genreCode = ioReader.U8();
    outBlock.reserved = ioReader.U8();
}

// Releases a track description made by the CD-Text conversion.
struct TrackReleaser {
    // Lets a unique_ptr hold a counted object: the reference is given back on each way out of the
    // loop in ReadDataChunk, by exception too.
    void operator()(CAudioCDTrackInfo* inTrack) const
    {
        if (inTrack != nullptr)
            inTrack->Release(nullptr);
    }
};
using TrackHolder = std::unique_ptr<CAudioCDTrackInfo, TrackReleaser>;

} // namespace

// ---- The header image ------------------------------------------------------------------

OSStatus CAudioFileAIFFHeader::InitializeAudioFilePrms(CAudioFilePrms* inPrms)
{
    const CAudioFilePrms* prms = AdoptAudioFilePrms(inPrms);
    if (prms == nullptr)
        return kStatusMissingObject;

    // From here on the members are a snapshot, and HeaderBytes builds from them without looking at
    // the parameters. WriteHeader therefore calls this method before each write.
    mChannels = prms->GetNumOfChannels();
    mFrames = prms->GetNumOfFrames();
    mBitsPerSample = prms->GetBitPerSample();
    CExtended80::FromDouble(prms->GetSamplingFreq(), mSampleRate);
    // One factor is widened first so that the product is formed in 64 bits; sample data over 4 GB
    // would otherwise wrap.
    mSampleBytes = static_cast<std::uint64_t>(prms->GetNumOfBytesPerSample()) * prms->GetNumOfSamples();

    // The order of the cases counts. 32-bit floats become 'fl32' whatever the byte order setting
    // says, little-endian samples then need 'sowt', and what remains fits plain AIFF, which has no
    // compression ID to express the other two.
    if (prms->GetBitPerSample() == 32 && prms->GetAre32BitsFloats() != 0) {
        mFormType = kAIFC;
        mCompressionType = kFl32;
        mCompressionName = "32-bit floating point";
    } else if (prms->GetByteOrder() == kByteOrderLittleEndian) {
        mFormType = kAIFC;
        mCompressionType = kSowt;
        mCompressionName = "not compressed";
    } else {
        mFormType = kAIFF;
        mCompressionType = kNONE;
        mCompressionName = "";
    }

    mLoopStart = prms->GetLoopStart();
    mLoopEnd = prms->GetLoopEnd();
    CAudioMidiPrms midi;
    prms->GetAudioMidiPrms(&midi);
    mBaseNote = static_cast<std::uint8_t>(midi.mBaseNote);
    mLowNote = static_cast<std::uint8_t>(midi.mLowNote);
    mHighNote = static_cast<std::uint8_t>(midi.mHighNote);
    mLowVelocity = static_cast<std::uint8_t>(midi.mLowVelocity);
    mHighVelocity = static_cast<std::uint8_t>(midi.mHighVelocity);
    // The loop type is set as 16 unsigned bits; the cast brings back the sign before the value is
    // widened and compared with the loop constants.
    mSustainPlayMode = LoopTypeToPlayMode(static_cast<std::int16_t>(prms->GetLoopType()));
    return kStatusNoErr;
}

// Lays out the header in memory only; WriteHeader puts it into the file. The chunks add up to 12 +
// 26 + 42 + 28 + 16 = 124 bytes for AIFF. AIFC adds 12 for FVER and 38 in COMM, which makes 174.
// The header length constants must agree with these sums, because Save takes them as the start of
// the samples.
std::vector<std::uint8_t> CAudioFileAIFFHeader::HeaderBytes(std::int64_t inChunksEnd) const
{
    const bool aifc = mFormType == kAIFC;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kAIFCHeaderLength);
    CByteWriter writer(bytes);
    writer.ID(kFORM);
    // The form's length leaves out its own 8-byte ID and length. With 1000 sample bytes in an AIFF
    // file it is 1000 + 124 - 8 = 1116; if other chunks end at 1500, the larger 1492 is stored
    // instead.
    std::uint64_t formLength = mSampleBytes + (aifc ? kAIFCHeaderLength - 8 : kAIFFHeaderLength - 8);
    // Chunks that the file holds behind the samples stay inside the form.
    if (inChunksEnd > 8)
        formLength = std::max<std::uint64_t>(formLength, static_cast<std::uint64_t>(inChunksEnd - 8));
    writer.BE32(Clamp32(formLength));
    writer.ID(aifc ? kAIFC : kAIFF);
    if (aifc) {
        writer.ID(kFVER);
        writer.BE32(4);
        writer.BE32(kAIFCVersion1);
    }
    writer.ID(kCOMM);
    writer.BE32(aifc ? 56 : 18);
    writer.BE16(mChannels);
    writer.BE32(mFrames);
    writer.BE16(mBitsPerSample);
    writer.Bytes(mSampleRate, sizeof mSampleRate);
    if (aifc) {
        writer.ID(mCompressionType);
        const std::size_t nameLength = std::min<std::size_t>(mCompressionName.Length(), kCompressionNameFieldSize - 1);
        writer.U8(static_cast<std::uint8_t>(nameLength));
        writer.Bytes(mCompressionName.ConstTextPtr(), nameLength);
        writer.Zeros(kCompressionNameFieldSize - 1 - nameLength);
    }
    writer.ID(kMARK);
    // 2 bytes for the count and 2 x 16 for the records. A record has 2 for the ID, 4 for the
    // position and 10 for the name: length byte, 8 characters and a zero that makes the size even.
    writer.BE32(34);
    writer.BE16(2);
    writer.BE16(1);
    writer.BE32(mLoopStart);
    writer.U8(8);
    writer.Bytes("beg loop", 8);
    writer.U8(0);
    writer.BE16(2);
    writer.BE32(mLoopEnd);
    writer.U8(8);
    writer.Bytes("end loop", 8);
    writer.U8(0);
    writer.ID(kINST);
    writer.BE32(20);
    writer.U8(mBaseNote);
    writer.U8(0); // detune
    writer.U8(mLowNote);
    writer.U8(mHighNote);
    writer.U8(mLowVelocity);
    writer.U8(mHighVelocity);
    writer.BE16(0); // gain
    writer.BE16(mSustainPlayMode);
    // The sustain loop names its ends by marker ID: 1 and 2 are the "beg loop" and "end loop"
    // records of the MARK chunk above.
    writer.BE16(1);
    writer.BE16(2);
    writer.BE16(0); // release loop: no loop
    writer.BE16(0);
    writer.BE16(0);
    writer.ID(kSSND);
    // The chunk's length counts the offset and block size fields, 8 bytes, along with the samples.
    writer.BE32(Clamp32(mSampleBytes + 8));
    writer.BE32(0); // offset
    writer.BE32(0); // block size
    return bytes;
}

OSStatus CAudioFileAIFFHeader::WriteHeader(CXStream& inStream, bool inInPlace)
{
    // The members have to be refreshed first, because both the header length and the sample size
    // used below come from them.
    const OSStatus status = InitializeAudioFilePrms(nullptr);
    if (status != kStatusNoErr)
        return status;
    std::int64_t chunksEnd = 0;
    if (inInPlace) {
        // Odd sample data has a pad byte behind it, so the scan starts at the next even position:
        // 124 + 1001 = 1125 becomes 1126.
        const auto samplesEnd = static_cast<std::int64_t>(GetMyAudioFileHeaderDefLength() + mSampleBytes);
        chunksEnd = EndOfChunksFrom(inStream, samplesEnd + (samplesEnd & 1));
    }
    const std::vector<std::uint8_t> bytes = HeaderBytes(chunksEnd);
    // Only the header is written and no samples are moved. In a file that already has samples,
    // they must start right behind a header of this length, which IsOrgAudioFileHeaderCompatible
    // tells.
    return CAudioChunkWalker::WriteAt(inStream, 0, bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

OSStatus CAudioFileAIFFHeader::Save()
{
    CXStream* stream = DataStream();
    // Preset for a missing stream, so that this case and a failed write share one report below.
    OSStatus status = ToShortStatus(kStatusNilPointer);
    if (stream != nullptr)
        status = WriteHeader(*stream, true);
    if (status != kStatusNoErr) {
        DoErrorDebug("ERROR in CAudioFileAIFFHeader::Save()", status);
        return ToShortStatus(status);
    }
    // The samples now count as starting right behind the new header, so the compatibility test
    // holds from here on.
    mSoundStartMarker = GetMyAudioFileHeaderDefLength();
    return kStatusNoErr;
}

std::vector<std::uint8_t> CAudioFileAIFFHeader::SoundLengthHeaderBytes(std::uint64_t inSoundBytes, std::uint32_t inFrames)
{
    // HeaderBytes reads the frame count and sample size from the members, so the caller's values
    // are lent to them for one call and the old ones put back. The remaining fields are those of
    // the last InitializeAudioFilePrms, and the 0 leaves chunks behind the samples out of the
    // form's length.
    const std::uint32_t frames = mFrames;
    const std::uint64_t sampleBytes = mSampleBytes;
    mFrames = inFrames;
    mSampleBytes = inSoundBytes;
    std::vector<std::uint8_t> bytes = HeaderBytes(0);
    mFrames = frames;
    mSampleBytes = sampleBytes;
    return bytes;
}

// Writes the header into another file. mSoundStartMarker describes this object's own file and is
// therefore left alone, unlike in Save.
OSStatus CAudioFileAIFFHeader::SaveTo(CFile* inFile)
{
    OSStatus status = ToShortStatus(kStatusNilPointer);
    if (inFile != nullptr)
        status = WriteHeader(*inFile, false);
    if (status != kStatusNoErr) {
        DoErrorDebug("ERROR in CAudioFileAIFFHeader::SaveTo()", status);
        return ToShortStatus(status);
    }
    return kStatusNoErr;
}

std::uint32_t CAudioFileAIFFHeader::GetMyAudioFileHeaderDefLength()
{
    return mFormType == kAIFF ? kAIFFHeaderLength : kAIFCHeaderLength;
}

bool CAudioFileAIFFHeader::IsOrgAudioFileHeaderCompatible()
{
    // Compares the known start of the samples with the length of the header that would be written.
    // When a loaded file has extra chunks before its samples the two differ, and a header written
    // in place would not meet the samples.
    return mSoundStartMarker == GetMyAudioFileHeaderDefLength();
}

CAudioFileAIFFHeader::CAudioFileAIFFHeader() : CChunkedAudioFileHeader(Walker()) {}

// ---- Load --------------------------------------------------------------------------------------

OSStatus CAudioFileAIFFHeader::TakeFORMChunk()
{
    if (FindChunk(kFORM, 0) != kStatusNoErr)
        return kStatusNoFORMChunk;
    std::uint8_t bytes[12];
    if (CAudioChunkWalker::ReadAt(*DataStream(), mChunkPosition64, bytes, sizeof bytes) != kStatusNoErr)
        return kStatusNoFORMChunk;
    CByteReader reader(bytes, sizeof bytes, kStatusNoFORMChunk);
    reader.Skip(8);
    const std::uint32_t formType = reader.ID();
    // A form of another type gets the same status as a file without any form, and mFormType keeps
    // its old value.
    if (formType != kAIFF && formType != kAIFC)
        return kStatusNoFORMChunk;
    mFormType = formType;
    return kStatusNoErr;
}

OSStatus CAudioFileAIFFHeader::TakeCOMMChunk()
{
    CAudioFilePrms* prms = GetAudioFilePrms();
    if (prms == nullptr)
        return ToShortStatus(kStatusNilPointer);
    if (FindChunk(kCOMM, 0) != kStatusNoErr)
        return kStatusNoCOMMChunk;
    prms->SetByteOrder(kByteOrderBigEndian);
    const bool aifc = mFormType == kAIFC;
    // The fixed part is 2 + 4 + 2 + 10 = 18 bytes: channels, frames, bits and rate. AIFC needs the
    // 4-byte compression ID too. The compression name behind it is not read, so a chunk without
    // one is accepted.
    const std::uint32_t needed = aifc ? 22 : 18;
    std::uint8_t bytes[8 + 22];
    if (mChunkLength < needed ||
        CAudioChunkWalker::ReadAt(*DataStream(), mChunkPosition64, bytes, 8 + needed) != kStatusNoErr)
        return kStatusNoCOMMChunk;
    CByteReader reader(bytes, 8 + needed, kStatusNoCOMMChunk);
    reader.Skip(8);
    const std::uint16_t channels = reader.BE16();
    const std::uint32_t frames = reader.BE32();
    std::uint16_t bits = reader.BE16();
    std::uint8_t rate[CExtended80::kSize];
    reader.Bytes(rate, sizeof rate);

    std::uint8_t floats = 0;
    std::int32_t byteOrder = kByteOrderBigEndian;
    mCompressionType = kNONE;
    if (aifc) {
        mCompressionType = reader.ID();
        switch (mCompressionType) {
        case kFl32:
        case kFL32:
            // Both spellings mean 32-bit floats, so the width is set to 32 whatever the bits field
            // says.
            floats = 1;
            bits = 32;
            break;
        case kSowt:
            // Eight-bit samples have no byte order: AIFC stores them signed,
            // which the big-endian conversion reads.
            byteOrder = bits == 8 ? kByteOrderBigEndian : kByteOrderLittleEndian;
            break;
        // Both stand for uncompressed big-endian integers, which the preset values already
        // describe.
        case kTwos:
        case kNONE:
            break;
        default:
            DoErrorDebug("CAudioFileAIFFHeader::TakeCOMMChunk() failed", kStatusBadCompression);
            return kStatusBadCompression;
        }
    }
    // The checks stand before the setters below, so a refused file leaves its channels, frames,
    // width and rate out of the parameters.
    if (channels != 1 && channels != 2)
        return kStatusBadNumOfChannels;
    // Only whole-byte widths are taken; a 12-bit file, which the format allows, is refused here.
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return kStatusBadBitsPerSample;
    const double rateValue = CExtended80::ToDouble(rate);
    if (!SampleRateLimits::IsUsable(rateValue))
        return kStatusBadSampleRate;

    prms->SetByteOrder(byteOrder);
    prms->Set32BitsAreFloats(floats);
    prms->SetNumOfChannels(channels);
    // This is the count that COMM claims. TakeSSNDChunk lowers it later when the file holds fewer
    // frames.
    prms->SetNumOfFrames(frames);
    prms->SetBitPerSample(bits);
    prms->SetSamplingFreq(static_cast<float>(rateValue));
    return kStatusNoErr;
}

OSStatus CAudioFileAIFFHeader::TakeMARKChunk()
{
    CAudioFilePrms* prms = GetAudioFilePrms();
    if (prms == nullptr)
        return ToShortStatus(kStatusNilPointer);
    // Slots from an earlier load must not survive, since TakeINSTChunk takes any filled slot as a
    // marker of this file.
    for (MarkerSlot& slot : mMarkerSlots)
        slot = MarkerSlot{};
    if (FindChunk(kMARK, 0) != kStatusNoErr) {
        // Without markers there is no loop and its range spans the whole sound. The end comes from
        // the frame count, so COMM has to be taken before this chunk.
        prms->SetLoopType(static_cast<std::uint16_t>(kLoopNone));
        prms->SetLoopStart(0);
        prms->SetLoopEnd(prms->GetNumOfFrames());
        return kStatusNoMARKChunk;
    }
    // The body as far as the file holds it, at most what 16 records can take.
    CXStream& stream = *DataStream();
    const std::int64_t bodyStart = mChunkPosition64 + CAudioChunkWalker::kChunkHeaderSize;
    const std::int64_t available = std::max<std::int64_t>(0, stream.GetLength() - bodyStart);
    // The longest record has 2 + 4 + 1 + 255 = 262 bytes, so 16 records and the count need 2 + 16
    // x 262 = 4194. That bounds the buffer however long the chunk claims to be.
    const std::int64_t wanted = std::min<std::int64_t>(
        {static_cast<std::int64_t>(mChunkLength), available, 2 + static_cast<std::int64_t>(kMarkerSlots) * 262});
    std::vector<std::uint8_t> body(static_cast<std::size_t>(wanted));
    if (CAudioChunkWalker::ReadAt(stream, bodyStart, body.data(), wanted) != kStatusNoErr)
        return kStatusNoErr;
    CByteReader reader(body.data(), body.size(), kStatusEndOfFile);
    try {
        const std::uint16_t count = reader.BE16();
        for (std::size_t record = 0; record < std::min<std::size_t>(count, kMarkerSlots); ++record) {
            const auto id = static_cast<std::int16_t>(reader.BE16());
            const std::uint32_t position = reader.BE32();
            const std::uint8_t length = reader.U8();
            // Just a pointer so far. Skip throws when the name runs behind the body, before any
            // character is copied.
            const std::uint8_t* name = reader.Here();
            // The name with its length byte takes an even size: 8 characters make 9 bytes and a
            // pad byte follows, 9 make 10 and none does.
            reader.Skip(length + ((length & 1) == 0 ? 1u : 0u));
            // The marker's ID picks its slot, so INST can look it up directly. Records with an ID
            // outside the slots are passed over, and a repeated ID replaces the earlier record.
            if (id >= 0 && id < static_cast<std::int16_t>(kMarkerSlots)) {
                MarkerSlot& slot = mMarkerSlots[static_cast<std::size_t>(id)];
                slot.filled = true;
                slot.id = id;
                slot.position = position;
                slot.name.AssignBytes(name, length);
            }
        }
    } catch (const LException&) {
        // A record cut by the end of the chunk ends the markers.
    }
    return kStatusNoErr;
}

OSStatus CAudioFileAIFFHeader::TakeINSTChunk()
{
    CAudioFilePrms* prms = GetAudioFilePrms();
    if (prms == nullptr)
        return ToShortStatus(kStatusNilPointer);
    // The 8-byte chunk header and the 20 bytes of the INST body.
    std::uint8_t bytes[28];
    if (FindChunk(kINST, 0) != kStatusNoErr || mChunkLength < 20 ||
        CAudioChunkWalker::ReadAt(*DataStream(), mChunkPosition64, bytes, sizeof bytes) != kStatusNoErr)
        return kStatusNoINSTChunk;
    CByteReader reader(bytes, sizeof bytes, kStatusNoINSTChunk);
    reader.Skip(8);
    CAudioMidiPrms midi;
    // Starts from the current values, so that anything in the struct that INST does not supply is
    // kept when the whole is set back below.
    prms->GetAudioMidiPrms(&midi);
    midi.mBaseNote = reader.U8();
    reader.U8(); // detune
    midi.mLowNote = reader.U8();
    midi.mHighNote = reader.U8();
    midi.mLowVelocity = reader.U8();
    midi.mHighVelocity = reader.U8();
    reader.BE16(); // gain
    const std::uint16_t playMode = reader.BE16();
    const auto beginID = static_cast<std::int16_t>(reader.BE16());
    const auto endID = static_cast<std::int16_t>(reader.BE16());
    mSustainPlayMode = playMode;
    switch (playMode) {
    case 0:
        prms->SetLoopType(static_cast<std::uint16_t>(kLoopNone));
        break;
    case 1:
        prms->SetLoopType(static_cast<std::uint16_t>(kLoopForward));
        break;
    case 2:
        prms->SetLoopType(static_cast<std::uint16_t>(kLoopAlternate));
        break;
    // An unknown play mode leaves the loop type as it was, though mSustainPlayMode has already
    // taken the number.
    default:
        break;
    }
    // Gives null both for an ID outside the slots and for a slot that no marker filled, so a
    // reference to a missing marker is noticed before a position is read.
    const auto slotOf = [this](std::int16_t inID) -> const MarkerSlot* {
        if (inID < 0 || inID >= static_cast<std::int16_t>(kMarkerSlots))
            return nullptr;
        const MarkerSlot& slot = mMarkerSlots[static_cast<std::size_t>(inID)];
        return slot.filled ? &slot : nullptr;
    };
    const MarkerSlot* begin = slotOf(beginID);
    // Without its begin marker the loop starts at 0, while a missing end marker leaves the loop
    // end as it was.
    prms->SetLoopStart(begin != nullptr ? begin->position : 0);
    if (const MarkerSlot* end = slotOf(endID); end != nullptr)
        prms->SetLoopEnd(end->position);
    prms->SetAudioMidiPrms(&midi);
    return kStatusNoErr;
}

OSStatus CAudioFileAIFFHeader::TakeSSNDChunk()
{
    CAudioFilePrms* prms = GetAudioFilePrms();
    if (prms == nullptr)
        return ToShortStatus(kStatusNilPointer);
    std::uint8_t bytes[16];
    if (FindChunk(kSSND, 0) != kStatusNoErr ||
        CAudioChunkWalker::ReadAt(*DataStream(), mChunkPosition64, bytes, sizeof bytes) != kStatusNoErr)
        return kStatusNoSSNDChunk;
    CByteReader reader(bytes, sizeof bytes, kStatusNoSSNDChunk);
    reader.Skip(8);
    const std::uint32_t offset = reader.BE32();
    // The samples start behind the chunk header, the offset and block size fields, and the offset
    // itself: a chunk at 108 with offset 0 gives 108 + 16 = 124. The sum is formed in 64 bits,
    // because mSoundStartMarker has only 32 and a start beyond that is refused.
    const std::int64_t soundStart = mChunkPosition64 + 16 + offset;
    if (soundStart > std::numeric_limits<std::uint32_t>::max())
        return kStatusNoSSNDChunk;
    mSoundStartMarker = static_cast<std::uint32_t>(soundStart);

    // The frames that the chunk and the file really hold.
    const std::int64_t end = std::min(DataStream()->GetLength(), CAudioChunkWalker::BodyEnd(mChunkPosition64, mChunkLength));
    const std::uint64_t frameBytes =
        static_cast<std::uint64_t>(prms->GetNumOfBytesPerSample()) * prms->GetNumOfChannels();
    const std::uint64_t available = end > soundStart ? static_cast<std::uint64_t>(end - soundStart) : 0;
    // The smaller count wins. With 4-byte frames and 1000 available bytes there are 250 frames, so
    // a claimed 300 becomes 250 and a claimed 200 stays. An incomplete frame at the end is
    // dropped, and the test for 0 keeps the division valid.
    if (frameBytes != 0 && available / frameBytes < prms->GetNumOfFrames())
        prms->SetNumOfFrames(static_cast<std::uint32_t>(available / frameBytes));
    return kStatusNoErr;
}

OSStatus CAudioFileAIFFHeader::DoLoad()
{
    CAudioFilePrms* prms = GetAudioFilePrms();
    if (DataStream() == nullptr || prms == nullptr)
        return ToShortStatus(kStatusNilPointer);
    prms->SetByteOrder(kByteOrderBigEndian);
    OSStatus status = TakeFORMChunk();
    if (status == kStatusNoErr)
        status = TakeCOMMChunk();
    if (status != kStatusNoErr)
        return status;
    // These two chunks are optional: their status is not looked at, and a file without them still
    // loads. MARK has to come first, as INST resolves its marker IDs in the slots.
    TakeMARKChunk();
    TakeINSTChunk();
    status = TakeSSNDChunk();
    if (status != kStatusNoErr)
        return status;

    // Comes last because TakeSSNDChunk may have lowered the frame count that the loop must fit.
    FitLoopToFrames(*prms);
    return kStatusNoErr;
}

OSStatus CAudioFileAIFFHeader::Load()
{
    const OSStatus status = DoLoad();
    if (status != kStatusNoErr)
        DoErrorDebug("CAudioFileAIFFHeader::Load() failed", status);
    return ToShortStatus(status);
}

// ---- The application chunk ---------------------------------------------------------------------

OSStatus CAudioFileAIFFHeader::FillDataChunk(CAppSpecificChunk* inChunk, std::vector<std::uint8_t>* outChunk)
{
    if (inChunk == nullptr || outChunk == nullptr) {
        DoErrorDebug("CAudioFileAIFFHeader::FillDataChunk FAILED", kStatusNilPointer);
        return ToShortStatus(kStatusNilPointer);
    }
    const std::uint64_t markers = inChunk->GetMarkersCount();
    const std::uint64_t regions = inChunk->GetRegionsCount();
    const std::uint64_t tracks = inChunk->GetDiscImageTrackInfoCount();
    // The length field is written before the records, so the size is worked out first, in 64 bits
    // to catch an overflow. The record size constants must match what the loops write: 2 + 4 + 256
    // = 262 bytes for a marker and 4 + 4 + 256 = 264 for a region. The extra CD block is the
    // disc's own.
    const std::uint64_t total = kAppHeaderSize + kAppMarkerRecordSize * markers + kAppRegionRecordSize * regions +
                                CDText::kStoredSize * (tracks + 1);
    if (total > std::numeric_limits<std::uint32_t>::max()) {
        DoErrorDebug("CAudioFileAIFFHeader::FillDataChunk FAILED", kStatusMemFull);
        return kStatusMemFull;
    }
    try {
        // The chunk grows in a local buffer that is moved to outChunk at the very end, so a
        // failure leaves the caller's bytes as they were.
        std::vector<std::uint8_t> bytes;
        bytes.reserve(static_cast<std::size_t>(total));
        CByteWriter writer(bytes);
        writer.ID(kAPPL);
        writer.BE32(static_cast<std::uint32_t>(total - 8));
        writer.ID(kAppSignature);
        // The version is a float stored by its bit pattern. ReadDataChunk undoes this with the
        // same cast, and a conversion to a whole number would spoil its version tests.
        writer.BE32(std::bit_cast<std::uint32_t>(kAppChunkVersion));
        writer.BE32(static_cast<std::uint32_t>(markers));
        for (ArrayIndex index = 1; index <= markers; ++index) {
            MarkerPositionParams marker;
            // The count is already written, so leaving a record out would shift everything behind
            // it; a failed fetch gives up the whole chunk instead.
            if (inChunk->GetMarkerData(index, marker) != kStatusNoErr)
                LException::Throw(CAppSpecificChunk::kStatusNoSuchItem);
            writer.BE16(static_cast<std::uint16_t>(index));
            writer.BE32(marker.position);
            WriteNameField(writer, marker.name);
        }
        writer.BE32(static_cast<std::uint32_t>(regions));
        for (ArrayIndex index = 1; index <= regions; ++index) {
            AudioRegionParams region;
            if (inChunk->GetRegionData(index, region) != kStatusNoErr)
                LException::Throw(CAppSpecificChunk::kStatusNoSuchItem);
            writer.BE32(region.start);
            writer.BE32(region.end);
            WriteNameField(writer, region.name);
        }
        writer.BE32(static_cast<std::uint32_t>(tracks + 1));
        CDText block;
        LException::ThrowIfError(CAudioCDTrackInfoToCDText(LException::ThrowIfNil(inChunk->GetDiscImageDiscInfo()), &block));
        WriteCDBlock(writer, block);
        for (ArrayIndex index = 1; index <= tracks; ++index) {
            const CAudioCDTrackInfo* track = LException::ThrowIfNil(inChunk->GetDiscImageTrackInfo(index));
            LException::ThrowIfError(CAudioCDTrackInfoToCDText(track, &block));
            WriteCDBlock(writer, block);
        }
        *outChunk = std::move(bytes);
        return kStatusNoErr;
    } catch (const LException& inException) {
        DoErrorDebug("CAudioFileAIFFHeader::FillDataChunk FAILED", inException.GetErrorCode());
        return ToShortStatus(inException.GetErrorCode());
    } catch (const std::bad_alloc&) {
        DoErrorDebug("CAudioFileAIFFHeader::FillDataChunk FAILED", kStatusMemFull);
        return kStatusMemFull;
    }
}

OSStatus CAudioFileAIFFHeader::ReadDataChunk(const std::uint8_t* inChunk, std::size_t inLength,
                                             CAppSpecificChunk* ioRecord)
{
    if (inChunk == nullptr || ioRecord == nullptr)
        return ToShortStatus(kStatusNilPointer);
    CByteReader reader(inChunk, inLength, kStatusEndOfFile);
    try {
        // Passes over the ID, the length and the signature, which LoadAppChunk has had checked
        // through FindOwnAppChunk.
        reader.Seek(12);
        const float version = std::bit_cast<float>(reader.BE32());
        const std::uint32_t markers = reader.BE32();
        ioRecord->ClearMarkersData();
        for (std::uint32_t index = 0; index < markers; ++index) {
            // The count comes from the file and may exceed what the chunk holds. The first record
            // that is not there in full throws here, before a part of it is taken.
            reader.Need(kAppMarkerRecordSize);
            reader.BE16(); // the stored number: records are taken in stored order
            MarkerPositionParams marker;
            marker.position = reader.BE32();
            const LStr255 name = ReadNameField(reader);
            // A borrowed pointer into the local name, which lasts until AddMarkerData has made its
            // own copy.
            marker.name = name.GetStringPtr();
            marker.channelCode = 2;
            LException::ThrowIfError(ioRecord->AddMarkerData(marker));
        }
        ioRecord->ClearRegionsData();
        // A chunk below version 4.1 has no region part and one below 4.5 no CD part, so no count
        // may be read for them. Old regions are cleared in either case, old tracks only when a CD
        // part follows.
        if (version >= 4.1f) {
            const std::uint32_t regions = reader.BE32();
            for (std::uint32_t index = 0; index < regions; ++index) {
                reader.Need(kAppRegionRecordSize);
                AudioRegionParams region;
                region.start = reader.BE32();
                region.end = reader.BE32();
                const LStr255 name = ReadNameField(reader);
                region.name = name.GetStringPtr();
                LException::ThrowIfError(ioRecord->AddRegionData(region));
            }
        }
        if (version >= 4.5f) {
            ioRecord->ClearDiscImageTrackInfoArray();
            const std::uint32_t blocks = reader.BE32();
            for (std::uint32_t index = 0; index < blocks; ++index) {
                CDText block;
                ReadCDBlock(reader, block);
                TrackHolder track(CDTextToCAudioCDTrackInfo(&block));
                LException::ThrowIfNil(track.get());
                // The first block describes the disc, the following ones the tracks in their
                // order, just as FillDataChunk writes them.
                if (index == 0)
                    LException::ThrowIfError(ioRecord->SetDiscImageDiscInfo(track.get()));
                else
                    LException::ThrowIfError(ioRecord->AddDiscImageTrackInfo(track.get()));
            }
        }
    } catch (const LException& inException) {
        // Entries added before the exception stay in the record. LoadAppChunk builds on that: it
        // gives up for a memory failure, but keeps what could be read from a chunk that is cut
        // short.
        if (inException.GetErrorCode() == kStatusMemFull) {
            DoErrorDebug("CQrM_AIFFAppChunk::FillDataChunk FAILED.", kStatusMemFull);
            return kStatusMemFull;
        }
        if (inException.GetErrorCode() == kStatusEndOfFile)
            return kStatusEndOfFile;
    } catch (const std::bad_alloc&) {
        DoErrorDebug("CQrM_AIFFAppChunk::FillDataChunk FAILED.", kStatusMemFull);
        return kStatusMemFull;
    }
    return kStatusNoErr;
}

OSStatus CAudioFileAIFFHeader::FindOwnAppChunk()
{
    CXStream* stream = DataStream();
    if (stream == nullptr)
        return ToShortStatus(kStatusNilPointer);
    // Separates two ways of not finding the chunk: kStatusForeignAppChunk when there are 'APPL'
    // chunks but none with the program's signature, otherwise the status that ended the search. On
    // success the chunk position stays at the program's chunk, where SaveAppChunk and LoadAppChunk
    // pick it up.
    bool foreign = false;
    std::int64_t from = 0;
    OSStatus status = kStatusNoErr;
    while ((status = FindChunk(kAPPL, from)) == kStatusNoErr) {
        if (IsProgramsAppChunk(*stream, mChunkPosition64))
            return kStatusNoErr;
        foreign = true;
        // Without this step behind the foreign chunk, the next search would find the same one
        // again.
        if (status = GoToNextChunk(mChunkPosition64); status != kStatusNoErr)
            break;
        from = mChunkPosition64;
    }
    return foreign ? kStatusForeignAppChunk : status;
}

bool CAudioFileAIFFHeader::IsOrgAppSpecificChunkCompatible()
{
    // A file without any 'APPL' chunk counts as compatible, because SaveAppChunk can then append
    // one.
    return FindOwnAppChunk() != kStatusForeignAppChunk;
}

bool CAudioFileAIFFHeader::IsOwnChunk(CXStream& inStream, std::int64_t inPosition, std::uint32_t inID) const
{
    switch (inID) {
    case kFVER:
    case kCOMM:
    case kMARK:
    case kINST:
    case kSSND:
    case kJUNK: // filler, as the program leaves in place of an application chunk it moved
        return true;
    case kAPPL:
        // Other programs use this ID as well, so the signature decides.
        return IsProgramsAppChunk(inStream, inPosition);
    default:
        return false;
    }
}

OSStatus CAudioFileAIFFHeader::SaveAppChunk(CAppSpecificChunk* inChunk)
{
    // No record means nothing to save; an application chunk already in the file stays.
    if (inChunk == nullptr)
        return kStatusNoErr;
    CXStream* stream = DataStream();
    OSStatus status = ToShortStatus(kStatusNilPointer);
    std::vector<std::uint8_t> bytes;
    // The new chunk is complete in memory before the file is touched, so a failure here leaves the
    // file as it was.
    if (stream != nullptr)
        status = FillDataChunk(inChunk, &bytes);
    if (status != kStatusNoErr) {
        DoErrorDebug("CAudioFileAIFFHeader::SaveAppChunk FAILED", status);
        return ToShortStatus(status);
    }
    const auto newSize = static_cast<std::int64_t>(bytes.size());
    std::int64_t position = 0;
    bool truncate = false;
    const OSStatus found = FindOwnAppChunk();
    if (found == kStatusForeignAppChunk) {
        DoErrorDebug("CAudioFileAIFFHeader::SaveAppChunk FAILED", found);
        return ToShortStatus(found);
    }
    if (found == kStatusNoErr) {
        position = mChunkPosition64;
        // Three cases follow for an existing chunk: it is the last one and may change its size, it
        // is followed by others and must move if its size changes, or its size is the same and it
        // is overwritten in place. The rounding takes in the pad byte: a chunk that ends at 2001
        // is the last in a file of 2001 or 2002 bytes.
        const std::int64_t oldEnd = CAudioChunkWalker::BodyEnd(position, mChunkLength);
        if (oldEnd + (oldEnd & 1) >= stream->GetLength()) {
            // The last chunk of the file: rewritten where it is, the file ends behind it.
            truncate = true;
        } else if (oldEnd - position != newSize) {
            // Chunks follow, and the new chunk has another size: the old one
            // becomes filler that readers skip, the new one goes to the end.
            const std::uint8_t id[4] = {static_cast<std::uint8_t>(kJUNK >> 24), static_cast<std::uint8_t>(kJUNK >> 16),
                                        static_cast<std::uint8_t>(kJUNK >> 8), static_cast<std::uint8_t>(kJUNK)};
            // Only the ID changes. The old length stays and still leads a walk to the next chunk.
            status = CAudioChunkWalker::WriteAt(*stream, position, id, sizeof id);
            if (status == kStatusNoErr)
                status = GoAfterLastChunk();
            position = mChunkPosition64;
        }
    } else {
        status = GoAfterLastChunk();
        position = mChunkPosition64;
    }
    if (status == kStatusNoErr)
        status = CAudioChunkWalker::WriteAt(*stream, position, bytes.data(), newSize);
    // The file is shortened only once the new chunk is written. An old chunk of 5000 bytes at 2000
    // replaced by one of 3000 cuts the file from 7000 to 5000; a longer chunk has already extended
    // it.
    if (status == kStatusNoErr && truncate && stream->GetLength() > position + newSize)
        status = stream->SetLength(position + newSize);
    if (status != kStatusNoErr) {
        DoErrorDebug("CAudioFileAIFFHeader::SaveAppChunk FAILED", status);
        return ToShortStatus(status);
    }
    // Leaves the chunk position at the chunk just written, wherever the searches above had moved
    // it.
    SetChunkPosition(position);
    return kStatusNoErr;
}

CAppSpecificChunk* CAudioFileAIFFHeader::LoadAppChunk()
{
    const OSStatus found = FindOwnAppChunk();
    if (found != kStatusNoErr && found != kStatusForeignAppChunk)
        return nullptr;
    std::unique_ptr<CAppSpecificChunk> record;
    try {
        record = std::make_unique<CAppSpecificChunk>(1);
        // A foreign chunk gives an empty record, whereas a file with no 'APPL' chunk gives null
        // above, so the caller can tell the two apart.
        if (found == kStatusForeignAppChunk)
            return record.release();
        CXStream& stream = *DataStream();
        // The chunk as far as the file holds it.
        const std::int64_t size = std::min(CAudioChunkWalker::BodyEnd(mChunkPosition64, mChunkLength),
                                           stream.GetLength()) - mChunkPosition64;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        LException::ThrowIfError(CAudioChunkWalker::ReadAt(stream, mChunkPosition64, bytes.data(), size));
        const OSStatus status = ReadDataChunk(bytes.data(), bytes.size(), record.get());
        if (status == kStatusMemFull)
            LException::Throw(status);
        // The caller owns the record from here. On an exception the unique_ptr frees it and null
        // is returned.
        return record.release();
    } catch (const LException& inException) {
        DoErrorDebug("CAudioFileAIFFHeader::LoadAppChunk FAILED", inException.GetErrorCode());
    } catch (const std::bad_alloc&) {
        DoErrorDebug("CAudioFileAIFFHeader::LoadAppChunk FAILED", kStatusMemFull);
    }
    return nullptr;
}
