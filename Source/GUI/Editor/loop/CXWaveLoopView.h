#pragma once
// The loop editor's view: two halves side by side, each a container with a
// loop-point waveform and six nudge buttons; the left half follows the loop
// end (so that its last column is the frame before the loop end), the right
// half the loop start (its first column is the loop start), so that the
// junction that playback jumps across lies in the middle. Two buttons zoom
// both halves vertically. The right 17 pixels stay free.

#include <cstdint>

#include "CXView.h"
#include "CXViewPrms.h"

class CAudioSample;
class CXAudioSampleLoopGUI;

class CXWaveLoopView : public CXView {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXWaveLoopView";
    static constexpr OSType kKind = TypeCode("wvLW");
    static constexpr std::int32_t kLeftID = 2001;
    static constexpr std::int32_t kRightID = 2002;
    static constexpr int kRightMargin = 17;

    explicit CXWaveLoopView(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }

    OSStatus FinishCreate(QWidget* inPlaceholder) override;
    // Binds both waveforms to the sample and makes the zoom buttons.
    using CXView::Initialize;
    virtual OSStatus Initialize(CAudioSample* inSample);
    // Lays out the halves for the view's bounds.
    virtual OSStatus AdjustLRContainers(const QRect& inBounds);

    CXAudioSampleLoopGUI* GetLoopEndView() const { return mLoopEnd; }
    CXAudioSampleLoopGUI* GetLoopStartView() const { return mLoopStart; }

protected:
    void resizeEvent(QResizeEvent* inEvent) override;

private:
    CXAudioSampleLoopGUI* mLoopEnd = nullptr;
    CXAudioSampleLoopGUI* mLoopStart = nullptr;
};
