#pragma once
// The icons of a curve menu's three items for curves that rise (fade in):
// 300, 301, 302 (Resources/Images/Icon<ID>.png).

#include "MacTypes.h"

class CXMenuController;

class CXFadeInPopupMenu {
public:
    // 'nilP' for no menu; the first failure ends it and is answered.
    static OSStatus SetMenuItemIconByResID(CXMenuController* inMenu);
};
