/*
 * Shifts pitch in two stages: a linear resampler changes the frame count of a block by the
 * stretcher's current ratio, and the time stretcher then processes the result into the frames the
 * caller receives. The shifting ratio is the reciprocal of the stretching ratio, and the stretcher
 * is its only store. Initialize sizes the intermediate buffers before creating both stages.
 * Methods that replace buffers or stages, or clear history, hold an StProcessingLock, and Process
 * answers kStatusLocked when it cannot enter.
 */
#include "CRTFreqShifter.h"

#include <algorithm>
#include <new>

#include "CAppError.h"

CRTFreqShifter::~CRTFreqShifter()
{
    mStretcher.reset();
    mResampler.reset();
    CRTFreqShifter::DeallocateAudioBuffers();
}

OSStatus CRTFreqShifter::Initialize(std::uint32_t inMaxUnits, std::uint32_t inUnits, double inMaxRatio,
                                    std::uint16_t inChannels, std::uint32_t inUnitFrames)
{
    try {
        {
            // The inner scope ends this lock before DeallocateAudioBuffers takes its own. The same
            // holds further down, where buffers are allocated and history is cleared before the
            // second lock is taken.
            StProcessingLock lock(*this);
            mStretcher.reset();
            mResampler.reset();
        }
        DeallocateAudioBuffers();
        // Frames per channel: 4 units at a maximum ratio of 2.0 and 1024 frames per unit give
        // 8192. This size later limits both the input block and the output capacity that Process
        // accepts.
        const double frames = static_cast<double>(inMaxUnits) * inMaxRatio * static_cast<double>(inUnitFrames);
        // Checked as a double, before the conversion to 32 bits could overflow; NaN fails the
        // comparisons too. A result below 1 passes here and is refused as a zero length by
        // AllocateAudioBuffers.
        LException::ThrowIfNot(frames >= 0.0 && frames < static_cast<double>(UINT32_MAX / 2));
        LException::ThrowIfError(AllocateAudioBuffers(static_cast<std::uint32_t>(frames), inChannels));
        ClearHistory();
        StProcessingLock lock(*this);
        mStretcher.reset(LException::ThrowIfNil(new (std::nothrow) CRTTimeStretcher));
        mResampler.reset(LException::ThrowIfNil(new (std::nothrow) CLinearResampler));
        LException::ThrowIfError(mStretcher->Initialize(inMaxUnits, inUnits, inMaxRatio, inChannels, inUnitFrames));
        LException::ThrowIfError(mResampler->Initialize());
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("CRTFreqShifter::Initialize FAILED!!", e.GetErrorCode());
        {
            // The lock taken inside the try block has already been released by unwinding, so it
            // can be taken again here.
            StProcessingLock lock(*this);
            mStretcher.reset();
            mResampler.reset();
        }
        DeallocateAudioBuffers();
        return StatusFromException(e.GetErrorCode());
    }
}

OSStatus CRTFreqShifter::AllocateAudioBuffers(std::uint32_t inFrames, std::uint16_t inChannels)
{
    // The old buffers go first, so a refused or failed allocation leaves the shifter without any.
    DeallocateAudioBuffers();
    StProcessingLock lock(*this);
    if (inFrames == 0 || inChannels == 0) {
        DoErrorDebug("ERROR: TRYING to allocate array with zero length", kStatusZeroLengthAllocation);
        return kStatusZeroLengthAllocation;
    }
    try {
        mResampled.assign(inChannels, std::vector<float>(inFrames, 0.0f));
        mStretched.assign(inChannels, std::vector<float>(inFrames, 0.0f));
        mResampledPointers.resize(inChannels);
        mStretchedPointers.resize(inChannels);
        for (std::uint16_t c = 0; c < inChannels; ++c) {
            // The pointer tables give the stages their float** arguments and stay valid only until
            // the vectors are assigned again, so they are rebuilt with every allocation.
            mResampledPointers[c] = mResampled[c].data();
            mStretchedPointers[c] = mStretched[c].data();
        }
        // Set last: if an allocation throws, both counts are still 0 from DeallocateAudioBuffers,
        // and Process does not reach the buffers.
        mChannels = inChannels;
        mFrames = inFrames;
        return kStatusNoErr;
    } catch (const std::bad_alloc&) {
        mResampled.clear();
        mStretched.clear();
        DoErrorDebug("CRTFreqShifter::AllocateAudioBuffers FAILED!!", kStatusMemFull);
        return kStatusMemFull;
    }
}

void CRTFreqShifter::DeallocateAudioBuffers()
{
    StProcessingLock lock(*this);
    mResampled = {};
    mStretched = {};
    mResampledPointers = {};
    mStretchedPointers = {};
    mChannels = 0;
    mFrames = 0;
}

void CRTFreqShifter::ClearHistory()
{
    StProcessingLock lock(*this);
    // The carried fraction belongs to the old stream, as do the histories of the two stages.
    mFraction = 0.0;
    if (mStretcher)
        mStretcher->ClearHistory();
    if (mResampler)
        mResampler->ClearHistory();
}

OSStatus CRTFreqShifter::Process(float** inInput, std::uint16_t inChannels, std::uint32_t inInputFrames,
                                 float** outOutput, std::uint32_t inOutCapacity, std::uint32_t* outFrames,
                                 std::uint8_t inAdd, void*)
{
    // Cleared before the first check, so each early return reports no frames.
    if (outFrames != nullptr)
        *outFrames = 0;
    StProcessingEntry entry(*this);
    if (!entry.Entered())
        return kStatusLocked;
    if (inOutCapacity > mFrames || inInputFrames > mFrames)
        return kStatusFewerFramesCopied;
    const std::uint16_t channels = std::min(inChannels, mChannels);
    // Without both stages the call succeeds with 0 frames and leaves the output as it was.
    if (!mStretcher || !mResampler || channels == 0)
        return kStatusNoErr;
    // The resampled count carries its fraction to the next call: a count cut
    // to whole frames every call would raise the pitch by up to one frame in
    // a block (440 Hz x 1.5 came out at 660.65 Hz).
    const double ratio = mStretcher->GetCurrentTStretchingRatio();
    // With a ratio of 0.75 and blocks of 510 frames, the exact count is 382.5: 382 frames now with
    // 0.5 carried, then 383 from an exact 383.0. An exact count below 1 makes no frames and is
    // carried whole.
    const double exact = ratio * static_cast<double>(inInputFrames) + mFraction;
    std::uint32_t frames = exact >= 1.0 ? static_cast<std::uint32_t>(exact) : 0;
    // Once the count reaches the size of the intermediate buffers the fraction is dropped, and the
    // next line caps the count to what they hold.
    mFraction = frames < mFrames ? exact - static_cast<double>(frames) : 0.0;
    frames = std::min(frames, mFrames);
    // The resampler may make fewer frames than asked for, so its answer replaces the count before
    // the stretcher sees it.
    frames = mResampler->Process(inInput, channels, inInputFrames, mResampledPointers.data(), frames, 0);
    if (frames > 0) {
        std::uint32_t stretched = 0;
        mStretcher->Process(mResampledPointers.data(), channels, frames, mStretchedPointers.data(), inOutCapacity,
                            &stretched, 0, nullptr);
        frames = stretched;
    }
    // If the stretcher reports no frames, the output is not written and outFrames stays 0.
    if (frames > 0) {
        for (std::uint16_t c = 0; c < channels; ++c) {
            const float* y = mStretched[c].data();
            float* out = outOutput[c];
            if (inAdd != 0)
                for (std::uint32_t n = 0; n < frames; ++n)
                    out[n] += y[n];
            else
                std::copy(y, y + frames, out);
        }
        if (outFrames != nullptr)
            *outFrames = frames;
    }
    return frames > inOutCapacity ? kStatusTooManyFramesOut : kStatusNoErr;
}

// A stretching ratio of 0.5 reads as a shift of 2.0, an octave up. Without a stretcher this
// answers 1.0, while GetNextFreqShiftingRatio answers 0.0.
double CRTFreqShifter::GetCurrentFreqShiftingRatio()
{
    return mStretcher ? 1.0 / mStretcher->GetCurrentTStretchingRatio() : 1.0;
}

double CRTFreqShifter::GetNextFreqShiftingRatio()
{
    return mStretcher ? 1.0 / mStretcher->GetNextTStretchingRatio() : 0.0;
}

OSStatus CRTFreqShifter::SetNextFreqShiftingRatio(double inRatio)
{
    if (!mStretcher)
        return kStatusMissingObject;
    // Rejects zero, negative and NaN ratios before the reciprocal is taken. A shift of 1.25 is
    // handed to the stretcher as 0.8; Process reads the stretcher's current ratio, not this next
    // one.
    if (!(inRatio > 0.0))
        return kStatusBadArgument;
    return mStretcher->SetNextTStretchingRatio(1.0 / inRatio);
}

// From here down the calls go straight to the stretcher. Before Initialize has succeeded, those
// that return a status answer kStatusMissingObject and the getters answer 0.
OSStatus CRTFreqShifter::SetGrainSize(std::uint32_t inUnits)
{
    return mStretcher ? mStretcher->SetGrainSize(inUnits) : kStatusMissingObject;
}

std::uint32_t CRTFreqShifter::GetGrainSize()
{
    return mStretcher ? mStretcher->GetGrainSize() : 0;
}

std::uint32_t CRTFreqShifter::GetMaxGrainSize()
{
    return mStretcher ? mStretcher->GetMaxGrainSize() : 0;
}

OSStatus CRTFreqShifter::SetSearchMethod(short inMethod)
{
    return mStretcher ? mStretcher->SetSearchMethod(inMethod) : kStatusMissingObject;
}

short CRTFreqShifter::GetSearchMethod()
{
    return mStretcher ? mStretcher->GetSearchMethod() : 0;
}

std::uint32_t CRTFreqShifter::GetIOLatency()
{
    return mStretcher ? mStretcher->GetIOLatency() : 0;
}

std::uint32_t CRTFreqShifter::GetNumOfFramesOnBufferOut()
{
    return mStretcher ? mStretcher->GetNumOfFramesOnBufferOut() : 0;
}

OSStatus CRTFreqShifter::GetAudioBufferOut(float** outOutput, std::uint16_t inChannels, std::uint32_t inFramesWanted,
                                           std::uint32_t inPosition, std::uint32_t* outFrames)
{
    // On this return outFrames is not written, unlike in Process, so the caller has to check the
    // status before using the count.
    if (!mStretcher)
        return kStatusMissingObject;
    return mStretcher->GetAudioBufferOut(outOutput, inChannels, inFramesWanted, inPosition, outFrames);
}
