/*
 * Holds what all devices share: stream ID coding, default answers for formats and sources, the
 * table of I/O procedures and the property listeners. The hardware starts with the first started
 * procedure and stops with the last, or when the device is marked dead. The control thread and the
 * I/O thread share the procedure slots through atomics alone, and RunIOProcs enters mIOGuard so
 * that stopping or removing a procedure can wait until the running cycle has left. Listeners have
 * their own recursive lock.
 */
#include "CAudioHardwareDevice.h"


namespace {

// The low byte of a stream ID holds the direction in its top bit and the index plus one in the
// other seven; the device ID sits above it.
constexpr std::uint32_t kStreamInputBit = 0x80;
constexpr std::uint32_t kStreamIndexMask = 0x7F;

} // namespace

CAudioHardwareDevice::~CAudioHardwareDevice() = default;

void CAudioHardwareDevice::MarkDead()
{
    // The exchange lets only the first call through, so the hardware is stopped and listeners are
    // told once.
    if (!mAlive.exchange(false))
        return;
    for (IOProcSlot& slot : mIOProcs)
        slot.started.store(false);
    // Whoever turns this flag from true to false makes the stop call, so a later StopIOProc won't
    // stop the hardware again. The slots keep their procedures, and RemoveIOProc still works on a
    // dead device.
    if (mHardwareRunning.exchange(false))
        StopHardware();
    NotifyPropertyChanged(0, false, kAudioDevicePropertyDeviceIsAlive);
}

std::uint32_t CAudioHardwareDevice::GetTotalChannels(bool inInput) const
{
    std::vector<std::uint32_t> channels;
    GetStreamConfiguration(inInput, channels);
    std::uint32_t total = 0;
    for (std::uint32_t count : channels)
        total += count;
    return total;
}

AudioStreamID CAudioHardwareDevice::GetStreamID(bool inInput, std::uint32_t inIndex) const
{
    // Device 3, input stream 0 gives 0x300 | 0x80 | 1 = 0x381; its output stream 1 gives 0x302.
    // Adding one keeps the low seven bits from being 0, which DecodeStreamID refuses; indexes 0 to
    // 126 fit.
    return (GetID() << 8) | (inInput ? kStreamInputBit : 0u) | ((inIndex + 1) & kStreamIndexMask);
}

bool CAudioHardwareDevice::DecodeStreamID(AudioStreamID inStream, bool& outInput, std::uint32_t& outIndex) const
{
    if (DeviceOfStream(inStream) != GetID() || (inStream & kStreamIndexMask) == 0)
        return false;
    outInput = (inStream & kStreamInputBit) != 0;
    // 0x381 decodes to device 3, input, index 0. The outputs are written before the index is
    // checked against the current streams, so they count only when the result is true.
    outIndex = (inStream & kStreamIndexMask) - 1;
    std::vector<std::uint32_t> channels;
    GetStreamConfiguration(outInput, channels);
    return outIndex < channels.size();
}

OSStatus CAudioHardwareDevice::GetAvailableFormats(bool inInput, std::uint32_t inIndex, bool inPhysical,
                                                   std::vector<AudioStreamBasicDescription>& outFormats) const
{
    outFormats.clear();
    AudioStreamBasicDescription format;
    // Goes through the virtual GetFormat, so a subclass that overrides only that one also changes
    // this list. On failure the list stays empty.
    const OSStatus status = GetFormat(inInput, inIndex, inPhysical, format);
    if (status == 0)
        outFormats.push_back(format);
    return status;
}

// The physical flag is ignored, so both kinds of format are the same here. outFormat is written
// only once the index and the rate are known to be good.
OSStatus CAudioHardwareDevice::GetFormat(bool inInput, std::uint32_t inIndex, bool,
                                         AudioStreamBasicDescription& outFormat) const
{
    std::vector<std::uint32_t> channels;
    GetStreamConfiguration(inInput, channels);
    if (inIndex >= channels.size())
        return kAudioHardwareBadStreamError;
    double rate = 0.0;
    const OSStatus status = GetNominalSampleRate(inInput, rate);
    if (status != 0)
        return status;
    outFormat = AudioStreamBasicDescription{};
    outFormat.mSampleRate = rate;
    outFormat.mFormatID = kAudioFormatLinearPCM;
    outFormat.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
    // Four bytes per 32-bit float sample, interleaved: a stereo stream has 8 bytes per frame. With
    // one frame per packet, the packet size is the same.
    outFormat.mBytesPerFrame = 4 * channels[inIndex];
    outFormat.mBytesPerPacket = outFormat.mBytesPerFrame;
    outFormat.mFramesPerPacket = 1;
    outFormat.mChannelsPerFrame = channels[inIndex];
    outFormat.mBitsPerChannel = 32;
    return 0;
}

bool CAudioHardwareDevice::IsFormatWritable(bool, std::uint32_t, bool) const
{
    return false;
}

OSStatus CAudioHardwareDevice::SetFormat(bool, std::uint32_t, bool, const AudioStreamBasicDescription&)
{
    return kAudioHardwareIllegalOperationError;
}

bool CAudioHardwareDevice::CanBufferFrameSize(bool inInput, std::uint32_t inFrames) const
{
    AudioValueRange range;
    if (GetBufferFrameSizeRange(inInput, range) != 0)
        return false;
    // Both ends count: a range of 64 to 4096 takes 4096 and refuses 4097. A device whose range
    // can't be read takes no size.
    return range.mMinimum <= inFrames && inFrames <= range.mMaximum;
}

OSStatus CAudioHardwareDevice::GetSources(AudioSourceKind inKind, bool, std::vector<std::uint32_t>& outIDs) const
{
    outIDs.assign(1, inKind == AudioSourceKind::kData ? kAudioSourceUnavailable : kAudioClockInternal);
    return 0;
}

OSStatus CAudioHardwareDevice::GetCurrentSource(AudioSourceKind inKind, bool, std::uint32_t& outID) const
{
    outID = inKind == AudioSourceKind::kData ? kAudioSourceUnavailable : kAudioClockInternal;
    return 0;
}

bool CAudioHardwareDevice::IsSourceWritable(AudioSourceKind, bool) const
{
    return false;
}

OSStatus CAudioHardwareDevice::SetCurrentSource(AudioSourceKind, bool, std::uint32_t)
{
    return kAudioHardwareIllegalOperationError;
}

OSStatus CAudioHardwareDevice::GetSourceName(AudioSourceKind, bool, std::uint32_t inID, std::string& outName) const
{
    // Names go by ID alone, so the kind asked for makes no difference.
    if (inID == kAudioSourceUnavailable) {
        outName = "Unavailable";
        return 0;
    }
    if (inID == kAudioClockInternal) {
        outName = "Internal";
        return 0;
    }
    return kAudioHardwareUnknownPropertyError;
}

void CAudioHardwareDevice::NotifySourceChanged(AudioSourceKind inKind, bool inInput)
{
    NotifyPropertyChanged(0, inInput,
                          inKind == AudioSourceKind::kClock ? kAudioDevicePropertyClockSource
                                                            : kAudioDevicePropertyDataSource);
}

OSStatus CAudioHardwareDevice::GetPlayThru(std::uint32_t, std::uint32_t& outOn) const
{
    outOn = 0;
    return kAudioHardwareUnknownPropertyError;
}

OSStatus CAudioHardwareDevice::SetPlayThru(std::uint32_t, std::uint32_t)
{
    return kAudioHardwareUnknownPropertyError;
}

CAudioHardwareDevice::IOProcSlot* CAudioHardwareDevice::FindSlot(AudioDeviceIOProc inProc)
{
    // Passing null finds the first free slot, which is how AddIOProc uses it. Callers that look
    // for a registered procedure must therefore rule out null first.
    for (IOProcSlot& slot : mIOProcs)
        if (slot.proc.load() == inProc)
            return &slot;
    return nullptr;
}

OSStatus CAudioHardwareDevice::AddIOProc(AudioDeviceIOProc inProc, void* inClientData)
{
    if (inProc == nullptr)
        return kAudioHardwareIllegalOperationError;
    if (!IsAlive())
        return kAudioHardwareBadDeviceError;
    // The procedure's address is its key: adding it again only swaps the client data and leaves
    // its started state alone, so one function can't be registered with two clients.
    if (IOProcSlot* slot = FindSlot(inProc)) {
        slot->client.store(inClientData);
        return 0;
    }
    IOProcSlot* free = FindSlot(nullptr);
    // All kMaxIOProcs slots are taken, so a fifth procedure is refused.
    if (free == nullptr)
        return kAudioHardwareIllegalOperationError;
    free->started.store(false);
    free->client.store(inClientData);
    // Stored last, because a non-null procedure is what makes the slot visible to the I/O thread;
    // by then its client is in place.
    free->proc.store(inProc);
    return 0;
}

OSStatus CAudioHardwareDevice::RemoveIOProc(AudioDeviceIOProc inProc)
{
    IOProcSlot* slot = inProc != nullptr ? FindSlot(inProc) : nullptr;
    if (slot == nullptr)
        return kAudioHardwareIllegalOperationError;
    StopIOProc(inProc);
    slot->proc.store(nullptr);
    // A cycle may have loaded the procedure before it was cleared and will still read the client,
    // so the client is cleared only after that cycle has left.
    WaitForIOToLeave();
    slot->client.store(nullptr);
    return 0;
}

bool CAudioHardwareDevice::AnyStarted() const
{
    for (const IOProcSlot& slot : mIOProcs)
        if (slot.proc.load() != nullptr && slot.started.load())
            return true;
    return false;
}

OSStatus CAudioHardwareDevice::StartIOProc(AudioDeviceIOProc inProc)
{
    IOProcSlot* slot = inProc != nullptr ? FindSlot(inProc) : nullptr;
    if (slot == nullptr)
        return kAudioHardwareIllegalOperationError;
    if (!IsAlive())
        return kAudioHardwareBadDeviceError;
    // Set before the hardware starts so that the very first cycle already finds the procedure, and
    // taken back if the start fails.
    slot->started.store(true);
    // The hardware already runs for another procedure; the flag alone lets this one join from the
    // next pass over the slots.
    if (mHardwareRunning.load())
        return 0;
    const OSStatus status = StartHardware();
    if (status != 0) {
        slot->started.store(false);
        return status;
    }
    mHardwareRunning.store(true);
    NotifyPropertyChanged(0, false, kAudioDevicePropertyDeviceIsRunning);
    return 0;
}

OSStatus CAudioHardwareDevice::StopIOProc(AudioDeviceIOProc inProc)
{
    IOProcSlot* slot = inProc != nullptr ? FindSlot(inProc) : nullptr;
    if (slot == nullptr)
        return kAudioHardwareIllegalOperationError;
    slot->started.store(false);
    // With two procedures started, stopping the first leaves the hardware running; stopping the
    // second stops it and tells the listeners.
    if (!AnyStarted() && mHardwareRunning.exchange(false)) {
        StopHardware();
        NotifyPropertyChanged(0, false, kAudioDevicePropertyDeviceIsRunning);
    }
    // Needed even when the hardware keeps running for others, since the current cycle may still be
    // inside this procedure. It doesn't check IsAlive, so stopping works after the device has
    // died.
    WaitForIOToLeave();
    return 0;
}

void CAudioHardwareDevice::WaitForIOToLeave() const
{
    mIOGuard.WaitForReadersToLeave();
}

void CAudioHardwareDevice::RunIOProcs(const AudioTimeStamp& inNow, const AudioBufferList* inInput,
                                      AudioBufferList* outOutput)
{
    // Marks this thread as a reader for the whole cycle, which is what WaitForIOToLeave waits on.
    // It must come before the first slot is read.
    StRealTimeReader inside(mIOGuard);
    for (IOProcSlot& slot : mIOProcs) {
        const AudioDeviceIOProc proc = slot.proc.load();
        if (proc == nullptr || !slot.started.load())
            continue;
        // The single time stamp serves as current, input and output time, and all procedures get
        // the same buffers. They run in slot order, and a freed slot is reused.
        proc(GetID(), &inNow, inInput, &inNow, outOutput, &inNow, slot.client.load());
    }
}

OSStatus CAudioHardwareDevice::AddPropertyListener(AudioDevicePropertyListenerProc inProc, void* inClientData)
{
    if (inProc == nullptr)
        return kAudioHardwareIllegalOperationError;
    std::lock_guard<std::recursive_mutex> guard(mListenersMutex);
    for (const Listener& listener : mListeners)
        if (listener.proc == inProc && listener.client == inClientData)
            return 0;
    mListeners.push_back({inProc, inClientData});
    return 0;
}

OSStatus CAudioHardwareDevice::RemovePropertyListener(AudioDevicePropertyListenerProc inProc, void* inClientData)
{
    std::lock_guard<std::recursive_mutex> guard(mListenersMutex);
    for (auto it = mListeners.begin(); it != mListeners.end(); ++it) {
        if (it->proc == inProc && it->client == inClientData) {
            mListeners.erase(it);
            return 0;
        }
    }
    return kAudioHardwareIllegalOperationError;
}

void CAudioHardwareDevice::NotifyPropertyChanged(std::uint32_t inChannel, bool inInput,
                                                 AudioDevicePropertyID inProperty)
{
    // Held during the calls, so a removal from another thread waits until this round is over.
    // Being recursive, it still lets a listener add or remove listeners on this thread.
    std::lock_guard<std::recursive_mutex> guard(mListenersMutex);
    const std::vector<Listener> listeners = mListeners;
    for (const Listener& listener : listeners) {
        bool stillThere = false;
        // Checks the live list before each call, so a listener removed by an earlier one in this
        // round isn't called with client data it may have given up.
        for (const Listener& current : mListeners)
            stillThere = stillThere || (current.proc == listener.proc && current.client == listener.client);
        if (stillThere)
            listener.proc(GetID(), inChannel, inInput ? 1 : 0, inProperty, listener.client);
    }
}
