/*
 * Puts the rising-curve icons on a menu; the signature fits the inIcons argument of MakeCurveMenu.
 */
#include <QMenu>

#include "CXFadeInPopupMenu.h"

#include "CXMenuController.h"
#include "StatusCodes.h"

OSStatus CXFadeInPopupMenu::SetMenuItemIconByResID(CXMenuController* inMenu)
{
    if (inMenu == nullptr)
        return kErrNilPointer;
    constexpr std::int16_t kIcons[] = {300, 301, 302};
    // Items count from 1 and the array from 0: item 3 takes kIcons[2], 302.
    for (std::uint16_t item = 1; item <= 3; ++item)
        if (const OSStatus status = inMenu->SetMenuItemIconByResID(item, kIcons[item - 1]); status != kStatusNoErr)
            return status;
    return kStatusNoErr;
}
