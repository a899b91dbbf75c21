#pragma once
// CPlayListRegionView: what the PlayList asks of a region's view (made by the
// factory the PlayList window installs): showing or hiding the region's
// effect-sends mixer window. A view of another kind is left alone.

#include "CReferenceable.h"
#include "MacTypes.h"

class CPlayListRegionView : public CReferenceable {
public:
    virtual OSStatus ShowHideMixerWnd(bool inShow) = 0;
};
