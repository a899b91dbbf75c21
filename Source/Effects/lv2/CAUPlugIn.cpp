/*
 * Hosts one LV2 plug-in through lilv and presents it as an audio effect with parameters, programs,
 * presets, MIDI input and an X11 editor. Load finds the plug-in, builds its port tables and
 * buffers, instantiates and connects it, restores its state and activates it; Unload undoes this,
 * and a change of sample rate goes through both. Control values live twice: callers and the editor
 * write the atomic mPortTargets, and ApplyControlValues copies them into mPortValues, which the
 * plug-in reads. State changes and reloads take the object's lock, and ProcessAudioBuffers refuses
 * to run while it is locked.
 */
#include "CAUPlugIn.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/patch/patch.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include "CAUPlugInManager.h"
#include "CAppError.h"
#include "CAudioDriverRouter.h"
#include "CLV2Editor.h"
#include "CLV2World.h"
#include "CMIDIQueue.h"
#include "CXAHostTimeBase.h"
#include "CXStream.h"
#include "EffectAlerts.h"
#include "LException.h"
#include "RoundedNumbers.h"
#include "StatusCodes.h"

namespace {

// One switch for all instances, atomic because DoMidiPacketsToAUPlugIn reads it during processing.
// While it is off, MIDI events are placed at the start of the block.
std::atomic<bool> gAUDispatchTimeStamp{false};

constexpr const char* kDefaultProgramName = "Default";
constexpr const char* kSavedPresetName = "My Preset";
// GetStateText writes each state under this URI, whichever plug-in the state belongs to.
constexpr const char* kStateURI = "urn:velmora:lv2-state";

// Makes a Pascal string: the first byte holds the length, so a text of 300 characters is cut to
// 255. The target needs room for 256 bytes and must not be null.
void CopyText(const std::string& inText, StringPtr outText)
{
    const std::size_t length = std::min<std::size_t>(inText.size(), 255);
    outText[0] = static_cast<unsigned char>(length);
    std::memcpy(outText + 1, inText.data(), length);
}


// The unit of a port's units:unit, as plug-in components number units.
std::uint32_t UnitOfURI(const std::string& inURI)
{
    static const std::pair<const char*, std::uint32_t> kUnits[] = {
        {"#db", CAUPlugIn::kUnitDecibels},         {"#hz", CAUPlugIn::kUnitHertz},
        {"#ms", CAUPlugIn::kUnitMilliseconds},     {"#s", CAUPlugIn::kUnitSeconds},
        {"#pc", CAUPlugIn::kUnitPercent},          {"#degree", CAUPlugIn::kUnitDegrees},
        {"#semitone12TET", CAUPlugIn::kUnitRelativeSemiTones}, {"#cent", CAUPlugIn::kUnitCents},
        {"#bpm", CAUPlugIn::kUnitBPM},             {"#beat", CAUPlugIn::kUnitBeats},
        {"#frame", CAUPlugIn::kUnitSampleFrames},  {"#midiNote", CAUPlugIn::kUnitMIDINoteNumber},
        {"#oct", CAUPlugIn::kUnitOctaves},         {"#m", CAUPlugIn::kUnitMeters},
    };
    const std::string prefix = "http://lv2plug.in/ns/extensions/units";
    if (inURI.compare(0, prefix.size(), prefix) != 0)
        return CAUPlugIn::kUnitGeneric;
    // Only the part after the units namespace is compared, and it has to match exactly: a tail of
    // #db gives kUnitDecibels, while an unknown tail or a URI from another namespace gives
    // kUnitGeneric.
    const std::string tail = inURI.substr(prefix.size());
    for (const auto& [name, unit] : kUnits)
        if (tail == name)
            return unit;
    return CAUPlugIn::kUnitGeneric;
}

// Several units share a label, and a unit without a case gets the same dash placeholder that the
// parameter getters write before their checks. The strings are literals, so the caller never frees
// them.
const char* LabelOfUnit(std::uint32_t inUnit)
{
    switch (inUnit) {
    case CAUPlugIn::kUnitBoolean: return "T/F";
    case CAUPlugIn::kUnitPercent: case 16: return "%";
    case CAUPlugIn::kUnitSeconds: return "Secs";
    case CAUPlugIn::kUnitSampleFrames: return "Samps";
    case CAUPlugIn::kUnitPhase: case CAUPlugIn::kUnitDegrees: return "Degr.";
    case CAUPlugIn::kUnitHertz: return "Hz";
    case CAUPlugIn::kUnitCents: case 20: return "Cents";
    case CAUPlugIn::kUnitRelativeSemiTones: return "S-T";
    case CAUPlugIn::kUnitMIDINoteNumber: case 12: return "MIDI";
    case CAUPlugIn::kUnitDecibels: return "dB";
    case 14: case 17: return "Gain";
    case 18: return "L/R";
    case CAUPlugIn::kUnitMeters: return "Mtrs";
    case CAUPlugIn::kUnitOctaves: return "8ve";
    case CAUPlugIn::kUnitBPM: return "BPM";
    case CAUPlugIn::kUnitBeats: return "Beats";
    case CAUPlugIn::kUnitMilliseconds: return "msecs";
    default: return " - ";
    }
}

// The log feature needs both entry points, so that a plug-in requiring it can be instantiated; the
// text it prints is dropped.
int LogPrintf(LV2_Log_Handle, LV2_URID, const char*, ...)
{
    return 0;
}

int LogVPrintf(LV2_Log_Handle, LV2_URID, const char*, va_list)
{
    return 0;
}

// Uses malloc because the strings go out through the LV2 path features, whose receiver releases
// them with free. Answers null when there is no memory.
char* StrDup(const char* inText)
{
    const std::size_t length = std::strlen(inText);
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr)
        std::memcpy(copy, inText, length + 1);
    return copy;
}

} // namespace

// Sets up the parts that do not depend on a particular plug-in: the callbacks behind the log and
// path features, a placeholder name and the MIDI queue. The feature structures are members because
// Load passes their addresses to the instance, which may use them as long as it lives.
CAUPlugIn::CAUPlugIn()
{
    mProjectVersion = kHostVersion;
    mLog.handle = this;
    mLog.printf = &LogPrintf;
    mLog.vprintf = &LogVPrintf;
    // Paths in a state stay as they are: absolute paths are kept absolute.
    mMapPath.handle = this;
    mMapPath.abstract_path = [](LV2_State_Map_Path_Handle, const char* inPath) { return StrDup(inPath); };
    mMapPath.absolute_path = [](LV2_State_Map_Path_Handle, const char* inPath) { return StrDup(inPath); };
    mMakePath.handle = this;
    mMakePath.path = [](LV2_State_Make_Path_Handle inHandle, const char* inPath) -> char* {
        auto* self = static_cast<CAUPlugIn*>(inHandle);
        // Only the parent folders are made, not the file itself: for "a/b.wav" the folder "a"
        // appears under mStateFolder and the plug-in creates the file. The error_code overload
        // keeps a failure from throwing through the plug-in's own code.
        const std::filesystem::path path = std::filesystem::path(self->mStateFolder) / inPath;
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        return StrDup(path.c_str());
    };
    CopyText("Untitled", mName);
    // The queue lives as long as the host: the MIDI input thread may write
    // into it at any time, also while a new instance is made.
    mMIDIQueue = std::make_unique<CMIDIQueue>();
    mMIDIQueue->Initialize(kMIDIQueueLength);
}

// MIDI input is signed off first so that no new packets are directed here, and the editor goes
// before the instance it was opened on. Unload then runs under the lock, as it does in Load.
CAUPlugIn::~CAUPlugIn()
{
    UnsignToMIDIIn();
    EditorClose();
    StLockableLocker lock(*this);
    Unload();
}

void CAUPlugIn::SetAUDispatchTimeStamp(bool inOn)
{
    gAUDispatchTimeStamp.store(inOn);
}

bool CAUPlugIn::GetAUDispatchTimeStamp()
{
    return gAUDispatchTimeStamp.load();
}

// ---- Loading ----------------------------------------------------------------------------

void CAUPlugIn::Unload()
{
    // The order matters: the editor and the worker both use the instance, so they end before it is
    // deactivated and freed. Unload also works on a half-built object, which is how Load cleans up
    // after a failure.
    mEditor.reset();
    mWorker.Finish();
    if (mInstance != nullptr) {
        lilv_instance_deactivate(mInstance);
        lilv_instance_free(mInstance);
        mInstance = nullptr;
    }
    mMIDIQueue->FlushQueue(0); // no run happens meanwhile: this thread reads
    // From here on the tables return to their empty state, since SetupPorts appends to most of
    // them and a second Load would otherwise list ports twice. mPortValues and mPortTargets stay
    // allocated until the next SetupPorts replaces them.
    mPlugin = nullptr;
    mAudioIn.clear();
    mAudioOut.clear();
    mAtomIn.clear();
    mAtomOut.clear();
    mControlOut.clear();
    mMidiInPort = -1;
    mLatencyPort = -1;
    mParameters.clear();
    mParameterOfPort.clear();
    mAtomBuffers.clear();
    mAtomPortOfBuffer.clear();
    mPresetURIs.clear();
    mProgramNames.clear();
    mCurrentProgram = 0;
    mHostChannels = 0;
    mLatency = 0;
    mHasX11UI = false;
    DeallocateIOLatencyDelay();
}

// Replaces whatever is loaded, holding the lock throughout so that no block is processed on a
// half-built instance. On failure nothing stays loaded, and the answer is kStatusMemFull or, for
// other errors caught here, kStatusAlreadyReported.
OSStatus CAUPlugIn::Load(const ComponentDescription& inDescription, float inSampleRate, std::int16_t inEffectType)
{
    StLockableLocker lock(*this);
    Unload();
    // A rate of zero or below means the caller has none, and the output driver's rate is used.
    if (inSampleRate <= 0.0f)
        inSampleRate = CAudioDriverRouter::sGetAudioDriverOutSampleRate();
    mSampleRate = inSampleRate;
    mFeatureSampleRate = inSampleRate;

    CLV2World& world = CLV2World::Get();
    const CLV2World::PlugInEntry* entry = world.FindPlugIn(inDescription);
    if (entry == nullptr)
        return kStatusAlreadyReported; // no installed plug-in has this identity
    mPlugin = entry->plugin;
    mDescription = entry->description;
    mURI = entry->uri;
    {
        Str255 fullName = {0}, vendor = {0};
        CopyText(entry->listName, fullName);
        CAUPlugInManager::GetVendorAndPluginNames(fullName, vendor, mName);
    }
    mEffectType = inEffectType;

    try {
        LException::ThrowIfError(SetupPorts());

        mStateFolder = (std::filesystem::temp_directory_path() / "velmora-lv2").string();
        world.FillOptions(mOptions, &mFeatureSampleRate);
        // The plug-in sees these features at instantiation and may keep pointers to their data, so
        // what they point to are members or objects of the world, not locals. The entries with a
        // null pointer only announce a capability.
        mFeatures = {
            {LV2_URID__map, world.GetURIDMap()},
            {LV2_URID__unmap, world.GetURIDUnmap()},
            {LV2_OPTIONS__options, mOptions},
            {LV2_BUF_SIZE__boundedBlockLength, nullptr},
            {LV2_LOG__log, &mLog},
            {LV2_WORKER__schedule, mWorker.GetSchedule()},
            {LV2_STATE__mapPath, &mMapPath},
            {LV2_STATE__makePath, &mMakePath},
            {LV2_STATE__loadDefaultState, nullptr},
        };
        mFeatureList.clear();
        // The list holds pointers into mFeatures, so mFeatures must not be changed while the list
        // is in use. LV2 expects the list to end with a null pointer.
        for (const LV2_Feature& feature : mFeatures)
            mFeatureList.push_back(&feature);
        mFeatureList.push_back(nullptr);

        mInstance = lilv_plugin_instantiate(mPlugin, mSampleRate, mFeatureList.data());
        if (mInstance == nullptr)
            LException::Throw(kStatusNoInstance); // its library or a feature it requires is missing
        // The worker needs the instance handle, so it can start only now. It is also started
        // before any state is restored, since a plug-in may schedule work while restoring.
        mWorker.Start(lilv_instance_get_handle(mInstance),
                      static_cast<const LV2_Worker_Interface*>(
                          lilv_instance_get_extension_data(mInstance, LV2_WORKER__interface)));
        ConnectPorts();
        // Restores the state stored under the plug-in's own URI, its defaults, while the instance
        // is still inactive. If lilv has none, the values chosen in SetupPorts stand.
        if (LilvState* state = lilv_state_new_from_world(world.GetWorld(), world.GetURIDMap(),
                                                         lilv_plugin_get_uri(mPlugin));
            state != nullptr) {
            RestoreState(state);
            lilv_state_free(state);
        }
        // A plug-in with presets starts on its first program, so that the
        // program it shows is the one it plays.
        SetupPresets();
        // The result is not checked: a first preset that cannot be read leaves the default state
        // in place and the load goes on.
        if (!mPresetURIs.empty())
            RestorePreset(0);
        lilv_instance_activate(mInstance);
        // The latency is known only after a run, and a run needs connected ports and an active
        // instance. The delay allocated from it later holds back the dry signal in
        // ProcessAudioBuffers.
        mLatency = MeasureLatency();
        if (mLatency > 0)
            AllocateIOLatencyDelay(mLatency);

        LilvUIs* uis = lilv_plugin_get_uis(mPlugin);
        // One X11 interface among several is enough; EditorOpen refuses when this stays false.
        LILV_FOREACH (uis, i, uis)
            mHasX11UI = mHasX11UI || lilv_ui_is_a(lilv_uis_get(uis, i), world.GetNodes().x11UI);
        lilv_uis_free(uis);

        SetWantsMidi(mMidiInPort >= 0 ? 1 : 0);
        return 0;
    } catch (const std::bad_alloc&) {
        Unload();
        return kStatusMemFull;
    } catch (const LException& e) {
        // The half-built instance is dropped before any alert appears. For example, a failed
        // instantiation throws kStatusNoInstance, the alert shows that code, and the caller
        // receives kStatusAlreadyReported so that it does not alert again.
        Unload();
        const auto code = static_cast<OSStatus>(e.GetErrorCode());
        if (code == kStatusMemFull)
            return kStatusMemFull;
        // The user learns here why the plug-in is not there; the answer says so.
        if (code != kStatusAlreadyReported)
            DoErrorByID(kEffectAlertsList, kAlertPlugInNotLoaded, code);
        return kStatusAlreadyReported;
    }
}

OSStatus CAUPlugIn::SetupPorts()
{
    CLV2World& world = CLV2World::Get();
    const CLV2World::Nodes& nodes = world.GetNodes();
    mPortCount = lilv_plugin_get_num_ports(mPlugin);
    // Both arrays are indexed by port number, not by parameter number, and have at least one
    // element even for a plug-in without ports. The old arrays can go because Unload has already
    // freed the instance that was connected to them.
    mPortValues.reset(new float[std::max<std::uint32_t>(mPortCount, 1)]());
    mPortTargets.reset(new std::atomic<float>[std::max<std::uint32_t>(mPortCount, 1)]);
    mParameterOfPort.assign(mPortCount, -1);
    std::vector<float> minimum(mPortCount), maximum(mPortCount), defaults(mPortCount);
    // lilv gives NaN for a bound or default the plug-in does not state. Comparisons with NaN are
    // false, so the swap below happens only when both bounds exist.
    lilv_plugin_get_port_ranges_float(mPlugin, minimum.data(), maximum.data(), defaults.data());
    mLatencyPort = -1;
    for (std::uint32_t p = 0; p < mPortCount; ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(mPlugin, p);
        const bool input = lilv_port_is_a(mPlugin, port, nodes.inputPort);
        mPortTargets[p].store(0.0f);
        if (lilv_port_is_a(mPlugin, port, nodes.audioPort)) {
            (input ? mAudioIn : mAudioOut).push_back(p);
        } else if (lilv_port_is_a(mPlugin, port, nodes.atomPort)) {
            (input ? mAtomIn : mAtomOut).push_back(p);
            // The first atom input that accepts MIDI receives all MIDI; further ones get empty
            // sequences.
            if (input && mMidiInPort < 0 && lilv_port_supports_event(mPlugin, port, nodes.midiEvent))
                mMidiInPort = static_cast<std::int32_t>(p);
        } else if (lilv_port_is_a(mPlugin, port, nodes.controlPort)) {
            // A range given upside down is turned round, and a default
            // outside its range starts at the nearer end.
            if (minimum[p] > maximum[p])
                std::swap(minimum[p], maximum[p]);
            // A missing default falls back to the minimum, then to 0. With a stated range of 10 to
            // 1 and a default of 20, the range has become 1 to 10 and the value ends at 10.
            float value = std::isnan(defaults[p]) ? (std::isnan(minimum[p]) ? 0.0f : minimum[p]) : defaults[p];
            if (!std::isnan(minimum[p]) && value < minimum[p])
                value = minimum[p];
            if (!std::isnan(maximum[p]) && value > maximum[p])
                value = maximum[p];
            mPortValues[p] = value;
            mPortTargets[p].store(value);
            // Control outputs are kept apart from the parameters: the plug-in writes them, and
            // ApplyControlValues must not overwrite them.
            if (!input) {
                if (lilv_port_has_property(mPlugin, port, nodes.reportsLatency))
                    mLatencyPort = static_cast<std::int32_t>(p);
                mControlOut.push_back(p);
                continue;
            }
            Parameter parameter;
            parameter.port = p;
            parameter.symbol = lilv_node_as_string(lilv_port_get_symbol(mPlugin, port));
            parameter.name = CLV2World::TakeNodeText(lilv_port_get_name(mPlugin, port));
            // A missing bound becomes 0 or 1 here, because the conversion to and from the linear 0
            // to 1 position needs a finite range.
            parameter.minValue = std::isnan(minimum[p]) ? 0.0f : minimum[p];
            parameter.maxValue = std::isnan(maximum[p]) ? 1.0f : maximum[p];
            parameter.defaultValue = value;
            // These bounds are the ones SetPortValue clamps to. They stay infinite where the
            // plug-in states none, so a stored value of 5 is not cut to the assumed maximum of 1.
            parameter.lowest = std::isnan(minimum[p]) ? -HUGE_VALF : minimum[p];
            parameter.highest = std::isnan(maximum[p]) ? HUGE_VALF : maximum[p];
            parameter.logarithmic = lilv_port_has_property(mPlugin, port, nodes.logarithmic);
            parameter.integer = lilv_port_has_property(mPlugin, port, nodes.integer);
            // The first match decides: a toggled port is boolean even if it also carries an
            // enumeration or a unit.
            if (lilv_port_has_property(mPlugin, port, nodes.toggled)) {
                parameter.unit = kUnitBoolean;
            } else if (lilv_port_has_property(mPlugin, port, nodes.enumeration)) {
                parameter.unit = kUnitIndexed;
            } else if (LilvNodes* units = lilv_port_get_value(mPlugin, port, nodes.unit); units != nullptr) {
                if (lilv_nodes_size(units) > 0 && lilv_node_is_uri(lilv_nodes_get_first(units)))
                    parameter.unit = UnitOfURI(lilv_node_as_uri(lilv_nodes_get_first(units)));
                lilv_nodes_free(units);
            }
            if (LilvScalePoints* points = lilv_port_get_scale_points(mPlugin, port); points != nullptr) {
                LILV_FOREACH (scale_points, i, points) {
                    const LilvScalePoint* point = lilv_scale_points_get(points, i);
                    parameter.scalePoints.emplace_back(lilv_node_as_float(lilv_scale_point_get_value(point)),
                                                       lilv_node_as_string(lilv_scale_point_get_label(point)));
                }
                lilv_scale_points_free(points);
                // Sorting by value gives each choice a fixed place, which AUParameterValueToLinear
                // and AUParameterValueFromLinear use as its linear position.
                std::sort(parameter.scalePoints.begin(), parameter.scalePoints.end(),
                          [](const auto& inA, const auto& inB) { return inA.first < inB.first; });
            }
            // Maps a port back to its parameter; ports that are no control input keep -1. If port
            // 4 is the first control input, parameter 0 has port 4 and mParameterOfPort[4] is 0.
            mParameterOfPort[p] = static_cast<std::int32_t>(mParameters.size());
            mParameters.push_back(std::move(parameter));
        }
    }
    // Channel configuration: the audio port counts as the unit's one
    // (inputs, outputs) pair; one channel for a mono effect (one input, one
    // output), two for every other. An instrument with a single output is
    // fed two channels and its output is copied to both.
    mHostChannels = (mAudioIn.size() == 1 && mAudioOut.size() == 1) ? 1 : 2;
    // Two channels are allocated even for a mono unit, because MeasureLatency clears both inputs
    // and a mono output may be copied to a second channel.
    const OSStatus status = AllocateAudioBuffers(kMaxBlock, 2);
    if (status != 0)
        return status;
    mSilence.reset(new float[kMaxBlock]());
    mScratch.reset(new float[kMaxBlock]());
    mDry[0].reset(new float[kMaxBlock]());
    mDry[1].reset(new float[kMaxBlock]());
    // The buffers of the atom inputs come first and those of the outputs after them. Other methods
    // rely on this order: an index below mAtomIn.size() is an input, and the first output sits
    // exactly at mAtomIn.size(). Arrays of 64-bit words give the 8-byte alignment that atoms need.
    for (std::uint32_t p : mAtomIn) {
        mAtomBuffers.emplace_back(new std::uint64_t[kSequenceBytes / 8]());
        mAtomPortOfBuffer.push_back(p);
    }
    for (std::uint32_t p : mAtomOut) {
        mAtomBuffers.emplace_back(new std::uint64_t[kSequenceBytes / 8]());
        mAtomPortOfBuffer.push_back(p);
    }
    return 0;
}

// Connects each port to memory that stays in place until the next Load. The first pass gives every
// port a default buffer, and the later passes replace it for the first two audio ports in each
// direction and for the atom ports.
void CAUPlugIn::ConnectPorts()
{
    const CLV2World::Nodes& nodes = CLV2World::Get().GetNodes();
    float** input = GetInputBuffers();
    float** output = GetOutputBuffers();
    for (std::uint32_t p = 0; p < mPortCount; ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(mPlugin, p);
        const bool isInput = lilv_port_is_a(mPlugin, port, nodes.inputPort);
        // Scratch takes the output of ports nobody listens to. Inputs that carry no signal read
        // mSilence instead, which must never be written, or they would pick up noise.
        void* buffer = mScratch.get();
        if (lilv_port_is_a(mPlugin, port, nodes.controlPort))
            buffer = &mPortValues[p];
        else if (lilv_port_is_a(mPlugin, port, nodes.cvPort) && isInput)
            buffer = mSilence.get();
        else if (lilv_port_is_a(mPlugin, port, nodes.audioPort) && isInput)
            buffer = mSilence.get();
        lilv_instance_connect_port(mInstance, p, buffer);
    }
    // Audio inputs past the second stay on silence, and outputs past the second stay in scratch.
    for (std::size_t c = 0; c < mAudioIn.size() && c < 2; ++c)
        lilv_instance_connect_port(mInstance, mAudioIn[c], input[c]);
    for (std::size_t c = 0; c < mAudioOut.size() && c < 2; ++c)
        lilv_instance_connect_port(mInstance, mAudioOut[c], output[c]);
    for (std::size_t b = 0; b < mAtomBuffers.size(); ++b) {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(mAtomBuffers[b].get());
        sequence->atom.type = CLV2World::Get().GetURIDs().atomSequence;
        sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
        lilv_instance_connect_port(mInstance, mAtomPortOfBuffer[b], sequence);
    }
}

// Reads the latency from the plug-in's reporting port, which it fills in during a run. Load calls
// this right after activation, before any real audio goes through.
std::uint32_t CAUPlugIn::MeasureLatency()
{
    if (mLatencyPort < 0)
        return 0;
    // One silent run: the inputs are cleared, the outputs land in scratch.
    float** input = GetInputBuffers();
    std::fill_n(input[0], kMaxBlock, 0.0f);
    std::fill_n(input[1], kMaxBlock, 0.0f);
    // An input atom port gets an empty sequence. An output port gets a chunk whose size tells the
    // plug-in how many bytes it may write, which is the LV2 convention.
    for (std::size_t b = 0; b < mAtomBuffers.size(); ++b) {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(mAtomBuffers[b].get());
        const bool isOutput = b >= mAtomIn.size();
        sequence->atom.type = isOutput ? CLV2World::Get().GetURIDs().atomChunk : CLV2World::Get().GetURIDs().atomSequence;
        sequence->atom.size = isOutput ? kSequenceBytes - sizeof(LV2_Atom) : sizeof(LV2_Atom_Sequence_Body);
    }
    lilv_instance_run(mInstance, 256);
    const float latency = mPortValues[mLatencyPort];
    // The fraction is cut off, so 64.7 gives 64. A value below 1, above kMaxLatency or not a
    // number counts as no latency.
    return latency >= 1.0f && latency <= static_cast<float>(kMaxLatency) ? static_cast<std::uint32_t>(latency) : 0;
}

void CAUPlugIn::SetupPresets()
{
    CLV2World& world = CLV2World::Get();
    mPresetURIs.clear();
    mProgramNames.clear();
    // lilv hands related resources out in no stable order: the programs are
    // kept in the order of their URIs, the same at every start.
    LilvNodes* presets = lilv_plugin_get_related(mPlugin, world.GetNodes().preset);
    LILV_FOREACH (nodes, i, presets)
        mPresetURIs.emplace_back(lilv_node_as_uri(lilv_nodes_get(presets, i)));
    lilv_nodes_free(presets);
    std::sort(mPresetURIs.begin(), mPresetURIs.end());
    // The label of a preset is in its own data file, so that resource has to be loaded before the
    // label can be asked for. Names are appended in the order of the sorted URIs, so both lists
    // share one index.
    for (const std::string& uri : mPresetURIs) {
        LilvNode* preset = lilv_new_uri(world.GetWorld(), uri.c_str());
        lilv_world_load_resource(world.GetWorld(), preset);
        std::string name = CLV2World::TakeNodeText(
            lilv_world_get(world.GetWorld(), preset, world.GetNodes().rdfsLabel, nullptr));
        lilv_node_free(preset);
        mProgramNames.push_back(name.empty() ? std::string(kDefaultProgramName) : name);
    }
    // Without presets there is one name but no URI. Code that restores a preset must therefore
    // test mPresetURIs, not mProgramNames.
    if (mProgramNames.empty())
        mProgramNames.emplace_back(kDefaultProgramName);
}

// ---- Identity ------------------------------------------------------------------------------

OSStatus CAUPlugIn::GetEffectName(StringPtr outName) const
{
    if (outName == nullptr)
        return kStatusNilPointer;
    std::memcpy(outName, mName, static_cast<std::size_t>(mName[0]) + 1);
    return 0;
}

// Features 1 and 3 are wanted whatever is loaded, feature 2 only when there are programs, and
// other numbers are not.
bool CAUPlugIn::GetIfFeatureNeeded(std::int16_t inFeature) const
{
    return inFeature == 1 || inFeature == 3 || (inFeature == 2 && GetNumOfPrograms() > 0);
}

// ---- Parameters ----------------------------------------------------------------------------

float CAUPlugIn::GetAUParameterValue(std::uint32_t inIndex) const
{
    // Answers the value last set, in the plug-in's own units, which the plug-in itself may not see
    // until the next block.
    if (mInstance == nullptr || inIndex >= mParameters.size())
        return 0.0f;
    return mPortTargets[mParameters[inIndex].port].load(std::memory_order_relaxed);
}

std::string CAUPlugIn::GetParameterSymbol(std::uint32_t inIndex) const
{
    return inIndex < mParameters.size() ? mParameters[inIndex].symbol : std::string();
}

// Looks in the plug-in's description for a patch:writable property, that is, a parameter set by
// messages instead of a control port. Such parameters do not appear in mParameters.
bool CAUPlugIn::HasMessageParameters() const
{
    if (mPlugin == nullptr)
        return false;
    CLV2World& world = CLV2World::Get();
    LilvNode* writable = lilv_new_uri(world.GetWorld(), LV2_PATCH__writable);
    LilvNode* property = lilv_world_get(world.GetWorld(), lilv_plugin_get_uri(mPlugin), writable, nullptr);
    const bool has = property != nullptr;
    lilv_node_free(property);
    lilv_node_free(writable);
    return has;
}

// The same value as GetAUParameterValue, but as a position from 0 to 1 within the parameter's
// range.
float CAUPlugIn::GetParameterValue(std::uint32_t inIndex) const
{
    if (mInstance == nullptr || inIndex >= mParameters.size())
        return 0.0f;
    return AUParameterValueToLinear(GetAUParameterValue(inIndex), inIndex);
}

float CAUPlugIn::AUParameterValueToLinear(float inValue, std::uint32_t inIndex) const
{
    if (mInstance == nullptr || inIndex >= mParameters.size())
        return 0.0f;
    const Parameter& parameter = mParameters[inIndex];
    const double low = parameter.minValue, high = parameter.maxValue;
    // An empty range has no positions; stopping here also avoids a division by zero below.
    if (!(high > low))
        return 0.0f;
    const double value = std::clamp<double>(inValue, low, high);
    // A choice stands at its scale point's place among the choices (item k
    // of n at (k - 1) / (n - 1)), as the menu of the choices shows it.
    if (parameter.unit == kUnitIndexed && parameter.scalePoints.size() > 1) {
        // Picks the scale point nearest to the value, the lower one on a tie. With points 0, 1 and
        // 5, a value of 4 is nearest to 5, at place 2 of 0 to 2, and gives 1.0.
        std::size_t nearest = 0;
        for (std::size_t i = 1; i < parameter.scalePoints.size(); ++i)
            if (std::fabs(parameter.scalePoints[i].first - value) < std::fabs(parameter.scalePoints[nearest].first - value))
                nearest = i;
        return static_cast<float>(static_cast<double>(nearest) / static_cast<double>(parameter.scalePoints.size() - 1));
    }
    // Equal ratios take equal distances: in a range of 20 to 20000, the value 200 gives log(10) /
    // log(1000), about 0.333. A range starting at 0 or below has no such ratio and is treated as
    // linear.
    if (parameter.logarithmic && low > 0.0)
        return static_cast<float>(std::log(value / low) / std::log(high / low));
    // For a range of -60 to 0, a value of -15 gives 45 / 60 = 0.75.
    return static_cast<float>((value - low) / (high - low));
}

// The inverse of AUParameterValueToLinear. The position is limited to 0 to 1, and choices, whole
// numbers and switches snap to a value the parameter can take.
float CAUPlugIn::AUParameterValueFromLinear(float inValue, std::uint32_t inIndex) const
{
    if (mInstance == nullptr || inIndex >= mParameters.size())
        return 0.0f;
    const Parameter& parameter = mParameters[inIndex];
    const double low = parameter.minValue, high = parameter.maxValue;
    const double linear = std::clamp<double>(inValue, 0.0, 1.0);
    if (parameter.unit == kUnitIndexed && parameter.scalePoints.size() > 1) {
        // With three scale points, a position of 0.6 gives 0.6 * 2 = 1.2, rounded to place 1, the
        // middle choice.
        const auto last = static_cast<double>(parameter.scalePoints.size() - 1);
        return parameter.scalePoints[static_cast<std::size_t>(std::lround(linear * last))].first;
    }
    double value = (parameter.logarithmic && low > 0.0 && high > low) ? low * std::pow(high / low, linear)
                                                                       : low + linear * (high - low);
    // An indexed parameter with fewer than two scale points also ends up here and is rounded to a
    // whole number.
    if (parameter.integer || parameter.unit == kUnitIndexed)
        return static_cast<float>(std::round(value));
    if (parameter.unit == kUnitBoolean)
        return linear >= 0.5 ? parameter.maxValue : parameter.minValue;
    // A value that was itself made from a short decimal (a value typed or
    // stored) comes back as exactly that decimal.
    const double rounded = std::round(value * 10000.0) / 10000.0;
    // The rounded value is taken only if it leads back to exactly the given position. In a range
    // of 0 to 10 the float 0.1 is slightly too large and gives about 1.00000001; 1.0 converts back
    // to the same float, so 1.0 is answered.
    if (AUParameterValueToLinear(static_cast<float>(rounded), inIndex) == inValue)
        value = rounded;
    return static_cast<float>(value);
}

// Takes a linear position and stores the converted value only in mPortTargets, so it needs no lock
// against a running block; the next ApplyControlValues hands it to the plug-in. Without an
// instance the call succeeds and does nothing.
OSStatus CAUPlugIn::DoSetParameterValue(std::int32_t inIndex, float inValue)
{
    if (mInstance == nullptr)
        return 0;
    if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= mParameters.size())
        return kStatusParameterRange;
    const auto index = static_cast<std::uint32_t>(inIndex);
    mPortTargets[mParameters[index].port].store(AUParameterValueFromLinear(inValue, index));
    return 0;
}

OSStatus CAUPlugIn::GetParameterInfo(std::uint32_t inIndex, AUParameterInfo* outInfo) const
{
    if (mInstance == nullptr)
        return kStatusMissingObject;
    if (inIndex >= mParameters.size())
        return kStatusParameterRange;
    if (outInfo == nullptr)
        return kStatusNilPointer;
    const Parameter& parameter = mParameters[inIndex];
    *outInfo = AUParameterInfo{};
    // The structure was zeroed just above and the copy stops one byte short, so a long name is cut
    // and still ends with a zero.
    std::strncpy(outInfo->name, parameter.name.c_str(), sizeof(outInfo->name) - 1);
    outInfo->unit = parameter.unit;
    outInfo->minValue = parameter.minValue;
    outInfo->maxValue = parameter.maxValue;
    outInfo->defaultValue = parameter.defaultValue;
    return 0;
}

OSStatus CAUPlugIn::GetParameterName(std::uint32_t inIndex, StringPtr outText) const
{
    if (outText == nullptr)
        return kStatusNilPointer;
    // The placeholder goes in before the checks, so the caller has something to show even when the
    // index is refused.
    CopyText(" - ", outText);
    AUParameterInfo info;
    const OSStatus status = GetParameterInfo(inIndex, &info);
    if (status == 0)
        CopyText(mParameters[inIndex].name, outText);
    return status;
}

OSStatus CAUPlugIn::GetParameterLabel(std::uint32_t inIndex, StringPtr outText) const
{
    if (outText == nullptr)
        return kStatusNilPointer;
    CopyText(" - ", outText);
    AUParameterInfo info;
    const OSStatus status = GetParameterInfo(inIndex, &info);
    if (status == 0)
        CopyText(LabelOfUnit(info.unit), outText);
    return status;
}

OSStatus CAUPlugIn::GetParameterDisplay(std::uint32_t inIndex, StringPtr outText) const
{
    if (outText == nullptr)
        return kStatusNilPointer;
    CopyText(" - ", outText);
    if (mInstance == nullptr)
        return kStatusMissingObject;
    if (inIndex >= mParameters.size())
        return kStatusParameterRange;
    const float value = GetAUParameterValue(inIndex);
    // Large values are shown without decimals: the precision passed is 4 up to a magnitude of 1000
    // and 0 above it. The value is the plug-in's own, not the linear position.
    const std::string text = FormatRounded(static_cast<double>(value), std::fabs(value) <= 1000.0f ? 4 : 0);
    CopyText(text, outText);
    return 0;
}

OSStatus CAUPlugIn::GetParameterValueStrings(std::uint32_t inIndex, std::vector<std::string>* outStrings) const
{
    // Without an instance the caller's list is left as it was. A parameter without scale points
    // gives success and an empty list.
    if (outStrings == nullptr || mInstance == nullptr)
        return 0;
    if (inIndex >= mParameters.size())
        return kStatusParameterRange;
    outStrings->clear();
    for (const auto& point : mParameters[inIndex].scalePoints)
        outStrings->push_back(point.second);
    return 0;
}

bool CAUPlugIn::IsIndexedParameter(std::uint32_t inIndex) const
{
    return mInstance != nullptr && inIndex < mParameters.size() && mParameters[inIndex].unit == kUnitIndexed;
}

bool CAUPlugIn::IsBooleanParameter(std::uint32_t inIndex) const
{
    return mInstance != nullptr && inIndex < mParameters.size() && mParameters[inIndex].unit == kUnitBoolean;
}

// ---- Programs --------------------------------------------------------------------------------

OSStatus CAUPlugIn::GetProgramName(std::uint32_t inIndex, StringPtr outName)
{
    if (outName == nullptr)
        return kStatusNilPointer;
    // Written first so that a refused index still leaves a readable name.
    CopyText(kDefaultProgramName, outName);
    if (mProgramNames.empty())
        return kStatusUnsupported;
    if (inIndex >= mProgramNames.size())
        return 2407;
    CopyText(mProgramNames[inIndex], outName);
    return 0;
}

OSStatus CAUPlugIn::GetProgramName(StringPtr outName)
{
    return GetProgramName(mCurrentProgram, outName);
}

// Restores the preset and then tells the GUI that the values were replaced. A plug-in without
// presets accepts any index and does nothing.
OSStatus CAUPlugIn::DoSetCurrentProgram(std::uint32_t inIndex)
{
    if (mInstance == nullptr || mPresetURIs.empty())
        return 0;
    if (inIndex >= mPresetURIs.size())
        return kStatusPresetRange;
    const OSStatus status = RestorePreset(inIndex);
    if (status != 0)
        return status;
    BroadcastMessageToGUI(kEffMsgProgramsReplaced, nullptr, 0, 0);
    return 0;
}

// Does not check the index; callers must pass one below mPresetURIs.size(). mCurrentProgram moves
// only after the preset was read, so a failure leaves the old program selected.
OSStatus CAUPlugIn::RestorePreset(std::uint32_t inIndex)
{
    CLV2World& world = CLV2World::Get();
    LilvNode* preset = lilv_new_uri(world.GetWorld(), mPresetURIs[inIndex].c_str());
    LilvState* state = lilv_state_new_from_world(world.GetWorld(), world.GetURIDMap(), preset);
    lilv_node_free(preset);
    if (state == nullptr)
        return kStatusAlreadyReported;
    {
        // The lock keeps blocks out while the values change. Load already holds it when it calls
        // this method, so nested locking of the same object has to work.
        StLockableLocker lock(*this);
        RestoreState(state);
    }
    lilv_state_free(state);
    mCurrentProgram = inIndex;
    return 0;
}

OSStatus CAUPlugIn::DoSetProgramName(ConstStringPtr inName)
{
    if (mProgramNames.empty())
        return kStatusUnsupported;
    if (inName == nullptr)
        return kStatusNilPointer;
    // Changes the name in the list only, not the preset behind it. The index is limited to the
    // last name.
    mProgramNames[std::min<std::size_t>(mCurrentProgram, mProgramNames.size() - 1)] =
        std::string(reinterpret_cast<const char*>(inName + 1), inName[0]);
    return 0;
}

// ---- State ------------------------------------------------------------------------------------

std::int32_t CAUPlugIn::FindControlPort(const char* inSymbol) const
{
    if (inSymbol == nullptr)
        return -1;
    // Answers a port number, not a parameter index. Control outputs are not searched, so a state
    // cannot set them and does not save them.
    for (const Parameter& parameter : mParameters)
        if (parameter.symbol == inSymbol)
            return static_cast<std::int32_t>(parameter.port);
    return -1;
}

// The callback through which lilv delivers each port value of a state. Float, 32-bit integer and
// double are converted; an unknown symbol, a null value or another type is skipped and the port
// keeps its value.
void CAUPlugIn::SetPortValue(const char* inSymbol, void* inUserData, const void* inValue, std::uint32_t inSize,
                             std::uint32_t inType)
{
    auto* self = static_cast<CAUPlugIn*>(inUserData);
    const std::int32_t port = self->FindControlPort(inSymbol);
    if (port < 0 || inValue == nullptr)
        return;
    const CLV2World::URIDs& urids = CLV2World::Get().GetURIDs();
    float value = 0.0f;
    if (inType == urids.atomFloat && inSize == sizeof(float))
        std::memcpy(&value, inValue, sizeof(float));
    else if (inType == urids.atomInt && inSize == sizeof(std::int32_t)) {
        std::int32_t integer = 0;
        std::memcpy(&integer, inValue, sizeof(integer));
        value = static_cast<float>(integer);
    } else if (inType == CLV2World::Get().Map(LV2_ATOM__Double) && inSize == sizeof(double)) {
        double real = 0.0;
        std::memcpy(&real, inValue, sizeof(real));
        value = static_cast<float>(real);
    } else {
        return;
    }
    if (const std::int32_t index = self->mParameterOfPort[static_cast<std::uint32_t>(port)]; index >= 0) {
        const Parameter& parameter = self->mParameters[static_cast<std::size_t>(index)];
        // Uses the stated bounds only, so a side without a bound is not limited.
        value = std::clamp(value, parameter.lowest, parameter.highest);
    }
    // Both copies must change. If only mPortValues did, the next ApplyControlValues would put the
    // old target back over the restored value.
    self->mPortValues[port] = value;
    self->mPortTargets[port].store(value);
}

// The callback lilv uses while saving. It answers a pointer into mPortValues, so the values have
// to be brought up to date first, as GetStateText does, and must not change until lilv has copied
// them.
const void* CAUPlugIn::GetPortValue(const char* inSymbol, void* inUserData, std::uint32_t* outSize,
                                    std::uint32_t* outType)
{
    auto* self = static_cast<CAUPlugIn*>(inUserData);
    const std::int32_t port = self->FindControlPort(inSymbol);
    if (port < 0) {
        *outSize = 0;
        *outType = 0;
        return nullptr;
    }
    *outSize = sizeof(float);
    *outType = CLV2World::Get().GetURIDs().atomFloat;
    return &self->mPortValues[port];
}

// Restores port values through SetPortValue and the plug-in's own data through its state
// interface. The instance must exist; calls made after activation hold the lock.
void CAUPlugIn::RestoreState(const LilvState* inState)
{
    lilv_state_restore(inState, mInstance, &CAUPlugIn::SetPortValue, this, 0, GetFeatures());
}

// Moves the set values to where the plug-in reads them. Doing it between runs means a control does
// not change in the middle of a block, whichever thread set it.
void CAUPlugIn::ApplyControlValues()
{
    for (const Parameter& parameter : mParameters)
        mPortValues[parameter.port] = mPortTargets[parameter.port].load(std::memory_order_relaxed);
}

// Saves the whole state as Turtle text, which SetStateText can read back. An empty string means
// that there is no instance or that lilv could not make the state.
std::string CAUPlugIn::GetStateText()
{
    if (mInstance == nullptr)
        return {};
    CLV2World& world = CLV2World::Get();
    std::string text;
    StLockableLocker lock(*this);
    // Without this, a parameter set since the last block would be saved with its old value,
    // because GetPortValue reads mPortValues.
    ApplyControlValues();
    LilvState* state = lilv_state_new_from_instance(mPlugin, mInstance, world.GetURIDMap(), nullptr, nullptr,
                                                    nullptr, nullptr, &CAUPlugIn::GetPortValue, this,
                                                    LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, GetFeatures());
    if (state == nullptr)
        return {};
    lilv_state_set_label(state, kSavedPresetName);
    if (char* turtle = lilv_state_to_string(world.GetWorld(), world.GetURIDMap(), world.GetURIDUnmap(), state,
                                            kStateURI, nullptr);
        turtle != nullptr) {
        text = turtle;
        lilv_free(turtle);
    }
    lilv_state_free(state);
    return text;
}

// Checks the text completely before anything is changed: its form, the plug-in it names and each
// port value. A refused text therefore leaves the current sound as it was.
OSStatus CAUPlugIn::SetStateText(const std::string& inText)
{
    if (mInstance == nullptr)
        return kStatusMissingObject;
    if (!CLV2World::IsWellFormedState(inText, mURI))
        return kStatusBadArgument;
    CLV2World& world = CLV2World::Get();
    LilvState* state = lilv_state_new_from_string(world.GetWorld(), world.GetURIDMap(), inText.c_str());
    if (state == nullptr)
        return kStatusBadArgument;
    const LilvNode* plugin = lilv_state_get_plugin_uri(state);
    // The state must name this very plug-in, since port symbols of another one could match by
    // chance.
    if (plugin == nullptr || !lilv_node_is_uri(plugin) || mURI != lilv_node_as_uri(plugin)) {
        lilv_state_free(state);
        return kStatusBadArgument;
    }
    // A port value that is not a finite number is refused before any port
    // takes a value: the plug-in would turn the audio into noise or silence.
    bool finite = true;
    lilv_state_emit_port_values(
        state,
        [](const char*, void* inFinite, const void* inValue, std::uint32_t inSize, std::uint32_t inType) {
            const CLV2World::URIDs& urids = CLV2World::Get().GetURIDs();
            // Starts at 0, which is finite, so values of other types such as integers pass this
            // test and are left to SetPortValue.
            double value = 0.0;
            if (inValue != nullptr && inType == urids.atomFloat && inSize == sizeof(float)) {
                float single = 0.0f;
                std::memcpy(&single, inValue, sizeof(float));
                value = single;
            } else if (inValue != nullptr && inType == CLV2World::Get().Map(LV2_ATOM__Double) &&
                       inSize == sizeof(double)) {
                std::memcpy(&value, inValue, sizeof(double));
            }
            if (!std::isfinite(value))
                *static_cast<bool*>(inFinite) = false;
        },
        &finite);
    if (!finite) {
        lilv_state_free(state);
        return kStatusBadArgument;
    }
    {
        StLockableLocker lock(*this);
        RestoreState(state);
    }
    lilv_state_free(state);
    return 0;
}

// ---- Presets and banks -----------------------------------------------------------------------

OSStatus CAUPlugIn::DoSavePreset(CXStream* inStream)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    // The tag in front is what LoadRecord uses to recognise the record; the rest is written by
    // DoSavePresetSelf.
    try {
        *inStream << static_cast<unsigned int>(kPresetTag);
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
    return DoSavePresetSelf(inStream);
}

// Writes the three identity words, the host version, the length of the text and the text, the
// order in which DoLoadPresetSelf2 reads them.
OSStatus CAUPlugIn::DoSavePresetSelf(CXStream* inStream)
{
    if (inStream == nullptr)
        return kStatusMissingObject;
    try {
        *inStream << static_cast<unsigned int>(mDescription.componentType)
                  << static_cast<unsigned int>(mDescription.componentSubType)
                  << static_cast<unsigned int>(mDescription.componentManufacturer);
        if (mInstance == nullptr)
            return kStatusNilPointer;
        const std::string text = GetStateText();
        // The length is stored as a signed int, so a text that does not fit is refused instead of
        // being written with a wrong length.
        if (text.empty() || text.size() > static_cast<std::size_t>(INT32_MAX))
            return kStatusGeneralFailure;
        *inStream << kHostVersion << static_cast<int>(text.size());
        inStream->WriteBlock(text.data(), static_cast<std::int64_t>(text.size()));
        return 0;
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}

// Reads the tag to choose the reader. The flag for banks matters only for the VST layouts; a
// record of this class is read the same way for both.
OSStatus CAUPlugIn::LoadRecord(CXStream* inStream, bool inBank)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    try {
        const std::int64_t start = inStream->GetMarker();
        unsigned int tag = 0;
        *inStream >> tag;
        if (tag == kProgramTag) {
            // A program or bank of the VST layouts, read by the effect base.
            inStream->SetMarker(start, CXStream::kFromStart);
            // The calls name the base class on purpose: unqualified, they would reach the
            // overrides below, which lead straight back here.
            return inBank ? CAudioEffect::DoLoadBank(inStream) : CAudioEffect::DoLoadPreset(inStream);
        }
        if (tag == kPresetTag)
            return DoLoadPresetSelf2(inStream);
        return kStatusForeignPreset;
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}

OSStatus CAUPlugIn::DoLoadPreset(CXStream* inStream)
{
    return LoadRecord(inStream, false);
}

OSStatus CAUPlugIn::DoLoadBank(CXStream* inStream)
{
    return LoadRecord(inStream, true);
}

// Expects the marker just after the tag. The record has to match the loaded plug-in's identity and
// must not come from a newer host version; only then is its text read and applied.
OSStatus CAUPlugIn::DoLoadPresetSelf2(CXStream* inStream)
{
    if (inStream == nullptr || mInstance == nullptr)
        return kStatusNilPointer;
    try {
        unsigned int type = 0, subType = 0, manufacturer = 0;
        *inStream >> type >> subType >> manufacturer;
        if (type != mDescription.componentType || subType != mDescription.componentSubType ||
            manufacturer != mDescription.componentManufacturer)
            return kStatusForeignPreset;
        float version = 0.0f;
        int length = 0;
        *inStream >> version;
        // Written as a negation so that a version that is not a number is refused as well.
        if (!(version <= kHostVersion))
            return kStatusProjectNewer;
        *inStream >> length;
        const std::int64_t left = inStream->GetLength() - inStream->GetMarker();
        // Checked before the string is made, so a damaged length cannot ask for a huge buffer: a
        // length of 500 with 300 bytes left answers kStatusEndOfFile.
        if (length < 0 || length > left)
            return kStatusEndOfFile; // a length past the record's end
        // An empty state is a success that changes nothing and sends no message.
        if (length == 0)
            return 0;
        std::string text(static_cast<std::size_t>(length), '\0');
        inStream->ReadBlock(text.data(), length);
        const OSStatus status = SetStateText(text);
        if (status != 0)
            return status;
        BroadcastMessageToGUI(kEffMsgProgramsReplaced, nullptr, 0, 0);
        return 0;
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}

OSStatus CAUPlugIn::DoLoadPresetSelf(CXStream* inStream)
{
    if (inStream == nullptr)
        return kStatusMissingObject;
    try {
        // Only compares the identity; the marker ends after the three words and the plug-in keeps
        // its state.
        unsigned int type = 0, subType = 0, manufacturer = 0;
        *inStream >> type >> subType >> manufacturer;
        return type == mDescription.componentType && subType == mDescription.componentSubType &&
                       manufacturer == mDescription.componentManufacturer
                   ? 0
                   : kStatusForeignPreset;
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}

// ---- Editor -------------------------------------------------------------------------------------

bool CAUPlugIn::IsEditorOpen() const
{
    return mEditor != nullptr;
}

// Opens the plug-in's X11 interface inside the given parent window. An editor that is already open
// is closed first, so there is at most one.
OSStatus CAUPlugIn::EditorOpen(void* inParent)
{
    if (inParent == nullptr)
        return kStatusNilPointer;
    if (mInstance == nullptr || !mHasX11UI)
        return kStatusMissingObject;
    EditorClose();
    // Held locally until it has opened, so after a failure mEditor stays null and IsEditorOpen
    // answers false.
    auto editor = std::make_unique<CLV2Editor>();
    // The editor reports changes by port number and in the plug-in's own units, so the value is
    // stored without conversion. Ports that are no control input are ignored.
    const OSStatus status = editor->Open(mPlugin, mInstance, reinterpret_cast<std::uintptr_t>(inParent), mOptions,
                                         [this](std::uint32_t inPort, float inValue) {
                                             if (inPort < mPortCount && mParameterOfPort[inPort] >= 0)
                                                 mPortTargets[inPort].store(inValue);
                                         });
    if (status != 0)
        return status;
    // From here SendValuesToEditor may be used; it needs mEditor to be set, and it brings the new
    // window to the current values.
    mEditor = std::move(editor);
    SendValuesToEditor();
    return 0;
}

void CAUPlugIn::SendValuesToEditor()
{
    // The controls as set, and the outputs as the last run left them.
    for (const Parameter& parameter : mParameters)
        mEditor->SendPortValue(parameter.port, mPortTargets[parameter.port].load());
    for (const std::uint32_t port : mControlOut)
        mEditor->SendPortValue(port, mPortTargets[port].load(std::memory_order_relaxed));
}

OSStatus CAUPlugIn::EditorClose()
{
    mEditor.reset();
    return 0;
}

OSStatus CAUPlugIn::GetEditorRect(Rect* outRect)
{
    if (outRect == nullptr)
        return kStatusNilPointer;
    *outRect = Rect{};
    // Width and height stay 0 when no editor is open or it has no size, which gives an empty
    // rectangle.
    int width = 0;
    int height = 0;
    if (mEditor != nullptr && mEditor->GetSize(width, height)) {
        // The fields of Rect are 16 bits wide, so a width of 40000 is limited to 32767 instead of
        // turning negative.
        outRect->right = static_cast<std::int16_t>(std::min(width, 32767));
        outRect->bottom = static_cast<std::int16_t>(std::min(height, 32767));
    }
    return 0;
}

OSStatus CAUPlugIn::EditorIdle()
{
    if (mEditor == nullptr)
        return 0;
    // All values are sent on each tick, so changes made elsewhere and the meters of the last block
    // reach the window without a separate notification.
    SendValuesToEditor();
    return mEditor->Idle();
}

void CAUPlugIn::DoTimePoll(EventRecord* inEvent)
{
    // The flag is cleared before the message goes out, so a change flagged while the listeners
    // react is reported on the next tick.
    if (mDisplayChanged != 0) {
        mDisplayChanged = 0;
        BroadcastMessageToGUI(kEffMsgChunkReplaced, nullptr, 0, 0);
    }
    EditorIdle();
    int width = 0;
    int height = 0;
    // Asked after the idle call, so a size the interface requested during it is passed on in the
    // same tick.
    if (mEditor != nullptr && mEditor->TakeResize(width, height)) {
        float size[2] = {static_cast<float>(width), static_cast<float>(height)};
        DoCommand(kEffCmdEditorResize, size);
    }
    CAudioEffect::DoTimePoll(inEvent);
}

// ---- Processing ---------------------------------------------------------------------------------

OSStatus CAUPlugIn::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // Message 110 carries a MIDI packet, which is only queued here; the rest is left to the base
    // class.
    if (inMessage == 110)
        return DoReceiveMIDIPacket(static_cast<const MIDIPacket*>(inParam));
    return CAudioEffect::DoCommandSelf(inMessage, inParam);
}

// LV2 has no separate reset, but deactivating and activating an instance clears its internal
// history, such as delay tails, while the connected control values remain. The lock keeps a block
// from running between the two calls.
OSStatus CAUPlugIn::DoClearProcessorHistorySelf()
{
    if (mInstance == nullptr)
        return 0;
    StLockableLocker lock(*this);
    lilv_instance_deactivate(mInstance);
    lilv_instance_activate(mInstance);
    return 0;
}

// An LV2 instance keeps the rate it was instantiated with, so a new rate means a complete reload
// with the state carried over as text. An unchanged rate, a rate of 0 or a missing instance is
// left to the base class.
OSStatus CAUPlugIn::DoSetSampleRate(std::uint32_t inRate)
{
    if (mInstance == nullptr || inRate == 0 || static_cast<float>(inRate) == mSampleRate)
        return CAudioEffect::DoSetSampleRate(inRate);
    const std::string state = GetStateText();
    const std::uint32_t program = mCurrentProgram;
    // A copy, because Load takes the description by reference and overwrites mDescription on the
    // way.
    const ComponentDescription description = mDescription;
    OSStatus status = Load(description, static_cast<float>(inRate), mEffectType);
    if (status == 0) {
        // Only the number is put back. The preset itself is not restored again, since the saved
        // state, applied next, also holds the changes made after it was chosen.
        mCurrentProgram = std::min<std::uint32_t>(program, GetNumOfPrograms() - 1);
        if (!state.empty())
            status = SetStateText(state);
    }
    return status;
}

// Processes in place by passing the same channels as input and output. This works because
// ProcessAudioBuffers copies the input into work buffers before the plug-in runs.
OSStatus CAUPlugIn::FillAudioBuffers(std::uint32_t inPosition, float** ioBuffers, std::uint16_t inChannels,
                                     std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd,
                                     float inSampleRate)
{
    return ProcessAudioBuffers(inPosition, ioBuffers, ioBuffers, inChannels, inFrames, outProduced, inAdd,
                               inSampleRate, 0);
}

// Runs one block: the input is copied to the work buffers, controls and MIDI are handed over, the
// plug-in runs, and its output is mixed with the dry signal into the caller's channels. Two
// outputs going to one channel are added without scaling, so 0.3 and 0.4 give 0.7.
OSStatus CAUPlugIn::ProcessAudioBuffers(std::uint32_t, float** inInput, float** outOutput, std::uint16_t inChannels,
                                        std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd,
                                        float inSampleRate, std::uint8_t)
{
    if (outProduced == nullptr)
        return kStatusNilPointer;
    *outProduced = 0;
    if (inFrames == 0)
        return 0;
    // At most one buffer's worth is done per call. *outProduced tells how much, and the caller has
    // to ask again for the rest.
    const std::uint32_t frames = std::min(inFrames, GetFrameCapacity());
    const auto channels = static_cast<std::uint16_t>(std::min<std::uint16_t>(inChannels, 2));
    float** input = GetInputBuffers();
    float** output = GetOutputBuffers();
    OSStatus status = 0;
    if (IsLocked())
        status = kStatusLocked;
    else if (input == nullptr || output == nullptr)
        status = kStatusMissingObject;
    else if (channels > GetChannelCount())
        status = kStatusTooManyChannels; // a mono unit is fed two channels too (reduced below)
    // Whatever the reason, the answer is kStatusProcessRefused with *outProduced at 0 and the
    // output untouched.
    if (!IsAudioGeneratorOn() || status != 0 || mInstance == nullptr || inInput == nullptr ||
        outOutput == nullptr || channels == 0)
        return kStatusProcessRefused;

    // Inputs into the work buffers the plug-in reads.
    const std::size_t unitInputs = mAudioIn.size();
    const std::size_t bytes = frames * sizeof(float);
    if (unitInputs == 1 && channels == 2) {
        // Decides how two channels feed a single input: 0 takes the first, 1 the second, and any
        // other value their average, so 0.4 and 0.8 give 0.6.
        const std::uint8_t mono = GetMonoInputUseFlag();
        if (mono == 1)
            std::memcpy(input[0], inInput[1], bytes);
        else if (mono != 0)
            for (std::uint32_t i = 0; i < frames; ++i)
                input[0][i] = (inInput[0][i] + inInput[1][i]) * 0.5f;
        else
            std::memcpy(input[0], inInput[0], bytes);
    } else {
        for (std::uint16_t c = 0; c < channels; ++c)
            std::memcpy(input[c], inInput[c], bytes);
        // A stereo plug-in on one channel gets the same signal on both inputs instead of old
        // samples on the second.
        if (unitInputs >= 2 && channels == 1)
            std::memcpy(input[1], inInput[0], bytes);
    }
    // Cleared before the run, so a plug-in that writes nothing gives silence and not the previous
    // block.
    std::memset(output[0], 0, bytes);
    if (mAudioOut.size() > 1)
        std::memset(output[1], 0, bytes);

    // Controls, MIDI and atom buffers, then the run.
    ApplyControlValues();
    const CLV2World::URIDs& urids = CLV2World::Get().GetURIDs();
    // The plug-in may have overwritten the headers in the last run, so they are set again for each
    // block: inputs become empty sequences, and outputs state their capacity.
    for (std::size_t b = 0; b < mAtomBuffers.size(); ++b) {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(mAtomBuffers[b].get());
        if (b < mAtomIn.size()) {
            sequence->atom.type = urids.atomSequence;
            sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
            sequence->body.unit = 0;
            sequence->body.pad = 0;
        } else {
            sequence->atom.type = urids.atomChunk;
            sequence->atom.size = kSequenceBytes - sizeof(LV2_Atom);
        }
    }
    // Has to come after the sequences were emptied, because it appends to one of them, and before
    // the run that reads it.
    DoMidiPacketsToAUPlugIn(static_cast<std::uint32_t>(inSampleRate > 0.0f ? inSampleRate : mSampleRate), frames);
    // Finished work is handed over before the run and EndRun follows it, both on the thread that
    // runs the plug-in, so neither overlaps with the run.
    mWorker.DeliverResponses();
    lilv_instance_run(mInstance, frames);
    mWorker.EndRun();
    // What the plug-in reports (meters, positions) for its editor's tick.
    for (const std::uint32_t port : mControlOut)
        mPortTargets[port].store(mPortValues[port], std::memory_order_relaxed);

    // Outputs to the caller's channels. A plug-in without audio outputs (a
    // MIDI effect) passes the audio on as it came in rather than silencing it.
    if (mAudioOut.empty())
        for (std::uint16_t c = 0; c < channels; ++c)
            std::memcpy(output[c], inInput[c], bytes);
    else if (mAudioOut.size() == 1 && channels == 2)
        std::memcpy(output[1], output[0], bytes);
    else if (mAudioOut.size() >= 2 && channels == 1)
        for (std::uint32_t i = 0; i < frames; ++i)
            output[0][i] += output[1][i];
    // Without latency the dry signal is the caller's own input, which may be the same memory as
    // outOutput when the call came through FillAudioBuffers.
    float* dry[2] = {inInput[0], channels > 1 ? inInput[1] : nullptr};
    // The plug-in's output lags by mLatency frames, so the dry signal is delayed by the same
    // amount; otherwise the two would cancel and colour each other in the mix. The delay works on
    // copies, which leaves the caller's input unchanged.
    if (mLatency > 0) {
        dry[0] = mDry[0].get();
        dry[1] = mDry[1].get();
        for (std::uint16_t c = 0; c < channels; ++c)
            std::memcpy(dry[c], inInput[c], bytes);
        ProcessIOLatencyDelay(dry, dry, channels, frames);
    }
    status = FillOutBufferArray(dry, output, outOutput, channels, frames, inAdd, GetExfBalance());
    *outProduced = frames;
    SetLastVMeterLevels(output, channels, frames);
    return status;
}

// ---- MIDI ---------------------------------------------------------------------------------------

OSStatus CAUPlugIn::DoReceiveMIDIPacket(const MIDIPacket* inPacket)
{
    // Only puts the packet into the queue, as it may arrive on the MIDI input thread. The next
    // block takes it out.
    if (mMIDIQueue == nullptr || inPacket == nullptr)
        return 0;
    return mMIDIQueue->WriteMidiPacket(inPacket, 1);
}

// Empties the queue into the plug-in's MIDI sequence for this block. Packets are taken out even
// when the plug-in accepts no MIDI, so that old notes do not pile up and sound later.
OSStatus CAUPlugIn::DoMidiPacketsToAUPlugIn(std::uint32_t inSampleRate, std::uint32_t inFrames)
{
    if (mMIDIQueue == nullptr)
        return 0;
    // The count is taken once, so packets that arrive during the loop wait for the next block and
    // a busy input cannot hold up the audio.
    const std::int16_t waiting = mMIDIQueue->GetNumOfMsgWaiting();
    LV2_Atom_Sequence* sequence = nullptr;
    if (mMidiInPort >= 0 && ItWantsMidi())
        for (std::size_t b = 0; b < mAtomIn.size(); ++b)
            if (mAtomPortOfBuffer[b] == static_cast<std::uint32_t>(mMidiInPort))
                sequence = reinterpret_cast<LV2_Atom_Sequence*>(mAtomBuffers[b].get());
    const std::uint32_t midiEvent = CLV2World::Get().GetURIDs().midiEvent;
    const bool stamped = gAUDispatchTimeStamp.load(std::memory_order_relaxed) && inSampleRate > 0;
    std::int64_t lastOffset = 0;
    OSStatus status = 0;
    // The data follows the header directly, because the append call copies an event as one piece
    // of memory.
    struct {
        LV2_Atom_Event header;
        std::uint8_t data[kMIDIPacketMaxData];
    } event;
    auto append = [&](std::int64_t inOffset, const std::uint8_t* inBytes, std::uint32_t inSize) {
        event.header.time.frames = inOffset;
        event.header.body.type = midiEvent;
        event.header.body.size = inSize;
        std::memcpy(event.data, inBytes, inSize);
        // A full sequence drops the event and is reported in the status, but the loop goes on and
        // still empties the queue.
        if (lv2_atom_sequence_append_event(sequence, kSequenceBytes - sizeof(LV2_Atom), &event.header) == nullptr)
            status = kStatusGeneralFailure;
    };
    MIDIPacket packet;
    for (std::int16_t n = 0; n < waiting; ++n) {
        // A count that promises a packet the queue cannot deliver ends the loop, and the queue is
        // flushed.
        if (mMIDIQueue->ReadMidiPacket(&packet) == 0) {
            mMIDIQueue->FlushQueue(0);
            break;
        }
        const std::uint16_t length = std::min<std::uint16_t>(packet.length, kMIDIPacketMaxData);
        // A packet must start with a status byte; anything else is dropped.
        if (sequence == nullptr || length == 0 || packet.data[0] < 0x80)
            continue;
        std::int64_t offset = 0;
        const MIDITimeStamp stamp = packet.timeStamp;
        if (stamped && stamp > mLastDispatchTime) {
            // The time since the last dispatch becomes a frame offset: 5 ms at 44100 Hz is 5000000
            // * 44100 / 1000000000 = 220 frames. The multiplication comes first because the
            // integer division would otherwise give 0.
            const std::uint64_t nanos = CXAHostTimeBase::ConvertToNanos(stamp - mLastDispatchTime);
            offset = static_cast<std::int64_t>(nanos * inSampleRate / 1000000000ull);
        }
        // Offsets stay inside the block and never go back in time.
        offset = std::clamp<std::int64_t>(offset, lastOffset, static_cast<std::int64_t>(inFrames) - 1);
        // The next packet may not be placed before this one, since events in an atom sequence must
        // be in order of time.
        lastOffset = offset;
        const std::uint8_t first = packet.data[0];
        // Real-time messages are single bytes, and one packet may hold several; each becomes an
        // event of its own.
        if (first >= 0xF8) {
            for (std::uint16_t i = 0; i < length; ++i)
                if (packet.data[i] >= 0xF8)
                    append(offset, &packet.data[i], 1);
        } else if (first >= 0xF0) {
            // Other system messages, including system exclusive, go over whole as one event.
            append(offset, packet.data, length);
        } else {
            std::uint8_t bytes[3] = {first, 0, 0};
            // Program change and channel pressure have one data byte, other channel messages two.
            // A packet that is too short is dropped, and bytes after the first message are not
            // passed on.
            const std::uint32_t size = ((first & 0xF0) == 0xC0 || (first & 0xF0) == 0xD0) ? 2 : 3;
            if (length < size)
                continue;
            std::memcpy(bytes, packet.data, size);
            // A note-on with velocity 0 means note-off in MIDI, and LV2 plug-ins expect it spelled
            // out, so 0x93 becomes 0x83 on the same channel.
            if ((first & 0xF0) == 0x90 && bytes[2] == 0)
                bytes[0] = static_cast<std::uint8_t>(0x80 | (first & 0x0F));
            append(offset, bytes, size);
        }
    }
    // The reference for the offsets of the next block, set even when no packet was waiting.
    mLastDispatchTime = CXAHostTimeBase::GetCurrentTime();
    return status;
}

const LV2_Atom_Sequence* CAUPlugIn::GetOutputSequence() const
{
    if (mAtomOut.empty())
        return nullptr;
    // Buffers of inputs come first, so this index is the first atom output. The content is that of
    // the last run and is overwritten by the next one.
    return reinterpret_cast<const LV2_Atom_Sequence*>(mAtomBuffers[mAtomIn.size()].get());
}
