#pragma once
// The spin box of the interface files' whole-number fields (rates, fade
// lengths). A number typed outside the field's range is put at the nearest
// end when the field is confirmed (Return, a click elsewhere), so the field
// shows the value that is used; Qt's spin box would go back to the value it
// had before the typing, and a sheet confirmed by Return would then take a
// value the user never saw. What is not a number still goes back.

#include <QSpinBox>

class CXIntegerSpinBox : public QSpinBox {
public:
    explicit CXIntegerSpinBox(QWidget* inParent = nullptr);

    void fixup(QString& ioText) const override;
};
