#pragma once
// The editor view of an LV2 plug-in ('aupE' 6203 in "Instrument").

#include "CXPlugInEditorGUI.h"

class CXAUPlugInEditorGUI : public CXPlugInEditorGUI {
public:
    static constexpr const char* kClassName = "CXAUPlugInEditorGUI";
    static constexpr OSType kKind = TypeCode("aupE");

    using CXPlugInEditorGUI::CXPlugInEditorGUI;
    OSType GetKind() const override { return kKind; }
};
