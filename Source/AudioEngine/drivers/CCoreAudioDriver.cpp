/*
 * Runs the application's audio I/O on the hardware layer: it lists the devices, keeps one chosen
 * input and one chosen output device, and moves samples between the hardware's interleaved buffers
 * and the per-channel buffers the managers work on. DoOpenDriver builds the list, picks the
 * devices, has UpdateDriverPrms copy their channels, sizes and rates into atomics and allocate
 * buffers, then starts the devices, whose I/O procedure ends in FillIOAudioBuffers. Settings
 * arrive as commands in DoCommandSelf and are carried out by the device object found by ID.
 * Changes to the device list and the buffers are made between Lock and Unlock, because the I/O
 * path gives up its cycle while the driver is locked. Rate changes and lost devices are noted in
 * atomics when the hardware reports them, and DoTimePoll turns them into messages and alerts on
 * the next tick.
 */
#include "CCoreAudioDriver.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "CAppError.h"
#include "CAudioHardware.h"
#include "CAudioHardwareDevice.h"
#include "CAudioRenderEpoch.h"
#include "CCoreAudioDevice.h"
#include "CMacOSUtilities.h"
#include "CTimePoller.h"
#include "StatusCodes.h"
#include "TextEncoding.h"

namespace {

// The two alert lists; DoErrorByID takes one of them together with the number of the alert inside
// it.
constexpr std::int16_t kDriverAlertList = 12002;
constexpr std::int16_t kDeviceAlertList = 12019;
// Sizes in frames that hold from construction until UpdateDriverPrms reads the real ones from the
// chosen devices.
constexpr std::uint32_t kConstructedBufferSize = 1024;
constexpr std::uint32_t kConstructedMaxBufferSize = 4096;
constexpr std::uint32_t kConstructedMinBufferSize = 16;
constexpr std::size_t kMaxUIDLength = 255;

// Owned here: set by CreateCoreAudioDriverStaticInstance, deleted by
// DisposeCoreAudioDriverStaticInstance, null outside that span.
CCoreAudioDriver* gCoreAudioDriver = nullptr;

// The device choice for the next open. It lives apart from the driver object, so it survives
// disposing and recreating the instance. The mutex guards the three other fields together.
// useDefault starts at 1, which makes DoOpenDriver pass over the UIDs and take the system's
// default devices until a choice is stored.
struct StoredChoice {
    std::mutex mutex;
    std::uint8_t useDefault = 1;
    std::string inputUID;
    std::string outputUID;
};

StoredChoice& GetStoredChoice()
{
    // A function-local static is built on first use and its construction is thread-safe, so the
    // choice can be used before or without a driver instance.
    static StoredChoice choice;
    return choice;
}

std::string CutUID(const std::string& inUID)
{
    return std::string(CutUTF8(inUID, kMaxUIDLength));
}

// Which devices a device-name list holds.
constexpr int kAllDevices = 0;
// A device with channels in both directions passes both filters and so appears in the input and in
// the output list.
constexpr int kInputDevices = 1;
constexpr int kOutputDevices = 2;

} // namespace

// The values are placeholders that keep the getters meaningful before a device has been read;
// UpdateDriverPrms overwrites them on open.
CCoreAudioDriver::CCoreAudioDriver()
{
    mInputChannels.store(2);
    mOutputChannels.store(2);
    mOutputSampleRate.store(44100.0f);
    mInputSampleRate.store(0.0f);
    for (BufferSizes* sizes : {&mInSizes, &mOutSizes}) {
        sizes->current.store(kConstructedBufferSize);
        sizes->maximum.store(kConstructedMaxBufferSize);
        sizes->minimum.store(kConstructedMinBufferSize);
        sizes->reported.store(kConstructedBufferSize);
    }
}

// After a regular DoCloseDriver the last two calls find an empty list and a cleared listener flag
// and do nothing. They matter when a device list was built while the driver counted as closed.
CCoreAudioDriver::~CCoreAudioDriver()
{
    if (mState.load() != kAudioDriverStateClosed)
        DoCloseDriver();
    DisposeAudioDeviceList();
    RemoveHardwareListeners();
}

// ---- The single instance ---------------------------------------------------------------------

OSStatus CCoreAudioDriver::CreateCoreAudioDriverStaticInstance()
{
    // A second call leaves the existing instance as it is and answers an error, so a caller can't
    // replace a driver that others already hold.
    if (gCoreAudioDriver != nullptr)
        return kStatusDriverExists;
    // The nothrow form turns a failed allocation into a null pointer, which the next lines report
    // as a status instead of letting an exception out.
    gCoreAudioDriver = new (std::nothrow) CCoreAudioDriver();
    if (gCoreAudioDriver == nullptr) {
        static const unsigned char kText[] = "\x31" "CCoreAudioDriver::CreateDriverStaticInstance FAILED!!";
        DoError(kText, kStatusNilPointer, 0);
        return kStatusNilPointer;
    }
    return 0;
}

CCoreAudioDriver* CCoreAudioDriver::GetCoreAudioDriver()
{
    return gCoreAudioDriver;
}

void CCoreAudioDriver::DisposeCoreAudioDriverStaticInstance()
{
    CCoreAudioDriver* driver = gCoreAudioDriver;
    // Cleared before the delete, so that GetCoreAudioDriver answers null rather than a
    // half-destroyed driver while the destructor closes the hardware. Without an instance the
    // delete of null does nothing.
    gCoreAudioDriver = nullptr;
    delete driver;
}

OSStatus CCoreAudioDriver::Initialize()
{
    if (!CMacOSUtilities::RunningOnCarbonX())
        return kStatusNotSupportedHere;
    return CAudioHardware::InstallDefaultBackends();
}

// ---- The stored device choice ---------------------------------------------------------------------

OSStatus CCoreAudioDriver::GetDefaults(std::uint8_t* outUseDefault, std::string* outInputUID,
                                       std::string* outOutputUID)
{
    // Only the flag is required; a caller that doesn't want a UID passes null for it.
    if (outUseDefault == nullptr)
        return kStatusBadArgument;
    StoredChoice& choice = GetStoredChoice();
    // One lock spans the three copies, so the flag and the UIDs belong to the same choice even if
    // SetDefaults runs on another thread.
    std::lock_guard<std::mutex> guard(choice.mutex);
    *outUseDefault = choice.useDefault;
    if (outInputUID != nullptr)
        *outInputUID = choice.inputUID;
    if (outOutputUID != nullptr)
        *outOutputUID = choice.outputUID;
    return 0;
}

void CCoreAudioDriver::SetDefaults(std::uint8_t inUseDefault, const std::string& inInputUID,
                                   const std::string& inOutputUID)
{
    StoredChoice& choice = GetStoredChoice();
    // The flag and both UIDs change under one lock; otherwise a reader could pair the new flag
    // with the old devices.
    std::lock_guard<std::mutex> guard(choice.mutex);
    choice.useDefault = inUseDefault;
    choice.inputUID = CutUID(inInputUID);
    choice.outputUID = CutUID(inOutputUID);
}

std::uint8_t CCoreAudioDriver::GetUseDefaultIODevicesFlag()
{
    StoredChoice& choice = GetStoredChoice();
    std::lock_guard<std::mutex> guard(choice.mutex);
    return choice.useDefault;
}

void CCoreAudioDriver::SetUseDefaultIODevicesFlag(std::uint8_t inFlag)
{
    StoredChoice& choice = GetStoredChoice();
    std::lock_guard<std::mutex> guard(choice.mutex);
    choice.useDefault = inFlag;
}

OSStatus CCoreAudioDriver::SetInputDeviceUIDToCurrent()
{
    std::string uid;
    // Asked before the mutex is taken, so the stored choice isn't locked while the device is
    // queried. If the chosen device isn't known, the local string stays empty and empties the
    // stored UID.
    GetCurrentInputDeviceUID(uid);
    StoredChoice& choice = GetStoredChoice();
    std::lock_guard<std::mutex> guard(choice.mutex);
    choice.inputUID = uid;
    return 0;
}

OSStatus CCoreAudioDriver::SetOutputDeviceUIDToCurrent()
{
    std::string uid;
    GetCurrentOutputDeviceUID(uid);
    StoredChoice& choice = GetStoredChoice();
    std::lock_guard<std::mutex> guard(choice.mutex);
    choice.outputUID = uid;
    return 0;
}

// ---- Commands ------------------------------------------------------------------------------------------

OSStatus CCoreAudioDriver::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // This view of inParam holds only for the commands that take a CoreAudioDriverCmd. The two
    // commands that choose a device read inParam as an AudioDeviceID and the sync choice reads it
    // as a 32-bit number, so they must not touch record.
    auto* record = static_cast<const CoreAudioDriverCmd*>(inParam);
    switch (inMessage) {
    case kCoreAudioDriverCmdSetInputDevice:
        return inParam != nullptr ? DoSetCurrentInputDriver(*static_cast<const AudioDeviceID*>(inParam))
                                  : kStatusBadArgument;
    case kCoreAudioDriverCmdSetOutputDevice:
        return inParam != nullptr ? DoSetCurrentOutputDriver(*static_cast<const AudioDeviceID*>(inParam))
                                  : kStatusBadArgument;
    case kCoreAudioDriverCmdSetPlayThru:
        return DoSetPlayThruOnOff(record);
    case kCoreAudioDriverCmdSetBufferFrameSize:
        // Checked here because the value is dereferenced for the call below; the other record
        // commands pass the record on and their handlers check it.
        if (record == nullptr || record->value == nullptr)
            return kStatusBadArgument;
        return DoSetAudioBufferFrameSize(record->deviceID, *record->value, record->direction);
    case kCoreAudioDriverCmdPropertyNotification:
        return DoGetPropertyNotification(record);
    case kCoreAudioDriverCmdSetPhysicalFormat:
        // The flag passed along picks the format list and the setter: false for the stream's
        // physical format, true for the actual format.
        return DoSetIOFormatByID(record, false);
    case kCoreAudioDriverCmdSetActualFormat:
        return DoSetIOFormatByID(record, true);
    case kCoreAudioDriverCmdSetSource:
        return DoSetSourceByID(record);
    case kCoreAudioDriverCmdSetSyncIOChoice:
        if (inParam == nullptr)
            return kStatusBadArgument;
        // Only the low byte counts: 1 turns the sync on, while 256 has a low byte of 0 and turns
        // it off.
        mSyncIODeviceChoice.store(static_cast<std::uint8_t>(*static_cast<const std::uint32_t*>(inParam) & 0xFF));
        return 0;
    case kCoreAudioDriverCmdResetIODevices:
        return DoResetIODevices();
    case kCoreAudioDriverCmdSetClock:
        return DoSetClockByID(record);
    default:
        // Codes that this class doesn't know go to the base class.
        return CAudioDriver::DoCommandSelf(inMessage, inParam);
    }
}

// ---- I/O path ------------------------------------------------------------------------------------------------

OSStatus CCoreAudioDriver::FillIOAudioBuffers(AudioDeviceID inDevice, const AudioTimeStamp*,
                                              const AudioBufferList* inInput, const AudioTimeStamp*,
                                              AudioBufferList* outOutput, const AudioTimeStamp*)
{
    // Declared first so that it lives until the function returns, on whichever path, and so covers
    // each Read() of the manager lists below.
    StAudioRenderCycle cycle;
    // Runs on the audio thread, which must not wait. While another thread holds the lock to
    // exchange buffers or devices, this cycle is given up instead of touching memory that is about
    // to be freed.
    if (IsLocked())
        return kStatusLocked;
    if (mState.load() < kAudioDriverStateRunning)
        return 0;
    // The same function serves both chosen devices, told apart by inDevice. When one device is
    // both input and output, a single call runs both blocks, input first, so the managers have the
    // new input before the output is made. With two devices each block runs in its own device's
    // call.
    if (inDevice == mInputDeviceID.load() && mInputsActive.load() != 0 && mInputManagers.Read().GetCount() > 0 &&
        inInput != nullptr && inInput->mNumberBuffers > 0 && mInputBuffers != nullptr) {
        if (AudioBufferListToInputBuffers(inInput) == 0)
            FillInputManagers(mInputBuffers, mInSizes.current.load());
    }
    if (inDevice == mOutputDeviceID.load() && IsUsingIRQ()) {
        // With no output manager there is nothing to play, and the hardware's output list is left
        // as it was handed in.
        if (mOutputManagers.Read().GetCount() == 0 || mOutputBuffers == nullptr)
            return 0;
        // The buffers are allocated for the maximum size, while the current size can change
        // between opens. Taking the smaller keeps the loops inside the buffers: current 8192 with
        // maximum 4096 gives 4096 frames.
        const std::uint32_t frames = std::min(mOutSizes.current.load(), mOutSizes.maximum.load());
        // The allocated count, not mOutputChannels, says how many entries the pointer array has.
        const std::uint32_t channels = mAllocatedOutputChannels;
        // Starts the cycle from silence; otherwise the samples of the last cycle would sound again
        // wherever no manager writes.
        for (std::uint32_t c = 0; c < channels; ++c)
            if (mOutputBuffers[c] != nullptr)
                std::memset(mOutputBuffers[c], 0, frames * sizeof(float));
        std::uint32_t status = 0;
        FillOutputManagers(mOutputBuffers, frames, &status);
        // The recorder gets the finished mix while it is still one buffer per channel, before it
        // is interleaved for the device, and also when the hardware hands in no output list.
        WriteToAudioMasterOutRecorder(mOutputBuffers, static_cast<std::uint16_t>(channels), frames, nullptr,
                                      mOutputSampleRate.load());
        if (outOutput != nullptr)
            OutputBuffersToAudioBufferList(outOutput);
    }
    return 0;
}

// Splits the hardware's interleaved buffers into one buffer per channel, numbering channels across
// the list. With two stereo buffers and four input channels, the first fills channels 0 and 1 and
// the second channels 2 and 3.
OSStatus CCoreAudioDriver::AudioBufferListToInputBuffers(const AudioBufferList* inList)
{
    if (inList == nullptr || inList->mNumberBuffers == 0)
        return kStatusBadArgument;
    // Bounded by the device's channels and by what was allocated, so that next + c below stays
    // inside mInputBuffers.
    std::uint32_t toFill = std::min(mInputChannels.load(), mAllocatedInputChannels);
    std::uint32_t next = 0;
    const std::uint32_t current = std::min(mInSizes.current.load(), mInSizes.maximum.load());
    // A count larger than the list structure can hold is cut, so the loop doesn't read past
    // mBuffers.
    const std::uint32_t count = std::min(inList->mNumberBuffers, kAudioBufferListMaxBuffers);
    for (std::uint32_t b = 0; b < count && toFill > 0; ++b) {
        const AudioBuffer& buffer = inList->mBuffers[b];
        // Also keeps a zero channel count out of the division below. A skipped buffer uses up no
        // channel number: the next usable one fills the next free channel.
        if (buffer.mNumberChannels == 0 || buffer.mData == nullptr)
            continue;
        const std::uint32_t n = std::min(buffer.mNumberChannels, toFill);
        // Frames that really are in the buffer, at most the current size. 4096 bytes of stereo
        // float give 4096 / (2 * 4) = 512 frames; with a current size of 256 just 256 are copied.
        const std::uint32_t frames =
            std::min(buffer.mDataByteSize / (buffer.mNumberChannels * static_cast<std::uint32_t>(sizeof(float))),
                     current);
        const float* source = static_cast<const float*>(buffer.mData);
        for (std::uint32_t c = 0; c < n; ++c) {
            float* destination = mInputBuffers[next + c];
            // A channel without a buffer is passed over but keeps its number, so the channels
            // after it don't shift.
            if (destination == nullptr)
                continue;
            // One frame holds a sample of each channel side by side, so the step is the buffer's
            // own channel count, even when fewer channels are taken. For channel 1 of a stereo
            // buffer the indexes are 1, 3, 5 and so on.
            for (std::uint32_t f = 0; f < frames; ++f)
                destination[f] = source[static_cast<std::size_t>(f) * buffer.mNumberChannels + c];
        }
        next += n;
        toFill -= n;
    }
    return 0;
}

// The way back of AudioBufferListToInputBuffers, with the same channel numbering and the same
// bounds. A device buffer can have more channels than are left: with one channel left and a stereo
// buffer, samples go to positions 0, 2, 4 and the second channel isn't written here.
OSStatus CCoreAudioDriver::OutputBuffersToAudioBufferList(AudioBufferList* ioList)
{
    if (ioList == nullptr || ioList->mNumberBuffers == 0)
        return kStatusBadArgument;
    std::uint32_t left = std::min(mOutputChannels.load(), mAllocatedOutputChannels);
    std::uint32_t next = 0;
    const std::uint32_t current = std::min(mOutSizes.current.load(), mOutSizes.maximum.load());
    const std::uint32_t count = std::min(ioList->mNumberBuffers, kAudioBufferListMaxBuffers);
    for (std::uint32_t b = 0; b < count && left > 0; ++b) {
        AudioBuffer& buffer = ioList->mBuffers[b];
        if (buffer.mNumberChannels == 0 || buffer.mData == nullptr)
            continue;
        const std::uint32_t n = std::min(buffer.mNumberChannels, left);
        const std::uint32_t frames =
            std::min(buffer.mDataByteSize / (buffer.mNumberChannels * static_cast<std::uint32_t>(sizeof(float))),
                     current);
        float* destination = static_cast<float*>(buffer.mData);
        for (std::uint32_t c = 0; c < n; ++c) {
            const float* source = mOutputBuffers[next + c];
            if (source == nullptr)
                continue;
            for (std::uint32_t f = 0; f < frames; ++f)
                destination[static_cast<std::size_t>(f) * buffer.mNumberChannels + c] = source[f];
        }
        next += n;
        left -= n;
    }
    return 0;
}

// ---- Opening and closing -----------------------------------------------------------------------------------

OSStatus CCoreAudioDriver::DoOpenDriver(const FSSpec* inSpec)
{
    // Opening twice would rebuild the device list under a running driver, so anything but the
    // closed state is refused.
    if (mState.load() != kAudioDriverStateClosed)
        return kStatusDriverNotClosed;
    // Set before the first step because the queries used on the way, such as GetAudioDeviceUID,
    // refuse to answer below this state, and because DoCloseDriver cleans up a failed open only
    // when the state is no longer closed.
    mState.store(kCoreAudioDriverStateOpening);
    OSStatus status = BuildAudioDeviceList();
    const std::vector<std::string> drivers = CAudioHardware::GetDriverNames();
    // The spec counts only when its name is one of the layer's driver names; otherwise the open
    // goes by the stored choice or the defaults.
    const bool onDriver =
        inSpec != nullptr && std::find(drivers.begin(), drivers.end(), inSpec->name) != drivers.end();
    if (status == 0 && onDriver) {
        status = GetDriverDevicePrms(inSpec->name);
    } else if (status == 0) {
        // The -1 just means that there is no stored choice to try. Any nonzero status here,
        // including a stored device that isn't found, leads to the default devices.
        status = GetUseDefaultIODevicesFlag() == 0 ? GetIODeviceUIDPrms() : -1;
        if (status != 0)
            status = GetDefaultDevicePrms();
    }
    // From here each step runs only if the ones before it succeeded: the parameters need the
    // chosen IDs, and the listener is added once the driver has devices it can run.
    if (status == 0)
        status = UpdateDriverPrms();
    if (status == 0)
        status = AddHardwareListeners();
    if (status == 0) {
        // The devices of a driver chosen by name are the ones to open next time.
        if (onDriver) {
            std::string inputUID;
            std::string outputUID;
            GetAudioDeviceUID(mInputDeviceID.load(), inputUID);
            GetAudioDeviceUID(mOutputDeviceID.load(), outputUID);
            // The 0 turns the default flag off, so that the next open looks these UIDs up again.
            SetDefaults(0, inputUID, outputUID);
        }
        // DoStart refuses to run below this state, so the state has to change first.
        mState.store(kCoreAudioDriverStateStopped);
        DoStart();
        // Remembers whether the registration worked, so that DoCloseDriver removes the driver from
        // the poller only when it is in it.
        mInTimePoller = CTimePoller::AddReceiverToTimePoller(this) == 0;
        StartHardwareWatch();
        return 0;
    }
    DoErrorDebug("CCoreAudioDriver::DoOpenDriver FAILED!!", status);
    OSStatus answer = status;
    if (status == kStatusDeviceInUse) {
        DoErrorByID(kDriverAlertList, 4, kStatusDeviceInUse, 0);
    } else if (status == kStatusDeviceOpenRefused) {
        DoErrorByID(kDeviceAlertList, 1, kStatusDeviceOpenRefused, 0);
        // The caller gets a different status in this case alone; the other two branches also show
        // an alert but hand their own status on.
        answer = kStatusAlreadyReported;
    } else {
        DoErrorByID(kDriverAlertList, 1, status, 0);
    }
    // The state is still the opening one, so this doesn't return early but releases the devices,
    // listener and buffers that the open had got so far.
    DoCloseDriver();
    return answer;
}

// Takes things down from the outside in: first the I/O, then the timer and the ticks that poll the
// hardware, then the devices, and last the buffers. Freeing anything earlier would leave a
// callback or timer working with it.
OSStatus CCoreAudioDriver::DoCloseDriver()
{
    if (mState.load() == kAudioDriverStateClosed)
        return kStatusDriverClosed;
    // Does nothing but answer a status when the driver isn't running, as after a failed open.
    DoStop();
    StopHardwareWatch();
    if (mInTimePoller)
        CTimePoller::RemoveReceiverToTimePoller(this);
    mInTimePoller = false;
    // A failed open (state 2) also disposes what it made, so that no device
    // listener outlives the open.
    DisposeAudioDeviceList();
    RemoveHardwareListeners();
    // Keeps the I/O path out while the buffers are freed.
    Lock();
    DeallocateAudioBuffers();
    Unlock();
    mInputDeviceID.store(0);
    mOutputDeviceID.store(0);
    // Last, so that the steps above still see an open driver; from here on DoOpenDriver is
    // accepted again and the list queries refuse.
    mState.store(kAudioDriverStateClosed);
    return 0;
}

// Replaces the whole list. A device that can't be initialized is deleted and left out, and the
// loop goes on, so one unusable device doesn't keep the driver from opening.
OSStatus CCoreAudioDriver::BuildAudioDeviceList()
{
    DisposeAudioDeviceList();
    std::vector<AudioDeviceID> ids;
    const OSStatus status = CAudioHardware::GetDeviceIDs(ids);
    if (status != 0)
        return status;
    for (AudioDeviceID id : ids) {
        auto* device = new CCoreAudioDevice();
        if (device->Initialize(id, this) == 0) {
            // Only the insertion is locked. The slower Initialize runs before it, so the I/O path
            // loses as few cycles as possible.
            Lock();
            mDeviceList.AddItem(device);
            Unlock();
        } else {
            delete device;
        }
    }
    // Still 0 here, also when no device made it into the list.
    return status;
}

void CCoreAudioDriver::DisposeAudioDeviceList()
{
    Lock();
    // The pointers are copied and the list is emptied under the lock, and the devices are deleted
    // after it. No lookup can then find a device that is being destroyed, and the destructors,
    // which remove I/O procedures and listeners, don't run with the driver locked.
    std::vector<CCoreAudioDevice*> devices(mDeviceList.begin(), mDeviceList.end());
    mDeviceList.RemoveAllItems();
    Unlock();
    for (CCoreAudioDevice* device : devices)
        delete device;
}

OSStatus CCoreAudioDriver::AddHardwareListeners()
{
    const OSStatus status = CAudioHardware::AddPropertyListener(&CCoreAudioDriver::HardwareListenerProc, this);
    // Lets RemoveHardwareListeners be called at any time, also twice, since it removes just what
    // was really added.
    mHardwareListening = status == 0;
    return status;
}

void CCoreAudioDriver::RemoveHardwareListeners()
{
    if (mHardwareListening)
        CAudioHardware::RemovePropertyListener(&CCoreAudioDriver::HardwareListenerProc, this);
    mHardwareListening = false;
}

// Finds the devices of the stored UIDs. Both are needed: when one is missing the status isn't 0,
// and DoOpenDriver then calls GetDefaultDevicePrms, which overwrites both IDs.
OSStatus CCoreAudioDriver::GetIODeviceUIDPrms()
{
    // If a lookup fails below, neither side keeps the ID of an earlier choice.
    mInputDeviceID.store(0);
    mOutputDeviceID.store(0);
    std::string inputUID;
    std::string outputUID;
    std::uint8_t useDefault = 0;
    GetDefaults(&useDefault, &inputUID, &outputUID);
    AudioDeviceID input = 0;
    AudioDeviceID output = 0;
    OSStatus status = CAudioHardware::GetDeviceForUID(inputUID, input);
    if (status == 0)
        status = CAudioHardware::GetDeviceForUID(outputUID, output);
    if (status != 0)
        return status;
    mInputDeviceID.store(input);
    mOutputDeviceID.store(output);
    return input == 0 || output == 0 ? kStatusStoredDeviceMissing : 0;
}

// Looks up each direction for itself, so a failed one gets ID 0 while the other keeps its device.
// One failure is still enough to fail the call. If both fail, the input's status is the one
// answered.
OSStatus CCoreAudioDriver::GetDefaultDevicePrms()
{
    AudioDeviceID output = 0;
    AudioDeviceID input = 0;
    const OSStatus outputStatus = CAudioHardware::GetDefaultDevice(false, output);
    const OSStatus inputStatus = CAudioHardware::GetDefaultDevice(true, input);
    mOutputDeviceID.store(outputStatus == 0 ? output : 0);
    mInputDeviceID.store(inputStatus == 0 ? input : 0);
    if (inputStatus != 0)
        DoErrorDebug("CCoreAudioDriver::GetDefaultDevicePrms input FAILED", inputStatus);
    if (outputStatus != 0)
        DoErrorDebug("CCoreAudioDriver::GetDefaultDevicePrms output FAILED", outputStatus);
    return inputStatus != 0 ? inputStatus : outputStatus;
}

// Takes the default devices of one named driver. Unlike the stored choice, one direction is
// enough: a driver that only plays leaves the input at 0 and still succeeds.
OSStatus CCoreAudioDriver::GetDriverDevicePrms(const std::string& inDriver)
{
    AudioDeviceID output = 0;
    AudioDeviceID input = 0;
    CAudioHardware::GetDefaultDeviceOfDriver(inDriver, false, output);
    CAudioHardware::GetDefaultDeviceOfDriver(inDriver, true, input);
    mOutputDeviceID.store(output);
    mInputDeviceID.store(input);
    return output == 0 && input == 0 ? kStatusStoredDeviceMissing : 0;
}

std::string CCoreAudioDriver::GetCurrentDriverName() const
{
    if (StateBelowOpening())
        return {};
    // The output device decides which driver is named; the input device is asked only when there
    // is no output device.
    AudioDeviceID device = mOutputDeviceID.load();
    if (device == 0)
        device = mInputDeviceID.load();
    const auto hardware = device != 0 ? CAudioHardware::FindDevice(device) : nullptr;
    return hardware != nullptr ? hardware->GetDriverName() : std::string();
}

// Reads everything the driver keeps about the chosen devices and makes buffers to fit. It runs on
// open, on each new choice and when lost devices come back. The lock is held from freeing the old
// buffers to allocating the new ones, because between those points the I/O path has no usable
// buffers.
OSStatus CCoreAudioDriver::UpdateDriverPrms()
{
    Lock();
    DeallocateAudioBuffers();
    // A direction without a device must end with size 0, not with the sizes of the device chosen
    // before.
    for (BufferSizes* sizes : {&mInSizes, &mOutSizes}) {
        sizes->current.store(0);
        sizes->maximum.store(0);
        sizes->minimum.store(0);
        sizes->reported.store(0);
    }
    CCoreAudioDevice* input = FindDevice(mInputDeviceID.load());
    CCoreAudioDevice* output = FindDevice(mOutputDeviceID.load());

    mOutputChannels.store(0);
    // A null output means that the ID is 0 or isn't in the list; the side is then left with 0
    // channels and size 0.
    if (output != nullptr) {
        std::uint32_t value = 0;
        output->GetTotalNumOfOutputChannels(&value);
        mOutputChannels.store(value);
        value = 0;
        output->GetAudioBufferFrameSize(&value, CCoreAudioDevice::kOutput);
        mOutSizes.current.store(value);
        AudioValueRange range;
        output->GetAudioBufferFrameSizeRange(&range, CCoreAudioDevice::kOutput);
        mOutSizes.maximum.store(static_cast<std::uint32_t>(range.mMaximum));
        mOutSizes.minimum.store(static_cast<std::uint32_t>(range.mMinimum));
        float rate = 0.0f;
        output->GetSampleRate(&rate, CCoreAudioDevice::kOutput);
        mOutputSampleRate.store(rate);
    }

    mInputChannels.store(0);
    // Stays 0 unless the device has input channels, and is cleared again below when the input
    // can't be brought to the output's buffer size or runs at another rate. FillIOAudioBuffers
    // tests it before it reads any input.
    mInputsActive.store(0);
    if (input != nullptr) {
        std::uint32_t value = 0;
        input->GetTotalNumOfInputChannels(&value);
        mInputChannels.store(value);
        // A device without input channels keeps its input sizes at 0.
        if (value != 0) {
            value = 0;
            input->GetAudioBufferFrameSize(&value, CCoreAudioDevice::kInput);
            mInSizes.current.store(value);
            AudioValueRange range;
            input->GetAudioBufferFrameSizeRange(&range, CCoreAudioDevice::kInput);
            mInSizes.maximum.store(static_cast<std::uint32_t>(range.mMaximum));
            mInSizes.minimum.store(static_cast<std::uint32_t>(range.mMinimum));
            float rate = 0.0f;
            input->GetSampleRate(&rate, CCoreAudioDevice::kInput);
            mInputSampleRate.store(rate);
            mInputsActive.store(1);
        }
    }

    bool bufferAlert = false;
    // Input and output have to work in equal blocks, so the input follows the output. With output
    // 512 and input 1024 the input device is asked for 512. If it refuses, the input is switched
    // off and playback goes on.
    if (input != nullptr && mInputsActive.load() != 0 && mInSizes.current.load() != mOutSizes.current.load()) {
        if (input->SetAudioBufferFrameSize(mOutSizes.current.load(), CCoreAudioDevice::kInput) != 0) {
            mInputsActive.store(0);
            bufferAlert = true;
        } else {
            std::uint32_t value = 0;
            // Read back rather than assumed, because the device decides which size it really uses.
            input->GetAudioBufferFrameSize(&value, CCoreAudioDevice::kInput);
            mInSizes.current.store(value);
        }
    }
    // The latency of a direction is taken as one buffer, in frames: a size of 512 gives 512.
    mInputLatency.store(static_cast<std::int32_t>(mInSizes.current.load()));
    mInSizes.reported.store(mInSizes.current.load());
    mOutputLatency.store(static_cast<std::int32_t>(mOutSizes.current.load()));
    mOutSizes.reported.store(mOutSizes.current.load());
    mHasOptionDialog.store(0);

    // Comes after the channel counts and sizes are settled, since these determine what is
    // allocated.
    const OSStatus status = AllocateAudioBuffers();
    bool rateAlert = false;
    // At different rates equal blocks don't last equally long: 512 frames take about 11.6 ms at
    // 44100 and 10.7 ms at 48000, so the two sides would drift apart. The input is switched off
    // and the output stays.
    if (status == 0 && mInputsActive.load() != 0 && mInputSampleRate.load() != mOutputSampleRate.load()) {
        mInputsActive.store(0);
        rateAlert = true;
    }
    // Released before any alert or message. An alert waits for the user, and the I/O path would be
    // silent for all that time.
    Unlock();
    if (bufferAlert)
        DoErrorByID(kDriverAlertList, 21, kStatusGeneralFailure, 0);
    if (status != 0) {
        DoErrorDebug("CCoreAudioDriver::UpdateDriverPrms FAILED!!", status);
        return status;
    }
    if (rateAlert)
        DoErrorByID(kDriverAlertList, 20, kStatusGeneralFailure, 0);
    // The parameter goes out untyped, as a float or a mask does in other messages, so the cast
    // settles that receivers get a CAudioDriver pointer.
    BroadcastMessageToReceivers(kAudioDriverMsgPrmsUpdated, static_cast<CAudioDriver*>(this));
    return 0;
}

// ---- Starting and stopping --------------------------------------------------------------------------------------

void CCoreAudioDriver::SendToDevice(AudioDeviceID inDevice, std::int32_t inCommand)
{
    // ID 0 and devices that have left the list are passed over without an error.
    if (CCoreAudioDevice* device = FindDevice(inDevice))
        device->DoCommand(inCommand, nullptr);
}

// Starts the chosen devices from the stopped state on. A side without a device is skipped by
// SendToDevice, so the call also succeeds with one device.
OSStatus CCoreAudioDriver::DoStart()
{
    if (mState.load() < kCoreAudioDriverStateStopped)
        return kStatusDriverNotClosed;
    Lock();
    const AudioDeviceID output = mOutputDeviceID.load();
    const AudioDeviceID input = mInputDeviceID.load();
    SendToDevice(output, kCoreAudioDeviceCmdStart);
    // When one device serves both directions it must get the command once, not twice.
    if (input != output)
        SendToDevice(input, kCoreAudioDeviceCmdStart);
    // FillIOAudioBuffers does no work below this state, so a device that calls back before this
    // line gets nothing rendered.
    mState.store(kAudioDriverStateRunning);
    Unlock();
    return 0;
}

// The counterpart of DoStart. Devices, list and buffers are kept, so that DoStart can go on from
// the stopped state without a new open.
OSStatus CCoreAudioDriver::DoStop()
{
    if (mState.load() < kAudioDriverStateRunning)
        return kStatusDriverNotRunning;
    Lock();
    const AudioDeviceID output = mOutputDeviceID.load();
    const AudioDeviceID input = mInputDeviceID.load();
    SendToDevice(output, kCoreAudioDeviceCmdStop);
    if (input != output)
        SendToDevice(input, kCoreAudioDeviceCmdStop);
    mState.store(kCoreAudioDriverStateStopped);
    Unlock();
    return 0;
}

// ---- Choosing devices ---------------------------------------------------------------------------------------------

OSStatus CCoreAudioDriver::DoSetCurrentInputDriver(AudioDeviceID inDevice)
{
    return DoSetCurrentDevice(inDevice, true);
}

OSStatus CCoreAudioDriver::DoSetCurrentOutputDriver(AudioDeviceID inDevice)
{
    return DoSetCurrentDevice(inDevice, false);
}

// Shared by both directions. It stops the driver if it runs, switches the side, reads the new
// parameters, tells the receivers and starts again. If the new device can't be used, the former ID
// is put back and the status of the failed attempt is still the answer.
OSStatus CCoreAudioDriver::DoSetCurrentDevice(AudioDeviceID inDevice, bool inInput)
{
    std::atomic<AudioDeviceID>& side = inInput ? mInputDeviceID : mOutputDeviceID;
    const AudioDeviceID remembered = side.load();
    // Kept because DoStop changes the state, and a driver that was stopped before must stay
    // stopped afterwards.
    const bool wasRunning = mState.load() > kCoreAudioDriverStateStopped;
    if (wasRunning)
        DoStop();
    side.store(inDevice);
    OSStatus status = 0;
    // May also move the other side, so it has to run before UpdateDriverPrms reads both devices.
    if (mSyncIODeviceChoice.load() != 0)
        status = SyncIODeviceChoice(inInput);
    if (status == 0)
        status = UpdateDriverPrms();
    if (status != 0) {
        DoErrorByID(kDeviceAlertList, inInput ? 4 : 3, status, 0);
        side.store(remembered);
        // If the former device can't be set up again either, the driver stays stopped and no
        // message goes out; otherwise the code below restarts it with the former device.
        if (UpdateDriverPrms() != 0)
            return status;
    }
    BroadcastMessageToReceivers(kAudioDriverMsgDeviceChosen, nullptr);
    if (wasRunning)
        DoStart();
    return status;
}

// Lets the other direction follow the side that just changed. It takes the first device in list
// order that has the same name and channels in the other direction, which may be the same device.
// Without such a device the other side stays as it is and the answer is still 0.
OSStatus CCoreAudioDriver::SyncIODeviceChoice(bool inInputChanged)
{
    if (mDeviceList.GetCount() == 0)
        return 0;
    const AudioDeviceID changed = inInputChanged ? mInputDeviceID.load() : mOutputDeviceID.load();
    CCoreAudioDevice* source = FindDevice(changed);
    if (source == nullptr)
        return 0;
    std::string name;
    // Asked for without the suffix, because with it the two halves of one piece of hardware,
    // "Interface (In)" and "Interface (Out)", would not compare equal.
    source->GetDeviceName(name, false);
    for (CCoreAudioDevice* device : mDeviceList) {
        const bool capable = inInputChanged ? device->HasOutputChannels() : device->HasInputChannels();
        std::string other;
        device->GetDeviceName(other, false);
        if (capable && other == name) {
            (inInputChanged ? mOutputDeviceID : mInputDeviceID).store(device->GetDeviceID());
            break;
        }
    }
    return 0;
}

// Choosing the present devices again makes the driver read their parameters anew. The output is
// done even when the input failed, and the first failure is the one answered.
OSStatus CCoreAudioDriver::DoResetIODevices()
{
    OSStatus status = DoSetCurrentInputDriver(mInputDeviceID.load());
    // The output ID is read after the input's turn, which can have changed it through
    // SyncIODeviceChoice.
    const OSStatus outputStatus = DoSetCurrentOutputDriver(mOutputDeviceID.load());
    return status != 0 ? status : outputStatus;
}

// ---- The device list -----------------------------------------------------------------------------------------------

OSStatus CCoreAudioDriver::DoUpdateAudioDriverList()
{
    std::vector<AudioDeviceID> ids;
    const OSStatus status = CAudioHardware::GetDeviceIDs(ids);
    // When the layer can't answer or names no device, the present list is kept instead of being
    // emptied.
    if (status != 0 || ids.empty())
        return status;
    // A device keeps its ID when it goes and comes back (a JACK server
    // started again, a card plugged in again): the chosen IDs then name it
    // again, as it is now.
    const AudioDeviceID chosenOutput = mOutputDeviceID.load();
    const AudioDeviceID chosenInput = mInputDeviceID.load();
    // Must be worked out before the loop below adds devices, or a returned device would look as if
    // it had been there throughout. ID 0 means that no device is chosen and doesn't count as
    // missing.
    const bool chosenWereMissing = (chosenOutput != 0 && FindDevice(chosenOutput) == nullptr) ||
                                   (chosenInput != 0 && FindDevice(chosenInput) == nullptr);
    for (AudioDeviceID id : ids) {
        if (FindDevice(id) != nullptr)
            continue;
        auto* device = new CCoreAudioDevice();
        if (device->Initialize(id, this) != 0) {
            delete device;
            break;
        }
        Lock();
        mDeviceList.AddItem(device);
        Unlock();
    }
    // Collected first and removed in a second loop, because removing items from the list while
    // iterating over it would upset the iteration.
    std::vector<CCoreAudioDevice*> gone;
    Lock();
    for (CCoreAudioDevice* device : mDeviceList) {
        const AudioDeviceID id = device->GetDeviceID();
        // A device object that was told its hardware died has ID 0 and goes even though its old ID
        // may be listed again; a fresh object is made for such an ID.
        if (id == 0 || std::find(ids.begin(), ids.end(), id) == ids.end())
            gone.push_back(device);
    }
    for (CCoreAudioDevice* device : gone)
        mDeviceList.Remove(device);
    Unlock();
    // Deleted after the unlock, once no lookup can find them, as in DisposeAudioDeviceList.
    for (CCoreAudioDevice* device : gone)
        delete device;
    // With output 7 and no input chosen: 7 was missing, the layer lists it again, so it was
    // missing and is now present, and the driver takes it back. If one of two chosen devices is
    // still away, this waits for a later update.
    const bool chosenPresent = (chosenOutput == 0 || FindDevice(chosenOutput) != nullptr) &&
                               (chosenInput == 0 || FindDevice(chosenInput) != nullptr);
    if (chosenWereMissing && chosenPresent)
        TakeBackChosenDevices();
    return status;
}

void CCoreAudioDriver::TakeBackChosenDevices()
{
    // A driver that is closed or still opening has nothing to take back; an open reads the
    // parameters itself.
    if (mState.load() < kCoreAudioDriverStateStopped)
        return;
    // The parameters read from the devices before they went (rates, buffer
    // sizes, channels) may no longer be theirs.
    const bool wasRunning = mState.load() > kCoreAudioDriverStateStopped;
    if (wasRunning)
        DoStop();
    const OSStatus status = UpdateDriverPrms();
    // Without usable parameters the driver stays stopped and the receivers aren't told of a new
    // device.
    if (status != 0)
        return;
    BroadcastMessageToReceivers(kAudioDriverMsgDeviceChosen, nullptr);
    if (wasRunning)
        DoStart();
}

// Called by the hardware layer with the driver that AddHardwareListeners registered as client
// data. It reacts to changes of the device list alone.
OSStatus CCoreAudioDriver::HardwareListenerProc(AudioHardwarePropertyID inProperty, void* inClientData)
{
    if (inClientData == nullptr)
        return kStatusMissingObject;
    auto* driver = static_cast<CCoreAudioDriver*>(inClientData);
    if (inProperty == kAudioHardwarePropertyDevices) {
        driver->DoCommand(kAudioDriverCmdUpdateDriverList, nullptr);
        // Set after the list has been updated, so that the alert on the next tick is about a list
        // that is already current.
        driver->mDeviceListChanged.store(1);
    }
    return 0;
}

OSStatus CCoreAudioDriver::GetAudioDeviceByID(AudioDeviceID inDevice, CCoreAudioDevice** outDevice) const
{
    CCoreAudioDevice* device = FindDevice(inDevice);
    // Null is allowed for a caller that only wants to know whether the device is in the list. An
    // unknown ID writes a null pointer.
    if (outDevice != nullptr)
        *outDevice = device;
    return device != nullptr ? 0 : kStatusBadArgument;
}

// Finds a device by a linear search. The pointer stays the list's property and is good only until
// the device is removed, so callers look it up afresh instead of keeping it.
CCoreAudioDevice* CCoreAudioDriver::FindDevice(AudioDeviceID inDevice) const
{
    // Needed beyond saving time: a device object whose hardware died reports ID 0, so without this
    // test a search for "no device" would find it.
    if (inDevice == 0)
        return nullptr;
    for (CCoreAudioDevice* device : mDeviceList)
        if (device->GetDeviceID() == inDevice)
            return device;
    return nullptr;
}

// Takes the device out of the list without deleting it, so the object remains with the caller.
OSStatus CCoreAudioDriver::RemoveAudioDevice(CCoreAudioDevice* inDevice)
{
    if (inDevice == nullptr || !mDeviceList.ContainsItem(inDevice))
        return kStatusBadArgument;
    Lock();
    while (mDeviceList.ContainsItem(inDevice))
        mDeviceList.Remove(inDevice);
    Unlock();
    return 0;
}

// ---- Notifications and the tick ------------------------------------------------------------------------------------

OSStatus CCoreAudioDriver::DoGetPropertyNotification(const CoreAudioDriverCmd* inCmd)
{
    if (inCmd == nullptr || inCmd->value == nullptr)
        return kStatusNilPointer;
    // The record's value points to the property's code, and deviceID says which device changed.
    const std::uint32_t property = *inCmd->value;
    if (property == kAudioDevicePropertyNominalSampleRate) {
        bool concerned = false;
        if (inCmd->deviceID == mInputDeviceID.load()) {
            concerned = true;
            const float rate = GetInputSampleRate();
            // Only a real change is recorded. The message and the alert wait for DoTimePoll,
            // because this can run on the thread the hardware notifies on.
            if (rate != mInputSampleRate.load()) {
                mInputSampleRate.store(rate);
                mInputRateChanged.store(1);
            }
        }
        if (inCmd->deviceID == mOutputDeviceID.load()) {
            concerned = true;
            const float rate = GetOutputSampleRate();
            if (rate != mOutputSampleRate.load()) {
                mOutputSampleRate.store(rate);
                mOutputRateChanged.store(1);
            }
        }
        // Compared after both sides are updated. When one device serves both directions and goes
        // from 44100 to 48000, both values are 48000 by now and the input stays on. When only the
        // output moves, the rates differ and the input is switched off at once, ahead of the
        // alert.
        if (concerned && mInputSampleRate.load() != mOutputSampleRate.load()) {
            mRatesDiffer.store(1);
            mInputsActive.store(0);
        }
    } else if (property == kAudioDevicePropertyDataSource) {
        BroadcastMessageToReceivers(kAudioDriverMsgDeviceChosen, nullptr);
    } else if (property == kAudioDevicePropertyDeviceIsAlive && FindDevice(inCmd->deviceID) == nullptr) {
        // A chosen device went away: what records or plays through it stops,
        // which its users hear of on the next tick.
        std::uint32_t sides = 0;
        // One device can be both input and output, in which case both bits are set.
        if (inCmd->deviceID == mInputDeviceID.load())
            sides |= kAudioDriverSideInput;
        if (inCmd->deviceID == mOutputDeviceID.load())
            sides |= kAudioDriverSideOutput;
        // Added to the bits already waiting, so that two devices lost between two ticks are both
        // reported.
        mChosenDevicesGone.fetch_or(sides);
    }
    return 0;
}

void CCoreAudioDriver::WatchHardware()
{
    // An alert shown while the backends are polled (a device that came back
    // but could not be started) runs the event loop: the watch must not poll
    // again from inside the poll.
    if (mWatchingHardware)
        return;
    mWatchingHardware = true;
    try {
        // A change comes back through HardwareListenerProc.
        CAudioHardware::Poll();
        // What ran on a device that went away is ended before any alert
        // waits for the user.
        if (std::uint32_t sides = mChosenDevicesGone.exchange(0); sides != 0) {
            // Receivers get a pointer to the mask and can set kAudioDriverGoneTold in it. The user
            // then already knows of the loss, and the general alert about the changed device list
            // is dropped.
            BroadcastMessageToReceivers(kAudioDriverMsgDeviceGone, &sides);
            if ((sides & kAudioDriverGoneTold) != 0)
                mDeviceListChanged.store(0);
        }
    } catch (...) {
        // Without this reset one exception would block each later poll.
        mWatchingHardware = false;
        throw;
    }
    mWatchingHardware = false;
}

// A timer that polls the hardware when the ticks of the time poller stay away. Without a main
// timer host there is no such timer, and polling depends on the ticks.
void CCoreAudioDriver::StartHardwareWatch()
{
    // Makes sure that an earlier timer is gone, so that no more than one runs.
    StopHardwareWatch();
    mWatchHost = CTimerHost::GetMainTimerHost();
    if (mWatchHost == nullptr)
        return;
    mTickedSinceWatch = false;
    // The callback uses this driver, so the timer has to be removed before the driver goes;
    // DoCloseDriver sees to that.
    mWatchTimer = mWatchHost->AddTimer(3 * kTimePollerInterval, 3 * kTimePollerInterval, [this] {
        // Reads the flag and clears it. If a tick came since the last firing, that tick has
        // already polled. If not, the timer polls itself, so the first poll comes between three
        // and six poller intervals after the last tick.
        if (std::exchange(mTickedSinceWatch, false))
            return;
        // Nothing may leave a timer of the event loop, as nothing leaves the tick.
        try {
            WatchHardware();
        } catch (...) {
            DoErrorDebug("CCoreAudioDriver::WatchHardware FAILED!!", kStatusGeneralFailure);
        }
    });
}

void CCoreAudioDriver::StopHardwareWatch()
{
    // The host can be gone before the driver is, so it is asked for before its timer is removed.
    // Clearing the pointer afterwards makes a second call harmless.
    if (mWatchHost != nullptr && CTimerHost::IsAlive(mWatchHost))
        mWatchHost->RemoveTimer(mWatchTimer);
    mWatchHost = nullptr;
    mWatchTimer = 0;
}

void CCoreAudioDriver::DoTimePoll(EventRecord*)
{
    // The alerts below run the event loop, which could deliver another tick in the middle of this
    // one; receiving starts again at the end.
    StopReceiving();
    // Tells the watch timer that ticks are arriving and that it can skip its next poll.
    mTickedSinceWatch = true;
    // A change found here is shown below at once.
    WatchHardware();
    // Reading and clearing in one step shows one alert however many changes came since the last
    // tick.
    if (mDeviceListChanged.exchange(0) != 0)
        DoErrorByID(kDeviceAlertList, 2, kStatusGeneralFailure, 0);
    // Compared again because the rates can have become equal since the flag was set, for example
    // when the second device followed the first.
    if (mRatesDiffer.exchange(0) != 0 && mInputSampleRate.load() != mOutputSampleRate.load())
        DoErrorByID(kDriverAlertList, 20, kStatusGeneralFailure, 0);
    bool rateChanged = false;
    if (mInputRateChanged.exchange(0) != 0) {
        // Receivers get the address of this local copy, which is good only during the broadcast.
        float rate = mInputSampleRate.load();
        BroadcastMessageToReceivers(kAudioDriverMsgInSampleRate, &rate);
        rateChanged = true;
    }
    if (mOutputRateChanged.exchange(0) != 0) {
        float rate = mOutputSampleRate.load();
        BroadcastMessageToReceivers(kAudioDriverMsgOutSampleRate, &rate);
        rateChanged = true;
    }
    // One alert covers a change of both rates, and it comes after the messages, so receivers
    // already work with the new rates while it is shown.
    if (rateChanged)
        DoErrorByID(kDriverAlertList, 17, kStatusGeneralFailure, 0);
    StartReceiving();
}

// ---- Rates ------------------------------------------------------------------------------------------------------------

float CCoreAudioDriver::GetOutputSampleRate() const
{
    float rate = 0.0f;
    // The test for a positive rate is needed beside the status: for an unknown device
    // GetCurrentSampleRate answers 0, meaning success, and leaves the rate at 0. The fallback then
    // is 44100.
    return GetCurrentSampleRate(mOutputDeviceID.load(), CCoreAudioDevice::kOutput, &rate) == 0 && rate > 0.0f
               ? rate
               : 44100.0f;
}

float CCoreAudioDriver::GetInputSampleRate() const
{
    float rate = 0.0f;
    return GetCurrentSampleRate(mInputDeviceID.load(), CCoreAudioDevice::kInput, &rate) == 0 && rate > 0.0f
               ? rate
               : 44100.0f;
}

// Records the rate and tells the receivers; the device itself isn't set. An unchanged rate sends
// no message. The value is stored first, so that a receiver that asks back gets the new rate.
OSStatus CCoreAudioDriver::DoSetOutputSampleRate(float inRate)
{
    if (inRate == mOutputSampleRate.load())
        return 0;
    mOutputSampleRate.store(inRate);
    BroadcastMessageToReceivers(kAudioDriverMsgOutSampleRate, &inRate);
    return 0;
}

OSStatus CCoreAudioDriver::DoSetInputSampleRate(float inRate)
{
    if (inRate == mInputSampleRate.load())
        return 0;
    mInputSampleRate.store(inRate);
    BroadcastMessageToReceivers(kAudioDriverMsgInSampleRate, &inRate);
    return 0;
}

OSStatus CCoreAudioDriver::DoChangeAudioBufferSize(std::uint32_t)
{
    // Accepts the call without acting on it; the size of a device's buffer is changed by
    // DoSetAudioBufferFrameSize.
    return 0;
}

bool CCoreAudioDriver::CanSamplingFrequency(float) const
{
    // False for each rate asked about, in keeping with the two setters above, which record a rate
    // but don't set a device to it.
    return false;
}

// ---- Queries ------------------------------------------------------------------------------------------------------------

OSStatus CCoreAudioDriver::GetInputChannelsList(AudioNameList& outList)
{
    if (StateBelowOpening())
        return kStatusDeviceListMissing;
    outList.clear();
    // Without a chosen device the list is answered empty with status 0; an error is given only
    // while the driver is closed.
    if (CCoreAudioDevice* device = FindDevice(mInputDeviceID.load()))
        device->GetInputChannelNamesList(&outList);
    return 0;
}

OSStatus CCoreAudioDriver::GetOutputChannelsList(AudioNameList& outList)
{
    if (StateBelowOpening())
        return kStatusDeviceListMissing;
    outList.clear();
    if (CCoreAudioDevice* device = FindDevice(mOutputDeviceID.load()))
        device->GetOutputChannelNamesList(&outList);
    return 0;
}

OSStatus CCoreAudioDriver::GetDeviceListOf(AudioNameList& outList, bool inSuffix, int inWhich) const
{
    if (StateBelowOpening())
        return kStatusDeviceListMissing;
    outList.clear();
    for (CCoreAudioDevice* device : mDeviceList) {
        // GetCurrentDeviceIndex uses the same test on the same list, so its index fits the names
        // given here. Change both together.
        if ((inWhich == kInputDevices && !device->HasInputChannels()) ||
            (inWhich == kOutputDevices && !device->HasOutputChannels()))
            continue;
        std::string name;
        device->GetDeviceName(name, inSuffix);
        outList.push_back(name);
    }
    return 0;
}

OSStatus CCoreAudioDriver::GetDeviceList(AudioNameList& outList, bool inSuffix) const
{
    return GetDeviceListOf(outList, inSuffix, kAllDevices);
}

OSStatus CCoreAudioDriver::GetInputDeviceList(AudioNameList& outList, bool inSuffix) const
{
    return GetDeviceListOf(outList, inSuffix, kInputDevices);
}

OSStatus CCoreAudioDriver::GetOutputDeviceList(AudioNameList& outList, bool inSuffix) const
{
    return GetDeviceListOf(outList, inSuffix, kOutputDevices);
}

OSStatus CCoreAudioDriver::GetAudioDeviceIDAt(std::uint32_t inIndex, AudioDeviceID* outID) const
{
    CCoreAudioDevice* device = nullptr;
    // Counts through the whole list, as GetDeviceList does, and not through the input or output
    // devices alone.
    if (outID == nullptr || !mDeviceList.FetchItemAt(inIndex, device))
        return kStatusBadArgument;
    *outID = device->GetDeviceID();
    return 0;
}

// Position of the chosen device among those with channels in the asked direction, counted from 1.
// If the list holds an output-only, an input-only and a two-way device, the last one has index 2
// for input as well as for output.
OSStatus CCoreAudioDriver::GetCurrentDeviceIndex(std::uint32_t* outIndex, bool inInput) const
{
    if (StateBelowOpening())
        return kStatusDeviceListMissing;
    if (outIndex == nullptr)
        return kStatusBadArgument;
    *outIndex = 0;
    const AudioDeviceID current = inInput ? mInputDeviceID.load() : mOutputDeviceID.load();
    std::uint32_t position = 0;
    for (CCoreAudioDevice* device : mDeviceList) {
        if (inInput ? !device->HasInputChannels() : !device->HasOutputChannels())
            continue;
        ++position;
        if (device->GetDeviceID() == current) {
            *outIndex = position;
            return 0;
        }
    }
    // The index is 0 here: no device is chosen, or the chosen one isn't in the list.
    return kStatusClientNotRegistered;
}

OSStatus CCoreAudioDriver::GetCurrentInputDeviceIndex(std::uint32_t* outIndex) const
{
    return GetCurrentDeviceIndex(outIndex, true);
}

OSStatus CCoreAudioDriver::GetCurrentOutputDeviceIndex(std::uint32_t* outIndex) const
{
    return GetCurrentDeviceIndex(outIndex, false);
}

OSStatus CCoreAudioDriver::GetCurrentInputDeviceName(std::string& outName, bool inSuffix) const
{
    if (StateBelowOpening())
        return kStatusDeviceListMissing;
    // Set beforehand, so that it remains the answer when no device is chosen or the chosen one is
    // gone.
    outName = "None";
    if (CCoreAudioDevice* device = FindDevice(mInputDeviceID.load()))
        device->GetDeviceName(outName, inSuffix);
    return 0;
}

OSStatus CCoreAudioDriver::GetCurrentOutputDeviceName(std::string& outName, bool inSuffix) const
{
    if (StateBelowOpening())
        return kStatusDeviceListMissing;
    outName = "None";
    if (CCoreAudioDevice* device = FindDevice(mOutputDeviceID.load()))
        device->GetDeviceName(outName, inSuffix);
    return 0;
}

OSStatus CCoreAudioDriver::GetAudioDeviceUID(AudioDeviceID inDevice, std::string& outUID) const
{
    if (StateBelowOpening())
        return kStatusDeviceListMissing;
    // An unknown device gives an empty string and status 0, so callers must look at the string to
    // tell the difference.
    outUID.clear();
    if (CCoreAudioDevice* device = FindDevice(inDevice))
        device->GetDeviceUID(outUID);
    return 0;
}

OSStatus CCoreAudioDriver::GetCurrentInputDeviceUID(std::string& outUID) const
{
    return GetAudioDeviceUID(mInputDeviceID.load(), outUID);
}

OSStatus CCoreAudioDriver::GetCurrentOutputDeviceUID(std::string& outUID) const
{
    return GetAudioDeviceUID(mOutputDeviceID.load(), outUID);
}

// The per-direction name lists and current indices of a device: nothing before the device list is
// read, an empty list or index 0 when the device is unknown.
OSStatus CCoreAudioDriver::GetDeviceNames(AudioDeviceID inDevice, AudioNameList& outList, std::uint8_t inDirection,
                                          DeviceNamesGetter inGetter) const
{
    if (StateBelowOpening())
        return kStatusDeviceListMissing;
    // The device's getters append to the list, so old entries have to go first.
    outList.clear();
    // The getter is a member pointer, which lets streams, data sources and clock sources share
    // this function. Its status isn't passed on: a list that can't be read comes back as far as it
    // was filled.
    if (CCoreAudioDevice* device = FindDevice(inDevice))
        (device->*inGetter)(outList, inDirection);
    return 0;
}

OSStatus CCoreAudioDriver::GetDeviceIndex(AudioDeviceID inDevice, std::uint32_t* outIndex, std::uint8_t inDirection,
                                          DeviceIndexGetter inGetter) const
{
    if (StateBelowOpening())
        return kStatusDeviceListMissing;
    if (outIndex == nullptr)
        return kStatusBadArgument;
    *outIndex = 0;
    if (CCoreAudioDevice* device = FindDevice(inDevice))
        (device->*inGetter)(outIndex, inDirection);
    return 0;
}

OSStatus CCoreAudioDriver::GetStreamsList(AudioDeviceID inDevice, AudioNameList& outList,
                                          std::uint8_t inDirection) const
{
    return GetDeviceNames(inDevice, outList, inDirection, &CCoreAudioDevice::GetStreamNamesList);
}

OSStatus CCoreAudioDriver::GetInputStreamsList(AudioDeviceID inDevice, AudioNameList& outList) const
{
    return GetStreamsList(inDevice, outList, CCoreAudioDevice::kInput);
}

OSStatus CCoreAudioDriver::GetOutputStreamsList(AudioDeviceID inDevice, AudioNameList& outList) const
{
    return GetStreamsList(inDevice, outList, CCoreAudioDevice::kOutput);
}

OSStatus CCoreAudioDriver::GetSourcesList(AudioDeviceID inDevice, AudioNameList& outList,
                                          std::uint8_t inDirection) const
{
    return GetDeviceNames(inDevice, outList, inDirection, &CCoreAudioDevice::GetSourceNamesList);
}

OSStatus CCoreAudioDriver::GetInputSourcesList(AudioDeviceID inDevice, AudioNameList& outList) const
{
    return GetSourcesList(inDevice, outList, CCoreAudioDevice::kInput);
}

OSStatus CCoreAudioDriver::GetOutputSourcesList(AudioDeviceID inDevice, AudioNameList& outList) const
{
    return GetSourcesList(inDevice, outList, CCoreAudioDevice::kOutput);
}

OSStatus CCoreAudioDriver::GetCurrentSourceIndex(AudioDeviceID inDevice, std::uint32_t* outIndex,
                                                 std::uint8_t inDirection) const
{
    return GetDeviceIndex(inDevice, outIndex, inDirection, &CCoreAudioDevice::GetCurrentSourceIndex);
}

OSStatus CCoreAudioDriver::GetClocksList(AudioDeviceID inDevice, AudioNameList& outList,
                                         std::uint8_t inDirection) const
{
    return GetDeviceNames(inDevice, outList, inDirection, &CCoreAudioDevice::GetClockNamesList);
}

OSStatus CCoreAudioDriver::GetInputClocksList(AudioDeviceID inDevice, AudioNameList& outList) const
{
    return GetClocksList(inDevice, outList, CCoreAudioDevice::kInput);
}

OSStatus CCoreAudioDriver::GetOutputClocksList(AudioDeviceID inDevice, AudioNameList& outList) const
{
    return GetClocksList(inDevice, outList, CCoreAudioDevice::kOutput);
}

OSStatus CCoreAudioDriver::GetCurrentClockIndex(AudioDeviceID inDevice, std::uint32_t* outIndex,
                                                std::uint8_t inDirection) const
{
    return GetDeviceIndex(inDevice, outIndex, inDirection, &CCoreAudioDevice::GetCurrentClockIndex);
}

bool CCoreAudioDriver::GetHasPlayThru(AudioDeviceID inDevice) const
{
    CCoreAudioDevice* device = FindDevice(inDevice);
    return device != nullptr && device->HasPlayThru();
}

bool CCoreAudioDriver::GetIsPlayingThru(AudioDeviceID inDevice) const
{
    CCoreAudioDevice* device = FindDevice(inDevice);
    return device != nullptr && device->IsPlayingThru();
}

bool CCoreAudioDriver::GetHasInputChannels(AudioDeviceID inDevice) const
{
    CCoreAudioDevice* device = FindDevice(inDevice);
    return device != nullptr && device->HasInputChannels();
}

bool CCoreAudioDriver::GetHasOutputChannels(AudioDeviceID inDevice) const
{
    CCoreAudioDevice* device = FindDevice(inDevice);
    return device != nullptr && device->HasOutputChannels();
}

OSStatus CCoreAudioDriver::FindStream(AudioDeviceID inDevice, std::int16_t inStream, std::uint8_t inDirection,
                                      CCoreAudioDevice*& outDevice, AudioStreamID& outStream) const
{
    if (StateBelowOpening())
        return kStatusDeviceListMissing;
    outDevice = FindDevice(inDevice);
    if (outDevice == nullptr)
        return kStatusBadArgument;
    std::uint32_t count = 0;
    outDevice->GetNumOfStreams(&count, inDirection);
    // The sign is tested before the cast, since -1 would turn into a huge unsigned number. With
    // two streams 1 and 2 are valid; if the count couldn't be read and stays 0, no number is.
    if (inStream < 1 || static_cast<std::uint32_t>(inStream) > count)
        return kStatusBadArgument;
    return outDevice->GetDeviceStreamID(inStream, &outStream, inDirection);
}

OSStatus CCoreAudioDriver::GetStreamFormats(AudioDeviceID inDevice, std::int16_t inStream, std::uint8_t inDirection,
                                            AudioStreamBasicDescription* outActual,
                                            AudioStreamBasicDescription* outPhysical) const
{
    CCoreAudioDevice* device = nullptr;
    AudioStreamID stream = 0;
    const OSStatus status = FindStream(inDevice, inStream, inDirection, device, stream);
    // The device may be used only after FindStream succeeded, since the pointer is null for an
    // unknown device. The two functions below follow the same rule.
    return status != 0 ? status : device->GetStreamFormats(stream, outActual, outPhysical);
}

OSStatus CCoreAudioDriver::GetStreamPhysicalFormat(AudioDeviceID inDevice, std::int16_t inStream,
                                                   std::uint8_t inDirection,
                                                   AudioStreamBasicDescription* outFormat) const
{
    CCoreAudioDevice* device = nullptr;
    AudioStreamID stream = 0;
    const OSStatus status = FindStream(inDevice, inStream, inDirection, device, stream);
    return status != 0 ? status : device->GetStreamPhysicalFormat(stream, outFormat);
}

OSStatus CCoreAudioDriver::GetStreamActualFormat(AudioDeviceID inDevice, std::int16_t inStream,
                                                 std::uint8_t inDirection,
                                                 AudioStreamBasicDescription* outFormat) const
{
    CCoreAudioDevice* device = nullptr;
    AudioStreamID stream = 0;
    const OSStatus status = FindStream(inDevice, inStream, inDirection, device, stream);
    return status != 0 ? status : device->GetStreamActualFormat(stream, outFormat);
}

OSStatus CCoreAudioDriver::GetStreamFormatsList(AudioDeviceID inDevice, std::int16_t inStream,
                                                std::uint8_t inDirection, bool inActual,
                                                AudioNameList& outList) const
{
    if (StateBelowOpening())
        return kStatusDeviceListMissing;
    outList.clear();
    CCoreAudioDevice* device = nullptr;
    AudioStreamID stream = 0;
    // A wrong device or stream number gives an empty list and status 0 here, whereas
    // GetStreamFormats passes the error on.
    if (FindStream(inDevice, inStream, inDirection, device, stream) == 0)
        device->GetStreamFormatsList(outList, stream, inActual);
    return 0;
}

OSStatus CCoreAudioDriver::GetCurrentFormatID(AudioDeviceID inDevice, std::int16_t inStream,
                                              std::uint8_t inDirection, bool inActual, std::uint32_t* outIndex) const
{
    if (StateBelowOpening())
        return kStatusDeviceListMissing;
    if (outIndex == nullptr)
        return kStatusBadArgument;
    *outIndex = 0;
    CCoreAudioDevice* device = nullptr;
    AudioStreamID stream = 0;
    // The index counts from 1, so the 0 set above stands for no matching format and also for a
    // stream that wasn't found.
    if (FindStream(inDevice, inStream, inDirection, device, stream) == 0)
        device->GetCurrentFormatID(stream, inActual, outIndex);
    return 0;
}

OSStatus CCoreAudioDriver::GetStreamBasicDescriptionAt(AudioDeviceID inDevice, AudioStreamID inStream,
                                                       std::uint32_t inIndex, bool inActual,
                                                       AudioStreamBasicDescription* outFormat) const
{
    if (StateBelowOpening())
        return kStatusDeviceListMissing;
    // Takes the stream's ID and not its number as the functions above do, so FindStream isn't
    // involved. The format index counts from 0.
    CCoreAudioDevice* device = FindDevice(inDevice);
    if (device == nullptr)
        return kStatusBadArgument;
    return device->GetStreamBasicDescriptionAt(inStream, inIndex, inActual, outFormat);
}

OSStatus CCoreAudioDriver::GetAudioBufferFrameSize(AudioDeviceID inDevice, std::uint32_t* outFrames,
                                                   std::uint8_t inDirection) const
{
    if (StateBelowOpening())
        return kStatusDeviceListMissing;
    if (outFrames != nullptr)
        *outFrames = 0;
    CCoreAudioDevice* device = FindDevice(inDevice);
    if (device == nullptr)
        return kStatusBadArgument;
    // A failed read isn't reported; errors stand for a closed driver or an unknown device.
    device->GetAudioBufferFrameSize(outFrames, inDirection);
    return 0;
}

OSStatus CCoreAudioDriver::GetAudioBufferFrameSizeRange(AudioDeviceID inDevice, AudioValueRange* outRange,
                                                        std::uint8_t inDirection) const
{
    if (StateBelowOpening())
        return kStatusDeviceListMissing;
    if (outRange != nullptr)
        *outRange = AudioValueRange{};
    CCoreAudioDevice* device = FindDevice(inDevice);
    if (device == nullptr)
        return kStatusBadArgument;
    device->GetAudioBufferFrameSizeRange(outRange, inDirection);
    return 0;
}

bool CCoreAudioDriver::CanAudioBufferFrameSize(AudioDeviceID inDevice, std::uint32_t inFrames,
                                               std::uint8_t inDirection) const
{
    // Before the devices are known there is nothing to judge by, so no size is ruled out.
    if (StateBelowOpening())
        return true;
    CCoreAudioDevice* device = FindDevice(inDevice);
    if (device == nullptr)
        return false;
    // Nonzero means input. A device without channels in the asked direction can't take any size.
    const bool hasChannels = inDirection != 0 ? device->HasInputChannels() : device->HasOutputChannels();
    return hasChannels && device->CanAudioBufferFrameSize(inFrames, inDirection);
}

OSStatus CCoreAudioDriver::GetCurrentSampleRate(AudioDeviceID inDevice, std::uint8_t inDirection,
                                                float* outRate) const
{
    if (outRate == nullptr)
        return kStatusBadArgument;
    *outRate = 0.0f;
    CCoreAudioDevice* device = FindDevice(inDevice);
    // An unknown device isn't an error here: the status is 0 and the rate stays 0, which callers
    // have to test for.
    return device != nullptr ? device->GetSampleRate(outRate, inDirection) : 0;
}

// ---- Settings commands ----------------------------------------------------------------------------------------------

OSStatus CCoreAudioDriver::DoSetAudioBufferFrameSize(AudioDeviceID inDevice, std::uint32_t inFrames,
                                                     std::uint8_t inDirection)
{
    if (StateBelowOpening())
        return kStatusDeviceListMissing;
    CCoreAudioDevice* device = FindDevice(inDevice);
    if (device == nullptr)
        return kStatusBadArgument;
    // The status isn't used, because the size read back in the next lines shows what the device
    // really took.
    device->SetAudioBufferFrameSize(inFrames, inDirection);
    std::uint32_t frames = 0;
    device->GetAudioBufferFrameSize(&frames, inDirection);
    BufferSizes& sizes = inDirection != 0 ? mInSizes : mOutSizes;
    // The buffers hold the maximum size: a size past it is never used as is.
    const std::uint32_t previous = sizes.current.exchange(std::min(frames, sizes.maximum.load()));
    if (previous != sizes.current.load())
        BroadcastMessageToReceivers(kAudioDriverMsgBufferSizeChanged, static_cast<CAudioDriver*>(this));
    return 0;
}

OSStatus CCoreAudioDriver::DoSetPlayThruOnOff(const CoreAudioDriverCmd* inCmd)
{
    if (inCmd == nullptr)
        return kStatusNilPointer;
    CCoreAudioDevice* device = FindDevice(inCmd->deviceID);
    if (device == nullptr)
        return 0;
    // Without a value the play-through is switched off. Only the low byte counts, so 256 means off
    // as well.
    const std::uint8_t on = inCmd->value != nullptr ? static_cast<std::uint8_t>(*inCmd->value & 0xFF) : 0;
    // The status isn't passed on, because the device itself shows the alert when this fails.
    device->SetPlayThru(inCmd->channel, on);
    return 0;
}

OSStatus CCoreAudioDriver::DoSetIOFormatByID(const CoreAudioDriverCmd* inCmd, bool inActual)
{
    if (inCmd == nullptr || inCmd->value == nullptr)
        return kStatusNilPointer;
    CCoreAudioDevice* device = FindDevice(inCmd->deviceID);
    if (device == nullptr)
        return 0;
    AudioStreamID stream = 0;
    // In this command the channel field carries the 1-based number of the stream, and value the
    // 0-based index of the format. Channel 1 with value 0 asks for the first format of the first
    // stream.
    OSStatus status = device->GetDeviceStreamID(static_cast<std::int16_t>(inCmd->channel & 0xFFFF), &stream,
                                                inCmd->direction);
    AudioStreamBasicDescription format;
    // The index refers to the actual or the physical list, so the same flag has to pick both the
    // list here and the setter below. The format is filled in before a setter sees it, since a
    // failure skips the setter.
    if (status == 0)
        status = GetStreamBasicDescriptionAt(inCmd->deviceID, stream, *inCmd->value, inActual, &format);
    if (status == 0)
        status = inActual ? device->SetStreamActualFormat(stream, format)
                          : device->SetStreamPhysicalFormat(stream, format);
    return status;
}

OSStatus CCoreAudioDriver::DoSetSourceByID(const CoreAudioDriverCmd* inCmd)
{
    if (inCmd == nullptr || inCmd->value == nullptr)
        return kStatusNilPointer;
    CCoreAudioDevice* device = FindDevice(inCmd->deviceID);
    if (device == nullptr)
        return 0;
    std::uint32_t source = 0;
    // The command carries a 0-based position in the list of names, whereas the device is set by
    // source ID, so the position is translated first. A position that fails leaves the device
    // unchanged.
    const OSStatus status = device->GetSourceIDAt(*inCmd->value, &source, inCmd->direction);
    return status != 0 ? status : device->SetSourceByID(source, inCmd->direction);
}

OSStatus CCoreAudioDriver::DoSetClockByID(const CoreAudioDriverCmd* inCmd)
{
    if (inCmd == nullptr || inCmd->value == nullptr)
        return kStatusNilPointer;
    CCoreAudioDevice* device = FindDevice(inCmd->deviceID);
    if (device == nullptr)
        return 0;
    std::uint32_t clock = 0;
    // Translates the position into a clock ID the way DoSetSourceByID does for data sources.
    const OSStatus status = device->GetClockIDAt(*inCmd->value, &clock, inCmd->direction);
    return status != 0 ? status : device->SetClockByID(clock, inCmd->direction);
}
