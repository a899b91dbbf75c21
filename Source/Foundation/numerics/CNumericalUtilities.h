#pragma once
// CNumericalUtilities: the one definition of the program's small numeric jobs,
// used by every subsystem. Levels and decibels, extremes and clip detection,
// zero crossings, how a position moves when a range of a file is replaced,
// frames against milliseconds, beats per minute and CD units, frequency and
// pitch, byte-order swaps of stored records and the program-wide unique IDs;
// then the conversions between host-order integer samples and planar float
// buffers, copying, mixing, reversing and scaling of planar buffers.
//
// A static class: it has no instances. The buffer functions run inside the
// audio I/O callback and the off-line processing loops: they allocate
// nothing, take no lock and keep mono and stereo in their own loops.
//
// Widths: counts, frame positions and IDs that the interfaces keep in 32 bits
// are std::uint32_t (frame counts) or std::int32_t (signed counts); arithmetic
// on positions is done in 64 bits or double before it is clamped to 32 bits.

#include <cstdint>

#include "FSRef.h"
#include "MacTypes.h"
#include "RGBColor.h"

class CNumericalUtilities {
public:
    CNumericalUtilities() = delete;

    // Silence in decibels: the level of an amplitude of 0 or below.
    static constexpr float kSilenceDB = -400.0f;
    // Sample frames in one CD sector (1/75 s at 44100 Hz) and CD frames a second.
    static constexpr std::uint32_t kFramesPerCDSector = 588;
    static constexpr std::uint32_t kCDFramesPerSecond = 75;
    static constexpr std::uint32_t kCDSampleRate = 44100;
    // The period and frequency answered for an input of 0.
    static constexpr double kInfinitePeriod = 4294967295.0;

    // ---- Extremes, clipping and levels --------------------------------------

    static std::int16_t GetMaxSVett(const std::int16_t* inBuffer, std::int32_t inCount);
    static std::int16_t GetMinSVett(const std::int16_t* inBuffer, std::int32_t inCount);
    static float CalcMax(const std::int16_t* inBuffer, std::uint32_t inCount);
    static float CalcMin(const std::int16_t* inBuffer, std::uint32_t inCount);
    // Both outputs 0 for no values; otherwise both start at the first value.
    static void CalcMaxMin(const float* inBuffer, std::uint32_t inCount, float* outMax, float* outMin);
    static float GetMaxAbsFVett(const float* inBuffer, std::int32_t inCount);

    static float GetMax(float inA, float inB) { return inA > inB ? inA : inB; }
    static float GetMin(float inA, float inB) { return inA < inB ? inA : inB; }
    static double Abs(double inValue) { return inValue < 0.0 ? -inValue : inValue; }
    static float Abs(float inValue) { return inValue < 0.0f ? -inValue : inValue; }
    static std::int32_t Abs(std::int32_t inValue);
    static std::int64_t Abs(std::int64_t inValue);
    static float Sqr(float inValue) { return inValue * inValue; }

    static bool IsValueInsideRange(float inValue, float inLow, float inHigh)
    {
        return inLow <= inValue && inValue <= inHigh;
    }
    static float ClipSignal(float inValue, float inLow, float inHigh);

    // 20 log10(amplitude); kSilenceDB for an amplitude of 0 or below.
    static float AmpTodB(float inAmplitude);
    static float dBToAmp(float inDecibels);

    // Length of the longest run of consecutive peak samples (above the high or
    // below the low level; with inInclusive set, at them counts too).
    static std::int32_t GetNumOfContiguePeaks(const float* inBuffer, std::int32_t inCount, float inHighLevel,
                                              float inLowLevel, std::uint8_t inInclusive);
    // From a first sample at 0 or above: the first sample below 0; otherwise
    // the first sample at 0 or above. Not found: false with the index inCount.
    static bool GetZeroCrossing(const float* inBuffer, std::uint32_t inCount, std::uint32_t* outIndex);

    // ---- Positions after an edit --------------------------------------------

    // Where position inPosition lies after the range inStart..inEnd was
    // replaced by inNewLength frames. inScale spreads positions inside the
    // range over the new length; inInsertion moves an insertion point
    // (position == start == end) after the inserted frames.
    static std::uint32_t GetNewPosition(std::uint32_t inPosition, std::uint32_t inNewLength, std::uint32_t inStart,
                                        std::uint32_t inEnd, std::uint8_t inScale, std::uint8_t inInsertion);

    // ---- Time and tempo -----------------------------------------------------

    static double FramesToMSec(double inFrames, double inSampleRate);
    static double FramesToMSec(double inFrames, double inSampleRate, std::uint8_t inRound);
    static double MSecToFrames(double inMSec, double inSampleRate);
    static double MSecToFrames(double inMSec, double inSampleRate, std::uint8_t inRound);
    static double BpmToFrames(std::uint32_t inSampleRate, std::uint32_t inBeats, double inTempo);
    static double FramesToBpm(std::uint32_t inSampleRate, std::uint32_t inBeats, std::uint32_t inFrames);
    // Nearest signed 32-bit integer, halves away from zero (clamped to the
    // 32-bit range; NaN gives 0).
    static std::int32_t Round(double inValue);
    static std::uint32_t Bits2Bytes(std::uint32_t inBits);

    // ---- CD units -----------------------------------------------------------

    static double FramesToCDSectors(std::uint32_t inFrames);
    static std::uint32_t CDSectorsToFrames(std::uint32_t inSectors);
    // Minutes are total minutes (not wrapped at 60). A missing output: 'nilP'.
    static OSErr FramesToCDTime(std::uint64_t inFrames, std::uint32_t inSampleRate, std::uint32_t* outMinutes,
                                std::uint32_t* outSeconds, std::uint32_t* outCDFrames);
    // Sample frames at 44100 Hz.
    static std::uint32_t CDTimeToFrames(std::uint32_t inMinutes, std::uint32_t inSeconds, std::uint32_t inCDFrames);

    // ---- Frequency and pitch ------------------------------------------------

    static double Hz2nsec(double inFrequency);
    static double nsec2Hz(double inPeriod);
    static double RatioToSemitones(double inRatio);
    static double SemitonesToRatio(double inSemitones);

    // ---- Unique IDs ---------------------------------------------------------

    // The next ID of this run, counting from 0.
    static std::uint32_t GetUniqueID();

    // ---- Byte-order swaps of stored records ---------------------------------

    // Source, destination: the destination (or, without one, the source
    // converted in place; null without a source). The volume reference is
    // swapped; the parent folder, a path here, is copied as it is; the name
    // is not copied into a destination.
    static FSSpec* SwapFSSpecBigToHost(FSSpec* ioSource, FSSpec* outDestination);
    static FSSpec* SwapFSSpecHostToBig(FSSpec* ioSource, FSSpec* outDestination);
    static RGBColor* SwapRGBColorBigToHost(RGBColor* ioSource, RGBColor* outDestination);
    static RGBColor* SwapRGBColorHostToBig(RGBColor* ioSource, RGBColor* outDestination);
    static void SwapWord(std::uint16_t* ioValue);
    static void SwapLongWord(std::uint32_t* ioValue);
    static void SwapFromMSBToLSB(std::uint32_t* ioValue);

    // ---- Sample conversions (host-order integers to and from planar floats) --

    static void Int8ToFloat32(const std::int8_t* inSource, float* outDest, std::int32_t inFrames);
    static void Int16ToFloat32(const std::int16_t* inSource, float* outDest, std::int32_t inFrames);
    // Three bytes a sample, most significant first.
    static void Int24ToFloat32(const std::uint8_t* inSource, float* outDest, std::int32_t inFrames);
    static void Int32ToFloat32(const std::int32_t* inSource, float* outDest, std::int32_t inFrames);

    static OSErr Interleaved8ToFloat32(const std::int8_t* inSource, float** outDest, std::uint32_t inChannels,
                                       std::int32_t inFrames);
    static OSErr Interleaved16ToFloat32(const std::int16_t* inSource, float** outDest, std::uint32_t inChannels,
                                        std::int32_t inFrames);
    // One or two channels only; any other count answers 2394.
    static OSErr Interleaved24ToFloat32(const std::uint8_t* inSource, float** outDest, std::uint32_t inChannels,
                                        std::int32_t inFrames);
    static OSErr Interleaved32ToFloat32(const std::int32_t* inSource, float** outDest, std::uint32_t inChannels,
                                        std::int32_t inFrames);

    // sample × 32767 truncated toward zero; beyond full scale it clips to the
    // 16-bit range (NaN gives 0).
    static void Float32ToInt16(const float* inSource, std::int16_t* outDest, std::int32_t inFrames);
    static OSErr Float32ToInterleaved16(float* const* inSource, std::int16_t* outDest, std::uint32_t inChannels,
                                        std::int32_t inFrames);
    static OSErr InterleavedFloat32ToFloat32(const float* inSource, float** outDest, std::uint32_t inChannels,
                                             std::int32_t inFrames);
    static OSErr Float32ToFloat32Interleaved(float* const* inSource, float* outDest, std::uint32_t inChannels,
                                             std::int32_t inFrames);

    // ---- Buffer arrays and gain ---------------------------------------------

    // Mix modes of MixBufferArray.
    static constexpr std::int32_t kMixTakeChannel0 = 0;
    static constexpr std::int32_t kMixTakeChannel1 = 1;
    static constexpr std::int32_t kMixConvertChannels = 2;

    static void CopyBufferArray(float* const* inSource, float* const* outDest, std::uint32_t inChannels,
                                std::uint32_t inFrames, std::uint8_t inAdd);
    static OSErr MixBufferArray(float* const* inSource, float* const* outDest, std::uint32_t inFrames,
                                std::uint32_t inSourceChannels, std::uint32_t inDestChannels, std::int32_t inMode,
                                std::uint8_t inNormalize);
    static OSErr ApplyGainToMonoBuffer(float* ioBuffer, std::uint32_t inFrames, float inGain);
    static OSErr ApplyGainToStereoBuffer(float* ioLeft, float* ioRight, std::uint32_t inFrames, float inLeftGain,
                                         float inRightGain);
    static void ReverseArray(float* ioBuffer, std::int32_t inCount);
    static std::uint8_t GetMixUseNormalization();

    // ---- Interpolation and estimation -----------------------------------------
    // Single-precision; nothing is allocated: the work arrays are local and
    // their sizes are the callers' limits below.

    static constexpr std::uint32_t kLPCMaxSamples = 4097;
    static constexpr std::uint32_t kLPCMaxOrder = 512;
    static constexpr std::uint32_t kLSARMaxSamples = 4096;
    static constexpr std::uint32_t kLSARMaxMissing = 3072;

    // sin(x) / x (no factor of pi); 1 at 0.
    static float Sinc(float inX);
    // The modified Bessel function of the first kind and order 0 by its
    // power series, summed while the terms are above 1e-6.
    static float BesselI0(float inX);
    // Euclid's greatest common divisor; GCD(a, 0) = a, GCD(0, b) = b.
    static int GCD(int inA, int inB);
    // 1 followed by the first inCount - 1 primes.
    static void FillPrimeNumberArray(std::uint32_t* outTable, std::uint32_t inCount);
    // The first entry strictly above inValue, or the last entry when none is
    // (0 for an empty table).
    static std::uint32_t SearchForPrimeNumber(const std::uint32_t* inTable, std::uint32_t inCount,
                                              std::uint32_t inValue);

    // Burg's estimate of the autoregressive coefficients of inCount samples,
    // with orders from inMinOrder up to inMaxOrder: the order reached, the
    // residual power and the coefficients a[1..order] (outCoefficients[k - 1],
    // so that x[t] ~ sum a[k] x[t - k]). A noise level other than 0 adds
    // uniform noise of that amplitude to the work arrays. 0, or -1 (a
    // maximum order of 0, a block without energy, or sizes beyond the limits).
    static OSStatus LPCEstimate(const float* inSamples, std::uint32_t inCount, std::uint32_t inMinOrder,
                                std::uint32_t inMaxOrder, std::uint32_t* outOrder, float* outResidual,
                                float* outCoefficients, float inNoiseLevel);
    // Factorises the symmetric positive definite matrix given by its upper
    // triangle (rows ioMatrix[0..m-1]): the factor lands in the lower
    // triangle and outDiagonal, the upper triangle keeps the input. -1 when
    // the matrix is not positive definite.
    static OSStatus CholeskyDecompose(float** ioMatrix, std::uint32_t inSize, float* outDiagonal);
    // Solves the system factorised by CholeskyDecompose for the right-hand side.
    static void CholeskySolve(float* const* inMatrix, std::uint32_t inSize, const float* inDiagonal,
                              const float* inRightHandSide, float* outSolution);
    // Least-squares autoregressive interpolation: replaces the samples at
    // the inMissingCount indices by the values that minimise the prediction
    // error of the AR model a[1..p] (inCoefficients[k - 1]) over the block.
    // ioWork is an m x m matrix the caller provides. With inRangeCheck, a
    // value outside -1..1 answers -1 and leaves the missing samples at 0.
    // 0; -1 for sizes beyond the limits, an index outside the block or a
    // failed range check; -1 from the factorisation (samples unchanged).
    static OSStatus LSARInterpolate(float* ioSamples, std::uint32_t inCount, const std::uint32_t* inMissing,
                                    std::uint32_t inMissingCount, std::uint32_t inOrder, const float* inCoefficients,
                                    float** ioWork, std::uint8_t inRangeCheck);

private:
    static OSErr MixBufferArraySelf(float* const* inSource, float* const* outDest, std::uint32_t inFrames,
                                    std::uint32_t inSourceChannels, std::uint32_t inDestChannels, std::int32_t inMode,
                                    std::uint8_t inNormalize);
};
