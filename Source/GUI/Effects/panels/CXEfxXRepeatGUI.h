#pragma once
// The panel of "Repeat": the cross-fade loop panel plus the cycles field
// ('TxCT' 2104 with its arrows 'larr' 2104, 1 to 999), which sends command
// 144 with the count.

#include "CXEfxXFadeLoopGUI.h"

class CXEditNumCntrl;

class CXEfxXRepeatGUI : public CXEfxXFadeLoopGUI {
public:
    static constexpr const char* kClassName = "CXEfxXRepeatGUI";
    static constexpr OSType kKind = TypeCode("xrpG");
    static constexpr std::int32_t kViewID = 6155;
    static constexpr std::int32_t kCyclesField = 2104;

    explicit CXEfxXRepeatGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus FinishCreate(QWidget* inView) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    CXEditNumCntrl* GetCyclesField() const { return mCycles; }

private:
    CXEditNumCntrl* mCycles = nullptr;
};
