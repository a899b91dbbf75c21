/*
 * Hosts one VST 2 plug-in: loads its library, drives it through the dispatcher and
 * processReplacing, and answers its calls back to the host. Load must succeed before sound can
 * pass; without a plug-in the accessors answer defaults or an error status. MIDI packets go into
 * an input queue, and the audio call moves them to a delivery queue whose records the plug-in
 * reads. Steps that reconfigure the plug-in hold the object's lock, and the audio call refuses to
 * run while it is held. Requests that the plug-in makes from its callback are kept as atomic flags
 * until DoTimePoll acts on them.
 */
#include "CVSTPlugIn.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "CAppError.h"
#include "CAudioEffectBnk.h"
#include "CAudioEffectPrg.h"
#include "CTimePollerDoTaskDeactivator.h"
#include "EffectAlerts.h"
#include "FileSystem.h"
#include "StatusCodes.h"

namespace {

constexpr const char* kVendorString = "Orvane";
constexpr const char* kProductString = "Velmora";
constexpr std::size_t kShortTextSize = 80;
constexpr std::size_t kLongTextSize = 256;

// Number of bytes of a channel-voice message by its status byte.
std::uint16_t ChannelMessageLength(std::uint8_t inStatus)
{
    // The low four bits are the channel and are masked off: 0xC5 counts as 0xC0, program change,
    // which has one data byte, as channel pressure (0xD0) has. DoMidiPacketToVSTPlugIn passes 0x80
    // to 0xEF, so system messages do not reach the default.
    switch (inStatus & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 2;
    default:
        return 3;
    }
}

// Turns C text into a length-byte string: "Gain" becomes 4, G, a, i, n, without an end zero.
// inMaxSize bounds the reading and inMaxLength the writing, so outText needs inMaxLength + 1
// bytes. The length must stay within 255 to fit its byte.
void CopyCText(const char* inText, std::size_t inMaxSize, StringPtr outText, std::size_t inMaxLength = 255)
{
    const std::size_t length = std::min({strnlen(inText, inMaxSize), inMaxLength});
    outText[0] = static_cast<unsigned char>(length);
    std::memcpy(outText + 1, inText, length);
}

// Loads the executable (never unloaded) and finds its entry point:
// "VSTPluginMain", else "main". outLoaded tells whether dlopen succeeded.
VSTPluginMainProc FindEntryPoint(const std::string& inPath, bool& outLoaded)
{
    // RTLD_NOW resolves the functions at load time, so a library with a missing one fails here and
    // not later in the middle of processing. RTLD_LOCAL keeps its symbols from serving libraries
    // loaded afterwards.
    void* library = dlopen(inPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    outLoaded = library != nullptr;
    if (library == nullptr)
        return nullptr;
    auto entry = reinterpret_cast<VSTPluginMainProc>(dlsym(library, "VSTPluginMain"));
    if (entry == nullptr)
        entry = reinterpret_cast<VSTPluginMainProc>(dlsym(library, "main"));
    return entry;
}

} // namespace

CVSTPlugIn::CVSTPlugIn()
{
    // A plug-in may ask for the time before a sample rate is known; these values give it 4/4 at
    // 120 beats per minute.
    mTimeInfo.sampleRate = 44100.0;
    mTimeInfo.tempo = 120.0;
    mTimeInfo.timeSigNumerator = 4;
    mTimeInfo.timeSigDenominator = 4;
}

CVSTPlugIn::~CVSTPlugIn()
{
    // The MIDI input is let go before the queues it writes to are freed.
    UnsignToMIDIIn();
    {
        StLockableLocker lock(*this);
        if (mEffect != nullptr) {
            // Shutting down follows the order of the plug-in's life backwards: editor, then
            // processing, then effClose. The plug-in frees its own record in effClose, so the
            // pointer is dropped right after it.
            if (mEditorOpen != 0)
                Dispatcher(effEditClose, 0, 0, nullptr, 0.0f);
            // A plug-in switched off already is not suspended a second time.
            if (IsAudioGeneratorOn())
                Dispatcher(effMainsChanged, 0, 0, nullptr, 0.0f);
            Dispatcher(effClose, 0, 0, nullptr, 0.0f);
            mEffect = nullptr;
        }
    }
    DisposeVSTMidiEventQueue();
    // The executable stays loaded: a plug-in may have left threads or
    // handlers behind that still point into its code.
}

OSStatus CVSTPlugIn::Load(const std::string& inPath, float inSampleRate)
{
    StLockableLocker lock(*this);
    mEffect = nullptr;
    if (inSampleRate <= 0.0f)
        inSampleRate = 44100.0f;
    mSampleRate = inSampleRate;
    mTimeInfo.sampleRate = inSampleRate;
    // This takes the object's lock again while it is already held here, so the lock has to nest.
    OSStatus status = AllocateVSTMidiEventQueue(kEventQueueLength);
    if (status != 0)
        return status;
    if (inPath.empty())
        return kStatusBadArgument;
    bool loaded = false;
    const VSTPluginMainProc entry = FindEntryPoint(inPath, loaded);
    if (!loaded) {
        // The user is told here; the answer says so.
        DoErrorByID(kEffectAlertsList, kAlertPlugInNotLoaded, kStatusAlreadyReported);
        return kStatusAlreadyReported;
    }
    if (entry == nullptr)
        return kStatusNoEntryPoint;
    mPath = inPath;
    mDirectory = std::filesystem::path(inPath).parent_path().string();
    // The plug-in may call AudioMaster from inside its entry point, before there is a record that
    // leads back to this object. AudioMaster answers the version and the two strings without one.
    AEffect* effect = entry(&CVSTPlugIn::AudioMaster);
    if (!IsUsableEffect(effect)) {
        CloseRefusedEffect(effect);
        return kStatusNoEntryPoint;
    }
    // Both links must be in place before effOpen: resvd1 leads the plug-in's callbacks to this
    // object, and Dispatcher sends nothing while mEffect is null.
    effect->resvd1 = reinterpret_cast<VstIntPtr>(this);
    mEffect = effect;
    SetWantsMidi((effect->flags & effFlagsIsSynth) != 0 ? 1 : 0);
    Dispatcher(effOpen, 0, 0, nullptr, 0.0f);
    // Sample rate and block size are set while the plug-in is still suspended; it is resumed at
    // the end of Load, once the buffers exist, and then only if this effect is switched on.
    Dispatcher(effSetSampleRate, 0, 0, nullptr, mSampleRate);
    Dispatcher(effSetBlockSize, 0, kMaxBlock, nullptr, 0.0f);
    // Two channels are the least, so that a plug-in with one input and one output still has a
    // spare output buffer, which ProcessAudioBuffers needs for a stereo caller.
    const auto channels =
        static_cast<std::uint32_t>(std::max({effect->numInputs, effect->numOutputs, static_cast<VstInt32>(2)}));
    status = AllocateAudioBuffers(kMaxBlock, channels);
    if (status != 0)
        return status;
    MatchDryDelay();
    if (IsAudioGeneratorOn())
        Dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
    return 0;
}

std::string CVSTPlugIn::GetBundleName(const std::string& inPath)
{
    std::string name = FileSystem::GetName(inPath);
    // The name must be longer than the suffix, so a file called just ".so" keeps its name;
    // "libgain.so" gives "libgain".
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
        name.resize(name.size() - 3);
    return name;
}

void CVSTPlugIn::CloseRefusedEffect(AEffect* ioEffect)
{
    // A record with the magic and a dispatcher can be closed (the plug-in
    // then frees it), whatever its counts say.
    if (ioEffect != nullptr && ioEffect->magic == kEffectMagic && ioEffect->dispatcher != nullptr)
        ioEffect->dispatcher(ioEffect, effClose, 0, 0, nullptr, 0.0f);
}

// Channel counts must not be negative because they are cast to unsigned for loops, where -1 would
// become 4294967295. Negative parameter and program counts pass, since their accessors raise them
// to 0. The upper limits keep a senseless record from driving huge loops.
bool CVSTPlugIn::IsUsableEffect(const AEffect* inEffect)
{
    return inEffect != nullptr && inEffect->magic == kEffectMagic && inEffect->dispatcher != nullptr &&
           inEffect->processReplacing != nullptr && inEffect->numInputs >= 0 && inEffect->numOutputs >= 0 &&
           inEffect->numInputs <= kMaxPlugInChannels && inEffect->numOutputs <= kMaxPlugInChannels &&
           inEffect->numParams <= kMaxParameters && inEffect->numPrograms <= kMaxPrograms;
}

// Opens a temporary instance just to question it, apart from mEffect, which stays as it is.
// outDescription is written at the very end, so a failure leaves the caller's record unchanged.
OSStatus CVSTPlugIn::GetPlugInInfo(const std::string& inPath, VSTPlugInDescription* outDescription)
{
    if (outDescription == nullptr)
        return kStatusNilPointer;
    if (inPath.empty())
        return kStatusBadArgument;
    bool loaded = false;
    // Unlike Load, this shows no alert for a library that does not load; a missing library and a
    // missing entry point give the same status.
    const VSTPluginMainProc entry = FindEntryPoint(inPath, loaded);
    if (entry == nullptr)
        return kStatusNoEntryPoint;
    AEffect* effect = entry(&CVSTPlugIn::AudioMaster);
    if (!IsUsableEffect(effect)) {
        CloseRefusedEffect(effect);
        return kStatusNoEntryPoint;
    }
    // Callbacks during the questioning come to this object too, though mEffect does not point to
    // the instance being questioned.
    effect->resvd1 = reinterpret_cast<VstIntPtr>(this);
    auto dispatch = [effect](VstInt32 inOpcode, VstIntPtr inValue, void* inPtr, float inOpt) {
        return effect->dispatcher(effect, inOpcode, 0, inValue, inPtr, inOpt);
    };
    dispatch(effOpen, 0, nullptr, 0.0f);
    dispatch(effSetSampleRate, 0, nullptr, 44100.0f);
    dispatch(effSetBlockSize, 512, nullptr, 0.0f);
    VSTPlugInDescription description;
    description.numPrograms = effect->numPrograms;
    description.numParameters = effect->numParams;
    description.numInputs = effect->numInputs;
    description.numOutputs = effect->numOutputs;
    description.uniqueID = static_cast<OSType>(effect->uniqueID);
    description.version = effect->version;
    description.vstVersion = static_cast<std::int32_t>(dispatch(effGetVstVersion, 0, nullptr, 0.0f));
    description.hasEditor = (effect->flags & effFlagsHasEditor) != 0 ? 1 : 0;
    description.isInstrument = (effect->flags & effFlagsIsSynth) != 0 ? 1 : 0;
    const std::pair<VstInt32, std::string*> texts[] = {{effGetEffectName, &description.effectName},
                                                       {effGetVendorString, &description.vendor},
                                                       {effGetProductString, &description.product}};
    for (const auto& [opcode, text] : texts) {
        // The buffer starts out zeroed for each text, so a plug-in that ignores the opcode yields
        // an empty string and not the text before it. The last byte is set to 0 again in case the
        // plug-in filled the whole buffer.
        char buffer[kLongTextSize] = {0};
        dispatch(opcode, 0, buffer, 0.0f);
        buffer[kLongTextSize - 1] = 0;
        *text = buffer;
    }
    if (description.effectName.empty()) {
        // A plug-in that does not name itself goes by its file name.
        const std::string name = GetBundleName(inPath);
        description.effectName = name.empty() ? "Untitled Plug-in" : name;
    }
    // The record may be gone after this call, so the counts and flags had to be copied before it.
    dispatch(effClose, 0, nullptr, 0.0f);
    // Missing file information is no failure: the dates then keep their defaults.
    FileSystem::CatalogInfo info;
    if (FileSystem::GetCatalogInfo(inPath, info) == 0) {
        description.createDate = info.createDate;
        description.modDate = info.contentModDate;
    }
    description.described = 1;
    *outDescription = description;
    return 0;
}

// With no plug-in loaded every opcode answers 0, which callers cannot tell from a plug-in's own 0;
// where that matters they test mEffect first.
VstIntPtr CVSTPlugIn::Dispatcher(VstInt32 inOpcode, VstInt32 inIndex, VstIntPtr inValue, void* inPtr, float inOpt)
{
    if (mEffect == nullptr)
        return 0;
    return mEffect->dispatcher(mEffect, inOpcode, inIndex, inValue, inPtr, inOpt);
}

float CVSTPlugIn::GetParameter(VstInt32 inIndex)
{
    if (mEffect == nullptr || mEffect->getParameter == nullptr)
        return 0.0f;
    return mEffect->getParameter(mEffect, inIndex);
}

void CVSTPlugIn::SetParameter(VstInt32 inIndex, float inValue)
{
    if (mEffect != nullptr && mEffect->setParameter != nullptr)
        mEffect->setParameter(mEffect, inIndex, inValue);
}

VstInt32 CVSTPlugIn::GetEffVSTVersion()
{
    return static_cast<VstInt32>(Dispatcher(effGetVstVersion, 0, 0, nullptr, 0.0f));
}

bool CVSTPlugIn::CanProcessReplacing() const
{
    return mEffect != nullptr && (mEffect->flags & effFlagsCanReplacing) != 0;
}

// ---- Identity ---------------------------------------------------------------------

OSStatus CVSTPlugIn::GetEffectName(StringPtr outName) const
{
    if (outName == nullptr)
        return kStatusNilPointer;
    // The name comes from the first source at hand: the plug-in itself, cut to 32 characters, then
    // the file name without its extension, cut to 79, then "Unknown". outName must hold 80 bytes
    // for the longest of these.
    if (mEffect != nullptr) {
        char name[kLongTextSize] = {0};
        mEffect->dispatcher(mEffect, effGetEffectName, 0, 0, name, 0.0f);
        name[kLongTextSize - 1] = 0;
        CopyCText(name, kLongTextSize, outName, 32);
        return 0;
    }
    if (!mPath.empty()) {
        const std::string stem = std::filesystem::path(mPath).stem().string();
        CopyCText(stem.c_str(), stem.size() + 1, outName, 79);
        return 0;
    }
    CopyCText("Unknown", 8, outName);
    return 0;
}

OSType CVSTPlugIn::GetEffUniqueID() const
{
    return mEffect != nullptr ? static_cast<OSType>(mEffect->uniqueID) : 0;
}

float CVSTPlugIn::GetEffVersion() const
{
    return mEffect != nullptr ? static_cast<float>(mEffect->version) : 1.0f;
}

std::uint32_t CVSTPlugIn::GetNumOfInputs() const
{
    return mEffect != nullptr ? static_cast<std::uint32_t>(mEffect->numInputs) : 0;
}

std::uint32_t CVSTPlugIn::GetNumOfOutputs() const
{
    return mEffect != nullptr ? static_cast<std::uint32_t>(mEffect->numOutputs) : 0;
}

std::uint32_t CVSTPlugIn::GetNumOfPrograms() const
{
    return mEffect != nullptr ? static_cast<std::uint32_t>(std::max(mEffect->numPrograms, 0)) : 0;
}

std::uint32_t CVSTPlugIn::GetNumOfParameters() const
{
    return mEffect != nullptr ? static_cast<std::uint32_t>(std::max(mEffect->numParams, 0)) : 0;
}

// The plug-in may change initialDelay while it runs, so this reads it afresh at each call;
// MatchDryDelay compares it with the delay in use.
std::uint32_t CVSTPlugIn::GetIOLatency() const
{
    return mEffect != nullptr ? static_cast<std::uint32_t>(std::max(mEffect->initialDelay, 0)) : 0;
}

bool CVSTPlugIn::GetIfFeatureNeeded(std::int16_t inFeature) const
{
    return inFeature == 1 || (inFeature == 2 && GetNumOfPrograms() > 0);
}

bool CVSTPlugIn::AcceptsProgramChunks() const
{
    return mEffect != nullptr && (mEffect->flags & effFlagsProgramChunks) != 0;
}

bool CVSTPlugIn::HasCustomEditor() const
{
    // The editor draws into an X11 window, so without a display named in DISPLAY the plug-in
    // counts as having none. SwitchEditor and GetEditorRect then refuse.
    const char* display = std::getenv("DISPLAY");
    return mEffect != nullptr && (mEffect->flags & effFlagsHasEditor) != 0 && display != nullptr && *display != 0;
}

// ---- Editor ---------------------------------------------------------------------------

OSStatus CVSTPlugIn::GetEditorRect(Rect* outRect)
{
    if (!HasCustomEditor())
        return kStatusEditorState;
    struct ERect {
        std::int16_t top, left, bottom, right;
    }* rect = nullptr;
    // The plug-in stores the address of its own rectangle in rect, which is why the address of the
    // pointer is passed. If it stores none, outRect stays as it was and the answer is still 0.
    Dispatcher(effEditGetRect, 0, 0, &rect, 0.0f);
    if (rect != nullptr && outRect != nullptr) {
        outRect->top = rect->top;
        outRect->left = rect->left;
        outRect->bottom = rect->bottom;
        outRect->right = rect->right;
    }
    return 0;
}

OSStatus CVSTPlugIn::EditorOpen(void* inWindow)
{
    if (mEffect == nullptr || inWindow == nullptr)
        return kStatusNilPointer;
    return SwitchEditor(inWindow);
}

OSStatus CVSTPlugIn::EditorClose()
{
    if (mEffect == nullptr)
        return kStatusMissingObject;
    return SwitchEditor(nullptr);
}

OSStatus CVSTPlugIn::SwitchEditor(void* inWindow)
{
    const bool open = inWindow != nullptr;
    // A switch to the state the editor is already in is refused, so the plug-in gets one
    // effEditClose for each effEditOpen.
    if (!HasCustomEditor() || (mEditorOpen != 0) == open)
        return kStatusEditorState;
    Dispatcher(open ? effEditOpen : effEditClose, 0, 0, inWindow, 0.0f);
    mEditorOpen = open ? 1 : 0;
    mNeedsEditorIdle = mEditorOpen;
    mEditorWindow = inWindow;
    return 0;
}

OSStatus CVSTPlugIn::EditorIdle()
{
    if (mEffect == nullptr)
        return kStatusMissingObject;
    // While another operation holds the lock the idle call is left out; DoTimePoll tries again at
    // its next round.
    if (mEditorOpen == 0 || IsLocked())
        return kStatusEditorState;
    // Stays alive until the plug-in has returned from its idle call.
    CTimePollerDoTaskDeactivator noTicks;
    Dispatcher(effEditIdle, 0, 0, nullptr, 0.0f);
    return 0;
}

OSStatus CVSTPlugIn::EditorKeyDownEvent(std::uint32_t inCharacter, std::uint8_t inVirtualKey,
                                        std::uint8_t inModifiers)
{
    return EditorKeyEvent(effEditKeyDown, inCharacter, inVirtualKey, inModifiers);
}

OSStatus CVSTPlugIn::EditorKeyUpEvent(std::uint32_t inCharacter, std::uint8_t inVirtualKey, std::uint8_t inModifiers)
{
    return EditorKeyEvent(effEditKeyUp, inCharacter, inVirtualKey, inModifiers);
}

OSStatus CVSTPlugIn::EditorKeyEvent(VstInt32 inOpcode, std::uint32_t inCharacter, std::uint8_t inVirtualKey,
                                    std::uint8_t inModifiers)
{
    if (mEditorOpen == 0)
        return kStatusEditorState;
    // The three parts of a key event travel in unlike places: the character as index, the virtual
    // key as value and the modifiers as the float argument.
    Dispatcher(inOpcode, static_cast<VstInt32>(inCharacter), inVirtualKey, nullptr, inModifiers);
    return 0;
}

void CVSTPlugIn::DoTimePoll(EventRecord* inEvent)
{
    if (mEditorOpen != 0)
        EditorIdle();
    // exchange reads and clears the flag in one step, so a request that comes in while this one is
    // handled stays set for the next poll. Several requests between two polls become one.
    if (mDisplayChangeRequested.exchange(0) != 0) {
        BroadcastMessageToGUI(kEffMsgChunkReplaced, nullptr, 0, 0);
        BroadcastMessage(kEffMsgChunkReplaced, nullptr);
    }
    if (mResizeRequested.exchange(0) != 0) {
        // The size was stored before the flag was set, so it is at least as new as the request
        // seen here; a still newer one may already have replaced it.
        float size[2] = {mRequestedWidth.load(), mRequestedHeight.load()};
        DoCommand(kEffCmdEditorResize, size);
    }
    CAudioEffect::DoTimePoll(inEvent);
}

// ---- Programs and parameters ---------------------------------------------------------

std::uint32_t CVSTPlugIn::GetCurrentProgram() const
{
    if (mEffect == nullptr)
        return 0;
    return static_cast<std::uint32_t>(mEffect->dispatcher(mEffect, effGetProgram, 0, 0, nullptr, 0.0f));
}

OSStatus CVSTPlugIn::GetProgramName(StringPtr outName)
{
    if (outName == nullptr)
        return kStatusNilPointer;
    outName[0] = 0;
    if (mEffect == nullptr)
        return 0;
    char name[kLongTextSize] = {0};
    Dispatcher(effGetProgramName, 0, 0, name, 0.0f);
    name[kLongTextSize - 1] = 0;
    CopyCText(name, kLongTextSize, outName);
    return 0;
}

OSStatus CVSTPlugIn::GetProgramName(std::uint32_t inIndex, StringPtr outName)
{
    if (outName == nullptr)
        return kStatusNilPointer;
    outName[0] = 0;
    if (mEffect == nullptr)
        return 0;
    char name[kLongTextSize] = {0};
    // A plug-in that can name a program by index answers nonzero, and its current program is left
    // alone.
    if (Dispatcher(effGetProgramNameIndexed, static_cast<VstInt32>(inIndex), -1, name, 0.0f) != 0) {
        name[kLongTextSize - 1] = 0;
        CopyCText(name, kLongTextSize, outName);
        return 0;
    }
    // Otherwise the program has to be selected to read its name and the former one put back. The
    // lock keeps the audio call out meanwhile, so no block is processed with the wrong program.
    StLockableLocker lock(*this);
    const VstIntPtr current = Dispatcher(effGetProgram, 0, 0, nullptr, 0.0f);
    Dispatcher(effSetProgram, 0, static_cast<VstIntPtr>(inIndex), nullptr, 0.0f);
    Dispatcher(effGetProgramName, 0, 0, name, 0.0f);
    Dispatcher(effSetProgram, 0, current, nullptr, 0.0f);
    name[kLongTextSize - 1] = 0;
    CopyCText(name, kLongTextSize, outName);
    return 0;
}

float CVSTPlugIn::GetParameterValue(std::uint32_t inIndex) const
{
    if (mEffect == nullptr || inIndex >= GetNumOfParameters() || mEffect->getParameter == nullptr)
        return 0.0f;
    return mEffect->getParameter(mEffect, static_cast<VstInt32>(inIndex));
}

OSStatus CVSTPlugIn::GetParameterText(VstInt32 inOpcode, std::uint32_t inIndex, StringPtr outText) const
{
    if (outText == nullptr)
        return kStatusNilPointer;
    // The placeholder goes in first, so callers have something to show even when an error status
    // comes back.
    CopyCText(" - ", 4, outText);
    if (mEffect == nullptr)
        return kStatusMissingObject;
    if (inIndex >= GetNumOfParameters())
        return kStatusParameterRange;
    // Plug-ins are known to write past the 8 characters the interface
    // allows, so the buffer is larger than any of them needs.
    char text[kLongTextSize] = {0};
    mEffect->dispatcher(mEffect, inOpcode, static_cast<VstInt32>(inIndex), 0, text, 0.0f);
    text[kLongTextSize - 1] = 0;
    CopyCText(text, kShortTextSize, outText);
    return 0;
}

OSStatus CVSTPlugIn::GetParameterName(std::uint32_t inIndex, StringPtr outText) const
{
    return GetParameterText(effGetParamName, inIndex, outText);
}

OSStatus CVSTPlugIn::GetParameterLabel(std::uint32_t inIndex, StringPtr outText) const
{
    return GetParameterText(effGetParamLabel, inIndex, outText);
}

OSStatus CVSTPlugIn::GetParameterDisplay(std::uint32_t inIndex, StringPtr outText) const
{
    return GetParameterText(effGetParamDisplay, inIndex, outText);
}

OSStatus CVSTPlugIn::DoSetCurrentProgram(std::uint32_t inIndex)
{
    if (mEffect == nullptr)
        return kStatusMissingObject;
    if (inIndex >= GetNumOfPrograms())
        return kStatusFxNoSuchProgram;
    StLockableLocker lock(*this);
    Dispatcher(effSetProgram, 0, static_cast<VstIntPtr>(inIndex), nullptr, 0.0f);
    return 0;
}

OSStatus CVSTPlugIn::DoSetProgramName(ConstStringPtr inName)
{
    if (mEffect == nullptr)
        return kStatusMissingObject;
    // A length byte of at most 255 leaves at least one zero at the end of the 256 bytes, which
    // ends the C text.
    char name[kLongTextSize] = {0};
    std::memcpy(name, inName + 1, inName[0]);
    Dispatcher(effSetProgramName, 0, 0, name, 0.0f);
    return 0;
}

OSStatus CVSTPlugIn::DoSetParameterValue(std::int32_t inIndex, float inValue)
{
    if (mEffect == nullptr)
        return kStatusMissingObject;
    if (inIndex < 0 || static_cast<std::uint32_t>(inIndex) >= GetNumOfParameters())
        return kStatusParameterRange;
    SetParameter(inIndex, inValue);
    return 0;
}

OSStatus CVSTPlugIn::GetChunk(void** outData, std::uint8_t inPreset, std::int32_t* outLength)
{
    if (outData == nullptr || outLength == nullptr)
        return kStatusNilPointer;
    *outLength = 0;
    if (mEffect == nullptr)
        return kStatusMissingObject;
    *outData = nullptr;
    // The plug-in keeps ownership of the data that outData points to, so the caller copies it and
    // does not free it. A negative size becomes 0 and one beyond 32 bits is cut to INT32_MAX.
    // inPreset 1 asks for the current program, 0 for the whole bank.
    const VstIntPtr size = Dispatcher(effGetChunk, inPreset, 0, outData, 0.0f);
    *outLength = static_cast<std::int32_t>(std::clamp<VstIntPtr>(size, 0, INT32_MAX));
    return 0;
}

OSStatus CVSTPlugIn::SetChunk(const void* inData, std::uint8_t inPreset, std::int32_t inLength)
{
    if (mEffect == nullptr)
        return kStatusMissingObject;
    // State is replaced under the lock, so the audio call does not run the plug-in halfway through
    // the change.
    StLockableLocker lock(*this);
    Dispatcher(effSetChunk, inPreset, inLength, const_cast<void*>(inData), 0.0f);
    return 0;
}

namespace {

bool ValuesWithinUnitRange(const CAudioEffectPrg& inProgram)
{
    if (inProgram.IsUsingChunk())
        return true;
    for (std::int32_t j = 0; j < inProgram.GetNumOfPrms(); ++j) {
        const float value = inProgram.GetParameter(j);
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused as well. Programs held as a chunk passed above, since their data has no single
        // values to test.
        if (!(value >= 0.0f && value <= 1.0f))
            return false;
    }
    return true;
}

} // namespace

OSStatus CVSTPlugIn::DoLoadPreset(const CAudioEffectPrg* inProgram)
{
    // Values are judged only for a program of this very plug-in; null or another plug-in's program
    // goes on to CAudioEffect, which gives its own answer.
    if (inProgram != nullptr && inProgram->GetEffUniqueID() == GetEffUniqueID() && !ValuesWithinUnitRange(*inProgram))
        return kStatusFxBadRecord;
    return CAudioEffect::DoLoadPreset(inProgram);
}

OSStatus CVSTPlugIn::DoLoadBank(const CAudioEffectBnk* inBank)
{
    // The whole bank is checked before CAudioEffect loads it, so one value out of range refuses
    // the bank before a program has been replaced. Programs are numbered from 1 here, and one that
    // cannot be fetched is passed over.
    if (inBank != nullptr && inBank->GetEffUniqueID() == GetEffUniqueID() && !inBank->IsUsingChunk()) {
        for (std::int32_t i = 1; i <= inBank->GetNumOfPrograms(); ++i) {
            CAudioEffectPrg* program = nullptr;
            if (inBank->GetAudioEffectPrgAt(i, &program) == 0 && program != nullptr &&
                !ValuesWithinUnitRange(*program))
                return kStatusFxBadRecord;
        }
    }
    return CAudioEffect::DoLoadBank(inBank);
}

// ---- Switching ------------------------------------------------------------------------

OSStatus CVSTPlugIn::DoTurnOn(std::uint8_t inOn)
{
    // The comparison needs the state from before CAudioEffect::DoTurnOn, so it comes first.
    // Switching on twice sends one resume.
    if (mEffect != nullptr && (inOn != 0) != IsAudioGeneratorOn()) {
        StLockableLocker lock(*this);
        Dispatcher(effMainsChanged, 0, inOn != 0 ? 1 : 0, nullptr, 0.0f);
    }
    return CAudioEffect::DoTurnOn(inOn);
}

OSStatus CVSTPlugIn::DoClearProcessorHistorySelf()
{
    if (mEffect == nullptr || !IsAudioGeneratorOn())
        return kStatusMissingObject;
    StLockableLocker lock(*this);
    // Suspending and resuming is how a VST plug-in is made to drop its tails and delay lines. The
    // rate and block size are given again in between, while it is suspended.
    Dispatcher(effMainsChanged, 0, 0, nullptr, 0.0f);
    Dispatcher(effSetSampleRate, 0, 0, nullptr, mSampleRate);
    Dispatcher(effSetBlockSize, 0, kMaxBlock, nullptr, 0.0f);
    Dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
    return 0;
}

OSStatus CVSTPlugIn::DoResetBeforeOffLine()
{
    if (mEffect != nullptr) {
        // LSP's plug-ins, for one, settle their look-ahead delay in their
        // first process call and only then tell the host that it changed.
        // Off-line processing asks before it switches the effect on: a
        // switched-off plug-in is resumed for that block only.
        StLockableLocker lock(*this);
        float** input = GetInputBuffers();
        float** output = GetOutputBuffers();
        if (input != nullptr && output != nullptr) {
            const bool on = IsAudioGeneratorOn();
            if (!on)
                Dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
            constexpr std::uint32_t kSettlingFrames = 64;
            // The settling block is 64 frames, or fewer if the buffers are smaller. Its inputs are
            // silence and its output is not used.
            const std::uint32_t frames = std::min(kSettlingFrames, GetFrameCapacity());
            for (std::uint32_t c = 0; c < static_cast<std::uint32_t>(mEffect->numInputs); ++c)
                std::fill_n(input[c], frames, 0.0f);
            mEffect->processReplacing(mEffect, input, output, static_cast<VstInt32>(frames));
            if (!on)
                Dispatcher(effMainsChanged, 0, 0, nullptr, 0.0f);
        }
        // The delay is read after the settling block, when initialDelay holds its new value.
        MatchDryDelay();
    }
    return CAudioEffect::DoResetBeforeOffLine();
}

// Keeps the unprocessed signal as late as the processed one, so that a mix of both stays in step.
// A plug-in reporting 64 frames of latency gets a dry signal delayed by 64.
void CVSTPlugIn::MatchDryDelay()
{
    const std::uint32_t latency = GetIOLatency();
    if (latency == mDryDelay)
        return;
    StLockableLocker lock(*this);
    // The delay counts as off until the new one is complete. If an allocation fails it stays 0:
    // processing goes on with the undelayed input, and the next call tries again because the
    // latencies still differ.
    mDryDelay = 0;
    if (latency == 0) {
        DeallocateIOLatencyDelay();
        return;
    }
    // The blocks are made once and kept, even when the latency later returns to 0.
    for (std::unique_ptr<float[]>& block : mDry)
        if (block == nullptr)
            block.reset(new (std::nothrow) float[kMaxBlock]());
    if (mDry[0] != nullptr && mDry[1] != nullptr && AllocateIOLatencyDelay(latency) == kStatusNoErr)
        mDryDelay = latency;
    else
        DeallocateIOLatencyDelay();
}

OSStatus CVSTPlugIn::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // Message 110 carries a MIDI packet as its parameter.
    if (inMessage == 110)
        return DoMidiPacketToVSTPlugIn(static_cast<const MIDIPacket*>(inParam));
    return CAudioEffect::DoCommandSelf(inMessage, inParam);
}

// ---- Processing ---------------------------------------------------------------------

OSStatus CVSTPlugIn::ProcessAudioBuffers(std::uint32_t, float** inInput, float** outOutput,
                                         std::uint16_t inChannels, std::uint32_t inFrames,
                                         std::uint32_t* outProduced, std::uint8_t inAdd, float, std::uint8_t)
{
    // Set before any refusal, so a caller that ignores the status still sees that nothing was
    // produced.
    if (outProduced != nullptr)
        *outProduced = 0;
    if (inFrames == 0)
        return 0;
    float** input = GetInputBuffers();
    float** output = GetOutputBuffers();
    // The lock is tested and not waited for: the audio thread must not block on a program change
    // or a reload, so the block is refused instead.
    if (IsLocked() || !IsAudioGeneratorOn() || mEffect == nullptr || input == nullptr || output == nullptr ||
        inInput == nullptr || outOutput == nullptr || outProduced == nullptr || inChannels == 0 ||
        inChannels > kMaxChannels)
        return kStatusProcessRefused;
    // A longer request is cut to the buffers: with room for 4096 frames, a call for 5000 produces
    // 4096 and says so in outProduced.
    const std::uint32_t frames = std::min(inFrames, GetFrameCapacity());
    const auto pluginInputs = static_cast<std::uint32_t>(mEffect->numInputs);
    const auto pluginOutputs = static_cast<std::uint32_t>(mEffect->numOutputs);

    // Inputs: the caller's channels in order; a mono plug-in fed several
    // channels gets their average, a mono caller feeds every input.
    if (pluginInputs == 1 && inChannels > 1) {
        for (std::uint32_t i = 0; i < frames; ++i) {
            float sum = 0.0f;
            for (std::uint16_t c = 0; c < inChannels; ++c)
                sum += inInput[c][i];
            // Averaging keeps the level within range: samples of 0.5 and 0.1 give 0.3, where a
            // plain sum could exceed full scale.
            input[0][i] = sum / static_cast<float>(inChannels);
        }
    } else {
        // Only the caller's own channels are read: inputs beyond them get
        // silence (or the single channel of a mono caller).
        for (std::uint32_t c = 0; c < pluginInputs; ++c) {
            // A stereo caller before a plug-in of four inputs fills inputs 0 and 1 and leaves 2
            // and 3 silent; a mono caller has its channel 0 copied to all four.
            if (c < inChannels || inChannels == 1)
                std::memcpy(input[c], inInput[c < inChannels ? c : 0], frames * sizeof(float));
            else
                std::fill_n(input[c], frames, 0.0f);
        }
    }
    // A plug-in without the replacing flag may add to what the buffer holds, so the last block's
    // output is cleared first.
    if (!CanProcessReplacing())
        for (std::uint32_t c = 0; c < pluginOutputs; ++c)
            std::fill_n(output[c], frames, 0.0f);

    // Events belong to the process call that follows them, so they are handed over first; with
    // none waiting the opcode is not sent.
    if (ItWantsMidi() && DoPrepareVSTEventsToProcess() == 0)
        Dispatcher(effProcessEvents, 0, 0, mEventList, 0.0f);
    mEffect->processReplacing(mEffect, input, output, static_cast<VstInt32>(frames));

    // Outputs to the caller's channels: a mono plug-in feeds every channel;
    // the outputs of a plug-in of more outputs than the caller's single
    // channel are averaged (the mono signal fed to every input comes back at
    // the plug-in's own level, not once per output).
    // Each channel gets a buffer of its own (a spare output buffer holds the
    // copy of a mono plug-in's output), so that each channel's gain is
    // applied once.
    float* processed[kMaxChannels];
    for (std::uint16_t c = 0; c < inChannels; ++c) {
        // Channels beyond the plug-in's last output take that last output: with one output,
        // channel 1 reads output 0, and the copy below goes into the spare buffer 1.
        const std::uint32_t from = pluginOutputs == 0 ? 0 : std::min<std::uint32_t>(c, pluginOutputs - 1);
        processed[c] = output[from];
        if (c != from && c < GetChannelCount()) {
            std::memcpy(output[c], output[from], frames * sizeof(float));
            processed[c] = output[c];
        }
    }
    if (inChannels == 1 && pluginOutputs > 1) {
        // Two outputs of 0.4 each give 0.8 times 0.5, which is 0.4 again. The result is written
        // over output 0, where processed[0] already points.
        const float scale = 1.0f / static_cast<float>(pluginOutputs);
        for (std::uint32_t i = 0; i < frames; ++i) {
            float sum = output[0][i];
            for (std::uint32_t c = 1; c < pluginOutputs; ++c)
                sum += output[c][i];
            output[0][i] = sum * scale;
        }
    }
    float** dry = inInput;
    float* delayed[2] = {mDry[0].get(), mDry[1].get()};
    // The delayed copy is made for one or two channels, as there are two dry blocks. If the delay
    // is off or fails, the caller's input serves as the dry signal.
    if (mDryDelay > 0 && inChannels <= 2 && delayed[0] != nullptr && delayed[1] != nullptr &&
        ProcessIOLatencyDelay(inInput, delayed, inChannels, frames) == kStatusNoErr)
        dry = delayed;
    const OSStatus status = FillOutBufferArray(dry, processed, outOutput, inChannels, frames, inAdd, GetExfBalance());
    SetLastVMeterLevels(outOutput, inChannels, frames);
    *outProduced = frames;
    return status;
}

// ---- MIDI ---------------------------------------------------------------------------

OSStatus CVSTPlugIn::AllocateVSTMidiEventQueue(std::uint32_t inLength)
{
    // A second Load starts with the old queues and list gone, so old and new sizes cannot mix.
    DisposeVSTMidiEventQueue();
    if (inLength == 0)
        return 0;
    StLockableLocker lock(*this);
    mInputQueue = std::make_unique<CVSTMidiEventQueue>();
    mDeliveryQueue = std::make_unique<CVSTMidiEventQueue>();
    mInputQueue->Initialize(inLength);
    mDeliveryQueue->Initialize(inLength);
    // The capacity is taken back from the queue because the queue may have cut it to its own
    // limit; the list has to match what the queue really holds.
    mEventListCapacity = mInputQueue->GetCapacity();
    // VstEvents declares two pointers, and the rest of the array follows behind it in the same
    // block. At least two are counted so that the declared structure fits; calloc's memory is
    // released with free in DisposeVSTMidiEventQueue.
    const std::size_t bytes = offsetof(VstEvents, events) + sizeof(VstEvent*) * std::max<std::size_t>(mEventListCapacity, 2);
    mEventList = static_cast<VstEvents*>(std::calloc(1, bytes));
    if (mEventList == nullptr) {
        mInputQueue.reset();
        mDeliveryQueue.reset();
        mEventListCapacity = 0;
        return kStatusNilPointer;
    }
    return 0;
}

void CVSTPlugIn::DisposeVSTMidiEventQueue()
{
    StLockableLocker lock(*this);
    std::free(mEventList);
    mEventList = nullptr;
    mEventListCapacity = 0;
    mInputQueue.reset();
    mDeliveryQueue.reset();
}

// Splits a packet into channel messages and queues one event for each. The bytes 90 3C 64 C0 05
// give a note-on at offset 0 and a program change at offset 3; offset 5 then ends the loop.
OSStatus CVSTPlugIn::DoMidiPacketToVSTPlugIn(const MIDIPacket* inPacket)
{
    if (mInputQueue == nullptr)
        return kStatusMissingObject;
    if (inPacket == nullptr)
        return kStatusNilPointer;
    const std::uint16_t length = std::min<std::uint16_t>(inPacket->length, kMIDIPacketMaxData);
    std::uint16_t offset = 0;
    while (offset < length) {
        const std::uint8_t status = inPacket->data[offset];
        // A data byte where a status byte is due also ends the packet, so messages with running
        // status are not taken apart.
        if (status < 0x80 || status >= 0xF0)
            break;  // a system message or a dump: the rest of the packet is dropped
        const std::uint16_t size = ChannelMessageLength(status);
        // A message cut off by the end of the packet is dropped, not sent with missing bytes.
        if (offset + size > length)
            break;
        VstMidiEvent event;
        CVSTMidiEventQueue::InitializeVstMidiEvent(&event);
        for (std::uint16_t k = 0; k < size; ++k)
            event.midiData[k] = static_cast<char>(inPacket->data[offset + k]);
        // The result is not looked at: a full or locked queue loses this event, and the loop goes
        // on with the next.
        mInputQueue->WriteMidiPacket(&event);
        offset = static_cast<std::uint16_t>(offset + size);
    }
    return 0;
}

OSStatus CVSTPlugIn::DoPrepareVSTEventsToProcess()
{
    if (mInputQueue == nullptr || mDeliveryQueue == nullptr || mEventList == nullptr)
        return kStatusMissingObject;
    mEventList->numEvents = 0;
    mEventList->reserved = 0;
    // Last cycle's records are given up here, at the start of the next cycle, so the pointers in
    // the list stay good for the whole process call before it. Flushing also frees the full
    // capacity for this cycle.
    mDeliveryQueue->FlushQueue(0);
    VstMidiEvent event;
    // The list is allocated for mEventListCapacity events: its declared two
    // slots are only the head of that array.
    VstEvent** slots = mEventList->events;
    // The list limit is tested before the read, so an event that would not fit stays in the input
    // queue for the next cycle.
    while (static_cast<std::uint32_t>(mEventList->numEvents) < mEventListCapacity &&
           mInputQueue->ReadMidiPacket(&event)) {
        if (mDeliveryQueue->WriteMidiPacket(&event) != 0)
            break;
        // The pointer leads into the delivery queue's storage, which does not move while events
        // pass, and not to the local event, which the next read overwrites. The plug-in tells a
        // MIDI record from others by its type field, hence the cast.
        slots[mEventList->numEvents++] = reinterpret_cast<VstEvent*>(mDeliveryQueue->GetCurrentMidiEvent());
    }
    return mEventList->numEvents > 0 ? 0 : kStatusNoEvents;
}

// ---- Host callback ------------------------------------------------------------------

VstIntPtr CVSTPlugIn::AudioMaster(AEffect* inEffect, VstInt32 inOpcode, VstInt32 inIndex, VstIntPtr inValue,
                                  void* inPtr, float inOpt)
{
    // These answers need no instance, so they work even while the plug-in's entry point is still
    // running.
    switch (inOpcode) {
    case audioMasterVersion:
        return kHostVersion;
    case audioMasterGetVendorString:
        // One byte more than the text length is copied to include the end zero: a text of six
        // letters takes 7 bytes.
        if (inPtr != nullptr)
            std::memcpy(inPtr, kVendorString, std::strlen(kVendorString) + 1);
        return 1;
    case audioMasterGetProductString:
        if (inPtr != nullptr)
            std::memcpy(inPtr, kProductString, std::strlen(kProductString) + 1);
        return 1;
    default:
        break;
    }
    // Without a record, or before resvd1 is set, there is no object to ask, and 0 tells the
    // plug-in that the request is not handled.
    if (inEffect == nullptr || inEffect->resvd1 == 0)
        return 0;
    return reinterpret_cast<CVSTPlugIn*>(inEffect->resvd1)->PlugInAudioMaster(inOpcode, inIndex, inValue, inPtr,
                                                                               inOpt);
}

// May run on whatever thread the plug-in calls from, so requests that concern the window or
// display are merely noted here and carried out by DoTimePoll.
VstIntPtr CVSTPlugIn::PlugInAudioMaster(VstInt32 inOpcode, VstInt32 inIndex, VstIntPtr inValue, void*, float)
{
    switch (inOpcode) {
    case audioMasterIdle:
        mHostIdleRequested.store(1);
        return 1;
    case audioMasterSizeWindow:
        // The size goes in before the flag, so that DoTimePoll does not see a request without its
        // size.
        mRequestedWidth.store(static_cast<float>(inIndex));
        mRequestedHeight.store(static_cast<float>(inValue));
        mResizeRequested.store(1);
        return 1;
    case audioMasterUpdateDisplay:
        mDisplayChangeRequested.store(1);
        return 1;
    case audioMasterGetTime:
        // The plug-in gets a pointer to the member itself and not a copy, so it reads whatever
        // mTimeInfo holds at that moment.
        return reinterpret_cast<VstIntPtr>(&mTimeInfo);
    case audioMasterGetSampleRate:
        return static_cast<VstIntPtr>(mSampleRate);
    case audioMasterGetBlockSize:
        return kMaxBlock;
    case audioMasterGetDirectory:
        // The text belongs to mDirectory and holds until that is assigned again in Load or
        // destroyed with the object.
        return reinterpret_cast<VstIntPtr>(mDirectory.c_str());
    case audioMasterCurrentId:
        return mEffect != nullptr ? mEffect->uniqueID : 0;
    default:
        return 0;
    }
}
