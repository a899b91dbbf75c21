/*
 * Runs modal dialogs that edit a text, a number or a time and write the caller's value back when
 * the run answers 1. ExecuteDialog converts the value, Initialize fills the fields, and RunAt
 * places the window and runs it. Key presses in the text field reach eventFilter first, which asks
 * the virtual KeyFilter through MyEditKeyFilter, so a number dialog only has to decide which keys
 * get in. Text typed before the dialog existed waits in one static string until an Initialize
 * takes it.
 */
#include "CXTextInputDLG.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "CAppError.h"
#include "CStrUtilities.h"
#include "MacKeyEvent.h"
#include "StatusCodes.h"
#include "TypedAheadKeys.h"

namespace {

// One string shared by all these dialogs and built on first use. SetTypedStart overwrites it and
// TakeTypedStart empties it.
std::string& TypedStart()
{
    static std::string typed;
    return typed;
}

} // namespace

CXTextInputDLG::CXTextInputDLG(const std::string& inWindowName) : CXDialog(inWindowName, kTextInputDLGsFile) {}

void CXTextInputDLG::SetTypedStart(const std::string& inTyped)
{
    TypedStart() = inTyped;
}

std::string CXTextInputDLG::TakeTypedStart()
{
    std::string typed;
    // The swap leaves the shared string empty, so a later dialog starts with its own value and not
    // with old keys.
    typed.swap(TypedStart());
    return typed;
}

void CXTextInputDLG::StartWithTyped(QLineEdit* inField, const std::string& inTyped)
{
    inField->setText(QString::fromStdString(inTyped));
    // setText resets the modified flag to false, so the flag has to be set after it.
    inField->setModified(true);
    inField->end(false);
    inField->setFocus();
    // From here on eventFilter keeps this field from being selected on focus, and RunAt can tell
    // that the dialog was opened by typing.
    mTypedInto = inField;
}

OSStatus CXTextInputDLG::FinishCreate()
{
    const OSStatus status = CXDialog::FinishCreate();
    if (status != kStatusNoErr)
        return status;
    // The field is looked up and given its filter once, however often this is called. A dialog
    // without this control still succeeds, so code that uses mField has to test it for null.
    if (mField == nullptr) {
        mField = dynamic_cast<QLineEdit*>(FindControlByID(kTextInputFieldID));
        if (mField != nullptr)
            mField->installEventFilter(this);
    }
    return kStatusNoErr;
}

OSStatus CXTextInputDLG::Initialize(const CXString& inText)
{
    const OSStatus status = FinishCreate();
    if (status != kStatusNoErr) {
        DoErrorDebug("CXTextInputDLG::Initialize failed", status);
        return status;
    }
    if (mField != nullptr) {
        // Taken only when there is a field to put it in; without one the typed text stays in the
        // shared string.
        const std::string typed = TakeTypedStart();
        if (typed.empty()) {
            mField->setText(QString::fromStdString(inText.GetUTF8()));
            mField->selectAll();
            mField->setFocus();
        } else {
            StartWithTyped(mField, typed);
        }
    }
    return kStatusNoErr;
}

OSStatus CXTextInputDLG::GetText(CXString& outText) const
{
    if (mField != nullptr)
        outText = mField->text().toStdString();
    return kStatusNoErr;
}

KeyFilterAnswer CXTextInputDLG::KeyFilter(QLineEdit*, const MacKeyEvent&)
{
    return KeyFilterAnswer::kPass;
}

KeyFilterAnswer CXTextInputDLG::MyEditKeyFilter(QLineEdit* inField, const MacKeyEvent& inKey)
{
    if (inField == nullptr)
        return KeyFilterAnswer::kBlock;
    CXDialogWindow* window = CXDialogWindow::FromWidget(inField);
    if (inKey.charCode == 13) {
        if (window != nullptr)
            window->ProcessCommand(kCmdDialogOK);
        return KeyFilterAnswer::kBlock;
    }
    // Both codes must match. A key with character code 27 but another key code goes on to
    // KeyFilter, where NumberFilter ends the dialog with 0.
    if (inKey.charCode == 27 && inKey.keyCode == 53) {
        if (window != nullptr)
            window->ProcessCommand(kCmdDialogCancel);
        return KeyFilterAnswer::kBlock;
    }
    // A field in a window that is not one of these dialogs gets no further keys.
    auto* dialog = dynamic_cast<CXTextInputDLG*>(window);
    return dialog != nullptr ? dialog->KeyFilter(inField, inKey) : KeyFilterAnswer::kBlock;
}

bool CXTextInputDLG::eventFilter(QObject* inObject, QEvent* inEvent)
{
    // The dialog gives its field the focus as Tab would, which selects the
    // text: the text typed to open it stays as it is, the cursor after it.
    if (inObject == mTypedInto && inEvent->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(inEvent)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
            QFocusEvent other(QEvent::FocusIn, Qt::OtherFocusReason);
            // The replacement event comes back through this filter, but its reason is none of the
            // three above, so it goes on to the field. Returning true then drops the original
            // event, which would have selected the text.
            QCoreApplication::sendEvent(mTypedInto, &other);
            return true;
        }
    }
    // The first key press ends the protection: after it, moving to the field by Tab selects the
    // text as usual.
    if (inObject == mTypedInto && inEvent->type() == QEvent::KeyPress)
        mTypedInto = nullptr;
    if (inObject == mField && inEvent->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(inEvent);
        // Copy, cut, paste, undo and select-all keep working.
        if ((key->modifiers() & Qt::ControlModifier) != 0)
            return false;
        // True stops the event, so a blocked key never reaches the field.
        return MyEditKeyFilter(mField, MacKeyEvent::From(*key)) == KeyFilterAnswer::kBlock;
    }
    return CXDialog::eventFilter(inObject, inEvent);
}

void CXTextInputDLG::Close()
{
    EndModal(0);
}

bool CXTextInputDLG::HandleCommand(std::int32_t inCommand)
{
    if (inCommand == kCmdDialogClose) {
        EndModal(0);
        return true;
    }
    return CXDialog::HandleCommand(inCommand);
}

std::uint8_t CXTextInputDLG::RunAt(const QPointF& inWhere)
{
    if (GetHost() == nullptr)
        return 0;
    // The fraction is cut off toward zero: 10.9 gives 10 and -3.7 gives -3.
    GetHost()->move(static_cast<int>(std::trunc(inWhere.x())), static_cast<int>(std::trunc(inWhere.y())));
    GetHost()->raise();
    // Keys typed on after the one that opened the dialog go on in it.
    std::unique_ptr<TypedAheadKeys> typedAhead;
    if (mTypedInto != nullptr)
        typedAhead = std::make_unique<TypedAheadKeys>(GetHost());
    // typedAhead is a local of this method, so it lives until RunModal has returned.
    return RunModal();
}

std::uint8_t CXTextInputDLG::ExecuteDialog(CXTextInputDLG* inDialog, CXString& ioText, const QPointF& inWhere)
{
    // Ownership is taken before the first test, so the dialog is deleted on every way out, also
    // when it did not load.
    const std::unique_ptr<CXTextInputDLG> dialog(inDialog);
    if (!dialog || !dialog->IsLoaded() || dialog->Initialize(ioText) != kStatusNoErr)
        return 0;
    const std::uint8_t result = dialog->RunAt(inWhere);
    if (result == 1)
        dialog->GetText(ioText);
    return result;
}

std::uint8_t CXTextInputDLG::ExecuteDialog(CXString& ioText, const QPointF& inWhere)
{
    return ExecuteDialog(new CXTextInputDLG("CXTextInputDLG"), ioText, inWhere);
}

// Codes 3, 13 and 27 end the dialog here and still answer kBlock, so the field never gets them as
// characters. For keys that come through MyEditKeyFilter, 13 has already become an OK command,
// which leaves 3 as the confirming code.
KeyFilterAnswer CXIntegerNumericalTextInputDLG::NumberFilter(const MacKeyEvent& inKey, bool inDecimalPoint)
{
    const std::uint8_t c = inKey.charCode;
    if ((c >= '0' && c <= '9') || c == '+' || c == '-')
        return KeyFilterAnswer::kPass;
    // The comma is the decimal key of many keyboards; it reads as the point.
    if ((c == '.' || c == ',') && inDecimalPoint)
        return KeyFilterAnswer::kPass;
    if (c == 1 || c == 4 || c == 11 || c == 12 || (c >= 28 && c <= 31) || c == 8 || c == 127)
        return KeyFilterAnswer::kPass;
    if (c == 3 || c == 13)
        EndModal(1);
    else if (c == 27)
        EndModal(0);
    return KeyFilterAnswer::kBlock;
}

KeyFilterAnswer CXIntegerNumericalTextInputDLG::KeyFilter(QLineEdit* inField, const MacKeyEvent& inKey)
{
    // The point begins a fraction; a comma is left out as a thousands
    // separator would be ("48,000" is 48000).
    const std::uint8_t c = inKey.charCode;
    // With "48000" in the field and the cursor at 5, a point stores that text and 5 and is
    // blocked. A 5 typed next finds both unchanged and is blocked too.
    if (inField != nullptr && c == '.') {
        mRefusedPointText = inField->text().toStdString();
        mRefusedPointCursor = inField->cursorPosition();
        return KeyFilterAnswer::kBlock;
    }
    // Once the text changes or the cursor moves (by a key or the mouse),
    // digits are the number's again.
    const bool inFraction = inField != nullptr && mRefusedPointCursor >= 0 && !inField->hasSelectedText() &&
                            inField->cursorPosition() == mRefusedPointCursor &&
                            inField->text().toStdString() == mRefusedPointText;
    // Forgetting the point matters when the cursor comes back to the same place. In "48000" a Left
    // key moves it to 4, the Right key that follows clears the mark here, and a digit typed at 5
    // is then accepted.
    if (!inFraction)
        mRefusedPointCursor = -1;
    if (inFraction && c >= '0' && c <= '9')
        return KeyFilterAnswer::kBlock;
    return NumberFilter(inKey, false);
}

std::uint8_t CXIntegerNumericalTextInputDLG::ExecuteDialog(std::int32_t& ioValue, const QPointF& inWhere)
{
    CXString text = CStrUtilities::Num2String(ioValue);
    const std::uint8_t result = CXTextInputDLG::ExecuteDialog(new CXIntegerNumericalTextInputDLG, text, inWhere);
    // The text is turned back into a number only after a 1, so a cancelled dialog leaves ioValue
    // untouched.
    if (result == 1)
        ioValue = CStrUtilities::String2Num(text);
    return result;
}

KeyFilterAnswer CXFloatingNumericalTextInputDLG::KeyFilter(QLineEdit*, const MacKeyEvent& inKey)
{
    return NumberFilter(inKey, true);
}

std::uint8_t CXFloatingNumericalTextInputDLG::ExecuteDialog(double& ioValue, const QPointF& inWhere)
{
    // The text may hold fewer digits than the double. As it is read back only on a 1, cancelling
    // cannot round the caller's value.
    CXString text = CStrUtilities::Double2String(ioValue);
    const std::uint8_t result = CXTextInputDLG::ExecuteDialog(new CXFloatingNumericalTextInputDLG, text, inWhere);
    if (result == 1)
        ioValue = CStrUtilities::String2Double(text);
    return result;
}

OSStatus CXTimeTextInputDLG::FinishCreate()
{
    const OSStatus status = CXTextInputDLG::FinishCreate();
    if (status != kStatusNoErr)
        return status;
    // All four fields are found before any is stored, so a missing one leaves mFields and
    // mTimeControl as they were.
    QLineEdit* fields[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
        fields[i] = dynamic_cast<QLineEdit*>(FindControlByID({TypeCode("txtI"), kFieldIDs[i]}));
        if (fields[i] == nullptr)
            return kErrNilPointer;
    }
    mTimeControl = std::make_unique<CXTimeControl>(fields[0], fields[1], fields[2], fields[3]);
    // Installed after the time control's filter, so seen before it.
    for (std::size_t i = 0; i < 4; ++i) {
        mFields[i] = fields[i];
        fields[i]->installEventFilter(this);
    }
    return kStatusNoErr;
}

bool CXTimeTextInputDLG::eventFilter(QObject* inObject, QEvent* inEvent)
{
    // mFields holds only nulls until FinishCreate has found the fields, so events before that
    // match none of them.
    const bool field = std::find(std::begin(mFields), std::end(mFields), inObject) != std::end(mFields);
    if (inEvent->type() == QEvent::KeyPress && field) {
        const int key = static_cast<QKeyEvent*>(inEvent)->key();
        CXDialogWindow* window = CXDialogWindow::FromWidget(static_cast<QWidget*>(inObject));
        if (window != nullptr && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
            window->ProcessCommand(key == Qt::Key_Escape ? kCmdDialogCancel : kCmdDialogOK);
            // Stopping the event here keeps the key from the time control's filter and from the
            // field itself.
            return true;
        }
    }
    return CXTextInputDLG::eventFilter(inObject, inEvent);
}

OSStatus CXTimeTextInputDLG::Initialize(std::int32_t inMilliseconds)
{
    const OSStatus status = FinishCreate();
    if (status != kStatusNoErr) {
        DoErrorDebug("CXTimeTextInputDLG::Initialize failed", status);
        return status;
    }
    // The value goes in before the typed digits. The other way round it would overwrite what the
    // user had typed.
    mTimeControl->SetValue(inMilliseconds);
    // The digits typed into a time field to open the dialog go on in its
    // first field, as if typed there; the fields take nothing else.
    const std::string typed = TakeTypedStart();
    // all_of is true for an empty string, so without the first test a dialog opened in the
    // ordinary way would start with a blank first field. "12" is used; "1:2" is dropped, and is
    // gone from the shared string as well.
    if (!typed.empty() && std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; }))
        StartWithTyped(mFields[0], typed);
    return kStatusNoErr;
}

std::int32_t CXTimeTextInputDLG::GetValue() const
{
    // The control exists only once FinishCreate has found all four fields; until then the time
    // reads as 0.
    return mTimeControl ? mTimeControl->GetValue() : 0;
}

std::uint8_t CXTimeTextInputDLG::ExecuteDialog(std::int32_t& ioMilliseconds, const QPointF& inWhere)
{
    const std::unique_ptr<CXTimeTextInputDLG> dialog(new CXTimeTextInputDLG);
    if (!dialog->IsLoaded() || dialog->Initialize(ioMilliseconds) != kStatusNoErr)
        return 0;
    const std::uint8_t result = dialog->RunAt(inWhere);
    if (result == 1)
        ioMilliseconds = dialog->GetValue();
    return result;
}
