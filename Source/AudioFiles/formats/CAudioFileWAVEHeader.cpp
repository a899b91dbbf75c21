/*
 * Reads and writes the chunk structure of a WAVE file and keeps it in step with the audio
 * parameters. Loading walks the chunks in a fixed order and copies format, length, notes and loop
 * into members and parameters; saving goes the other way and rebuilds one header image of fixed
 * size in front of the sample data. Markers and regions travel separately, as a cue chunk and an
 * associated-data list behind the sound. The two halves meet in mExtraLength, the bytes of those
 * trailing chunks, which the RIFF length includes. Chunk searches share mChunkPosition64 and
 * mChunkLength, so each FindChunk replaces the result of the one before.
 */
#include "CAudioFileWAVEHeader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "AudioFormatStatus.h"
#include "CAppError.h"
#include "CAppSpecificChunk.h"
#include "CAudioChunkWalker.h"
#include "CAudioFilePrms.h"
#include "CByteReader.h"
#include "CByteWriter.h"
#include "CFile.h"
#include "CNumericalUtilities.h"
#include "CXStream.h"
#include "LException.h"
#include "SampleRateLimits.h"
#include "StatusCodes.h"
#include "StoredName.h"
#include "TextEncoding.h"

namespace {

// Chunk IDs are compared as 32-bit codes and are case-sensitive, which is why JUNK and junk are
// separate entries. The blanks in "fmt ", "cue " and "PAD " are part of the ID.
constexpr std::uint32_t kRIFF = TypeCode("RIFF");
constexpr std::uint32_t kSDSS = TypeCode("SDSS");
constexpr std::uint32_t kWAVE = TypeCode("WAVE");
constexpr std::uint32_t kFmt = TypeCode("fmt ");
constexpr std::uint32_t kData = TypeCode("data");
constexpr std::uint32_t kInst = TypeCode("inst");
constexpr std::uint32_t kSmpl = TypeCode("smpl");
constexpr std::uint32_t kCue = TypeCode("cue ");
constexpr std::uint32_t kLIST = TypeCode("LIST");
constexpr std::uint32_t kAdtl = TypeCode("adtl");
constexpr std::uint32_t kLabl = TypeCode("labl");
constexpr std::uint32_t kLtxt = TypeCode("ltxt");
constexpr std::uint32_t kCapt = TypeCode("capt");
constexpr std::uint32_t kFact = TypeCode("fact");
constexpr std::uint32_t kPlst = TypeCode("plst");
constexpr std::uint32_t kPEAK = TypeCode("PEAK");
constexpr std::uint32_t kLevl = TypeCode("levl");
constexpr std::uint32_t kJUNK = TypeCode("JUNK");
constexpr std::uint32_t kJunk = TypeCode("junk");
constexpr std::uint32_t kPAD = TypeCode("PAD ");
constexpr std::uint32_t kFLLR = TypeCode("FLLR");

// Six 32-bit fields: ID, position, chunk ID, chunk start, block start and sample offset.
constexpr std::size_t kCuePointSize = 24;
// The longest text that a name with a single length byte can describe.
constexpr std::size_t kMaxLabelLength = 255;

// The GUID tail shared by the KSDATAFORMAT sub-formats of PCM and IEEE float
// (after their 16-bit format code and two zero bytes).
constexpr std::uint8_t kSubFormatTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                             0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The walker is a function-local static, so it exists by the time a constructor passes it to the
// base class, even for an object built during static initialisation. RIFF and SDSS are both given
// to it as outer forms.
const CAudioChunkWalker& Walker()
{
    static const CAudioChunkWalker walker(true, {kRIFF, kSDSS});
    return walker;
}

// Limits a 64-bit sum or product to what a 32-bit chunk field can hold. A plain cast would wrap,
// so that 4294967300 would be stored as 4 instead of 4294967295.
std::uint32_t Clamp32(std::uint64_t inValue)
{
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(inValue, std::numeric_limits<std::uint32_t>::max()));
}

// A 'smpl' loop stores the index of its last frame (as samplers and other
// tools read it); our end is the frame after the loop. An empty loop keeps
// its start frame, and no loop reaches past the last frame of the data.
std::uint32_t StoredLoopEnd(std::uint32_t inStart, std::uint32_t inEnd, std::uint32_t inFrames)
{
    // With start 100, an end of 200 gives 199 and an end of 100 gives 100. The comparison also
    // keeps an end of 0 from wrapping to the largest value in the subtraction.
    std::uint32_t last = inEnd > inStart ? inEnd - 1 : inStart;
    // With 150 frames, a last frame of 199 becomes 149. A frame count of 0 skips the limit, since
    // inFrames - 1 would wrap.
    if (inFrames > 0 && last >= inFrames)
        last = inFrames - 1;
    return last;
}

// A float as an unsigned 32-bit integer, cut toward zero; 0 for NaN and
// negative values, the largest value beyond the range.
std::uint32_t FloatToUInt32(double inValue)
{
    // Written as a negated comparison because every comparison with NaN is false; a test for
    // inValue <= 0.0 would let NaN through to the cast.
    if (!(inValue > 0.0))
        return 0;
    // Converting a floating-point value outside the target's range is undefined in C++, so the
    // limit has to be applied before the cast.
    if (inValue >= 4294967295.0)
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(inValue);
}

// A UTF-8 length-byte name as the Mac Roman text of a label.
std::string LabelText(const unsigned char* inName)
{
    // The cut comes after the conversion because Mac Roman uses one byte per character. Cutting
    // the UTF-8 text could split a character in the middle.
    std::string text = UTF8ToMacRoman(NameText(inName));
    if (text.size() > kMaxLabelLength)
        text.resize(kMaxLabelLength);
    return text;
}

// A label's text: up to its zero byte or the end of the sub-chunk, at most
// 255 characters, Mac Roman read as UTF-8.
LStr255 LabelName(const std::uint8_t* inText, std::size_t inLength)
{
    // The zero byte is optional: a label that fills its sub-chunk without one is taken at its full
    // length. The limit of 255 counts Mac Roman bytes, before the conversion can make the text
    // longer.
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(inText, 0, inLength));
    std::size_t length = end != nullptr ? static_cast<std::size_t>(end - inText) : inLength;
    length = std::min(length, kMaxLabelLength);
    return LStr255::FromUTF8Bytes(MacRomanToUTF8(std::string(reinterpret_cast<const char*>(inText), length)));
}

// The index of the marker record whose leading field is the cue ID, or 0.
ArrayIndex FindMarkerByCueID(const CAppSpecificChunk& inRecord, std::uint32_t inCueID)
{
    // Record indexes start at 1, which leaves kIndex_Bad free to mean "not found". When several
    // markers carry the same cue ID, the first one wins.
    for (ArrayIndex index = 1; index <= inRecord.GetMarkersCount(); ++index) {
        MarkerPositionParams marker;
        if (inRecord.GetMarkerData(index, marker) == kStatusNoErr &&
            static_cast<std::uint32_t>(marker.markerID) == inCueID)
            return index;
    }
    return kIndex_Bad;
}

// Walks the sub-chunks of an "adtl" list body (after its type), calling
// inVisit(id, body, body length) for each; a sub-chunk cut by the end of the
// list gets what is there.
template <typename Visit>
void ForEachSubChunk(const std::uint8_t* inBody, std::size_t inLength, Visit inVisit)
{
    // Starts behind the four-byte list type. The test for inLength >= 8 must come first, because
    // inLength - 8 is unsigned and would wrap for a shorter list.
    std::size_t position = 4;
    while (inLength >= 8 && position <= inLength - 8) {
        CByteReader reader(inBody + position, 8, kStatusMemFull);
        const std::uint32_t id = reader.ID();
        const std::uint32_t length = reader.LE32();
        const std::size_t bodyStart = position + 8;
        // The loop condition guarantees that bodyStart does not pass inLength, so the subtraction
        // cannot wrap. Visitors must check the size they get, which can be less than the length
        // stored in the sub-chunk.
        const std::size_t available = std::min<std::size_t>(length, inLength - bodyStart);
        inVisit(id, inBody + bodyStart, available);
        // Sub-chunks start at even offsets, but the stored length leaves out the pad byte: a body
        // of 5 bytes at offset 12 puts the next sub-chunk at 18. The sum is 64-bit, so a huge
        // stored length ends the walk instead of wrapping back into the list.
        const std::uint64_t next = static_cast<std::uint64_t>(bodyStart) + length + (length & 1u);
        if (next > inLength)
            break;
        position = static_cast<std::size_t>(next);
    }
}

// The end of the stream when the bytes from inFrom on are whole chunks up to
// it (a tagger's chunks behind the sample data, say), else 0. The last body
// may lack its pad byte.
std::int64_t EndOfChunksFrom(CXStream& inStream, std::int64_t inFrom)
{
    const std::int64_t end = inStream.GetLength();
    std::int64_t position = inFrom;
    while (position < end) {
        if (Walker().NextChunk(inStream, position, position) != kStatusNoErr)
            return 0;
    }
    // A last body of odd length without its pad byte leaves position one past the end, and that is
    // accepted. Anything further means that a chunk claims more bytes than the stream has. The 0
    // then makes HeaderBytes rely on its own sum alone.
    return position <= end + 1 ? end : 0;
}

} // namespace

CAudioFileWAVEHeader::CAudioFileWAVEHeader() : CChunkedAudioFileHeader(Walker())
{
    InitChunks();
}

// Puts the chunk fields back to a PCM file without sound, loop or cue points. The chunk search
// position and mSoundStartMarker are left as they are.
void CAudioFileWAVEHeader::InitChunks()
{
    mRIFFID = kRIFF;
    mFormatTag = kFormatPCM;
    mChannels = 0;
    mSampleRate = 0;
    mByteRate = 0;
    mBlockAlign = 0;
    mBitsPerSample = 0;
    mDataLength = 0;
    mUnshiftedNote = mFineTune = mGain = mLowNote = mHighNote = mLowVelocity = mHighVelocity = 0;
    mManufacturer = mProduct = mSamplePeriod = mUnityNote = mPitchFraction = 0;
    mSMPTEFormat = mSMPTEOffset = mNumSampleLoops = mSamplerData = 0;
    mLoopCueID = mLoopType = mLoopStart = mLoopEnd = mLoopFraction = mLoopPlayCount = 0;
    mExtraLength = 0;
    mCuePoints.RemoveAllItems();
}

// ---- The header image ------------------------------------------------------------------

OSStatus CAudioFileWAVEHeader::InitializeAudioFilePrms(CAudioFilePrms* inPrms)
{
    const CAudioFilePrms* prms = AdoptAudioFilePrms(inPrms);
    if (prms == nullptr)
        return kStatusMissingObject;

    CAudioMidiPrms midi;
    prms->GetAudioMidiPrms(&midi);
    mUnshiftedNote = static_cast<std::uint8_t>(midi.mBaseNote);
    mLowNote = static_cast<std::uint8_t>(midi.mLowNote);
    mHighNote = static_cast<std::uint8_t>(midi.mHighNote);
    mLowVelocity = static_cast<std::uint8_t>(midi.mLowVelocity);
    mHighVelocity = static_cast<std::uint8_t>(midi.mHighVelocity);

    // The fraction is cut: a period of 22675.7 is stored as 22675.
    mSamplePeriod = FloatToUInt32(CNumericalUtilities::Hz2nsec(prms->GetSamplingFreq()));
    mUnityNote = static_cast<std::uint8_t>(midi.mBaseNote);
    // TakeSmplChunk hands kLoopNone to the parameters as an unsigned 16-bit value. The cast
    // restores the signed value, without which the comparison with kLoopNone could fail.
    const auto loopType = static_cast<std::int16_t>(prms->GetLoopType());
    if (loopType == kLoopNone) {
        mNumSampleLoops = 0;
        // HeaderBytes writes the loop record even when there is no loop, so the values of an
        // earlier loop have to be cleared here.
        mLoopCueID = mLoopType = mLoopStart = mLoopEnd = mLoopFraction = mLoopPlayCount = 0;
    } else {
        mNumSampleLoops = 1;
        mLoopCueID = 0;
        // Only the alternating and reverse types are stored as themselves; every other loop type
        // is written as 0.
        mLoopType = (loopType == kLoopAlternate || loopType == kLoopReverse) ? static_cast<std::uint32_t>(loopType) : 0;
        mLoopStart = prms->GetLoopStart();
        mLoopEnd = StoredLoopEnd(mLoopStart, prms->GetLoopEnd(), prms->GetNumOfFrames());
    }
    // Counts sampler-specific bytes behind the loop records. HeaderBytes writes none, so a count
    // taken from a loaded file must not survive.
    mSamplerData = 0;

    const std::uint32_t bytesPerSample = prms->GetNumOfBytesPerSample();
    // The float tag is used only when the width is 32 bits as well. The float flag alone does not
    // select it, in line with TakeWAVEChunk, which refuses floats of any other width.
    mFormatTag = (prms->GetBitPerSample() == 32 && prms->GetAre32BitsFloats() != 0) ? kFormatFloat : kFormatPCM;
    mChannels = prms->GetNumOfChannels();
    mSampleRate = FloatToUInt32(prms->GetSamplingFreq());
    // Multiplied in 64 bits so that a high rate is limited and does not wrap. For 44100 Hz, two
    // channels and 3 bytes per sample the rate is 264600 bytes per second, and the block below is
    // 6 bytes.
    mByteRate = Clamp32(static_cast<std::uint64_t>(mSampleRate) * mChannels * bytesPerSample);
    mBlockAlign = static_cast<std::uint16_t>(mChannels * bytesPerSample);
    mBitsPerSample = prms->GetBitPerSample();
    // Samples are counted over all channels: 1000 stereo frames of 16 bits are 2000 samples and
    // 4000 bytes.
    mDataLength = Clamp32(prms->GetNumOfSamples() * bytesPerSample);
    return kStatusNoErr;
}

// Builds the whole header in memory from the current fields. The chunks and their sizes never
// vary, so the image always has the same length (12 + 24 + 16 + 68 + 8 = 128 bytes) and the sample
// data behind it need not move when a note or loop changes.
std::vector<std::uint8_t> CAudioFileWAVEHeader::HeaderBytes(std::int64_t inChunksEnd) const
{
    // The RIFF length leaves out its own 8-byte chunk header, so the fixed part is 128 - 8 = 120.
    // With 4000 bytes of sound and nothing behind it the field holds 4120.
    std::uint64_t riffLength = 16 + 8 + 60 + static_cast<std::uint64_t>(mDataLength) + mExtraLength + 36;
    // Odd sound data needs a pad byte before the next chunk. With 1001 bytes of sound and 50 extra
    // bytes the file has 128 + 1001 + 1 + 50 = 1180 bytes, and the field holds 1172.
    if ((mDataLength & 1) != 0 && mExtraLength != 0)
        ++riffLength;
    // Chunks that the file holds behind ours stay inside the RIFF form.
    if (inChunksEnd > 8)
        riffLength = std::max<std::uint64_t>(riffLength, static_cast<std::uint64_t>(inChunksEnd - 8));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kHeaderLength);
    CByteWriter writer(bytes);
    // An SDSS file keeps its outer ID when it is saved again; any other value falls back to RIFF.
    writer.ID(mRIFFID == kSDSS ? kSDSS : kRIFF);
    writer.LE32(Clamp32(riffLength));
    writer.ID(kWAVE);
    writer.ID(kFmt);
    writer.LE32(16);
    writer.LE16(mFormatTag);
    writer.LE16(mChannels);
    writer.LE32(mSampleRate);
    writer.LE32(mByteRate);
    writer.LE16(mBlockAlign);
    writer.LE16(mBitsPerSample);
    writer.ID(kInst);
    // Seven values and a zero byte. Counting the zero in the length keeps the body even, so no
    // separate pad byte is needed.
    writer.LE32(8);
    writer.U8(mUnshiftedNote);
    writer.U8(mFineTune);
    writer.U8(mGain);
    writer.U8(mLowNote);
    writer.U8(mHighNote);
    writer.U8(mLowVelocity);
    writer.U8(mHighVelocity);
    writer.U8(0);
    writer.ID(kSmpl);
    // Nine general fields (36 bytes) and one loop record (24 bytes), 15 values in all. The list
    // below must keep this order, which is the order TakeSmplChunk reads.
    writer.LE32(60);
    for (const std::uint32_t value : {mManufacturer, mProduct, mSamplePeriod, mUnityNote, mPitchFraction,
                                      mSMPTEFormat, mSMPTEOffset, mNumSampleLoops, mSamplerData, mLoopCueID,
                                      mLoopType, mLoopStart, mLoopEnd, mLoopFraction, mLoopPlayCount})
        writer.LE32(value);
    writer.ID(kData);
    writer.LE32(mDataLength);
    return bytes;
}

// Writes the image at the start of the stream. In place, the stream already holds a file whose
// trailing chunks must stay inside the RIFF form; otherwise the stream's existing contents are not
// examined.
OSStatus CAudioFileWAVEHeader::WriteHeader(CXStream& inStream, bool inInPlace)
{
    // Has to run first: it brings mDataLength up to date, and the search for trailing chunks
    // starts from that length.
    const OSStatus status = InitializeAudioFilePrms(nullptr);
    if (status != kStatusNoErr)
        return status;
    std::int64_t chunksEnd = 0;
    // The search begins behind the header, the sound and the pad byte of an odd sound length.
    // Chunks found there can lengthen the RIFF form even when mExtraLength does not count them.
    if (inInPlace)
        chunksEnd = EndOfChunksFrom(inStream, kHeaderLength + static_cast<std::int64_t>(mDataLength) + (mDataLength & 1));
    const std::vector<std::uint8_t> bytes = HeaderBytes(chunksEnd);
    return CAudioChunkWalker::WriteAt(inStream, 0, bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

OSStatus CAudioFileWAVEHeader::Save()
{
    CXStream* stream = DataStream();
    OSStatus status = ToShortStatus(kStatusNilPointer);
    if (stream != nullptr && GetAudioFilePrms() != nullptr)
        status = WriteHeader(*stream, true);
    if (status != kStatusNoErr) {
        DoErrorDebug("ERROR in CAudioFileWAVEHeader::Save()", status);
        return ToShortStatus(status);
    }
    // Changed only after the header has been written, so a failed save leaves the old start of the
    // sound in force.
    mSoundStartMarker = kHeaderLength;
    return kStatusNoErr;
}

// Gives the header image for a file with inSoundBytes bytes of sound and nothing behind them. The
// other fields are used as they stand, not refreshed from the parameters. HeaderBytes reads its
// lengths from the members, so the two lengths are swapped in for the call and put back
// afterwards.
std::vector<std::uint8_t> CAudioFileWAVEHeader::SoundLengthHeaderBytes(std::uint64_t inSoundBytes, std::uint32_t)
{
    const std::uint32_t dataLength = mDataLength;
    const std::uint32_t extraLength = mExtraLength;
    mDataLength = Clamp32(inSoundBytes);
    mExtraLength = 0;
    std::vector<std::uint8_t> bytes = HeaderBytes(0);
    mDataLength = dataLength;
    mExtraLength = extraLength;
    return bytes;
}

OSStatus CAudioFileWAVEHeader::SaveTo(CFile* inFile)
{
    OSStatus status = ToShortStatus(kStatusNilPointer);
    if (inFile != nullptr)
        status = WriteHeader(*inFile, false);
    if (status != kStatusNoErr) {
        DoErrorDebug("ERROR in CAudioFileWAVEHeader::SaveTo()", status);
        return ToShortStatus(status);
    }
    return kStatusNoErr;
}

// ---- The chunk walk -----------------------------------------------------------------------

OSStatus CAudioFileWAVEHeader::ReadWholeChunk(std::vector<std::uint8_t>& outChunk)
{
    CXStream& stream = *DataStream();
    const std::int64_t end = std::min(CAudioChunkWalker::BodyEnd(mChunkPosition64, mChunkLength), stream.GetLength());
    const std::int64_t size = std::max<std::int64_t>(end - mChunkPosition64, 0);
    outChunk.assign(static_cast<std::size_t>(size), 0);
    return CAudioChunkWalker::ReadAt(stream, mChunkPosition64, outChunk.data(), size);
}

// ---- Load --------------------------------------------------------------------------------------

OSStatus CAudioFileWAVEHeader::TakeRIFFChunk()
{
    if (FindChunk(kRIFF, 0) != kStatusNoErr && FindChunk(kSDSS, 0) != kStatusNoErr)
        return kStatusNoRIFFChunk;
    // The header is read again at the position found, so that mRIFFID records the ID which really
    // stands there. HeaderBytes later writes the same one.
    std::uint32_t id = 0;
    std::uint32_t length = 0;
    if (Walker().ReadHeader(*DataStream(), mChunkPosition64, id, length) != kStatusNoErr ||
        (id != kRIFF && id != kSDSS))
        return kStatusNoRIFFChunk;
    mRIFFID = id;
    return kStatusNoErr;
}

// Reads and checks the format. Values are gathered in locals and reach the members and the
// parameters only after the last check, so a rejected format leaves both as they were.
OSStatus CAudioFileWAVEHeader::TakeWAVEChunk()
{
    CAudioFilePrms* prms = GetAudioFilePrms();
    if (prms == nullptr)
        return ToShortStatus(kStatusNilPointer);
    if (FindChunk(kFmt, 0) != kStatusNoErr || mChunkLength < 16)
        return kStatusNoFmtChunk;
    // The plain fields, and the extension of WAVE_FORMAT_EXTENSIBLE when present.
    std::uint8_t bytes[8 + 40] = {};
    // 40 bytes are the 16 plain ones, 8 of extension fields and the 16-byte GUID. Whatever a
    // longer format chunk holds beyond that is not read.
    const std::uint32_t bodyLength = std::min<std::uint32_t>(mChunkLength, 40);
    if (CAudioChunkWalker::ReadAt(*DataStream(), mChunkPosition64, bytes, 8 + bodyLength) != kStatusNoErr)
        return kStatusNoFmtChunk;
    CByteReader reader(bytes, 8 + bodyLength, kStatusNoFmtChunk);
    reader.Skip(8);
    std::uint16_t tag = reader.LE16();
    const std::uint16_t channels = reader.LE16();
    const std::uint32_t rate = reader.LE32();
    const std::uint32_t byteRate = reader.LE32();
    const std::uint16_t blockAlign = reader.LE16();
    std::uint16_t bits = reader.LE16();

    // The sub-format takes the place of the tag, so the rest of the code only meets PCM or float.
    // If the extension is too short or its GUID is another one, the tag stays 0 and the check
    // below rejects the file.
    if (tag == kFormatExtensible) {
        // cbSize, valid bits, channel mask, then the sub-format GUID.
        tag = 0;
        if (bodyLength >= 40) {
            reader.Skip(8);
            const std::uint16_t subFormat = reader.LE16();
            const std::uint16_t zero = reader.LE16();
            if (zero == 0 && std::memcmp(reader.Here(), kSubFormatTail, sizeof kSubFormatTail) == 0 &&
                (subFormat == kFormatPCM || subFormat == kFormatFloat))
                tag = subFormat;
        }
    }
    if (tag != kFormatPCM && tag != kFormatFloat)
        return kStatusBadFormatTag;
    if (bits > 32 || bits == 0 || (tag == kFormatFloat && bits != 32))
        return kStatusBadBitsPerSample;
    // Must stay ahead of the container calculation, which divides by the channel count.
    if (channels != 1 && channels != 2)
        return kStatusBadNumOfChannels;
    if (!SampleRateLimits::IsUsable(rate))
        return kStatusBadSampleRate;
    if (bits % 8 != 0) {
        // Samples narrower than their container are stored left-justified in
        // it: they read correctly as samples of the container's width.
        std::uint16_t container = static_cast<std::uint16_t>((bits + 7) / 8);
        // The block size can show a wider container than the bit count needs. Stereo samples of 20
        // bits need 3 bytes, but a block of 8 gives 8 / 2 = 4, so they are read as 32 bits; a
        // block of 6 leaves them at 24.
        if (blockAlign % channels == 0 && blockAlign / channels > container && blockAlign / channels <= 4)
            container = static_cast<std::uint16_t>(blockAlign / channels);
        bits = static_cast<std::uint16_t>(container * 8);
    }

    mFormatTag = tag;
    mChannels = channels;
    mSampleRate = rate;
    mByteRate = byteRate;
    mBlockAlign = blockAlign;
    mBitsPerSample = bits;
    prms->Set32BitsAreFloats(tag == kFormatFloat ? 1 : 0);
    prms->SetBitPerSample(bits);
    prms->SetNumOfChannels(channels);
    prms->SetSamplingFreq(static_cast<float>(rate));
    prms->SetByteOrder(kByteOrderLittleEndian);
    return kStatusNoErr;
}

// Finds the sound and derives its length. Needs the sample width that TakeWAVEChunk has put into
// the parameters, so it cannot run before it.
OSStatus CAudioFileWAVEHeader::TakeDataChunk()
{
    CAudioFilePrms* prms = GetAudioFilePrms();
    if (prms == nullptr)
        return ToShortStatus(kStatusNilPointer);
    if (FindChunk(kData, 0) != kStatusNoErr)
        return kStatusNoDataChunk;
    const std::int64_t soundStart = mChunkPosition64 + CAudioChunkWalker::kChunkHeaderSize;
    // mSoundStartMarker has 32 bits, so sound that starts beyond that range cannot be addressed.
    if (soundStart > std::numeric_limits<std::uint32_t>::max())
        return kStatusNoDataChunk;
    // A file cut short holds fewer bytes than its data chunk says.
    const std::int64_t available = std::max<std::int64_t>(DataStream()->GetLength() - soundStart, 0);
    mDataLength = static_cast<std::uint32_t>(std::min<std::int64_t>(mChunkLength, available));
    const std::uint32_t bytesPerSample = prms->GetNumOfBytesPerSample();
    // The division drops an incomplete last sample: 1001 bytes of 16-bit sound count as 500
    // samples. A width of 0 gives no samples rather than a division by zero.
    prms->SetNumOfSamples(bytesPerSample != 0 ? mDataLength / bytesPerSample : 0);
    if (bytesPerSample == 0)
        prms->SetNumOfFrames(0);
    mSoundStartMarker = static_cast<std::uint32_t>(soundStart);
    return kStatusNoErr;
}

OSStatus CAudioFileWAVEHeader::TakeInstChunk()
{
    CAudioFilePrms* prms = GetAudioFilePrms();
    if (prms == nullptr)
        return ToShortStatus(kStatusNilPointer);
    // Seven bytes of body are enough, although HeaderBytes stores eight.
    std::uint8_t bytes[8 + 7];
    if (FindChunk(kInst, 0) != kStatusNoErr || mChunkLength < 7 ||
        CAudioChunkWalker::ReadAt(*DataStream(), mChunkPosition64, bytes, sizeof bytes) != kStatusNoErr)
        return kStatusNoInstChunk;
    CByteReader reader(bytes, sizeof bytes, kStatusNoInstChunk);
    reader.Skip(8);
    mUnshiftedNote = reader.U8();
    mFineTune = reader.U8();
    mGain = reader.U8();
    mLowNote = reader.U8();
    mHighNote = reader.U8();
    mLowVelocity = reader.U8();
    mHighVelocity = reader.U8();
    CAudioMidiPrms midi;
    // The current set is fetched first and written back whole, so that any values in it other than
    // these five are kept.
    prms->GetAudioMidiPrms(&midi);
    midi.mBaseNote = mUnshiftedNote;
    midi.mLowNote = mLowNote;
    midi.mHighNote = mHighNote;
    midi.mLowVelocity = mLowVelocity;
    midi.mHighVelocity = mHighVelocity;
    prms->SetAudioMidiPrms(&midi);
    return kStatusNoErr;
}

// Reads the unity note and the first loop. Runs after TakeDataChunk because the default loop needs
// the frame count, and after TakeInstChunk so that the note found here replaces the base note from
// there.
OSStatus CAudioFileWAVEHeader::TakeSmplChunk()
{
    CAudioFilePrms* prms = GetAudioFilePrms();
    if (prms == nullptr)
        return ToShortStatus(kStatusNilPointer);
    std::uint8_t bytes[8 + 36 + 24];
    if (FindChunk(kSmpl, 0) != kStatusNoErr || mChunkLength < 36 ||
        CAudioChunkWalker::ReadAt(*DataStream(), mChunkPosition64, bytes, 8 + 36) != kStatusNoErr) {
        // Without a usable chunk the loop range covers the whole sound. The loop type is not
        // touched on this path.
        prms->SetLoopStart(0);
        prms->SetLoopEnd(prms->GetNumOfFrames());
        return kStatusNoSmplChunk;
    }
    CByteReader reader(bytes, sizeof bytes, kStatusNoSmplChunk);
    reader.Skip(8);
    mManufacturer = reader.LE32();
    mProduct = reader.LE32();
    mSamplePeriod = reader.LE32();
    mUnityNote = reader.LE32();
    mPitchFraction = reader.LE32();
    mSMPTEFormat = reader.LE32();
    mSMPTEOffset = reader.LE32();
    mNumSampleLoops = reader.LE32();
    mSamplerData = reader.LE32();
    // The loop record is read separately because a chunk of only 36 bytes is valid. The last 24
    // bytes of the buffer have no contents until this read succeeds, so the loop fields may be
    // taken from the reader only when hasLoop is true.
    const bool hasLoop = mNumSampleLoops != 0 && mChunkLength >= 36 + 24 &&
                         CAudioChunkWalker::ReadAt(*DataStream(), mChunkPosition64 + 8 + 36, bytes + 8 + 36, 24) ==
                             kStatusNoErr;
    if (hasLoop) {
        // Only the first loop is kept, whatever the count says, because the header image has room
        // for one.
        mNumSampleLoops = 1;
        mLoopCueID = reader.LE32();
        mLoopType = reader.LE32();
        mLoopStart = reader.LE32();
        mLoopEnd = reader.LE32();
        mLoopFraction = reader.LE32();
        mLoopPlayCount = reader.LE32();
        // A type beyond kLoopReverse is not passed on; the parameters keep the loop type they had.
        if (mLoopType <= static_cast<std::uint32_t>(kLoopReverse))
            prms->SetLoopType(static_cast<std::uint16_t>(mLoopType));
    } else {
        mNumSampleLoops = 0;
        mLoopCueID = mLoopType = mLoopStart = mLoopEnd = mLoopFraction = mLoopPlayCount = 0;
        prms->SetLoopType(static_cast<std::uint16_t>(kLoopNone));
    }
    prms->SetLoopStart(mLoopStart);
    // The stored end is the loop's last frame; ours is the frame after it.
    prms->SetLoopEnd(hasLoop ? Clamp32(std::uint64_t{mLoopEnd} + 1) : 0);
    CAudioMidiPrms midi;
    prms->GetAudioMidiPrms(&midi);
    midi.mBaseNote = static_cast<std::uint8_t>(mUnityNote);
    prms->SetAudioMidiPrms(&midi);
    return kStatusNoErr;
}

OSStatus CAudioFileWAVEHeader::TakeCueChunk()
{
    // Emptied before the search, so a file without a cue chunk does not keep the points of an
    // earlier one.
    mCuePoints.RemoveAllItems();
    if (FindChunk(kCue, 0) != kStatusNoErr)
        return kStatusNoCueChunk;
    std::vector<std::uint8_t> chunk;
    ReadWholeChunk(chunk);
    CByteReader reader(chunk.data(), chunk.size(), kStatusMemFull);
    try {
        reader.Skip(8);
        const std::uint32_t count = reader.LE32();
        // The count comes from the file and is not relied on: the loop also ends when fewer than
        // 24 bytes remain.
        for (std::uint32_t index = 0; index < count && reader.Has(kCuePointSize); ++index) {
            cueChunk point;
            point.id = reader.LE32();
            point.position = reader.LE32();
            point.chunkID = reader.ID();
            point.chunkStart = reader.LE32();
            point.blockStart = reader.LE32();
            point.sampleOffset = reader.LE32();
            mCuePoints.AddItem(point);
        }
    } catch (const LException& inException) {
        return ToShortStatus(inException.GetErrorCode());
    }
    return kStatusNoErr;
}

// The order matters: the format gives the sample width, the data chunk turns that into a sample
// count, and the loop is fitted to the resulting frames. The first failure among the three
// required chunks ends the load.
OSStatus CAudioFileWAVEHeader::DoLoad()
{
    CAudioFilePrms* prms = GetAudioFilePrms();
    if (DataStream() == nullptr || prms == nullptr)
        return ToShortStatus(kStatusNilPointer);
    OSStatus status = TakeRIFFChunk();
    if (status == kStatusNoErr)
        status = TakeWAVEChunk();
    if (status == kStatusNoErr)
        status = TakeDataChunk();
    if (status != kStatusNoErr)
        return status;
    // Both chunks are optional, so their status is ignored and a file without them still loads.
    TakeInstChunk();
    TakeSmplChunk();

    // Comes last because the loop read from the file may reach past the frames that are really
    // there, for example when the file was cut short.
    FitLoopToFrames(*prms);
    prms->SetByteOrder(kByteOrderLittleEndian);
    return kStatusNoErr;
}

OSStatus CAudioFileWAVEHeader::Load()
{
    const OSStatus status = DoLoad();
    if (status != kStatusNoErr)
        DoErrorDebug("CAudioFileWAVEHeader::Load() failed", status);
    return ToShortStatus(status);
}

// ---- Cue points and labels -----------------------------------------------------------------------

OSStatus CAudioFileWAVEHeader::WriteCueChunk(CAppSpecificChunk* inRecord, std::vector<std::uint8_t>* outBody)
{
    if (inRecord == nullptr || outBody == nullptr)
        return ToShortStatus(kStatusNilPointer);
    try {
        std::vector<std::uint8_t> body;
        const ArrayIndex markers = inRecord->GetMarkersCount();
        const ArrayIndex regions = inRecord->GetRegionsCount();
        // With nothing to store the body stays empty, not even holding a count of 0.
        // DoSaveAppChunk takes an empty body as the sign to remove the old chunks.
        if (markers + regions != 0) {
            CByteWriter writer(body);
            // The body has 4 + 24 * n bytes: two markers and one region give 76. That is always
            // even, so the chunk never needs a pad byte.
            writer.LE32(markers + regions);
            const auto point = [&writer](std::uint32_t inID, std::uint32_t inPosition) {
                writer.LE32(inID);
                writer.LE32(inPosition);
                writer.ID(kData);
                writer.LE32(0);
                writer.LE32(0);
                // The frame is stored twice, as position and as sample offset. ReadCueChunk uses
                // this last field.
                writer.LE32(inPosition);
            };
            for (ArrayIndex index = 1; index <= markers; ++index) {
                MarkerPositionParams marker;
                LException::ThrowIfError(inRecord->GetMarkerData(index, marker));
                point(index, marker.position);
            }
            for (ArrayIndex index = 1; index <= regions; ++index) {
                AudioRegionParams region;
                LException::ThrowIfError(inRecord->GetRegionData(index, region));
                point(markers + index, region.start);
            }
        }
        *outBody = std::move(body);
        return kStatusNoErr;
    } catch (const LException& inException) {
        DoErrorDebug("CWAVEAppChunk::WriteCueChunk FAILED.", inException.GetErrorCode());
    } catch (const std::bad_alloc&) {
        DoErrorDebug("CWAVEAppChunk::WriteCueChunk FAILED.", kStatusMemFull);
    }
    return kStatusMemFull;
}

// Builds the body of the associated-data list: a label for each marker and region, then a labelled
// text with the length for each region. Those lengths are what lets ReadLISTChunk tell regions
// from markers.
OSStatus CAudioFileWAVEHeader::WriteLISTChunk(CAppSpecificChunk* inRecord, std::vector<std::uint8_t>* outBody)
{
    if (inRecord == nullptr || outBody == nullptr)
        return ToShortStatus(kStatusNilPointer);
    try {
        std::vector<std::uint8_t> body;
        CByteWriter writer(body);
        writer.ID(kAdtl);
        const auto subChunk = [&writer](std::uint32_t inID, std::uint32_t inCueID, const std::string& inText,
                                        const std::uint32_t* inSampleLength) {
            const std::uint32_t length =
                static_cast<std::uint32_t>(inText.size()) + (inSampleLength != nullptr ? 21 : 5);
            writer.ID(inID);
            writer.LE32(length);
            writer.LE32(inCueID);
            if (inSampleLength != nullptr) {
                writer.LE32(*inSampleLength);
                writer.ID(kCapt);
                writer.Zeros(8); // country, language, dialect, code page
            }
            writer.Bytes(inText.data(), inText.size());
            writer.U8(0);
            // The pad byte follows an odd body but is not counted in its length. Since each
            // sub-chunk ends on an even offset, the list body as a whole is even too.
            if ((length & 1) != 0)
                writer.U8(0);
        };
        const ArrayIndex markers = inRecord->GetMarkersCount();
        const ArrayIndex regions = inRecord->GetRegionsCount();
        for (ArrayIndex index = 1; index <= markers; ++index) {
            MarkerPositionParams marker;
            LException::ThrowIfError(inRecord->GetMarkerData(index, marker));
            subChunk(kLabl, index, LabelText(marker.name), nullptr);
        }
        for (ArrayIndex index = 1; index <= regions; ++index) {
            AudioRegionParams region;
            LException::ThrowIfError(inRecord->GetRegionData(index, region));
            subChunk(kLabl, markers + index, LabelText(region.name), nullptr);
        }
        for (ArrayIndex index = 1; index <= regions; ++index) {
            AudioRegionParams region;
            LException::ThrowIfError(inRecord->GetRegionData(index, region));
            // A region whose end lies before its start is stored with length 0, as the unsigned
            // difference would wrap.
            const std::uint32_t sampleLength = region.end > region.start ? region.end - region.start : 0;
            subChunk(kLtxt, markers + index, LabelText(region.name), &sampleLength);
        }
        *outBody = std::move(body);
        return kStatusNoErr;
    } catch (const LException& inException) {
        DoErrorDebug("CWAVEAppChunk::WriteLISTChunk FAILED.", inException.GetErrorCode());
    } catch (const std::bad_alloc&) {
        DoErrorDebug("CWAVEAppChunk::WriteLISTChunk FAILED.", kStatusMemFull);
    }
    return kStatusMemFull;
}

// Turns every cue point into a marker, those of regions included. ReadLISTChunk has to follow on
// the same record to add the names and to make regions of the points that have a length.
OSStatus CAudioFileWAVEHeader::ReadCueChunk(const std::uint8_t* inBody, std::size_t inLength,
                                            CAppSpecificChunk* ioRecord)
{
    if (inBody == nullptr || ioRecord == nullptr)
        return ToShortStatus(kStatusNilPointer);
    try {
        ioRecord->ClearMarkersData();
        CByteReader reader(inBody, inLength, kStatusMemFull);
        const std::uint32_t count = reader.LE32();
        // Points beyond the body are not there, whatever the count says.
        for (std::uint32_t index = 0; index < count && reader.Has(kCuePointSize); ++index) {
            MarkerPositionParams marker;
            // Keeps the cue ID from the file in the marker, because the list refers to points by
            // this ID and not by their place in the record.
            marker.markerID = static_cast<std::int32_t>(reader.LE32());
            reader.Skip(16); // position, chunk ID, chunk start, block start
            marker.position = reader.LE32();
            marker.channelCode = 2;
            LException::ThrowIfError(ioRecord->AddMarkerData(marker));
        }
        return kStatusNoErr;
    } catch (const LException& inException) {
        DoErrorDebug("CWAVEAppChunk::ReadCueChunk() FAILED.", inException.GetErrorCode());
    } catch (const std::bad_alloc&) {
        DoErrorDebug("CWAVEAppChunk::ReadCueChunk() FAILED.", kStatusMemFull);
    }
    return kStatusMemFull;
}

// Applies a list body to the markers that ReadCueChunk has made. A list of another type is no
// error and changes nothing. Errors thrown inside the visitors pass through ForEachSubChunk to the
// handlers below.
OSStatus CAudioFileWAVEHeader::ReadLISTChunk(const std::uint8_t* inBody, std::size_t inLength,
                                             CAppSpecificChunk* ioRecord)
{
    if (inBody == nullptr || ioRecord == nullptr)
        return ToShortStatus(kStatusNilPointer);
    try {
        if (inLength < 4 || CByteReader(inBody, 4, kStatusMemFull).ID() != kAdtl)
            return kStatusNoErr;
        // Labels name the markers of their cue points.
        ForEachSubChunk(inBody, inLength, [ioRecord](std::uint32_t inID, const std::uint8_t* inData, std::size_t inSize) {
            if (inID != kLabl || inSize < 4)
                return;
            const std::uint32_t cueID = CByteReader(inData, 4, kStatusMemFull).LE32();
            const ArrayIndex index = FindMarkerByCueID(*ioRecord, cueID);
            // A label for a cue point that does not exist is skipped and does not fail the list.
            if (index == kIndex_Bad)
                return;
            MarkerPositionParams marker;
            ioRecord->GetMarkerData(index, marker);
            const LStr255 name = LabelName(inData + 4, inSize - 4);
            marker.name = name.GetStringPtr();
            LException::ThrowIfError(ioRecord->SetMarkerData(index, marker));
        });
        // Labelled texts turn their cue points into regions.
        ForEachSubChunk(inBody, inLength, [ioRecord](std::uint32_t inID, const std::uint8_t* inData, std::size_t inSize) {
            if (inID != kLtxt || inSize < 8)
                return;
            CByteReader reader(inData, inSize, kStatusMemFull);
            const std::uint32_t cueID = reader.LE32();
            const std::uint32_t sampleLength = reader.LE32();
            // Searched afresh for each sub-chunk, because earlier rounds may have removed markers
            // and index values cannot be relied on across a removal.
            const ArrayIndex index = FindMarkerByCueID(*ioRecord, cueID);
            if (index == kIndex_Bad)
                return;
            MarkerPositionParams marker;
            ioRecord->GetMarkerData(index, marker);
            // The name is copied before RemoveMarkerData, so the region's name does not depend on
            // the marker that goes away. The text inside the labelled text itself is not used; the
            // name comes from the label.
            const LStr255 name(marker.name);
            AudioRegionParams region;
            region.start = marker.position;
            // A marker at 1000 with a sample length of 500 becomes the region 1000 to 1500, the
            // end being the frame after it.
            region.end = Clamp32(static_cast<std::uint64_t>(marker.position) + sampleLength);
            region.name = name.GetStringPtr();
            LException::ThrowIfError(ioRecord->RemoveMarkerData(index));
            LException::ThrowIfError(ioRecord->AddRegionData(region));
        });
        return kStatusNoErr;
    } catch (const LException& inException) {
        DoErrorDebug("CWAVEAppChunk::ReadLISTChunk() FAILED.", inException.GetErrorCode());
    } catch (const std::bad_alloc&) {
        DoErrorDebug("CWAVEAppChunk::ReadLISTChunk() FAILED.", kStatusMemFull);
    }
    return kStatusMemFull;
}

// ---- The application data in the file ---------------------------------------------------------

bool CAudioFileWAVEHeader::IsOwnChunk(CXStream& inStream, std::int64_t inPosition, std::uint32_t inID) const
{
    switch (inID) {
    case kFmt:
    case kData:
    case kInst:
    case kSmpl:
    case kCue:
    case kFact: // the frame count of the old sound
    case kPlst: // plays the old cue points
    case kPEAK: // levels of the old sound
    case kLevl:
    case kJUNK: // filler
    case kJunk:
    case kPAD:
    case kFLLR:
        return true;
    case kLIST: {
        // The associated-data list names the cue points; other lists (INFO tags) are not ours.
        std::uint8_t type[4];
        if (CAudioChunkWalker::ReadAt(inStream, inPosition + CAudioChunkWalker::kChunkHeaderSize, type, sizeof type) !=
            kStatusNoErr)
            return false;
        return CByteReader(type, sizeof type, kStatusEndOfFile).ID() == kAdtl;
    }
    default:
        return false;
    }
}

// Tells whether the cue data may be replaced in place. DoSaveAppChunk writes from the cue chunk
// onward and cuts the file behind its own data, so the cue chunk must be the last one or be
// followed only by one LIST chunk that ends the file. Without a cue chunk there is nothing to
// replace and the answer is true.
bool CAudioFileWAVEHeader::IsOrgAppSpecificChunkCompatible()
{
    CXStream* stream = DataStream();
    if (stream == nullptr) {
        DoErrorDebug("CAudioFileWAVEHeader::IsOrgAudioFileHeaderCompatible() FAILED", kStatusNilPointer);
        return false;
    }
    if (FindChunk(kCue, 0) != kStatusNoErr)
        return true;
    const std::int64_t fileLength = stream->GetLength();
    std::int64_t next = 0;
    if (Walker().NextChunk(*stream, mChunkPosition64, next) != kStatusNoErr || next >= fileLength)
        return true;
    std::uint32_t id = 0;
    std::uint32_t length = 0;
    if (Walker().ReadHeader(*stream, next, id, length) != kStatusNoErr || id != kLIST)
        return false;
    std::int64_t after = 0;
    // The test is >= and not ==, since the position after an odd last chunk without its pad byte
    // lies one past the end of the file.
    return Walker().NextChunk(*stream, next, after) == kStatusNoErr && after >= fileLength;
}

// Writes markers and regions behind the sound. Most failures are thrown as LException for
// SaveAppChunk to catch, so this method should be called only through it.
OSStatus CAudioFileWAVEHeader::DoSaveAppChunk(CAppSpecificChunk* inChunk)
{
    CXStream* stream = DataStream();
    if (stream == nullptr)
        return ToShortStatus(kStatusNilPointer);
    std::vector<std::uint8_t> cue;
    std::vector<std::uint8_t> list;
    // Both bodies are complete before the file is touched, so a failure while building them leaves
    // the file as it was.
    LException::ThrowIfError(WriteCueChunk(inChunk, &cue));
    if (!cue.empty())
        LException::ThrowIfError(WriteLISTChunk(inChunk, &list));

    std::int64_t position = 0;
    const bool hadCue = FindChunk(kCue, 0) == kStatusNoErr;
    if (hadCue) {
        if (!IsOrgAppSpecificChunkCompatible())
            return kStatusForeignAppChunk;
        // The compatibility check runs its own search on the shared chunk position, so the start
        // of the cue chunk is taken from a fresh search.
        FindChunk(kCue, 0);
        position = mChunkPosition64;
    }
    if (cue.empty()) {
        // No markers and no regions: the old cue and list chunks go, so that
        // they do not come back at the next opening.
        if (hadCue)
            LException::ThrowIfError(stream->SetLength(position));
        return kStatusNoErr;
    }
    if (!hadCue) {
        // Without an old cue chunk the new data is appended behind the last chunk of the file.
        LException::ThrowIfError(GoAfterLastChunk());
        position = mChunkPosition64;
    }
    std::vector<std::uint8_t> bytes;
    CByteWriter writer(bytes);
    writer.ID(kCue);
    writer.LE32(static_cast<std::uint32_t>(cue.size()));
    writer.Bytes(cue.data(), cue.size());
    writer.ID(kLIST);
    writer.LE32(static_cast<std::uint32_t>(list.size()));
    writer.Bytes(list.data(), list.size());
    const auto size = static_cast<std::int64_t>(bytes.size());
    LException::ThrowIfError(CAudioChunkWalker::WriteAt(*stream, position, bytes.data(), size));
    // The new chunks can be shorter than the old ones. What is left of the old data would
    // otherwise stand behind the list and be read as a chunk.
    if (stream->GetLength() > position + size)
        LException::ThrowIfError(stream->SetLength(position + size));
    // Both chunk headers are included. The RIFF length in the file only takes this in when the
    // header is written afterwards.
    mExtraLength = static_cast<std::uint32_t>(bytes.size());
    return kStatusNoErr;
}

// Exception boundary around DoSaveAppChunk. Without a record it succeeds and leaves the file
// alone, but mExtraLength is 0 from then on, so HeaderBytes no longer adds any trailing chunks
// itself.
OSStatus CAudioFileWAVEHeader::SaveAppChunk(CAppSpecificChunk* inChunk)
{
    mExtraLength = 0;
    if (inChunk == nullptr)
        return kStatusNoErr;
    OSStatus status = kStatusNoErr;
    try {
        status = DoSaveAppChunk(inChunk);
    } catch (const LException& inException) {
        status = inException.GetErrorCode();
    } catch (const std::bad_alloc&) {
        status = kStatusMemFull;
    }
    if (status != kStatusNoErr)
        DoErrorDebug("CAudioFileWAVEHeader::SaveAppChunk FAILED", status);
    return ToShortStatus(status);
}

// Builds a new record from the cue chunk and its list; the caller owns the result. A null result
// means either that there is no cue chunk or that reading failed, and only a failure is logged.
// mExtraLength is 0 in both cases.
CAppSpecificChunk* CAudioFileWAVEHeader::LoadAppChunk()
{
    mExtraLength = 0;
    if (FindChunk(kCue, 0) != kStatusNoErr)
        return nullptr;
    try {
        auto record = std::make_unique<CAppSpecificChunk>(1);
        // Saved because the search for the list moves the shared chunk position.
        const std::int64_t cuePosition = mChunkPosition64;
        std::vector<std::uint8_t> chunk;
        LException::ThrowIfError(ReadWholeChunk(chunk));
        std::uint64_t extra = chunk.size();
        LException::ThrowIfError(ReadCueChunk(chunk.data() + 8, chunk.size() - 8, record.get()));
        // The first associated-data list behind the cue chunk holds the names.
        std::int64_t from = cuePosition;
        while (FindChunk(kLIST, from) == kStatusNoErr) {
            LException::ThrowIfError(ReadWholeChunk(chunk));
            // 12 bytes are the chunk header and the list type. Lists of other types are passed
            // over and are not counted in the extra length.
            if (chunk.size() >= 12 && CByteReader(chunk.data() + 8, 4, kStatusMemFull).ID() == kAdtl) {
                extra += chunk.size();
                LException::ThrowIfError(ReadLISTChunk(chunk.data() + 8, chunk.size() - 8, record.get()));
                break;
            }
            // Moves past the header, the body and the pad byte: a list at 500 with a length of 33
            // continues the search at 542.
            from = mChunkPosition64 + CAudioChunkWalker::kChunkHeaderSize + mChunkLength + (mChunkLength & 1);
        }
        mExtraLength = Clamp32(extra);
        // Gives up ownership only after everything has succeeded; until then an exception frees
        // the half-filled record.
        return record.release();
    } catch (const LException& inException) {
        DoErrorDebug("CAudioFileWAVEHeader::LoadAppChunk FAILED", inException.GetErrorCode());
    } catch (const std::bad_alloc&) {
        DoErrorDebug("CAudioFileWAVEHeader::LoadAppChunk FAILED", kStatusMemFull);
    }
    mExtraLength = 0;
    return nullptr;
}
