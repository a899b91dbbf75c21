#pragma once
// CPrefManagerGUI: the base of the views that edit preferences (the
// preference panes), bound to the preference manager as CManagerGUI views.

#include "CManagerGUI.h"

class CPrefManagerGUI : public CManagerGUI {
public:
    CPrefManagerGUI() = default;
    ~CPrefManagerGUI() override = default;
};
