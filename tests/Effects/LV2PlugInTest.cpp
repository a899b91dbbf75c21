// The LV2 host and manager against the plug-ins installed on the machine
// (lv2-examples, mda-lv2, dpf-plugins-lv2), with lilv's own tools as peers.

#include <gtest/gtest.h>
#include <lv2/atom/util.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "../AudioEngine/MidiTestSupport.h"
#include "../Foundation/MemoryStream.h"
#include "CAUPlugInManager.h"
#include "CLoopbackMidiNetwork.h"
#include "LV2TestSupport.h"
#include "LilvLibrary.h"
#include "ScriptedAlertPresenter.h"
#include "StLV2SearchPath.h"

using namespace lv2test;

namespace {

// The string keeps its length in byte 0 and its characters from byte 1 on, with no terminator, so
// the length has to come from `inText[0]` and can be at most 255.
std::string Text(ConstStringPtr inText)
{
    return std::string(reinterpret_cast<const char*>(inText + 1), inText[0]);
}

// Runs the command through the shell and gathers its standard output. The exit status is not
// looked at, so a tool that is not installed looks the same as one that prints nothing: an empty
// string. Callers test for that themselves.
std::string Output(const std::string& inCommand)
{
    std::string text;
    if (FILE* pipe = ::popen(inCommand.c_str(), "r"); pipe != nullptr) {
        char buffer[4096];
        std::size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            text.append(buffer, count);
        ::pclose(pipe);
    }
    return text;
}

// The braces zero the whole packet before the length and bytes are filled in, so two packets of
// the same bytes are alike. The bytes must fit in the packet's `data` array.
MIDIPacket Packet(std::initializer_list<std::uint8_t> inBytes)
{
    MIDIPacket packet{};
    packet.length = static_cast<std::uint16_t>(inBytes.size());
    std::copy(inBytes.begin(), inBytes.end(), packet.data);
    return packet;
}

// Runs one block of silence (or of inInput) through the host; answers the
// output channels.
std::array<std::vector<float>, 2> RunBlock(CAUPlugIn& inPlugIn, std::uint32_t inFrames, std::uint16_t inChannels,
                                           const std::vector<float>* inInput = nullptr)
{
    // Both input channels point at the same buffer, whether silence or `inInput`, so a given input
    // needs at least `inFrames` samples. The outputs start as zeros.
    std::vector<float> silence(inFrames, 0.0f);
    std::array<std::vector<float>, 2> output{std::vector<float>(inFrames), std::vector<float>(inFrames)};
    float* in[2] = {inInput ? const_cast<float*>(inInput->data()) : silence.data(),
                    inInput ? const_cast<float*>(inInput->data()) : silence.data()};
    float* out[2] = {output[0].data(), output[1].data()};
    std::uint32_t produced = 0;
    // EXPECT and not ASSERT, because ASSERT returns without a value and GoogleTest allows it only
    // in functions that return void. After a failure here the caller still gets the two buffers
    // and goes on.
    EXPECT_EQ(inPlugIn.ProcessAudioBuffers(0, in, out, inChannels, inFrames, &produced, 0, 44100.0f, 0), 0);
    EXPECT_EQ(produced, inFrames);
    return output;
}

// An exact comparison with no tolerance: one tiny sample is enough to fail it. Negative zero
// counts as zero, and so does an empty vector.
bool AllZero(const std::vector<float>& inSamples)
{
    return std::all_of(inSamples.begin(), inSamples.end(), [](float inValue) { return inValue == 0.0f; });
}

} // namespace

// ---- Identity and the manager ----------------------------------------------------------------

TEST(LV2World, IdentityIsTheKindAndTheHashesOfTheURIAndItsHost)
{
    struct Case {
        const char* uri;
        OSType type;
        const char* host;
    };
    // Audio ports and MIDI input together decide the kind expected here. The gate, which works on
    // audio and takes MIDI, is "aumf"; Fifths takes MIDI too but has no audio ports, and is listed
    // as a plain "aufx".
    const Case cases[] = {
        {kAmp, TypeCode("aufx"), "lv2plug.in"},       {kMidiGate, TypeCode("aumf"), "lv2plug.in"},
        {kFifths, TypeCode("aufx"), "lv2plug.in"},    {kSampler, TypeCode("aumu"), "lv2plug.in"},
        {kJX10, TypeCode("aumu"), "drobilla.net"},    {kDelay, TypeCode("aufx"), "drobilla.net"},
    };
    for (const Case& c : cases) {
        const CLV2World::PlugInEntry* entry = World().FindPlugIn(std::string(c.uri));
        ASSERT_NE(entry, nullptr) << c.uri;
        EXPECT_EQ(entry->description.componentType, c.type) << c.uri;
        // The subtype hashes the whole URI and the manufacturer only its host, so the four
        // plug-ins from lv2plug.in share a manufacturer and differ in the subtype.
        EXPECT_EQ(entry->description.componentSubType, CLV2World::HashFNV1a(c.uri));
        EXPECT_EQ(entry->description.componentManufacturer, CLV2World::HashFNV1a(c.host));
        EXPECT_EQ(entry->description.componentFlags, 0u);
        EXPECT_EQ(entry->description.componentFlagsMask, 0u);
    }
    // The published FNV-1a values.
    EXPECT_EQ(CLV2World::HashFNV1a(""), 0x811C9DC5u);
    // Worked through: the start value 0x811C9DC5 xor 0x61 ('a') is 0x811C9DA4, and that times the
    // FNV prime 0x01000193, kept to 32 bits, is 0xE40C292C. The empty string above never enters
    // the loop and so gives the start value itself.
    EXPECT_EQ(CLV2World::HashFNV1a("a"), 0xE40C292Cu);
    // A URI without an authority part comes back whole, so such plug-ins still get a manufacturer
    // to hash.
    EXPECT_EQ(CLV2World::URIHost("urn:x:y"), "urn:x:y");
    EXPECT_EQ(CLV2World::URIHost("http://example.org"), "example.org");
}

TEST(LV2World, CataloguesEveryPlugInThatLv2lsLists)
{
    World();
    // The variable is set for this one command only. The counts below can agree only if the
    // catalogue was built from the same folder that lv2ls is pointed at.
    std::istringstream listed(Output("LV2_PATH=/usr/lib/lv2 lv2ls"));
    std::string uri;
    std::size_t count = 0;
    while (std::getline(listed, uri)) {
        if (uri.empty())
            continue;
        ++count;
        EXPECT_NE(World().FindPlugIn(uri), nullptr) << uri;
    }
    if (count == 0)
        GTEST_SKIP() << "lv2ls lists nothing";
    // Each listed URI was looked up above, so equal counts also rule out the other direction: a
    // catalogue entry that lv2ls does not know.
    EXPECT_EQ(World().GetPlugIns().size(), count);
}

TEST(LV2Manager, ListsEffectsAndInstrumentsByVendorAndName)
{
    World();
    CAUPlugInManager manager;
    // `BuildPlugInList` depends on `Initialize` having run. Called before it, it answers with a
    // status and leaves the manager usable, as the next line shows.
    EXPECT_EQ(manager.BuildPlugInList(), kStatusAssertion); // not initialised
    ASSERT_EQ(manager.Initialize(), 0);
    ASSERT_GT(manager.GetNumOfEffects(), 0u);
    ASSERT_GT(manager.GetNumOfSynths(), 0u);
    // A plug-in that was in neither list, or in both, would shift this sum away from the size of
    // the catalogue.
    EXPECT_EQ(manager.GetNumOfEffects() + manager.GetNumOfSynths(), World().GetPlugIns().size());

    // Sorted by name, letters without regard to case.
    auto lower = [](ConstStringPtr inName) {
        // The cast to unsigned char below matters for names with bytes above 127: where char is
        // signed they would be negative, and `std::tolower` is undefined for those.
        std::string text = Text(inName);
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    for (const auto* list : {&manager.GetEffects(), &manager.GetSynths()})
        for (std::size_t i = 1; i < list->size(); ++i)
            EXPECT_LE(lower((*list)[i - 1].name), lower((*list)[i].name));

    LStr255 name;
    // Indices in the manager's calls are one-based. Index 0 is the "None" entry of a menu, 1 to
    // the number of plug-ins are real ones, and the next index up is answered with 2407.
    EXPECT_EQ(manager.GetEffectName(0, name), 0);
    EXPECT_EQ(std::string(name.ConstTextPtr(), name.ConstTextPtr() + name.Length()), "None");
    EXPECT_EQ(manager.GetSynthName(manager.GetNumOfSynths() + 1, name), 2407);

    // The JX10 by its maintainer's name, in its vendor's folder.
    std::uint32_t index = 0;
    // A copy, so that changing the flags below leaves the catalogue's own entry as it is.
    ComponentDescription jx10 = World().FindPlugIn(std::string(kJX10))->description;
    jx10.componentFlags = 7; // flags and mask are not compared
    jx10.componentFlagsMask = 9;
    // The first argument picks the list: 1 for the instruments, 0 for the effects. This call
    // answers 1 for found and 0 for not found, unlike the neighbouring calls, where 0 is success.
    ASSERT_EQ(manager.GetPlugInIndexByUniqueID(1, jx10, &index), 1);
    ASSERT_EQ(manager.GetSynthName(index, name), 0);
    EXPECT_EQ(std::string(name.ConstTextPtr(), name.ConstTextPtr() + name.Length()), "David Robillard: MDA JX10");
    // Starts at a value that is neither right nor zero, to show that a failed search writes 0, the
    // "None" index, and does not leave the variable alone.
    std::uint32_t notFound = 5;
    EXPECT_EQ(manager.GetPlugInIndexByUniqueID(0, jx10, &notFound), 0);
    EXPECT_EQ(notFound, 0u);
    ComponentDescription found;
    // Entry 1 of the effects is the first real one; whatever it is, its type must not be that of
    // an instrument.
    ASSERT_EQ(manager.GetPlugInUniqueIDByIndex(0, 1, &found), 0);
    EXPECT_NE(found.componentType, CLV2World::kTypeInstrument);
    EXPECT_EQ(manager.GetPlugInUniqueIDByIndex(1, manager.GetNumOfSynths() + 1, &found), 2407);

    // The full name is split at its colon: "David Robillard: MDA JX10" becomes the folder "David
    // Robillard" holding an item called "MDA JX10".
    CPlugInFolder* vendor = manager.GetInstPluginFolder()->FetchFolderByName(LStr255("David Robillard"));
    ASSERT_NE(vendor, nullptr);
    bool listed = false;
    for (std::uint32_t i = 1; i <= vendor->GetNumOfPlugInsInThisFolder(); ++i) {
        CPlugInFolder::PlugInFolderItem item;
        ASSERT_TRUE(vendor->GetPlugInItemAt(i, &item));
        // Folder positions are one-based, but `plugInID` is zero-based: the plug-in that the
        // manager calls index 3 carries the ID 2. Hence `index - 1` here, and `index` itself when
        // the instance is created below.
        listed = listed || (Text(item.name) == "MDA JX10" && item.plugInID == index - 1);
    }
    EXPECT_TRUE(listed);

    // Both ends are refused with a null pointer: 0, which is "None", and the first index past the
    // last effect.
    EXPECT_EQ(manager.CreateAUPlugInInstance(0, 0, 44100.0f), nullptr);
    EXPECT_EQ(manager.CreateAUPlugInInstance(0, manager.GetNumOfEffects() + 1, 44100.0f), nullptr);
    CAUPlugIn* plugIn = manager.CreateAUPlugInInstance(1, index, 44100.0f);
    ASSERT_NE(plugIn, nullptr);
    EXPECT_TRUE(plugIn->IsLoaded());
    // Takes the address of the pointer so that it can clear it, which leaves the caller no
    // dangling pointer to use by mistake.
    manager.DisposeAUPlugInInstance(&plugIn);
    EXPECT_EQ(plugIn, nullptr);

    // The flag is static and so shared by every manager in the process. With it off, building the
    // list still succeeds but finds nothing. It has to be turned on again at the end, or tests
    // that run later in this process would see empty lists.
    CAUPlugInManager::SetMacOSXSearchAUFlag(false);
    EXPECT_EQ(manager.BuildPlugInList(), 0);
    EXPECT_EQ(manager.GetNumOfEffects(), 0u);
    EXPECT_EQ(manager.GetNumOfSynths(), 0u);
    CAUPlugInManager::SetMacOSXSearchAUFlag(true);
}

// liblilv is loaded when the plug-ins are first listed: where it is not
// installed, the lists are empty and nothing else fails.
TEST(LV2Manager, ListsNoPlugInWhereLilvIsNotInstalled)
{
    const CLV2World::PlugInEntry* installed = World().FindPlugIn(std::string(kAmp));
    ASSERT_NE(installed, nullptr);
    // Copied by value, because `installed` points into the catalogue that is about to be unloaded
    // and must not be followed after that.
    const ComponentDescription amp = installed->description;
    struct MissingLilv {
        MissingLilv()
        {
            // The world goes first and the library after it, so that the next listing has to open
            // the library again, this time under a name that does not exist.
            CLV2World::Unload();
            LilvLibrary::LoadForTesting("liblilv-not-installed.so.0");
        }
        ~MissingLilv()
        {
            // Brings back the usual library name, then drops the empty world built in the meantime
            // so that the next use lists the plug-ins afresh. As a destructor it also runs when an
            // ASSERT leaves the test early, which keeps later tests unaffected.
            LilvLibrary::LoadForTesting(nullptr);
            CLV2World::Unload();
        }
    };
    {
        // Declared first in the block and so destroyed last: the manager and the plug-in below are
        // gone before the library is switched back.
        const MissingLilv missing;
        EXPECT_FALSE(LilvLibrary::IsAvailable());
        CAUPlugInManager manager;
        ASSERT_EQ(manager.Initialize(), 0);
        EXPECT_EQ(manager.GetNumOfEffects(), 0u);
        EXPECT_EQ(manager.GetNumOfSynths(), 0u);
        EXPECT_EQ(World().FindPlugIn(std::string(kAmp)), nullptr);
        const PlugInPtr plugIn(new CAUPlugIn);
        // The description was valid a moment ago, so this failure comes from the missing library
        // and not from a wrong identity.
        EXPECT_NE(plugIn->Load(amp, 44100.0f, 1), 0);
    }
    EXPECT_TRUE(LilvLibrary::IsAvailable());
    EXPECT_NE(World().FindPlugIn(std::string(kAmp)), nullptr);
}

TEST(LV2Manager, SplitsVendorAndPlugInNames)
{
    // The name is cut at the colon and the space after it is dropped. An empty vendor turns into
    // "Unknown" and an empty name into "Untitled". Without a colon neither part can be told, so
    // "Delay" on its own gives both defaults and the word itself is not kept.
    const std::pair<const char*, std::pair<const char*, const char*>> cases[] = {
        {"Acme: Delay", {"Acme", "Delay"}}, {"Acme:Delay", {"Acme", "Delay"}},
        {"Delay", {"Unknown", "Untitled"}}, {": Delay", {"Unknown", "Delay"}},
        {"Acme:", {"Acme", "Untitled"}},    {"Acme: ", {"Acme", "Untitled"}},
    };
    for (const auto& [full, expected] : cases) {
        Str255 vendor = {0}, name = {0};
        // The status is 0 for each of these, including those where a default had to stand in.
        EXPECT_EQ(CAUPlugInManager::GetVendorAndPluginNames(LStr255(full), vendor, name), 0);
        EXPECT_EQ(Text(vendor), expected.first) << full;
        EXPECT_EQ(Text(name), expected.second) << full;
    }
}

// ---- Loading and processing ------------------------------------------------------------------

TEST(LV2PlugIn, ADescriptionOfNoInstalledPlugInFailsToLoad)
{
    World();
    CAUPlugIn plugIn;
    ComponentDescription missing;
    // The type is a real one, and only the two hashes match nothing, so it is the lookup that has
    // to fail.
    missing.componentType = CLV2World::kTypeEffect;
    missing.componentSubType = 1;
    missing.componentManufacturer = 2;
    EXPECT_EQ(plugIn.Load(missing, 44100.0f, 1), 2415);
    EXPECT_FALSE(plugIn.IsLoaded());
    // Turning on a plug-in that never loaded must do no harm, and it must not make the processing
    // call below succeed.
    plugIn.DoTurnOn(1);
    float buffer[16] = {0};
    float* io[2] = {buffer, buffer};
    // Starts at 7 to show that a refused call sets the count to 0. A caller that reads only the
    // count then takes no samples from the buffer.
    std::uint32_t produced = 7;
    EXPECT_EQ(plugIn.ProcessAudioBuffers(0, io, io, 2, 16, &produced, 0, 44100.0f, 0),
              CAUPlugIn::kStatusProcessRefused);
    EXPECT_EQ(produced, 0u);
}

// A listed plug-in whose binary cannot be loaded (here: the amplifier's
// description naming a library that is not there) tells the user once and
// leaves the host without an instance.
TEST(LV2PlugIn, APlugInThatCannotBeInstantiatedTellsTheUser)
{
    World();
    const ScratchFolder folder("velmora-lv2-broken");
    const std::filesystem::path bundle = folder.Path() / "broken.lv2";
    std::filesystem::create_directories(bundle);
    // The stream is a temporary, so the file is written out and closed at the end of the
    // statement, before anything scans the folder.
    std::ofstream(bundle / "manifest.ttl")
        << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "<urn:velmora:test:broken> a lv2:Plugin ; lv2:binary <missing.so> ; rdfs:seeAlso <broken.ttl> .\n";
    std::ofstream(bundle / "broken.ttl")
        << "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
           "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "<urn:velmora:test:broken> a lv2:Plugin , lv2:AmplifierPlugin ; doap:name \"Broken\" ;\n"
           "  lv2:port [ a lv2:AudioPort , lv2:InputPort ; lv2:index 0 ; lv2:symbol \"in\" ; lv2:name \"In\" ] ,\n"
           "           [ a lv2:AudioPort , lv2:OutputPort ; lv2:index 1 ; lv2:symbol \"out\" ; lv2:name \"Out\" ] .\n";
    const StLV2SearchPath searchPath(folder.Path().string());
    // The entry is found although its binary does not exist: listing reads only the Turtle
    // descriptions, and the library is first needed when `Load` makes an instance.
    const CLV2World::PlugInEntry* entry = CLV2World::Get().FindPlugIn(std::string("urn:velmora:test:broken"));
    ASSERT_NE(entry, nullptr);

    ScriptedAlertPresenter alerts;
    // The presenter is global to the process and `alerts` lives on this stack frame, so the
    // previous one must be put back before the test ends. For that reason the lines in between use
    // EXPECT, which does not return early.
    AlertPresenter* previous = AlertPresenter::SetCurrent(&alerts);
    {
        // The block ends the plug-in's life while the scripted presenter is still in place, so an
        // alert raised on destruction would be counted too.
        const PlugInPtr plugIn(new CAUPlugIn);
        // The status tells the caller that the user has already seen a message, which is why
        // exactly one alert is expected below.
        EXPECT_EQ(plugIn->Load(entry->description, 44100.0f, 1), kStatusAlreadyReported);
        EXPECT_FALSE(plugIn->IsLoaded());
    }
    AlertPresenter::SetCurrent(previous);
    ASSERT_EQ(alerts.GetCount(), 1u);
    EXPECT_NE(alerts.GetLast().request.message.find("could not be loaded"), std::string::npos)
        << alerts.GetLast().request.message;
}

// The installed amplifier's binary in a bundle of its own, under a
// description whose gain port has the given range and default and which may
// add ports after the audio ones (from index 3). Empty where lv2-examples is
// not installed.
namespace {

// Returns the folder that holds the bundle, not the bundle itself, since an LV2 search path names
// the parents of bundles. `inGainRange` is Turtle text put inside the gain port's brackets, and
// `inMorePorts` is one or more further bracketed ports without a leading comma.
std::string WriteAmpBundle(const std::filesystem::path& inFolder, const std::string& inGainRange,
                           const std::string& inMorePorts = {})
{
    const std::filesystem::path binary = "/usr/lib/lv2/eg-amp.lv2/amp.so";
    if (!std::filesystem::exists(binary))
        return {};
    const std::filesystem::path bundle = inFolder / "amp.lv2";
    std::filesystem::create_directories(bundle);
    // `copy_file` throws if the target is already there, so each call needs a fresh folder.
    std::filesystem::copy_file(binary, bundle / "amp.so");
    // The bundle keeps the URI `kAmp` because the host asks the binary for a descriptor by URI.
    // Under another URI the copied library would offer no match and could not be instantiated.
    std::ofstream(bundle / "manifest.ttl")
        << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "<" << kAmp << "> a lv2:Plugin ; lv2:binary <amp.so> ; rdfs:seeAlso <amp.ttl> .\n";
    // The binary connects its ports by number, so gain, input and output must keep the indices 0,
    // 1 and 2 whatever else the description says. The comma between ports is written only when
    // there are more to follow.
    std::ofstream(bundle / "amp.ttl")
        << "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
           "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "<" << kAmp << "> a lv2:Plugin , lv2:AmplifierPlugin ; doap:name \"Odd Amp\" ;\n"
           "  lv2:port [ a lv2:ControlPort , lv2:InputPort ; lv2:index 0 ; lv2:symbol \"gain\" ;\n"
           "             lv2:name \"Gain\" ; " << inGainRange << " ] ,\n"
           "    [ a lv2:AudioPort , lv2:InputPort ; lv2:index 1 ; lv2:symbol \"in\" ; lv2:name \"In\" ] ,\n"
           "    [ a lv2:AudioPort , lv2:OutputPort ; lv2:index 2 ; lv2:symbol \"out\" ; lv2:name \"Out\" ]"
        << (inMorePorts.empty() ? "" : " ,\n    ") << inMorePorts << " .\n";
    return inFolder.string();
}

} // namespace

// Bundles whose plug-in description is missing or cut off are left out of
// the scan; a sound plug-in beside them is listed.
TEST(LV2World, APlugInWhoseDescriptionIsMissingOrCutOffIsNotListed)
{
    const ScratchFolder folder("velmora-lv2-incomplete");
    const std::string path = WriteAmpBundle(folder.Path(), "lv2:default 0.0 ; lv2:minimum -90.0 ; lv2:maximum 24.0");
    if (path.empty())
        GTEST_SKIP() << "lv2-examples is not installed";
    const std::string full = "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                             "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                             "<urn:velmora:test:cut> a lv2:Plugin , lv2:AmplifierPlugin ; doap:name \"Cut\" ;\n"
                             "  lv2:port [ a lv2:AudioPort , lv2:InputPort ; lv2:index 0 ; lv2:symbol \"in\" ] .\n";
    // Both bundles get a sound manifest, so the scan learns of both URIs. The file that the
    // manifest points to is then never written for "missing", and is written in part for "cut".
    for (const char* name : {"missing", "cut"}) {
        const std::filesystem::path bundle = folder.Path() / (std::string(name) + ".lv2");
        std::filesystem::create_directories(bundle);
        std::ofstream(bundle / "manifest.ttl")
            << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
               "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
               "<urn:velmora:test:" << name << "> a lv2:Plugin ; lv2:binary <amp.so> ; rdfs:seeAlso <"
            << name << ".ttl> .\n";
    }
    // "lv2:port [" is 10 characters long, so adding 12 keeps the text up to and including
    // "lv2:port [ a". The type and name before it are complete, but the port's bracket never
    // closes, which makes the file end in a Turtle syntax error.
    std::ofstream(folder.Path() / "cut.lv2" / "cut.ttl") << full.substr(0, full.find("lv2:port [") + 12);
    // The system's plug-ins are left out, as otherwise the count of exactly one below would depend
    // on what the machine has installed.
    const StLV2SearchPath searchPath(path, StLV2SearchPath::System::kLeftOut);
    EXPECT_NE(CLV2World::Get().FindPlugIn(std::string(kAmp)), nullptr);
    EXPECT_EQ(CLV2World::Get().FindPlugIn(std::string("urn:velmora:test:missing")), nullptr);
    EXPECT_EQ(CLV2World::Get().FindPlugIn(std::string("urn:velmora:test:cut")), nullptr);
    EXPECT_EQ(CLV2World::Get().GetPlugIns().size(), 1u);
}

// A latency report beyond belief, or below one frame, is taken as none: the
// dry path's delay line and the off-line tail would otherwise take gigabytes
// and hours. The amplifier never writes the latency output added to it, so
// the port reports its default.
TEST(LV2PlugIn, ALatencyReportBeyondBeliefIsTakenAsNone)
{
    struct Case {
        const char* reported;
        std::uint32_t latency;
    };
    // The upper limit itself is still accepted: 1048576.0 gives `kMaxLatency`, while 2.0e6 gives
    // 0. The values 1.0e12 and -8.0 do not fit an unsigned 32-bit integer at all, so they have to
    // be tested as floats before any conversion.
    for (const Case& c : {Case{"64.0", 64}, Case{"1048576.0", CAUPlugIn::kMaxLatency}, Case{"2.0e6", 0},
                          Case{"1.0e12", 0}, Case{"-8.0", 0}, Case{"0.5", 0}}) {
        const ScratchFolder folder("velmora-lv2-latency");
        // The sound gain range keeps the amplifier at its default of 0 dB, so the added latency
        // port is the only thing that changes from case to case.
        const std::string path = WriteAmpBundle(
            folder.Path(), "lv2:default 0.0 ; lv2:minimum -90.0 ; lv2:maximum 24.0",
            std::string("[ a lv2:ControlPort , lv2:OutputPort ; lv2:index 3 ; lv2:symbol \"latency\" ; "
                        "lv2:name \"Latency\" ; lv2:portProperty lv2:reportsLatency ; lv2:default ") +
                c.reported + " ]");
        if (path.empty())
            GTEST_SKIP() << "lv2-examples is not installed";
        const StLV2SearchPath searchPath(path, StLV2SearchPath::System::kLeftOut);
        PlugInPtr plugIn = Load(kAmp);
        ASSERT_NE(plugIn, nullptr) << c.reported;
        EXPECT_EQ(plugIn->GetIOLatency(), c.latency) << c.reported;
        const std::vector<float> input(256, 0.5f);
        // At 0 dB the gain factor is 10^0 = 1, so the constant 0.5 must come out exactly. This
        // shows that an odd latency report does not stop the plug-in from processing.
        const auto output = RunBlock(*plugIn, 256, 2, &input);
        EXPECT_EQ(output[0].back(), 0.5f) << c.reported; // the amplifier at 0 dB
    }
}

// A control whose minimum lies above its maximum gets its range turned
// round, and a default outside the range is brought to its nearer end: the
// plug-in starts inside its range and the generic view's slider shows the
// value where it is.
TEST(LV2PlugIn, ARangeUpsideDownOrADefaultOutsideItIsMadeSound)
{
    struct Case {
        const char* range;
        float minimum, maximum, value;
    };
    // The fourth case fixes the order of the two repairs. The range 24 to -90 is turned round
    // first, and only then is the default of 6 compared with it and kept. Checked against the
    // reversed range, 6 would lie outside and be moved to one of the ends.
    for (const Case& c : {Case{"lv2:default -6.0 ; lv2:minimum 24.0 ; lv2:maximum -90.0", -90.0f, 24.0f, -6.0f},
                          Case{"lv2:default 50.0 ; lv2:minimum -90.0 ; lv2:maximum 24.0", -90.0f, 24.0f, 24.0f},
                          Case{"lv2:default -200.0 ; lv2:minimum -90.0 ; lv2:maximum 24.0", -90.0f, 24.0f, -90.0f},
                          Case{"lv2:default 6.0 ; lv2:minimum 24.0 ; lv2:maximum -90.0", -90.0f, 24.0f, 6.0f}}) {
        const ScratchFolder folder("velmora-lv2-range");
        const std::string path = WriteAmpBundle(folder.Path(), c.range);
        if (path.empty())
            GTEST_SKIP() << "lv2-examples is not installed";
        const StLV2SearchPath searchPath(path, StLV2SearchPath::System::kLeftOut);
        PlugInPtr plugIn = Load(kAmp);
        ASSERT_NE(plugIn, nullptr) << c.range;
        AUParameterInfo info;
        ASSERT_EQ(plugIn->GetParameterInfo(0, &info), 0);
        EXPECT_EQ(info.minValue, c.minimum) << c.range;
        EXPECT_EQ(info.maxValue, c.maximum) << c.range;
        // The repaired default is what the parameter info reports, and the line after next checks
        // that the running value starts there as well.
        EXPECT_EQ(info.defaultValue, c.value) << c.range;
        EXPECT_EQ(plugIn->GetAUParameterValue(0), c.value) << c.range;
        // The slider's place and the value it sets agree.
        ASSERT_EQ(plugIn->DoSetParameterValue(0, 0.25f), 0);
        // In numbers: the range is 24 - (-90) = 114 wide, so 0.25 sets -90 + 28.5 = -61.5 dB, and
        // reading the place back gives 0.25 again. The second tolerance is wider because a float
        // near 61 has coarser steps than one near 0.25.
        EXPECT_NEAR(plugIn->GetParameterValue(0), 0.25f, 1e-6f) << c.range;
        EXPECT_NEAR(plugIn->GetAUParameterValue(0), -90.0f + 0.25f * 114.0f, 1e-3f) << c.range;
    }
}

TEST(LV2PlugIn, ChannelsFollowTheAudioPorts)
{
    struct Case {
        const char* uri;
        std::uint32_t channels;
    };
    // The count is what the host offers, not always the number of ports. The sampler has a single
    // output and Fifths has no audio ports, yet both are expected to report two channels in and
    // out.
    for (const Case& c : {Case{kAmp, 1}, Case{kDelay, 2}, Case{kJX10, 2}, Case{kSampler, 2}, Case{kFifths, 2}}) {
        PlugInPtr plugIn = Load(c.uri);
        ASSERT_NE(plugIn, nullptr) << c.uri;
        EXPECT_EQ(plugIn->GetNumOfInputs(), c.channels) << c.uri;
        EXPECT_EQ(plugIn->GetNumOfOutputs(), c.channels) << c.uri;
        EXPECT_EQ(plugIn->GetIOLatency(), 0u);
    }
}

// A mono unit in a stereo chain or on a stereo file: the left channel goes
// in and the unit's output comes out of both channels.
TEST(LV2PlugIn, AMonoPlugInTakesTwoChannels)
{
    PlugInPtr amp = Load(kAmp);
    ASSERT_NE(amp, nullptr);
    ASSERT_EQ(amp->GetNumOfInputs(), 1u);
    amp->DoTurnOn(1);
    SetControl(*amp, "gain", -6.0f);
    // About 0.501, so the left input of 0.5 should come out as about 0.2506.
    const float gain = std::pow(10.0f, -6.0f / 20.0f);
    constexpr std::uint32_t kFrames = 256;
    // The channels differ on purpose. Output made from the right channel would be about 0.125 and
    // from the average of both about 0.188, each far outside the tolerance below.
    std::vector<float> left(kFrames, 0.5f), right(kFrames, 0.25f);
    std::array<std::vector<float>, 2> output{std::vector<float>(kFrames), std::vector<float>(kFrames)};
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {output[0].data(), output[1].data()};
    for (int block = 0; block < 4; ++block) { // past any smoothing of the gain
        std::uint32_t produced = 0;
        ASSERT_EQ(amp->ProcessAudioBuffers(0, in, out, 2, kFrames, &produced, 0, 44100.0f, 0), 0);
        ASSERT_EQ(produced, kFrames);
    }
    for (std::size_t c = 0; c < 2; ++c)
        EXPECT_NEAR(output[c][kFrames - 1], 0.5f * gain, 1e-5f) << c;
}

// The host's output equals lilv's own lv2apply on the same float file, at
// any block size.
TEST(LV2PlugIn, OutputIsBitIdenticalToLv2apply)
{
    const ScratchFolder folder("velmora-lv2-apply");
    for (const ApplyCase& c : kApplyCases) {
        Audio in, expected;
        // The reference is made once for each case and then compared with every block size. A case
        // that cannot be prepared skips the test instead of failing it.
        if (!MakeReference(c, folder.Path(), in, expected))
            GTEST_SKIP() << "sox failed";
        // A block of 1 puts a boundary between all samples, 1000 is not a power of two, and 8192
        // is a large block. State that is lost or applied twice at a boundary shows up as a
        // difference.
        for (std::uint32_t block : {1u, 64u, 256u, 1000u, 8192u}) {
            // A new instance for each size, because what one run leaves in a plug-in, such as the
            // contents of a delay line, would colour the next.
            PlugInPtr plugIn = Load(c.uri);
            ASSERT_NE(plugIn, nullptr);
            SetControl(*plugIn, c.symbol, c.value);
            const Audio out = Process(*plugIn, in, block);
            // `memcmp` compares bits and is stricter than `==` on floats: it also tells negative
            // zero from zero.
            for (int ch = 0; ch < c.channels; ++ch)
                EXPECT_EQ(0, std::memcmp(out.channels[ch].data(), expected.channels[ch].data(),
                                         in.Frames() * sizeof(float)))
                    << c.uri << " channel " << ch << " block " << block;
        }
    }
}

// ---- MIDI through the loopback network -------------------------------------------------------

class LV2MidiTest : public LoopbackClientTest {
protected:
    void SetUp() override
    {
        LoopbackClientTest::SetUp();
        // The tests render a block straight after `Send` without waiting, so delivery must not be
        // left to another thread.
        CLoopbackMidiNetwork::SetSynchronous(true);
        mSource = CLoopbackMidiNetwork::AddSource("Keys", "Out");
    }
    void Send(std::initializer_list<std::uint8_t> inBytes)
    {
        const std::vector<std::uint8_t> bytes(inBytes);
        CLoopbackMidiNetwork::SendFromSource(mSource, bytes.data(), bytes.size());
    }
    std::uint32_t mSource = 0;
};

TEST_F(LV2MidiTest, MidiGatePassesItsInputOnlyWhileANoteIsHeld)
{
    PlugInPtr plugIn = Load(kMidiGate);
    ASSERT_NE(plugIn, nullptr);
    ASSERT_TRUE(plugIn->ItWantsMidi());
    // The plug-in has to be signed on before the first `Send`, or the note would not reach it.
    // Each of these tests signs off again before its plug-in is destroyed.
    ASSERT_EQ(plugIn->SignToMIDIIn(), 0);
    std::vector<float> input(128);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = std::sin(static_cast<float>(i) * 0.1f) * 0.5f;
    // The first block runs before any note, so the gate must begin closed.
    EXPECT_TRUE(AllZero(RunBlock(*plugIn, 128, 1, &input)[0]));
    Send({0x90, 60, 100});
    // Equality over the whole block, without tolerance, means that the gate is open from the
    // block's start and applies no gain of its own.
    EXPECT_EQ(RunBlock(*plugIn, 128, 1, &input)[0], input);
    // No event arrives for this block, so it passes only if the held note is remembered from one
    // block to the next.
    EXPECT_EQ(RunBlock(*plugIn, 128, 1, &input)[0], input);
    Send({0x90, 60, 0}); // a note-on of velocity 0 is a note-off
    EXPECT_TRUE(AllZero(RunBlock(*plugIn, 128, 1, &input)[0]));
    ASSERT_EQ(plugIn->UnsignToMIDIIn(), 0);
}

TEST_F(LV2MidiTest, SamplerPlaysItsDefaultSampleAfterANoteOn)
{
    PlugInPtr plugIn = Load(kSampler);
    ASSERT_NE(plugIn, nullptr);
    // The file the plug-in itself plays by default, read separately as the reference.
    const Audio click = ReadFile("/usr/lib/lv2/eg-sampler.lv2/click.wav");
    ASSERT_FALSE(click.channels.empty());
    ASSERT_EQ(plugIn->SignToMIDIIn(), 0);
    // Also shows that nothing sounds before the note, so what is measured below must come from it.
    EXPECT_TRUE(AllZero(RunBlock(*plugIn, 256, 1)[0]));
    Send({0x90, 60, 127});
    // Its one output is fed to both channels of a stereo mix.
    const auto frames = static_cast<std::uint32_t>(click.Frames());
    const auto both = RunBlock(*plugIn, frames, 2);
    EXPECT_EQ(both[1], both[0]);
    const std::vector<float>& played = both[0];
    const std::vector<float>& reference = click.channels[0];
    // The normalised correlation of output and file at no time shift. A change of level does not
    // matter, since half the file gives 1.0 just as the file does, but a different waveform or a
    // late start lowers it. The sums are in double to keep the rounding error small.
    double xy = 0.0, xx = 0.0, yy = 0.0;
    for (std::uint32_t i = 0; i < frames; ++i) {
        xy += static_cast<double>(played[i]) * reference[i];
        xx += static_cast<double>(played[i]) * played[i];
        yy += static_cast<double>(reference[i]) * reference[i];
    }
    // Needed before the division: for silent output both sums would be 0 and the quotient would
    // not be a number.
    ASSERT_GT(xx, 0.0);
    EXPECT_GT(xy / std::sqrt(xx * yy), 0.99);
    ASSERT_EQ(plugIn->UnsignToMIDIIn(), 0);
}

TEST_F(LV2MidiTest, JX10IsSilentUntilANoteOn)
{
    PlugInPtr plugIn = Load(kJX10);
    ASSERT_NE(plugIn, nullptr);
    ASSERT_EQ(plugIn->SignToMIDIIn(), 0);
    auto silent = RunBlock(*plugIn, 1024, 2);
    // Exactly zero, not merely quiet: without a note the synthesiser must add nothing to a mix.
    EXPECT_EQ(RMS(silent[0].data(), 1024), 0.0);
    Send({0x90, 57, 110});
    RunBlock(*plugIn, 1024, 2); // attack
    auto played = RunBlock(*plugIn, 4096, 2);
    // A level of -40 dB is an RMS of 0.01. The bound is low because the test asks whether the note
    // sounds, not how loud the preset is. The block before it is thrown away so that a slow attack
    // does not pull the level down.
    const double rms = RMS(played[0].data(), played[0].size());
    EXPECT_GT(20.0 * std::log10(rms), -40.0);
    ASSERT_EQ(plugIn->UnsignToMIDIIn(), 0);
}

// Kars asks for the options interface and gives one mono output: a note
// through the loopback input sounds.
TEST_F(LV2MidiTest, KarsSoundsANoteFromTheMidiInput)
{
    PlugInPtr plugIn = Load("http://distrho.sf.net/plugins/Kars");
    if (plugIn == nullptr)
        GTEST_SKIP() << "Kars (LV2) is not installed";
    ASSERT_TRUE(plugIn->ItWantsMidi());
    ASSERT_EQ(plugIn->SignToMIDIIn(), 0);
    EXPECT_EQ(RMS(RunBlock(*plugIn, 1024, 2)[0].data(), 1024), 0.0);
    Send({0x90, 57, 110});
    // Two channels are requested from a plug-in with one output, and each must reach the level,
    // which fails if the second is left silent.
    auto played = RunBlock(*plugIn, 4096, 2);
    for (const std::vector<float>& channel : played)
        EXPECT_GT(20.0 * std::log10(RMS(channel.data(), channel.size())), -40.0);
    ASSERT_EQ(plugIn->UnsignToMIDIIn(), 0);
}

TEST_F(LV2MidiTest, FifthsAddsTheFifthToEveryNote)
{
    PlugInPtr plugIn = Load(kFifths);
    ASSERT_NE(plugIn, nullptr);
    ASSERT_EQ(plugIn->SignToMIDIIn(), 0);
    Send({0x90, 60, 90});
    RunBlock(*plugIn, 64, 2);
    // Read straight after the block, since the sequence holds the MIDI output of the block just
    // run.
    const LV2_Atom_Sequence* sequence = plugIn->GetOutputSequence();
    ASSERT_NE(sequence, nullptr);
    std::vector<std::vector<std::uint8_t>> events;
    LV2_ATOM_SEQUENCE_FOREACH (sequence, event) {
        // In an LV2 sequence the message bytes follow the event header directly, so `event + 1` is
        // the first of them. `body.size` counts these bytes alone, without the header or padding.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(event + 1);
        events.emplace_back(bytes, bytes + event->body.size);
    }
    // A fifth is seven semitones, so 60 brings 67 with the same status and velocity. The order
    // matters too: the played note comes before the added one.
    const std::vector<std::vector<std::uint8_t>> expected{{0x90, 60, 90}, {0x90, 67, 90}};
    EXPECT_EQ(events, expected);
    ASSERT_EQ(plugIn->UnsignToMIDIIn(), 0);
}

// A plug-in without audio ports (here a MIDI effect) in an audio chain or
// applied to a file leaves the audio as it was, each channel its own.
TEST(LV2PlugIn, APlugInWithoutAudioOutputsPassesTheAudioOn)
{
    PlugInPtr plugIn = Load(kFifths);
    ASSERT_NE(plugIn, nullptr);
    constexpr std::uint32_t kFrames = 128;
    for (std::uint16_t channels : {1, 2}) {
        // Different values for left and right, so that one channel copied into both, or the two
        // swapped, would be noticed.
        std::vector<float> left(kFrames, 0.5f), right(kFrames, -0.25f);
        std::array<std::vector<float>, 2> output{std::vector<float>(kFrames), std::vector<float>(kFrames)};
        float* in[2] = {left.data(), right.data()};
        float* out[2] = {output[0].data(), output[1].data()};
        std::uint32_t produced = 0;
        ASSERT_EQ(plugIn->ProcessAudioBuffers(0, in, out, channels, kFrames, &produced, 0, 44100.0f, 0), 0);
        ASSERT_EQ(produced, kFrames);
        // Exact equality: the audio must be passed on untouched, without a gain or a detour that
        // rounds.
        EXPECT_EQ(output[0], left) << channels;
        if (channels == 2) {
            EXPECT_EQ(output[1], right);
        }
    }
}

TEST(LV2PlugInMidi, PacketsThatDoNotStartWithAStatusByteAreDroppedAndOffsetsStayInTheBlock)
{
    PlugInPtr plugIn = Load(kFifths);
    ASSERT_NE(plugIn, nullptr);
    // The setting is static and applies to all plug-ins. It is switched off again right after the
    // block below, before the first ASSERT that could leave the test.
    CAUPlugIn::SetAUDispatchTimeStamp(true);
    RunBlock(*plugIn, 16, 2); // sets the last dispatch time
    // The first byte, 60, is below 0x80 and therefore a data byte, so the packet has no status
    // that could say what it means.
    MIDIPacket data = Packet({60, 90});
    // Hands the packet straight to the plug-in without the loopback network, so the test decides
    // when it arrives in relation to the blocks.
    plugIn->DoCommand(110, &data);
    MIDIPacket late = Packet({0x90, 62, 80});
    plugIn->DoCommand(110, &late);
    // A stamp far past the block would give an offset past its end.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    RunBlock(*plugIn, 16, 2);
    CAUPlugIn::SetAUDispatchTimeStamp(false);
    std::vector<std::pair<std::int64_t, std::uint8_t>> events;
    LV2_ATOM_SEQUENCE_FOREACH (plugIn->GetOutputSequence(), event)
        events.emplace_back(event->time.frames, reinterpret_cast<const std::uint8_t*>(event + 1)[1]);
    // Two and not more: the note 62 and its fifth 69, both from the second packet. Anything beyond
    // that would come from the packet that should have been dropped.
    ASSERT_EQ(events.size(), 2u);
    for (const auto& [frames, note] : events) {
        EXPECT_GE(frames, 0);
        EXPECT_LE(frames, 15);
    }
    EXPECT_EQ(events[0].second, 62);
    EXPECT_EQ(events[1].second, 69);
}

// ---- Parameters ---------------------------------------------------------------------------------

TEST(LV2PlugIn, ParametersFollowThePortProperties)
{
    PlugInPtr amp = Load(kAmp);
    ASSERT_NE(amp, nullptr);
    // Only the gain counts as a parameter; the amplifier's two audio ports do not.
    ASSERT_EQ(amp->GetNumOfParameters(), 1u);
    Str255 text = {0};
    EXPECT_EQ(amp->GetParameterName(0, text), 0);
    EXPECT_EQ(Text(text), "Gain");
    EXPECT_EQ(amp->GetParameterLabel(0, text), 0);
    EXPECT_EQ(Text(text), "dB");
    // An index out of range returns an error but still fills the text, so a view that ignores the
    // status shows " - " and not the label of the previous parameter.
    EXPECT_EQ(amp->GetParameterLabel(1, text), CAUPlugIn::kStatusParameterRange);
    EXPECT_EQ(Text(text), " - ");
    // `SetControl` works in the port's own unit and the display shows that unit too, not the 0 to
    // 1 place that `DoSetParameterValue` takes.
    SetControl(*amp, "gain", 12.5f);
    EXPECT_EQ(amp->GetParameterDisplay(0, text), 0);
    EXPECT_EQ(Text(text), "12.5000");
    EXPECT_EQ(amp->DoSetParameterValue(1, 0.5f), CAUPlugIn::kStatusParameterRange);
    EXPECT_FALSE(amp->IsBooleanParameter(0));

    // This plug-in and the next two are optional: if one is not installed, only its own checks are
    // left out and the rest of the test still counts.
    if (PlugInPtr kars = Load("http://distrho.sf.net/plugins/Kars"); kars != nullptr) {
        const std::int32_t sustain = ParameterOf(*kars, "sustain");
        ASSERT_GE(sustain, 0);
        EXPECT_TRUE(kars->IsBooleanParameter(static_cast<std::uint32_t>(sustain)));
        EXPECT_EQ(kars->GetParameterLabel(static_cast<std::uint32_t>(sustain), text), 0);
        EXPECT_EQ(Text(text), "T/F");
    }
    if (PlugInPtr nekobi = Load("http://distrho.sf.net/plugins/Nekobi"); nekobi != nullptr) {
        const std::int32_t waveform = ParameterOf(*nekobi, "waveform");
        ASSERT_GE(waveform, 0);
        const auto index = static_cast<std::uint32_t>(waveform);
        EXPECT_TRUE(nekobi->IsIndexedParameter(index));
        std::vector<std::string> strings;
        EXPECT_EQ(nekobi->GetParameterValueStrings(index, &strings), 0);
        EXPECT_EQ(strings, (std::vector<std::string>{"Square", "Triangle"}));
        // The place 0.8 matches neither of the two choices. It must end at 1.0, the nearer one,
        // because a value in between would stand for no waveform.
        EXPECT_EQ(nekobi->DoSetParameterValue(waveform, 0.8f), 0);
        EXPECT_EQ(nekobi->GetAUParameterValue(index), 1.0f);
    }
    if (PlugInPtr bars = Load("http://distrho.sf.net/plugins/glBars"); bars != nullptr) {
        const auto speed = static_cast<std::uint32_t>(ParameterOf(*bars, "speed"));
        AUParameterInfo info;
        // For a range of 1 to 100 the middle would be 10, as 1 to 10 is the same ratio as 10 to
        // 100, where a linear scale would give 50.5. The last check goes the opposite way and must
        // arrive at 0.5 again.
        ASSERT_EQ(bars->GetParameterInfo(speed, &info), 0);
        // A logarithmic port: the middle of the range is the geometric mean.
        EXPECT_NEAR(bars->AUParameterValueFromLinear(0.5f, speed),
                    std::sqrt(info.minValue * info.maxValue), 1e-6);
        EXPECT_NEAR(bars->AUParameterValueToLinear(std::sqrt(info.minValue * info.maxValue), speed), 0.5f, 1e-6);
    }
}

// ---- Programs ------------------------------------------------------------------------------------

namespace {

// Every preset's control values from the plug-in's preset file, as serdi
// reads it: preset URI → symbol → value.
std::map<std::string, std::map<std::string, float>> PresetValues(const std::string& inTurtleFile)
{
    std::map<std::string, std::map<std::string, float>> values;
    std::map<std::string, std::string> portOf;    // blank node → preset
    std::map<std::string, std::string> symbolOf;  // blank node → symbol
    std::map<std::string, float> valueOf;         // blank node → value
    std::istringstream lines(Output("serdi -i turtle -o ntriples " + inTurtleFile));
    std::string line;
    // Takes what stands between the first two quotation marks, so "0.5"^^<type> gives 0.5 and the
    // type is dropped. Escaped quotes are not handled, which is enough for symbols and numbers.
    auto literal = [](const std::string& inObject) {
        const std::size_t start = inObject.find('"');
        return inObject.substr(start + 1, inObject.find('"', start + 1) - start - 1);
    };
    while (std::getline(lines, line)) {
        std::istringstream triple(line);
        std::string subject, predicate, object;
        // N-Triples has one triple to a line. The first two parts hold no spaces, but a literal
        // may, so the object is read as the whole rest of the line, including the space before it
        // and the full stop at the end.
        triple >> subject >> predicate;
        std::getline(triple, object);
        // With the object " _:b0 ." the next space is at position 5, so four characters from
        // position 1 give "_:b0". The subject loses its first and last character, the angle
        // brackets, to match the plain URIs that `GetPresetURI` returns.
        if (predicate == "<http://lv2plug.in/ns/lv2core#port>")
            portOf[object.substr(1, object.find(' ', 1) - 1)] = subject.substr(1, subject.size() - 2);
        else if (predicate == "<http://lv2plug.in/ns/lv2core#symbol>")
            symbolOf[subject] = literal(object);
        else if (predicate == "<http://lv2plug.in/ns/ext/presets#value>")
            valueOf[subject] = std::stof(literal(object));
    }
    // The lookups by `[]` never fail: a node without a value would enter as 0. Callers that
    // compare the number of symbols or look one up by name notice a port that is absent.
    for (const auto& [node, preset] : portOf)
        values[preset][symbolOf[node]] = valueOf[node];
    return values;
}

} // namespace

TEST(LV2PlugIn, JX10ProgramsAreItsPresets)
{
    PlugInPtr plugIn = Load(kJX10);
    ASSERT_NE(plugIn, nullptr);
    // Names as lv2info lists them.
    std::istringstream info(Output(std::string("LV2_PATH=/usr/lib/lv2 lv2info ") + kJX10));
    std::vector<std::string> listed;
    std::string line;
    // The names are the lines between the "Presets:" heading and the next blank line. The heading
    // itself is passed over by `continue`, and the indentation is cut off each name.
    bool inPresets = false;
    while (std::getline(info, line)) {
        if (line.find("Presets:") != std::string::npos) {
            inPresets = true;
            continue;
        }
        if (inPresets && line.find_first_not_of(" \t") == std::string::npos)
            break;
        if (inPresets)
            listed.push_back(line.substr(line.find_first_not_of(" \t")));
    }
    // An empty list is a failure and not a skip, since the comparisons below would otherwise have
    // nothing to compare.
    ASSERT_FALSE(listed.empty());
    ASSERT_EQ(plugIn->GetNumOfPrograms(), listed.size());
    std::vector<std::string> names;
    for (std::uint32_t k = 0; k < plugIn->GetNumOfPrograms(); ++k) {
        Str255 name = {0};
        ASSERT_EQ(plugIn->GetProgramName(k, name), 0);
        names.push_back(Text(name));
    }
    // lilv keeps related resources in no stable order: the programs are in
    // the order of their URIs, lv2info's in whatever order its run gives.
    std::vector<std::string> sortedNames = names, sortedListed = listed;
    std::sort(sortedNames.begin(), sortedNames.end());
    std::sort(sortedListed.begin(), sortedListed.end());
    EXPECT_EQ(sortedNames, sortedListed);
    // Strictly less, so the order is not only ascending but also free of a preset listed twice.
    for (std::uint32_t k = 1; k < plugIn->GetNumOfPrograms(); ++k)
        EXPECT_LT(plugIn->GetPresetURI(k - 1), plugIn->GetPresetURI(k));

    const auto presets = PresetValues("/usr/lib/lv2/mda.lv2/JX10-presets.ttl");
    ASSERT_EQ(presets.size(), listed.size());
    // The first, one from the middle and the last program. After each, all parameters are
    // compared, so a control left over from the program before would be found.
    for (std::uint32_t k : {0u, 7u, static_cast<std::uint32_t>(listed.size() - 1)}) {
        ASSERT_EQ(plugIn->DoSetCurrentProgram(k), 0);
        EXPECT_EQ(plugIn->GetCurrentProgram(), k);
        // Looked up by the URI of the program, not by its position, because the map's order is no
        // proof of the host's order.
        const auto& values = presets.at(plugIn->GetPresetURI(k));
        // With equal sizes, and each parameter symbol found by `at` below, the preset sets every
        // parameter and names none that the plug-in lacks.
        ASSERT_EQ(values.size(), plugIn->GetNumOfParameters());
        for (std::uint32_t i = 0; i < plugIn->GetNumOfParameters(); ++i)
            EXPECT_EQ(plugIn->GetAUParameterValue(i), values.at(plugIn->GetParameterSymbol(i)))
                << names[k] << " " << plugIn->GetParameterSymbol(i);
    }
    // Programs are zero-based, so the number of presets is the first index past the end.
    EXPECT_EQ(plugIn->DoSetCurrentProgram(static_cast<std::uint32_t>(listed.size())), CAUPlugIn::kStatusPresetRange);

    // Without presets: one program of the default name; choosing it changes
    // nothing.
    PlugInPtr amp = Load(kAmp);
    ASSERT_NE(amp, nullptr);
    EXPECT_EQ(amp->GetNumOfPrograms(), 1u);
    // Set away from a round default beforehand, so that a program change which reset the controls
    // would be seen.
    SetControl(*amp, "gain", 3.0f);
    EXPECT_EQ(amp->DoSetCurrentProgram(0), 0);
    EXPECT_EQ(amp->GetAUParameterValue(0), 3.0f);
}

TEST(LV2PlugIn, AFreshPlugInPlaysTheProgramItShows)
{
    // Plug-ins whose first preset differs from their port defaults.
    const struct {
        const char* uri;
        const char* presets;
    } cases[] = {{"http://drobilla.net/plugins/mda/ThruZero", "/usr/lib/lv2/mda.lv2/ThruZero-presets.ttl"},
                 {"http://drobilla.net/plugins/mda/Leslie", "/usr/lib/lv2/mda.lv2/Leslie-presets.ttl"},
                 {kJX10, "/usr/lib/lv2/mda.lv2/JX10-presets.ttl"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        PlugInPtr plugIn = Load(c.uri);
        ASSERT_NE(plugIn, nullptr);
        ASSERT_GT(plugIn->GetAUNumOfPrograms(), 1u);
        // Nothing has been chosen since loading, so the program shown is the first, and the values
        // compared below must have been applied by `Load`.
        EXPECT_EQ(plugIn->GetCurrentProgram(), 0u);
        const auto presets = PresetValues(c.presets);
        const auto& values = presets.at(plugIn->GetPresetURI(0));
        // Guards the test itself. If the first preset had the same values as the port defaults, a
        // host that shows program 0 without ever applying it would pass as well, so at least one
        // parameter must differ.
        bool differs = false;
        for (std::uint32_t i = 0; i < plugIn->GetNumOfParameters(); ++i) {
            const std::string symbol = plugIn->GetParameterSymbol(i);
            AUParameterInfo info;
            ASSERT_EQ(plugIn->GetParameterInfo(i, &info), 0);
            // Checked before `at`, so that a missing symbol is reported by name as a failed test
            // and not as an exception.
            ASSERT_EQ(values.count(symbol), 1u) << symbol;
            differs = differs || values.at(symbol) != info.defaultValue;
            EXPECT_EQ(plugIn->GetAUParameterValue(i), values.at(symbol)) << symbol;
        }
        EXPECT_TRUE(differs) << "the first preset is not just the defaults";
    }
}
