// Effect chain records ('asnM': project data, ".efx" presets and the chain
// clipboard) read into a chain that may change its slot count and into a
// fixed one: any input answers a status without a crash, a count the bytes
// cannot hold makes no slots, and a failed read leaves the chain as it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "BuiltInEffectsInSlots.h"
#include "CAudioEffectControl.h"
#include "CAudioSendsMgr.h"
#include "FuzzMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    static const bool installed = [] {
        InstallBuiltInEffectsInSlots();
        return true;
    }();
    (void)installed;
    for (std::uint8_t mayAddRemove : {std::uint8_t{1}, std::uint8_t{0}}) {
        CAudioSendsMgr chain;
        chain.Initialize(64, 2, nullptr, mayAddRemove);
        CAudioEffectControl* first = chain.GetEffectControl(1);
        FuzzMemoryStream stream(inData, inSize);
        if (chain.ReadProjectData(&stream, nullptr) == 0) {
            FuzzMemoryStream out(nullptr, 0);
            chain.WriteProjectData(&out, nullptr);
        } else if (chain.GetNumOfAudioEffectControls() != 2 || chain.GetEffectControl(1) != first) {
            std::abort(); // a failed read changed the chain
        }
    }
    return 0;
}
