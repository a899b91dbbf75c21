#pragma once
// The MIDI client over our MIDI backend (ALSA sequencer, JACK MIDI or the
// loopback network, chosen at sign-in). Its single instance is made at
// start-up, signed in and made the current client; every port is initialized
// with it. The device lists are read from the backend at each question and
// never cached, so a device plugged in later is offered the next time a port
// chooser asks.

#include <memory>
#include <vector>

#include "CMIDIClient.h"
#include "CMidiBackend.h"
#include "CTimerHost.h"

class CCoreMIDIClient : public CMIDIClient {
public:
    CCoreMIDIClient();
    ~CCoreMIDIClient() override;

    // Disposes of an existing instance and makes a new one; answers 0, or
    // shows the error alert and answers 'nilP' when it cannot be made.
    static OSStatus CreateCoreMIDIClientStaticInstance();
    static CCoreMIDIClient* GetCoreMIDIClient();
    // Releases the instance once and forgets it.
    static void DisposeCoreMIDIClientStaticInstance();

    // Opens the backend (leaving the one open first): 0 or its failure.
    OSStatus SignInToMidi() override;

    std::uint32_t MIDIPortGetNumOfDevices(std::int16_t inPortType) override;
    OSStatus MIDIPortGetDeviceName(StringPtr outName, std::uint32_t inIndex, std::int16_t inPortType) override;
    std::int32_t MIDIPortGetSelectedDevice(std::int16_t inPortType, std::int32_t inUniqueID) override;
    OSStatus MIDIPortSelect(std::int16_t, CMIDIPort*) override { return 0; }
    OSStatus MIDISelectDevice(std::int16_t inIndex, std::int16_t inPortType, CMIDIPort* inPort) override;

    virtual void CoreMIDIStudioSetup() {}
    virtual void CoreMIDISetup() {}
    virtual void AllNotesOff() {}
    // The endpoint's unique ID, 0 for none.
    static std::int32_t GetMIDIObjectPropertyUniqueID(const MidiEndpoint* inEndpoint);
    // Sets the version to 1 (this system has a MIDI system) and answers true.
    virtual bool GetCoreMIDIVersion();
    // The open backend, null while not signed in.
    CMidiBackend* GetCoreMIDIClientRef() const { return mBackend.get(); }

    // The backend's endpoints of a port type; empty for other types.
    std::vector<MidiEndpoint> GetEndpoints(std::int16_t inPortType);
    // Lets the backend find the MIDI system back after it went (on a timer of
    // the main loop while signed in, and before each device list); the ports
    // whose connections were cut meanwhile let go of their held notes.
    void WatchMidiSystem();

protected:
    void LeaveMidiSystem() override;

private:
    void StopWatch();

    std::unique_ptr<CMidiBackend> mBackend;
    CTimerHost* mWatchHost = nullptr;
    CTimerHost::TimerID mWatchTimer = 0;
};
