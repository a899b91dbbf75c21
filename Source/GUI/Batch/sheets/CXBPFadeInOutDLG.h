#pragma once
// The fade sheet of the batch window: fade-in and fade-out lengths (0 to
// 10000 ms, slider and field kept together) and their curves. OK sends
// command 178 with the fade record; Cancel sends nothing.

#include "CBatchProcessor.h"
#include "CXSheetDLG.h"

class QComboBox;
class QSlider;
class QSpinBox;

class CXBPFadeInOutDLG : public CXSheetDLG {
public:
    static constexpr const char* kInterfaceFile = "BatchProcessor";

    static CXBPFadeInOutDLG* ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner, std::uint32_t inFadeIn,
                                           std::uint32_t inFadeOut, double inInExp, double inOutExp);
    CXBPFadeInOutDLG(QWidget* inParentWindow, CCommandHandler* inOwner, std::uint32_t inFadeIn,
                     std::uint32_t inFadeOut, double inInExp, double inOutExp);
    OSStatus DoCollectDLGValues() override;
    const BatchFadeMsg& GetRecord() const { return mRecord; }

private:
    BatchFadeMsg mRecord;
    QSpinBox* mFields[2] = {nullptr, nullptr};
    QComboBox* mCurves[2] = {nullptr, nullptr};
};
