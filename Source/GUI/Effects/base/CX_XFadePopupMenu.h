#pragma once
// The icons of a curve menu's three items for cross-fade curves:
// 312, 313, 314 (Resources/Images/Icon<ID>.png).

#include "MacTypes.h"

class CXMenuController;

class CX_XFadePopupMenu {
public:
    // 'nilP' for no menu; the first failure ends it and is answered.
    static OSStatus SetMenuItemIconByResID(CXMenuController* inMenu);
};
