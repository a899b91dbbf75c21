#pragma once
// The spin box of the interface files' fractional fields (levels, semitones).
// It writes and reads its numbers with a point, as every other number of the
// program, whatever the user's locale, and takes a typed comma (the decimal
// key of many keyboards) as the point; there is no thousands separator, so
// "1.5" can never read as 15.

#include <QDoubleSpinBox>

class CXDecimalSpinBox : public QDoubleSpinBox {
public:
    explicit CXDecimalSpinBox(QWidget* inParent = nullptr);

    QValidator::State validate(QString& ioText, int& ioPosition) const override;
};
