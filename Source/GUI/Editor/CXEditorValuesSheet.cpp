#include "CXEditorValuesSheet.h"

#include <QFormLayout>
#include <QLineEdit>

#include "StatusCodes.h"

CXEditorValuesSheet::CXEditorValuesSheet(const std::string& inWindowName, QWidget* inParentWindow,
                                         CCommandHandler* inOwner, std::vector<Field> inFields,
                                         std::int32_t inOKCommand, Collect inCollect, bool inRealAnswer)
    : CXSheetDLG(inWindowName, kInterfaceFile, inParentWindow, inOwner), mFields(std::move(inFields)),
      mCollect(std::move(inCollect))
{
    if (QWidget* rows = RowsWidget(); rows != nullptr) {
        auto* layout = new QFormLayout(rows);
        for (const Field& field : mFields) {
            auto* edit = new QLineEdit(rows);
            edit->setText(QString::number(field.value, 'f', field.integer ? 0 : 2));
            layout->addRow(QString::fromStdString(field.name), edit);
            mEdits.push_back(edit);
        }
    }
    ObeyCommandStruct ok{inOKCommand, inRealAnswer ? static_cast<void*>(&mRecord.real)
                                                   : static_cast<void*>(mRecord.values.data())};
    SetOKCmd(&ok);
}

CXEditorValuesSheet::~CXEditorValuesSheet() = default;

QWidget* CXEditorValuesSheet::RowsWidget() const
{
    return GetRootControl() != nullptr ? GetRootControl()->findChild<QWidget*>("rows") : nullptr;
}

QLineEdit* CXEditorValuesSheet::GetField(std::size_t inIndex) const
{
    return inIndex < mEdits.size() ? mEdits[inIndex] : nullptr;
}

OSStatus CXEditorValuesSheet::DoCollectDLGValues()
{
    std::vector<double> values;
    for (std::size_t i = 0; i < mFields.size(); ++i) {
        bool ok = false;
        const double value = i < mEdits.size() ? mEdits[i]->text().trimmed().toDouble(&ok) : mFields[i].value;
        const Field& field = mFields[i];
        if ((i < mEdits.size() && !ok) || value < field.minimum || value > field.maximum ||
            (field.integer && value != static_cast<double>(static_cast<std::int64_t>(value))))
            return kStatusBadArgument;
        values.push_back(value);
    }
    return mCollect ? mCollect(values, mRecord) : kStatusNoErr;
}
