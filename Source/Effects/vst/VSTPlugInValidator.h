#pragma once
// VSTPlugInValidator: describes a plug-in not seen before in a forked child,
// so that a plug-in that crashes, aborts or hangs while it is opened cannot
// take the program down with it. The child sends the 900-byte description
// through a pipe; a child that dies, answers short or overruns the time-out
// has failed (and is killed).

#include <string>

#include "VSTPlugInDescription.h"

class VSTPlugInValidator {
public:
    static constexpr OSStatus kStatusValidationFailed = -30200;

    // 0 with the description filled, or the child's failure.
    static OSStatus Describe(const std::string& inPath, int inTimeoutMilliseconds,
                             VSTPlugInDescription* outDescription);
};
