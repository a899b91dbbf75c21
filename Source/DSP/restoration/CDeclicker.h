#pragma once
// CDeclicker: finds and repairs clicks in one frame of audio. A frame of N
// samples is modelled as an autoregressive process; runs of samples whose
// smoothed prediction error stands far above the frame's typical level (the
// 70th percentile) and that hold at least one raw error above 7.5 times that
// level are clicks; they are replaced by a least-squares autoregressive
// interpolation from K samples of context on each side.
//
// The caller cuts its audio into half-overlapping frames, windows them with
// Window() (two windows a hop apart sum to 1) into the extended buffer (K
// zeros, the windowed frame, K zeros), repairs, and overlap-adds.
//
// The dither noise of the estimates comes from the declicker's own seeded
// generator, so a run is reproducible. RepairFrame does a frame at once;
// a long run detects its frames one after another with Detect (which moves
// the generator as RepairFrame would) and repairs them later with Repair, in
// any order, several at a time and on other declickers of the same rate
// (one per thread): the result is the same, sample for sample.

#include <cstdint>
#include <vector>

#include "CBurgBatch.h"

class CDeclicker {
public:
    // What Detect found in one frame: the samples to replace (relative to the
    // segment), the segment of the extended buffer the interpolation works
    // on, and the generator's state where the repair starts.
    struct Clicks {
        std::vector<std::uint32_t> missing;
        std::uint32_t segmentStart = 0;
        std::uint32_t segmentLength = 0;
        std::uint32_t random = 1;
    };

    // Frame sizes for the sample rate (truncated to an integer): N 768, K 192,
    // M 3 up to 22050 Hz; 1024, 256, 5 up to 44100 Hz; 2048, 512, 9 above.
    explicit CDeclicker(double inSampleRate, std::uint32_t inSeed = 1);

    std::uint32_t FrameSize() const { return mN; }
    std::uint32_t Hop() const { return mN / 2; }
    std::uint32_t Margin() const { return mK; }
    std::uint32_t ExtendedSize() const { return mN + 2 * mK; }
    const float* Window() const { return mWindow.data(); }

    // Detection on the raw frame inRaw (N samples) and repair in ioExtended
    // (N + 2K samples, the windowed frame at offset K). Runs that start at or
    // beyond inLimit (an extended-buffer position) are left alone, a run that
    // reaches past it is cut before it. Answers the number of samples
    // repaired.
    std::uint32_t RepairFrame(const float* inRaw, float* ioExtended, std::uint32_t inLimit);

    // The detection of RepairFrame: answers the number of samples to repair
    // (0: the frame stays as it is) and leaves the generator where
    // RepairFrame would.
    std::uint32_t Detect(const float* inRaw, std::uint32_t inLimit, Clicks& outClicks);
    // The repair of RepairFrame for inCount frames (extended buffers and what
    // Detect found in each); groups of CBurgBatch::kLanes frames go fastest.
    void Repair(float* const* ioExtended, const Clicks* const* inClicks, std::uint32_t inCount);

private:
    // Uniform over [-amplitude, amplitude) from the generator state ioState
    // (the minimal standard generator, 48271 x mod 2^31 - 1).
    static float Noise(std::uint32_t& ioState, float inAmplitude);
    // The state inSteps draws after inState.
    static std::uint32_t Skip(std::uint32_t inState, std::uint64_t inSteps);
    // Runs of the current frame as (first, last) extended-buffer positions.
    void FindRuns();
    void PredictionErrors(const float* inRaw, std::uint32_t inOrder);
    void RepairGroup(float* const* ioExtended, const Clicks* const* inClicks, std::uint32_t inCount);
    float** MatrixRows(std::uint32_t inSize);

    std::uint32_t mN = 0;
    std::uint32_t mK = 0;
    std::uint32_t mM = 0;
    std::uint32_t mRandom = 1;
    std::vector<float> mWindow;
    std::vector<float> mCoefficients;
    std::vector<float> mNoisy;
    std::vector<double> mPredicted;
    std::vector<float> mError;
    std::vector<float> mSmoothed;
    std::vector<float> mSorted;
    std::vector<std::uint32_t> mRuns;
    Clicks mFrameClicks;
    // The repair's: one noisy copy and one set of coefficients per lane.
    CBurgBatch mBurg;
    std::vector<float> mLaneNoisy;
    std::vector<float> mLaneCoefficients;
    std::vector<float> mMatrix;
    std::vector<float*> mRows;
};
