/*
 * Converts runs of stored samples (8, 16, 24 and 32-bit integers or 32-bit floats, in either byte
 * order, mono or two interleaved channels) to and from float buffers, reduces them to 16-bit
 * minimum/maximum records, and finds where a signal first changes side of zero. A public call
 * checks its pointers and picks the format; an "As" template then turns byte order and add flag
 * into template arguments. Conversions and minimum/maximum go on through Dispatch to a narrow or
 * wide loop, while the sign search makes that choice in SignBits. The processor flag, set once at
 * start, is the one state shared between calls.
 */
#include "CXDataUtilities.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "CXDataSampleFormats.h"
#include "CXDataWideKernels.h"

namespace {

// ---- Loops ------------------------------------------------------------------
// The main loop runs in blocks of a fixed count so that the compiler turns
// the block into vector code without run-time alias or trip-count checks; the
// rest is done one by one. Formats, byte order and the add flag are template
// arguments, decided once outside the loop. On x86-64 every loop is compiled
// twice, for the baseline and for AVX2 (whose byte shuffles vectorise the
// byte swaps and the de-interleaving), and the processor picks one at start.

constexpr unsigned long kBlock = 32;

#ifdef VELMORA_X86_WIDE
// Set during static initialisation, which may come before the run-time library has done its own
// processor detection, hence the explicit init call ahead of the query. Code that reads the flag
// earlier than this sees the zero-initialised value, false, and takes the narrow loops, which give
// a complete result by themselves.
const bool gHaveWide = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#else
// Being a compile-time constant here, the flag lets the tests in Dispatch and SignBits fold away
// to the narrow form.
constexpr bool gHaveWide = false;
#endif

// Calls inBody once for each index from 0 to inCount - 1, in ascending order. With 70 items, two
// blocks cover 0 to 63 and the single-step loop covers 64 to 69; with fewer than 32 the block loop
// does not run at all. The body must not depend on what another index has written, because GCC is
// told below to assume there is no such dependence.
template <class Body>
[[gnu::always_inline]] inline void ForEach(unsigned long inCount, Body&& inBody)
{
    unsigned long i = 0;
    for (; i + kBlock <= inCount; i += kBlock) {
#if !defined(__clang__)
#pragma GCC ivdep
#endif
        // The trip count is a constant and the index is formed as i + j, which is what lets the
        // inner loop become straight vector code. Folding the two loops into one would bring the
        // trip-count checks back.
        for (unsigned long j = 0; j < kBlock; ++j)
            inBody(i + j);
    }
    for (; i < inCount; ++i)
        inBody(i);
}

// With kAdd the value is mixed onto what the buffer already holds, so the caller must have filled
// or cleared it first; without kAdd the old content is never read. The choice is made at compile
// time, so the loop carries no test for it.
template <bool kAdd>
[[gnu::always_inline]] inline void Emit(float* outDst, float inValue)
{
    if constexpr (kAdd)
        *outDst += inValue;
    else
        *outDst = inValue;
}

// One channel: sample i at inBytes + i * kStride * kBytes.
template <class F, bool kAdd, unsigned long kStride>
struct ReadChannelLoop {
    // Shared by the narrow and the wide form. Forced inlining matters: the loop is compiled afresh
    // inside each caller, with that caller's instruction set, where an ordinary call would leave
    // both with a single baseline copy. The __restrict qualifiers promise that source bytes and
    // output do not overlap, so converting in place is not allowed.
    [[gnu::always_inline]] static void Run(const Byte* __restrict inBytes, unsigned long inFrames,
                                           float* __restrict outDst)
    {
        // kStride counts samples from one frame to the next, not bytes. For 24-bit data in two
        // channels (stride 2, 3 bytes a sample) frame 5 is read at byte 5 * 2 * 3 = 30, while the
        // output index stays 5.
        ForEach(inFrames,
                [&](unsigned long i) { Emit<kAdd>(outDst + i, F::Read(inBytes + i * kStride * F::kBytes)); });
    }
    static void Narrow(const Byte* inBytes, unsigned long inFrames, float* outDst) { Run(inBytes, inFrames, outDst); }
    // A hand-written kernel takes as many frames from the front as it can and returns that number;
    // Run then finishes the rest.
    VELMORA_WIDE_TARGET static void Wide(const Byte* inBytes, unsigned long inFrames, float* outDst)
    {
        // Stays 0 for a format or stride without a kernel, and also when the wide code is not
        // built, so that Run then converts the whole range itself.
        unsigned long done = 0;
#ifdef VELMORA_X86_WIDE
        // kIntBits of 0 marks the float format. The kernels are chosen for contiguous samples, so
        // one channel picked out of two (stride 2) goes entirely through Run.
        if constexpr (kIsInt24<F> && kStride == 1)
            done = Read24MonoWide<F::kLittleOrder, kAdd>(inBytes, inFrames, outDst);
        else if constexpr (kIntBits<F> == 0 && kStride == 1)
            done = ReadFloatMonoWide<F::kLittleOrder, kAdd>(inBytes, inFrames, outDst);
#endif
        // The byte offset leaves out kStride, which is right because done can be non-zero only
        // when the stride is 1. A kernel added for stride 2 would need the factor here as well.
        // For 24-bit mono with 16 frames done, Run resumes at byte 48 and at float 16.
        Run(inBytes + done * F::kBytes, inFrames - done, outDst + done);
    }
};

template <class F, bool kAdd>
struct ReadStereoLoop {
    // The two outputs must be separate buffers that overlap neither each other nor the source, as
    // __restrict promises the compiler.
    [[gnu::always_inline]] static void Run(const Byte* __restrict inBytes, unsigned long inFrames,
                                           float* __restrict outLeft, float* __restrict outRight)
    {
        ForEach(inFrames, [&](unsigned long i) {
            // A frame is the left sample followed directly by the right one. For 16-bit data frame
            // 3 starts at byte 3 * 2 * 2 = 12, so left is read at 12 and right at 14.
            const Byte* p = inBytes + i * 2 * F::kBytes;
            Emit<kAdd>(outLeft + i, F::Read(p));
            Emit<kAdd>(outRight + i, F::Read(p + F::kBytes));
        });
    }
    static void Narrow(const Byte* inBytes, unsigned long inFrames, float* outLeft, float* outRight)
    {
        Run(inBytes, inFrames, outLeft, outRight);
    }
    VELMORA_WIDE_TARGET static void Wide(const Byte* inBytes, unsigned long inFrames, float* outLeft,
                                         float* outRight)
    {
        // Counts frames, not samples, and remains 0 for the 8, 16 and 32-bit integer formats,
        // which have no kernel of their own here and rely on Run being compiled for the wide
        // target.
        unsigned long done = 0;
#ifdef VELMORA_X86_WIDE
        if constexpr (kIsInt24<F>)
            done = Read24StereoWide<F::kLittleOrder, kAdd>(inBytes, inFrames, outLeft, outRight);
        else if constexpr (kIntBits<F> == 0)
            done = ReadFloatStereoWide<F::kLittleOrder, kAdd>(inBytes, inFrames, outLeft, outRight);
#endif
        // The source moves on by two samples for each finished frame but each output by one float.
        // All three offsets must come from the same done, or the channels would drift apart from
        // the source.
        Run(inBytes + done * 2 * F::kBytes, inFrames - done, outLeft + done, outRight + done);
    }
};

template <class F>
struct WriteMonoLoop {
    // Mirrors the reading loop: the output bytes must not overlap the float source, and F::Write
    // stores kBytes bytes for each sample, so outBytes needs room for inFrames * kBytes.
    [[gnu::always_inline]] static void Run(const float* __restrict inSrc, unsigned long inFrames,
                                           Byte* __restrict outBytes)
    {
        ForEach(inFrames, [&](unsigned long i) { F::Write(outBytes + i * F::kBytes, inSrc[i]); });
    }
    static void Narrow(const float* inSrc, unsigned long inFrames, Byte* outBytes) { Run(inSrc, inFrames, outBytes); }
    VELMORA_WIDE_TARGET static void Wide(const float* inSrc, unsigned long inFrames, Byte* outBytes)
    {
        unsigned long done = 0;
#ifdef VELMORA_X86_WIDE
        // Unlike the readers, this has no choice by format in front of it, so WriteMonoWide has to
        // compile for each format used with this loop. Its result is taken as the number of frames
        // already written.
        done = WriteMonoWide<F>(inSrc, inFrames, outBytes);
#endif
        // Picks up exactly where the kernel stopped. With a result of 0 the offsets vanish and the
        // whole range is written here.
        Run(inSrc + done, inFrames - done, outBytes + done * F::kBytes);
    }
};

template <class F>
struct WriteStereoLoop {
    [[gnu::always_inline]] static void Run(const float* __restrict inLeft, const float* __restrict inRight,
                                           unsigned long inFrames, Byte* __restrict outBytes)
    {
        // Interleaves as it goes: for 24-bit output frame 4 starts at byte 4 * 2 * 3 = 24, with
        // left in bytes 24 to 26 and right in 27 to 29. The output therefore needs 2 * inFrames *
        // kBytes bytes.
        ForEach(inFrames, [&](unsigned long i) {
            Byte* p = outBytes + i * 2 * F::kBytes;
            F::Write(p, inLeft[i]);
            F::Write(p + F::kBytes, inRight[i]);
        });
    }
    static void Narrow(const float* inLeft, const float* inRight, unsigned long inFrames, Byte* outBytes)
    {
        Run(inLeft, inRight, inFrames, outBytes);
    }
    VELMORA_WIDE_TARGET static void Wide(const float* inLeft, const float* inRight, unsigned long inFrames,
                                         Byte* outBytes)
    {
        unsigned long done = 0;
#ifdef VELMORA_X86_WIDE
        // The count returned is in frames, so it advances both inputs by done floats and the
        // output by twice that many samples in the call to Run below.
        done = WriteStereoWide<F>(inLeft, inRight, inFrames, outBytes);
#endif
        Run(inLeft + done, inRight + done, inFrames - done, outBytes + done * 2 * F::kBytes);
    }
};

// Runs a loop in the form this processor does best.
template <class Loop, class... Args>
inline void Dispatch(Args... inArgs)
{
    // Tested once for a whole run of samples, not per sample. Loop can be any type with static
    // Narrow and Wide functions that take the same arguments and produce the same kind of result.
    if (gHaveWide)
        Loop::Wide(inArgs...);
    else
        Loop::Narrow(inArgs...);
}

// Here kStride is the number of interleaved channels: 1 reads a mono file, 2 reads one channel of
// a pair. In the second case inBytes must already point at the first sample of the wanted channel.
template <class F, bool kAdd, unsigned long kStride>
void ReadChannel(const Byte* inBytes, unsigned long inFrames, float* outDst)
{
    Dispatch<ReadChannelLoop<F, kAdd, kStride>>(inBytes, inFrames, outDst);
}

template <class F, bool kAdd>
void ReadStereo(const Byte* inBytes, unsigned long inFrames, float* outLeft, float* outRight)
{
    Dispatch<ReadStereoLoop<F, kAdd>>(inBytes, inFrames, outLeft, outRight);
}

template <class F>
void WriteMono(const float* inSrc, unsigned long inFrames, Byte* outBytes)
{
    Dispatch<WriteMonoLoop<F>>(inSrc, inFrames, outBytes);
}

template <class F>
void WriteStereo(const float* inLeft, const float* inRight, unsigned long inFrames, Byte* outBytes)
{
    Dispatch<WriteStereoLoop<F>>(inLeft, inRight, inFrames, outBytes);
}

// Always assigns, where a conditional store would add a branch, which keeps the loops easy to
// vectorise. For floats a NaN compares false, so an incoming NaN leaves the minimum as it was.
template <class T>
inline void Lower(T inValue, T& ioMin)
{
    ioMin = (inValue < ioMin) ? inValue : ioMin;
}

template <class T>
inline void Raise(T inValue, T& ioMax)
{
    ioMax = (inValue > ioMax) ? inValue : ioMax;
}

// Minimum and maximum of each channel; lowering and raising as in
// SetMinMax, starting from the first frame.
template <class F, unsigned long kChannels>
struct MinMaxLoop {
    using Peak = typename F::PeakType;
    // Seeds both bounds of a channel with its sample in the first frame, so no artificial start
    // value is needed and the minimum can never begin above the maximum. This reads one whole
    // frame, which is why an empty range must be turned away before it gets here.
    [[gnu::always_inline]] static void Start(const Byte* inBytes, Peak* outMin, Peak* outMax)
    {
        for (unsigned long c = 0; c < kChannels; ++c)
            outMin[c] = outMax[c] = F::Peak(inBytes + c * F::kBytes);
    }
    // Frames [inFrom, inFrames).
    [[gnu::always_inline]] static void Run(const Byte* inBytes, unsigned long inFrom, unsigned long inFrames,
                                           Peak* ioMin, Peak* ioMax)
    {
        for (unsigned long i = inFrom; i < inFrames; ++i)
            for (unsigned long c = 0; c < kChannels; ++c) {
                // Samples are compared in the format's own peak type, before any reduction to 16
                // bits. For 16-bit stereo, the right sample of frame 2 lies at byte (2 * 2 + 1) *
                // 2 = 10.
                const Peak v = F::Peak(inBytes + (i * kChannels + c) * F::kBytes);
                Lower(v, ioMin[c]);
                Raise(v, ioMax[c]);
            }
    }
    // Scales to 16 bits only after the search is over, so the conversion is done twice for each
    // channel and not for each sample. The record holds minimum then maximum, channel by channel:
    // two shorts for mono, and for stereo left minimum, left maximum, right minimum, right
    // maximum.
    [[gnu::always_inline]] static void Finish(const Peak* inMin, const Peak* inMax, short* outRecord)
    {
        for (unsigned long c = 0; c < kChannels; ++c) {
            outRecord[2 * c] = F::PeakTo16(inMin[c]);
            outRecord[2 * c + 1] = F::PeakTo16(inMax[c]);
        }
    }
    // inFrames > 0.
    static void Narrow(const Byte* inBytes, unsigned long inFrames, short* outRecord)
    {
        Peak lo[kChannels];
        Peak hi[kChannels];
        Start(inBytes, lo, hi);
        // Starts at frame 1 because Start has already taken frame 0 into account. With a single
        // frame the loop is empty, and minimum and maximum are the same sample.
        Run(inBytes, 1, inFrames, lo, hi);
        Finish(lo, hi, outRecord);
    }
    VELMORA_WIDE_TARGET static void Wide(const Byte* inBytes, unsigned long inFrames, short* outRecord)
    {
        Peak lo[kChannels];
        Peak hi[kChannels];
        Start(inBytes, lo, hi);
        unsigned long done = 1;
#ifdef VELMORA_X86_WIDE
        // The kernel works on the bounds that Start has seeded and reports how many frames it
        // covered. Taking the maximum with 1 means that a result of 0 still leaves Run to begin at
        // frame 1, as in the narrow form.
        done = std::max(done, MinMaxWide<F, kChannels>(inBytes, inFrames, lo, hi));
#endif
        Run(inBytes, done, inFrames, lo, hi);
        Finish(lo, hi, outRecord);
    }
};

// ---- Selection by byte order and add flag ----------------------------------

template <template <bool> class F>
void ReadMonoAs(const char* inBytes, unsigned long inFrames, float* outDst, long inEndian, unsigned char inAdd)
{
    const auto* bytes = reinterpret_cast<const Byte*>(inBytes);
    const bool little = inEndian == CXDataUtilities::kLittleEndian;
    // Turns two run-time flags into one of four loops, so neither is tested again per sample. An
    // inEndian other than kLittleEndian is taken as big-endian, and any non-zero inAdd means add.
    if (little)
        inAdd ? ReadChannel<F<true>, true, 1>(bytes, inFrames, outDst)
              : ReadChannel<F<true>, false, 1>(bytes, inFrames, outDst);
    else
        inAdd ? ReadChannel<F<false>, true, 1>(bytes, inFrames, outDst)
              : ReadChannel<F<false>, false, 1>(bytes, inFrames, outDst);
}

// Channel inChannel (0 or 1) of two interleaved channels.
template <template <bool> class F>
void ReadOneOfTwoAs(const char* inBytes, unsigned long inChannel, unsigned long inFrames, float* outDst,
                    long inEndian, unsigned char inAdd)
{
    // Moves the start to the wanted channel, after which a stride of 2 stays on it: channel 1 of
    // 24-bit data is read at bytes 3, 9, 15 and so on. Either byte order would do for kBytes,
    // since the sample size does not depend on it.
    const auto* bytes = reinterpret_cast<const Byte*>(inBytes) + inChannel * F<true>::kBytes;
    const bool little = inEndian == CXDataUtilities::kLittleEndian;
    if (little)
        inAdd ? ReadChannel<F<true>, true, 2>(bytes, inFrames, outDst)
              : ReadChannel<F<true>, false, 2>(bytes, inFrames, outDst);
    else
        inAdd ? ReadChannel<F<false>, true, 2>(bytes, inFrames, outDst)
              : ReadChannel<F<false>, false, 2>(bytes, inFrames, outDst);
}

template <template <bool> class F>
void ReadStereoAs(const char* inBytes, unsigned long inFrames, float* outLeft, float* outRight, long inEndian,
                  unsigned char inAdd)
{
    const auto* bytes = reinterpret_cast<const Byte*>(inBytes);
    const bool little = inEndian == CXDataUtilities::kLittleEndian;
    // The same four-way choice as in ReadMonoAs; both channels are converted in a single pass over
    // the source.
    if (little)
        inAdd ? ReadStereo<F<true>, true>(bytes, inFrames, outLeft, outRight)
              : ReadStereo<F<true>, false>(bytes, inFrames, outLeft, outRight);
    else
        inAdd ? ReadStereo<F<false>, true>(bytes, inFrames, outLeft, outRight)
              : ReadStereo<F<false>, false>(bytes, inFrames, outLeft, outRight);
}

template <template <bool> class F>
void WriteMonoAs(const float* inSrc, unsigned long inFrames, char* outBytes, long inEndian)
{
    auto* bytes = reinterpret_cast<Byte*>(outBytes);
    // Two cases are enough here, as writing has no add mode: the stored bytes are always replaced.
    if (inEndian == CXDataUtilities::kLittleEndian)
        WriteMono<F<true>>(inSrc, inFrames, bytes);
    else
        WriteMono<F<false>>(inSrc, inFrames, bytes);
}

template <template <bool> class F>
void WriteStereoAs(const float* inLeft, const float* inRight, unsigned long inFrames, char* outBytes, long inEndian)
{
    auto* bytes = reinterpret_cast<Byte*>(outBytes);
    if (inEndian == CXDataUtilities::kLittleEndian)
        WriteStereo<F<true>>(inLeft, inRight, inFrames, bytes);
    else
        WriteStereo<F<false>>(inLeft, inRight, inFrames, bytes);
}

template <template <bool> class F>
void MinMaxMonoAs(const char* inBytes, unsigned long inFrames, short* outRecord, long inEndian)
{
    // The loop reads the first frame unconditionally, so an empty range has to stop here. The
    // record is then left as it was, not cleared. The per-format functions can be called without
    // going through GetMinMaxData, so its own check does not make this one redundant.
    if (inFrames == 0)
        return;
    const auto* bytes = reinterpret_cast<const Byte*>(inBytes);
    if (inEndian == CXDataUtilities::kLittleEndian)
        Dispatch<MinMaxLoop<F<true>, 1>>(bytes, inFrames, outRecord);
    else
        Dispatch<MinMaxLoop<F<false>, 1>>(bytes, inFrames, outRecord);
}

template <template <bool> class F>
void MinMaxStereoAs(const char* inBytes, unsigned long inFrames, short* outRecord, long inEndian)
{
    // Guards the seeding from the first frame, as in the mono form; otherwise four shorts are
    // written to outRecord, two for each channel.
    if (inFrames == 0)
        return;
    const auto* bytes = reinterpret_cast<const Byte*>(inBytes);
    if (inEndian == CXDataUtilities::kLittleEndian)
        Dispatch<MinMaxLoop<F<true>, 2>>(bytes, inFrames, outRecord);
    else
        Dispatch<MinMaxLoop<F<false>, 2>>(bytes, inFrames, outRecord);
}

// ---- Sign changes ---------------------------------------------------------------

// At or above zero, as the converted sample compares with 0.0f: the sign of
// a stored integer (any scale keeps it), the value itself for floats.
template <class F>
[[gnu::always_inline]] inline bool AtOrAboveZero(const Byte* inP)
{
    // A float of -0.0 compares equal to zero and so counts as above, although its sign bit is set.
    // The float path below depends on this comparison and cannot use the bit test of the integers.
    return F::Peak(inP) >= 0;
}

// One channel on the other side from its start is enough for the frame to differ. The channels are
// combined without an early exit, which keeps the test free of branches.
template <class F, unsigned long kChannels>
[[gnu::always_inline]] inline bool FrameDiffers(const Byte* inFrame, const bool* inStart)
{
    bool differs = false;
    for (unsigned long c = 0; c < kChannels; ++c)
        differs |= AtOrAboveZero<F>(inFrame + c * F::kBytes) != inStart[c];
    return differs;
}

// 24 bytes hold a whole number of frames of every layout (1 to 8 bytes a
// frame); a run of 8 such groups is tested at once before the frames are
// looked at one by one.
constexpr unsigned long kSignGroupBytes = 24;
// Makes a run of 24 * 8 = 192 bytes. The group size has to stay a multiple of every frame size in
// use (1, 2, 3, 4, 6 and 8 bytes), or a run would end in the middle of a frame and the masks would
// no longer line up.
constexpr unsigned long kSignRunGroups = 8;

// The quick test of the integer formats: the side of zero of a stored
// integer is the top bit of its most significant byte (set for "below zero",
// except in unsigned 8-bit data, where it is the other way round, which a
// test for a change does not mind). The sign bits of a run and the values
// the first frame gives them, byte by byte, so that the test is a few
// vector operations.
class SignBits {
public:
    static constexpr unsigned long kRunBytes = kSignGroupBytes * kSignRunGroups;

    // Lays the pattern of one frame out over the whole run. Since a run is a whole number of
    // frames, the same two arrays fit any run that starts on a frame boundary. The first frame is
    // read only here; no pointer to it is kept.
    SignBits(const Byte* inFirstFrame, unsigned long inBytes, unsigned long inChannels, bool inLittle)
    {
        const unsigned long frameBytes = inBytes * inChannels;
        // Position of the most significant byte within a sample: last in little-endian data, first
        // in big-endian. For 8-bit data both come to 0.
        const unsigned long top = inLittle ? inBytes - 1 : 0;
        for (unsigned long k = 0; k < kRunBytes; ++k) {
            // For 24-bit little-endian stereo (frame of 6, top of 2), byte k = 11 gives at = 5,
            // and 5 % 3 = 2, so it is a sign byte: the right channel's, compared with byte 5 of
            // the first frame.
            const unsigned long at = k % frameBytes;
            const bool sign = at % inBytes == top;
            mMask[k] = sign ? 0x80 : 0;
            // Bytes without a sign bit get 0 in both arrays, so they can never contribute to a
            // difference whatever the data holds.
            mExpect[k] = sign ? inFirstFrame[at] & 0x80 : 0;
        }
    }
    // Whether a sign bit of the run at inBytes differs.
    bool Differs(const Byte* inBytes) const
    {
        return gHaveWide ? DiffersWide(inBytes) : DiffersNarrow(inBytes);
    }

private:
    // The comparison is written once and inlined into both forms below, so that each is compiled
    // for its own instruction set.
    [[gnu::always_inline]] bool DiffersIn(const Byte* __restrict inBytes) const
    {
        // Gathers the differences of the whole run with no early exit, which suits vector code.
        // For example, an expected 0x80 against a byte 0x7F gives 0xFF, and masking with 0x80
        // leaves a set bit: that sample has crossed over.
        Byte any = 0;
        for (unsigned long k = 0; k < kRunBytes; ++k)
            any |= static_cast<Byte>((inBytes[k] ^ mExpect[k]) & mMask[k]);
        return any != 0;
    }
    bool DiffersNarrow(const Byte* inBytes) const { return DiffersIn(inBytes); }
    VELMORA_WIDE_TARGET bool DiffersWide(const Byte* inBytes) const { return DiffersIn(inBytes); }

    // Aligned to 32 bytes, the width of an AVX2 register. This holds for the two tables only; the
    // sample data may start at any address.
    alignas(32) Byte mMask[kRunBytes];
    alignas(32) Byte mExpect[kRunBytes];
};

// Returns how many frames, counted from the end where the search starts, come before the first one
// that lies on another side of zero than the starting frame in any channel, or inFrames if there
// is none. inFrames must not be 0, because the starting frame is read at once and the backward
// case computes inFrames - 1.
template <class F, unsigned long kChannels>
unsigned long FirstSignChangeOf(const Byte* inBytes, unsigned long inFrames, bool inBackward)
{
    constexpr unsigned long kFrameBytes = F::kBytes * kChannels;
    // Frames in one run: 24 / 1 * 8 = 192 for 8-bit mono, 24 / 6 * 8 = 32 for 24-bit stereo, 24 /
    // 8 * 8 = 24 for 32-bit stereo. The division is exact for these layouts.
    constexpr unsigned long kRunFrames = kSignGroupBytes / kFrameBytes * kSignRunGroups;
    // The reference is the frame where the search begins: the last one when going backward. It
    // never differs from itself, so the result for a non-empty range is at least 1.
    const Byte* first = inBackward ? inBytes + (inFrames - 1) * kFrameBytes : inBytes;
    bool start[kChannels];
    for (unsigned long c = 0; c < kChannels; ++c)
        start[c] = AtOrAboveZero<F>(first + c * F::kBytes);
    const SignBits bits(first, F::kBytes, kChannels, F::kLittleOrder);
    const auto runDiffers = [&](const Byte* inRun) {
        // Integers go through the prepared bit test. Floats compare value by value, because a sign
        // bit alone would put -0.0 on the wrong side; the loop still covers a whole run before it
        // answers, like the bit test.
        if constexpr (kIntBits<F> != 0) {
            return bits.Differs(inRun);
        } else {
            bool differs = false;
            for (unsigned long i = 0; i < kRunFrames; ++i)
                differs |= FrameDiffers<F, kChannels>(inRun + i * kFrameBytes, start);
            return differs;
        }
    };
    // Whole runs without a change are skipped; the frames left, [low, high),
    // begin (or end, backward) with the run that holds the change.
    unsigned long low = 0;
    unsigned long high = inFrames;
    if (!inBackward) {
        // Only full runs are tested, so nothing past the end is read. For 16-bit mono a run is 96
        // frames: with a change at frame 100 of 300, the run 0 to 95 is skipped, the next one
        // differs, and the scan from 96 finds frame 100 and returns 100.
        while (high - low >= kRunFrames && !runDiffers(inBytes + low * kFrameBytes))
            low += kRunFrames;
        for (unsigned long i = low; i < high; ++i)
            if (FrameDiffers<F, kChannels>(inBytes + i * kFrameBytes, start))
                return i;
    } else {
        // Tests the run that ends at high. For 16-bit mono with 200 frames and the change at frame
        // 50, the run 104 to 199 is skipped and the run 8 to 103 differs, so high stays at 104 for
        // the scan below.
        while (high - low >= kRunFrames && !runDiffers(inBytes + (high - kRunFrames) * kFrameBytes))
            high -= kRunFrames;
        // i is one past the frame being tested, so the unsigned counter can stop at 0 without
        // wrapping round. In the example above the scan stops at i = 51 and returns 200 - 51 =
        // 149, the number of frames after frame 50.
        for (unsigned long i = high; i > low; --i)
            if (FrameDiffers<F, kChannels>(inBytes + (i - 1) * kFrameBytes, start))
                return inFrames - i;
    }
    // Reached when the runs and the remaining frames all match the starting frame.
    return inFrames;
}

template <template <bool> class F>
unsigned long FirstSignChangeAs(const char* inBytes, unsigned long inChannels, unsigned long inFrames, long inEndian,
                                bool inBackward)
{
    const auto* bytes = reinterpret_cast<const Byte*>(inBytes);
    const bool little = inEndian == CXDataUtilities::kLittleEndian;
    // A channel count other than 1 is treated as two interleaved channels, the same rule as in the
    // public functions.
    if (inChannels == 1)
        return little ? FirstSignChangeOf<F<true>, 1>(bytes, inFrames, inBackward)
                      : FirstSignChangeOf<F<false>, 1>(bytes, inFrames, inBackward);
    return little ? FirstSignChangeOf<F<true>, 2>(bytes, inFrames, inBackward)
                  : FirstSignChangeOf<F<false>, 2>(bytes, inFrames, inBackward);
}

} // namespace

// ---- Dispatchers --------------------------------------------------------------

unsigned long CXDataUtilities::BytesPerSample(long inFormat)
{
    // Size of one sample of one channel; a frame is this times the channel count. An unknown
    // format gives 0, which callers must rule out before they divide by it.
    switch (inFormat) {
    case kFormatInt8: return 1;
    case kFormatInt16: return 2;
    case kFormatInt24: return 3;
    case kFormatInt32:
    case kFormatFloat32: return 4;
    default: return 0;
    }
}

void CXDataUtilities::GetData(const char* inBytes, unsigned long inChannels, unsigned long inFrames,
                              float** outBuffers, unsigned long inOffset, long inFormat, long inEndian,
                              unsigned char inAdd)
{
    // The checks on pointers and length are made here once; the per-format functions called below
    // do not repeat them.
    if (inBytes == nullptr || outBuffers == nullptr || inFrames == 0)
        return;
    // Any count other than 1 is handled as interleaved stereo, so outBuffers must then have two
    // entries.
    if (inChannels == 1) {
        float* dst = outBuffers[0];
        if (dst == nullptr)
            return;
        // inOffset is in floats and moves only the destination. The source is read from inBytes
        // on, so a caller that starts in the middle of a file has to advance that pointer itself.
        dst += inOffset;
        switch (inFormat) {
        case kFormatInt8: Int8ToFloat(inBytes, inFrames, dst, inEndian, inAdd); break;
        case kFormatInt16: Int16ToFloat(inBytes, inFrames, dst, inEndian, inAdd); break;
        case kFormatInt24: Int24ToFloat(inBytes, inFrames, dst, inEndian, inAdd); break;
        case kFormatInt32: Int32ToFloat(inBytes, inFrames, dst, inEndian, inAdd); break;
        case kFormatFloat32: FloatToFloat(inBytes, inFrames, dst, inEndian, inAdd); break;
        default: break;
        }
        return;
    }
    float* left = outBuffers[0];
    float* right = outBuffers[1];
    // One missing buffer cancels the whole call; the other channel is not filled alone.
    if (left == nullptr || right == nullptr)
        return;
    left += inOffset;
    right += inOffset;
    switch (inFormat) {
    case kFormatInt8: Int8Interleaved2ToFloat(inBytes, inFrames, left, right, inEndian, inAdd); break;
    case kFormatInt16: Int16Interleaved2ToFloat(inBytes, inFrames, left, right, inEndian, inAdd); break;
    case kFormatInt24: Int24Interleaved2ToFloat(inBytes, inFrames, left, right, inEndian, inAdd); break;
    case kFormatInt32: Int32Interleaved2ToFloat(inBytes, inFrames, left, right, inEndian, inAdd); break;
    case kFormatFloat32: FloatInterleaved2ToFloat(inBytes, inFrames, left, right, inEndian, inAdd); break;
    // An unknown format leaves the buffers untouched, without any sign to the caller.
    default: break;
    }
}

void CXDataUtilities::GetChannelData(const char* inBytes, unsigned long inFileChannels, unsigned long inChannel,
                                     unsigned long inFrames, float* outBuffer, long inFormat, long inEndian,
                                     unsigned char inAdd)
{
    if (inBytes == nullptr || outBuffer == nullptr || inFrames == 0)
        return;
    // With mono data there is nothing to pick, so inChannel is ignored and the request goes to
    // GetData through a one-element buffer list. Only that element may be read, which holds
    // because the count passed is 1.
    if (inFileChannels == 1) {
        float* buffers[1] = {outBuffer};
        GetData(inBytes, 1, inFrames, buffers, 0, inFormat, inEndian, inAdd);
        return;
    }
    // Anything other than 1 selects the first channel, so an out-of-range number cannot move the
    // read past the frame.
    const unsigned long channel = (inChannel == 1) ? 1 : 0;
    switch (inFormat) {
    case kFormatInt8: ReadOneOfTwoAs<Int8>(inBytes, channel, inFrames, outBuffer, inEndian, inAdd); break;
    case kFormatInt16: ReadOneOfTwoAs<Int16>(inBytes, channel, inFrames, outBuffer, inEndian, inAdd); break;
    case kFormatInt24: ReadOneOfTwoAs<Int24>(inBytes, channel, inFrames, outBuffer, inEndian, inAdd); break;
    case kFormatInt32: ReadOneOfTwoAs<Int32>(inBytes, channel, inFrames, outBuffer, inEndian, inAdd); break;
    case kFormatFloat32: ReadOneOfTwoAs<Float32>(inBytes, channel, inFrames, outBuffer, inEndian, inAdd); break;
    default: break;
    }
}

void CXDataUtilities::PutData(const float* const* inBuffers, unsigned long inChannels, unsigned long inFrames,
                              unsigned long inOffset, char* outBytes, long inFormat, long inEndian)
{
    // The counterpart of GetData, with the same rule for channel counts, but the output is always
    // overwritten.
    if (inBuffers == nullptr || outBytes == nullptr || inFrames == 0)
        return;
    if (inChannels == 1) {
        const float* src = inBuffers[0];
        if (src == nullptr)
            return;
        // The offset applies to the float source only; writing begins at outBytes itself.
        src += inOffset;
        switch (inFormat) {
        case kFormatInt8: FloatToInt8(src, inFrames, outBytes, inEndian); break;
        case kFormatInt16: FloatToInt16(src, inFrames, outBytes, inEndian); break;
        case kFormatInt24: FloatToInt24(src, inFrames, outBytes, inEndian); break;
        case kFormatInt32: FloatToInt32(src, inFrames, outBytes, inEndian); break;
        case kFormatFloat32: FloatFromFloat(src, inFrames, outBytes, inEndian); break;
        default: break;
        }
        return;
    }
    const float* left = inBuffers[0];
    const float* right = inBuffers[1];
    // Both channels are needed to build a frame, so nothing is written if either is missing.
    if (left == nullptr || right == nullptr)
        return;
    left += inOffset;
    right += inOffset;
    switch (inFormat) {
    case kFormatInt8: FloatToInt8Interleaved2(left, right, inFrames, outBytes, inEndian); break;
    case kFormatInt16: FloatToInt16Interleaved2(left, right, inFrames, outBytes, inEndian); break;
    case kFormatInt24: FloatToInt24Interleaved2(left, right, inFrames, outBytes, inEndian); break;
    case kFormatInt32: FloatToInt32Interleaved2(left, right, inFrames, outBytes, inEndian); break;
    case kFormatFloat32: FloatInterleaved2FromFloat(left, right, inFrames, outBytes, inEndian); break;
    default: break;
    }
}

void CXDataUtilities::GetMinMaxData(const char* inBytes, unsigned long inFrames, unsigned long inChannels,
                                    short* outRecord, long inFormat, long inEndian)
{
    // In these cases outRecord keeps its old content, so a caller that may pass an empty range
    // should set it beforehand.
    if (inBytes == nullptr || outRecord == nullptr || inFrames == 0)
        return;
    if (inChannels == 1) {
        switch (inFormat) {
        case kFormatInt8: Int8ToInt16MinMax(inBytes, inFrames, outRecord, inEndian); break;
        case kFormatInt16: Int16ToInt16MinMax(inBytes, inFrames, outRecord, inEndian); break;
        case kFormatInt24: Int24ToInt16MinMax(inBytes, inFrames, outRecord, inEndian); break;
        case kFormatInt32: Int32ToInt16MinMax(inBytes, inFrames, outRecord, inEndian); break;
        case kFormatFloat32: FloatToInt16MinMax(inBytes, inFrames, outRecord, inEndian); break;
        default: break;
        }
        return;
    }
    // For stereo outRecord must have room for four shorts, where mono fills two.
    switch (inFormat) {
    case kFormatInt8: Int8Interleaved2ToInt16MinMax(inBytes, inFrames, outRecord, inEndian); break;
    case kFormatInt16: Int16Interleaved2ToInt16MinMax(inBytes, inFrames, outRecord, inEndian); break;
    case kFormatInt24: Int24Interleaved2ToInt16MinMax(inBytes, inFrames, outRecord, inEndian); break;
    case kFormatInt32: Int32Interleaved2ToInt16MinMax(inBytes, inFrames, outRecord, inEndian); break;
    case kFormatFloat32: FloatInterleaved2ToInt16MinMax(inBytes, inFrames, outRecord, inEndian); break;
    default: break;
    }
}

void CXDataUtilities::GetMinMaxData(const short* inRecords, unsigned long inCount, unsigned long inChannels,
                                    short* outRecord)
{
    if (inRecords == nullptr || outRecord == nullptr)
        return;
    // Merges finished records into one, so a coarser summary can be built from a finer one without
    // reading the samples again. inCount is a number of records, not shorts, and the layout in and
    // out is the one the sample-based overload writes. An inCount of 0 is caught in the functions
    // called.
    if (inChannels == 1)
        Int16MinMax(inRecords, inCount, outRecord);
    else
        Int16MinMaxInterleaved2(inRecords, inCount, outRecord);
}

// ---- Reading ------------------------------------------------------------------

void CXDataUtilities::Int8ToFloat(const char* inBytes, unsigned long inFrames, float* outDst, long inEndian,
                                  unsigned char inAdd)
{
    // This and the other per-format readers pass their pointers straight on, so direct callers
    // must supply valid ones. outDst is the first float written, with any offset already applied.
    ReadMonoAs<Int8>(inBytes, inFrames, outDst, inEndian, inAdd);
}

void CXDataUtilities::Int8Interleaved2ToFloat(const char* inBytes, unsigned long inFrames, float* outLeft,
                                              float* outRight, long inEndian, unsigned char inAdd)
{
    ReadStereoAs<Int8>(inBytes, inFrames, outLeft, outRight, inEndian, inAdd);
}

void CXDataUtilities::Int16ToFloat(const char* inBytes, unsigned long inFrames, float* outDst, long inEndian,
                                   unsigned char inAdd)
{
    ReadMonoAs<Int16>(inBytes, inFrames, outDst, inEndian, inAdd);
}

void CXDataUtilities::Int16Interleaved2ToFloat(const char* inBytes, unsigned long inFrames, float* outLeft,
                                               float* outRight, long inEndian, unsigned char inAdd)
{
    ReadStereoAs<Int16>(inBytes, inFrames, outLeft, outRight, inEndian, inAdd);
}

void CXDataUtilities::Int24ToFloat(const char* inBytes, unsigned long inFrames, float* outDst, long inEndian,
                                   unsigned char inAdd)
{
    ReadMonoAs<Int24>(inBytes, inFrames, outDst, inEndian, inAdd);
}

void CXDataUtilities::Int24Interleaved2ToFloat(const char* inBytes, unsigned long inFrames, float* outLeft,
                                               float* outRight, long inEndian, unsigned char inAdd)
{
    // Each frame takes 6 source bytes and gives one float in each output.
    ReadStereoAs<Int24>(inBytes, inFrames, outLeft, outRight, inEndian, inAdd);
}

void CXDataUtilities::Int32ToFloat(const char* inBytes, unsigned long inFrames, float* outDst, long inEndian,
                                   unsigned char inAdd)
{
    ReadMonoAs<Int32>(inBytes, inFrames, outDst, inEndian, inAdd);
}

void CXDataUtilities::Int32Interleaved2ToFloat(const char* inBytes, unsigned long inFrames, float* outLeft,
                                               float* outRight, long inEndian, unsigned char inAdd)
{
    ReadStereoAs<Int32>(inBytes, inFrames, outLeft, outRight, inEndian, inAdd);
}

void CXDataUtilities::FloatToFloat(const char* inBytes, unsigned long inFrames, float* outDst, long inEndian,
                                   unsigned char inAdd)
{
    // Not a plain copy: the stored floats still go through the choice of byte order and the add
    // flag, like the integer formats.
    ReadMonoAs<Float32>(inBytes, inFrames, outDst, inEndian, inAdd);
}

void CXDataUtilities::FloatInterleaved2ToFloat(const char* inBytes, unsigned long inFrames, float* outLeft,
                                               float* outRight, long inEndian, unsigned char inAdd)
{
    ReadStereoAs<Float32>(inBytes, inFrames, outLeft, outRight, inEndian, inAdd);
}

// ---- Writing ------------------------------------------------------------------

void CXDataUtilities::FloatToInt8(const float* inSrc, unsigned long inFrames, char* outBytes, long inEndian)
{
    // The writers likewise leave the checks to PutData or to the direct caller; outBytes must hold
    // inFrames times the sample size, and twice that in the interleaved forms.
    WriteMonoAs<Int8>(inSrc, inFrames, outBytes, inEndian);
}

void CXDataUtilities::FloatToInt8Interleaved2(const float* inLeft, const float* inRight, unsigned long inFrames,
                                              char* outBytes, long inEndian)
{
    WriteStereoAs<Int8>(inLeft, inRight, inFrames, outBytes, inEndian);
}

void CXDataUtilities::FloatToInt16(const float* inSrc, unsigned long inFrames, char* outBytes, long inEndian)
{
    WriteMonoAs<Int16>(inSrc, inFrames, outBytes, inEndian);
}

void CXDataUtilities::FloatToInt16Interleaved2(const float* inLeft, const float* inRight, unsigned long inFrames,
                                               char* outBytes, long inEndian)
{
    WriteStereoAs<Int16>(inLeft, inRight, inFrames, outBytes, inEndian);
}

void CXDataUtilities::FloatToInt24(const float* inSrc, unsigned long inFrames, char* outBytes, long inEndian)
{
    // Samples are packed at 3 bytes each with no padding, so 100 frames fill 300 bytes.
    WriteMonoAs<Int24>(inSrc, inFrames, outBytes, inEndian);
}

void CXDataUtilities::FloatToInt24Interleaved2(const float* inLeft, const float* inRight, unsigned long inFrames,
                                               char* outBytes, long inEndian)
{
    WriteStereoAs<Int24>(inLeft, inRight, inFrames, outBytes, inEndian);
}

void CXDataUtilities::FloatToInt32(const float* inSrc, unsigned long inFrames, char* outBytes, long inEndian)
{
    WriteMonoAs<Int32>(inSrc, inFrames, outBytes, inEndian);
}

void CXDataUtilities::FloatToInt32Interleaved2(const float* inLeft, const float* inRight, unsigned long inFrames,
                                               char* outBytes, long inEndian)
{
    WriteStereoAs<Int32>(inLeft, inRight, inFrames, outBytes, inEndian);
}

void CXDataUtilities::FloatFromFloat(const float* inSrc, unsigned long inFrames, char* outBytes, long inEndian)
{
    // The writing side of the float format: inSrc is in the machine's own floats, and inEndian
    // sets the byte order of the output.
    WriteMonoAs<Float32>(inSrc, inFrames, outBytes, inEndian);
}

void CXDataUtilities::FloatInterleaved2FromFloat(const float* inLeft, const float* inRight, unsigned long inFrames,
                                                 char* outBytes, long inEndian)
{
    WriteStereoAs<Float32>(inLeft, inRight, inFrames, outBytes, inEndian);
}

// ---- Minimum/maximum ------------------------------------------------------------

void CXDataUtilities::Int8ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord, long inEndian)
{
    // Whatever the source format, the minimum/maximum functions deliver 16-bit records, so results
    // from different formats can be merged by Int16MinMax.
    MinMaxMonoAs<Int8>(inBytes, inFrames, outRecord, inEndian);
}

void CXDataUtilities::Int8Interleaved2ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                                    long inEndian)
{
    MinMaxStereoAs<Int8>(inBytes, inFrames, outRecord, inEndian);
}

void CXDataUtilities::Int16ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                         long inEndian)
{
    MinMaxMonoAs<Int16>(inBytes, inFrames, outRecord, inEndian);
}

void CXDataUtilities::Int16Interleaved2ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                                     long inEndian)
{
    MinMaxStereoAs<Int16>(inBytes, inFrames, outRecord, inEndian);
}

void CXDataUtilities::Int24ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                         long inEndian)
{
    MinMaxMonoAs<Int24>(inBytes, inFrames, outRecord, inEndian);
}

void CXDataUtilities::Int24Interleaved2ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                                     long inEndian)
{
    MinMaxStereoAs<Int24>(inBytes, inFrames, outRecord, inEndian);
}

void CXDataUtilities::Int32ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                         long inEndian)
{
    MinMaxMonoAs<Int32>(inBytes, inFrames, outRecord, inEndian);
}

void CXDataUtilities::Int32Interleaved2ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                                     long inEndian)
{
    MinMaxStereoAs<Int32>(inBytes, inFrames, outRecord, inEndian);
}

void CXDataUtilities::FloatToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                         long inEndian)
{
    MinMaxMonoAs<Float32>(inBytes, inFrames, outRecord, inEndian);
}

void CXDataUtilities::FloatInterleaved2ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                                     long inEndian)
{
    MinMaxStereoAs<Float32>(inBytes, inFrames, outRecord, inEndian);
}

// Each record is a pair, minimum first. Merging (-5, 10) and (-8, 3) gives (-8, 10): minimums are
// compared only with minimums and maximums only with maximums, which is enough as long as each
// pair is in order.
void CXDataUtilities::Int16MinMax(const short* inRecords, unsigned long inCount, short* outRecord)
{
    if (inCount == 0)
        return;
    short lo = inRecords[0];
    short hi = inRecords[1];
    for (unsigned long i = 1; i < inCount; ++i) {
        Lower(inRecords[2 * i], lo);
        Raise(inRecords[2 * i + 1], hi);
    }
    // Written after the last read, so outRecord may lie inside inRecords, and a list can be
    // reduced in place.
    outRecord[0] = lo;
    outRecord[1] = hi;
}

// A record is four shorts here, left pair then right pair. The channels are merged independently,
// so the two minimums in the result may come from different records.
void CXDataUtilities::Int16MinMaxInterleaved2(const short* inRecords, unsigned long inCount, short* outRecord)
{
    if (inCount == 0)
        return;
    short loL = inRecords[0];
    short hiL = inRecords[1];
    short loR = inRecords[2];
    short hiR = inRecords[3];
    for (unsigned long i = 1; i < inCount; ++i) {
        // Record i starts at short 4 * i; the loop begins at 1 because record 0 supplied the start
        // values.
        const short* group = inRecords + 4 * i;
        Lower(group[0], loL);
        Raise(group[1], hiL);
        Lower(group[2], loR);
        Raise(group[3], hiR);
    }
    outRecord[0] = loL;
    outRecord[1] = hiL;
    outRecord[2] = loR;
    outRecord[3] = hiR;
}

// ---- 24-bit helpers -------------------------------------------------------------

std::int32_t CXDataUtilities::Int24BigEndianToInt32(const char* inBytes)
{
    return Load24<false>(reinterpret_cast<const Byte*>(inBytes));
}

std::int32_t CXDataUtilities::Int24LittleEndianToInt32(const char* inBytes)
{
    return Load24<true>(reinterpret_cast<const Byte*>(inBytes));
}

float CXDataUtilities::Int24BigEndianToFloat(const char* inBytes)
{
    // Uses the same Read as the scalar part of the bulk loops, so a sample converted alone matches
    // one converted there.
    return Int24<false>::Read(reinterpret_cast<const Byte*>(inBytes));
}

float CXDataUtilities::Int24LittleEndianToFloat(const char* inBytes)
{
    return Int24<true>::Read(reinterpret_cast<const Byte*>(inBytes));
}

void CXDataUtilities::Int32ToInt24BigEndian(long inValue, char* outBytes)
{
    // Where long has 64 bits, the cast keeps the low 32 of them before the three bytes are stored.
    Store24<false>(reinterpret_cast<Byte*>(outBytes), static_cast<std::int32_t>(inValue));
}

void CXDataUtilities::Int32ToInt24LittleEndian(long inValue, char* outBytes)
{
    Store24<true>(reinterpret_cast<Byte*>(outBytes), static_cast<std::int32_t>(inValue));
}

// ---- SetMinMax --------------------------------------------------------------------

namespace {
// Relies on ioMin <= ioMax at entry, for then a value cannot be below one and above the other, and
// the second test can be skipped. Start both from a first sample: from (5, 5), the value 3 gives
// (3, 5) and then 9 gives (3, 9). Lower and Raise test each bound separately and do not need this
// order.
template <class T>
inline void SetMinMaxOf(T inValue, T& ioMin, T& ioMax)
{
    if (inValue < ioMin)
        ioMin = inValue;
    else if (inValue > ioMax)
        ioMax = inValue;
}
} // namespace

void CXDataUtilities::SetMinMax(long inValue, long& ioMin, long& ioMax) { SetMinMaxOf(inValue, ioMin, ioMax); }
void CXDataUtilities::SetMinMax(float inValue, float& ioMin, float& ioMax) { SetMinMaxOf(inValue, ioMin, ioMax); }
// Compares plain char, so whether a byte of 0x80 or more counts as negative follows the platform's
// choice of signedness.
void CXDataUtilities::SetMinMax(char inValue, char& ioMin, char& ioMax) { SetMinMaxOf(inValue, ioMin, ioMax); }
void CXDataUtilities::SetMinMax(short inValue, short& ioMin, short& ioMax) { SetMinMaxOf(inValue, ioMin, ioMax); }

// ---- Sign changes ---------------------------------------------------------------

unsigned long CXDataUtilities::FirstSignChange(const char* inBytes, unsigned long inChannels, unsigned long inFrames,
                                               long inFormat, long inEndian, bool inBackward)
{
    // Returning inFrames is also the answer for "no change", so callers handle both alike. The
    // test for 0 has to come before the search, which reads a starting frame without checking.
    if (inBytes == nullptr || inFrames == 0)
        return inFrames;
    switch (inFormat) {
    case kFormatInt8: return FirstSignChangeAs<Int8>(inBytes, inChannels, inFrames, inEndian, inBackward);
    case kFormatInt16: return FirstSignChangeAs<Int16>(inBytes, inChannels, inFrames, inEndian, inBackward);
    case kFormatInt24: return FirstSignChangeAs<Int24>(inBytes, inChannels, inFrames, inEndian, inBackward);
    case kFormatInt32: return FirstSignChangeAs<Int32>(inBytes, inChannels, inFrames, inEndian, inBackward);
    case kFormatFloat32: return FirstSignChangeAs<Float32>(inBytes, inChannels, inFrames, inEndian, inBackward);
    // An unknown format is reported as having no change, since its samples cannot be interpreted.
    default: return inFrames;
    }
}
