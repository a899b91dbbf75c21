#pragma once
// The application-modal sample-rate dialog: the resampling sheet's rate
// controls without the quality. The file information sheet asks through it
// at which rate a file's samples are to be played.

#include <cstdint>
#include <string>

#include "CXDialog.h"
#include "CXResamplingDLGCommon.h"

class CXResamplingModalDLG : public CXDialog, public CXResamplingDLGCommon {
public:
    explicit CXResamplingModalDLG(const std::string& inWindowName);
    ~CXResamplingModalDLG() override;

    // Runs the dialog; on OK stores the rate. Answers 1 for OK, 0 for Cancel
    // or a failure (nothing stored then).
    static std::int32_t ExecuteDialog(const std::string& inWindowName, std::uint32_t* outRate);

    OSStatus FinishCreate() override;
};
