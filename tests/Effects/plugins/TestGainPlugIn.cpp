// A small VST 2.4 plug-in for the host's tests: two programs of one gain
// parameter, output = input × gain; it takes MIDI (declared an instrument)
// and records the events it receives, and hands its state out as a chunk.
// Built once exporting "VSTPluginMain", once exporting only "main" and once
// aborting when it is opened (after leaving a marker file when asked to),
// once with an X11 editor, and as one of a suite whose plug-ins load a
// shared core from beside themselves when they are created (its product
// name comes from the core; when asked to, each notes on opening which
// process started it, and the one named hangs), once of them aborting when
// it is opened. Any of them reports the counts that VELMORA_TEST_COUNTS
// names ("programs parameters inputs outputs"), as a broken plug-in would.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef VELMORA_TEST_SHARED_CORE
#include <dlfcn.h>
#include <unistd.h>

#include <string>
#endif

#include "VstInterface.h"

#ifdef VELMORA_TEST_EDITOR
#include <X11/Xlib.h>
#endif

namespace {

struct State {
    float gains[2] = {0.5f, 0.25f};
    VstInt32 program = 0;
    VstInt32 events = 0;
    unsigned char data[16][4] = {};
    VstInt32 mains = 0;
    VstInt32 opened = 0;
    float sampleRate = 0.0f;
    VstInt32 blockSize = 0;
    VstIntPtr hostVersion = 0;
    char vendor[64] = {0};
};

struct Plug {
    AEffect effect;
    audioMasterCallback host;
    State state;
#ifdef VELMORA_TEST_EDITOR
    // The editor: a 300 × 200 child of the host's window on its own connection.
    Display* display = nullptr;
    Window window = 0;
#endif
};

#ifdef VELMORA_TEST_EDITOR
struct EditorRect {
    short top, left, bottom, right;
};
EditorRect gEditorRect = {0, 0, 200, 300};
#endif

#ifdef VELMORA_TEST_SHARED_CORE
// The suite's core, beside the plug-in's file.
constexpr const char* kCoreName = "velmora-test-core.so.1";
const char* gProduct = nullptr;
std::string gOwnPath;

bool LoadCore()
{
    Dl_info own{};
    if (dladdr(reinterpret_cast<void*>(&LoadCore), &own) == 0 || own.dli_fname == nullptr)
        return false;
    gOwnPath = own.dli_fname;
    const std::string core = gOwnPath.substr(0, gOwnPath.rfind('/') + 1) + kCoreName;
    void* library = dlopen(core.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    auto product = reinterpret_cast<const char* (*)()>(dlsym(library, "velmora_test_core_product"));
    gProduct = product != nullptr ? product() : nullptr;
    return gProduct != nullptr;
}

// "<file name> <parent pid> <pid>" in the file that VELMORA_TEST_PARENT_LOG
// names; then never returns when the file is the one VELMORA_TEST_HANG_NAME
// names.
void NoteParent()
{
    const std::string name = gOwnPath.substr(gOwnPath.rfind('/') + 1);
    if (const char* log = std::getenv("VELMORA_TEST_PARENT_LOG")) {
        if (std::FILE* file = std::fopen(log, "a")) {
            std::fprintf(file, "%s %d %d\n", name.c_str(), static_cast<int>(getppid()), static_cast<int>(getpid()));
            std::fclose(file);
        }
    }
    if (const char* hang = std::getenv("VELMORA_TEST_HANG_NAME"); hang != nullptr && name == hang) {
        for (;;)
            pause();
    }
}
#endif

Plug* Of(AEffect* inEffect)
{
    return static_cast<Plug*>(inEffect->object);
}

void CopyText(void* outText, const char* inText)
{
    std::strcpy(static_cast<char*>(outText), inText);
}

VstIntPtr Dispatch(AEffect* inEffect, VstInt32 inOpcode, VstInt32 inIndex, VstIntPtr inValue, void* inPtr, float inOpt)
{
    Plug* plug = Of(inEffect);
    State& state = plug->state;
    switch (inOpcode) {
    case effOpen:
#ifdef VELMORA_TEST_SHARED_CORE
        NoteParent();
#endif
#ifdef VELMORA_TEST_ABORT_ON_OPEN
        // Leaves a mark that it was opened, where the test asks for one.
        if (const char* marker = std::getenv("VELMORA_TEST_OPEN_MARKER")) {
            if (std::FILE* file = std::fopen(marker, "a"))
                std::fclose(file);
        }
        std::abort();
#endif
        state.opened = 1;
        state.hostVersion = plug->host(inEffect, audioMasterVersion, 0, 0, nullptr, 0.0f);
        plug->host(inEffect, audioMasterGetVendorString, 0, 0, state.vendor, 0.0f);
        plug->host(inEffect, audioMasterIdle, 0, 0, nullptr, 0.0f);
        return 0;
    case effClose:
        delete plug;
        return 0;
    case effSetProgram:
        if (inValue >= 0 && inValue < 2)
            state.program = static_cast<VstInt32>(inValue);
        return 0;
    case effGetProgram:
        return state.program;
    case effGetProgramName:
        CopyText(inPtr, state.program == 0 ? "Gain One" : "Gain Two");
        return 0;
    case effGetProgramNameIndexed:
        if (inIndex < 0 || inIndex > 1)
            return 0;
        CopyText(inPtr, inIndex == 0 ? "Gain One" : "Gain Two");
        return 1;
    case effGetParamName:
        CopyText(inPtr, "Gain");
        return 0;
    case effGetParamLabel:
        CopyText(inPtr, "x");
        return 0;
    case effSetSampleRate:
        state.sampleRate = inOpt;
        return 0;
    case effSetBlockSize:
        state.blockSize = static_cast<VstInt32>(inValue);
        return 0;
    case effMainsChanged:
        state.mains = static_cast<VstInt32>(inValue);
        return 0;
    case effGetChunk:
        *static_cast<void**>(inPtr) = &state;
        return sizeof(State);
    case effSetChunk:
        if (inValue >= static_cast<VstIntPtr>(sizeof(float) * 2))
            std::memcpy(state.gains, inPtr, sizeof state.gains);
        return 0;
    case effProcessEvents: {
        const auto* list = static_cast<const VstEvents*>(inPtr);
        // The two declared slots are the head of the host's longer array.
        VstEvent* const* events = list->events;
        for (VstInt32 i = 0; i < list->numEvents; ++i) {
            const auto* event = reinterpret_cast<const VstMidiEvent*>(events[i]);
            if (event->type != kVstMidiType)
                continue;
            if (state.events < 16)
                std::memcpy(state.data[state.events], event->midiData, 4);
            ++state.events;
        }
        return 1;
    }
    case effGetEffectName:
        CopyText(inPtr, "Test Gain");
        return 1;
    case effGetVendorString:
        CopyText(inPtr, "Velmora Tests");
        return 1;
    case effGetProductString:
#ifdef VELMORA_TEST_SHARED_CORE
        CopyText(inPtr, gProduct);
#else
        CopyText(inPtr, "Gain");
#endif
        return 1;
    case effGetVstVersion:
        return 2400;
#ifdef VELMORA_TEST_EDITOR
    case effEditGetRect:
        *static_cast<EditorRect**>(inPtr) = &gEditorRect;
        return 1;
    case effEditOpen:
        plug->display = XOpenDisplay(nullptr);
        if (plug->display == nullptr)
            return 0;
        plug->window = XCreateSimpleWindow(plug->display, reinterpret_cast<Window>(inPtr), 0, 0, 300, 200, 0, 0, 0);
        XMapWindow(plug->display, plug->window);
        XSync(plug->display, False);
        // Asks for a larger window at once, the way many editors do.
        plug->host(inEffect, audioMasterSizeWindow, 320, 240, nullptr, 0.0f);
        return 1;
    case effEditClose:
        if (plug->display != nullptr) {
            XDestroyWindow(plug->display, plug->window);
            XSync(plug->display, False);
            XCloseDisplay(plug->display);
            plug->display = nullptr;
        }
        return 0;
#endif
    default:
        return 0;
    }
}

void SetParameter(AEffect* inEffect, VstInt32 inIndex, float inValue)
{
    if (inIndex == 0)
        Of(inEffect)->state.gains[Of(inEffect)->state.program] = inValue;
}

float GetParameter(AEffect* inEffect, VstInt32 inIndex)
{
    return inIndex == 0 ? Of(inEffect)->state.gains[Of(inEffect)->state.program] : 0.0f;
}

void ProcessReplacing(AEffect* inEffect, float** inInputs, float** outOutputs, VstInt32 inFrames)
{
    const float gain = Of(inEffect)->state.gains[Of(inEffect)->state.program];
    for (int c = 0; c < 2; ++c)
        for (VstInt32 i = 0; i < inFrames; ++i)
            outOutputs[c][i] = inInputs[c][i] * gain;
}

AEffect* Create(audioMasterCallback inHost)
{
    if (inHost(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
#ifdef VELMORA_TEST_SHARED_CORE
    if (!LoadCore())
        return nullptr;
#endif
    auto* plug = new Plug{};
    plug->host = inHost;
    AEffect& effect = plug->effect;
    effect.magic = kEffectMagic;
    effect.dispatcher = Dispatch;
    effect.setParameter = SetParameter;
    effect.getParameter = GetParameter;
    effect.numPrograms = 2;
    effect.numParams = 1;
    effect.numInputs = 2;
    effect.numOutputs = 2;
    if (const char* counts = std::getenv("VELMORA_TEST_COUNTS"))
        std::sscanf(counts, "%d %d %d %d", &effect.numPrograms, &effect.numParams, &effect.numInputs,
                    &effect.numOutputs);
    effect.flags = effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth;
    // A plug-in whose programs are its parameter values, where the test asks for one.
    if (std::getenv("VELMORA_TEST_NO_CHUNKS") != nullptr)
        effect.flags &= ~effFlagsProgramChunks;
#ifdef VELMORA_TEST_EDITOR
    effect.flags |= effFlagsHasEditor;
#endif
    effect.object = plug;
    effect.uniqueID = static_cast<VstInt32>(TypeCode("VgaN"));
    effect.version = 3;
    effect.processReplacing = ProcessReplacing;
    return &effect;
}

} // namespace

#ifdef VELMORA_TEST_ONLY_MAIN
extern "C" __attribute__((visibility("default"))) AEffect* PlugInMain(audioMasterCallback inHost) __asm__("main");
extern "C" AEffect* PlugInMain(audioMasterCallback inHost)
{
    return Create(inHost);
}
#else
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback inHost)
{
    return Create(inHost);
}
#endif
