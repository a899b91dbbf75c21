#pragma once
// LilvLibrary: liblilv with libserd, which it loads, for the LV2 plug-ins. It is loaded the first
// time the program calls one of its functions rather than with the program;
// the functions themselves are called as declared in the library's header.
// Without it, there are no LV2 plug-ins.

class LilvLibrary {
public:
    // Loads the library when it is not yet: whether it is there with every
    // function the program calls.
    static bool IsAvailable();

    // Tests: the library's functions come from the library of inName from now
    // on (a name that is not installed makes it missing); nullptr goes back to
    // the library's own name.
    static void LoadForTesting(const char* inName);
};
