#pragma once
// The output file parameters sheet of the batch window: format, bits,
// channels, a listed or custom sample rate and the conversion quality. OK
// sends command 179 with the new record to the owner; Cancel sends nothing.

#include "BatchSettings.h"
#include "CXSheetDLG.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

class CXBPOutFilePrmsDLG : public CXSheetDLG {
public:
    static constexpr const char* kInterfaceFile = "BatchProcessor";

    // Opens the sheet on the window with the record's values; the sheet
    // deletes itself when closed.
    static CXBPOutFilePrmsDLG* ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner,
                                             const BatchOutFilePrms& inPrms);

    CXBPOutFilePrmsDLG(QWidget* inParentWindow, CCommandHandler* inOwner, const BatchOutFilePrms& inPrms);
    OSStatus DoCollectDLGValues() override;
    const BatchOutFilePrms& GetRecord() const { return mRecord; }

private:
    QComboBox* Popup(std::int32_t inID) const;

    BatchOutFilePrms mRecord;
    QCheckBox* mCustom = nullptr;
    QSpinBox* mCustomRate = nullptr;
};
