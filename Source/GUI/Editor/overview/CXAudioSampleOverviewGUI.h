#pragma once
// The overview strip of the editor window: the whole file in a low strip.
// Its frames per pixel always fit the file to the strip's width (rounded up
// to whole frames, then above 128 to the next multiple of 128 past it), its
// image is always as large as the strip so it never scrolls, and it keeps
// its vertical zoom when the scrolling view zooms vertically. It tells the
// frame window its zoom.

#include <cstdint>

#include "CXAudioSampleWaveformGUI.h"

class CXAudioSampleFrameWindowView;

class CXAudioSampleOverviewGUI : public CXAudioSampleWaveformGUI {
public:
    static constexpr const char* kClassName = "CXAudioSampleOverviewGUI";
    static constexpr OSType kKind = TypeCode("asoG");

    explicit CXAudioSampleOverviewGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }

    virtual OSStatus SetFrameWindowView(CXAudioSampleFrameWindowView* inFrameWindow);
    CXAudioSampleFrameWindowView* GetFrameWindowView() const { return mFrameWindow; }

    // The frames per pixel that fit inFrames into inWidth pixels (0 for a
    // width of 0 or less).
    static std::int32_t FitFramesPerPixel(std::uint64_t inFrames, double inWidth);

    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;
    OSStatus RefreshWaveformLength(bool inSelection, bool inMarkers, bool inRedraw) override;
    bool StartTimeRulerDrag() override { return false; }

protected:
    void resizeEvent(QResizeEvent* inEvent) override;

private:
    CXAudioSampleFrameWindowView* mFrameWindow = nullptr;
};
