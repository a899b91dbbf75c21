/*
 * Stands in for liblilv and libserd at link time: each function defined here takes its address
 * from one table, filled at the first call, and forwards to it. The macro lists generate the
 * indices, the names to look up and nearly all the definitions. The one function with variable
 * arguments is written out and goes through its va_list counterpart. Functions of both libraries
 * share the table, so they are available together or not at all.
 */
#include "LilvLibrary.h"

#include <cstdarg>
#include <lilv/lilv.h>
#include <serd/serd.h>

#include "LazyLibrary.h"

// Every function of liblilv that the program calls, and those of libserd,
// which liblilv loads with it.
#define VELMORA_LILV_FUNCTIONS(F) \
    F(char*, lilv_file_uri_parse, (const char* a0, char** a1), (a0, a1)) \
    F(void, lilv_free, (void* a0), (a0)) \
    F(void, lilv_instance_free, (LilvInstance* a0), (a0)) \
    F(LilvNode*, lilv_new_uri, (LilvWorld* a0, const char* a1), (a0, a1)) \
    F(float, lilv_node_as_float, (const LilvNode* a0), (a0)) \
    F(const char*, lilv_node_as_string, (const LilvNode* a0), (a0)) \
    F(const char*, lilv_node_as_uri, (const LilvNode* a0), (a0)) \
    F(bool, lilv_node_equals, (const LilvNode* a0, const LilvNode* a1), (a0, a1)) \
    F(void, lilv_node_free, (LilvNode* a0), (a0)) \
    F(bool, lilv_node_is_uri, (const LilvNode* a0), (a0)) \
    F(LilvIter*, lilv_nodes_begin, (const LilvNodes* a0), (a0)) \
    F(void, lilv_nodes_free, (LilvNodes* a0), (a0)) \
    F(const LilvNode*, lilv_nodes_get, (const LilvNodes* a0, LilvIter* a1), (a0, a1)) \
    F(LilvNode*, lilv_nodes_get_first, (const LilvNodes* a0), (a0)) \
    F(bool, lilv_nodes_is_end, (const LilvNodes* a0, LilvIter* a1), (a0, a1)) \
    F(LilvIter*, lilv_nodes_next, (const LilvNodes* a0, LilvIter* a1), (a0, a1)) \
    F(unsigned int, lilv_nodes_size, (const LilvNodes* a0), (a0)) \
    F(const LilvNode*, lilv_plugin_class_get_uri, (const LilvPluginClass* a0), (a0)) \
    F(LilvNode*, lilv_plugin_get_author_name, (const LilvPlugin* a0), (a0)) \
    F(const LilvPluginClass*, lilv_plugin_get_class, (const LilvPlugin* a0), (a0)) \
    F(LilvNode*, lilv_plugin_get_name, (const LilvPlugin* a0), (a0)) \
    F(uint32_t, lilv_plugin_get_num_ports, (const LilvPlugin* a0), (a0)) \
    F(const LilvPort*, lilv_plugin_get_port_by_index, (const LilvPlugin* a0, uint32_t a1), (a0, a1)) \
    F(void, lilv_plugin_get_port_ranges_float, (const LilvPlugin* a0, float* a1, float* a2, float* a3), (a0, a1, a2, a3)) \
    F(LilvNodes*, lilv_plugin_get_related, (const LilvPlugin* a0, const LilvNode* a1), (a0, a1)) \
    F(LilvUIs*, lilv_plugin_get_uis, (const LilvPlugin* a0), (a0)) \
    F(const LilvNode*, lilv_plugin_get_uri, (const LilvPlugin* a0), (a0)) \
    F(LilvInstance*, lilv_plugin_instantiate, (const LilvPlugin* a0, double a1, const LV2_Feature* const* a2), (a0, a1, a2)) \
    F(bool, lilv_plugin_verify, (const LilvPlugin* a0), (a0)) \
    F(LilvIter*, lilv_plugins_begin, (const LilvPlugins* a0), (a0)) \
    F(const LilvPlugin*, lilv_plugins_get, (const LilvPlugins* a0, LilvIter* a1), (a0, a1)) \
    F(bool, lilv_plugins_is_end, (const LilvPlugins* a0, LilvIter* a1), (a0, a1)) \
    F(LilvIter*, lilv_plugins_next, (const LilvPlugins* a0, LilvIter* a1), (a0, a1)) \
    F(unsigned int, lilv_plugins_size, (const LilvPlugins* a0), (a0)) \
    F(LilvNode*, lilv_port_get_name, (const LilvPlugin* a0, const LilvPort* a1), (a0, a1)) \
    F(LilvScalePoints*, lilv_port_get_scale_points, (const LilvPlugin* a0, const LilvPort* a1), (a0, a1)) \
    F(const LilvNode*, lilv_port_get_symbol, (const LilvPlugin* a0, const LilvPort* a1), (a0, a1)) \
    F(LilvNodes*, lilv_port_get_value, (const LilvPlugin* a0, const LilvPort* a1, const LilvNode* a2), (a0, a1, a2)) \
    F(bool, lilv_port_has_property, (const LilvPlugin* a0, const LilvPort* a1, const LilvNode* a2), (a0, a1, a2)) \
    F(bool, lilv_port_is_a, (const LilvPlugin* a0, const LilvPort* a1, const LilvNode* a2), (a0, a1, a2)) \
    F(bool, lilv_port_supports_event, (const LilvPlugin* a0, const LilvPort* a1, const LilvNode* a2), (a0, a1, a2)) \
    F(const LilvNode*, lilv_scale_point_get_label, (const LilvScalePoint* a0), (a0)) \
    F(const LilvNode*, lilv_scale_point_get_value, (const LilvScalePoint* a0), (a0)) \
    F(LilvIter*, lilv_scale_points_begin, (const LilvScalePoints* a0), (a0)) \
    F(void, lilv_scale_points_free, (LilvScalePoints* a0), (a0)) \
    F(const LilvScalePoint*, lilv_scale_points_get, (const LilvScalePoints* a0, LilvIter* a1), (a0, a1)) \
    F(bool, lilv_scale_points_is_end, (const LilvScalePoints* a0, LilvIter* a1), (a0, a1)) \
    F(LilvIter*, lilv_scale_points_next, (const LilvScalePoints* a0, LilvIter* a1), (a0, a1)) \
    F(void, lilv_state_emit_port_values, (const LilvState* a0, LilvSetPortValueFunc a1, void* a2), (a0, a1, a2)) \
    F(void, lilv_state_free, (LilvState* a0), (a0)) \
    F(const LilvNode*, lilv_state_get_plugin_uri, (const LilvState* a0), (a0)) \
    F(LilvState*, lilv_state_new_from_instance, (const LilvPlugin* a0, LilvInstance* a1, LV2_URID_Map* a2, const char* a3, const char* a4, const char* a5, const char* a6, LilvGetPortValueFunc a7, void* a8, uint32_t a9, const LV2_Feature* const* a10), (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10)) \
    F(LilvState*, lilv_state_new_from_string, (LilvWorld* a0, LV2_URID_Map* a1, const char* a2), (a0, a1, a2)) \
    F(LilvState*, lilv_state_new_from_world, (LilvWorld* a0, LV2_URID_Map* a1, const LilvNode* a2), (a0, a1, a2)) \
    F(void, lilv_state_restore, (const LilvState* a0, LilvInstance* a1, LilvSetPortValueFunc a2, void* a3, uint32_t a4, const LV2_Feature* const* a5), (a0, a1, a2, a3, a4, a5)) \
    F(void, lilv_state_set_label, (LilvState* a0, const char* a1), (a0, a1)) \
    F(char*, lilv_state_to_string, (LilvWorld* a0, LV2_URID_Map* a1, LV2_URID_Unmap* a2, const LilvState* a3, const char* a4, const char* a5), (a0, a1, a2, a3, a4, a5)) \
    F(const LilvNode*, lilv_ui_get_binary_uri, (const LilvUI* a0), (a0)) \
    F(const LilvNode*, lilv_ui_get_bundle_uri, (const LilvUI* a0), (a0)) \
    F(const LilvNode*, lilv_ui_get_uri, (const LilvUI* a0), (a0)) \
    F(bool, lilv_ui_is_a, (const LilvUI* a0, const LilvNode* a1), (a0, a1)) \
    F(LilvIter*, lilv_uis_begin, (const LilvUIs* a0), (a0)) \
    F(void, lilv_uis_free, (LilvUIs* a0), (a0)) \
    F(const LilvUI*, lilv_uis_get, (const LilvUIs* a0, LilvIter* a1), (a0, a1)) \
    F(bool, lilv_uis_is_end, (const LilvUIs* a0, LilvIter* a1), (a0, a1)) \
    F(LilvIter*, lilv_uis_next, (const LilvUIs* a0, LilvIter* a1), (a0, a1)) \
    F(void, lilv_world_free, (LilvWorld* a0), (a0)) \
    F(LilvNode*, lilv_world_get, (LilvWorld* a0, const LilvNode* a1, const LilvNode* a2, const LilvNode* a3), (a0, a1, a2, a3)) \
    F(const LilvPlugins*, lilv_world_get_all_plugins, (const LilvWorld* a0), (a0)) \
    F(void, lilv_world_load_all, (LilvWorld* a0), (a0)) \
    F(int, lilv_world_load_resource, (LilvWorld* a0, const LilvNode* a1), (a0, a1)) \
    F(LilvWorld*, lilv_world_new, (), ()) \
    F(SerdNode, serd_env_expand_node, (const SerdEnv* a0, const SerdNode* a1), (a0, a1)) \
    F(void, serd_env_free, (SerdEnv* a0), (a0)) \
    F(SerdEnv*, serd_env_new, (const SerdNode* a0), (a0)) \
    F(SerdStatus, serd_env_set_base_uri, (SerdEnv* a0, const SerdNode* a1), (a0, a1)) \
    F(SerdStatus, serd_env_set_prefix, (SerdEnv* a0, const SerdNode* a1, const SerdNode* a2), (a0, a1, a2)) \
    F(SerdStatus, serd_env_set_prefix_from_strings, (SerdEnv* a0, const uint8_t* a1, const uint8_t* a2), (a0, a1, a2)) \
    F(void, serd_node_free, (SerdNode* a0), (a0)) \
    F(void, serd_reader_free, (SerdReader* a0), (a0)) \
    F(SerdReader*, serd_reader_new, (SerdSyntax a0, void* a1, void (*a2) (void *), SerdBaseSink a3, SerdPrefixSink a4, SerdStatementSink a5, SerdEndSink a6), (a0, a1, a2, a3, a4, a5, a6)) \
    F(SerdStatus, serd_reader_read_string, (SerdReader* a0, const uint8_t* a1), (a0, a1)) \
    F(void, serd_reader_set_error_sink, (SerdReader* a0, SerdErrorSink a1, void* a2), (a0, a1, a2)) \
    F(bool, serd_uri_string_has_scheme, (const uint8_t* a0), (a0))

// The functions with variable arguments, forwarded one by one below.
#define VELMORA_LILV_FUNCTIONS_VARIADIC(F) \
    F(void, lilv_plugin_get_num_ports_of_class_va, (), ())

namespace {

// Indices follow the list order, lilv functions first and serd functions after them:
// k_lilv_file_uri_parse is 0, k_lilv_free is 1. The variadic list has to come second here and in
// the names below, or its index would point at another function's address.
enum LilvLibraryFunction : std::size_t {
    VELMORA_LILV_FUNCTIONS(VELMORA_LAZY_INDEX)
    VELMORA_LILV_FUNCTIONS_VARIADIC(VELMORA_LAZY_INDEX)
    kLilvLibraryFunctionCount
};

// Only liblilv is named, and the serd names are looked up through the same load. The object is
// ready before any code runs, because constinit demands constant initialization; the library
// itself is not touched until a function is called or its availability is asked for.
constinit LazyLibrary<kLilvLibraryFunctionCount> gLilvLibrary{
    "liblilv-0.so.0",
    {VELMORA_LILV_FUNCTIONS(VELMORA_LAZY_NAME)
     VELMORA_LILV_FUNCTIONS_VARIADIC(VELMORA_LAZY_NAME)}};

} // namespace

// Shares its load with the forwarders: whichever comes first from any thread does the work, and
// the others wait for it. The outcome is kept, failure included, so asking again is cheap.
bool LilvLibrary::IsAvailable() { return gLilvLibrary.IsAvailable(); }

// Forwarders fetch their address anew on every call, so a switch takes effect with the next one.
// Worlds, nodes and instances made before it belong to the former library and must not be handed
// to functions called after it.
void LilvLibrary::LoadForTesting(const char* inName) { gLilvLibrary.LoadForTesting(inName); }

// The -1 reaches only signed integer results, here lilv_world_load_resource. A bool becomes false,
// a float or an unsigned count 0, a pointer null, and a SerdNode returned by value has all its
// members zero.
#define VELMORA_LILVLIBRARY_FORWARDER(result, name, parameters, arguments) \
    VELMORA_LAZY_FORWARDER(gLilvLibrary, -1, result, name, parameters, arguments)
// Expands to one C function per entry. For lilv_world_new, the body gets the address at
// k_lilv_world_new, returns null if there is none, and otherwise returns what the library's
// function returns. The compiler rejects an entry whose result or parameters conflict with the
// header's declaration.
VELMORA_LILV_FUNCTIONS(VELMORA_LILVLIBRARY_FORWARDER)

// The classes after the first end with a null pointer.
extern "C" uint32_t lilv_plugin_get_num_ports_of_class(const LilvPlugin* inPlugin, const LilvNode* inClass, ...)
{
    // The library's function with the ellipsis cannot be given arguments that arrived through
    // another ellipsis, so the variant that takes a va_list is looked up instead. Its name is used
    // only for its type and its index, which is why it needs no definition here and its list entry
    // can carry a placeholder result and no parameters.
    auto function = gLilvLibrary.Get<decltype(&lilv_plugin_get_num_ports_of_class_va)>(
        k_lilv_plugin_get_num_ports_of_class_va);
    // The result is unsigned, so a missing library gives 0, the same answer the generated
    // forwarders give for unsigned results. Returning before va_start leaves no argument list to
    // close.
    if (function == nullptr)
        return 0;
    va_list classes;
    // The list starts after inClass, the last named parameter, so the first class travels
    // separately. For a call with an input class, an audio class and a null pointer, inClass is
    // the input class and the list yields the audio class, then null.
    va_start(classes, inClass);
    // The callee reads until it meets the null pointer, so a caller that leaves it out makes it
    // read past the arguments. The count is stored rather than returned at once because va_end
    // still has to run.
    const uint32_t count = function(inPlugin, inClass, classes);
    // Every va_start needs its va_end in the same function. The callee has advanced the list, so
    // it must not be read again here.
    va_end(classes);
    return count;
}

#undef VELMORA_LILVLIBRARY_FORWARDER
#undef VELMORA_LILV_FUNCTIONS_VARIADIC
#undef VELMORA_LILV_FUNCTIONS
