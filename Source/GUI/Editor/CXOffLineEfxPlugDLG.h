#pragma once
// CXOffLineEfxPlugDLG: the sheet of an off-line effect on the editor window.
// One row per parameter of the effect (name, slider over 0 to 1, the
// effect's display text), rows of numbers the document adds (a gain in dB,
// fade lengths), preview play and stop on the previewer, OK (2054) and Cancel
// (2055) with the sheet's copy of the processing message. The preview stops
// before the owner hears either answer, so the edit never runs under it.

#include <functional>
#include <vector>

#include "CEditorProcessing.h"
#include "CXEditorValuesSheet.h"

class CAEPreviewer;
class CAudioEffect;
class QLabel;
class QSlider;

constexpr std::int32_t kCmdConfirmOffLineEffect = 2054;
constexpr std::int32_t kCmdCancelOffLineEffect = 2055;

class CXOffLineEfxPlugDLG : public CXEditorValuesSheet {
public:
    static constexpr const char* kWindowName = "CXOffLineEfxPlugDLG";
    static constexpr std::int32_t kSliderSteps = 1000;

    // inApply receives the values of inFields when OK is accepted. Holds a
    // reference on the effect and the previewer while it lives.
    CXOffLineEfxPlugDLG(QWidget* inParentWindow, CCommandHandler* inOwner, CAudioEffect* inEffect,
                        CAEPreviewer* inPreviewer, const CEditorProcessing::ProcessEfxMsg& inMessage,
                        std::vector<Field> inFields, std::function<OSStatus(const std::vector<double>&)> inApply,
                        bool inParameterRows, const char* inWindowName = kWindowName);
    ~CXOffLineEfxPlugDLG() override;

    QSlider* GetParameterSlider(std::size_t inIndex) const;
    QLabel* GetParameterDisplay(std::size_t inIndex) const;
    CEditorProcessing::ProcessEfxMsg& GetMessage() { return mMessage; }
    OSStatus DoCollectDLGValues() override;
    bool HandleCommand(std::int32_t inCommand) override;

    // Opens the sheet on inParentWindow (none: not shown); the sheet deletes
    // itself once answered.
    static CXOffLineEfxPlugDLG* ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner,
                                              CAudioEffect* inEffect, CAEPreviewer* inPreviewer,
                                              const CEditorProcessing::ProcessEfxMsg& inMessage,
                                              std::vector<Field> inFields,
                                              std::function<OSStatus(const std::vector<double>&)> inApply,
                                              bool inParameterRows, const char* inWindowName = kWindowName);

private:
    void AddParameterRows();
    void UpdateDisplay(std::size_t inIndex);
    void StopPreview();

    CAudioEffect* mEffect;
    CAEPreviewer* mPreviewer;
    CEditorProcessing::ProcessEfxMsg mMessage;
    std::vector<QSlider*> mSliders;
    std::vector<QLabel*> mDisplays;
    std::function<OSStatus(const std::vector<double>&)> mApply;
};
