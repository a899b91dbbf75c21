#pragma once
// CTimeDisplayerSetter: the setter of the time displays (modes 0 to 3),
// with the one global time setter that the application installs at start-up
// and the default mode of new setters and displayers, which the preferences
// change.

#include <cstdint>

#include "TGlobalDisplayerSetter.h"

class CTimeDisplayerSetter : public TGlobalDisplayerSetter<CTimeDisplayerSetter, 3> {
public:
    // Releases the present global setter, if any, and installs this one,
    // which the module then owns.
    static void AssignTimeDisplayerSetter(CTimeDisplayerSetter* inSetter) { AssignGlobal(inSetter); }
    // Deletes the global setter.
    static void ReleaseTimeDisplayerSetter() { ReleaseGlobal(); }
    static CTimeDisplayerSetter* GetTimeDisplayerSetter() { return Global(); }

    static std::int16_t GetDefaultTimeDisplayMode() { return DefaultMode(); }
    // Stores the default: 0, or 7283 and no change when a global setter exists
    // and refuses the mode (unchecked while there is none).
    static OSStatus SetDefaultTimeDisplayMode(std::int16_t inMode) { return SetDefaultMode(inMode); }
};
