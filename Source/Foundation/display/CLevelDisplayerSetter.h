#pragma once
// CLevelDisplayerSetter: the setter of the level displays (modes 0, 1 and 2),
// with the one global level setter that the application installs at start-up
// and the default mode of new setters and displayers, which the preferences
// change.

#include <cstdint>

#include "TGlobalDisplayerSetter.h"

class CLevelDisplayerSetter : public TGlobalDisplayerSetter<CLevelDisplayerSetter, 2> {
public:
    // Releases the present global setter, if any, and installs this one,
    // which the module then owns.
    static void AssignLevelDisplayerSetter(CLevelDisplayerSetter* inSetter) { AssignGlobal(inSetter); }
    // Deletes the global setter.
    static void ReleaseLevelDisplayerSetter() { ReleaseGlobal(); }
    static CLevelDisplayerSetter* GetLevelDisplayerSetter() { return Global(); }

    static std::int16_t GetDefaultLevelDisplayMode() { return DefaultMode(); }
    // Stores the default: 0, or 7283 and no change when a global setter exists
    // and refuses the mode (unchecked while there is none).
    static OSStatus SetDefaultLevelDisplayMode(std::int16_t inMode) { return SetDefaultMode(inMode); }
};
