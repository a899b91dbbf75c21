#pragma once
// The edit field of fractional values: a double kept between its own
// minimum and maximum (0.0 to 0.0 until the owner sets a range), shown with a
// fixed count of integer and decimal digits, rounded to the decimals as
// printf rounds, with a "+" before non-negative values when asked and blanks
// instead of leading zeros when asked. It is changed as the integer field
// is, with the drag steps divided by ten to the power of the decimals and
// the little arrows stepping by their increment times the increment factor.
// Every change of the value, also one the program makes, is broadcast at
// once with the value message and a pointer to the value as a 32-bit float.

#include <cstdint>
#include <string>

#include "CXEditNumCntrl.h"

struct CXFloatEditCntrlPrms : CXEditNumCntrlPrms {
    CXFloatEditCntrlPrms() = default;
    CXFloatEditCntrlPrms(std::int32_t inValueMessage, const std::string& inImage, std::int32_t inStyleID,
                         std::int32_t inOffset, std::int32_t inEditingKind, std::int32_t inImageKind,
                         bool /*inTransparent*/ = false)
        : CXEditNumCntrlPrms(inValueMessage, inImage, inStyleID, inOffset, inEditingKind, inImageKind, false)
    {
    }
};

class CXFloatEditCntrl : public CXEditNumCntrl {
public:
    using Prms = CXFloatEditCntrlPrms;
    static constexpr const char* kClassName = "CXFloatEditCntrl";
    static constexpr OSType kKind = TypeCode("flEc");

    explicit CXFloatEditCntrl(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }

    using CXEditNumCntrl::Initialize;
    // The display (integer digits, decimals, sign, blank padding) and the
    // drag law; the range and the value become 0.0.
    void Initialize(std::uint32_t inIntegerDigits, std::uint32_t inDecimals, bool inSign, bool inBlankPadding,
                    std::int32_t inRange, bool inQuadratic, double inTimeOut);

    void SetValue(std::int32_t inValue, bool inForce = false) override;
    void SetValue(double inValue, bool inForce) override;
    std::int32_t GetValue() const override;
    double GetDoubleValue() const override { return mValue; }
    void IncrementValue(float inAmount) override;
    void BroadcastValueMessage() override;

    void SetMinimum(std::int32_t inMinimum) override { SetMinimum(static_cast<double>(inMinimum)); }
    void SetMaximum(std::int32_t inMaximum) override { SetMaximum(static_cast<double>(inMaximum)); }
    virtual void SetMinimum(double inMinimum);
    virtual void SetMaximum(double inMaximum);
    void SetMinValue(double inMinimum) { SetMinimum(inMinimum); }
    void SetMaxValue(double inMaximum) { SetMaximum(inMaximum); }
    void SetMinMax(double inMinimum, double inMaximum)
    {
        SetMinValue(inMinimum);
        SetMaxValue(inMaximum);
    }
    double GetMinimumValue() const { return mMinimum; }
    double GetMaximumValue() const { return mMaximum; }

    // From the next change of the value on.
    void SetNumOfDecDigit(std::uint32_t inDecimals);
    std::uint32_t GetNumOfDecDigit() const { return mDecimals; }
    double GetIncrementFactor() const { return mIncrementFactor; }
    void SetIncrementFactor(double inFactor) { mIncrementFactor = inFactor; }

    void AdjustCurrentDistanceFromCntrlZero(const QPointF& inPoint) override;

    // The text of a value: "-" or (with the sign flag) "+", the integer part
    // padded to the integer digits with zeros or blanks (a zero integer part
    // is all padding), "." and the decimals, rounded as printf rounds.
    static std::string Format(double inValue, std::uint32_t inIntegerDigits, std::uint32_t inDecimals, bool inSign,
                              bool inBlankPadding);

protected:
    void Track(const QPointF& inPoint, int inClickCount) override;
    void LittleArrowsAction(std::int16_t inPart, std::int32_t inIncrement) override;

    void ShowValueText() override;

private:

    double mMaximum = 0.0;
    double mMinimum = 0.0;
    double mValue = 0.0;
    double mIncrementFactor = 0.1;
    bool mSettingValue = false;
    std::uint32_t mIntegerDigits = 1;
    std::uint32_t mDecimals = 2;
    bool mSign = true;
    bool mBlankPadding = false;
};
