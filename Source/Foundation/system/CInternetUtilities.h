#pragma once
// CInternetUtilities: opens a web or mail address in the user's preferred
// application (through xdg-open, started directly without a shell).

#include "MacTypes.h"

class CInternetUtilities {
public:
    // Opens the URL (a length-byte string): 0 once the opener is started;
    // -50 for an empty address, one that is not http, https or mailto, or one
    // holding control characters; the start's failure otherwise.
    static OSStatus LaunchURL(ConstStringPtr inURL);
};
