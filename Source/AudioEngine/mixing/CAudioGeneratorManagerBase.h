#pragma once
// What the audio engine asks of the document manager: the mapping between bus
// IDs and mixes, and the modified mark of the document that owns a generator.
// The document manager of the application implements it and installs itself
// as the single instance while it lives; tests install small stand-ins.
// Without an installed manager the engine has the master bus only and marks
// no document. Main thread only.

#include <cstdint>
#include <string>

#include "MacTypes.h"

class CAudioManager;

// Commands of the document manager: mark the document whose unique ID the
// parameter (std::int32_t*) points to as modified or as saved.
constexpr std::int32_t kAGMgrCmdSetDocumentModified = 528;
constexpr std::int32_t kAGMgrCmdSetDocumentSaved = 529;

class CAudioGeneratorManagerBase {
public:
    virtual ~CAudioGeneratorManagerBase();

    // The installed document manager, or none.
    static CAudioGeneratorManagerBase* GetAudioGeneratorManager();
    // Installs (or with null removes) the single instance; answers the
    // previous one.
    static CAudioGeneratorManagerBase* SetAudioGeneratorManager(CAudioGeneratorManagerBase* inManager);

    // 0 for the master mix and for a mix that is no bus, n for the mix of aux
    // bus n. Throws 'nilP' for a missing mix.
    virtual std::int32_t GetAudioBusByAudioManager(CAudioManager* inMix) = 0;
    // Bus 0 the master mix, bus n the mix of aux bus n. Throws 'nilP' for a
    // bus that does not exist.
    virtual CAudioManager* GetAudioManagerByBusID(std::int32_t inBusID) = 0;
    // The document manager's command entry (528, 529 and its others).
    virtual OSStatus DoCommand(std::int32_t inCommand, void* inParam) = 0;
    // The number of aux busses (bus 1 to the count); none by default.
    virtual std::uint32_t GetNumOfAuxAudioBusses() { return 0; }
    // The name a bus shows in the bus menus; empty when it has none.
    virtual std::string GetAudioBusDescriptor(std::int32_t /*inBusID*/) { return {}; }
};
