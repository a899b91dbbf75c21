/*
 * Ties a client's registration to its lifetime. The manager sets the back pointer when it lists
 * the client, and the client uses that pointer to leave.
 */
#include "CProjectClient.h"

#include "CProjectManager.h"
#include "StatusCodes.h"

CProjectClient::~CProjectClient() { RemoveFromProjectManager(); }

OSStatus CProjectClient::AddToProjectManager(CProjectManager* inManager)
{
    // Leaving first keeps a client from being listed by two managers.
    RemoveFromProjectManager();
    CProjectManager* manager = inManager != nullptr ? inManager : CProjectManager::GetProjectManager();
    if (manager != nullptr)
        manager->AddProjectClient(this);
    return kStatusNoErr;
}

OSStatus CProjectClient::RemoveFromProjectManager()
{
    if (mProjectManager != nullptr)
        mProjectManager->RemoveProjectClient(this);
    // Cleared here too, since the manager leaves it set when it does not find the client.
    mProjectManager = nullptr;
    return kStatusNoErr;
}

OSStatus CProjectClient::ReadProjectData(CXStream* /*inStream*/, std::uint32_t* /*ioUnused*/) { return kStatusNoErr; }

OSStatus CProjectClient::WriteProjectData(CXStream* /*inStream*/, std::uint32_t* /*ioUnused*/) { return kStatusNoErr; }
