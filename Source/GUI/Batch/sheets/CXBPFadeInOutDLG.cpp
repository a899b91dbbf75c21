/*
 * Fills two matching sets of controls, one for each fade, from the values passed in, and gathers
 * them into one fade record. While the sheet is open, slider and field follow each other through
 * Qt signals and the record stays as it was. DoCollectDLGValues then writes the record, which has
 * to happen before the OK command is sent, because that command carries the record's address.
 */
#include "CXBPFadeInOutDLG.h"

#include <QComboBox>
#include <QSlider>
#include <QSpinBox>

#include "BatchViewRules.h"

CXBPFadeInOutDLG* CXBPFadeInOutDLG::ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner,
                                                  std::uint32_t inFadeIn, std::uint32_t inFadeOut, double inInExp,
                                                  double inOutExp)
{
    auto* sheet = new CXBPFadeInOutDLG(inParentWindow, inOwner, inFadeIn, inFadeOut, inInExp, inOutExp);
    sheet->Show();
    return sheet;
}

CXBPFadeInOutDLG::CXBPFadeInOutDLG(QWidget* inParentWindow, CCommandHandler* inOwner, std::uint32_t inFadeIn,
                                   std::uint32_t inFadeOut, double inInExp, double inOutExp)
    : CXSheetDLG("CXBPFadeInOutDLG", kInterfaceFile, inParentWindow, inOwner),
      mRecord{inFadeIn, inFadeOut, inInExp, inOutExp}
{
    const std::uint32_t lengths[2] = {inFadeIn, inFadeOut};
    const double exponents[2] = {inInExp, inOutExp};
    for (int n = 0; n < 2; ++n) {
        // Index 0 is the fade-in and 1 the fade-out, so the second set has the IDs 2001, 5001 and
        // 2011. A control that is missing or of another class casts to null and is passed over.
        auto* slider = qobject_cast<QSlider*>(FindControlByID(TypeCode("stSL"), 2000 + n));
        mFields[n] = qobject_cast<QSpinBox*>(FindControlByID(TypeCode("Enct"), 5000 + n));
        mCurves[n] = qobject_cast<QComboBox*>(FindControlByID(TypeCode("ctrW"), 2010 + n));
        // A longer fade is cut to the end of the scale: 12000 opens as 10000.
        const int value = static_cast<int>(std::min<std::uint32_t>(lengths[n], 10000));
        if (slider != nullptr && mFields[n] != nullptr) {
            slider->setRange(0, 10000);
            slider->setValue(value);
            // The two connections cannot chase each other, since setValue emits valueChanged only
            // when the value really changes.
            QObject::connect(slider, &QSlider::valueChanged, mFields[n], &QSpinBox::setValue);
            QObject::connect(mFields[n], &QSpinBox::valueChanged, slider, &QSlider::setValue);
        }
        if (mFields[n] != nullptr) {
            mFields[n]->setRange(0, 10000);
            mFields[n]->setValue(value);
        }
        if (mCurves[n] != nullptr) {
            mCurves[n]->clear();
            mCurves[n]->addItems({"Convex", "Linear", "Concave"});
            // Curve items count from 1 and popup indexes from 0, hence the -1 here and the +1 when
            // collecting.
            mCurves[n]->setCurrentIndex(BatchViewRules::CurveItemOfExponent(exponents[n]) - 1);
        }
    }
    ObeyCommandStruct ok{kBPCmdSetFades, &mRecord};
    SetOKCmd(&ok);
}

// A missing control leaves its part of the record at the value the sheet was opened with.
OSStatus CXBPFadeInOutDLG::DoCollectDLGValues()
{
    if (mFields[0] != nullptr)
        mRecord.fadeIn = static_cast<std::uint32_t>(mFields[0]->value());
    if (mFields[1] != nullptr)
        mRecord.fadeOut = static_cast<std::uint32_t>(mFields[1]->value());
    if (mCurves[0] != nullptr)
        mRecord.fadeInExp = BatchViewRules::CurveExponentOfItem(mCurves[0]->currentIndex() + 1);
    if (mCurves[1] != nullptr)
        mRecord.fadeOutExp = BatchViewRules::CurveExponentOfItem(mCurves[1]->currentIndex() + 1);
    return 0;
}
