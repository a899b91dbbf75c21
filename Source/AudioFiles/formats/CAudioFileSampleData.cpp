/*
 * Converts between the interleaved sample bytes of a file and one float buffer per channel.
 * Initialize takes the byte order, sample width and channel count from the parameters and builds
 * one dither generator per channel; the GetData and PutData calls then work from that state.
 * Reading is bounded by the length of the bytes and reports the whole frames delivered. Writing
 * takes no output length, so the caller must provide room for every frame, and it may first dither
 * the caller's buffers.
 */
#include "CAudioFileSampleData.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <new>

#include "CAppError.h"
#include "CAudioFilePrms.h"
#include "CDither.h"
#include "CNumericalUtilities.h"
#include "CXDataUtilities.h"
#include "StatusCodes.h"

namespace {

// One setting for all codec objects. Relaxed access is enough because no other data is published
// through the flag.
std::atomic<bool> gDitherDoNotApplyOn24BitFiles{true};

constexpr short kDitherType = 1; // first-difference noise
constexpr std::uint16_t kSparedBitsPerSample = 24;

} // namespace

CAudioFileSampleData::CAudioFileSampleData() = default;

CAudioFileSampleData::CAudioFileSampleData(std::int16_t inByteOrder) : mByteOrder(inByteOrder)
{
}

CAudioFileSampleData::~CAudioFileSampleData() = default;

bool CAudioFileSampleData::GetDitherDoNotApplyOn24BitFiles()
{
    return gDitherDoNotApplyOn24BitFiles.load(std::memory_order_relaxed);
}

void CAudioFileSampleData::SetDitherDoNotApplyOn24BitFiles(bool inSpare)
{
    gDitherDoNotApplyOn24BitFiles.store(inSpare, std::memory_order_relaxed);
}

// Format 0 marks a width without a conversion: the status is still no error, but GetData and
// PutData then return without touching a buffer. The float flag only matters at 32 bits.
OSErr CAudioFileSampleData::SetBitPerSample(std::uint16_t inBits, std::uint8_t inFloats)
{
    mBitsPerSample = inBits;
    mFloats = inFloats;
    switch (inBits) {
    case 8: mSampleFormat = CXDataUtilities::kFormatInt8; break;
    case 16: mSampleFormat = CXDataUtilities::kFormatInt16; break;
    case 24: mSampleFormat = CXDataUtilities::kFormatInt24; break;
    case 32: mSampleFormat = inFloats ? CXDataUtilities::kFormatFloat32 : CXDataUtilities::kFormatInt32; break;
    default: mSampleFormat = 0; break;
    }
    return kStatusNoErr;
}

OSErr CAudioFileSampleData::Initialize(const CAudioFilePrms* inPrms)
{
    OSStatus status = kStatusNoErr;
    try {
        LException::ThrowIfNil(inPrms);
        mByteOrder = static_cast<std::int16_t>(inPrms->GetByteOrder());
        SetBitPerSample(inPrms->GetBitPerSample(), inPrms->GetAre32BitsFloats());

        // Dropping the old generators first lets Initialize run again for another format.
        mDithers.clear();
        mChannels = inPrms->GetNumOfChannels();
        try {
            mDithers.resize(mChannels);
        } catch (const std::bad_alloc&) {
            // Turned into an LException so that the outer handler makes a status of it, like the
            // other failures.
            LException::Throw(kErrNilPointer);
        }
        for (auto& dither : mDithers) {
            try {
                dither = std::make_unique<CDither>();
            } catch (const std::bad_alloc&) {
                LException::Throw(kErrNilPointer);
            }
            // Needs the width set by SetBitPerSample above. A failure here leaves later entries
            // null, which PutData skips.
            LException::ThrowIfError(dither->Initialize(kDitherType, mBitsPerSample));
        }
    } catch (const LException& e) {
        status = e.GetErrorCode();
    }
    if (status != kStatusNoErr)
        DoErrorDebug("Error in CAudioFileSampleData::Initialize()", status);
    return ToShortStatus(status);
}

std::uint16_t CAudioFileSampleData::GetNumOfBytesPerSample()
{
    return static_cast<std::uint16_t>(CNumericalUtilities::Bits2Bytes(mBitsPerSample));
}

std::uint8_t CAudioFileSampleData::Are32BitsFloats()
{
    return mFloats;
}

std::int16_t CAudioFileSampleData::GetByteOrder()
{
    return mByteOrder;
}

long CAudioFileSampleData::GetEndianCode() const
{
    // The parameters' byte order (1 big, 2 little) onto the conversion
    // routines' endian code (1 little, anything else big).
    switch (mByteOrder) {
    case kByteOrderBigEndian: return CXDataUtilities::kBigEndian;
    case kByteOrderLittleEndian: return CXDataUtilities::kLittleEndian;
    default: return 0;
    }
}

// Two channels of 24 bits give 2 * 3 = 6 bytes. Both GetData overloads test for 0 before dividing
// by this.
unsigned long CAudioFileSampleData::GetBytesPerFrame() const
{
    return static_cast<unsigned long>(mChannels) * CNumericalUtilities::Bits2Bytes(mBitsPerSample);
}

void CAudioFileSampleData::GetData(float** outBuffers, unsigned long inChannels, unsigned long inFrames,
                                   unsigned long inDestOffset, const char* inBytes, unsigned long inLength,
                                   unsigned long inByteOffset, unsigned long* outFramesRead, unsigned char inAdd)
{
    // Cleared before the checks, so every early return reports no frames.
    if (outFramesRead != nullptr)
        *outFramesRead = 0;
    const unsigned long bytesPerFrame = GetBytesPerFrame();
    // The offset test also keeps the unsigned subtraction below from wrapping.
    if (inFrames == 0 || inBytes == nullptr || outBuffers == nullptr || inChannels == 0 || inChannels > mChannels ||
        bytesPerFrame == 0 || mSampleFormat == 0 || inByteOffset >= inLength)
        return;

    // A frame of the file is always all of its channels, whatever is asked.
    const unsigned long available = (inLength - inByteOffset) / bytesPerFrame;
    // With 1003 bytes, offset 100 and 6 bytes per frame, 903 / 6 gives 150 whole frames; a request
    // for 200 gets 150 and the last 3 bytes are left unread.
    const unsigned long count = std::min(inFrames, available);
    if (count == 0)
        return;

    const char* bytes = inBytes + inByteOffset;
    // One buffer for a multichannel file gets the first channel, stepping by the file's own
    // channel count.
    if (inChannels == 1 && mChannels > 1) {
        if (outBuffers[0] == nullptr)
            return;
        CXDataUtilities::GetChannelData(bytes, mChannels, 0, count, outBuffers[0] + inDestOffset, mSampleFormat,
                                        GetEndianCode(), inAdd);
    } else {
        CXDataUtilities::GetData(bytes, inChannels, count, outBuffers, inDestOffset, mSampleFormat, GetEndianCode(),
                                 inAdd);
    }
    if (outFramesRead != nullptr)
        *outFramesRead = count;
}

void CAudioFileSampleData::GetData(float* outBuffer, unsigned long inFrames, const char* inBytes,
                                   unsigned long inLength, unsigned long* outFramesRead, unsigned long inByteOffset,
                                   short inChannel, unsigned char inAdd)
{
    if (outFramesRead != nullptr)
        *outFramesRead = 0;
    const unsigned long bytesPerFrame = GetBytesPerFrame();
    if (inFrames == 0 || inBytes == nullptr || outBuffer == nullptr || bytesPerFrame == 0 || mSampleFormat == 0 ||
        inByteOffset >= inLength)
        return;

    const unsigned long count = std::min(inFrames, (inLength - inByteOffset) / bytesPerFrame);
    if (count == 0)
        return;
    // Only index 1 selects the second channel; other values, and any index on a mono file, read
    // the first.
    const unsigned long channel = (inChannel == 1 && mChannels > 1) ? 1 : 0;
    CXDataUtilities::GetChannelData(inBytes + inByteOffset, mChannels, channel, count, outBuffer, mSampleFormat,
                                    GetEndianCode(), inAdd);
    if (outFramesRead != nullptr)
        *outFramesRead = count;
}

bool CAudioFileSampleData::ShouldDither() const
{
    // With the flag set, 16-bit samples are dithered while 24 and 32 bits are spared; with it
    // clear, the width does not matter.
    return !mDithers.empty() && (!GetDitherDoNotApplyOn24BitFiles() || mBitsPerSample < kSparedBitsPerSample);
}

void CAudioFileSampleData::PutData(float** ioBuffers, unsigned long inChannels, unsigned long inFrames,
                                   unsigned long inSrcOffset, char* outBytes, unsigned long inByteOffset,
                                   unsigned char inDither)
{
    if (inChannels == 0 || inFrames == 0 || ioBuffers == nullptr || outBytes == nullptr || mSampleFormat == 0)
        return;

    if (inDither && ShouldDither()) {
        // Buffers beyond the number of generators are written undithered.
        const unsigned long channels = std::min<unsigned long>(inChannels, mDithers.size());
        for (unsigned long c = 0; c < channels; ++c) {
            CDither* dither = mDithers[c].get();
            if (ioBuffers[c] == nullptr || dither == nullptr)
                continue;
            // The generator counts in 32 bits.
            float* samples = ioBuffers[c] + inSrcOffset;
            // Where unsigned long has 64 bits, 5,000,000,000 frames go as 4,294,967,295 and then
            // 705,032,705.
            for (unsigned long left = inFrames; left > 0;) {
                const auto piece = static_cast<std::uint32_t>(
                    std::min<unsigned long>(left, std::numeric_limits<std::uint32_t>::max()));
                dither->ProcessInPlace(samples, piece, nullptr);
                samples += piece;
                left -= piece;
            }
        }
    }
    // Comes after the dither, since the noise has to be in the floats before they are reduced to
    // the file's width.
    CXDataUtilities::PutData(ioBuffers, inChannels, inFrames, inSrcOffset, outBytes + inByteOffset, mSampleFormat,
                             GetEndianCode());
}
