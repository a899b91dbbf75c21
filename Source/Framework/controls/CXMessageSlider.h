#pragma once
// The base of the custom-drawn sliders (picture slider, rotary knob): a
// control with the slider logic that turns the user's gestures into
// messages. A subclass converts the pointer into a position and calls
// MoveSlider, which broadcasts the value message with a SliderValueMsg; the
// slider itself moves only when its owner sets the value back. It adds
// discrete steps (numbered 1 to the count; 0 = continuous), messages at the
// start and end of a drag, a default value that a Ctrl-click reports, an
// elastic return to the default on release, and value displays made from
// placeholders. Property MsgS_B003: elastic. From the keyboard the arrows
// move it by a step (a hundredth without steps), Page Up and Page Down by
// ten, Home and End to its ends; holding a key is a drag (an elastic slider
// returns when the key is let go).

#include <cstdint>
#include <string>

#include "CXControl.h"
#include "CXSlider.h"
#include "CXViewPrms.h"

// Kept for the gain views, which read the record by this name.
using SliderMsg = SliderValueMsg;

struct CXMessageSliderPrms : CXViewPrms {
    std::int32_t mReserved1 = 0;
    std::int32_t mElastic = 0;
    std::int32_t mReserved2 = 0;
    std::string mReserved3;

    OSStatus GetProperties(const QObject* inPlaceholder) override;
    void PrepareInitialize(ParamBag& ioParams) const override;
};

class CXMessageSlider : public CXControl, public CXSlider {
public:
    using Prms = CXMessageSliderPrms;
    static constexpr OSType kKind = TypeCode("MsgS");

    explicit CXMessageSlider(QWidget* inParent = nullptr);
    ~CXMessageSlider() override;
    OSType GetKind() const override { return kKind; }
    OSStatus Initialize(const ParamBag& inParams) override;

    void SetValueMessage(std::int32_t inMessage) override { CXControl::SetValueMessage(inMessage); }
    std::int32_t GetValueMessage() const override { return CXControl::GetValueMessage(); }
    void AddListener(CReceiver* inReceiver) override { AddReceiver(inReceiver); }

    // Kind 0: an integer field in place of ('Enct', inID); 1: a
    // floating-point field in place of ('flEc', inID); 2: none; others
    // kStatusBadArgument. An ID of 0 attaches nothing.
    OSStatus SetValueDisplay(std::int32_t inKind, std::int32_t inID);
    using CXSlider::SetValueDisplay;

    void SetStartDragValueMessage(std::int32_t inMessage) { mStartDragMessage = inMessage; }
    void SetEndDragValueMessage(std::int32_t inMessage) { mEndDragMessage = inMessage; }
    void SetDefaultNormValue(double inValue) { mDefaultNormValue = inValue; }
    void SetDefaultTableValue(double inValue) { mDefaultNormValue = TableValue2Norm(inValue); }
    double GetDefaultNormValue() const { return mDefaultNormValue; }
    void SetElastic(bool inElastic) { mElastic = inElastic; }
    bool IsElastic() const { return mElastic; }
    // Whether Ctrl (the control key) keeps an elastic slider where it is
    // (set) or makes it return (clear); process-wide, initially set.
    static bool GetModKeyFlag();
    static void SetModKeyFlag(bool inFlag);

    // Stores the position (clamped) without broadcasting; redraws and
    // refreshes the display when the step changed (always without steps).
    OSStatus SetSliderNormValue(double inValue, const std::string* inText = nullptr) override;
    std::uint16_t GetStepsCount() const { return mStepsCount; }
    void SetStepsCount(std::uint16_t inCount);
    std::uint32_t GetSliderStepValue() const;
    OSStatus SetSliderStepValue(std::uint32_t inStep, const std::string* inText = nullptr);
    double ConvertStepValue(std::uint32_t inStep) const;

    // A position the user moved to: broadcasts the value message with the
    // position (the step's position with steps) and answers 0, or answers
    // kStatusAlreadyOpen (2399) when nothing changed.
    OSStatus MoveSlider(double inValue);
    bool StartMoving(std::uint32_t inModifiers);
    void StopMoving(std::uint32_t inModifiers);
    virtual OSStatus RefreshSlider();

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    OSStatus FinishCreate(QWidget* inPlaceholder) override;
    OSStatus StartTracking(const QPointF& inPoint, std::uint32_t inModifiers) override;
    OSStatus EndTracking(std::int16_t inStartPart, std::int16_t inFinalPart, std::uint32_t inModifiers) override;
    bool UsesKey(int inKey, Qt::KeyboardModifiers inModifiers) const override;

protected:
    void KeyDown(int inKey, bool inRepeat) override;
    void KeyUp(int inKey) override;
    void focusOutEvent(QFocusEvent* inEvent) override;

private:
    bool mKeyMoving = false;
    double mDefaultNormValue = 0.0;
    std::int32_t mStartDragMessage = 0;
    std::int32_t mEndDragMessage = 0;
    bool mElastic = false;
    std::uint16_t mStepsCount = 0;
};
