#include "CMIDIPortChoice.h"

std::int32_t CMIDIPortChoice::Choose(CMIDIClient* inClient, std::uint32_t inDevice)
{
    if (inClient != GetClient())
        CMIDIPort::Initialize(inClient, 0, 0, 0);
    const std::uint32_t count = MIDIPortGetNumOfDevices();
    DoSelectDevice(inDevice < count ? static_cast<std::int16_t>(inDevice) : static_cast<std::int16_t>(-1));
    return count > 0 ? MIDIPortGetSelectedDevice() : -1;
}
