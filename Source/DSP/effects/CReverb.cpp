/*
 * Builds, resizes and feeds a network of three filter lines. Initialize turns a time range into
 * three lengths through a prime search, creates the filters of each line and then the work buffer;
 * SetDelayLinesRange later moves the delays within the capacity already made. Rebuilding,
 * resizing, clearing and disposal hold the processing lock, during which RunBlock skips its block.
 * mWorkFrames doubles as the readiness mark: Initialize sets it once all lines exist, Dispose
 * zeroes it, and PrepareInput refuses blocks while it is zero, so RunLine can use the filters
 * without null checks.
 */
#include "CReverb.h"

#include <algorithm>
#include <new>
#include <string>

#include "CAppError.h"
#include "CNumericalUtilities.h"

namespace {

constexpr float kMaxLineMs = 200.0f;
constexpr float kInitialDamping = 0.2f;
constexpr float kInitialAllPassGain = 0.6f;

void ReportFailure(const char* inClass, const char* inOperation, OSStatus inCode)
{
    const std::string text = std::string(inClass) + "::" + inOperation + " FAILED";
    DoErrorDebug(text.c_str(), inCode);
}

} // namespace

CReverb::CReverb()
{
    CNumericalUtilities::FillPrimeNumberArray(mPrimes, kPrimeCount);
}

OSStatus CReverb::SetReverbDecayTime(float)
{
    return kStatusUnsupported;
}

OSStatus CReverb::SetReverbHFDump(float inCutOff)
{
    // Written as a negated range test so that NaN is refused too. Before Initialize there is no
    // filter to set, and the call succeeds without keeping the value.
    if (!(inCutOff >= 0.0f && inCutOff <= 1.0f))
        return kStatusBadArgument;
    for (Line& line : mLines)
        if (line.lowPass)
            line.lowPass->SetFilterCutOffFreq(inCutOff);
    return kStatusNoErr;
}

// Reaches only the all-passes that exist now. Initialize starts again from 0.6, so a caller's gain
// has to be set after it.
OSStatus CReverb::SetReverbAllPassGain(float inGain)
{
    if (!(inGain >= 0.0f && inGain <= 1.0f))
        return kStatusBadArgument;
    for (Line& line : mLines)
        if (line.allPass)
            line.allPass->SetAllPassFilterGain(inGain);
    return kStatusNoErr;
}

std::array<std::uint32_t, CReverb::kLineCount> CReverb::ComputeLineLengths(float inRate, float inShortestMs,
                                                                           float inLongestMs) const
{
    // If the longest time is below the shortest, hi equals the shortest, the step is 0 and all
    // three lines get the same length.
    const float hi = std::max(inShortestMs, inLongestMs);
    // A third of the range, so the shortest time itself is not reached: 20 to 50 ms gives a step
    // of 10 and lines of 50, 40 and 30 ms.
    const float step = (hi - inShortestMs) / 3.0f;
    std::array<std::uint32_t, kLineCount> ms;
    ms[0] = static_cast<std::uint32_t>(hi);
    // Steps down from the truncated value, not from hi, so fractions are lost twice: 20 to 45 ms
    // gives 45, 36 and 27.
    ms[1] = static_cast<std::uint32_t>(static_cast<float>(ms[0]) - step);
    ms[2] = static_cast<std::uint32_t>(static_cast<float>(ms[1]) - step);
    std::array<std::uint32_t, kLineCount> lengths;
    for (std::uint32_t k = 0; k < kLineCount; ++k) {
        // At 44100 Hz, 50 ms is 2205 samples. Distinct prime lengths have no common factor, which
        // keeps the echoes of the lines from falling together.
        const auto samples = static_cast<std::uint32_t>(static_cast<float>(ms[k]) * inRate / 1000.0f);
        lengths[k] = CNumericalUtilities::SearchForPrimeNumber(mPrimes, kPrimeCount, samples);
    }
    return lengths;
}

std::uint32_t CReverb::AllPassDelayFor(std::uint32_t inLineLength) const
{
    // Integer division: a line of 2205 samples starts the search from 220.
    return CNumericalUtilities::SearchForPrimeNumber(mPrimes, kPrimeCount, inLineLength / 10);
}

OSStatus CReverb::Initialize(float inRate, float inShortestMs, float inLongestMs)
{
    Dispose();
    try {
        StProcessingLock lock(*this);
        LException::ThrowIfNot(inRate != 0.0f);
        mRate = inRate;
        const auto lengths = ComputeLineLengths(inRate, inShortestMs, inLongestMs);
        // Capacity is 200 ms whatever range is asked for, 8820 samples at 44100 Hz, which leaves
        // SetDelayLinesRange room to lengthen the lines without reallocating.
        const auto maxLength = static_cast<std::int32_t>(inRate * kMaxLineMs / 1000.0f);
        for (std::uint32_t k = 0; k < kLineCount; ++k) {
            Line& line = mLines[k];
            // A failed nothrow allocation becomes an LException here, the one type the handler
            // below catches.
            line.delay.reset(LException::ThrowIfNil(new (std::nothrow) CDigitalDelay));
            LException::ThrowIfError(line.delay->Initialize(lengths[k], maxLength, 0.0, 0.5));
            line.lowPass.reset(LException::ThrowIfNil(new (std::nothrow) CRCLowPassFilter));
            line.lowPass->SetFilterCutOffFreq(kInitialDamping);
            line.allPass.reset(LException::ThrowIfNil(new (std::nothrow) CAllPassFilter));
            LException::ThrowIfError(line.allPass->Initialize(
                kInitialAllPassGain, static_cast<float>(AllPassDelayFor(lengths[k])), static_cast<float>(maxLength)));
        }
        mWork.reset(LException::ThrowIfNil(new (std::nothrow) float[kWorkFrames]()));
        mWorkFrames = kWorkFrames;
        mState = {0.0f, 0.0f, 0.0f};
        return kStatusNoErr;
    } catch (const LException& e) {
        // Unwinding has already released the lock taken in the try block; Dispose takes its own
        // and drops any half-built lines.
        ReportFailure(mName, "Initialize", e.GetErrorCode());
        Dispose();
        return StatusFromException(e.GetErrorCode());
    }
}

OSStatus CReverb::SetDelayLinesRange(float inShortestMs, float inLongestMs)
{
    try {
        StProcessingLock lock(*this);
        // Uses the rate kept by the last Initialize. Without built lines the nil checks below turn
        // the call into an error status.
        const auto lengths = ComputeLineLengths(mRate, inShortestMs, inLongestMs);
        for (std::uint32_t k = 0; k < kLineCount; ++k) {
            Line& line = mLines[k];
            LException::ThrowIfNil(line.delay.get());
            LException::ThrowIfNil(line.allPass.get());
            const auto maxDelay = static_cast<std::uint32_t>(line.delay->GetMaxDelay());
            // The all-pass delay is derived from the capped length, so it stays near a tenth of
            // what the line really uses.
            const std::uint32_t length = std::min(lengths[k], maxDelay);
            LException::ThrowIfError(line.delay->SetCurrentDelay(length));
            LException::ThrowIfError(line.allPass->SetAllPassFilterDelay(AllPassDelayFor(length)));
        }
        return kStatusNoErr;
    } catch (const LException& e) {
        ReportFailure(mName, "SetDelayLinesRange", e.GetErrorCode());
        return StatusFromException(e.GetErrorCode());
    }
}

void CReverb::ClearHistory()
{
    StProcessingLock lock(*this);
    for (Line& line : mLines) {
        if (line.delay)
            line.delay->ClearHistory();
        if (line.lowPass)
            line.lowPass->ClearHistory();
        if (line.allPass)
            line.allPass->ClearHistory();
    }
    mState = {0.0f, 0.0f, 0.0f};
}

void CReverb::Dispose()
{
    StProcessingLock lock(*this);
    for (Line& line : mLines) {
        line.delay.reset();
        line.lowPass.reset();
        line.allPass.reset();
    }
    mWork.reset();
    mWorkFrames = 0;
}

double CReverb::GetLineDelay(std::uint32_t inLine) const
{
    // at() throws std::out_of_range for an index of 3 or more, while a line not yet built answers
    // 0.0.
    const Line& line = mLines.at(inLine);
    return line.delay ? line.delay->GetCurrentDelay() : 0.0;
}

double CReverb::GetLineMaxDelay(std::uint32_t inLine) const
{
    const Line& line = mLines.at(inLine);
    return line.delay ? static_cast<double>(line.delay->GetMaxDelay()) : 0.0;
}

double CReverb::GetAllPassDelay(std::uint32_t inLine) const
{
    const Line& line = mLines.at(inLine);
    return line.allPass ? line.allPass->GetAllPassFilterDelay() : 0.0;
}

std::uint32_t CReverb::PrepareInput(float** inInput, float** outOutput, std::uint32_t inFrames, OSStatus* outStatus)
{
    // Longer blocks are cut to the work buffer: 10000 frames asked for gives 8192 processed.
    const std::uint32_t frames = std::min(inFrames, mWorkFrames);
    if (inInput == nullptr || outOutput == nullptr || inInput[0] == nullptr || outOutput[0] == nullptr ||
        frames == 0) {
        *outStatus = kStatusMissingObject;
        return 0;
    }
    std::copy(inInput[0], inInput[0] + frames, mWork.get());
    *outStatus = kStatusNoErr;
    return frames;
}
