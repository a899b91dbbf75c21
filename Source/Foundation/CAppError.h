#pragma once
// User-facing error reports, the caution alert and the debug report.
// (Being completed: DoErrorDebug is final; the rest of the class follows.)

#include "MacTypes.h"

// The debug report of a failure path: the text names the class and the
// operation ("CFoo::Bar FAILED"); it produces no output.
void DoErrorDebug(const char* inText, OSStatus inCode, std::uint8_t inUnused = 0);
