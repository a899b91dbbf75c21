#pragma once
// A push button that repeats while held: its press message goes out again
// at every tracking step (every 0.05 s) once the button has been held for
// half a second, as long as the pointer is over it. The first message at the
// press and the value message at the release are the button's. Property
// pBtn_D001: the press message.

#include <cstdint>

#include "CXButton.h"

struct CXPressButtonPrms : CXButtonPrms {
    std::int32_t mPressMessage = 0;

    OSStatus GetProperties(const QObject* inPlaceholder) override;
    void PrepareInitialize(ParamBag& ioParams) const override;
};

class CXPressButton : public CXButton {
public:
    using Prms = CXPressButtonPrms;
    static constexpr const char* kClassName = "CXPressButton";
    static constexpr OSType kKind = TypeCode("pBtn");

    explicit CXPressButton(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus Initialize(const ParamBag& inParams) override;

    void SetPressMessage(std::int32_t inMessage) { mPressMessage = inMessage; }
    std::int32_t GetPressMessage() const { return mPressMessage; }
    // The wait before the repetition starts, in seconds (0.5 by default).
    void SetTrackDelay(double inSeconds) { mRepeatDelay = inSeconds; }
    void BroadcastPressMessage();

    OSStatus StartTracking(const QPointF& inPoint, std::uint32_t inModifiers) override;
    OSStatus HotSpotAction(const QPointF& inPoint, const QPointF& inPrevious, bool inStillInPart,
                           std::uint32_t inModifiers) override;

private:
    double mRepeatDelay = 0.5;
    double mRepeatStart = 0.0;
    std::int32_t mPressMessage = 0;
};
