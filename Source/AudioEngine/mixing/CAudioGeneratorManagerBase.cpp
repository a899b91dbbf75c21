#include "CAudioGeneratorManagerBase.h"

namespace {
CAudioGeneratorManagerBase* gAudioGeneratorManager = nullptr;
}

CAudioGeneratorManagerBase::~CAudioGeneratorManagerBase()
{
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
