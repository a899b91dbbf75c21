/*
 * Turns string keys into localized texts and passes them on to the text-based initialization, and
 * adapts unsigned counts to the signed progress update.
 */
#include "CProgressBarImp.h"

#include "AppResources.h"

OSStatus CProgressBarImp::ProgressInitializeByID(std::int32_t inTotal, std::int32_t inInterval,
                                                 const CXString& inTitleKey, const CXString& inTextKey,
                                                 std::uint8_t inCancelAllowed, std::uint8_t inSecondFlag)
{
    const CXString title(AppResources::CopyLocalizedString(kStringsTable, inTitleKey.GetUTF8()));
    const CXString text(AppResources::CopyLocalizedString(kStringsTable, inTextKey.GetUTF8()));
    return ProgressInitializeByText(inTotal, inInterval, title, text, inCancelAllowed, inSecondFlag);
}

OSStatus CProgressBarImp::ProgressUpdate(std::uint32_t inCount)
{
    // The cast selects the signed overload; without it the method would call itself endlessly.
    // Counts up to 2147483647 keep their value.
    return ProgressUpdate(static_cast<std::int32_t>(inCount));
}
