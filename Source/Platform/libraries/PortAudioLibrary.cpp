/*
 * Turns one list of PortAudio functions into indices, a table of names and forwarders, so that a
 * function is added or dropped in a single place. The enum and the name table expand the same
 * list, which keeps an index and its name in step. Loading and swapping in a fresh instance are
 * left to gPortAudioLibrary, which the forwarders share.
 */
#include "PortAudioLibrary.h"

#include <pa_jack.h>
#include <portaudio.h>

#include "LazyLibrary.h"

// Every function of PortAudio that the program calls, with that of its JACK
// host API.
#define VELMORA_PORTAUDIO_FUNCTIONS(F) \
    F(PaError, Pa_AbortStream, (PaStream* a0), (a0)) \
    F(PaError, Pa_CloseStream, (PaStream* a0), (a0)) \
    F(PaDeviceIndex, Pa_GetDefaultInputDevice, (), ()) \
    F(PaDeviceIndex, Pa_GetDefaultOutputDevice, (), ()) \
    F(PaDeviceIndex, Pa_GetDeviceCount, (), ()) \
    F(const PaDeviceInfo*, Pa_GetDeviceInfo, (PaDeviceIndex a0), (a0)) \
    F(const PaHostApiInfo*, Pa_GetHostApiInfo, (PaHostApiIndex a0), (a0)) \
    F(PaHostApiIndex, Pa_HostApiTypeIdToHostApiIndex, (PaHostApiTypeId a0), (a0)) \
    F(PaError, Pa_Initialize, (), ()) \
    F(PaError, Pa_IsFormatSupported, (const PaStreamParameters* a0, const PaStreamParameters* a1, double a2), (a0, a1, a2)) \
    F(PaError, Pa_IsStreamActive, (PaStream* a0), (a0)) \
    F(PaError, Pa_IsStreamStopped, (PaStream* a0), (a0)) \
    F(PaError, Pa_OpenStream, (PaStream** a0, const PaStreamParameters* a1, const PaStreamParameters* a2, double a3, unsigned long a4, PaStreamFlags a5, PaStreamCallback* a6, void* a7), (a0, a1, a2, a3, a4, a5, a6, a7)) \
    F(PaError, Pa_StartStream, (PaStream* a0), (a0)) \
    F(PaError, Pa_Terminate, (), ()) \
    F(PaError, PaJack_GetClientName, (const char** a0), (a0)) \
    F(PaError, PaJack_SetClientName, (const char* a0), (a0))

namespace {

// The count stands after the expanded list, so it follows the list's length and sizes the object
// below.
enum PortAudioLibraryFunction : std::size_t {
    VELMORA_PORTAUDIO_FUNCTIONS(VELMORA_LAZY_INDEX)
    kPortAudioLibraryFunctionCount
};

// constinit has it initialised before any code runs, so a call from another static object's
// constructor finds it ready.
constinit LazyLibrary<kPortAudioLibraryFunctionCount> gPortAudioLibrary{
    "libportaudio.so.2",
    {VELMORA_PORTAUDIO_FUNCTIONS(VELMORA_LAZY_NAME)}};

bool gFreshInstancesRefused = false;

} // namespace

bool PortAudioLibrary::IsAvailable() { return gPortAudioLibrary.IsAvailable(); }

bool PortAudioLibrary::LoadFreshInstance()
{
    // The switch is tested first: while it is set, gPortAudioLibrary is not asked and keeps the
    // instance it has.
    return !gFreshInstancesRefused && gPortAudioLibrary.LoadFreshInstance();
}

void PortAudioLibrary::RefuseFreshInstancesForTesting(bool inRefuse) { gFreshInstancesRefused = inRefuse; }

void PortAudioLibrary::LoadForTesting(const char* inName) { gPortAudioLibrary.LoadForTesting(inName); }

// One failure value serves error and index results alike: both are ints in PortAudio, where a
// negative one reports an error.
#define VELMORA_PORTAUDIOLIBRARY_FORWARDER(result, name, parameters, arguments) \
    VELMORA_LAZY_FORWARDER(gPortAudioLibrary, paNotInitialized, result, name, parameters, arguments)
VELMORA_PORTAUDIO_FUNCTIONS(VELMORA_PORTAUDIOLIBRARY_FORWARDER)

#undef VELMORA_PORTAUDIOLIBRARY_FORWARDER
#undef VELMORA_PORTAUDIO_FUNCTIONS
