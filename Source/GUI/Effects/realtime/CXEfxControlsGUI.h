#pragma once
// The base of the built-in effect panels whose controls each carry one float
// to the effect: a table names every control with its command, the
// effect's parameter it shows, whether it sends its position (0 to 1) or
// its table value, and its value field (kind and decimals). The panel sends each move with itself told too, shows
// the effect's value at binding and when the effect announces the command
// (a program change replays them all), and has a bypass button.

#include <cstdint>
#include <vector>

#include "CXDSPEffectGUI.h"

class QAbstractButton;
class CXStandardSlider;

class CXEfxControlsGUI : public CXDSPEffectGUI {
public:
    struct Control {
        std::int32_t id;       // the slider ('stSL', id), its field id + 1
        std::int32_t command;  // float*
        std::uint32_t parameter;
        bool sendsPosition;
        std::int32_t fieldKind; // CXSlider::kDisplayInteger or kDisplayFloat
        std::uint32_t decimals;
    };

    explicit CXEfxControlsGUI(QWidget* inParent = nullptr);
    OSStatus FinishCreate(QWidget* inView) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

protected:
    OSStatus SetManagerSelf() override;
    virtual const std::vector<Control>& GetControls() const = 0;
    // Whether the bound effect is one this panel edits.
    virtual bool EditsEffect() const = 0;
    // Gives a slider its scale once it is made, and again at binding (when
    // the effect is known).
    virtual void SetScale(const Control& inControl, CXStandardSlider* ioSlider) = 0;
    virtual const char* BindingName() const = 0;
    // After a control's value went to the effect; the base does nothing.
    virtual void ControlSent(const Control& /*inControl*/, float /*inValue*/) {}
    // After a control was set to show a value of the effect; the base does
    // nothing.
    virtual void ControlShown(const Control& /*inControl*/, float /*inValue*/) {}
    // Sends a control's value; the base sends the float alone.
    virtual OSStatus SendValue(const Control& inControl, float inValue);
    // The value an announcement of the effect gives a control, when it is
    // for that control; the base takes the command's float.
    virtual bool ValueOfAnnouncement(const Control& inControl, std::int32_t inMessage, const void* inParam,
                                     float* outValue) const;

private:
    void Show(const Control& inControl, float inValue);
    // The control's value field set to its decimals.
    void ShowDecimals(CXStandardSlider* ioSlider, const Control& inControl);

    QAbstractButton* mBypass = nullptr;
};
