#pragma once
// A view holding a standard slider (QSlider) joined with the slider logic.
// A drag (or a click on the track, or the keys) broadcasts the value
// message with a SliderValueMsg of the slider's position and leaves the
// stored value alone until the owner sets it back; a value typed into the
// value display is stored at once and then broadcast. Properties under stSL
// (whole numbers): B002 initial value, B003 minimum, B004 maximum, B005
// orientation (0 ticks below or right, 1 above or left, 2 none), B006 tick
// marks, B007 live tracking, B008 control size. Absurd values (a maximum
// below the minimum, negative tick counts) give the defaults' behaviour.

#include <cstdint>
#include <memory>

#include "CXControlWrapper.h"
#include "CXSlider.h"
#include "CXView.h"
#include "CXViewPrms.h"

class QSlider;

struct CXStandardSliderPrms : CXViewPrms {
    std::int32_t mInitialValue = 0;
    std::int32_t mMinimum = 0;
    std::int32_t mMaximum = 100;
    std::int32_t mOrientation = 1;
    std::int32_t mTickMarks = 11;
    std::int32_t mLiveTracking = 1;
    std::int32_t mControlSize = 0;

    OSStatus GetProperties(const QObject* inPlaceholder) override;
    void PrepareInitialize(ParamBag& ioParams) const override;
};

class CXStandardSlider : public CXView, public CXSlider {
public:
    using Prms = CXStandardSliderPrms;
    static constexpr const char* kClassName = "CXStandardSlider";
    static constexpr OSType kKind = TypeCode("stSL");

    explicit CXStandardSlider(QWidget* inParent = nullptr);
    ~CXStandardSlider() override;
    OSType GetKind() const override { return kKind; }
    OSStatus Initialize(const ParamBag& inParams) override;
    OSStatus FinishCreate(QWidget* inPlaceholder) override;

    void SetValueMessage(std::int32_t inMessage) override { CXView::SetValueMessage(inMessage); }
    std::int32_t GetValueMessage() const override { return CXView::GetValueMessage(); }
    void AddListener(CReceiver* inReceiver) override { AddReceiver(inReceiver); }

    // Kind 0 an integer field in place of ('Enct', inID), 1 a floating-point
    // one in place of ('flEc', inID), 2 none, others kStatusBadArgument; an
    // ID of 0 attaches nothing.
    OSStatus SetValueDisplay(std::int32_t inKind, std::int32_t inID);
    using CXSlider::SetValueDisplay;
    OSStatus SetSliderNormValue(double inValue, const std::string* inText = nullptr) override;

    // What the system slider reports while the user moves it.
    void DoTrackAction();
    OSStatus BroadcastValue(double inNormValue);
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;

    QSlider* GetSystemSlider() const;
    const CXStandardSliderPrms* GetParameters() const { return mParameters.get(); }

private:
    std::unique_ptr<CXStandardSliderPrms> mParameters;
    CXControlWrapper mSlider;
};

// A standard slider of an interface file (a QSlider the program did not
// make) given the slider logic. Its value message is the slider's command
// ID; its own command events are consumed without a broadcast.
class CXSliderController : public CXControlWrapper, public CXSlider {
public:
    explicit CXSliderController(QWidget* inSlider);
    ~CXSliderController() override;

    void SetValueMessage(std::int32_t inMessage) override { SetControlCommandID(static_cast<std::uint32_t>(inMessage)); }
    void AddListener(CReceiver* inReceiver) override { AddReceiver(inReceiver); }
    bool HandleCommand(const HICommandExtended& inCommand) override;

    // A field of the display kind made in place of the placeholder;
    // kErrNilPointer without one; kind 2 nothing; others kStatusBadArgument.
    OSStatus SetValueDisplay(std::int32_t inKind, QWidget* inPlaceholder);
    using CXSlider::SetValueDisplay;
    OSStatus SetSliderNormValue(double inValue, const std::string* inText = nullptr) override;

    void DoTrackAction();
    OSStatus BroadcastValue(double inNormValue);
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
};
