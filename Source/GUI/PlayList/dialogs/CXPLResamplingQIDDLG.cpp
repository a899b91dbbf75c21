/*
 * Runs a modal dialog with one popup menu and hands the chosen item back through a pointer.
 * ExecuteDialog creates, fills and runs it; the choice itself lives in the shared CXSheetChoices,
 * which Initialize reads and GetQualityID writes.
 */
#include "CXPLResamplingQIDDLG.h"

#include <memory>

#include "CAppError.h"
#include "CXSheetChoices.h"
#include "SheetControls.h"
#include "StatusCodes.h"

CXPLResamplingQIDDLG::CXPLResamplingQIDDLG() : CXDialog("CXPLResamplingQIDDLG", "PlayList") {}

CXPLResamplingQIDDLG::~CXPLResamplingQIDDLG() = default;

std::int32_t CXPLResamplingQIDDLG::ExecuteDialog(std::int32_t* ioQuality)
{
    if (ioQuality == nullptr)
        return 0;
    auto dialog = std::make_unique<CXPLResamplingQIDDLG>();
    dialog->Initialize();
    const std::uint8_t result = dialog->RunModal();
    // On Cancel GetQualityID is not called, so both the caller's value and the remembered choice
    // stay as they were.
    if (result != 0)
        *ioQuality = dialog->GetQualityID();
    return result != 0 ? 1 : 0;
}

OSStatus CXPLResamplingQIDDLG::FinishCreate()
{
    OSStatus status = CXDialog::FinishCreate();
    if (status == kStatusNoErr) {
        mQuality = SheetControls::WrapPopup(GetRootControl(), TypeCode("popC"), 2301);
        if (mQuality == nullptr)
            status = kErrNilPointer;
    }
    if (status != kStatusNoErr)
        DoErrorDebug("ERROR into CXPLResamplingQIDDLG::FinishCreate", status);
    return status;
}

OSStatus CXPLResamplingQIDDLG::Initialize()
{
    // The controls must be bound before the menu can be set to the remembered item.
    OSStatus status = FinishCreate();
    if (status == kStatusNoErr && mQuality == nullptr)
        status = kErrNilPointer;
    if (status != kStatusNoErr) {
        DoErrorDebug(" ERROR into CXPLResamplingQIDDLG::Initialize", status);
        return status;
    }
    mQuality->SetValue(CXSheetChoices::Get().lastResampleQuality);
    return kStatusNoErr;
}

std::int32_t CXPLResamplingQIDDLG::GetQualityID()
{
    CXSheetChoices& choices = CXSheetChoices::Get();
    // Without a menu the remembered quality is answered unchanged.
    if (mQuality != nullptr)
        choices.lastResampleQuality = mQuality->GetValue();
    return choices.lastResampleQuality;
}
