#pragma once
// The line of one marker over the waveform: one pixel wide, as high as the
// view, in the colour of the marker's type, hidden while the marker is not
// active. Painted and hit-tested by the waveform view's marker layer.

#include "CXMarkerItem.h"

class CXMarkerPane : public CXMarkerItem {
public:
    CXMarkerPane() : CXMarkerItem(1) {}

    // A null marker keeps the colour and visibility; a known type sets its
    // colour, an unknown one black (with a developer-log line).
    OSStatus Initialize(CAudioMarker* inMarker, std::int32_t inAlignment) override;
    void Draw(QPainter& ioPainter, int inHeight) const override;
};
