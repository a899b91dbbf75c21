#pragma once
// Switches the application timer's ticks off for the lifetime of a scope (a
// plug-in editor's idle call must not be interrupted by them) and back on at
// its end when they were on. Nests.

class CTimePollerDoTaskDeactivator {
public:
    CTimePollerDoTaskDeactivator();
    CTimePollerDoTaskDeactivator(const CTimePollerDoTaskDeactivator&) = delete;
    CTimePollerDoTaskDeactivator& operator=(const CTimePollerDoTaskDeactivator&) = delete;
    virtual ~CTimePollerDoTaskDeactivator();

private:
    bool mWasOn = false;
};
