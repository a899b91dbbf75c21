#pragma once
// Small application-modal dialogs that edit one value in place, from the
// interface file "TextInputDLGs": a text ("CXTextInputDLG"), a whole or a
// floating-point number ("CXIntegerNumericalTextInputDLG") and a time
// ("CXTimeTextInputDLG"). ExecuteDialog places the dialog at a point (over
// the field being edited), runs it and changes the caller's value only when
// the user confirms. In the edit field ('txtI' 2000) Return sends OK through
// the window (DoCollectDLGValues first), Escape Cancel; every other key goes
// to the dialog's KeyFilter.

#include <cstdint>
#include <memory>
#include <string>

#include <QPointF>

#include "CXDialog.h"
#include "CXString.h"
#include "CXTimeControl.h"

class QLineEdit;
struct MacKeyEvent;

constexpr const char* kTextInputDLGsFile = "TextInputDLGs";
constexpr ControlID kTextInputFieldID{TypeCode("txtI"), 2000};

enum class KeyFilterAnswer { kPass, kBlock };

class CXTextInputDLG : public CXDialog {
public:
    explicit CXTextInputDLG(const std::string& inWindowName);

    OSStatus FinishCreate() override;
    // FinishCreate, then the text in the field, selected; or, when the user
    // opened the dialog by typing into a field, what was typed, the cursor
    // after it, so that the typing goes on in the dialog.
    virtual OSStatus Initialize(const CXString& inText);
    // What was typed into a field to open its dialog, for the next dialog
    // that starts; empty when none. The caller clears it once the dialog ran.
    static void SetTypedStart(const std::string& inTyped);
    // The field's whole text; nothing without a field.
    virtual OSStatus GetText(CXString& outText) const;
    // Keys other than Return and Escape; the base passes every key.
    virtual KeyFilterAnswer KeyFilter(QLineEdit* inField, const MacKeyEvent& inKey);
    // The key filter of the edit field.
    static KeyFilterAnswer MyEditKeyFilter(QLineEdit* inField, const MacKeyEvent& inKey);

    void Close() override;
    bool HandleCommand(std::int32_t inCommand) override;
    QLineEdit* GetField() const { return mField; }

    // Runs a dialog (destroyed in every case) with the text; on 1 the text
    // becomes the field's. Answers 1 confirmed, 0 cancelled or failed.
    static std::uint8_t ExecuteDialog(CXTextInputDLG* inDialog, CXString& ioText, const QPointF& inWhere);
    static std::uint8_t ExecuteDialog(CXString& ioText, const QPointF& inWhere);

protected:
    bool eventFilter(QObject* inObject, QEvent* inEvent) override;
    // Places, shows and runs the dialog; answers the result.
    std::uint8_t RunAt(const QPointF& inWhere);

    // What was typed to open the dialog, taken once (empty when none).
    static std::string TakeTypedStart();
    // A field of the dialog starts with what was typed, the cursor after it
    // and the focus in it.
    void StartWithTyped(QLineEdit* inField, const std::string& inTyped);

private:
    QLineEdit* mField = nullptr;
    // The field that starts with what the user typed: the dialog's showing
    // must not select it, or the next key typed would replace it.
    QLineEdit* mTypedInto = nullptr;
};

// Whole numbers: digits, signs, editing and navigation keys; Enter confirms.
// A point is refused, and so are the digits typed straight after it: they
// are a fraction the number cannot hold, not more of the number ("48000.5"
// gives 48000, never 480005).
class CXIntegerNumericalTextInputDLG : public CXTextInputDLG {
public:
    static constexpr const char* kWindowName = "CXIntegerNumericalTextInputDLG";
    CXIntegerNumericalTextInputDLG() : CXTextInputDLG(kWindowName) {}
    KeyFilterAnswer KeyFilter(QLineEdit* inField, const MacKeyEvent& inKey) override;
    static std::uint8_t ExecuteDialog(std::int32_t& ioValue, const QPointF& inWhere);

protected:
    // Whether the number filter lets the key through (Enter and Escape end the dialog).
    KeyFilterAnswer NumberFilter(const MacKeyEvent& inKey, bool inDecimalPoint);

private:
    // The field's text and cursor when a point was refused (cursor -1: none).
    // Digits count as the refused fraction while both are unchanged.
    std::string mRefusedPointText;
    int mRefusedPointCursor = -1;
};

// Floating-point numbers: as whole numbers, and the point.
class CXFloatingNumericalTextInputDLG : public CXIntegerNumericalTextInputDLG {
public:
    KeyFilterAnswer KeyFilter(QLineEdit* inField, const MacKeyEvent& inKey) override;
    static std::uint8_t ExecuteDialog(double& ioValue, const QPointF& inWhere);
};

// A time in milliseconds in four fields: hours 'txtI' 1003, minutes 1005,
// seconds 1007, milliseconds 1009.
class CXTimeTextInputDLG : public CXTextInputDLG {
public:
    static constexpr const char* kWindowName = "CXTimeTextInputDLG";
    static constexpr std::int32_t kFieldIDs[4] = {1003, 1005, 1007, 1009};
    CXTimeTextInputDLG() : CXTextInputDLG(kWindowName) {}

    OSStatus FinishCreate() override;
    virtual std::int32_t GetValue() const;
    virtual OSStatus Initialize(std::int32_t inMilliseconds);
    using CXTextInputDLG::Initialize;
    static std::uint8_t ExecuteDialog(std::int32_t& ioMilliseconds, const QPointF& inWhere);

protected:
    // Return or Enter in a field confirms, Escape cancels, as in the text dialogs.
    bool eventFilter(QObject* inObject, QEvent* inEvent) override;

private:
    std::unique_ptr<CXTimeControl> mTimeControl;
    QLineEdit* mFields[4] = {};
};
