// The tests' LV2 plug-in with one control of each kind (see controls.lv2):
// the output is the input times the level, silent while muted.

#include <lv2/core/lv2.h>

#include <cstdint>
#include <cstdlib>

namespace {

struct Controls {
    const float* in = nullptr;
    float* out = nullptr;
    const float* level = nullptr;
    const float* mute = nullptr;
    const float* mode = nullptr;
    const float* frequency = nullptr;
};

LV2_Handle Instantiate(const LV2_Descriptor*, double, const char*, const LV2_Feature* const*)
{
    return new Controls();
}

void ConnectPort(LV2_Handle inHandle, std::uint32_t inPort, void* inData)
{
    auto* self = static_cast<Controls*>(inHandle);
    switch (inPort) {
    case 0: self->in = static_cast<const float*>(inData); break;
    case 1: self->out = static_cast<float*>(inData); break;
    case 2: self->level = static_cast<const float*>(inData); break;
    case 3: self->mute = static_cast<const float*>(inData); break;
    case 4: self->mode = static_cast<const float*>(inData); break;
    case 5: self->frequency = static_cast<const float*>(inData); break;
    default: break;
    }
}

void Run(LV2_Handle inHandle, std::uint32_t inFrames)
{
    auto* self = static_cast<Controls*>(inHandle);
    const float gain = (self->mute != nullptr && *self->mute > 0.5f) ? 0.0f : (self->level != nullptr ? *self->level : 1.0f);
    for (std::uint32_t i = 0; i < inFrames; ++i)
        self->out[i] = self->in[i] * gain;
}

void Cleanup(LV2_Handle inHandle)
{
    delete static_cast<Controls*>(inHandle);
}

const LV2_Descriptor kDescriptor = {"urn:velmora:test:controls", Instantiate, ConnectPort, nullptr, Run, nullptr,
                                    Cleanup, nullptr};

} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t inIndex)
{
    return inIndex == 0 ? &kDescriptor : nullptr;
}
