#pragma once
// VSTPlugInValidator: describes plug-ins not seen before in forked children,
// so that a plug-in that crashes, aborts or hangs while it is opened cannot
// take the program down with it. Each child sends the 900-byte description
// through a pipe; a child that dies, answers short or overruns the time-out
// has failed (and is killed). Several children run at once, each plug-in in
// its own, so a failure marks only the plug-in of its child.
//
// Each child also tells which libraries its plug-in loaded from beside
// itself. Once two plug-ins have loaded the same one (a suite's shared core),
// the rest of the plug-ins of that folder are described by the children of a
// preloading parent (VSTPreloadingParent) that has loaded it once for all;
// they wait while it loads. Without that parent (it refused to serve, or it
// died) they get plain children again, and a plug-in whose child that parent
// may not have made is described again by a plain child.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "VSTPlugInDescription.h"

class VSTPlugInValidator {
public:
    static constexpr OSStatus kStatusValidationFailed = -30200;

    // 0 with the description filled, or the child's failure.
    static OSStatus Describe(const std::string& inPath, int inTimeoutMilliseconds,
                             VSTPlugInDescription* outDescription);

    // Describes every plug-in of inPaths with at most inAtOnce children
    // alive at a time (0: one per core), each with its own time-out; with
    // inPreload, through a preloading parent where plug-ins share a library
    // beside them, else each in a plain child of this process.
    // inBeforeChildren(indices) runs just before the children of those
    // plug-ins start (those that start together) and inAfterChild(i, status,
    // description) once the child of plug-in i has ended (in the order the
    // children end); both on the calling thread. inWhileWaiting, when given,
    // runs at least every kWaitingIntervalMilliseconds while children run
    // (the caller keeps its windows drawn there).
    static constexpr int kWaitingIntervalMilliseconds = 50;
    static void DescribeAll(
        const std::vector<std::string>& inPaths, int inTimeoutMilliseconds, unsigned inAtOnce, bool inPreload,
        const std::function<void(const std::vector<std::size_t>& inIndices)>& inBeforeChildren,
        const std::function<void(std::size_t inIndex, OSStatus inStatus, const VSTPlugInDescription& inDescription)>&
            inAfterChild,
        const std::function<void()>& inWhileWaiting = {});
};
