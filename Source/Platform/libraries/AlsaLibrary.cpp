/*
 * Holds one list of libasound functions, each entry giving result type, name, parameters and
 * arguments, and expands it three times: into an enumeration of indices, into the names handed to
 * a single LazyLibrary object, and into one forwarder for each entry. Because the enumeration and
 * the names come from the same list, their order agrees without any upkeep by hand. A further
 * function needs just one new entry, with its types as alsa/asoundlib.h declares them. The two
 * AlsaLibrary methods pass their calls to the same object that the forwarders are given.
 */
#include "AlsaLibrary.h"

#include <alsa/asoundlib.h>
#include <cerrno>

#include "LazyLibrary.h"

// Every function of libasound that the program calls.
#define VELMORA_ALSA_FUNCTIONS(F) \
    F(int, snd_card_next, (int* a0), (a0)) \
    F(int, snd_ctl_card_info, (snd_ctl_t* a0, snd_ctl_card_info_t* a1), (a0, a1)) \
    F(const char*, snd_ctl_card_info_get_id, (const snd_ctl_card_info_t* a0), (a0)) \
    F(size_t, snd_ctl_card_info_sizeof, (), ()) \
    F(int, snd_ctl_close, (snd_ctl_t* a0), (a0)) \
    F(int, snd_ctl_open, (snd_ctl_t** a0, const char* a1, int a2), (a0, a1, a2)) \
    F(long int, snd_midi_event_encode, (snd_midi_event_t* a0, const unsigned char* a1, long int a2, snd_seq_event_t* a3), (a0, a1, a2, a3)) \
    F(void, snd_midi_event_free, (snd_midi_event_t* a0), (a0)) \
    F(int, snd_midi_event_new, (size_t a0, snd_midi_event_t** a1), (a0, a1)) \
    F(void, snd_midi_event_reset_encode, (snd_midi_event_t* a0), (a0)) \
    F(int, snd_mixer_attach, (snd_mixer_t* a0, const char* a1), (a0, a1)) \
    F(int, snd_mixer_close, (snd_mixer_t* a0), (a0)) \
    F(snd_mixer_elem_t*, snd_mixer_elem_next, (snd_mixer_elem_t* a0), (a0)) \
    F(snd_mixer_elem_t*, snd_mixer_first_elem, (snd_mixer_t* a0), (a0)) \
    F(int, snd_mixer_handle_events, (snd_mixer_t* a0), (a0)) \
    F(int, snd_mixer_load, (snd_mixer_t* a0), (a0)) \
    F(int, snd_mixer_open, (snd_mixer_t** a0, int a1), (a0, a1)) \
    F(int, snd_mixer_selem_get_enum_item, (snd_mixer_elem_t* a0, snd_mixer_selem_channel_id_t a1, unsigned int* a2), (a0, a1, a2)) \
    F(int, snd_mixer_selem_get_enum_item_name, (snd_mixer_elem_t* a0, unsigned int a1, size_t a2, char* a3), (a0, a1, a2, a3)) \
    F(int, snd_mixer_selem_get_enum_items, (snd_mixer_elem_t* a0), (a0)) \
    F(const char*, snd_mixer_selem_get_name, (snd_mixer_elem_t* a0), (a0)) \
    F(int, snd_mixer_selem_is_active, (snd_mixer_elem_t* a0), (a0)) \
    F(int, snd_mixer_selem_is_enum_capture, (snd_mixer_elem_t* a0), (a0)) \
    F(int, snd_mixer_selem_is_enumerated, (snd_mixer_elem_t* a0), (a0)) \
    F(int, snd_mixer_selem_register, (snd_mixer_t* a0, struct snd_mixer_selem_regopt* a1, snd_mixer_class_t** a2), (a0, a1, a2)) \
    F(int, snd_mixer_selem_set_enum_item, (snd_mixer_elem_t* a0, snd_mixer_selem_channel_id_t a1, unsigned int a2), (a0, a1, a2)) \
    F(int, snd_seq_client_id, (snd_seq_t* a0), (a0)) \
    F(int, snd_seq_client_info_get_client, (const snd_seq_client_info_t* a0), (a0)) \
    F(const char*, snd_seq_client_info_get_name, (snd_seq_client_info_t* a0), (a0)) \
    F(void, snd_seq_client_info_set_client, (snd_seq_client_info_t* a0, int a1), (a0, a1)) \
    F(size_t, snd_seq_client_info_sizeof, (), ()) \
    F(int, snd_seq_close, (snd_seq_t* a0), (a0)) \
    F(int, snd_seq_connect_from, (snd_seq_t* a0, int a1, int a2, int a3), (a0, a1, a2, a3)) \
    F(int, snd_seq_create_simple_port, (snd_seq_t* a0, const char* a1, unsigned int a2, unsigned int a3), (a0, a1, a2, a3)) \
    F(int, snd_seq_delete_simple_port, (snd_seq_t* a0, int a1), (a0, a1)) \
    F(int, snd_seq_disconnect_from, (snd_seq_t* a0, int a1, int a2, int a3), (a0, a1, a2, a3)) \
    F(int, snd_seq_event_input, (snd_seq_t* a0, snd_seq_event_t** a1), (a0, a1)) \
    F(int, snd_seq_event_output_direct, (snd_seq_t* a0, snd_seq_event_t* a1), (a0, a1)) \
    F(int, snd_seq_open, (snd_seq_t** a0, const char* a1, int a2, int a3), (a0, a1, a2, a3)) \
    F(int, snd_seq_poll_descriptors, (snd_seq_t* a0, struct pollfd* a1, unsigned int a2, short int a3), (a0, a1, a2, a3)) \
    F(int, snd_seq_poll_descriptors_count, (snd_seq_t* a0, short int a1), (a0, a1)) \
    F(unsigned int, snd_seq_port_info_get_capability, (const snd_seq_port_info_t* a0), (a0)) \
    F(const char*, snd_seq_port_info_get_name, (const snd_seq_port_info_t* a0), (a0)) \
    F(int, snd_seq_port_info_get_port, (const snd_seq_port_info_t* a0), (a0)) \
    F(void, snd_seq_port_info_set_client, (snd_seq_port_info_t* a0, int a1), (a0, a1)) \
    F(void, snd_seq_port_info_set_port, (snd_seq_port_info_t* a0, int a1), (a0, a1)) \
    F(size_t, snd_seq_port_info_sizeof, (), ()) \
    F(int, snd_seq_query_next_client, (snd_seq_t* a0, snd_seq_client_info_t* a1), (a0, a1)) \
    F(int, snd_seq_query_next_port, (snd_seq_t* a0, snd_seq_port_info_t* a1), (a0, a1)) \
    F(int, snd_seq_set_client_name, (snd_seq_t* a0, const char* a1), (a0, a1))

namespace {

// The enumerators count up from 0 in list order, so snd_card_next comes first and
// snd_ctl_card_info second. The closing enumerator follows the last entry and therefore equals the
// number of functions, which sizes the library object below.
enum AlsaLibraryFunction : std::size_t {
    // The list puts nothing between its entries, so the macro passed in has to supply the comma
    // after each enumerator; the same holds for the names below.
    VELMORA_ALSA_FUNCTIONS(VELMORA_LAZY_INDEX)
    kAlsaLibraryFunctionCount
};

// constinit makes the compiler refuse any initialisation that would have to run at start-up. The
// object is thus ready before dynamic initialisers in other files run, whatever their order. The
// name with .so.2 is the one the runtime library is installed under, so the unversioned link of a
// development package is not needed.
constinit LazyLibrary<kAlsaLibraryFunctionCount> gAlsaLibrary{
    "libasound.so.2",
    {VELMORA_ALSA_FUNCTIONS(VELMORA_LAZY_NAME)}};

} // namespace

bool AlsaLibrary::IsAvailable() { return gAlsaLibrary.IsAvailable(); }

// The name goes to the one object shared by all forwarders, so the effect is not limited to the
// caller.
void AlsaLibrary::LoadForTesting(const char* inName) { gAlsaLibrary.LoadForTesting(inName); }

// The list hands its macro exactly four fields, so this wrapper adds the two that are the same for
// every entry: the library object and -ENODEV. ALSA reports errors as negative errno values, so a
// caller that tests for a result below 0 recognises this one too.
#define VELMORA_ALSALIBRARY_FORWARDER(result, name, parameters, arguments) \
    VELMORA_LAZY_FORWARDER(gAlsaLibrary, -ENODEV, result, name, parameters, arguments)
// Expanded outside the unnamed namespace, since anything defined inside it would be visible to
// this file alone. The helper macros are undefined afterwards because all three expansions are
// done by then.
VELMORA_ALSA_FUNCTIONS(VELMORA_ALSALIBRARY_FORWARDER)

#undef VELMORA_ALSALIBRARY_FORWARDER
#undef VELMORA_ALSA_FUNCTIONS
