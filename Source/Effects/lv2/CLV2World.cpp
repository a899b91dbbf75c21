/*
 * Holds the one lilv world, the table that numbers URIs, and the list of plug-ins that can be
 * hosted. Get builds it on first use: the constructor loads the bundles, makes the lilv nodes and
 * URIDs, and then Scan, which needs those nodes, fills mPlugIns. Each entry gets a component
 * identity hashed from its URI, and FindPlugIn looks entries up by that identity or by the URI.
 * IsWellFormedState is separate from this state: it parses a preset text with serd and checks its
 * structure.
 */
#include "CLV2World.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/parameters/parameters.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/time/time.h>
#include <lv2/ui/ui.h>
#include <lv2/units/units.h>
#include <lv2/worker/worker.h>

#include <memory>

#include <serd/serd.h>

namespace {

// A function-local static, empty until Get fills it and empty again after Unload. Replacing its
// content destroys the world, so references from Get, entry pointers and texts from Unmap do not
// survive Reload or Unload.
std::unique_ptr<CLV2World>& Instance()
{
    static std::unique_ptr<CLV2World> sWorld;
    return sWorld;
}

// Kept outside the world so that the callback can be set before the first Get and survives Reload.
CLV2World::ScanProgress& ScanProgressHook()
{
    static CLV2World::ScanProgress sProgress;
    return sProgress;
}

constexpr const char* kRdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";
constexpr const char* kDoapMaintainer = "http://usefulinc.com/ns/doap#maintainer";
constexpr const char* kFoafName = "http://xmlns.com/foaf/0.1/name";
constexpr const char* kLv2Project = "http://lv2plug.in/ns/lv2core#project";


} // namespace

CLV2World& CLV2World::Get()
{
    std::unique_ptr<CLV2World>& world = Instance();
    // The constructor runs the scan before the pointer is stored. A progress callback must
    // therefore not call Get, which would find it still empty and begin another world.
    if (!world)
        world.reset(new CLV2World);
    return *world;
}

void CLV2World::Reload()
{
    // The old world is destroyed before the new one is made, so the two never exist side by side.
    Instance().reset();
    Get();
}

void CLV2World::Unload()
{
    Instance().reset();
}

void CLV2World::SetScanProgress(ScanProgress inProgress)
{
    ScanProgressHook() = std::move(inProgress);
}

CLV2World::CLV2World()
{
    // The plug-in passes this handle back on each call, which is how a lambda without captures
    // reaches the object. The features are valid only as long as this world.
    mMapFeature.handle = this;
    mMapFeature.map = [](LV2_URID_Map_Handle inHandle, const char* inURI) -> LV2_URID {
        return static_cast<CLV2World*>(inHandle)->Map(inURI);
    };
    mUnmapFeature.handle = this;
    mUnmapFeature.unmap = [](LV2_URID_Unmap_Handle inHandle, LV2_URID inURID) -> const char* {
        return static_cast<CLV2World*>(inHandle)->Unmap(inURID);
    };
    // This filler keeps the index in mIDToURI equal to the URID, so the first URI mapped gets 1.
    mIDToURI.emplace_back(); // URID 0 is no URI

    // Without liblilv there is no world, and no LV2 plug-in.
    mWorld = lilv_world_new();
    if (mWorld != nullptr)
        lilv_world_load_all(mWorld);

    auto uri = [this](const char* inURI) { return lilv_new_uri(mWorld, inURI); };
    mNodes.audioPort = uri(LV2_CORE__AudioPort);
    mNodes.controlPort = uri(LV2_CORE__ControlPort);
    mNodes.cvPort = uri(LV2_CORE__CVPort);
    mNodes.atomPort = uri(LV2_ATOM__AtomPort);
    mNodes.eventPort = uri("http://lv2plug.in/ns/ext/event#EventPort");
    mNodes.inputPort = uri(LV2_CORE__InputPort);
    mNodes.outputPort = uri(LV2_CORE__OutputPort);
    mNodes.midiEvent = uri(LV2_MIDI__MidiEvent);
    mNodes.instrumentClass = uri(LV2_CORE__InstrumentPlugin);
    mNodes.toggled = uri(LV2_CORE__toggled);
    mNodes.enumeration = uri(LV2_CORE__enumeration);
    mNodes.integer = uri(LV2_CORE__integer);
    mNodes.logarithmic = uri(LV2_PORT_PROPS__logarithmic);
    mNodes.unit = uri(LV2_UNITS__unit);
    mNodes.preset = uri(LV2_PRESETS__Preset);
    mNodes.rdfsLabel = uri(kRdfsLabel);
    mNodes.x11UI = uri(LV2_UI__X11UI);
    mNodes.reportsLatency = uri(LV2_CORE__reportsLatency);
    mNodes.workerInterface = uri(LV2_WORKER__interface);
    mNodes.sampleRate = uri(LV2_CORE__sampleRate);
    mNodes.maintainer = uri(kDoapMaintainer);
    mNodes.foafName = uri(kFoafName);
    mNodes.project = uri(kLv2Project);
    mNodes.connectionOptional = uri(LV2_CORE__connectionOptional);

    mURIDs.atomSequence = Map(LV2_ATOM__Sequence);
    mURIDs.atomChunk = Map(LV2_ATOM__Chunk);
    mURIDs.atomFloat = Map(LV2_ATOM__Float);
    mURIDs.atomInt = Map(LV2_ATOM__Int);
    mURIDs.atomPath = Map(LV2_ATOM__Path);
    mURIDs.atomURID = Map(LV2_ATOM__URID);
    mURIDs.midiEvent = Map(LV2_MIDI__MidiEvent);
    mURIDs.sampleRate = Map(LV2_PARAMETERS__sampleRate);
    mURIDs.minBlock = Map(LV2_BUF_SIZE__minBlockLength);
    mURIDs.maxBlock = Map(LV2_BUF_SIZE__maxBlockLength);
    mURIDs.nominalBlock = Map(LV2_BUF_SIZE__nominalBlockLength);
    mURIDs.timeFrame = Map(LV2_ATOM__frameTime);

    // Must stay last: the scan classifies ports with the nodes made above.
    Scan();
}

// Walks mNodes as if it were an array of LilvNode pointers, so that struct may hold nothing but
// such pointers. The nodes are freed before the world they were made in.
CLV2World::~CLV2World()
{
    LilvNode** nodes = reinterpret_cast<LilvNode**>(&mNodes);
    for (std::size_t i = 0; i < sizeof(mNodes) / sizeof(LilvNode*); ++i)
        lilv_node_free(nodes[i]);
    lilv_world_free(mWorld);
}

// Takes ownership of the node: the text is copied out first because it belongs to the node, which
// is then freed. A null node gives an empty string.
std::string CLV2World::TakeNodeText(LilvNode* inNode)
{
    std::string text;
    if (inNode != nullptr) {
        if (const char* value = lilv_node_as_string(inNode); value != nullptr)
            text = value;
        lilv_node_free(inNode);
    }
    return text;
}

// 32-bit FNV-1a; "a" gives 0xE40C292C and an empty text the start value. Scan builds identities
// from it, so any change here gives plug-ins other identities. The bytes are read as unsigned
// because a negative char would flip the upper bits as well.
std::uint32_t CLV2World::HashFNV1a(const std::string& inText)
{
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : inText) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

std::string CLV2World::URIHost(const std::string& inURI)
{
    const std::size_t scheme = inURI.find("://");
    if (scheme == std::string::npos)
        return inURI;
    const std::size_t start = scheme + 3;
    const std::size_t end = inURI.find('/', start);
    return inURI.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string CLV2World::AuthorName(const LilvPlugin* inPlugIn) const
{
    return TakeNodeText(lilv_plugin_get_author_name(inPlugIn));
}

// Rebuilds the list from what lilv has loaded. Clearing it invalidates entry pointers handed out
// by FindPlugIn.
void CLV2World::Scan()
{
    mPlugIns.clear();
    if (mWorld == nullptr)
        return;
    const LilvPlugins* plugins = lilv_world_get_all_plugins(mWorld);
    const ScanProgress& progress = ScanProgressHook();
    const std::size_t total = lilv_plugins_size(plugins);
    std::size_t done = 0;
    std::string name;
    // The first argument is only a name part from which the macro builds lilv's iterator
    // functions; the third is the collection itself.
    LILV_FOREACH (plugins, i, plugins) {
        const LilvPlugin* plugin = lilv_plugins_get(plugins, i);
        PlugInEntry entry;
        entry.plugin = plugin;
        entry.uri = lilv_node_as_uri(lilv_plugin_get_uri(plugin));
        // Its name is the first thing read from its description.
        name = TakeNodeText(lilv_plugin_get_name(plugin));
        if (name.empty())
            name = entry.uri;
        // Reported before the plug-in is examined, so the first call says 0 of total. The count
        // then rises for skipped plug-ins too, and the call after the loop reports total of total.
        if (progress)
            progress(name, done, total);
        ++done;
        // A description lilv finds incomplete (no type, name or port, as a
        // missing or cut-off file of the bundle leaves it) cannot be hosted.
        if (!lilv_plugin_verify(plugin))
            continue;

        const std::uint32_t audioIn =
            lilv_plugin_get_num_ports_of_class(plugin, mNodes.audioPort, mNodes.inputPort, nullptr);
        const std::uint32_t audioOut =
            lilv_plugin_get_num_ports_of_class(plugin, mNodes.audioPort, mNodes.outputPort, nullptr);
        bool midiIn = false;
        const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
        // One input port that accepts MIDI is enough, so the loop ends at the first.
        for (std::uint32_t p = 0; p < ports && !midiIn; ++p) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
            midiIn = lilv_port_is_a(plugin, port, mNodes.inputPort) &&
                     (lilv_port_is_a(plugin, port, mNodes.atomPort) ||
                      lilv_port_is_a(plugin, port, mNodes.eventPort)) &&
                     lilv_port_supports_event(plugin, port, mNodes.midiEvent);
        }
        const bool instrument =
            lilv_node_equals(lilv_plugin_class_get_uri(lilv_plugin_get_class(plugin)), mNodes.instrumentClass);
        // The declared instrument class decides first, then the ports. MIDI in with 2 audio
        // outputs and no audio input is an instrument; MIDI in with 2 audio inputs is a music
        // effect; MIDI in with no audio at all stays an effect.
        OSType type = kTypeEffect;
        if (instrument || (midiIn && audioOut > 0 && audioIn == 0))
            type = kTypeInstrument;
        else if (midiIn && audioIn > 0)
            type = kTypeMusicEffect;
        entry.description.componentType = type;
        // The subtype comes from the whole URI and the manufacturer from its host alone, so
        // plug-ins whose URIs share a host share a manufacturer code.
        entry.description.componentSubType = HashFNV1a(entry.uri);
        entry.description.componentManufacturer = HashFNV1a(URIHost(entry.uri));
        if (FindPlugIn(entry.description) != nullptr)
            continue; // the same identity twice: the first keeps it

        std::string vendor = AuthorName(plugin);
        // Uses the name already read above, which falls back to the URI, so the part after the
        // colon is not left blank by a missing name.
        entry.listName = (vendor.empty() ? std::string("Unknown") : vendor) + ": " + name;
        mPlugIns.push_back(std::move(entry));
    }
    if (progress && total > 0)
        progress(name, total, total);
}

namespace {

// The statements of a Turtle text, every name expanded to its full URI; a
// URI without a scheme (which lilv's store refuses) marks the text bad.
struct StateStatements {
    struct Statement {
        std::string subject, predicate, object;
        bool objectIsLiteral = false;
    };
    // Borrowed: IsWellFormedState creates it before parsing and frees it afterwards.
    SerdEnv* env = nullptr;
    std::vector<Statement> statements;
    // Once set it stays set; parsing goes on and the verdict is taken at the end.
    bool bad = false;

    // Turns a node into comparable text. A name that cannot be expanded, or a node of an
    // unexpected type, gives an empty string and sets bad.
    std::string Expand(const SerdNode* inNode)
    {
        switch (inNode->type) {
        case SERD_BLANK:
            // The "_:" mark keeps a blank node apart from a literal with the same characters, and
            // it is the same for subject and object, so a port's blank node can be followed to its
            // own statements.
            return "_:" + std::string(reinterpret_cast<const char*>(inNode->buf), inNode->n_bytes);
        case SERD_LITERAL:
            return std::string(reinterpret_cast<const char*>(inNode->buf), inNode->n_bytes);
        case SERD_URI:
        case SERD_CURIE: {
            SerdNode expanded = serd_env_expand_node(env, inNode);
            std::string text;
            if (expanded.buf != nullptr && serd_uri_string_has_scheme(expanded.buf))
                text.assign(reinterpret_cast<const char*>(expanded.buf), expanded.n_bytes);
            else
                bad = true;
            // The expanded node is a new allocation, so it is freed once its text has been copied.
            serd_node_free(&expanded);
            return text;
        }
        default:
            bad = true;
            return {};
        }
    }

    // Base and prefix declarations go into the environment as they are read, because the
    // statements that follow are expanded with them.
    static SerdStatus OnBase(void* inHandle, const SerdNode* inURI)
    {
        return serd_env_set_base_uri(static_cast<StateStatements*>(inHandle)->env, inURI);
    }
    static SerdStatus OnPrefix(void* inHandle, const SerdNode* inName, const SerdNode* inURI)
    {
        return serd_env_set_prefix(static_cast<StateStatements*>(inHandle)->env, inName, inURI);
    }
    static SerdStatus OnStatement(void* inHandle, SerdStatementFlags, const SerdNode*, const SerdNode* inSubject,
                                  const SerdNode* inPredicate, const SerdNode* inObject, const SerdNode* inDatatype,
                                  const SerdNode*)
    {
        auto* self = static_cast<StateStatements*>(inHandle);
        Statement statement{self->Expand(inSubject), self->Expand(inPredicate), self->Expand(inObject),
                            inObject->type == SERD_LITERAL};
        // Called only for its effect on bad: a datatype with an unknown prefix must spoil the text
        // too, though the type itself is not kept.
        if (inDatatype != nullptr && inDatatype->type != SERD_NOTHING)
            self->Expand(inDatatype);
        self->statements.push_back(std::move(statement));
        return SERD_SUCCESS;
    }
};

} // namespace

// Works in two stages: serd must read the whole text without an error or an unexpandable name,
// then the collected statements must describe exactly one preset for inPlugInURI. A preset with no
// port values passes.
bool CLV2World::IsWellFormedState(const std::string& inText, const std::string& inPlugInURI)
{
    StateStatements parsed;
    parsed.env = serd_env_new(nullptr);
    // The prefixes lilv declares before it reads a state.
    const std::pair<const char*, const char*> prefixes[] = {
        {"atom", "http://lv2plug.in/ns/ext/atom#"},        {"lv2", "http://lv2plug.in/ns/lv2core#"},
        {"pset", "http://lv2plug.in/ns/ext/presets#"},     {"rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#"},
        {"rdfs", "http://www.w3.org/2000/01/rdf-schema#"}, {"state", "http://lv2plug.in/ns/ext/state#"},
        {"xsd", "http://www.w3.org/2001/XMLSchema#"},
    };
    // With these in place, a text that uses the prefixes without declaring them still expands.
    for (const auto& [name, uri] : prefixes)
        serd_env_set_prefix_from_strings(parsed.env, reinterpret_cast<const std::uint8_t*>(name),
                                         reinterpret_cast<const std::uint8_t*>(uri));
    SerdReader* reader = serd_reader_new(SERD_TURTLE, &parsed, nullptr, &StateStatements::OnBase,
                                         &StateStatements::OnPrefix, &StateStatements::OnStatement, nullptr);
    // An error sink that does nothing keeps serd from printing its messages; the failure still
    // shows in the status tested below.
    serd_reader_set_error_sink(reader, [](void*, const SerdError*) { return SERD_SUCCESS; }, nullptr);
    const bool parsedWell =
        serd_reader_read_string(reader, reinterpret_cast<const std::uint8_t*>(inText.c_str())) == SERD_SUCCESS;
    serd_reader_free(reader);
    serd_env_free(parsed.env);
    if (!parsedWell || parsed.bad)
        return false;

    using Statement = StateStatements::Statement;
    const std::vector<Statement>& all = parsed.statements;
    // Collects the statements with the given subject and predicate. The pointers lead into
    // parsed.statements, which no longer changes at this point.
    auto objects = [&all](const std::string& inSubject, const char* inPredicate) {
        std::vector<const Statement*> found;
        for (const Statement& statement : all)
            if (statement.subject == inSubject && statement.predicate == inPredicate)
                found.push_back(&statement);
        return found;
    };
    // Exactly one preset, applying to this plug-in.
    std::vector<const Statement*> presets;
    for (const Statement& statement : all)
        if (statement.predicate == "http://www.w3.org/1999/02/22-rdf-syntax-ns#type" &&
            statement.object == LV2_PRESETS__Preset && !statement.objectIsLiteral)
            presets.push_back(&statement);
    if (presets.size() != 1)
        return false;
    const std::string& preset = presets[0]->subject;
    const auto applies = objects(preset, LV2_CORE__appliesTo);
    // Exactly one target is accepted, and it must be a URI: a literal that spells the same text
    // does not count.
    if (applies.size() != 1 || applies[0]->objectIsLiteral || applies[0]->object != inPlugInURI)
        return false;
    // Each port value: one symbol, one value, both literals.
    for (const Statement* port : objects(preset, LV2_CORE__port)) {
        // The port must be a node, because its symbol and value are looked up with that node as
        // their subject.
        if (port->objectIsLiteral)
            return false;
        for (const char* predicate : {LV2_CORE__symbol, LV2_PRESETS__value}) {
            const auto found = objects(port->object, predicate);
            // A missing symbol or value and a repeated one are both refused.
            if (found.size() != 1 || !found[0]->objectIsLiteral)
                return false;
        }
    }
    return true;
}

// Searches in list order and returns null when nothing matches. The pointer leads into mPlugIns,
// so it must not be kept across a rescan or reload. Scan also calls this while filling the list,
// to detect an identity already taken.
const CLV2World::PlugInEntry* CLV2World::FindPlugIn(const ComponentDescription& inDescription) const
{
    for (const PlugInEntry& entry : mPlugIns)
        if (CMacOSUtilities::CompareComponentDescription(entry.description, inDescription, false))
            return &entry;
    return nullptr;
}

// Compares the URI character by character, without normalising it.
const CLV2World::PlugInEntry* CLV2World::FindPlugIn(const std::string& inURI) const
{
    for (const PlugInEntry& entry : mPlugIns)
        if (entry.uri == inURI)
            return &entry;
    return nullptr;
}

// Gives each distinct URI a fixed number for the life of this world; a null URI gives 0, which is
// never assigned. The mutex lets plug-ins call this from different threads.
std::uint32_t CLV2World::Map(const char* inURI)
{
    if (inURI == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(mMapMutex);
    // The current size is offered as the new number: with 5 entries a new URI gets 5 and is then
    // stored at index 5. For a known URI the offer is ignored and its old number returned.
    auto [it, added] = mURIToID.try_emplace(inURI, static_cast<std::uint32_t>(mIDToURI.size()));
    if (added)
        mIDToURI.emplace_back(inURI);
    return it->second;
}

const char* CLV2World::Unmap(std::uint32_t inURID)
{
    // The lock is needed for reading too, since Map may be adding to the deque at that moment.
    std::lock_guard<std::mutex> lock(mMapMutex);
    if (inURID == 0 || inURID >= mIDToURI.size())
        return nullptr;
    // A deque never moves its elements, so the text stays where it is.
    return mIDToURI[inURID].c_str();
}

// Writes five entries, the last being the zeroed terminator, so outOptions needs room for five.
// The options hold pointers and not values: the float behind inSampleRate must live as long as
// they are used, and the block lengths are static for the same reason.
void CLV2World::FillOptions(LV2_Options_Option* outOptions, const float* inSampleRate) const
{
    static constexpr std::int32_t kMinBlock = 1;
    static constexpr std::int32_t kMaxBlockLength = static_cast<std::int32_t>(kMaxBlock);
    outOptions[0] = {LV2_OPTIONS_INSTANCE, 0, mURIDs.sampleRate, sizeof(float), mURIDs.atomFloat, inSampleRate};
    outOptions[1] = {LV2_OPTIONS_INSTANCE, 0, mURIDs.minBlock, sizeof(std::int32_t), mURIDs.atomInt, &kMinBlock};
    outOptions[2] = {LV2_OPTIONS_INSTANCE, 0, mURIDs.maxBlock, sizeof(std::int32_t), mURIDs.atomInt,
                     &kMaxBlockLength};
    // The nominal length is given as the maximum, sharing its constant.
    outOptions[3] = {LV2_OPTIONS_INSTANCE, 0, mURIDs.nominalBlock, sizeof(std::int32_t), mURIDs.atomInt,
                     &kMaxBlockLength};
    outOptions[4] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
}
