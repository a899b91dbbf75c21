#pragma once
// PortAudioLibrary: PortAudio, which the audio devices play and record through. It is loaded the first
// time the program calls one of its functions rather than with the program;
// the functions themselves are called as declared in the library's header.
// Without it, the device list holds no PortAudio device.

class PortAudioLibrary {
public:
    // Loads the library when it is not yet: whether it is there with every
    // function the program calls.
    static bool IsAvailable();

    // PortAudio can neither stop nor close a stream whose JACK server went
    // away, nor terminate while its JACK client has lost its server, and an
    // instance that is not terminated never sees a server that started after
    // it. This loads a fresh instance of the library, whose functions are
    // called from now on; the old one is left as it is. False when the
    // library cannot be loaded again (the old instance stays in use).
    static bool LoadFreshInstance();

    // Tests: the library's functions come from the library of inName from now
    // on (a name that is not installed makes it missing); nullptr goes back to
    // the library's own name.
    static void LoadForTesting(const char* inName);
    // Tests: LoadFreshInstance fails while inRefuse is true, as it does where
    // no copy of the library can be made.
    static void RefuseFreshInstancesForTesting(bool inRefuse);
};
