#pragma once
// The value logic every slider shares: a normalised position (0 to 1) mapped
// onto the slider's scale (a table of ascending values or a linear range,
// CTableValueUser), an optional value display (an integer or floating-point
// edit field beside the slider, or a text) and an optional label. Sliders
// report and owners set: a drag broadcasts the slider's value message with a
// SliderValueMsg and leaves the stored position alone; the owner applies the
// value and sets it back (SetSliderNormValue, SetSliderTableValue), which
// moves the slider and refreshes its display. A value typed into the display
// reaches the slider as message 4220.

#include <cstdint>
#include <memory>
#include <string>

#include <QPointer>

#include "CReceiver.h"
#include "CTableValueUser.h"
#include "CXEditNumCntrl.h"
#include "MacTypes.h"

class CController;
class CXControlWrapper;
class CXStaticTextWrapper;
class QAbstractSlider;
class QWidget;

// The parameter of every slider's value message, valid during the broadcast.
struct SliderValueMsg {
    double normValue = 0.0;  // 0 to 1
    double tableValue = 0.0; // the position on the slider's scale
    std::uint32_t step = 0;  // 1 to the step count; 0 without steps
};

constexpr std::int32_t kMsgSliderDisplayValue = 4220;

class CXSlider : public CTableValueUser, public CReceiver {
public:
    // Kinds of value display.
    static constexpr std::int32_t kDisplayInteger = 0;
    static constexpr std::int32_t kDisplayFloat = 1;
    static constexpr std::int32_t kDisplayText = 2;

    CXSlider();
    ~CXSlider() override;

    virtual void SetValueMessage(std::int32_t inMessage) = 0;
    virtual void AddListener(CReceiver* inReceiver) = 0;

    virtual double GetSliderNormValue() const { return mNormValue; }
    // Clamps to 0..1 (not-a-number counts as 0) and stores; the text is the
    // display's for sliders with a text display.
    virtual OSStatus SetSliderNormValue(double inValue, const std::string* inText = nullptr);
    virtual double GetSliderTableValue() const { return Norm2TableValue(GetSliderNormValue()); }
    virtual OSStatus SetSliderTableValue(double inValue, const std::string* inText = nullptr);
    double ConvertTableValue(double inValue) const { return TableValue2Norm(inValue); }

    void SetTableMinValue(double inValue) override;
    void SetTableMaxValue(double inValue) override;

    // Attaches a field made by the caller (null detaches): it gets the range
    // and value, message 4220 and the slider as listener.
    OSStatus SetValueDisplay(std::int32_t inKind, CXEditNumCntrl* inField);
    CXEditNumCntrl* GetValueDisplay() const { return mDisplay; }
    std::int32_t GetValueDisplayKind() const { return mDisplayKind; }

    OSStatus SetLabelTextView(QWidget* inControl);
    OSStatus SetDescriptor(const std::string& inText);
    CXStaticTextWrapper* GetLabel() const { return mLabel.get(); }
    OSStatus UseMaxValueSpecialStr(bool inUse, const std::string& inText);
    OSStatus UseMinValueSpecialStr(bool inUse, const std::string& inText);
    // kStatusMissingObject without a display; -3028 when it is not a
    // floating-point field.
    OSStatus SetNumOfDecDigit(std::uint32_t inDecimals);

    // Shows the slider's value in its display (kind 0: the table value; kind
    // 1: inValue; kind 2: the text when given) without hearing it back.
    void RefreshValueDisplay(const std::string* inText, double inValue);
    // Gives the display the scale's range and the value.
    void UpdateValueDisplay();

protected:
    OSStatus SetTableSelf() override;
    // The field made in place of the placeholder ('Enct' or 'flEc') for a
    // display kind, initialised as value displays are.
    static CXEditNumCntrl* MakeValueDisplay(std::int32_t inKind, QWidget* inPlaceholder, QWidget* inParent,
                                            OSStatus& outStatus);
    // A system slider's position (where a drag or an action moves it) as a
    // normalised value; 0 when its range is empty.
    static double NormOfSliderPosition(const QAbstractSlider* inSlider);
    // Puts a system slider at the stored position (truncated).
    void MoveSystemSlider(CXControlWrapper& inSlider) const;
    // Broadcasts the value message with a SliderValueMsg of the position.
    void BroadcastSliderValue(CController& inBroadcaster, std::int32_t inMessage, double inNormValue,
                              std::uint32_t inStep) const;
    // The value the display holds (0 without one).
    double DisplayedValue() const;

private:
    double mNormValue = 0.0;
    std::int32_t mDisplayKind = 0;
    QPointer<CXEditNumCntrl> mDisplay;
    std::unique_ptr<CXStaticTextWrapper> mLabel;
};
