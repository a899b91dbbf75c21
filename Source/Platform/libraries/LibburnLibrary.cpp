/*
 * Defines the libburn functions the program uses, each forwarding to an address looked up in the
 * shared library at the first call. A single macro list yields the index, the name and the
 * definition of every function, and all definitions share one table. When the library is missing,
 * each call answers with a failure value instead of reaching libburn.
 */
#include "LibburnLibrary.h"

#include <libburn/libburn.h>

#include "LazyLibrary.h"

// Every function of libburn that the program calls. Its calls answer 0 or
// less for a failure.
#define VELMORA_LIBBURN_FUNCTIONS(F) \
    F(int, burn_disc_add_session, (struct burn_disc* a0, struct burn_session* a1, unsigned int a2), (a0, a1, a2)) \
    F(struct burn_disc*, burn_disc_create, (), ()) \
    F(void, burn_disc_free, (struct burn_disc* a0), (a0)) \
    F(enum burn_disc_status, burn_disc_get_status, (struct burn_drive* a0), (a0)) \
    F(void, burn_disc_write, (struct burn_write_opts* a0, struct burn_disc* a1), (a0, a1)) \
    F(void, burn_drive_cancel, (struct burn_drive* a0), (a0)) \
    F(int, burn_drive_free_speedlist, (struct burn_speed_descriptor** a0), (a0)) \
    F(int, burn_drive_get_speedlist, (struct burn_drive* a0, struct burn_speed_descriptor** a1), (a0, a1)) \
    F(enum burn_drive_status, burn_drive_get_status, (struct burn_drive* a0, struct burn_progress* a1), (a0, a1)) \
    F(int, burn_drive_grab, (struct burn_drive* a0, int a1), (a0, a1)) \
    F(void, burn_drive_release, (struct burn_drive* a0, int a1), (a0, a1)) \
    F(int, burn_drive_scan, (struct burn_drive_info** a0, unsigned int* a1), (a0, a1)) \
    F(void, burn_drive_set_speed, (struct burn_drive* a0, int a1, int a2), (a0, a1, a2)) \
    F(int, burn_drive_wrote_well, (struct burn_drive* a0), (a0)) \
    F(int, burn_initialize, (), ()) \
    F(int, burn_msgs_set_severities, (char* a0, char* a1, char* a2), (a0, a1, a2)) \
    F(int, burn_precheck_write, (struct burn_write_opts* a0, struct burn_disc* a1, char* a2, int a3), (a0, a1, a2, a3)) \
    F(int, burn_session_add_track, (struct burn_session* a0, struct burn_track* a1, unsigned int a2), (a0, a1, a2)) \
    F(struct burn_session*, burn_session_create, (), ()) \
    F(void, burn_session_free, (struct burn_session* a0), (a0)) \
    F(void, burn_source_free, (struct burn_source* a0), (a0)) \
    F(struct burn_track*, burn_track_create, (), ()) \
    F(void, burn_track_define_data, (struct burn_track* a0, int a1, int a2, int a3, int a4), (a0, a1, a2, a3, a4)) \
    F(void, burn_track_free, (struct burn_track* a0), (a0)) \
    F(int, burn_track_set_index, (struct burn_track* a0, int a1, unsigned int a2, int a3), (a0, a1, a2, a3)) \
    F(int, burn_track_set_isrc_string, (struct burn_track* a0, char* a1, int a2), (a0, a1, a2)) \
    F(enum burn_source_status, burn_track_set_source, (struct burn_track* a0, struct burn_source* a1), (a0, a1)) \
    F(void, burn_write_opts_free, (struct burn_write_opts* a0), (a0)) \
    F(struct burn_write_opts*, burn_write_opts_new, (struct burn_drive* a0), (a0)) \
    F(void, burn_write_opts_set_has_mediacatalog, (struct burn_write_opts* a0, int a1), (a0, a1)) \
    F(int, burn_write_opts_set_leadin_text, (struct burn_write_opts* a0, unsigned char* a1, int a2, int a3), (a0, a1, a2, a3)) \
    F(void, burn_write_opts_set_mediacatalog, (struct burn_write_opts* a0, unsigned char* a1), (a0, a1)) \
    F(int, burn_write_opts_set_underrun_proof, (struct burn_write_opts* a0, int a1), (a0, a1)) \
    F(int, burn_write_opts_set_write_type, (struct burn_write_opts* a0, enum burn_write_types a1, int a2), (a0, a1, a2))

namespace {

// One index per list entry, counted from 0: k_burn_disc_add_session is 0, k_burn_disc_create is 1.
// An entry added anywhere in the list shifts the later indices and names together, so no number
// needs changing by hand.
enum LibburnLibraryFunction : std::size_t {
    VELMORA_LIBBURN_FUNCTIONS(VELMORA_LAZY_INDEX)
    kLibburnLibraryFunctionCount
};

// The array takes its length from the enum. A shorter list of names would compile and leave null
// entries at the end, which is why both come from the same macro.
constinit LazyLibrary<kLibburnLibraryFunctionCount> gLibburnLibrary{
    "libburn.so.4",
    {VELMORA_LIBBURN_FUNCTIONS(VELMORA_LAZY_NAME)}};

} // namespace

// The first call may load the library; later ones return the recorded result. A failed load is
// recorded too, so a library installed while the program runs is not noticed until the next start.
bool LibburnLibrary::IsAvailable() { return gLibburnLibrary.IsAvailable(); }

void LibburnLibrary::LoadForTesting(const char* inName) { gLibburnLibrary.LoadForTesting(inName); }

// Signed integer results become 0 here, not -1 as for libjack, so burn_initialize answers 0
// without the library. The value does not affect pointers, which are null, or enum results, which
// take their zero value.
#define VELMORA_LIBBURNLIBRARY_FORWARDER(result, name, parameters, arguments) \
    VELMORA_LAZY_FORWARDER(gLibburnLibrary, 0, result, name, parameters, arguments)
namespace burn {
// The library's header declares its functions in this namespace for C++, so the definitions must
// be in it too in order to match those prototypes and find the struct and enum types. C linkage
// keeps the namespace out of the symbol names.
VELMORA_LIBBURN_FUNCTIONS(VELMORA_LIBBURNLIBRARY_FORWARDER)
} // namespace burn

#undef VELMORA_LIBBURNLIBRARY_FORWARDER
#undef VELMORA_LIBBURN_FUNCTIONS
