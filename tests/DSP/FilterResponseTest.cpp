// Every filter's measured magnitude response (from its impulse response)
// against its design formula, at a table of frequencies, within 0.1 dB.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CAllPassFilter.h"
#include "CIIR2OrderFilter.h"
#include "CIIR_Filter.h"
#include "CRCLowPassFilter.h"
#include "CStateVariableFilter.h"
#include "DSPTestSignals.h"

namespace {

// The response must have died away before the buffer ends, or the cut tail would distort the
// measurement. The slowest smoother here, at cut-off 0.001, shrinks by about e^-205 over this
// length.
constexpr std::size_t kImpulseLength = 1 << 15;
// 0.1 dB is a difference of about 1.2 percent in magnitude.
constexpr double kToleranceDB = 0.1;
// Frequencies are fractions of the sample rate, so 0.5 would be the highest one that can be
// represented.
const std::vector<double> kFrequencies = {0.001, 0.01, 0.03, 0.05, 0.08, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4, 0.45};

std::vector<float> Impulse()
{
    std::vector<float> x(kImpulseLength, 0.0f);
    x[0] = 1.0f;
    return x;
}

// A transfer function as two polynomials in z^-1: entry k is the factor of a delay of k samples.
struct Design {
    std::vector<double> num;
    std::vector<double> den;
};

void ExpectMatchesDesign(const std::vector<float>& inResponse, const Design& inDesign, const char* inWhat)
{
    for (double f : kFrequencies) {
        const double expected = dsptest::DesignMagnitudeDB(inDesign.num, inDesign.den, f);
        // One case is the state-variable high-pass with cut-off 0.15 at f = 0.001, where the
        // design is near -86 dB.
        if (expected < -80.0)
            continue; // deep in a stop band, float rounding dominates
        EXPECT_NEAR(dsptest::MagnitudeDB(inResponse, f), expected, kToleranceDB) << inWhat << " at f=" << f;
    }
}

} // namespace

TEST(FilterResponseTest, OnePoleSmootherMatchesDesign)
{
    for (float fc : {0.001f, 0.01f, 0.1f, 0.3f}) {
        CRCLowPassFilter filter;
        filter.SetFilterCutOffFreq(fc);
        std::vector<float> h = Impulse();
        ASSERT_EQ(filter.Process(h.data(), static_cast<std::uint32_t>(h.size()), nullptr), 0);
        // The coefficient is read back from the filter, so the test covers the recursion for that
        // coefficient and not how the cut-off is turned into it.
        const double a = filter.GetCoeffA();
        // The leading 0 in the numerator stands for the one-sample lag: the buffer form outputs
        // its state before updating it.
        ExpectMatchesDesign(h, {{0.0, a}, {1.0, -(1.0 - a)}}, "one-pole");
    }
}

TEST(FilterResponseTest, SecondOrderSectionCascadeMatchesDesign)
{
    // Two sections: a resonant pair and a zero pair, scale 0.3.
    const float coeffs[9] = {0.3f, -1.2f, 0.5f, 0.4f, 0.2f, 0.3f, 0.1f, -0.9f, 0.8f};
    // Each section needs two history values, and they must start at zero for a true impulse
    // response. In the coefficients the scale comes first, then a1, a2, b1, b2 for each section,
    // feedback before feedforward.
    float history[4] = {};
    std::vector<float> h = Impulse();
    for (float& x : h)
        x = CIIR_Filter::IIR_Filter(x, coeffs, 2, history);
    // (1 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) per section.
    const std::vector<double> num1 = {1, 0.4, 0.2}, den1 = {1, -1.2, 0.5};
    const std::vector<double> num2 = {1, -0.9, 0.8}, den2 = {1, 0.3, 0.1};
    for (double f : kFrequencies) {
        // Sections in series multiply their responses, so their decibels add. The scale of 0.3
        // contributes about -10.5 dB.
        const double expected = 20.0 * std::log10(0.3) + dsptest::DesignMagnitudeDB(num1, den1, f) +
                                dsptest::DesignMagnitudeDB(num2, den2, f);
        EXPECT_NEAR(dsptest::MagnitudeDB(h, f), expected, kToleranceDB) << f;
    }
}

TEST(FilterResponseTest, ResonatorMatchesDesign)
{
    struct Case {
        float f;
        float q;
    };
    for (const Case& c : {Case{0.01f, 1.0f}, Case{0.05f, 4.0f}, Case{0.25f, 1.0f}, Case{0.1f, 20.0f}}) {
        CIIR2OrderFilter filter;
        // Initialize has to come before the frequency is set, since setting it on an uninitialized
        // filter is refused.
        ASSERT_EQ(filter.Initialize(), 0);
        ASSERT_EQ(filter.SetFilterQFactor(c.q), 0);
        ASSERT_EQ(filter.SetFilterFrequency(c.f), 0);
        std::vector<float> h = Impulse();
        ASSERT_EQ(filter.ProcessInPlace(h.data(), static_cast<std::uint32_t>(h.size()), nullptr), 0);
        // The pole radius follows from bandwidth: a higher q brings r closer to 1 and narrows the
        // peak. For f = 0.25 and q = 1 it is exp(-pi / 8) = 0.675.
        const double r = std::exp(-dsptest::kPi * c.f / (c.q + 1.0));
        // The poles lie at radius r and angle 2 pi f, and the zeros at plus and minus the square
        // root of r.
        const Design design{{1.0 - r, 0.0, -(1.0 - r) * r}, {1.0, -2.0 * r * std::cos(2 * dsptest::kPi * c.f), r * r}};
        ExpectMatchesDesign(h, design, "resonator");
    }
}

TEST(FilterResponseTest, StateVariableOutputsMatchDesign)
{
    struct Case {
        float fc;
        float q;
    };
    for (const Case& c : {Case{0.01f, 0.0f}, Case{0.05f, 0.3f}, Case{0.15f, 0.5f}, Case{0.2f, 0.1f}}) {
        for (std::int16_t type = 0; type <= 4; ++type) {
            // A new filter for each type keeps the state of the previous response out of this one.
            CStateVariableFilter filter;
            ASSERT_EQ(filter.SetFilterType(type), 0);
            filter.SetFilterCutOffFreq(c.fc);
            filter.SetFilterQFactor(c.q);
            // These getters answer the internal coefficients and not the values just set, for
            // example F = 2 sin(pi fc). The design uses them so that the limits and conversions in
            // the setters are already included.
            const double F = filter.GetFilterCutOffFreq();
            const double D = filter.GetFilterQFactor();
            const double g = filter.GetLowPassAmpFactor();
            std::vector<float> h = Impulse();
            ASSERT_EQ(filter.ProcessInPlace(h.data(), static_cast<std::uint32_t>(h.size()), nullptr), 0);
            // Denominator of the update order low, high, band.
            const std::vector<double> den = {1.0, F * F + D * F - 2.0, 1.0 - D * F};
            // The extra factor g applies to the low-pass output alone; the notch and the last type
            // use the low output without it.
            const std::vector<double> low = {0.0, F * F * g};
            const std::vector<double> high = {1.0, -2.0, 1.0};
            const std::vector<double> band = {F, -F};
            const std::vector<double> notch = {1.0, F * F - 2.0, 1.0};
            // This is low plus high minus the input, where subtracting the input means subtracting
            // the denominator. The constant terms cancel as 1 - 1, leaving -D F and D F: the band
            // output scaled by -D and delayed one sample.
            const std::vector<double> lowHighMinusX = {0.0, F * F - 2.0 - den[1], 1.0 - den[2]};
            // The order must follow the type numbers 0 to 4, because the type indexes this array.
            const std::vector<double>* nums[5] = {&low, &high, &band, &notch, &lowHighMinusX};
            ExpectMatchesDesign(h, {*nums[type], den}, ("state-variable type " + std::to_string(type)).c_str());
        }
    }
}

TEST(FilterResponseTest, AllPassSectionsHaveFlatMagnitude)
{
    for (double delay : {0.0, 5.0, 37.0}) {
        CAllPassFilter filter;
        ASSERT_EQ(filter.Initialize(0.6f, static_cast<float>(delay), 100.0f), 0);
        std::vector<float> h = Impulse();
        ASSERT_EQ(filter.ProcessInPlace(h.data(), static_cast<std::uint32_t>(h.size()), nullptr), 0);
        // Buffer form: a loop of d + 2 samples (1 at delay 0, which reads the sample just written).
        const std::size_t loop = delay == 0.0 ? 1 : static_cast<std::size_t>(delay) + 2;
        // The numerator is the denominator in reverse order, which makes the magnitude 1 at every
        // frequency. Both need loop + 1 entries so that index loop exists; a delay of 5 gives a
        // loop of 7 and so 8 entries.
        std::vector<double> num(loop + 1, 0.0), den(loop + 1, 0.0);
        num[0] = -0.6;
        num[loop] = 1.0;
        den[0] = 1.0;
        den[loop] = -0.6;
        ExpectMatchesDesign(h, {num, den}, "all-pass buffer form");

        // The sample form gets its own filter so that its delay line starts empty.
        CAllPassFilter sampleForm;
        ASSERT_EQ(sampleForm.Initialize(0.6f, static_cast<float>(delay), 100.0f), 0);
        std::vector<float> hs = Impulse();
        for (float& x : hs)
            x = sampleForm.Process(x);
        // The sample form loops one sample later than the set delay, the buffer form two: a delay
        // of 37 gives 38 here and 39 above. At delay 0 both give 1.
        const std::size_t loopS = static_cast<std::size_t>(delay) + 1;
        std::vector<double> numS(loopS + 1, 0.0), denS(loopS + 1, 0.0);
        numS[0] = -0.6;
        numS[loopS] = 1.0;
        denS[0] = 1.0;
        denS[loopS] = -0.6;
        ExpectMatchesDesign(hs, {numS, denS}, "all-pass sample form");
        // This checks against 0 dB directly, without relying on the design polynomials.
        for (double f : kFrequencies)
            EXPECT_NEAR(dsptest::MagnitudeDB(hs, f), 0.0, kToleranceDB);
    }
}
