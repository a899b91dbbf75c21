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

class CAudioGenerator;
class CAudioManager;

// Commands of the document manager: mark the document whose unique ID the
// parameter (std::int32_t*) points to as modified or as saved.
constexpr std::int32_t kAGMgrCmdSetDocumentModified = 528;
constexpr std::int32_t kAGMgrCmdSetDocumentSaved = 529;
// Bus commands of the document manager, each with a std::uint32_t* bus ID:
// toggle mute, toggle solo, toggle mono, show, bring forward or hide the
// bus's effects window. 550 resets every bus (effects, routing, mute, solo),
// 551 hides every bus effects window; both without a parameter. The views
// of the manager hear 552 after the state of every bus changed at once.
constexpr std::int32_t kAGMgrCmdBusToggleMute = 546;
constexpr std::int32_t kAGMgrCmdBusToggleSolo = 547;
constexpr std::int32_t kAGMgrCmdBusToggleMono = 548;
constexpr std::int32_t kAGMgrCmdBusShowHideEffx = 549;
constexpr std::int32_t kAGMgrCmdResetAllBusEffx = 550;
constexpr std::int32_t kAGMgrCmdCloseAllBusEffxWnds = 551;
constexpr std::int32_t kAGMgrMsgAllBusStatesChanged = 552;

class CAudioGeneratorManagerBase {
public:
    // The mute and solo flags of one bus.
    struct AudioBusStatus {
        std::uint8_t mute = 0;
        std::uint8_t solo = 0;
    };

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
    // The bus's flags copied to outStatus; 2397 for a bus that does not exist
    // or a null address (the default: no bus has flags).
    virtual OSStatus GetAudioBusStatus(std::uint32_t inBusID, AudioBusStatus* outStatus);
    // The bus mix's mono mode; false for a bus that does not exist.
    virtual bool IsAudioBusOnMono(std::uint32_t inBusID);

    // The preview channel: the master mix's aux list. Soloing it makes the
    // master render the aux list alone. These act on bus 0's mix and answer
    // -10245 when there is none.
    virtual OSStatus SetOnOffSoloAuxChannel(std::uint8_t inSolo);
    virtual OSStatus AttachAGToAuxChannel(CAudioGenerator* inGenerator);
    virtual OSStatus DetachAGFromAuxChannel(CAudioGenerator* inGenerator);
};
