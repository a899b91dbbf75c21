#pragma once
// CXEditorValuesSheet: a sheet of the editor window that asks for a few
// numbers, one row each (name and field). OK checks every field against its
// range (the sheet stays open otherwise), hands the values to the collect
// function, which fills the sheet's record, and sends the owner the OK
// command with that record. The silence, resampling and cross-fade paste
// sheets are made of it; the off-line effect sheet builds on it.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CXSheetDLG.h"

class QLineEdit;

class CXEditorValuesSheet : public CXSheetDLG {
public:
    static constexpr const char* kInterfaceFile = "AudioEditor";

    struct Field {
        std::string name;
        double value = 0.0;
        double minimum = 0.0;
        double maximum = 0.0;
        bool integer = true;
    };
    // The record the OK command carries (read by the owner while it obeys):
    // the whole numbers, or with a real answer the number alone.
    struct Record {
        std::array<std::int32_t, 4> values{};
        float real = 0.0f;
        std::int32_t& operator[](std::size_t inIndex) { return values[inIndex]; }
        std::int32_t operator[](std::size_t inIndex) const { return values[inIndex]; }
    };
    using Collect = std::function<OSStatus(const std::vector<double>& inValues, Record& outRecord)>;

    CXEditorValuesSheet(const std::string& inWindowName, QWidget* inParentWindow, CCommandHandler* inOwner,
                        std::vector<Field> inFields, std::int32_t inOKCommand, Collect inCollect,
                        bool inRealAnswer = false);
    ~CXEditorValuesSheet() override;

    // The field of row inIndex (for the tests and the subclasses).
    QLineEdit* GetField(std::size_t inIndex) const;
    const Record& GetRecord() const { return mRecord; }
    OSStatus DoCollectDLGValues() override;

protected:
    // The rows' container of the interface file ("rows").
    QWidget* RowsWidget() const;

private:
    std::vector<Field> mFields;
    std::vector<QLineEdit*> mEdits;
    Collect mCollect;
    Record mRecord{};
};
