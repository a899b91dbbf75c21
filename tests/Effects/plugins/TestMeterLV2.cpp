// The tests' LV2 plug-in with a meter and an editor (see meter.lv2): the
// audio passes unchanged and the output control "peak" holds the largest
// magnitude of the last block. The editor makes no window of its own: every
// peak value the host sends it, it writes back into the input "echo", so
// that a test sees through the plug-in's parameters what the editor was told.

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint32_t kPeakPort = 4;
constexpr std::uint32_t kEchoPort = 5;

struct Meter {
    const float* in[2] = {nullptr, nullptr};
    float* out[2] = {nullptr, nullptr};
    float* peak = nullptr;
};

LV2_Handle Instantiate(const LV2_Descriptor*, double, const char*, const LV2_Feature* const*)
{
    return new Meter();
}

void ConnectPort(LV2_Handle inHandle, std::uint32_t inPort, void* inData)
{
    auto* self = static_cast<Meter*>(inHandle);
    if (inPort < 2)
        self->in[inPort] = static_cast<const float*>(inData);
    else if (inPort < 4)
        self->out[inPort - 2] = static_cast<float*>(inData);
    else if (inPort == kPeakPort)
        self->peak = static_cast<float*>(inData);
}

void Run(LV2_Handle inHandle, std::uint32_t inFrames)
{
    auto* self = static_cast<Meter*>(inHandle);
    float peak = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (std::uint32_t i = 0; i < inFrames; ++i) {
            self->out[c][i] = self->in[c][i];
            peak = std::max(peak, std::fabs(self->in[c][i]));
        }
    if (self->peak != nullptr)
        *self->peak = std::min(peak, 1.0f);
}

void Cleanup(LV2_Handle inHandle)
{
    delete static_cast<Meter*>(inHandle);
}

const LV2_Descriptor kDescriptor = {"urn:velmora:test:meter", Instantiate, ConnectPort, nullptr, Run, nullptr,
                                    Cleanup, nullptr};

struct Editor {
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
};

LV2UI_Handle InstantiateEditor(const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function inWrite,
                               LV2UI_Controller inController, LV2UI_Widget* outWidget, const LV2_Feature* const*)
{
    auto* editor = new Editor();
    editor->write = inWrite;
    editor->controller = inController;
    *outWidget = nullptr;
    return editor;
}

void CleanupEditor(LV2UI_Handle inHandle)
{
    delete static_cast<Editor*>(inHandle);
}

void PortEvent(LV2UI_Handle inHandle, std::uint32_t inPort, std::uint32_t inSize, std::uint32_t inFormat,
               const void* inBuffer)
{
    auto* editor = static_cast<Editor*>(inHandle);
    if (inPort != kPeakPort || inFormat != 0 || inSize != sizeof(float))
        return;
    float value = 0.0f;
    std::memcpy(&value, inBuffer, sizeof(value));
    editor->write(editor->controller, kEchoPort, sizeof(value), 0, &value);
}

const LV2UI_Descriptor kEditorDescriptor = {"urn:velmora:test:meter#ui", InstantiateEditor, CleanupEditor, PortEvent,
                                            nullptr};

} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t inIndex)
{
    return inIndex == 0 ? &kDescriptor : nullptr;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(std::uint32_t inIndex)
{
    return inIndex == 0 ? &kEditorDescriptor : nullptr;
}
