#pragma once
// The panel of "Time Stretching" on CEfxRTTimeStretcher. One speed ratio r
// (the new length is the source length / r, the new tempo the source tempo
// × r) is set in any of four linked ways: the ratio slider (2000, 0.5 to 1.5,
// field 2001), the new length in frames (2200) or milliseconds (2201), or
// the new tempo (2202) against the source tempo (2102). The effect's echo of
// command 141 rewrites all four; the grain slider (2010) sends 142. The
// source length shows in 2100 (frames) and 2101 (milliseconds). The BPM
// button (2103) counts the source tempo from a number of beats.

#include <memory>

#include "CXDSPEffectGUI.h"
#include "CXViewPrms.h"

class CEfxRTTimeStretcher;
class CXControlWrapper;
class CXEditNumCntrl;
class CXFloatEditCntrl;

class CXEfxRTTimeStretcherGUI : public CXDSPEffectGUI {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXEfxRTTimeStretcherGUI";
    static constexpr OSType kKind = TypeCode("tstG");
    static constexpr std::int32_t kViewID = 6160;
    static constexpr std::int32_t kRatioSlider = 2000;
    static constexpr std::int32_t kGrainSlider = 2010;
    static constexpr std::int32_t kNewFrames = 2200;
    static constexpr std::int32_t kNewMilliseconds = 2201;
    static constexpr std::int32_t kNewTempo = 2202;
    static constexpr std::int32_t kSourceTempo = 2102;
    static constexpr std::int32_t kSourceFrames = 2100;
    static constexpr std::int32_t kSourceMilliseconds = 2101;
    static constexpr std::int32_t kBpmButton = 2103;

    // The modal tempo count (bars out, tempo out, sample rate, frames):
    // non-zero on OK with both outputs set. The application installs it;
    // without one the BPM button does nothing.
    using BpmDialog = std::int32_t (*)(std::uint32_t* outCount, float* outTempo, std::uint32_t inRate,
                                       std::uint32_t inLength);
    static BpmDialog sBpmDialog;

    explicit CXEfxRTTimeStretcherGUI(QWidget* inParent = nullptr);
    ~CXEfxRTTimeStretcherGUI() override;
    OSType GetKind() const override { return kKind; }
    OSStatus FinishCreate(QWidget* inView) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

    CXEditNumCntrl* GetField(std::int32_t inID) const;
    // The tempo used when the file knows none (the last one counted).
    static float sDefaultTempo;

protected:
    OSStatus SetManagerSelf() override;

private:
    CEfxRTTimeStretcher* GetStretcher() const;
    void SendRatio(double inRatio);
    // The derived fields' ranges and values for ratio inRatio.
    void ShowRatio(double inRatio);
    // Counts the source tempo in the BPM dialog; the ratio stays.
    void DoCountTempo();
    std::unique_ptr<CXControlWrapper> mBpmButton;
    CXEditNumCntrl* mFields[6] = {};
    double mSourceFrames = 0.0;
    double mSourceMilliseconds = 0.0;
};
