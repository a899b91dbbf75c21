#pragma once
// The application-modal tempo dialog of the effect windows: the tempo sheet's
// count, answered to the caller on OK as the bars value and the tempo.

#include <cstdint>

#include "CReceiver.h"
#include "CXBpmFields.h"
#include "CXDialog.h"

class CXBpmDLG : public CXDialog, public CReceiver, public CXBpmFields {
public:
    CXBpmDLG();
    ~CXBpmDLG() override;

    // 1 on OK with the outputs set; 0 on Cancel or a failure, outputs untouched.
    static std::int32_t ExecuteDialog(std::uint32_t* outCount, float* outTempo, std::uint32_t inRate,
                                      std::uint32_t inLength);
    OSStatus Initialize(std::uint32_t inRate, std::uint32_t inLength);
    OSStatus FinishCreate() override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
};
