#include "CXBPNormalizeToDLG.h"

#include <cmath>

#include <QLabel>
#include <QSlider>

#include "BatchViewRules.h"
#include "CBatchProcessor.h"

CXBPNormalizeToDLG* CXBPNormalizeToDLG::ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner,
                                                      double inLevel)
{
    auto* sheet = new CXBPNormalizeToDLG(inParentWindow, inOwner, inLevel);
    sheet->Show();
    return sheet;
}

CXBPNormalizeToDLG::CXBPNormalizeToDLG(QWidget* inParentWindow, CCommandHandler* inOwner, double inLevel)
    : CXSheetDLG("CXBPNormalizeToDLG", kInterfaceFile, inParentWindow, inOwner), mLevel(static_cast<float>(inLevel))
{
    mSlider = qobject_cast<QSlider*>(FindControlByID(TypeCode("stSL"), 2002));
    mText = qobject_cast<QLabel*>(FindControlByID(TypeCode("flEc"), 5002));
    if (mSlider != nullptr) {
        mSlider->setRange(0, kTravel);
        mSlider->setValue(static_cast<int>(std::lround(BatchViewRules::NormalizeTravelOfLevel(inLevel) * kTravel)));
        QObject::connect(mSlider, &QSlider::valueChanged, mSlider, [this](int inValue) {
            mLevel = static_cast<float>(BatchViewRules::NormalizeLevelOfTravel(static_cast<double>(inValue) / kTravel));
            ShowLevel();
        });
    }
    ShowLevel();
    ObeyCommandStruct ok{kBPCmdSetNormalizeTo, &mLevel};
    SetOKCmd(&ok);
}

void CXBPNormalizeToDLG::ShowLevel()
{
    if (mText != nullptr)
        mText->setText(QString::fromStdString(BatchViewRules::NormalizeText(mLevel)));
}

OSStatus CXBPNormalizeToDLG::DoCollectDLGValues() { return 0; }
