#pragma once
// Conversion of audio samples between the byte layouts stored in audio files
// and the planar 32-bit float buffers of the rest of the program (full scale
// +-1.0, one buffer per channel), and reduction of stored samples to 16-bit
// minimum/maximum records for the waveform overview.
//
// Used by the sample codecs of the file formats (GetData, PutData), the
// overview cache rebuild (GetMinMaxData) and the audio CD writer
// (FloatToInt16Interleaved2 with the little-endian code).
//
// Every function works on memory that the caller owns and sized; none
// allocates, locks or fails, so all of them may run on the audio thread.
//
// Sample format codes: 1 8-bit, 2 16-bit, 3 24-bit, 4 32-bit integer,
// 5 32-bit float; any other code converts nothing. Endian code: 1 means
// little-endian stored data, every other value big-endian. A channel count of
// 1 is mono; any other count means two channels interleaved, left first.
// 8-bit samples are signed in big-endian data and unsigned (zero level 128)
// in little-endian data.

#include <cstdint>

class CXDataUtilities {
public:
    // Sample format codes.
    static constexpr long kFormatInt8 = 1;
    static constexpr long kFormatInt16 = 2;
    static constexpr long kFormatInt24 = 3;
    static constexpr long kFormatInt32 = 4;
    static constexpr long kFormatFloat32 = 5;
    // Endian codes (any value other than kLittleEndian means big-endian).
    static constexpr long kLittleEndian = 1;
    static constexpr long kBigEndian = 2;

    // Bytes of one stored sample of a format code; 0 for an unknown code.
    static unsigned long BytesPerSample(long inFormat);

    // --- Dispatchers -----------------------------------------------------

    // Converts inFrames stored frames into outBuffers[c] + inOffset; with
    // inAdd non-zero each value is added to the destination sample.
    static void GetData(const char* inBytes, unsigned long inChannels, unsigned long inFrames, float** outBuffers,
                        unsigned long inOffset, long inFormat, long inEndian, unsigned char inAdd);
    // Converts inFrames frames starting at inBuffers[c] + inOffset into bytes.
    static void PutData(const float* const* inBuffers, unsigned long inChannels, unsigned long inFrames,
                        unsigned long inOffset, char* outBytes, long inFormat, long inEndian);
    // Reduces inFrames stored frames to one minimum/maximum record
    // (mono: min, max; stereo: left min, left max, right min, right max).
    static void GetMinMaxData(const char* inBytes, unsigned long inFrames, unsigned long inChannels, short* outRecord,
                              long inFormat, long inEndian);
    // Reduces inCount minimum/maximum records to one.
    static void GetMinMaxData(const short* inRecords, unsigned long inCount, unsigned long inChannels,
                              short* outRecord);

    // Reads channel inChannel of data stored with inFileChannels interleaved
    // channels (striding over the others) into outBuffer.
    static void GetChannelData(const char* inBytes, unsigned long inFileChannels, unsigned long inChannel,
                               unsigned long inFrames, float* outBuffer, long inFormat, long inEndian,
                               unsigned char inAdd);

    // --- Reading into floats -------------------------------------------
    static void Int8ToFloat(const char* inBytes, unsigned long inFrames, float* outDst, long inEndian,
                            unsigned char inAdd);
    static void Int8Interleaved2ToFloat(const char* inBytes, unsigned long inFrames, float* outLeft, float* outRight,
                                        long inEndian, unsigned char inAdd);
    static void Int16ToFloat(const char* inBytes, unsigned long inFrames, float* outDst, long inEndian,
                             unsigned char inAdd);
    static void Int16Interleaved2ToFloat(const char* inBytes, unsigned long inFrames, float* outLeft, float* outRight,
                                         long inEndian, unsigned char inAdd);
    static void Int24ToFloat(const char* inBytes, unsigned long inFrames, float* outDst, long inEndian,
                             unsigned char inAdd);
    static void Int24Interleaved2ToFloat(const char* inBytes, unsigned long inFrames, float* outLeft, float* outRight,
                                         long inEndian, unsigned char inAdd);
    static void Int32ToFloat(const char* inBytes, unsigned long inFrames, float* outDst, long inEndian,
                             unsigned char inAdd);
    static void Int32Interleaved2ToFloat(const char* inBytes, unsigned long inFrames, float* outLeft, float* outRight,
                                         long inEndian, unsigned char inAdd);
    static void FloatToFloat(const char* inBytes, unsigned long inFrames, float* outDst, long inEndian,
                             unsigned char inAdd);
    static void FloatInterleaved2ToFloat(const char* inBytes, unsigned long inFrames, float* outLeft, float* outRight,
                                         long inEndian, unsigned char inAdd);

    // --- Writing from floats -------------------------------------------
    // Integers: float x 2^(N-1), clipped to the N-bit range, truncated toward
    // zero (a NaN is written as 0). Floats: stored unscaled and unclipped.
    static void FloatToInt8(const float* inSrc, unsigned long inFrames, char* outBytes, long inEndian);
    static void FloatToInt8Interleaved2(const float* inLeft, const float* inRight, unsigned long inFrames,
                                        char* outBytes, long inEndian);
    static void FloatToInt16(const float* inSrc, unsigned long inFrames, char* outBytes, long inEndian);
    static void FloatToInt16Interleaved2(const float* inLeft, const float* inRight, unsigned long inFrames,
                                         char* outBytes, long inEndian);
    static void FloatToInt24(const float* inSrc, unsigned long inFrames, char* outBytes, long inEndian);
    static void FloatToInt24Interleaved2(const float* inLeft, const float* inRight, unsigned long inFrames,
                                         char* outBytes, long inEndian);
    static void FloatToInt32(const float* inSrc, unsigned long inFrames, char* outBytes, long inEndian);
    static void FloatToInt32Interleaved2(const float* inLeft, const float* inRight, unsigned long inFrames,
                                         char* outBytes, long inEndian);
    static void FloatFromFloat(const float* inSrc, unsigned long inFrames, char* outBytes, long inEndian);
    static void FloatInterleaved2FromFloat(const float* inLeft, const float* inRight, unsigned long inFrames,
                                           char* outBytes, long inEndian);

    // --- Minimum/maximum records -----------------------------------------
    static void Int8ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord, long inEndian);
    static void Int8Interleaved2ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                              long inEndian);
    static void Int16ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord, long inEndian);
    static void Int16Interleaved2ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                               long inEndian);
    static void Int24ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord, long inEndian);
    static void Int24Interleaved2ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                               long inEndian);
    static void Int32ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord, long inEndian);
    static void Int32Interleaved2ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                               long inEndian);
    static void FloatToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord, long inEndian);
    static void FloatInterleaved2ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                               long inEndian);
    static void Int16MinMax(const short* inRecords, unsigned long inCount, short* outRecord);
    static void Int16MinMaxInterleaved2(const short* inRecords, unsigned long inCount, short* outRecord);

    // --- Sign changes ----------------------------------------------------
    // The first of inFrames stored frames (inChannels 1, or two interleaved)
    // where a channel's sample lies on the other side of zero than that
    // channel's sample in the first frame, counted in search order: from the
    // first frame on, or with inBackward from the last frame towards the
    // first. "At or above zero" is what the converted float gives against
    // 0.0f (for floats a NaN is below zero and -0.0 at it), so the answer is
    // the one a search over the converted samples gives. inFrames when no
    // sample changes side, or for an unknown format.
    static unsigned long FirstSignChange(const char* inBytes, unsigned long inChannels, unsigned long inFrames,
                                         long inFormat, long inEndian, bool inBackward);

    // --- 24-bit helpers --------------------------------------------------
    // The left-justified signed 32-bit value of three stored bytes.
    static std::int32_t Int24BigEndianToInt32(const char* inBytes);
    static std::int32_t Int24LittleEndianToInt32(const char* inBytes);
    // That value scaled to +-1.0.
    static float Int24BigEndianToFloat(const char* inBytes);
    static float Int24LittleEndianToFloat(const char* inBytes);
    // Store the low 24 bits of a value in three bytes.
    static void Int32ToInt24BigEndian(long inValue, char* outBytes);
    static void Int32ToInt24LittleEndian(long inValue, char* outBytes);

    // Running minimum/maximum: lowers the minimum when the value is below
    // it, otherwise raises the maximum when the value is above it.
    static void SetMinMax(long inValue, long& ioMin, long& ioMax);
    static void SetMinMax(float inValue, float& ioMin, float& ioMax);
    static void SetMinMax(char inValue, char& ioMin, char& ioMax);
    static void SetMinMax(short inValue, short& ioMin, short& ioMax);
};
