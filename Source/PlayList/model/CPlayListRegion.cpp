/*
 * Plays a range of an audio file as a region with its own gain, a fade at either end and an
 * optional insert chain. Initialize opens the file and sets the range, DoPrepareIOLatencyBuffers
 * primes the chain and preloads the file, and FillAudioBuffers then delivers block after block.
 * Callers give FillAudioBuffers positions relative to the region, while the range, the fades and
 * the envelope count in frames of the file. Range, gain and fade values are atomics shared by the
 * setters and the audio path; the fade curves are pointers, so they are swapped only after readers
 * have left.
 */
#include "CPlayListRegion.h"

#include <algorithm>
#include <cmath>

#include "CAppError.h"
#include "AudioFileReadStatus.h"
#include "CAudioFile.h"
#include "CAudioFileFactory.h"
#include "CAudioIOProcessor.h"
#include "CAudioInsertChain.h"
#include "CEnvelopeStage.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// A fade description naming neither fade.
constexpr OSStatus kStatusUnknownFade = 2396;
// A region only reads its file: it plays it and reads it at once for the
// effects' priming, never writes it, so it has no write buffer.
constexpr std::uint16_t kRegionFileProperties = CAudioFile::kPropSyncRead | CAudioFile::kPropPlayback;

} // namespace

// The next ID to hand out. DoForceItemID raises it too, so that later regions stay clear of a
// forced ID.
std::atomic<std::int32_t> CPlayListRegion::sItemIDSeed{1};

CPlayListRegion::CPlayListRegion() : mItemID(sItemIDSeed.fetch_add(1))
{
    // A handle at the middle of the unit square makes the Bezier curve a straight line, so this is
    // a linear fade.
    InstallFadeCurve(kFadeIn, 0.5f, 0.5f);
    InstallFadeCurve(kFadeOut, 0.5f, 0.5f);
}

OSStatus CPlayListRegion::DoForceItemID(std::int32_t inID)
{
    // INT32_MAX is refused because the counter must be able to go to inID + 1.
    if (inID < 1 || inID == INT32_MAX)
        return kStatusBadArgument;
    mItemID = inID;
    std::int32_t seed = sItemIDSeed.load();
    // Raises the counter but never lowers it: ID 20 moves a counter at 7 to 21, ID 3 leaves it at
    // 7. A failed exchange reloads seed and the test runs again.
    while (seed <= inID && !sItemIDSeed.compare_exchange_weak(seed, inID + 1)) {
    }
    return kStatusNoErr;
}

CPlayListRegion::~CPlayListRegion()
{
    // Held across both steps, so nothing that takes the lock gets in between. Dispose locks once
    // more inside, which works only with a lock its holder can take again.
    Lock();
    SetAudioManager(nullptr, 0);
    Dispose();
    Unlock();
}

// Replaces whatever the region held. Failures inside become exceptions, so that a single catch
// cleans up, logs and unlocks.
OSStatus CPlayListRegion::Initialize(const FSRef& inFile, std::uint32_t inFrom, std::uint32_t inTo,
                                     const CXString& inName, std::uint32_t inSlots, const Fade* inFadeIn,
                                     const Fade* inFadeOut, std::uint32_t inBufferFrames)
{
    Lock();
    // Comes before any check, so a call that fails also gives up the previous file and range.
    Dispose();
    try {
        if (inFile.IsEmpty())
            LException::Throw(kStatusNilPointer);
        // Equal bounds pass and give an empty region.
        if (inTo < inFrom)
            LException::Throw(kStatusAssertion);
        CAudioFile* file = nullptr;
        const OSStatus status = CAudioFile::CreateAudioFile(&file, &inFile, 0, kRegionFileProperties, 0, nullptr);
        if (status != kStatusNoErr)
            LException::Throw(status);
        SetAudioFile(LException::ThrowIfNil(file));
        // inTo is one past the last frame, so it may equal the frame count: a file of 1000 frames
        // takes 200 to 1000, a length of 800.
        if (inTo > file->GetNumOfFrames())
            LException::Throw(kStatusAssertion);
        LException::ThrowIfError(CAudioFilePlayer::Initialize(inSlots, inBufferFrames, 0));
        mFileRef = inFile;
        // Range and cleared fades must be in place before the fades below are set, since
        // DoSetItemFadeLength measures a fade against the range and the opposite fade. A length
        // left from earlier use would take up room.
        mStart.store(inFrom);
        mLength.store(inTo - inFrom);
        mGain.store(1.0f);
        for (int side = 0; side < 2; ++side) {
            mFadeLength[side].store(0);
            InstallFadeCurve(static_cast<std::uint32_t>(side), 0.5f, 0.5f);
        }
        mName = inName;
        // Without a given name the region is called after its file, less the extension.
        if (mName.IsEmpty()) {
            mName = file->GetName();
            CAudioFileFactory::RemoveExtension(&mName);
        }
        // The fade-in goes first and the fade-out must fit in what it leaves: with length 800 and
        // a fade-in of 500, a fade-out of 300 passes and 301 makes the whole call fail.
        if (inFadeIn != nullptr)
            LException::ThrowIfError(DoSetItemFade(kFadeIn, *inFadeIn));
        if (inFadeOut != nullptr)
            LException::ThrowIfError(DoSetItemFade(kFadeOut, *inFadeOut));
        DoTurnOn(1);
        // The lock is not scoped here, so both ways out unlock by hand; a new return needs the
        // same.
        Unlock();
        return kStatusNoErr;
    } catch (const LException& e) {
        Dispose();
        DoErrorDebug("CPlayListRegion::Initialize failed", e.GetErrorCode());
        Unlock();
        return e.GetErrorCode();
    }
}

// Clears the range but not name, gain or fades; Initialize sets those anew. With length 0
// FillAudioBuffers finds no frame to play.
void CPlayListRegion::Dispose()
{
    StLockableLocker locker(*this);
    CAudioFilePlayer::Dispose();
    mStart.store(0);
    mLength.store(0);
}

std::uint32_t CPlayListRegion::GetFileFrames()
{
    return mAudioFile != nullptr ? mAudioFile->GetNumOfFrames() : 0;
}

OSStatus CPlayListRegion::DoSetItemLocation(std::uint32_t inStart, std::uint32_t inLength)
{
    // Added in 64 bits: start 4000000000 plus length 1000000000 would wrap to 705032704 in 32 bits
    // and pass the test against the file length.
    const std::uint64_t end = static_cast<std::uint64_t>(inStart) + inLength;
    if (mAudioFile == nullptr)
        return kStatusNilPointer;
    if (end > GetFileFrames())
        return kStatusAssertion;
    StLockableLocker locker(*this);
    mStart.store(inStart);
    mLength.store(inLength);
    // Fades never outgrow the range: the fade-out gives way first.
    const std::uint32_t in = std::min(mFadeLength[kFadeIn].load(), inLength);
    // With fades of 60 and 70, a new length of 100 keeps the fade-in at 60 and cuts the fade-out
    // to 40; a length of 50 leaves 50 and 0. Lengthening the range later does not restore them.
    mFadeLength[kFadeIn].store(in);
    mFadeLength[kFadeOut].store(std::min(mFadeLength[kFadeOut].load(), inLength - in));
    return kStatusNoErr;
}

// Moves the start while the end stays put, and writes the delta really applied back to ioDelta.
// With start 100 and length 50, a delta of 80 becomes 49 and leaves one frame, and -300 becomes
// -100, giving start 0 and length 150.
OSStatus CPlayListRegion::DoTrimItemStart(std::int32_t* ioDelta)
{
    if (ioDelta == nullptr)
        return kStatusNilPointer;
    // Signed 64-bit values allow a negative bound and keep the sums from wrapping.
    const std::int64_t start = mStart.load();
    const std::int64_t length = mLength.load();
    // Positive shortens (down to one frame), negative reaches back to frame 0.
    const std::int64_t delta = std::clamp<std::int64_t>(*ioDelta, -start, std::max<std::int64_t>(0, length - 1));
    *ioDelta = static_cast<std::int32_t>(delta);
    return DoSetItemLocation(static_cast<std::uint32_t>(start + delta), static_cast<std::uint32_t>(length - delta));
}

OSStatus CPlayListRegion::DoTrimItemEnd(std::int32_t* ioDelta)
{
    if (ioDelta == nullptr)
        return kStatusNilPointer;
    const std::int64_t start = mStart.load();
    const std::int64_t length = mLength.load();
    // The frames left in the file after the region. In a file of 1000 frames, start 100 and length
    // 300 leave 600, so a delta of 900 becomes 600, while -400 becomes -299 and leaves one frame.
    const std::int64_t room = static_cast<std::int64_t>(GetFileFrames()) - start - length;
    const std::int64_t delta = std::clamp<std::int64_t>(*ioDelta, -std::max<std::int64_t>(0, length - 1), room);
    *ioDelta = static_cast<std::int32_t>(delta);
    return DoSetItemLocation(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(length + delta));
}

// Takes any value without a limit; the envelope reads it afresh for a later block.
OSStatus CPlayListRegion::DoSetTrackGain(float inGain)
{
    mGain.store(inGain);
    return kStatusNoErr;
}

CPlayListRegion::Fade CPlayListRegion::GetItemFade(std::uint32_t inSelector) const
{
    Fade fade;
    // Guards the two-element arrays; a wrong selector gets a default Fade.
    if (inSelector > kFadeOut)
        return fade;
    fade.length = mFadeLength[inSelector].load();
    fade.x = mFadeX[inSelector].load();
    fade.y = mFadeY[inSelector].load();
    return fade;
}

std::uint32_t CPlayListRegion::GetItemFadeMaxLength(std::uint32_t inSelector) const
{
    if (inSelector > kFadeOut)
        return 0;
    // The selectors are 0 and 1, so this picks the opposite fade. With length 1000 and a fade-out
    // of 300, the fade-in may have 700.
    const std::uint32_t other = mFadeLength[1 - inSelector].load();
    const std::uint32_t length = mLength.load();
    return length > other ? length - other : 0;
}

std::uint32_t CPlayListRegion::GetItemFadeStartPosition(std::uint32_t inSelector) const
{
    if (inSelector == kFadeIn)
        return mStart.load();
    // The answer is a frame of the file, not of the region: start 5000, length 1000 and a fade-out
    // of 200 give 5800. Any selector but kFadeIn ends up here.
    const std::uint64_t end = static_cast<std::uint64_t>(mStart.load()) + mLength.load();
    const std::uint32_t fadeOut = mFadeLength[kFadeOut].load();
    // Tested before the subtraction, which is unsigned and would wrap.
    if (fadeOut > end) {
        DoErrorDebug("CPlayListRegion::GetItemFadeStartPosition: fade-out longer than the range", kStatusBadArgument);
        return 0;
    }
    return static_cast<std::uint32_t>(end - fadeOut);
}

OSStatus CPlayListRegion::DoSetItemFadeLength(std::uint32_t inSelector, std::uint32_t inLength)
{
    // A wrong selector is logged but answered without an error, unlike in
    // DoSetItemFadeControlPoint.
    if (inSelector > kFadeOut) {
        DoErrorDebug("CPlayListRegion::DoSetItemFadeLength: no such fade", kStatusGeneralFailure);
        return kStatusNoErr;
    }
    // A fade that is too long is refused, not shortened as it is when DoSetItemLocation shrinks
    // the range.
    if (inLength > GetItemFadeMaxLength(inSelector))
        return kStatusBadArgument;
    mFadeLength[inSelector].store(inLength);
    return kStatusNoErr;
}

OSStatus CPlayListRegion::DoSetItemFadeControlPoint(std::uint32_t inSelector, float inX, float inY)
{
    if (inSelector > kFadeOut)
        return kStatusBadArgument;
    // Inside the unit square the handle keeps the curve between 0 and 1.
    InstallFadeCurve(inSelector, std::clamp(inX, 0.0f, 1.0f), std::clamp(inY, 0.0f, 1.0f));
    return kStatusNoErr;
}

// Builds the new stage before taking the lock, so the lock covers little more than the swap.
// inSide indexes the arrays unchecked; callers must pass 0 or 1.
void CPlayListRegion::InstallFadeCurve(std::uint32_t inSide, float inX, float inY)
{
    // The handle is both inner points of a cubic Bezier curve, whose table
    // the envelope stage builds; a stage of length 0 only lends its table.
    EnvelopeFadePrms curve;
    curve.kind = CEnvelopeStage::kKindBezier;
    curve.points = BezierEnvCntrlPoints{};
    curve.points.count = 2;
    curve.points.x[0] = curve.points.x[1] = inX;
    curve.points.y[0] = curve.points.y[1] = inY;
    auto stage = std::make_unique<CEnvelopeStage>(0.0, 1.0, 0, 0);
    // A refused curve leaves the old table and its handle in place, still matching each other.
    if (stage->SetEnvelopeFadePrms(&curve) != kStatusNoErr)
        return;
    {
        StLockableLocker locker(*this);
        // The audio path uses the curve through a raw pointer, so the swap has to wait until no
        // reader is inside.
        WaitForReadersToLeave();
        // After the swap the local pointer owns the old stage, which is destroyed at the end of
        // the method, when the lock is already released.
        mFadeCurve[inSide].swap(stage);
        mFadeX[inSide].store(inX);
        mFadeY[inSide].store(inY);
    }
}

// Answers the gain and fade factor for one frame of the file. Where both fades would apply, the
// fade-in wins because it is tested first.
float CPlayListRegion::GetEnvelopeGainAt(std::uint32_t inSourceFrame) const
{
    const float gain = mGain.load(std::memory_order_relaxed);
    const std::uint32_t start = mStart.load(std::memory_order_relaxed);
    const std::uint32_t length = mLength.load(std::memory_order_relaxed);
    // The atomics are loaded one by one and may come from different moments; cutting both fades to
    // the length keeps outStart from falling below start.
    const std::uint32_t fadeIn = std::min(mFadeLength[kFadeIn].load(std::memory_order_relaxed), length);
    const std::uint32_t fadeOut = std::min(mFadeLength[kFadeOut].load(std::memory_order_relaxed), length);
    const std::uint32_t outStart = start + length - fadeOut;
    const auto shape = [this](std::uint32_t inSide, std::uint32_t inFrom, std::uint32_t inLength,
                              std::uint32_t inFrame) {
        if (inFrame <= inFrom)
            return 0.0;
        // inLength is not 0 here, since both callers test their fade first. Frame 1025 of a
        // 100-frame fade-in from 1000 gives 0.25, which a linear curve returns as it is.
        const double r = static_cast<double>(inFrame - inFrom) / static_cast<double>(inLength);
        const CEnvelopeStage* curve = mFadeCurve[inSide].get();
        // Without a curve the fade is a straight line.
        return curve != nullptr ? curve->Norm2TableValue(r) : std::min(r, 1.0);
    };
    if (fadeIn > 0 && inSourceFrame < start + fadeIn)
        return gain * static_cast<float>(shape(kFadeIn, start, fadeIn, inSourceFrame));
    // The fade-out is the rising curve subtracted from 1. A linear one over 100 frames starts at
    // full gain and has 0.01 left on its last frame, where r is 0.99.
    if (fadeOut > 0 && inSourceFrame >= outStart)
        return gain * static_cast<float>(1.0 - shape(kFadeOut, outStart, fadeOut, inSourceFrame));
    return gain;
}

OSStatus CPlayListRegion::DoSetItemFade(std::uint32_t inSelector, const Fade& inFade)
{
    if (inSelector > kFadeOut)
        return kStatusBadArgument;
    // The length goes first because it can be refused; the handle then stays unchanged too.
    if (const OSStatus status = DoSetItemFadeLength(inSelector, inFade.length); status != kStatusNoErr)
        return status;
    return DoSetItemFadeControlPoint(inSelector, inFade.x, inFade.y);
}

// Reduces a general fade description to a length and one handle. outFade is written only on
// success.
OSStatus CPlayListRegion::FadeFromItemPrms(const CAudioTrackItemFadePrms& inPrms, Fade* outFade)
{
    if (outFade == nullptr)
        return kStatusNilPointer;
    EnvelopeFadePrms curve;
    inPrms.GetFadeCurve(&curve);
    Fade fade;
    fade.length = inPrms.GetFadeLength();
    if (curve.kind == CEnvelopeStage::kKindBezier) {
        // Only the first control point counts; with none, the default handle of Fade stays.
        if (curve.points.count > 0) {
            fade.x = static_cast<float>(std::clamp(curve.points.x[0], 0.0, 1.0));
            fade.y = static_cast<float>(std::clamp(curve.points.y[0], 0.0, 1.0));
        }
    } else if (curve.kind >= CEnvelopeStage::kKindEnd && curve.kind <= CEnvelopeStage::kKindExponent) {
        // The curve as a table over 4096 frames from 0 to 1.
        constexpr double kFrames = CEnvelopeStage::kTableLength;
        CEnvelopeStage stage(0.0, 1.0, static_cast<std::int32_t>(kFrames), 0);
        if (const OSStatus status = stage.SetEnvelopeFadePrms(&curve); status != kStatusNoErr)
            return status;
        // The region's curve through (x, 1 − x) passes (3x/4 + 1/8,
        // 7/8 − 3x/4) at its middle; the curve minus that rises with x:
        // bisect for 0.
        double low = 0.0, high = 1.0;
        // Forty halvings narrow x to 2 to the power of -40, finer than the float that takes it.
        for (int i = 0; i < 40; ++i) {
            const double x = 0.5 * (low + high);
            // For a linear curve x = 0.5 reads frame 2048, value 0.5, and compares it with 0.875 -
            // 0.375 = 0.5, so the search settles at the middle. A curve above that at its middle
            // drives x down and the handle towards the upper left.
            const double at = stage.GetEnvelopeValue(static_cast<std::uint64_t>((0.75 * x + 0.125) * kFrames));
            (at > 0.875 - 0.75 * x ? high : low) = x;
        }
        const double x = 0.5 * (low + high);
        fade.x = static_cast<float>(x);
        fade.y = static_cast<float>(1.0 - x);
    } else {
        return kStatusBadArgument;
    }
    *outFade = fade;
    return kStatusNoErr;
}

// The counterpart of FadeFromItemPrms: one point is enough, as that method reads just the first.
// The side travels as the fade ID, which kRegionCmdSetFade looks at.
CAudioTrackItemFadePrms CPlayListRegion::FadeToItemPrms(std::uint32_t inSide, const Fade& inFade)
{
    CAudioTrackItemFadePrms prms;
    prms.SetFadeID(static_cast<std::int32_t>(inSide));
    prms.SetFadeLength(inFade.length);
    EnvelopeFadePrms curve;
    curve.kind = CEnvelopeStage::kKindBezier;
    curve.points = BezierEnvCntrlPoints{};
    curve.points.count = 1;
    curve.points.x[0] = inFade.x;
    curve.points.y[0] = inFade.y;
    prms.SetFadeCurve(&curve);
    return prms;
}

OSStatus CPlayListRegion::DoPrepareIOLatencyBuffers(std::int32_t inRelativePosition)
{
    if (mAudioFile == nullptr || !IsInitialized())
        return kStatusBuffersNotReady;
    const std::uint32_t length = mLength.load();
    // A position before the region counts as its start, one past the end as its end.
    const std::uint32_t offset =
        inRelativePosition <= 0 ? 0 : std::min<std::uint32_t>(static_cast<std::uint32_t>(inRelativePosition), length);
    const std::uint32_t from = mStart.load() + offset;
    const std::uint32_t latency = GetActiveChainLatency();
    if (latency > 0) {
        // The chain starts the run holding the audio that precedes the
        // first read: the latency's frames from the position, processed.
        StLockableLocker locker(*this);
        // Needs no null test, since a latency above 0 is answered only when there is a chain.
        CAudioInsertChain* chain = GetAudioSendsManager();
        // Must precede the loop; a reset afterwards would undo the priming.
        chain->DoCommand(kAIOPCmdResetBeforeOffLine, nullptr);
        const std::uint32_t block = std::min<std::uint32_t>(kChainPrimeBlock, GetStreamingBufferFrames());
        float* read[2] = {ReadBuffer(0), ReadBuffer(1)};
        float* effected[2] = {EffectBuffer(0), EffectBuffer(1)};
        const float rate = mAudioFile->GetSamplingFreq();
        // With latency 1000 and blocks of 512 the rounds take 512 and 488 frames. The test of
        // block prevents an endless loop when the streaming buffers have no frames.
        for (std::uint32_t done = 0; done < latency && block > 0;) {
            const std::uint32_t frames = std::min(block, latency - done);
            // Cleared first, so that a short read feeds silence and not the previous round. The
            // chain's output is dropped; the run serves to fill its delay.
            std::fill(read[0], read[0] + frames, 0.0f);
            std::fill(read[1], read[1] + frames, 0.0f);
            unsigned long delivered = 0;
            mAudioFile->ReadSync(read, 2, frames, &delivered, from + done, 0, 1);
            std::uint32_t produced = frames;
            chain->ProcessAudioBuffersASync(0, read, effected, 2, frames, frames, &produced, 0, rate);
            done += frames;
        }
    }
    // FillAudioBuffers reads ahead by the latency, so its first read lies here: start 1000 with
    // latency 64 primes 1000 to 1063 and preloads from 1064.
    return mAudioFile->PreLoadSync(from + latency);
}

// Applies the conditions under which FillAudioBuffers runs the chain, so that reading ahead and
// processing go together.
std::uint32_t CPlayListRegion::GetActiveChainLatency()
{
    CAudioInsertChain* chain = GetAudioSendsManager();
    if (chain == nullptr || !IsSendsManagerOn() || !chain->WillProcessAudioBuffers())
        return 0;
    return chain->GetChainLatency();
}

void CPlayListRegion::ApplyGainAndFades(float* const* ioBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                                        std::uint32_t inSourcePosition) const
{
    const float gain = mGain.load(std::memory_order_relaxed);
    const std::uint32_t start = mStart.load(std::memory_order_relaxed);
    const std::uint32_t end = start + mLength.load(std::memory_order_relaxed);
    const std::uint32_t fadeIn = mFadeLength[kFadeIn].load(std::memory_order_relaxed);
    const std::uint32_t fadeOut = mFadeLength[kFadeOut].load(std::memory_order_relaxed);
    const std::uint32_t inEnd = start + fadeIn;
    // The min keeps the subtraction from wrapping when the fade-out is longer than the range.
    const std::uint32_t outStart = end - std::min(fadeOut, end - start);
    // With the fade-out starting at 800, 100 frames from 700 end just before it and take the short
    // way; from 701 they do not.
    const bool touchesFades = inSourcePosition < inEnd || inSourcePosition + inFrames > outStart;
    if (!touchesFades) {
        if (gain != 1.0f)
            for (std::uint16_t c = 0; c < inChannels; ++c)
                for (std::uint32_t f = 0; f < inFrames; ++f)
                    ioBuffers[c][f] *= gain;
        return;
    }
    for (std::uint32_t f = 0; f < inFrames; ++f) {
        // The envelope already contains the gain, so it must not be multiplied in again.
        const float g = GetEnvelopeGainAt(inSourcePosition + f);
        for (std::uint16_t c = 0; c < inChannels; ++c)
            ioBuffers[c][f] *= g;
    }
}

OSStatus CPlayListRegion::FillAudioBuffers(std::int32_t inPosition, float** ioBuffers, std::uint16_t inChannels,
                                           std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd,
                                           float inSampleRate, std::uint8_t inChainMode)
{
    if (outProduced != nullptr)
        *outProduced = 0;
    // Gives up at once instead of waiting, leaving the output untouched. The reader stays in until
    // the method returns, because the fade curves are used further down.
    StRealTimeTryReader reader(GetGuard());
    if (!reader.Entered())
        return kStatusLocked;
    if (inFrames == 0)
        return kStatusNoErr;
    const std::uint32_t capacity = GetStreamingBufferFrames();
    if (!IsInitialized() || capacity == 0)
        return kStatusBuffersNotReady;
    // Written as a negated comparison so that a NaN rate is refused too.
    if (inChannels == 0 || !(inSampleRate > 0.0f) || ioBuffers == nullptr || ioBuffers[0] == nullptr)
        return kStatusBadArgument;
    // Two channels at most are filled; further ones stay as they are.
    const auto channels = static_cast<std::uint16_t>(std::min<std::uint16_t>(inChannels, 2));
    if (channels == 2 && ioBuffers[1] == nullptr)
        return kStatusBadArgument;
    // A region that is off or has no file is no error: nothing is written and outProduced stays 0.
    if (!IsAudioGeneratorOn() || mAudioFile == nullptr)
        return kStatusNoErr;

    const std::int64_t position = inPosition;
    const std::int64_t length = mLength.load(std::memory_order_relaxed);
    // The same holds for a block wholly before or after the region.
    if (position + static_cast<std::int64_t>(inFrames) <= 0 || position >= length)
        return kStatusNoErr;
    std::int64_t relative = position;
    std::uint32_t outOffset = 0;
    std::int64_t wanted = inFrames;
    // A block that begins before the region fills only its tail: position -100 with 512 frames
    // skips 100 output frames and takes 412 from the region's start.
    if (position < 0) {
        outOffset = static_cast<std::uint32_t>(-position);
        wanted = position + inFrames;
        relative = 0;
    }
    // Limited by the rest of the region and by the streaming buffers: at 900 in a region of 1000
    // frames, 100 remain.
    wanted = std::min<std::int64_t>({wanted, length - relative, capacity});
    if (wanted <= 0)
        return kStatusNoErr;
    const auto frames = static_cast<std::uint32_t>(wanted);
    const auto readPosition = static_cast<std::uint32_t>(mStart.load(std::memory_order_relaxed) + relative);

    // Both channels are read even for mono output, since the chain is given two.
    float* read[2] = {ReadBuffer(0), ReadBuffer(1)};
    std::fill(read[0], read[0] + frames, 0.0f);
    std::fill(read[1], read[1] + frames, 0.0f);
    // The region's chain delays what it is given: its input is read that
    // far ahead, so that its output lines up with the region.
    const std::uint32_t latency = GetActiveChainLatency();
    const std::uint64_t ahead = static_cast<std::uint64_t>(readPosition) + latency;
    const std::uint64_t regionEnd = static_cast<std::uint64_t>(mStart.load(std::memory_order_relaxed)) + length;
    auto readFrames = frames;
    if (latency > 0 && ahead < regionEnd)
        readFrames = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, regionEnd - ahead));
    unsigned long delivered = 0;
    // The sum was formed in 64 bits; cutting it at the top keeps a position from wrapping round to
    // the start of the file.
    const auto readAt = static_cast<std::uint32_t>(std::min<std::uint64_t>(ahead, UINT32_MAX));
    // The status is held until the return, so that chain, gain and copying still run on whatever
    // arrived.
    const OSStatus status = inChainMode != 0
                                ? mAudioFile->ReadASync(read, 2, readFrames, &delivered, readAt, 0, 1)
                                : mAudioFile->ReadSync(read, 2, readFrames, &delivered, readAt, 0, 1);
    // A short read leaves zeros: the block keeps its length and its place.
    if (CAudioInsertChain* chain = GetAudioSendsManager();
        chain != nullptr && IsSendsManagerOn() && chain->WillProcessAudioBuffers()) {
        // The chain writes to separate buffers, copied back only on success; if it fails, the
        // samples read go on unprocessed.
        float* effected[2] = {EffectBuffer(0), EffectBuffer(1)};
        std::uint32_t produced = frames;
        if (chain->ProcessAudioBuffersASync(readPosition, read, effected, 2, frames, frames, &produced, 0,
                                            inSampleRate) == kStatusNoErr) {
            std::copy(effected[0], effected[0] + frames, read[0]);
            std::copy(effected[1], effected[1] + frames, read[1]);
            delivered = produced;
        }
    }
    // Comes after the chain, so the fades shape the processed sound. It takes readPosition and not
    // the position read ahead, because the chain's delay has brought the output back to it.
    ApplyGainAndFades(read, channels, frames, readPosition);
    float left = 1.0f, right = 1.0f;
    GetChannelGain(&left, &right);
    if (left != 1.0f || (channels == 2 && right != 1.0f))
        ApplyChannelGains(read, channels, frames);
    for (std::uint16_t c = 0; c < channels; ++c) {
        // Frames before outOffset belong to the time before the region and stay untouched.
        float* out = ioBuffers[c] + outOffset;
        if (inAdd != 0)
            for (std::uint32_t f = 0; f < frames; ++f)
                out[f] += read[c][f];
        else
            std::copy(read[c], read[c] + frames, out);
    }
    // Measured on the region's own samples after all gains, not on the mix in ioBuffers.
    SetLastVMeterLevels(read, channels, frames);
    // Counts what file or chain delivered, not what was written: a read of 300 out of 512 without
    // a chain reports 300, though 512 frames went out with zeros at the end.
    if (outProduced != nullptr)
        *outProduced = static_cast<std::uint32_t>(delivered);
    // Running into the end of the play range is normal here, as the missing frames are already
    // silence.
    return status == kStatusEndOfPlayRange ? kStatusNoErr : status;
}

// The command decides which type inParam must point to; nothing checks it. A null inParam mostly
// does nothing and succeeds, but kRegionCmdSetFade answers an error and kRegionCmdPrepare takes it
// as position 0.
OSStatus CPlayListRegion::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kRegionCmdSetName:
        if (inParam != nullptr)
            SetItemName(*static_cast<CXString*>(inParam));
        return kStatusNoErr;
    case kRegionCmdSetComment:
        if (inParam != nullptr)
            SetItemComment(*static_cast<CXString*>(inParam));
        return kStatusNoErr;
    case kRegionCmdSetFade: {
        if (inParam == nullptr)
            return kStatusNilPointer;
        const auto* prms = static_cast<const CAudioTrackItemFadePrms*>(inParam);
        const std::int32_t side = prms->GetFadeID();
        // An unknown fade ID is logged and then passed over without an error, before the ID is
        // used as an index.
        if (side != static_cast<std::int32_t>(kFadeIn) && side != static_cast<std::int32_t>(kFadeOut)) {
            DoErrorDebug("CPlayListRegion: a fade that is neither fade-in nor fade-out", kStatusUnknownFade);
            return kStatusNoErr;
        }
        Fade fade;
        if (const OSStatus status = FadeFromItemPrms(*prms, &fade); status != kStatusNoErr)
            return status;
        return DoSetItemFade(static_cast<std::uint32_t>(side), fade);
    }
    case kRegionCmdSetLength:
        return inParam == nullptr ? kStatusNoErr
                                  : DoSetItemLocation(mStart.load(), *static_cast<std::uint32_t*>(inParam));
    case kRegionCmdTrimStart:
        // Both trim commands write the delta really applied back through inParam.
        return inParam == nullptr ? kStatusNoErr : DoTrimItemStart(static_cast<std::int32_t*>(inParam));
    case kRegionCmdTrimEnd:
        return inParam == nullptr ? kStatusNoErr : DoTrimItemEnd(static_cast<std::int32_t*>(inParam));
    case kRegionCmdSetGain:
        return inParam == nullptr ? kStatusNoErr : DoSetTrackGain(*static_cast<float*>(inParam));
    case kRegionCmdPrepare:
        return DoPrepareIOLatencyBuffers(inParam == nullptr ? 0 : *static_cast<std::int32_t*>(inParam));
    case kRegionCmdSetFadeInLength:
        return inParam == nullptr ? kStatusNoErr
                                  : DoSetItemFadeLength(kFadeIn, *static_cast<std::uint32_t*>(inParam));
    case kRegionCmdSetFadeOutLength:
        return inParam == nullptr ? kStatusNoErr
                                  : DoSetItemFadeLength(kFadeOut, *static_cast<std::uint32_t*>(inParam));
    default:
        return CAudioFilePlayer::DoCommandSelf(inMessage, inParam);
    }
}
