#pragma once
// Display modes: every display of a level or a time follows one
// application-wide mode. A CDisplayerSetter holds a mode and the displayers
// that follow it; setting its mode passes the mode to every displayer, each of
// which redraws itself in SetDisplayModeSelf. A displayer registers with the
// global setter of its kind when it is made (CLevelDisplayer,
// CTimeDisplayer). What each mode number shows belongs to the views.
// Main thread only.

#include <cstdint>

#include "MacTypes.h"

// A display mode that the setter refuses, or a displayer without a setter.
constexpr OSStatus kStatusDisplayModeRefused = 7283;

class CDisplayerSetter;

class CDisplayer {
public:
    CDisplayer() = default;
    CDisplayer(const CDisplayer&) = delete;
    CDisplayer& operator=(const CDisplayer&) = delete;
    // Leaves its setter.
    virtual ~CDisplayer();

    // Leaves the old setter, then joins the new one (taking its mode) unless
    // it is null. Answers 0.
    virtual OSStatus SetDisplayerSetter(CDisplayerSetter* inSetter);
    // Stores the mode and shows it (SetDisplayModeSelf's answer); 7283 and no
    // change without a setter or when the setter refuses the mode.
    virtual OSStatus SetDisplayMode(std::int16_t inMode);
    virtual std::int16_t GetDisplayMode() const;
    CDisplayerSetter* GetDisplayerSetter() const { return mSetter; }

protected:
    // The display shows itself in the new mode.
    virtual OSStatus SetDisplayModeSelf();

    // The mode of a displayer made while no setter exists.
    void InitDisplayMode(std::int16_t inMode) { mDisplayMode = inMode; }

private:
    CDisplayerSetter* mSetter = nullptr;
    std::int16_t mDisplayMode = 0;
};
