/*
 * Looks a style ID up among the application rows, then the base rows.
 */
#include "CVLMATextTraits.h"

CAppTextTraits* CVLMATextTraits::CreateCAppTextTraitsByID(std::int32_t inStyleID) const
{
    if (CAppTextTraits* style = CreateFromTable("application", inStyleID))
        return style;
    return CAppTextTraits::CreateCAppTextTraitsByID(inStyleID);
}
