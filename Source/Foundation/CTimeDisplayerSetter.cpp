/*
 * Holds the one installed time setter and the default time mode in file-level variables. The
 * installed setter is owned here: assigning another one or releasing it deletes it.
 */
#include "CTimeDisplayerSetter.h"

namespace {
CTimeDisplayerSetter* gTimeDisplayerSetter = nullptr;
std::int16_t gDefaultTimeDisplayMode = 0;
} // namespace

// The default is read at construction, so it has to be set before the setter is made.
CTimeDisplayerSetter::CTimeDisplayerSetter() : CDisplayerSetter(gDefaultTimeDisplayMode) {}

bool CTimeDisplayerSetter::IsValidDisplayMode(std::int16_t inMode) const
{
    return inMode >= 0 && inMode <= kMaxMode;
}

void CTimeDisplayerSetter::AssignTimeDisplayerSetter(CTimeDisplayerSetter* inSetter)
{
    // Reassigning the same setter must do nothing, or the release below would delete the object
    // about to be stored.
    if (inSetter == gTimeDisplayerSetter)
        return;
    ReleaseTimeDisplayerSetter();
    gTimeDisplayerSetter = inSetter;
}

void CTimeDisplayerSetter::ReleaseTimeDisplayerSetter()
{
    delete gTimeDisplayerSetter;
    gTimeDisplayerSetter = nullptr;
}

CTimeDisplayerSetter* CTimeDisplayerSetter::GetTimeDisplayerSetter()
{
    return gTimeDisplayerSetter;
}

std::int16_t CTimeDisplayerSetter::GetDefaultTimeDisplayMode()
{
    return gDefaultTimeDisplayMode;
}

OSStatus CTimeDisplayerSetter::SetDefaultTimeDisplayMode(std::int16_t inMode)
{
    // A mode outside 0 to kMaxMode is refused before the default is touched.
    if (gTimeDisplayerSetter != nullptr && !gTimeDisplayerSetter->IsValidDisplayMode(inMode))
        return kStatusDisplayModeRefused;
    gDefaultTimeDisplayMode = inMode;
    return 0;
}
