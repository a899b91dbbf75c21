/*
 * Repairs text the spin box does not accept: a whole number is clamped to the range, so 250 in a
 * field of 1 to 100 becomes 100, and prefix and suffix are put back.
 */
#include "CXIntegerSpinBox.h"

#include <algorithm>

CXIntegerSpinBox::CXIntegerSpinBox(QWidget* inParent) : QSpinBox(inParent) {}

void CXIntegerSpinBox::fixup(QString& ioText) const
{
    QString number = ioText.trimmed();
    if (!prefix().isEmpty() && number.startsWith(prefix()))
        number.remove(0, prefix().size());
    if (!suffix().isEmpty() && number.endsWith(suffix()))
        number.chop(suffix().size());
    bool isNumber = false;
    // Read as 64 bits so that 5000000000 can still be clamped before the narrowing to int.
    const qlonglong value = number.trimmed().toLongLong(&isNumber);
    if (!isNumber) {
        QSpinBox::fixup(ioText);
        return;
    }
    ioText = prefix() + textFromValue(static_cast<int>(std::clamp<qlonglong>(value, minimum(), maximum()))) + suffix();
}
