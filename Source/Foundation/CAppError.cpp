/*
 * Defines the debug report with an empty body, ignoring its arguments.
 */
#include "CAppError.h"

void DoErrorDebug(const char*, OSStatus, std::uint8_t)
{
}
