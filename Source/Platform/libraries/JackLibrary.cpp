/*
 * Defines libjack's functions under their own names, so that call sites link without the library.
 * Each definition fetches its address from one shared table, which the first call fills, and
 * passes the call on or answers with a failure value. One macro list produces the indices, the
 * looked-up names and the definitions, which keeps the three in step. jack_client_open is written
 * by hand because of its variable arguments.
 */
#include "JackLibrary.h"

#include <cstdarg>
#include <jack/jack.h>
#include <jack/midiport.h>

#include "LazyLibrary.h"

// Every function of libjack that the program calls.
#define VELMORA_JACK_FUNCTIONS(F) \
    F(int, jack_activate, (jack_client_t* a0), (a0)) \
    F(int, jack_client_close, (jack_client_t* a0), (a0)) \
    F(int, jack_connect, (jack_client_t* a0, const char* a1, const char* a2), (a0, a1, a2)) \
    F(int, jack_deactivate, (jack_client_t* a0), (a0)) \
    F(int, jack_disconnect, (jack_client_t* a0, const char* a1, const char* a2), (a0, a1, a2)) \
    F(jack_time_t, jack_frames_to_time, (const jack_client_t* a0, jack_nframes_t a1), (a0, a1)) \
    F(void, jack_free, (void* a0), (a0)) \
    F(jack_nframes_t, jack_get_buffer_size, (jack_client_t* a0), (a0)) \
    F(char*, jack_get_client_name, (jack_client_t* a0), (a0)) \
    F(const char**, jack_get_ports, (jack_client_t* a0, const char* a1, const char* a2, unsigned long a3), (a0, a1, a2, a3)) \
    F(jack_nframes_t, jack_last_frame_time, (const jack_client_t* a0), (a0)) \
    F(void, jack_midi_clear_buffer, (void* a0), (a0)) \
    F(int, jack_midi_event_get, (jack_midi_event_t* a0, void* a1, uint32_t a2), (a0, a1, a2)) \
    F(jack_midi_data_t*, jack_midi_event_reserve, (void* a0, jack_nframes_t a1, size_t a2), (a0, a1, a2)) \
    F(uint32_t, jack_midi_get_event_count, (void* a0), (a0)) \
    F(void, jack_on_shutdown, (jack_client_t* a0, JackShutdownCallback a1, void* a2), (a0, a1, a2)) \
    F(jack_port_t*, jack_port_by_name, (jack_client_t* a0, const char* a1), (a0, a1)) \
    F(int, jack_port_flags, (const jack_port_t* a0), (a0)) \
    F(const char**, jack_port_get_all_connections, (const jack_client_t* a0, const jack_port_t* a1), (a0, a1)) \
    F(void*, jack_port_get_buffer, (jack_port_t* a0, jack_nframes_t a1), (a0, a1)) \
    F(const char*, jack_port_name, (const jack_port_t* a0), (a0)) \
    F(jack_port_t*, jack_port_register, (jack_client_t* a0, const char* a1, const char* a2, unsigned long a3, unsigned long a4), (a0, a1, a2, a3, a4)) \
    F(int, jack_port_unregister, (jack_client_t* a0, jack_port_t* a1), (a0, a1)) \
    F(int, jack_set_buffer_size_callback, (jack_client_t* a0, JackBufferSizeCallback a1, void* a2), (a0, a1, a2)) \
    F(int, jack_set_process_callback, (jack_client_t* a0, JackProcessCallback a1, void* a2), (a0, a1, a2))

// The functions with variable arguments, forwarded one by one below.
#define VELMORA_JACK_FUNCTIONS_VARIADIC(F) \
    F(void, jack_client_open, (), ())

namespace {

// Positions in the table of addresses, in list order: k_jack_activate is 0, k_jack_client_close is
// 1, and k_jack_client_open comes after the whole first list, at 25. The last enumerator is
// therefore the table's size, 26.
enum JackLibraryFunction : std::size_t {
    VELMORA_JACK_FUNCTIONS(VELMORA_LAZY_INDEX)
    VELMORA_JACK_FUNCTIONS_VARIADIC(VELMORA_LAZY_INDEX)
    kJackLibraryFunctionCount
};

// The names must be expanded in the same order as the enumerators, since an index is all that ties
// a forwarder to its address. constinit rules out a run-time constructor, so a forwarder called
// during another file's static initialization already finds the names in place.
constinit LazyLibrary<kJackLibraryFunctionCount> gJackLibrary{
    "libjack.so.0",
    {VELMORA_JACK_FUNCTIONS(VELMORA_LAZY_NAME)
     VELMORA_JACK_FUNCTIONS_VARIADIC(VELMORA_LAZY_NAME)}};

} // namespace

bool JackLibrary::IsAvailable() { return gJackLibrary.IsAvailable(); }

void JackLibrary::LoadForTesting(const char* inName) { gJackLibrary.LoadForTesting(inName); }

// With -1, a missing library makes int calls such as jack_activate report an error, while unsigned
// results such as jack_get_buffer_size become 0 and pointers null.
#define VELMORA_JACKLIBRARY_FORWARDER(result, name, parameters, arguments) \
    VELMORA_LAZY_FORWARDER(gJackLibrary, -1, result, name, parameters, arguments)
VELMORA_JACK_FUNCTIONS(VELMORA_JACKLIBRARY_FORWARDER)

// The program passes a server name when it asks for one (JackServerName) and
// no other variable argument. Without the library there is no server.
extern "C" jack_client_t* jack_client_open(const char* inClientName, jack_options_t inOptions,
                                           jack_status_t* outStatus, ...)
{
    const char* serverName = nullptr;
    // The variable argument is read only when the flag announces it: va_arg on an argument that
    // was not passed is undefined behaviour.
    if ((inOptions & JackServerName) != 0) {
        va_list arguments;
        va_start(arguments, outStatus);
        serverName = va_arg(arguments, const char*);
        va_end(arguments);
    }
    auto function = gJackLibrary.Get<decltype(&jack_client_open)>(k_jack_client_open);
    if (function == nullptr) {
        // Callers may pass no status. Otherwise both bits are set, as for a server that could not
        // be reached.
        if (outStatus != nullptr)
            *outStatus = static_cast<jack_status_t>(JackFailure | JackServerFailed);
        return nullptr;
    }
    // A variadic call cannot hand on its own argument list, so the name is passed again
    // explicitly, and left out when the flag is clear.
    return (inOptions & JackServerName) != 0 ? function(inClientName, inOptions, outStatus, serverName)
                                             : function(inClientName, inOptions, outStatus);
}

#undef VELMORA_JACKLIBRARY_FORWARDER
#undef VELMORA_JACK_FUNCTIONS_VARIADIC
#undef VELMORA_JACK_FUNCTIONS
