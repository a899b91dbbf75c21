/*
 * Registers each host in a process-wide list from its constructor to its destructor, under one
 * mutex. IsAlive only compares addresses with that list, so it can be asked about a pointer to a
 * destroyed host.
 */
#include "CTimerHost.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Created on first use, so a static host in another source file can register before this file's
// own statics are set up.
std::mutex& HostsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<const CTimerHost*>& LiveHosts()
{
    static std::vector<const CTimerHost*> hosts;
    return hosts;
}

CTimerHost* gMainTimerHost = nullptr; // guarded by HostsMutex

} // namespace

CTimerHost::CTimerHost()
{
    std::lock_guard lock(HostsMutex());
    LiveHosts().push_back(this);
}

CTimerHost::~CTimerHost()
{
    std::lock_guard lock(HostsMutex());
    std::erase(LiveHosts(), this);
    if (gMainTimerHost == this)
        gMainTimerHost = nullptr;
}

CTimerHost* CTimerHost::GetMainTimerHost()
{
    std::lock_guard lock(HostsMutex());
    return gMainTimerHost;
}

void CTimerHost::SetMainTimerHost(CTimerHost* inHost)
{
    std::lock_guard lock(HostsMutex());
    gMainTimerHost = inHost;
}

bool CTimerHost::IsAlive(const CTimerHost* inHost)
{
    if (inHost == nullptr)
        return false;
    std::lock_guard lock(HostsMutex());
    const std::vector<const CTimerHost*>& hosts = LiveHosts();
    return std::find(hosts.begin(), hosts.end(), inHost) != hosts.end();
}
