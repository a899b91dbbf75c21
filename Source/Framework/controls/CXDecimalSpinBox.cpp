#include "CXDecimalSpinBox.h"

#include <QLocale>

CXDecimalSpinBox::CXDecimalSpinBox(QWidget* inParent) : QDoubleSpinBox(inParent)
{
    QLocale numbers = QLocale::c();
    numbers.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    setLocale(numbers);
}

QValidator::State CXDecimalSpinBox::validate(QString& ioText, int& ioPosition) const
{
    // The field shows what it reads: the comma is replaced as it is typed.
    ioText.replace(QLatin1Char(','), QLatin1Char('.'));
    return QDoubleSpinBox::validate(ioText, ioPosition);
}
