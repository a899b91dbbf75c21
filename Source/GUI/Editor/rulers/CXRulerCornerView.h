#pragma once
// CXRulerCornerView: the piece that fills the corner between the time ruler
// and the level ruler of a waveform view, in the waveform's back-plane
// colour.

#include "CXRulerView.h"
#include "CXRulerViewPrms.h"

class CXRulerCornerView : public CXRulerView {
public:
    using Prms = CXRulerViewPrms;
    static constexpr const char* kClassName = "CXRulerCornerView";
    static constexpr OSType kKind = TypeCode("asCR");

    using CXRulerView::CXRulerView;
    OSType GetKind() const override { return kKind; }
    void Draw(QPainter& ioPainter) override { FillBackground(ioPainter, rect()); }
};
