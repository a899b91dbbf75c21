/*
 * Puts the cross-fade icons on a menu; the signature fits the inIcons argument of MakeCurveMenu.
 */
#include <QMenu>

#include "CX_XFadePopupMenu.h"

#include "CXMenuController.h"
#include "StatusCodes.h"

OSStatus CX_XFadePopupMenu::SetMenuItemIconByResID(CXMenuController* inMenu)
{
    if (inMenu == nullptr)
        return kErrNilPointer;
    constexpr std::int16_t kIcons[] = {312, 313, 314};
    // Items set before a failure keep their new icons; item 2 takes kIcons[1], 313.
    for (std::uint16_t item = 1; item <= 3; ++item)
        if (const OSStatus status = inMenu->SetMenuItemIconByResID(item, kIcons[item - 1]); status != kStatusNoErr)
            return status;
    return kStatusNoErr;
}
