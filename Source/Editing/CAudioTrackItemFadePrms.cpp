/*
 * Moves one fade record between memory and project streams and guards access to its curve. Reading
 * and writing keep one field order: ID, length, curve kind, then either the exponent or the full
 * point table, with the kind alone deciding which. The older reader takes the ID and length the
 * same way but decodes the curve from a raw image, byte by byte. Null arguments, bad counts and
 * any LException a stream raises come back as status codes, and the stream methods also report
 * them through Failed.
 */
#include "CAudioTrackItemFadePrms.h"

#include <cstring>
#include <string>

#include "CAppError.h"
#include "CXStream.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// Hands the code back unchanged, so that a caller can report and return in one statement.
OSStatus Failed(const char* inOperation, OSStatus inCode)
{
    CAppError::DoErrorDebug((std::string("Error into CAudioTrackItemFadePrms::") + inOperation).c_str(), inCode);
    return inCode;
}

// A value of inSize bytes at inBytes in the given byte order.
std::uint64_t Unpack(const unsigned char* inBytes, std::size_t inSize, bool inLittleEndian)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < inSize; ++i) {
        // Starts at the most significant byte in either order: little-endian bytes 02 01 00 00 are
        // taken from index 3 down to 0 and give 258, as big-endian 00 00 01 02 do from index 0 up.
        const std::size_t at = inLittleEndian ? inSize - 1 - i : i;
        value = (value << 8) | inBytes[at];
    }
    return value;
}

double UnpackDouble(const unsigned char* inBytes, bool inLittleEndian)
{
    const std::uint64_t bits = Unpack(inBytes, 8, inLittleEndian);
    double value = 0.0;
    // Copies the bit pattern; converting the integer would yield its numeric value instead.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

OSStatus CAudioTrackItemFadePrms::GetFadeCurve(EnvelopeFadePrms* outCurve) const
{
    if (outCurve == nullptr)
        return kStatusNilPointer;
    *outCurve = mCurve;
    return kStatusNoErr;
}

OSStatus CAudioTrackItemFadePrms::SetFadeID(std::int32_t inID)
{
    mFadeID = inID;
    return kStatusNoErr;
}

OSStatus CAudioTrackItemFadePrms::SetFadeLength(std::uint32_t inFrames)
{
    mFadeLength = inFrames;
    return kStatusNoErr;
}

OSStatus CAudioTrackItemFadePrms::SetFadeCurve(const EnvelopeFadePrms* inCurve)
{
    if (inCurve == nullptr)
        return kStatusNilPointer;
    mCurve = *inCurve;
    return kStatusNoErr;
}

OSStatus CAudioTrackItemFadePrms::WriteInternalDataToStream(CXStream* inStream) const
{
    if (inStream == nullptr)
        return Failed("WriteInternalDataToStream", kStatusNilPointer);
    try {
        *inStream << static_cast<int>(mFadeID) << static_cast<unsigned int>(mFadeLength)
                  << static_cast<int>(mCurve.kind);
        if (mCurve.kind != CEnvelopeStage::kKindBezier) {
            *inStream << mCurve.exponent;
        } else {
            *inStream << static_cast<unsigned int>(mCurve.points.count);
            // All 64 pairs go out whatever the count, which keeps the record at 16 + 64 * 16 =
            // 1040 bytes. The reader consumes as many, so both loops must change together.
            for (std::uint32_t i = 0; i < BezierEnvCntrlPoints::kMaxPoints; ++i)
                *inStream << mCurve.points.x[i] << mCurve.points.y[i];
        }
        return kStatusNoErr;
    } catch (const LException& e) {
        return Failed("WriteInternalDataToStream", static_cast<OSStatus>(e.GetErrorCode()));
    }
}

OSStatus CAudioTrackItemFadePrms::ReadInternalDataFromStream(CXStream* inStream)
{
    if (inStream == nullptr)
        return Failed("ReadInternalDataFromStream", kStatusNilPointer);
    try {
        int id = 0;
        unsigned int length = 0;
        int kind = 0;
        *inStream >> id;
        mFadeID = id;
        *inStream >> length;
        mFadeLength = length;
        *inStream >> kind;
        mCurve.kind = kind;
        if (kind != CEnvelopeStage::kKindBezier) {
            double exponent = 0.0;
            *inStream >> exponent;
            mCurve.exponent = exponent;
            return kStatusNoErr;
        }
        unsigned int count = 0;
        *inStream >> count;
        if (count > BezierEnvCntrlPoints::kMaxPoints)
            return Failed("ReadInternalDataFromStream", kStatusBadArgument);
        // Gathered aside, so that a stream failing between two pairs leaves the earlier points
        // whole. The ID, length and kind have been replaced by then.
        BezierEnvCntrlPoints points;
        points.count = count;
        for (std::uint32_t i = 0; i < BezierEnvCntrlPoints::kMaxPoints; ++i)
            *inStream >> points.x[i] >> points.y[i];
        mCurve.points = points;
        return kStatusNoErr;
    } catch (const LException& e) {
        return Failed("ReadInternalDataFromStream", static_cast<OSStatus>(e.GetErrorCode()));
    }
}

OSStatus CAudioTrackItemFadePrms::ReadInternalDataFromStreamOLD(CXStream* inStream, std::uint8_t inLittleEndian)
{
    if (inStream == nullptr)
        return Failed("ReadInternalDataFromStreamOLD", kStatusNilPointer);
    try {
        int id = 0;
        unsigned int length = 0;
        *inStream >> id;
        mFadeID = id;
        *inStream >> length;
        mFadeLength = length;
        const bool little = inLittleEndian != 0;
        unsigned char image[1036] = {};
        // The kind is at offset 0, the exponent or the count at 4, the 64 x values at 8 and the y
        // values at 8 + 512 = 520, ending at 1032. The big-endian image has four more bytes, which
        // are read but not decoded, so that the stream ends up behind the whole record.
        std::int64_t size = little ? 1032 : 1036;
        const std::int64_t wanted = size;
        // A short read counts as a failure even when the status is good, and is then answered as
        // end of file.
        if (const OSStatus status = inStream->GetBytes(image, size); status != kStatusNoErr || size != wanted)
            return Failed("ReadInternalDataFromStreamOLD", status != kStatusNoErr ? status : kStatusEndOfFile);
        const auto kind = static_cast<std::int32_t>(static_cast<std::uint32_t>(Unpack(image, 4, little)));
        mCurve.kind = kind;
        if (kind != CEnvelopeStage::kKindBezier) {
            mCurve.exponent = UnpackDouble(image + 4, little);
            return kStatusNoErr;
        }
        const auto count = static_cast<std::uint32_t>(Unpack(image + 4, 4, little));
        if (count > BezierEnvCntrlPoints::kMaxPoints)
            return Failed("ReadInternalDataFromStreamOLD", kStatusBadArgument);
        BezierEnvCntrlPoints points;
        points.count = count;
        for (std::uint32_t i = 0; i < BezierEnvCntrlPoints::kMaxPoints; ++i) {
            points.x[i] = UnpackDouble(image + 8 + 8 * i, little);
            points.y[i] = UnpackDouble(image + 520 + 8 * i, little);
        }
        mCurve.points = points;
        return kStatusNoErr;
    } catch (const LException& e) {
        return Failed("ReadInternalDataFromStreamOLD", static_cast<OSStatus>(e.GetErrorCode()));
    }
}
