#pragma once
// The panel of "Frequency Shifting" on CEfxRTFreqShifter: the pitch panel
// with a ratio slider from 0.5 through 1.0 (its middle) to 2.0 (field 2001),
// semitones from -12 to +12, and the grain slider (2010, field 2011), which
// sends command 143 and takes the effect's range when bound.

#include "CXEfxPitchChangerGUI.h"

class CEfxRTFreqShifter;

class CXEfxRTFreqShifterGUI : public CXEfxPitchChangerGUI {
public:
    static constexpr const char* kClassName = "CXEfxRTFreqShifterGUI";
    static constexpr OSType kKind = TypeCode("frsG");
    static constexpr std::int32_t kViewID = 6161;
    static constexpr std::int32_t kGrainSlider = 2010;

    explicit CXEfxRTFreqShifterGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus FinishCreate(QWidget* inView) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

protected:
    OSStatus SetManagerSelf() override;
    void SetUpRatio(CXStandardSlider& ioSlider) override;
    std::int32_t RatioFieldID() const override { return 2001; }
    double LowestSemitone() const override { return -12.0; }

private:
    CEfxRTFreqShifter* GetShifter() const;
};
