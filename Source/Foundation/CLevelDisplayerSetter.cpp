/*
 * Holds the one installed level setter and the default display mode in file-level variables.
 * Assigning a setter hands over its ownership, since replacing or releasing it deletes it.
 */
#include "CLevelDisplayerSetter.h"

namespace {
CLevelDisplayerSetter* gLevelDisplayerSetter = nullptr;
std::int16_t gDefaultLevelDisplayMode = 0;
} // namespace

// A new setter starts in the default mode in force at its construction.
CLevelDisplayerSetter::CLevelDisplayerSetter() : CDisplayerSetter(gDefaultLevelDisplayMode) {}

bool CLevelDisplayerSetter::IsValidDisplayMode(std::int16_t inMode) const
{
    return inMode >= 0 && inMode <= kMaxMode;
}

void CLevelDisplayerSetter::AssignLevelDisplayerSetter(CLevelDisplayerSetter* inSetter)
{
    // Without this test, assigning the installed setter again would delete it and keep a dangling
    // pointer.
    if (inSetter == gLevelDisplayerSetter)
        return;
    ReleaseLevelDisplayerSetter();
    gLevelDisplayerSetter = inSetter;
}

void CLevelDisplayerSetter::ReleaseLevelDisplayerSetter()
{
    delete gLevelDisplayerSetter;
    gLevelDisplayerSetter = nullptr;
}

CLevelDisplayerSetter* CLevelDisplayerSetter::GetLevelDisplayerSetter()
{
    return gLevelDisplayerSetter;
}

std::int16_t CLevelDisplayerSetter::GetDefaultLevelDisplayMode()
{
    return gDefaultLevelDisplayMode;
}

OSStatus CLevelDisplayerSetter::SetDefaultLevelDisplayMode(std::int16_t inMode)
{
    // The installed setter judges the mode; a refusal leaves the default unchanged.
    if (gLevelDisplayerSetter != nullptr && !gLevelDisplayerSetter->IsValidDisplayMode(inMode))
        return kStatusDisplayModeRefused;
    gDefaultLevelDisplayMode = inMode;
    return 0;
}
