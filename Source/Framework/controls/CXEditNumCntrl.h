#pragma once
// The integer edit field: shows a signed 32-bit value, changed by a drag or
// in a dialog, never edited in place. A press and a move up or down from the
// field's centre line changes the value at every tracking step (every 0.02 s
// while held, also while the pointer rests) by a step that grows with the
// distance: by the step table (1, 5, 10 ... 500 in nine bands of the drag
// range) or, with the quadratic law, by 0.05 x distance^2. A double click
// opens the whole-number dialog, and so does a digit or a sign typed into the
// field with the focus (the dialog then starts with it); up and down press
// buttons step by one and repeat; little arrows step by their increment. Each
// change the user makes is broadcast with the value message and a pointer to
// the value; a click on a field that cannot be edited broadcasts 4722. The
// value can show a text instead of the number at the maximum and at the
// minimum. Properties under Enct: D003 and D004 the up and down cursors
// (1517, 1518), D001 and D002 kept.

#include <cstdint>
#include <string>

#include <QPointer>

#include "CReceiver.h"
#include "CXPressButton.h"
#include "CXTextControl.h"

class CXLittleArrows;

constexpr std::int32_t kMsgEditNumIncrement = 4720;
constexpr std::int32_t kMsgEditNumDecrement = 4721;
constexpr std::int32_t kMsgEditNumClicked = 4722;
// Kept for the meters' readouts, which hear the click of their field.
constexpr std::int32_t kMsgFloatEditClicked = kMsgEditNumClicked;

struct CXEditNumCntrlPrms : CXTextControlPrms {
    CXEditNumCntrlPrms() = default;
    CXEditNumCntrlPrms(std::int32_t inValueMessage, const std::string& inImage, std::int32_t inStyleID,
                       std::int32_t inOffset, std::int32_t inEditingKind, std::int32_t inImageKind, bool inTransparent,
                       std::int32_t inReserved1 = 0, std::int32_t inReserved2 = 0, std::int32_t inUpCursor = 1517,
                       std::int32_t inDownCursor = 1518)
        : CXTextControlPrms(inValueMessage, inImage, inStyleID, inOffset, inEditingKind, inImageKind, inTransparent),
          mReserved1(inReserved1), mReserved2(inReserved2), mUpCursorID(inUpCursor), mDownCursorID(inDownCursor)
    {
    }
    std::int32_t mReserved1 = 0;
    std::int32_t mReserved2 = 0;
    std::int32_t mUpCursorID = 1517;
    std::int32_t mDownCursorID = 1518;

    OSStatus GetProperties(const QObject* inPlaceholder) override;
    void PrepareInitialize(ParamBag& ioParams) const override;
};

class CXEditNumCntrl : public CXTextControl, public CReceiver {
public:
    using Prms = CXEditNumCntrlPrms;
    static constexpr const char* kClassName = "CXEditNumCntrl";
    static constexpr OSType kKind = TypeCode("Enct");
    static constexpr std::int32_t kStepTable[9] = {1, 5, 10, 15, 25, 50, 100, 200, 500};

    explicit CXEditNumCntrl(QWidget* inParent = nullptr);
    ~CXEditNumCntrl() override;
    OSType GetKind() const override { return kKind; }

    OSStatus Initialize(const ParamBag& inParams) override;
    // The drag law: the largest distance that counts, the quadratic law, the
    // tracking time-out in seconds.
    void Initialize(std::int32_t inRange, bool inQuadratic, double inTimeOut);
    OSStatus FinishCreate(QWidget* inPlaceholder) override;

    void SetValue(std::int32_t inValue, bool inForce = false) override;
    virtual void SetValue(double inValue, bool inForce);
    virtual double GetDoubleValue() const { return static_cast<double>(GetValue()); }
    virtual void SetMinimum(std::int32_t inMinimum);
    virtual void SetMaximum(std::int32_t inMaximum);
    void SetMinValue(std::int32_t inMinimum) { SetMinimum(inMinimum); }
    void SetMaxValue(std::int32_t inMaximum) { SetMaximum(inMaximum); }
    void SetMinMax(std::int32_t inMinimum, std::int32_t inMaximum)
    {
        SetMinValue(inMinimum);
        SetMaxValue(inMaximum);
    }

    // The text shown at the maximum (minimum) while the flag is set, from the
    // next change of the value on.
    void UseMaxValueSpecialStr(bool inUse, const std::string& inText);
    void UseMinValueSpecialStr(bool inUse, const std::string& inText);

    // Arrow buttons: the up one sends 4720, the down one 4721, at the press
    // and at every repeat. kErrNilPointer when one is missing.
    OSStatus SetUpDwArrowsControl(CXPressButton* inUp, CXPressButton* inDown);
    // The same with press buttons made in place of two placeholders.
    OSStatus SetUpDwArrowsControl(QWidget* inUpPlaceholder, QWidget* inDownPlaceholder, QWidget* inParent);
    virtual OSStatus SetLittleArrowsControl(CXLittleArrows* inArrows);
    CXPressButton* GetUpArrow() const { return mUpArrow; }
    CXPressButton* GetDownArrow() const { return mDownArrow; }

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;

    // Part 1 in the upper half, 2 in the lower half, 0 outside.
    std::int16_t HitTest(const QPointF& inPoint) const override;
    void SetCntrlZero();
    virtual void AdjustCurrentDistanceFromCntrlZero(const QPointF& inPoint);
    float GetDragIncrement() const { return mDragIncrement; }
    std::int32_t GetCurrentDistance() const { return mCurrentDistance; }
    // The colour cursor shown while dragging (0 the arrow).
    std::int32_t GetShownCursorID() const { return mShownCursor; }

    OSStatus StartTracking(const QPointF& inPoint, std::uint32_t inModifiers) override;
    OSStatus HotSpotAction(const QPointF& inPoint, const QPointF& inPrevious, bool inStillInPart,
                           std::uint32_t inModifiers) override;
    OSStatus EndTracking(std::int16_t inStartPart, std::int16_t inFinalPart, std::uint32_t inModifiers) override;

    using CXTextControl::DisplayText;

    // A digit or a sign typed into a field a double click edits opens its
    // dialog with what was typed, as a text field would take it.
    bool UsesKey(int inKey, Qt::KeyboardModifiers inModifiers) const override;

protected:
    void KeyDown(int inKey, bool inRepeat) override;
    void Track(const QPointF& inPoint, int inClickCount) override;
    // What the little arrows do for a part (20 up, 21 down).
    virtual void LittleArrowsAction(std::int16_t inPart, std::int32_t inIncrement);
    // Shows the value's text (or the special text at an end).
    virtual void ShowValueText();
    // The special text for the value, or null to show the number.
    const std::string* SpecialText(bool inAtMaximum, bool inAtMinimum) const;
    void ShowCursor(std::int32_t inID);
    void SetDragIncrement(float inIncrement) { mDragIncrement = inIncrement; }
    // The top-left corner in global coordinates, where dialogs open.
    QPointF DialogCorner() const;

private:
    std::int32_t mUpCursorID = 1517;
    std::int32_t mDownCursorID = 1518;
    QPointer<CXPressButton> mUpArrow;
    QPointer<CXPressButton> mDownArrow;
    std::int32_t mReserved1 = 0;
    std::int32_t mReserved2 = 0;
    float mDragIncrement = 0.0f;
    std::int32_t mDragRange = 200;
    bool mQuadratic = false;
    std::int32_t mCurrentDistance = 0;
    mutable std::int32_t mCenterLine = 0;
    bool mMoving = false;
    bool mUseMaxText = false;
    bool mUseMinText = false;
    std::string mMaxText;
    std::string mMinText;
    std::int32_t mShownCursor = 0;
};
