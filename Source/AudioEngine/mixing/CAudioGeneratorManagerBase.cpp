/*
 * Keeps one pointer to the installed manager and builds the default preview channel on the
 * subclass's bus lookup. Each preview call first resolves bus 0 to a mix, then acts on that mix or
 * on the generator's attachment to it. The pointer is not owned and has no lock.
 */
#include "CAudioGeneratorManagerBase.h"

#include "CAudioManager.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {
CAudioGeneratorManagerBase* gAudioGeneratorManager = nullptr;
}

CAudioGeneratorManagerBase::~CAudioGeneratorManagerBase()
{
    // A manager that has since been replaced must not clear its successor's installation.
    if (gAudioGeneratorManager == this)
        gAudioGeneratorManager = nullptr;
}

CAudioGeneratorManagerBase* CAudioGeneratorManagerBase::GetAudioGeneratorManager()
{
    return gAudioGeneratorManager;
}

CAudioGeneratorManagerBase* CAudioGeneratorManagerBase::SetAudioGeneratorManager(CAudioGeneratorManagerBase* inManager)
{
    CAudioGeneratorManagerBase* previous = gAudioGeneratorManager;
    gAudioGeneratorManager = inManager;
    return previous;
}

namespace {
// Bus 0's mix, or null when the manager has none.
CAudioManager* MasterMixOf(CAudioGeneratorManagerBase& inManager)
{
    try {
        // The lookup throws for a missing bus; null lets callers answer with a status instead.
        return inManager.GetAudioManagerByBusID(0);
    } catch (const LException&) {
        return nullptr;
    }
}
} // namespace

OSStatus CAudioGeneratorManagerBase::SetOnOffSoloAuxChannel(std::uint8_t inSolo)
{
    CAudioManager* mix = MasterMixOf(*this);
    return mix != nullptr ? mix->DoSetOnOffSoloAuxChannel(inSolo) : kStatusMissingObject;
}

OSStatus CAudioGeneratorManagerBase::AttachAGToAuxChannel(CAudioGenerator* inGenerator)
{
    CAudioManager* mix = MasterMixOf(*this);
    if (mix == nullptr || inGenerator == nullptr)
        return kStatusMissingObject;
    // Joining the aux list takes the generator out of its current mix first.
    return inGenerator->SetAudioManager(mix, 1);
}

OSStatus CAudioGeneratorManagerBase::DetachAGFromAuxChannel(CAudioGenerator* inGenerator)
{
    CAudioManager* mix = MasterMixOf(*this);
    if (mix == nullptr || inGenerator == nullptr)
        return kStatusMissingObject;
    // A generator in another mix, or here but outside the aux list, stays attached and the call
    // succeeds, so repeating a detach is harmless.
    if (inGenerator->GetAudioManager() != mix || !inGenerator->IsAttachedToAuxList())
        return kStatusNoErr;
    return inGenerator->SetAudioManager(nullptr, 0);
}

OSStatus CAudioGeneratorManagerBase::GetAudioBusStatus(std::uint32_t, AudioBusStatus*)
{
    return kStatusBadArgument;
}

bool CAudioGeneratorManagerBase::IsAudioBusOnMono(std::uint32_t)
{
    return false;
}
