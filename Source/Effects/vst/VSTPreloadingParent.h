#pragma once
// VSTPreloadingParent: a process forked by the plug-in scan that loads, once,
// the libraries that several plug-ins load from beside them (a suite's large
// shared core behind many small plug-in files), then forks one child per
// plug-in on request. Each child starts with those libraries loaded and
// relocated, and only loads its own plug-in file. A child is still one
// plug-in in one process: when it crashes, aborts or hangs, only its plug-in
// fails, and the scan kills it through the process descriptor it is given.
//
// The process refuses to serve (and ends) when loading the libraries left it
// running more than one thread, since a fork of a process with several
// threads can deadlock its children, or when the system gives no process
// descriptors. When it dies (a library that crashes
// while it is loaded), a request answers false and the process is gone; the
// scan then makes plain children for the rest. Requests do not wait for
// their answers, so that the scan goes on while the process forks.

#include <sys/types.h>

#include <string>
#include <vector>

class VSTPreloadingParent {
public:
    // Runs in a child: describes inPath, writes its answer to inFd and exits.
    using ChildMain = void (*)(const std::string& inPath, int inFd);

    VSTPreloadingParent() = default;
    ~VSTPreloadingParent();
    VSTPreloadingParent(const VSTPreloadingParent&) = delete;
    VSTPreloadingParent& operator=(const VSTPreloadingParent&) = delete;

    // Forks the process, which loads inLibraries and then tells whether it
    // serves. False when no process could be made.
    bool Start(const std::vector<std::string>& inLibraries, ChildMain inChildMain);
    // While the process has not yet told whether it serves: the descriptor
    // that becomes readable when it does (or dies); else -1.
    int StartingDescriptor() const;
    // Reads that answer; the process is ready or gone afterwards.
    void ReadWhetherServing();
    bool IsStarting() const { return mState == State::kStarting; }
    bool IsReady() const { return mState == State::kReady; }

    // Asks for a child of inPath that writes to inFd (the process takes its
    // own copy of it). The answers come in the order of the requests, each
    // once AnswerDescriptor is readable. False when the process does not
    // serve, cannot take that path (then it goes on serving) or is gone (it
    // is stopped then).
    bool Request(const std::string& inPath, int inFd);
    // Once the process serves: the descriptor to watch for answers (and for
    // its end); else -1.
    int AnswerDescriptor() const;
    // Reads the next answer: true with the child's pid and a process
    // descriptor (pidfd) of it, which the caller closes, or with pid -1 when
    // that child could not be made (the process has closed its end of the
    // child's pipe then). False when the process is gone (it is stopped then).
    bool ReadAnswer(pid_t& outPid, int& outProcessDescriptor);

    // Ends the process (its children are left to the caller).
    void Stop();

    // Signals a child through its process descriptor.
    static void Kill(int inProcessDescriptor);

private:
    enum class State { kNone, kStarting, kReady, kGone };

    [[noreturn]] static void Serve(int inSocket, const std::vector<std::string>& inLibraries, ChildMain inChildMain);

    pid_t mPid = -1;
    int mSocket = -1;
    State mState = State::kNone;
};
