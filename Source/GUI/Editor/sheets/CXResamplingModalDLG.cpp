/*
 * Asks for a rate in a modal dialog and hands it back through a pointer. ExecuteDialog owns the
 * dialog for the whole call: it initializes it, runs it and reads the rate while the controls
 * still exist, and each way out destroys it.
 */
#include "CXResamplingModalDLG.h"

#include <memory>

#include "CAppError.h"
#include "StatusCodes.h"

CXResamplingModalDLG::CXResamplingModalDLG(const std::string& inWindowName) : CXDialog(inWindowName, "AudioEditor")
{
}

CXResamplingModalDLG::~CXResamplingModalDLG() = default;

std::int32_t CXResamplingModalDLG::ExecuteDialog(const std::string& inWindowName, std::uint32_t* outRate)
{
    if (outRate == nullptr) {
        DoErrorDebug("CXResamplingModalDLG::ExecuteDialog failed", kErrNilPointer);
        return 0;
    }
    auto dialog = std::make_unique<CXResamplingModalDLG>(inWindowName);
    if (const OSStatus status = dialog->Initialize(); status != kStatusNoErr) {
        DoErrorDebug("CXResamplingModalDLG::ExecuteDialog failed", status);
        return 0;
    }
    const std::uint8_t result = dialog->RunModal();
    // After Cancel neither the caller's value nor the remembered choices change, because
    // GetSampleRate is not called.
    if (result != 0)
        *outRate = dialog->GetSampleRate();
    return result;
}

OSStatus CXResamplingModalDLG::FinishCreate()
{
    OSStatus status = CXDialog::FinishCreate();
    // With false no quality menu is made, and MakeControls does not count its absence as a
    // failure.
    if (status == kStatusNoErr)
        status = IsLoaded() ? MakeControls(GetRootControl(), false) : GetLoadStatus();
    if (status != kStatusNoErr)
        DoErrorDebug("ERROR into CXResamplingDLG::FinishCreate", status);
    return status;
}
