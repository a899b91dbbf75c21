/*
 * Holds one process-wide factory pointer, so CreateSample can make samples without knowing their
 * class; it stays null, and CreateSample answers null, until SetFactory runs.
 */
#include "CAudioSampleBase.h"

namespace {
CAudioSampleBase::Factory gSampleFactory = nullptr;
}

CAudioSampleBase::Factory CAudioSampleBase::GetFactory()
{
    return gSampleFactory;
}

CAudioSampleBase::Factory CAudioSampleBase::SetFactory(Factory inFactory)
{
    Factory previous = gSampleFactory;
    gSampleFactory = inFactory;
    return previous;
}

CAudioSampleBase* CAudioSampleBase::CreateSample()
{
    return gSampleFactory != nullptr ? gSampleFactory() : nullptr;
}
