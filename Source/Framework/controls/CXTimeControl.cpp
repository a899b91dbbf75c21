/*
 * Presents one count of milliseconds as four text fields and reads it back from them. mValue holds
 * the time: SetValue limits it and writes the fields, and SyncValueToDisplay gathers what was
 * typed and passes it to SetValue again. That reading happens when a field finishes editing and on
 * every GetValue. PartText serves both directions, since a field counts as untouched when it still
 * shows exactly what PartText would write. A key filter on the fields decides which keys reach
 * them.
 */
#include "CXTimeControl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "CXMultiEditNumCntrl.h"
#include "StatusCodes.h"

// Sees every key pressed in the fields before they do.
class CXTimeControl::KeyFilter : public QObject {
public:
    explicit KeyFilter(CXTimeControl& inControl) : mControl(inControl) {}
    bool eventFilter(QObject* inWatched, QEvent* inEvent) override
    {
        if (inEvent->type() != QEvent::KeyPress)
            return false;
        // Paste is not among the standard keys let through, so it goes on to DoKeyFilter, which
        // refuses it.
        const auto* key = static_cast<const QKeyEvent*>(inEvent);
        // Selecting, copying and undoing reach the field as in any text field.
        for (const QKeySequence::StandardKey standard :
             {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Undo})
            if (key->matches(standard))
                return false;
        auto* field = qobject_cast<QLineEdit*>(inWatched);
        // Returning true swallows the key. With "00" as written, a typed 5 passes here, the field
        // is selected, and the digit replaces the text instead of making "005".
        if (!mControl.DoKeyFilter(field, key->key(), key->text()))
            return true;
        // A digit typed into a full field that shows the value as written
        // (the "00" of a pause) starts the field over.
        if (field != nullptr && !key->text().isEmpty() && key->text().front().isDigit() && !field->hasSelectedText() &&
            mControl.IsFull(field))
            field->selectAll();
        return false;
    }

private:
    CXTimeControl& mControl;
};

// Any field may be null, and the QPointers also notice one deleted later. editingFinished comes on
// Return or when the focus leaves, so typed text is limited and rewritten then.
CXTimeControl::CXTimeControl(QLineEdit* inHours, QLineEdit* inMinutes, QLineEdit* inSeconds,
                             QLineEdit* inMilliseconds)
    : mFields{inHours, inMinutes, inSeconds, inMilliseconds}, mKeyFilter(std::make_unique<KeyFilter>(*this))
{
    for (const QPointer<QLineEdit>& field : mFields) {
        if (field == nullptr)
            continue;
        field->installEventFilter(mKeyFilter.get());
        AddConnection(QObject::connect(field, &QLineEdit::editingFinished, [this] { SyncValueToDisplay(); }));
    }
}

// The fields can outlive the control, and the filter holds a reference to it, so it is taken off
// those that remain.
CXTimeControl::~CXTimeControl()
{
    for (const QPointer<QLineEdit>& field : mFields)
        if (field != nullptr)
            field->removeEventFilter(mKeyFilter.get());
}

bool CXTimeControl::IsFull(const QLineEdit* inField) const
{
    const int index = FieldIndex(inField);
    // The index test comes first because inField may be null. Milliseconds are full at three
    // characters, the others at two.
    return index >= 0 && inField->text().size() >= (index == kMilliseconds ? 3 : 2);
}

int CXTimeControl::FieldIndex(const QObject* inField) const
{
    // Without the null test, a null inField would match the first field that is missing or already
    // deleted.
    for (int index = 0; index < 4; ++index)
        if (inField != nullptr && mFields[index] == inField)
            return index;
    return -1;
}

void CXTimeControl::Enable()
{
    for (const QPointer<QLineEdit>& field : mFields)
        if (field != nullptr)
            field->setEnabled(true);
}

void CXTimeControl::Disable()
{
    for (const QPointer<QLineEdit>& field : mFields)
        if (field != nullptr)
            field->setEnabled(false);
}

// Reading is not passive: it takes in unfinished typing and may rewrite the fields. An hours field
// holding "7" becomes "07" if the limits allow it.
std::int32_t CXTimeControl::GetValue() const
{
    const_cast<CXTimeControl*>(this)->SyncValueToDisplay();
    return mValue;
}

void CXTimeControl::SetValue(std::int32_t inMilliseconds)
{
    // std::clamp needs limits in order, hence the std::max. The fields are rewritten even for an
    // equal value, which also resets their modified flags.
    mValue = std::clamp(inMilliseconds, mMinimum, std::max(mMinimum, mMaximum));
    SyncDisplayToValue();
}

// A limit that is negative or would cross the other one is ignored silently, so order matters: to
// go from 0..1000 to 2000..3000, set the maximum first. The current value is brought within new
// limits only at the next SetValue or reading.
void CXTimeControl::SetMinValue(std::int32_t inValue)
{
    if (inValue >= 0 && inValue <= mMaximum)
        mMinimum = inValue;
}

void CXTimeControl::SetMaxValue(std::int32_t inValue)
{
    if (inValue >= 0 && inValue >= mMinimum)
        mMaximum = inValue;
}

std::string CXTimeControl::GetDescriptor() const
{
    return CXMultiEditNumCntrl::FormatValue(GetValue(), 2);
}

OSStatus CXTimeControl::SetDescriptor(const std::string&)
{
    return kStatusUnsupported;
}

QString CXTimeControl::PartText(int inIndex) const
{
    // Hours are not wrapped at 24: 90061001 gives 25, 01, 01 and 001. The width is only a minimum,
    // so 100 hours print as three digits.
    const long value = mValue;
    const long parts[4] = {value / 3600000, (value / 60000) % 60, (value / 1000) % 60, value % 1000};
    char text[32];
    std::snprintf(text, sizeof text, "%0*ld", inIndex == kMilliseconds ? 3 : 2, parts[inIndex]);
    return QString::fromLatin1(text);
}

OSStatus CXTimeControl::SyncDisplayToValue()
{
    for (int index = 0; index < 4; ++index)
        if (mFields[index] != nullptr)
            mFields[index]->setText(PartText(index));
    return kStatusNoErr;
}

// A missing field rules out the untouched case, so the value is then always rebuilt from the
// fields present, with 0 for the missing part.
OSStatus CXTimeControl::SyncValueToDisplay()
{
    // Fields that still show the value as it was written keep it: a time of
    // more than 24 hours, given back untouched, is not cut to 24.
    bool untouched = true;
    for (int index = 0; index < 4 && untouched; ++index)
        untouched = mFields[index] != nullptr && mFields[index]->text() == PartText(index);
    if (untouched) {
        SetValue(mValue); // within limits set since
        return kStatusNoErr;
    }
    static constexpr long kMost[4] = {24, 59, 59, 999};
    static constexpr long kUnit[4] = {3600000, 60000, 1000, 1};
    // Each part is limited on its own, so 75 minutes count as 59 and an empty field as 0. The
    // largest total, 24:59:59.999, is 89999999 and fits the 32-bit value.
    long long total = 0;
    for (int index = 0; index < 4; ++index) {
        long part = 0;
        if (mFields[index] != nullptr)
            part = std::strtol(mFields[index]->text().toLatin1().constData(), nullptr, 10);
        total += static_cast<long long>(std::clamp(part, 0L, kMost[index])) * kUnit[index];
    }
    SetValue(static_cast<std::int32_t>(total));
    return kStatusNoErr;
}

bool CXTimeControl::DoKeyFilter(const QLineEdit* inField, int inKey, const QString& inText) const
{
    // Only the first character decides, and only ASCII digits count, as those are what strtol
    // reads.
    const QChar character = inText.isEmpty() ? QChar() : inText.front();
    if (character.isDigit() && character.unicode() < 128) {
        const int index = FieldIndex(inField);
        if (index < 0)
            return false;
        // A field takes a digit while it has room or a selection; a full one
        // holding what the user typed refuses it, one showing the value as
        // written is typed over.
        return inField->hasSelectedText() || !IsFull(inField) || !inField->isModified();
    }
    // Moving, deleting, confirming and leaving the field have to pass, or the user could not get
    // out of it. Letters, signs and other keys are refused.
    switch (inKey) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}
