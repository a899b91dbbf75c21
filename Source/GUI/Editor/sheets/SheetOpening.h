#pragma once
// How every sheet of the editor and the PlayList opens: initialise the sheet
// made by the caller; on a failure report it, destroy the sheet and answer
// the code; otherwise show it and hand it back when asked.

#include "CAppError.h"
#include "MacTypes.h"
#include "StatusCodes.h"

namespace SheetOpening {

template <class Sheet, class Init>
OSStatus Open(Sheet* inSheet, const char* inFailureText, Init&& inInitialize, Sheet** outSheet)
{
    if (const OSStatus status = inInitialize(*inSheet); status != kStatusNoErr) {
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
