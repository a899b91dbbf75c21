/*
 * Decides at construction whether a time display follows a setter or stands alone.
 */
#include "CTimeDisplayer.h"

#include "CTimeDisplayerSetter.h"

CTimeDisplayer::CTimeDisplayer()
{
    if (CTimeDisplayerSetter* setter = CTimeDisplayerSetter::GetTimeDisplayerSetter())
        SetDisplayerSetter(setter);
    else
        InitDisplayMode(CTimeDisplayerSetter::GetDefaultTimeDisplayMode());
}
