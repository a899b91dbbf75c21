#pragma once
// A numeric field of doubles: a value limited to a minimum and maximum,
// shown with a number of decimals (or a special text at the minimum). A
// value the user enters (double click) is broadcast with the value message
// and a pointer to it as a 32-bit float; a click broadcasts 4722.

#include <cstdint>
#include <string>

#include "CXTextControl.h"

constexpr std::int32_t kMsgFloatEditClicked = 4722;

struct CXFloatEditCntrlPrms : CXTextControlPrms {
    using CXTextControlPrms::CXTextControlPrms;
};

class CXFloatEditCntrl : public CXTextControl {
public:
    using Prms = CXFloatEditCntrlPrms;
    static constexpr const char* kClassName = "CXFloatEditCntrl";
    static constexpr OSType kKind = TypeCode("flEc");

    using CXTextControl::CXTextControl;
    OSType GetKind() const override { return kKind; }

    // Number format and step: the decimals shown come from inDecimals.
    void Initialize(std::uint32_t inDecimals, std::uint32_t inUnused, bool inFlag1, bool inFlag2, std::int32_t inWidth,
                    bool inFlag3, double inIncrement);
    using CXTextControl::Initialize;
    void SetMinimum(double inMinimum);
    void SetMaximum(double inMaximum);
    // Limited to minimum and maximum; broadcasts when inNotify is set.
    void SetValue(double inValue, bool inNotify);
    using CXTextControl::SetValue;
    double GetDoubleValue() const { return mValue; }
    void UseMinValueSpecialStr(bool inUse, const std::string& inText);

    std::string DisplayText() const override;
    OSStatus StartTracking(const QPointF& inPoint, std::uint32_t inModifiers) override;

protected:
    void Track(const QPointF& inPoint, int inClickCount) override;

private:
    double mValue = 0.0;
    double mMinimum = 0.0;
    double mMaximum = 0.0;
    std::uint32_t mDecimals = 1;
    double mIncrement = 1.0;
    bool mUseSpecial = false;
    std::string mSpecialText;
};
