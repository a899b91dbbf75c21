/*
 * Opens a sheet that turns a count of beats over a range into a tempo. ExecuteDialog hands
 * SheetOpening::Open a step that runs Initialize, which sets the range before FinishCreate makes
 * the controls. A first tempo is then computed, and each later field message computes it again.
 */
#include "CXBpmSheet.h"

#include "CAppError.h"
#include "SheetOpening.h"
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
    return SheetOpening::Open(
        new CXBpmSheet(inParentWindow, inOwner), "CXBpmSheet::ExecuteDialog failed",
        [&](auto& ioSheet) {
            const OSStatus status = ioSheet.Initialize(static_cast<float>(inRate), inLength);
            // Only after a successful Initialize, when both the range and the fields are in place.
            if (status == kStatusNoErr)
                ioSheet.DoDetectBpm();
            return status;
        },
        outSheet);
}

OSStatus CXBpmSheet::Initialize(float inRate, std::uint32_t inLength)
{
    // A negative rate must not reach the cast, which is undefined for it, so it becomes 0. A
    // fraction is dropped: 44100.5 gives 44100.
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
