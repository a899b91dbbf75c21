/*
 * Keeps the connected flag and sends a system-exclusive message through the TxMessage that the
 * derived class implements.
 */
#include "CMIDIOutPort.h"

#include "MidiStatus.h"
#include "StatusCodes.h"

CMIDIOutPort::CMIDIOutPort() : CMIDIPort(kMIDIPortTypeOut) {}

OSStatus CMIDIOutPort::OpenOrCloseConnection(std::uint8_t inOpen)
{
    mConnected = inOpen;
    return kStatusNoErr;
}

OSStatus CMIDIOutPort::TxSysExMessage(const MIDIPacket* inPacket)
{
    return TxMessage(inPacket);
}
