#pragma once
// The panel of "Pitch Change" on CEfxPitchChanger: the ratio as a slider
// (2000, over the ratios of -48, -24, -12, -4, 0, +5 and +12 semitones, value
// field 5000) and as semitones (field 1100, -48 to +12); both send command
// 141 with the ratio and its semitones, and the effect's answer sets both.

#include "CXDSPEffectGUI.h"
#include "CXViewPrms.h"

class CEfxPitchChanger;
class CXFloatEditCntrl;

class CXEfxPitchChangerGUI : public CXDSPEffectGUI {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXEfxPitchChangerGUI";
    static constexpr OSType kKind = TypeCode("ptcG");
    static constexpr std::int32_t kViewID = 6159;
    static constexpr std::int32_t kRatioSlider = 2000;
    static constexpr std::int32_t kSemitoneField = 1100;

    explicit CXEfxPitchChangerGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus FinishCreate(QWidget* inView) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;
    CXFloatEditCntrl* GetSemitoneField() const { return mSemitones; }

protected:
    OSStatus SetManagerSelf() override;
    // The ratio slider's table and its field; the semitone range.
    virtual void SetUpRatio(CXStandardSlider& ioSlider);
    virtual std::int32_t RatioFieldID() const { return 5000; }
    virtual double LowestSemitone() const { return -48.0; }
    CEfxPitchChanger* GetPitchChanger() const;
    void SendRatio(double inRatio, double inSemitones);

private:
    CXFloatEditCntrl* mSemitones = nullptr;
};
