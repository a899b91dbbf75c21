/*
 * Puts the falling-curve icons on a menu; the signature fits the inIcons argument of
 * MakeCurveMenu.
 */
#include <QMenu>

#include "CXFadeOutPopupMenu.h"

#include "CXMenuController.h"
#include "StatusCodes.h"

OSStatus CXFadeOutPopupMenu::SetMenuItemIconByResID(CXMenuController* inMenu)
{
    if (inMenu == nullptr)
        return kErrNilPointer;
    constexpr std::int16_t kIcons[] = {308, 307, 306};
    // The IDs run downwards as the items go up: item 1 takes 308, item 3 takes 306.
    for (std::uint16_t item = 1; item <= 3; ++item)
        if (const OSStatus status = inMenu->SetMenuItemIconByResID(item, kIcons[item - 1]); status != kStatusNoErr)
            return status;
    return kStatusNoErr;
}
