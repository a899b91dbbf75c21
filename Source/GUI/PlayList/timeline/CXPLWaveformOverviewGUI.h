#pragma once
// CXPLWaveformOverviewGUI: the overview strip of the PlayList: the same
// lanes and markers as the track view, scaled so that the whole PlayList
// fits the strip's width (its zoom is stored as computed and reaches the
// lanes unchanged), without envelopes, vertical zoom or a draggable ruler.
// The frame window over it is told of every new scale.

#include "CXPlayListWaveformGUI.h"

class CXPLWaveformOverviewGUI : public CXPlayListWaveformGUI {
public:
    static constexpr const char* kClassName = "CXPLWaveformOverviewGUI";
    static constexpr OSType kKind = TypeCode("ploG");

    explicit CXPLWaveformOverviewGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }

    OSStatus RefreshWaveformLength(bool inRedraw) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;
    bool StartTimeRulerDrag() override { return false; }
    OSStatus SetFrameWindowView(CXFrameWindowView* inFrameWindow) override;

protected:
    bool AllowsEdits() const override { return false; }
    void resizeEvent(QResizeEvent* inEvent) override;
};
