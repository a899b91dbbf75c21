#pragma once
// The base of the delay panels: the delay controls range from 0 to the
// effect's longest delay in whole ms, and each delay control may have a
// tempo field beside it that shows the delay d as 60000 / d beats per minute
// (one beat per delay; at most 60000, which a delay of 0 also shows). A tempo
// typed into the field is sent as the delay 60000 / tempo ms through the
// delay control's own command; a tempo of 0 sends nothing. The field follows
// every delay the effect announces.

#include <cstdint>
#include <vector>

#include "CXEfxControlsGUI.h"

class CXFloatEditCntrl;

class CXEfxDelayControlsGUI : public CXEfxControlsGUI {
public:
    struct TempoField {
        std::int32_t id;           // ('flEc', id), its value message id
        std::int32_t delayControl; // the control whose delay it shows
    };
    static constexpr double kMaxTempo = 60000.0;

    explicit CXEfxDelayControlsGUI(QWidget* inParent = nullptr);
    OSStatus FinishCreate(QWidget* inView) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;

    // The tempo of a delay in ms: 60000 / d, at most 60000 (also for 0 and
    // below).
    static double TempoOfDelay(double inMSec);
    // The delay in ms of a tempo; 0 for a tempo of 0 or less.
    static float DelayOfTempo(double inTempo);

    // The tempo field, null when the window lacks it.
    CXFloatEditCntrl* GetTempoField(std::int32_t inID) const;

protected:
    OSStatus SetManagerSelf() override;
    void ControlShown(const Control& inControl, float inValue) override;
    virtual const std::vector<TempoField>& GetTempoFields() const = 0;
    // The status binding fails with when the effect's longest delay is 0
    // (no error: 0): 'nilP' when the window has a tempo field.
    virtual OSStatus NoLongestDelayStatus() const;
    // The bound effect's longest delay in whole ms; the default longest
    // delay while none is bound.
    std::uint32_t LongestDelay() const;
    // A delay control's range: 0 to the longest delay.
    void SetDelayScale(CXStandardSlider* ioSlider) const;
    bool HasTempoField() const;

private:
    struct MadeField {
        TempoField field;
        CXFloatEditCntrl* control;
    };
    const MadeField* FieldOfDelay(std::int32_t inDelayControl) const;
    void ShowTempo(CXFloatEditCntrl* inField, double inMSec);

    std::vector<MadeField> mFields;
};
