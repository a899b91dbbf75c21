#pragma once
// The icons of a curve menu's three items for curves that fall (fade out):
// 308, 307, 306 (Resources/Images/Icon<ID>.png).

#include "MacTypes.h"

class CXMenuController;

class CXFadeOutPopupMenu {
public:
    // 'nilP' for no menu; the first failure ends it and is answered.
    static OSStatus SetMenuItemIconByResID(CXMenuController* inMenu);
};
