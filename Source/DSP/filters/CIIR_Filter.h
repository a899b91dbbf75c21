#pragma once
// Base of the recursive filters: owns a history (state) array and a
// coefficient array, and runs a cascade of second-order sections.

#include <cstdint>
#include <memory>

#include "CDigitalFilter.h"

class CIIR_Filter : public CDigitalFilter {
public:
    // Replace the array with inCount zeroed floats; 0 answers 2397 and leaves
    // the array empty; a failed allocation answers -108.
    virtual OSStatus InitializeFilterHist(std::uint32_t inCount);
    virtual OSStatus InitializeFilterCoeff(std::uint32_t inCount);

    // One sample through inSections direct-form-II sections. Coefficients:
    // an input scale c0, then a1, a2, b1, b2 per section (numerator
    // 1 + b1 z^-1 + b2 z^-2, denominator 1 + a1 z^-1 + a2 z^-2); history: w1, w2
    // per section. Works only on the arrays given.
    static float IIR_Filter(float inX, const float* inCoeffs, std::int32_t inSections, float* ioHistory);

    std::uint32_t GetHistoryLength() const { return mHistoryLength; }
    std::uint32_t GetCoeffLength() const { return mCoeffLength; }
    const float* GetHistory() const { return mHistory.get(); }
    const float* GetCoeffs() const { return mCoeffs.get(); }

protected:
    std::unique_ptr<float[]> mHistory;
    std::uint32_t mHistoryLength = 0;
    std::unique_ptr<float[]> mCoeffs;
    std::uint32_t mCoeffLength = 0;

private:
    static OSStatus AllocateArray(std::unique_ptr<float[]>& ioArray, std::uint32_t& ioLength, std::uint32_t inCount);
};
