/*
 * Keeps one pitch ratio, mRatio, in step with a slider, a ratio text and a semitone field. Both
 * inputs convert their value to a ratio and pass it to SetRatio, the one place that updates the
 * other controls. The OK command carries the address of mRatio.
 */
#include "CXBPPitchChangerDLG.h"

#include <cmath>

#include <QDoubleSpinBox>
#include <QLabel>
#include <QSlider>

#include "BatchViewRules.h"
#include "CBatchProcessor.h"

CXBPPitchChangerDLG* CXBPPitchChangerDLG::ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner,
                                                        double inRatio)
{
    auto* sheet = new CXBPPitchChangerDLG(inParentWindow, inOwner, inRatio);
    sheet->Show();
    return sheet;
}

CXBPPitchChangerDLG::CXBPPitchChangerDLG(QWidget* inParentWindow, CCommandHandler* inOwner, double inRatio)
    : CXSheetDLG("CXBPPitchChangerDLG", kInterfaceFile, inParentWindow, inOwner), mRatio(static_cast<float>(inRatio))
{
    mSlider = qobject_cast<QSlider*>(FindControlByID(TypeCode("stSL"), 2000));
    mText = qobject_cast<QLabel*>(FindControlByID(TypeCode("flEc"), 5000));
    mSemitones = qobject_cast<QDoubleSpinBox*>(FindControlByID(TypeCode("flEc"), 1100));
    if (mSlider != nullptr) {
        mSlider->setRange(0, kTravel);
        QObject::connect(mSlider, &QSlider::valueChanged, mSlider, [this](int inValue) {
            SetRatio(BatchViewRules::PitchRatioOfTravel(static_cast<double>(inValue) / kTravel), true);
        });
    }
    if (mSemitones != nullptr) {
        mSemitones->setRange(-48.0, 12.0);
        mSemitones->setDecimals(2);
        mSemitones->setPrefix("");
        // Taken when typing ends: a value taken at every key would be written
        // back into the field under the cursor ("1" becomes "1.00", and the
        // ".5" that follows has no place).
        mSemitones->setKeyboardTracking(false);
        QObject::connect(mSemitones, &QDoubleSpinBox::valueChanged, mSemitones,
                         [this](double inValue) { SetRatio(BatchViewRules::RatioOfSemitones(inValue), false); });
    }
    // Zero or a negative ratio has no semitone value, so the sheet then opens at 1.0, no change of
    // pitch.
    SetRatio(inRatio > 0.0 ? inRatio : 1.0, false);
    ObeyCommandStruct ok{kBPCmdSetPitch, &mRatio};
    SetOKCmd(&ok);
}

void CXBPPitchChangerDLG::SetRatio(double inRatio, bool inFromSlider)
{
    if (mSyncing)
        return;
    mSyncing = true;
    mRatio = static_cast<float>(inRatio);
    if (mText != nullptr)
        mText->setText(QString::number(inRatio, 'f', 3));
    if (mSemitones != nullptr)
        mSemitones->setValue(BatchViewRules::SemitonesOfRatio(inRatio));
    if (!inFromSlider && mSlider != nullptr)
        mSlider->setValue(static_cast<int>(std::lround(BatchViewRules::PitchTravelOfRatio(inRatio) * kTravel)));
    mSyncing = false;
}

// Newly typed text reaches mRatio through valueChanged and SetRatio. The field is not read back
// here, so an untouched ratio of 1.5 is sent as it is and not as the 1.50004 of 7.02 semitones.
OSStatus CXBPPitchChangerDLG::DoCollectDLGValues()
{
    // Semitones typed but not yet confirmed with Return count as well.
    if (mSemitones != nullptr)
        mSemitones->interpretText();
    return 0;
}
