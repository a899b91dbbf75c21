/*
 * Keeps one level, mLevel, in step with a slider and a number field. Either control writes mLevel
 * in its signal handler and then calls ShowLevel, which updates the display with signals blocked.
 * On OK the field has the last word, and the command carries the address of mLevel.
 */
#include "CXBPNormalizeToDLG.h"

#include <algorithm>
#include <cmath>

#include <QDoubleSpinBox>
#include <QSignalBlocker>
#include <QSlider>

#include "BatchViewRules.h"
#include "CBatchProcessor.h"

namespace {

constexpr double kMinimumLevel = -96.0;
constexpr double kMaximumLevel = 6.0;

} // namespace

CXBPNormalizeToDLG* CXBPNormalizeToDLG::ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner,
                                                      double inLevel)
{
    auto* sheet = new CXBPNormalizeToDLG(inParentWindow, inOwner, inLevel);
    sheet->Show();
    return sheet;
}

CXBPNormalizeToDLG::CXBPNormalizeToDLG(QWidget* inParentWindow, CCommandHandler* inOwner, double inLevel)
    : CXSheetDLG("CXBPNormalizeToDLG", kInterfaceFile, inParentWindow, inOwner),
      mLevel(static_cast<float>(std::clamp(inLevel, kMinimumLevel, kMaximumLevel)))
{
    mSlider = qobject_cast<QSlider*>(FindControlByID(TypeCode("stSL"), 2002));
    mField = qobject_cast<QDoubleSpinBox*>(FindControlByID(TypeCode("flEc"), 5002));
    if (mSlider != nullptr) {
        // The range is set before connecting, so a value clamped by it cannot overwrite the level
        // passed in.
        mSlider->setRange(0, kTravel);
        QObject::connect(mSlider, &QSlider::valueChanged, mSlider, [this](int inValue) {
            mLevel = static_cast<float>(BatchViewRules::NormalizeLevelOfTravel(static_cast<double>(inValue) / kTravel));
            // The slider stays where the user holds it; only the field follows.
            ShowLevel(false);
        });
    }
    if (mField != nullptr) {
        mField->setRange(kMinimumLevel, kMaximumLevel);
        mField->setDecimals(1);
        mField->setSpecialValueText(QStringLiteral("-INF"));
        mField->setKeyboardTracking(false);
        // A typed level moves the slider to its place.
        QObject::connect(mField, &QDoubleSpinBox::valueChanged, mField, [this](double inValue) {
            mLevel = static_cast<float>(inValue);
            ShowLevel(true);
        });
    }
    ShowLevel(true);
    ObeyCommandStruct ok{kBPCmdSetNormalizeTo, &mLevel};
    SetOKCmd(&ok);
}

// Without the blockers, setValue would call the handlers again, and the field's rounding or the
// slider's whole steps would replace the level just set.
void CXBPNormalizeToDLG::ShowLevel(bool inMoveSlider)
{
    if (mField != nullptr) {
        const QSignalBlocker quiet(mField);
        mField->setValue(static_cast<double>(mLevel));
    }
    if (inMoveSlider && mSlider != nullptr) {
        const QSignalBlocker quiet(mSlider);
        mSlider->setValue(
            static_cast<int>(std::lround(BatchViewRules::NormalizeTravelOfLevel(static_cast<double>(mLevel)) * kTravel)));
    }
}

OSStatus CXBPNormalizeToDLG::DoCollectDLGValues()
{
    // A level typed but not yet confirmed with Return counts as well.
    if (mField != nullptr) {
        // This may run the valueChanged handler first. The value read next has one decimal, so a
        // level of -3.27 from the slider is sent as -3.3.
        mField->interpretText();
        mLevel = static_cast<float>(mField->value());
    }
    return 0;
}
