#pragma once
// The corner where the time ruler and the level ruler of a waveform meet:
// the ruler's image at its natural size at the top, the rest of the height
// in the ruler's background colour with a grey line on its left edge and a
// black one inside its right edge. Draws nothing until it is attached to a
// waveform view.

#include "CXRulerView.h"
#include "CXRulerViewPrms.h"

class CXRulerCornerView : public CXRulerView {
public:
    using Prms = CXRulerViewPrms;
    static constexpr const char* kClassName = "CXRulerCornerView";
    static constexpr OSType kKind = TypeCode("asCR");

    using CXRulerView::CXRulerView;
    OSType GetKind() const override { return kKind; }
    void Draw(QPainter& ioPainter) override;
};
