#pragma once
// The editor view of a VST plug-in ('vstE' 6203 in "Instrument").

#include "CXPlugInEditorGUI.h"

class CXVSTPlugInEditorGUI : public CXPlugInEditorGUI {
public:
    static constexpr const char* kClassName = "CXVSTPlugInEditorGUI";
    static constexpr OSType kKind = TypeCode("vstE");

    using CXPlugInEditorGUI::CXPlugInEditorGUI;
    OSType GetKind() const override { return kKind; }
};
