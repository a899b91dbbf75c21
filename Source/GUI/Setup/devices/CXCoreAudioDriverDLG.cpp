/*
 * Runs the device settings view in a modal dialog on a given driver. ExecuteDialog pauses the
 * driver's own tick, builds the dialog with FinishCreate, attaches the view to the driver and the
 * time poller, and undoes all this once the dialog ends.
 */
#include "CXCoreAudioDriverDLG.h"

#include "CAppError.h"
#include "CCoreAudioDriver.h"
#include "CResourceUtilities.h"
#include "CTimePoller.h"
#include "CXCoreAudioDriverGUI.h"
#include "StatusCodes.h"

namespace {
constexpr std::int16_t kTitleList = 1004;
constexpr std::int16_t kTitleIndex = 19;
} // namespace

CXCoreAudioDriverDLG::CXCoreAudioDriverDLG() : CXDialog("CXCoreAudioDriverDLG", "Setup") {}

// Defined here, where the view's type is complete, as the unique_ptr member needs it for deletion.
CXCoreAudioDriverDLG::~CXCoreAudioDriverDLG() = default;

OSStatus CXCoreAudioDriverDLG::FinishCreate()
{
    if (!IsLoaded())
        return GetLoadStatus() != kStatusNoErr ? GetLoadStatus() : kStatusNilPointer;
    CXDialog::FinishCreate();
    QWidget* container = FindControlByID(CXCoreAudioDriverGUI::kKind, CXCoreAudioDriverGUI::kViewID);
    if (container == nullptr)
        return kStatusNilPointer;
    auto view = std::make_unique<CXCoreAudioDriverGUI>();
    const OSStatus status = view->FinishCreate(container);
    if (status != kStatusNoErr)
        return status;
    // Kept only once it is fully built, so GetDriverGUI answers null after a failure.
    mDriverGUI = std::move(view);
    // The interface file's title stays when the string list has no entry.
    Str255 title = {0};
    // A Pascal string: the first byte is the length and the text starts at the second.
    if (CResourceUtilities::GetStringByID(kTitleList, kTitleIndex, title) == 0 && title[0] > 0)
        SetDescriptor(std::string(reinterpret_cast<const char*>(title + 1), title[0]));
    return kStatusNoErr;
}

OSStatus CXCoreAudioDriverDLG::ExecuteDialog(CCoreAudioDriver* inDriver)
{
    if (inDriver == nullptr)
        return kStatusNilPointer;
    // The driver's periodic alerts and rate broadcasts wait for the dialog.
    const bool driverWasReceiving = inDriver->IsReceiving();
    if (driverWasReceiving)
        inDriver->StopReceiving();
    OSStatus status = kStatusNoErr;
    {
        // The inner scope destroys the dialog and its view before the driver starts receiving
        // again.
        CXCoreAudioDriverDLG dialog;
        status = dialog.FinishCreate();
        CXCoreAudioDriverGUI* view = dialog.GetDriverGUI();
        if (status == kStatusNoErr && view != nullptr) {
            view->SetManager(inDriver);
            CTimePoller::AddReceiverToTimePoller(view);
        }
        if (status == kStatusNoErr) {
            dialog.RunModal();
            if (view != nullptr) {
                // The view leaves the poller first, so no tick reaches it while it is being
                // detached.
                CTimePoller::RemoveReceiverToTimePoller(view);
                view->SetManager(nullptr);
            }
            CTimePoller::DevoteTimeToTimePollers();
        }
    }
    if (driverWasReceiving)
        inDriver->StartReceiving();
    if (status != kStatusNoErr) {
        CAppError::DoErrorDebug("CXCoreAudioDriverDLG::ExecuteDialog() FAILED", status);
        return status;
    }
    // Success is 1 and not kStatusNoErr, whichever button closed the dialog.
    return 1;
}
