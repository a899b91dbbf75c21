/*
 * Picks a MIDI device by index on the current client and reports a change of choice once, by
 * comparing the device in force with mReset.
 */
#include "CMIDIPortChoice.h"

#include "CMIDIClient.h"

CMIDIPortChoice* CMIDIPortChoice::Make(std::int16_t inPortType, std::uint32_t inStoredDevice)
{
    auto* port = new CMIDIPortChoice(inPortType);
    port->Reset(inStoredDevice);
    return port;
}

std::int32_t CMIDIPortChoice::Chosen()
{
    return MIDIPortGetNumOfDevices() > 0 ? MIDIPortGetSelectedDevice() : -1;
}

void CMIDIPortChoice::Reset(std::uint32_t inStoredDevice)
{
    CMIDIClient* client = CMIDIClient::GetCurrentMIDIClient();
    if (client != GetClient())
        CMIDIPort::Initialize(client, 0, 0, 0);
    const std::uint32_t count = MIDIPortGetNumOfDevices();
    DoSelectDevice(inStoredDevice < count ? static_cast<std::int16_t>(inStoredDevice) : static_cast<std::int16_t>(-1));
    // Taken from Chosen, not from inStoredDevice: index 3 among two devices is passed on as -1,
    // and TakeChange must not report that.
    mReset = Chosen();
}

bool CMIDIPortChoice::TakeChange(std::int32_t& outDevice)
{
    outDevice = Chosen();
    if (outDevice == mReset)
        return false;
    mReset = outDevice;
    return true;
}
