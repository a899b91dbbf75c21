#pragma once
// The modal dialog of the application's test command ("Main DLGs",
// window "CXTestDLG"), with a toggle button made on 'tBtn' 10001.

#include <cstdint>

#include "CXDialog.h"

class CXTestDLG : public CXDialog {
public:
    static constexpr const char* kFileName = "Main DLGs";
    static constexpr const char* kWindowName = "CXTestDLG";
    static constexpr ControlID kToggleID{TypeCode("tBtn"), 10001};

    CXTestDLG() : CXDialog(kWindowName, kFileName) {}
    OSStatus FinishCreate() override;
    virtual OSStatus Initialize();
    // Runs the dialog; 0 after any failure.
    static std::uint8_t ExecuteDialog();
};
