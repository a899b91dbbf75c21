/*
 * Keeps one installed factory function and makes managers through it, answering null for as long
 * as none is installed; the caller owns each manager made.
 */
#include "CAudioFileNetworkMngr.h"

namespace {
CAudioFileNetworkMngr::Factory gNetworkFactory = nullptr;
}

CAudioFileNetworkMngr::Factory CAudioFileNetworkMngr::GetFactory()
{
    return gNetworkFactory;
}

CAudioFileNetworkMngr::Factory CAudioFileNetworkMngr::SetFactory(Factory inFactory)
{
    Factory previous = gNetworkFactory;
    gNetworkFactory = inFactory;
    return previous;
}

CAudioFileNetworkMngr* CAudioFileNetworkMngr::Create()
{
    return gNetworkFactory != nullptr ? gNetworkFactory() : nullptr;
}
