/*
 * Base behaviour shared by the progress displays: string keys are turned into texts and the
 * alternative update forms are funnelled into the signed count update, so a display has to
 * implement only the text, signed and fraction forms.
 */
#include "CProgressBarImp.h"

#include "CResourceUtilities.h"

OSStatus CProgressBarImp::ProgressInitializeByID(std::int32_t inTotal, std::int32_t inInterval,
                                                 const CXString& inTitleKey, const CXString& inTextKey,
                                                 std::uint8_t inCancelAllowed, std::uint8_t inSecondFlag)
{
    CXString title;
    CXString text;
    OSStatus status = CResourceUtilities::GetStringByID(kStringsTable, inTitleKey.c_str(), &title);
    // The label is looked up only after the title succeeded; a failed lookup returns before the
    // display is initialised, leaving its previous texts and counters in place.
    if (status == 0)
        status = CResourceUtilities::GetStringByID(kStringsTable, inTextKey.c_str(), &text);
    if (status != 0)
        return status;
    return ProgressInitializeByText(inTotal, inInterval, title, text, inCancelAllowed, inSecondFlag);
}

OSStatus CProgressBarImp::ProgressUpdate(std::uint32_t inCount)
{
    return ProgressUpdate(static_cast<std::int32_t>(inCount));
}

OSStatus CProgressBarImp::ProgressUpdateNow(std::int32_t inCount) { return ProgressUpdate(inCount); }
