// The tests' LV2 plug-ins (see controls.lv2). "controls" has one control of
// each kind: each output is its input times the level, silent while muted.
// "messages" declares its one parameter as a property it takes in messages
// on an atom port, and has no control port: its output is its input.

#include <lv2/core/lv2.h>

#include <cstdint>
#include <cstdlib>

namespace {

struct Controls {
    const float* in[2] = {nullptr, nullptr};
    float* out[2] = {nullptr, nullptr};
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
    case 0:
    case 1: self->in[inPort] = static_cast<const float*>(inData); break;
    case 2:
    case 3: self->out[inPort - 2] = static_cast<float*>(inData); break;
    case 4: self->level = static_cast<const float*>(inData); break;
    case 5: self->mute = static_cast<const float*>(inData); break;
    case 6: self->mode = static_cast<const float*>(inData); break;
    case 7: self->frequency = static_cast<const float*>(inData); break;
    default: break;
    }
}

void ConnectMessagesPort(LV2_Handle inHandle, std::uint32_t inPort, void* inData)
{
    if (inPort < 4) // the atom input is not read
        ConnectPort(inHandle, inPort, inData);
}

void Run(LV2_Handle inHandle, std::uint32_t inFrames)
{
    auto* self = static_cast<Controls*>(inHandle);
    const float gain = (self->mute != nullptr && *self->mute > 0.5f) ? 0.0f : (self->level != nullptr ? *self->level : 1.0f);
    for (int c = 0; c < 2; ++c)
        for (std::uint32_t i = 0; i < inFrames; ++i)
            self->out[c][i] = self->in[c][i] * gain;
}

void Cleanup(LV2_Handle inHandle)
{
    delete static_cast<Controls*>(inHandle);
}

const LV2_Descriptor kDescriptor = {"urn:velmora:test:controls", Instantiate, ConnectPort, nullptr, Run, nullptr,
                                    Cleanup, nullptr};
const LV2_Descriptor kMessagesDescriptor = {"urn:velmora:test:messages", Instantiate, ConnectMessagesPort, nullptr, Run,
                                            nullptr, Cleanup, nullptr};

} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t inIndex)
{
    return inIndex == 0 ? &kDescriptor : inIndex == 1 ? &kMessagesDescriptor : nullptr;
}
