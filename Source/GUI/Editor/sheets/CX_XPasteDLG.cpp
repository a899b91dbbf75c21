/*
 * Shows the panel of an audio effect in a sheet and returns the request to the owner on OK.
 * FinishCreate finds or makes the panel; Initialize then copies the request, takes a reference on
 * its effect and connects the two. DoClose sends the request and clears it, while the effect is
 * held until the destructor.
 */
#include "CX_XPasteDLG.h"

#include "CAppError.h"
#include "CAudioEffect.h"
#include "CCommandHandler.h"
#include "CEditParameters.h"
#include "CXEffectViewClasses.h"
#include "CXEfxXPasteGUI.h"
#include "CXView.h"
#include "CXViewCreator.h"
#include "LException.h"
#include "SheetOpening.h"
#include "StatusCodes.h"

CX_XPasteDLG::CX_XPasteDLG(QWidget* inParentWindow, CCommandHandler* inOwner)
    : CXSheetDLG("CX_XPasteDLG", "AudioEditor", inParentWindow, inOwner), mOwner(inOwner)
{
}

CX_XPasteDLG::~CX_XPasteDLG()
{
    // The panel is detached first, so that it no longer refers to the effect when the reference is
    // given up.
    if (mPanel != nullptr)
        mPanel->SetManager(nullptr);
    if (mEffect != nullptr)
        mEffect->Release(nullptr);
}

OSStatus CX_XPasteDLG::ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner, const Request* inRequest,
                                     CX_XPasteDLG** outSheet)
{
    if (inParentWindow == nullptr || inOwner == nullptr || inRequest == nullptr) {
        DoErrorDebug("CX_XPasteDLG::ExecuteDialog failed", kErrNilPointer);
        return kErrNilPointer;
    }
    return SheetOpening::Open(
        new CX_XPasteDLG(inParentWindow, inOwner), "CX_XPasteDLG::ExecuteDialog failed",
        [&](auto& ioSheet) { return ioSheet.Initialize(inRequest); }, outSheet);
}

OSStatus CX_XPasteDLG::FinishCreate()
{
    OSStatus status = CXSheetDLG::FinishCreate();
    // With a panel already in place, a second call keeps it.
    if (status == kStatusNoErr && mPanel == nullptr) {
        CXEffectViewClasses::RegisterAll();
        QWidget* placeholder =
            GetRootControl() != nullptr ? CXView::FindHIViewByID(GetRootControl(), {TypeCode("xpsG"), 6157}) : nullptr;
        if (placeholder == nullptr) {
            status = kErrNilPointer;
        } else {
            // The placeholder may already carry its view; only otherwise is one created. The casts
            // give null for a view of another class, which ends as kErrNilPointer if creation
            // itself reported no error.
            mPanel = dynamic_cast<CXEfxXPasteGUI*>(CXView::GetXViewRef(placeholder));
            if (mPanel == nullptr)
                mPanel = dynamic_cast<CXEfxXPasteGUI*>(CXViewCreator::CreateForPlaceholder(placeholder, &status));
            if (mPanel == nullptr && status == kStatusNoErr)
                status = kErrNilPointer;
        }
    }
    if (status != kStatusNoErr)
        DoErrorDebug("CX_XPasteDLG::FinishCreate failed", status);
    return status;
}

OSStatus CX_XPasteDLG::Initialize(const Request* inRequest)
{
    try {
        LException::ThrowIfNil(inRequest);
        LException::ThrowIfError(FinishCreate());
        const CEPrmsProcessEffx* prms = LException::ThrowIfNil(inRequest->prms);
        CAudioEffect* effect = LException::ThrowIfNil(prms->mEffect);
        LException::ThrowIfNil(prms->mSelection);
        mRequest = *inRequest;
        // The checks come before the reference is taken, so a failure there leaves nothing to
        // release. If SetManager fails below, mEffect is already set and the destructor releases
        // it.
        effect->AddRef(nullptr);
        mEffect = effect;
        if (mPanel != nullptr)
            LException::ThrowIfError(mPanel->SetManager(effect));
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("CX_XPasteDLG::Initialize failed", e.GetErrorCode());
        return e.GetErrorCode();
    }
}

OSStatus CX_XPasteDLG::DoClose()
{
    Hide();
    // The owner gets the address of the sheet's own copy, which is emptied further down, so it
    // must not rely on that content after the command returns.
    if (GetResult() == 1 && mOwner != nullptr)
        mOwner->ObeyCommand(kCmdConfirm, &mRequest);
    // The status is held back because the request is cleared afterwards; the sheet must therefore
    // still exist when the base class's DoClose returns.
    const OSStatus status = CXSheetDLG::DoClose();
    // The owner has answered: the sheet lets the record and its selection go.
    mRequest = Request{};
    return status;
}
