#include "CXResamplingDLG.h"

#include "CAppError.h"
#include "CCommandHandler.h"
#include "StatusCodes.h"

CXResamplingDLG::CXResamplingDLG(const std::string& inWindowName, QWidget* inParentWindow, CCommandHandler* inOwner)
    : CXSheetDLG(inWindowName, "AudioEditor", inParentWindow, inOwner), mOwner(inOwner)
{
}

CXResamplingDLG::~CXResamplingDLG() = default;

OSStatus CXResamplingDLG::ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner,
                                        const std::string& inWindowName, CXResamplingDLG** outSheet)
{
    auto* sheet = new CXResamplingDLG(inWindowName, inParentWindow, inOwner);
    if (const OSStatus status = sheet->Initialize(); status != kStatusNoErr) {
        DoErrorDebug("CXResamplingDLG::ExecuteDialog failed", status);
        delete sheet;
        return status;
    }
    sheet->Show();
    if (outSheet != nullptr)
        *outSheet = sheet;
    return kStatusNoErr;
}

OSStatus CXResamplingDLG::FinishCreate()
{
    OSStatus status = CXSheetDLG::FinishCreate();
    if (status == kStatusNoErr)
        status = IsLoaded() ? MakeControls(GetRootControl(), true) : GetLoadStatus();
    if (status != kStatusNoErr)
        DoErrorDebug("ERROR into CXResamplingDLG::FinishCreate", status);
    return status;
}

OSStatus CXResamplingDLG::DoClose()
{
    Hide();
    if (mOwner != nullptr && GetResult() == 1) {
        mRecord.sampleRate = GetSampleRate();
        mRecord.qualityID = GetQualityID();
        mOwner->ObeyCommand(kCmdResample, &mRecord);
    }
    return CXSheetDLG::DoClose();
}
