// The stored defaults of the MIDI transfer records.
#include <atomic>

#include "CMidiRxTxPrms.h"
#include "CMidiSDSRxTxPrms.h"

namespace {
std::atomic<std::uint8_t> gMidiDeviceID{0};
std::atomic<std::uint16_t> gMidiSampleNumber{0};
std::atomic<std::uint8_t> gMidiSDSDeviceID{0};
std::atomic<std::uint16_t> gMidiSDSSampleNumber{0};
std::atomic<std::uint8_t> gMidiSDSBitsPerSample{16};
std::atomic<std::uint8_t> gMidiSDSUseHandshaking{1};
} // namespace

// The ports are not among the stored defaults, so they start null and must be set before a
// transfer.
CMidiRxTxPrms::CMidiRxTxPrms() : mDeviceID(gMidiDeviceID), mSampleNumber(gMidiSampleNumber) {}

void CMidiRxTxPrms::SaveDefaultValues()
{
    gMidiDeviceID = mDeviceID;
    // Only the low 16 bits are kept: 65537 is stored as 1.
    gMidiSampleNumber = static_cast<std::uint16_t>(mSampleNumber & 0xFFFF);
}

// The base constructor has already filled in the plain MIDI device and number; the body replaces
// both with the SDS ones.
CMidiSDSRxTxPrms::CMidiSDSRxTxPrms() : mBitsPerSample(gMidiSDSBitsPerSample), mUseHandshaking(gMidiSDSUseHandshaking)
{
    mDeviceID = gMidiSDSDeviceID;
    mSampleNumber = gMidiSDSSampleNumber;
}

// The base method is not called, so saving an SDS record leaves the plain MIDI defaults unchanged.
void CMidiSDSRxTxPrms::SaveDefaultValues()
{
    gMidiSDSDeviceID = mDeviceID;
    gMidiSDSSampleNumber = static_cast<std::uint16_t>(mSampleNumber & 0xFFFF);
    gMidiSDSBitsPerSample = mBitsPerSample;
    gMidiSDSUseHandshaking = mUseHandshaking;
}

void CMidiSDSRxTxPrms::SetDefaultSDSUseHandshaking(std::uint8_t inFlag) { gMidiSDSUseHandshaking = inFlag; }
std::uint8_t CMidiSDSRxTxPrms::GetDefaultSDSUseHandshaking() { return gMidiSDSUseHandshaking; }
