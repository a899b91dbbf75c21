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
// All work memory is made by the constructor; the dither noise of the
// estimates comes from the declicker's own seeded generator, so a run is
// reproducible.

#include <cstdint>
#include <random>
#include <vector>

class CDeclicker {
public:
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

private:
    float Noise(float inAmplitude);
    // Runs of the current frame as (first, last) extended-buffer positions.
    void FindRuns();

    std::uint32_t mN = 0;
    std::uint32_t mK = 0;
    std::uint32_t mM = 0;
    std::minstd_rand mRandom;
    std::vector<float> mWindow;
    std::vector<float> mCoefficients;
    std::vector<float> mNoisy;
    std::vector<float> mError;
    std::vector<float> mRawError;
    std::vector<float> mSmoothed;
    std::vector<float> mSorted;
    std::vector<std::uint32_t> mRuns;
    std::vector<std::uint32_t> mMissing;
    std::vector<float> mMatrix;
    std::vector<float*> mRows;
};
