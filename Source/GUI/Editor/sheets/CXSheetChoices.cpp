/*
 * Keeps one shared object, made on first use; Reset overwrites it in place.
 */
#include "CXSheetChoices.h"

CXSheetChoices& CXSheetChoices::Get()
{
    static CXSheetChoices sChoices;
    return sChoices;
}

void CXSheetChoices::Reset()
{
    Get() = CXSheetChoices{};
}
