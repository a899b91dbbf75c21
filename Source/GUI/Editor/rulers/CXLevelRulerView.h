#pragma once
// CXLevelRulerView: the amplitude scale beside a waveform view, one scale
// over the whole height for one channel or one per lane for two, with ticks
// and labels in the application-wide level display mode (0 linear, 1 dB,
// 2 percent). The waveform view pushes the channel count and its vertical
// zoom into it; the top of the scale stands for 1 / zoom of full scale.

#include <array>
#include <cstdint>
#include <string>

#include "CLevelDisplayer.h"
#include "CXRulerView.h"
#include "CXRulerViewPrms.h"

class CXLevelRulerView : public CXRulerView, public CLevelDisplayer {
public:
    // The nine label places, in the order they are drawn.
    enum LabelPlace { kTop, kMiddle, kBottom, kQuarter, kThreeQuarters, kEighth, kThreeEighths, kFiveEighths,
                      kSevenEighths, kLabelCount };
    struct Labels {
        std::array<std::string, kLabelCount> text;
        int longTick = 4; // pixels
        int indent = 6;   // pixels from the left edge
    };

    using Prms = CXRulerViewPrms;
    static constexpr const char* kClassName = "CXLevelRulerView";
    static constexpr OSType kKind = TypeCode("asLR");

    explicit CXLevelRulerView(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }

    void SetBottomOffset(std::int32_t inPixels) { mBottomOffset = inPixels; }
    void SetNumOfChannels(std::uint32_t inChannels) { mChannels = inChannels; }
    void SetVZoomFactor(float inFactor) { mVZoomFactor = inFactor; }
    std::uint32_t GetNumOfChannels() const { return mChannels; }
    float GetVZoomFactor() const { return mVZoomFactor; }

    // The label texts of a display mode, channel count and zoom; false for
    // a mode other than 0 to 2.
    static bool MakeLabels(std::int16_t inMode, std::uint32_t inChannels, float inVZoomFactor, Labels& outLabels);
    // The baseline of a label place in a scale from inTop to inBottom.
    static int LabelBaseline(LabelPlace inPlace, int inTop, int inBottom);

    void Draw(QPainter& ioPainter) override;

protected:
    OSStatus SetDisplayModeSelf() override;

private:
    void DrawTicks(QPainter& ioPainter, int inTop, int inBottom, int inRight, int inLongTick) const;

    std::int32_t mBottomOffset = 0;
    std::uint32_t mChannels = 1;
    float mVZoomFactor = 1.0f;
    Labels mLabels;
};
