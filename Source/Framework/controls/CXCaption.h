#pragma once
// A static one-line text drawn in white with a text style, its baseline a
// given distance above the bottom edge. Its value is the number in its text.
// Properties under Capt: C001 text traits ID, C002 baseline offset; the text
// is the view title (Cxvw_A002).

#include <cstdint>
#include <string>

#include "CXView.h"
#include "CXViewPrms.h"

struct CXCaptionPrms : CXViewPrms {
    std::int32_t mTextTraitsID = 0;
    std::int32_t mBaselineOffset = 0;

    OSStatus GetProperties(const QObject* inPlaceholder) override;
    void PrepareInitialize(ParamBag& ioParams) const override;
};

class CXCaption : public CXView {
public:
    using Prms = CXCaptionPrms;
    static constexpr const char* kClassName = "CXCaption";
    static constexpr OSType kKind = TypeCode("Capt");

    using CXView::CXView;
    OSType GetKind() const override { return kKind; }
    OSStatus Initialize(const ParamBag& inParams) override;
    void Draw(QPainter& ioPainter) override;

    // The caption text (the title).
    std::int32_t GetValue() const override;
    void SetValue(std::int32_t inValue, bool inForce = false) override;
    std::int32_t GetTextTraitsID() const { return mTextTraitsID; }

private:
    std::int32_t mTextTraitsID = 0;
    std::int32_t mBaselineOffset = 0;
};
