#pragma once
// JackLibrary: libjack, the client library of the JACK server, which the JACK
// MIDI backend and the audio devices on a JACK server use. It is loaded the first
// time the program calls one of its functions rather than with the program;
// the functions themselves are called as declared in the library's header.
// Without it, there is no JACK server to reach.

class JackLibrary {
public:
    // Loads the library when it is not yet: whether it is there with every
    // function the program calls.
    static bool IsAvailable();

    // Tests: the library's functions come from the library of inName from now
    // on (a name that is not installed makes it missing); nullptr goes back to
    // the library's own name.
    static void LoadForTesting(const char* inName);
};
