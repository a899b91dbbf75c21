#pragma once
// Signals and measurements shared by the DSP tests: sines, the magnitude of a
// response at one frequency, a sine fit for signal-to-noise ratios and a fine
// spectral peak search for pitch.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace dsptest {

constexpr double kPi = 3.141592653589793;

inline std::vector<float> Sine(std::size_t inFrames, double inFrequency, double inRate, double inAmplitude = 0.5)
{
    std::vector<float> out(inFrames);
    for (std::size_t n = 0; n < inFrames; ++n)
        out[n] = static_cast<float>(inAmplitude * std::sin(2.0 * kPi * inFrequency * static_cast<double>(n) / inRate));
    return out;
}

// |sum h[n] e^{-j 2 pi f n}| in dB, f normalised.
inline double MagnitudeDB(const std::vector<float>& inResponse, double inFrequency)
{
    std::complex<double> sum = 0.0;
    for (std::size_t n = 0; n < inResponse.size(); ++n)
        sum += static_cast<double>(inResponse[n]) * std::polar(1.0, -2.0 * kPi * inFrequency * static_cast<double>(n));
    return 20.0 * std::log10(std::abs(sum));
}

// |B(z)/A(z)| in dB at normalised frequency f, coefficients of z^-k.
inline double DesignMagnitudeDB(const std::vector<double>& inNum, const std::vector<double>& inDen, double inFrequency)
{
    auto eval = [&](const std::vector<double>& inPoly) {
        std::complex<double> sum = 0.0;
        for (std::size_t k = 0; k < inPoly.size(); ++k)
            sum += inPoly[k] * std::polar(1.0, -2.0 * kPi * inFrequency * static_cast<double>(k));
        return sum;
    };
    return 20.0 * std::log10(std::abs(eval(inNum) / eval(inDen)));
}

// Fits a sin + b cos at a known frequency by least squares and answers the
// ratio of the fitted sine's power to the power of what remains, in dB.
inline double SineSNR(const float* inSignal, std::size_t inFrames, double inFrequency, double inRate)
{
    double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
    for (std::size_t n = 0; n < inFrames; ++n) {
        const double w = 2.0 * kPi * inFrequency * static_cast<double>(n) / inRate;
        const double s = std::sin(w), c = std::cos(w), x = inSignal[n];
        ss += s * s;
        cc += c * c;
        sc += s * c;
        xs += x * s;
        xc += x * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det;
    const double b = (xc * ss - xs * sc) / det;
    double signal = 0, noise = 0;
    for (std::size_t n = 0; n < inFrames; ++n) {
        const double w = 2.0 * kPi * inFrequency * static_cast<double>(n) / inRate;
        const double fit = a * std::sin(w) + b * std::cos(w);
        signal += fit * fit;
        const double e = inSignal[n] - fit;
        noise += e * e;
    }
    return 10.0 * std::log10(signal / noise);
}

// The frequency in hertz of the strongest component between inLow and inHigh,
// found on a Hann-windowed spectrum, refined to inResolution.
inline double PeakFrequency(const std::vector<float>& inSignal, double inRate, double inLow, double inHigh,
                            double inResolution = 0.01)
{
    const std::size_t n = inSignal.size();
    std::vector<double> windowed(n);
    for (std::size_t i = 0; i < n; ++i)
        windowed[i] = inSignal[i] * (0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(n)));
    auto power = [&](double inF) {
        const double w = 2.0 * kPi * inF / inRate;
        // Goertzel recurrence.
        const double coeff = 2.0 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (double x : windowed) {
            const double s = x + coeff * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        return s1 * s1 + s2 * s2 - coeff * s1 * s2;
    };
    double best = inLow;
    double lo = inLow, hi = inHigh, step = (inHigh - inLow) / 400.0;
    while (true) {
        double bestPower = -1;
        for (double f = lo; f <= hi + step * 0.5; f += step) {
            const double p = power(f);
            if (p > bestPower) {
                bestPower = p;
                best = f;
            }
        }
        if (step <= inResolution)
            break;
        lo = best - step;
        hi = best + step;
        step /= 10.0;
    }
    return best;
}

// The pitch in hertz from the median distance between rising zero crossings
// (interpolated): the frequency heard inside each stretch of the signal,
// unaffected by the few periods that contain a splice.
inline double MedianPeriodFrequency(const std::vector<float>& inSignal, double inRate)
{
    std::vector<double> crossings;
    for (std::size_t n = 1; n < inSignal.size(); ++n)
        if (inSignal[n - 1] < 0.0f && inSignal[n] >= 0.0f)
            crossings.push_back(static_cast<double>(n - 1) + inSignal[n - 1] / (inSignal[n - 1] - inSignal[n]));
    std::vector<double> periods;
    for (std::size_t i = 1; i < crossings.size(); ++i)
        periods.push_back(crossings[i] - crossings[i - 1]);
    if (periods.empty())
        return 0.0;
    std::nth_element(periods.begin(), periods.begin() + static_cast<long>(periods.size() / 2), periods.end());
    return inRate / periods[periods.size() / 2];
}

} // namespace dsptest
