/*
 * Turns blocks of input into output grains of a fixed length, lengthening or shortening them
 * without resampling. Process appends each block to mInput; once enough calls have filled a grain,
 * DoTimeStretching() moves that input into the sliding window mHistory, splices it into mOutput,
 * and later calls read mOutput piece by piece. The length change is the grain size less the frames
 * written, made by one crossfade that repeats or drops a segment; a first grain may need two. To
 * make a crossfade line up, a splice may leave some of its last input frames unused, and these are
 * put at the start of mInput for the next grain. The buffers must be allocated before Process
 * accepts input, and a new ratio or grain size takes over only between grains or, for the ratio,
 * on a reset.
 */
#include "CRTTimeStretcher.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "CAppError.h"

CRTTimeStretcher::~CRTTimeStretcher()
{
    CRTTimeStretcher::DeallocateAudioBuffers();
}

// The sizes are stored before the allocation because AllocateAudioBuffers reads mUnitFrames, and
// ClearHistory comes last, since it fills buffers that must exist by then. On failure the status
// is returned without that reset.
OSStatus CRTTimeStretcher::Initialize(std::uint32_t inMaxUnits, std::uint32_t inUnits, double inMaxRatio,
                                      std::uint16_t inChannels, std::uint32_t inUnitFrames)
{
    mMaxGrainUnits = inMaxUnits;
    mGrainUnits = inUnits;
    mNextGrainUnits = inUnits;
    mMaxRatio = inMaxRatio;
    mUnitFrames = inUnitFrames;
    // Worked out in 64 bits so that the input length, two maximum grains plus a unit, can be
    // checked before it is narrowed to 32. With 4 units of 512 frames that is 2 * 2048 + 512 =
    // 4608 frames.
    const std::uint64_t frames = static_cast<std::uint64_t>(inUnitFrames) * inMaxUnits;
    OSStatus status = 2 * frames + inUnitFrames > UINT32_MAX
                          ? kStatusBadArgument
                          : AllocateAudioBuffers(static_cast<std::uint32_t>(frames), inChannels);
    if (status == kStatusNoErr && (inUnits == 0 || inUnits > inMaxUnits))
        status = kStatusBadArgument;
    if (status != kStatusNoErr) {
        DoErrorDebug("CRTTimeStretcher::Initialize FAILED!!", status);
        return status;
    }
    ClearHistory();
    return kStatusNoErr;
}

// Frees the old buffers first, which also sets the frame and channel counts to 0. They are set
// again only after each assign has succeeded, so after a failure Process sees mInputFrames at 0
// and refuses input.
OSStatus CRTTimeStretcher::AllocateAudioBuffers(std::uint32_t inFrames, std::uint16_t inChannels)
{
    // Called before the lock below is taken, because it takes the same lock itself.
    DeallocateAudioBuffers();
    StProcessingLock lock(*this);
    try {
        if (inFrames == 0 || inChannels == 0) {
            DoErrorDebug("ERROR: TRYING to allocate array with zero length", kStatusZeroLengthAllocation);
            return kStatusZeroLengthAllocation;
        }
        // Twice a grain, and one unit more for the frames a splice leaves
        // to the next grain.
        const std::size_t input = 2 * static_cast<std::size_t>(inFrames) + mUnitFrames;
        mInput.assign(inChannels, std::vector<float>(input, 0.0f));
        mHistory.assign(inChannels, std::vector<float>(input, 0.0f));
        mOutput.assign(inChannels, std::vector<float>(inFrames, 0.0f));
        // The scratch is needed only by the two-step splice of a first grain, which handles at
        // most two channels, as the output side does.
        mScratch.assign(std::min<std::uint16_t>(inChannels, 2), std::vector<float>(inFrames, 0.0f));
        mInputFrames = static_cast<std::uint32_t>(input);
        mHeard = 0;
        mOutputFrames = inFrames;
        mChannels = inChannels;
        return kStatusNoErr;
    } catch (const std::bad_alloc&) {
        mInput.clear();
        mHistory.clear();
        mOutput.clear();
        mScratch.clear();
        DoErrorDebug("CRTTimeStretcher::AllocateAudioBuffers FAILED!!", kStatusMemFull);
        return kStatusMemFull;
    }
}

void CRTTimeStretcher::DeallocateAudioBuffers()
{
    StProcessingLock lock(*this);
    mInput = {};
    mHistory = {};
    mOutput = {};
    mScratch = {};
    mInputFrames = 0;
    mHeard = 0;
    mOutputFrames = 0;
    mChannels = 0;
}

// Returns to the state before any input while keeping the buffers allocated. Setting mHeard to 0
// marks the next grain as a first one, so that it is not faded into the zeros written here. The
// pending ratio becomes current at once, but a pending grain size still waits for the end of a
// grain.
void CRTTimeStretcher::ClearHistory()
{
    StProcessingLock lock(*this);
    mWritePosition = 0;
    mReadPosition = 0;
    mCallCount = 0;
    mCarried = 0;
    mSpliceCarry = 0;
    mHeard = 0;
    mCurrentRatio = mNextRatio;
    for (auto* buffers : {&mInput, &mHistory, &mOutput, &mScratch})
        for (auto& channel : *buffers)
            std::fill(channel.begin(), channel.end(), 0.0f);
}

// A ratio above the maximum is stored as the maximum and still reported as kStatusBadArgument, so
// an error here does not mean that nothing changed. A ratio of zero or less leaves the old value.
// The amount of stretching is not computed from the ratio: it follows from how many frames the
// writer supplies per grain.
OSStatus CRTTimeStretcher::SetNextTStretchingRatio(double inRatio)
{
    OSStatus status = kStatusNoErr;
    if (inRatio > mMaxRatio) {
        inRatio = mMaxRatio;
        status = kStatusBadArgument;
        DoErrorDebug("WARNING: inNextTStretchingRatio > mMaxTStretchingRatio into CRTTimeStretcher::SetNextTStretchingRatio",
                     status);
    }
    // Written as a negation so that NaN, which fails each comparison, is refused here too.
    if (!(inRatio > 0.0)) {
        DoErrorDebug("WARNING: inNextTStretchingRatio <= 0 into CRTTimeStretcher::SetNextTStretchingRatio",
                     kStatusBadArgument);
        return kStatusBadArgument;
    }
    mNextRatio = inRatio;
    return status;
}

// Reduces a request above the maximum to the largest size that fits and reports
// kStatusBadArgument; a request of 0 changes nothing. The value goes to mNextGrainUnits, so a
// grain that is being collected keeps its length, and DoTimeStretching() takes the new one over
// when that grain is done.
OSStatus CRTTimeStretcher::SetGrainSize(std::uint32_t inUnits)
{
    OSStatus status = kStatusNoErr;
    const std::uint64_t maxFrames = static_cast<std::uint64_t>(mMaxGrainUnits) * mUnitFrames;
    while (inUnits > 0 && static_cast<std::uint64_t>(inUnits) * mUnitFrames > maxFrames) {
        --inUnits;
        status = kStatusBadArgument;
    }
    if (inUnits == 0)
        return status;
    if (inUnits != mNextGrainUnits) {
        StProcessingLock lock(*this);
        mNextGrainUnits = inUnits;
    }
    return status;
}

OSStatus CRTTimeStretcher::SetSearchMethod(short inMethod)
{
    if (inMethod < kSearchNone || inMethod > kSearchQuietestAverage) {
        DoErrorDebug("ILLEGAL inMethod into CRTTimeStretcher::SetSearchMethod", kStatusBadArgument);
        return kStatusBadArgument;
    }
    mSearchMethod = inMethod;
    return kStatusNoErr;
}

std::uint32_t CRTTimeStretcher::GetIOLatency()
{
    // A grain is made in the call that delivers its last unit, and its first frames are read in
    // that same call, so the delay is one unit less than the grain. With 4 units of 512 frames it
    // is 3 * 512 = 1536.
    return mGrainUnits > 0 ? (mGrainUnits - 1) * mUnitFrames : 0;
}

// Counts the unread rest of the current grain plus the input waiting for the next one. With a
// grain of 1024, 768 frames read and 300 written, the answer is 256 + 300 = 556.
std::uint32_t CRTTimeStretcher::GetNumOfFramesOnBufferOut()
{
    const std::uint32_t grain = GrainFrames();
    if (grain <= mReadPosition)
        return mWritePosition;
    return grain - mReadPosition + mWritePosition;
}

// Gives direct pointers to the place where the next input goes, for at most two channels. It does
// not move mWritePosition, and the pointers no longer mark that place once a write or a finished
// grain has moved it.
OSStatus CRTTimeStretcher::GetAudioBufferIn(float** outPointers)
{
    if (outPointers == nullptr || mChannels == 0)
        return kStatusMissingObject;
    outPointers[0] = mInput[0].data() + mWritePosition;
    if (mChannels >= 2)
        outPointers[1] = mInput[1].data() + mWritePosition;
    return kStatusNoErr;
}

void CRTTimeStretcher::WriteData(float** inInput, std::uint16_t inChannels, std::uint32_t inFrames)
{
    // Frames beyond the room left in mInput are dropped without a status, so mWritePosition stays
    // within mInputFrames.
    const std::uint32_t frames = std::min(inFrames, mInputFrames - mWritePosition);
    for (std::uint16_t c = 0; c < std::min(inChannels, mChannels); ++c)
        std::copy(inInput[c], inInput[c] + frames, mInput[c].data() + mWritePosition);
    mWritePosition += frames;
}

// Copies from the finished grain without moving mReadPosition; the caller does that. A position
// past the end gives 0 frames and no error, and a request that runs over the end is cut short.
OSStatus CRTTimeStretcher::ReadData(float** outOutput, std::uint16_t inChannels, std::uint32_t inFrames,
                                    std::uint32_t inPosition, std::uint32_t* outFrames)
{
    *outFrames = 0;
    if (inChannels > mChannels)
        return kStatusBadArgument;
    if (mOutputFrames <= inPosition)
        return kStatusNoErr;
    const std::uint32_t frames = std::min(inFrames, mOutputFrames - inPosition);
    for (std::uint16_t c = 0; c < std::min<std::uint16_t>(inChannels, 2); ++c)
        std::copy(mOutput[c].data() + inPosition, mOutput[c].data() + inPosition + frames, outOutput[c]);
    *outFrames = frames;
    return kStatusNoErr;
}

// Looks ahead without consuming anything, treating the unread rest of the grain and the input
// collected after it as one stream; inPosition counts from the next unread frame. With 256 frames
// unread, inPosition 200 and 100 frames wanted, 56 come from mOutput and 44 from the start of
// mInput. That second part has not been stretched yet.
OSStatus CRTTimeStretcher::GetAudioBufferOut(float** outOutput, std::uint16_t inChannels,
                                             std::uint32_t inFramesWanted, std::uint32_t inPosition,
                                             std::uint32_t* outFrames)
{
    *outFrames = 0;
    if (inChannels > mChannels)
        return kStatusBadArgument;
    const std::uint16_t channels = std::min<std::uint16_t>(inChannels, 2);
    const std::uint32_t grain = GrainFrames();
    const std::uint32_t rest = grain > mReadPosition ? grain - mReadPosition : 0;
    std::uint32_t delivered = 0;
    OSStatus status = kStatusNoErr;
    if (inPosition < rest) {
        status = ReadData(outOutput, inChannels, std::min(inFramesWanted, rest - inPosition),
                          mReadPosition + inPosition, &delivered);
    }
    // Input may follow only when the grain's rest is used up. If ReadData stopped short of that,
    // going on would leave a gap in the stream.
    if (delivered < inFramesWanted && inPosition + delivered >= rest) {
        const std::uint32_t from = inPosition + delivered - rest;
        std::uint32_t count = inFramesWanted - delivered;
        if (from >= mWritePosition)
            count = 0;
        else if (from + count > mWritePosition)
            count = mWritePosition - from;
        if (count == 0)
            DoErrorDebug("Error: framesToGet == 0 into CRTTimeStretcher::GetAudioBufferOut", kStatusGeneralFailure);
        for (std::uint16_t c = 0; c < channels; ++c)
            std::copy(mInput[c].data() + from, mInput[c].data() + from + count, outOutput[c] + delivered);
        delivered += count;
    }
    *outFrames = delivered;
    return status;
}

// Runs one step: store the block, make a grain if this call completes one, then read. In a grain
// of 4 units, calls 1 to 3 read what is left of the previous grain, and call 4 makes the new one
// and reads its start. That balance needs the caller to take one unit per call. The last two
// parameters are ignored, and outFrames may be null.
OSStatus CRTTimeStretcher::Process(float** inInput, std::uint16_t inChannels, std::uint32_t inInputFrames,
                                   float** outOutput, std::uint32_t inOutCapacity, std::uint32_t* outFrames,
                                   std::uint8_t, void*)
{
    if (outFrames != nullptr)
        *outFrames = 0;
    StProcessingEntry entry(*this);
    if (!entry.Entered())
        return kStatusLocked;
    if (mInputFrames == 0 || inInputFrames > mInputFrames)
        return kStatusFewerFramesCopied;
    const std::uint16_t channels = std::min(inChannels, mChannels);
    WriteData(inInput, channels, inInputFrames);
    OSStatus status = kStatusNoErr;
    // The grain is made before the read below, so its first frames go out in the call that
    // completes it. Calls are counted, not frames, because the number of frames per call changes
    // with the stretching.
    if (++mCallCount >= mGrainUnits) {
        status = DoTimeStretching();
        mCallCount = 0;
    }
    std::uint32_t delivered = 0;
    ReadData(outOutput, channels, inOutCapacity, mReadPosition, &delivered);
    mReadPosition += delivered;
    if (outFrames != nullptr)
        *outFrames = delivered;
    if (delivered > inOutCapacity)
        return kStatusTooManyFramesOut;
    return status;
}

// Makes one grain from everything written since the last one, then prepares the state for the
// next. The order matters: mHistory must take in the new input before the splice reads it, and the
// leftover count must be known before mInput is reopened.
OSStatus CRTTimeStretcher::DoTimeStretching()
{
    // A's first mCarried frames are the last input of the previous grain,
    // left unused by its splice: B already ends with them.
    const std::uint32_t written = mWritePosition;
    const std::uint32_t carried = std::min(mCarried, written);
    const std::uint32_t fresh = written - carried;
    const std::uint32_t grain = GrainFrames();
    // The splice reads the most recent K + n frames of input: K frames of
    // earlier grains, then this grain's n frames. B keeps that history.
    const double wanted = static_cast<double>(grain) * mMaxRatio - static_cast<double>(written);
    std::uint32_t earlier = wanted >= 1.0 ? static_cast<std::uint32_t>(wanted) : 0;
    // Keeps the start of the splice's input inside mHistory, which holds mInputFrames frames with
    // the newest at the end.
    earlier = std::min(earlier, mInputFrames - written);
    // After a reset B holds only silence before the first grain's input:
    // that grain must not fade into it.
    const bool first = mHeard == 0;
    // Added in 64 bits and held at mInputFrames, so that a long stream cannot wrap the count to 0
    // and pass for a first grain again.
    mHeard = static_cast<std::uint32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(mHeard) + fresh, mInputFrames));
    float* splice[2] = {nullptr, nullptr};
    for (std::uint16_t c = 0; c < mChannels; ++c) {
        float* history = mHistory[c].data();
        std::copy(history + fresh, history + mInputFrames, history);
        // Only the frames after the carried ones are appended. Appending all of them would put the
        // carried frames into the history twice and repeat them in the sound.
        std::copy(mInput[c].data() + carried, mInput[c].data() + written, history + mInputFrames - fresh);
        if (c < 2)
            splice[c] = history + mInputFrames - written - earlier;
    }
    std::uint32_t made = 0;
    // A writer that gave fewer frames than the grain asks for gets at most
    // twice what it gave: the splice cannot fade over more than it has.
    const long difference =
        std::min(static_cast<long>(grain) - static_cast<long>(written), static_cast<long>(written));
    float* grainOut[2] = {nullptr, nullptr};
    for (std::uint16_t c = 0; c < std::min<std::uint16_t>(mChannels, 2); ++c)
        grainOut[c] = mOutput[c].data();
    mSpliceCarryMax = SpliceCarryLimit();
    OSStatus status;
    // Only lengthening reaches back before the new frames. A first grain that shrinks or keeps its
    // length reads none of the silence and can take the ordinary path.
    if (first && difference > 0) {
        float* input[2] = {splice[0] != nullptr ? splice[0] + earlier : nullptr,
                            splice[1] != nullptr ? splice[1] + earlier : nullptr};
        status = SpliceFirstGrain(input, grainOut, written, static_cast<std::uint32_t>(difference), &made);
    } else {
        status = DoTimeStretching(splice, grainOut, mChannels, earlier + written, written, difference, &made);
    }
    // A failed splice carries nothing over, and the carry may not exceed this grain's own input.
    const std::uint32_t carry = status == kStatusNoErr ? std::min(mSpliceCarry, written) : 0;
    // Outside this method the limit stays at 0, which makes the splice overload skip its alignment
    // search and leave no frames over.
    mSpliceCarryMax = 0;
    mSpliceCarry = 0;
    // The input the splice left unused opens the next grain.
    for (std::uint16_t c = 0; c < mChannels; ++c) {
        const float* end = mHistory[c].data() + mInputFrames;
        std::copy(end - carry, end, mInput[c].data());
    }
    // The next grain counts these frames as written but not as fresh. With 40 carried and 900 new
    // frames it works on 940 and appends 900 to the history.
    mCarried = carry;
    mWritePosition = carry;
    mReadPosition = 0;
    // Switched only now, because the grain length used above had to match the number of calls that
    // were collected.
    mGrainUnits = mNextGrainUnits;
    mCurrentRatio = mNextRatio;
    return status;
}

// Lengthens by inLength using only the grain's own inNew frames, at most doubling them. Up to half
// of inNew one splice is enough; beyond that a second splice works on the result of the first. For
// 600 frames to grow by 500, the first adds 300 to make 900, and the second adds 200 to make 1100.
OSStatus CRTTimeStretcher::SpliceFirstGrain(float** inInput, float** outOutput, std::uint32_t inNew,
                                            std::uint32_t inLength, std::uint32_t* outFrames)
{
    *outFrames = 0;
    mSpliceCarry = 0;
    if (inLength > inNew || inNew < 2 || mScratch.empty())
        return kStatusBadArgument;
    if (2 * static_cast<std::uint64_t>(inLength) <= inNew) {
        mSpliceCarry = SpliceWithoutHistory(inInput, outOutput, inNew, inLength, mSpliceCarryMax, outFrames);
        return kStatusNoErr;
    }
    // Half the input first, the rest from what that made. The first splice
    // ends with its input as it was, less the frames it leaves over; the
    // second may leave some more of those.
    float* scratch[2] = {nullptr, nullptr};
    for (std::size_t c = 0; c < mScratch.size(); ++c)
        scratch[c] = mScratch[c].data();
    // The intermediate result fits the scratch: this path is taken only when inLength is more than
    // half of inNew, so inNew + half is no longer than the final grain.
    const std::uint32_t half = inNew / 2;
    std::uint32_t made = 0;
    const std::uint32_t carry = SpliceWithoutHistory(inInput, scratch, inNew, half, mSpliceCarryMax, &made);
    // Must match the fade length that SpliceWithoutHistory uses, because tail is derived from it:
    // the run of unaltered input at the end of the scratch.
    const std::uint32_t fade = std::min(half, inNew - half - carry);
    const std::uint32_t tail = inNew - carry - fade;
    const std::uint32_t rest = inLength - half;
    if (rest >= made)
        return kStatusBadArgument;
    // The second splice may leave over only frames from that unaltered tail, so that the two
    // carries together are the last frames of the original input, in order. What the first one
    // left counts against the common limit.
    const std::uint32_t limit = std::min(mSpliceCarryMax - std::min(mSpliceCarryMax, carry), tail);
    mSpliceCarry = carry + SpliceWithoutHistory(scratch, outOutput, made, rest, limit, outFrames);
    return kStatusNoErr;
}

// Plays the input up to the splice, crossfades back to its start and plays on from there,
// returning how many last frames were left unused. With 900 frames, a length of 100 and a carry of
// 20, it writes 120 frames, a fade of 100 and then 680 + 100 = 780 more, 1000 in all. A larger
// carry moves the splice later by as much as it cuts from the end, so the output length does not
// depend on it.
std::uint32_t CRTTimeStretcher::SpliceWithoutHistory(float** inInput, float** outOutput, std::uint32_t inFrames,
                                                     std::uint32_t inLength, std::uint32_t inCarryLimit,
                                                     std::uint32_t* outFrames) const
{
    const std::uint16_t channels = std::min<std::uint16_t>(mChannels, 2);
    const std::uint32_t room = inFrames - inLength;
    const std::uint32_t limit = std::min(inCarryLimit, room / 2);
    // The copy faded in starts at the input's start; the one faded out at
    // the splice. Compare them over the first frames of the fade,
    // normalised by the moving copy's level.
    const std::uint32_t window = std::min<std::uint32_t>(128, room - limit);
    std::uint32_t carry = 0;
    float top = 0.0f;
    for (std::uint32_t c = 0; c <= limit; ++c) {
        float dot = 0.0f;
        float energy = 0.0f;
        for (std::uint32_t i = 0; i < window; ++i) {
            float x = inInput[0][inLength + c + i];
            float y = inInput[0][i];
            if (channels >= 2) {
                x += inInput[1][inLength + c + i];
                y += inInput[1][i];
            }
            dot += x * y;
            energy += x * x;
        }
        // The level of the fixed copy is the same for each c and would not alter the ranking, so
        // it is left out. Equal scores keep the smaller carry.
        const float score = energy > 0.0f ? dot / std::sqrt(energy) : 0.0f;
        if (c == 0 || score > top) {
            top = score;
            carry = c;
        }
    }
    const std::uint32_t splice = inLength + carry;
    // Shortened when little input follows the splice, so that the copy being faded out does not
    // run past inFrames.
    const std::uint32_t fade = std::min(inLength, inFrames - splice);
    const float fadeLength = static_cast<float>(std::max<std::uint32_t>(fade, 1));
    for (std::uint16_t c = 0; c < channels; ++c) {
        const float* in = inInput[c];
        float* out = std::copy(in, in + splice, outOutput[c]);
        for (std::uint32_t i = 0; i < fade; ++i) {
            const float a = static_cast<float>(i) / fadeLength;
            const float b = static_cast<float>(fade - i) / fadeLength;
            out[i] = a * in[i] + b * in[splice + i];
        }
        std::copy(in + fade, in + inFrames - carry, out + fade);
    }
    *outFrames = inFrames + inLength;
    return carry;
}

// Limits the leftover to one unit and to the free room in mInput. With 4608 frames of input, a
// next grain of 2048 and a maximum ratio of 2, the room is 4608 - 4096 = 512. It uses the pending
// grain size because the carried frames share the buffer with that grain.
std::uint32_t CRTTimeStretcher::SpliceCarryLimit() const
{
    // The next grain's writer may give up to its grain times the maximum
    // ratio; what it gives must still fit after the carried frames.
    const double next = static_cast<double>(mNextGrainUnits) * mUnitFrames * mMaxRatio;
    const double room = static_cast<double>(mInputFrames) - std::ceil(next);
    if (!(room >= 1.0))
        return 0;
    return static_cast<std::uint32_t>(std::min(room, static_cast<double>(mUnitFrames)));
}

// Returns how many frames, up to inLimit, to move the faded-in copy back so that its waveform
// agrees best with the one being faded out. When stretching, inLimit may not exceed inSplice -
// inLength, or the reads would start before the input.
std::uint32_t CRTTimeStretcher::FindSpliceCarry(float** inInput, std::uint16_t inChannels, std::uint32_t inSplice,
                                                std::uint32_t inLength, bool inStretching, std::uint32_t inLimit)
{
    // The faded-out copy starts at the splice; the faded-in one inLength
    // frames before it (stretching) or after it, moved c frames back. Both
    // are compared over a window in the middle of the fade, normalised by
    // the moving copy's level: first every fourth c over every other frame,
    // then every c around the best of those over every frame.
    constexpr std::uint32_t kWindow = 128;
    constexpr std::uint32_t kCoarse = 4;
    const std::uint32_t window = std::min(inLength, kWindow);
    // Centres the window where both copies are loud in the mix. For a fade of 400 frames it covers
    // frames 136 to 263; a fade of 128 or less is compared whole.
    const std::uint32_t from = (inLength - window) / 2;
    const std::uint32_t base = inStretching ? inSplice - inLength : inSplice + inLength;
    const float* x0 = inInput[0] + inSplice + from;
    const float* x1 = inChannels >= 2 ? inInput[1] + inSplice + from : nullptr;
    const auto score = [&](std::uint32_t inCarry, std::uint32_t inStep) {
        const float* y0 = inInput[0] + base - inCarry + from;
        const float* y1 = x1 != nullptr ? inInput[1] + base - inCarry + from : nullptr;
        float dot[2] = {0.0f, 0.0f};
        float energy[2] = {0.0f, 0.0f};
        for (std::uint32_t i = 0; i < window; i += inStep) {
            const float x = x1 != nullptr ? x0[i] + x1[i] : x0[i];
            const float y = y1 != nullptr ? y0[i] + y1[i] : y0[i];
            // Even and odd frames are summed apart and joined below. With a step of 2 the odd sums
            // stay 0, so the same formula serves both passes.
            dot[i & 1] += x * y;
            energy[i & 1] += y * y;
        }
        const float level = energy[0] + energy[1];
        return level > 0.0f ? (dot[0] + dot[1]) / std::sqrt(level) : 0.0f;
    };
    const auto best = [&](std::uint32_t inFrom, std::uint32_t inTo, std::uint32_t inCarryStep,
                          std::uint32_t inFrameStep) {
        std::uint32_t found = inFrom;
        float top = score(inFrom, inFrameStep);
        for (std::uint32_t c = inFrom + inCarryStep; c <= inTo; c += inCarryStep)
            if (const float value = score(c, inFrameStep); value > top) {
                top = value;
                found = c;
            }
        return std::pair{found, top};
    };
    const std::uint32_t coarse = best(0, inLimit, kCoarse, 2).first;
    // With a coarse result of 20 this tries 16 to 24. The lower bound is tested before subtracting
    // because the values are unsigned, and the upper one is held to inLimit.
    const auto [carry, top] = best(coarse > kCoarse ? coarse - kCoarse : 0, std::min(coarse + kCoarse, inLimit), 1, 1);
    // Nothing that matches better than no move at all: no move.
    return top > score(0, 1) ? carry : 0;
}

// Returns an offset from inStart, or 0 when no candidate beats the starting level. A caller must
// pass a non-zero inLength, since one search advances by it, and inEnd plus inLength must lie
// within the input.
std::uint32_t CRTTimeStretcher::FindSpliceOffset(float** inInput, std::uint16_t inChannels, std::uint32_t inStart,
                                                 std::uint32_t inEnd, std::uint32_t inLength,
                                                 std::uint32_t inNew) const
{
    std::uint32_t offset = 0;
    if (mSearchMethod == kSearchQuietestSample) {
        float best = 1.0f;
        for (std::uint32_t p = inStart; p <= inEnd; p += inLength) {
            // Candidates lie one fade length apart, and each is judged by its quietest sampled
            // frame, looking at every fourth one and summing the first two channels.
            float level = 1.0f;
            for (std::uint32_t i = p; i < p + inLength; i += 4) {
                float v = std::fabs(inInput[0][i]);
                if (inChannels >= 2)
                    v += std::fabs(inInput[1][i]);
                level = std::min(level, v);
            }
            if (level < best) {
                best = level;
                offset = p - inStart;
            }
        }
    } else if (mSearchMethod == kSearchQuietestAverage) {
        float best = static_cast<float>(inNew);
        const std::uint32_t step = std::max<std::uint32_t>(inNew, 1);
        for (std::uint32_t p = inStart; p <= inEnd; p += step) {
            float sum = 0.0f;
            for (std::uint32_t i = p; i < p + inLength; ++i)
                sum += std::fabs(inInput[0][i]);
            const float level = inLength > 0 ? sum / static_cast<float>(inLength) : 0.0f;
            if (level < best) {
                best = level;
                offset = p - inStart;
            }
        }
    }
    return offset;
}

// Writes inNew plus inDifference frames, made from the last inNew of the inTotal frames given;
// those before them serve only as material for the fade. With 1148 earlier and 900 new frames and
// a difference of 124, a splice at 1272 copies 124 frames, fades over 124 and copies the last 776,
// giving 1024.
OSStatus CRTTimeStretcher::DoTimeStretching(float** inInput, float** outOutput, std::uint16_t inChannels,
                                            std::uint32_t inTotal, std::uint32_t inNew, long inDifference,
                                            std::uint32_t* outFrames)
{
    *outFrames = 0;
    mSpliceCarry = 0;
    const std::uint32_t length = static_cast<std::uint32_t>(inDifference < 0 ? -inDifference : inDifference);
    if (2 * static_cast<std::uint64_t>(length) > inTotal)
        return kStatusBadArgument;
    const std::uint32_t before = inTotal - inNew;
    const std::uint16_t channels = std::min<std::uint16_t>(inChannels, std::min<std::uint16_t>(mChannels, 2));
    const std::uint32_t produced = inDifference >= 0 ? inNew + length : inNew - length;
    if (produced > mOutputFrames)
        return kStatusBadArgument;
    // Nothing to splice: the new frames pass unchanged. Leaving here also keeps a zero length away
    // from the search step and the fade division below.
    if (length == 0) {
        for (std::uint16_t c = 0; c < channels; ++c)
            std::copy(inInput[c] + before, inInput[c] + inTotal, outOutput[c]);
        *outFrames = inNew;
        return kStatusNoErr;
    }
    const bool stretching = inDifference > 0;
    std::uint32_t start = before;
    std::uint32_t end;
    if (stretching) {
        // When the jump is at most half of the new input, splicing this far in lets the faded-in
        // copy begin within the new frames. For a longer jump the splice starts at the first new
        // frame and the copy comes from earlier history.
        if (length <= inNew / 2)
            start = before + length;
        end = inTotal - length;
    } else {
        // Leaves two lengths after the splice: one for the copy fading out, and the next for the
        // copy fading in.
        end = inTotal >= 2 * length ? inTotal - 2 * length : 0;
    }
    // Writers that pass more than the maximum ratio allows leave too little
    // history for the fade: refuse instead of reading outside the input.
    if ((stretching && start < length) || (!stretching && before + 2 * static_cast<std::uint64_t>(length) > inTotal))
        return kStatusBadArgument;
    // The search answers an offset from the first place it may splice, so
    // the splice stays within [start, end] and the fade inside the input.
    const std::uint32_t offset = mSearchMethod == kSearchNone || mSearchMethod > kSearchQuietestAverage
                                     ? 0
                                     : FindSpliceOffset(inInput, channels, start, end, length, inNew);
    const std::uint32_t splice = start + offset;
    if (stretching ? splice < length || static_cast<std::uint64_t>(splice) + length > inTotal
                   : static_cast<std::uint64_t>(splice) + 2 * static_cast<std::uint64_t>(length) > inTotal)
        return kStatusBadArgument;
    // The jump may be c frames longer back (or shorter forward) where that
    // lines the two copies up; the last c input frames are then left over.
    std::uint32_t carry = 0;
    if (mSpliceCarryMax > 0) {
        std::uint32_t limit = std::min({mSpliceCarryMax, length, inNew});
        // A dropped segment keeps at least half its length: a jump of
        // nothing would match itself and only put the splice off.
        limit = stretching ? std::min(limit, splice - length) : std::min(limit, length / 2);
        carry = FindSpliceCarry(inInput, channels, splice, length, stretching, limit);
    }
    const float fadeLength = static_cast<float>(length);
    for (std::uint16_t c = 0; c < channels; ++c) {
        const float* in = inInput[c];
        float* out = std::copy(in + before, in + splice, outOutput[c]);
        // The carry moves the start of this copy, and the copy after the fade ends the same number
        // of frames earlier, so the output length stays as produced says.
        const float* fadeIn = (stretching ? in + splice - length : in + splice + length) - carry;
        for (std::uint32_t i = 0; i < length; ++i) {
            // The two weights add up to 1. At the first frame the old copy has full weight, which
            // continues the frames before it, and after the last one the new copy goes on alone.
            const float a = static_cast<float>(i) / fadeLength;
            const float b = static_cast<float>(length - i) / fadeLength;
            out[i] = a * fadeIn[i] + b * in[splice + i];
        }
        out += length;
        std::copy(fadeIn + length, in + inTotal - carry, out);
    }
    // The second result of the splice: DoTimeStretching() reads it to decide which input frames
    // open the next grain.
    mSpliceCarry = carry;
    *outFrames = produced;
    return kStatusNoErr;
}
