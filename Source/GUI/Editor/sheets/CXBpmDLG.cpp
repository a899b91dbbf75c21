/*
 * Runs the tempo count as a modal dialog: ExecuteDialog builds it, computes a first tempo and
 * copies the results out after a non-zero answer, while each field message recomputes the tempo.
 */
#include "CXBpmDLG.h"

#include <memory>

#include "CAppError.h"
#include "CXEditNumCntrl.h"
#include "StatusCodes.h"

CXBpmDLG::CXBpmDLG() : CXDialog("CXBpmDLG", "AudioEditor") {}

CXBpmDLG::~CXBpmDLG() = default;

std::int32_t CXBpmDLG::ExecuteDialog(std::uint32_t* outCount, float* outTempo, std::uint32_t inRate,
                                     std::uint32_t inLength)
{
    if (outCount == nullptr || outTempo == nullptr)
        return 0;
    auto dialog = std::make_unique<CXBpmDLG>();
    if (dialog->Initialize(inRate, inLength) != kStatusNoErr)
        return 0;
    // Shows a tempo before any field is edited: the starting 1 bar of 4 beats over 88200 frames at
    // 44100 Hz gives 120.000.
    dialog->DoDetectBpm();
    const std::uint8_t result = dialog->RunModal();
    if (result != 0) {
        if (dialog->GetBarsField() != nullptr)
            *outCount = static_cast<std::uint32_t>(dialog->GetBarsField()->GetValue());
        *outTempo = static_cast<float>(dialog->GetTempo());
    }
    return result;
}

OSStatus CXBpmDLG::Initialize(std::uint32_t inRate, std::uint32_t inLength)
{
    // The range is stored before the controls exist, so a count made from them has its rate and
    // length.
    SetRange(inRate, inLength);
    return FinishCreate();
}

OSStatus CXBpmDLG::FinishCreate()
{
    OSStatus status = CXDialog::FinishCreate();
    if (status == kStatusNoErr)
        status = MakeControls(GetRootControl(), this);
    if (status != kStatusNoErr)
        DoErrorDebug("CXBpmDLG::FinishCreate failed", status);
    return status;
}

OSStatus CXBpmDLG::ListenToMessageFromController(std::int32_t inMessage, void* /*inParam*/)
{
    if (IsFieldMessage(inMessage))
        DoDetectBpm();
    return kStatusNoErr;
}
