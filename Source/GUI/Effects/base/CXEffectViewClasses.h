#pragma once
// Registers every effect view class with the view registry (once), so that
// interface files and hosts can make them by kind or class name, and makes
// the effect view an interface-file window names for a host.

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
};
