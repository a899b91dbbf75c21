// Effect slot records ('aeCt') read into a slot: any input answers a status
// without a crash, and a failed read leaves the slot as it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "BuiltInEffectsInSlots.h"
#include "CAudioEffectControl.h"
#include "FuzzMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    static const bool installed = [] {
        InstallBuiltInEffectsInSlots();
        return true;
    }();
    (void)installed;
    CAudioEffectControl slot;
    slot.Initialize(0, 64);
    FuzzMemoryStream stream(inData, inSize);
    if (slot.ReadProjectData(&stream, nullptr) == 0) {
        FuzzMemoryStream out(nullptr, 0);
        slot.WriteProjectData(&out, nullptr);
    } else if (slot.IsAudioEffectLoaded()) {
        std::abort(); // a failed read changed the slot
    }
    return 0;
}
