#pragma once
// TGlobalDisplayerSetter<Setter, kMaxMode>: what the level and time setters
// share. The setter accepts modes 0 to kMaxMode; there is one global setter of
// each kind, which the application installs at start-up and the module then
// owns; and a default mode, which the preferences change, that new setters of
// the kind start in. Setter is the deriving class.

#include <cstdint>

#include "CDisplayerSetter.h"

template <class Setter, std::int16_t kMaxModeValue>
class TGlobalDisplayerSetter : public CDisplayerSetter {
public:
    static constexpr std::int16_t kMaxMode = kMaxModeValue;

    // Starts in the default mode of the kind.
    TGlobalDisplayerSetter() : CDisplayerSetter(sDefaultMode) {}

    bool IsValidDisplayMode(std::int16_t inMode) const override { return inMode >= 0 && inMode <= kMaxMode; }

protected:
    // Releases the present global setter, if any, and installs inSetter.
    static void AssignGlobal(Setter* inSetter)
    {
        if (inSetter == sGlobal)
            return;
        ReleaseGlobal();
        sGlobal = inSetter;
    }
    static void ReleaseGlobal()
    {
        delete sGlobal;
        sGlobal = nullptr;
    }
    static Setter* Global() { return sGlobal; }
    static std::int16_t DefaultMode() { return sDefaultMode; }
    // 0, or 7283 and no change when a global setter exists and refuses the
    // mode (unchecked while there is none).
    static OSStatus SetDefaultMode(std::int16_t inMode)
    {
        if (sGlobal != nullptr && !sGlobal->IsValidDisplayMode(inMode))
            return kStatusDisplayModeRefused;
        sDefaultMode = inMode;
        return 0;
    }

private:
    static inline Setter* sGlobal = nullptr;
    static inline std::int16_t sDefaultMode = 0;
};
