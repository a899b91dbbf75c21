#pragma once
// How every sheet of the editor and the PlayList opens: initialise the sheet
// made by the caller; on a failure report it, destroy the sheet and answer
// the code; otherwise show it and hand it back when asked. A sheet without a
// parent window could neither be seen nor closed: it is destroyed at once
// (kErrNilPointer) instead of living on unseen.

#include "CAppError.h"
#include "MacTypes.h"
#include "StatusCodes.h"

namespace SheetOpening {

template <class Sheet, class Init>
OSStatus Open(Sheet* inSheet, const char* inFailureText, Init&& inInitialize, Sheet** outSheet)
{
    OSStatus status = inSheet->GetSheetParent() != nullptr ? kStatusNoErr : kErrNilPointer;
    if (status == kStatusNoErr)
        status = inInitialize(*inSheet);
    if (status != kStatusNoErr) {
        DoErrorDebug(inFailureText, status);
        delete inSheet;
        return status;
    }
    inSheet->Show();
    if (outSheet != nullptr)
        *outSheet = inSheet;
    return kStatusNoErr;
}

} // namespace SheetOpening
