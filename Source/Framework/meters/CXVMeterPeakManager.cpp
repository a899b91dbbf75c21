/*
 * Counts the references to one shared instance held in a static pointer, which Release clears
 * before the delete so that a later Acquire makes a new one.
 */
#include "CXVMeterPeakManager.h"

namespace {
CXVMeterPeakManager* sManager = nullptr;
}

CXVMeterPeakManager* CXVMeterPeakManager::Acquire()
{
    if (sManager == nullptr)
        sManager = new CXVMeterPeakManager;
    ++sManager->mReferences;
    return sManager;
}

void CXVMeterPeakManager::Release(CXVMeterPeakManager* inManager)
{
    if (inManager == nullptr || --inManager->mReferences > 0)
        return;
    if (inManager == sManager)
        sManager = nullptr;
    delete inManager;
}

CXVMeterPeakManager* CXVMeterPeakManager::Get()
{
    return sManager;
}
