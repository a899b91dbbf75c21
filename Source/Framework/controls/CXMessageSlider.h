#pragma once
// A slider over a table scale (CTableValueUser): its position runs from 0
// (bottom or left) to 1. A drag broadcasts the start-drag message, then the
// value message with a SliderMsg for every new position (the slider does not
// store it: its owner sets it back through SetSliderNormValue), then the
// end-drag message. The value can be shown, and typed, in a numeric field
// made in place of a placeholder of the slider's window (SetValueDisplay).

#include <cstdint>
#include <string>

#include "CReceiver.h"
#include "CTableValueUser.h"
#include "CXControl.h"
#include "CXViewPrms.h"

class CXFloatEditCntrl;

// The value message's record.
struct SliderMsg {
    double position = 0.0; // 0 to 1
    double value = 0.0;    // the table value of the position
    std::int32_t step = 0;
};

constexpr std::int32_t kMsgSliderDisplayValue = 4220;

class CXMessageSlider : public CXControl, public CTableValueUser, public CReceiver {
public:
    explicit CXMessageSlider(QWidget* inParent = nullptr);
    ~CXMessageSlider() override;

    void SetStartDragValueMessage(std::int32_t inMessage) { mStartDragMessage = inMessage; }
    void SetEndDragValueMessage(std::int32_t inMessage) { mEndDragMessage = inMessage; }

    // Limits the position to 0 to 1 and stores it, without broadcasting.
    void SetSliderNormValue(double inPosition, bool* outChanged = nullptr);
    void SetSliderTableValue(double inValue, bool* outChanged = nullptr);
    double GetSliderNormValue() const { return mPosition; }
    void SetDefaultTableValue(double inValue) { mDefaultValue = inValue; }
    void UseMinValueSpecialStr(bool inUse, const std::string& inText);
    // Kind 1: a CXFloatEditCntrl in place of ('flEc', inID); kind 0: a
    // numeric field ('Enct', inID), shown the same way; 2: none; other
    // kinds kStatusBadArgument.
    OSStatus SetValueDisplay(std::int32_t inKind, std::int32_t inID);
    CXFloatEditCntrl* GetValueDisplay() const { return mDisplay; }

    // As a drag does: broadcasts when the position differs from the stored one.
    bool MoveSlider(double inPosition);

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    OSStatus StartTracking(const QPointF& inPoint, std::uint32_t inModifiers) override;
    OSStatus HotSpotAction(const QPointF& inPoint, const QPointF& inPrevious, bool inStillInPart,
                           std::uint32_t inModifiers) override;
    OSStatus EndTracking(std::int16_t inStartPart, std::int16_t inFinalPart, std::uint32_t inModifiers) override;
    void Draw(QPainter& ioPainter) override;

    // The position of a point in the view.
    double PositionOfPoint(const QPointF& inPoint) const;
    bool IsVertical() const { return height() >= width(); }

protected:
    OSStatus SetTableSelf() override;
    void RefreshDisplay();

private:
    double mPosition = 0.0;
    double mDefaultValue = 0.0;
    std::int32_t mStartDragMessage = 0;
    std::int32_t mEndDragMessage = 0;
    bool mUseSpecial = false;
    std::string mSpecialText;
    CXFloatEditCntrl* mDisplay = nullptr;
};
