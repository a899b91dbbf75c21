#include "CXBpmSheet.h"

#include "CAppError.h"
#include "StatusCodes.h"

CXBpmSheet::CXBpmSheet(QWidget* inParentWindow, CCommandHandler* inOwner)
    : CXSheetDLG("CXBpmSheet", "AudioEditor", inParentWindow, inOwner)
{
}

CXBpmSheet::~CXBpmSheet() = default;

OSStatus CXBpmSheet::ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner, std::uint32_t inRate,
                                   std::uint32_t inLength, CXBpmSheet** outSheet)
{
    if (inParentWindow == nullptr || inOwner == nullptr) {
        DoErrorDebug("CXBpmSheet::ExecuteDialog failed", kErrNilPointer);
        return kErrNilPointer;
    }
    auto* sheet = new CXBpmSheet(inParentWindow, inOwner);
    if (const OSStatus status = sheet->Initialize(static_cast<float>(inRate), inLength); status != kStatusNoErr) {
        DoErrorDebug("CXBpmSheet::ExecuteDialog failed", status);
        delete sheet;
        return status;
    }
    sheet->DoDetectBpm();
    sheet->Show();
    if (outSheet != nullptr)
        *outSheet = sheet;
    return kStatusNoErr;
}

OSStatus CXBpmSheet::Initialize(float inRate, std::uint32_t inLength)
{
    SetRange(inRate > 0.0f ? static_cast<std::uint32_t>(inRate) : 0, inLength);
    const OSStatus status = FinishCreate();
    if (status != kStatusNoErr)
        DoErrorDebug("CXBpmSheet::Initialize failed", status);
    return status;
}

OSStatus CXBpmSheet::FinishCreate()
{
    OSStatus status = CXSheetDLG::FinishCreate();
    if (status == kStatusNoErr)
        status = MakeControls(GetRootControl(), this);
    if (status != kStatusNoErr)
        DoErrorDebug("CXBpmSheet::FinishCreate failed", status);
    return status;
}

OSStatus CXBpmSheet::ListenToMessageFromController(std::int32_t inMessage, void* /*inParam*/)
{
    if (IsFieldMessage(inMessage))
        DoDetectBpm();
    return kStatusNoErr;
}
