#pragma once
// Registers every effect view class with the view registry (once), so that
// interface files and hosts can make them by kind or class name, and makes
// the effect view an interface-file window names for a host.

#include <cstdint>

#include "MacTypes.h"

class CXAudioEffectGUI;
class QWidget;
struct CXViewNibInfoID;

class CXEffectViewClasses {
public:
    static void RegisterAll();
    // The effect view named by the record, made from its window and moved
    // into inParent at (0, 0); null with the failure's status.
    static CXAudioEffectGUI* LoadEffectView(const CXViewNibInfoID& inView, QWidget* inParent, OSStatus* outStatus);
    // The panel of the program's own effect number inEffectID (the record
    // of its view in the "Effx" interface file); false for an effect
    // without a panel of its own.
    static bool BuiltInPanel(std::int32_t inEffectID, CXViewNibInfoID* outView);
};
