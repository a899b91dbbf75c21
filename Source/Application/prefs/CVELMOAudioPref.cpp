/*
 * Holds the driver kind, device UIDs and default channel pairs in a record and exchanges them with
 * the driver router, the Core Audio driver and the input and output managers. CollectData takes
 * everything in, CollectDataToBroadcast only the device part, and BroadcastData hands the record
 * out. Some commands act on the router or driver at once, others change only the record. The
 * channel dialogs are functions supplied through InstallRoutingDialogs, which has to run before
 * the configuration commands can have an effect.
 */
#include "CVELMOAudioPref.h"

#include <bit>
#include <cstring>
#include <memory>

#include "CAudioDriver.h"
#include "CAudioDriverRouter.h"
#include "CAudioIOManager.h"
#include "CAudioInputManager.h"
#include "CAudioOutputManager.h"
#include "CCoreAudioDriver.h"
#include "StatusCodes.h"

namespace {

CVELMOAudioPref::InputRoutingDialog gInputDialog = nullptr;
CVELMOAudioPref::OutputRoutingDialog gOutputDialog = nullptr;

// The record keeps these three words as the host holds them.
constexpr std::uint32_t kRate = 348, kBufferFrames = 352, kThirdWord = 356;

std::uint16_t Channel16(std::int32_t inChannel)
{
    // Keeps the low 16 bits: -1 becomes 0xFFFF, and the int16_t casts on reading turn it back into
    // -1.
    return static_cast<std::uint16_t>(inChannel);
}

// Runs the routing dialog on a temporary manager made for the current
// driver; confirmed, the channels of sides 0 and 1 become the defaults.
template <class Manager, class Dialog, class Channels, class Getter>
OSStatus ConfigAssigned(Dialog inDialog, Channels inChannels, Getter inGetter, CVELMOAudioPref& ioPref,
                        std::uint32_t inLeft, std::uint32_t inRight)
{
    const CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter();
    const CAudioDriver* driver = router != nullptr ? router->GetCurrentAudioDriver() : nullptr;
    if (driver == nullptr)
        return kStatusNilPointer;
    // The dialog works on this scratch manager, freed on return, so its edits count only if they
    // are copied to the record below.
    auto manager = std::make_unique<Manager>();
    if (const OSStatus status =
            manager->Initialize((driver->*inChannels)(), CAudioDriverRouter::sGetAudioDriverBufferOutputSize());
        status != kStatusNoErr)
        return status;
    // The dialog opens on the defaults the record holds now.
    for (std::int32_t side = 0; side < 2; ++side) {
        // The pair is side and channel. Without the int16_t cast a stored 0xFFFF would arrive as
        // 65535 instead of -1.
        std::int32_t redirect[2] = {side, static_cast<std::int16_t>(ioPref.Get16(side == 0 ? inLeft : inRight))};
        manager->DoCommand(kIOMgrCmdRedirect, redirect);
    }
    // A missing dialog is treated like a cancelled one: no error and no change to the record.
    if (inDialog == nullptr || !inDialog(manager.get()))
        return kStatusNoErr;
    std::int32_t channel = 0;
    // Each side is stored only if its own lookup succeeds; otherwise that default stays.
    if (((*manager).*inGetter)(0, &channel) == kStatusNoErr)
        ioPref.Set16(inLeft, Channel16(channel));
    if (((*manager).*inGetter)(1, &channel) == kStatusNoErr)
        ioPref.Set16(inRight, Channel16(channel));
    return kStatusNoErr;
}

} // namespace

void CVELMOAudioPref::InstallRoutingDialogs(InputRoutingDialog inInputs, OutputRoutingDialog inOutputs)
{
    gInputDialog = inInputs;
    gOutputDialog = inOutputs;
}

CVELMOAudioPref::CVELMOAudioPref() : CAppPreference(TypeCode("aupD"), kVersion, kRecordSize)
{
    Set32(kDriverKind, 2);
    const float rate = 44100.0f;
    std::uint32_t host = 512, third = 1, rateWord = std::bit_cast<std::uint32_t>(rate);
    // Copied in host order, unlike the Set32 fields. On a little-endian machine 512 lies as 00 02
    // 00 00, which Get32 would read as 131072, so these words have to be read with memcpy too.
    std::memcpy(mRecord.data() + kRate, &rateWord, 4);
    std::memcpy(mRecord.data() + kBufferFrames, &host, 4);
    std::memcpy(mRecord.data() + kThirdWord, &third, 4);
    Set8(kUseDefaultDevices, 1);
    // A new record takes the channels in force, while the device UIDs stay empty until they are
    // collected or loaded.
    CollectChannels();
}

std::int32_t CVELMOAudioPref::GetCurrentAudioDriverManagerID() const
{
    const CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter();
    return router != nullptr ? router->GetCurrentAudioDriverKind() : -1;
}

void CVELMOAudioPref::CollectChannels()
{
    Set8(kUseDefaultInputs, CAudioInputManager::GetUseDefaultAssignedInputs());
    Set16(kInputL, Channel16(CAudioInputManager::GetDefaultAssignedInputL()));
    Set16(kInputR, Channel16(CAudioInputManager::GetDefaultAssignedInputR()));
    Set8(kUseDefaultOutputs, CAudioOutputManager::GetUseDefaultAssignedOutputs());
    Set16(kOutputL, Channel16(CAudioOutputManager::GetDefaultAssignedOutputL()));
    Set16(kOutputR, Channel16(CAudioOutputManager::GetDefaultAssignedOutputR()));
}

void CVELMOAudioPref::CollectDevices()
{
    std::int32_t kind = GetCurrentAudioDriverManagerID();
    // A negative kind, such as the -1 answered without a router, gives way to the default driver's
    // ID.
    if (kind < 0)
        kind = CAudioDriverRouter::GetDefaultAudioDriverID();
    Set32(kDriverKind, static_cast<std::uint32_t>(kind));
    std::uint8_t useDefault = 1;
    std::string input, output;
    // On failure the three device fields keep what they held.
    if (CCoreAudioDriver::GetDefaults(&useDefault, &input, &output) == kStatusNoErr) {
        Set8(kUseDefaultDevices, useDefault);
        SetLengthText(kInputUID, kUIDSize, input);
        SetLengthText(kOutputUID, kUIDSize, output);
    }
}

OSStatus CVELMOAudioPref::CollectData()
{
    CollectDevices();
    CollectChannels();
    return kStatusNoErr;
}

OSStatus CVELMOAudioPref::CollectDataToBroadcast()
{
    CCoreAudioDriver* driver = CCoreAudioDriver::GetCoreAudioDriver();
    // With chosen rather than default devices, the driver first takes its current devices as its
    // UIDs, so that CollectDevices can then pick those up.
    if (driver != nullptr && CCoreAudioDriver::GetUseDefaultIODevicesFlag() == 0) {
        driver->SetInputDeviceUIDToCurrent();
        driver->SetOutputDeviceUIDToCurrent();
    }
    // The channels are not collected here: that would overwrite choices that the routing commands
    // left in the record.
    CollectDevices();
    return kStatusNoErr;
}

OSStatus CVELMOAudioPref::BroadcastData()
{
    // Kinds 0 and 1 name drivers of another system: start-up keeps the kind
    // this system opens rather than fail on one it cannot.
    if (const auto kind = static_cast<std::int32_t>(Get32(kDriverKind)); kind == kCoreAudioDriverID)
        CAudioDriverRouter::SetDefaultAudioDriverID(kind);
    CCoreAudioDriver::SetDefaults(Get8(kUseDefaultDevices), GetLengthText(kInputUID, kUIDSize), GetLengthText(kOutputUID, kUIDSize));
    CAudioInputManager::SetUseDefaultAssignedInputs(Get8(kUseDefaultInputs));
    CAudioInputManager::SetDefaultAssignedInputL(static_cast<std::int16_t>(Get16(kInputL)));
    CAudioInputManager::SetDefaultAssignedInputR(static_cast<std::int16_t>(Get16(kInputR)));
    CAudioOutputManager::SetUseDefaultAssignedOutputs(Get8(kUseDefaultOutputs));
    CAudioOutputManager::SetDefaultAssignedOutputL(static_cast<std::int16_t>(Get16(kOutputL)));
    CAudioOutputManager::SetDefaultAssignedOutputR(static_cast<std::int16_t>(Get16(kOutputR)));
    return kStatusNoErr;
}

OSStatus CVELMOAudioPref::LoadDataFromFile(CXStream* inFile)
{
    float stored = 0.0f;
    const OSStatus status = ReadRecord(inFile, kVersion, stored);
    // ReadRecord turns away newer versions only; this exact test turns away older ones too, since
    // no step here fills fields missing in them.
    if (status == kStatusNoErr && stored != kVersion)
        return kStatusAssertion;
    return status;
}

OSStatus CVELMOAudioPref::OpenDriver(std::int32_t inKind)
{
    CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter();
    if (router == nullptr)
        return kStatusNoDriverRouter;
    OSStatus status = kStatusNoErr;
    // Kind 1 needs its index looked up in the router; kinds 0 and 2 open with index 0.
    if (inKind == 1)
        status = router->OpenAudioDriver(1, router->GetAudioDriverIndex(1));
    else if (inKind == 0 || inKind == 2)
        status = router->OpenAudioDriver(inKind, 0);
    // A failed open leaves the recorded kind as it was.
    if (status == kStatusNoErr)
        Set32(kDriverKind, static_cast<std::uint32_t>(inKind));
    return status;
}

OSStatus CVELMOAudioPref::DoConfigAssignedInputs()
{
    return ConfigAssigned<CAudioInputManager>(gInputDialog, &CAudioDriver::GetNumOfInputAudioChannels,
                                              &CAudioInputManager::GetInputRedirection, *this, kInputL, kInputR);
}

OSStatus CVELMOAudioPref::DoConfigAssignedOutputs()
{
    return ConfigAssigned<CAudioOutputManager>(gOutputDialog, &CAudioDriver::GetNumOfOutputAudioChannels,
                                               &CAudioOutputManager::GetOutputRedirection, *this, kOutputL, kOutputR);
}

OSStatus CVELMOAudioPref::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // Reads inParam only when called, so a case has to test for null before using it.
    const auto value = [inParam] { return *static_cast<const std::int32_t*>(inParam); };
    switch (inMessage) {
    case kCmdOpenDriver:
        if (inParam == nullptr)
            return kStatusNoErr;
        return OpenDriver(value());
    case kCmdSetAudioDevice: {
        CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter();
        return router != nullptr ? router->SetAudioDevice() : kStatusNoDriverRouter;
    }
    case kCmdUseDefaultDevices:
        // This flag goes straight to the driver and not into the record, whose own field is filled
        // from GetDefaults in CollectDevices.
        if (inParam != nullptr)
            CCoreAudioDriver::SetUseDefaultIODevicesFlag(static_cast<std::uint8_t>(value()));
        return kStatusNoErr;
    // These two change the record alone; the managers get them from BroadcastData.
    case kCmdUseDefaultInputs:
    case kCmdUseDefaultOutputs:
        if (inParam != nullptr)
            Set8(inMessage == kCmdUseDefaultInputs ? kUseDefaultInputs : kUseDefaultOutputs,
                 static_cast<std::uint8_t>(value()));
        return kStatusNoErr;
    case kCmdConfigInputs:
        return DoConfigAssignedInputs();
    case kCmdConfigOutputs:
        return DoConfigAssignedOutputs();
    default:
        return CAppPreference::DoCommandSelf(inMessage, inParam);
    }
}
