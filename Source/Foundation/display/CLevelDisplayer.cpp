/*
 * Settles a new level display's starting mode: the global setter's, or else the default.
 */
#include "CLevelDisplayer.h"

#include "CLevelDisplayerSetter.h"

CLevelDisplayer::CLevelDisplayer()
{
    if (CLevelDisplayerSetter* setter = CLevelDisplayerSetter::GetLevelDisplayerSetter())
        SetDisplayerSetter(setter);
    else
        InitDisplayMode(CLevelDisplayerSetter::GetDefaultLevelDisplayMode());
}
