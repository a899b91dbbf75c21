#pragma once
// CLV2World: the one lilv world of the program, loaded on first use from the
// LV2 search path (LV2_PATH, else lilv's default folders), and what every
// hosted LV2 plug-in shares: the URID map and unmap, the host's options
// (sample rate and block lengths), the log, and the catalogue of installed
// plug-ins with the component identity the rest of the program stores.
//
// A plug-in's identity is five words as for any plug-in component: type
// ('aumu' instrument, 'aumf' MIDI effect, 'aufx' effect), subtype (32-bit
// FNV-1a of its URI), manufacturer (the same of the URI's host part), flags
// and mask 0, so a stored identity names the same plug-in on any machine.
//
// The world and its catalogue are used on the main thread; the URID map may
// be called from any thread (plug-ins map in their own threads).

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include "CMacOSUtilities.h"

class CLV2World {
public:
    static constexpr OSType kTypeEffect = TypeCode("aufx");
    static constexpr OSType kTypeMusicEffect = TypeCode("aumf");
    static constexpr OSType kTypeInstrument = TypeCode("aumu");
    static constexpr std::uint32_t kMaxBlock = 8192;

    // One installed plug-in as the scan found it.
    struct PlugInEntry {
        ComponentDescription description;
        std::string uri;
        std::string listName; // "Vendor: Name"
        const LilvPlugin* plugin = nullptr;
    };

    // The world, loaded (and scanned) on the first call.
    static CLV2World& Get();
    // Drops the world and loads it again (the search path may have changed);
    // only while no host holds a plug-in of it.
    static void Reload();
    // Drops the world; the next use loads it from the search path of then.
    // Only while no host holds a plug-in of it.
    static void Unload();

    // Told of each plug-in while the catalogue is built (reading a plug-in's
    // description can take a while): its name, how many are done before it
    // and how many there are; once more with all done at the end. None by
    // default.
    using ScanProgress = std::function<void(const std::string& inName, std::size_t inDone, std::size_t inTotal)>;
    static void SetScanProgress(ScanProgress inProgress);

    LilvWorld* GetWorld() const { return mWorld; }
    const std::vector<PlugInEntry>& GetPlugIns() const { return mPlugIns; }
    // The first catalogued plug-in whose type, subtype and manufacturer equal
    // the given ones; null when none does.
    const PlugInEntry* FindPlugIn(const ComponentDescription& inDescription) const;
    const PlugInEntry* FindPlugIn(const std::string& inURI) const;

    // 32-bit FNV-1a of a text, and the host part of a URI (the text between
    // "://" and the next '/', else the whole URI).
    static std::uint32_t HashFNV1a(const std::string& inText);
    // Whether a state's Turtle text (from outside: a preset or project file)
    // has the shape lilv reads without harm: it parses, it holds exactly one
    // preset, that preset applies to inPlugInURI, and each of its port values
    // has one symbol and one value. lilv itself trusts all of this.
    static bool IsWellFormedState(const std::string& inText, const std::string& inPlugInURI);
    static std::string URIHost(const std::string& inURI);
    // The text of a node lilv handed over (empty for none), which it frees.
    static std::string TakeNodeText(LilvNode* inNode);

    // ---- URIDs ----------------------------------------------------------------
    std::uint32_t Map(const char* inURI);
    const char* Unmap(std::uint32_t inURID);
    struct URIDs {
        std::uint32_t atomSequence, atomChunk, atomFloat, atomInt, atomPath, atomURID, midiEvent, sampleRate,
            minBlock, maxBlock, nominalBlock, timeFrame;
    };
    const URIDs& GetURIDs() const { return mURIDs; }

    LV2_URID_Map* GetURIDMap() { return &mMapFeature; }
    LV2_URID_Unmap* GetURIDUnmap() { return &mUnmapFeature; }
    // The host's options for one instance (sample rate; block lengths 1 to
    // 8192, nominal 8192), ending with the empty entry; inSampleRate must
    // outlive the options.
    static constexpr std::size_t kOptionCount = 5;
    void FillOptions(LV2_Options_Option* outOptions, const float* inSampleRate) const;

    // Nodes used by the hosts.
    struct Nodes {
        LilvNode *audioPort, *controlPort, *cvPort, *atomPort, *eventPort, *inputPort, *outputPort,
            *midiEvent, *instrumentClass, *toggled, *enumeration, *integer, *logarithmic, *unit, *preset,
            *rdfsLabel, *x11UI, *reportsLatency, *workerInterface, *sampleRate, *maintainer, *foafName,
            *project, *connectionOptional;
    };
    const Nodes& GetNodes() const { return mNodes; }

    ~CLV2World();
    CLV2World(const CLV2World&) = delete;
    CLV2World& operator=(const CLV2World&) = delete;

private:
    CLV2World();
    void Scan();
    std::string AuthorName(const LilvPlugin* inPlugIn) const;

    LilvWorld* mWorld = nullptr;
    std::vector<PlugInEntry> mPlugIns;
    Nodes mNodes{};
    URIDs mURIDs{};

    std::mutex mMapMutex;
    std::unordered_map<std::string, std::uint32_t> mURIToID;
    std::deque<std::string> mIDToURI;
    LV2_URID_Map mMapFeature{};
    LV2_URID_Unmap mUnmapFeature{};
};
