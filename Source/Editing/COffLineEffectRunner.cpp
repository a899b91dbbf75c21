/*
 * Runs an off-line edit over a selection: audio is read from a source file in blocks, passed
 * through an effect or an algorithm and written to a destination file, and the number of frames
 * written is the result. RunOffLineEffect hands the request to Run, which picks one method by
 * operation code and kind of effect. The methods share one course: check the record, size the
 * buffers, then read, process and write block by block at the running count w. Failures are thrown
 * inside the lambda given to Guarded; the out count is cleared first and filled in just before the
 * return.
 */
#include "COffLineEffectRunner.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "CAFProcessorOpPrms.h"
#include "CAlgorithmInPlace.h"
#include "CAudioEffect.h"
#include "CAudioFile.h"
#include "CAudioFileProcessor.h"
#include "CAudioSelection.h"
#include "CCrossFadePasteLengths.h"
#include "CEditParameters.h"
#include "CNumericalUtilities.h"
#include "LException.h"
#include "ProcessorBlocks.h"
#include "StatusCodes.h"

using namespace afproc;

namespace {

constexpr const char* kEffxFailed = "CAudioFile::DoProcessEffxNotInPlace() failed";
constexpr const char* kOffLineFailed = "CAudioFile::DoProcessOffLineEffx() failed";

// Pointers into a block at a frame offset.
std::vector<float*> Offset(float** inBuffers, std::uint32_t inChannels, std::uint32_t inOffset)
{
    // New pointers in an array of their own, so the caller's array keeps pointing at frame 0 while
    // the pieces move on.
    std::vector<float*> out(inChannels);
    for (std::uint32_t c = 0; c < inChannels; ++c)
        out[c] = inBuffers[c] + inOffset;
    return out;
}

// One processing call of an effect, split so that no call takes or gives
// more than its work buffers hold. Answers the frames produced.
std::uint32_t CallEffect(CAudioIOProcessor& inEffect, std::uint32_t inPosition, float** inInput, std::uint32_t inInChannels,
                         float** outOutput, std::uint32_t inChannels, std::uint32_t inFrames, std::uint32_t inWanted,
                         double inRatio, float inRate)
{
    const std::uint32_t cap = COffLineEffectRunner::kMaxCallFrames;
    // An expanding effect gives more than it takes, so the input piece shrinks until its output
    // fits as well. With a cap of 1000 and ratio 2.0, 1200 frames in and 2400 wanted run as pieces
    // of 500, 500 and 200, asking for 1000, 1000 and 400.
    const std::uint32_t pieceIn =
        inRatio > 1.0 ? std::max<std::uint32_t>(1, static_cast<std::uint32_t>(cap / inRatio)) : cap;
    std::uint32_t produced = 0;
    std::uint32_t done = 0;
    // The test stands at the end, so a call with no input frames still reaches the effect once.
    do {
        const std::uint32_t frames = std::min(pieceIn, inFrames - done);
        const bool last = done + frames >= inFrames;
        // The inner min keeps the subtraction from wrapping. Only the last piece may ask for
        // everything still missing, which picks up the rounding and the short answers of the
        // pieces before it, as far as the cap allows.
        std::uint32_t wanted = inWanted - std::min(inWanted, produced);
        if (!last)
            wanted = std::min(wanted, static_cast<std::uint32_t>(std::lround(frames * inRatio)));
        wanted = std::min(wanted, cap);
        auto in = Offset(inInput, inInChannels, done);
        auto out = Offset(outOutput, inChannels, produced);
        std::uint32_t got = 0;
        LException::ThrowIfError(inEffect.ProcessAudioBuffersSync(inPosition + done, in.data(), out.data(),
                                                                  static_cast<std::uint16_t>(inChannels), frames,
                                                                  wanted, &got, 0, inRate));
        // An effect that reports more than it was asked for is held to wanted, so produced cannot
        // pass inWanted and the next piece joins straight on to this one.
        produced += std::min(got, wanted);
        done += frames;
    } while (done < inFrames);
    return produced;
}

// Sends the turn-on command only to an effect that is off; one already running gets no second
// command.
void SwitchOn(CAudioIOProcessor& inEffect)
{
    if (!inEffect.IsAudioGeneratorOn()) {
        std::uint32_t on = 1;
        inEffect.DoCommand(kAGCmdTurnOn, &on);
    }
}

// A plain delay line per channel that keeps the unprocessed signal in step
// with an effect's latency.
class DryDelay {
public:
    // The lines start with zeros, so the first inDelay frames out are silence: with a delay of 3,
    // the input 1, 2, 3, 4 gives 0, 0, 0, 1. With a delay of 0 the lines are empty and the signal
    // passes straight through.
    DryDelay(std::uint32_t inChannels, std::uint32_t inDelay)
        : mLines(inChannels, std::vector<float>(inDelay, 0.0f)), mDelay(inDelay)
    {
    }
    // inFrames frames in; out (may be null) receives the delayed frames.
    void Process(float** inInput, float** outOutput, std::uint32_t inFrames)
    {
        for (std::size_t c = 0; c < mLines.size(); ++c) {
            std::vector<float>& line = mLines[c];
            // Every channel starts from the same slot. mAt moves on only after the channel loop,
            // or the second channel would run out of step with the first.
            std::uint32_t at = mAt;
            for (std::uint32_t i = 0; i < inFrames; ++i) {
                const float x = inInput[c][i];
                float y = x;
                if (mDelay != 0) {
                    // The old frame leaves its slot before the new one goes in, which makes the
                    // delay exactly mDelay frames.
                    y = line[at];
                    line[at] = x;
                    at = at + 1 == mDelay ? 0 : at + 1;
                }
                if (outOutput != nullptr)
                    outOutput[c][i] = y;
            }
        }
        // Added in 64 bits, since a 32-bit sum could wrap and land on the wrong slot.
        if (mDelay != 0)
            mAt = static_cast<std::uint32_t>((mAt + static_cast<std::uint64_t>(inFrames)) % mDelay);
    }

private:
    std::vector<std::vector<float>> mLines;
    std::uint32_t mDelay;
    // Slot of the oldest frame, the next to be given out and overwritten. Below mDelay, or 0
    // without a delay.
    std::uint32_t mAt = 0;
};

// The start of every runner: the out count cleared, the files and the
// record of its type present ('nilP' otherwise).
template <class Record>
Record& Begin(std::uint32_t* outFrames, CAudioFile* inSource, CAudioFile* inDest, CEditParameters* inPrms)
{
    // Checked and cleared before anything else, so a run that fails later leaves a count of 0 and
    // not the caller's old value.
    LException::ThrowIfNil(outFrames);
    *outFrames = 0;
    LException::ThrowIfNil(inSource);
    LException::ThrowIfNil(inDest);
    // The cast gives null for a missing record as well as for one of another type, so both end in
    // the same error.
    return *LException::ThrowIfNil(dynamic_cast<Record*>(inPrms));
}

// The channel count that source and destination share: -9379 when they
// differ, 2397 for none or more than two.
std::uint32_t SameChannels(CAudioFile* inSource, CAudioFile* inDest)
{
    const std::uint32_t channels = inSource->GetNumOfChannels();
    if (channels != inDest->GetNumOfChannels())
        LException::Throw(kStatusChannelsMismatch);
    if (channels == 0 || channels > 2)
        LException::Throw(kStatusBadArgument);
    return channels;
}

// Reads a further file (the clipboard's audio of a paste, a mix or a
// replace) in the channel count of the file it goes into, converted as a
// paste converts it: a one-channel file fills every channel, two channels
// going into one are mixed down. Other layouts are refused with -9379.
class ConvertingReader {
public:
    // mReader is declared before mRead and so is built before it; mRead's size depends on the
    // reader's channel count. The scratch block gets no frames when the counts agree, because Read
    // then goes straight to the caller's buffers.
    ConvertingReader(CAudioFile* inFile, std::uint32_t inChannels, std::uint32_t inMaxFrames)
        : mReader(inFile, inMaxFrames), mChannels(inChannels),
          mRead(mReader.Channels(), mReader.Channels() != inChannels ? inMaxFrames : 0)
    {
        const std::uint32_t own = mReader.Channels();
        if (own == 0 || (own != inChannels && own != 1 && !(own == 2 && inChannels == 1)))
            LException::Throw(kStatusChannelsMismatch);
    }
    std::uint32_t Frames() const { return mReader.Frames(); }
    // As BlockReader::Read, into inChannels buffers.
    std::uint32_t Read(std::uint64_t inFrame, std::uint32_t inFrames, float** outBuffers)
    {
        if (mReader.Channels() == mChannels)
            return mReader.Read(inFrame, inFrames, outBuffers);
        // Only the frames really read are converted. Beyond got, the caller's buffers keep what
        // they held, so a caller that needs silence there clears them first.
        const std::uint32_t got = mReader.Read(inFrame, inFrames, mRead.Get());
        if (got > 0)
            LException::ThrowIfError(CNumericalUtilities::MixBufferArray(
                mRead.Get(), outBuffers, got, mReader.Channels(), mChannels,
                CNumericalUtilities::kMixConvertChannels, CNumericalUtilities::GetMixUseNormalization()));
        return got;
    }

private:
    BlockReader mReader;
    std::uint32_t mChannels;
    FloatBlock mRead;
};

// The runners divide by the block length and size their buffers from it, so 0 and overlong values
// are refused with kStatusBadArgument before either happens.
std::uint32_t CheckedBufferLength(const CEPrmsProcessEffx& inPrms)
{
    if (inPrms.mBufferLength == 0 || inPrms.mBufferLength > COffLineEffectRunner::kMaxBufferLength)
        LException::Throw(kStatusBadArgument);
    return inPrms.mBufferLength;
}

// The effect's off-line ratio; a processor that is no effect (an effect
// chain) keeps the length.
double CheckedRatio(const CAudioEffect* inEffect)
{
    const double ratio = inEffect != nullptr ? inEffect->GetOffLineIORatio() : 1.0;
    // Block lengths are divided by the ratio and result lengths multiplied by it, so zero,
    // negative, infinite and not-a-number values must stop here. 64.0 itself still passes.
    if (!std::isfinite(ratio) || ratio <= 0.0 || ratio > 64.0)
        LException::Throw(kStatusBadArgument);
    return ratio;
}

// Rounds down and clamps. Converting a double outside the 32-bit range is undefined, so values at
// or below 0 give 0 and huge ones give 4294967295.
std::uint32_t Truncated(double inValue)
{
    return inValue <= 0.0 ? 0u : static_cast<std::uint32_t>(std::min(inValue, 4294967295.0));
}

// The length of N frames at the ratio R. A ratio made from two lengths (the
// time-stretching sheet's new length over the old one, inverted by the
// effect) comes back a few units in the last place off, so a product within
// a hair of a whole frame is that frame rather than the one below it.
std::uint32_t ResultFrames(double inRatio, std::uint32_t inFrames)
{
    const double exact = inRatio * static_cast<double>(inFrames);
    const double nearest = std::round(exact);
    // A product of 47999.9999999999 lies within the tolerance of 0.000048 and becomes 48000, while
    // 5 frames at 1.5 make 7.5, which is no near miss and becomes 7. The max with 1.0 keeps the
    // tolerance from shrinking to nothing for tiny products.
    return Truncated(std::fabs(exact - nearest) <= 1e-9 * std::max(1.0, nearest) ? nearest : exact);
}

// Hands a result of the wrong length to ApplyOutXFade together with the length expected, and takes
// over the count that comes back. An empty result, which has no audio to fade, and one of the
// right length are left alone.
void CorrectLength(CAudioFileProcessor& ioProcessor, CAudioFile* inSource, CAudioFile* inDest, std::uint32_t& ioWritten,
                   std::uint32_t inExpected, std::uint32_t inB, std::uint32_t inN, std::uint32_t inSelectionEnd,
                   std::uint8_t inIntoEdit)
{
    if (ioWritten == 0 || ioWritten == inExpected)
        return;
    // One block, plus whatever is missing when the result is short, but no more than was written
    // or selected. For a selection of 10000 at ratio 1 and blocks of 512, 9000 written frames give
    // 512 + 1000 = 1512, and 10200 written frames give 512.
    std::uint32_t xfade = inB + (inExpected > ioWritten ? inExpected - ioWritten : 0);
    xfade = std::min({xfade, ioWritten, inN});
    std::uint32_t written = ioWritten;
    LException::ThrowIfError(ioProcessor.ApplyOutXFade(inSource, inDest, ioWritten, inSelectionEnd, xfade, inExpected,
                                                       &written, inIntoEdit));
    ioWritten = written;
}

} // namespace

OSStatus RunOffLineEffect(CAudioFileProcessor* inProcessor, std::int32_t inCode, CAFProcessorOpPrms* inBlock,
                          std::uint32_t* outFrames)
{
    // Answered before the dereference that makes the runner. The other pointers are checked in Run
    // and in the methods behind it.
    if (inProcessor == nullptr)
        return kStatusNilPointer;
    COffLineEffectRunner runner(*inProcessor);
    return runner.Run(inCode, inBlock, outFrames);
}

// Picks the method by inCode and, for an off-line effect, also by the record's mEffxKind. The two
// algorithm codes are taken out first, because they need only mDirectWrite from the base record
// and leave the check of its type to DoAlgorithmInPlace.
OSStatus COffLineEffectRunner::Run(std::int32_t inCode, CAFProcessorOpPrms* inBlock, std::uint32_t* outFrames)
{
    if (outFrames == nullptr || inBlock == nullptr)
        return ToShortStatus(kErrNilPointer);
    *outFrames = 0;
    CAudioFile* source = inBlock->GetSource(0);
    CAudioFile* dest = inBlock->GetDestination(0);
    if (inCode == CAudioFileProcessor::kOpCodeAlgorithmInPlace || inCode == CAudioFileProcessor::kOpCodeDevelopment) {
        CEditParameters* algorithm = inBlock->GetEditParameters();
        // A null record is let through on purpose of the test here: DoAlgorithmInPlace clears the
        // count and then raises the nil error for it.
        const std::uint8_t intoEdit = algorithm != nullptr && algorithm->mDirectWrite != 0 ? 0 : 1;
        return DoAlgorithmInPlace(source, dest, algorithm, outFrames, intoEdit);
    }
    auto* prms = dynamic_cast<CEPrmsProcessEffx*>(inBlock->GetEditParameters());
    if (prms == nullptr)
        return kStatusBadArgument;
    // The writer's edit flag is the reverse of mDirectWrite. The two plain effect codes below do
    // not use it and pass fixed flags.
    const std::uint8_t intoEdit = prms->mDirectWrite != 0 ? 0 : 1;
    switch (inCode) {
    case CAudioFileProcessor::kOpCodeProcessEffx:
        return DoProcessEffx(source, dest, prms, outFrames, 1, 1);
    case CAudioFileProcessor::kOpCodeProcessEffxIntoFile:
        // Both flags off: the writer does not write into an edit, no dry signal is kept, and the
        // channel that was not selected is not put back.
        return DoProcessEffx(source, dest, prms, outFrames, 0, 0);
    case CAudioFileProcessor::kOpCodeOfflineEffect:
        switch (prms->mEffxKind) {
        case CEPrmsProcessEffx::kEffxKindEffect:
            return DoProcessEffx(source, dest, prms, outFrames, intoEdit, 1);
        case CEPrmsProcessEffx::kEffxKindXFadeLoop:
            return DoXFadeLoop(source, dest, prms, outFrames, intoEdit);
        case CEPrmsProcessEffx::kEffxKindMultiFile:
            return DoMultiAudioFileEffx(source, dest, prms, outFrames, intoEdit);
        case CEPrmsProcessEffx::kEffxKindTimeStretch:
            return DoTimeStretching(source, dest, prms, outFrames, intoEdit);
        default:
            return kStatusBadArgument;
        }
    case CAudioFileProcessor::kOpCodeXPaste:
        return DoXPaste(source, dest, prms, outFrames, intoEdit);
    default:
        return kStatusUnsupported;
    }
}

// Runs an effect or an effect chain over the selection in three stages: a latency fill whose
// output is dropped, the main blocks, and a tail of silence that brings out the frames held back.
// inDryPath keeps the unprocessed signal in step, so that a stereo file edited on one channel gets
// its other channel back unprocessed.
OSStatus COffLineEffectRunner::DoProcessEffx(CAudioFile* inSource, CAudioFile* inDest, CEditParameters* inPrms,
                                             std::uint32_t* outFrames, std::uint8_t inIntoEdit,
                                             std::uint8_t inDryPath)
{
    return Guarded(kEffxFailed, [&]() -> OSStatus {
        auto& prms = Begin<CEPrmsProcessEffx>(outFrames, inSource, inDest, inPrms);
        const CAudioSelection& selection = *LException::ThrowIfNil(prms.mSelection);
        if (selection.GetEnd() < selection.GetStart())
            LException::Throw(kErrAssertion);
        const std::uint32_t srcChannels = inSource->GetNumOfChannels();
        const std::uint32_t dstChannels = inDest->GetNumOfChannels();
        if (srcChannels == 0 || dstChannels == 0)
            LException::Throw(kErrAssertion);
        if (std::max(srcChannels, dstChannels) > 2)
            LException::Throw(kStatusBadArgument);
        // An effect, or a processor that is none (an effect chain).
        CAudioIOProcessor& effect = prms.mEffect != nullptr ? static_cast<CAudioIOProcessor&>(*prms.mEffect)
                                                            : *LException::ThrowIfNil(prms.mProcessor);
        const std::uint32_t B = CheckedBufferLength(prms);

        // Sent before the ratio and the latency are asked for, so both are read in the state in
        // which the run starts.
        effect.DoCommand(kAIOPCmdResetBeforeOffLine, nullptr);
        const double R = CheckedRatio(prms.mEffect);
        // Plug-ins get their idle call between blocks; a chain idles its own.
        auto idle = [&prms] {
            if (prms.mEffect != nullptr)
                prms.mEffect->DoCommand(kEffCmdIdle, nullptr);
        };
        const std::uint32_t L = effect.GetIOLatency();
        const std::uint32_t start = selection.GetStart();
        const std::uint32_t N = selection.GetSelectionLength();
        const std::uint32_t E = ResultFrames(R, N);
        // b frames in should give B frames out: B 4096 at ratio 1.5 makes b 2731. It must be at
        // least 1, since the block counts are divided by it.
        const std::uint32_t b = R != 1.0 ? std::max<std::uint32_t>(1, Truncated(std::round(B / R))) : B;
        const std::uint32_t frames = std::max(B, b) + 1;
        FloatBlock input(2, frames);
        FloatBlock output(2, std::max(frames, B) + 1);
        FloatBlock dry(2, frames);
        const float fs = static_cast<float>(inSource->GetSamplingFreq());
        const std::uint16_t code = selection.GetChannel();
        // For one channel of a stereo destination the effect runs with a single channel, on buffer
        // 0. prepare brings a selected right channel into that buffer, and restoreChannel carries
        // the answer back.
        const bool oneChannel = inDryPath != 0 && dstChannels > 1 && (code == kChannelLeft || code == kChannelRight);
        const std::uint32_t Ce = oneChannel ? 1 : dstChannels;
        const bool restore = inDryPath != 0 && srcChannels == 2 && dstChannels == 2;
        // Delayed by the effect's own latency, so that a restored channel lines up with the
        // processed one.
        DryDelay delay(2, L);
        SwitchOn(effect);

        BlockReader reader(inSource, frames);
        BlockWriter writer(inDest, std::max(frames, B) + 1, inIntoEdit, 0);
        ProgressRun progress(mProcessor, N / b, "Processing Effect...", "Blocks to process:");

        auto prepare = [&](std::uint32_t n) {
            if (dstChannels == 2 && srcChannels == 2 && code != kChannelBoth) {
                // Copies the selected channel over the other, so buffer 0 holds it whichever side
                // was chosen. This overwrites the other channel's input, which is why the dry
                // signal has to be taken before each call of prepare.
                const std::uint32_t from = code == kChannelLeft ? 0 : 1;
                std::copy_n(input[from], n, input[1 - from]);
            }
        };
        auto restoreChannel = [&](std::uint32_t n) {
            if (!restore)
                return;
            if (code == kChannelLeft) {
                std::copy_n(dry[1], n, output[1]);
            } else if (code == kChannelRight) {
                // The effect's answer stands in output 0 and must move to the right channel before
                // the dry left channel overwrites it.
                std::copy_n(output[0], n, output[1]);
                std::copy_n(dry[0], n, output[0]);
            }
        };
        auto clearInput = [&](std::uint32_t n) {
            for (std::uint32_t c = 0; c < 2; ++c)
                std::fill_n(input[c], n, 0.0f);
        };
        const std::uint64_t end = selection.GetEnd();
        std::uint64_t p = start;
        std::uint32_t w = 0;
        // Reads up to n frames at p (within the file); the rest stays silent.
        auto read = [&](std::uint32_t n) { return p < reader.Frames() ? reader.Read(p, n, input.Get()) : 0u; };

        // Latency fill: the effect's first L output frames are thrown away.
        if (L != 0) {
            // With ratio 1, B 512 and L 1000, c1 is 1 and q1 is 488: one whole block and one of
            // 488 frames go in, and p moves on by 1000.
            const std::uint32_t c1 = L / B;
            const std::uint32_t q1 = L % B;
            const std::uint32_t e1 = Truncated(R * q1);
            for (std::uint32_t pass = 0; pass <= c1; ++pass) {
                clearInput(b);
                const std::uint32_t count = pass < c1 ? b : q1;
                const std::uint32_t wanted = pass < c1 ? B : e1;
                if (count == 0)
                    continue;
                read(count);
                // Nothing is written yet, so the line only takes these frames in and hands them
                // out later as the dry signal of the blocks that are written.
                if (inDryPath != 0)
                    delay.Process(input.Get(), nullptr, count);
                prepare(count);
                CallEffect(effect, static_cast<std::uint32_t>(p), input.Get(), Ce, output.Get(), Ce, count, wanted, R,
                           fs);
                idle();
                // Moves on by the frames asked for, even where the file has ended and read found
                // nothing, because the effect was fed silence in their place.
                p += count;
            }
        }

        // What the blocks ask of the effect in all: a padded last block
        // must add nothing to the result.
        std::uint64_t planned = 0;
        auto writeBlock = [&](std::uint32_t n, std::uint32_t wanted) {
            if (inDryPath != 0) {
                if (L == 0) {
                    for (std::uint32_t c = 0; c < 2; ++c)
                        std::copy_n(input[c], n, dry[c]);
                } else {
                    delay.Process(input.Get(), dry.Get(), n);
                }
            }
            prepare(n);
            const std::uint32_t produced = CallEffect(effect, static_cast<std::uint32_t>(p), input.Get(), Ce,
                                                      output.Get(), Ce, n, wanted, R, fs);
            restoreChannel(std::min(n, produced));
            // Frames beyond the plan are dropped, and w counts only those kept. For ratio 1, N
            // 10000, L 1000 and B 512, the padded last main block brings w to 9216 and the first
            // tail pass to 9728, which leaves room for 272 of the last 488 frames.
            const std::uint64_t room = planned > w ? planned - w : 0;
            const auto kept = static_cast<std::uint32_t>(std::min<std::uint64_t>(produced, room));
            writer.Write(w, kept, output.Get());
            w += kept;
            p += n;
            idle();
        };

        // Latency tail: silence flushes what the effect still holds.
        const std::uint32_t c3 = L / B;
        // A selection shorter than the remainder limits it: N 300 with L 1000 and B 512 gives q3
        // 300 and not 488.
        const std::uint32_t q3 = std::min(L % B, N);
        const std::uint32_t e3 = Truncated(R * q3);
        // The tail's share of the plan; the main blocks add theirs below, before the first block
        // is written. For ratio 1, N 10000, L 1000 and B 512, the tail is 512 + 488 and the main
        // part 17 * 512 + 296, in all 10000.
        if (L != 0)
            planned += static_cast<std::uint64_t>(c3) * B + e3;

        // Main blocks. An effect with a latency works in whole blocks (the
        // grain shifters count their calls): a short last block would cut its
        // grain and make the result jump, so it gets a whole block padded with
        // silence, and the frames answering the padding are not written.
        if (p >= start && p - start <= N) {
            // The fill has already used p - start frames of the selection. The condition above
            // keeps this from wrapping when a long latency carried p past the end; the tail alone
            // then supplies the result.
            const std::uint32_t M = N - static_cast<std::uint32_t>(p - start);
            const std::uint32_t c2 = M / b;
            const std::uint32_t q2 = M % b;
            const std::uint32_t e2 = Truncated(R * q2);
            planned += static_cast<std::uint64_t>(c2) * B + (q2 != 0 ? e2 : 0);
            const bool padLast = L != 0;
            // Runs c2 whole blocks and, if frames remain, one more of q2. A selection that divides
            // evenly gets no extra block.
            for (std::uint32_t k = 0; k < c2 || (k == c2 && q2 != 0); ++k) {
                const bool full = k < c2;
                const std::uint32_t want = full ? b : q2;
                clearInput(b);
                const std::uint32_t n = p < end ? read(want) : 0;
                // The file can end before the selection does. The main part then stops, the tail
                // still runs, and CorrectLength deals with the length.
                if (n == 0)
                    break;
                if (!full && padLast)
                    writeBlock(b, B);
                else
                    writeBlock(n, full ? B : e2);
                progress.Update(k + 1);
            }
        }

        // The silence of the tail goes through the delay line too, so the last dry frames come out
        // beside the effect's last ones.
        if (L != 0) {
            clearInput(b);
            for (std::uint32_t pass = 0; pass <= c3; ++pass) {
                const std::uint32_t count = pass < c3 ? b : q3;
                if (count == 0)
                    continue;
                clearInput(b);
                writeBlock(count, pass < c3 ? B : e3);
            }
        }
        progress.End();

        // Each block's length is rounded on its own and the effect may answer short, so w can end
        // up beside E, the length worked out from the whole selection.
        CorrectLength(mProcessor, inSource, inDest, w, E, B, N, selection.GetEnd(), inIntoEdit);
        *outFrames = w;
        return kStatusNoErr;
    });
}

// Stretches the selection to R times its length. Unlike DoProcessEffx it sends no silence after
// the last block: what the effect still holds is fetched from its output buffer, and the length is
// then corrected to E.
OSStatus COffLineEffectRunner::DoTimeStretching(CAudioFile* inSource, CAudioFile* inDest, CEditParameters* inPrms,
                                                std::uint32_t* outFrames, std::uint8_t inIntoEdit)
{
    return Guarded(kEffxFailed, [&]() -> OSStatus {
        auto& prms = Begin<CEPrmsProcessEffx>(outFrames, inSource, inDest, inPrms);
        const CAudioSelection& selection = *LException::ThrowIfNil(prms.mSelection);
        const std::uint32_t C = SameChannels(inSource, inDest);
        if (selection.GetEnd() < selection.GetStart())
            LException::Throw(kErrAssertion);
        CAudioEffect& effect = *LException::ThrowIfNil(prms.mEffect);
        const std::uint32_t B = CheckedBufferLength(prms);
        effect.DoCommand(kAIOPCmdClearHistory, nullptr);
        // The ratio set on the stretcher: its running I/O ratio answers 1.0
        // until the first block.
        const double R = CheckedRatio(&effect);
        const std::uint32_t N = selection.GetSelectionLength();
        const std::uint32_t E = ResultFrames(R, N);
        const std::uint32_t L = effect.GetIOLatency();
        const std::uint32_t b = std::max<std::uint32_t>(1, Truncated(std::round(B / R)));
        // The latency is counted in output frames here, so the input needed for it is the
        // remainder divided by R. With R 2.0, B 1000 and L 2500, b is 500, two fill passes ask for
        // 1000 frames each, and the remaining 500 take qIn 250 frames in.
        const std::uint32_t q = L % B;
        const std::uint32_t qIn = q != 0 ? std::max<std::uint32_t>(1, Truncated(std::ceil(q / R))) : 0;
        // Sized from the largest read and the largest output asked for.
        const std::uint32_t S = std::max({b, qIn, B, q}) + 1;
        FloatBlock input(C, S);
        FloatBlock output(C, S);
        const float fs = static_cast<float>(inSource->GetSamplingFreq());
        SwitchOn(effect);

        BlockReader reader(inSource, S);
        BlockWriter writer(inDest, S, inIntoEdit, 0);
        ProgressRun progress(mProcessor, N / b, "Applying the TimeStretching...", "Blocks to process:");
        const std::uint64_t end = selection.GetEnd();
        std::uint64_t p = selection.GetStart();
        std::uint32_t w = 0;
        auto readAt = [&](std::uint32_t n) {
            // Cleared before each read, so silence follows a short one. The fill passes rely on
            // this: they hand over a full block however few frames were read.
            input.Clear();
            return p < reader.Frames() ? reader.Read(p, n, input.Get()) : 0u;
        };

        // The output of the fill is dropped. p moves on only by the frames really read, and the
        // main blocks carry on from there, not from the start of the selection.
        for (std::uint32_t pass = 0; L != 0 && pass < L / B; ++pass) {
            const std::uint32_t n = readAt(b);
            CallEffect(effect, static_cast<std::uint32_t>(p), input.Get(), C, output.Get(), C, b, B, R, fs);
            p += n;
        }
        if (q != 0) {
            const std::uint32_t n = readAt(qIn);
            CallEffect(effect, static_cast<std::uint32_t>(p), input.Get(), C, output.Get(), C, qIn, q, R, fs);
            p += n;
        }

        for (std::uint32_t k = 0;; ++k) {
            // A block that reaches the end exactly counts as the last, so no empty one follows.
            // For a selection from 0 to 1000, with b 500 and no latency, the block at 500 is the
            // last.
            const bool last = p + b >= end;
            const std::uint32_t want = last ? static_cast<std::uint32_t>(p < end ? end - p : 0) : b;
            const std::uint32_t n = want != 0 ? readAt(want) : 0;
            if (n == 0)
                break;
            // B frames are asked for even from a short last block; any surplus this brings is left
            // to CorrectLength.
            const std::uint32_t produced =
                CallEffect(effect, static_cast<std::uint32_t>(p), input.Get(), C, output.Get(), C, n, B, R, fs);
            writer.Write(w, produced, output.Get());
            w += produced;
            p += n;
            // Keeps the progress within the N / b blocks announced above.
            if (k <= N / b)
                progress.Update(k);
            if (last)
                break;
        }

        // Asked once, after the last block; the loop then fetches the frames in pieces of at most
        // B. An answer of 0 frames must end it, or offset would stand still and the loop would not
        // finish.
        const std::uint32_t F = effect.GetNumOfFramesOnBufferOut();
        for (std::uint32_t offset = 0; offset < F;) {
            const std::uint32_t count = std::min(B, F - offset);
            std::uint32_t got = 0;
            LException::ThrowIfError(effect.GetAudioBufferOut(output.Get(), static_cast<std::uint16_t>(C), count,
                                                              offset, &got));
            got = std::min(got, count);
            if (got == 0)
                break;
            writer.Write(w, got, output.Get());
            w += got;
            offset += got;
        }
        progress.End();

        CorrectLength(mProcessor, inSource, inDest, w, E, B, N, selection.GetEnd(), inIntoEdit);
        *outFrames = w;
        return kStatusNoErr;
    });
}

// Writes the loop from S to T K + 1 times in a row. In the first K rounds the last X frames go
// through the effect together with the X frames before S, so that each end can lead into the next
// start. With S 1000, T 5000, X 200 and K 2, frames 4800 to 5000 meet 800 to 1000, and 12000
// frames are written.
OSStatus COffLineEffectRunner::DoXFadeLoop(CAudioFile* inSource, CAudioFile* inDest, CEditParameters* inPrms,
                                           std::uint32_t* outFrames, std::uint8_t inIntoEdit)
{
    return Guarded(kOffLineFailed, [&]() -> OSStatus {
        auto& prms = Begin<CEPrmsFaderEffx>(outFrames, inSource, inDest, inPrms);
        const CAudioSelection& selection = *LException::ThrowIfNil(prms.mSelection);
        const std::uint32_t C = SameChannels(inSource, inDest);
        const std::uint32_t S = selection.GetStart();
        const std::uint32_t T = selection.GetEnd();
        const std::uint32_t X = prms.mXFadeLength;
        const std::uint32_t K = prms.mNumOfCycles;
        // S must not be below X, because the fade reads up to X frames before the loop start and p
        // - Lr would otherwise fall below 0.
        if (T < S || T > inSource->GetNumOfFrames() || S < X)
            LException::Throw(kErrAssertion);
        // An empty loop or zero repeats leaves nothing to do: no frame is written, and the
        // selection's own length is answered together with kStatusAlreadyOpen.
        if (S == T || K == 0) {
            *outFrames = T - S;
            return kStatusAlreadyOpen;
        }
        CAudioEffect& effect = *LException::ThrowIfNil(prms.mEffect);
        // These blocks go to the effect without CallEffect and its splitting, so the block length
        // itself must stay within kMaxCallFrames.
        const std::uint32_t B = std::min(CheckedBufferLength(prms), kMaxCallFrames);
        const std::uint32_t Lr = T - S;
        FloatBlock input(2 * C, B);
        FloatBlock output(C, B);
        // The effect gets one array of 2 * C buffers: the end of the loop in the first C, the
        // audio before the loop start in the rest.
        std::vector<float*> second(input.Get() + C, input.Get() + 2 * C);
        const float fs = static_cast<float>(inSource->GetSamplingFreq());
        SwitchOn(effect);
        BlockReader reader(inSource, B);
        BlockWriter writer(inDest, B, inIntoEdit, 0);
        // Worked out in 64 bits and refused beyond 32, because the write position w is a 32-bit
        // count.
        const std::uint64_t total = (static_cast<std::uint64_t>(K) + 1) * Lr;
        if (total > 0xFFFFFFFFu)
            LException::Throw(kStatusBadArgument);
        ProgressRun progress(mProcessor, static_cast<std::uint32_t>(total / B), "Processing XFadeLoop...",
                             "Blocks to process:");
        std::uint32_t w = 0;
        std::uint32_t counter = 0;
        // Copies frames past the effect. Progress counts whole blocks only, here and in the fade,
        // through the same counter.
        auto copyPlain = [&](std::uint64_t inFrom, std::uint32_t inCount) {
            for (std::uint32_t done = 0; done < inCount;) {
                const std::uint32_t n = std::min(B, inCount - done);
                reader.ReadExact(inFrom + done, n, input.Get());
                writer.Write(w, n, input.Get());
                w += n;
                done += n;
                if (n == B)
                    progress.Update(counter++);
            }
        };
        for (std::uint32_t k = 0; k < K; ++k) {
            std::uint64_t p = S;
            // A fade as long as the loop or longer leaves no plain part, and is itself cut to the
            // loop's length below.
            if (X < Lr) {
                copyPlain(p, Lr - X);
                p += Lr - X;
            }
            const std::uint32_t fade = std::min(X, Lr);
            for (std::uint32_t done = 0; done < fade;) {
                const std::uint32_t n = std::min(B, fade - done);
                reader.ReadExact(p, n, input.Get());
                // One loop length back. At p = T - X this is S - X, the audio that leads into the
                // loop start.
                reader.ReadExact(p - Lr, n, second.data());
                std::uint32_t got = 0;
                LException::ThrowIfError(effect.ProcessAudioBuffersSync(static_cast<std::uint32_t>(p), input.Get(),
                                                                        output.Get(), static_cast<std::uint16_t>(C),
                                                                        n, n, &got, 0, fs));
                writer.Write(w, n, output.Get());
                w += n;
                p += n;
                done += n;
                if (n == B)
                    progress.Update(counter++);
            }
        }
        // The last round keeps its own end, which still matches the audio that follows T in the
        // source.
        copyPlain(S, Lr);
        progress.End();
        *outFrames = w;
        return kStatusNoErr;
    });
}

// Gives an effect the selection and F further files side by side. The buffers lie in groups of C,
// the source first and file f at C * (f + 1): with two channels and one file, 0 and 1 are the
// source, 2 and 3 the file. The result ends with the selection, however long the files are.
OSStatus COffLineEffectRunner::DoMultiAudioFileEffx(CAudioFile* inSource, CAudioFile* inDest, CEditParameters* inPrms,
                                                    std::uint32_t* outFrames, std::uint8_t inIntoEdit)
{
    return Guarded(kOffLineFailed, [&]() -> OSStatus {
        auto& prms = Begin<CEPrmsMultiAudioFileEffx>(outFrames, inSource, inDest, inPrms);
        const CAudioSelection& selection = *LException::ThrowIfNil(prms.mSelection);
        const std::uint32_t C = SameChannels(inSource, inDest);
        if (selection.GetEnd() < selection.GetStart())
            LException::Throw(kErrAssertion);
        CAudioEffect& effect = *LException::ThrowIfNil(prms.mEffect);
        const std::uint32_t B = std::min(CheckedBufferLength(prms), kMaxCallFrames);
        const std::uint32_t F = prms.GetNumOfAudioFiles();
        FloatBlock input(C * (F + 1), B);
        FloatBlock output(C, B);
        const float fs = static_cast<float>(inSource->GetSamplingFreq());
        SwitchOn(effect);
        BlockReader reader(inSource, B);
        BlockWriter writer(inDest, B, inIntoEdit, 0);
        std::vector<std::unique_ptr<ConvertingReader>> extras(F);
        // An empty slot keeps its place in the buffer layout and stays silent. A file whose
        // channels cannot be converted throws here and ends the run, unlike a failed read later
        // on.
        for (std::uint32_t f = 0; f < F; ++f)
            if (CAudioFile* extra = prms.GetAudioFileAt(f); extra != nullptr)
                extras[f] = std::make_unique<ConvertingReader>(extra, C, B);
        const std::uint32_t N = selection.GetSelectionLength();
        ProgressRun progress(mProcessor, N / B, "Processing Effect...", "Blocks to process:");
        std::uint32_t w = 0;
        std::uint32_t index = 0;
        for (std::uint32_t done = 0; done < N;) {
            const std::uint32_t want = std::min(B, N - done);
            const std::uint64_t p = static_cast<std::uint64_t>(selection.GetStart()) + done;
            // Gives silence to empty slots, to files that have ended and to the rest of a short
            // read; without it they would repeat the block before.
            input.Clear();
            const std::uint32_t n = reader.Read(p, want, input.Get());
            if (n == 0)
                break;
            for (std::uint32_t f = 0; f < F; ++f) {
                if (extras[f] == nullptr || done >= extras[f]->Frames())
                    continue;
                try {
                    // The further files start with their own frame 0 at the start of the
                    // selection, so they are read at done and not at p.
                    extras[f]->Read(done, want, input.Get() + C * (f + 1));
                } catch (const LException&) {
                    // A failed extra read leaves its stream silent.
                    for (std::uint32_t c = 0; c < C; ++c)
                        std::fill_n(input[C * (f + 1) + c], want, 0.0f);
                }
            }
            std::uint32_t got = 0;
            LException::ThrowIfError(effect.ProcessAudioBuffersSync(static_cast<std::uint32_t>(p), input.Get(),
                                                                    output.Get(), static_cast<std::uint16_t>(C), n, n,
                                                                    &got, 0, fs));
            got = std::min(got, n);
            writer.Write(w, got, output.Get());
            w += got;
            done += n;
            if (n == B)
                progress.Update(++index);
        }
        progress.End();
        *outFrames = w;
        return kStatusNoErr;
    });
}

// Builds the Lq frames of a cross-faded paste at P0. The effect gets the pasted audio together
// with the source from P0 on for the fade-in, alone in the middle, and with the source frames just
// before P0 for the fade-out. Both ends can thus fit the insertion point: the start carries on
// from the audio before P0, the end leads into the audio at P0.
OSStatus COffLineEffectRunner::DoXPaste(CAudioFile* inSource, CAudioFile* inDest, CEditParameters* inPrms,
                                        std::uint32_t* outFrames, std::uint8_t inIntoEdit)
{
    return Guarded(kOffLineFailed, [&]() -> OSStatus {
        auto& prms = Begin<CEPrmsMultiAudioFileEffx>(outFrames, inSource, inDest, inPrms);
        const CAudioSelection& selection = *LException::ThrowIfNil(prms.mSelection);
        const std::uint32_t C = SameChannels(inSource, inDest);
        CAudioEffect& effect = *LException::ThrowIfNil(prms.mEffect);
        CAudioFile* pasted = LException::ThrowIfNil(prms.GetAudioFileAt(0));
        // The effect has to offer its fade lengths through this second type. The cast gives null
        // when it does not, and the paste is refused.
        const auto* lengths = dynamic_cast<const CCrossFadePasteLengths*>(&effect);
        if (lengths == nullptr)
            return kStatusBadArgument;
        const std::uint64_t fadeIn = lengths->GetFadeInLength();
        const std::uint64_t fadeOut = lengths->GetFadeOutLength();
        const std::uint64_t P0 = selection.GetStart();
        const std::uint64_t sourceFrames = inSource->GetNumOfFrames();
        const std::uint64_t Lq = pasted->GetNumOfFrames();
        // Each fade must find its frames in the source, on its own side of P0, and both must fit
        // into the pasted audio without overlapping, or the middle length would wrap. P0 beyond
        // the source's end is caught before the subtraction that would wrap on it.
        if (P0 < fadeOut || P0 > sourceFrames || sourceFrames - P0 < fadeIn || Lq < fadeIn + fadeOut)
            return kStatusBadArgument;
        const std::uint32_t B = std::min(CheckedBufferLength(prms), kMaxCallFrames);
        FloatBlock input(3 * C, B);
        FloatBlock output(C, B);
        float** streamA = input.Get();
        float** streamB = input.Get() + C;
        float** streamC = input.Get() + 2 * C;
        const float fs = static_cast<float>(inSource->GetSamplingFreq());
        SwitchOn(effect);
        BlockReader sourceReader(inSource, B);
        ConvertingReader pastedReader(pasted, C, B);
        BlockWriter writer(inDest, B, inIntoEdit, 0);
        ProgressRun progress(mProcessor, static_cast<std::uint32_t>(Lq / B), "Processing the X-Paste...",
                             "Blocks to process:");
        std::uint64_t p = P0;
        std::uint64_t q = 0;
        std::uint32_t w = 0;
        std::uint32_t counter = 0;
        // kind 0 the fade-in, 1 the middle, 2 the fade-out.
        auto phase = [&](int inKind, std::uint64_t inFrames) {
            for (std::uint64_t done = 0; done < inFrames;) {
                const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(B, inFrames - done));
                // The middle phase reads neither source stream, so the fade-in's last block must
                // be gone from the buffers by then.
                input.Clear();
                // A short read leaves the rest of its stream silent.
                if (inKind == 0)
                    sourceReader.Read(p, n, streamA);
                // p stands Lq - fadeOut past P0 when the fade-out starts, so p - Lq runs from P0 -
                // fadeOut up to P0. With P0 5000, Lq 3000 and a fade-out of 300, p is 7700 and the
                // read starts at 4700.
                if (inKind == 2)
                    sourceReader.Read(p - Lq, n, streamC);
                pastedReader.Read(q, n, streamB);
                std::uint32_t got = 0;
                LException::ThrowIfError(effect.ProcessAudioBuffersSync(static_cast<std::uint32_t>(p), input.Get(),
                                                                        output.Get(), static_cast<std::uint16_t>(C),
                                                                        n, n, &got, 0, fs));
                writer.Write(w, n, output.Get());
                w += n;
                p += n;
                q += n;
                done += n;
                if (n == B)
                    progress.Update(++counter);
            }
        };
        // p, q and w carry on from one phase to the next, so the order of these calls is what
        // places the fades. Together they write Lq frames.
        phase(0, fadeIn);
        phase(1, Lq - fadeIn - fadeOut);
        phase(2, fadeOut);
        progress.End();
        *outFrames = w;
        return kStatusNoErr;
    });
}

// Runs an algorithm over the selection in fixed blocks of kBlockSamples; the record's buffer
// length plays no part. Source and destination may have different channel counts, one or two each,
// and the algorithm is told both.
OSStatus COffLineEffectRunner::DoAlgorithmInPlace(CAudioFile* inSource, CAudioFile* inDest, CEditParameters* inPrms,
                                                  std::uint32_t* outFrames, std::uint8_t inIntoEdit)
{
    return Guarded("CAudioFile::DoProcessSendEffx() failed", [&]() -> OSStatus {
        LException::ThrowIfNil(outFrames);
        *outFrames = 0;
        auto& prms = *LException::ThrowIfNil(dynamic_cast<CEPrmsAlgorithmInPlace*>(inPrms));
        LException::ThrowIfNil(inSource);
        LException::ThrowIfNil(inDest);
        const CAudioSelection& selection = *LException::ThrowIfNil(prms.mSelection);
        const std::uint32_t srcChannels = inSource->GetNumOfChannels();
        const std::uint32_t dstChannels = inDest->GetNumOfChannels();
        if (srcChannels > 2 || dstChannels > 2 || srcChannels == 0 || dstChannels == 0)
            LException::Throw(kStatusBadArgument);
        if (selection.GetEnd() < selection.GetStart())
            LException::Throw(kErrAssertion);
        CAlgorithmInPlace& algorithm = *LException::ThrowIfNil(prms.mAlgorithm);
        constexpr std::uint32_t kBlock = CAudioFileProcessor::kBlockSamples;
        FloatBlock input(2, kBlock);
        FloatBlock output(2, kBlock);
        BlockReader reader(inSource, kBlock);
        BlockWriter writer(inDest, kBlock, inIntoEdit, 0);
        const std::uint32_t N = selection.GetSelectionLength();
        ProgressRun progress(mProcessor, N / kBlock, "Processing Effx Sends...", "Blocks to process:");
        std::uint32_t w = 0;
        std::uint32_t index = 0;
        for (std::uint32_t done = 0; done < N;) {
            const std::uint32_t n = std::min(kBlock, N - done);
            reader.ReadExact(static_cast<std::uint64_t>(selection.GetStart()) + done, n, input.Get());
            std::uint32_t produced = 0;
            LException::ThrowIfError(algorithm.Process(input.Get(), output.Get(),
                                                       static_cast<std::uint16_t>(srcChannels), n,
                                                       static_cast<std::uint16_t>(dstChannels), &produced, 0,
                                                       nullptr));
            writer.Write(w, n, output.Get());
            w += n;
            done += n;
            if (n == kBlock)
                progress.Update(++index);
        }
        progress.End();
        *outFrames = w;
        return kStatusNoErr;
    });
}

// Runs an effect on two channels whatever the files have. The mix mode, worked out from both
// channel counts and the selected channel, shapes the input before the call and the output after
// it. Each block asks for as many frames as it gives. The effect is neither reset nor switched on
// here, so it runs in the state it comes in.
OSStatus COffLineEffectRunner::DoProcessEffx2(CAudioFile* inSource, CAudioFile* inDest, CEditParameters* inPrms,
                                              std::uint32_t* outFrames, std::uint8_t inIntoEdit)
{
    return Guarded("CAudioFile::DoProcessSendEffx() failed", [&]() -> OSStatus {
        LException::ThrowIfNil(outFrames);
        *outFrames = 0;
        auto& prms = *LException::ThrowIfNil(dynamic_cast<CEPrmsProcessEffx*>(inPrms));
        const CAudioSelection& selection = *LException::ThrowIfNil(prms.mSelection);
        CAudioEffect& effect = *LException::ThrowIfNil(prms.mEffect);
        LException::ThrowIfNil(inSource);
        LException::ThrowIfNil(inDest);
        const std::uint32_t srcChannels = inSource->GetNumOfChannels();
        const std::uint32_t dstChannels = inDest->GetNumOfChannels();
        if (srcChannels > 2 || dstChannels > 2 || srcChannels == 0 || dstChannels == 0)
            LException::Throw(kStatusBadArgument);
        if (selection.GetEnd() < selection.GetStart())
            LException::Throw(kErrAssertion);
        const std::uint32_t B = std::min(CheckedBufferLength(prms), kMaxCallFrames);
        const std::int16_t mode =
            CAudioIOProcessor::GetMixMode(static_cast<std::uint16_t>(srcChannels),
                                          static_cast<std::uint16_t>(dstChannels),
                                          static_cast<std::int16_t>(selection.GetChannel()));
        FloatBlock input(2, B);
        FloatBlock output(2, B);
        const float fs = static_cast<float>(inSource->GetSamplingFreq());
        BlockReader reader(inSource, B);
        BlockWriter writer(inDest, B, inIntoEdit, 0);
        const std::uint32_t N = selection.GetSelectionLength();
        ProgressRun progress(mProcessor, N / B, "Processing Effx Sends...", "Blocks to process:");
        std::uint32_t w = 0;
        std::uint32_t index = 0;
        for (std::uint32_t done = 0; done < N;) {
            const std::uint32_t n = std::min(B, N - done);
            // Both buffers go to the effect even when the source has one channel, so the second
            // must not still hold audio from the block before.
            input.Clear();
            reader.ReadExact(static_cast<std::uint64_t>(selection.GetStart()) + done, n, input.Get());
            LException::ThrowIfError(CAudioIOProcessor::ProcessInputBufferByMixMode(input.Get(), 2, n, mode));
            std::uint32_t produced = 0;
            LException::ThrowIfError(effect.ProcessAudioBuffersSync(
                static_cast<std::uint32_t>(selection.GetStart() + done), input.Get(), output.Get(), 2, n, n,
                &produced, 0, fs));
            LException::ThrowIfError(CAudioIOProcessor::ProcessOutputBufferByMixMode(output.Get(), 2, n, mode));
            writer.Write(w, n, output.Get());
            w += n;
            done += n;
            if (n == B)
                progress.Update(++index);
        }
        progress.End();
        *outFrames = w;
        return kStatusNoErr;
    });
}
