/*
 * Supplies a fixed starting position, written through two reference parameters.
 */
#include "CWindowUtilities.h"

void CWindowUtilities::GetDefaultWindPos(std::int16_t& outFirst, std::int16_t& outSecond)
{
    outFirst = 148;
    outSecond = 48;
}
