#pragma once
// StSignalsHeld: every signal held back on the calling thread for the
// object's life. A thread started meanwhile inherits the mask and takes no
// signal: one started before the program holds its quit signals back would
// otherwise take SIGINT or SIGTERM (and end the program at once) instead of
// the thread that waits for them.

#include <csignal>

#include <pthread.h>

class StSignalsHeld {
public:
    StSignalsHeld()
    {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &mPrevious);
    }
    ~StSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &mPrevious, nullptr); }
    StSignalsHeld(const StSignalsHeld&) = delete;
    StSignalsHeld& operator=(const StSignalsHeld&) = delete;

private:
    sigset_t mPrevious{};
};
