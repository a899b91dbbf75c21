/*
 * Puts the shared rate and quality controls into a sheet and sends the choice to the owner.
 * Opening runs the shared Initialize, which calls the FinishCreate here and then fills in the
 * remembered choices. DoClose reads the controls only on OK, and since reading is what remembers
 * them, Cancel leaves the earlier choices alone.
 */
#include "CXResamplingDLG.h"

#include "CAppError.h"
#include "CCommandHandler.h"
#include "SheetOpening.h"
#include "StatusCodes.h"

CXResamplingDLG::CXResamplingDLG(const std::string& inWindowName, QWidget* inParentWindow, CCommandHandler* inOwner)
    : CXSheetDLG(inWindowName, "AudioEditor", inParentWindow, inOwner), mOwner(inOwner)
{
}

CXResamplingDLG::~CXResamplingDLG() = default;

OSStatus CXResamplingDLG::ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner,
                                        const std::string& inWindowName, CXResamplingDLG** outSheet)
{
    return SheetOpening::Open(
        new CXResamplingDLG(inWindowName, inParentWindow, inOwner), "CXResamplingDLG::ExecuteDialog failed",
        [&](auto& ioSheet) { return ioSheet.Initialize(); }, outSheet);
}

OSStatus CXResamplingDLG::FinishCreate()
{
    OSStatus status = CXSheetDLG::FinishCreate();
    // A window that did not load reports its own load status, not a missing control.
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
