#pragma once
// An integer field with three displays: 0 the number, 1 the number divided
// by 1000 with three decimals, 2 the number as milliseconds shown as
// hours:minutes:seconds:milliseconds (the default; negative values show
// 00:00:00:000). The double-click dialog follows the display.

#include <cstdint>
#include <string>

#include "CXEditNumCntrl.h"

struct CXMultiEditNumCntrlPrms : CXEditNumCntrlPrms {
    using CXEditNumCntrlPrms::CXEditNumCntrlPrms;
};

class CXMultiEditNumCntrl : public CXEditNumCntrl {
public:
    using Prms = CXMultiEditNumCntrlPrms;
    static constexpr const char* kClassName = "CXMultiEditNumCntrl";
    static constexpr OSType kKind = TypeCode("cMec");

    explicit CXMultiEditNumCntrl(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }

    void SetDisplayMode(std::int16_t inMode);
    std::int16_t GetDisplayMode() const { return mDisplayMode; }

    // The text of a value in a display mode (modes 0 to 2).
    static std::string FormatValue(std::int32_t inValue, std::int16_t inMode);

protected:
    void Track(const QPointF& inPoint, int inClickCount) override;
    void ShowValueText() override;

private:
    std::int16_t mDisplayMode = 2;
};

// An integer field whose maximum shows a word ("MAX" unless set) and whose
// one-argument SetValue wraps: past the maximum to the minimum, below the
// minimum to the maximum. Drags, arrows and little arrows clamp as in the
// integer field. A double click does nothing; a click on a field that cannot
// be edited sends nothing.
class CXEditCntrlWMaxValueSTR : public CXEditNumCntrl {
public:
    using Prms = CXEditNumCntrlPrms;
    static constexpr const char* kClassName = "CXEditCntrlWMaxValueSTR";
    static constexpr OSType kKind = TypeCode("eCSc");

    explicit CXEditCntrlWMaxValueSTR(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus FinishCreate(QWidget* inPlaceholder) override;

    // Wraps and shows the word at the maximum; the two-argument form of the
    // integer field clamps (call it qualified).
    // Hides the two-argument form on purpose: on this field a plain value
    // wraps, the base's clamps.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
    void SetValue(std::int32_t inValue);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    void SetSpecialSTR(const std::string& inText) { mSpecialText = inText.substr(0, 255); }
    const std::string& GetSpecialSTR() const { return mSpecialText; }

protected:
    void Track(const QPointF& inPoint, int inClickCount) override;
    bool EditsByDialog() const override { return false; } // dragged only

private:
    std::string mSpecialText = "MAX";
};
