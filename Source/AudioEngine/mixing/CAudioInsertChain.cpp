/*
 * Keeps one process-wide factory pointer, null at start, which CAudioManager::Initialize reads
 * each time it builds a mix.
 */
#include "CAudioInsertChain.h"

namespace {
CAudioInsertChain::Factory gChainFactory = nullptr;
}

CAudioInsertChain::Factory CAudioInsertChain::GetFactory()
{
    return gChainFactory;
}

CAudioInsertChain::Factory CAudioInsertChain::SetFactory(Factory inFactory)
{
    Factory previous = gChainFactory;
    gChainFactory = inFactory;
    return previous;
}
