/*
 * Runs a small modal dialog whose toggle button is built in code over a placeholder control.
 * ExecuteDialog owns the dialog and goes through Initialize to FinishCreate before running it.
 */
#include "CXTestDLG.h"

#include <memory>

#include "CAppError.h"
#include "CXToggleButton.h"
#include "CXViewCreator.h"
#include "StatusCodes.h"

OSStatus CXTestDLG::FinishCreate()
{
    const OSStatus status = CXDialog::FinishCreate();
    if (status != kStatusNoErr)
        return status;
    // A second call finds the view already on the control and leaves it, so no second button is
    // built.
    if (CXView::GetXViewRef(FindControlByID(kToggleID)) != nullptr)
        return kStatusNoErr; // made already
    QWidget* placeholder = FindControlByID(kToggleID);
    OSStatus made = kStatusNoErr;
    if (placeholder == nullptr || CXViewCreator::Create<CXToggleButton>(placeholder, nullptr, true, &made) == nullptr) {
        // Without a placeholder Create is not called and made still reads as success, so
        // kErrNilPointer is given instead.
        const OSStatus failure = placeholder == nullptr ? kErrNilPointer : made;
        DoErrorDebug("CXTestDLG::FinishCreate failed", failure);
        return failure;
    }
    return kStatusNoErr;
}

OSStatus CXTestDLG::Initialize()
{
    const OSStatus status = FinishCreate();
    if (status != kStatusNoErr)
        DoErrorDebug("CXTestDLG::Initialize() failed", status);
    return status;
}

std::uint8_t CXTestDLG::ExecuteDialog()
{
    const std::unique_ptr<CXTestDLG> dialog(new CXTestDLG);
    if (!dialog->IsLoaded() || dialog->Initialize() != kStatusNoErr)
        return 0;
    return dialog->RunModal();
}
