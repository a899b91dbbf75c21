/*
 * Wraps one hardware audio device for the driver: identity, streams and formats, sources and
 * clocks, buffer size, rate, and the start and stop of I/O. Initialize finds the device, then
 * registers a property listener with this object as client and an I/O callback with the driver as
 * client; the destructor undoes both. Queries go through Hardware(), which answers null once
 * mDeviceID is 0. DeviceListenerProc sets that when the device dies but keeps mHardware, so that
 * the stream can still be stopped and the callbacks removed. Audio passes from the hardware
 * through IOCallbackProc straight to the driver.
 */
#include "CCoreAudioDevice.h"

#include <cmath>
#include <cstring>

#include "CAppError.h"
#include "CAudioHardware.h"
#include "CAudioHardwareDevice.h"
#include "CCoreAudioDriver.h"
#include "CResourceUtilities.h"
#include "LString.h"
#include "StatusCodes.h"

namespace {

constexpr std::int16_t kPlayThruAlertList = 12019;
constexpr std::size_t kMaxNameLength = 255;

// Any nonzero direction counts as input, so the hardware layer gets a plain bool.
bool IsInput(std::uint8_t inDirection)
{
    return inDirection != 0;
}

std::string CutName(std::string inName)
{
    if (inName.size() > kMaxNameLength)
        inName.resize(kMaxNameLength);
    return inName;
}

// Entry of the channel-words list, or the fallback.
std::string ChannelWord(std::int16_t inIndex, const char* inFallback)
{
    LStr255 text;
    if (CResourceUtilities::GetStringByID(kChannelNamesStringList, inIndex, text.GetStringPtr()) != 0)
        return inFallback;
    return text.ToUTF8();
}

// The eight fields must all be equal, the sample rate exactly and without tolerance:
// GetCurrentFormatID finds a format only if the device lists it with the very same numbers.
bool SameFormat(const AudioStreamBasicDescription& inA, const AudioStreamBasicDescription& inB)
{
    return inA.mSampleRate == inB.mSampleRate && inA.mFormatID == inB.mFormatID &&
           inA.mFormatFlags == inB.mFormatFlags && inA.mBytesPerPacket == inB.mBytesPerPacket &&
           inA.mFramesPerPacket == inB.mFramesPerPacket && inA.mBytesPerFrame == inB.mBytesPerFrame &&
           inA.mChannelsPerFrame == inB.mChannelsPerFrame && inA.mBitsPerChannel == inB.mBitsPerChannel;
}

// Takes the bytes from the highest down, since the code's first letter is in the top byte.
// 0x6C70636D gives "lpcm": shift 24 yields 0x6C, the "l", and shift 0 yields 0x6D, the "m".
std::string FourCharText(std::uint32_t inCode)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[i] = static_cast<char>((inCode >> (24 - 8 * i)) & 0xFF);
    return text;
}

} // namespace

CCoreAudioDevice::CCoreAudioDevice() = default;

CCoreAudioDevice::~CCoreAudioDevice()
{
    // The two flags record how far Initialize came, so an object whose Initialize failed halfway
    // removes just what it registered. A listener left behind would let the hardware call into a
    // destroyed object.
    if (mHardware) {
        if (mIOProcAdded)
            mHardware->RemoveIOProc(&CCoreAudioDevice::IOCallbackProc);
        if (mListening)
            mHardware->RemovePropertyListener(&CCoreAudioDevice::DeviceListenerProc, this);
    }
}

std::shared_ptr<CAudioHardwareDevice> CCoreAudioDevice::Hardware() const
{
    // The ID, not the pointer, decides whether the device is usable: DeviceListenerProc zeroes it
    // when the device dies. The caller gets its own shared reference, so the hardware object lives
    // at least until the work done with it is over.
    return mDeviceID.load() != 0 ? mHardware : nullptr;
}

OSStatus CCoreAudioDevice::DoCommandSelf(std::int32_t inMessage, void*)
{
    // Other messages are ignored, and the answer is 0 in every case: the codes of DoStart and
    // DoStop are not passed on.
    if (inMessage == kCoreAudioDeviceCmdStart)
        DoStart();
    else if (inMessage == kCoreAudioDeviceCmdStop)
        DoStop();
    return 0;
}

OSStatus CCoreAudioDevice::Initialize(AudioDeviceID inID, CCoreAudioDriver* inDriver)
{
    if (inDriver == nullptr || inID == 0)
        return kStatusNilPointer;
    mHardware = CAudioHardware::FindDevice(inID);
    if (!mHardware)
        return kAudioHardwareBadDeviceError;
    // Set before the listener is added, because DeviceListenerProc drops notifications whose
    // device differs from mDeviceID.
    mDeviceID.store(inID);
    mDriver = inDriver;
    OSStatus status = mHardware->AddPropertyListener(&CCoreAudioDevice::DeviceListenerProc, this);
    if (status != 0)
        return status;
    mListening = true;
    // The client is the driver here but this object for the listener; each callback casts its void
    // pointer back to that very type, so the two must not be swapped.
    status = mHardware->AddIOProc(&CCoreAudioDevice::IOCallbackProc, inDriver);
    if (status != 0)
        return status;
    mIOProcAdded = true;
    std::string uid;
    // Fails only if the device has died since it was found; the text itself is not kept.
    status = GetDeviceUID(uid);
    if (status != 0)
        return status;
    mIsRunning.store(mHardware->IsRunning() ? 1 : 0);
    AudioValueRange range;
    status = GetAudioBufferFrameSizeRange(&range, kOutput);
    AudioStreamID stream = 0;
    // GetDeviceStreamID answers kStatusAssertion for a direction without streams, so a direction
    // is asked only when it has channels; otherwise an output-only device would fail here for
    // having no input.
    if (HasOutputChannels())
        status = GetDeviceStreamID(1, &stream, kOutput);
    if (HasInputChannels())
        status = GetDeviceStreamID(1, &stream, kInput);
    return status;
}

// ---- Identity -------------------------------------------------------------------------------

OSStatus CCoreAudioDevice::GetDeviceUID(std::string& outUID) const
{
    outUID.clear();
    const auto hardware = Hardware();
    if (!hardware) {
        DoErrorDebug("CCoreAudioDevice::GetDeviceUID FAILED", kStatusNilPointer);
        return kStatusNilPointer;
    }
    outUID = CutName(hardware->GetUID());
    return 0;
}

OSStatus CCoreAudioDevice::GetDeviceName(std::string& outName, bool inSuffix) const
{
    const auto hardware = Hardware();
    if (!hardware) {
        // Even on failure the caller gets a name that can be shown.
        outName = "None";
        return kStatusNilPointer;
    }
    outName = CutName(hardware->GetName());
    // The suffix marks a device that works in one direction only; one with both or neither keeps
    // its plain name. The result is cut again, so the 255-byte limit still holds: 250 bytes plus
    // the five of " (In)" just fit.
    if (inSuffix) {
        const bool in = HasInputChannels();
        const bool out = HasOutputChannels();
        if (in && !out)
            outName = CutName(outName + " (In)");
        else if (out && !in)
            outName = CutName(outName + " (Out)");
    }
    return 0;
}

// ---- Channels and streams ---------------------------------------------------------------------

OSStatus CCoreAudioDevice::GetTotalChannels(std::uint32_t* outCount, std::uint8_t inDirection) const
{
    // Past this check the count is set to 0 before the device is looked up, so a caller reads 0
    // rather than old data when the device is gone. HasInputChannels and HasOutputChannels then
    // answer false.
    if (outCount == nullptr)
        return kStatusNilPointer;
    *outCount = 0;
    const auto hardware = Hardware();
    if (!hardware)
        return kStatusNilPointer;
    *outCount = hardware->GetTotalChannels(IsInput(inDirection));
    return 0;
}

OSStatus CCoreAudioDevice::GetTotalNumOfOutputChannels(std::uint32_t* outCount) const
{
    return GetTotalChannels(outCount, kOutput);
}

OSStatus CCoreAudioDevice::GetTotalNumOfInputChannels(std::uint32_t* outCount) const
{
    return GetTotalChannels(outCount, kInput);
}

bool CCoreAudioDevice::HasInputChannels() const
{
    std::uint32_t count = 0;
    return GetTotalChannels(&count, kInput) == 0 && count > 0;
}

bool CCoreAudioDevice::HasOutputChannels() const
{
    std::uint32_t count = 0;
    return GetTotalChannels(&count, kOutput) == 0 && count > 0;
}

OSStatus CCoreAudioDevice::GetNumOfStreams(std::uint32_t* outCount, std::uint8_t inDirection) const
{
    if (outCount == nullptr)
        return kStatusNilPointer;
    *outCount = 0;
    const auto hardware = Hardware();
    if (!hardware)
        return kStatusNilPointer;
    // The configuration holds one entry per stream, the stream's channel count, so its size is the
    // number of streams: {2, 2, 1} means three streams with five channels.
    std::vector<std::uint32_t> streams;
    hardware->GetStreamConfiguration(IsInput(inDirection), streams);
    *outCount = static_cast<std::uint32_t>(streams.size());
    return 0;
}

OSStatus CCoreAudioDevice::GetNumOfInputStreams(std::uint32_t* outCount) const
{
    return GetNumOfStreams(outCount, kInput);
}

OSStatus CCoreAudioDevice::GetNumOfOutputStreams(std::uint32_t* outCount) const
{
    return GetNumOfStreams(outCount, kOutput);
}

OSStatus CCoreAudioDevice::GetDeviceStreamID(std::int16_t inIndex, AudioStreamID* outStream,
                                             std::uint8_t inDirection) const
{
    if (outStream == nullptr)
        return kStatusNilPointer;
    *outStream = 0;
    std::uint32_t count = 0;
    const OSStatus status = GetNumOfStreams(&count, inDirection);
    if (status != 0)
        return status;
    // Having no streams at all is reported apart from an index outside the range.
    if (count == 0)
        return kStatusAssertion;
    // Stream indexes are one-based here and zero-based in the hardware layer: with two streams 1
    // and 2 pass and become 0 and 1. mHardware is used directly because GetNumOfStreams has just
    // succeeded, which takes a live device.
    if (inIndex < 1 || static_cast<std::uint32_t>(inIndex) > count)
        return kStatusBadArgument;
    *outStream = mHardware->GetStreamID(IsInput(inDirection), static_cast<std::uint32_t>(inIndex - 1));
    return 0;
}

OSStatus CCoreAudioDevice::GetPhysicalFormatCount(std::int16_t inIndex, std::uint32_t* outCount,
                                                  std::uint8_t inDirection) const
{
    if (outCount == nullptr)
        return kStatusNilPointer;
    *outCount = 0;
    AudioStreamID stream = 0;
    // A stream that cannot be found leaves the list empty, so the count is 0 along with the error.
    OSStatus status = GetDeviceStreamID(inIndex, &stream, inDirection);
    std::vector<AudioStreamBasicDescription> formats;
    if (status == 0)
        status = GetFormatList(stream, false, formats);
    *outCount = static_cast<std::uint32_t>(formats.size());
    return status;
}

OSStatus CCoreAudioDevice::GetActualFormatCount(std::int16_t inIndex, std::uint32_t* outCount,
                                                std::uint8_t inDirection) const
{
    if (outCount == nullptr)
        return kStatusNilPointer;
    *outCount = 0;
    AudioStreamID stream = 0;
    OSStatus status = GetDeviceStreamID(inIndex, &stream, inDirection);
    std::vector<AudioStreamBasicDescription> formats;
    if (status == 0)
        status = GetFormatList(stream, true, formats);
    *outCount = static_cast<std::uint32_t>(formats.size());
    return status;
}

// ---- Formats ------------------------------------------------------------------------------------

OSStatus CCoreAudioDevice::StreamOf(AudioStreamID inStream, std::shared_ptr<CAudioHardwareDevice>& outDevice,
                                    bool& outInput, std::uint32_t& outIndex) const
{
    // Turns a stream ID back into what the hardware layer works with, a direction and a stream
    // index. The format methods all come through here, so a dead device gives kStatusNilPointer
    // and an ID that cannot be decoded gives kAudioHardwareBadStreamError before any format is
    // read or set.
    outDevice = Hardware();
    if (!outDevice)
        return kStatusNilPointer;
    if (!outDevice->DecodeStreamID(inStream, outInput, outIndex))
        return kAudioHardwareBadStreamError;
    return 0;
}

OSStatus CCoreAudioDevice::GetFormatList(AudioStreamID inStream, bool inActual,
                                         std::vector<AudioStreamBasicDescription>& outFormats) const
{
    outFormats.clear();
    std::shared_ptr<CAudioHardwareDevice> hardware;
    bool input = false;
    std::uint32_t index = 0;
    const OSStatus status = StreamOf(inStream, hardware, input, index);
    if (status != 0)
        return status;
    // The hardware layer's flag asks for the physical formats, so the sense of inActual is turned
    // round.
    return hardware->GetAvailableFormats(input, index, !inActual, outFormats);
}

OSStatus CCoreAudioDevice::GetStreamActualFormat(AudioStreamID inStream, AudioStreamBasicDescription* outFormat) const
{
    if (outFormat == nullptr)
        return kStatusNilPointer;
    std::shared_ptr<CAudioHardwareDevice> hardware;
    bool input = false;
    std::uint32_t index = 0;
    const OSStatus status = StreamOf(inStream, hardware, input, index);
    return status != 0 ? status : hardware->GetFormat(input, index, false, *outFormat);
}

OSStatus CCoreAudioDevice::GetStreamPhysicalFormat(AudioStreamID inStream,
                                                   AudioStreamBasicDescription* outFormat) const
{
    if (outFormat == nullptr)
        return kStatusNilPointer;
    std::shared_ptr<CAudioHardwareDevice> hardware;
    bool input = false;
    std::uint32_t index = 0;
    const OSStatus status = StreamOf(inStream, hardware, input, index);
    return status != 0 ? status : hardware->GetFormat(input, index, true, *outFormat);
}

OSStatus CCoreAudioDevice::GetStreamFormats(AudioStreamID inStream, AudioStreamBasicDescription* outActual,
                                            AudioStreamBasicDescription* outPhysical) const
{
    // The actual format is fetched first and stays written even if the physical one then fails;
    // check the status before using either.
    const OSStatus status = GetStreamActualFormat(inStream, outActual);
    return status != 0 ? status : GetStreamPhysicalFormat(inStream, outPhysical);
}

OSStatus CCoreAudioDevice::SetStreamFormat(AudioStreamID inStream, bool inPhysical,
                                           const AudioStreamBasicDescription& inFormat)
{
    std::shared_ptr<CAudioHardwareDevice> hardware;
    bool input = false;
    std::uint32_t index = 0;
    const OSStatus status = StreamOf(inStream, hardware, input, index);
    if (status != 0)
        return status;
    // A stream whose format is fixed is left alone and answers 0, so success does not prove that
    // the format changed; read it back with GetStreamActualFormat or GetStreamPhysicalFormat to
    // know.
    if (!hardware->IsFormatWritable(input, index, inPhysical))
        return 0;
    return hardware->SetFormat(input, index, inPhysical, inFormat);
}

OSStatus CCoreAudioDevice::SetStreamActualFormat(AudioStreamID inStream, const AudioStreamBasicDescription& inFormat)
{
    return SetStreamFormat(inStream, false, inFormat);
}

OSStatus CCoreAudioDevice::SetStreamPhysicalFormat(AudioStreamID inStream,
                                                   const AudioStreamBasicDescription& inFormat)
{
    return SetStreamFormat(inStream, true, inFormat);
}

OSStatus CCoreAudioDevice::GetStreamBasicDescriptionAt(AudioStreamID inStream, std::uint32_t inIndex, bool inActual,
                                                       AudioStreamBasicDescription* outFormat) const
{
    if (outFormat == nullptr)
        return kStatusNilPointer;
    std::vector<AudioStreamBasicDescription> formats;
    const OSStatus status = GetFormatList(inStream, inActual, formats);
    if (status != 0)
        return status;
    // Zero-based, whereas GetCurrentFormatID answers one-based: pass its result minus 1 here, and
    // not at all when it is 0.
    if (inIndex >= formats.size())
        return kStatusBadArgument;
    *outFormat = formats[inIndex];
    return 0;
}

OSStatus CCoreAudioDevice::GetCurrentFormatID(AudioStreamID inStream, bool inActual, std::uint32_t* outIndex) const
{
    if (outIndex == nullptr)
        return kStatusNilPointer;
    *outIndex = 0;
    AudioStreamBasicDescription current;
    // The current format and the list must be of the same sort, both actual or both physical, or
    // the comparison would have no meaning.
    OSStatus status = inActual ? GetStreamActualFormat(inStream, &current) : GetStreamPhysicalFormat(inStream, &current);
    std::vector<AudioStreamBasicDescription> formats;
    if (status == 0)
        status = GetFormatList(inStream, inActual, formats);
    if (status != 0)
        return status;
    // One-based, so that 0 can mean that the current format is not in the list, which still
    // answers status 0. A match on formats[2] gives 3.
    for (std::size_t i = 0; i < formats.size(); ++i) {
        if (SameFormat(formats[i], current)) {
            *outIndex = static_cast<std::uint32_t>(i + 1);
            break;
        }
    }
    return 0;
}

OSStatus CCoreAudioDevice::GetStreamFormatsList(AudioNameList& ioList, AudioStreamID inStream, bool inActual) const
{
    std::vector<AudioStreamBasicDescription> formats;
    const OSStatus status = GetFormatList(inStream, inActual, formats);
    // Appends to the list without clearing it. Two channels at 44100 Hz with 16 bits of linear PCM
    // become "2Ch-44100-16bit-lpcm"; the fraction of a rate is dropped.
    for (const AudioStreamBasicDescription& format : formats)
        ioList.push_back(std::to_string(format.mChannelsPerFrame) + "Ch-" +
                         std::to_string(static_cast<std::int64_t>(std::trunc(format.mSampleRate))) + "-" +
                         std::to_string(format.mBitsPerChannel) + "bit-" + FourCharText(format.mFormatID));
    return status;
}

OSStatus CCoreAudioDevice::StreamFormatToText(std::uint32_t inFormatID, std::string& outText)
{
    struct Row {
        // Four letters and the closing zero, so that the code compares as a C string. A space
        // counts as a letter: "aac " needs its trailing one.
        const char code[5];
        const char* text;
    };
    static const Row kRows[] = {{"lpcm", "Linear PCM"},   {"ac-3", "AC-3"},          {"cac3", "AC-3 packaged"},
                                {".mp1", "MPEG"},         {".mp2", "MPEG"},          {".mp3", "MPEG"},
                                {"ima4", "IMA 4:1 ADPCM"}, {"aac ", "MPEG-4 AAC"},   {"celp", "MPEG-4 CELP"},
                                {"hvxc", "MPEG-4 HVXC"},  {"twvq", "MPEG-4 TwinVQ"}};
    outText = "Unknown";
    // The codes differ from one another, so at most one row matches and the loop needs no early
    // exit. An unlisted code keeps "Unknown", also with status 0.
    for (const Row& row : kRows)
        if (FourCharText(inFormatID) == row.code)
            outText = row.text;
    return 0;
}

// ---- Names -------------------------------------------------------------------------------------------

OSStatus CCoreAudioDevice::GetChannelNamesList(AudioNameList* ioList, std::uint8_t inDirection) const
{
    if (ioList == nullptr)
        return kStatusNilPointer;
    ioList->clear();
    const auto hardware = Hardware();
    if (!hardware)
        return kStatusNilPointer;
    std::vector<std::uint32_t> streams;
    hardware->GetStreamConfiguration(IsInput(inDirection), streams);
    const std::string word = ChannelWord(1, "Channel");
    // Streams of {2, 1, 4} channels give, with the fallback words, "Channel 1 Left", "Channel 1
    // Right", "Channel 2", then "Channel 3 - 1" to "Channel 3 - 4": the first number is the
    // stream's place, not the channel's.
    for (std::size_t b = 0; b < streams.size(); ++b) {
        const std::string base = word + " " + std::to_string(b + 1);
        if (streams[b] < 2) {
            ioList->push_back(base);
        } else if (streams[b] == 2) {
            ioList->push_back(base + " " + ChannelWord(2, "Left"));
            ioList->push_back(base + " " + ChannelWord(3, "Right"));
        } else {
            for (std::uint32_t k = 1; k <= streams[b]; ++k)
                ioList->push_back(base + " - " + std::to_string(k));
        }
    }
    return 0;
}

OSStatus CCoreAudioDevice::GetOutputChannelNamesList(AudioNameList* ioList) const
{
    return GetChannelNamesList(ioList, kOutput);
}

OSStatus CCoreAudioDevice::GetInputChannelNamesList(AudioNameList* ioList) const
{
    return GetChannelNamesList(ioList, kInput);
}

OSStatus CCoreAudioDevice::GetStreamNamesList(AudioNameList& ioList, std::uint8_t inDirection) const
{
    const auto hardware = Hardware();
    if (!hardware)
        return kStatusNilPointer;
    std::vector<std::uint32_t> streams;
    hardware->GetStreamConfiguration(IsInput(inDirection), streams);
    const std::string kind = IsInput(inDirection) ? ChannelWord(4, "Input") : ChannelWord(5, "Output");
    const std::string word = ChannelWord(1, "Channel");
    // One name per stream, appended to what the list already holds. Output streams of {2, 1, 4}
    // channels give, with the fallback words, "Output Channel 1 Stereo", "Output Channel 2" and
    // "Output Channel 3 (4 Channels)".
    for (std::size_t b = 0; b < streams.size(); ++b) {
        std::string name = kind + " " + word + " " + std::to_string(b + 1);
        if (streams[b] == 2)
            name += " " + ChannelWord(6, "Stereo");
        else if (streams[b] > 2)
            name += " (" + std::to_string(streams[b]) + " " + ChannelWord(7, "Channels") + ")";
        ioList.push_back(name);
    }
    return 0;
}

// ---- Sources and clocks ---------------------------------------------------------------------------------

OSStatus CCoreAudioDevice::GetNamesOfSources(AudioSourceKind inKind, AudioNameList& ioList,
                                             std::uint8_t inDirection) const
{
    const auto hardware = Hardware();
    if (!hardware)
        return kStatusNilPointer;
    std::vector<std::uint32_t> ids;
    OSStatus status = hardware->GetSources(inKind, IsInput(inDirection), ids);
    // A source without a readable name is left out and does not make the call fail.
    for (std::uint32_t id : ids) {
        std::string name;
        if (hardware->GetSourceName(inKind, IsInput(inDirection), id, name) == 0)
            ioList.push_back(CutName(name));
    }
    return status;
}

OSStatus CCoreAudioDevice::GetCurrentIndexOfSource(AudioSourceKind inKind, std::uint32_t* outIndex,
                                                   std::uint8_t inDirection) const
{
    if (outIndex == nullptr)
        return kStatusNilPointer;
    *outIndex = 0;
    const auto hardware = Hardware();
    if (!hardware)
        return kStatusNilPointer;
    std::uint32_t current = 0;
    OSStatus status = hardware->GetCurrentSource(inKind, IsInput(inDirection), current);
    if (status != 0)
        return status;
    std::vector<std::uint32_t> ids;
    status = hardware->GetSources(inKind, IsInput(inDirection), ids);
    // Zero-based, to be used with GetIDOfSourceAt as it stands, unlike the one-based format index.
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == current) {
            *outIndex = static_cast<std::uint32_t>(i);
            break;
        }
    return status;
}

OSStatus CCoreAudioDevice::GetIDOfSourceAt(AudioSourceKind inKind, std::uint32_t inIndex, std::uint32_t* outID,
                                           std::uint8_t inDirection) const
{
    if (outID == nullptr)
        return kStatusNilPointer;
    *outID = 0;
    const auto hardware = Hardware();
    if (!hardware)
        return kStatusNilPointer;
    std::vector<std::uint32_t> ids;
    const OSStatus status = hardware->GetSources(inKind, IsInput(inDirection), ids);
    if (status != 0)
        return status;
    if (inIndex >= ids.size())
        return kStatusBadArgument;
    *outID = ids[inIndex];
    return 0;
}

OSStatus CCoreAudioDevice::SetSource(AudioSourceKind inKind, std::uint32_t inID, std::uint8_t inDirection)
{
    const auto hardware = Hardware();
    if (!hardware)
        return kStatusNilPointer;
    // A source that the device does not let be changed stays as it is, and the call answers 0.
    if (!hardware->IsSourceWritable(inKind, IsInput(inDirection)))
        return 0;
    return hardware->SetCurrentSource(inKind, IsInput(inDirection), inID);
}

OSStatus CCoreAudioDevice::GetSourceNamesList(AudioNameList& ioList, std::uint8_t inDirection) const
{
    // Data sources and clocks share the same four helpers; these methods and the clock methods
    // differ only in the AudioSourceKind they pass.
    return GetNamesOfSources(AudioSourceKind::kData, ioList, inDirection);
}

OSStatus CCoreAudioDevice::GetCurrentSourceIndex(std::uint32_t* outIndex, std::uint8_t inDirection) const
{
    return GetCurrentIndexOfSource(AudioSourceKind::kData, outIndex, inDirection);
}

OSStatus CCoreAudioDevice::GetSourceIDAt(std::uint32_t inIndex, std::uint32_t* outID, std::uint8_t inDirection) const
{
    return GetIDOfSourceAt(AudioSourceKind::kData, inIndex, outID, inDirection);
}

OSStatus CCoreAudioDevice::SetSourceByID(std::uint32_t inID, std::uint8_t inDirection)
{
    return SetSource(AudioSourceKind::kData, inID, inDirection);
}

OSStatus CCoreAudioDevice::GetClockNamesList(AudioNameList& ioList, std::uint8_t inDirection) const
{
    return GetNamesOfSources(AudioSourceKind::kClock, ioList, inDirection);
}

OSStatus CCoreAudioDevice::GetCurrentClockIndex(std::uint32_t* outIndex, std::uint8_t inDirection) const
{
    return GetCurrentIndexOfSource(AudioSourceKind::kClock, outIndex, inDirection);
}

OSStatus CCoreAudioDevice::GetClockIDAt(std::uint32_t inIndex, std::uint32_t* outID, std::uint8_t inDirection) const
{
    return GetIDOfSourceAt(AudioSourceKind::kClock, inIndex, outID, inDirection);
}

OSStatus CCoreAudioDevice::SetClockByID(std::uint32_t inID, std::uint8_t inDirection)
{
    return SetSource(AudioSourceKind::kClock, inID, inDirection);
}

// ---- Play-through -------------------------------------------------------------------------------------------

bool CCoreAudioDevice::HasPlayThru() const
{
    const auto hardware = Hardware();
    std::uint32_t on = 0;
    // Support is found by trying: being able to read the setting of channel 0 counts as having
    // play-through, whether it is on or off.
    return hardware && hardware->GetPlayThru(0, on) == 0;
}

bool CCoreAudioDevice::IsPlayingThru() const
{
    const auto hardware = Hardware();
    std::uint32_t on = 0;
    return hardware && hardware->GetPlayThru(0, on) == 0 && on != 0;
}

OSStatus CCoreAudioDevice::SetPlayThru(std::uint32_t inChannel, std::uint8_t inOn)
{
    // A device without play-through ignores the request and answers 0, with no alert. Passing this
    // test took a live device, so mHardware is not null below.
    if (!HasPlayThru())
        return 0;
    const OSStatus status = mHardware->SetPlayThru(inChannel, inOn);
    if (status != 0)
        DoErrorByID(kPlayThruAlertList, 1, status, 0);
    return status;
}

// ---- Buffer size and rate --------------------------------------------------------------------------------------

OSStatus CCoreAudioDevice::GetAudioBufferFrameSize(std::uint32_t* outFrames, std::uint8_t inDirection) const
{
    if (outFrames == nullptr)
        return kStatusNilPointer;
    *outFrames = 0;
    const auto hardware = Hardware();
    return hardware ? hardware->GetBufferFrameSize(IsInput(inDirection), *outFrames) : kStatusNilPointer;
}

OSStatus CCoreAudioDevice::SetAudioBufferFrameSize(std::uint32_t inFrames, std::uint8_t inDirection)
{
    const auto hardware = Hardware();
    return hardware ? hardware->SetBufferFrameSize(IsInput(inDirection), inFrames) : kStatusNilPointer;
}

OSStatus CCoreAudioDevice::GetAudioBufferFrameSizeRange(AudioValueRange* outRange, std::uint8_t inDirection) const
{
    if (outRange == nullptr)
        return kStatusNilPointer;
    *outRange = AudioValueRange{};
    const auto hardware = Hardware();
    return hardware ? hardware->GetBufferFrameSizeRange(IsInput(inDirection), *outRange) : kStatusNilPointer;
}

bool CCoreAudioDevice::CanAudioBufferFrameSize(std::uint32_t inFrames, std::uint8_t inDirection) const
{
    const auto hardware = Hardware();
    return hardware && hardware->CanBufferFrameSize(IsInput(inDirection), inFrames);
}

OSStatus CCoreAudioDevice::GetSampleRate(float* outRate, std::uint8_t inDirection) const
{
    if (outRate == nullptr)
        return kStatusNilPointer;
    *outRate = 0.0f;
    const auto hardware = Hardware();
    if (!hardware)
        return kStatusNilPointer;
    double rate = 0.0;
    const OSStatus status = hardware->GetNominalSampleRate(IsInput(inDirection), rate);
    // The hardware layer works in double; the rate is narrowed to float only on success, so a
    // failure leaves 0.0.
    if (status == 0)
        *outRate = static_cast<float>(rate);
    return status;
}

bool CCoreAudioDevice::GetIsDeviceRunning()
{
    const auto hardware = Hardware();
    // A dead device is not running, whatever mIsRunning last recorded. Otherwise the flag is
    // refreshed from the hardware, so the answer does not depend on a notification having arrived.
    if (!hardware)
        return false;
    mIsRunning.store(hardware->IsRunning() ? 1 : 0);
    return mIsRunning.load() != 0;
}

// ---- I/O ---------------------------------------------------------------------------------------------------------

OSStatus CCoreAudioDevice::DoStart()
{
    if (mDriver == nullptr)
        return kStatusNilPointer;
    // Goes through Hardware(), so a dead device cannot be started, although DoStop still reaches
    // it.
    const auto hardware = Hardware();
    if (!hardware)
        return kStatusNilPointer;
    const OSStatus status = hardware->StartIOProc(&CCoreAudioDevice::IOCallbackProc);
    // Stops again after a failed start so that nothing stays half started; the code returned is
    // that of the start, not of the stop.
    if (status != 0)
        DoStop();
    return status;
}

OSStatus CCoreAudioDevice::DoStop()
{
    if (mDriver == nullptr)
        return kStatusNilPointer;
    if (!mHardware)
        return kStatusNilPointer;
    // Also on a dead device: its stream must be stopped all the same.
    return mHardware->StopIOProc(&CCoreAudioDevice::IOCallbackProc);
}

OSStatus CCoreAudioDevice::IOCallbackProc(AudioDeviceID inDevice, const AudioTimeStamp* inNow,
                                          const AudioBufferList* inInputData, const AudioTimeStamp* inInputTime,
                                          AudioBufferList* outOutputData, const AudioTimeStamp* inOutputTime,
                                          void* inClientData)
{
    if (inClientData == nullptr)
        return kStatusMissingObject;
    // Only forwards: the arguments and buffers go to the driver unchanged, and its code goes back
    // to the hardware layer. This runs inside the hardware's I/O callback, so anything slow added
    // here can hold up the audio.
    return static_cast<CCoreAudioDriver*>(inClientData)
        ->FillIOAudioBuffers(inDevice, inNow, inInputData, inInputTime, outOutputData, inOutputTime);
}

OSStatus CCoreAudioDevice::DeviceListenerProc(AudioDeviceID inDevice, std::uint32_t inChannel, std::uint8_t inIsInput,
                                              AudioDevicePropertyID inProperty, void* inClientData)
{
    if (inClientData == nullptr)
        return kStatusMissingObject;
    auto* device = static_cast<CCoreAudioDevice*>(inClientData);
    // Drops notifications for another device and, once the device has died, those for this one as
    // well, since mDeviceID is then 0.
    if (device->mDeviceID.load() != inDevice)
        return 0;
    // The record points at this local copy, so it is valid only during the DoCommand call; the
    // receiver must copy what it wants to keep.
    std::uint32_t property = inProperty;
    CCoreAudioDriver::CoreAudioDriverCmd record{inDevice, inChannel, inIsInput, &property};
    switch (inProperty) {
    case kAudioDevicePropertyDeviceIsAlive:
        // The ID is zeroed before the driver is told, so while the driver handles the notice the
        // queries on this object already fail as for an absent device. mHardware stays for DoStop
        // and the destructor. The driver is told even if the device turns out to be alive.
        if (device->mHardware && !device->mHardware->IsAlive())
            device->mDeviceID.store(0);
        if (device->mDriver != nullptr)
            device->mDriver->DoCommand(kCoreAudioDriverCmdPropertyNotification, &record);
        return 0;
    case kAudioDevicePropertyDeviceIsRunning:
        // The running state is only recorded; the driver gets no notice of it.
        device->mIsRunning.store(device->mHardware && device->mHardware->IsRunning() ? 1 : 0);
        return 0;
    case kAudioDevicePropertyStreamFormat:
    case kAudioDevicePropertyDataSource:
    case kAudioDevicePropertyPlayThru:
    case kAudioDevicePropertyNominalSampleRate:
    case kAudioDevicePropertyBufferSizeRange:
    case kAudioDevicePropertyBufferFrameSize:
        // This object stores none of these values, so there is nothing to update here: the getters
        // read them from the hardware when asked, and the driver is just told which property
        // changed.
        if (device->mDriver != nullptr)
            device->mDriver->DoCommand(kCoreAudioDriverCmdPropertyNotification, &record);
        return 0;
    default:
        return 0;
    }
}
